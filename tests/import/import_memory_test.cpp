// Files too large for the memory the process may use are refused with a message, not
// by the kernel killing the program; blank lines cost no memory at all, and a single
// huge cell is read as a stream and cut. The hostile files are made in the test, large
// where their size is the point (written piece by piece, zipped where the format is a
// zip), and read under real limits: RLIMIT_AS and, where one can be made, a cgroup.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/collection_edits.h"
#include "data/file_error.h"
#include "import/import_source.h"
#include "import/table_import.h"
#include "support/test_files.h"

namespace {

constexpr long long kMiB = 1 << 20;
constexpr long long kGiB = 1 << 30;
// Well below the 200 MB of blank lines, so that a reader holding the whole file fails.
constexpr long long kPeakAllowed = 100 * kMiB;
const std::string kTooLarge = "Sie ist zu groß für den verfügbaren Arbeitsspeicher";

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

// A part of a file: text written count times.
struct Piece {
    std::string text;
    long long count = 1;
};

void WritePieces(std::ostream& out, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        // About a MiB of copies at a time, so that a huge file takes few writes.
        const long long size = std::max<long long>(1, static_cast<long long>(piece.text.size()));
        const long long perBlock = std::clamp<long long>(kMiB / size, 1, piece.count);
        std::string block;
        for (long long i = 0; i < perBlock; ++i) block += piece.text;
        long long left = piece.count;
        for (; left >= perBlock; left -= perBlock) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        for (; left > 0; --left) out.write(piece.text.data(), static_cast<std::streamsize>(piece.text.size()));
    }
}

void WriteFile(const std::string& path, const std::vector<Piece>& pieces) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    WritePieces(out, pieces);
    ASSERT_TRUE(out.flush()) << path;
}

// A zip of the members as a spreadsheet program writes it (deflated, streamed, so a
// member of gigabytes costs little room on the disk). Each member's text is written to
// a file first and zipped piece by piece by Python, which never holds it whole.
struct Member {
    std::string name;
    std::vector<Piece> pieces;
};

void WriteZip(const TempDir& dir, const std::string& path, const std::vector<Member>& members) {
    std::string arguments = ShellArgument(path);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string part = dir.file("member" + std::to_string(i));
        WriteFile(part, members[i].pieces);
        arguments += " " + ShellArgument(members[i].name) + " " + ShellArgument(part);
    }
    RunPython(dir,
              "import os, shutil, sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
              "    for name, part in zip(sys.argv[2::2], sys.argv[3::2]):\n"
              "        with open(part, 'rb') as src, z.open(name, 'w', force_zip64=True) as dst:\n"
              "            shutil.copyfileobj(src, dst, 1 << 20)\n"
              "        os.remove(part)\n",
              arguments);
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

// The import as the window runs it, with the columns it proposes: exit code 0 and the
// report when it is taken, 1 and the message when it is refused.
ChildResult ImportReportInChild(const ChildLimits& limits, const std::string& path) {
    return RunInChild(limits, [&](std::string& message) {
        try {
            const std::optional<ImportSource> source = ReadImportSource(path, {});
            if (!source) return 3;
            ImportChoice choice;
            choice.titleRow = HasTitleRow(source->table);
            choice.fields = MatchColumns(source->table, choice.titleRow, RecordImportFields<TFilm>());
            message = ImportRows<TFilm>(source->table, choice, KnownTitles{}).report();
            return 0;
        } catch (const FileError& e) {
            message = e.what();
            return 1;
        } catch (const ImportError& e) {
            message = std::string("ImportError: ") + e.what();
            return 2;
        }
    });
}

// The limit of the hostile cases, and the size of their huge parts: larger than the
// limit, so that holding one whole fails, yet small enough to be written and read in
// a few seconds.
constexpr long long kLimit = 128 * kMiB;
constexpr long long kHuge = 160 * kMiB;

const std::string kCutReport =
    "1 Film wurde übernommen.\n\nGeändert übernommen: 1 Zeile\nnach 255 Zeichen abgeschnitten: 1 – Zeile 2";

// A hostile file, read under every real limit: expected the exit code and message of
// ImportReportInChild, "refused" for the message naming the file as too large.
struct HostileFile {
    const char* name;
    const char* file;
    std::function<void(const TempDir&, const std::string&)> write;
    int exitCode;
    std::string message;
};

