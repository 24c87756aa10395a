/*
 * Checks how much memory the process may still use, in two steps: ReadMemoryFacts gathers limits
 * and use from the system, and UsableMemory turns those facts into one number. The first test
 * feeds the reader folder trees written under a temporary root, the second feeds hand-filled facts
 * to the calculation, so neither depends on the machine's own cgroups. The last two run both steps
 * against the real system in child processes started with a limit. Such a child reports through
 * its exit code and a message, which the parent prints when the check fails.
 */
#include "data/memory_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

// Widened to size_t before the shift, so that multiples such as 16 * kGiB are computed in size_t
// and not in int.
constexpr std::size_t kGiB = std::size_t{1} << 30;

// A made-up system: /proc/self/cgroup and the cgroup folders with their files.
struct FakeFile {
    // Relative to the temporary root, hence without a leading slash.
    std::string path;
    std::string text;
};

// Writes the files below dir and reads the facts with dir in place of the system's root. The
// caller owns dir and must keep it alive during the call.
MemoryFacts FactsOf(const TempDir& dir, const std::vector<FakeFile>& files) {
    for (const FakeFile& file : files) {
        const std::string full = dir.file(file.path);
        // Paths are several folders deep and a fresh root has none of them, so the parents are
        // created before the file is written.
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        WriteBytes(full, file.text);
    }
    return ReadMemoryFacts(dir.path());
}

