#pragma once

#include <QObject>
#include <QRect>
#include <array>
#include <functional>
#include <optional>

#include "data/collection_lines.h"
#include "data/record_filter.h"
#include "data/saved_filters.h"
#include "export/export_source.h"

class IniFile;
class Platform;
class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class TDatBas;
class TListBox;

// The filter above the film or the game list (Ctrl+F): typing narrows the list to the
// entries whose fields contain the text; Escape or an empty field shows all again.
// While a list is filtered its order cannot change. A filter can be kept under a name
// in the settings file; the field's drop-down (Alt+Down, F4) offers the kept ones.
class ListFilter : public QObject {
public:
    // The main window's controls the filter works with.
    struct Controls {
        QWidget* window = nullptr;
        QWidget* gamePanel = nullptr;  // the focus in it filters the games
        TListBox* films = nullptr;
        TListBox* games = nullptr;
        std::array<QAbstractButton*, 4> orderButtons{};  // film up, film down, game up, game down
        QMenu* editMenu = nullptr;                       // "Bearbeiten", which takes the commands
        std::function<IniFile&()> settings;              // where the filters are kept
    };
    // showSelected shows the selected record of a list in the fields.
    ListFilter(Platform& platform, const TDatBas& store, Controls controls,
               std::function<void(CollectionList list)> showSelected);

    QAction* action() const { return action_; }
    QAction* saveAction() const { return saveAction_; }
    QLineEdit* field() const { return field_; }

    // Shows the filter above the film list, or the game list when that panel has the focus.
    void FilternClick();
    // Opens the filter of list with text (Windows-1252), as if typed.
    void filterBy(CollectionList list, const std::string& text);
    // Keeps the open filter under a name the user gives.
    void FilterSpeichernClick();
    void close();
    // The order commands are off for a filtered list.
    void lockOrder();
    bool blocksOrder(CollectionList list) const { return open_ && list_ == list; }
    // The entries the open filter shows, while it hides some of its list.
    std::optional<ListSelection> narrowing() const;
    // After the list was filled anew from the store: the filter applies to the new entries.
    void refilter(CollectionList which);
    // The list has its new place after the window changed size.
    void follow();

protected:
    // Escape in the field closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TListBox* listBox() const;
    void open(CollectionList list);
    void showSavedFilters();
    void fillSavedFilters();
    void takeSaved(const SavedFilter& saved);
    void apply();
    void showCount();
    // The field and its count take the top of the filtered list's place.
    void place();
    void takeRecords();

    Platform& platform_;
    const TDatBas& store_;
    Controls controls_;
    std::function<void(CollectionList list)> showSelected_;
    QAction* action_ = nullptr;
    QAction* saveAction_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* savedButton_ = nullptr;
    QMenu* savedMenu_ = nullptr;
    QMenu* deleteMenu_ = nullptr;  // "Filter löschen" in the drop-down
    QLabel* count_ = nullptr;
    bool open_ = false;
    CollectionList list_ = CollectionList::Filme;
    QRect listGeometry_;  // the list's place before the field took its top
    RecordFilter filter_;
};
