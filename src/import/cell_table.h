#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The rows of a file to import, as UTF-8 cells. All cells share one text, so a
// table costs little more than the file's own text: no string per cell or per row.
// Rows whose cells are all empty are not kept; a cell keeps its first kCellBytesKept
// bytes. The table grows only into memory weighed before (see import_memory.h).
class CellTable {
public:
    std::size_t rows() const { return rowLines_.size(); }
    // The widest row's number of cells.
    std::size_t columns() const { return columns_; }
    std::size_t cells(std::size_t row) const;
    // Empty beyond the row's last cell.
    std::string_view cell(std::size_t row, std::size_t column) const;
    // Where the row starts in its file, from 1: the line of a text, the row of a sheet.
    std::size_t line(std::size_t row) const { return rowLines_[row]; }

    // Building: the cells of a row one after another, then endRow. Both throw
    // ImportError when the table would not fit into memory.
    void addCell(std::string_view utf8);
    void endRow(std::size_t line);
    // Makes room for rows more, holding cells and bytes of text together, before a
    // reader repeats what it has read.
    void reserve(std::size_t rows, std::size_t cells, std::size_t textBytes);

private:
    std::string text_;
    std::vector<std::size_t> cellEnds_;  // where each cell ends in text_
    std::vector<std::size_t> rowEnds_;   // how many cells the rows up to each hold
    std::vector<std::size_t> rowLines_;
    std::size_t columns_ = 0;
};

// The dates a catalogue file gives to the loan of an entry, as the file writes them
// (ISO 8601; empty where it has none).
struct LoanDates {
    std::string lent;
    std::string due;

    friend bool operator==(const LoanDates&, const LoanDates&) = default;
};

// The loan dates of the rows of a table that has them, by row index.
using RowLoanDates = std::unordered_map<std::size_t, LoanDates>;
