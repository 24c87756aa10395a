// The film and game panels: selecting, adding, changing, deleting, moving and lending.
// Each command is written once over the record type; the panel descriptions hold
// what differs between films and games.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "data/record_kind.h"
#include "data/search_match.h"
#include "platform/fitted_text.h"

#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"
#include "widgets/widget_text.h"

namespace {

// The entry text of a record that is being added, formed from the fields as typed.
std::string EntryTextAsTyped(const std::vector<std::string>& texts, const TFilm*) {
    // The indexes follow the order of filmPanel's fields: title, number of discs, disc format.
    return FilmEntryText(texts[0], texts[1], texts[2]);
}
// The record pointer serves only to choose the overload; addRecord passes null and it is not read.
// Index 1, the number of discs, is left out of a game's entry, so the genre at index 2 comes
// second.
std::string EntryTextAsTyped(const std::vector<std::string>& texts, const TSpiel*) {
    return SpielEntryText(texts[0], texts[2]);
}

// Gives one text per field in the panel's order, the order RecordFromTexts needs.
std::vector<std::string> TypedTexts(const RecordPanel& panel) {
    std::vector<std::string> texts;
    for (const QWidget* field : panel.fields) texts.push_back(FromWidgetText(FieldText(field)));
    return texts;
}

// Text i goes into field i of the record, without a check of the length: texts must hold at least
// as many entries as Fields() returns for the type. Panel and record therefore have to list their
// fields in the same order.
template <typename Record>
Record RecordFromTexts(const std::vector<std::string>& texts) {
    Record record;
    auto fields = Fields(record);
    for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = ShortStr(texts[i]);
    return record;
}

// Why the title field cannot become a record's name; empty when it can.
QString TitleRefusal(const QLineEdit& title, const QString& emptyTitleText) {
    // The caller supplies the wording for an empty title, since adding and changing word it
    // differently. The placeholder test looks at the converted text, the form in which the title
    // would be stored.
    if (title.text().isEmpty()) return emptyTitleText;
    if (IsPlaceholderText(FromWidgetText(title.text()))) {
        return QStringLiteral(
            "Der Titel „x“ kann in der Datei nicht gespeichert werden. "
            "Bitte wählen Sie einen anderen Titel.");
    }
    return {};
}

void EnableButtons(const RecordPanel& panel, bool enabled) {
    for (QAbstractButton* button : panel.buttons) button->setEnabled(enabled);
}

}  // namespace

