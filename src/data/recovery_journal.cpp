/*
 * Keeps the edits of a collection in an append-only file, so that they can be taken up again if
 * the program ends without removing it. A journal is the magic followed by frames: the first holds
 * the encoded JournalBase, the later ones a change each. RecoveryRecorder creates a JournalWriter
 * at the first recorded step and removes the file once the edits match the base. FindLeftJournals
 * reads journals whose lock is free, and adopt() hands one to a new writer that goes on after its
 * last whole frame. The flock lives with the descriptor and marks a journal as in use.
 */
#include "recovery_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "edit_history.h"
#include "file_error.h"
#include "memory_limit.h"

namespace {

constexpr std::string_view kMagic = "TSLJRNL1";
constexpr std::uint8_t kFormat = 2;  // 2: changes carry the records they act on
constexpr std::string_view kSuffix = ".journal";
constexpr std::size_t kFrameHead = 8;  // length and CRC-32

// The common CRC-32 as zlib computes it, with the bits reflected; the text "123456789" gives
// 0xCBF43926. The table is built once, on the first call.
std::uint32_t Crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Least significant byte first, whatever the machine's own order: 258 becomes the bytes 2, 1, 0,
// 0.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Undoes PutU32 and PutU64 by starting at the highest byte. The caller must have checked that at +
// size lies within bytes.
std::uint64_t GetLe(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The layout DecodeBase relies on: format at 0, the two flags at 1 and 2, the path's length at 3,
// the path from 7, then five numbers of 8 bytes. These are written even without a stamp, so the
// tail has a fixed size. A change here needs a new kFormat.
std::string EncodeBase(const JournalBase& base) {
    std::string out;
    out.push_back(static_cast<char>(kFormat));
    out.push_back(base.ownFile ? 1 : 0);
    out.push_back(base.stamp ? 1 : 0);
    PutU32(out, static_cast<std::uint32_t>(base.file.size()));
    out += base.file;
    const FileStamp stamp = base.stamp.value_or(FileStamp{});
    PutU64(out, static_cast<std::uint64_t>(stamp.device));
    PutU64(out, static_cast<std::uint64_t>(stamp.inode));
    PutU64(out, static_cast<std::uint64_t>(stamp.size));
    PutU64(out, static_cast<std::uint64_t>(stamp.modified.tv_sec));
    PutU64(out, static_cast<std::uint64_t>(stamp.modified.tv_nsec));
    return out;
}

std::optional<JournalBase> DecodeBase(std::string_view bytes) {
    if (bytes.size() < 7 || static_cast<std::uint8_t>(bytes[0]) != kFormat) return std::nullopt;
    const auto length = GetLe(bytes, 3, 4);
    // 7 bytes stand before the path and 5 * 8 after it, so a path of 20 bytes needs exactly 67.
    // The reads below depend on this check.
    if (bytes.size() != 7 + length + 40) return std::nullopt;
    JournalBase base;
    base.ownFile = bytes[1] != 0;
    base.file = std::string(bytes.substr(7, length));
    if (bytes[2] != 0) {
        std::size_t at = 7 + length;
        FileStamp stamp;
        stamp.device = static_cast<dev_t>(GetLe(bytes, at, 8));
        stamp.inode = static_cast<ino_t>(GetLe(bytes, at + 8, 8));
        stamp.size = static_cast<off_t>(GetLe(bytes, at + 16, 8));
        stamp.modified.tv_sec = static_cast<time_t>(GetLe(bytes, at + 24, 8));
        stamp.modified.tv_nsec = static_cast<long>(GetLe(bytes, at + 32, 8));
        base.stamp = stamp;
    }
    return base;
}

// The frames of a journal's bytes after the magic: every whole one whose checksum
// fits; the first that does not ends the journal.
struct Frames {
    std::vector<std::string_view> payloads;
    // Offset in the file, magic included, just past the last whole frame; a writer that adopts the
    // journal cuts the file here.
    std::size_t wholeEnd = 0;
};

Frames ReadFrames(std::string_view bytes) {
    Frames frames;
    // The caller has checked the magic, so bytes is at least this long and the subtraction below
    // cannot wrap. With the 8-byte magic and a first payload of 67 bytes, the next frame starts at
    // 8 + 8 + 67 = 83.
    std::size_t at = kMagic.size();
    frames.wholeEnd = at;
    while (bytes.size() - at >= kFrameHead) {
        const auto length = GetLe(bytes, at, 4);
        const auto crc = static_cast<std::uint32_t>(GetLe(bytes, at + 4, 4));
        // Every change holds at least its kind; a zero length is a tail of zero bytes
        // (a power cut may leave one), whose empty checksum would otherwise pass.
        if (length == 0 || length > bytes.size() - at - kFrameHead) break;
        const std::string_view payload = bytes.substr(at + kFrameHead, length);
        if (Crc32(payload) != crc) break;
        frames.payloads.push_back(payload);
        at += kFrameHead + length;
        frames.wholeEnd = at;
    }
    return frames;
}

// Reads with pread, which leaves the descriptor's offset alone; a file that ends before the size
// fstat told gives a shorter out.
bool ReadWhole(int fd, std::string& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

// Makes every missing folder on the way, for "/a/b" first "/a" and then "/a/b", and returns 0 or
// an errno value. EEXIST is also what mkdir says of a plain file, hence the stat at the end.
int MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The process id separates programs started in the same second, the counter the journals of one
// process: two begun within a second end in -0 and -1.
std::string NewJournalName() {
    static std::atomic<unsigned> counter{0};
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(stamp) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool WriteAll(int fd, const char* bytes, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno; it counts as a full disk, and the loop
            // cannot spin on it.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules ask; HOME comes next,
    // then the user database.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tessarin";
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* user = ::getpwuid(::getuid())) homeFolder = user->pw_dir;
    }
    return homeFolder + "/.local/state/tessarin";
}

std::string RecoveryFolder(const std::string& stateFolder) { return stateFolder + "/recovery"; }

LeftJournal::LeftJournal(LeftJournal&& other) noexcept { *this = std::move(other); }

LeftJournal& LeftJournal::operator=(LeftJournal&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    path = std::move(other.path);
    readable = other.readable;
    base = std::move(other.base);
    lastChange = other.lastChange;
    changes = std::move(other.changes);
    torn = other.torn;
    tooLarge = other.tooLarge;
    wholeBytes = other.wholeBytes;
    // The source is left with -1, so just one object closes the descriptor and thereby gives up
    // the lock.
    fd_ = std::exchange(other.fd_, -1);
    return *this;
}

LeftJournal::~LeftJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void LeftJournal::discard() {
    // The name goes while the lock is still held, so no other start can take up the journal in
    // between.
    if (!path.empty()) ::unlink(path.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// The caller takes over the descriptor together with its lock and must close it.
int LeftJournal::releaseDescriptor() { return std::exchange(fd_, -1); }

// Each returned journal keeps its descriptor open and locked, so a second program started
// meanwhile passes over it.
std::vector<LeftJournal> FindLeftJournals(const std::string& folder) {
    std::vector<LeftJournal> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(".") || !name.ends_with(kSuffix)) continue;
        const std::string path = folder + "/" + std::string(name);
        // Opened for writing too, because a JournalWriter may go on with this very descriptor.
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a pipe of this name from
        // holding up the start.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A lock that can be had means the program that wrote the journal has ended.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        LeftJournal journal;
        journal.path = path;
        // From here on journal owns fd: a continue that does not move it into found closes the
        // descriptor and frees the lock.
        journal.fd_ = fd;
        std::string bytes;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        journal.lastChange = st.st_mtim.tv_sec;
        // Its bytes and the changes copied from them must fit, or the kernel would
        // kill the program at every start.
        if (!FitsInMemory(2 * static_cast<std::size_t>(st.st_size))) {
            journal.tooLarge = true;
            found.push_back(std::move(journal));
            continue;
        }
        if (!ReadWhole(fd, bytes)) continue;
        const Frames frames = bytes.starts_with(kMagic) ? ReadFrames(bytes) : Frames{};
        const auto base = frames.payloads.empty() ? std::nullopt : DecodeBase(frames.payloads.front());
        // A wrong magic, a broken first frame or another format ends here; the journal is still
        // listed, marked unreadable, and its file stays.
        if (!base) {
            journal.readable = false;
            found.push_back(std::move(journal));
            continue;
        }
        journal.base = *base;
        // Frame 0 is the base. The payloads are views into bytes, which lasts only for this pass,
        // so each change is copied.
        for (std::size_t i = 1; i < frames.payloads.size(); ++i) journal.changes.emplace_back(frames.payloads[i]);
        journal.torn = frames.wholeEnd != bytes.size();
        journal.wholeBytes = frames.wholeEnd;
        // A collection's own file without changes is what that file holds already.
        const bool restoresSomething = !journal.changes.empty() || (!base->ownFile && !base->file.empty());
        // An unnamed collection without changes goes as well, while a base naming a file that is
        // not the collection's own is kept even without changes.
        if (!restoresSomething) {
            journal.discard();
            continue;
        }
        found.push_back(std::move(journal));
    }
    ::closedir(dir);
    // Newest first; the path gives journals of the same second a fixed order.
    std::sort(found.begin(), found.end(), [](const LeftJournal& a, const LeftJournal& b) {
        return a.lastChange != b.lastChange ? a.lastChange > b.lastChange : a.path > b.path;
    });
    return found;
}

JournalWriter::JournalWriter(const std::string& folder, const JournalBase& base) {
    if (const int error = MakeFolders(folder); error != 0) ThrowFileErrno(FileAction::Create, folder, error);
    const std::string name = NewJournalName();
    // Written under a hidden name first, so that no other start takes a journal
    // whose header is not there yet.
    const std::string hidden = folder + "/." + name + std::string(kSuffix);
    path_ = folder + "/" + name + std::string(kSuffix);
    fd_ = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) ThrowFileErrno(FileAction::Create, path_, errno);
    ::flock(fd_, LOCK_EX);
    int error = 0;
    if (!WriteAll(fd_, kMagic.data(), kMagic.size(), error)) {
        ::close(fd_);
        ::unlink(hidden.c_str());
        ThrowFileErrno(FileAction::Write, path_, error);
    }
    // writeFrame cuts back to end_ when it fails, so end_ must stand past the magic before the
    // first frame.
    end_ = kMagic.size();
    try {
        writeFrame(EncodeBase(base));
    } catch (const FileError&) {
        ::close(fd_);
        ::unlink(hidden.c_str());
        throw;
    }
    // The lock belongs to the open file and not to its name, so it outlasts the renaming.
    if (::rename(hidden.c_str(), path_.c_str()) != 0) {
        error = errno;
        ::close(fd_);
        ::unlink(hidden.c_str());
        ThrowFileErrno(FileAction::Create, path_, error);
    }
}

// Goes on with a journal found at the start. The descriptor is handed over without being closed,
// so the lock is never free in between. The seek is needed because ReadWhole left the offset
// untouched.
JournalWriter::JournalWriter(LeftJournal&& left) : path_(left.path), end_(left.wholeBytes) {
    fd_ = left.releaseDescriptor();
    // A torn tail goes, so that the next change follows the last whole one.
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(end_)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(end_), SEEK_SET) < 0) {
        const int error = fd_ < 0 ? EBADF : errno;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ThrowFileErrno(FileAction::Write, path_, error);
    }
}

