/*
 * Shows a list of text lines, which the model keeps as CP1252 bytes and converts each time the
 * view asks for a row. A change of the current row by the user emits userSelected, while
 * setLines() and setItemIndex() raise settingByProgram_ around their work, so changes made by the
 * program stay silent.
 */
#include "main/list_box.h"

#include <QItemSelectionModel>

#include "data/cp1252.h"

// A flat list has no children, so a valid parent gives 0.
int LineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return QString::fromStdString(Cp1252ToUtf8(lines_[static_cast<std::size_t>(index.row())]));
}

void LineListModel::append(std::string line) {
    const int row = rowCount();
    // The new row's number has to be announced before push_back() changes the count.
    beginInsertRows(QModelIndex(), row, row);
    lines_.push_back(std::move(line));
    endInsertRows();
}

void LineListModel::setLines(std::vector<std::string> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

TListBox::TListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setCursor(Qt::PointingHandCursor);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!settingByProgram_) emit userSelected();
    });
}

void TListBox::setLines(std::vector<std::string> lines) {
    settingByProgram_ = true;
    // The reset drops the current row, so itemIndex() gives -1 until a row is set again.
    model_.setLines(std::move(lines));
    settingByProgram_ = false;
}

int TListBox::itemIndex() const {
    const QModelIndex current = currentIndex();
    // The current row can be unselected, for instance after Ctrl+click on it; that counts as no
    // entry.
    if (!current.isValid() || !selectionModel()->isSelected(current)) return -1;
    return current.row();
}

void TListBox::setItemIndex(int index) {
    settingByProgram_ = true;
    if (index >= 0 && index < count()) {
        const QModelIndex target = model_.index(index);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        scrollTo(target);
    } else {
        // Reached with -1 or a row past the end: both the selection and the current row go.
        selectionModel()->clear();
    }
    settingByProgram_ = false;
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    emit lineDoubleClicked();
}