// The path in proc/self/cgroup names the process's own group; limits may stand there or at a
// parent. The level with the least left is the one reported, not the one with the smallest limit:
// 8 GiB with 6 GiB used leaves 2 GiB at the parent, which beats the job's own 4 GiB with 7 bytes
// used.
TEST(MemoryLimit, CgroupLimitsAreFoundOnTheWayToTheRoot) {
    const std::string g = std::to_string(4 * kGiB);
    const std::string big = std::to_string(8 * kGiB);
    const struct {
        const char* name;
        std::vector<FakeFile> files;
        // Empty when no level sets a limit; "max", the older kind's huge number and unreadable
        // text all count as none.
        std::optional<std::size_t> limit;
        // Use at the same level as the reported limit, less the inactive file cache: 3000 - 2000 =
        // 1000. In the older kind total_inactive_file is the line that counts; taking
        // inactive_file there would give 3000 - 100 = 2900.
        std::size_t used;
    } cases[] = {
        {"no cgroup at all", {}, std::nullopt, 0},
        {"unified, no limit", {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "max\n"}}, std::nullopt, 0},
        {"unified, limit at the root a container sees",
         {{"proc/self/cgroup", "0::/\n"},
          {"sys/fs/cgroup/memory.max", g + "\n"},
          {"sys/fs/cgroup/memory.current", "1000\n"}},
         4 * kGiB,
         1000},
        {"unified, the tighter of own and parent",
         {{"proc/self/cgroup", "0::/box/job\n"},
          {"sys/fs/cgroup/box/memory.max", g + "\n"},
          {"sys/fs/cgroup/box/memory.current", "7\n"},
          {"sys/fs/cgroup/box/job/memory.max", big + "\n"}},
         4 * kGiB,
         7},
        {"older kind, no limit written as a huge number",
         {{"proc/self/cgroup", "4:memory:/\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         std::nullopt,
         0},
        {"older kind with a limit",
         {{"proc/self/cgroup", "4:memory:/job\n0::/\n"},
          {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", g + "\n"},
          {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "5\n"}},
         4 * kGiB,
         5},
        {"unified: page cache not used lately is no use",
         {{"proc/self/cgroup", "0::/\n"},
          {"sys/fs/cgroup/memory.max", g + "\n"},
          {"sys/fs/cgroup/memory.current", "3000\n"},
          {"sys/fs/cgroup/memory.stat", "anon 500\nfile 2500\nactive_file 500\ninactive_file 2000\n"}},
         4 * kGiB,
         1000},
        {"older kind: page cache not used lately is no use",
         {{"proc/self/cgroup", "4:memory:/job\n"},
          {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", g + "\n"},
          {"sys/fs/cgroup/memory/job/memory.usage_in_bytes", "3000\n"},
          {"sys/fs/cgroup/memory/job/memory.stat", "cache 2500\ninactive_file 100\ntotal_inactive_file 2000\n"}},
         4 * kGiB,
         1000},
        {"more cache than use counts as nothing used",
         {{"proc/self/cgroup", "0::/\n"},
          {"sys/fs/cgroup/memory.max", g + "\n"},
          {"sys/fs/cgroup/memory.current", "10\n"},
          {"sys/fs/cgroup/memory.stat", "inactive_file 20\n"}},
         4 * kGiB,
         0},
        {"the parent's larger limit, but less left under it",
         {{"proc/self/cgroup", "0::/box/job\n"},
          {"sys/fs/cgroup/box/memory.max", big + "\n"},
          {"sys/fs/cgroup/box/memory.current", std::to_string(6 * kGiB) + "\n"},
          {"sys/fs/cgroup/box/job/memory.max", g + "\n"},
          {"sys/fs/cgroup/box/job/memory.current", "7\n"}},
         8 * kGiB,
         6 * kGiB},
        {"garbage in the limit file",
         {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "viel\n"}},
         std::nullopt,
         0},
    };
    for (const auto& c : cases) {
        // A new root for each case: a memory.stat left over from an earlier case would otherwise
        // lower the use found in a later one.
        const TempDir dir;
        const MemoryFacts facts = FactsOf(dir, c.files);
        EXPECT_EQ(facts.cgroupLimit, c.limit) << c.name;
        EXPECT_EQ(facts.cgroupUsed, c.used) << c.name;
        // None of the made-up trees says anything about physical memory, yet a size must be
        // reported in every case.
        EXPECT_GT(facts.physical, 0u) << c.name;
    }
}

// Each limit is first reduced by its own use, then the smaller rest wins: with 4 GiB for the
// cgroup and 3 GiB of address space, 1 GiB of it used, the rests are 4 and 2, so 2 GiB. Physical
// memory decides only where no limit is set.
TEST(MemoryLimit, UsableIsTheTightestLimitLessWhatIsUsed) {
    const struct {
        const char* name;
        MemoryFacts facts;
        // Use above the limit must give 0; a plain unsigned subtraction of 2 GiB from 1 GiB would
        // wrap to a huge number.
        std::size_t usable;
    } cases[] = {
        {"no limits: physical memory", {.physical = 16 * kGiB}, 16 * kGiB},
        {"cgroup below physical", {.physical = 16 * kGiB, .cgroupLimit = 4 * kGiB, .cgroupUsed = kGiB}, 3 * kGiB},
        {"cgroup above physical still counts", {.physical = kGiB, .cgroupLimit = 4 * kGiB}, 4 * kGiB},
        {"address space limit", {.physical = 16 * kGiB, .addressLimit = 2 * kGiB, .addressUsed = kGiB}, kGiB},
        {"both: the tighter",
         {.physical = 16 * kGiB, .cgroupLimit = 4 * kGiB, .addressLimit = 3 * kGiB, .addressUsed = kGiB},
         2 * kGiB},
        {"limit already used up", {.physical = 16 * kGiB, .cgroupLimit = kGiB, .cgroupUsed = 2 * kGiB}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(UsableMemory(c.facts), c.usable) << c.name;
}

// Reading files fills the page cache, which the cgroup is charged for but gives back
// when memory is wanted: after reading a file as large as most of the limit, nearly all
// of it is still usable.
TEST(MemoryLimit, PageCacheOfFilesReadInTheCgroupCountsAsFree) {
    if (!CanMakeMemoryCgroup()) GTEST_SKIP() << "no memory cgroup can be made here; the made-up ones above must do";
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // The 200 MiB file fits under this limit. If its cache counted as used, only about 56 MiB
    // would be left, far below the 216 MiB demanded at the end.
    constexpr std::size_t kLimit = 256 * kMiB;
    const TempDir dir;
    const std::string path = dir.file("gelesen.bin");
    const ChildResult result = RunInChild({.cgroupMemoryBytes = kLimit}, [&](std::string& message) {
        // Written and read inside the cgroup, so that its cache is charged there.
        const std::string piece(kMiB, 'x');
        {
            // The inner block closes the stream, so that everything is flushed before the file is
            // read back.
            std::ofstream out(path, std::ios::binary);
            for (int i = 0; i < 200; ++i) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        std::string back(kMiB, '\0');
        std::ifstream in(path, std::ios::binary);
        // The data itself is not looked at; reading is only meant to fill the cache. The file is
        // exactly 200 pieces long, so the read after the last one fails and ends the loop.
        while (in.read(back.data(), static_cast<std::streamsize>(back.size()))) {
        }
        const MemoryFacts facts = ReadMemoryFacts();
        // Set before the checks, so that the figures are there for either failing exit code.
        message = "limit " + std::to_string(facts.cgroupLimit.value_or(0) / kMiB) + " MiB, usable " +
                  std::to_string(UsableMemory(facts) / kMiB) + " MiB";
        // Code 2 means the limit was not seen as set, code 3 below that it was seen but too little
        // counted as usable.
        if (facts.cgroupLimit != kLimit) return 2;
        return UsableMemory(facts) > kLimit - 40 * kMiB ? 0 : 3;
    });
    EXPECT_EQ(result.exitCode, 0) << result.message;
}

// The child may use 512 MiB beyond what it occupied at the start, so the usable amount must not
// exceed that by more than the 1 MiB of slack. Only an upper bound is checked, because a tighter
// cgroup limit may lower the result.
TEST(MemoryLimit, AddressSpaceLimitOfThisProcessIsSeen) {
    const ChildResult result = RunInChild({.extraMemoryBytes = 512 << 20}, [](std::string& message) {
        const MemoryFacts facts = ReadMemoryFacts();
        message = std::to_string(UsableMemory(facts));
        if (!facts.addressLimit) return 2;
        // The limit was set above the address space in use then; what the child frees
        // before it looks (a page or two) may come back as usable.
        return UsableMemory(facts) <= (std::size_t{513} << 20) ? 0 : 3;
    });
    EXPECT_EQ(result.exitCode, 0) << result.message;
}

}  // namespace
