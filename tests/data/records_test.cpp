/*
 * Checks the building blocks of the film and game records: conversion between Windows-1252 and
 * UTF-8, the bounded text type ShortStr, the placeholder and line-break helpers, the texts shown
 * for entries, the TDatBas store and the comparison of titles. Most tests run a table of inputs
 * through one function. The store tests add records, change them by position and then compare the
 * list of names that remains, since order and content must both hold.
 */
#include "data/records.h"

#include <gtest/gtest.h>

#include "data/cp1252.h"
#include "data/datbas.h"
#include "data/search_match.h"

namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    // The counter is an int because a byte-sized one would wrap before reaching 256 and never end
    // the loop.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheSpecialBlockAndReplacesTheRest) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    // Each pair is checked in both directions. Bytes such as 0x81, to which Windows-1252 gives no
    // character, map to the control code of the same number, which is what lets every byte survive
    // a round trip.
    const Case cases[] = {
        {"\x80", "€"},      {"\x8A", "Š"},      {"\x9F", "Ÿ"},
        {"\x81", "\u0081"}, {"\x9D", "\u009D"}, {"\xE4\xF6\xFC\xDF\xC4", "äöüßÄ"},
        {"\xAF", "¯"},      {"abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
    // One question mark per character, not per byte: the emoji takes four bytes in UTF-8 and still
    // becomes a single "?".
    EXPECT_EQ(Utf8ToCp1252("Ωmega 日本 😀"), "?mega ?? ?");
    EXPECT_EQ(Utf8ToCp1252("a\xC3z\xFF"), "a?z?");  // malformed sequences
    EXPECT_TRUE(IsValidUtf8("Größe €"));
    // The literal is split because a hex escape takes in every hex digit that follows; "\xDF"
    // directly before an "e" would be read as one longer escape.
    EXPECT_FALSE(
        IsValidUtf8("Gr\xF6\xDF"
                    "e"));
}

TEST(Records, TextIsCutTo255Characters) {
    EXPECT_EQ(ShortStr(std::string(300, 'a')).str(), std::string(255, 'a'));
    EXPECT_EQ(ShortStr(std::string(255, 'b')).str(), std::string(255, 'b'));
    EXPECT_TRUE(ShortStr("").empty());
    EXPECT_TRUE(ShortStr("x").isPlaceholder());
    EXPECT_FALSE(ShortStr("X").isPlaceholder());
    EXPECT_FALSE(ShortStr("x ").isPlaceholder());
}

// A text inside the field (up to 15 characters) and one in its own heap block stay whole
// and apart through copies, moves and assignments.
TEST(Records, TextsOfEveryLengthSurviveCopiesAndMoves) {
    // 15 is the longest text kept inside the field, 16 the first that needs a heap block, and 255
    // the longest a ShortStr holds.
    for (const std::size_t length : {0, 1, 15, 16, 255}) {
        SCOPED_TRACE(length);
        const std::string text(length, 't');
        ShortStr original(text);
        ShortStr copy(original);
        // The target already owns a heap block, so assigning must replace it, also by a text short
        // enough to lie inside the field. Further down "kurz" covers the opposite start, a target
        // without a block.
        ShortStr assigned("vorher, lang genug für den Heap");
        assigned = original;
        ShortStr moved(std::move(copy));
        ShortStr moveAssigned("kurz");
        moveAssigned = std::move(assigned);
        // Changed only after the copies were made: had one of them shared its block with the
        // original, its text would change or vanish here.
        original = ShortStr("geändert und länger als fünfzehn");
        for (const ShortStr* s : {&moved, &moveAssigned}) EXPECT_EQ(s->view(), text);
        EXPECT_EQ(original.view(), "geändert und länger als fünfzehn");
        // Assigns the text to itself by way of a reference; it must not release its block before
        // copying from it.
        const ShortStr& same = moved;
        moved = same;
        EXPECT_EQ(moved.view(), text);
    }
}

TEST(Records, OnlyTheLowerCaseXAloneIsThePlaceholder) {
    EXPECT_TRUE(IsPlaceholderText("x"));
    for (const char* text : {"X", "x ", " x", "xx", "", "\xD7"}) EXPECT_FALSE(IsPlaceholderText(text)) << text;
    // The length is given explicitly, since a plain C string would end at the zero byte and look
    // like a lone "x".
    EXPECT_FALSE(IsPlaceholderText(std::string_view("x\0", 2)));
}

// A CR directly followed by LF is one break, any other CR or LF is one of its own. So "a\r\r\nb"
// has two, a lone CR and a pair, and gets two blanks, as does "\n\r". Tabs stay.
TEST(Records, EachLineBreakBecomesOneBlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"Alien\r\nTeil 2", "Alien Teil 2"},
        {"Alien\nTeil 2", "Alien Teil 2"},
        {"Alien\rTeil 2", "Alien Teil 2"},
        {"a\n\nb", "a  b"},
        {"a\r\r\nb", "a  b"},
        {"a\n\rb", "a  b"},
        {"\r\n", " "},
        {"Gr\xF6\xDF"
         "e\t1",
         "Gr\xF6\xDF"
         "e\t1"},
        {"", ""},
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(LineBreaksToBlanks(text), line) << text;
}

