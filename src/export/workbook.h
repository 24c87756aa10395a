#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "data/datbas.h"
#include "data/record_kind.h"
#include "export/export_source.h"
#include "export/sheet_table.h"

// The Excel export. What once drove an installed spreadsheet application (start it
// invisibly, add a workbook from the worksheet template, name the first sheet "My
// Sheet Name", set every cell column by column, save under the chosen name, quit
// without questions) is one call here: the table is the sheet, and the path's
// extension decides the format.

// Told now and then how many rows of how many are written, so a window can repaint.
using WorkbookProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the table as a workbook: ".xlsx" (any case) as Office Open XML, anything
// else as an Excel 97-2003 file. The target is replaced only once the workbook is
// complete. Throws FileError naming the file and the reason.
void SaveWorkbook(const SheetTable& table, const std::string& path, const WorkbookProgress& progress = {});

// The warning (UTF-8, lines broken by CR) for a table of more rows than the workbook
// format of path holds; empty when it fits.
std::string WorkbookRowLimitText(std::size_t rows, const std::string& path);

// A workbook copied cell by cell from a grid of Windows-1252 texts whose row 0 holds
// the column titles: the running numbers of column 0 go over as numbers, so the sheet
// sorts them as numbers; every other cell as text, exactly as typed, on one line.
SheetTable WorkbookFromGrid(std::size_t rows, std::size_t columns,
                            const std::function<const std::string&(std::size_t column, std::size_t row)>& cell);

// Saves the film or game list of source as SaveWorkbook does, laid out as the table
// overview shows it: the column titles, then one row per record under its number in
// the list (from 1).
// Written row by row as the source gives them, so an .xlsx workbook holds a row at a
// time (an .xls one holds its at most 65,536 rows).
template <typename Record>
void SaveRecordWorkbook(const ExportSource& source, const std::string& path);
