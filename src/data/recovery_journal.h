#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.h"

class EditStep;

// The user's state folder of this program: $XDG_STATE_HOME/tessarin, by default
// ~/.local/state/tessarin. Recovery journals and kept versions live below it, never
// beside a collection.
std::string StateFolder();
std::string RecoveryFolder(const std::string& stateFolder);

// What a journal's changes go on top of.
struct JournalBase {
    std::string file;                // read first, absolute with links resolved; empty: an empty collection
    bool ownFile = false;            // the collection belongs to file (title, Save); false for a version opened unsaved
    std::optional<FileStamp> stamp;  // file as it was when the collection matched it
};

// A journal left by a program that has ended (crashed, killed, power cut): held
// locked by this process while it lives, so no other start takes it too.
class LeftJournal {
public:
    LeftJournal() = default;
    LeftJournal(LeftJournal&& other) noexcept;
    LeftJournal& operator=(LeftJournal&& other) noexcept;
    ~LeftJournal();

    std::string path;
    bool readable = true;  // false: not even the base could be read, nothing can be restored
    JournalBase base;
    std::time_t lastChange = 0;
    std::vector<std::string> changes;  // every whole change, in order
    bool torn = false;                 // bytes after the last whole change were cut off
    // Too large for the memory the process may use: nothing of it was read, and it
    // stays for a start that has the memory.
    bool tooLarge = false;
    std::uint64_t wholeBytes = 0;  // where the journal goes on: after the last whole change

    // Removes the journal: its changes are given up.
    void discard();
    int releaseDescriptor();

private:
    friend std::vector<LeftJournal> FindLeftJournals(const std::string& folder);
    int fd_ = -1;
};

// The journals in folder whose programs have ended, newest first. Journals that
// carry nothing to restore (no whole change on a collection's own file) are removed;
// one whose base cannot be read is kept, not readable, for the user to decide on.
// A folder that cannot be read has none.
std::vector<LeftJournal> FindLeftJournals(const std::string& folder);

// A journal this process writes: a header naming the base, then one record per
// change, each framed by its length and a CRC-32, so that a journal cut off at any
// byte still gives every whole change. The file is locked while it is written.
class JournalWriter {
public:
    // Creates a new journal in folder, making the folder if needed. Throws FileError.
    JournalWriter(const std::string& folder, const JournalBase& base);
    // Goes on with a left journal after its last whole change.
    explicit JournalWriter(LeftJournal&& left);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Appends one change; a failed write is cut off again. Throws FileError.
    void append(std::string_view change);
    // Brings what was appended onto the disk. Throws FileError.
    void sync();
    // Removes the journal file.
    void remove() noexcept;
    const std::string& path() const { return path_; }

private:
    void writeFrame(std::string_view payload);

    std::string path_;
    int fd_ = -1;
    std::uint64_t end_ = 0;  // end of the last whole record
};

// Keeps the journal of one collection while it has unsaved changes: begun with the
// first change on top of its base, removed when the collection matches a file again.
class RecoveryRecorder {
public:
    explicit RecoveryRecorder(std::string folder) : folder_(std::move(folder)) {}

    // The collection now matches base (opened, saved, emptied): earlier changes
    // need no keeping any more. The base's file is kept by its absolute, resolved
    // path, so that a start from another folder finds it.
    void restart(JournalBase base);
    // Writes down a change; the first one begins the journal. On a failure throws
    // FileError; the journal then keeps the changes before and takes no more until
    // the next restart, since a gap would restore a wrong collection.
    void record(const EditStep& step, bool forward);
    // Begins the journal now, for a collection that is unsaved from the start.
    void begin();
    // Goes on with a journal restored at start-up.
    void adopt(LeftJournal&& left);
    // The collection matches its base again (all changes undone): no journal needed.
    void matchesBase();
    // Whether appended changes still wait for sync().
    bool unsynced() const { return unsynced_; }
    void sync();
    // Removes the journal: the changes are saved or given up.
    void end();
    bool active() const { return writer_ != nullptr; }
    const std::string& folder() const { return folder_; }

private:
    void write(std::string_view change);

    std::string folder_;
    JournalBase base_;
    std::unique_ptr<JournalWriter> writer_;
    bool stopped_ = false;
    bool unsynced_ = false;
};
