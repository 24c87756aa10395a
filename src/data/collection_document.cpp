/*
 * Carries out edits on a collection of films, games and line lists, and keeps its undo history,
 * recovery journal, lock and modified flag in step. A command works out which places it will
 * touch, has edits_ make the step, then calls stepDone, which journals it, recomputes modified_
 * and tells the listeners. open, save and startNew use takeFile to tie the collection to a path
 * and restart the journal from that state. A FileError from journaling a step, keeping a backup or
 * handling the loan file goes to warn and the work continues; open and save pass one from the
 * collection file on.
 */
#include "collection_document.h"

#include <algorithm>

#include "collection_change.h"
#include "loan_file.h"
#include "readable_file.h"
#include "record_kind.h"

namespace {

// Whether file still holds the collection the journal's changes were made on.
bool BaseUnchanged(const JournalBase& base, const std::string& file) {
    const auto now = file.empty() ? std::nullopt : StampOf(file);
    // The answer goes to edits_.restore. With no stamp in the base, it is true only while there is
    // still none now; with one, a missing or changed file gives false.
    if (!base.stamp) return !now;  // an empty collection then, and still
    return now && now->isUnchangedFrom(*base.stamp);
}

DocumentChange EditOf(CollectionList list, int first, int count, int selected) {
    DocumentChange change;
    change.list = list;
    change.first = first;
    change.count = count;
    change.selected = selected;
    return change;
}

}  // namespace

CollectionDocument::CollectionDocument(const std::string& stateFolder)
    : journal_(RecoveryFolder(stateFolder)), backups_(BackupsFolder(stateFolder)) {
    // Members are built in declaration order, edits_ before today_, so the clock can be handed
    // over only here in the body.
    edits_.setToday(today_);
}

CollectionDocument::~CollectionDocument() = default;

void CollectionDocument::notify(const DocumentChange& change) const {
    // Listeners run at once, in the order they were added. One must not add another from inside
    // its call: push_back could move the vector under this loop.
    for (const Listener& listener : listeners_) listener(change);
}

void CollectionDocument::warn(const FileError& error) const {
    if (warnStateFolder_) warnStateFolder_(error);
}

// Every step ends here: the journal, the modified flag, the listeners.
void CollectionDocument::stepDone(DocumentChange change, bool forward) {
    const EditHistory& history = edits_.history();
    // After an edit or redo, the step just taken is the next to undo; after an undo, it is the
    // next to redo. A step must have been taken before this call, since the pointer is
    // dereferenced unchecked.
    const EditStep& step = forward ? *history.nextUndo() : *history.nextRedo();
    try {
        // Undone back to the file: nothing to recover.
        if (history.isClean()) {
            journal_.matchesBase();
        } else {
            journal_.record(step, forward);
        }
    } catch (const FileError& e) {
        warn(e);
    }
    // Set even when the journal failed, and before notify, so that a listener asking modified()
    // gets the new state.
    modified_ = !history.isClean();
    notify(change);
}

template <typename Record>
void CollectionDocument::add(const Record& record, StepSelection selection) {
    // Read before the edit, while the count is still the old one: with 4 records the new one lands
    // at 5.
    const int position = store_.records<Record>().count() + 1;
    edits_.add(record, selection);
    stepDone(EditOf(RecordKind<Record>::list, position, 1, selection.after), true);
}

template <typename Record>
void CollectionDocument::import(std::vector<Record> records, StepSelection selection,
                                std::vector<RecordUpdate<Record>> filled, std::vector<Loan> lent) {
    const int first = store_.records<Record>().count() + 1;
    const int count = static_cast<int>(records.size());
    // Like count, both flags are read before the vectors are moved into the edit; afterwards their
    // contents can't be relied on.
    const bool wholeList = !filled.empty();
    const bool lends = !lent.empty();
    edits_.import(std::move(records), selection, std::move(filled), std::move(lent));
    DocumentChange change = EditOf(RecordKind<Record>::list, first, count, selection.after);
    change.wholeList = wholeList;  // filled entries stand anywhere in the list
    if (lends) change.alsoChanged = CollectionList::Verleih;
    stepDone(change, true);
}

template <typename Record>
void CollectionDocument::change(int position, const Record& record, StepSelection selection) {
    edits_.change(position, record, selection);
    stepDone(EditOf(RecordKind<Record>::list, position, 1, selection.after), true);
}

template <typename Record>
void CollectionDocument::remove(int position, StepSelection selection) {
    // The position reported is where the record stood: removing 3 of 5 reports 3, where the former
    // fourth record now stands.
    edits_.remove<Record>(position, selection);
    stepDone(EditOf(RecordKind<Record>::list, position, 1, selection.after), true);
}

