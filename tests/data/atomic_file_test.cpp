#include "data/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(AtomicFile, NothingWrittenBeforeAFailureLeavesAFileInPlaceWhole) {
    TempDir dir;
    WriteBytes(dir.file("liste.tsl"), "der alte Stand");
    ASSERT_EQ(::link(dir.file("liste.tsl").c_str(), dir.file("kopie.tsl").c_str()), 0);
    { AtomicFile abandoned(dir.file("liste.tsl")); }
    EXPECT_EQ(ReadBytes(dir.file("liste.tsl")), "der alte Stand");
}

}  // namespace
