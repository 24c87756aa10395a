/*
 * Lays cells end to end and finds them again through running totals: a cell or row starts where
 * the one before it ends. addCell appends to the row being built; endRow then trims it and records
 * its line, or drops it. Until endRow has run, new cells belong to no row and the row queries do
 * not see them.
 */
#include "import/cell_table.h"

#include <algorithm>

#include "import/import_memory.h"

std::size_t CellTable::cells(std::size_t row) const { return rowEnds_[row] - (row == 0 ? 0 : rowEnds_[row - 1]); }

std::string_view CellTable::cell(std::size_t row, std::size_t column) const {
    if (column >= cells(row)) return {};
    const std::size_t index = (row == 0 ? 0 : rowEnds_[row - 1]) + column;
    const std::size_t start = index == 0 ? 0 : cellEnds_[index - 1];
    return std::string_view(text_).substr(start, cellEnds_[index] - start);
}

void CellTable::addCell(std::string_view utf8) {
    const std::string_view kept = utf8.substr(0, WholeCharactersWithin(utf8, kCellBytesKept));
    // Room for both is made before either grows, so an ImportError leaves text and ends in step.
    ReserveRoom(text_, kept.size());
    ReserveRoom(cellEnds_, 1);
    text_.append(kept);
    cellEnds_.push_back(text_.size());
}

void CellTable::reserve(std::size_t rows, std::size_t cells, std::size_t textBytes) {
    ReserveRoom(text_, textBytes);
    ReserveRoom(cellEnds_, cells);
    ReserveRoom(rowEnds_, rows);
    ReserveRoom(rowLines_, rows);
}

void CellTable::endRow(std::size_t line) {
    const std::size_t first = rowEnds_.empty() ? 0 : rowEnds_.back();
    const std::size_t textStart = first == 0 ? 0 : cellEnds_[first - 1];
    if (text_.size() == textStart) {
        // Only empty cells: a blank line or a row of separators.
        cellEnds_.resize(first);
        return;
    }
    // Empty cells at the end of a row are no columns of their own.
    std::size_t end = cellEnds_.size();
    while (end > first + 1 && cellEnds_[end - 1] == cellEnds_[end - 2]) --end;
    // Empty cells added no text, so only ends go: 1, 1, 1 becomes 1.
    cellEnds_.resize(end);
    ReserveRoom(rowEnds_, 1);
    ReserveRoom(rowLines_, 1);
    rowEnds_.push_back(end);
    rowLines_.push_back(line);
    columns_ = std::max(columns_, end - first);
}
