/*
 * Drives CollectionDocument through its public commands and checks what it tells its listeners,
 * what it then holds and what lands on disk. The listener tests gather DocumentChange messages in
 * a vector and compare them field by field, clearing the vector or registering late so that setup
 * edits don't count. Two tests are tables of lambdas, run on a fresh document per row so that no
 * row sees another's edits. The rest follow one document through undo, saving, opening and taking
 * back a kept version. Files live in temporary folders, and two documents given the same state
 * folder see the same kept versions.
 */
#include "data/collection_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/test_files.h"

namespace {

using Kind = DocumentChange::Kind;

// A document in a state folder of its own that writes down what it tells.
class DocumentTest : public ::testing::Test {
protected:
    DocumentTest() {
        // Each message is copied, so a test can still look at it after the command has returned.
        document.addListener([this](const DocumentChange& change) { told.push_back(change); });
    }

    // Three films, two games, two lending lines, two film wishes, done as edits.
    void fill() {
        for (const char* name : {"Alpha", "Bravo", "Charlie"}) document.add(TFilm{name, "1", "", "", ""}, {});
        for (const char* name : {"Sierra", "Tango"}) document.add(TSpiel{name, "1", "", ""}, {});
        for (const char* line : {"erste", "zweite"}) document.addLine(CollectionList::Verleih, line, {});
        for (const char* wish : {"w1", "w2"}) document.addLine(CollectionList::FilmWuensche, wish, {});
        // Drops the messages of the nine setup edits, so a test's first command is found at
        // told[0].
        told.clear();
    }

