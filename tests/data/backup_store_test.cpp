#include "data/backup_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "data/collection_file.h"
#include "data/file_error.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

class BackupStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string root() const { return dir.file("state/backups"); }

    // Saves a collection of films films and one game to path, keeping the file it replaces.
    void save(BackupStore& store, const std::string& path, int films) {
        TDatBas data;
        for (int i = 0; i < films; ++i)
            data.FilmAdd(TFilm{std::string("F").append(std::to_string(i)), "1", "", "", ""});
        data.SpielAdd(TSpiel{"S", "1", "", ""});
        WriteCollectionFile(path, data, {}, {}, [&](const std::string& replaced, bool renamed) {
            EXPECT_EQ(replaced, fs::canonical(path).string());
            return store.keep(replaced, renamed).value_or("");
        });
    }
};

// Every save keeps the file it replaces, newest first in the list, with its time,
// size and counts; the collection's own file holds the last save.
TEST_F(BackupStoreTest, EverySaveKeepsTheReplacedFile) {
    BackupStore store(root());
    const std::string path = dir.file("Meine Sammlung.tsl");
    save(store, path, 1);
    EXPECT_TRUE(store.list(path).empty());  // nothing was replaced yet
    save(store, path, 2);
    save(store, path, 3);
    const std::vector<KeptBackup> backups = store.list(path);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(backups[0].films, 2);
    EXPECT_EQ(backups[1].films, 1);
    EXPECT_EQ(backups[0].spiele, 1);
    EXPECT_EQ(backups[0].size, 2u * kCollectionRowBytes);
    EXPECT_GE(backups[0].written, backups[1].written);
    TDatBas current;
    CollectionLines lines;
    ReadCollectionFile(path, current, lines);
    EXPECT_EQ(current.FilmCount(), 3);
    // Another collection has backups of its own.
    EXPECT_TRUE(store.list(dir.file("andere.tsl")).empty());
    // A symbolic link to the collection leads to the same backups.
    fs::create_symlink(path, dir.file("link.tsl"));
    EXPECT_EQ(store.list(dir.file("link.tsl")).size(), 2u);
}

// A save that renames keeps the old file by a hard link (no copy); a save in place
// (a file with several hard links) must copy, or the backup would be overwritten.
TEST_F(BackupStoreTest, LinkedWhenRenamedCopiedWhenWrittenInPlace) {
    BackupStore store(root());
    const std::string path = dir.file("a.tsl");
    save(store, path, 1);
    const auto before = fs::status(path);
    struct stat old {};
    ::stat(path.c_str(), &old);
    save(store, path, 2);
    auto backups = store.list(path);
    ASSERT_EQ(backups.size(), 1u);
    struct stat kept {};
    ::stat(backups[0].path.c_str(), &kept);
    EXPECT_EQ(kept.st_ino, old.st_ino);  // the very file, not a copy

    fs::create_hard_link(path, dir.file("zweiter-name.tsl"));
    const std::string secondSave = ReadBytes(path);
    save(store, path, 5);
    backups = store.list(path);
    ASSERT_EQ(backups.size(), 2u);
    struct stat copy {};
    ::stat(backups[0].path.c_str(), &copy);
    struct stat now {};
    ::stat(path.c_str(), &now);
    EXPECT_NE(copy.st_ino, now.st_ino);
    EXPECT_EQ(ReadBytes(backups[0].path), secondSave);
    EXPECT_EQ(backups[0].films, 2);
    EXPECT_EQ(ReadBytes(dir.file("zweiter-name.tsl")), ReadBytes(path));  // the links stay one file
    (void)before;
}

