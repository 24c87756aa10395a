/*
 * Feeds texts and whole collections into the counting classes and compares the rows that come out,
 * order included. The TextGroups tests cover grouping, naming and ranking on single texts. The
 * CollectionFigures tests count a fixture with takeAll, which has to come first, and then hand
 * over changes through follow, which decides what is counted anew from the store and the lines.
 */
#include "data/collection_figures.h"

#include <gtest/gtest.h>

#include "support/figures_fixture.h"

namespace {

using Kind = FigureRow::Kind;

TEST(CollectionFigures, CountsTheFixturesFigures) {
    const CollectionContent c = FiguresFixture();
    CollectionFigures figures;
    figures.takeAll(c.store, c.lines);

    // Entries without a genre form a row of their own, which is ranked by its count like the
    // others instead of standing last.
    EXPECT_EQ(figures.figure(Chart::FilmGenres).rows,
              (std::vector<FigureRow>{{"Horror", 3}, {"Drama", 2}, {"ohne Angabe", 1, Kind::Empty}, {"Action", 1}}));
    EXPECT_EQ(figures.figure(Chart::SpielGenres).rows,
              (std::vector<FigureRow>{{"3D-Shooter", 2}, {"ohne Angabe", 1, Kind::Empty}}));
    EXPECT_EQ(figures.figure(Chart::FilmFormats).rows,
              (std::vector<FigureRow>{{"DVD", 4}, {"VCD", 2}, {"ohne Angabe", 1, Kind::Empty}}));
    // " 2" and "$1" are numbers as the statistics read them; "", "abc" and "x" are not.
    EXPECT_EQ(
        figures.figure(Chart::CDsPerEntry).rows,
        (std::vector<FigureRow>{
            {"1", 3, Kind::Other}, {"2", 2, Kind::Other}, {"3", 2, Kind::Other}, {"ung\xFCltig", 3, Kind::Other}}));
    // This chart and the one before it count films and games together: 3 + 7 here and 3 + 2 + 2 +
    // 3 there both give ten entries, the fixture's 7 films and 3 games.
    EXPECT_EQ(figures.figure(Chart::Lending).rows,
              (std::vector<FigureRow>{{"verliehen", 3, Kind::Other}, {"nicht verliehen", 7, Kind::Other}}));
    EXPECT_EQ(figures.figure(Chart::FilmGenres).total(), 7);
}

TEST(TextGroups, NamesAGroupInItsSpellingUsedMost) {
    struct Case {
        std::vector<const char*> texts;
        const char* shown;
    };
    // Case and trailing spaces do not separate groups: "DVD" and "DVD " are two uses of one
    // spelling against one of "dvd". \xF6 and \xD6 are ö and Ö in Windows-1252, so the folding has
    // to cover umlauts too. The literals are split because a hex escape would swallow the d that
    // follows.
    const Case cases[] = {
        {{"dvd", "DVD", "DVD "}, "DVD"},
        {{"dvd", "DVD"}, "dvd"},  // a tie: the first seen
        {{"Kom\xF6"
          "die",
          "KOM\xD6"
          "DIE",
          "kom\xF6"
          "die",
          "kom\xF6"
          "die"},
         "kom\xF6"
         "die"},
        {{" ", "", "  "}, "ohne Angabe"},
    };
    for (const Case& c : cases) {
        TextGroups groups;
        for (const char* text : c.texts) groups.add(text);
        const Figure figure = groups.ranked();
        ASSERT_EQ(figure.rows.size(), 1u) << c.shown;
        EXPECT_EQ(figure.rows[0].name, c.shown);
        EXPECT_EQ(figure.rows[0].count, static_cast<long long>(c.texts.size()));
    }
}

TEST(TextGroups, KeepsTheTwelveLargestAndAddsUpTheRest) {
    TextGroups groups;
    // Genre i appears i times; 15 genres.
    for (int i = 1; i <= 15; ++i) {
        const std::string genre = std::string("G").append(std::to_string(i));
        for (int n = 0; n < i; ++n) groups.add(genre);
    }
    groups.add("Z");  // ties with G1: by name, G1 before Z
    const Figure figure = groups.ranked();
    // Sixteen groups went in. G15 down to G4 keep their rows, and the thirteenth row gathers G3,
    // G2, G1 and Z.
    ASSERT_EQ(figure.rows.size(), 13u);
    EXPECT_EQ(figure.rows.front(), (FigureRow{"G15", 15}));
    EXPECT_EQ(figure.rows[11], (FigureRow{"G4", 4}));
    EXPECT_EQ(figure.rows.back(), (FigureRow{"andere", 3 + 2 + 1 + 1, Kind::Other}));
    EXPECT_EQ(figure.total(), 15 * 16 / 2 + 1);
}

TEST(CollectionFigures, FollowsOnlyTheListAChangeNames) {
    CollectionContent c = FiguresFixture();
    CollectionFigures figures;
    figures.takeAll(c.store, c.lines);

    // The store changes behind the figures' back; a change to the lending list must not
    // look at the genres, one to the films must.
    c.store.FilmAdd(TFilm{"Jaws", "1", "DVD", "Horror", ""});
    c.lines.verleih.push_back("Jaws  ( 1 * DVD )");
    DocumentChange lending;
    lending.list = CollectionList::Verleih;
    figures.follow(lending, c.store, c.lines);
    // Still 3 although the store holds a fourth horror film by now: figures are kept from the last
    // count, not read from the store when asked for.
    EXPECT_EQ(figures.figure(Chart::FilmGenres).rows.front(), (FigureRow{"Horror", 3}));
    EXPECT_EQ(figures.figure(Chart::Lending).rows.front().count, 4);

    DocumentChange films;
    films.list = CollectionList::Filme;
    figures.follow(films, c.store, c.lines);
    EXPECT_EQ(figures.figure(Chart::FilmGenres).rows.front(), (FigureRow{"Horror", 4}));
    EXPECT_EQ(figures.figure(Chart::Lending).rows.back().count, 7);  // 11 entries, 4 lent

    // A save alters no entry, so the count of 3 games stays even though the store has lost them. A
    // replaced collection is counted anew without a list being named.
    c.store.SpielClear();
    DocumentChange saved;
    saved.kind = DocumentChange::Kind::Saved;
    saved.list = CollectionList::Spiele;
    figures.follow(saved, c.store, c.lines);
    EXPECT_EQ(figures.figure(Chart::SpielGenres).total(), 3);
    DocumentChange replaced;
    replaced.kind = DocumentChange::Kind::Replaced;
    figures.follow(replaced, c.store, c.lines);
    EXPECT_TRUE(figures.figure(Chart::SpielGenres).rows.empty());
}

}  // namespace
