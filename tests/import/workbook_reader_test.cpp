/*
 * Checks the readers for workbooks and Tellico catalogues against real files, which are made in a
 * temporary folder by LibreOffice, by Python or from XML text packed with Zip. WorkbookSheets
 * lists the sheet names, ReadWorkbookSheet turns one sheet into a CellTable, and ReadTellico
 * returns such a table with the loan dates and a flag for games. Rows copies a table into plain
 * values that can be compared and printed, and ImportMessage turns a refusal into its text. One
 * test carries a catalogue on through MatchColumns and ImportRows, to see its loans arrive with
 * the imported records.
 */
#include "import/workbook_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "import/table_import.h"
#include "support/test_files.h"

namespace {

// A row as expected: its line in the sheet and its cells.
struct Row {
    std::size_t line;
    std::vector<std::string> cells;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this function by its name and the type of its argument and uses it when a
// comparison fails. The brackets make empty cells visible, as in "2: [Alien] [] [Drama]".
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.line << ':';
    for (const std::string& cell : row.cells) *out << " [" << cell << ']';
}

// Takes the cell count of each row, not the column count of the table, so a test also notices when
// a row is padded with empty cells or cut short.
std::vector<Row> Rows(const CellTable& table) {
    std::vector<Row> rows;
    for (std::size_t r = 0; r < table.rows(); ++r) {
        Row& row = rows.emplace_back(Row{table.line(r), {}});
        for (std::size_t c = 0; c < table.cells(r); ++c) row.cells.emplace_back(table.cell(r, c));
    }
    return rows;
}

// Returns the text of the ImportError that the call throws. Without an error it returns a text
// that no test expects, so a missing refusal shows up as an ordinary mismatch. Exceptions of other
// types pass through and fail the test.
std::string ImportMessage(const std::function<void()>& read) {
    try {
        read();
    } catch (const ImportError& error) {
        return error.what();
    }
    return "(kein Fehler)";
}

// Packs files of the folder into a zip: member name, then file name.
const char* const kZipScript = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for member, name in zip(sys.argv[2::2], sys.argv[3::2]):
        z.write(name, member)
)";

// Writes each member's text to a file of its own, then has the script pack these files under their
// member names, in the order given. Returns the path of the archive. The names are put between
// single quotes and so must not contain one.
std::string Zip(const TempDir& dir, const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& members) {
    std::string arguments = "'" + dir.file(name) + "'";
    for (const auto& [member, text] : members) {
        // The argument string grows with each member, so its length gives a different file name
        // each time within one call. A later call may use a name again, but only after the earlier
        // archive has been packed.
        const std::string source = dir.file("member-" + std::to_string(arguments.size()));
        WriteBytes(source, text);
        arguments += " '" + member + "' '" + source + "'";
    }
    RunPython(dir, kZipScript, arguments);
    return dir.file(name);
}

TEST(WorkbookReader, LibreOfficeWorkbooksCellForCell) {
    ASSERT_EQ(std::system("command -v soffice > /dev/null"), 0) << "LibreOffice is missing: scripts/setup.sh --tests";
    TempDir dir;
    // A gap column, two spaces in a row, a blank line, and two equal rows and cells,
    // which the .ods file stores once with a repeat count.
    WriteBytes(dir.file("filme.csv"),
               "Titel,CDs,Preis,,Genre\n"
               "Die Brücke – 5 €,2,2.5,,Drama\n"
               "Zwei  Leerzeichen,1,0.1,,Komödie\n"
               "\n"
               "Kopie,3,3,,Kopie\n"
               "Kopie,3,3,,Kopie\n");
    // The blank fourth line of the CSV yields no row, yet it still counts: the numbers go from 3
    // to 5. The empty fourth column stays, because a filled cell follows it.
    const std::vector<Row> expected = {
        {1, {"Titel", "CDs", "Preis", "", "Genre"}},
        {2, {"Die Brücke – 5 €", "2", "2.5", "", "Drama"}},
        {3, {"Zwei  Leerzeichen", "1", "0.1", "", "Komödie"}},
        {5, {"Kopie", "3", "3", "", "Kopie"}},
        {6, {"Kopie", "3", "3", "", "Kopie"}},
    };
    for (const char* format : {"ods", "xlsx", "xls"}) {
        // Comma, quote, UTF-8, from line 1, English numbers; a profile of its own.
        const std::string command = std::string("soffice --headless -env:UserInstallation=file://") +
                                    dir.file("profile") + " --infilter=CSV:44,34,76,1,,1033 --convert-to " + format +
                                    " --outdir '" + dir.path() + "' '" + dir.file("filme.csv") + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string path = dir.file(std::string("filme.") + format);
        // The CSV import names the only sheet after the file.
        EXPECT_EQ(WorkbookSheets(path), std::vector<std::string>{"filme"}) << format;
        EXPECT_EQ(Rows(ReadWorkbookSheet(path, 0)), expected) << format;
        // The index counts from 0 and the message from 1, so index 2 is reported as table 3.
        EXPECT_EQ(ImportMessage([&] { ReadWorkbookSheet(path, 2); }), "Die Tabelle 3 gibt es nicht") << format;
    }
}

