/*
 * Opens regular files only, reads them, and reports failures through the file_error helpers with
 * the path. The constructor checks the kind by name, opens, then checks again on the descriptor,
 * which is what later reads use; ReadWholeFile builds on that and on read(), which hides short
 * reads and interrupted calls.
 */
#include "readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_error.h"

ReadableFile::ReadableFile(std::string path) : path_(std::move(path)) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ThrowFileError(FileAction::Open, path_, NotAFileReason(st.st_mode));
    }
    // O_NONBLOCK keeps the open from waiting for a writer if the name has become a pipe since the
    // stat.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) ThrowFileErrno(FileAction::Open, path_, errno);
    // The name may have been given to another kind of file since the look above.
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        ThrowFileErrno(FileAction::Read, path_, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        ThrowFileError(FileAction::Read, path_, NotAFileReason(st.st_mode));
    }
    size_ = static_cast<std::size_t>(st.st_size);
}

ReadableFile::~ReadableFile() { ::close(fd_); }

std::size_t ReadableFile::read(char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd_, buffer + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowFileErrno(FileAction::Read, path_, errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool IsOrdinaryFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadWholeFile(const std::string& path) {
    ReadableFile file(path);
    std::string bytes;
    // The size only guides the reservation: the loop reads until read() returns 0, so a file that
    // changed length since the opening is still taken to its end.
    bytes.reserve(file.size());
    char buffer[1 << 16];
    while (const std::size_t got = file.read(buffer, sizeof buffer)) bytes.append(buffer, got);
    return bytes;
}
