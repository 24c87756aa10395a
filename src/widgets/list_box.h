#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

// The lines of a list box as Windows-1252 bytes, exactly as the collection keeps them;
// converted to Unicode only for display. The model holds its own lines, or shows lines
// that the collection holds. A view over this model stays fast with 100,000 lines,
// where one widget item per line would not.
class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<std::string>& lines() const { return *shown_; }
    // Own lines.
    void append(std::string line);
    void setLines(std::vector<std::string> lines);
    // Lines held elsewhere, which must outlive the model; changed() after each change.
    void show(const std::vector<std::string>& lines);
    void changed();

    // Shows only the lines at these indices (ascending) until unfiltered; a new set of
    // lines ends the filter.
    void setFilter(std::vector<int> rows);
    void clearFilter();
    // The line index of a row shown, and the row that shows a line (-1 when hidden).
    int lineAt(int row) const;
    int rowOf(int line) const;

private:
    std::vector<std::string> own_;
    bool filtered_ = false;
    std::vector<int> rows_;  // the lines shown while filtered
    const std::vector<std::string>* shown_ = &own_;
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
    int count() const { return static_cast<int>(model_.lines().size()); }
    // The lines shown, all of them unless filtered.
    int shownCount() const { return model_.rowCount(); }
    void setFilter(std::vector<int> rows);
    void clearFilter();
    const std::vector<std::string>& lines() const { return model_.lines(); }
    const std::string& line(int index) const { return model_.lines().at(static_cast<std::size_t>(index)); }
    void append(std::string line) { model_.append(std::move(line)); }
    void setLines(std::vector<std::string> lines);
    void clear() { setLines({}); }
    // Shows lines that the collection holds; linesChanged() after each change of them.
    void showLines(const std::vector<std::string>& lines) { model_.show(lines); }
    void linesChanged() { model_.changed(); }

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
