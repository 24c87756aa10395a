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
