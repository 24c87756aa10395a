/*
 * Pins down the collection file byte by byte and checks how it is read, written and protected when
 * writing fails. MakeRow builds rows by hand, which are either compared with what
 * WriteCollectionFile left on disk or written out for ReadCollectionFile and ForEachCollectionRow
 * to read. Many tests go the whole way round, from store to file and back through Reload.
 * WriteFailureTest puts an old file in place first and runs the failing writes in a child process,
 * so that their limits do not touch the test program.
 */
#include "data/collection_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/cp1252.h"
#include "data/file_error.h"
#include "support/test_files.h"

namespace {

// Twelve slots of 256 bytes, each a length byte with room for 255 characters.
constexpr std::size_t kRow = 3072;

// Offsets of the twelve short strings of a row, as the file format lays them out.
enum Slot : std::size_t {
    FilmName = 0,
    FilmCDAnzahl = 256,
    FilmCDFormat = 512,
    FilmGenre = 768,
    FilmKommentar = 1024,
    SpielName = 1280,
    SpielCDAnzahl = 1536,
    SpielGenre = 1792,
    SpielKommentar = 2048,
    Verleih = 2304,
    FilmWunsch = 2560,
    SpielWunsch = 2816,
};

// The text of the short string at offset in row (its length byte, then its characters).
std::string ShortStringAt(const std::string& file, std::size_t row, std::size_t offset) {
    const std::size_t start = row * kRow + offset;
    // Read as unsigned, since a length above 127 would turn negative where char is signed, and 255
    // has to work. A row that the file does not have makes at() throw.
    const auto length = static_cast<unsigned char>(file.at(start));
    return file.substr(start + 1, length);
}

// Builds a row byte by byte from (offset, text) pairs; unnamed slots are "x".
std::string MakeRow(const std::vector<std::pair<std::size_t, std::string>>& texts) {
    std::string row(kRow, '\0');
    // Every slot starts as the placeholder: length 1, the letter x, then zeros.
    for (std::size_t offset = 0; offset < kRow; offset += 256) {
        row[offset] = 1;
        row[offset + 1] = 'x';
    }
    for (const auto& [offset, text] : texts) {
        // The slot is cleared as a whole before the text goes in. Otherwise an empty text would
        // get length 0 but leave the x of the placeholder behind it, and the comparison with the
        // written bytes would fail.
        std::fill(row.begin() + static_cast<long>(offset), row.begin() + static_cast<long>(offset + 256), '\0');
        // The length has to fit one byte, so a text may have at most 255 characters; a longer one
        // would also run into the next slot.
        row[offset] = static_cast<char>(text.size());
        row.replace(offset + 1, text.size(), text);
    }
    return row;
}

// The expected bytes of several tests rely on these defaults: count 1, DVD, Drama and an empty
// comment.
TFilm Film(const std::string& name, const std::string& count = "1", const std::string& format = "DVD",
           const std::string& genre = "Drama", const std::string& comment = "") {
    return {name, count, format, genre, comment};
}

// The test framework makes a new object for each test, so every test has its own folder and starts
// without a collection file.
class CollectionFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    std::string path = dir.file("liste.tsl");

    // Both targets are emptied first, so what a test compares afterwards can have come from the
    // file alone.
    void Reload(TDatBas& store, CollectionLines& lines) {
        store = TDatBas();
        lines = CollectionLines();
        ReadCollectionFile(path, store, lines);
    }
};