template <typename Record>
void CollectionDocument::move(int position, int by, StepSelection selection) {
    edits_.move<Record>(position, by, selection);
    // The pair reported starts at the upper of the two places: 5 moved by -1 gives first 4, count
    // 2; moved by 1 it gives first 5, count 2.
    stepDone(EditOf(RecordKind<Record>::list, std::min(position, position + by), 2, selection.after), true);
}

template <typename Record>
void CollectionDocument::sort(std::vector<std::uint32_t> order, StepSelection selection) {
    // Taken before order is moved away. The sort reports positions 1 to count.
    const int count = static_cast<int>(order.size());
    edits_.sort<Record>(std::move(order), selection);
    stepDone(EditOf(RecordKind<Record>::list, 1, count, selection.after), true);
}

void CollectionDocument::addLine(CollectionList list, std::string line, StepSelection selection) {
    // Line indices are 0-based, so the old size is the new line's index: with 3 lines it is 3,
    // where a record would get count + 1.
    const int index = static_cast<int>(lines_.of(list).size());
    edits_.addLine(list, std::move(line), selection);
    stepDone(EditOf(list, index, 1, selection.after), true);
}

template <typename Record>
void CollectionDocument::lend(std::string line, StepSelection selection) {
    // Whichever Record is lent, the step lands on the lending list, so index, list and selection
    // are that list's.
    const int index = static_cast<int>(lines_.verleih.size());
    edits_.lend<Record>(std::move(line), selection);
    stepDone(EditOf(CollectionList::Verleih, index, 1, selection.after), true);
}

void CollectionDocument::removeLine(CollectionList list, int index, StepSelection selection) {
    edits_.removeLine(list, index, selection);
    stepDone(EditOf(list, index, 1, selection.after), true);
}

template <typename Record>
void CollectionDocument::adoptWish(int index, StepSelection selection) {
    const int position = store_.records<Record>().count() + 1;
    edits_.adoptWish<Record>(index, selection);
    DocumentChange change = EditOf(RecordKind<Record>::list, position, 1, selection.after);
    change.alsoChanged = RecordKind<Record>::wishList;
    stepDone(change, true);
}

void CollectionDocument::setDueDate(int lineIndex, std::optional<LoanDay> due, StepSelection selection) {
    edits_.setDueDate(lineIndex, due, selection);
    stepDone(EditOf(CollectionList::Verleih, lineIndex, 1, selection.after), true);
}

void CollectionDocument::setToday(std::function<LoanDay()> today) {
    today_ = std::move(today);
    edits_.setToday(today_);
}

void CollectionDocument::touch(CollectionList list, int selected) {
    // No step is made and nothing is journaled. The flag holds until the next step, where stepDone
    // works it out from the history again.
    modified_ = true;
    DocumentChange change = EditOf(list, 0, 0, selected);
    change.kind = DocumentChange::Kind::Unchanged;
    notify(change);
}

bool CollectionDocument::undo() { return showStepTaken(edits_.undo(), false); }

bool CollectionDocument::redo() { return showStepTaken(edits_.redo(), true); }

// After undo (forward false) or redo: the step's list is shown whole, its selection as
// it stood on that side of the step.
bool CollectionDocument::showStepTaken(const EditStep* step, bool forward) {
    // With nothing to undo or redo, this returns before stepDone, which needs a step to read.
    if (!step) return false;
    const StepSelection& selection = step->selection();
    DocumentChange change = EditOf(step->list(), 0, 0, forward ? selection.after : selection.before);
    change.kind = forward ? DocumentChange::Kind::Redo : DocumentChange::Kind::Undo;
    change.wholeList = true;
    change.alsoChanged = step->alsoChanged();
    stepDone(change, forward);
    return true;
}

// The member templates are defined in this source file, so other sources can link only to the
// instantiations listed here. A further record type needs its own line below, and a new template
// command an entry in the macro.
#define TESSARIN_DOCUMENT_EDITS(Record)                                                                      \
    template void CollectionDocument::add<Record>(const Record&, StepSelection);                             \
    template void CollectionDocument::import <Record>(std::vector<Record>, StepSelection,                    \
                                                      std::vector<RecordUpdate<Record>>, std::vector<Loan>); \
    template void CollectionDocument::change<Record>(int, const Record&, StepSelection);                     \
    template void CollectionDocument::remove<Record>(int, StepSelection);                                    \
    template void CollectionDocument::move<Record>(int, int, StepSelection);                                 \
    template void CollectionDocument::sort<Record>(std::vector<std::uint32_t>, StepSelection);               \
    template void CollectionDocument::lend<Record>(std::string, StepSelection);                              \
    template void CollectionDocument::adoptWish<Record>(int, StepSelection);
