#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

// Writes a file so that the target is either replaced whole or left exactly as it
// was: the bytes go to a temporary file beside the target, which is flushed to disk
// and then renamed over the target by commit(). Destroying the object before
// commit() removes the temporary file. Every failure throws FileError naming the target.
//
// The file that is there is respected: a symbolic link is followed to its final
// target, which gets the new content while the links stay links; the replacement
// keeps the old file's mode, owner and group; a file the user may not write is
// refused. Only where a rename cannot do the job (several hard links to the file, or
// a writable file in a folder that is not) the file is overwritten in place. Then the
// old content comes back from the copy the hook kept when the write fails, with the
// file's length and times, so that the file is the one it was before; without a
// hook (exports, settings, which the program can write again) there is no copy, and
// a failure after the first byte leaves the file incomplete.
class AtomicFile {
public:
    // Runs once before an existing file is replaced, with its path and whether a
    // rename replaces it (then a hard link to it keeps the old content); written in
    // place, it runs before the first byte. Returns the path of a copy of the old
    // content that stays until the write is done, or an empty string when it kept
    // none. It must not throw: keeping the old file is never a reason to fail a save
    // that renames. Written in place, no copy means no write: the file stays as it is.
    using ReplaceHook = std::function<std::string(const std::string& replaced, bool renamed)>;

    explicit AtomicFile(std::string targetPath, ReplaceHook beforeReplacing = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes sure the file can take size bytes before the first one is written, so that
    // a full disk or quota shows while the old content is still whole. Call it before
    // write(); a file system that cannot reserve room goes on without.
    void reserve(off_t size);
    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    void commit();

private:
    void writeInPlace(int fd, const struct stat& old);
    std::string putOldContentBack() noexcept;
    void discard() noexcept;
    [[noreturn]] void fail(int errorNumber);

    std::string target_;       // as the caller named it, for messages
    std::string destination_;  // the file actually written: the end of the link chain
    std::string temp_;         // empty when writing in place
    int fd_ = -1;
    bool inPlace_ = false;
    bool replacing_ = false;  // a file is there
    ReplaceHook beforeReplacing_;
    off_t written_ = 0;
    // Written in place: the old content's copy, length and times, and whether the
    // file was changed since (reserved or written), so that a failure puts it back.
    std::string oldCopy_;
    off_t oldSize_ = 0;
    timespec oldTimes_[2] = {};
    bool touched_ = false;
};

// Replaces the file at path with bytes in one step.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Creates a new, empty file beside the file a save of target writes (the end of its
// link chain), named like that save's own temporary files and locked while the
// returned descriptor is open: should the run die before removing it, the next save
// of target removes it. Returns the descriptor and sets path, or returns -1 with
// errno set. A loop of links throws FileError.
int CreateTemporaryBeside(const std::string& target, std::string& path);
