#include "data/collection_edits.h"

#include <gtest/gtest.h>

#include <functional>

#include "sort/sort_tree.h"

#include "support/whole_collection.h"

namespace {

using Collection = WholeCollection;

// Five films, three games, two lending lines, three film wishes.
void Fill(Collection& c) {
    for (const char* name : {"Delta", "alpha", "Echo", "Charlie", "bravo"})
        c.store.FilmAdd(TFilm{name, "1", "", "", ""});
    for (const char* name : {"Sierra", "Quebec", "Romeo"}) c.store.SpielAdd(TSpiel{name, "1", "", ""});
    c.lines.verleih = {"erste", "zweite"};
    c.lines.filmWunsch = {"w1", "w2", "w3"};
}

// Each edit does what the same change made by hand does, under its name, and is taken
// back and done again exactly.
TEST(CollectionEdits, EveryEditIsDoneTakenBackAndDoneAgain) {
    struct Case {
        const char* name;
        std::function<void(CollectionEdits&, Collection&)> edit;
        std::function<void(Collection&)> byHand;
    };
    const TFilm added{"Neu", "2", "DVD", "Drama", "k"};
    const std::vector<TSpiel> games{TSpiel{"X1", "", "", ""}, TSpiel{"X2", "", "", ""}};
    const Case cases[] = {
        {"Film hinzufügen",
         [&](CollectionEdits& e, Collection&) {
             e.add(added, {0, 5});
         },
         [&](Collection& c) { c.store.FilmAdd(added); }},
        {"Spiele importieren",
         [&](CollectionEdits& e, Collection&) {
             e.import(games, {0, 3});
         },
         [&](Collection& c) {
             for (const auto& g : games) c.store.SpielAdd(g);
         }},
        {"Filme importieren",  // with entries of the list filled in
         [&](CollectionEdits& e, Collection&) {
             e.import(std::vector<TFilm>{added}, {0, 5},
                      {{2, TFilm{"alpha", "1", "", "", ""}, TFilm{"alpha", "1", "DVD", "", ""}},
                       {4, TFilm{"Charlie", "1", "", "", ""}, TFilm{"Charlie", "1", "", "Krimi", "gut"}}});
         },
         [&](Collection& c) {
             c.store.FilmSet(2, TFilm{"alpha", "1", "DVD", "", ""});
             c.store.FilmSet(4, TFilm{"Charlie", "1", "", "Krimi", "gut"});
             c.store.FilmAdd(added);
         }},
        {"Spiele importieren",  // with lending lines
         [&](CollectionEdits& e, Collection&) {
             e.import(games, {0, 3}, {}, {Loan{"Jan - X1", {}, {}, {}}, Loan{"Eva - X2", {}, {}, {}}});
         },
         [&](Collection& c) {
             for (const auto& g : games) c.store.SpielAdd(g);
             c.lines.verleih.insert(c.lines.verleih.end(), {"Jan - X1", "Eva - X2"});
         }},
        {"Filme importieren",  // with entries filled in and lending lines
         [&](CollectionEdits& e, Collection&) {
             e.import(std::vector<TFilm>{added}, {0, 5},
                      {{2, TFilm{"alpha", "1", "", "", ""}, TFilm{"alpha", "1", "DVD", "", ""}}},
                      {Loan{"Jan - alpha", {}, {}, {}}, Loan{"Eva - Neu", {}, {}, {}}});
         },
         [&](Collection& c) {
             c.store.FilmSet(2, TFilm{"alpha", "1", "DVD", "", ""});
             c.store.FilmAdd(added);
             c.lines.verleih.insert(c.lines.verleih.end(), {"Jan - alpha", "Eva - Neu"});
         }},
        {"Film ändern",
         [&](CollectionEdits& e, Collection&) {
             e.change(3, added, {2, 2});
         },
         [&](Collection& c) { c.store.FilmSet(3, added); }},
        {"Spiel löschen",
         [](CollectionEdits& e, Collection&) {
             e.remove<TSpiel>(1, {0, 0});
         },
         [](Collection& c) { c.store.SpielDelete(1); }},
        {"Film löschen",
         [](CollectionEdits& e, Collection&) {
             e.remove<TFilm>(5, {4, 3});
         },
         [](Collection& c) { c.store.FilmDelete(5); }},
        {"Film nach unten verschieben",
         [](CollectionEdits& e, Collection&) {
             e.move<TFilm>(2, +1, {1, 2});
         },
         [](Collection& c) {
             TFilm a, b;
             c.store.FilmGet(2, a);
             c.store.FilmGet(3, b);
             c.store.FilmSet(2, b);
             c.store.FilmSet(3, a);
         }},
        {"Spiel nach oben verschieben",
         [](CollectionEdits& e, Collection&) {
             e.move<TSpiel>(3, -1, {2, 1});
         },
         [](Collection& c) {
             TSpiel a, b;
             c.store.SpielGet(2, a);
             c.store.SpielGet(3, b);
             c.store.SpielSet(2, b);
             c.store.SpielSet(3, a);
         }},
        {"Filme sortieren",
         [](CollectionEdits& e, Collection& c) {
             e.sort<TFilm>(TDBSortTreeF(c.store).Order(1, false), {0, 0});
         },
         [](Collection& c) { TDBSortTreeF(c.store).Sort(1, false); }},
        {"Film verleihen",
         [](CollectionEdits& e, Collection&) {
             e.lend<TFilm>("dritte", {0, 2});
         },
         [](Collection& c) { c.lines.verleih.push_back("dritte"); }},
        {"Wunschspiel hinzufügen",
         [](CollectionEdits& e, Collection&) {
             e.addLine(CollectionList::SpielWuensche, "Myst", {-1, 0});
         },
         [](Collection& c) { c.lines.spielWunsch.push_back("Myst"); }},
        {"Wunschfilm löschen",
         [](CollectionEdits& e, Collection&) {
             e.removeLine(CollectionList::FilmWuensche, 1, {1, 0});
         },
         [](Collection& c) { c.lines.filmWunsch.erase(c.lines.filmWunsch.begin() + 1); }},
        {"Wunschfilm übernehmen",
         [](CollectionEdits& e, Collection&) {
             e.adoptWish<TFilm>(1, {0, 5});
         },
         [](Collection& c) {
             c.store.FilmAdd(TFilm{"w2", "", "", "", ""});
             c.lines.filmWunsch.erase(c.lines.filmWunsch.begin() + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Collection before;
        Fill(before);
        Collection after;
        Fill(after);
        c.byHand(after);
        Collection live;
        Fill(live);
        CollectionEdits edits(live.store, live.lines);
        c.edit(edits, live);
        ASSERT_TRUE(live == after);
        const EditStep* step = edits.history().nextUndo();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->name(), c.name);

        EXPECT_EQ(edits.undo(), step);
        EXPECT_TRUE(live == before);
        EXPECT_EQ(edits.history().nextUndo(), nullptr);
        EXPECT_EQ(edits.redo(), step);
        EXPECT_TRUE(live == after);
        EXPECT_EQ(edits.history().nextRedo(), nullptr);
    }
}

// An import that filled entries in is one change: a file on which one of those entries
// is no longer found gets none of it, not the records it added either; where they are
// found, it all happens, under the import's name.
TEST(CollectionEdits, AnImportThatFilledEntriesInIsReplayedWholeOrNotAtAll) {
    Collection made;
    Fill(made);
    CollectionEdits edits(made.store, made.lines);
    edits.import(std::vector<TFilm>{TFilm{"Neu", "", "", "", ""}}, {0, 5},
                 {{3, TFilm{"Echo", "1", "", "", ""}, TFilm{"Echo", "1", "VHS", "", ""}}});
    const std::string change = edits.history().nextUndo()->forward();

    Collection moved;
    Fill(moved);
    moved.store.FilmDelete(1);  // Echo now stands at 2: found all the same
    Collection expected = moved;
    expected.store.FilmSet(2, TFilm{"Echo", "1", "VHS", "", ""});
    expected.store.FilmAdd(TFilm{"Neu", "", "", "", ""});
    CollectionEdits replayed(moved.store, moved.lines);
    EXPECT_EQ(replayed.restore({change}, false), 1u);
    EXPECT_TRUE(moved == expected);
    EXPECT_EQ(replayed.history().nextUndo()->name(), "Filme importieren");

    Collection changed;
    Fill(changed);
    changed.store.FilmSet(3, TFilm{"Echo", "2", "", "", ""});  // the entry filled in is another now
    const Collection untouched = changed;
    CollectionEdits refused(changed.store, changed.lines);
    EXPECT_EQ(refused.restore({change}, false), 0u);
    EXPECT_TRUE(changed == untouched);

    // Taken back where the added record is still last but the filled entry changed
    // since: the record taken off goes back on.
    Collection later;
    Fill(later);
    later.store.FilmAdd(TFilm{"Neu", "", "", "", ""});
    const Collection asItWas = later;
    EXPECT_FALSE(ApplyChange(later.store, later.lines, InverseChange(change)));
    EXPECT_TRUE(later == asItWas);
}

// An import's lending lines are part of its one change: replayed on another file they
// come with the records, and the step keeps the import's name; taken back where the
// lines are no longer last, the records stay too.
TEST(CollectionEdits, AnImportsLendingLinesComeAndGoWithItsRecords) {
    Collection made;
    Fill(made);
    CollectionEdits edits(made.store, made.lines);
    edits.import(std::vector<TFilm>{TFilm{"Neu", "", "", "", ""}}, {0, 5},
                 {{3, TFilm{"Echo", "1", "", "", ""}, TFilm{"Echo", "1", "VHS", "", ""}}},
                 {Loan{"Jan - Neu", {}, {}, {}}});
    const std::string change = edits.history().nextUndo()->forward();
    EXPECT_EQ(edits.history().nextUndo()->alsoChanged(), CollectionList::Verleih);

    Collection other;
    Fill(other);
    other.lines.verleih.push_back("dritte");
    Collection expected = other;
    expected.store.FilmSet(3, TFilm{"Echo", "1", "VHS", "", ""});
    expected.store.FilmAdd(TFilm{"Neu", "", "", "", ""});
    expected.lines.verleih.push_back("Jan - Neu");
    CollectionEdits replayed(other.store, other.lines);
    EXPECT_EQ(replayed.restore({change}, false), 1u);
    EXPECT_TRUE(other == expected);
    EXPECT_EQ(replayed.history().nextUndo()->name(), "Filme importieren");
    EXPECT_EQ(replayed.history().nextUndo()->alsoChanged(), CollectionList::Verleih);

    // The filled entry is not found: neither records nor lines arrive.
    Collection changed;
    Fill(changed);
    changed.store.FilmSet(3, TFilm{"Echo", "2", "", "", ""});
    const Collection untouched = changed;
    EXPECT_FALSE(ApplyChange(changed.store, changed.lines, change));
    EXPECT_TRUE(changed == untouched);

    // A line added after the import: the import's line is not last, nothing is taken back.
    made.lines.verleih.push_back("später");
    const Collection asItWas = made;
    EXPECT_FALSE(ApplyChange(made.store, made.lines, InverseChange(change)));
    EXPECT_TRUE(made == asItWas);
}

TEST(CollectionEdits, StepsGoBackInOrderAndNothingIsLeftToUndoAtTheStart) {
    Collection c;
    Fill(c);
    Collection start;
    start.copyFrom(c);
    CollectionEdits edits(c.store, c.lines);
    for (int i = 0; i < 3; ++i) edits.remove<TFilm>(1, {0, 0});
    edits.sort<TFilm>(TDBSortTreeF(c.store).Order(1, true), {0, 0});
    EXPECT_EQ(edits.history().nextUndo()->name(), "Filme sortieren");
    while (edits.undo()) {
    }
    EXPECT_TRUE(c == start);
    EXPECT_EQ(edits.undo(), nullptr);
    EXPECT_EQ(edits.history().nextRedo()->name(), "Film löschen");
}

TEST(EditHistory, CleanOnlyAtTheSavedPlace) {
    EditHistory history;
    EXPECT_TRUE(history.isClean());
    const auto swap = [&] {
        history.record(EditStep("Film nach oben verschieben", CollectionList::Filme, {1, 0}, {}));
    };
    swap();
    EXPECT_FALSE(history.isClean());
    history.markClean();
    swap();
    EXPECT_FALSE(history.isClean());
    history.stepBack();
    EXPECT_TRUE(history.isClean());
    history.stepBack();
    EXPECT_FALSE(history.isClean());
    history.stepForward();
    EXPECT_TRUE(history.isClean());

    // A new step after undoing past the saved place drops that place for good.
    history.stepBack();
    swap();
    EXPECT_EQ(history.nextRedo(), nullptr);
    history.stepBack();
    EXPECT_FALSE(history.isClean());
    while (history.stepForward()) EXPECT_FALSE(history.isClean());

    history.clear();
    EXPECT_TRUE(history.isClean());
    EXPECT_EQ(history.nextUndo(), nullptr);
    EXPECT_EQ(history.nextRedo(), nullptr);
}

}  // namespace
