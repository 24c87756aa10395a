// Faults while saving and exporting, and bad input: the old file always survives
// whole, the person gets a German message naming the file and the reason, and nothing
// crashes or hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "data/atomic_file.h"
#include "data/backup_store.h"
#include "data/collection_file.h"
#include "data/file_error.h"
#include "data/file_identity.h"
#include "data/readable_file.h"
#include "data/settings_file.h"
#include "export/exports.h"
#include "export/workbook.h"
#include "support/test_files.h"

namespace {

// Drives the save functions into failures and odd targets, then looks at what is left on disk. A
// Writer pairs a file name with one kind of save; the tests loop over Writers() or EveryWriter(),
// set up a fresh TempDir, and use a child process where a limit, dropped rights or a kill must not
// hit the test itself. They then compare the child's exit code and message, and the bytes, names
// and stat data of the files. InPlaceSave does this for a collection with two hard links. The
// BadInput tests turn to reading: devices, pipes, and unreadable, torn or oversized collections.
TDatBas Collection(int films) {
    TDatBas store;
    for (int i = 0; i < films; ++i)
        store.FilmAdd(TFilm{"Film " + std::to_string(i), "1", "DVD", "Drama", std::string(200, 'k')});
    return store;
}

// One kind of save: name labels a failing check, file is the base name to use in the test's
// folder, and write saves to the full path it is given. The extension in file counts, because
// SaveWorkbook gets nothing but the path to tell .xls from .xlsx.
struct Writer {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> write;
};

std::vector<Writer> Writers() {
    // Static, so the lambdas can use it without a capture and it outlives the returned vector. It
    // is built once and only read afterwards.
    static const TDatBas store = Collection(400);
    return {
        {"collection", "liste.tsl", [](const std::string& p) { WriteCollectionFile(p, store, CollectionLines()); }},
        {"text export", "bericht.txt", [](const std::string& p) { WriteExportFile(p, TextReportLines(store, {})); }},
        {"html export", "seite.html", [](const std::string& p) { WriteExportFile(p, HtmlPageLines(store, {})); }},
        {"dif export", "tabelle.dif", [](const std::string& p) { WriteExportFile(p, DifLines<TFilm>(store)); }},
        {"xls workbook", "mappe.xls",
         [](const std::string& p) {
             SheetTable book{"My Sheet Name", {}};
             // The row number keeps the texts distinct. Equal texts could share one entry in the
             // workbook's string table, and the file might then stay below the size limit that the
             // disk-full test sets.
             for (int r = 1; r <= 400; ++r) book.rows.push_back({std::string(200, 'z') + std::to_string(r)});
             SaveWorkbook(book, p);
         }},
        {"xlsx workbook", "mappe.xlsx",
         [](const std::string& p) {
             SheetTable book{"My Sheet Name", {}};
             // Ten times the rows of the .xls: an .xlsx is a zip archive, in which 200 equal
             // letters can pack down to very little, and the file still has to outgrow 4096 bytes.
             for (int r = 1; r <= 4000; ++r) book.rows.push_back({std::string(200, 'z') + std::to_string(r)});
             SaveWorkbook(book, p);
         }},
    };
}

// Runs a writer in a child under limits and returns the message it got.
ChildResult WriteInChild(const ChildLimits& limits, const Writer& writer, const std::string& path) {
    return FileErrorInChild(limits, [&] { writer.write(path); });
}

TEST(SavingFaults, DiskFullPartWayKeepsTheOldFile) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const std::string path = dir.file(writer.file);
        WriteBytes(path, "der alte Stand");
        // A file size limit of 4096 bytes stands in for the full disk, which is why the reason
        // expected below is a file too large and not a lack of space. The limit holds for the
        // child only, so the test can go on writing files.
        const ChildResult result = WriteInChild({.maxFileBytes = 4096}, writer, path);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        // The system's reason in German, never a library's own English text.
        EXPECT_NE(result.message.find("Die Datei ist zu groß"), std::string::npos) << result.message;
        // Compared inside EXPECT_TRUE, so a failure prints the short note and not the whole new
        // file, which may be binary and large.
        EXPECT_TRUE(ReadBytes(path) == "der alte Stand") << "the old file was replaced";
        // The listing has one name per line and shows dot files too, so this exact match proves
        // both that the old file is there and that nothing lies beside it.
        EXPECT_EQ(dir.listing(), std::string(writer.file) + "\n") << "temporary file left behind";
    }
}