TESSARIN_DOCUMENT_EDITS(TFilm)
TESSARIN_DOCUMENT_EDITS(TSpiel)
#undef TESSARIN_DOCUMENT_EDITS

void CollectionDocument::takeFile(const std::string& path) {
    file_ = path;
    stamp_ = StampOf(path);
    // The old lock goes first. make_unique alone would build the new one while the old still
    // existed, giving two locks on one file when saving to the same path.
    lock_.reset();
    if (!path.empty()) lock_ = std::make_unique<CollectionLock>(path);
    // The collection matches this file now: changes before need no recovery.
    journal_.restart({path, !path.empty(), stamp_});
}

void CollectionDocument::takeLoansOf(const std::string& collectionPath) {
    droppedLoanDates_ = 0;
    try {
        LoanFileContent content = ReadLoanFile(LoanFileOf(collectionPath), lines_.verleih);
        lines_.loans = std::move(content.loans);
        droppedLoanDates_ = content.dropped;
    } catch (const FileError& e) {
        // Dates from an earlier collection must not stay on these lines, so the book is emptied
        // before it is fitted to the lending lines. The dropped count stays 0.
        lines_.loans.clear();
        lines_.loans.fitTo(lines_.verleih);
        warn(e);
    }
}

// After the collection: its file is whole whatever happens to the days beside it.
void CollectionDocument::writeLoanFile(const std::string& collectionPath) {
    try {
        WriteLoanFile(LoanFileOf(collectionPath), lines_.loans);
    } catch (const FileError& e) {
        warn(e);
    }
}

void CollectionDocument::startNew() {
    store_.FilmClear();
    store_.SpielClear();
    lines_ = CollectionLines();
    droppedLoanDates_ = 0;
    edits_.history().clear();
    modified_ = false;
    takeFile({});
    DocumentChange change;
    change.kind = DocumentChange::Kind::Replaced;
    change.wholeList = true;
    notify(change);
}

void CollectionDocument::open(const std::string& path, const std::function<void()>& onOpened,
                              const FileProgress& progress) {
    // Rows go straight into store_, but the lines wait here until takeLines moves them in. Neither
    // the history nor modified_ is reset on success, so the document has to be new beforehand.
    CollectionLines lines;
    const auto takeLines = [&] {
        lines_ = std::move(lines);
        droppedLoanDates_ = 0;
        // file_ equals path once the file was opened and takeFile ran. If opening failed, the loan
        // file is left unread.
        if (file_ == path) takeLoansOf(path);
        DocumentChange change;
        change.kind = DocumentChange::Kind::Replaced;
        change.wholeList = true;
        notify(change);
    };
    try {
        ReadCollectionFile(
            path, store_, lines,
            [&] {
                if (onOpened) onOpened();
                takeFile(path);
            },
            progress);
    } catch (const TooLargeError&) {
        // Nothing of it is held: the document is left as if no file had been opened.
        startNew();
        throw;
    } catch (const FileError&) {
        // Whatever whole rows were read stay loaded; the error is still reported.
        takeLines();
        // Rethrown after takeLines, so the listeners have already been told of the loaded rows
        // when the caller gets the error.
        throw;
    }
    takeLines();
}

// The returned hook writes through failure and tooLarge, so both must outlive it; save keeps them
// as locals around the write. The hook returns the backup's path, or an empty string when none was
// kept.
AtomicFile::ReplaceHook CollectionDocument::backupKeeper(const std::string& path, std::optional<FileError>& failure,
                                                         bool& tooLarge) {
    // The loan file stands beside the name saved to, links or not.
    return [this, loanFile = LoanFileOf(path), &failure, &tooLarge](const std::string& replaced,
                                                                    bool renamed) -> std::string {
        try {
            if (auto kept = backups_.keep(replaced, renamed)) {
                try {
                    backups_.keepLoanFile(loanFile, *kept);
                } catch (const FileError& e) {
                    failure = e;  // the backup stands, without its days
                }
                return *kept;
            }
            tooLarge = true;
        } catch (const FileError& e) {
            failure = e;
        } catch (const std::exception&) {
            // Keeping the old file is never a reason to fail the save.
        }
        return {};
    };
}

bool CollectionDocument::save(const std::string& path, const std::function<void()>& onCreated,
                              const FileProgress& progress) {
    std::optional<FileError> keepFailure;
    bool tooLarge = false;
    // If this throws, nothing below runs: file_, the history and modified_ stay as they were.
    WriteCollectionFile(path, store_, lines_, onCreated, backupKeeper(path, keepFailure, tooLarge), progress);
    takeFile(path);
    writeLoanFile(path);
    modified_ = false;
    // From here on, undoing back to this point counts as unmodified again.
    edits_.history().markClean();
    DocumentChange change;
    change.kind = DocumentChange::Kind::Saved;
    notify(change);
    if (keepFailure) warn(*keepFailure);
    return !tooLarge;
}