void ExpectEachUnderRealLimits(const std::vector<HostileFile>& cases) {
    for (const HostileFile& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = dir.file(c.file);
        c.write(dir, path);
        const std::string refused = "Die Datei \"" + path + "\" kann nicht importiert werden: " + kTooLarge + ".";
        for (const ChildLimits& limits : RealMemoryLimits(kLimit)) {
            SCOPED_TRACE(limits.cgroupMemoryBytes >= 0 ? "in a memory cgroup" : "under RLIMIT_AS");
            const ChildResult result = ImportReportInChild(limits, path);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.message;
            EXPECT_EQ(result.message, c.message == "refused" ? refused : c.message);
        }
    }
}

const std::string kOdsHead =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)"
    R"(<table:table table:name="Filme"><table:table-row><table:table-cell><text:p>Titel</text:p>)"
    R"(</table:table-cell></table:table-row>)";
const std::string kOdsTail = "</table:table></office:spreadsheet></office:body></office:document-content>";

// A workbook of one sheet: a title row, then rows.
void WriteOds(const TempDir& dir, const std::string& path, std::vector<Piece> rows) {
    rows.insert(rows.begin(), {kOdsHead});
    rows.push_back({kOdsTail});
    WriteZip(dir, path, {{"content.xml", rows}});
}