TEST(SavingFaults, ReadOnlyFolderKeepsTheOldFile) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const std::string path = dir.file(writer.file);
        WriteBytes(path, "der alte Stand");
        ::chmod(dir.path().c_str(), 0555);
        // Permission bits do not hold root back, so the save has to run without privileges. The
        // folder is opened again right afterwards so that its contents can be deleted. Where the
        // old file belongs to the child's user, as in the last of the SavingCases, the same folder
        // mode leads to a write in place instead of an error.
        const ChildResult result = WriteInChild({.unprivileged = true}, writer, path);
        ::chmod(dir.path().c_str(), 0777);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.message.find("Zugriff verweigert"), std::string::npos) << result.message;
        EXPECT_TRUE(ReadBytes(path) == "der alte Stand") << "the old file was replaced";
        EXPECT_EQ(dir.listing(), std::string(writer.file) + "\n");
    }
}

TEST(SavingFaults, KilledWhileWritingKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("liste.tsl");
    const TDatBas small = Collection(3);
    WriteCollectionFile(path, small, CollectionLines());
    const std::string before = ReadBytes(path);
    const TDatBas big = Collection(20000);  // 60 MB to write
    // The child must leave through _exit: returning from here would let it run the remaining tests
    // a second time and destroy the TempDir it shares with the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        WriteCollectionFile(path, big, CollectionLines());
        ::_exit(0);
    }
    // Kill it as soon as its temporary file has grown, well before it can finish.
    for (int i = 0; i < 2000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The temporary file carries the target's name between dots. Once it shows up, the child
        // is inside the save while liste.tsl is still the old file. If it does not appear in 2000
        // rounds of at least 1 ms, the child is killed anyway.
        if (dir.listing().find(".liste.tsl.") != std::string::npos) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that got as far as _exit(0) was not ended by a signal. The comparison below would
    // then say nothing about an interrupted save, so the test stops here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write finished before it could be killed";
    // Only the target is compared, since a killed process cannot remove its temporary file.
    // TheNextSaveRemovesWhatKilledSavesLeft covers that leftover.
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(BadInput, UnreadableFileIsReported) {
    TempDir dir;
    const std::string path = dir.file("geheim.tsl");
    WriteCollectionFile(path, Collection(1), CollectionLines());
    ::chmod(path.c_str(), 0000);
    // Root could open the file even with mode 0000, so the read runs in an unprivileged child.
    const ChildResult result = FileErrorInChild({.unprivileged = true}, [&] {
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(path, store, lines);
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, "Die Datei \"" + path + "\" kann nicht geöffnet werden: Zugriff verweigert.");
}

TEST(BadInput, DevicesAreRefusedAndRandomBytesReadAsRows) {
    TDatBas store;
    CollectionLines lines;
    // /dev/zero has no end: a reader that looked for the end of the file instead of checking its
    // type would never come back.
    EXPECT_THROW(ReadCollectionFile("/dev/zero", store, lines), FileError);

    TempDir dir;
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(10'000'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteBytes(dir.file("rauschen.tsl"), noise);
    try {
        // With 3072 bytes a row, 10,000,000 bytes are 3255 whole rows (9,999,360 bytes) and 640
        // bytes of a torn one. The error comes after the whole rows have been taken, so the store
        // is checked after the catch and must still hold them.
        ReadCollectionFile(dir.file("rauschen.tsl"), store, lines);
        FAIL() << "10,000,000 bytes are no whole number of rows";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Dateiende"), std::string::npos);
    }
    EXPECT_GT(store.FilmCount(), 3000);
    // A stored text begins with a length byte, and whatever noise stands there, it cannot claim
    // more than 255 characters.
    for (const auto& film : store.films().all()) ASSERT_LE(film.Name.view().size(), 255u);
}

}  // namespace

// The file that is there when a save replaces it: links, protection, owners, long
// names, pipes and the leftovers of a killed save.
namespace {

namespace fs = std::filesystem;

const std::string kOld = "der alte Stand";

// The writers above and the settings file: all of them save through one write path.
std::vector<Writer> EveryWriter() {
    auto writers = Writers();
    writers.push_back({"settings file", "setup.ini",
                       [](const std::string& p) { IniFile(p).WriteString("Datei", "letzteDatei", "/daten/neu.tsl"); }});
    return writers;
}

// Follows links, so the result describes the file and not the link. If stat fails, the check is
// reported and a zeroed struct comes back, with which the caller goes on.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Gives a file to the user the unprivileged children run as, where the tests may.
void GiveToOtherUser(const std::string& path) {
    if (CanChangeUser()) {
        // A failing ASSERT leaves only this function: the test is marked as failed, but the
        // calling prepare step carries on.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
}

// Names of the temporary files in a folder, which no finished save may leave.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tessarin-") != std::string::npos) names.push_back(name);
    }
    // A directory iterator promises no order. Sorting makes the result comparable and gives the
    // same choice of left[0] for the same names.
    std::sort(names.begin(), names.end());
    return names;
}

// Where a case writes: the name the writer is given, and the file that must end up
// with the new content.
struct Target {
    // A link in the two symbolic link cases, and the first of two names in the hard link case;
    // otherwise the same path as written.
    std::string given;
    std::string written;
};

// One situation that a save must cope with. prepare builds it in an empty folder and is called
// anew for each writer; check runs after the common checks and may be left empty.
struct SavingCase {
    const char* name;
    std::function<Target(const TempDir& dir, const std::string& file)> prepare;
    bool asOtherUser = false;  // write from a child running as another user
    std::function<void(const TempDir& dir, const Target& target)> check = {};
};

std::vector<SavingCase> SavingCases() {
    return {
        {"chain of symbolic links",
         [](const TempDir& dir, const std::string& file) {
             fs::create_directory(dir.file("daten"));
             WriteBytes(dir.file("daten/" + file), kOld);
             // The chain mixes both kinds of link: this one is relative and counts from the folder
             // it lies in, not from the working directory, while the next one is absolute. A save
             // that renamed its new file onto the given name would turn the link into an ordinary
             // file, which the is_symlink checks would notice.
             fs::create_symlink("daten/" + file, dir.file("zwischen"));
             fs::create_symlink(dir.file("zwischen"), dir.file("link-" + file));
             return Target{dir.file("link-" + file), dir.file("daten/" + file)};
         },
         false,
         [](const TempDir& dir, const Target& target) {
             EXPECT_TRUE(fs::is_symlink(target.given));
             EXPECT_TRUE(fs::is_symlink(dir.file("zwischen")));
             // The common check looks for leftovers only in the top folder, but the real file lies
             // one level down.
             EXPECT_EQ(Temporaries(dir.file("daten")), std::vector<std::string>());
         }},
        {"link to a file not yet there",
         [](const TempDir& dir, const std::string& file) {
             // The link dangles at first: the save has to create the file it points to and leave
             // the link itself alone.
             fs::create_symlink("neu-" + file, dir.file("link-" + file));
             return Target{dir.file("link-" + file), dir.file("neu-" + file)};
         },
         false, [](const TempDir&, const Target& target) { EXPECT_TRUE(fs::is_symlink(target.given)); }},
        {"file with a second hard link",
         [](const TempDir& dir, const std::string& file) {
             WriteBytes(dir.file(file), kOld);
             fs::create_hard_link(dir.file(file), dir.file("zweiter-name"));
             // The save gets the first name and the content is checked under the second. Renaming
             // a new file onto the first name would split the pair and leave the old bytes here,
             // so only a write into the existing file passes.
             return Target{dir.file(file), dir.file("zweiter-name")};
         },
         false,
         [](const TempDir& dir, const Target& target) {
             EXPECT_EQ(ReadBytes(target.given), ReadBytes(target.written));
             EXPECT_EQ(StatOf(dir.file("zweiter-name")).st_nlink, 2u);
         }},
        {"private file",
         [](const TempDir& dir, const std::string& file) {
             WriteBytes(dir.file(file), kOld);
             ::chmod(dir.file(file).c_str(), 0600);
             // A replacement created with default permissions could be readable by others, so the
             // mode 0600 has to be carried over. The mask 07777 in the check drops the file type
             // bits from st_mode.
             return Target{dir.file(file), dir.file(file)};
         },
         false, [](const TempDir&, const Target& target) { EXPECT_EQ(StatOf(target.written).st_mode & 07777, 0600u); }},
        {"name of 255 bytes",
         [](const TempDir& dir, const std::string& file) {
             // Fills the name up to 255 bytes, the usual limit for one name on Linux, and keeps
             // the extension: "liste.tsl" has 9 bytes and gets 246 letters in front. A temporary
             // name made by adding to the full name would be too long to create.
             const std::string longName = std::string(255 - file.size(), 'n') + file;
             WriteBytes(dir.file(longName), kOld);
             return Target{dir.file(longName), dir.file(longName)};
         }},
        {"writable file in a folder without write permission",
         [](const TempDir& dir, const std::string& file) {
             WriteBytes(dir.file(file), kOld);
             ::chmod(dir.file(file).c_str(), 0640);
             // As owner, the child's user may write the file, but with the folder at 0555 nobody
             // but root can create a temporary file next to it. What remains is writing into the
             // file itself, which the test confirms by the unchanged inode number.
             GiveToOtherUser(dir.file(file));
             ::chmod(dir.path().c_str(), 0555);
             return Target{dir.file(file), dir.file(file)};
         },
         true, [](const TempDir&, const Target& target) { EXPECT_EQ(StatOf(target.written).st_mode & 07777, 0640u); }},
    };
}

TEST(TheFileThatIsThere, SavesReachTheFileThePersonMeant) {
    for (const SavingCase& savingCase : SavingCases()) {
        for (const Writer& writer : EveryWriter()) {
            SCOPED_TRACE(std::string(savingCase.name) + ", " + writer.name);
            TempDir dir;
            const Target target = savingCase.prepare(dir, writer.file);
            // Inode 0 stands for a file that is not there yet, as with the dangling link. The
            // number is compared only in the case that runs as another user.
            const auto before = fs::exists(target.written) ? StatOf(target.written).st_ino : 0;
            if (savingCase.asOtherUser) {
                const ChildResult result = WriteInChild({.unprivileged = true}, writer, target.given);
                ASSERT_EQ(result.exitCode, 0) << result.message;
            } else {
                writer.write(target.given);
            }
            const std::string written = ReadBytes(target.written);
            EXPECT_TRUE(!written.empty() && written != kOld) << "the file meant did not get the new content";
            if (savingCase.asOtherUser) {
                EXPECT_EQ(StatOf(target.written).st_ino, before) << "not written in place";
            }
            EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>());
            if (savingCase.check) savingCase.check(dir, target);
        }
    }
}

// A target that a save must turn down. prepare returns the path to save to, and reason is the part
// of the German message that tells this refusal from the others.
struct RefusedCase {
    const char* name;
    std::function<std::string(const TempDir& dir, const std::string& file)> prepare;  // gives the target
    std::string reason;
};

std::vector<RefusedCase> RefusedCases() {
    return {
        {"write-protected file",
         [](const TempDir& dir, const std::string& file) {
             WriteBytes(dir.file(file), kOld);
             ::chmod(dir.file(file).c_str(), 0444);
             // Replacing a file by a rename needs write permission on the folder only. For this
             // refusal the mode of the old file itself has to count, and 0444 denies writing even
             // to its owner.
             GiveToOtherUser(dir.file(file));
             return dir.file(file);
         },
         "Zugriff verweigert"},
        {"named pipe",
         [](const TempDir& dir, const std::string& file) {
             ::mkfifo(dir.file(file).c_str(), 0666);
             return dir.file(file);
         },
         "keine gewöhnliche Datei"},
        {"links that point at each other",
         [](const TempDir& dir, const std::string& file) {
             fs::create_symlink("b-" + file, dir.file("a-" + file));
             fs::create_symlink("a-" + file, dir.file("b-" + file));
             return dir.file("a-" + file);
         },
         "Zu viele symbolische Verknüpfungen"},
    };
}

TEST(TheFileThatIsThere, RefusedSavesNameTheFileAndLeaveItAsItWas) {
    for (const RefusedCase& refusedCase : RefusedCases()) {
        for (const Writer& writer : EveryWriter()) {
            SCOPED_TRACE(std::string(refusedCase.name) + ", " + writer.name);
            TempDir dir;
            const std::string target = refusedCase.prepare(dir, writer.file);
            // Taken after prepare and before the save, so the comparison shows any file that the
            // refused save added or removed.
            const std::string listing = dir.listing();
            // Opening a pipe for writing can block until somebody reads from it. The limit of 10
            // seconds turns such a hang into a failed check.
            const ChildResult result = WriteInChild({.unprivileged = true, .maxSeconds = 10}, writer, target);
            EXPECT_EQ(result.exitCode, 1) << result.message;
            EXPECT_NE(result.message.find(target), std::string::npos) << result.message;
            EXPECT_NE(result.message.find(refusedCase.reason), std::string::npos) << result.message;
            EXPECT_EQ(dir.listing(), listing);
            // Reading the pipe here could block the test. For the two links that point at each
            // other, is_regular_file puts the error into ec and returns false, where the overload
            // without ec would throw.
            if (std::error_code ec; fs::is_regular_file(target, ec)) {
                EXPECT_EQ(ReadBytes(target), kOld);
            }
        }
    }
}

TEST(TheFileThatIsThere, AReplacedFileKeepsItsOwnerAndGroup) {
    if (!CanChangeUser()) GTEST_SKIP() << "needs root to give the file to another user";
    for (const Writer& writer : EveryWriter()) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const std::string path = dir.file(writer.file);
        WriteBytes(path, kOld);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        // Runs as root in the test process. A newly created file would belong to root, so the save
        // has to hand owner and group on to the file that takes the old one's place.
        writer.write(path);
        EXPECT_NE(ReadBytes(path), kOld);
        EXPECT_EQ(StatOf(path).st_uid, 65534u);
        EXPECT_EQ(StatOf(path).st_gid, 65534u);
    }
}

