// The five list panels of the main window: selecting, adding, changing, deleting,
// moving, lending and sorting films and games; adding and deleting lending and wish
// lines; showing what each step of the document changed. Each command is written once
// over the record type; the panel descriptions hold what differs between films and games.
#include "main/collection_panels.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <algorithm>

#include "data/record_kind.h"
#include "data/search_match.h"
#include "main/list_filter.h"
#include "platform/fitted_text.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"
#include "widgets/widget_text.h"

namespace {

// The entry text of a record that is being added, formed from the fields as typed.
std::string EntryTextAsTyped(const std::vector<std::string>& texts, const TFilm*) {
    // The indexes follow filmPanel's fields: title, number of CDs, format. The second parameter is
    // never read; its type alone picks the overload, so a null pointer will do.
    return FilmEntryText(texts[0], texts[1], texts[2]);
}
std::string EntryTextAsTyped(const std::vector<std::string>& texts, const TSpiel*) {
    // Index 2 is the genre here, not the format as for films, and the number of CDs at index 1 is
    // left out.
    return SpielEntryText(texts[0], texts[2]);
}

// The texts come in the order of panel.fields, on which EntryTextAsTyped and RecordFromTexts rely.
std::vector<std::string> TypedTexts(const RecordPanel& panel) {
    std::vector<std::string> texts;
    for (const QWidget* field : panel.fields) texts.push_back(FromWidgetText(FieldText(field)));
    return texts;
}

// Pairs texts and record fields by position alone. The panel must therefore list its widgets in
// the order of Fields(record) and have at least as many, or texts would land in the wrong field or
// be read past the end.
template <typename Record>
Record RecordFromTexts(const std::vector<std::string>& texts) {
    Record record;
    auto fields = Fields(record);
    for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = ShortStr(texts[i]);
    return record;
}

// Why the title field cannot become a record's name; empty when it can.
QString TitleRefusal(const QLineEdit& title, const QString& emptyTitleText) {
    if (title.text().isEmpty()) return emptyTitleText;
    if (IsPlaceholderText(FromWidgetText(title.text()))) {
        return QStringLiteral(
            "Der Titel „x“ kann in der Datei nicht gespeichert werden. "
            "Bitte wählen Sie einen anderen Titel.");
    }
    return {};
}

// Covers the buttons that act on an existing record; the one for adding is not among them and
// stays usable with an empty list.
void EnableButtons(const RecordPanel& panel, bool enabled) {
    for (QAbstractButton* button : panel.buttons) button->setEnabled(enabled);
}

// One "nach ..." submenu: its caption, name and key, and the names of its two items.
struct SortEntry {
    const char* submenu;
    const char* caption;
    // Handed to the sort tree's Order. The numbers count per list: 3 is the format for films but
    // the genre for games.
    int key;
    const char* ascending;
    const char* descending;
    // Null where the item has no shortcut.
    const char* ascendingShortcut;
};

// The numbers in the item names do not follow the keys: key 5 belongs to "aufsteigend8", since 5
// to 7 are used for games. Over both tables each item name occurs once.
constexpr SortEntry kFilmSorts[] = {
    {"FilmePopupMSortABC", "nach &Alphabet", 1, "aufsteigend1", "absteigend1", "F5"},
    {"FilmePopupMSortGenre", "nach &CD Anzahl", 2, "aufsteigend2", "absteigend2", nullptr},
    {"FilmePopupMSortFormat", "nach CD &Format", 3, "aufsteigend3", "absteigend3", "F6"},
    {"nachGenre1", "nach &Genre", 4, "aufsteigend4", "absteigend4", nullptr},
    {"nachKommentar1", "nach &Kommentar", 5, "aufsteigend8", "absteigend8", nullptr},
};

// Games have no format, so the genre moves up to key 3 and the comment to key 4. F5 occurs in both
// tables; that works because a shortcut acts only in its own list.
constexpr SortEntry kSpielSorts[] = {
    {"SpielePopupMSortABC", "nach &Alphabet", 1, "aufsteigend5", "absteigend5", "F5"},
    {"nachCDAnzahl1", "nach &CD Anzahl", 2, "aufsteigend7", "absteigend7", nullptr},
    {"SpielePopupMSortGenre", "nach &Genre", 3, "aufsteigend6", "absteigend6", nullptr},
    {"nachKommentar2", "nach &Kommentar", 4, "aufsteigend9", "absteigend9", nullptr},
};

}  // namespace

