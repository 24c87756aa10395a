#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where a list box's lines come from: asked for their number and for one line's
// Windows-1252 bytes when a row is drawn, so a list of 100,000 lines keeps no copy of them.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int lineCount() const = 0;
    virtual std::string lineText(int index) const = 0;
};

// Lines that the collection holds as texts, which must outlive the source.
class StoredLines : public LineSource {
public:
    explicit StoredLines(const std::vector<std::string>& lines) : lines_(lines) {}
    int lineCount() const override { return static_cast<int>(lines_.size()); }
    std::string lineText(int index) const override { return lines_[static_cast<std::size_t>(index)]; }

private:
    const std::vector<std::string>& lines_;
};

// The lines of a list box, converted to Unicode only for display. The model knows the
// number of lines as of its last refresh, so a view never asks for a line that the
// source has not announced.
class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    LineListModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int lineCount() const { return count_; }
    std::string line(int index) const;
    void setSource(std::unique_ptr<LineSource> source);
    // After any change of the source's lines; ends the filter.
    void changed();
    // After lines were added at the source's end. added, when given, is the text the
    // last one shows in place of the source's until the next change.
    void appended(std::optional<std::string> added);

    // Shows only the lines at these indices (ascending) until unfiltered; a refresh of
    // the lines ends the filter.
    void setFilter(std::vector<int> rows);
    void clearFilter();
    // The line index of a row shown, and the row that shows a line (-1 when hidden).
    int lineAt(int row) const;
    int rowOf(int line) const;

private:
    std::unique_ptr<LineSource> source_;
    int count_ = 0;
    bool filtered_ = false;
    std::vector<int> rows_;                    // the lines shown while filtered
    std::map<int, std::string> shownAsAdded_;  // lines shown as added, until a change
};

// A single-selection list box: its lines, the selected index (-1 for none) and a
// signal for selections the user makes. Selections made by the program emit nothing,
// so each command decides itself whether the selection handler runs. No mouse or key
// action empties the selection: once the program has selected a line, one stays selected.
class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

    // All lines, shown or not; the filter changes only what is shown.
    int count() const { return model_.lineCount(); }
    // The lines shown, all of them unless filtered.
    int shownCount() const { return model_.rowCount(); }
    void setFilter(std::vector<int> rows);
    void clearFilter();
    std::string line(int index) const { return model_.line(index); }
    // Shows the lines of this source; linesChanged() after each change of them.
    void showLines(std::unique_ptr<LineSource> source) { model_.setSource(std::move(source)); }
    // Shows lines that the collection holds as texts.
    void showLines(const std::vector<std::string>& lines) { showLines(std::make_unique<StoredLines>(lines)); }
    void linesChanged() { model_.changed(); }
    // After lines were added at the end: only the new rows are laid out. The last new
    // line shows added, when given, until the next change: an entry as typed, with a
    // title longer than the record keeps, stays whole until its list is filled anew.
    void linesAppended(std::optional<std::string> added = std::nullopt) { model_.appended(std::move(added)); }

    // The selected line's index among all lines; -1 for none.
    int itemIndex() const;
    // Selects a line by its index among all lines; a line the filter hides selects none.
    void setItemIndex(int index);
    // Takes the focus so that a screen reader says the selected line, not only the list.
    void focusSelectedLine();

signals:
    // After every click on a line (also the selected one) and every key or drag that
    // moved the selection; the selection is already in place.
    void userSelected();
    // A double click, or Enter on a selected line: the keyboard's double click.
    void lineDoubleClicked();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Reports the selected line as the accessible focus while the list has the focus.
    void tellSelectedLine();
    // Shift+F10, the menu key of keyboards without one.
    void openContextMenuByKey(Qt::KeyboardModifiers modifiers);
    // Runs the view's own handling of a user event, then announces the selection when
    // the event moved it, or always when announceSame is set.
    template <typename Handle>
    void byUser(Handle handle, bool announceSame = false);

    LineListModel model_;
    bool tellSelectedOnFocus_ = false;
};