// Leaves the temporary file of a save killed after its first bytes.
void KilledSave(const std::string& path) {
    // Runs in a child because _exit ends the whole process. It also skips the destructor of
    // AtomicFile, so the temporary file stays on disk.
    RunInChild({}, [&](std::string&) {
        AtomicFile file(path);
        file.write("halb");
        ::_exit(0);  // as a kill would: no clean-up
        // Not reached; it gives the lambda its int return type.
        return 0;
    });
}

void MakeOld(const std::string& path) {
    // Sets access and modification time back by one hour, so that a leftover made a moment ago
    // counts as stale.
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(TheFileThatIsThere, TheNextSaveRemovesWhatKilledSavesLeft) {
    for (const Writer& writer : EveryWriter()) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        const std::string path = dir.file(writer.file);
        WriteBytes(path, kOld);
        KilledSave(path);
        KilledSave(path);
        KilledSave(dir.file(std::string("anderes-") + writer.file));
        const std::vector<std::string> left = Temporaries(dir.path());
        ASSERT_EQ(left.size(), 3u);
        for (const auto& name : left) MakeOld(dir.file(name));
        KilledSave(path);  // by a run that started after this one: not stale
        // One of the old ones is still being written by someone.
        const std::string inUse = left[0].find("anderes") == std::string::npos ? left[0] : left[1];
        const int lock = ::open(dir.file(inUse).c_str(), O_RDONLY);
        // A flock belongs to the open file, not to the process, so this lock also conflicts with
        // the descriptor that the save opens in this same process. It must be held until the save
        // is done.
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);

        writer.write(path);
        ::close(lock);
        const std::vector<std::string> kept = Temporaries(dir.path());
        // Four leftovers lie there before the save: two old ones of this file, one old one of the
        // other file and one fresh one. Only the old one that is not locked may go, which leaves
        // three.
        EXPECT_EQ(kept.size(), 3u);
        EXPECT_NE(std::find(kept.begin(), kept.end(), inUse), kept.end());
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                                [](const std::string& n) { return n.find("anderes") != std::string::npos; }),
                  1);
    }
}