// Covers cells and rows that the file leaves out, rich text in several runs, booleans, and a sheet
// name with a character that XML must escape.
TEST(WorkbookReader, ExcelWorkbookOfPython) {
    TempDir dir;
    // openpyxl writes no rich text, so the shared string is made rich afterwards.
    RunPython(dir, R"(
import datetime, sys, zipfile, openpyxl
book = openpyxl.Workbook()
films = book.active
films.title = "Filme"
films["A1"], films["C1"] = "Titel", "Genre"
films["A2"], films["C2"] = "Fett und normal", "Drama"
films["A4"], films["B4"], films["C4"] = "Ölrausch", True, False
games = book.create_sheet("Spiele & mehr")
games["A1"], games["B1"] = 2, 2.5
games["B2"], games["C2"] = 1234567.25, -0.5
games["A3"] = datetime.date(2024, 1, 31)
book.save(sys.argv[1] + ".plain")
with zipfile.ZipFile(sys.argv[1] + ".plain") as plain, zipfile.ZipFile(sys.argv[1], "w") as rich:
    for item in plain.infolist():
        data = plain.read(item.filename)
        if item.filename == "xl/sharedStrings.xml":
            data = data.replace(b"<t>Fett und normal</t>",
                b'<r><rPr><b/></rPr><t>Fett</t></r><r><t xml:space="preserve"> und normal</t></r>'
                b"<rPh><t>nicht</t></rPh>")
            assert b"<rPh>" in data
        rich.writestr(item, data)
)",
              "'" + dir.file("buch.xlsx") + "'");
    const std::string path = dir.file("buch.xlsx");
    EXPECT_EQ(WorkbookSheets(path), (std::vector<std::string>{"Filme", "Spiele & mehr"}));
    // B1 and row 3 were never written: the gap becomes an empty cell and the missing row a jump in
    // the line numbers. The two runs of A2 join into one text, while the phonetic text "nicht"
    // beside them stays out. Booleans arrive as the German words.
    EXPECT_EQ(Rows(ReadWorkbookSheet(path, 0)), (std::vector<Row>{{1, {"Titel", "", "Genre"}},
                                                                  {2, {"Fett und normal", "", "Drama"}},
                                                                  {4, {"Ölrausch", "WAHR", "FALSCH"}}}));
    // The date is the day number the file stores.
    EXPECT_EQ(Rows(ReadWorkbookSheet(path, 1)),
              (std::vector<Row>{{1, {"2", "2.5"}}, {2, {"", "1234567.25", "-0.5"}}, {3, {"45322"}}}));
}

// What LibreOffice writes at the end of every sheet: empty rows and cells repeated up
// to the sheet's edge. They must cost neither memory nor time.
TEST(WorkbookReader, OdsRepeatsAndParagraphs) {
    TempDir dir;
    // The first sheet holds nothing but repeated empty cells. The second mixes them with content,
    // so that leading, inner and trailing repeats are each met once.
    const std::string content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
<office:body><office:spreadsheet>
<table:table table:name="Leer"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384"/></table:table-row></table:table>
<table:table table:name="Filme">
 <table:table-row>
  <table:table-cell><text:p>A<text:s text:c="3"/>B<text:tab/>C <text:span>fett</text:span></text:p><text:p><text:a>Link</text:a></text:p>
   <office:annotation><text:p>Notiz</text:p></office:annotation></table:table-cell>
  <table:table-cell table:number-columns-repeated="2" office:value-type="currency" office:value="2.50"><text:p>2,50 €</text:p></table:table-cell>
  <table:table-cell table:number-columns-repeated="3"/>
  <table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25 %</text:p></table:table-cell>
  <table:table-cell office:value-type="date" office:date-value="2024-01-31"><text:p>31.01.24</text:p></table:table-cell>
  <table:table-cell table:number-columns-repeated="16377"/>
 </table:table-row>
 <table:table-row table:number-rows-repeated="1000000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
 <table:table-row table:number-rows-repeated="2"><table:covered-table-cell/><table:table-cell office:value-type="float" office:value="1E-3"><text:p>0</text:p></table:table-cell></table:table-row>
 <table:table-row table:number-rows-repeated="48574"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document-content>)";
    const std::string path = Zip(
        dir, "lang.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
    EXPECT_EQ(WorkbookSheets(path), (std::vector<std::string>{"Leer", "Filme"}));
    // More than a million repeated empty rows leave no row at all.
    EXPECT_EQ(Rows(ReadWorkbookSheet(path, 0)), std::vector<Row>{});
    EXPECT_EQ(Rows(ReadWorkbookSheet(path, 1)),
              (std::vector<Row>{{1, {"A   B\tC fett Link", "2.5", "2.5", "", "", "", "0.25", "31.01.24"}},
                                {1000002, {"", "0.001"}},
                                {1000003, {"", "0.001"}}}));
}

