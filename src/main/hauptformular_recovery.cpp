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

QString ShownBaseName(const std::string& nativePath) {
    return QFileInfo(ShownFileName(QByteArray::fromStdString(nativePath))).fileName();
}

QString RecoveryQuestion(const LeftJournal& journal) {
    const QString when =
        QDateTime::fromSecsSinceEpoch(journal.lastChange).toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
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
                                           "\rDie Datei gibt es nicht mehr; die Änderungen werden auf eine "
                                           "leere Sammlung angewandt.")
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

std::function<void(const std::string&, bool)> TFHaupt::versionKeeper(std::optional<FileError>& failure) {
    return [this, &failure](const std::string& replaced, bool renamed) {
        try {
            versions_->keep(replaced, renamed);
        } catch (const FileError& e) {
            failure = e;
        } catch (const std::exception&) {
            // Keeping the old file is never a reason to fail the save.
        }
    };
}

bool TFHaupt::offerRecovery() {
    std::vector<LeftJournal> left = FindLeftJournals(recovery_->folder());
    for (LeftJournal& journal : left) {
        if (journal.tooLarge) {
            platform_.messageBox(TooLargeJournalNote(journal), QStringLiteral("Wiederherstellen"), MsgButtons::Ok,
                                 MsgIcon::Warning);
            continue;
        }
        const MsgResult answer = platform_.messageBox(RecoveryQuestion(journal), QStringLiteral("Wiederherstellen"),
                                                      MsgButtons::YesNo, MsgIcon::Warning);
        if (answer == MsgResult::Yes) {
            restoreJournal(std::move(journal));
            return true;
        }
        journal.discard();
    }
    return false;  // journals not asked about stay for the next start
}

void TFHaupt::restoreJournal(LeftJournal&& journal) {
    const JournalBase base = journal.base;
    std::optional<FileError> unreadable;
    if (base.ownFile) {
        const QString shown = ShownFileName(QByteArray::fromStdString(base.file));
        try {
            if (IsOrdinaryFile(base.file)) {
                readCollection(base.file, shown);
            } else {
                setTitle(shown);
                takeCollectionFile(base.file);
            }
        } catch (const FileError& e) {
            unreadable = e;  // its whole rows are loaded; the changes go on top
        }
    } else if (!base.file.empty() && IsOrdinaryFile(base.file)) {
        try {
            ReadCollectionFile(base.file, *DatBas_, lines_);
        } catch (const FileError& e) {
            unreadable = e;
        }
    }
    std::size_t applied = 0;
    for (const std::string& change : journal.changes) {
        if (!ApplyChange(change, *DatBas_, lines_)) break;
        ++applied;
    }
    showWholeCollection();
    markUnsavedFromStart();
    const std::size_t total = journal.changes.size();
    // The journal goes on from the last change that fitted, so a second crash restores this state.
    journal.wholeBytes = journal.changeEnds.at(applied);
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
}

void TFHaupt::showWholeCollection() {
    ui->LBFilme->clear();
    ui->LBSpiele->clear();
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
