#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What bounds the memory of this process. A container's limit is the cgroup's, not the
// machine's: memory taken beyond it gets the process killed instead of refused, so
// sizes must be checked against it before the memory is touched.
struct MemoryFacts {
    std::size_t physical = 0;                   // the machine's memory
    std::optional<std::size_t> cgroupLimit{};   // the memory.max on the way to the root that leaves least
    std::size_t cgroupUsed = 0;                 // what that cgroup uses and cannot give back
    std::optional<std::size_t> addressLimit{};  // RLIMIT_AS, when set
    std::size_t addressUsed = 0;                // the process's address space now
};

// The facts of the running process. root is where /proc and /sys are found, so tests
// can hand in a made-up system.
MemoryFacts ReadMemoryFacts(const std::string& root = "/");

// The memory the process may still take: the cgroup's limit or RLIMIT_AS, less what is
// in use; without either, the physical memory. The page cache of files read earlier
// counts as free: the kernel drops it before it kills anyone.
std::size_t UsableMemory(const MemoryFacts& facts);
std::size_t UsableMemory();

// Whether bytes more fit into UsableMemory().
bool FitsInMemory(std::size_t bytes);