// A collection of three films under two names (hard links), so that a save writes
// it in place, and the store that keeps its versions on another disk.
class InPlaceSave : public ::testing::Test {
protected:
    // Sets the paths and the expected state for the tests, and must run before save() and
    // expectUntouched(). It can be called again once both names have been removed.
    void makeCollection(const std::string& folder) {
        path = folder + "/liste.tsl";
        secondName = folder + "/zweiter-name.tsl";
        WriteCollectionFile(path, Collection(3), CollectionLines());
        fs::create_hard_link(path, secondName);
        old = ReadBytes(path);
        // Taken last, because adding a hard link changes the file's link count and its status
        // change time.
        stamp = *StampOf(path);
    }

    // Saves 400 films over the collection in a child under limits, keeping the old
    // file as a version when keepCopy; afterRows runs with the bytes written so far.
    ChildResult save(const ChildLimits& limits, bool keepCopy, const std::function<void(rlim_t)>& afterRows = {}) {
        return FileErrorInChild(limits, [&] {
            WriteCollectionFile(
                path, Collection(400), CollectionLines(), {},
                [&](const std::string& replaced, bool renamed) {
                    // An empty string tells the save that no copy was kept. A store that could not
                    // keep one gives the same answer as keepCopy being false.
                    return keepCopy ? store.keep(replaced, renamed).value_or("") : std::string();
                },
                [&](std::size_t rows, std::size_t) {
                    if (afterRows) afterRows(static_cast<rlim_t>(rows * kCollectionRowBytes));
                });
        });
    }

