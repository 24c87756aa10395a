#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/collection_document.h"
#include "platform/platform.h"
#include "sort/sort_tree.h"

namespace Ui {
class THauptformular;
}

class ListFilter;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;
class TListBox;

// The widgets of one editing panel (films or games). The film and game commands are
// one implementation over this description; the panels differ only in what it holds.
struct RecordPanel {
    TListBox* list = nullptr;
    QLabel* number = nullptr;
    QLineEdit* title = nullptr;
    std::vector<QWidget*> fields;               // edit fields and combo boxes, in record order
    std::array<QAbstractButton*, 5> buttons{};  // change, delete, up, down, lend
    QString addEmptyTitleText;
    QString addEmptyTitleCaption;
    QString changeEmptyTitleText;
};

// One of the three free-text lists (lending list, film wishes, game wishes).
struct LinePanel {
    TListBox* list = nullptr;
    QAbstractButton* deleteButton = nullptr;
    QString addCaption;
    CollectionList which = CollectionList::Verleih;
};

// The main window's five list panels: they show the document, and turn a person's
// clicks, keys and popup menus into the document's commands. What a command changed
// comes back through show(), one notification per step. Handlers keep the names of
// the controls that start them.
class CollectionPanels {
public:
    struct Window {
        QWidget* widget = nullptr;  // the main window: parent of the popup menus
        std::function<void(const QString& text)> setHint;
        std::function<void()> showStatistics;
        std::function<void()> openSearch;
    };
    // filter is made after the panels; it is asked only once the window is built.
    CollectionPanels(Platform& platform, Ui::THauptformular* ui, CollectionDocument& document,
                     const std::unique_ptr<ListFilter>& filter, Window window);

    // What one step of the document changed.
    void show(const DocumentChange& change);
    void ShowLoadedCollection();
    // Selects the record at position (1-based) of list and shows it in the fields.
    void showFoundRecord(CollectionList list, int position);
    template <typename Record>
    void showSelected();
    // Appends records to the end of their list, and fills in entries of it, as one change
    // of the collection.
    template <typename Record>
    void appendRecords(std::vector<Record> records, std::vector<RecordUpdate<Record>> filled = {},
                       std::vector<Loan> lent = {});
    // The popup menus of the five lists.
    void buildPopupMenus();
    // Edit fields and input queries take only what the collection file can hold; the
    // combo boxes keep what was typed into them.
    void setupFieldFitting();

    // Films and games.
    void LBFilmeClick();
    void LBSpieleClick();
    void SBFilmaddClick();
    void SBSpieladdClick();
    void SBFilmchangeClick();
    void SBSpielchangeClick();
    void SBFilmdelClick();
    void SBSpieldelClick();
    void SBFilmupClick();
    void SBSpielupClick();
    void SBFilmdownClick();
    void SBSpieldownClick();
    void SBFilmVerleihClick();
    void SBSpielVerleihClick();
    // The selected wish becomes an entry of the collection.
    void FilmWunschUebernehmenClick();
    void SpielWunschUebernehmenClick();

    // Lending and wish lists.
    void SBVerleihaddClick();
    void SBVerleihdelClick();
    void SBFilmWaddClick();
    void SBFilmWdelClick();
    void SBSpielWaddClick();
    void SBSpielWdelClick();
    void LBVerleihDblClick();
    void LBFilmeWDblClick();
    void LBSpieleWDblClick();

private:
    RecordPanel filmPanel() const;
    RecordPanel spielPanel() const;
    template <typename Record>
    RecordPanel panelFor() const;
    template <typename Record>
    void addRecord();
    // Asks before adding a title that the list already holds; true when it may be added.
    template <typename Record>
    bool mayAddTitle(const QString& title);
    template <typename Record>
    void adoptWish();
    template <typename Record>
    void changeRecord();
    template <typename Record>
    void deleteRecord();
    template <typename Record>
    void moveRecord(int step);
    template <typename Record>
    void lendSelected();
    template <typename Record>
    void refillList(int select);
    // After a step on the film or game list: the list, its selection, the fields.
    template <typename Record>
    void showChangedRecords(const DocumentChange& change);
    void showChangedLines(const DocumentChange& change);
    void showOtherLines(CollectionList which);
    // Shows store and lines as they are now in all five lists.
    void showWholeCollection();
    // An input query whose answer holds only what the collection file can hold.
    std::optional<QString> askText(const QString& caption, const QString& prompt);

    template <typename Record>
    void sortList(int key, bool ascending);
    template <typename Record>
    TDBSortTree<Record>& sortTree();
    template <typename Record>
    void buildListPopup(TListBox* list, const char* menuName, const char* searchName,
                        const std::function<void()>& openSearch, const char* separatorName, const char* sortMenuName,
                        const auto& entries);
    void buildSortPopups();
    QMenu* addLinePopup(TListBox* list, const QString& menuName, const QString& addName, const QString& separatorName,
                        const QString& delName, void (CollectionPanels::*add)(), void (CollectionPanels::*del)());
    // "In die Sammlung übernehmen" after the first item of a wish list's popup menu.
    void addAdoptItem(QMenu* popup, const QString& name, void (CollectionPanels::*adopt)());
    // Connects a signal to a handler behind the general error report.
    template <typename Sender, typename Signal>
    void on(Sender* sender, Signal signal, void (CollectionPanels::*handler)());

    LinePanel verleihPanel() const;
    LinePanel filmWunschPanel() const;
    LinePanel spielWunschPanel() const;
    LinePanel linePanel(CollectionList which) const;
    void addLine(const LinePanel& panel);
    void deleteLine(const LinePanel& panel);
    // Refuses, with a message, a line that the collection file cannot hold.
    bool refusePlaceholderLine(const std::string& line);
    void showWholeLine(const LinePanel& panel);

    Platform& platform_;
    Ui::THauptformular* ui;
    CollectionDocument* document_;
    const std::unique_ptr<ListFilter>& filter_;
    QWidget* window_;
    std::function<void(const QString& text)> setHint_;
    std::function<void()> showStatistics_;
    std::function<void()> openSearch_;
    std::optional<std::string> typedEntry_;  // the entry of a record being added, as typed
    TDBSortTreeF SortTreeF_;
    TDBSortTreeS SortTreeS_;
};