TEST_F(CollectionFileTest, RowsFollowTheLongestListAndFillGapsWithPlaceholders) {
    TDatBas store;
    store.FilmAdd(Film("Alien", "2", "DivX 5.x", "Horror", "Director's Cut"));
    store.FilmAdd(Film("Brazil"));
    store.FilmAdd(Film("Casablanca"));
    store.SpielAdd({"Doom", "1", "3D-Shooter", "alt"});
    CollectionLines lines;
    lines.filmWunsch = {"Heat", "Ran"};

    WriteCollectionFile(path, store, lines);
    const std::string file = ReadBytes(path);

    // The longest list, the three films, sets the number of rows; the one game and the two wishes
    // add none.
    ASSERT_EQ(file.size(), 3 * kRow);
    EXPECT_EQ(file.substr(0, kRow), MakeRow({{FilmName, "Alien"},
                                             {FilmCDAnzahl, "2"},
                                             {FilmCDFormat, "DivX 5.x"},
                                             {FilmGenre, "Horror"},
                                             {FilmKommentar, "Director's Cut"},
                                             {SpielName, "Doom"},
                                             {SpielCDAnzahl, "1"},
                                             {SpielGenre, "3D-Shooter"},
                                             {SpielKommentar, "alt"},
                                             {FilmWunsch, "Heat"}}));
    // The game list has ended, so its four slots hold placeholders from here on. The empty film
    // comment has to be named in the expected row: inside an entry, an empty text is written with
    // length 0 and not as x.
    EXPECT_EQ(file.substr(kRow, kRow), MakeRow({{FilmName, "Brazil"},
                                                {FilmCDAnzahl, "1"},
                                                {FilmCDFormat, "DVD"},
                                                {FilmGenre, "Drama"},
                                                {FilmKommentar, ""},
                                                {FilmWunsch, "Ran"}}));
    EXPECT_EQ(file.substr(2 * kRow, kRow), MakeRow({{FilmName, "Casablanca"},
                                                    {FilmCDAnzahl, "1"},
                                                    {FilmCDFormat, "DVD"},
                                                    {FilmGenre, "Drama"},
                                                    {FilmKommentar, ""}}));

    TDatBas back;
    CollectionLines backLines;
    Reload(back, backLines);
    EXPECT_EQ(back.films().all(), store.films().all());
    EXPECT_EQ(back.spiele().all(), store.spiele().all());
    EXPECT_EQ(backLines.filmWunsch, lines.filmWunsch);
    // The placeholders that filled the lending and game wish slots come back as no entries, not as
    // lines reading "x".
    EXPECT_TRUE(backLines.verleih.empty());
    EXPECT_TRUE(backLines.spielWunsch.empty());
}

TEST_F(CollectionFileTest, OnlyTheExactTextXMarksAnEmptySlot) {
    TDatBas store;
    // The name decides whether a row holds a film at all. This one is written, but the reader
    // takes its row for a gap and the film is lost, while "X" and "x " differ from the placeholder
    // and stay.
    store.FilmAdd(Film("x"));
    store.FilmAdd(Film("X"));
    store.FilmAdd(Film("x "));
    // An x in the other fields is plain text as long as the name is not x.
    store.FilmAdd(Film("Count is x", "x", "x", "x", "x"));
    store.FilmAdd(Film(""));
    store.SpielAdd({"x", "1", "Sport", ""});
    CollectionLines lines;
    // The same rule holds for the single lines: "x" vanishes, while "X" and the empty line are
    // kept in their order.
    lines.verleih = {"x", "X", ""};
    lines.spielWunsch = {"x"};

    WriteCollectionFile(path, store, lines);
    EXPECT_EQ(ShortStringAt(ReadBytes(path), 0, FilmName), "x");  // written like any other entry

    TDatBas back;
    CollectionLines backLines;
    Reload(back, backLines);
    std::vector<std::string> names;
    for (const auto& f : back.films().all()) names.push_back(f.Name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"X", "x ", "Count is x", ""}));
    TFilm countX;
    back.FilmGet(2, countX);
    // Films are numbered from 1. With the film named x gone, "Count is x" stands third, after "X"
    // and "x ".
    back.FilmGet(3, countX);
    EXPECT_EQ(countX.CDAnzahl.str(), "x");
    EXPECT_EQ(back.SpielCount(), 0);
    EXPECT_EQ(backLines.verleih, (std::vector<std::string>{"X", ""}));
    EXPECT_TRUE(backLines.spielWunsch.empty());
}

