#include "data/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

std::optional<std::size_t> ReadNumber(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    if (!(in >> word) || word == "max") return std::nullopt;
    try {
        return static_cast<std::size_t>(std::stoull(word));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct CgroupFiles {
    std::string folder;  // the controller's mount
    std::string path;    // the process's cgroup below it
    std::string limitFile;
    std::string usageFile;
};

// The process's cgroups: the unified one (memory.max) and a memory controller of the
// older kind (memory.limit_in_bytes).
std::vector<CgroupFiles> Cgroups(const std::string& root) {
    std::vector<CgroupFiles> found;
    std::ifstream in(root + "proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            found.push_back({root + "sys/fs/cgroup", path, "memory.max", "memory.current"});
        } else if (controllers == "memory") {
            found.push_back({root + "sys/fs/cgroup/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes"});
        }
    }
    return found;
}

// A container sees its own cgroup as the root or under its full name; every folder on
// the way up may carry a limit, and the tightest one counts.
void ApplyCgroup(const CgroupFiles& cgroup, MemoryFacts& facts) {
    std::string path = cgroup.path;
    for (;;) {
        const std::string folder = cgroup.folder + (path == "/" ? "" : path) + "/";
        if (const auto limit = ReadNumber(folder + cgroup.limitFile)) {
            // The older kind writes "no limit" as a huge number.
            if (*limit < (std::size_t{1} << 60) && (!facts.cgroupLimit || *limit < *facts.cgroupLimit)) {
                facts.cgroupLimit = *limit;
                facts.cgroupUsed = ReadNumber(folder + cgroup.usageFile).value_or(0);
            }
        }
        if (path.empty() || path == "/") break;
        const auto slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

}  // namespace

MemoryFacts ReadMemoryFacts(const std::string& root) {
    MemoryFacts facts;
    facts.physical =
        static_cast<std::size_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string base = root.ends_with('/') ? root : root + "/";
    for (const CgroupFiles& cgroup : Cgroups(base)) ApplyCgroup(cgroup, facts);
    if (root == "/") {
        rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            facts.addressLimit = static_cast<std::size_t>(limit.rlim_cur);
            std::ifstream statm("/proc/self/statm");
            std::size_t pages = 0;
            statm >> pages;
            facts.addressUsed = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        }
    }
    return facts;
}

std::size_t UsableMemory(const MemoryFacts& facts) {
    const auto rest = [](std::size_t limit, std::size_t used) { return limit > used ? limit - used : 0; };
    std::optional<std::size_t> usable;
    if (facts.cgroupLimit) usable = rest(*facts.cgroupLimit, facts.cgroupUsed);
    if (facts.addressLimit) usable = std::min(usable.value_or(SIZE_MAX), rest(*facts.addressLimit, facts.addressUsed));
    return usable.value_or(facts.physical);
}

std::size_t UsableMemory() { return UsableMemory(ReadMemoryFacts()); }

bool FitsInMemory(std::size_t bytes) { return bytes <= UsableMemory(); }
