#include "data/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/collection_file.h"
#include "data/file_identity.h"
#include "support/test_files.h"

namespace {

// Where a rename cannot serve, the new content is written over the old one: what
// is left of a longer old content must go.
TEST(AtomicFile, AFileWrittenInPlaceIsCutToItsNewLength) {
    const std::string longOld(100'000, 'a');
    {
        SCOPED_TRACE("second hard link");
        TempDir dir;
        WriteBytes(dir.file("liste.tsl"), longOld);
        ASSERT_EQ(::link(dir.file("liste.tsl").c_str(), dir.file("kopie.tsl").c_str()), 0);
        WriteFileAtomically(dir.file("liste.tsl"), "kurz");
        EXPECT_EQ(ReadBytes(dir.file("kopie.tsl")), "kurz");
    }
    {
        SCOPED_TRACE("folder without write permission");
        TempDir dir;
        WriteBytes(dir.file("liste.tsl"), longOld);
        ::chmod(dir.file("liste.tsl").c_str(), 0666);
        ::chmod(dir.path().c_str(), 0555);
        const ChildResult result =
            FileErrorInChild({.unprivileged = true}, [&] { WriteFileAtomically(dir.file("liste.tsl"), "kurz"); });
        EXPECT_EQ(result.exitCode, 0) << result.message;
        EXPECT_EQ(ReadBytes(dir.file("liste.tsl")), "kurz");
    }
}

// A write in place given up half-way (the caller threw): the old content is back,
// with its length and time, as long as there was something to put back from.
TEST(AtomicFile, AnAbandonedWriteInPlaceLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        off_t reserved;
        std::string written;
        bool copyKept;
    };
    const Case cases[] = {
        {"nothing done", 0, "", false},
        {"room reserved", 100'000, "", false},
        {"bytes written over", 100'000, "der neue, längere Stand", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir.file("liste.tsl"), "der alte Stand");
        WriteBytes(dir.file("kopie"), "der alte Stand");
        ASSERT_EQ(::link(dir.file("liste.tsl").c_str(), dir.file("zweiter-name.tsl").c_str()), 0);
        const timespec lastYear[2] = {{1735689600, 0}, {1735689600, 0}};  // so that any change shows
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("liste.tsl").c_str(), lastYear, 0), 0);
        const FileStamp before = *StampOf(dir.file("liste.tsl"));
        {
            AtomicFile::ReplaceHook keepCopy;
            if (c.copyKept) keepCopy = [&](const std::string&, bool) { return dir.file("kopie"); };
            AtomicFile abandoned(dir.file("liste.tsl"), keepCopy);
            abandoned.reserve(c.reserved);
            abandoned.write(c.written);
        }
        EXPECT_EQ(ReadBytes(dir.file("zweiter-name.tsl")), "der alte Stand");
        EXPECT_TRUE(StampOf(dir.file("liste.tsl"))->isUnchangedFrom(before));
    }
}

// The system calls of a save of liste.tsl in a second run of this test, as strace saw
// them; nothing when strace is missing or may not trace here. How the run ends does not
// matter: a save that failed shows in its calls.
std::optional<std::vector<std::string>> TracedSave(const TempDir& dir) {
    if (std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = "TESSARIN_TRACED_SAVE=" + ShellArgument(dir.file("liste.tsl")) +
                                " strace -f -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2 -o " +
                                ShellArgument(dir.file("trace")) + " " + ShellArgument(self) +
                                " --gtest_filter=" + test->test_suite_name() + "." + test->name() + " >/dev/null 2>&1";
    [[maybe_unused]] const int ended = std::system(command.c_str());
    std::vector<std::string> calls;
    std::istringstream trace(ReadBytes(dir.file("trace")));
    for (std::string line; std::getline(trace, line);) calls.push_back(line);
    return calls;
}

// A save is durable before it replaces the old file: the new file's data is synced
// before the rename puts it in the old one's place, and the folder after it, so that a
// crash leaves the old file or the whole new one. Seen in the system calls of a real
// save, which a timer could not show.
TEST(AtomicFile, TheNewDataIsOnDiskBeforeItReplacesTheOldFile) {
    if (const char* target = std::getenv("TESSARIN_TRACED_SAVE")) {  // the traced run
        TDatBas store;
        store.FilmAdd(TFilm{"Alien", "1", "DVD", "Horror", ""});
        WriteCollectionFile(target, store, CollectionLines{});
        return;
    }
    TempDir dir;
    WriteBytes(dir.file("liste.tsl"), "der alte Stand");
    const std::optional<std::vector<std::string>> traced = TracedSave(dir);
    if (!traced) GTEST_SKIP() << "strace is missing or may not trace here";
    const std::vector<std::string>& calls = *traced;
    std::string target = "\"";
    target += dir.file("liste.tsl");
    target += "\") = 0";
    const auto rename = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
        return call.find("rename") != std::string::npos && call.ends_with(target);
    });
    ASSERT_NE(rename, calls.end()) << "no rename onto " << target;
    const std::size_t quote = rename->find('"');
    const std::string temporary = rename->substr(quote + 1, rename->find('"', quote + 1) - quote - 1);
    // strace names a synced file by the path the system resolves.
    const std::filesystem::path folder = std::filesystem::canonical(dir.path());
    const std::string temporaryOnDisk = folder / std::filesystem::path(temporary).filename();
    const auto synced = [](const std::string& call, const std::string& path) {
        return (call.find(" fsync(") != std::string::npos || call.find(" fdatasync(") != std::string::npos) &&
               call.find("<" + path + ">) = 0") != std::string::npos;
    };
    EXPECT_TRUE(
        std::any_of(calls.begin(), rename, [&](const std::string& call) { return synced(call, temporaryOnDisk); }))
        << temporary << " was not synced before the rename";
    EXPECT_TRUE(std::any_of(rename, calls.end(), [&](const std::string& call) { return synced(call, folder); }))
        << "the folder was not synced after the rename";
}

}  // namespace