    // Must stand before document, whose initializer asks it for a path. Members are destroyed in
    // reverse order, so the document is gone before the folder object is.
    TempDir dir;
    CollectionDocument document{dir.file("state")};
    std::vector<DocumentChange> told;
};

// Every command tells its listeners once: which list, which positions, what to select.
TEST_F(DocumentTest, EachStepIsToldOnceWithItsListAndPositions) {
    struct Case {
        const char* name;
        std::function<void(CollectionDocument&)> command;
        Kind kind;
        CollectionList list;
        // Films and games count from 1, the text lines of lendings and wishes from 0. A fourth
        // film is therefore told as 4, a third lending line as 2.
        int first;
        int count;
        // The second number of the pair given to the command, the selection after it; the first is
        // the one undo goes back to.
        int selected;
        // Filled only when one command changes two lists; an empty optional also checks that no
        // second list is told.
        std::optional<CollectionList> alsoChanged;
    };
    const Case cases[] = {
        {"add a film",
         [](CollectionDocument& d) {
             d.add(TFilm{"Neu", "", "", "", ""}, {0, 3});
         },
         Kind::Edit, CollectionList::Filme, 4, 1, 3, std::nullopt},
        {"import games",
         [](CollectionDocument& d) {
             // Two games are there already, so X1 and X2 take positions 3 and 4: one message with
             // first 3 and count 2, not one for each game.
             d.import(std::vector<TSpiel>{TSpiel{"X1", "", "", ""}, TSpiel{"X2", "", "", ""}}, {0, 2});
         },
         Kind::Edit, CollectionList::Spiele, 3, 2, 2, std::nullopt},
        {"change a film",
         [](CollectionDocument& d) {
             d.change(2, TFilm{"B", "", "", "", ""}, {1, 1});
         },
         Kind::Edit, CollectionList::Filme, 2, 1, 1, std::nullopt},
        {"remove a game",
         [](CollectionDocument& d) {
             d.remove<TSpiel>(1, {0, 0});
         },
         Kind::Edit, CollectionList::Spiele, 1, 1, 0, std::nullopt},
        {"move a film up",
         [](CollectionDocument& d) {
             // Film 3 changes places with film 2, so the range starts at the lower position, 2,
             // and covers both.
             d.move<TFilm>(3, -1, {2, 1});
         },
         Kind::Edit, CollectionList::Filme, 2, 2, 1, std::nullopt},
        {"sort the films",
         [](CollectionDocument& d) {
             // The order names the films from 0 to 2, while the message gives their positions 1 to
             // 3.
             d.sort<TFilm>({2, 1, 0}, {1, 0});
         },
         Kind::Edit, CollectionList::Filme, 1, 3, 0, std::nullopt},
        {"add a game wish",
         [](CollectionDocument& d) {
             d.addLine(CollectionList::SpielWuensche, "s", {-1, 0});
         },
         Kind::Edit, CollectionList::SpielWuensche, 0, 1, 0, std::nullopt},
        {"lend a film",
         [](CollectionDocument& d) {
             d.lend<TFilm>("Alpha", {0, 2});
         },
         Kind::Edit, CollectionList::Verleih, 2, 1, 2, std::nullopt},
        {"remove a lending line",
         [](CollectionDocument& d) {
             d.removeLine(CollectionList::Verleih, 1, {1, 0});
         },
         Kind::Edit, CollectionList::Verleih, 1, 1, 0, std::nullopt},
        {"adopt a film wish",
         [](CollectionDocument& d) {
             // Wish 1 is w2, counting from 0. It leaves the wishes and becomes film 4, so both
             // lists are told in a single message.
             d.adoptWish<TFilm>(1, {0, 3});
         },
         Kind::Edit, CollectionList::Filme, 4, 1, 3, CollectionList::FilmWuensche},
        {"delete from an empty list", [](CollectionDocument& d) { d.touch(CollectionList::SpielWuensche, 0); },
         Kind::Unchanged, CollectionList::SpielWuensche, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir state;
        CollectionDocument d(state.file("state"));
        std::vector<DocumentChange> seen;
        for (const char* name : {"Alpha", "Bravo", "Charlie"}) d.add(TFilm{name, "1", "", "", ""}, {});
        for (const char* name : {"Sierra", "Tango"}) d.add(TSpiel{name, "1", "", ""}, {});
        for (const char* line : {"erste", "zweite"}) d.addLine(CollectionList::Verleih, line, {});
        for (const char* wish : {"w1", "w2"}) d.addLine(CollectionList::FilmWuensche, wish, {});
        // Registered only after the filling, so seen holds nothing but what the command under test
        // tells.
        d.addListener([&](const DocumentChange& change) { seen.push_back(change); });
        c.command(d);
        // Has to stop the test on failure, since front() on an empty vector is undefined.
        ASSERT_EQ(seen.size(), 1u);
        const DocumentChange& change = seen.front();
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(change.list, c.list);
        EXPECT_EQ(change.first, c.first);
        EXPECT_EQ(change.count, c.count);
        // Holds for the sort as well: it is told as the range 1 to 3. Undo and redo are the ones
        // that set wholeList.
        EXPECT_FALSE(change.wholeList);
        EXPECT_EQ(change.selected, c.selected);
        EXPECT_EQ(change.alsoChanged, c.alsoChanged);
    }
}

// Undo and redo tell the step's list, its other list, and the selection before or after.
TEST_F(DocumentTest, UndoAndRedoTellTheStepsListsAndSelection) {
    fill();
    // Turns w1 into the fourth film, with selection 1 before and 3 after; undo must then tell 1
    // and redo 3.
    document.adoptWish<TFilm>(0, {1, 3});
    told.clear();
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.redo());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].kind, Kind::Undo);
    EXPECT_EQ(told[0].selected, 1);
    EXPECT_EQ(told[1].kind, Kind::Redo);
    EXPECT_EQ(told[1].selected, 3);
    // Both directions name the same two lists, although undo puts the wish back and redo takes it
    // away again.
    for (const DocumentChange& change : told) {
        EXPECT_EQ(change.list, CollectionList::Filme);
        EXPECT_EQ(change.alsoChanged, CollectionList::FilmWuensche);
        EXPECT_TRUE(change.wholeList);
    }
    EXPECT_EQ(document.lines().filmWunsch, std::vector<std::string>{"w2"});
    EXPECT_EQ(document.store().FilmCount(), 4);

    // Nothing left to redo: nothing happens, nothing is told.
    told.clear();
    EXPECT_FALSE(document.redo());
    EXPECT_TRUE(told.empty());
}

