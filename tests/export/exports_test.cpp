/*
 * Builds small collections from a TDatBas store and CollectionLines, runs them through the text,
 * HTML, DIF and CSV writers, and compares the result with expected lines or bytes. Collection
 * texts are Windows-1252, so literals with umlauts pass through Utf8ToCp1252 on the way in, while
 * the outside readers hand cells back as UTF-8. The in-memory tests look at the ExportLines a
 * writer returns. Tests with LibreOffice, ssconvert or Chromium write a file into a TempDir first
 * and skip themselves when the program is missing. The ExportFile tests provoke write errors in a
 * child process and check that the old file survives.
 */
#include "export/exports.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "data/cp1252.h"
#include "data/file_error.h"
#include "export/credits.h"
#include "export/csv.h"
#include "support/sheet_reader.h"
#include "support/test_files.h"

namespace {

using Lines = std::vector<std::string>;

// The range is not checked: from + count must not exceed lines.size(), because iterators past the
// end are undefined behaviour. FilmsOnly asserts the page size before it slices for this reason.
Lines Slice(const Lines& lines, std::size_t from, std::size_t count) {
    return Lines(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(from + count));
}

// The report's fixed footer, from the layout table.
Lines TextFooter() {
    // The credits are held as UTF-8 and converted here, because the report is Windows-1252 like
    // the collection's own texts. \xAF is spelled as a byte for the same reason: it is one byte in
    // that code page but two in UTF-8.
    const Credits& c = TessarinCredits();
    return {" ",
            " ",
            " " + std::string(42, '_') + " ",
            " Diese CD-Lite wurde mit: Tessarin v0.1b",
            " Programmiert von: " + Utf8ToCp1252(c.makerName) + " [" + Utf8ToCp1252(c.makerHomePage) + " ]",
            " " + std::string(57, '\xAF') + " ",
            " ",
            " "};
}

// Each section is followed by four blank lines, except the lending list, which the
// footer follows at once; the file ends every line with CR LF.
TEST(TextReport, SectionsInOrderWithFourBlankLinesAfterEachButTheLast) {
    // The film wish list stays empty, so the expected report goes from the games straight to the
    // game wishes: a section without entries leaves out its heading and its blank lines as well.
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "", "Horror", "x"});
    store.SpielAdd(TSpiel{"Doom", "1", "3D-Shooter", ""});
    CollectionLines lines;
    lines.spielWunsch = {"Myst"};
    lines.verleih = {"Tom: Alien", Utf8ToCp1252("Jörg: Brücke")};
    // A film line shows count and format, so the empty format leaves two blanks in "( 2 *  )"; a
    // game line shows its genre instead. The asterisks match the heading's length, ten for
    // "Filmliste:" and twelve for "Spieleliste:". The last literal is split because a hex escape
    // takes in every hex digit that follows it: written in one piece, \xFC and the c of cke would
    // be read as one escape.
    Lines expected = {" ",
                      " Filmliste: ",
                      " ********** ",
                      " ",
                      " Alien  ( 2 *  )",
                      " ",
                      " ",
                      " ",
                      " ",
                      " Spieleliste: ",
                      " ************ ",
                      " ",
                      " Doom  ( 3D-Shooter )",
                      " ",
                      " ",
                      " ",
                      " ",
                      " Spiele: Wunschliste: ",
                      " ******************** ",
                      " ",
                      " Myst",
                      " ",
                      " ",
                      " ",
                      " ",
                      " Verliehen: ",
                      " ********** ",
                      " ",
                      " Tom: Alien",
                      " J\xF6rg: Br\xFC"
                      "cke"};
    for (const auto& l : TextFooter()) expected.push_back(l);
    const ExportLines report = TextReportLines(store, lines);
    // Both views are compared: lines() holds the texts without line ends, text() the same lines
    // with CR LF after each one, the last included.
    EXPECT_EQ(report.lines(), expected);
    std::string bytes;
    for (const auto& line : expected) bytes += line + "\r\n";
    EXPECT_EQ(report.text(), bytes);
}

