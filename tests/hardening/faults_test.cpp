// Faults while saving and exporting, and bad input: the old file always survives
// whole, the person gets a German message naming the file and the reason, and nothing
// crashes or hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "data/collection_file.h"
#include "data/file_error.h"
#include "export/exports.h"
#include "export/spreadsheet_app.h"
#include "support/test_files.h"

namespace {

TDatBas Collection(int films) {
    TDatBas store;
    for (int i = 0; i < films; ++i) store.FilmAdd(TFilm{"Film " + std::to_string(i), "1", "DVD", "Drama", std::string(200, 'k')});
    return store;
}

struct Writer {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> write;
};

std::vector<Writer> Writers() {
    static const TDatBas store = Collection(400);
    return {
        {"collection", "liste.tsl", [](const std::string& p) { WriteCollectionFile(p, store, CollectionLines()); }},
        {"text export", "bericht.txt", [](const std::string& p) { WriteExportFile(p, TextReportLines(store, {})); }},
        {"html export", "seite.html", [](const std::string& p) { WriteExportFile(p, HtmlPageLines(store, {})); }},
        {"dif export", "tabelle.dif", [](const std::string& p) { WriteExportFile(p, DifLines(store, true)); }},
        {"xls workbook", "mappe.xls", [](const std::string& p) {
             Workbook book;
             for (int r = 1; r <= 400; ++r) book.WorkSheets(1).SetCell(r, 1, std::string(200, 'z') + std::to_string(r));
             book.SaveAs(p);
         }},
        {"xlsx workbook", "mappe.xlsx", [](const std::string& p) {
             Workbook book;
             for (int r = 1; r <= 4000; ++r) book.WorkSheets(1).SetCell(r, 1, std::string(200, 'z') + std::to_string(r));
             book.SaveAs(p);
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
        const ChildResult result = WriteInChild({.maxFileBytes = 4096}, writer, path);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        // The system's reason in German, never a library's own English text.
        EXPECT_NE(result.message.find("Die Datei ist zu groß"), std::string::npos) << result.message;
        EXPECT_TRUE(ReadBytes(path) == "der alte Stand") << "the old file was replaced";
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
    const pid_t child = ::fork();
    if (child == 0) {
        WriteCollectionFile(path, big, CollectionLines());
        ::_exit(0);
    }
    // Kill it as soon as its temporary file has grown, well before it can finish.
    for (int i = 0; i < 2000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (dir.listing().find(".liste.tsl.") != std::string::npos) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write finished before it could be killed";
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(BadInput, UnreadableFileIsReported) {
    TempDir dir;
    const std::string path = dir.file("geheim.tsl");
    WriteCollectionFile(path, Collection(1), CollectionLines());
    ::chmod(path.c_str(), 0000);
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
    EXPECT_THROW(ReadCollectionFile("/dev/zero", store, lines), FileError);

    TempDir dir;
    std::mt19937 random(7);
    std::string noise(10'000'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    WriteBytes(dir.file("rauschen.tsl"), noise);
    try {
        ReadCollectionFile(dir.file("rauschen.tsl"), store, lines);
        FAIL() << "10,000,000 bytes are no whole number of rows";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Dateiende"), std::string::npos);
    }
    EXPECT_GT(store.FilmCount(), 3000);
    for (const auto& film : store.films().all()) ASSERT_LE(film.Name.view().size(), 255u);
}

}  // namespace
