#pragma once

#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TESSARIN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARIN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TESSARIN_TEST_ADDRESS_SANITIZER
// Its shadow memory takes terabytes of address space and inflates the resident size,
// and its quarantine keeps freed memory: memory limits do not work under it.
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::string listing() const;

private:
    std::string path_;
};

// A small file system (tmpfs of size, e.g. "64k") mounted on a new folder for as
// long as the object lives, where the test may mount one (as root, outside a
// locked-down container): a disk that really fills up.
class SmallFileSystem {
public:
    SmallFileSystem(std::string folder, const std::string& size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Runs a Python script, kept in the folder, with the given arguments (quoted by the
// caller); the test fails when it fails. Makes workbooks and zips as other programs do.
void RunPython(const TempDir& dir, const std::string& script, const std::string& arguments);
// A path as one argument of a shell command (paths of tests hold no apostrophe).
std::string ShellArgument(const std::string& path);

// What a child process reports back.
struct ChildResult {
    int exitCode = -1;
    std::string message;  // what the child wrote to its pipe
};

struct ChildLimits {
    bool unprivileged = false;         // drop root rights, so folder permissions apply
    long long maxFileBytes = -1;       // RLIMIT_FSIZE; -1 leaves it as it is
    long long extraMemoryBytes = -1;   // RLIMIT_AS: this much above what the child uses; -1 leaves it
    long long cgroupMemoryBytes = -1;  // a memory cgroup of its own with this limit (see CanMakeMemoryCgroup)
    unsigned maxSeconds = 60;          // a child that hangs is killed (exit code 128 + SIGALRM)
};

// Runs body in a forked child under the given limits; body returns the exit code and
// may write a message. Lets tests provoke refused and short writes even as root.
ChildResult RunInChild(const ChildLimits& limits, const std::function<int(std::string& message)>& body);

// Whether the tests may act as another user (they run as root).
bool CanChangeUser();

// Whether a child can be given a memory cgroup of its own: below the tests' own cgroup
// (so every limit above still holds), where the system lets root make one. Where not,
// a memory test says so and uses RLIMIT_AS alone.
bool CanMakeMemoryCgroup();

// The real memory limits a memory test runs its child under, one after the other:
// RLIMIT_AS of bytes above what the child uses and, where one can be made, a memory
// cgroup of bytes (where none can, the test's output says so).
std::vector<ChildLimits> RealMemoryLimits(long long bytes);

// Runs action in a child under limits: exit code 1 with the error's text when it
// throws FileError, 0 when it succeeds.
ChildResult FileErrorInChild(const ChildLimits& limits, const std::function<void()>& action);