// Layout shared by the HTML tests. A page is kHead fixed lines, the tables of the sections that
// have entries, then kFoot fixed lines. Tests reach a table line as page[kHead + n] and a foot
// line as page[page.size() - kFoot + n], so when the layout gains or loses a fixed line these two
// numbers must follow, or the index checks look at the wrong lines.
class HtmlPage : public ::testing::Test {
protected:
    static constexpr std::size_t kHead = 34;
    static constexpr std::size_t kFoot = 25;
    const std::string table =
        " <table width=985 border=1 cellspacing=1 cellpadding=1 bordercolorlight=\"#102070\" "
        "bordercolordark=\"#100050\">";
};

TEST_F(HtmlPage, FilmsOnly) {
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "DVD", "Horror", "gut"});
    store.FilmAdd(TFilm{"Leer", "", "", "", ""});
    store.FilmAdd(TFilm{"Blanks", "1", "AVI", "    ", "k"});
    const Lines page = HtmlPageLines(store, CollectionLines()).lines();
    // Between head and foot come the heading and table tag (2), the column titles with the blank
    // row (9), one line per film (3) and the closing tag (1), which makes 34 + 15 + 25 = 74 lines.
    // This is an ASSERT because the code below indexes into the page without further checks.
    ASSERT_EQ(page.size(), kHead + 2 + 9 + 3 + 1 + kFoot);

    // Line lengths of the head block, as the layout gives them.
    const std::size_t lengths[] = {6,   89,  0,   0,   89,  7,  31, 8, 1,  24, 104, 104, 125, 123, 104, 104, 40,
                                   102, 102, 102, 102, 118, 24, 8,  4, 67, 62, 4,   4,   1,   1,   34,  1,   1};
    for (std::size_t i = 0; i < kHead; ++i) {
        // A zero in the table means that the length is not checked. The line at index 2 contains
        // the home page address, so its length follows the credits; it is compared as a whole
        // below.
        if (lengths[i] != 0) {
            EXPECT_EQ(page[i].size(), lengths[i]) << "head line " << i + 1 << ": " << page[i];
        }
    }
    const std::string home = Utf8ToCp1252(TessarinCredits().makerHomePage);
    EXPECT_EQ(page[2], "    <!-- This file was done with:         Tessarin v0.1b  [ " + home + " ]  -->");

    EXPECT_EQ(page[kHead], "<center><b><u>Filme :</u></b><br><br>");
    EXPECT_EQ(page[kHead + 1], table);
    const Lines header = {
        " <tr>",
        "     <td width=\"40\"><b>#</b></td> ",
        "     <td><b>Film</b></td>",
        "     <td><b>CD-Anzahl</b></td>",
        "     <td><b>CD-Format</b></td>",
        "     <td><b>Genre</b></td>",
        "     <td><b>Kommentar</b></td>",
        " </tr>",
        " <tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"};
    EXPECT_EQ(Slice(page, kHead + 2, 9), header);
    // Six empty cells of 15 characters each, plus five for " <tr>" and five for "</tr>", give 100.
    EXPECT_EQ(page[kHead + 10].size(), 100u);
    EXPECT_EQ(page[kHead + 11],
              " <tr><td>1</td><td>Alien</td><td>2</td><td>DVD</td><td>Horror</td><td>gut</td>     </td></tr> ");
    // An empty count, format or comment becomes a &nbsp; cell with five blanks before it, but an
    // empty genre gives a bare <td></td>. The expected rows pin this difference, so treating the
    // columns alike in the writer would fail here.
    EXPECT_EQ(page[kHead + 12],
              " <tr><td>2</td><td>Leer</td>     <td>&nbsp;</td>     <td>&nbsp;</td><td></td>     <td>&nbsp;</td>     "
              "</td></tr> ");
    // A genre of four blanks is not the same as an empty one: it comes out as the &nbsp; cell with
    // its leading blanks, as an empty count does.
    EXPECT_EQ(page[kHead + 13],
              " <tr><td>3</td><td>Blanks</td><td>1</td><td>AVI</td>     <td>&nbsp;</td><td>k</td>     </td></tr> ");
    EXPECT_EQ(page[kHead + 14], "</table><br><br><br>");
    EXPECT_EQ(page[kHead + 15], " ");
    EXPECT_EQ(page.back(), "</html>");
    // The link target keeps the full address, while the tooltip shows it without its scheme. This
    // is index 7 of the foot, the entry that the length table below leaves at zero.
    EXPECT_EQ(page[page.size() - kFoot + 7], "    [ by <a href=\"" + home + "\" target=\"_blank\" title=\"" +
                                                 Utf8ToCp1252(WithoutScheme(TessarinCredits().makerHomePage)) + "\">" +
                                                 Utf8ToCp1252(TessarinCredits().makerName) + "</a> ]<br>");
    const std::size_t footLengths[] = {1,  12, 1,  1,  16, 42, 18, 0, 19, 4, 66, 63, 13,
                                       19, 4,  15, 17, 79, 92, 49, 8, 18, 4, 7,  7};
    for (std::size_t i = 0; i < kFoot; ++i) {
        // Counting starts at page.size() - kFoot, so these checks hold however many table lines
        // come before the foot. The message adds one to give the line number within the foot.
        if (footLengths[i] != 0) {
            EXPECT_EQ(page[page.size() - kFoot + i].size(), footLengths[i]) << "foot line " << i + 1;
        }
    }
}

