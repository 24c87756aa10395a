#include "export/csv.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "data/cp1252.h"
#include "data/file_error.h"
#include "support/test_files.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// What CSV must quote or keep as it is: ";", quotation marks, a leading blank, umlauts
// and the euro sign; a line break goes out as a blank, as in every export.
TDatBas SampleStore() {
    TDatBas store;
    store.FilmAdd(TFilm{"Alien; Director's Cut", "2", "DVD", "Horror", "Say \"Hi\""});
    store.FilmAdd(
        TFilm{" Die Br\xFC"
              "cke",
              "1", "VCD", "Drama", "5 \x80"});
    store.FilmAdd(TFilm{"Zwei\r\nZeilen", "", "", "", ""});
    store.SpielAdd(TSpiel{"Myst", "3", "Adventure", ""});
    return store;
}

const std::string kFilmCsv =
    "\xEF\xBB\xBFNummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n"
    "1;\"Alien; Director's Cut\";2;DVD;Horror;\"Say \"\"Hi\"\"\"\r\n"
    "2; Die Br\xC3\xBC"
    "cke;1;VCD;Drama;5 \xE2\x82\xAC\r\n"
    "3;Zwei Zeilen;;;;\r\n";

// The cells a spreadsheet should show for kFilmCsv.
const Rows kFilmCells = {
    {"Nummer", "Filmname", "CD-Anzahl", "CD-Format", "Genre", "Kommentar"},
    {"1", "Alien; Director's Cut", "2", "DVD", "Horror", "Say \"Hi\""},
    {"2", " Die Brücke", "1", "VCD", "Drama", "5 €"},
    {"3", "Zwei Zeilen", "", "", "", ""},
};

bool Installed(const char* check) { return std::system((std::string(check) + " > /dev/null 2>&1").c_str()) == 0; }

