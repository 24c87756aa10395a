// Recovery of unsaved changes after a crash, and the backups every save keeps ("Frühere
// Versionen"). The document keeps journal and backups; the window asks and shows.
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "dialogs/fruehere_versionen.h"
#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"

namespace {

// What is kept is at most this far behind the last change, also after a power cut.
constexpr int kSyncDelayMs = 1000;

// Journal and backup paths are kept as native bytes; they go through here before they appear in a
// message.
QString ShownPath(const std::string& nativePath) { return ShownFileName(QByteArray::fromStdString(nativePath)); }

QString ShownBaseName(const std::string& nativePath) { return QFileInfo(ShownPath(nativePath)).fileName(); }

// The time is shown in the local time zone.
QString ShownTime(std::time_t time) {
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

// Builds the question from a fixed opening and up to two additions: one when the base file is gone
// or has changed, one when the journal breaks off. The user thus learns before answering what may
// be lost.
QString RecoveryQuestion(const LeftJournal& journal) {
    const QString when = ShownTime(journal.lastChange);
    const JournalBase& base = journal.base;
    // A name is shown only if the changes belong to the user's own file. A collection that was
    // never saved, or one based on an earlier version, is described as new.
    const QString what = base.ownFile && !base.file.empty()
                             ? QStringLiteral("„%1“").arg(ShownBaseName(base.file))
                             : QStringLiteral("einer neuen, noch nicht gespeicherten Sammlung");
    QString question = QStringLiteral(
                           "Tessarin wurde nicht ordnungsgemäß beendet. Sollen die nicht gespeicherten "
                           "Änderungen an %1 vom %2 wiederhergestellt werden?")
                           .arg(what, when);
    // Without a stamp there is no earlier state to compare with, so neither note is added.
    if (base.stamp) {
        const auto now = StampOf(base.file);
        // No stamp now means that the file cannot be found. Its own file can still be looked for,
        // which restoreJournal does after Yes; an earlier version cannot, so the changes then
        // start from an empty collection.
        if (!now) {
            question += base.ownFile ? QStringLiteral(
                                           "\rDie Datei „%1“ ist dort nicht mehr zu finden; nach „Ja“ "
                                           "können Sie zeigen, wo sie jetzt ist.")
                                           .arg(ShownPath(base.file))
                                     : QStringLiteral(
                                           "\rDie frühere Version, auf der sie beruhen, gibt es nicht mehr; "
                                           "die Änderungen werden auf eine leere Sammlung angewandt.");
        } else if (!now->isUnchangedFrom(*base.stamp)) {
            question += QStringLiteral(
                "\rDie Datei wurde seitdem geändert; die Änderungen werden auf ihren jetzigen "
                "Inhalt angewandt, und was nicht mehr dazu passt, geht verloren.");
        }
    }
    // A torn journal is still of use: the changes before the break are complete, and their number
    // is what the message gives.
    if (journal.torn) {
        question += QStringLiteral(
                        "\rDie Wiederherstellungsdaten brechen mitten in einer Änderung ab; "
                        "%1 vollständige Änderungen lassen sich wiederherstellen.")
                        .arg(journal.changes.size());
    }
    return question;
}

// A journal too large to read here is not given up: it stays for a start with more memory.
QString TooLargeJournalNote(const LeftJournal& journal) {
    return QStringLiteral(
               "Die Datei \"%1\" ist zu groß für den verfügbaren Arbeitsspeicher.\rDie nicht gespeicherten "
               "Änderungen darin lassen sich hier nicht wiederherstellen; die Datei bleibt erhalten.")
        .arg(ShownFileName(QByteArray::fromStdString(journal.path)));
}

}  // namespace

// Creates the document and ties it to the window. The timer has to exist before the listener is
// added, because documentChanged uses it as soon as a change arrives.
void TFHaupt::setupDocument() {
    document_ = std::make_unique<CollectionDocument>(StateFolder());
    journalSync_ = new QTimer(this);
    // Single shot: each run syncs once, and the next unsynced change starts the timer again.
    journalSync_->setSingleShot(true);
    journalSync_->setInterval(kSyncDelayMs);
    connect(journalSync_, &QTimer::timeout, this, &TFHaupt::syncRecovery);
    document_->addListener([this](const DocumentChange& change) { documentChanged(change); });
    document_->setStateFolderWarning([this](const FileError& error) { warnStateFolder(error); });
}

// Also stops the timer, so that a direct call is not followed by a second, needless sync. A later
// change starts it again through documentChanged.
void TFHaupt::syncRecovery() {
    journalSync_->stop();
    document_->syncJournal();
}

void TFHaupt::warnStateFolder(const FileError& error) {
    if (stateFolderWarned_) return;
    // Set before the box opens, because the box keeps handling events and another failure
    // meanwhile would otherwise open a second one. The warning appears once per window.
    stateFolderWarned_ = true;
    platform_.messageBox(QString::fromUtf8(error.what()) +
                             QStringLiteral("\rNicht gespeicherte Änderungen können nach einem Absturz nicht "
                                            "wiederhergestellt werden, und frühere Versionen werden nicht "
                                            "aufbewahrt. Bearbeiten und Speichern gehen weiter."),
                         kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
}

void TFHaupt::warnBackupTooLarge(const std::string& nativePath) {
    if (backupTooLargeWarned_) return;
    backupTooLargeWarned_ = true;
    // Shifting by 30 divides the bytes by 1024³ and rounds down: a limit of 5368709120 bytes is
    // shown as 5.
    const auto gigabytes = static_cast<qulonglong>(document_->earlierBackupLimits().totalBytes >> 30);
    platform_.messageBox(QStringLiteral("Der bisherige Inhalt von „%1“ wird nicht als frühere Version aufbewahrt: "
                                        "Er ist größer als die %2 GB, die für die früheren Versionen aller "
                                        "Sammlungen zusammen bereitstehen. Die Sammlung ist gespeichert, die "
                                        "übrigen früheren Versionen bleiben erhalten.")
                             .arg(ShownFileName(QByteArray::fromStdString(nativePath)))
                             .arg(gigabytes),
                         kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
}

// Goes through the journals left behind until one is restored, since the window holds a single
// collection. The result tells the caller whether that happened.
bool TFHaupt::offerRecovery() {
    std::vector<LeftJournal> left = document_->leftJournals();
    for (LeftJournal& journal : left) {
        // Tested before readability, so that a journal which merely lacks memory is kept and not
        // offered for deletion as damaged.
        if (journal.tooLarge) {
            platform_.messageBox(TooLargeJournalNote(journal), QStringLiteral("Wiederherstellen"), MsgButtons::Ok,
                                 MsgIcon::Warning);
            continue;
        }
        if (!journal.readable) {
            offerToRemoveUnreadable(journal);
            continue;
        }
        const MsgResult answer = platform_.messageBox(RecoveryQuestion(journal), QStringLiteral("Wiederherstellen"),
                                                      MsgButtons::YesNo, MsgIcon::Warning);
        if (answer != MsgResult::Yes) {
            // No gives the changes up for good. If instead the restore fails because the moved
            // file was not found, the journal is kept and the loop goes on to the next one.
            journal.discard();
        } else if (restoreJournal(std::move(journal))) {
            return true;
        }
    }
    return false;  // journals not asked about, or not restored, stay for the next start
}

void TFHaupt::offerToRemoveUnreadable(LeftJournal& journal) {
    const QString question =
        QStringLiteral(
            "Die Wiederherstellungsdaten „%1“ vom %2 sind beschädigt: Es lässt sich nichts aus ihnen lesen, "
            "auch nicht, zu welcher Sammlung sie gehören, und nichts wiederherstellen.\r"
            "Sollen sie gelöscht werden? Bei „Nein“ bleibt die Datei, und Tessarin fragt beim nächsten Start wieder.")
            .arg(ShownPath(journal.path), ShownTime(journal.lastChange));
    // No is the default here, as Yes deletes the file; keeping it costs just another question at
    // the next start.
    if (platform_.messageBox(question, QStringLiteral("Wiederherstellen"), MsgButtons::YesNoDefaultNo,
                             MsgIcon::Warning) == MsgResult::Yes) {
        journal.discard();
    }
}

std::optional<std::string> TFHaupt::askForMovedBase(const std::string& nativePath) {
    // A copy, so that the title and file name set for this search do not show up in the ordinary
    // open dialog.
    FileDialog search = OpenDialog_;
    search.title = QStringLiteral("Tessarin - Liste „%1“ suchen").arg(ShownBaseName(nativePath));
    search.fileName = ShownPath(nativePath);
    const auto chosen = platform_.execFileDialog(search);
    if (!chosen) return std::nullopt;
    return QFile::encodeName(*chosen).toStdString();
}

// Returns false only if the search for a missing file is cancelled, and at that point the journal
// has not been moved from. After restore() has taken it, base refers into a moved-from object and
// must not be read any more.
bool TFHaupt::restoreJournal(LeftJournal&& journal) {
    const JournalBase& base = journal.base;
    std::string file = base.file;
    // A file that has gone is asked for before any change could be left out for want of it.
    if (base.ownFile && base.stamp && !StampOf(file)) {
        // The path chosen here replaces the recorded one for both the title and the restore.
        const auto found = askForMovedBase(file);
        if (!found) return false;
        file = *found;
    }
    std::unique_ptr<Progress> progress;
    if (base.ownFile) progress = platform_.startProgress(QStringLiteral("Sammlung wird geöffnet …"), false);
    const CollectionDocument::Restored restored = document_->restore(
        std::move(journal), file, [&] { setTitle(ShownPath(file)); },
        [&](std::size_t done, std::size_t total) {
            progress->step(static_cast<long long>(done), static_cast<long long>(total));
        });
    // The progress display is closed before any message, so that it does not stay on screen beside
    // the boxes below.
    progress.reset();
    if (restored.unreadableBase) platform_.errorReport(QString::fromUtf8(restored.unreadableBase->what()));
    // Fewer applied than total means that some changes no longer fit, for example 7 of 10. The
    // recovery still counts as done and returns true, so no further journal is offered.
    if (restored.applied < restored.total) {
        platform_.messageBox(QStringLiteral("%1 von %2 Änderungen wurden wiederhergestellt; die übrigen passen nicht "
                                            "mehr zum jetzigen Inhalt der Datei.")
                                 .arg(restored.applied)
                                 .arg(restored.total),
                             QStringLiteral("Wiederherstellen"), MsgButtons::Ok, MsgIcon::Warning);
    }
    return true;
}

// Replaces the collection with a chosen backup. The steps run from harmless to final: choose,
// read, offer to save, and only then replace.
void TFHaupt::FruehereVersionenClick() {
    const std::string& file = document_->file();
    const QString name = file.empty() ? QString() : ShownBaseName(file);
    TFFruehereVersionen dialog(name, document_->backups(), this);
    dialog.setResult(QDialog::Rejected);
    platform_.showModal(dialog);
    // Null when the dialog was closed without a choice. The entry comes from the dialog, which
    // therefore has to stay alive until takeBackup has used the path.
    const KeptBackup* chosen = dialog.chosen();
    if (chosen == nullptr) return;
    // Read first: a damaged backup leaves the collection as it is.
    CollectionContent content = CollectionDocument::readBackup(chosen->path);
    // A false answer ends the command with the present collection still in place; the content
    // already read is simply dropped.
    if (!offerToSave(kSaveFirstQuestion)) return;
    setTitle(QString());
    document_->takeBackup(std::move(content), chosen->path);
}