JournalWriter::~JournalWriter() {
    if (fd_ >= 0) ::close(fd_);
}

// Appends length, checksum and payload, in one system call where possible; 5 bytes of payload make
// a frame of 13. Either the whole frame is added and end_ moves past it, or FileError is thrown
// and end_ stays. The payload must not be empty, since ReadFrames takes a zero length for the
// journal's end.
void JournalWriter::writeFrame(std::string_view payload) {
    std::string head;
    PutU32(head, static_cast<std::uint32_t>(payload.size()));
    PutU32(head, Crc32(payload));
    iovec parts[2] = {{head.data(), head.size()}, {const_cast<char*>(payload.data()), payload.size()}};
    std::size_t total = head.size() + payload.size();
    ssize_t n = ::writev(fd_, parts, 2);
    while (n < 0 && errno == EINTR) n = ::writev(fd_, parts, 2);
    int error = 0;
    // If 50 of 108 bytes got out, WriteAll below sends the other 58, starting at frame byte 50.
    bool whole = n >= 0 && static_cast<std::size_t>(n) == total;
    if (!whole && n >= 0) {
        // A short write: the rest goes after it.
        std::string frame = head + std::string(payload);
        whole = WriteAll(fd_, frame.data() + n, total - static_cast<std::size_t>(n), error);
    } else if (!whole) {
        error = errno;
    }
    if (!whole) {
        // What got out of the frame goes again, so that later changes follow a whole one.
        if (::ftruncate(fd_, static_cast<off_t>(end_)) == 0) ::lseek(fd_, static_cast<off_t>(end_), SEEK_SET);
        ThrowFileErrno(FileAction::Write, path_, error);
    }
    end_ += total;
}

