#include "atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "file_error.h"

namespace {

// When this program started: temporary files older than that were left by an
// earlier run, which cannot be writing them any more.
const std::chrono::system_clock::time_point kProgramStart = std::chrono::system_clock::now();

// Length of the random tail mkostemp fills in.
constexpr std::size_t kRandomTail = 6;
constexpr std::size_t kMaxLinks = 40;  // as the kernel allows in one path

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The end of the chain of symbolic links starting at path, or path itself when it
// is no link. A missing end is fine: it is the file to create.
std::string FinalLinkTarget(const std::string& path) {
    std::string current = path;
    for (std::size_t hops = 0;; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length < 0) return current;  // no link; any other fault shows when the file is written
        if (hops == kMaxLinks) ThrowFileErrno(FileAction::Create, path, ELOOP);
        if (static_cast<std::size_t>(length) == sizeof buffer) ThrowFileErrno(FileAction::Create, path, ENAMETOOLONG);
        const std::string link(buffer, static_cast<std::size_t>(length));
        current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
    }
}

std::uint32_t NameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Temporary files of one target start with this: ".<name>.tessarin-<hash>." and the
// random tail follow. The name is cut so that the whole fits the folder's name
// limit; the hash of the full name keeps targets with a common beginning apart.
std::string TemporaryPrefix(const std::string& destination) {
    const std::string dir = DirectoryOf(destination);
    const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::size_t nameMax = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    const std::string base = BaseNameOf(destination);
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", NameHash(base));
    const std::string tail = std::string(".tessarin-") + hash + ".";
    const std::size_t overhead = 1 + tail.size() + kRandomTail;
    std::size_t keep = std::min(base.size(), nameMax > overhead ? nameMax - overhead : 0);
    // Do not split a UTF-8 character, so the name stays readable in a file manager.
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    return dir + "/." + base.substr(0, keep) + tail;
}

std::chrono::system_clock::time_point ModificationTime(const struct stat& st) {
    const auto sinceEpoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

// Removes temporary files of the same target that an earlier run left behind when
// it was killed while saving. A file still locked is being written right now.
void RemoveStaleTemporaries(const std::string& prefixPath) {
    const std::string dir = DirectoryOf(prefixPath);
    const std::string prefix = BaseNameOf(prefixPath);
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() != prefix.size() + kRandomTail) continue;
        const int fd = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ModificationTime(st) < kProgramStart &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale) ::unlinkat(::dirfd(folder), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// Gives a new file the owner, group and mode of the file it replaces; the owner
// only where the process may set it. A new file gets the mode any new file gets.
int TakeOverOwnerAndMode(int fd, const std::optional<struct stat>& replaced) {
    if (!replaced) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask);
    }
    if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    }
    return ::fchmod(fd, replaced->st_mode & 07777);
}

// Writes the first count bytes of the file at source over those of fd. Returns 0 or
// the errno of what failed.
int CopyBytes(const std::string& source, int fd, off_t count) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    constexpr std::size_t kBlock = 1 << 20;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlock]);
    int error = buffer ? 0 : ENOMEM;
    for (off_t done = 0; error == 0 && done < count;) {
        const ssize_t got = ::pread(in, buffer.get(), std::min<off_t>(count - done, kBlock), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;  // the copy is shorter than what it stands for
            break;
        }
        for (ssize_t put = 0; error == 0 && put < got;) {
            const ssize_t n = ::pwrite(fd, buffer.get() + put, static_cast<std::size_t>(got - put), done + put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) error = n < 0 ? errno : ENOSPC;
            if (n > 0) put += n;
        }
        done += got;
    }
    ::close(in);
    return error;
}

