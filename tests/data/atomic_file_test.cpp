#include "data/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