    // Both names hold the old content, and the file is the one the program read:
    // nothing makes it look changed by another program.
    void expectUntouched() const {
        EXPECT_TRUE(ReadBytes(path) == old) << "the old content is gone";
        EXPECT_TRUE(ReadBytes(secondName) == old) << "the second name lost the old content";
        // The optional is empty when the file cannot be examined, so it is checked before it is
        // dereferenced.
        const auto now = StampOf(path);
        ASSERT_TRUE(now);
        EXPECT_TRUE(now->isUnchangedFrom(stamp)) << "looks changed by another program";
    }

    TempDir dir;
    TempDir state;
    // Built from state, so it must stay declared after it. Its folder lies outside dir, so the
    // copy of the old file takes no room on the small file system that one test mounts there.
    BackupStore store{state.file("versions")};
    std::string path;
    std::string secondName;
    std::string old;
    FileStamp stamp;
};

// The new content does not fit: found before the first byte, by reserving the room.
TEST_F(InPlaceSave, AFullFileSystemLeavesBothNamesAsTheyWere) {
    // At 3072 bytes a row, the three old films take 9,216 bytes and fit, while the 400 new ones
    // need 1,228,800 and do not. The mount comes before makeCollection, because it would hide
    // files already in the folder, and as a local it ends before the fixture's dir.
    const SmallFileSystem disk(dir.file("klein"), "512k");
    if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
    makeCollection(dir.file("klein"));
    const ChildResult result = save({}, true);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message,
              "Die Datei \"" + path + "\" kann nicht geschrieben werden: Kein Speicherplatz mehr auf dem Datenträger.");
    expectUntouched();
    EXPECT_EQ(Temporaries(dir.file("klein")), std::vector<std::string>());
}

