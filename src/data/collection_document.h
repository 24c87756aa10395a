#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup_store.h"
#include "collection_edits.h"
#include "collection_file.h"
#include "collection_lines.h"
#include "collection_lock.h"
#include "datbas.h"
#include "file_error.h"
#include "file_identity.h"
#include "recovery_journal.h"

// What one step did to the collection, as the document tells its listeners.
struct DocumentChange {
    enum class Kind {
        Edit,       // a command changed the list
        Unchanged,  // a command found nothing to change; the collection counts as changed all the same
        Undo,
        Redo,
        Replaced,  // a new, opened or restored collection: every list
        Saved,     // written to its file: no list changed
    };
    Kind kind = Kind::Edit;
    CollectionList list = CollectionList::Filme;
    // The positions the step changed in list: from first (records 1-based, lines 0-based)
    // count of them; wholeList where the step may have touched any of them.
    int first = 0;
    int count = 0;
    bool wholeList = false;
    // A second list the step changed (an adopted wish leaves its wish list).
    std::optional<CollectionList> alsoChanged;
    // The selected index of list after the step, for the window to restore; -1 for none.
    int selected = -1;
};

// A collection as it is read from a file, not yet anyone's document.
struct CollectionContent {
    TDatBas store;
    CollectionLines lines;                     // with the days its loan file held
    std::optional<FileError> loanFileFailure;  // the loan file beside it could not be read
};

// The collection a person works on: the store and the three line lists, the edits
// with their history, the file it came from with its identity and lock, the recovery
// journal of its unsaved changes and the backups its saves keep. Every change
// goes through here: it is done as an undoable step, written to the journal, and told
// to the listeners, one notification per step. Whether it holds unsaved changes
// lives here and nowhere else.
// Questions to the person stay with the window: the document offers the facts
// (another program holds the file, the file changed since) and the actions.
class CollectionDocument {
public:
    using Listener = std::function<void(const DocumentChange& change)>;
    // The state folder refused the journal or a backup, or the loan file beside the
    // collection could not be read or written; the edit, open or save went on.
    using StateFolderWarning = std::function<void(const FileError& error)>;

    // Journals and backups live below stateFolder.
    explicit CollectionDocument(const std::string& stateFolder);
    ~CollectionDocument();
    CollectionDocument(const CollectionDocument&) = delete;
    CollectionDocument& operator=(const CollectionDocument&) = delete;

    void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void setStateFolderWarning(StateFolderWarning warning) { warnStateFolder_ = std::move(warning); }

    const TDatBas& store() const { return store_; }
    const CollectionLines& lines() const { return lines_; }
    const EditHistory& history() const { return edits_.history(); }
    // The days of the lending lines and the loans returned.
    const LoanBook& loans() const { return lines_.loans; }
    // The dates the loan file beside the collection held for lending lines no longer in
    // the collection file (another program changed it): dropped by the last open.
    int droppedLoanDates() const { return droppedLoanDates_; }
    // The clock that dates lending and returns; the local day unless set.
    void setToday(std::function<LoanDay()> today);
    LoanDay today() const { return today_(); }
    bool isEmpty() const { return CollectionIsEmpty(store_, lines_); }
    // Unsaved changes: set by every command, cleared by saving, New and Open, and
    // cleared again when undo comes back to the state last saved.
    bool modified() const { return modified_; }
    // The file read from or written to last; empty for a new collection.
    const std::string& file() const { return file_; }

    // The commands. Positions are 1-based, line indices 0-based; the selection is the
    // changed list's selected index before and after, as CollectionEdits takes it.
    template <typename Record>
    void add(const Record& record, StepSelection selection);
    // The records an import adds, the entries of the list it filled in and the lines it
    // adds to the lending list: one step.
    template <typename Record>
    void import(std::vector<Record> records, StepSelection selection, std::vector<RecordUpdate<Record>> filled = {},
                std::vector<Loan> lent = {});
    template <typename Record>
    void change(int position, const Record& record, StepSelection selection);
    template <typename Record>
    void remove(int position, StepSelection selection);
    template <typename Record>
    void move(int position, int by, StepSelection selection);
    template <typename Record>
    void sort(std::vector<std::uint32_t> order, StepSelection selection);
    void addLine(CollectionList list, std::string line, StepSelection selection);
    template <typename Record>
    void lend(std::string line, StepSelection selection);
    // Deleting a lending line returns its loan: it goes to the history, back today.
    void removeLine(CollectionList list, int index, StepSelection selection);
    template <typename Record>
    void adoptWish(int index, StepSelection selection);
    // Sets or clears the return-by day of the loan of lending line lineIndex: one step.
    // The selection is the lending list's.
    void setDueDate(int lineIndex, std::optional<LoanDay> due, StepSelection selection);
    // A command on list that found nothing to change (deleting from an empty list,
    // sorting nothing): the collection counts as changed, as it always has.
    void touch(CollectionList list, int selected);
    // Take back the last step or do it again; false when there is none.
    bool undo();
    bool redo();