// The same as Excel writes it; strings empty for a workbook without shared strings.
void WriteXlsx(const TempDir& dir, const std::string& path, std::vector<Piece> strings, std::vector<Piece> rows) {
    std::vector<Member> members = {
        {"xl/workbook.xml",
         {{R"(<workbook><sheets><sheet name="Filme" r:id="rId1" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/></sheets></workbook>)"}}},
        {"xl/_rels/workbook.xml.rels",
         {{R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"}}},
    };
    rows.insert(rows.begin(),
                {R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Titel</t></is></c></row>)"});
    rows.push_back({"</sheetData></worksheet>"});
    members.push_back({"xl/worksheets/sheet1.xml", rows});
    if (!strings.empty()) {
        strings.insert(strings.begin(), {"<sst>"});
        strings.push_back({"</sst>"});
        members.push_back({"xl/sharedStrings.xml", strings});
    }
    WriteZip(dir, path, members);
}

// A line of one huge cell is read as a stream: the row is taken, counted as cut. A
// line of more cells than fit is refused.
TEST(ImportMemory, AHugeLineOfTextIsCutOrRefused) {
    if (kAddressSanitizer) GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    ExpectEachUnderRealLimits({
        {"one huge cell", "eine_zeile.csv",
         [](const TempDir&, const std::string& path) {
             WriteFile(path, {{"Titel\n"}, {"x", kHuge}, {"\n"}});
         },
         0, kCutReport},
        {"many small cells", "viele_zellen.csv",
         [](const TempDir&, const std::string& path) {
             WriteFile(path, {{"Titel\n"}, {"x;", kHuge / 2}, {"\n"}});
         },
         1, "refused"},
    });
}

// Repeats and blank runs are weighed before they are spread out; elements nested
// deeper than memory allows are refused.
TEST(ImportMemory, LibreOfficeRepeatsAndNestingAreWeighed) {
    if (kAddressSanitizer) GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    ExpectEachUnderRealLimits({
        {"a row repeated a million times across all 16,384 columns", "wiederholt.ods",
         [](const TempDir& dir, const std::string& path) {
             WriteOds(dir, path,
                      {{R"(<table:table-row table:number-rows-repeated="1000000">)"
                        R"(<table:table-cell table:number-columns-repeated="16384"><text:p>x</text:p>)"
                        R"(</table:table-cell></table:table-row>)"}});
         },
         1, "refused"},
        {"a cell of blank runs larger than the limit", "leerzeichen.ods",
         [](const TempDir& dir, const std::string& path) {
             WriteOds(dir, path,
                      {{"<table:table-row><table:table-cell><text:p>x"},
                       {R"(<text:s text:c="16384"/>)", kHuge / 16384},
                       {"</text:p></table:table-cell></table:table-row>"}});
         },
         0, kCutReport},
        {"5 million nested elements", "verschachtelt.ods",
         [](const TempDir& dir, const std::string& path) {
             WriteOds(dir, path, {{"<a>", 5'000'000}, {"</a>", 5'000'000}});
         },
         1, "refused"},
    });
}

// A huge shared string is cut; strings and cells that would spread beyond the limit
// are refused.
TEST(ImportMemory, ExcelStringsAndFarCellsAreWeighed) {
    if (kAddressSanitizer) GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    ExpectEachUnderRealLimits({
        {"a shared string larger than the limit", "riesentext.xlsx",
         [](const TempDir& dir, const std::string& path) {
             WriteXlsx(dir, path, {{"<si><t>"}, {"x", kHuge}, {"</t></si>"}},
                       {{R"(<row r="2"><c r="A2" t="s"><v>0</v></c></row>)"}});
         },
         0, kCutReport},
        {"a shared string in a million cells", "oft.xlsx",
         [](const TempDir& dir, const std::string& path) {
             WriteXlsx(dir, path, {{"<si><t>" + std::string(1000, 'y') + "</t></si>"}},
                       {{R"(<row><c t="s"><v>0</v></c></row>)", 1'000'000}});
         },
         1, "refused"},
        {"cells at column XFD in 100,000 rows", "xfd.xlsx",
         [](const TempDir& dir, const std::string& path) {
             WriteXlsx(dir, path, {}, {{R"(<row><c r="XFD1" t="inlineStr"><is><t>x</t></is></c></row>)", 100'000}});
         },
         1, "refused"},
    });
}

TEST(ImportMemory, AHugeTellicoCommentIsCut) {
    if (kAddressSanitizer) GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    ExpectEachUnderRealLimits({
        {"a comment larger than the limit", "kommentar.tc",
         [](const TempDir& dir, const std::string& path) {
             WriteZip(dir, path,
                      {{"tellico.xml",
                        {{R"(<tellico syntaxVersion="11"><collection title="Filme" type="3"><entry id="1">)"
                          R"(<title>A</title><comments>)"},
                         {"z", kHuge},
                         {"</comments></entry></collection></tellico>"}}}});
         },
         0, kCutReport},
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
    // Three million rows take a table of some 80 MB, but with the room of the list they
    // join about 750 MB of records.
    WriteRepeated(path, "a\n", 6 * kMiB);
    const ChildResult result = ImportInChild({.extraMemoryBytes = 512 * kMiB}, path);
    EXPECT_EQ(result.exitCode, 2) << result.message;
    EXPECT_EQ(result.message, "ImportError: " + kTooLarge);
}

// Records are small, but their long texts lie beside them, and the undo step and the
// list take them again: a table whose records would fit by their number is refused
// when their texts would not, instead of running out of memory half-way through
// taking them into the list.
TEST(ImportMemory, TheTextsOfTheRecordsAreWeighedToo) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address space limit does not work under AddressSanitizer";
    TempDir dir;
    const std::string path = dir.file("lang.csv");
    // 150,000 rows of 400 characters: a table of some 60 MB, records of 36 MB with the
    // room of the list, but their texts three times over, some 200 MB more.
    std::string rows = "Titel;Kommentar\n";
    const std::string filler(190, 'x');
    for (int row = 0; row < 150'000; ++row) {
        rows += std::to_string(1'000'000 + row) + filler + ';' + filler + "0123456789\n";
    }
    WriteBytes(path, rows);
    rows = {};
    const ChildResult result = RunInChild({.extraMemoryBytes = 200 * kMiB}, [&](std::string& message) {
        try {
            const std::optional<ImportSource> source = ReadImportSource(path, {});
            if (!source) return 3;
            const ImportChoice choice{true, {ImportField::Name, ImportField::Kommentar}};
            ImportResult<TFilm> imported = ImportRows<TFilm>(source->table, choice, KnownTitles{});
            TDatBas store;
            CollectionLines lines;
            CollectionEdits(store, lines).import(std::move(imported.records), {-1, 0});
            message = std::to_string(store.FilmCount()) + " records";
            return 0;
        } catch (const FileError& e) {
            message = e.what();
            return 1;
        } catch (const ImportError& e) {
            message = std::string("ImportError: ") + e.what();
            return 2;
        }
    });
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
