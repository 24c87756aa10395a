// Opening and saving collection files, loading at start-up, the remembered settings,
// the options window and the statistics summary for the clipboard.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "data/cp1252.h"
#include "data/readable_file.h"
#include "data/statistics.h"
#include "dialogs/optionen.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"

namespace {

const std::string kOptionen = "Optionen";
const std::string kDatei = "Datei";
// Appended to a remembered folder to form the name a dialog proposes.
const QString kRememberedName = QStringLiteral("Tessarin Liste 1.tsl");

FileDialog CollectionDialog(FileDialog::Kind kind, const QString& title) {
    return MakeFileDialog(kind, title, NameFilters(QStringLiteral("Tessarin - Listen *.tsl|*.tsl")),
                          QStringLiteral("tsl"));
}

// The separator at the end matters because applySettingsAtStart appends the file name directly:
// "/daten/filme.tsl" is stored as "/daten/", which later gives "/daten/Tessarin Liste 1.tsl".
std::string FolderWithSeparator(const QString& path) {
    return (QFileInfo(path).path() + QLatin1Char('/')).toStdString();
}

QString OpenedElsewhereQuestion(const QString& file, const LockOwner& owner) {
    const QString since = QDateTime::fromSecsSinceEpoch(owner.since).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
    return QStringLiteral(
               "Die Datei „%1“ ist seit %2 in einem anderen Tessarin-Fenster geöffnet "
               "(Benutzer %3 auf %4, Prozess %5).\r"
               "Änderungen dort und hier können sich gegenseitig überschreiben. Trotzdem öffnen?")
        .arg(file, since, QString::fromStdString(owner.user), QString::fromStdString(owner.host))
        .arg(owner.pid);
}

}  // namespace

// Its bytes are UTF-8 on this system, and a name from an older disk is most likely
// Latin-1 (Windows-1252).
QString ShownFileName(const QByteArray& nativePath) {
    // Valid UTF-8 is kept as it is; otherwise the whole name is converted, so a lone byte 0xFC
    // becomes "ü". The callers here use the result for titles and questions and go on opening the
    // file by its native bytes.
    const std::string bytes = nativePath.toStdString();
    return QString::fromStdString(IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes));
}

void TFHaupt::setupDialogs() {
    OpenDialog_ = CollectionDialog(FileDialog::Kind::Open, QStringLiteral("Tessarin - Liste öffnen"));
    SaveDialog_ = CollectionDialog(FileDialog::Kind::Save, QStringLiteral("Tessarin - Liste speichern"));
}

void TFHaupt::applySettingsAtStart() {
    TFOptionen& options = *windows_.FOptionen;
    // The switches write themselves back; a settings file that cannot take them is
    // told once, and start-up goes on.
    std::optional<FileError> notWritten;
    // Runs one switch and holds back its FileError. Only the first error is kept, so two failing
    // switches still lead to a single warning at the end.
    const auto applying = [&notWritten](auto&& apply) {
        try {
            apply();
        } catch (const FileError& e) {
            if (!notWritten) notWritten = e;
        }
    };
    const bool remember = IniDatei_->ReadBool(kOptionen, "filepathmerken", false);
    applying([&] { options.setRememberFolders(remember); });
    if (remember) {
        const auto propose = [this](const std::string& key, FileDialog& dialog) {
            const std::string folder = IniDatei_->ReadString(kOptionen, key, "");
            // A folder that was never stored leaves the dialog's own proposal alone. The keys are
            // the ones rememberFile writes.
            if (!folder.empty()) dialog.fileName = QString::fromStdString(folder) + kRememberedName;
        };
        propose("openfilepath", OpenDialog_);
        propose("savefilepath", SaveDialog_);
    }
    applying([&] { options.setLoadLastFile(IniDatei_->ReadBool(kDatei, "letztedateiladen", false)); });
    if (notWritten) warnSettingsNotWritten(*notWritten);
}