void JournalWriter::append(std::string_view change) { writeFrame(change); }

// Appended bytes survive the end of the program, as the kernel has them; only after this do they
// also outlast a power cut.
void JournalWriter::sync() {
    if (::fdatasync(fd_) != 0) ThrowFileErrno(FileAction::Write, path_, errno);
}

void JournalWriter::remove() noexcept {
    ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Drops the journal of the former base and its changes. No file is made yet: that waits for the
// first step or a call of begin().
void RecoveryRecorder::restart(JournalBase base) {
    end();
    base_ = std::move(base);
    if (!base_.file.empty()) base_.file = AbsoluteResolvedPath(base_.file);
    stopped_ = false;
}

// Without effect while a journal is open. After a failure stopped_ silences the recorder, so the
// error is thrown once and not at each further edit; restart(), adopt() and matchesBase() clear
// it.
void RecoveryRecorder::begin() {
    if (writer_ || stopped_) return;
    try {
        writer_ = std::make_unique<JournalWriter>(folder_, base_);
        unsynced_ = true;
    } catch (const FileError&) {
        stopped_ = true;
        throw;
    }
}

// A step taken back is appended as its backward change; nothing is cut from the journal, so doing
// and undoing one step leaves two frames.
void RecoveryRecorder::record(const EditStep& step, bool forward) {
    if (stopped_) return;
    begin();
    if (forward) {
        write(step.forward());
    } else {
        write(step.backward());
    }
}

void RecoveryRecorder::write(std::string_view change) {
    try {
        writer_->append(change);
        unsynced_ = true;
    } catch (const FileError&) {
        // Later changes build on this one, so a journal that lacks it must not be continued.
        stopped_ = true;
        throw;
    }
}

// The recorder's own journal is removed first; the adopted one keeps its file, and new changes
// follow those it already holds.
void RecoveryRecorder::adopt(LeftJournal&& left) {
    end();
    base_ = left.base;
    stopped_ = false;
    try {
        writer_ = std::make_unique<JournalWriter>(std::move(left));
    } catch (const FileError&) {
        stopped_ = true;
        throw;
    }
}

// For the moment when the edits equal the base again. base_ stays, so the next recorded step
// begins a new journal on it.
void RecoveryRecorder::matchesBase() {
    end();
    stopped_ = false;  // a journal begun from here on has no gap
}

void RecoveryRecorder::sync() {
    if (!writer_ || !unsynced_) return;
    // Cleared before the call, so a failing sync throws once and is tried again only after another
    // change.
    unsynced_ = false;
    writer_->sync();
}

// Deletes the journal's file, not just the writer; base_ and stopped_ are left to the callers.
void RecoveryRecorder::end() {
    if (writer_) writer_->remove();
    writer_.reset();
    unsynced_ = false;
}
