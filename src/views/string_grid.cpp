/*
 * Holds a table of Windows-1252 strings and shows it in a Qt view, with the column titles in row 0
 * of the cells. The model leaves that row out of its row count, so model row r is cell row r + 1,
 * and data and headerData convert the text to UTF-8 when Qt asks for it. TStringGrid speaks in
 * cell rows as well: selectionTop and currentRow return 1 for the first data row and 0 for none.
 */
#include "views/string_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include "data/cp1252.h"

// rows_ counts the title row, so 3 rows give 2 for the view, and a grid of size 0 gives 0 instead
// of -1. A valid parent gets 0 because cells have no children.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(rows_ - 1, 0); }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return QString::fromStdString(Cp1252ToUtf8(cell(index.column(), index.row() + 1)));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= columns_) return {};
    return QString::fromStdString(Cp1252ToUtf8(cell(section, 0)));
}

void GridModel::setSize(int rows, int columns) {
    beginResetModel();
    std::vector<std::string> resized(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    // Cells are stored row after row, so a new column count moves them: from 3 columns to 2,
    // column 1 of row 1 goes from index 1 * 3 + 1 = 4 to 1 * 2 + 1 = 3. Cells outside the new size
    // are dropped, added ones are empty.
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        for (int c = 0; c < std::min(columns, columns_); ++c) {
            resized[static_cast<std::size_t>(r * columns + c)] =
                std::move(cells_[static_cast<std::size_t>(r * columns_ + c)]);
        }
    }
    cells_ = std::move(resized);
    rows_ = rows;
    columns_ = columns;
    endResetModel();
}

const std::string& GridModel::cell(int column, int row) const {
    return cells_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(column));
}

void GridModel::setCell(int column, int row, std::string text) {
    cells_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)) =
        std::move(text);
}

void GridModel::clearCells() {
    beginResetModel();
    for (auto& c : cells_) c.clear();
    endResetModel();
}

// order[i] is the data row, counted from 0 without the titles, that moves to place i: {2, 0, 1}
// puts the third row first. It has to name each data row exactly once; a row named twice would be
// read after its text was moved away, and a row left out would lose its text.
void GridModel::reorderRows(const std::vector<std::size_t>& order) {
    beginResetModel();
    std::vector<std::string> reordered(cells_.size());
    const auto columns = static_cast<std::size_t>(columns_);
    for (std::size_t c = 0; c < columns; ++c) reordered[c] = std::move(cells_[c]);  // the header row stays
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t c = 0; c < columns; ++c) {
            reordered[(i + 1) * columns + c] = std::move(cells_[(order[i] + 1) * columns + c]);
        }
    }
    cells_ = std::move(reordered);
    endResetModel();
}

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);  // not reachable with the tab key
    setTabKeyNavigation(false);      // and Tab leaves it: the arrows move between the rows
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setDefaultSectionSize(167);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStyleSheet(
        QStringLiteral("QTableView { background: rgb(62,106,151); color: white; gridline-color: rgb(177,204,248); }"
                       "QHeaderView::section { background: rgb(48,84,143); color: white; border: 1px solid "
                       "rgb(177,204,248); padding-left: 3px; }"));
}

void TStringGrid::setColumnWidths(const std::vector<int>& widths) {
    for (std::size_t c = 0; c < widths.size(); ++c) setColumnWidth(static_cast<int>(c), widths[c]);
}

int TStringGrid::selectionTop() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return 0;
    int top = rows.first().row();
    for (const QModelIndex& index : rows) top = std::min(top, index.row());
    return top + 1;
}

int TStringGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void TStringGrid::selectHeaderCell() {
    selectionModel()->clearSelection();
    // Clearing the selection leaves the current cell in place, so it is unset separately; Enter
    // then finds currentRow 0 and emits nothing.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    scrollToTop();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit cellDoubleClicked();
}

// Qt makes the first cell current when a view without a current cell gets the focus.
// Here that would put an unseen row under Enter and make the first Down skip row 1;
// so the current cell stays where it was until an arrow key picks the first row.
void TStringGrid::focusInEvent(QFocusEvent* event) {
    // Read before the base class runs, because that call is what makes the first cell current.
    const bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadCurrent && selectionModel()->selectedIndexes().isEmpty()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // Plain Tab never comes here; with Ctrl it leaves the grid too, as it leaves a text box.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, so that one is ignored; with another
    // modifier or no current row the key goes on to the table view.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentRow() > 0) {
        emit rowEntered();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
