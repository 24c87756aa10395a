// Recovery of unsaved changes after a crash, and the earlier versions every save keeps.
// The journal and the version folders are plain code (data/); the window asks and shows.
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "data/collection_file.h"
#include "data/file_error.h"
#include "data/readable_file.h"
#include "dialogs/fruehere_versionen.h"
#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"

namespace {

// What is kept is at most this far behind the last change, also after a power cut.
constexpr int kSyncDelayMs = 1000;

QString ShownPath(const std::string& nativePath) { return ShownFileName(QByteArray::fromStdString(nativePath)); }

QString ShownBaseName(const std::string& nativePath) { return QFileInfo(ShownPath(nativePath)).fileName(); }

QString ShownTime(std::time_t time) {
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString RecoveryQuestion(const LeftJournal& journal) {
    const QString when = ShownTime(journal.lastChange);
    const JournalBase& base = journal.base;
    const QString what = base.ownFile && !base.file.empty()
                             ? QStringLiteral("„%1“").arg(ShownBaseName(base.file))
                             : QStringLiteral("einer neuen, noch nicht gespeicherten Sammlung");
    QString question = QStringLiteral(
                           "Tessarin wurde nicht ordnungsgemäß beendet. Sollen die nicht gespeicherten "
                           "Änderungen an %1 vom %2 wiederhergestellt werden?")
                           .arg(what, when);
    if (base.stamp) {
        const auto now = StampOf(base.file);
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
    if (journal.torn) {
        question += QStringLiteral(
                        "\rDie Wiederherstellungsdaten brechen mitten in einer Änderung ab; "
                        "%1 vollständige Änderungen lassen sich wiederherstellen.")
                        .arg(journal.changes.size());
    }
    return question;
}

// Whether file still holds the collection the journal's changes were made on.
bool BaseUnchanged(const JournalBase& base, const std::string& file) {
    const auto now = file.empty() ? std::nullopt : StampOf(file);
    if (!base.stamp) return !now;  // an empty collection then, and still
    return now && now->isUnchangedFrom(*base.stamp);
}

// A journal too large to read here is not given up: it stays for a start with more memory.
QString TooLargeJournalNote(const LeftJournal& journal) {
    return QStringLiteral(
               "Die Datei \"%1\" ist zu groß für den verfügbaren Arbeitsspeicher.\rDie nicht gespeicherten "
               "Änderungen darin lassen sich hier nicht wiederherstellen; die Datei bleibt erhalten.")
        .arg(ShownFileName(QByteArray::fromStdString(journal.path)));
}

}  // namespace

void TFHaupt::setupRecovery() {
    const std::string state = StateFolder();
    recovery_ = std::make_unique<RecoveryRecorder>(RecoveryFolder(state));
    versions_ = std::make_unique<VersionStore>(VersionsFolder(state));
    journalSync_ = new QTimer(this);
    journalSync_->setSingleShot(true);
    journalSync_->setInterval(kSyncDelayMs);
    connect(journalSync_, &QTimer::timeout, this, &TFHaupt::syncRecovery);
    edits_->setObserver([this](const EditStep& step, bool forward) { journalChange(step, forward); });
}

void TFHaupt::journalChange(const EditStep& step, bool forward) {
    try {
        // Undone back to the file: nothing to recover.
        if (edits_->history().isClean()) {
            recovery_->matchesBase();
        } else {
            recovery_->record(step, forward);
        }
    } catch (const FileError& e) {
        warnStateFolder(e);
    }
    if (recovery_->unsynced() && !journalSync_->isActive()) journalSync_->start();
}

void TFHaupt::syncRecovery() {
    journalSync_->stop();
    try {
        recovery_->sync();
    } catch (const FileError& e) {
        warnStateFolder(e);
    }
}

void TFHaupt::warnStateFolder(const FileError& error) {
    if (stateFolderWarned_) return;
    stateFolderWarned_ = true;
    platform_.messageBox(QString::fromUtf8(error.what()) +
                             QStringLiteral("\rNicht gespeicherte Änderungen können nach einem Absturz nicht "
                                            "wiederhergestellt werden, und frühere Versionen werden nicht "
                                            "aufbewahrt. Bearbeiten und Speichern gehen weiter."),
                         kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
}

AtomicFile::ReplaceHook TFHaupt::versionKeeper(VersionKept& outcome) {
    return [this, &outcome](const std::string& replaced, bool renamed) -> std::string {
        try {
            if (auto kept = versions_->keep(replaced, renamed)) return *kept;
            outcome.tooLarge = true;
        } catch (const FileError& e) {
            outcome.failure = e;
        } catch (const std::exception&) {
            // Keeping the old file is never a reason to fail the save.
        }
        return {};
    };
}

void TFHaupt::warnVersionTooLarge(const std::string& nativePath) {
    if (versionTooLargeWarned_) return;
    versionTooLargeWarned_ = true;
    const auto gigabytes = static_cast<qulonglong>(versions_->limits().totalBytes >> 30);
    platform_.messageBox(QStringLiteral("Der bisherige Inhalt von „%1“ wird nicht als frühere Version aufbewahrt: "
                                        "Er ist größer als die %2 GB, die für die früheren Versionen aller "
                                        "Sammlungen zusammen bereitstehen. Die Sammlung ist gespeichert, die "
                                        "übrigen früheren Versionen bleiben erhalten.")
                             .arg(ShownFileName(QByteArray::fromStdString(nativePath)))
                             .arg(gigabytes),
                         kApplicationTitle, MsgButtons::Ok, MsgIcon::Warning);
}

bool TFHaupt::offerRecovery() {
    std::vector<LeftJournal> left = FindLeftJournals(recovery_->folder());
    for (LeftJournal& journal : left) {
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
    if (platform_.messageBox(question, QStringLiteral("Wiederherstellen"), MsgButtons::YesNoDefaultNo,
                             MsgIcon::Warning) == MsgResult::Yes) {
        journal.discard();
    }
}

std::optional<std::string> TFHaupt::askForMovedBase(const std::string& nativePath) {
    FileDialog search = OpenDialog_;
    search.title = QStringLiteral("Tessarin - Liste „%1“ suchen").arg(ShownBaseName(nativePath));
    search.fileName = ShownPath(nativePath);
    const auto chosen = platform_.execFileDialog(search);
    if (!chosen) return std::nullopt;
    return QFile::encodeName(*chosen).toStdString();
}

bool TFHaupt::restoreJournal(LeftJournal&& journal) {
    const JournalBase& base = journal.base;
    std::string file = base.file;
    // A file that has gone is asked for before any change could be left out for want of it.
    if (base.ownFile && base.stamp && !StampOf(file)) {
        const auto found = askForMovedBase(file);
        if (!found) return false;
        file = *found;
    }
    std::optional<FileError> unreadable;
    try {
        if (base.ownFile) {
            const QString shown = ShownPath(file);
            if (IsOrdinaryFile(file)) {
                readCollection(file, shown);  // a torn file: its whole rows are loaded, the changes go on top
            } else {
                setTitle(shown);
                takeCollectionFile(file);
            }
        } else if (!file.empty() && IsOrdinaryFile(file)) {
            ReadCollectionFile(file, *DatBas_, lines_);
        }
    } catch (const FileError& e) {
        unreadable = e;
    }
    // The restored changes become the steps they were, for "Rückgängig" to take back.
    const std::size_t applied = edits_->restore(journal.changes, BaseUnchanged(base, file));
    showWholeCollection();
    DateiGeaendert_ = true;
    updateUndoActions();
    const std::size_t total = journal.changes.size();
    // The journal goes on whole: a second crash replays every change on the same file
    // again, leaves out the same ones, and adds the changes made from here on.
    try {
        recovery_->adopt(std::move(journal));
    } catch (const FileError& e) {
        warnStateFolder(e);
    }
    if (unreadable) platform_.errorReport(QString::fromUtf8(unreadable->what()));
    if (applied < total) {
        platform_.messageBox(QStringLiteral("%1 von %2 Änderungen wurden wiederhergestellt; die übrigen passen nicht "
                                            "mehr zum jetzigen Inhalt der Datei.")
                                 .arg(applied)
                                 .arg(total),
                             QStringLiteral("Wiederherstellen"), MsgButtons::Ok, MsgIcon::Warning);
    }
    return true;
}

void TFHaupt::showWholeCollection() {
    for (TListBox* list : {ui->LBVerleih, ui->LBFilmeW, ui->LBSpieleW}) list->linesChanged();
    ShowLoadedCollection();
    SBStatistikClick();
}

void TFHaupt::markUnsavedFromStart() {
    edits_->history().clear();
    edits_->history().forgetClean();
    DateiGeaendert_ = true;
    updateUndoActions();
}

void TFHaupt::FruehereVersionenClick() {
    const QString name = collectionFile_.empty() ? QString() : ShownBaseName(collectionFile_);
    std::vector<KeptVersion> versions;
    if (!collectionFile_.empty()) versions = versions_->list(collectionFile_);
    TFFruehereVersionen dialog(name, std::move(versions), this);
    dialog.setResult(QDialog::Rejected);
    platform_.showModal(dialog);
    const KeptVersion* chosen = dialog.chosen();
    if (chosen == nullptr) return;
    // Read first: a damaged version leaves the collection as it is.
    TDatBas store;
    CollectionLines lines;
    ReadCollectionFile(chosen->path, store, lines);
    if (!offerToSave(kSaveFirstQuestion)) return;
    emptyCollection();
    *DatBas_ = std::move(store);
    lines_ = std::move(lines);
    showWholeCollection();
    markUnsavedFromStart();
    // Unsaved from the first moment: the journal begins at once, on the version.
    recovery_->restart({chosen->path, false, StampOf(chosen->path)});
    try {
        recovery_->begin();
    } catch (const FileError& e) {
        warnStateFolder(e);
    }
    if (recovery_->unsynced() && !journalSync_->isActive()) journalSync_->start();
}
