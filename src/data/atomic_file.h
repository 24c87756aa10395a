#pragma once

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
// a writable file in a folder that is not) the file is overwritten in place, which
// no longer guarantees the old content after a failure.
class AtomicFile {
public:
    // Runs once before an existing file is replaced, with its path and whether a
    // rename replaces it (then a hard link to it keeps the old content); written in
    // place, it runs before the first byte. It must not throw: keeping the old file
    // is never a reason to fail the save.
    using ReplaceHook = std::function<void(const std::string& replaced, bool renamed)>;

    explicit AtomicFile(std::string targetPath, ReplaceHook beforeReplacing = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    void commit();

private:
    void writeInPlace(int fd);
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
};

// Replaces the file at path with bytes in one step.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Creates a new, empty file beside the file a save of target writes (the end of its
// link chain), named like that save's own temporary files and locked while the
// returned descriptor is open: should the run die before removing it, the next save
// of target removes it. Returns the descriptor and sets path, or returns -1 with
// errno set. A loop of links throws FileError.
int CreateTemporaryBeside(const std::string& target, std::string& path);