// The comment is HTML inside XML and so is escaped twice. Reading the XML turns &amp;lt;p&amp;gt;
// into a tag and &amp;amp;amp; into &amp;amp;; a second pass then has to drop the tags and resolve
// what is left, giving "Sehr gut Fisch & Chips…". The second entry has no genres, comments or
// discs.
const char* const kVideos = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tellico PUBLIC "-//Robby Stephenson/DTD Tellico V11.0//EN" "http://periapsis.org/tellico/dtd/v11/tellico.dtd">
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="Meine Filme" type="3">
  <fields><field name="_default"/></fields>
  <entry id="1">
   <title>Alien</title>
   <medium>DVD</medium>
   <genres>
    <genre>Horror</genre>
    <genre>Science-Fiction</genre>
   </genres>
   <comments>&lt;p&gt;Sehr &lt;b&gt;gut&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Fisch &amp;amp; Chips&amp;#8230;&lt;/p&gt;</comments>
   <discs>2</discs>
  </entry>
  <entry id="2"><title>Brazil</title><medium>VHS</medium></entry>
 </collection>
</tellico>)";

// Collection type 11 marks games, type 3 films. Games name their medium in platform and their
// count in number-of-discs, where films use medium and discs.
const char* const kGames = R"(<?xml version="1.0" encoding="UTF-8"?>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="Spiele" type="11">
  <entry id="7"><title>Ölrausch</title><platform>PlayStation</platform><genres><genre>Rennspiel</genre></genres>
   <number-of-discs>1</number-of-discs><comments>Zweiter Teil</comments></entry>
 </collection>
</tellico>)";

TEST(WorkbookReader, TellicoCatalogues) {
    TempDir dir;
    const Row titles = {1, {"Titel", "CD-Format", "Genre", "Kommentar", "CD-Anzahl"}};
    const std::vector<Row> films = {
        titles,
        {2, {"Alien", "DVD", "Horror, Science-Fiction", "Sehr gut Fisch & Chips…", "2"}},
        {3, {"Brazil", "VHS"}},
    };
    WriteBytes(dir.file("filme.xml"), kVideos);
    // The same XML must give the same table whether it is packed as tellico.xml or lies in the
    // folder as a plain file.
    for (const std::string& path : {Zip(dir, "filme.tc", {{"tellico.xml", kVideos}}), dir.file("filme.xml")}) {
        const TellicoCatalogue catalogue = ReadTellico(path);
        EXPECT_FALSE(catalogue.games) << path;
        EXPECT_EQ(Rows(catalogue.table), films) << path;
    }
    const TellicoCatalogue games = ReadTellico(Zip(dir, "spiele.tc", {{"tellico.xml", kGames}}));
    EXPECT_TRUE(games.games);
    EXPECT_EQ(Rows(games.table),
              (std::vector<Row>{{1, {"Titel", "Plattform", "Genre", "Kommentar", "CD-Anzahl"}},
                                {2, {"Ölrausch", "PlayStation", "Rennspiel", "Zweiter Teil", "1"}}}));
}

