// The popup menus of the film and game lists: search and the sort commands.
#include <QAction>
#include <QMenu>

#include "data/record_kind.h"
#include "main/hauptformular.h"
#include "sort/sort_tree.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"

namespace {

// One "nach ..." submenu: its caption, name and key, and the names of its two items.
struct SortEntry {
    // Becomes the Qt object name of the submenu, as the two item names below do for their actions.
    const char* submenu;
    const char* caption;
    // The number handed to Order(). It counts within its own table, so 4 is Genre for films but
    // Kommentar for games.
    int key;
    const char* ascending;
    const char* descending;
    // Null for an entry without a key; the descending item gets none in either case.
    const char* ascendingShortcut;
};

// The numbers in the item names do not follow the key: Kommentar has key 5 but "aufsteigend8", so
// neither can be worked out from the other.
constexpr SortEntry kFilmSorts[] = {
    {"FilmePopupMSortABC", "nach &Alphabet", 1, "aufsteigend1", "absteigend1", "F5"},
    {"FilmePopupMSortGenre", "nach &CD Anzahl", 2, "aufsteigend2", "absteigend2", nullptr},
    {"FilmePopupMSortFormat", "nach CD &Format", 3, "aufsteigend3", "absteigend3", "F6"},
    {"nachGenre1", "nach &Genre", 4, "aufsteigend4", "absteigend4", nullptr},
    {"nachKommentar1", "nach &Kommentar", 5, "aufsteigend8", "absteigend8", nullptr},
};

constexpr SortEntry kSpielSorts[] = {
    {"SpielePopupMSortABC", "nach &Alphabet", 1, "aufsteigend5", "absteigend5", "F5"},
    {"nachCDAnzahl1", "nach &CD Anzahl", 2, "aufsteigend7", "absteigend7", nullptr},
    {"SpielePopupMSortGenre", "nach &Genre", 3, "aufsteigend6", "absteigend6", nullptr},
    {"nachKommentar2", "nach &Kommentar", 4, "aufsteigend9", "absteigend9", nullptr},
};

}  // namespace

// Each specialisation hands sortList() the tree of its record type. They must be declared before
// the first use that would instantiate sortTree for that type.
template <>
TDBSortTree<TFilm>& TFHaupt::sortTree<TFilm>() {
    return *SortTreeF_;
}
template <>
TDBSortTree<TSpiel>& TFHaupt::sortTree<TSpiel>() {
    return *SortTreeS_;
}

// Sorts the whole list by one key, puts the highlight on its first entry and reports the change.
// An empty order skips the edit, yet the list is still refilled, and markChanged() runs in place
// of editDone().
template <typename Record>
void TFHaupt::sortList(int key, bool ascending) {
    if (filterBlocksOrder(RecordKind<Record>::list)) return;  // the order of a part is no order of the list
    const RecordPanel panel = panelFor<Record>();
    std::vector<std::uint32_t> order = sortTree<Record>().Order(key, ascending);
    // Read now, because the next line moves the order away.
    const bool sorts = !order.empty();
    // The row highlighted until now has to be read before refillList() sets the highlight to row
    // 0.
    if (sorts) edits_->sort<Record>(std::move(order), {panel.list->itemIndex(), 0});
    refillList<Record>(0);
    // The editing fields follow the highlighted first entry, so that "ändern" cannot
    // write the fields of the entry selected before the sort over another record.
    showSelected<Record>();
    if (sorts) {
        editDone();
    } else {
        markChanged();
    }
}

template <typename Record>
void TFHaupt::buildListPopup(TListBox* list, const char* menuName, const char* searchName,
                             void (TFHaupt::*searchHandler)(), const char* separatorName, const char* sortMenuName,
                             const auto& entries) {
    auto* popup = new QMenu(this);
    popup->setObjectName(QString::fromLatin1(menuName));
    QAction* search = popup->addAction(QStringLiteral("S&uchen"));
    search->setObjectName(QString::fromLatin1(searchName));
    on(search, &QAction::triggered, searchHandler);
    popup->addSeparator()->setObjectName(QString::fromLatin1(separatorName));
    QMenu* sortMenu = popup->addMenu(QStringLiteral("S&ortieren"));
    // ListFilter::lockOrder() looks the sort submenu up by this name to enable or disable it, so a
    // changed name must be changed there too.
    sortMenu->setObjectName(QString::fromLatin1(sortMenuName));
    for (const SortEntry& entry : entries) {
        QMenu* byKey = sortMenu->addMenu(QString::fromUtf8(entry.caption));
        byKey->setObjectName(QString::fromLatin1(entry.submenu));
        for (const bool ascending : {true, false}) {
            QAction* item =
                byKey->addAction(ascending ? QStringLiteral("a&ufsteigend") : QStringLiteral("a&bsteigend"));
            item->setObjectName(QString::fromLatin1(ascending ? entry.ascending : entry.descending));
            if (ascending && entry.ascendingShortcut) {
                // Popup shortcuts act only while their own list has the focus.
                item->setShortcut(QKeySequence(QString::fromLatin1(entry.ascendingShortcut)));
                item->setShortcutContext(Qt::WidgetShortcut);
                // Qt::WidgetShortcut goes by the widgets an action was added to, so without this
                // line the key would not work in the list.
                list->addAction(item);
            }
            const int key = entry.key;
            connect(item, &QAction::triggered, this,
                    [this, key, ascending] { RunGuarded(platform_, [&] { sortList<Record>(key, ascending); }); });
        }
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in the coordinates of its viewport, hence the mapping
    // from there and not from the list itself.
    connect(list, &QWidget::customContextMenuRequested, popup,
            [list, popup](const QPoint& pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
}

// Call it once, with the list boxes in place: a second call would hang another popup on each list.
void TFHaupt::buildSortPopups() {
    buildListPopup<TFilm>(ui->LBFilme, "PopupMenuFilme", "FilmePopupMSuchen", &TFHaupt::FilmePopupMSuchenClick, "N2",
                          "Sortieren1", kFilmSorts);
    buildListPopup<TSpiel>(ui->LBSpiele, "PopupMenuSpiele", "SpielePopupMSuchen", &TFHaupt::SpielePopupMSuchenClick,
                           "N3", "MenuItem1", kSpielSorts);
}
