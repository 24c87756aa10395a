#include "collection_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

constexpr std::size_t kMaxLockSize = 4096;
constexpr std::size_t kMaxSystemLine = 4096;  // a process's stat line, the boot id

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "unbekannt";
    return name;
}

std::string UserName() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return std::to_string(::geteuid());
}

// The first line of a small file of the system, or an empty string.
std::string FirstLineOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text(kMaxSystemLine, '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text.substr(0, text.find('\n'));
}

std::optional<LockOwner> ParseLock(const std::string& text) {
    LockOwner owner;
    bool hasPid = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        char* end = nullptr;
        if (key == "user") owner.user = value;
        if (key == "host") owner.host = value;
        if (key == "pid") {
            owner.pid = std::strtol(value.c_str(), &end, 10);
            hasPid = end != value.c_str() && *end == '\0' && owner.pid > 0;
        }
        if (key == "since") owner.since = static_cast<std::time_t>(std::strtoll(value.c_str(), &end, 10));
        if (key == "boot") owner.boot = value;
        if (key == "started") owner.started = std::strtoull(value.c_str(), &end, 10);
    }
    if (!hasPid) return std::nullopt;
    return owner;
}

// The lock file's owner as written, or nothing when it is missing or unreadable.
std::optional<LockOwner> ReadLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text(kMaxLockSize, '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got <= 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    return ParseLock(text);
}

bool IsThisProcess(const LockOwner& owner) {
    return owner.host == HostName() && owner.pid == static_cast<long>(::getpid());
}

// A process on another host cannot be asked; its lock counts as live. On this host
// the process id must be in use by the very process that wrote the lock: same boot,
// same start. Where the lock or the system does not tell these, a process id in use
// is enough, so that a live lock is never taken for a stale one.
bool IsAlive(const LockOwner& owner) {
    if (owner.host != HostName()) return true;
    if (::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno != EPERM) return false;
    const std::string boot = BootId();
    if (!owner.boot.empty() && !boot.empty() && owner.boot != boot) return false;
    const unsigned long long started = ProcessStartTicks(owner.pid);
    return owner.started == 0 || started == 0 || owner.started == started;
}

bool WriteNewLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = LockText(CurrentLockOwner());
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!whole) ::unlink(lockPath.c_str());  // a full disk: better no lock than a torn one
    return whole;
}

}  // namespace

std::string LockFilePath(const std::string& collectionPath) {
    // Beside the file itself, so that every symbolic link to it finds the same lock.
    std::string path = collectionPath;
    if (char* real = ::realpath(collectionPath.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".tessarin-lock";
}

std::string LockText(const LockOwner& owner) {
    std::string text = "user=" + owner.user + "\nhost=" + owner.host + "\npid=" + std::to_string(owner.pid) +
                       "\nsince=" + std::to_string(static_cast<long long>(owner.since)) + "\n";
    if (!owner.boot.empty()) text += "boot=" + owner.boot + "\n";
    if (owner.started != 0) text += "started=" + std::to_string(owner.started) + "\n";
    return text;
}

LockOwner CurrentLockOwner() {
    const long pid = static_cast<long>(::getpid());
    return LockOwner{UserName(), HostName(), pid, std::time(nullptr), BootId(), ProcessStartTicks(pid)};
}

unsigned long long ProcessStartTicks(long pid) {
    // Field 22 of the process's stat line; the name in field 2 may hold blanks and
    // parentheses, so counting starts after its last ")".
    const std::string line = FirstLineOf("/proc/" + std::to_string(pid) + "/stat");
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

std::string BootId() { return FirstLineOf("/proc/sys/kernel/random/boot_id"); }

std::optional<LockOwner> OtherLockOwner(const std::string& collectionPath) {
    const auto owner = ReadLock(LockFilePath(collectionPath));
    if (!owner || IsThisProcess(*owner) || !IsAlive(*owner)) return std::nullopt;
    return owner;
}

CollectionLock::CollectionLock(std::string collectionPath) : lockPath_(LockFilePath(collectionPath)) {
    if (WriteNewLock(lockPath_)) {
        held_ = true;
        return;
    }
    const auto owner = ReadLock(lockPath_);
    if (owner && IsAlive(*owner) && !IsThisProcess(*owner)) return;  // another program's: leave it
    ::unlink(lockPath_.c_str());                                     // stale or damaged
    held_ = WriteNewLock(lockPath_);
}

CollectionLock::~CollectionLock() {
    if (!held_) return;
    const auto owner = ReadLock(lockPath_);
    if (owner && IsThisProcess(*owner)) ::unlink(lockPath_.c_str());
}