// Each loan is a case of its own. l1 has both dates and a note, l2 has no due date, l3 points to
// entry 9, which does not exist, and l4 lends entry 1 a second time. The last one has no entryRef,
// and its uid 4 is taken as the entry.
const char* const kLent = R"(<?xml version="1.0" encoding="UTF-8"?>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="Filme" type="3">
  <entry id="1"><title>Alien</title><medium>DVD</medium></entry>
  <entry id="2"><title>Brazil</title></entry>
  <entry id="3"><title>Heat</title><medium>VHS</medium><discs>2</discs></entry>
  <entry id="4"><title>Ran</title></entry>
  <borrowers>
   <borrower uid="b1" name="Jan Kowalski">
    <loan uid="l1" entryRef="3" loanDate="2026-11-02" dueDate="2026-12-01">bald zurück</loan>
    <loan uid="l2" entryRef="1" loanDate="2026-10-20"/>
   </borrower>
   <borrower uid="b2" name="Eva">
    <loan uid="l3" entryRef="9" loanDate="2026-10-01"/>
    <loan uid="l4" entryRef="1" loanDate="2026-10-02"/>
    <loan uid="4" loanDate="2026-09-30"/>
   </borrower>
  </borrowers>
 </collection>
</tellico>)";

// A catalogue's loans arrive as a column of borrowers, proposed for the lending list,
// with each loan's dates beside the table; loans of entries the catalogue does not hold
// are left out, an entry lent twice keeps its first loan.
TEST(WorkbookReader, TellicoLoansBecomeLendingLines) {
    TempDir dir;
    const TellicoCatalogue catalogue = ReadTellico(Zip(dir, "verliehen.tc", {{"tellico.xml", kLent}}));
    EXPECT_EQ(Rows(catalogue.table),
              (std::vector<Row>{{1, {"Titel", "CD-Format", "Genre", "Kommentar", "CD-Anzahl", "Ausgeliehen an"}},
                                {2, {"Alien", "DVD", "", "", "", "Jan Kowalski"}},
                                {3, {"Brazil"}},
                                {4, {"Heat", "VHS", "", "", "2", "Jan Kowalski"}},
                                {5, {"Ran", "", "", "", "", "Eva"}}}));
    EXPECT_EQ(catalogue.loanDates,
              (RowLoanDates{{1, {"2026-10-20", ""}}, {3, {"2026-11-02", "2026-12-01"}}, {4, {"2026-09-30", ""}}}));

    ImportChoice choice;
    choice.titleRow = true;
    choice.fields = MatchColumns(catalogue.table, true, RecordImportFields<TFilm>());
    // The borrowers' column comes last, and its title alone must be enough for MatchColumns to
    // propose the lending field.
    EXPECT_EQ(choice.fields.back(), ImportField::Lending);
    // The dates are passed beside the table because the lending column holds only the borrower's
    // name. Their keys count the title row, while the records do not: key 3 belongs to records[2].
    const ImportResult<TFilm> films =
        ImportRows<TFilm>(catalogue.table, choice, KnownTitles(), {}, {}, catalogue.loanDates);
    const auto day = [](int y, unsigned m, unsigned d) { return LoanDay(std::chrono::year(y) / m / d); };
    // Loans follow the order of the rows and not that of the borrowers' list, where the loan of
    // Heat stands before that of Alien.
    EXPECT_EQ(
        films.loans,
        (std::vector<Loan>{{"Jan Kowalski - " + EntryText(films.records[0]), day(2026, 10, 20), {}, {}},
                           {"Jan Kowalski - " + EntryText(films.records[2]), day(2026, 11, 2), day(2026, 12, 1), {}},
                           {"Eva - " + EntryText(films.records[3]), day(2026, 9, 30), {}, {}}}));

    // Without loans the catalogue keeps its five columns.
    EXPECT_EQ(ReadTellico(Zip(dir, "spiele.tc", {{"tellico.xml", kGames}})).table.columns(), 5u);
}

