/*
 * Gives tests real folders, files, a small mounted file system and child processes with tight
 * limits. RunInChild carries the limit tests: it makes a memory cgroup if asked, forks, lets the
 * child restrict itself and run the body, and brings message and exit code back. FileErrorInChild
 * builds on it for actions that may throw a FileError, and RealMemoryLimits supplies the memory
 * limits to try. The limits are set in the child alone, so the test process keeps its own.
 */
#include "support/test_files.h"

#include "data/file_error.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessarin-test-XXXXXX").string();
    // mkdtemp writes the final name over the six X's in place, so the path may be taken from
    // pattern only afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::permissions(path_, fs::perms::all);  // unprivileged children may use it too
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights away, which would keep remove_all from emptying a folder. The
    // iterator enters a subfolder only on its next step, after the owner's rights to it have been
    // restored here.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// Direct entries only, sorted because a directory has no fixed order. Files b and a give "a\nb\n";
// an empty folder gives "".
std::string TempDir::listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

SmallFileSystem::SmallFileSystem(std::string folder, const std::string& size) : folder_(std::move(folder)) {
    std::filesystem::create_directory(folder_);
    // Mounting needs privileges the test run may lack, so the outcome is remembered and the
    // destructor unmounts only what was mounted.
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH takes the mount away even while a file on it is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ShellArgument(const std::string& path) {
    std::string quoted;
    quoted.reserve(path.size() + 2);
    quoted.append(1, '\'').append(path).append(1, '\'');
    return quoted;
}

// The arguments go into the command as they stand, so several can be passed and quoting them is up
// to the caller. Each call overwrites script.py in the folder.
void RunPython(const TempDir& dir, const std::string& script, const std::string& arguments) {
    WriteBytes(dir.file("script.py"), script);
    const std::string command = "/usr/bin/python3 '" + dir.file("script.py") + "' " + arguments;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

namespace {

// The first number in statm is the whole address space in pages, the quantity RLIMIT_AS restricts.
// 1000 pages of 4096 bytes give 4096000.
long long UsedAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// A memory cgroup made for one child below the cgroup the tests run in: of the unified
// kind (memory.max) or the older one (memory.limit_in_bytes). Removed when done.
class MemoryCgroup {
public:
    // Lines look like "0::/user.slice" for the unified kind, with no controllers named, or
    // "5:memory:/x" for the older one. The loop ends at the first line where a group could be
    // made; if none works, folder_ stays empty and made() is false.
    explicit MemoryCgroup(long long bytes) {
        static int made = 0;
        std::ifstream in("/proc/self/cgroup");
        for (std::string line; folder_.empty() && std::getline(in, line);) {
            const auto first = line.find(':');
            const auto second = line.find(':', first + 1);
            if (first == std::string::npos || second == std::string::npos) continue;
            const std::string controllers = line.substr(first + 1, second - first - 1);
            const std::string own = line.substr(second + 1);
            // Process id and counter keep the names of parallel runs and of several groups in one
            // run apart.
            const std::string name = "/tessarin-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
            if (controllers.empty()) {
                tryMake("/sys/fs/cgroup" + own + name, "memory.max", "memory.swap.max", bytes);
            } else if (controllers == "memory") {
                tryMake("/sys/fs/cgroup/memory" + own + name, "memory.limit_in_bytes", "memory.swappiness", bytes);
            }
        }
    }
    // rmdir fails while a process is still in the group, so it is tried up to 50 times, 20 ms
    // apart: about one second.
    ~MemoryCgroup() {
        // The kernel may take a moment to let go of a child that has just ended.
        for (int attempt = 0; !folder_.empty() && attempt < 50 && ::rmdir(folder_.c_str()) != 0; ++attempt)
            ::usleep(20'000);
    }
    MemoryCgroup(const MemoryCgroup&) = delete;
    MemoryCgroup& operator=(const MemoryCgroup&) = delete;

    bool made() const { return !folder_.empty(); }
    // Moves the calling process into it.
    bool join() const { return WriteSetting(folder_ + "/cgroup.procs", std::to_string(::getpid())); }

private:
    static bool WriteSetting(const std::string& path, const std::string& value) {
        std::ofstream out(path);
        out << value;
        // The stream buffers the value, so a refusal by the kernel shows only once it is flushed.
        return static_cast<bool>(out.flush());
    }

    // Swap would let the child grow past the limit instead of meeting it.
    void tryMake(const std::string& folder, const std::string& limitFile, const std::string& swapFile,
                 long long bytes) {
        if (::mkdir(folder.c_str(), 0755) != 0) return;
        // Only the kernel makes the limit file: a folder without one is no cgroup.
        if (!fs::exists(folder + "/" + limitFile) || !WriteSetting(folder + "/" + limitFile, std::to_string(bytes))) {
            ::rmdir(folder.c_str());
            return;
        }
        // The result is not looked at: the group counts as made even where the swap setting cannot
        // be written.
        WriteSetting(folder + "/" + swapFile, "0");
        folder_ = folder;
    }

    std::string folder_;
};

}  // namespace

bool CanChangeUser() { return ::geteuid() == 0; }

// Makes a group of 256 MiB once and removes it again; later calls reuse the answer.
bool CanMakeMemoryCgroup() {
    static const bool can = MemoryCgroup(256 << 20).made();
    return can;
}

// The two limits differ in kind: RLIMIT_AS bounds the address space beyond what the process
// already has, the cgroup bounds the memory the child really uses.
std::vector<ChildLimits> RealMemoryLimits(long long bytes) {
    std::vector<ChildLimits> limits{{.extraMemoryBytes = bytes}};
    if (CanMakeMemoryCgroup()) {
        limits.push_back({.cgroupMemoryBytes = bytes});
    } else {
        std::cout << "No memory cgroup can be made here: the limit is RLIMIT_AS alone.\n";
    }
    return limits;
}

ChildResult RunInChild(const ChildLimits& limits, const std::function<int(std::string& message)>& body) {
    std::optional<MemoryCgroup> cgroup;
    if (limits.cgroupMemoryBytes >= 0) {
        // Made before the fork, so the parent holds it and removes it on return, when the child
        // has ended.
        cgroup.emplace(limits.cgroupMemoryBytes);
        if (!cgroup->made()) return {98, "no memory cgroup could be made"};
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (cgroup && !cgroup->join()) ::_exit(98);
        // Negative means no limit, while 0 is a real one. The limit concerns files, so the message
        // can still go through the pipe.
        if (limits.maxFileBytes >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // turn the signal into an EFBIG write error
            const rlimit limit{static_cast<rlim_t>(limits.maxFileBytes), static_cast<rlim_t>(limits.maxFileBytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.extraMemoryBytes >= 0) {
            // The child inherits the address space of the test process, so that is added: with 100
            // MiB in use and 10 MiB extra the limit is 110 MiB.
            const auto limit = static_cast<rlim_t>(UsedAddressSpace() + limits.extraMemoryBytes);
            const rlimit memory{limit, limit};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        ::alarm(limits.maxSeconds);
        // Rights are given up last, since joining the cgroup may need them. The group goes before
        // the user, because after setuid the process could no longer change its group.
        if (limits.unprivileged && CanChangeUser()) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        }
        std::string message;
        // The child leaves through _exit, which runs no destructors, so it does not remove the
        // cgroup or temporary folders that belong to the parent.
        const int code = body(message);
        const ssize_t ignored = ::write(pipeFds[1], message.data(), message.size());
        (void)ignored;
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t got;
    // Reads to the end before waiting: a message larger than the pipe holds would block the child
    // in write while the parent waited for it. The end comes only because the parent has closed
    // its own write end.
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.message.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number; when the alarm strikes, SIGALRM (14)
    // makes 142.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// An exception cannot cross from child to parent, so a FileError becomes exit code 1 with its text
// as the message; 0 means the action returned.
ChildResult FileErrorInChild(const ChildLimits& limits, const std::function<void()>& action) {
    return RunInChild(limits, [&](std::string& message) {
        try {
            action();
        } catch (const FileError& e) {
            message = e.what();
            return 1;
        }
        return 0;
    });
}
