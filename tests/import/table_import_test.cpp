/*
 * Checks the way from a table's text to records of the film and game lists: decoding, proposing a
 * field for each column, building the records and reporting what was skipped or changed.
 * ImportText runs these steps in order for many of the cases; where rows fill or lend entries
 * already in the list, the tests call ImportRows themselves and hand it the store's films. Inputs
 * are mostly UTF-8 while the expected fields hold Windows-1252 bytes, so "ä" goes in as two bytes
 * and is expected as the single byte E4. Notes name lines of the file, counted from 1 with the
 * title line included.
 */
#include "import/table_import.h"

#include <gtest/gtest.h>

#include "export/csv.h"
#include "import/text_reader.h"

// Records in failure messages: their fields, not their bytes.
void PrintTo(const TFilm& film, std::ostream* out) {
    // The brackets make empty and blank fields visible: a film with the name Heat and a blank
    // count starts with [Heat][ ].
    for (const ShortStr* field : Fields(film)) *out << "[" << field->view() << "]";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand outside the
// unnamed namespace that follows. Moved into it, they would not be found and failures would fall
// back to the default output.
void PrintTo(const TSpiel& game, std::ostream* out) {
    for (const ShortStr* field : Fields(game)) *out << "[" << field->view() << "]";
}

namespace {

// What the import window proposes for the text, taken as it stands.
template <typename Record = TFilm>
ImportResult<Record> ImportText(std::string_view bytes, const KnownTitles& known = {},
                                DuplicateRows duplicates = DuplicateRows::Skip, ImportChoice* proposed = nullptr) {
    // The choice refers to columns by their place in this table, so the same table has to serve
    // the proposal and the import.
    const TextTable text = ReadTextTable(bytes, {});
    ImportChoice choice;
    choice.titleRow = HasTitleRow(text.table);
    // Needs titleRow settled first, since it decides whether row 0 is read as titles or as data.
    // The record type limits the fields offered: games have no CD format, for instance.
    choice.fields = MatchColumns(text.table, choice.titleRow, RecordImportFields<Record>());
    choice.duplicates = duplicates;
    // Handed out before the import runs, so a test can look at the proposal alone and ignore the
    // returned records.
    if (proposed) *proposed = choice;
    return ImportRows<Record>(text.table, choice, known);
}

// Encodes the text as UTF-16 with a byte order mark in front, which tells the two byte orders
// apart. The letter ź, U+017A, becomes 7A 01 in little-endian order and 01 7A in big-endian order.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Goes by 16-bit units rather than characters, so a surrogate pair would pass through as two
    // units in their right order.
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

// One input with the outcome expected of it. A case that leaves out skipped or changed expects no
// notes of that kind, because the lists are compared whole.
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
        {"no titles: counts, titles and the widest text found by content, the rest appended without a title",
         "Alien;2;ein langer Kommentar über den Film;DVD\nHeat;1;noch ein langer Kommentar;VCD\n",
         {{"Alien", "2", "", "",
           "ein langer Kommentar \xFC"
           "ber den Film; DVD"},
          {"Heat", "1", "", "", "noch ein langer Kommentar; VCD"}}},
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
    // Records are compared in order and whole, so a value that lands in the wrong field fails even
    // when the titles agree.
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult<TFilm> import = ImportText(c.input);
        EXPECT_EQ(import.records, c.films);
        EXPECT_EQ(import.skipped, c.skipped);
        EXPECT_EQ(import.changed, c.changed);
    }
}