// Faults of a write in place, each with the sound end: the old content in both names.
TEST_F(InPlaceSave, AFailedWriteLeavesBothNamesAsTheyWere) {
    struct Case {
        const char* what;
        ChildLimits limits;
        bool keepCopy;
        bool limitAfterFirstRows;  // the room was reserved, the write still fails part-way
        std::string reason;
    };
    // The first limit, 65,536 bytes, is below the new size from the start, so the save fails
    // before it touches the old content and its message mentions no restoring. In the second case
    // the old content is already partly overwritten and has to be put back from the copy. In the
    // third the save stops because it has no copy to fall back on.
    const Case cases[] = {
        {"file size limit", {.maxFileBytes = 64 << 10}, true, false, "Die Datei ist zu groß."},
        {"limit reached part-way",
         {},
         true,
         true,
         "Die Datei ist zu groß; ihr bisheriger Inhalt ist unverändert wiederhergestellt."},
        {"no copy of the old content", {}, false, false, "keine Kopie aufbewahren; sie bleibt unverändert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeCollection(dir.path());
        // Lowers the limit to what has just been written, so the next bytes fail although their
        // room is already reserved. With SIGXFSZ ignored, write returns an error instead of the
        // signal ending the child. Writing the old content back falls under the same limit.
        const ChildResult result = save(c.limits, c.keepCopy, [&](rlim_t written) {
            if (!c.limitAfterFirstRows) return;
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{written, written};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.message.starts_with("Die Datei \"" + path + "\" kann nicht geschrieben werden: "))
            << result.message;
        EXPECT_TRUE(result.message.ends_with(c.reason)) << result.message;
        expectUntouched();
        // Both names have to go: create_hard_link fails on an existing name, and a remaining
        // second link would make the next WriteCollectionFile another write in place.
        fs::remove(path);
        fs::remove(secondName);
    }
}

TEST(BadInput, APipeIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::string pipe = dir.file("rohr.tsl");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing, which nobody
    // does here. The time limit ends a child that hangs.
    const ChildResult result = FileErrorInChild({.maxSeconds = 10}, [&] {
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(pipe, store, lines);
    });
    EXPECT_EQ(result.exitCode, 1) << "hung or read a pipe";
    EXPECT_EQ(result.message,
              "Die Datei \"" + pipe + "\" kann nicht geöffnet werden: Das ist keine gewöhnliche Datei.");
}

TEST(BadInput, OnlyAnOrdinaryFileCountsAsACollectionFile) {
    TempDir dir;
    WriteBytes(dir.file("liste.tsl"), "");
    ::mkfifo(dir.file("rohr.tsl").c_str(), 0666);
    fs::create_symlink("liste.tsl", dir.file("link.tsl"));
    fs::create_symlink("rohr.tsl", dir.file("link-rohr.tsl"));
    const std::vector<std::pair<std::string, bool>> cases = {
        {dir.file("liste.tsl"), true},  {dir.file("link.tsl"), true},       {dir.path(), false},
        {dir.file("rohr.tsl"), false},  {dir.file("link-rohr.tsl"), false}, {"/dev/null", false},
        {dir.file("fehlt.tsl"), false},
    };
    // Links are judged by what they point to: the one to liste.tsl counts, the one to the pipe
    // does not. A missing file gives false and no error.
    for (const auto& [path, ordinary] : cases) EXPECT_EQ(IsOrdinaryFile(path), ordinary) << path;
}

TEST(BadInput, ACollectionTooLargeForMemoryLeavesItEmpty) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process at a memory limit instead of throwing";
#endif
    TempDir dir;
    const std::string huge = dir.file("riesig.tsl");
    const std::string small = dir.file("klein.tsl");
    // Rows of zero bytes are entries with empty texts: 2,000,000 of them need about
    // 480 MB for their records and lines (6 GB of file, sparse).
    WriteBytes(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), 2'000'000LL * kCollectionRowBytes), 0);
    WriteCollectionFile(small, Collection(1), CollectionLines());
    // An extra 256 MB is about half of what the records need. The exit code tells how far the
    // child got: 2 means the file was read after all, 3 that something stayed in the store or the
    // lines, 4 that the later read went wrong, and 1 is the expected end.
    const ChildResult result = RunInChild({.extraMemoryBytes = 256 << 20}, [&](std::string& message) {
        TDatBas store;
        CollectionLines lines;
        try {
            ReadCollectionFile(huge, store, lines);
            return 2;
        } catch (const FileError& e) {
            message = e.what();
        }
        // Unlike a torn file, whose whole rows stay in the store, a file too large for memory must
        // leave nothing behind.
        if (store.FilmCount() != 0 || store.SpielCount() != 0 || !lines.empty()) return 3;
        ReadCollectionFile(small, store, lines);  // and the program goes on
        return store.FilmCount() == 1 ? 1 : 4;
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, "Die Datei \"" + huge + "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
}

// The records and line strings of 40,000 rows fit into 64 MB, their texts of 255
// characters (about 130 MB) do not: the reader finds that while it takes them, before
// the memory runs out, so even in a memory cgroup the process is not killed.
TEST(BadInput, ACollectionWhoseTextsOutgrowTheMemoryIsRefusedWhileRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process at a memory limit instead of throwing";
#endif
    TempDir dir;
    const std::string path = dir.file("lang.tsl");
    std::string row(kCollectionRowBytes, '\0');
    for (std::size_t slot = 0; slot < kCollectionRowBytes; slot += kCollectionSlotBytes) {
        // Each slot is a length byte followed by its text. With 255 in the first byte and 255
        // letters after it, each text of the row has the greatest length.
        row[slot] = static_cast<char>(ShortStr::kMaxLength);
        std::fill_n(row.begin() + static_cast<long>(slot) + 1, ShortStr::kMaxLength, 'L');
    }
    std::string rows;
    for (int i = 0; i < 40'000; ++i) rows += row;
    WriteBytes(path, rows);
    for (const ChildLimits& limits : RealMemoryLimits(64 << 20)) {
        SCOPED_TRACE(limits.cgroupMemoryBytes >= 0 ? "in a memory cgroup" : "under RLIMIT_AS");
        const ChildResult result = RunInChild(limits, [&](std::string& message) {
            TDatBas store;
            CollectionLines lines;
            bool opened = false;
            try {
                // The callback marks the point where the reader has accepted the file and begins
                // to take rows. An error before that leaves opened false and ends in exit code 3,
                // as this test is about running short during the reading.
                ReadCollectionFile(path, store, lines, [&] { opened = true; });
                return 2;
            } catch (const TooLargeError& e) {
                message = e.what();
            }
            if (!opened) return 3;  // refused before reading: the records alone would fit
            return store.FilmCount() == 0 && store.SpielCount() == 0 && lines.empty() ? 1 : 4;
        });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.message, "Die Datei \"" + path + "\" ist zu groß für den verfügbaren Arbeitsspeicher.");
    }
}

}  // namespace