TEST(Records, EntryTexts) {
    // Genre and comment do not appear in a film's entry, and empty fields leave their blanks and
    // the star in place.
    EXPECT_EQ(FilmEntryText(TFilm{"Beispiel", "2", "DVD", "Drama", "k"}), "Beispiel  ( 2 * DVD )");
    EXPECT_EQ(FilmEntryText(TFilm{"Leer", "", "", "", ""}), "Leer  (  *  )");
    EXPECT_EQ(SpielEntryText(TSpiel{"Beispiel", "3", "Rennspiel", "k"}), "Beispiel  ( Rennspiel )");
    EXPECT_EQ(SpielEntryText(TSpiel{"Leer", "", "", ""}), "Leer  (  )");
    // Only the title is cut, by its field; the entry as a whole may be longer than 255, here 255 +
    // 13 = 268 characters.
    EXPECT_EQ(FilmEntryText(TFilm{std::string(300, 't'), "1", "AVI", "", ""}), std::string(255, 't') + "  ( 1 * AVI )");
}

TFilm Named(const std::string& name) { return TFilm{name, "1", "", "", ""}; }

// Names in list order. The vector counts from 0, while the store's positions count from 1.
std::vector<std::string> FilmNames(const TDatBas& store) {
    std::vector<std::string> names;
    for (const auto& f : store.films().all()) names.push_back(f.Name.str());
    return names;
}

// With two films only positions 1 and 2 exist; 0 and 3 are the nearest misses on either side.
// Reading there must leave the caller's record as it was, not empty it.
TEST(Store, PositionsOutsideTheListChangeNothing) {
    TDatBas store;
    store.FilmAdd(Named("a"));
    store.FilmAdd(Named("b"));
    TFilm out = Named("unberührt");
    for (int n : {0, -1, 3, 100}) {
        store.FilmGet(n, out);
        EXPECT_EQ(out.Name.str(), "unberührt") << n;
        store.FilmDelete(n);
        store.FilmSet(n, Named("z"));
    }
    EXPECT_EQ(FilmNames(store), (std::vector<std::string>{"a", "b"}));
}

// Later films move up after a deletion: a b c d becomes a b c, then a B c, then B c. That is why
// deleting position 1 twice empties the list, which must then still accept a new film.
TEST(Store, AddGetSetDeleteKeepOrder) {
    TDatBas store;
    for (const char* n : {"a", "b", "c", "d"}) store.FilmAdd(Named(n));
    store.FilmDelete(4);
    store.FilmSet(2, Named("B"));
    store.FilmDelete(1);
    EXPECT_EQ(FilmNames(store), (std::vector<std::string>{"B", "c"}));
    store.FilmDelete(1);
    store.FilmDelete(1);
    EXPECT_EQ(store.FilmCount(), 0);
    store.FilmAdd(Named("neu"));
    EXPECT_EQ(FilmNames(store), (std::vector<std::string>{"neu"}));
}

// Neither the record passed to FilmAdd nor the one filled by FilmGet stays tied to the store, so a
// change takes effect only through FilmSet.
TEST(Store, HoldsCopiesAndKeepsFilmsAndGamesApart) {
    TDatBas store;
    TFilm film = Named("original");
    store.FilmAdd(film);
    film.Name = ShortStr("geändert");
    TFilm out;
    store.FilmGet(1, out);
    out.Name = ShortStr("auch geändert");
    EXPECT_EQ(FilmNames(store), (std::vector<std::string>{"original"}));

    store.SpielAdd(TSpiel{"Spiel", "1", "", ""});
    store.FilmClear();
    EXPECT_EQ(store.SpielCount(), 1);
    store.FilmAdd(Named("f"));
    store.SpielClear();
    EXPECT_EQ(store.FilmCount(), 1);
}

}  // namespace

// Titles count as the same apart from case (umlauts and other marked letters too) and
// blanks at either end; ß and "ss" stay different titles.
TEST(SameTitle, IgnoresCaseAndOuterBlanks) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The marked letters show why no single offset can fold case: Ö and ö lie 0x20 apart, Š and š
    // 0x10, Ÿ and ÿ 0x60, while × and ÷ are 0x20 apart and yet no pair.
    const Case cases[] = {
        {"Alien", "alien", true},
        {"  Alien ", "ALIEN", true},
        {"\xd6"
         "dipussi",
         "\xf6"
         "dipussi",
         true},  // Ö, ö
        {"Stra\xdf"
         "e",
         "STRASSE", false},  // ß
        {"\x8a"
         "vejk",
         "\x9a"
         "vejk",
         true},  // Š, š
        {"\x9f"
         "es",
         "\xff"
         "es",
         true},  // Ÿ, ÿ
        {"Alien 2", "Alien", false},
        {"Al ien", "Alien", false},  // blanks inside count
        {"\xd7", "\xf7", false},     // × and ÷ are no letters
        {"", "   ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(SameTitle(c.a, c.b), c.same);
        // The answer must not depend on which title comes first.
        EXPECT_EQ(SameTitle(c.b, c.a), c.same);
    }
}
