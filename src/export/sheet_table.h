#pragma once

#include <string>
#include <vector>

// The cells of one worksheet as text (UTF-8), row by row; an empty text is an empty cell.
struct SheetTable {
    std::string name;
    std::vector<std::vector<std::string>> rows;

    std::size_t columnCount() const;
};

// Rows a sheet of each workbook format can hold.
constexpr std::size_t kXlsMaxRows = 65536;
constexpr std::size_t kXlsxMaxRows = 1048576;

// An Excel 97-2003 workbook (BIFF8 records in a compound file) with the one sheet,
// every non-empty cell a text cell.
std::string XlsWorkbookBytes(const SheetTable& table);
