#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

// A failed file operation. what() is a German sentence that names the file and the
// reason, ready to be shown to the user as it stands.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& message, std::string path, std::string reason)
        : std::runtime_error(message), path_(std::move(path)), reason_(std::move(reason)) {}

    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// A file whose content cannot fit into the memory this process may use, refused
// before any of it is held.
class TooLargeError : public FileError {
public:
    using FileError::FileError;
};

// German text for an errno value ("Zugriff verweigert", ...).
std::string GermanErrorReason(int errorNumber);

// German text for a file of a kind other than an ordinary file (st_mode of stat):
// a folder, a device, a pipe.
std::string NotAFileReason(mode_t mode);

// The actions a message can name; each has its own German sentence.
enum class FileAction { Open, Read, Create, Write, Import };

// "Die Datei "<path>" kann nicht <action>: <reason>"
[[noreturn]] void ThrowFileError(FileAction action, const std::string& path, const std::string& reason);
[[noreturn]] void ThrowFileErrno(FileAction action, const std::string& path, int errorNumber);