bool CollectionDocument::fileChangedElsewhere(const std::string& path) const {
    if (!stamp_) return false;
    const auto now = StampOf(path);
    if (!now) return false;  // nothing there that could be lost
    // Either test is enough, the stamp's identity or the comparison of paths. Saving to some other
    // file is not reported, even if that file changed.
    const bool collectionsFile = now->isSameFileAs(*stamp_) || IsSameFile(path, file_);
    return collectionsFile && !now->isUnchangedFrom(*stamp_);
}

void CollectionDocument::refuseAsExportTarget(const std::string& path) const { RefuseSourceAsTarget(path, file_); }

std::optional<LockOwner> CollectionDocument::openedElsewhere(const std::string& path) { return OtherLockOwner(path); }

std::vector<LeftJournal> CollectionDocument::leftJournals() const { return FindLeftJournals(journal_.folder()); }

void CollectionDocument::markUnsavedFromStart() {
    edits_.history().clear();
    // Without a clean point, an edit and its undo still leave the collection modified, and
    // stepDone goes on recording instead of calling matchesBase.
    edits_.history().forgetClean();
    showUnsavedWhole();
}

void CollectionDocument::showUnsavedWhole() {
    modified_ = true;
    DocumentChange change;
    change.kind = DocumentChange::Kind::Replaced;
    change.wholeList = true;
    notify(change);
}

CollectionDocument::Restored CollectionDocument::restore(LeftJournal&& journal, const std::string& file,
                                                         const std::function<void()>& onBaseOpened,
                                                         const FileProgress& progress) {
    // A reference into journal, so it must not be read after journal is moved into adopt below.
    const JournalBase& base = journal.base;
    Restored restored;
    try {
        if (base.ownFile) {
            if (IsOrdinaryFile(file)) {
                open(file, onBaseOpened, progress);  // a torn file: its whole rows are loaded, the changes go on top
            } else {
                if (onBaseOpened) onBaseOpened();
                // The collection's own file is gone: its path is still taken, and the changes are
                // replayed on whatever the document holds.
                takeFile(file);
            }
        } else if (!file.empty() && IsOrdinaryFile(file)) {
            // A base that is not the collection's own file, such as a backup, is read without
            // takeFile, so the document doesn't become tied to it.
            ReadCollectionFile(file, store_, lines_);
            takeLoansOf(file);
        }
    } catch (const FileError& e) {
        // An unreadable base doesn't stop the restore; applied can then fall short of total.
        restored.unreadableBase = e;
    }
    // The restored changes become the steps they were, for "Rückgängig" to take back.
    restored.applied = edits_.restore(journal.changes, BaseUnchanged(base, file));
    restored.total = journal.changes.size();
    showUnsavedWhole();
    // The journal goes on whole: a second crash replays every change on the same file
    // again, leaves out the same ones, and adds the changes made from here on.
    try {
        journal_.adopt(std::move(journal));
    } catch (const FileError& e) {
        warn(e);
    }
    return restored;
}

std::vector<KeptBackup> CollectionDocument::backups() const {
    if (file_.empty()) return {};
    return backups_.list(file_);
}

const BackupLimits& CollectionDocument::earlierBackupLimits() const { return backups_.limits(); }

CollectionContent CollectionDocument::readBackup(const std::string& path) {
    CollectionContent content;
    ReadCollectionFile(path, content.store, content.lines);
    try {
        // A loan file failure is stored in the content for takeBackup to report, while one from
        // the collection file above is thrown to the caller.
        content.lines.loans = ReadLoanFile(LoanFileOf(path), content.lines.verleih).loans;
    } catch (const FileError& e) {
        content.lines.loans.fitTo(content.lines.verleih);
        content.loanFileFailure = e;
    }
    return content;
}

void CollectionDocument::takeBackup(CollectionContent content, const std::string& backupPath) {
    store_ = std::move(content.store);
    lines_ = std::move(content.lines);
    droppedLoanDates_ = 0;
    if (content.loanFileFailure) warn(*content.loanFileFailure);
    // Has to come before the restart below, because takeFile restarts the journal itself, with a
    // base that names no file.
    takeFile({});
    // Unsaved from the first moment: the journal begins at once, on the backup.
    journal_.restart({backupPath, false, StampOf(backupPath)});
    try {
        journal_.begin();
    } catch (const FileError& e) {
        warn(e);
    }
    markUnsavedFromStart();
}

bool CollectionDocument::journalUnsynced() const { return journal_.unsynced(); }

void CollectionDocument::syncJournal() {
    try {
        journal_.sync();
    } catch (const FileError& e) {
        warn(e);
    }
}

void CollectionDocument::endJournal() { journal_.end(); }
