#include "import/table_import.h"

#include <gtest/gtest.h>

#include "export/csv.h"
#include "import/text_reader.h"

// Records in failure messages: their fields, not their bytes.
void PrintTo(const TFilm& film, std::ostream* out) {
    for (const ShortStr* field : Fields(film)) *out << "[" << field->view() << "]";
}
void PrintTo(const TSpiel& game, std::ostream* out) {
    for (const ShortStr* field : Fields(game)) *out << "[" << field->view() << "]";
}

namespace {

// What the import window proposes for the text, taken as it stands.
template <typename Record = TFilm>
ImportResult<Record> ImportText(std::string_view bytes, const KnownTitles& known = {},
                                DuplicateRows duplicates = DuplicateRows::Skip, ImportChoice* proposed = nullptr) {
    const TextTable text = ReadTextTable(bytes, {});
    ImportChoice choice;
    choice.titleRow = HasTitleRow(text.table);
    choice.fields = MatchColumns(text.table, choice.titleRow, RecordImportFields<Record>());
    choice.duplicates = duplicates;
    if (proposed) *proposed = choice;
    return ImportRows<Record>(text.table, choice, known);
}

std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

using enum ImportField;
using enum ImportNoteKind;

struct ImportCase {
    const char* name;
    std::string input;
    std::vector<TFilm> films;
    std::vector<ImportNote> skipped = {};
    std::vector<ImportNote> changed = {};
};

TEST(TableImport, TakesWhatCollectorsHave) {
    const ImportCase cases[] = {
        {"LibreOffice's titles, format included",
         "Titel;CDs;Format;Genre;Kommentar\nAlien;2;DVD;Horror;gut\nHeat;1;;Krimi;\n",
         {{"Alien", "2", "DVD", "Horror", "gut"}, {"Heat", "1", "", "Krimi", ""}}},
        {"other names for the same columns",
         "Name;Anzahl;Medium;Kategorie;Notiz\nAlien;2;DVD;Horror;gut\n",
         {{"Alien", "2", "DVD", "Horror", "gut"}}},
        {"English titles in another order",
         "Comments,Category,Media,Discs,Title\ngood,Horror,DVD,2,Alien\n",
         {{"Alien", "2", "DVD", "Horror", "good"}}},
        {"a first data row that starts with a title word is data",
         "Film;1;DVD;Horror;gut\nHeat;1;VCD;Krimi;\n",
         {{"Film", "1", "DVD", "Horror", "gut"}, {"Heat", "1", "VCD", "Krimi", ""}}},
        {"a stray quotation mark in line 1 of a comma-separated file",
         "\"Alien,2,DVD,Horror,\nHeat,1,VCD,Krimi,gut\n\"Brazil, Director's Cut\",1,DVD,,\n",
         {{"\"Alien", "2", "DVD", "Horror", ""},
          {"Heat", "1", "VCD", "Krimi", "gut"},
          {"Brazil, Director's Cut", "1", "DVD", "", ""}}},
        {"one Windows-1252 line in a UTF-8 file",
         "Name;Kommentar\nKäse;gut\nM\xFCnchen;5 \x80\n",
         {{"K\xE4se", "", "", "", "gut"}, {"M\xFCnchen", "", "", "", "5 \x80"}}},
        {"Excel's Unicode text: UTF-16 with tabs",
         Utf16(u"Titel\tCDs\r\nKäse\t2\r\nWiedźmin\t1\r\n", false),
         {{"K\xE4se", "2", "", "", ""}, {"Wiedzmin", "1", "", "", ""}}},
        {"letters with marks as typed, other characters Windows-1252 lacks left out",
         "Titel;Kommentar\nDekalog;Kieślowski\nHeat;gut\nŁódź ✓;★★★ → ✓\n",
         {{"Dekalog", "", "", "", "Kieslowski"}, {"Heat", "", "", "", "gut"}, {"L\363dz ", "", "", "", "  "}},
         {},
         {{4, LeftOut}}},
        {"UTF-16 big-endian", Utf16(u"Titel|Genre\nAlien|Horror\n", true), {{"Alien", "", "", "Horror", ""}}},
        {"our own export, guards taken off exactly",
         "\xEF\xBB\xBFNummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n1;'=1+1;'-2;DVD;;''=x\r\n",
         {{"=1+1", "-2", "DVD", "", "'=x"}}},
        {"our own export without its title line",
         "1;Alien;2;DVD;Horror;gut\r\n2;Heat;1;VCD;Krimi;\r\n",
         {{"Alien", "2", "DVD", "Horror", "gut"}, {"Heat", "1", "VCD", "Krimi", ""}}},
        {"no titles: counts, titles and the widest text found by content",
         "Alien;2;ein langer Kommentar über den Film;DVD\nHeat;1;noch ein langer Kommentar;VCD\n",
         {{"Alien", "2", "", "",
           "ein langer Kommentar \xFC"
           "ber den Film"},
          {"Heat", "1", "", "", "noch ein langer Kommentar"}}},
        {"quoted line breaks become blanks",
         "Film;Kommentar\n\"Heat\";\"Zeile 1\nZeile 2 \"\"zitiert\"\"\"\n;ohne\n",
         {{"Heat", "", "", "", "Zeile 1 Zeile 2 \"zitiert\""}},
         {{4, NoName}}},
        {"skipped and changed rows",
         "Name;Kommentar\n;Drama\n;;\n\n   ;leer\nx;Platz\nAlien;" + std::string(300, 'a') + "\n",
         {{"Alien", "", "", "", std::string(255, 'a')}},
         {{2, NoName}, {5, NoName}, {6, Placeholder}},
         {{7, Cut}}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult<TFilm> import = ImportText(c.input);
        EXPECT_EQ(import.records, c.films);
        EXPECT_EQ(import.skipped, c.skipped);
        EXPECT_EQ(import.changed, c.changed);
    }
}

TEST(TableImport, ColumnsThatGoNowhereAreProposedAsSuch) {
    ImportChoice choice;
    ImportText("Titel;Preis;Jahr;Genre\nAlien;9,99;1979;Horror\n", {}, DuplicateRows::Skip, &choice);
    EXPECT_TRUE(choice.titleRow);
    EXPECT_EQ(choice.fields, (std::vector<ImportField>{Name, Skip, Skip, Genre}));

    // Games have no CD format.
    ImportText<TSpiel>("Titel;Format;Genre\nMyst;CD;Adventure\n", {}, DuplicateRows::Skip, &choice);
    EXPECT_EQ(choice.fields, (std::vector<ImportField>{Name, Skip, Genre}));
}

// Whatever the titles, a field goes to one column at most, and only a field the list
// has: the first column that names it gets it, and content fills only fields still free.
TEST(TableImport, TheProposalGivesNoFieldToTwoColumns) {
    struct HeaderCase {
        std::string rows;
        std::vector<ImportField> films;  // the proposal for the film list
    };
    const HeaderCase cases[] = {
        {"Titel;Name;Film\nAlien;Alien;Alien\n", {Name, Skip, Skip}},
        {"Film;Titel\nAlien;Heat\n", {Name, Skip}},
        {"CDs;Anzahl;Discs;Titel\n1;2;3;Alien\n", {CDAnzahl, Skip, Skip, Name}},
        {"Kommentar;Bemerkung;Notiz;Titel\ngut;schön;alt;Alien\n", {Kommentar, Skip, Skip, Name}},
        {"Titel;Genre;Kategorie;Format;Medium\nAlien;Horror;SF;DVD;DVD\n", {Name, Genre, Skip, CDFormat, Skip}},
        {"Nr;Titel;Titel;CDs;CDs\n1;Alien;Heat;1;2\n2;Heat;Alien;2;1\n", {Skip, Name, Skip, CDAnzahl, Skip}},
        // A named field stays with its column; the columns without a known title get
        // only fields still free.
        {"Titel;Sonstiges;Kommentar;Mehr\nAlien;ein langer Text;gut;noch ein sehr langer Text\n",
         {Name, Skip, Kommentar, Skip}},
        {"CDs;Was;Wie viele\n2;Alien;3\n", {CDAnzahl, Name, Skip}},
        // No titles: content decides, one column per field.
        {"Alien;Heat;2;3\nBrazil;Ran;1;1\n", {Name, Kommentar, CDAnzahl, Skip}},
        {"1;Alien;2;gut\n2;Heat;1;gut\n", {Skip, Name, CDAnzahl, Kommentar}},
        {"Alien;2;DVD;Horror;gut\n", {Name, CDAnzahl, CDFormat, Genre, Kommentar}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.rows);
        ImportChoice films;
        ImportText(c.rows, {}, DuplicateRows::Skip, &films);
        EXPECT_EQ(films.fields, c.films);
        ImportChoice games;
        ImportText<TSpiel>(c.rows, {}, DuplicateRows::Skip, &games);
        const std::pair<ImportChoice, std::vector<ImportField>> proposals[] = {{films, RecordImportFields<TFilm>()},
                                                                               {games, RecordImportFields<TSpiel>()}};
        for (const auto& [choice, offered] : proposals) {
            for (const ImportField field : choice.fields) {
                if (field == Skip) continue;
                EXPECT_EQ(std::count(choice.fields.begin(), choice.fields.end(), field), 1);
                EXPECT_NE(std::find(offered.begin(), offered.end(), field), offered.end());
            }
        }
    }
}

TEST(TableImport, RowsAlreadyInTheListAreSkippedUnlessWanted) {
    KnownTitles known;
    known.add(" ALIEN ");
    known.add("K\xE4se");
    known.add("L\363dz");  // "Łódź" as typing stores it
    const std::string text = "Titel;CDs\nalien;2\nKÄSE;1\nHeat;1\nŁódź;1\n";
    const ImportResult<TFilm> skipped = ImportText(text, known);
    EXPECT_EQ(skipped.records, (std::vector<TFilm>{{"Heat", "1", "", "", ""}}));
    EXPECT_EQ(skipped.skipped, (std::vector<ImportNote>{{2, Duplicate}, {3, Duplicate}, {5, Duplicate}}));
    EXPECT_EQ(ImportText(text, known, DuplicateRows::Take).records.size(), 4u);
}

// A title the file has had already is skipped as one the list has: equal apart from
// case, umlauts included, and blanks at either end.
TEST(TableImport, RowsThatRepeatAnEarlierRowAreSkippedUnlessWanted) {
    struct RepeatCase {
        const char* name;
        std::string rows;  // below the title "Titel"
        std::vector<std::string> taken;
        std::vector<ImportNote> skipped;
    };
    KnownTitles known;
    known.add("Alien");
    const RepeatCase cases[] = {
        {"the same title twice", "Ödipussi\nDas Boot\nÖdipussi\n", {"\326dipussi", "Das Boot"}, {{4, Repeated}}},
        {"capitals", "BLADE RUNNER\nBlade Runner\nblade runner\n", {"BLADE RUNNER"}, {{3, Repeated}, {4, Repeated}}},
        {"capital umlauts", "ÖDIPUSSI\nödipussi\n", {"\326DIPUSSI"}, {{3, Repeated}}},
        {"a trailing blank",
         "Ein Ticket für zwei\nEin Ticket für zwei \n",
         {"Ein Ticket f\xFCr zwei"},
         {{3, Repeated}}},
        {"a title of the list, then again", "alien\nHeat\n ALIEN\n", {"Heat"}, {{2, Duplicate}, {4, Duplicate}}},
        {"marked letters as typing fits them", "Łódź\nLÓDZ\nŁÓDŹ\n", {"L\363dz"}, {{3, Repeated}, {4, Repeated}}},
        {"ß is not ss", "Straße\nStrasse\n", {"Stra\337e", "Strasse"}, {}},
        {"rows without a title repeat nothing",
         "x\nx\n \n \nHeat\n",
         {"Heat"},
         {{2, Placeholder}, {3, Placeholder}, {4, NoName}, {5, NoName}}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "Titel\n" + c.rows;
        const ImportResult<TFilm> import = ImportText(text, known);
        std::vector<std::string> taken;
        for (const TFilm& film : import.records) taken.push_back(film.Name.str());
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(import.skipped, c.skipped);
        // Taken anyway: every row with a title.
        std::size_t titled = 0;
        for (const ImportNote& note : c.skipped) titled += note.kind == Duplicate || note.kind == Repeated;
        EXPECT_EQ(ImportText(text, known, DuplicateRows::Take).records.size(), c.taken.size() + titled);
    }
}

// "Doppelte ergänzen": a row whose title the list has gives its values to the empty
// fields of that entry and changes nothing else; new rows are taken, repeats of the file skipped.
TEST(TableImport, DuplicatesFillTheEmptyFieldsOfTheEntryInTheList) {
    struct FillCase {
        const char* name;
        std::string rows;  // below "Titel;CDs;Format;Genre;Kommentar"
        std::vector<std::pair<int, TFilm>> filled;
        std::vector<std::string> taken;
        std::vector<ImportNote> skipped;
    };
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "", "Horror", ""});
    store.FilmAdd(TFilm{"Heat", "1", "DVD", "Krimi", "gut"});
    store.FilmAdd(TFilm{"Brazil", "", " ", "", ""});
    const KnownTitles known = KnownTitles::Of<TFilm>(store);
    const FillCase cases[] = {
        {"empty fields filled, filled ones kept",
         " ALIEN ;3;DVD;SciFi;Klassiker\n",
         {{1, {"Alien", "2", "DVD", "Horror", "Klassiker"}}},
         {},
         {}},
        {"an entry without empty fields stays as it is", "heat;2;VHS;Drama;schlecht\n", {}, {}, {{2, Duplicate}}},
        {"empty and blank cells fill nothing", "Brazil;;  ;;\n", {}, {}, {{2, Duplicate}}},
        {"a blank field counts as empty", "Brazil;;VHS;;\n", {{3, {"Brazil", "", "VHS", "", ""}}}, {}, {}},
        {"two rows fill one entry, the first one first",
         "Brazil;1;;;\nbrazil;2;DVD;;\n",
         {{3, {"Brazil", "1", "DVD", "", ""}}},
         {},
         {}},
        {"new rows taken, repeats of the file skipped",
         "Blade Runner;1;;;\nblade runner;2;DVD;;\nAlien;;;;Kult\n",
         {{1, {"Alien", "2", "", "Horror", "Kult"}}},
         {"Blade Runner"},
         {{3, Repeated}}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextTable text = ReadTextTable("Titel;CDs;Format;Genre;Kommentar\n" + c.rows, {});
        ImportChoice choice;
        choice.titleRow = true;
        choice.fields = RecordImportFields<TFilm>();
        choice.duplicates = DuplicateRows::Fill;
        const ImportResult<TFilm> import =
            ImportRows<TFilm>(text.table, choice, known, {}, std::span<const TFilm>(store.films().all()));
        std::vector<std::pair<int, TFilm>> filled;
        for (const RecordUpdate<TFilm>& update : import.filled) {
            TFilm before;
            store.FilmGet(update.position, before);
            EXPECT_EQ(update.before, before);
            filled.emplace_back(update.position, update.after);
        }
        EXPECT_EQ(filled, c.filled);
        std::vector<std::string> taken;
        for (const TFilm& film : import.records) taken.push_back(film.Name.str());
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(import.skipped, c.skipped);
    }
}

// The list a table goes to: games by their column titles or the file's name, films by
// theirs and by a medium column of DVDs or videos; films when nothing tells.
TEST(TableImport, TheListIsProposedByColumnTitlesAndFileName) {
    struct ListCase {
        const char* name;
        std::string text;
        const char* file;
        bool games;
    };
    const ListCase cases[] = {
        {"English titles of a games sheet", "Name,Platform,Discs,Category,Notes\nMyst,PC,1,,\n", "liste.xlsx", true},
        {"a console column", "Titel;Konsole\nMario;SNES\n", "liste.csv", true},
        {"a system column, capitals and blanks", "Titel; SYSTEM \nMyst;PC\n", "liste.csv", true},
        {"the file's name alone", "Titel\nMyst\n", "Meine Spiele.ods", true},
        {"an English file name", "Titel\nMyst\n", "games.csv", true},
        {"nothing tells", "Titel;Genre\nAlien;Horror\n", "liste.csv", false},
        {"a film sheet", "Titel;Regie;FSK;Laufzeit\nAlien;Scott;16;117\n", "liste.csv", false},
        {"a medium of films", "Titel;Medium\nAlien;Blu-ray Disc\n", "liste.csv", false},
        {"films outweigh the name", "Titel;Format;Regie\nAlien;dvd;Scott\n", "spiele.csv", false},
        {"a format of CDs tells nothing", "Titel;Format;Plattform\nMyst;CD;PC\n", "liste.csv", true},
        {"a director's sheet with a game column", "Spiel;Director;Laufzeit\nx;y;z\n", "liste.csv", false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextTable text = ReadTextTable(c.text, {});
        EXPECT_EQ(ProposesGames(text.table, HasTitleRow(text.table), c.file), c.games);
    }
    // Without a title row only the name tells.
    const TextTable untitled = ReadTextTable("Platform;Konsole\nMyst;PC\n", {});
    EXPECT_FALSE(ProposesGames(untitled.table, false, "liste.csv"));
}

TEST(TableImport, ExportThenImportGivesTheSameRecords) {
    std::string everyByte;
    for (int b = 0x20; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
    TDatBas store;
    store.FilmAdd(TFilm{everyByte, "2", " DVD ", "", std::string(255, 'k')});
    store.FilmAdd(TFilm{"\"", ";", "1;2", "\"\"", "=1+1"});
    store.FilmAdd(TFilm{"-", "@", "+", "'-", "''@"});
    store.SpielAdd(TSpiel{"Myst", "", "Adventure", everyByte});
    const ImportResult<TFilm> films = ImportText(CsvLines<TFilm>(store).text());
    const ImportResult<TSpiel> games = ImportText<TSpiel>(CsvLines<TSpiel>(store).text());
    EXPECT_EQ(films.records, std::vector<TFilm>(store.films().all().begin(), store.films().all().end()));
    EXPECT_EQ(games.records, std::vector<TSpiel>(store.spiele().all().begin(), store.spiele().all().end()));
    EXPECT_TRUE(films.skipped.empty() && films.changed.empty() && games.skipped.empty() && games.changed.empty());
}

TEST(TableImport, TheReportCountsAndNamesTheFirstLinesOfEachKind) {
    ImportResult<TFilm> import;
    import.records.resize(1);
    for (std::size_t line = 2; line <= 7; ++line) import.skipped.push_back({line, Duplicate});
    import.skipped.push_back({8, Repeated});
    import.skipped.push_back({9, NoName});
    import.changed.push_back({10, Cut});
    import.changed.push_back({10, LeftOut});
    import.changed.push_back({12, LeftOut});
    import.leftOut = "✓→";
    EXPECT_EQ(import.report(),
              "1 Film wurde übernommen.\n\n"
              "Übersprungen: 8 Zeilen\n"
              "schon in der Liste: 6 – Zeilen 2, 3, 4, 5, 6 …\n"
              "schon weiter oben in der Datei: 1 – Zeile 8\n"
              "ohne Namen: 1 – Zeile 9\n\n"
              "Geändert übernommen: 2 Zeilen\n"
              "nach 255 Zeichen abgeschnitten: 1 – Zeile 10\n"
              "Zeichen ohne Windows-1252-Entsprechung ausgelassen („✓→“): 2 – Zeilen 10, 12");
    EXPECT_EQ(ImportResult<TSpiel>().report(), "0 Spiele wurden übernommen.");
    ImportResult<TSpiel> filled;
    filled.filled.resize(2);
    EXPECT_EQ(filled.report(), "0 Spiele wurden übernommen.\n2 Spiele der Liste wurden ergänzt.");
}

}  // namespace
