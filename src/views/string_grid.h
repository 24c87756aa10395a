#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <type_traits>
#include <vector>

#include "data/record_kind.h"
#include "data/records.h"

// The cells of a grid whose row 0 is a fixed header row, as Windows-1252 text. Kept
// flat, so a grid of 100,000 rows is one block of strings and a view shows only what
// is on screen.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Row and column counts of the whole grid, header row included.
    int gridRows() const { return rows_; }
    int gridColumns() const { return columns_; }
    void setSize(int rows, int columns);
    const std::string& cell(int column, int row) const;
    void setCell(int column, int row, std::string text);
    void clearCells();
    // The record rows (all but the header) put in a new order: row i + 1 becomes the
    // one that stood at row order[i] + 1.
    void reorderRows(const std::vector<std::size_t>& order);

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::string> cells_;  // row by row
};

// Fills a grid with film or game rows: the header row of column titles ("#", then the
// fields), then one row per store position (0-based) in positions, numbered from 1.
template <typename Records>
void FillRecordGrid(GridModel& grid, const Records& records, const std::vector<std::size_t>& positions) {
    using Record = typename Records::value_type;
    const auto& titles = RecordKind<Record>::tableTitles;
    const std::size_t fieldCount = Fields(Record{}).size();
    grid.setSize(static_cast<int>(positions.size()) + 1, static_cast<int>(fieldCount + 1));
    for (std::size_t c = 0; c <= fieldCount; ++c) grid.setCell(static_cast<int>(c), 0, std::string(titles[c]));
    for (std::size_t m = 0; m < positions.size(); ++m) {
        const int row = static_cast<int>(m) + 1;
        grid.setCell(0, row, std::to_string(positions[m] + 1));
        const auto fields = Fields(records[positions[m]]);
        for (std::size_t c = 0; c < fieldCount; ++c) grid.setCell(static_cast<int>(c + 1), row, fields[c]->str());
    }
}

// A read-only grid with a fixed header row, whole-row selection and no editing.
class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    GridModel& grid() { return model_; }
    const GridModel& grid() const { return model_; }
    void setColumnWidths(const std::vector<int>& widths);
    // The top row of the selection in grid rows (the header is row 0); 0 when no
    // record row is selected.
    int selectionTop() const;
    // The grid row of the current cell (the one the arrow keys move); 0 when none.
    int currentRow() const;
    void selectHeaderCell();

signals:
    void cellDoubleClicked();
    // Enter, with a current cell.
    void rowEntered();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    GridModel model_;
};