// Nothing of the file is lost unless the person says so: a column without a field goes
// into the comment, running numbers alone go nowhere, borrowers to the lending list.
TEST(TableImport, ColumnsWithoutAFieldAreProposedForTheComment) {
    // One text with the proposal expected for each list. They differ where a title names a field
    // only films have.
    struct ProposalCase {
        std::string rows;
        std::vector<ImportField> films;
        std::vector<ImportField> games;
    };
    // Lfd is not recognised by its title here, so its numbers decide. With 1, 2, 3 the column
    // counts its rows and is skipped; with 1, 3 it has a gap and is taken as the number of CDs. A
    // title such as "#" or "Nr." is enough by itself, even above a lone 7.
    const ProposalCase cases[] = {
        {"Titel;Preis;Jahr;Genre\nAlien;9,99;1979;Horror\n",
         {Name, AppendToComment, AppendToComment, Genre},
         {Name, AppendToComment, AppendToComment, Genre}},
        // Games have no CD format: their medium is kept in the comment.
        {"Titel;Format;Genre\nMyst;CD;Adventure\n", {Name, CDFormat, Genre}, {Name, AppendToComment, Genre}},
        // Running numbers by title, in any case and with blanks, or by content.
        {"#;Titel\n7;Alien\n", {Skip, Name}, {Skip, Name}},
        {" nr. ;Titel\n7;Alien\n", {Skip, Name}, {Skip, Name}},
        {"NO.;Titel\n7;Alien\n", {Skip, Name}, {Skip, Name}},
        {"No;Titel\n7;Alien\n", {Skip, Name}, {Skip, Name}},
        {"Lfd;Titel;Jahr\n1;Alien;1979\n2;Heat;1995\n3;Ran;1985\n",
         {Skip, Name, AppendToComment},
         {Skip, Name, AppendToComment}},
        // Numbers that do not run are data.
        {"Lfd;Titel\n1;Alien\n3;Heat\n", {CDAnzahl, Name}, {CDAnzahl, Name}},
        // Borrowers, in German and English, in any case and spacing; one column only.
        {"Titel;Jahr;Ausgeliehen an\nAlien;1979;Jan\n",
         {Name, AppendToComment, Lending},
         {Name, AppendToComment, Lending}},
        {"Titel;verliehen  an;Entliehen\nAlien;Jan;Eva\n",
         {Name, Lending, AppendToComment},
         {Name, Lending, AppendToComment}},
        {"Title;Borrower\nAlien;Jan\n", {Name, Lending}, {Name, Lending}},
        {"Title;Loaned to\nAlien;Jan\n", {Name, Lending}, {Name, Lending}},
        {"Title;LENT TO\nAlien;Jan\n", {Name, Lending}, {Name, Lending}},
    };
    for (const ProposalCase& c : cases) {
        SCOPED_TRACE(c.rows);
        ImportChoice choice;
        // The records are of no interest here; the call is made for the choice it writes through
        // the last argument.
        ImportText(c.rows, {}, DuplicateRows::Skip, &choice);
        EXPECT_TRUE(choice.titleRow);
        EXPECT_EQ(choice.fields, c.films);
        // Overwrites the whole choice, so the film proposal has to be checked before this call.
        // The title row is checked once only, because HasTitleRow looks at the table and not at
        // the record type.
        ImportText<TSpiel>(c.rows, {}, DuplicateRows::Skip, &choice);
        EXPECT_EQ(choice.fields, c.games);
    }
}

// Columns appended to the comment follow the comment's own text, each as "title: value",
// joined by "; "; empty values add nothing; the whole is cut to what a field holds.
TEST(TableImport, ColumnsAreAppendedToTheComment) {
    // The comments are listed in row order, one for each record, and hold for films and games
    // alike.
    struct CommentCase {
        const char* name;
        std::string rows;
        std::vector<std::string> comments;
        std::vector<ImportNote> changed = {};
    };
    // Chosen so that one comment fits with its appended column and two do not. The first row gives
    // 200 characters plus the 12 of "; Jahr: 1979", 212 in all, and is not cut. The second has 400
    // in the comment itself, which is Cut at 255 and leaves no room for the year, hence CommentCut
    // as well. The third has an empty comment, so "Jahr: " and 249 letters remain and only
    // CommentCut is noted.
    const std::string long200(200, 'a');
    const CommentCase cases[] = {
        {"after the comment column, in column order",
         "Jahr;Titel;Bemerkung;Land\n1982;Alien;gut;USA\n",
         {"gut; Jahr: 1982; Land: USA"}},
        {"without a comment column", "Titel;Jahr;Land\nAlien;1979;USA\n", {"Jahr: 1979; Land: USA"}},
        {"empty and blank values add nothing, an empty comment takes no separator",
         "Titel;Bemerkung;Jahr;Land\nAlien;;1979;\nHeat;gut;  ;\nRan;;;\n",
         {"Jahr: 1979", "gut", ""}},
        {"titles and values by the rule of typed text, blanks at either end taken off",
         "Titel; Regisseur ;Jahr\nDekalog;Kieślowski ;1989\n",
         {"Regisseur: Kieslowski; Jahr: 1989"}},
        {"cut to 255 characters, counted apart from fields cut",
         "Titel;Bemerkung;Jahr\nAlien;" + long200 + ";1979\nHeat;" + long200 + long200 + ";1995\nRan;;" + long200 +
             long200 + "\n",
         {(long200 + "; Jahr: 1979"), (long200 + long200).substr(0, 255),
          ("Jahr: " + long200 + long200).substr(0, 255)},
         {{3, Cut}, {3, CommentCut}, {4, CommentCut}}},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult<TFilm> films = ImportText(c.rows);
        std::vector<std::string> comments;
        for (const TFilm& film : films.records) comments.push_back(film.Kommentar.str());
        EXPECT_EQ(comments, c.comments);
        EXPECT_EQ(films.changed, c.changed);
        const ImportResult<TSpiel> games = ImportText<TSpiel>(c.rows);
        // The vector is used again for the games and must be emptied, or the film comments would
        // stand before theirs.
        comments.clear();
        for (const TSpiel& game : games.records) comments.push_back(game.Kommentar.str());
        EXPECT_EQ(comments, c.comments);
    }
}

