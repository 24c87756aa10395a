#pragma once

#include <span>
#include <string>
#include <string_view>

#include "data/datbas.h"
#include "export/exports.h"

// The film (films = true) or game list as a CSV table for spreadsheets: UTF-8 with a
// byte-order mark, cells separated by ";", a cell quoted when it holds ";" or a quotation
// mark (inner quotation marks doubled), every line ending in CR LF. First the column
// titles, then one line per record with its number in the list; a line break in a field
// becomes a blank, as in every export.
template <typename Record>
void WriteCsv(ExportText& out, const ExportSource& source);
// The same of the list in the store, held whole.
template <typename Record>
ExportLines CsvLines(const TDatBas& store);

// A line of other tables in the same form: UTF-8 cells, each guarded and quoted as
// the lists' cells are, then CR LF. A table starts with kCsvByteOrderMark.
inline constexpr std::string_view kCsvByteOrderMark = "\xEF\xBB\xBF";
void WriteCsvLine(ExportText& out, std::span<const std::string> utf8Cells);

// A cell that spreadsheet programs would take for a formula (it starts with =, +, -,
// @, a tab or a carriage return, perhaps after apostrophes) gets an apostrophe in
// front, so that they show it as text.
std::string GuardedCsvCell(std::string_view text);
// Takes off exactly the apostrophe GuardedCsvCell puts on.
std::string_view UnguardedCsvCell(std::string_view text);
