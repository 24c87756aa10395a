/*
 * Film and game lists go out as CSV and are checked as exact bytes, by other programs' readers,
 * and by the program's own import. Records hold Windows-1252 text while the file is UTF-8 with a
 * byte order mark, so the samples carry ü and € as single bytes and the expected cells as UTF-8.
 * Tests that use Python or LibreOffice first ask Installed and skip themselves when it is missing.
 * The round trip goes from store to CSV to .xlsx to CSV and through the import to records that
 * must equal the first ones.
 */
#include "export/csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "data/cp1252.h"
#include "import/import_source.h"
#include "import/table_import.h"
#include "support/test_files.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// What CSV must quote or keep as it is: ";", quotation marks, a leading blank, umlauts
// and the euro sign; a line break goes out as a blank, as in every export.
TDatBas SampleStore() {
    TDatBas store;
    store.FilmAdd(TFilm{"Alien; Director's Cut", "2", "DVD", "Horror", "Say \"Hi\""});
    // The literal is split after \xFC because the c of cke would be read as part of the hex
    // escape.
    store.FilmAdd(
        TFilm{" Die Br\xFC"
              "cke",
              "1", "VCD", "Drama", "5 \x80"});
    store.FilmAdd(TFilm{"Zwei\r\nZeilen", "", "", "", ""});
    store.SpielAdd(TSpiel{"Myst", "3", "Adventure", ""});
    return store;
}

// Here only cells with ; or a quotation mark are quoted, with inner marks doubled; the leading
// blank in row 2 stays without quotes.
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
        // A line is one row, with commas between cells and two hex digits for each byte, so a
        // comma or line break inside a cell cannot be mistaken for a separator. The row starts
        // with one empty cell and each comma opens another: 41,,4243 gives A, an empty cell and
        // BC.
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

// Lets soffice convert file (--convert-to target) into outdir, with a private profile
// so that the test neither needs nor touches the user's settings.
bool LibreOfficeConverts(const TempDir& dir, const std::string& file, const std::string& target,
                         const std::string& outdir) {
    const std::string command = "soffice --headless -env:UserInstallation=file://" + dir.file("profile") +
                                " --convert-to " + target + " --outdir '" + outdir + "' '" + file +
                                "' > /dev/null 2>&1";
    const bool converted = std::system(command.c_str()) == 0;
    // The check here puts the command into the failure message; the result lets the caller stop
    // with ASSERT_TRUE before it reads a file that was not made.
    EXPECT_TRUE(converted) << command;
    return converted;
}

TEST(CsvExport, WritesTheExactBytes) {
    const TDatBas store = SampleStore();
    EXPECT_EQ(CsvLines<TFilm>(store).text(), kFilmCsv);
    EXPECT_EQ(CsvLines<TSpiel>(store).text(),
              "\xEF\xBB\xBFNummer;Spiel;CD-Anzahl;Genre;Kommentar\r\n1;Myst;3;Adventure;\r\n");
    // An empty store still gives the heading row.
    EXPECT_EQ(CsvLines<TSpiel>(TDatBas()).text(), "\xEF\xBB\xBFNummer;Spiel;CD-Anzahl;Genre;Kommentar\r\n");
}

// Cells that start a formula in a spreadsheet get an apostrophe; it comes off again on
// import, and only the one that was put on.
TEST(CsvExport, CellsThatLookLikeFormulasAreGuarded) {
    // An apostrophe goes before =, +, -, @, tab or CR, and also before an apostrophe that one of
    // these follows. Without that second rule the import could not tell a typed '=schon from a
    // guarded =schon; so it goes out as ''=schon and loses just one mark coming back. 'Apostroph
    // is left as it is.
    const struct {
        std::string cell;
        std::string written;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {"+49", "'+49"},
        {"-", "'-"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"\rCR", "'\rCR"},
        {"'=schon", "''=schon"},
        {"'Apostroph", "'Apostroph"},
        {"Alien = gut", "Alien = gut"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(GuardedCsvCell(c.cell), c.written);
        EXPECT_EQ(UnguardedCsvCell(c.written), c.cell);
    }
    TDatBas store;
    // All five fields are guarded, the CD count too, but not the row number in front.
    store.FilmAdd(TFilm{"=1+1", "-2", "@DVD", "+Horror", "'=x"});
    EXPECT_EQ(CsvLines<TFilm>(store).text(),
              "\xEF\xBB\xBFNummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n1;'=1+1;'-2;'@DVD;'+Horror;''=x\r\n");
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
    // The .xlsx holds the cells as LibreOffice understood them, and ReadCells can open it through
    // openpyxl.
    ASSERT_TRUE(LibreOfficeConverts(dir, dir.file("liste.csv"), "xlsx --infilter=CSV:59,34,76", dir.path()));
    EXPECT_EQ(ReadCells(dir, dir.file("liste.xlsx")), kFilmCells);
}

// Guarded cells open in LibreOffice as text, never as formulas, and come back from its
// own CSV as the very records exported.
TEST(CsvExport, GuardedCellsSurviveARoundTripThroughLibreOffice) {
    if (!Installed("command -v soffice")) {
        GTEST_SKIP() << "soffice (Debian package libreoffice-calc-nogui) is not installed; no round trip was made";
    }
    if (!Installed("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "python3-openpyxl is not installed";
    TDatBas store;
    store.FilmAdd(TFilm{"=HYPERLINK(\"http://example.org\";\"klick\")", "+49 30", "-", "@home", "'=schon"});
    store.FilmAdd(TFilm{"'=schon", "-2", "+", "=1+1", "@"});
    store.FilmAdd(
        TFilm{"Die Br\xFC"
              "cke",
              "1", "DVD", "Drama", "5 \x80; \"gut\""});
    TempDir dir;
    WriteExportFile(dir.file("liste.csv"), CsvLines<TFilm>(store));
    ASSERT_TRUE(LibreOfficeConverts(dir, dir.file("liste.csv"), "xlsx --infilter=CSV:59,34,76", dir.path()));
    // read_cells.py fails on any formula.
    EXPECT_EQ(ReadCells(dir, dir.file("liste.xlsx")).size(), 4u);

    // A folder of its own, as the result is also named liste.csv and would overwrite the export.
    const std::string back = dir.file("zurueck");
    ASSERT_TRUE(LibreOfficeConverts(dir, dir.file("liste.xlsx"), "'csv:Text - txt - csv (StarCalc):59,34,76'", back));
    const std::optional<ImportSource> source = ReadImportSource(back + "/liste.csv", {});
    ASSERT_TRUE(source);
    ImportChoice choice;
    // The title row is settled first because MatchColumns takes it as an argument; the empty
    // KnownTitles names no film as already there.
    choice.titleRow = HasTitleRow(source->table);
    choice.fields = MatchColumns(source->table, choice.titleRow, RecordImportFields<TFilm>());
    const ImportResult<TFilm> imported = ImportRows<TFilm>(source->table, choice, KnownTitles{});
    EXPECT_EQ(imported.records, std::vector<TFilm>(store.films().all().begin(), store.films().all().end()))
        << ReadBytes(back + "/liste.csv");
    // Equal records are not enough: the import must not list a row as skipped or changed either.
    EXPECT_TRUE(imported.skipped.empty() && imported.changed.empty()) << imported.report();
}

}  // namespace