TEST(WorkbookReader, DamagedAndForeignFilesAreRefused) {
    TempDir dir;
    const char* const damaged = "Sie ist beschädigt";
    const char* const noWorkbook = "Sie ist keine Arbeitsmappe von LibreOffice oder Excel";
    const char* const noCatalogue = "Sie ist kein Katalog von Tellico";

    const std::string ods = Zip(dir, "gut.ods", {{"content.xml", "<a/>"}, {"filler", std::string(20000, 'x')}});
    const std::string whole = ReadBytes(ods);
    // A zip keeps its directory at the end, so the first half of the file has lost it.
    WriteBytes(dir.file("halb.ods"), whole.substr(0, whole.size() / 2));
    const std::string tc = Zip(dir, "gut.tc", {{"tellico.xml", kGames}});
    // The record that closes a zip without a comment is 22 bytes long. Cutting 30 removes it and
    // the end of the directory before it, while the packed data stays whole.
    WriteBytes(dir.file("halb.tc"), ReadBytes(tc).substr(0, ReadBytes(tc).size() - 30));
    WriteBytes(dir.file("text.xls"), "Titel;CDs\nAlien;2\n");
    // The leading bytes are enough for the file to count as a workbook, so the filling behind them
    // is reported as damage. The plain text in text.xls is refused as no workbook instead.
    WriteBytes(dir.file("ole.xls"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x01'));
    // Entities nested in entities: c stands for ten b and b for ten a, so the title would grow to
    // 10 * 10 * 4 = 400 characters. A DOCTYPE alone is no reason to refuse, as kVideos has one and
    // is read.
    const std::string laughs = R"(<?xml version="1.0"?>
<!DOCTYPE tellico [<!ENTITY a "haha"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>
<tellico><collection type="3"><entry><title>&c;</title></entry></collection></tellico>)";

    // Which readers refuse the file: all workbook ones, only the sheet's, Tellico's.
    enum class Read { Workbook, Sheet, Tellico };
    // The archives are packed while this list is built, so all files that a case needs exist
    // before the loop begins.
    const struct {
        std::string path;
        Read read;
        std::string message;
    } cases[] = {
        {dir.file("halb.ods"), Read::Workbook, damaged},
        {Zip(dir, "kaputt.ods", {{"content.xml", "<office:document-content><office:body>"}}), Read::Workbook, damaged},
        {Zip(dir, "kaputt.xlsx", {{"xl/workbook.xml", "<workbook><sheets><sheet name='A' r:id='x'/></sheets>"}}),
         Read::Workbook, damaged},
        // Its sheet names can be read, but not where its sheet is.
        {Zip(dir, "ohne.xlsx",
             {{"xl/workbook.xml", "<workbook><sheets><sheet name='A' id='r1'/></sheets></workbook>"}}),
         Read::Sheet, damaged},
        {dir.file("text.xls"), Read::Workbook, noWorkbook},
        {dir.file("ole.xls"), Read::Workbook, damaged},
        {tc, Read::Workbook, noWorkbook},
        {dir.file("fehlt.xls"), Read::Workbook, "Sie kann nicht gelesen werden"},
        {dir.file("halb.tc"), Read::Tellico, damaged},
        {Zip(dir, "lacht.tc", {{"tellico.xml", laughs}}), Read::Tellico, damaged},
        {Zip(dir, "buch.tc", {{"tellico.xml", "<tellico><collection type='2'/></tellico>"}}), Read::Tellico,
         "Sie ist keine Sammlung von Filmen oder Spielen"},
        {ods, Read::Tellico, noCatalogue},
        {dir.file("text.xls"), Read::Tellico, noCatalogue},
    };
    for (const auto& c : cases) {
        if (c.read == Read::Tellico) {
            // Intact archives of the other kind are among the cases: they must be called foreign
            // and not damaged, and the same holds for a workbook reader given a catalogue.
            EXPECT_EQ(ImportMessage([&] { ReadTellico(c.path); }), c.message) << c.path;
        } else {
            EXPECT_EQ(ImportMessage([&] { ReadWorkbookSheet(c.path, 0); }), c.message) << c.path;
            // For Read::Sheet the list of names is not checked here, since only the reading of the
            // sheet has to fail.
            if (c.read == Read::Workbook) {
                EXPECT_EQ(ImportMessage([&] { WorkbookSheets(c.path); }), c.message) << c.path;
            }
        }
    }
}

// Needs a sheet long enough for at least three progress reports, hence the 20000 rows.
TEST(WorkbookReader, ProgressCanStopTheReading) {
    TempDir dir;
    std::string content =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="A">)";
    for (int row = 0; row < 20000; ++row) {
        content += "<table:table-row><table:table-cell><text:p>Film " + std::to_string(row) +
                   "</text:p></table:table-cell></table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    const std::string path = Zip(dir, "viele.ods", {{"content.xml", content}});
    std::size_t calls = 0;
    // The callback agrees twice and refuses at the third call.
    EXPECT_THROW(ReadWorkbookSheet(path, 0, [&](std::size_t, std::size_t) { return ++calls < 3; }), ImportCancelled);
    // Exactly three calls show that the reader did not ask again after the refusal.
    EXPECT_EQ(calls, 3u);
    // The same file read without a callback gives all its rows, so the exception came from the
    // callback and not from the content.
    EXPECT_EQ(ReadWorkbookSheet(path, 0).rows(), 20000u);
}

}  // namespace