TEST_F(CollectionFileTest, LongLinesAreCutTo255Characters) {
    CollectionLines lines;
    lines.verleih = {std::string(300, 'v')};
    WriteCollectionFile(path, TDatBas(), lines);
    const std::string file = ReadBytes(path);
    // The 45 characters too many are dropped without an error, and the row keeps its size, so the
    // slots after it stay where they belong.
    ASSERT_EQ(file.size(), kRow);
    EXPECT_EQ(ShortStringAt(file, 0, Verleih), std::string(255, 'v'));
}

TEST_F(CollectionFileTest, Windows1252TextSurvivesARoundTrip) {
    // The dash and the euro sign lie in the range 0x80 to 0x9F, where Windows-1252 differs from
    // Latin-1, so mixing up the two encodings would show.
    const std::string title = Utf8ToCp1252("Die Brücke – 5 € für Öl & Maß");
    TDatBas store;
    store.FilmAdd(Film(title, "1", "DVD", Utf8ToCp1252("Komödie")));
    CollectionLines lines;
    lines.spielWunsch = {Utf8ToCp1252("Größenwahn")};
    WriteCollectionFile(path, store, lines);

    // Looks at the raw bytes, because a round trip alone would also succeed if the file held
    // UTF-8. In Windows-1252 the ö is the single byte F6.
    EXPECT_EQ(ShortStringAt(ReadBytes(path), 0, FilmGenre),
              "Kom\xF6"
              "die");
    TDatBas back;
    CollectionLines backLines;
    Reload(back, backLines);
    EXPECT_EQ(Cp1252ToUtf8(back.films().all().at(0).Name.view()), "Die Brücke – 5 € für Öl & Maß");
    EXPECT_EQ(backLines.spielWunsch, lines.spielWunsch);
}

TEST_F(CollectionFileTest, SameCollectionGivesSameBytes) {
    TDatBas store;
    store.FilmAdd(Film("A"));
    CollectionLines lines;
    lines.verleih = {"Peter: Alien"};
    WriteCollectionFile(path, store, lines);
    const std::string first = ReadBytes(path);
    // The second write starts from what was read, not from the first store, so a loss in either
    // direction would change the bytes.
    TDatBas back;
    CollectionLines backLines;
    Reload(back, backLines);
    WriteCollectionFile(path, back, backLines);
    EXPECT_EQ(ReadBytes(path), first);
}