// The order of p.fields is a rule, not a matter of layout: showSelected and RecordFromTexts pair
// these widgets with the record's fields by index, and the title has to come first. Swapping two
// entries would store one field's text in the other.
RecordPanel TFHaupt::filmPanel() const {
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

RecordPanel TFHaupt::spielPanel() const {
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

// These two specialisations let the command templates below find their widgets from the record
// type alone.
template <>
RecordPanel TFHaupt::panelFor<TFilm>() const {
    return filmPanel();
}
template <>
RecordPanel TFHaupt::panelFor<TSpiel>() const {
    return spielPanel();
}

// Fills the fields from the store, not from the list line. With nothing selected k is -1: the
// fields keep their text and the number label shows 0.
template <typename Record>
void TFHaupt::showSelected() {
    const RecordPanel panel = panelFor<Record>();
    const int k = panel.list->itemIndex();
    if (panel.list->count() > 0 && k >= 0) {
        Record record;
        DatBas_->records<Record>().get(k + 1, record);
        const auto fields = Fields(record);
        for (std::size_t i = 0; i < fields.size(); ++i) SetFieldText(panel.fields[i], ToWidgetText(fields[i]->view()));
    }
    panel.number->setText(QString::number(k + 1));
}

// The selection is set after the lines were announced and the filter applied, so that it is made
// on the finished list. A select of -1 leaves nothing selected.
template <typename Record>
void TFHaupt::refillList(int select) {
    const RecordPanel panel = panelFor<Record>();
    panel.list->linesChanged();
    refilter(RecordKind<Record>::list);
    panel.list->setItemIndex(select);
}

// All refusals come before edits_ is called, so a refused title leaves the collection as it was
// and puts the cursor back into the title field.
template <typename Record>
void TFHaupt::addRecord() {
    const RecordPanel panel = panelFor<Record>();
    const QString refusal = TitleRefusal(*panel.title, panel.addEmptyTitleText);
    if (!refusal.isEmpty()) {
        platform_.messageBox(refusal, panel.addEmptyTitleCaption, MsgButtons::Ok, MsgIcon::None);
        panel.title->setFocus();
        SBStatistikClick();
        return;
    }
    if (!mayAddTitle<Record>(panel.title->text())) {
        panel.title->setFocus();
        return;
    }
    const std::vector<std::string> texts = TypedTexts(panel);
    const int added = panel.list->count();
    // The pair given to each edit holds the selected line before and after the step.
    edits_->add(RecordFromTexts<Record>(texts), {panel.list->itemIndex(), added});
    // When the filter is in the way, the whole list is built again so that the filter is applied
    // to the new entry as well. Otherwise a single line is appended, which spares the refill.
    if (filterBlocksOrder(RecordKind<Record>::list)) {
        refillList<Record>(added);
    } else {
        panel.list->linesAppended(EntryTextAsTyped(texts, static_cast<const Record*>(nullptr)));
    }
    // The buttons change state only with the first entry. lockWhileFiltered has to follow, because
    // EnableButtons switches on every button of the panel without regard to the filter.
    if (added == 0) EnableButtons(panel, true);
    lockWhileFiltered();
    panel.list->setItemIndex(added);
    showSelected<Record>();
    editDone();
    SBStatistikClick();
}

// Asks only when a record already bears the title, field 0 of either type. No is the default
// answer, so a hasty Enter adds no duplicate.
template <typename Record>
bool TFHaupt::mayAddTitle(const QString& title) {
    const std::string wanted = FromWidgetText(title);
    const auto& records = DatBas_->records<Record>().all();
    const bool known = std::any_of(records.begin(), records.end(),
                                   [&](const Record& record) { return SameTitle(Fields(record)[0]->view(), wanted); });
    if (!known) return true;
    const QString question = QStringLiteral("„%1“ ist schon in der %2. Trotzdem hinzufügen?")
                                 .arg(title.trimmed(), QString::fromUtf8(RecordKind<Record>::listName));
    return platform_.messageBox(question, kApplicationTitle, MsgButtons::YesNoDefaultNo, MsgIcon::None) ==
           MsgResult::Yes;
}

// Turns the selected wish into a record at the end of the main list. The title question comes
// first, so answering No leaves both lists alone.
template <typename Record>
void TFHaupt::adoptWish() {
    const LinePanel wishes = linePanel(RecordKind<Record>::wishList);
    const int k = wishes.list->itemIndex();
    if (k < 0) return;
    if (!mayAddTitle<Record>(ToWidgetText(wishes.list->line(k)))) return;
    const RecordPanel panel = panelFor<Record>();
    const int added = panel.list->count();
    // The edit affects the wish list as well as the records, so both are shown anew below.
    edits_->adoptWish<Record>(k, {panel.list->itemIndex(), added});
    wishes.list->linesChanged();
    wishes.list->setItemIndex(std::min(k, wishes.list->count() - 1));
    wishes.deleteButton->setEnabled(wishes.list->count() > 0);
    // The new entry waits in the fields to be completed.
    refillList<Record>(added);
    EnableButtons(panel, true);
    lockWhileFiltered();
    showSelected<Record>();
    panel.title->setFocus();
    editDone();
    SBStatistikClick();
}

template <typename Record>
void TFHaupt::appendRecords(std::vector<Record> records) {
    // Without records there would be an empty step to undo, and the line selected below would lie
    // past the end of the list.
    if (records.empty()) return;
    const RecordPanel panel = panelFor<Record>();
    const int first = DatBas_->records<Record>().count();
    // The whole import is one step: undo takes back every record it brought.
    edits_->import(std::move(records), {panel.list->itemIndex(), first});
    refillList<Record>(first);
    EnableButtons(panel, true);
    lockWhileFiltered();
    showSelected<Record>();
    editDone();
    SBStatistikClick();
}

template <typename Record>
void TFHaupt::changeRecord() {
    const RecordPanel panel = panelFor<Record>();
    const QString refusal = TitleRefusal(*panel.title, panel.changeEmptyTitleText);
    if (!refusal.isEmpty()) {
        platform_.messageBox(refusal, QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
        SBStatistikClick();
        return;
    }
    // Without a selected entry the fields belong to no record; overwriting one would lose it.
    const int k = panel.list->itemIndex();
    if (k >= 0) {
        // The line stays where it is, hence the same index before and after. The list is refilled
        // because the entry text is formed from fields that may have changed.
        edits_->change(k + 1, RecordFromTexts<Record>(TypedTexts(panel)), {k, k});
        refillList<Record>(k);
        editDone();
    }
    SBStatistikClick();
}

// Removes the selected record and moves the selection to its neighbour. The store is asked whether
// the record exists, because without a selection k + 1 is 0 and there is no such record.
template <typename Record>
void TFHaupt::deleteRecord() {
    const RecordPanel panel = panelFor<Record>();
    panel.list->setFocus();
    const int k = panel.list->itemIndex();
    const auto& records = DatBas_->records<Record>();
    const bool removes = records.contains(k + 1);
    const int select = k > 0 ? k - 1 : 0;
    // The count is still the one before the removal, so 1 means that the list becomes empty and
    // the step notes -1, no selection, as its result.
    if (removes) edits_->remove<Record>(k + 1, {k, records.count() > 1 ? select : -1});
    refillList<Record>(select);
    const bool empty = panel.list->count() == 0;
    if (empty) EnableButtons(panel, false);
    if (removes) {
        editDone();
    } else {
        markChanged();
    }
    // An empty list has no record to show, so the label is set directly and the fields keep the
    // text of the deleted record.
    if (empty) {
        panel.number->setText(QStringLiteral("0"));
    } else {
        showSelected<Record>();
    }
    SBStatistikClick();
}

// step -1 moves the selected record up, +1 down.
template <typename Record>
void TFHaupt::moveRecord(int step) {
    const RecordPanel panel = panelFor<Record>();
    const int k = panel.list->itemIndex();
    const int target = k + step;
    if (filterBlocksOrder(RecordKind<Record>::list)) return;
    if (DatBas_->records<Record>().count() <= 1 || k < 0 || target < 0 || target >= panel.list->count()) return;
    edits_->move<Record>(k + 1, step, {k, target});
    refillList<Record>(target);
    showSelected<Record>();
    editDone();
}

// After a step was taken back or done again: the list from the store, the selection,
// the fields and number label as the selection handler shows them, the buttons.
template <typename Record>
void TFHaupt::showRestoredList(int select) {
    const RecordPanel panel = panelFor<Record>();
    refillList<Record>(select);
    // A restored step can empty the list as well as fill it, so the buttons are set either way
    // here, unlike in addRecord.
    EnableButtons(panel, panel.list->count() > 0);
    lockWhileFiltered();
    showSelected<Record>();
}

// Appends a line to the lending list; the record itself stays in its list. Cancelling the note
// question cancels the lending, while an empty note lends without one.
template <typename Record>
void TFHaupt::lendSelected() {
    const RecordPanel panel = panelFor<Record>();
    const int k = panel.list->itemIndex();
    if (k < 0) return;  // nothing to lend, so nothing to ask
    const auto note = askText(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"));
    if (!note) return;
    const std::string entry = panel.list->line(k);
    // A single blank counts as no note. Otherwise the note goes in front: "bis Mai" and the entry
    // "Titel" give "bis Mai - Titel".
    const bool noNote = note->isEmpty() || *note == QStringLiteral(" ");
    std::string line = noNote ? entry : FromWidgetText(*note) + " - " + entry;
    // The finished line is tested, note included, and before the edit, so a refusal leaves no step
    // behind.
    if (refusePlaceholderLine(line)) return;
    const LinePanel verleih = verleihPanel();
    edits_->lend<Record>(std::move(line), {verleih.list->itemIndex(), verleih.list->count()});
    showAppendedLine(verleih);
}

// The sort commands use these too.
template void TFHaupt::showSelected<TFilm>();
// The template bodies are visible in this file alone. Other files can link only to the instances
// named here, so a new use elsewhere needs its line in this list.
template void TFHaupt::showSelected<TSpiel>();
template void TFHaupt::refillList<TFilm>(int);
template void TFHaupt::refillList<TSpiel>(int);
template void TFHaupt::showRestoredList<TFilm>(int);
template void TFHaupt::showRestoredList<TSpiel>(int);
// The import uses this.
template void TFHaupt::appendRecords<TFilm>(std::vector<TFilm>);
template void TFHaupt::appendRecords<TSpiel>(std::vector<TSpiel>);

void TFHaupt::LBFilmeClick() { showSelected<TFilm>(); }
void TFHaupt::LBSpieleClick() { showSelected<TSpiel>(); }
void TFHaupt::SBFilmaddClick() { addRecord<TFilm>(); }
void TFHaupt::SBSpieladdClick() { addRecord<TSpiel>(); }
void TFHaupt::SBFilmchangeClick() { changeRecord<TFilm>(); }
void TFHaupt::SBSpielchangeClick() { changeRecord<TSpiel>(); }
void TFHaupt::SBFilmdelClick() { deleteRecord<TFilm>(); }
void TFHaupt::SBSpieldelClick() { deleteRecord<TSpiel>(); }
void TFHaupt::SBFilmupClick() { moveRecord<TFilm>(-1); }
void TFHaupt::SBSpielupClick() { moveRecord<TSpiel>(-1); }
void TFHaupt::SBFilmdownClick() { moveRecord<TFilm>(+1); }
void TFHaupt::SBSpieldownClick() { moveRecord<TSpiel>(+1); }
void TFHaupt::FilmWunschUebernehmenClick() { adoptWish<TFilm>(); }
void TFHaupt::SpielWunschUebernehmenClick() { adoptWish<TSpiel>(); }
void TFHaupt::SBFilmVerleihClick() { lendSelected<TFilm>(); }
void TFHaupt::SBSpielVerleihClick() { lendSelected<TSpiel>(); }

// Limits typing in the record fields to the characters of code page 1252. A refused character is
// reported through setHint, without a message box.
void TFHaupt::setupFieldFitting() {
    for (const RecordPanel& panel : {filmPanel(), spielPanel()}) {
        for (QWidget* field : panel.fields) {
            // Each field gets its own validator as a child, which is deleted together with the
            // field.
            auto* fit = new Cp1252Validator(field);
            connect(fit, &Cp1252Validator::refused, this, &TFHaupt::setHint);
            if (auto* combo = qobject_cast<QComboBox*>(field)) {
                combo->setValidator(fit);
                KeepTypedText(*combo);
            } else {
                // The cast is unchecked: whatever is not a combo box must be a line edit. A panel
                // with another kind of field needs a further branch here.
                static_cast<QLineEdit*>(field)->setValidator(fit);
            }
        }
    }
    // The platform may outlive the window (tests start several in turn).
    platform_.onRefusedCharacters = [window = QPointer<TFHaupt>(this)](const QString& message) {
        // The QPointer becomes null when the window is destroyed, so a later call from the
        // platform does nothing.
        if (window) window->setHint(message);
    };
}

// An empty optional means that the user cancelled, which callers must tell apart from an empty
// text. Characters outside code page 1252 are dropped from the answer and named in the hint.
std::optional<QString> TFHaupt::askText(const QString& caption, const QString& prompt) {
    const auto text = platform_.inputQuery(caption, prompt, InputUse::CollectionFile);
    if (!text) return text;
    FittedText fitted = FitToCp1252(*text);
    if (!fitted.refused.isEmpty()) setHint(RefusedCharactersMessage(fitted.refused));
    // The text is a member of a local, which return would copy; the move avoids that.
    return std::move(fitted.text);
}

// Both lists are first filled without a selection; then each one that has entries gets its first
// line selected and its buttons enabled. Empty lists are skipped, so their fields and number label
// are not touched here.
void TFHaupt::ShowLoadedCollection() {
    refillList<TFilm>(-1);
    refillList<TSpiel>(-1);
    for (const RecordPanel& panel : {filmPanel(), spielPanel()}) {
        if (panel.list->count() == 0) continue;
        panel.list->setItemIndex(0);
        EnableButtons(panel, true);
    }
    lockWhileFiltered();
    if (ui->LBFilme->count() > 0) showSelected<TFilm>();
    if (ui->LBSpiele->count() > 0) showSelected<TSpiel>();
    for (const LinePanel& panel : {verleihPanel(), filmWunschPanel(), spielWunschPanel()}) {
        if (panel.list->count() == 0) continue;
        panel.list->setItemIndex(0);
        panel.deleteButton->setEnabled(true);
    }
}