// The cells python's csv module (a .csv file) or openpyxl (an .xlsx file) finds.
Rows ReadCells(const TempDir& dir, const std::string& path) {
    const std::string out = dir.file("cells.txt");
    const std::string command =
        "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/export/read_cells.py' '" + path + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Rows rows;
    std::istringstream in(ReadBytes(out));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells(1);
        for (std::size_t i = 0; i < line.size(); i += line[i] == ',' ? 1 : 2) {
            if (line[i] == ',') {
                cells.emplace_back();
            } else {
                cells.back() += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            }
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(CsvExport, WritesTheExactBytes) {
    const TDatBas store = SampleStore();
    EXPECT_EQ(CsvLines<TFilm>(store).text(), kFilmCsv);
    EXPECT_EQ(CsvLines<TSpiel>(store).text(),
              "\xEF\xBB\xBFNummer;Spiel;CD-Anzahl;Genre;Kommentar\r\n1;Myst;3;Adventure;\r\n");
    EXPECT_EQ(CsvLines<TSpiel>(TDatBas()).text(), "\xEF\xBB\xBFNummer;Spiel;CD-Anzahl;Genre;Kommentar\r\n");
}

TEST(CsvExport, PythonsCsvModuleReadsItCellForCell) {
    if (!Installed("/usr/bin/python3 -c ''"))
        GTEST_SKIP() << "python3 is not installed; the CSV file was not read back";
    TempDir dir;
    WriteExportFile(dir.file("liste.csv"), CsvLines<TFilm>(SampleStore()));
    EXPECT_EQ(ReadCells(dir, dir.file("liste.csv")), kFilmCells);
}

TEST(CsvExport, LibreOfficeReadsItCellForCell) {
    if (!Installed("command -v soffice")) {
        GTEST_SKIP()
            << "soffice (Debian package libreoffice-calc-nogui) is not installed; the CSV file was not read back";
    }
    if (!Installed("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "python3-openpyxl is not installed";
    TempDir dir;
    WriteExportFile(dir.file("liste.csv"), CsvLines<TFilm>(SampleStore()));
    // A private profile, so the test neither needs nor touches the user's settings.
    const std::string command = "soffice --headless -env:UserInstallation=file://" + dir.file("profile") +
                                " --convert-to xlsx --infilter=CSV:59,34,76 --outdir '" + dir.path() + "' '" +
                                dir.file("liste.csv") + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadCells(dir, dir.file("liste.xlsx")), kFilmCells);
}

struct ImportCase {
    const char* name;
    std::string input;
    std::vector<TFilm> films;
    std::vector<CsvNote> skipped;
    std::vector<CsvNote> changed;
};

TEST(CsvImport, ReadsSeparatorsEncodingsAndTitleLines) {
    const std::string longText(300, 'a');
    const ImportCase cases[] = {
        {"our own export, with byte-order mark",
         kFilmCsv,
         {{"Alien; Director's Cut", "2", "DVD", "Horror", "Say \"Hi\""},
          {" Die Br\xFC"
           "cke",
           "1", "VCD", "Drama", "5 \x80"},
          {"Zwei Zeilen", "", "", "", ""}},
         {},
         {}},
        {"commas, no title line, no byte-order mark",
         "Alien,2,DVD,Horror,gut\nHeat,1\n",
         {{"Alien", "2", "DVD", "Horror", "gut"}, {"Heat", "1", "", "", ""}},
         {},
         {}},
        {"tabs and titles in any case and order",
         "GENRE\tTitel\tkommentar\r\nHorror\tAlien\tgut\r\n",
         {{"Alien", "", "", "Horror", "gut"}},
         {},
         {}},
        {"quoted line breaks become blanks, doubled quotation marks one",
         "Film;Kommentar\n\"Heat\";\"Zeile 1\nZeile 2 \"\"zitiert\"\"\"\n",
         {{"Heat", "", "", "", "Zeile 1 Zeile 2 \"zitiert\""}},
         {},
         {}},
        {"Windows-1252 when the bytes are not UTF-8",
         "Name;Kommentar\r\nM\xFCnchen;5 \x80\r\n",
         {{"M\xFCnchen", "", "", "", "5 \x80"}},
         {},
         {}},
        {"UTF-8 without byte-order mark",
         "Name;Kommentar\nMünchen;5 €\n",
         {{"M\xFCnchen", "", "", "", "5 \x80"}},
         {},
         {}},
        {"characters Windows-1252 cannot hold",
         "Name\n東京\nWas?\n",
         {{"??", "", "", "", ""}, {"Was?", "", "", "", ""}},
         {},
         {{2, "Zeichen ohne Windows-1252-Entsprechung als „?“ übernommen"}}},
        {"a field over 255 characters is cut",
         "Name;Kommentar\nAlien;" + longText + "\n",
         {{"Alien", "", "", "", std::string(255, 'a')}},
         {},
         {{2, "Text nach 255 Zeichen abgeschnitten"}}},
        {"rows without a name are skipped, empty rows ignored",
         "Name;Genre\n;Drama\n;;\n\nAlien;Horror\nx;Drama\n",
         {{"Alien", "", "", "Horror", ""}},
         {{2, "kein Name"}, {6, "der Name „x“ steht in der Sammlungsdatei für einen leeren Platz"}},
         {}},
        {"our export without its title line: the running numbers are dropped",
         "1;Alien;2;DVD;Horror;gut\r\n2;Heat;1;VCD;Krimi;\r\n",
         {{"Alien", "2", "DVD", "Horror", "gut"}, {"Heat", "1", "VCD", "Krimi", ""}},
         {},
         {}},
        {"more cells than fields without a title line",
         "Alien;2;DVD;Horror;gut;mehr\n",
         {{"Alien", "2", "DVD", "Horror", "gut"}},
         {},
         {{1, "Spalten hinter den 5 Feldern nicht übernommen"}}},
        {"line numbers count the lines of the file",
         "Name;Kommentar\n\"a\nb\";c\n;ohne Namen\n",
         {{"a b", "", "", "", "c"}},
         {{4, "kein Name"}},
         {}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvImport<TFilm> import = ReadCsvRecords<TFilm>(c.input);
        EXPECT_EQ(import.records, c.films);
        EXPECT_EQ(import.skipped, c.skipped);
        EXPECT_EQ(import.changed, c.changed);
    }
}

// A long import reports its progress while it splits and while it takes the rows, and
// stops at either when asked to, having taken nothing.
TEST(CsvImport, ProgressIsReportedAndStopsTheReading) {
    std::string text = "Name;CDs\n";
    for (int i = 0; i < 20000; ++i) text += "Film " + std::to_string(i) + ";1\n";
    std::vector<std::size_t> seen;
    const CsvImport<TFilm> whole = ReadCsvRecords<TFilm>(text, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 2 * text.size());
        EXPECT_LE(done, total);
        if (!seen.empty()) {
            EXPECT_GE(done, seen.back());
        }
        seen.push_back(done);
        return true;
    });
    EXPECT_EQ(whole.records.size(), 20000u);
    EXPECT_FALSE(whole.cancelled);
    ASSERT_GE(seen.size(), 6u);
    const struct {
        const char* name;
        std::size_t stopAtReport;
    } cases[] = {{"while splitting", 1}, {"while taking rows", seen.size() - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t reports = 0;
        const CsvImport<TFilm> stopped =
            ReadCsvRecords<TFilm>(text, [&](std::size_t, std::size_t) { return ++reports < c.stopAtReport; });
        EXPECT_TRUE(stopped.cancelled);
        EXPECT_TRUE(stopped.records.empty());
        EXPECT_EQ(reports, c.stopAtReport);
    }
}

TEST(CsvImport, GamesTakeTheirOwnFieldsFromAFilmTable) {
    const CsvImport<TSpiel> import = ReadCsvRecords<TSpiel>(kFilmCsv);
    const std::vector<TSpiel> expected = {{"Alien; Director's Cut", "2", "Horror", "Say \"Hi\""},
                                          {" Die Br\xFC"
                                           "cke",
                                           "1", "Drama", "5 \x80"},
                                          {"Zwei Zeilen", "", "", ""}};
    EXPECT_EQ(import.records, expected);
}

TEST(CsvImport, InputThatIsNoCsvTextIsRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Sie ist leer"},
        {"\xEF\xBB\xBF", "Sie ist leer"},
        {std::string("PK\x03\x04\0\0", 6), "Sie ist keine Textdatei"},
        {"Name;Kommentar\nAlien;\"offen\nweiter\n", "Das Anführungszeichen in Zeile 2 wird nicht geschlossen"},
    };
    for (const auto& [input, message] : cases) {
        try {
            ReadCsvRecords<TFilm>(input);
            ADD_FAILURE() << "accepted: " << input;
        } catch (const CsvError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(CsvImport, ExportThenImportGivesTheSameRecords) {
    std::string everyByte;
    for (int b = 0x20; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
    TDatBas store;
    store.FilmAdd(TFilm{everyByte, "2", " DVD ", "", std::string(255, 'k')});
    store.FilmAdd(TFilm{"\"", ";", "1;2", "\"\"", "=1+1"});
    store.SpielAdd(TSpiel{"Myst", "", "Adventure", everyByte});
    const CsvImport<TFilm> films = ReadCsvRecords<TFilm>(CsvLines<TFilm>(store).text());
    const CsvImport<TSpiel> games = ReadCsvRecords<TSpiel>(CsvLines<TSpiel>(store).text());
    EXPECT_EQ(films.records, std::vector<TFilm>(store.films().all().begin(), store.films().all().end()));
    EXPECT_EQ(games.records, std::vector<TSpiel>(store.spiele().all().begin(), store.spiele().all().end()));
    EXPECT_TRUE(films.skipped.empty() && films.changed.empty() && games.skipped.empty() && games.changed.empty());
}

TEST(CsvImport, TheReportNamesAtMostTwentyLinesOfEachKind) {
    CsvImport<TFilm> import;
    import.records.resize(1);
    for (std::size_t line = 2; line <= 23; ++line) import.skipped.push_back({line, "kein Name"});
    import.changed.push_back({30, "Text nach 255 Zeichen abgeschnitten"});
    std::string expected = "1 Film wurde übernommen.\n\nÜbersprungen:";
    for (int line = 2; line <= 21; ++line) expected += "\nZeile " + std::to_string(line) + ": kein Name";
    expected += "\n… und 2 weitere Zeilen\n\nGeändert übernommen:\nZeile 30: Text nach 255 Zeichen abgeschnitten";
    EXPECT_EQ(import.report(), expected);

    CsvImport<TSpiel> games;
    EXPECT_EQ(games.report(), "0 Spiele wurden übernommen.");
}

TEST(CsvImportFile, ErrorsNameTheFile) {
    TempDir dir;
    const std::string missing = dir.file("fehlt.csv");
    const std::string broken = dir.file("kaputt.csv");
    WriteBytes(broken, "Name\n\"offen\n");
    const std::string pipe = dir.file("rohr.csv");  // opening it would wait for a writer
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::pair<std::string, std::string> cases[] = {
        {pipe, "Die Datei \"" + pipe + "\" kann nicht geöffnet werden: Das ist keine gewöhnliche Datei."},
        {missing, "Die Datei \"" + missing + "\" kann nicht geöffnet werden: Datei oder Ordner nicht gefunden."},
        {broken, "Die Datei \"" + broken +
                     "\" kann nicht importiert werden: Das Anführungszeichen in Zeile 2 wird nicht geschlossen."},
    };
    for (const auto& [path, message] : cases) {
        try {
            ReadCsvFile<TFilm>(path);
            ADD_FAILURE() << "accepted: " << path;
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define CSV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CSV_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef CSV_TEST_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(CsvImportFile, AFileLargerThanMemoryIsRefused) {
    if (kAddressSanitizer) GTEST_SKIP() << "an address space limit does not work under AddressSanitizer";
    TempDir dir;
    const std::string path = dir.file("riesig.csv");
    WriteBytes(path, "Name\n");
    ASSERT_EQ(::truncate(path.c_str(), 8LL << 30), 0);  // sparse: takes no room on the disk
    const ChildResult result = RunInChild({}, [&](std::string& message) {
        const rlimit limit{1LL << 30, 1LL << 30};
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            ReadCsvFile<TFilm>(path);
        } catch (const FileError& e) {
            message = e.what();
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, "Die Datei \"" + path +
                                  "\" kann nicht importiert werden: Sie ist zu groß für den freien Arbeitsspeicher.");
}

}  // namespace