// The modified flag after each sequence of commands, from a collection just saved.
TEST_F(DocumentTest, ModifiedFlagFollowsCommandsSavesUndoAndRedo) {
    struct Case {
        const char* name;
        std::function<void(CollectionDocument&, const std::string& file)> steps;
        // Not the same as whether a change of content was told: touch on an empty list reports
        // Unchanged with count 0, yet is expected to leave the document modified.
        bool modified;
    };
    const Case cases[] = {
        {"nothing", [](CollectionDocument&, const std::string&) {}, false},
        {"add",
         [](CollectionDocument& d, const std::string&) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
         },
         true},
        {"delete from an empty list",
         [](CollectionDocument& d, const std::string&) { d.touch(CollectionList::SpielWuensche, 0); }, true},
        {"sort",
         [](CollectionDocument& d, const std::string&) {
             d.sort<TFilm>({1, 0}, {});
         },
         true},
        {"add, save",
         [](CollectionDocument& d, const std::string& file) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.save(file);
         },
         false},
        {"add, undo back to the saved state",
         [](CollectionDocument& d, const std::string&) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.undo();
         },
         false},
        {"add, undo, redo",
         [](CollectionDocument& d, const std::string&) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.undo();
             d.redo();
         },
         true},
        {"save, then undo past it",
         [](CollectionDocument& d, const std::string& file) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.save(file);
             // The collection is back to two films while the file holds three, so it counts as
             // modified although it equals an earlier save.
             d.undo();
         },
         true},
        {"undo past the save, redo back to it",
         [](CollectionDocument& d, const std::string& file) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.save(file);
             d.undo();
             d.redo();
         },
         false},
        {"undo past the save, then a new edit: the saved state is gone",
         [](CollectionDocument& d, const std::string& file) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.save(file);
             d.undo();
             // Replaces the undone step that led to the saved state. From here neither undo nor
             // redo can reach what the file holds, so the flag stays set.
             d.add(TFilm{"Anders", "", "", "", ""}, {});
             d.undo();
         },
         true},
        {"edit, New",
         [](CollectionDocument& d, const std::string&) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.startNew();
         },
         false},
        {"edit, Open",
         [](CollectionDocument& d, const std::string& file) {
             d.add(TFilm{"Neu", "", "", "", ""}, {});
             d.startNew();
             // The file still has the two films of the setup, as Neu was never saved; what counts
             // is that the collection now matches it.
             d.open(file);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir place;
        CollectionDocument d(place.file("state"));
        // Two films are needed by the sort row, whose order {1, 0} names both.
        d.add(TFilm{"Alt", "", "", "", ""}, {});
        d.add(TFilm{"Älter", "", "", "", ""}, {});
        const std::string file = place.file("sammlung.tsl");
        d.save(file);
        // Without a clean start, the rows expecting true would pass even if their steps changed
        // nothing.
        ASSERT_FALSE(d.modified());
        c.steps(d, file);
        EXPECT_EQ(d.modified(), c.modified);
    }
}

// Saving makes the file the collection's own: its earlier content is kept, another
// program's change to it is told, and an export may not replace it.
TEST_F(DocumentTest, SaveTakesTheFileAndKeepsWhatItReplaced) {
    fill();
    const std::string file = dir.file("sammlung.tsl");
    document.save(file);
    EXPECT_EQ(document.file(), file);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, Kind::Saved);
    // The first save found no file to replace, so there is nothing to keep.
    EXPECT_TRUE(document.backups().empty());

    document.remove<TFilm>(1, {});
    document.save(file);
    const auto kept = document.backups();
    ASSERT_EQ(kept.size(), 1u);
    // The kept version is the content before this save: three films, though the collection and the
    // new file have two.
    EXPECT_EQ(kept[0].films, 3);
    // The document's own second save must not pass for a change made by another program.
    EXPECT_FALSE(document.fileChangedElsewhere(file));
    EXPECT_THROW(document.refuseAsExportTarget(file), FileError);
    EXPECT_NO_THROW(document.refuseAsExportTarget(dir.file("export.csv")));

    // Written past the document, so the file is now 3072 bytes longer than what it saved.
    WriteBytes(file, ReadBytes(file) + std::string(3072, 'x'));
    EXPECT_TRUE(document.fileChangedElsewhere(file));
    // A path this document has neither saved nor opened gives false, not an error.
    EXPECT_FALSE(document.fileChangedElsewhere(dir.file("andere.tsl")));
}

// Opening reads the file whole, tells one replacement, and keeps the collection
// unmodified; a kept version taken back is unsaved and belongs to no file.
TEST_F(DocumentTest, OpenAndTakingAVersionReplaceTheWholeCollection) {
    fill();
    const std::string file = dir.file("sammlung.tsl");
    document.save(file);
    document.add(TFilm{"Delta", "", "", "", ""}, {});
    // The second save leaves four films in the file and moves the version with three to the kept
    // ones, which the end of the test takes back.
    document.save(file);

    CollectionDocument other(dir.file("state"));  // the same user: the same kept versions
    std::vector<DocumentChange> seen;
    other.addListener([&](const DocumentChange& change) { seen.push_back(change); });
    bool opened = false;
    other.open(file, [&] { opened = true; });
    EXPECT_TRUE(opened);
    // One message stands for the whole load; films, games and lines are not told one by one.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Kind::Replaced);
    EXPECT_EQ(other.store().FilmCount(), 4);
    EXPECT_EQ(other.lines().verleih, document.lines().verleih);
    EXPECT_FALSE(other.modified());
    EXPECT_EQ(other.file(), file);

    // The version was kept by the first document's save; this one finds it through the shared
    // state folder.
    const auto kept = other.backups();
    ASSERT_EQ(kept.size(), 1u);
    // Reading is a static step of its own that yields the content; only takeBackup changes the
    // collection.
    other.takeBackup(CollectionDocument::readBackup(kept[0].path), kept[0].path);
    // Three films again, from before Delta was added.
    EXPECT_EQ(other.store().FilmCount(), 3);
    EXPECT_TRUE(other.modified());
    EXPECT_TRUE(other.file().empty());
    EXPECT_EQ(other.history().nextUndo(), nullptr);  // nothing to take back into the file's state
}

}  // namespace
