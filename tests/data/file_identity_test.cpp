/*
 * Checks that files are told apart by what they are on disk and not by name or content. Links and
 * roundabout paths have to lead to the same file, a copy with equal bytes must not, and a stamp
 * taken earlier has to reveal both rewriting and replacement.
 */
#include "data/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/file_error.h"
#include "support/test_files.h"

namespace {

TEST(FileIdentity, EveryNameOfOneFileIsTheSameFile) {
    TempDir dir;
    const std::string file = dir.file("s.tsl");
    WriteBytes(file, "Sammlung");
    WriteBytes(dir.file("andere.tsl"), "Sammlung");
    ASSERT_EQ(::link(file.c_str(), dir.file("hart.tsl").c_str()), 0);
    ASSERT_EQ(::symlink("s.tsl", dir.file("weich.tsl").c_str()), 0);
    // The relative names among the cases are resolved from here; the test leaves the folder again
    // at its end.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    struct Case {
        std::string other;
        bool same;
    };
    const Case cases[] = {
        {file, true},
        {dir.file("hart.tsl"), true},
        {dir.file("weich.tsl"), true},
        {"s.tsl", true},
        {"./../" + dir.path().substr(dir.path().rfind('/') + 1) + "/s.tsl", true},
        {dir.file("andere.tsl"), false},  // the same bytes, another file
        {dir.file("fehlt.tsl"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameFile(file, c.other), c.same) << c.other;
        if (c.same) {
            EXPECT_THROW(RefuseSourceAsTarget(c.other, file), FileError) << c.other;
        } else {
            EXPECT_NO_THROW(RefuseSourceAsTarget(c.other, file)) << c.other;
        }
    }
    EXPECT_NO_THROW(RefuseSourceAsTarget(file, ""));  // a collection never saved has no file
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(FileIdentity, AStampTellsAChangedFile) {
    TempDir dir;
    const std::string file = dir.file("s.tsl");
    WriteBytes(file, "eins");
    const auto before = StampOf(file);
    ASSERT_TRUE(before);
    EXPECT_TRUE(StampOf(file)->isUnchangedFrom(*before));

    WriteBytes(file, "zwei");  // same size, written anew in place
    // Two writes in quick succession can carry the same time, so the modification time is moved 5
    // seconds on; the access time is left as it is.
    timespec times[2] = {{0, UTIME_OMIT}, {before->modified.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_TRUE(StampOf(file)->isSameFileAs(*before));
    EXPECT_FALSE(StampOf(file)->isUnchangedFrom(*before));

    // The content is that of the first stamp again, but the rename puts another file under the
    // name.
    WriteBytes(dir.file("neu.tsl"), "eins");
    ASSERT_EQ(::rename(dir.file("neu.tsl").c_str(), file.c_str()), 0);  // replaced by another program
    EXPECT_FALSE(StampOf(file)->isSameFileAs(*before));
    EXPECT_FALSE(StampOf(dir.file("fehlt.tsl")));
}

}  // namespace
