/*
 * Checks that recorded steps can be taken back and done again on a collection of films, games and
 * lines. The order matters: the change is made on the collection first, and record then takes a
 * step that describes it, without carrying it out. Later undo and redo apply that step to the
 * store and lines they are given. The first two tests compare whole collections before and after;
 * the last one follows the saved place through the history and ignores the contents.
 */
#include "data/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "sort/sort_tree.h"

namespace {

// The three line lists as plain vectors.
class VectorLines : public LineLists {
public:
    // A list comes into being when it is first used. An empty list and a list never used make two
    // maps unequal, which matters when collections are compared.
    std::map<CollectionList, std::vector<std::string>> lists;

    // Lines are counted from 0, and an index equal to the number of lines appends: the lending
    // case inserts at 2 into a list of two.
    void insertLine(CollectionList list, int index, std::string line) override {
        auto& lines = lists[list];
        lines.insert(lines.begin() + index, std::move(line));
    }
    // The index has to name an existing line, since erasing at the end of a vector is undefined.
    void removeLine(CollectionList list, int index) override {
        auto& lines = lists[list];
        lines.erase(lines.begin() + index);
    }
};

struct Collection {
    TDatBas store;
    VectorLines lines;

    // Compares order as well as content, so a record put back in the wrong place makes two
    // collections differ.
    bool operator==(const Collection& other) const {
        return store.films().all() == other.store.films().all() && store.spiele().all() == other.store.spiele().all() &&
               lines.lists == other.lines.lists;
    }
};

// Five films, three games, two lending lines, three film wishes.
void Fill(Collection& c) {
    // The names are neither in order nor alike in case, so sorting has something to move.
    for (const char* name : {"Delta", "alpha", "Echo", "Charlie", "bravo"}) c.store.FilmAdd(TFilm{name, "1", "", "", ""});
    for (const char* name : {"Sierra", "Quebec", "Romeo"}) c.store.SpielAdd(TSpiel{name, "1", "", ""});
    c.lines.lists[CollectionList::Verleih] = {"erste", "zweite"};
    c.lines.lists[CollectionList::FilmWuensche] = {"w1", "w2", "w3"};
}

TEST(EditHistory, EveryKindOfStepIsTakenBackAndDoneAgain) {
    struct Case {
        const char* what;
        // Does the change on the collection and returns the step that describes it.
        std::function<std::unique_ptr<EditStep>(Collection&)> change;
    };
    // Differs from every filled film in all five fields, so a replacement that forgot one of them
    // would be noticed.
    const TFilm added{"Neu", "2", "DVD", "Drama", "k"};
    // Films and games are numbered from 1, lines from 0. The pairs that end the calls also count
    // from 0, as replacing film 3 with {2, 2} shows; no expectation in this test looks at them.
    const Case cases[] = {
        {"append one film",
         [&](Collection& c) {
             c.store.FilmAdd(added);
             return RecordsAppended<TFilm>("Film hinzufügen", {added}, {0, 5});
         }},
        {"append many games",
         [](Collection& c) {
             std::vector<TSpiel> games{TSpiel{"X1", "", "", ""}, TSpiel{"X2", "", "", ""}};
             for (const auto& g : games) c.store.SpielAdd(g);
             return RecordsAppended<TSpiel>("Spiele importieren", games, {0, 3});
         }},
        {"replace a film",
         [&](Collection& c) {
             // The old film has to be fetched before it is overwritten, since the step needs both
             // versions to go either way.
             TFilm before;
             c.store.FilmGet(3, before);
             c.store.FilmSet(3, added);
             return RecordReplaced<TFilm>("Film ändern", 3, before, added, {2, 2});
         }},
        {"remove the first game",
         [](Collection& c) {
             TSpiel removed;
             c.store.SpielGet(1, removed);
             c.store.SpielDelete(1);
             return RecordRemoved<TSpiel>("Spiel löschen", 1, removed, {0, 0});
         }},
        {"remove the last film",
         [](Collection& c) {
             TFilm removed;
             c.store.FilmGet(5, removed);
             c.store.FilmDelete(5);
             return RecordRemoved<TFilm>("Film löschen", 5, removed, {4, 3});
         }},
        {"swap two films",
         [](Collection& c) {
             TFilm a, b;
             // Both films are read before either is set; otherwise the second would be a copy of
             // the first.
             c.store.FilmGet(2, a);
             c.store.FilmGet(3, b);
             c.store.FilmSet(2, b);
             c.store.FilmSet(3, a);
             return RecordsSwapped<TFilm>("Film nach unten verschieben", 2, 3, {1, 2});
         }},
        {"sort the films",
         [](Collection& c) {
             // Sort orders the store itself and returns what the step needs to restore the earlier
             // order.
             return RecordsReordered<TFilm>("Filme sortieren", TDBSortTreeF(c.store).Sort(1, false), {0, 0});
         }},
        {"insert a lending line",
         [](Collection& c) {
             c.lines.insertLine(CollectionList::Verleih, 2, "dritte");
             return LineInserted("Film verleihen", CollectionList::Verleih, 2, "dritte", {0, 2});
         }},
        {"remove a wish",
         [](Collection& c) {
             c.lines.removeLine(CollectionList::FilmWuensche, 1);
             return LineRemoved("Wunschfilm löschen", CollectionList::FilmWuensche, 1, "w2", {1, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection before;
        Fill(before);
        Collection live;
        Fill(live);
        EditHistory history;
        history.record(c.change(live));
        // The expected state comes from a third collection that goes through the same change but
        // never meets the history, so a fault in undo or redo cannot hide in it.
        const Collection after = [&] {
            Collection copy;
            Fill(copy);
            c.change(copy);
            return copy;
        }();
        // Holds only if record left the collection alone; a change carried out twice would show
        // here.
        ASSERT_TRUE(live == after);

        const EditStep* undone = history.undo(live.store, live.lines);
        ASSERT_NE(undone, nullptr);
        EXPECT_TRUE(live == before);
        EXPECT_EQ(history.nextUndo(), nullptr);
        // Compares addresses: the same step object passes from the undo side to the redo side, and
        // redo below returns it once more.
        EXPECT_EQ(history.nextRedo(), undone);

        EXPECT_EQ(history.redo(live.store, live.lines), undone);
        EXPECT_TRUE(live == after);
        EXPECT_EQ(history.nextRedo(), nullptr);
    }
}

TEST(EditHistory, StepsGoBackInOrderAndNothingIsLeftToUndoAtTheStart) {
    Collection c;
    Fill(c);
    const Collection start = [] { Collection s; Fill(s); return s; }();
    EditHistory history;
    // Each round removes record 1, but a different film each time: Delta, alpha, then Echo. Put
    // back in any other order, they would not match the start.
    for (int i = 0; i < 3; ++i) {
        TFilm removed;
        c.store.FilmGet(1, removed);
        c.store.FilmDelete(1);
        history.record(RecordRemoved<TFilm>("Film löschen", 1, removed, {0, 0}));
    }
    history.record(RecordsReordered<TFilm>("Filme sortieren", TDBSortTreeF(c.store).Sort(1, true), {0, 0}));
    EXPECT_EQ(history.nextUndo()->name(), "Filme sortieren");
    // undo returns null once no step is left, which ends the loop after the sort and the three
    // removals.
    while (history.undo(c.store, c.lines)) {
    }
    EXPECT_TRUE(c == start);
    EXPECT_EQ(history.undo(c.store, c.lines), nullptr);
    // All four steps wait to be redone now, and the first in line is the oldest, a removal.
    EXPECT_EQ(history.nextRedo()->name(), "Film löschen");
}

TEST(EditHistory, CleanOnlyAtTheSavedPlace) {
    Collection c;
    Fill(c);
    EditHistory history;
    EXPECT_TRUE(history.isClean());
    // The step is recorded without swapping anything, because this test asks about places in the
    // history and not about the films.
    const auto swap = [&] { history.record(RecordsSwapped<TFilm>("Film nach oben verschieben", 1, 2, {1, 0})); };
    swap();
    EXPECT_FALSE(history.isClean());
    history.markClean();
    swap();
    EXPECT_FALSE(history.isClean());
    // One step was done when the place was marked, so the history is clean with exactly that step
    // done: not with two, not with none.
    history.undo(c.store, c.lines);
    EXPECT_TRUE(history.isClean());
    history.undo(c.store, c.lines);
    EXPECT_FALSE(history.isClean());
    history.redo(c.store, c.lines);
    EXPECT_TRUE(history.isClean());

    // A new step after undoing past the saved place drops that place for good.
    history.undo(c.store, c.lines);
    // The history has one step done again, as many as when it was marked, but it is a different
    // step. Counting steps alone would wrongly call this clean.
    swap();
    EXPECT_EQ(history.nextRedo(), nullptr);
    history.undo(c.store, c.lines);
    EXPECT_FALSE(history.isClean());
    while (history.redo(c.store, c.lines)) EXPECT_FALSE(history.isClean());

    // Clearing drops the steps on both sides and makes the present state the clean one, even
    // though the saved place had been lost.
    history.clear();
    EXPECT_TRUE(history.isClean());
    EXPECT_EQ(history.nextUndo(), nullptr);
    EXPECT_EQ(history.nextRedo(), nullptr);
}

}  // namespace