TEST_F(CollectionFileTest, ReadsFilesMadeElsewhere) {
    struct Case {
        const char* name;
        std::string bytes;
        int films;
        std::size_t verleih;
    };
    std::string garbageTail = MakeRow({{FilmName, "Alien"}, {Verleih, "Tom"}});
    // "Alien" fills bytes 1 to 5 of its slot, so byte 10 lies behind the text and the reader has
    // to ignore it.
    garbageTail[FilmName + 10] = '\x7f';  // bytes after a text carry no meaning
    // A file of no bytes is a collection without entries, not an error. In the third case the
    // lines a and b stand in rows 0 and 2, so a gap must not end a list.
    const std::vector<Case> cases = {
        {"empty file", "", 0, 0},
        {"only placeholders", MakeRow({}) + MakeRow({}), 0, 0},
        {"gaps anywhere", MakeRow({{Verleih, "a"}}) + MakeRow({{FilmName, "F"}}) + MakeRow({{Verleih, "b"}}), 1, 2},
        {"garbage after a text", garbageTail, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(path, store, lines);
        EXPECT_EQ(store.FilmCount(), c.films);
        EXPECT_EQ(lines.verleih.size(), c.verleih);
    }
}

TEST_F(CollectionFileTest, TornLastRowKeepsWholeRowsThenFails) {
    // Two whole rows and 10 bytes of a third.
    WriteBytes(path, MakeRow({{FilmName, "Eins"}}) + MakeRow({{FilmName, "Zwei"}}) + std::string(10, 'z'));
    TDatBas store;
    CollectionLines lines;
    try {
        ReadCollectionFile(path, store, lines);
        FAIL() << "no error for a torn row";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Dateiende"), std::string::npos) << e.what();
    }
    // The rows before the torn one were stored before the exception came, so a caller that catches
    // it still has both films.
    EXPECT_EQ(store.FilmCount(), 2);
}

// Texts at the edges of what a field holds inside itself (15 and 16 characters) and of
// a slot (255), in rows enough to span several read blocks, with lists of different
// lengths: reading and writing again gives the same bytes, zeros after each text and
// placeholders included.
TEST_F(CollectionFileTest, TextsOfEveryLengthGiveTheSameBytesBack) {
    // None of these is "x", so no entry is lost on reading. The "a" has the same length as the
    // placeholder and differs from it in the letter alone.
    const std::string texts[] = {"", "a", std::string(15, 'b'), std::string(16, 'c'), std::string(255, '\xE4')};
    std::string file;
    for (std::size_t r = 0; r < 1000; ++r) {
        std::vector<std::pair<std::size_t, std::string>> row;
        for (std::size_t offset = 0; offset < kRow; offset += 256) {
            // Films fill all 1000 rows, games the first 950 and lines the first 900, so the writer
            // has to put in placeholders for each list from its own end onwards.
            const bool gamesEnded = offset >= SpielName && offset < Verleih && r >= 950;
            const bool linesEnded = offset >= Verleih && r >= 900;
            const bool formatX = offset == FilmCDFormat && r % 7 == 0;  // "x" inside an entry is a text
            // The index moves on by one with each slot and each row: slot 0 is empty in row 0, "a"
            // in row 1 and empty again in row 5. That way texts of different lengths lie side by
            // side in changing order.
            row.emplace_back(offset, gamesEnded || linesEnded || formatX ? "x" : texts[(r + offset / 256) % 5]);
        }
        file += MakeRow(row);
    }
    WriteBytes(path, file);
    TDatBas store;
    CollectionLines lines;
    Reload(store, lines);
    EXPECT_EQ(store.FilmCount(), 1000);
    EXPECT_EQ(store.SpielCount(), 950);
    EXPECT_EQ(lines.verleih.size(), 900u);
    WriteCollectionFile(path, store, lines);
    // EXPECT_EQ would print both files on a difference, 3,072,000 bytes each; this prints one
    // line.
    EXPECT_TRUE(ReadBytes(path) == file) << "the bytes changed";
}

// The visitor hands over each row's texts as the file has them, placeholders included,
// and fails on a torn row only after the whole rows before it.
TEST_F(CollectionFileTest, TheRowVisitorSeesEveryTextAsItStands) {
    WriteBytes(path, MakeRow({{FilmName, "Alien"}, {FilmKommentar, std::string(255, 'k')}, {SpielGenre, ""}}) +
                         MakeRow({{SpielWunsch, "Doom"}}) + std::string(100, 'z'));
    std::vector<std::vector<std::string>> seen;
    try {
        ForEachCollectionRow(path, [&](const CollectionRow& row) {
            // The texts are copied into strings, so what is kept in seen does not depend on the
            // row once the visitor has returned.
            std::vector<std::string> texts(row.film.begin(), row.film.end());
            texts.insert(texts.end(), row.spiel.begin(), row.spiel.end());
            for (std::string_view line : {row.verleih, row.filmWunsch, row.spielWunsch}) texts.emplace_back(line);
            seen.push_back(texts);
        });
        FAIL() << "no error for a torn row";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Dateiende"), std::string::npos) << e.what();
    }
    // The visitor is not called for the 100 bytes of the third row; they lead to the exception
    // alone.
    ASSERT_EQ(seen.size(), 2u);
    // The order is five film texts, four game texts, then the three lines, which puts the empty
    // game genre eighth. It arrives as an empty text, distinct from the placeholders around it.
    EXPECT_EQ(seen[0], (std::vector<std::string>{"Alien", "x", "x", "x", std::string(255, 'k'), "x", "x", "", "x", "x",
                                                 "x", "x"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "Doom"}));
    // A path that names a folder fails with the same kind of error, although no row was ever read.
    EXPECT_THROW(ForEachCollectionRow(dir.path(), [](const CollectionRow&) {}), FileError);
}

TEST_F(CollectionFileTest, ReadErrorsNameTheFileAndTheReason) {
    const std::string missing = dir.file("fehlt.tsl");
    try {
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(missing, store, lines);
        FAIL();
    } catch (const FileError& e) {
        // The whole sentence is compared, since it has to name both the path and the cause in
        // words a user can read.
        EXPECT_EQ(std::string(e.what()),
                  "Die Datei \"" + missing + "\" kann nicht geöffnet werden: Datei oder Ordner nicht gefunden.");
    }
    try {
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(dir.path(), store, lines);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Ordner"), std::string::npos) << e.what();
    }
}

// Each test starts with a file of one row already at path. The tests of failing writes then check
// that it is still there, byte for byte.
class WriteFailureTest : public CollectionFileTest {
protected:
    const std::string oldBytes = MakeRow({{FilmName, "alter Stand"}});

    void SetUp() override { WriteBytes(path, oldBytes); }

    // Fifty films make fifty rows, 153,600 bytes, which is well past the limit of ten rows that
    // one test sets.
    TDatBas BigStore() {
        TDatBas store;
        for (int i = 0; i < 50; ++i) store.FilmAdd(Film("Film " + std::to_string(i)));
        return store;
    }

    // Writes in a child under limits; returns the error text the child saw.
    std::string FailingWrite(const ChildLimits& limits) {
        const TDatBas store = BigStore();
        const ChildResult result =
            FileErrorInChild(limits, [&] { WriteCollectionFile(path, store, CollectionLines()); });
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // give back a string.
        EXPECT_EQ(result.exitCode, 1) << "the write did not fail";
        return result.message;
    }

    void ExpectOldFileWhole() {
        EXPECT_EQ(ReadBytes(path), oldBytes);
        EXPECT_EQ(dir.listing(), "liste.tsl\n") << "a temporary file was left behind";
    }
};

TEST_F(WriteFailureTest, FullDiskKeepsTheOldFile) {
    // A limit on the file size stands in for the full disk: the write gets through 30,720 bytes
    // and then fails midway, which is why the message speaks of a file too large.
    const std::string message = FailingWrite({.maxFileBytes = 10 * kRow});
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("zu groß"), std::string::npos) << message;
    ExpectOldFileWhole();
}

TEST_F(WriteFailureTest, ReadOnlyFolderKeepsTheOldFile) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // Mode 0555 forbids new entries in the folder, but root may create them all the same, so the
    // child has to give up its privileges.
    const std::string message = FailingWrite({.unprivileged = true});
    ::chmod(dir.path().c_str(), 0777);
    // The message names the collection itself, as the user knows it, and the folder still lists no
    // other file.
    EXPECT_EQ(message, "Die Datei \"" + path + "\" kann nicht erstellt werden: Zugriff verweigert.");
    ExpectOldFileWhole();
}

TEST_F(WriteFailureTest, ReplacingKeepsTheFileMode) {
    // A new file commonly gets 0644, so 0640 after the write can be explained only by the old
    // file's mode being carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteCollectionFile(path, BigStore(), CollectionLines());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Fifty rows instead of one show that the content was really replaced and the mode was not
    // kept by leaving the old file alone.
    EXPECT_EQ(ReadBytes(path).size(), 50 * kRow);
}

}  // namespace
