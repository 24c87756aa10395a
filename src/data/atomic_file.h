#pragma once

#include <string>
#include <string_view>

// Writes a file so that the target is either replaced whole or left exactly as it
// was: the bytes go to a temporary file beside the target, which is flushed to disk
// and then renamed over the target by commit(). Destroying the object before
// commit() removes the temporary file. Every failure throws FileError naming the target.
class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    void commit();

    const std::string& targetPath() const { return target_; }

private:
    void discard() noexcept;
    [[noreturn]] void fail(int errorNumber);

    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

// Replaces the file at path with bytes in one step.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
