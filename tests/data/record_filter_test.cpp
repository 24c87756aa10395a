#include "data/record_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whether a typed text finds the one film of a list; texts are Windows-1252 bytes (hex or
// octal escapes, octal where a letter follows).
bool Finds(const char* title, const char* typed, const char* comment = "") {
    std::vector<TFilm> films(1);
    films[0].Name = title;
    films[0].Kommentar = comment;
    RecordFilter filter;
    filter.take(films);
    return !filter.matching(typed).empty();
}

TEST(RecordFilter, MatchesAsAPersonTypes) {
    struct Case {
        const char* title;
        const char* typed;
        bool found;
    };
    const Case cases[] = {
        {"Am\xE9lie", "amelie", true},
        {"Am\xE9lie", "AM\xC9LIE", true},
        {"\326dipussi", "odipussi", true},
        {"\326dipussi", "oedipussi", true},
        {"\326dipussi", "\366dipussi", true},
        {"Fack ju G\xF6hte", "fack ju gohte", true},
        {"Fack ju G\xF6hte", "fack ju goehte", true},
        {"Goethe!", "g\xF6the", true},  // an umlaut typed finds it spelt out
        {"Goethe!", "goethe", true},    // a plain "oe" still finds itself
        {"Blade Runner", "blade-runner", true},
        {"Blade - Runner", "blade runner", true},
        {"Blade Runner", "  blade   runner ", true},
        {"Stra\337e", "strasse", true},
        {"Strasse", "stra\337e", true},
        {"Gar\xE7on", "garcon", true},
        {"K\370benhavn", "kobenhavn", true},
        {"\xC6on Flux", "aeon flux", true},
        {"Ma\361ana", "MANANA", true},
        {"L\xE9on \x96 Der Profi", "leon der profi", true},
        {"Die \204Blechtrommel\x93", "die blechtrommel", true},
        // Not matches: letters stay letters.
        {"Am\xE9lie", "amalie", false},
        {"\326dipussi", "udipussi", false},
        {"Mama", "mae", false},       // "ae" is no "a" unless an ä stood there
        {"\326dipussi", "e", false},  // nor is the "e" of a spelt-out ö one of its own
        {"G\xF6the", "ethe", false},
        {"Blade Runner", "bladerunner", false},
        {"Strase", "strasse", false},
        {"Gar\xE7on", "garzon", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Finds(c.title, c.typed), c.found) << c.title << " / " << c.typed;
}

TEST(RecordFilter, NoMatchSpansTwoFields) {
    EXPECT_TRUE(Finds("Blade", "blade"));
    EXPECT_TRUE(Finds("Blade", "runner", "Runner"));
    EXPECT_FALSE(Finds("Blade", "blade runner", "Runner"));
    EXPECT_FALSE(Finds("Blade-", "blade runner", "-Runner"));
}

TEST(RecordFilter, KeepsTheListsOrder) {
    std::vector<TFilm> films(4);
    films[0].Name = "Br\374der";
    films[1].Name = "Alien";
    films[2].Name = "Brueder";
    films[3].Name = "Bruder";
    RecordFilter filter;
    filter.take(films);
    EXPECT_EQ(filter.matching("brueder"), (std::vector<int>{0, 2}));
    EXPECT_EQ(filter.matching("bruder"), (std::vector<int>{0, 3}));
    EXPECT_EQ(filter.matching("br\374der"), (std::vector<int>{0, 2, 3}));
}

}  // namespace

namespace {

std::vector<TFilm> FieldFilterFilms() {
    return {
        {"Alien", "1", "DVD", "Action", ""},
        {"Aliens", "2", "dvd ", " action ", "Action"},
        {"Heat", "1", "DVD", "Action / Thriller", ""},
        {"Up", "1", "", "", "Action"},
        {"Amadeus", "1", "VCD",
         "Kom\xF6"
         "die",
         ""},
        {"Ronin", "1", "DVD", "Komoedie", ""},
    };
}

TEST(RecordFilter, MatchesAFieldFilterAgainstTheWholeField) {
    struct Case {
        const char* typed;
        std::vector<int> found;
    };
    const Case cases[] = {
        {"Genre: Action", {0, 1}},  // not "Action / Thriller", nor the comments
        {"genre:action", {0, 1}},
        {"  Genre :  ACTION  ", {0, 1}},
        {"Genre: Action / Thriller", {2}},
        {"Genre: action thriller", {2}},  // punctuation folds as the filter folds it
        {"Genre: Kom\xF6"
         "die",
         {4, 5}},
        {"Genre: Komoedie", {4, 5}},
        {"Genre: Komodie", {4}},
        {"Genre: ohne Angabe", {3}},
        {"Genre:", {3}},
        {"Format: DVD", {0, 1, 2, 5}},  // the last word of the panel's "CD-Format"
        {"CD-Format: dvd", {0, 1, 2, 5}},
        {"Format: ohne Angabe", {3}},
        {"Kommentar: Action", {1, 3}},
        {"Film: Alien", {0}},
        {"Genre: Acti", {}},
        // No field's caption: the text is searched anywhere, the colon a blank.
        {"Alien: ", {0, 1}},
        {"Regie: Action", {}},
        {": Action", {0, 1, 2, 3}},
    };
    RecordFilter filter;
    filter.take(FieldFilterFilms());
    for (const Case& c : cases) EXPECT_EQ(filter.matching(c.typed), c.found) << c.typed;
}

TEST(RecordFilter, KnowsTheCaptionsOfTheGamePanel) {
    const std::vector<TSpiel> games = {{"Doom", "1", "3D-Shooter", ""}, {"Format", "1", "Sport", ""}};
    RecordFilter filter;
    filter.take(games);
    EXPECT_EQ(filter.matching("Genre: 3d shooter"), std::vector<int>{0});
    EXPECT_EQ(filter.matching("Spiel: Format"), std::vector<int>{1});
    EXPECT_EQ(filter.matching("Format: Sport"), std::vector<int>{});  // games have no format: searched anywhere
}

TEST(FieldFilterText, NamesTheFieldAndItsValue) {
    EXPECT_EQ(FieldFilterText("Genre", "Action"), "Genre: Action");
    EXPECT_EQ(FieldFilterText("Format", ""), "Format: ohne Angabe");
}

}  // namespace