// Makes the rename itself durable; a failure here loses nothing, so it is ignored.
void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(std::string targetPath, ReplaceHook beforeReplacing)
    : target_(std::move(targetPath)),
      destination_(FinalLinkTarget(target_)),
      beforeReplacing_(std::move(beforeReplacing)) {
    std::optional<struct stat> existing;
    int writable = -1;  // the existing file opened for writing, or -1
    int refusal = 0;    // why it could not be
    if (struct stat st{}; ::stat(destination_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) ThrowFileError(FileAction::Create, target_, NotAFileReason(st.st_mode));
        existing = st;
        replacing_ = true;
        writable = ::open(destination_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (writable < 0) refusal = errno;
        // A rename would split the hard links: only the name written would see the save.
        if (writable >= 0 && st.st_nlink > 1) {
            writeInPlace(writable, st);
            return;
        }
    }
    fd_ = CreateTemporaryBeside(destination_, temp_);
    if (fd_ < 0) {
        const int error = errno;
        // The folder refuses new files, but the file itself may be written.
        if (writable >= 0 && (error == EACCES || error == EPERM)) {
            writeInPlace(writable, *existing);
            return;
        }
        if (writable >= 0) ::close(writable);
        ThrowFileErrno(FileAction::Create, target_, error);
    }
    if (writable >= 0) ::close(writable);
    // A file the user may not write is not replaced behind the protection's back.
    if (existing && writable < 0) fail(refusal);
    if (TakeOverOwnerAndMode(fd_, existing) != 0) fail(errno);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::writeInPlace(int fd, const struct stat& old) {
    fd_ = fd;
    inPlace_ = true;
    oldSize_ = old.st_size;
    oldTimes_[0] = old.st_atim;
    oldTimes_[1] = old.st_mtim;
    if (!beforeReplacing_) return;
    oldCopy_ = beforeReplacing_(destination_, false);
    if (oldCopy_.empty()) {
        discard();
        ThrowFileError(FileAction::Write, target_,
                       "Sie muss an Ort und Stelle überschrieben werden (mehrere harte Verknüpfungen oder ein "
                       "Ordner ohne Schreibrecht), und von ihrem bisherigen Inhalt ließ sich vorher keine Kopie "
                       "aufbewahren; sie bleibt unverändert");
    }
}

void AtomicFile::reserve(off_t size) {
    if (size <= 0) return;
    touched_ = inPlace_;  // a longer file has a new length and time
    if (::fallocate(fd_, 0, 0, size) != 0 && errno != EOPNOTSUPP) fail(errno);
}

void AtomicFile::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (written == 0) fail(ENOSPC);
        touched_ = inPlace_;
        bytes += written;
        size -= static_cast<std::size_t>(written);
        written_ += written;
    }
}

void AtomicFile::commit() {
    // Cut off what is left of an old content written over, or of room reserved.
    if (::ftruncate(fd_, written_) != 0) fail(errno);
    if (::fsync(fd_) != 0) fail(errno);
    touched_ = false;  // the new content is whole
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (inPlace_) return;
    if (replacing_ && beforeReplacing_) beforeReplacing_(destination_, true);
    if (::rename(temp_.c_str(), destination_.c_str()) != 0) fail(errno);
    const std::string prefix = temp_.substr(0, temp_.size() - kRandomTail);
    temp_.clear();
    SyncDirectory(DirectoryOf(destination_));
    RemoveStaleTemporaries(prefix);
}

// Puts the old content of a file written in place back: the bytes written over from
// the kept copy, then its length and times, so that it is again the file the
// program read and no one takes it for another program's change. Returns what the
// person is told about it.
std::string AtomicFile::putOldContentBack() noexcept {
    if (!touched_) return {};
    touched_ = false;
    const off_t overwritten = std::min(written_, oldSize_);
    if (overwritten > 0 && oldCopy_.empty()) {
        return "; sie ist nur zum Teil überschrieben, ihr bisheriger Inhalt ist verloren";
    }
    int error = 0;
    if (overwritten > 0) error = CopyBytes(oldCopy_, fd_, overwritten);
    if (error == 0 && ::ftruncate(fd_, oldSize_) != 0) error = errno;
    if (error == 0 && ::futimens(fd_, oldTimes_) != 0) error = errno;
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    if (error != 0) {
        std::string told = "; ihr bisheriger Inhalt ließ sich nicht zurückholen (" + GermanErrorReason(error) + ")";
        return oldCopy_.empty() ? told : told + ", er liegt in \"" + oldCopy_ + "\"";
    }
    // Room reserved and given back changed no byte: nothing to tell.
    return overwritten > 0 ? "; ihr bisheriger Inhalt ist unverändert wiederhergestellt" : "";
}

void AtomicFile::discard() noexcept {
    putOldContentBack();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

void AtomicFile::fail(int errorNumber) {
    const std::string reason = GermanErrorReason(errorNumber) + putOldContentBack();
    discard();
    ThrowFileError(FileAction::Write, target_, reason);
}

int CreateTemporaryBeside(const std::string& target, std::string& path) {
    std::string pattern = TemporaryPrefix(FinalLinkTarget(target)) + std::string(kRandomTail, 'X');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX);  // tells a cleaning run that the file is in use
    path = std::move(pattern);
    return fd;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}