// filter is a reference to the owner's pointer, so the filter itself may be created after the
// panels. It must exist before a command or a shown change uses it. Nothing is connected here;
// setupFieldFitting and buildPopupMenus do that.
CollectionPanels::CollectionPanels(Platform& platform, Ui::THauptformular* form, CollectionDocument& document,
                                   const std::unique_ptr<ListFilter>& filter, Window window)
    : platform_(platform),
      ui(form),
      document_(&document),
      filter_(filter),
      window_(window.widget),
      setHint_(std::move(window.setHint)),
      showStatistics_(std::move(window.showStatistics)),
      openSearch_(std::move(window.openSearch)),
      // The trees are only asked for an order; the store changes through the document's sort.
      SortTreeF_(const_cast<TDatBas&>(document.store())),
      SortTreeS_(const_cast<TDatBas&>(document.store())) {}

// Connects a handler without arguments through Guarded. window_ is the context object, so Qt drops
// the connection when the window is destroyed.
template <typename Sender, typename Signal>
void CollectionPanels::on(Sender* sender, Signal signal, void (CollectionPanels::*handler)()) {
    QObject::connect(sender, signal, window_, Guarded(platform_, this, handler));
}

// Collects what the shared commands need to know about films. It is made anew at each call and
// holds only pointers to the form's widgets, so copies are cheap and own nothing. The order of
// fields must match Fields(TFilm).
RecordPanel CollectionPanels::filmPanel() const {
    RecordPanel p;
    p.list = ui->LBFilme;
    p.number = ui->LBFilmNum;
    p.title = ui->EFFilm;
    p.fields = {ui->EFFilm, ui->EFCDAnzahl, ui->EFCDFormat, ui->EFGenre, ui->EFKommentar};
    p.buttons = {ui->SBFilmchange, ui->SBFilmdel, ui->SBFilmup, ui->SBFilmdown, ui->SBFilmVerleih};
    p.addEmptyTitleText = QStringLiteral("Bitte geben Sie einen Titel für den Film ein!");
    p.addEmptyTitleCaption = QStringLiteral("Fehler:");
    p.changeEmptyTitleText = QStringLiteral("Kein Filmname vorhanden!");
    return p;
}

// One field fewer than for films: without a format, genre and comment stand at 2 and 3. The order
// must match Fields(TSpiel).
RecordPanel CollectionPanels::spielPanel() const {
    RecordPanel p;
    p.list = ui->LBSpiele;
    p.number = ui->LBSpielNum;
    p.title = ui->ESSpiel;
    p.fields = {ui->ESSpiel, ui->ESCDAnzahl, ui->ESGenre, ui->ESKommentar};
    p.buttons = {ui->SBSpielchange, ui->SBSpieldel, ui->SBSpielup, ui->SBSpieldown, ui->SBSpielVerleih};
    p.addEmptyTitleText = QStringLiteral("Bitte geben Sie einen Titel für das Spiel ein!");
    p.addEmptyTitleCaption = QStringLiteral("Fehler: Kein Spiele-Titel vorhanden!");
    p.changeEmptyTitleText = QStringLiteral("Kein Spielname vorhanden!");
    return p;
}

// These two lead from the record type to its panel, so that a command written as a template finds
// its widgets. They must be declared before the first use of panelFor with that type.
template <>
RecordPanel CollectionPanels::panelFor<TFilm>() const {
    return filmPanel();
}
template <>
RecordPanel CollectionPanels::panelFor<TSpiel>() const {
    return spielPanel();
}

template <typename Record>
void CollectionPanels::showSelected() {
    const RecordPanel panel = panelFor<Record>();
    const int k = panel.list->itemIndex();
    if (panel.list->count() > 0 && k >= 0) {
        Record record;
        document_->store().records<Record>().get(k + 1, record);
        const auto fields = Fields(record);
        for (std::size_t i = 0; i < fields.size(); ++i) SetFieldText(panel.fields[i], ToWidgetText(fields[i]->view()));
    }
    panel.number->setText(QString::number(k + 1));
}

// The order matters: first the list learns that the store has changed, then the filter is applied
// to the new lines, and only then is a line selected. A select of -1 leaves none selected.
template <typename Record>
void CollectionPanels::refillList(int select) {
    const RecordPanel panel = panelFor<Record>();
    panel.list->linesChanged();
    filter_->refilter(RecordKind<Record>::list);
    panel.list->setItemIndex(select);
}

