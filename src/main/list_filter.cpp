/*
 * Narrows the film or the game list to the entries matching a typed text, with one field, button
 * and counter that move into the panel of the list being filtered. open() takes the records and
 * shows the controls; from then on each change of the field's text runs apply(), which hands the
 * matching positions to the list box. An emptied field or Escape leads to close(), which gives the
 * list its full place back. list_ and listGeometry_ belong to the open filter, so they are set
 * before anything else works with them. refilter() renews the result for changed records, follow()
 * the places for a changed layout.
 */
#include "main/list_filter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "data/datbas.h"
#include "data/record_kind.h"
#include "data/saved_filters.h"
#include "platform/fitted_text.h"
#include "platform/platform.h"
#include "widgets/list_box.h"
#include "widgets/widget_text.h"

namespace {

// Also the width of the drop-down button, which is square.
constexpr int kFieldHeight = 20;
constexpr int kCountWidth = 80;  // enough for short lists
constexpr int kGap = 2;

// The counter's width for the widest figures a list of total entries can give, so the
// whole count shows and the field beside it keeps its width while typing.
int CountWidth(const QLabel& count, int total) {
    const QFontMetrics metrics = count.fontMetrics();
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
    }
    // For 250 entries this is three times the widest digit. arg() fills both %1 marks below, so
    // with digits of equal width "000 von 000" is measured.
    const QString figures(QString::number(total).size(), widest);
    const int text = metrics.horizontalAdvance(QStringLiteral("%1 von %1").arg(figures));
    // The difference of the two widths is what the label's own frame and margins take.
    return std::max(kCountWidth, text + count.width() - count.contentsRect().width());
}

// A name as a menu item shows it: an ampersand is no access letter.
QString MenuText(const std::string& name) {
    return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// F4 counts with any modifier, Down only with Alt and nothing else.
bool OpensDropDown(const QKeyEvent& key) {
    return key.key() == Qt::Key_F4 || (key.key() == Qt::Key_Down && key.modifiers() == Qt::AltModifier);
}

}  // namespace