// A first argument that names an ordinary file takes precedence: the last file is then not tried,
// even if the user declines to open the argument. An argument that is no ordinary file falls
// through to the last file. Further arguments are not looked at.
void TFHaupt::loadStartupFile() {
    if (!arguments_.isEmpty() && IsOrdinaryFile(arguments_.constFirst().toStdString())) {
        const std::string file = arguments_.constFirst().toStdString();
        if (mayOpen(file)) readCollection(file, ShownFileName(arguments_.constFirst()));
        return;
    }
    if (!windows_.FOptionen->loadLastFile()) return;
    const QString last = QString::fromStdString(IniDatei_->ReadString(kDatei, "letzteDatei", ""));
    const std::string nativeLast = QFile::encodeName(last).toStdString();
    // The cheap checks come first, so mayOpen asks its question only about a file that is really
    // there.
    if (!last.isEmpty() && IsOrdinaryFile(nativeLast) && mayOpen(nativeLast)) readCollection(nativeLast, last);
}

// Callers must have asked mayOpen before. Exceptions from opening go on to the caller, and the
// note about loans is then skipped.
void TFHaupt::readCollection(const std::string& nativePath, const QString& shownName) {
    // Stopping half-way would leave half a collection looking like the whole one.
    const auto progress = platform_.startProgress(QStringLiteral("Sammlung wird geöffnet …"), false);
    try {
        document_->open(
            nativePath, [&] { setTitle(shownName); },
            [&](std::size_t done, std::size_t total) {
                progress->step(static_cast<long long>(done), static_cast<long long>(total));
            });
    } catch (const TooLargeError&) {
        setTitle(QString());  // nothing of it is held, as if no file had been opened
        throw;
    }
    showLoansAtOpening();
}

// The lock and the size are checked while the current collection is still held, so a refusal there
// costs nothing. Only then is it emptied and the new file read. Cancelling the dialog still
// reaches the statistics update at the end; the early returns and exceptions do not.
void TFHaupt::MainLoadClick() {
    offerToSave(kSaveFirstQuestion);
    const auto path = platform_.execFileDialog(OpenDialog_);
    if (path) {
        const std::string file = QFile::encodeName(*path).toStdString();
        if (!mayOpen(file)) return;
        // Refused before New, so the collection open now stays as it is.
        RefuseTooLargeCollection(file);
        if (!offerToSave(kSaveFirstQuestion)) return;  // New stops, and Open with it
        emptyCollection();
        try {
            // A path that does not exist is no error: the collection stays empty and the path is
            // remembered all the same.
            if (QFileInfo::exists(*path)) readCollection(file, *path);
        } catch (const TooLargeError&) {
            // Handlers are tried in order, so this one must stand before the FileError handler,
            // which would remember the path.
            throw;  // nothing was opened, so nothing is remembered
        } catch (const FileError&) {
            rememberFile(*path, "openfilepath");  // its whole rows are loaded
            throw;
        }
        rememberFile(*path, "openfilepath");
    }
    SBStatistikClick();
}

void TFHaupt::MainSaveClick() {
    const auto path = chooseSaveFile();
    if (!path) return;
    // An empty collection is not written, so an existing file of that name keeps its content. Its
    // path is still remembered.
    if (document_->isEmpty()) {
        rememberFile(*path, "savefilepath");
        platform_.messageBox(QStringLiteral("Speichern ist fehlgeschlagen!\nEs sind keine Daten eingetragen!"),
                             QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    const std::string file = QFile::encodeName(*path).toStdString();
    // Declining leaves both the file and the settings unchanged.
    if (!mayReplace(file)) return;
    // The collection goes first: settings that cannot be written must not keep it from its file.
    bool backupKept = true;
    {
        // Saving is never stopped half-way: no "Abbrechen".
        const auto progress = platform_.startProgress(QStringLiteral("Sammlung wird gespeichert …"), false);
        // The result does not say whether saving worked: a failure arrives as an exception and
        // skips the lines below. False means the collection was saved but its backup was not kept.
        backupKept = document_->save(
            file, [&] { setTitle(*path); },
            [&](std::size_t done, std::size_t total) {
                progress->step(static_cast<long long>(done), static_cast<long long>(total));
            });
    }
    if (!backupKept) warnBackupTooLarge(file);
    rememberFile(*path, "savefilepath");
}

std::optional<QString> TFHaupt::chooseSaveFile() {
    // The dialog proposes the collection's own file; its own memory serves a new collection.
    const QString ownProposal = SaveDialog_.fileName;
    if (!document_->file().empty()) {
        // The document holds the path as native bytes, so it is decoded for the dialog. It is also
        // made absolute: "filme.tsl" with the working directory "/daten" is proposed as
        // "/daten/filme.tsl".
        SaveDialog_.fileName =
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(document_->file()))).absoluteFilePath();
    }
    auto path = platform_.execFileDialog(SaveDialog_);
    // A cancelled dialog must not keep the document's path as its proposal, or a new collection
    // would later be offered the old one's file.
    if (!path) SaveDialog_.fileName = ownProposal;
    return path;
}

