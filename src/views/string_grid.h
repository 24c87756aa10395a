#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <vector>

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

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::string> cells_;  // row by row
};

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
    void selectHeaderCell();

signals:
    void cellDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    GridModel model_;
};
