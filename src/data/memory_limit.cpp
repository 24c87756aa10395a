#include "data/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

std::size_t Rest(std::size_t limit, std::size_t used) { return limit > used ? limit - used : 0; }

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

// A value of memory.stat, such as "inactive_file 4096".
std::optional<std::size_t> ReadStat(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string name;
    std::size_t value = 0;
    while (in >> name >> value) {
        if (name == key) return value;
    }
    return std::nullopt;
}

struct CgroupFiles {
    std::string folder;  // the controller's mount
    std::string path;    // the process's cgroup below it
    std::string limitFile;
    std::string usageFile;
    std::string inactiveFileKey;  // in memory.stat: page cache not used lately, given back first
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
            found.push_back({root + "sys/fs/cgroup", path, "memory.max", "memory.current", "inactive_file"});
        } else if (controllers == "memory") {
            found.push_back({root + "sys/fs/cgroup/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes",
                             "total_inactive_file"});
        }
    }
    return found;
}

// What the cgroup in folder uses less the page cache it would give back on demand
// (files read earlier stay cached until the memory is wanted).
std::size_t UnreclaimableUse(const CgroupFiles& cgroup, const std::string& folder) {
    const std::size_t used = ReadNumber(folder + cgroup.usageFile).value_or(0);
    const std::size_t inactive = ReadStat(folder + "memory.stat", cgroup.inactiveFileKey).value_or(0);
    return Rest(used, inactive);
}

// A container sees its own cgroup as the root or under its full name; every folder on
// the way up may carry a limit, and the one that leaves least counts.
void ApplyCgroup(const CgroupFiles& cgroup, MemoryFacts& facts) {
    std::string path = cgroup.path;
    for (;;) {
        const std::string folder = cgroup.folder + (path == "/" ? "" : path) + "/";
        const auto limit = ReadNumber(folder + cgroup.limitFile);
        // The older kind writes "no limit" as a huge number.
        if (limit && *limit < (std::size_t{1} << 60)) {
            const std::size_t used = UnreclaimableUse(cgroup, folder);
            if (!facts.cgroupLimit || Rest(*limit, used) < Rest(*facts.cgroupLimit, facts.cgroupUsed)) {
                facts.cgroupLimit = *limit;
                facts.cgroupUsed = used;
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
    std::optional<std::size_t> usable;
    if (facts.cgroupLimit) usable = Rest(*facts.cgroupLimit, facts.cgroupUsed);
    if (facts.addressLimit) usable = std::min(usable.value_or(SIZE_MAX), Rest(*facts.addressLimit, facts.addressUsed));
    return usable.value_or(facts.physical);
}

std::size_t UsableMemory() { return UsableMemory(ReadMemoryFacts()); }

bool FitsInMemory(std::size_t bytes) { return bytes <= UsableMemory(); }
