#pragma once

#include <string>
#include <variant>
#include <vector>

// One cell: a text (UTF-8; the empty text is an empty cell) or a number.
using SheetCell = std::variant<std::string, double>;

// The cells of one worksheet, row by row.
struct SheetTable {
    std::string name;
    std::vector<std::vector<SheetCell>> rows;

    std::size_t columnCount() const;
};

// Whether a cell holds nothing: an empty text.
bool IsEmptyCell(const SheetCell& cell);

// Rows a sheet of each workbook format can hold.
constexpr std::size_t kXlsMaxRows = 65536;
constexpr std::size_t kXlsxMaxRows = 1048576;

// An Excel 97-2003 workbook (BIFF8 records in a compound file) with the one sheet:
// text cells and number cells.
std::string XlsWorkbookBytes(const SheetTable& table);