// Whatever the titles, a field goes to one column at most, and only a field the list
// has: the first column that names it gets it, and content fills only fields still free.
TEST(TableImport, TheProposalGivesNoFieldToTwoColumns) {
    // Only the film proposal is spelled out. The one for games is held to the general rule in the
    // loops at the end of the test.
    struct HeaderCase {
        std::string rows;
        std::vector<ImportField> films;  // the proposal for the film list
    };
    // Titles are matched before content. In "CDs;Was;Wie viele" the first column takes the CD
    // count by its title, "Was" becomes the name by its content, and the 3 under "Wie viele" looks
    // like a count but finds that field taken, so it goes to the comment. Without titles,
    // "Alien;Heat;2;3" gives its second text to the comment field and its second number to the
    // appended columns.
    const HeaderCase cases[] = {
        {"Titel;Name;Film\nAlien;Alien;Alien\n", {Name, AppendToComment, AppendToComment}},
        {"Film;Titel\nAlien;Heat\n", {Name, AppendToComment}},
        {"CDs;Anzahl;Discs;Titel\n1;2;3;Alien\n", {CDAnzahl, AppendToComment, AppendToComment, Name}},
        {"Kommentar;Bemerkung;Notiz;Titel\ngut;schön;alt;Alien\n", {Kommentar, AppendToComment, AppendToComment, Name}},
        {"Titel;Genre;Kategorie;Format;Medium\nAlien;Horror;SF;DVD;DVD\n",
         {Name, Genre, AppendToComment, CDFormat, AppendToComment}},
        {"Nr;Titel;Titel;CDs;CDs\n1;Alien;Heat;1;2\n2;Heat;Alien;2;1\n",
         {Skip, Name, AppendToComment, CDAnzahl, AppendToComment}},
        {"Titel;Verleih;Borrower\nAlien;Jan;Eva\n", {Name, Lending, AppendToComment}},
        // A named field stays with its column; the columns without a known title get
        // only fields still free.
        {"Titel;Sonstiges;Kommentar;Mehr\nAlien;ein langer Text;gut;noch ein sehr langer Text\n",
         {Name, AppendToComment, Kommentar, AppendToComment}},
        {"CDs;Was;Wie viele\n2;Alien;3\n", {CDAnzahl, Name, AppendToComment}},
        // No titles: content decides, one column per field.
        {"Alien;Heat;2;3\nBrazil;Ran;1;1\n", {Name, Kommentar, CDAnzahl, AppendToComment}},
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
        // Pairs each proposal with the fields its own list offers, so that a film field proposed
        // for a game is caught.
        const std::pair<ImportChoice, std::vector<ImportField>> proposals[] = {{films, RecordImportFields<TFilm>()},
                                                                               {games, RecordImportFields<TSpiel>()}};
        for (const auto& [choice, offered] : proposals) {
            for (const ImportField field : choice.fields) {
                // These two are not fields of a record and may stand for several columns at once.
                if (field == Skip || field == AppendToComment) continue;
                EXPECT_EQ(std::count(choice.fields.begin(), choice.fields.end(), field), 1);
                // Lending is held to one column like the others, but it leads to the lending list
                // and not into a record, so it is not looked for among the record's fields.
                if (field != Lending) {
                    EXPECT_NE(std::find(offered.begin(), offered.end(), field), offered.end());
                }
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
    // The expected titles are those of the first row of each group, in the spelling the file gives
    // it: "BLADE RUNNER" stays in capitals although later rows write it otherwise.
    struct RepeatCase {
        const char* name;
        std::string rows;  // below the title "Titel"
        std::vector<std::string> taken;
        std::vector<ImportNote> skipped;
    };
    // Shared by all cases but passed as const, so titles met in one import do not carry over to
    // the next.
    KnownTitles known;
    known.add("Alien");
    // Some bytes are written in octal because a hex escape takes in every hex digit after it: in
    // "\xD6dipussi" the d would become part of the number. The octal form ends after three digits.
    // In the case with "alien" and " ALIEN" both rows are noted as Duplicate, since a match in the
    // list comes before a match in the file.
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
        // Counts the rows that were skipped for their title alone, as these come back under Take.
        // Rows noted as Placeholder or NoName stay out either way. For "alien", "Heat", " ALIEN"
        // this gives one taken plus two titled, three records; for the rows without a title it
        // stays at the one Heat.
        for (const ImportNote& note : c.skipped) titled += note.kind == Duplicate || note.kind == Repeated;
        EXPECT_EQ(ImportText(text, known, DuplicateRows::Take).records.size(), c.taken.size() + titled);
    }
}

// "Doppelte ergänzen": a row whose title the list has gives its values to the empty
// fields of that entry and changes nothing else; new rows are taken, repeats of the file skipped.
TEST(TableImport, DuplicatesFillTheEmptyFieldsOfTheEntryInTheList) {
    // The number in filled is the entry's position in the list, counted from 1, so Brazil, added
    // third, is 3. The film beside it is the whole entry after filling, not just the values that
    // were added.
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
    // Made from the same store whose films are passed to ImportRows below. The titles recognised
    // and the entries filled have to belong together, or a row would fill the wrong film.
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
        // Works without MatchColumns because the record's fields come in the same order as the
        // columns in the title line above.
        choice.fields = RecordImportFields<TFilm>();
        choice.duplicates = DuplicateRows::Fill;
        // The entries themselves are passed along with the titles, since Fill must see which of
        // their fields are empty. The store is not changed: the result only proposes updates. When
        // two rows meet one entry, they are merged into a single update: for Brazil the first row
        // gives the count 1, so the 2 of the second is ignored, but its DVD still fills the
        // format.
        const ImportResult<TFilm> import =
            ImportRows<TFilm>(text.table, choice, known, {}, std::span<const TFilm>(store.films().all()));
        std::vector<std::pair<int, TFilm>> filled;
        for (const RecordUpdate<TFilm>& update : import.filled) {
            TFilm before;
            store.FilmGet(update.position, before);
            // The update also carries the entry as it stood before, and this must equal the stored
            // film even when several rows went into the update.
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

// A row with a borrower gives a lending line for the entry it went to: the new record,
// or the entry of the list it filled in; a row skipped gives none.
TEST(TableImport, BorrowersGiveLendingLinesForTheEntriesTheRowsWentTo) {
    // Alien has an empty format and comment and can be filled, while Heat has every field set.
    // That difference decides below whether a borrower's row leaves a lending line.
    TDatBas store;
    store.FilmAdd(TFilm{"Alien", "2", "", "Horror", ""});
    store.FilmAdd(TFilm{"Heat", "1", "DVD", "Krimi", "gut"});
    const KnownTitles known = KnownTitles::Of<TFilm>(store);
    const TextTable text =
        ReadTextTable("Titel;Format;Ausgeliehen an\nHeat;;Jan\nAlien;DVD; Eva \nRonin;;Jan\nronin;;Max\nTron;;\n", {});
    // Builds the expected line from the borrower, a dash and the entry's text; the other members
    // of the loan stay empty. The borrower " Eva " in the file is expected without its blanks.
    const auto line = [](const char* borrower, const TFilm& film) {
        return Loan{borrower + std::string(" - ") + EntryText(film), {}, {}, {}};
    };
    const TFilm ronin{"Ronin", "", "", "", ""};
    // Under Skip only the first Ronin row is taken, so Jan's line for it is the only one. Under
    // Fill, Alien gains the DVD and Eva's line shows the entry with it, but Heat has nothing to
    // fill, is skipped and gives no line. Under Take four rows become records with a line each,
    // "ronin" included. Tron has no borrower and never gives one.
    const std::pair<DuplicateRows, std::vector<Loan>> cases[] = {
        {DuplicateRows::Skip, {line("Jan", ronin)}},
        {DuplicateRows::Fill, {line("Eva", {"Alien", "2", "DVD", "Horror", ""}), line("Jan", ronin)}},
        {DuplicateRows::Take,
         {line("Jan", {"Heat", "", "", "", ""}), line("Eva", {"Alien", "", "DVD", "", ""}), line("Jan", ronin),
          line("Max", {"ronin", "", "", "", ""})}},
    };
    for (const auto& [duplicates, loans] : cases) {
        SCOPED_TRACE(static_cast<int>(duplicates));
        ImportChoice choice;
        choice.titleRow = true;
        choice.fields = MatchColumns(text.table, true, RecordImportFields<TFilm>());
        choice.duplicates = duplicates;
        const ImportResult<TFilm> import =
            ImportRows<TFilm>(text.table, choice, known, {}, std::span<const TFilm>(store.films().all()));
        EXPECT_EQ(import.loans, loans);
    }
    // Filled by hand, as the report needs only the number of loans and not their contents.
    ImportResult<TFilm> report;
    report.loans.resize(2);
    EXPECT_EQ(report.report(), "0 Filme wurden übernommen.\n2 Verleih-Einträge wurden angelegt.");
}

// The list a table goes to: games by their column titles or the file's name, films by
// theirs and by a medium column of DVDs or videos; films when nothing tells.
TEST(TableImport, TheListIsProposedByColumnTitlesAndFileName) {
    // The value games tells which list is expected: true for games, false for films.
    struct ListCase {
        const char* name;
        std::string text;
        const char* file;
        bool games;
    };
    // Signs for films and for games are weighed against each other. "spiele.csv" alone would speak
    // for games, but a director column and a DVD medium win over it; likewise a "Spiel" column
    // loses to Director and Laufzeit. With "Format" holding CD, the decision falls to the
    // Plattform column.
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

// The values are chosen to be hard on the CSV format: quotation marks, separators, blanks at
// either end, a comment of full length, and texts that begin with a formula sign or with
// apostrophes. All must come back byte for byte, so the guard put before "=1+1" has to go while
// the apostrophe in "'-" has to stay.
TEST(TableImport, ExportThenImportGivesTheSameRecords) {
    std::string everyByte;
    // Runs over an int because a char could not count past FF to end the loop. The 224 bytes fit
    // into one field of 255. Control characters are left out; a line break, for one, would come
    // back as a blank.
    for (int b = 0x20; b <= 0xFF; ++b) everyByte += static_cast<char>(b);
    TDatBas store;
    store.FilmAdd(TFilm{everyByte, "2", " DVD ", "", std::string(255, 'k')});
    store.FilmAdd(TFilm{"\"", ";", "1;2", "\"\"", "=1+1"});
    store.FilmAdd(TFilm{"-", "@", "+", "'-", "''@"});
    store.SpielAdd(TSpiel{"Myst", "", "Adventure", everyByte});
    // No known titles are passed, and the titles in the store all differ, so no row can be dropped
    // as a duplicate or a repeat.
    const ImportResult<TFilm> films = ImportText(CsvLines<TFilm>(store).text());
    const ImportResult<TSpiel> games = ImportText<TSpiel>(CsvLines<TSpiel>(store).text());
    EXPECT_EQ(films.records, std::vector<TFilm>(store.films().all().begin(), store.films().all().end()));
    EXPECT_EQ(games.records, std::vector<TSpiel>(store.spiele().all().begin(), store.spiele().all().end()));
    // Equal records are not enough: a note here would mean the report speaks of losses that did
    // not happen.
    EXPECT_TRUE(films.skipped.empty() && films.changed.empty() && games.skipped.empty() && games.changed.empty());
}

TEST(TableImport, TheReportCountsAndNamesTheFirstLinesOfEachKind) {
    // The result is put together by hand, so the wording is checked apart from any import. One
    // record asks for the singular "1 Film wurde".
    ImportResult<TFilm> import;
    import.records.resize(1);
    for (std::size_t line = 2; line <= 7; ++line) import.skipped.push_back({line, Duplicate});
    import.skipped.push_back({8, Repeated});
    import.skipped.push_back({9, NoName});
    import.changed.push_back({10, Cut});
    import.changed.push_back({10, LeftOut});
    import.changed.push_back({11, CommentCut});
    import.changed.push_back({12, LeftOut});
    import.leftOut = "✓→";
    EXPECT_EQ(import.report(),
              "1 Film wurde übernommen.\n\n"
              "Übersprungen: 8 Zeilen\n"
              "schon in der Liste: 6 – Zeilen 2, 3, 4, 5, 6 …\n"
              "schon weiter oben in der Datei: 1 – Zeile 8\n"
              "ohne Namen: 1 – Zeile 9\n\n"
              "Geändert übernommen: 3 Zeilen\n"
              "nach 255 Zeichen abgeschnitten: 1 – Zeile 10\n"
              "Kommentar mit angehängten Spalten nach 255 Zeichen abgeschnitten: 1 – Zeile 11\n"
              "Zeichen ohne Windows-1252-Entsprechung ausgelassen („✓→“): 2 – Zeilen 10, 12");
    // Zero takes the plural, and without notes the report ends after its first line.
    EXPECT_EQ(ImportResult<TSpiel>().report(), "0 Spiele wurden übernommen.");
    ImportResult<TSpiel> filled;
    filled.filled.resize(2);
    EXPECT_EQ(filled.report(), "0 Spiele wurden übernommen.\n2 Spiele der Liste wurden ergänzt.");
}

}  // namespace
