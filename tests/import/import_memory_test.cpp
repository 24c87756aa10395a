// Files too large for the memory the process may use are refused with a message, not
// by the kernel killing the program; blank lines cost no memory at all.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "data/file_error.h"
#include "import/import_source.h"
#include "import/table_import.h"
#include "support/test_files.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define IMPORT_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMPORT_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef IMPORT_TEST_ADDRESS_SANITIZER
// Its shadow memory takes terabytes of address space and inflates the resident size.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr long long kMiB = 1 << 20;
constexpr long long kGiB = 1 << 30;
// Well below the 200 MB of blank lines, so that a reader holding the whole file fails.
constexpr long long kPeakAllowed = 100 * kMiB;
const std::string kTooLarge = "Sie ist zu groß für den freien Arbeitsspeicher";

// Writes block again and again until the file holds at least bytes, without holding
// the file's text in memory.
void WriteRepeated(const std::string& path, const std::string& block, long long bytes) {
    std::string piece;
    while (static_cast<long long>(piece.size()) < kMiB) piece += block;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (long long written = 0; written < bytes; written += static_cast<long long>(piece.size()))
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    ASSERT_TRUE(out.flush()) << path;
}

long long PeakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// The import as the window runs it, with the columns it proposes; the child's exit
// code tells how it ended, its message the error or the numbers seen.
ChildResult ImportInChild(const ChildLimits& limits, const std::string& path) {
    return RunInChild(limits, [&](std::string& message) {
        try {
            const std::optional<ImportSource> source = ReadImportSource(path, {});
            if (!source) return 3;
            const long long peak = PeakResidentBytes();
            ImportChoice choice;
            choice.titleRow = HasTitleRow(source->table);
            choice.fields = MatchColumns(source->table, choice.titleRow, RecordImportFields<TFilm>());
            const ImportResult<TFilm> result = ImportRows<TFilm>(source->table, choice, KnownTitles{});
            message = std::to_string(source->table.rows()) + " rows, " + std::to_string(result.records.size()) +
                      " records, peak " + std::to_string(peak / kMiB) + " MiB";
            return peak < kPeakAllowed ? 0 : 4;
        } catch (const FileError& e) {
            message = e.what();
            return 1;
        } catch (const ImportError& e) {
            message = std::string("ImportError: ") + e.what();
            // Refused before the records took their room.
            return PeakResidentBytes() < kPeakAllowed ? 2 : 5;
        }
    });
}

TEST(ImportMemory, BlankLinesCostNothing) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer inflates the resident size";
    TempDir dir;
    const std::string path = dir.file("leer.csv");
    std::string block = std::string(500, '\n') + std::string(200, '\r') + ";;;;\r\n";
    for (int i = 0; i < 300; ++i) block += "\r\n";
    WriteRepeated(path, block, 200 * kMiB);
    const ChildResult result = ImportInChild({}, path);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_TRUE(result.message.starts_with("0 rows, 0 records")) << result.message;
}

TEST(ImportMemory, RecordsThatWouldNotFitAreRefusedBeforeAnyIsTaken) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address space limit does not work under AddressSanitizer";
    TempDir dir;
    const std::string path = dir.file("kurz.csv");
    // A million rows take a table of some 30 MB, but nearly 4 GB of records.
    WriteRepeated(path, "a\n", 2'000'000);
    const ChildResult result = ImportInChild({.extraMemoryBytes = kGiB}, path);
    EXPECT_EQ(result.exitCode, 2) << result.message;
    EXPECT_EQ(result.message, "ImportError: " + kTooLarge);
}

TEST(ImportMemory, ATableThatWouldNotFitIsRefusedWhileReading) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address space limit does not work under AddressSanitizer";
    TempDir dir;
    const std::string path = dir.file("breit.csv");
    // Each empty cell costs the file one separator but the table the 8 bytes of its end:
    // 160 MB of text would need well over the 1 GiB allowed.
    WriteRepeated(path, "a" + std::string(998, ';') + "a\n", 160 * kMiB);
    const ChildResult result = ImportInChild({.extraMemoryBytes = kGiB}, path);
    EXPECT_EQ(result.exitCode, 1) << result.message;
    EXPECT_EQ(result.message, "Die Datei \"" + path + "\" kann nicht importiert werden: " + kTooLarge + ".");
}

}  // namespace