TEST_F(HtmlPage, GamesWishesAndLendingAreNumberedPerSection) {
    TDatBas store;
    store.SpielAdd(TSpiel{"Doom", "1", "", "alt"});
    CollectionLines lines;
    lines.filmWunsch = {"Heat", "Ran"};
    lines.verleih = {"Tom"};
    const Lines page = HtmlPageLines(store, lines).lines();
    // What remains after cutting off head and foot is the tables alone, so the comparison also
    // proves that the empty film and game wish sections leave no line behind.
    const Lines body = Slice(page, kHead, page.size() - kHead - kFoot);
    // Wish and lending tables have no title row; their first cell carries the column width
    // instead. Numbers start again at 1 in each table, as the lending row after the two wishes
    // shows.
    const Lines expected = {"<b><u>Wunschfilme :</u></b><br><br>",
                            table,
                            " <tr><td width=\"40\">1</td><td>Heat",
                            " <tr><td width=\"40\">2</td><td>Ran",
                            "</table><br><br><br>",
                            "<b><u>Spiele :</u></b><br><br>",
                            table,
                            " <tr>",
                            "     <td width=\"40\"><b>#</b></td> ",
                            "     <td><b>Spiel</b></td>",
                            "     <td><b>CD-Anzahl</b></td>",
                            "     <td><b>Genre</b></td>",
                            "     <td><b>Kommentar</b></td>",
                            " </tr>",
                            " <tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>",
                            " <tr><td>1</td><td>Doom</td><td>1</td>     <td>&nbsp;</td><td>alt</td>     </td></tr> ",
                            "</table><br><br><br>",
                            "<b><u>Verliehen :</u></b><br><br>",
                            table,
                            " <tr><td width=\"40\">1</td><td>Tom",
                            "</table><br><br><br>"};
    EXPECT_EQ(body, expected);
    // One column fewer than for films: 5 + 5 * 15 + 5 = 85.
    EXPECT_EQ(expected[14].size(), 85u);
}

