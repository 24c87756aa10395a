#pragma once

#include <sys/types.h>

#include <string>

// An ordinary file opened for reading. Its kind is told before it is opened, so a
// pipe never makes the program wait for a writer and a device is never acted on.
// Every failure throws FileError naming the file and the reason.
class ReadableFile {
public:
    explicit ReadableFile(std::string path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    const std::string& path() const { return path_; }
    std::size_t size() const { return size_; }
    // Reads up to count bytes; fewer only at the end of the file.
    std::size_t read(char* buffer, std::size_t count);

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

// Whether path names an ordinary file (after following links): a folder, a pipe or
// a device is no collection file. Tells without opening, so a pipe cannot block.
bool IsOrdinaryFile(const std::string& path);

// The bytes of the ordinary file at path.
std::string ReadWholeFile(const std::string& path);