// Runs through two checks before anything changes: the title must be storable, and a title already
// in the list must be confirmed. Either way out puts the focus back into the title field with the
// typed text still there.
template <typename Record>
void CollectionPanels::addRecord() {
    const RecordPanel panel = panelFor<Record>();
    const QString refusal = TitleRefusal(*panel.title, panel.addEmptyTitleText);
    if (!refusal.isEmpty()) {
        platform_.messageBox(refusal, panel.addEmptyTitleCaption, MsgButtons::Ok, MsgIcon::None);
        panel.title->setFocus();
        showStatistics_();
        return;
    }
    if (!mayAddTitle<Record>(panel.title->text())) {
        panel.title->setFocus();
        return;
    }
    // Read once and used for both the entry shown and the record stored, so the two agree.
    const std::vector<std::string> texts = TypedTexts(panel);
    const int added = panel.list->count();
    // The list shows the entry as typed until it is filled anew from the store.
    typedEntry_ = EntryTextAsTyped(texts, static_cast<const Record*>(nullptr));
    document_->add(RecordFromTexts<Record>(texts), {panel.list->itemIndex(), added});
    // Cleared so that the next record appended without typing does not show this text.
    typedEntry_.reset();
}

// True for a title not yet in the list or when the user insists. The search runs over the store,
// so entries hidden by a filter count too.
template <typename Record>
bool CollectionPanels::mayAddTitle(const QString& title) {
    const std::string wanted = FromWidgetText(title);
    const auto& records = document_->store().records<Record>().all();
    // The first of a record's fields is its title; SameTitle decides what counts as equal.
    const bool known = std::any_of(records.begin(), records.end(),
                                   [&](const Record& record) { return SameTitle(Fields(record)[0]->view(), wanted); });
    if (!known) return true;
    const QString question = QStringLiteral("„%1“ ist schon in der %2. Trotzdem hinzufügen?")
                                 .arg(title.trimmed(), QString::fromUtf8(RecordKind<Record>::listName));
    // "No" is the default, so a hasty Enter adds no second entry.
    return platform_.messageBox(question, kApplicationTitle, MsgButtons::YesNoDefaultNo, MsgIcon::None) ==
           MsgResult::Yes;
}

// Makes a record of the selected wish. The whole text of the wish line serves as the title in the
// duplicate check. k is passed as it is, since wish lines count from 0, unlike records, which
// changeRecord addresses with k + 1.
template <typename Record>
void CollectionPanels::adoptWish() {
    const LinePanel wishes = linePanel(RecordKind<Record>::wishList);
    const int k = wishes.list->itemIndex();
    if (k < 0) return;
    if (!mayAddTitle<Record>(ToWidgetText(wishes.list->line(k)))) return;
    const RecordPanel panel = panelFor<Record>();
    const int added = panel.list->count();
    document_->adoptWish<Record>(k, {panel.list->itemIndex(), added});
    // The new entry waits in the fields to be completed.
    panel.title->setFocus();
}

template <typename Record>
void CollectionPanels::appendRecords(std::vector<Record> records, std::vector<RecordUpdate<Record>> filled,
                                     std::vector<Loan> lent) {
    // Without this an import that brought nothing would still be passed on as a step.
    if (records.empty() && filled.empty()) return;
    const RecordPanel panel = panelFor<Record>();
    const int count = document_->store().records<Record>().count();
    // Only filled entries: the selection stays where it was.
    const int after = records.empty() ? panel.list->itemIndex() : count;
    // The whole import is one step: undo takes back every record it brought, every field
    // it filled and every line it lent.
    document_->import(std::move(records), {panel.list->itemIndex(), after}, std::move(filled), std::move(lent));
}

