#pragma once

#include <QString>
#include <string>

class GridModel;

// The steps of the Excel export that need no window, shared with the command line.

// Copies the grid cell by cell into the first sheet of a new workbook and saves it
// under path. Throws FileError naming the file and the reason.
void SaveGridAsWorkbook(const GridModel& grid, const std::string& path);

// The warning for a grid of more rows than the workbook format of path holds; empty
// when it fits.
QString WorkbookRowLimitText(int rows, const std::string& path);