// The field, button and counter start hidden in the film panel; open() moves them to the panel
// they are needed in.
ListFilter::ListFilter(Platform& platform, const TDatBas& store, Controls controls,
                       std::function<void(CollectionList list)> showSelected)
    : QObject(controls.window),
      platform_(platform),
      store_(store),
      controls_(controls),
      showSelected_(std::move(showSelected)) {
    QWidget* filmPanel = controls_.films->parentWidget();
    field_ = new QLineEdit(filmPanel);
    field_->setObjectName(QStringLiteral("Filterfeld"));
    field_->setAccessibleName(QStringLiteral("Filter"));
    field_->setPlaceholderText(QStringLiteral("Filter"));
    field_->setMaxLength(255);
    field_->setValidator(new Cp1252Validator(field_));
    // Brings the field's keys to eventFilter() before the field itself sees them.
    field_->installEventFilter(this);
    field_->hide();
    savedButton_ = new QToolButton(filmPanel);
    savedButton_->setObjectName(QStringLiteral("GespeicherteFilter"));
    savedButton_->setAccessibleName(QStringLiteral("Gespeicherte Filter"));
    savedButton_->setToolTip(QStringLiteral("Gespeicherte Filter (Alt+Pfeil nach unten)"));
    savedButton_->setArrowType(Qt::DownArrow);
    savedButton_->setFocusPolicy(Qt::NoFocus);  // Tab goes from the field where it went before
    savedButton_->hide();
    savedMenu_ = new QMenu(savedButton_);
    savedMenu_->setObjectName(QStringLiteral("GespeicherteFilterMenue"));
    deleteMenu_ = new QMenu(QStringLiteral("Filter &löschen"), savedMenu_);
    deleteMenu_->setObjectName(QStringLiteral("FilterLoeschen"));
    connect(savedButton_, &QToolButton::clicked, this,
            [this] { RunGuarded(platform_, [this] { showSavedFilters(); }); });
    count_ = new QLabel(filmPanel);
    count_->setObjectName(QStringLiteral("FilterZaehler"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count_->hide();
    // textChanged also follows setText(), so takeSaved() and filterBy() narrow the list without
    // calling apply() themselves.
    connect(field_, &QLineEdit::textChanged, this, [this] { RunGuarded(platform_, [this] { apply(); }); });

    action_ = new QAction(QStringLiteral("&Filtern"), controls_.window);
    action_->setObjectName(QStringLiteral("Filtern"));
    action_->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    controls_.editMenu->addAction(action_);  // after "Suchen"
    connect(action_, &QAction::triggered, this, Guarded(platform_, this, &ListFilter::FilternClick));

    saveAction_ = new QAction(QStringLiteral("Filter &speichern…"), controls_.window);
    saveAction_->setObjectName(QStringLiteral("FilterSpeichern"));
    saveAction_->setEnabled(false);  // while a filter is open
    controls_.editMenu->addAction(saveAction_);
    connect(saveAction_, &QAction::triggered, this, Guarded(platform_, this, &ListFilter::FilterSpeichernClick));
}

void ListFilter::takeRecords() {
    // Goes by list_, which must therefore be set before the call.
    WithRecordType(list_, [&]<typename Record>() { filter_.take(store_.records<Record>().all()); });
}

void ListFilter::FilternClick() {
    // The game panel when the game list or one of its fields has the focus.
    const QWidget* focus = controls_.window->focusWidget();
    const bool games = focus != nullptr && controls_.gamePanel->isAncestorOf(focus);
    open(games ? CollectionList::Spiele : CollectionList::Filme);
    field_->selectAll();
}

// Opening the list that is already open only moves the focus to the field and keeps its text.
// Opening the other one closes the first.
void ListFilter::open(CollectionList wanted) {
    // close() still needs the old list_ and listGeometry_, so it has to run before both are
    // overwritten.
    if (open_ && list_ != wanted) close();
    if (!open_) {
        open_ = true;
        list_ = wanted;
        TListBox* list = listBox();
        // The list's full place, kept before place() shortens the list; close() puts it back.
        listGeometry_ = list->geometry();
        QWidget* panel = list->parentWidget();
        // setParent() hides a widget, which is why each is shown again below.
        field_->setParent(panel);
        savedButton_->setParent(panel);
        count_->setParent(panel);
        place();
        takeRecords();
        // close() leaves the field empty, so no textChanged comes from here. With empty text it
        // would make apply() close the filter just opened.
        field_->clear();
        field_->show();
        savedButton_->show();
        count_->show();
        saveAction_->setEnabled(true);
        lockOrder();
    }
    field_->setFocus();
}

void ListFilter::FilterSpeichernClick() {
    if (!open_) return;
    const auto name = platform_.inputQuery(QStringLiteral("Filter speichern"), QStringLiteral("Name des Filters:"),
                                           InputUse::Search, field_->text());
    // A cancelled question or a name of blanks alone saves nothing.
    if (!name || name->trimmed().isEmpty()) return;
    // The name is trimmed, the filter text is not. The text is kept as UTF-8, which takeSaved()
    // turns back with fromStdString().
    SaveFilter(controls_.settings(), {name->trimmed().toStdString(), list_, field_->text().toStdString()});
}

// The menu is filled at each opening, so it shows the filters the settings hold at that moment.
void ListFilter::showSavedFilters() {
    fillSavedFilters();
    savedMenu_->popup(field_->mapToGlobal(field_->rect().bottomLeft()));
}

// The kept filters in their order, each named with its list, and "Filter löschen" with
// the same names.
void ListFilter::fillSavedFilters() {
    // Clearing deletes the actions the menu owns. The entry of deleteMenu_ belongs to that
    // submenu, so it survives and can be added again at the end.
    savedMenu_->clear();
    deleteMenu_->clear();
    const std::vector<SavedFilter> saved = ReadSavedFilters(controls_.settings());
    for (const SavedFilter& filter : saved) {
        const QString list = filter.list == CollectionList::Spiele ? QStringLiteral("Spiele") : QStringLiteral("Filme");
        QAction* take = savedMenu_->addAction(QStringLiteral("%1 (%2)").arg(MenuText(filter.name), list));
        // The filter is captured by value, because the vector it comes from is gone by the time
        // the item is chosen.
        connect(take, &QAction::triggered, this,
                [this, filter] { RunGuarded(platform_, [this, &filter] { takeSaved(filter); }); });
        QAction* remove = deleteMenu_->addAction(MenuText(filter.name));
        connect(remove, &QAction::triggered, this, [this, name = filter.name] {
            RunGuarded(platform_, [this, &name] { DeleteSavedFilter(controls_.settings(), name); });
        });
    }
    if (saved.empty()) savedMenu_->addAction(QStringLiteral("Keine gespeicherten Filter"))->setEnabled(false);
    savedMenu_->addSeparator();
    savedMenu_->addMenu(deleteMenu_)->setEnabled(!saved.empty());
}

// open() comes first, since it may close a filter on the other list and empty the field. An empty
// saved text put over a filled field closes the filter again through apply().
void ListFilter::takeSaved(const SavedFilter& saved) {
    open(saved.list);
    field_->setText(QString::fromStdString(saved.text));
    field_->selectAll();
}

void ListFilter::filterBy(CollectionList list, const std::string& text) {
    open(list);
    // The text passes through ToWidgetText() here, unlike a saved one, which is already UTF-8.
    field_->setText(ToWidgetText(text));
    field_->selectAll();
}

// Works from listGeometry_ and not from the list's present place, so repeated calls do not shorten
// the list further. For a list at x 10, 300 wide, with a counter of 80, the field gets 300 - 80 -
// 2 - 20 = 198: field from 10, button from 208, counter from 230. The list's top moves down by 22
// and its lower edge stays.
void ListFilter::place() {
    const QRect at = listGeometry_;
    const int countWidth = CountWidth(*count_, listBox()->count());
    const int fieldWidth = at.width() - countWidth - kGap - kFieldHeight;
    field_->setGeometry(at.x(), at.y(), fieldWidth, kFieldHeight);
    savedButton_->setGeometry(at.x() + fieldWidth, at.y(), kFieldHeight, kFieldHeight);
    count_->setGeometry(at.right() - countWidth + 1, at.y(), countWidth, kFieldHeight);
    listBox()->setGeometry(at.adjusted(0, kFieldHeight + kGap, 0, 0));
}

// Call it only after the layout has given the list its full place, as layoutPanels() does.
// Otherwise the shortened place would be taken for the full one and the list would lose another 22
// pixels.
void ListFilter::follow() {
    if (!open_) return;
    listGeometry_ = listBox()->geometry();
    place();
}

TListBox* ListFilter::listBox() const { return list_ == CollectionList::Spiele ? controls_.games : controls_.films; }

void ListFilter::apply() {
    if (!open_) return;
    if (field_->text().isEmpty()) {
        close();
        return;
    }
    TListBox* list = listBox();
    // Read before setFilter() changes what is shown, so that the same entry can be selected again
    // if it still matches.
    const int selected = list->itemIndex();
    std::vector<int> rows = filter_.matching(FromWidgetText(field_->text()));
    // Taken before the rows are moved away; -1 stands for no match.
    const int first = rows.empty() ? -1 : rows.front();
    list->setFilter(std::move(rows));
    list->setItemIndex(selected);
    // If 4 and 9 match while 6 was selected, 6 is hidden and 4 takes its place. setItemIndex()
    // emits no userSelected, so the fields have to be refreshed by hand. Without a match nothing
    // is selected and showSelected_ does not run.
    if (list->itemIndex() < 0 && first >= 0) {
        // The fields show the selected entry, so a hidden one gives way to the first shown.
        list->setItemIndex(first);
        showSelected_(list_);
    }
    showCount();
}

// Gives nothing while the filter is closed or hides no entry. Otherwise the positions are worked
// out afresh from the field's text.
std::optional<ListSelection> ListFilter::narrowing() const {
    const TListBox* list = listBox();
    if (!open_ || list->shownCount() == list->count()) return std::nullopt;
    std::string text = FromWidgetText(field_->text());
    std::vector<int> positions = filter_.matching(text);
    return ListSelection{list_, std::move(positions), std::move(text)};
}

void ListFilter::showCount() {
    const TListBox* list = listBox();
    place();  // the list may have grown past the counter's width
    const QString count = QStringLiteral("%1 von %2").arg(list->shownCount()).arg(list->count());
    // An unchanged count is not announced again; place() above has run all the same.
    if (count == count_->text()) return;
    count_->setText(count);
    // The count is the description of the field being typed in, so a screen reader
    // says the new count as it changes; the label is named by it too.
    count_->setAccessibleName(count);
    field_->setAccessibleDescription(count);
    QAccessibleEvent described(field_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    QAccessibleEvent named(count_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

// The entries' order cannot change while only some are shown.
void ListFilter::lockOrder() {
    const bool films = blocksOrder(CollectionList::Filme);
    const bool games = blocksOrder(CollectionList::Spiele);
    const bool filmsShown = controls_.films->count() > 0;
    const bool gamesShown = controls_.games->count() > 0;
    // The names rely on the order of orderButtons: film up, film down, game up, game down.
    const auto& [filmUp, filmDown, gameUp, gameDown] = controls_.orderButtons;
    filmUp->setEnabled(filmsShown && !films);
    filmDown->setEnabled(filmsShown && !films);
    gameUp->setEnabled(gamesShown && !games);
    gameDown->setEnabled(gamesShown && !games);
    // Found by the object names that buildSortPopups() gives; a menu not found is passed over. The
    // shortcuts sit on the list boxes too, and sortList() makes its own check for them.
    if (auto* sort = controls_.window->findChild<QMenu*>(QStringLiteral("Sortieren1"))) {
        sort->menuAction()->setEnabled(!films);
    }
    if (auto* sort = controls_.window->findChild<QMenu*>(QStringLiteral("MenuItem1"))) {
        sort->menuAction()->setEnabled(!games);
    }
}

void ListFilter::close() {
    if (!open_) return;
    TListBox* list = listBox();
    // Read while the filter still stands, and set again below once all entries are back.
    const int selected = list->itemIndex();
    // Set before the rest, as apply() and follow() do nothing once it is false.
    open_ = false;
    list->clearFilter();
    list->setGeometry(listGeometry_);
    field_->blockSignals(true);
    field_->clear();
    field_->blockSignals(false);
    field_->hide();
    savedButton_->hide();
    count_->hide();
    saveAction_->setEnabled(false);
    list->setItemIndex(selected);
    // The focus was in the field, which is hidden now, so the list takes it.
    list->setFocus();
    lockOrder();
}

// For use after the records of a list have changed; a list whose order is not blocked is left
// alone. It restores no selection, which stays with the caller.
void ListFilter::refilter(CollectionList which) {
    if (!blocksOrder(which)) return;
    // Must come before matching(), which would otherwise search the records taken earlier.
    takeRecords();
    listBox()->setFilter(filter_.matching(FromWidgetText(field_->text())));
    showCount();
    // The list may have become empty or gained its first entry, and the order buttons depend on
    // that.
    lockOrder();
}

bool ListFilter::eventFilter(QObject* watched, QEvent* event) {
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched != field_ || !isKey) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Down moves the entry down elsewhere in the panel; in the field it opens the drop-down.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override tells Qt that the field wants the key, so it arrives as a key
        // press and not as a shortcut. Other keys are left to the field.
        if (!OpensDropDown(*key)) return false;
        event->accept();
        return true;
    }
    // Closes the filter whatever the field holds; true keeps the key from going any further.
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (OpensDropDown(*key)) {
        RunGuarded(platform_, [this] { showSavedFilters(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