// Writes the fields over the selected record, which keeps its place and stays selected. Unlike
// addRecord it asks nothing about equal titles.
template <typename Record>
void CollectionPanels::changeRecord() {
    const RecordPanel panel = panelFor<Record>();
    const QString refusal = TitleRefusal(*panel.title, panel.changeEmptyTitleText);
    if (!refusal.isEmpty()) {
        platform_.messageBox(refusal, QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
        showStatistics_();
        return;
    }
    // Without a selected entry the fields belong to no record; overwriting one would lose it.
    const int k = panel.list->itemIndex();
    if (k >= 0) {
        document_->change(k + 1, RecordFromTexts<Record>(TypedTexts(panel)), {k, k});
    } else {
        showStatistics_();
    }
}

template <typename Record>
void CollectionPanels::deleteRecord() {
    const RecordPanel panel = panelFor<Record>();
    panel.list->setFocus();
    const int k = panel.list->itemIndex();
    const auto& records = document_->store().records<Record>();
    const int select = k > 0 ? k - 1 : 0;
    if (records.contains(k + 1)) {
        document_->remove<Record>(k + 1, {k, records.count() > 1 ? select : -1});
    } else {
        document_->touch(RecordKind<Record>::list, select);
    }
}

// step -1 moves the selected record up, +1 down.
template <typename Record>
void CollectionPanels::moveRecord(int step) {
    const RecordPanel panel = panelFor<Record>();
    const int k = panel.list->itemIndex();
    const int target = k + step;
    // The neighbour in a narrowed list need not be the neighbour in the store, so moving waits
    // until the whole list is shown.
    if (filter_->blocksOrder(RecordKind<Record>::list)) return;
    if (document_->store().records<Record>().count() <= 1 || k < 0 || target < 0 || target >= panel.list->count()) {
        return;
    }
    // The selection follows the record, so pressing the button again moves the same one further.
    document_->move<Record>(k + 1, step, {k, target});
}

// A record appended at the end of an unfiltered list joins it as it is; any other step
// shows the list again from the store.
template <typename Record>
void CollectionPanels::showChangedRecords(const DocumentChange& change) {
    // Brings the list, buttons and fields of one record type in line with a step that the document
    // has made. It works from the change alone and the store, so adding, deleting, moving, sorting
    // and undo all end here.
    const RecordPanel panel = panelFor<Record>();
    const auto& records = document_->store().records<Record>();
    // The list still has its old count at this point. With seven lines shown, a new record at
    // position 8 in a store of eight is an append; a change to record 7 is not, as 7 is not 8.
    // Undo and redo are kept out by the kind and show the list again.
    const bool appendedOne = change.kind == DocumentChange::Kind::Edit && change.count == 1 &&
                             change.first == panel.list->count() + 1 && change.first == records.count();
    if (appendedOne && !filter_->blocksOrder(RecordKind<Record>::list)) {
        panel.list->linesAppended(typedEntry_);
        panel.list->setItemIndex(change.selected);
    } else {
        refillList<Record>(change.selected);
    }
    EnableButtons(panel, panel.list->count() > 0);
    // EnableButtons has just switched on the up and down buttons as well, so the filter has its
    // say on ordering only after it. ShowLoadedCollection keeps the same order.
    filter_->lockOrder();
    showSelected<Record>();
}

// Adds a line to the lending list, made from the entry as the list shows it. With the note "bis
// Mai" and the entry "Alien" it reads "bis Mai - Alien"; without a note it is just "Alien".
template <typename Record>
void CollectionPanels::lendSelected() {
    const RecordPanel panel = panelFor<Record>();
    const int k = panel.list->itemIndex();
    if (k < 0) return;  // nothing to lend, so nothing to ask
    const auto note = askText(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"));
    // Cancelling ends the command, whereas an empty note or a single blank means lending without a
    // note.
    if (!note) return;
    const std::string entry = panel.list->line(k);
    const bool noNote = note->isEmpty() || *note == QStringLiteral(" ");
    std::string line = noNote ? entry : FromWidgetText(*note) + " - " + entry;
    // Tested on the finished line, because a note changes what would be stored.
    if (refusePlaceholderLine(line)) return;
    const LinePanel verleih = verleihPanel();
    // The new line goes to the end, so the count before the step is its index.
    document_->lend<Record>(std::move(line), {verleih.list->itemIndex(), verleih.list->count()});
    verleih.list->setFocus();
}

// The filter and the import use these.
template void CollectionPanels::showSelected<TFilm>();
template void CollectionPanels::showSelected<TSpiel>();
template void CollectionPanels::appendRecords<TFilm>(std::vector<TFilm>, std::vector<RecordUpdate<TFilm>>,
                                                     std::vector<Loan>);
template void CollectionPanels::appendRecords<TSpiel>(std::vector<TSpiel>, std::vector<RecordUpdate<TSpiel>>,
                                                      std::vector<Loan>);

// Plain members without arguments, because on() takes a pointer to exactly such a member; the work
// is done in the templates.
void CollectionPanels::LBFilmeClick() { showSelected<TFilm>(); }
void CollectionPanels::LBSpieleClick() { showSelected<TSpiel>(); }
void CollectionPanels::SBFilmaddClick() { addRecord<TFilm>(); }
void CollectionPanels::SBSpieladdClick() { addRecord<TSpiel>(); }
void CollectionPanels::SBFilmchangeClick() { changeRecord<TFilm>(); }
void CollectionPanels::SBSpielchangeClick() { changeRecord<TSpiel>(); }
void CollectionPanels::SBFilmdelClick() { deleteRecord<TFilm>(); }
void CollectionPanels::SBSpieldelClick() { deleteRecord<TSpiel>(); }
void CollectionPanels::SBFilmupClick() { moveRecord<TFilm>(-1); }
void CollectionPanels::SBSpielupClick() { moveRecord<TSpiel>(-1); }
void CollectionPanels::SBFilmdownClick() { moveRecord<TFilm>(+1); }
void CollectionPanels::SBSpieldownClick() { moveRecord<TSpiel>(+1); }
void CollectionPanels::FilmWunschUebernehmenClick() { adoptWish<TFilm>(); }
void CollectionPanels::SpielWunschUebernehmenClick() { adoptWish<TSpiel>(); }
void CollectionPanels::SBFilmVerleihClick() { lendSelected<TFilm>(); }
void CollectionPanels::SBSpielVerleihClick() { lendSelected<TSpiel>(); }

// Gives each input field of both panels a validator for the Windows-1252 characters and passes its
// complaints on as a hint. The validator has the field as its parent and is deleted with it.
void CollectionPanels::setupFieldFitting() {
    for (const RecordPanel& panel : {filmPanel(), spielPanel()}) {
        for (QWidget* field : panel.fields) {
            auto* fit = new Cp1252Validator(field);
            QObject::connect(fit, &Cp1252Validator::refused, window_, setHint_);
            if (auto* combo = qobject_cast<QComboBox*>(field)) {
                combo->setValidator(fit);
                KeepTypedText(*combo);
            } else {
                // Relies on a field being either a combo box or a line edit; a widget of another
                // class in panel.fields would make this cast invalid.
                static_cast<QLineEdit*>(field)->setValidator(fit);
            }
        }
    }
    // The platform may outlive the window (tests start several in turn).
    platform_.onRefusedCharacters = [window = QPointer<QWidget>(window_), setHint = setHint_](const QString& message) {
        // The guarded pointer turns null when the window is destroyed, and the hint function is a
        // copy, so a late message touches nothing of the dead window.
        if (window) setHint(message);
    };
}

// No value means that the user cancelled; an empty text is an answer, which lendSelected and
// addLine treat differently. Characters that do not fit Windows-1252 are named in a hint, and the
// fitted text is returned.
std::optional<QString> CollectionPanels::askText(const QString& caption, const QString& prompt) {
    const auto text = platform_.inputQuery(caption, prompt, InputUse::CollectionFile, QString());
    if (!text) return text;
    FittedText fitted = FitToCp1252(*text);
    if (!fitted.refused.isEmpty()) setHint_(RefusedCharactersMessage(fitted.refused));
    // A member of a local object is not moved by itself on return, hence the explicit move.
    return std::move(fitted.text);
}

// Fills both record lists and then selects the first entry of each list that has any. It only ever
// switches buttons on, so those of empty lists must have been switched off before, as
// showWholeCollection does.
void CollectionPanels::ShowLoadedCollection() {
    refillList<TFilm>(-1);
    refillList<TSpiel>(-1);
    for (const RecordPanel& panel : {filmPanel(), spielPanel()}) {
        if (panel.list->count() == 0) continue;
        panel.list->setItemIndex(0);
        EnableButtons(panel, true);
    }
    filter_->lockOrder();
    // After both selections are set, as the fields are filled from the selected line. With an
    // empty list they are left alone.
    if (ui->LBFilme->count() > 0) showSelected<TFilm>();
    if (ui->LBSpiele->count() > 0) showSelected<TSpiel>();
    for (const LinePanel& panel : {verleihPanel(), filmWunschPanel(), spielWunschPanel()}) {
        if (panel.list->count() == 0) continue;
        panel.list->setItemIndex(0);
        panel.deleteButton->setEnabled(true);
    }
}

// The caption heads the dialog that asks for a new line; the last value tells the document which
// list is meant.
LinePanel CollectionPanels::verleihPanel() const {
    return {ui->LBVerleih, ui->SBVerleihdel, QStringLiteral("Verleih:"), CollectionList::Verleih};
}

LinePanel CollectionPanels::filmWunschPanel() const {
    return {ui->LBFilmeW, ui->SBFilmWdel, QStringLiteral("Wunschliste - Filme:"), CollectionList::FilmWuensche};
}

LinePanel CollectionPanels::spielWunschPanel() const {
    return {ui->LBSpieleW, ui->SBSpielWdel, QStringLiteral("Wunschliste - Spiele:"), CollectionList::SpielWuensche};
}

// Every value other than the two wish lists leads to the lending list, even those for films and
// games. Callers must sort these two out first, as show does.
LinePanel CollectionPanels::linePanel(CollectionList which) const {
    switch (which) {
        case CollectionList::FilmWuensche:
            return filmWunschPanel();
        case CollectionList::SpielWuensche:
            return spielWunschPanel();
        default:
            return verleihPanel();
    }
}

// True means that the line was refused and the user has been told, so the caller simply returns.
bool CollectionPanels::refusePlaceholderLine(const std::string& line) {
    if (!IsPlaceholderText(line)) return false;
    platform_.messageBox(QStringLiteral("Der Eintrag „x“ kann in der Datei nicht gespeichert werden. "
                                        "Bitte geben Sie einen anderen Eintrag ein."),
                         QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::None);
    return true;
}

void CollectionPanels::addLine(const LinePanel& panel) {
    const auto text = askText(panel.addCaption, QStringLiteral("Neue Notiz:"));
    // Cancelled, empty and a single blank all end here: a line needs text, unlike the note in
    // lendSelected.
    if (!text || text->isEmpty() || *text == QStringLiteral(" ")) return;
    std::string line = FromWidgetText(*text);
    if (refusePlaceholderLine(line)) return;
    // The count before the step is the index of the new last line, which is then selected.
    document_->addLine(panel.which, std::move(line), {panel.list->itemIndex(), panel.list->count()});
    panel.list->setFocus();
}

void CollectionPanels::deleteLine(const LinePanel& panel) {
    const int k = panel.list->itemIndex();
    const int count = panel.list->count();
    // The only line goes even when it is not selected.
    const bool only = count == 1;
    const int removed = only ? 0 : k;
    const int select = k > 0 ? k - 1 : 0;
    if (removed >= 0) {
        document_->removeLine(panel.which, removed, {k, only ? -1 : select});
    } else {
        document_->touch(panel.which, select);
    }
    // count was read before the removal, so this asks whether lines are left; an emptied list does
    // not take the focus.
    if (!only) panel.list->setFocus();
}

void CollectionPanels::showWholeLine(const LinePanel& panel) {
    const int k = panel.list->itemIndex();
    if (k >= 0) platform_.plainMessage(ToWidgetText(panel.list->line(k)));
}

void CollectionPanels::SBVerleihaddClick() { addLine(verleihPanel()); }
void CollectionPanels::SBVerleihdelClick() { deleteLine(verleihPanel()); }
void CollectionPanels::SBFilmWaddClick() { addLine(filmWunschPanel()); }
void CollectionPanels::SBFilmWdelClick() { deleteLine(filmWunschPanel()); }
void CollectionPanels::SBSpielWaddClick() { addLine(spielWunschPanel()); }
void CollectionPanels::SBSpielWdelClick() { deleteLine(spielWunschPanel()); }
void CollectionPanels::LBVerleihDblClick() { showWholeLine(verleihPanel()); }
void CollectionPanels::LBFilmeWDblClick() { showWholeLine(filmWunschPanel()); }
void CollectionPanels::LBSpieleWDblClick() { showWholeLine(spielWunschPanel()); }

void CollectionPanels::showChangedLines(const DocumentChange& change) {
    const LinePanel panel = linePanel(change.list);
    panel.list->linesChanged();
    panel.list->setItemIndex(change.selected);
    // Depends on the count and not on a selection, because deleteLine can remove a single line
    // that is not selected.
    panel.deleteButton->setEnabled(panel.list->count() > 0);
}

// Shows what a step of the document changed. Edits, undo and redo take the same path: the lists
// are brought up to date from the store, so taking a step back needs no code of its own. Saving
// changes nothing that these panels display.
void CollectionPanels::show(const DocumentChange& change) {
    switch (change.kind) {
        case DocumentChange::Kind::Replaced:
            showWholeCollection();
            break;
        case DocumentChange::Kind::Saved:
            break;
        case DocumentChange::Kind::Edit:
        case DocumentChange::Kind::Unchanged:
        case DocumentChange::Kind::Undo:
        case DocumentChange::Kind::Redo:
            switch (change.list) {
                case CollectionList::Filme:
                    showChangedRecords<TFilm>(change);
                    break;
                case CollectionList::Spiele:
                    showChangedRecords<TSpiel>(change);
                    break;
                // The three lists of plain lines.
                default:
                    showChangedLines(change);
            }
            // One step can touch two lists, such as a record list and the lending list in an
            // import. The second is shown as plain lines, so alsoChanged must not name films or
            // games.
            if (change.alsoChanged) showOtherLines(*change.alsoChanged);
            break;
    }
}

// A second list the step changed keeps its selection where it can.
void CollectionPanels::showOtherLines(CollectionList which) {
    const LinePanel panel = linePanel(which);
    // Without a selection -1 becomes 0, so the first line is selected if there is one.
    const int before = std::max(panel.list->itemIndex(), 0);
    panel.list->linesChanged();
    panel.list->setItemIndex(std::min(before, panel.list->count() - 1));
    panel.deleteButton->setEnabled(panel.list->count() > 0);
}

// Sets the panels to the state of an empty collection and lets ShowLoadedCollection build on that.
// Resetting first matters for lists that are now empty, since ShowLoadedCollection passes over
// them and would leave the former buttons on.
void CollectionPanels::showWholeCollection() {
    filter_->close();  // a new collection starts whole
    for (TListBox* list : {ui->LBVerleih, ui->LBFilmeW, ui->LBSpieleW, ui->LBSpiele, ui->LBFilme}) list->linesChanged();
    for (const RecordPanel& panel : {filmPanel(), spielPanel()}) {
        for (QAbstractButton* button : panel.buttons) button->setEnabled(false);
    }
    for (const LinePanel& panel : {verleihPanel(), filmWunschPanel(), spielWunschPanel()}) {
        panel.deleteButton->setEnabled(false);
    }
    ui->LBFilmNum->setText(QStringLiteral("0"));
    ui->LBSpielNum->setText(QStringLiteral("0"));
    // showSelected leaves the fields alone when nothing is selected, so without clearing, an empty
    // collection would still show the previous record.
    for (QLineEdit* edit :
         {ui->EFFilm, ui->EFCDAnzahl, ui->EFKommentar, ui->ESSpiel, ui->ESCDAnzahl, ui->ESKommentar}) {
        edit->clear();
    }
    for (QComboBox* combo : {ui->EFCDFormat, ui->EFGenre, ui->ESGenre}) combo->setCurrentText(QString());
    ShowLoadedCollection();
}

// Selects a record by its position, which counts from 1, and fills the fields from it. A position
// outside the list, such as 0, is ignored.
void CollectionPanels::showFoundRecord(CollectionList list, int position) {
    WithRecordType(list, [&]<typename Record>() {
        const RecordPanel panel = panelFor<Record>();
        if (position < 1 || position > panel.list->count()) return;
        // The list does not take a line that the filter hides, so the index is read back to find
        // that out.
        panel.list->setItemIndex(position - 1);
        // A record the filter hides: the whole list is shown again to show it.
        if (panel.list->itemIndex() != position - 1) {
            filter_->close();
            panel.list->setItemIndex(position - 1);
        }
        showSelected<Record>();
        panel.list->focusSelectedLine();
    });
}

// Builds the context menu for a list of plain lines and returns it, so that addAdoptItem can
// extend the menus of the wish lists. The menu belongs to the window.
QMenu* CollectionPanels::addLinePopup(TListBox* list, const QString& menuName, const QString& addName,
                                      const QString& separatorName, const QString& delName,
                                      void (CollectionPanels::*add)(), void (CollectionPanels::*del)()) {
    auto* popup = new QMenu(window_);
    popup->setObjectName(menuName);
    QAction* addAction = popup->addAction(QStringLiteral("Eintrag &hinzufügen"));
    addAction->setObjectName(addName);
    popup->addSeparator()->setObjectName(separatorName);
    QAction* delAction = popup->addAction(QStringLiteral("Eintrag &löschen"));
    delAction->setObjectName(delName);
    on(addAction, &QAction::triggered, add);
    on(delAction, &QAction::triggered, del);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list reports the position relative to its viewport, so it is the viewport that converts it
    // to screen coordinates.
    QObject::connect(list, &QWidget::customContextMenuRequested, popup,
                     [list, popup](const QPoint& pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
    return popup;
}

void CollectionPanels::addAdoptItem(QMenu* popup, const QString& name, void (CollectionPanels::*adopt)()) {
    auto* adoptAction = new QAction(QStringLiteral("In die &Sammlung übernehmen"), popup);
    adoptAction->setObjectName(name);
    // The menu holds add, separator and delete; inserting before index 1 puts the new item
    // directly below add. It therefore needs a menu with at least two entries, as addLinePopup
    // makes.
    popup->insertAction(popup->actions().at(1), adoptAction);
    on(adoptAction, &QAction::triggered, adopt);
}

// To be called once: each call would create further menus and connect them again, so that one
// right click would open several.
void CollectionPanels::buildPopupMenus() {
    buildSortPopups();
    addLinePopup(ui->LBVerleih, QStringLiteral("PopupMenuV"), QStringLiteral("MenuItem2"), QStringLiteral("MenuItem5"),
                 QStringLiteral("MenuItem6"), &CollectionPanels::SBVerleihaddClick,
                 &CollectionPanels::SBVerleihdelClick);
    QMenu* filmWishes = addLinePopup(ui->LBFilmeW, QStringLiteral("PopupMenuFilmeW"), QStringLiteral("FilmePopupMWadd"),
                                     QStringLiteral("MenuItem3"), QStringLiteral("FilmePopupMWdel"),
                                     &CollectionPanels::SBFilmWaddClick, &CollectionPanels::SBFilmWdelClick);
    QMenu* spielWishes =
        addLinePopup(ui->LBSpieleW, QStringLiteral("PopupMenuSpieleW"), QStringLiteral("SpielePopupMWadd"),
                     QStringLiteral("MenuItem4"), QStringLiteral("SpielePopupMWdel"),
                     &CollectionPanels::SBSpielWaddClick, &CollectionPanels::SBSpielWdelClick);
    addAdoptItem(filmWishes, QStringLiteral("FilmePopupMWadopt"), &CollectionPanels::FilmWunschUebernehmenClick);
    addAdoptItem(spielWishes, QStringLiteral("SpielePopupMWadopt"), &CollectionPanels::SpielWunschUebernehmenClick);
}

// These lead from the record type to its sort tree, as panelFor does for the panel.
template <>
TDBSortTree<TFilm>& CollectionPanels::sortTree<TFilm>() {
    return SortTreeF_;
}
template <>
TDBSortTree<TSpiel>& CollectionPanels::sortTree<TSpiel>() {
    return SortTreeS_;
}

template <typename Record>
void CollectionPanels::sortList(int key, bool ascending) {
    if (filter_->blocksOrder(RecordKind<Record>::list)) return;  // the order of a part is no order of the list
    const RecordPanel panel = panelFor<Record>();
    // The tree only works out the order; the document carries it out below, so that the sort is a
    // step like the others.
    std::vector<std::uint32_t> order = sortTree<Record>().Order(key, ascending);
    // The editing fields follow the highlighted first entry, so that "ändern" cannot
    // write the fields of the entry selected before the sort over another record.
    if (order.empty()) {
        document_->touch(RecordKind<Record>::list, 0);
    } else {
        document_->sort<Record>(std::move(order), {panel.list->itemIndex(), 0});
    }
}

// Builds the menu of a record list: search, then one submenu per sort key with an ascending and a
// descending item. The type of entries is left open because the two tables differ in length, five
// rows for films and four for games.
template <typename Record>
void CollectionPanels::buildListPopup(TListBox* list, const char* menuName, const char* searchName,
                                      const std::function<void()>& openSearch, const char* separatorName,
                                      const char* sortMenuName, const auto& entries) {
    auto* popup = new QMenu(window_);
    popup->setObjectName(QString::fromLatin1(menuName));
    QAction* search = popup->addAction(QStringLiteral("S&uchen"));
    search->setObjectName(QString::fromLatin1(searchName));
    // The lambda holds its own copy of openSearch, as the parameter is gone by the time the item
    // is chosen. Both lambdas here use RunGuarded, since on() takes only members without
    // arguments.
    QObject::connect(search, &QAction::triggered, window_, [this, openSearch] { RunGuarded(platform_, openSearch); });
    popup->addSeparator()->setObjectName(QString::fromLatin1(separatorName));
    QMenu* sortMenu = popup->addMenu(QStringLiteral("S&ortieren"));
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
                // A widget shortcut needs the focus on a widget that the action was added to. The
                // menu does not have it while the list is in use, so without this line the key
                // would do nothing.
                list->addAction(item);
            }
            // Copied for the lambda, which runs long after the loop has ended.
            const int key = entry.key;
            QObject::connect(item, &QAction::triggered, window_, [this, key, ascending] {
                RunGuarded(platform_, [&] { sortList<Record>(key, ascending); });
            });
        }
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, popup,
                     [list, popup](const QPoint& pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
}

// The record type, the list widget and the sort table of each call must belong together, because
// the keys in the table have a meaning only for that type's tree.
void CollectionPanels::buildSortPopups() {
    buildListPopup<TFilm>(ui->LBFilme, "PopupMenuFilme", "FilmePopupMSuchen", openSearch_, "N2", "Sortieren1",
                          kFilmSorts);
    buildListPopup<TSpiel>(ui->LBSpiele, "PopupMenuSpiele", "SpielePopupMSuchen", openSearch_, "N3", "MenuItem1",
                           kSpielSorts);
}