TEST_F(HtmlPage, UserTextIsEscaped) {
    TDatBas store;
    store.FilmAdd(TFilm{"<script>alert(1)</script> & \"Co\"", "1", "", "R&B", ""});
    CollectionLines lines;
    lines.verleih = {"<b>"};
    const Lines page = HtmlPageLines(store, lines).lines();
    // The ampersand has to be replaced before the other characters, or in the same pass: done
    // last, it would turn &lt; into &amp;lt;. The blank and the parentheses stay as they are.
    EXPECT_EQ(page[kHead + 11],
              " <tr><td>1</td><td>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;</td><td>1</td>"
              "     <td>&nbsp;</td><td>R&amp;B</td>     <td>&nbsp;</td>     </td></tr> ");
    // The last line before the foot is the closing table tag, so the lending row is one line
    // further up, hence the 2.
    EXPECT_EQ(page[page.size() - kFoot - 2], " <tr><td width=\"40\">1</td><td>&lt;b&gt;");
}

// The tables of the page as Chromium builds them: rows of cell texts, table by table.
std::vector<std::vector<std::vector<std::string>>> BrowserTables(const std::string& page) {
    // The reader script prints one line per table row and an empty line after each table. Its
    // output goes to a file in a scratch directory of its own, which keeps it apart from the page
    // under test.
    TempDir scratch;
    const std::string out = scratch.file("tables.txt");
    const std::string command =
        "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/export/read_page.py' '" + page + "' > '" + out + "'";
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one. After a failure the code goes on with whatever the script wrote, and the
    // caller's size check then stops the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // Starts with one open table, and each empty line opens another. Two tables thus leave three
    // entries, the last of them empty, and it is dropped at the end; output without any line gives
    // no table at all.
    std::vector<std::vector<std::vector<std::string>>> tables(1);
    std::istringstream in(ReadBytes(out));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            tables.emplace_back();
            continue;
        }
        tables.back().push_back(ReaderCells(line));
    }
    tables.pop_back();  // after the last table's empty line
    return tables;
}