// The limits: at most ten backups per collection, and for all backups together at
// most the byte limit; the oldest go first.
TEST_F(BackupStoreTest, OldestGoFirstBeyondTheLimits) {
    struct Case {
        const char* what;
        BackupLimits limits;
        int savesA;
        int savesB;
        std::size_t keptA;
        std::size_t keptB;
    };
    const std::uint64_t row = kCollectionRowBytes;
    const Case cases[] = {
        {"ten per collection", BackupLimits{}, 13, 2, 10, 1},
        // Backups of A hold 1..n rows, of B 1 row; B's is the newest.
        {"bytes for all", BackupLimits{10, 6 * row}, 4, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        BackupStore store(place.file("backups"), c.limits);
        const std::string a = place.file("a.tsl");
        const std::string b = place.file("b.tsl");
        for (int i = 1; i <= c.savesA; ++i) save(store, a, i);
        for (int i = 1; i <= c.savesB; ++i) save(store, b, 1);
        const auto versionsA = store.list(a);
        EXPECT_EQ(versionsA.size(), c.keptA);
        EXPECT_EQ(store.list(b).size(), c.keptB);
        // The newest stay: the last kept backup of A holds the save before the last.
        ASSERT_FALSE(versionsA.empty());
        EXPECT_EQ(versionsA.front().films, c.savesA - 1);
    }
}

// A sparse file of the given length, which takes no room on the disk, modified at
// the given second.
void SparseFile(const std::string& path, long long bytes, std::time_t modified) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

// The names of the files in a folder, sorted; none when there is no folder.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A backup as the store names it, kept on the given day of January 2026.
std::string PlantBackup(const std::string& folder, int day, long long bytes) {
    fs::create_directories(folder);
    char name[40];
    std::snprintf(name, sizeof name, "202601%02d-120000-000000000.tsl", day);
    const std::string path = folder + "/" + name;
    SparseFile(path, bytes, 1767000000 + day * 86400);
    return path;
}

// The real limit of 2 GB, on sparse files (the store counts a file's length, not
// the room it takes).
TEST_F(BackupStoreTest, TwoGigabytesForAllBackups) {
    BackupStore store(root());
    const std::string folder = store.folderFor(dir.file("gross.tsl"));
    for (int day = 1; day <= 3; ++day) PlantBackup(folder, day, 900LL << 20);
    store.prune();
    // 2.7 GB became 1.8 GB: the oldest went.
    EXPECT_EQ(FileNames(folder),
              (std::vector<std::string>{"20260102-120000-000000000.tsl", "20260103-120000-000000000.tsl"}));
}

// Saving one collection never costs another collection its newest backup, and a
// file larger than all backups together may be is not kept and costs nothing.
TEST_F(BackupStoreTest, ACollectionsNewestBackupAlwaysStays) {
    struct Case {
        const char* what;
        int rowsB;  // of b's file when b is saved over
        std::size_t keptA;
        std::size_t keptB;
    };
    const std::uint64_t row = kCollectionRowBytes;
    // Ten backups of a of one row each; the limit is twelve rows in all.
    const Case cases[] = {
        {"b's old file larger than the whole limit", 13, 10, 0},
        {"b's old file within it: a's oldest go", 5, 7, 1},
        {"a's newest stays even beyond the limit", 12, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        BackupStore store(place.file("backups"), BackupLimits{10, 12 * row});
        const std::string a = place.file("a.tsl");
        const std::string b = place.file("b.tsl");
        for (int i = 1; i <= 11; ++i) save(store, a, 1);
        save(store, b, c.rowsB);
        save(store, b, 1);
        const auto versionsA = store.list(a);
        EXPECT_EQ(versionsA.size(), c.keptA);
        EXPECT_EQ(store.list(b).size(), c.keptB);
    }
}

// The same with the real numbers: ten backups of a of 100 MB, then a save over a
// b of 2.2 GB, or of 1.5 GB. Sparse files and hard links keep it off the disk; the
// folders are looked at directly, as listing would read every backup through.
TEST_F(BackupStoreTest, ALargeCollectionLeavesTheOthersTheirBackups) {
    struct Case {
        const char* what;
        long long bytesB;
        std::size_t keptA;
        bool keptB;
    };
    const Case cases[] = {
        {"2.2 GB: not kept", 2200LL << 20, 10, false},
        {"1.5 GB: kept, a's oldest make room", 1536LL << 20, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        BackupStore store(place.file("backups"));
        const std::string a = place.file("a.tsl");
        for (int day = 1; day <= 10; ++day) PlantBackup(store.folderFor(a), day, 100LL << 20);
        const std::string b = place.file("b.tsl");
        SparseFile(b, c.bytesB, ::time(nullptr));
        const auto kept = store.keep(b, true);
        EXPECT_EQ(kept.has_value(), c.keptB);
        const std::vector<std::string> versionsA = FileNames(store.folderFor(a));
        ASSERT_EQ(versionsA.size(), c.keptA);
        EXPECT_EQ(versionsA.back(), "20260110-120000-000000000.tsl");
        EXPECT_EQ(FileNames(store.folderFor(b)).size(), c.keptB ? 1u : 0u);
    }
}

// What a person puts below the backups folder is theirs: pruning never touches it,
// and a file in a collection's folder that the store did not write is no backup.
TEST_F(BackupStoreTest, APersonsOwnFilesAreNeitherListedNorRemoved) {
    BackupStore store(root(), BackupLimits{1, 10 * kCollectionRowBytes});
    const std::string a = dir.file("a.tsl");
    save(store, a, 1);
    save(store, a, 2);
    const std::string folder = store.folderFor(a);
    const std::vector<std::string> own = {
        root() + "/Meine Sicherungen/20260101-120000-000000000.tsl",
        root() + "/Meine Sicherungen/alt.tsl",
        folder + "/notiz.tsl",
        folder + "/20260101-120000-000000000.tsl.bak",
        folder + "/kopie-20260101-120000-000000000.tsl",
    };
    fs::create_directories(root() + "/Meine Sicherungen");
    for (const std::string& path : own) WriteBytes(path, "meins");
    fs::create_directories(root() + "/leer");
    for (int i = 3; i <= 5; ++i) save(store, a, i);
    for (const std::string& path : own) EXPECT_EQ(ReadBytes(path), "meins") << path;
    EXPECT_TRUE(fs::is_directory(root() + "/leer"));
    const auto backups = store.list(a);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups.front().films, 4);
}

// A backups folder that cannot be written: the save's hook gets a German message
// naming the folder, and the save itself goes through.
TEST_F(BackupStoreTest, UnwritableFolderFailsTheBackupNotTheSave) {
    if (!CanChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    const std::string path = dir.file("a.tsl");
    BackupStore store(root());
    save(store, path, 1);
    fs::create_directories(root());
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(dir.file("state"),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(root(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    ::chmod(path.c_str(), 0666);
    const ChildResult child = RunInChild({.unprivileged = true}, [&](std::string& message) {
        TDatBas data;
        data.FilmAdd(TFilm{"neu", "", "", "", ""});
        data.FilmAdd(TFilm{"neu2", "", "", "", ""});
        WriteCollectionFile(path, data, {}, {}, [&](const std::string& replaced, bool renamed) {
            try {
                return store.keep(replaced, renamed).value_or("");
            } catch (const FileError& e) {
                message = e.what();
            }
            return std::string();
        });
        return 0;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_NE(child.message.find("kann nicht erstellt werden: Zugriff verweigert"), std::string::npos) << child.message;
    EXPECT_NE(child.message.find(root()), std::string::npos) << child.message;
    EXPECT_EQ(fs::file_size(path), 2 * kCollectionRowBytes);
}

}  // namespace