    // An empty collection that belongs to no file.
    void startNew();
    // Reads the collection file at path into the empty document; onOpened runs once the
    // file is open, when it becomes the collection's file. A torn file keeps its whole
    // rows and throws FileError; one too large for the memory leaves the document new
    // and throws TooLargeError.
    void open(const std::string& path, const std::function<void()>& onOpened = {}, const FileProgress& progress = {});
    // Writes the collection to path, keeping the file it replaces as a backup,
    // and makes path its file. False when that backup was too large to keep.
    // Throws FileError; the collection is then unchanged and still unsaved.
    bool save(const std::string& path, const std::function<void()>& onCreated = {}, const FileProgress& progress = {});
    // Whether saving to path would replace the collection's own file although someone
    // else changed it since it was read or written here.
    bool fileChangedElsewhere(const std::string& path) const;
    // Throws FileError when path is the collection's own file: an export must not replace it.
    void refuseAsExportTarget(const std::string& path) const;
    // The other program that holds the file at path open, if one does.
    static std::optional<LockOwner> openedElsewhere(const std::string& path);

    // Journals that an ended run left, newest first.
    std::vector<LeftJournal> leftJournals() const;
    struct Restored {
        std::size_t applied = 0;
        std::size_t total = 0;
        std::optional<FileError> unreadableBase;
    };
    // Takes the changes of journal on top of file (its base, or where it was found
    // again); onBaseOpened runs when file becomes the collection's own file. The
    // collection is unsaved from then on, and the journal goes on.
    Restored restore(LeftJournal&& journal, const std::string& file, const std::function<void()>& onBaseOpened,
                     const FileProgress& progress = {});

    // The backups kept of the collection's file, newest first.
    std::vector<KeptBackup> backups() const;
    const BackupLimits& earlierBackupLimits() const;
    // Reads a backup without touching the document. Throws FileError.
    static CollectionContent readBackup(const std::string& path);
    // The backup becomes the collection, unsaved from the first moment, belonging to
    // no file.
    void takeBackup(CollectionContent content, const std::string& backupPath);

    // Whether journaled changes still wait to be brought onto the disk.
    bool journalUnsynced() const;
    void syncJournal();
    // Saved, or the changes given up: nothing is left to recover.
    void endJournal();

private:
    void takeFile(const std::string& path);
    // The days of the loan file beside the collection at collectionPath, for the lending
    // lines held now; none when it cannot be read.
    void takeLoansOf(const std::string& collectionPath);
    void writeLoanFile(const std::string& collectionPath);
    void stepDone(DocumentChange change, bool forward);
    void markUnsavedFromStart();
    // Unsaved, and every list shown anew.
    void showUnsavedWhole();
    bool showStepTaken(const EditStep* step, bool forward);
    void notify(const DocumentChange& change) const;
    void warn(const FileError& error) const;
    // Keeps the file a save of path replaces, with its loan file.
    AtomicFile::ReplaceHook backupKeeper(const std::string& path, std::optional<FileError>& failure, bool& tooLarge);

    TDatBas store_;
    CollectionLines lines_;
    CollectionEdits edits_{store_, lines_};
    bool modified_ = false;
    std::string file_;
    std::optional<FileStamp> stamp_;  // file_ as it was when the collection matched it
    std::unique_ptr<CollectionLock> lock_;
    RecoveryRecorder journal_;
    BackupStore backups_;
    std::vector<Listener> listeners_;
    StateFolderWarning warnStateFolder_;
    int droppedLoanDates_ = 0;
    std::function<LoanDay()> today_ = LocalToday;
};
