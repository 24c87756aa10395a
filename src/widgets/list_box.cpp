#include "widgets/list_box.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "data/cp1252.h"

namespace {

// The source of a list box that shows nothing yet.
class NoLines : public LineSource {
public:
    int lineCount() const override { return 0; }
    std::string lineText(int) const override { return {}; }
};

}  // namespace

LineListModel::LineListModel() : source_(std::make_unique<NoLines>()) {}

int LineListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return filtered_ ? static_cast<int>(rows_.size()) : count_;
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return QString::fromStdString(Cp1252ToUtf8(line(lineAt(index.row()))));
}

std::string LineListModel::line(int index) const {
    if (index < 0 || index >= count_) return {};
    const auto added = shownAsAdded_.find(index);
    if (added != shownAsAdded_.end()) return added->second;
    // A source changed without its refresh yet (a file being read) shows no stale line.
    return index < source_->lineCount() ? source_->lineText(index) : std::string();
}

int LineListModel::lineAt(int row) const { return filtered_ ? rows_.at(static_cast<std::size_t>(row)) : row; }

int LineListModel::rowOf(int line) const {
    if (!filtered_) return line >= 0 && line < rowCount() ? line : -1;
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), line);
    return found != rows_.end() && *found == line ? static_cast<int>(found - rows_.begin()) : -1;
}

void LineListModel::setFilter(std::vector<int> rows) {
    beginResetModel();
    filtered_ = true;
    rows_ = std::move(rows);
    endResetModel();
}

void LineListModel::clearFilter() {
    beginResetModel();
    filtered_ = false;
    rows_.clear();
    endResetModel();
}

void LineListModel::setSource(std::unique_ptr<LineSource> source) {
    source_ = std::move(source);
    changed();
}

void LineListModel::changed() {
    beginResetModel();
    filtered_ = false;
    rows_.clear();
    shownAsAdded_.clear();
    count_ = source_->lineCount();
    endResetModel();
}

void LineListModel::appended(std::optional<std::string> added) {
    const int count = source_->lineCount();
    if (filtered_ || count <= count_) {  // the filter's owner sets it again for the new lines
        changed();
    } else {
        beginInsertRows(QModelIndex(), count_, count - 1);
        count_ = count;
        endInsertRows();
    }
    if (added && count_ > 0) shownAsAdded_[count_ - 1] = std::move(*added);
}

TListBox::TListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setCursor(Qt::PointingHandCursor);
}

void TListBox::setFilter(std::vector<int> rows) { model_.setFilter(std::move(rows)); }

void TListBox::clearFilter() { model_.clearFilter(); }

int TListBox::itemIndex() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current)) return -1;
    return model_.lineAt(current.row());
}

void TListBox::setItemIndex(int index) {
    const int row = index >= 0 && index < count() ? model_.rowOf(index) : -1;
    if (row >= 0) {
        const QModelIndex target = model_.index(row);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        scrollTo(target);
    } else {
        selectionModel()->clear();
    }
}

void TListBox::focusSelectedLine() {
    tellSelectedOnFocus_ = true;
    if (hasFocus()) {
        QMetaObject::invokeMethod(this, &TListBox::tellSelectedLine, Qt::QueuedConnection);
    } else {
        setFocus();  // in a window not yet active again, the focus arrives with its activation
    }
}

void TListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Queued: the list reports its own focus after this handler, and the line must come last.
    if (tellSelectedOnFocus_) QMetaObject::invokeMethod(this, &TListBox::tellSelectedLine, Qt::QueuedConnection);
}

// Waits for the next focus while the list has none (its window lost it again meanwhile).
void TListBox::tellSelectedLine() {
    if (!tellSelectedOnFocus_ || !hasFocus()) return;
    tellSelectedOnFocus_ = false;
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !current.isValid() || !selectionModel()->isSelected(current)) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // A click beside the lines, Ctrl+click and Ctrl+Space would leave nothing selected.
    if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect)) return QItemSelectionModel::NoUpdate;
    return command;
}

template <typename Handle>
void TListBox::byUser(Handle handle, bool announceSame) {
    const int before = itemIndex();
    handle();
    const int after = itemIndex();
    if (after >= 0 && (after != before || announceSame)) emit userSelected();
}

void TListBox::mousePressEvent(QMouseEvent* event) {
    // A left click on a line selects it again, so its record is shown again.
    const bool onLine = event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    byUser([&] { QListView::mousePressEvent(event); }, onLine);
}

void TListBox::mouseMoveEvent(QMouseEvent* event) {
    byUser([&] { QListView::mouseMoveEvent(event); });
}

void TListBox::mouseReleaseEvent(QMouseEvent* event) {
    byUser([&] { QListView::mouseReleaseEvent(event); });
}

// A double click whose second press lands on another line reaches mousePressEvent
// through the view's own handling, which announces that line.
void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    emit lineDoubleClicked();
}

// The popup menu opens at the selected line, or at the list's top-left corner when no
// line is selected. The place is in the viewport's coordinates, as for the menu key.
void TListBox::openContextMenuByKey(Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    QPoint at(0, 0);
    if (current.isValid() && selectionModel()->isSelected(current)) {
        scrollTo(current);
        at = visualRect(current).center();
    }
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), modifiers);
    QApplication::sendEvent(this, &menuEvent);
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        openContextMenuByKey(event->modifiers());
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (itemIndex() >= 0) emit lineDoubleClicked();
        event->accept();
        return;
    }
    byUser([&] { QListView::keyPressEvent(event); });
}