// Does not pass a FileError on, because opening or saving the collection is already settled by
// then. If the first write fails, the second is not tried, and one warning covers both. The folder
// is written without asking for the switch; applySettingsAtStart reads it only when the switch is
// on.
void TFHaupt::rememberFile(const QString& path, const std::string& folderKey) {
    try {
        IniDatei_->WriteString(kDatei, "letzteDatei", path.toStdString());
        IniDatei_->WriteString(kOptionen, folderKey, FolderWithSeparator(path));
    } catch (const FileError& e) {
        warnSettingsNotWritten(e);
    }
}

void TFHaupt::warnSettingsNotWritten(const FileError& error) {
    platform_.messageBox(
        QString::fromUtf8(error.what()) + QStringLiteral("\rDie Einstellungen werden nicht gemerkt; "
                                                         "die Sammlung selbst ist davon nicht betroffen."),
        kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
}

// No owner means no question. Otherwise only an explicit Yes opens the file.
bool TFHaupt::mayOpen(const std::string& nativePath) {
    const auto owner = CollectionDocument::openedElsewhere(nativePath);
    if (!owner) return true;
    const QString question = OpenedElsewhereQuestion(ShownFileName(QByteArray::fromStdString(nativePath)), *owner);
    return platform_.messageBox(question, QStringLiteral("Datei ist schon geöffnet"), MsgButtons::YesNo,
                                MsgIcon::Warning) == MsgResult::Yes;
}

bool TFHaupt::mayReplace(const std::string& nativePath) {
    if (!document_->fileChangedElsewhere(nativePath)) return true;
    const QString question = QStringLiteral(
                                 "Die Datei „%1“ wurde geändert, seit Tessarin sie geöffnet oder gespeichert hat "
                                 "(von einem anderen Fenster oder Programm). Trotzdem überschreiben?")
                                 .arg(ShownFileName(QByteArray::fromStdString(nativePath)));
    // "No" is the default button, so a hasty Enter does not overwrite the other change.
    return platform_.messageBox(question, QStringLiteral("Datei wurde geändert"), MsgButtons::YesNoDefaultNo,
                                MsgIcon::Warning) == MsgResult::Yes;
}

void TFHaupt::SpeedButton1Click() {
    CollectionCounts counts;
    const TDatBas& store = document_->store();
    counts.films = store.FilmCount();
    // Films and games are counted in the store and not in their list boxes, where a filter may be
    // hiding entries. An invalid CD number adds nothing: 2, invalid and 3 give 5.
    counts.filmCDs = CountCDs(store.films().all(), InvalidCount::CountsNothing);
    counts.spiele = store.SpielCount();
    counts.spielCDs = CountCDs(store.spiele().all(), InvalidCount::CountsNothing);
    counts.filmWuensche = ui->LBFilmeW->count();
    counts.spielWuensche = ui->LBSpieleW->count();
    counts.verliehen = ui->LBVerleih->count();
    platform_.setClipboardText(QString::fromStdString(StatisticsSummary(counts)));
}

void TFHaupt::Optionen1Click() { platform_.showModal(*windows_.FOptionen); }