// A browser shows every table with the texts as typed: umlauts and the euro sign of the
// Windows-1252 page, and markup characters as plain text.
TEST_F(HtmlPage, ABrowserShowsTheTables) {
    if (std::system("command -v chromium > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Chromium (Debian package chromium) is not installed; the page was not rendered";
    }
    TempDir dir;
    TDatBas store;
    // The dash and the euro sign lie in the range from 0x80 to 0x9F, where Windows-1252 differs
    // from ISO 8859-1, so they show whether the page is read in the right encoding. An umlaut
    // alone would not, as it has the same byte in both.
    store.FilmAdd(TFilm{Utf8ToCp1252("Die Brücke – 5 €"), "1", "DVD", "Drama", "Say \"Hi\" & <b>"});
    store.FilmAdd(TFilm{"Leer", "", "", "", ""});
    store.SpielAdd(TSpiel{Utf8ToCp1252("Ölrausch"), "2", "", "<script>x</script>"});
    CollectionLines lines;
    lines.filmWunsch = {"Heat"};
    lines.verleih = {Utf8ToCp1252("Jörg: Alien"), "Tom & Co"};
    WriteExportFile(dir.file("seite.html"), HtmlPageLines(store, lines));
    const auto tables = BrowserTables(dir.file("seite.html"));
    // The game wish list is empty and adds no table; the last two tables come from the fixed foot.
    // The count must hold before the indexing below.
    ASSERT_EQ(tables.size(), 6u);  // films, film wishes, games, lending, credit, display note
    using Rows = std::vector<std::vector<std::string>>;
    // Expected cells are UTF-8 literals, compared without conversion. The &nbsp; cells come back
    // as empty strings, so the blank row below the titles and the unset fields look alike here.
    EXPECT_EQ(tables[0], (Rows{{"#", "Film", "CD-Anzahl", "CD-Format", "Genre", "Kommentar"},
                               {"", "", "", "", "", ""},
                               {"1", "Die Brücke – 5 €", "1", "DVD", "Drama", "Say \"Hi\" & <b>"},
                               {"2", "Leer", "", "", "", ""}}));
    EXPECT_EQ(tables[1], (Rows{{"1", "Heat"}}));
    EXPECT_EQ(tables[2], (Rows{{"#", "Spiel", "CD-Anzahl", "Genre", "Kommentar"},
                               {"", "", "", "", ""},
                               {"1", "Ölrausch", "2", "", "<script>x</script>"}}));
    EXPECT_EQ(tables[3], (Rows{{"1", "Jörg: Alien"}, {"2", "Tom & Co"}}));
}

// Four header items of three lines each. The same twelve lines are expected for an empty film list
// and for ten games, so the sizes in them do not follow the number of records.
Lines DifHeader() {
    return {"TABLE", "0,1", "\"EXCEL\"", "VECTORS", "0,18", "\"\"", "TUPLES", "0,8", "\"\"", "DATA", "0,0", "\"\""};
}

TEST(Dif, EmptyFilmList) {
    // "-1,0" with BOT starts a row, and "1,0" with a quoted line is one text cell. Without films,
    // the empty row below the column titles is followed directly by the row with a single blank
    // cell and the credit row; records would go in between.
    Lines expected = DifHeader();
    const Lines rest = {"-1,0",
                        "BOT",
                        "1,0",
                        "\" \"",
                        "1,0",
                        "\"Die CD-Sammlung enthaelt 0 Filme\"",
                        "-1,0",
                        "BOT",
                        "-1,0",
                        "BOT",
                        "1,0",
                        "\"Nummer\"",
                        "1,0",
                        "\"Filmname\"",
                        "1,0",
                        "\"CD-Anzahl\"",
                        "1,0",
                        "\"CD-Format\"",
                        "1,0",
                        "\"Genre\"",
                        "1,0",
                        "\"Kommentar\"",
                        "-1,0",
                        "BOT",
                        "-1,0",
                        "BOT",
                        "1,0",
                        "\" \"",
                        "-1,0",
                        "BOT",
                        "1,0",
                        "\" \"",
                        "1,0",
                        "\"Diese CD-Sammlung wurde erstellt mit: Tessarin v1.0  [ " +
                            Utf8ToCp1252(TessarinCredits().difHomePage) + " ]\"",
                        "-1,0",
                        "EOD"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(DifLines<TFilm>(TDatBas()).lines(), expected);
}

TEST(Dif, RecordRowsAreStringsWithATrailingBlank) {
    TDatBas store;
    for (int i = 1; i <= 10; ++i) store.SpielAdd(TSpiel{"Spiel " + std::to_string(i), "1", "Sport", ""});
    // SpielSet counts from 1: this replaces the first game, as the row numbered 1 below shows. Its
    // quotes must be doubled inside the quoted cell.
    store.SpielSet(1, TSpiel{"Say \"Hi\"", "2", "Quiz", ""});
    const Lines dif = DifLines<TSpiel>(store).lines();
    EXPECT_EQ(Slice(dif, 0, 12), DifHeader());
    EXPECT_EQ(dif[17], "\"Die CD-Sammlung enthaelt 10 Spiele\"");
    // Column titles: Nummer, Spiel, CD-Anzahl, Genre, Kommentar.
    EXPECT_EQ(dif[25], "\"Spiel\"");
    EXPECT_EQ(dif[31], "\"Kommentar\"");
    // Two lines start the row and each of the five cells takes two more, so a game row is 12 lines
    // long. An empty comment still gets the trailing blank and becomes a cell with one blank.
    const Lines firstRow = {"-1,0", "BOT",    "1,0", "\"1 \"",    "1,0", "\"Say \"\"Hi\"\" \"",
                            "1,0",  "\"2 \"", "1,0", "\"Quiz \"", "1,0", "\" \""};
    // The first record starts at 34: 12 header lines, 6 for the title row, 2 for the gap, 12 for
    // the column titles and 2 for the second gap. For films it would be 36, as they have one more
    // column.
    EXPECT_EQ(Slice(dif, 34, firstRow.size()), firstRow);
    // 34 + 9 * 12 = 142; the number cell's text is three lines further on, at 145.
    const std::size_t tenthRow = 34 + 9 * firstRow.size();
    EXPECT_EQ(dif[tenthRow + 3], "\"10 \"");
    // The credit line comes before the closing "-1,0" and EOD, so it is third from the end. Its
    // version text differs from the v1.0 of the film list.
    EXPECT_NE(dif[dif.size() - 3].find("v0.2  [ "), std::string::npos);
    EXPECT_EQ(dif.back(), "EOD");
}

// A collection whose every field and line holds the given text between words, as a
// file written by another program may hold a line break there.
struct Collection {
    TDatBas store;
    CollectionLines lines;
};

Collection EveryFieldHolding(const std::string& between) {
    // An empty a or b puts the break at the very start or end of a field, so leading, inner and
    // trailing breaks are covered. The Heat record has none and shows whether a neighbouring row
    // is disturbed.
    const auto text = [&](const std::string& a, const std::string& b) { return a + between + b; };
    Collection c;
    c.store.FilmAdd(
        TFilm{text("Alien", "2"), text("2", ""), text("", "DVD"), text("Hor", "ror"), text("Director's", "Cut")});
    c.store.FilmAdd(TFilm{"Heat", "1", "VCD", "Drama", ""});
    c.store.SpielAdd(TSpiel{text("Myst", "III"), text("3", ""), text("Adven", "ture"), text("\"Hi\"", "<b>")});
    c.lines.verleih = {text("Tom", "Alien")};
    c.lines.filmWunsch = {text("Heat", "2")};
    c.lines.spielWunsch = {text("", "Doom")};
    return c;
}

// A line break inside a field would end the record's line early: a spreadsheet reading
// the DIF or CSV file then loses or splits rows. Every export writes it as one blank,
// exactly what the same collection with a blank there gives.
TEST(LineBreaksInFields, EveryExportWritesThemAsABlank) {
    // Each lambda copies text() into a string of its own, because the ExportLines it comes from is
    // a temporary that is gone when the lambda returns.
    const std::pair<const char*, std::function<std::string(const Collection&)>> formats[] = {
        {"text", [](const Collection& c) { return std::string(TextReportLines(c.store, c.lines).text()); }},
        {"html", [](const Collection& c) { return std::string(HtmlPageLines(c.store, c.lines).text()); }},
        {"dif films", [](const Collection& c) { return std::string(DifLines<TFilm>(c.store).text()); }},
        {"dif games", [](const Collection& c) { return std::string(DifLines<TSpiel>(c.store).text()); }},
        {"csv films", [](const Collection& c) { return std::string(CsvLines<TFilm>(c.store).text()); }},
        {"csv games", [](const Collection& c) { return std::string(CsvLines<TSpiel>(c.store).text()); }},
    };
    // Built by the same function as the broken collections, so the separator is the sole
    // difference. As CR LF must give this same output, the pair has to become one blank, not two.
    const Collection blanks = EveryFieldHolding(" ");
    const std::pair<const char*, const char*> lineBreaks[] = {{"\r", "CR"}, {"\n", "LF"}, {"\r\n", "CR LF"}};
    for (const auto& [lineBreak, breakName] : lineBreaks) {
        const Collection broken = EveryFieldHolding(lineBreak);
        for (const auto& [name, write] : formats) {
            SCOPED_TRACE(std::string(name) + ", " + breakName);
            const std::string written = write(broken);
            EXPECT_EQ(written, write(blanks));
            // Every CR is the start of a line end, every LF its end.
            for (std::size_t i = 0; i < written.size(); ++i) {
                // substr stops at the end of the text, so a CR as the last byte yields one
                // character and fails the comparison instead of reading past the end.
                if (written[i] == '\r') {
                    ASSERT_EQ(written.substr(i, 2), "\r\n") << "at byte " << i;
                }
                if (written[i] == '\n') {
                    ASSERT_EQ(written[i - 1], '\r') << "at byte " << i;
                }
            }
        }
    }
}

// LibreOffice reads one row per record, however the fields broke their lines.
TEST(LineBreaksInFields, LibreOfficeReadsOneDifRowPerRecord) {
    if (const std::string missing = MissingReader(SheetReader::LibreOffice); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    TDatBas store;
    store.FilmAdd(TFilm{"Alien\rRomulus", "1", "DVD", "Horror", ""});
    store.FilmAdd(TFilm{"Heat", "2", "DVD", "Krimi", "Zeile 1\nZeile 2"});
    // The break at the end of a field counts as well: it becomes one blank and the DIF cell adds
    // its own, hence the two blanks after the 1 in the expected cell below.
    store.FilmAdd(TFilm{"Ran", "1\r\n", "VCD", "Drama", ""});
    store.FilmAdd(TFilm{"Up", "1", "DVD", "Trick", "danach"});
    WriteExportFile(dir.file("liste.dif"), DifLines<TFilm>(store));
    const std::vector<std::vector<std::string>> rows = ReadSheet(SheetReader::LibreOffice, dir.file("liste.dif")).rows;
    // Title, gap, column titles and gap above the records; a gap and the credit line below.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(4 + store.FilmCount() + 2));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"s1 ", "sAlien Romulus ", "s1 ", "sDVD ", "sHorror ", "s "}));
    EXPECT_EQ(rows[5][5], "sZeile 1 Zeile 2 ");
    EXPECT_EQ(rows[6][2], "s1  ");
    // The row after the film with the trailing break still has number 4 and its comment in the
    // last column, so nothing has moved.
    EXPECT_EQ(rows[7], (std::vector<std::string>{"s4 ", "sUp ", "s1 ", "sDVD ", "sTrick ", "sdanach "}));
}

TEST(ExportFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("liste.txt");
    WriteBytes(path, "alt");
    // Replacing the file needs a new entry in the directory, so taking away write permission there
    // makes the export fail although liste.txt itself could be written. The permission is given
    // back right after the child ends, before the directory is listed and cleaned up.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // The child gives up its privileges because root ignores directory permissions, and the write
    // would succeed when the tests run as root.
    const ChildResult result = FileErrorInChild({.unprivileged = true}, [&] {
        ExportLines text;
        text.push_back("neu");
        WriteExportFile(path, text);
    });
    ::chmod(dir.path().c_str(), 0777);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, "Datei " + path + " kann nicht erstellt werden.\nZugriff verweigert.");
    EXPECT_EQ(ReadBytes(path), "alt");
    EXPECT_EQ(dir.listing(), "liste.txt\n");
}

// An export is passed on to its file as it goes and put in place whole. A write refused
// part-way (here by the file size limit, after a megabyte was passed on) leaves the old
// file and no temporary file beside it.
TEST(ExportFile, ALongExportIsPutInPlaceWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.file("liste.csv");
    TDatBas store;
    // To pass the 2 MiB asserted below, a row must average more than 26 bytes (2097152 / 80000),
    // which a film with all fields set reaches. Shorter fields would need more films.
    for (int i = 0; i < 80000; ++i) store.FilmAdd(TFilm{"Film " + std::to_string(i), "1", "DVD", "Drama", "gut"});
    const ExportLines whole = CsvLines<TFilm>(store);
    ASSERT_GT(whole.text().size(), std::size_t{2} << 20);  // passed on twice at least
    // Streams the rows into the file instead of collecting them first. commit() is what puts the
    // new file in place, so an error before it leaves the old one standing.
    const auto write = [&] {
        ExportFile out(path);
        WriteCsv<TFilm>(out, StoreSource(store));
        out.commit();
    };
    WriteBytes(path, "alt");
    // The limit of 1 MiB applies to the child, so the same lambda can succeed when it is called
    // again in this process below.
    const ChildResult limited = FileErrorInChild({.maxFileBytes = 1 << 20}, write);
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_EQ(limited.message, "Datei " + path + " kann nicht erstellt werden.\nDie Datei ist zu groß.");
    EXPECT_EQ(ReadBytes(path), "alt");
    EXPECT_EQ(dir.listing(), "liste.csv\n");
    write();
    // Compares two routes to the same content: rows streamed through StoreSource and the list that
    // CsvLines builds in memory have to agree byte for byte.
    EXPECT_EQ(ReadBytes(path), whole.text());
    EXPECT_EQ(dir.listing(), "liste.csv\n");
}

// LibreOffice Calc, told that the file is Windows-1252, reads every row and every cell
// as written: umlauts, the euro sign, quotes, and the blank cells of the frame rows.
TEST(Dif, LibreOfficeReadsEveryCell) {
    if (const std::string missing = MissingReader(SheetReader::LibreOffice); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "DVD", "Horror", "Director's Cut"});
    store.FilmAdd(TFilm{Utf8ToCp1252("Die Brücke – 5 €"), "1", "VCD", "", "Say \"Hi\""});
    WriteExportFile(dir.file("liste.dif"), DifLines<TFilm>(store));
    // The two gap rows above the records have no cells at all, while the gap below them holds one
    // blank cell, so {} and {"s "} are not interchangeable. Doubled quotes come back single, and
    // the empty genre is the blank that each record cell ends with.
    const std::vector<std::vector<std::string>> expected = {
        {"s ", "sDie CD-Sammlung enthaelt 2 Filme"},
        {},
        {"sNummer", "sFilmname", "sCD-Anzahl", "sCD-Format", "sGenre", "sKommentar"},
        {},
        {"s1 ", "sAlien ", "s2 ", "sDVD ", "sHorror ", "sDirector's Cut "},
        {"s2 ", "sDie Brücke – 5 € ", "s1 ", "sVCD ", "s ", "sSay \"Hi\" "},
        {"s "},
        {"s ", "sDiese CD-Sammlung wurde erstellt mit: Tessarin v1.0  [ " + TessarinCredits().difHomePage + " ]"}};
    EXPECT_EQ(ReadSheet(SheetReader::LibreOffice, dir.file("liste.dif")).rows, expected);
}

// A real spreadsheet program reads what we write: ssconvert turns the DIF file into CSV.
TEST(Dif, ASpreadsheetProgramReadsIt) {
    if (std::system("command -v ssconvert > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ssconvert (Debian package gnumeric) is not installed; the DIF file was not read back";
    }
    TempDir dir;
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "DVD", "Horror", "Director's Cut"});
    store.FilmAdd(TFilm{Utf8ToCp1252("Die Brücke"), "1", "VCD", "Drama", "Say \"Hi\""});
    WriteExportFile(dir.file("liste.dif"), DifLines<TFilm>(store));
    // The output is sent away to keep the test log readable; the exit code checked next is what
    // tells whether the conversion worked.
    const std::string command = "ssconvert --export-type=Gnumeric_stf:stf_csv '" + dir.file("liste.dif") + "' '" +
                                dir.file("liste.csv") + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string csv = ReadBytes(dir.file("liste.csv"));
    EXPECT_NE(csv.find("Die CD-Sammlung enthaelt 2 Filme"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Nummer,Filmname,CD-Anzahl,CD-Format,Genre,Kommentar"), std::string::npos) << csv;
    // Number-like strings come back as numbers; the blank before the closing quote stays.
    EXPECT_NE(csv.find("1,\"Alien \",2,\"DVD \",\"Horror \",\"Director's Cut \""), std::string::npos) << csv;
    // The search stops before the quotes because the way the program writes them is not part of
    // this test; Hi is looked for separately.
    EXPECT_NE(csv.find("2,\"Die Brücke \",1,\"VCD \",\"Drama \",\"Say "), std::string::npos) << csv;
    // The quoted value stays one cell: the columns after it are not shifted.
    EXPECT_NE(csv.find("Hi"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\" \",\"Diese CD-Sammlung wurde erstellt mit: Tessarin v1.0"), std::string::npos) << csv;
}

}  // namespace
