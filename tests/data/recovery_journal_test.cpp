#include "data/recovery_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "data/collection_edits.h"
#include "data/file_error.h"
#include "support/test_files.h"
#include "support/whole_collection.h"

namespace {

using Collection = WholeCollection;

void Fill(Collection& c) {
    for (const char* name : {"Delta", "alpha", "Echo"}) c.store.FilmAdd(TFilm{name, "1", "DVD", "Drama", ""});
    for (const char* name : {"Sierra", "Quebec"}) c.store.SpielAdd(TSpiel{name, "1", "Sport", ""});
    c.lines.verleih = {"erste"};
    c.lines.filmWunsch = {"w1", "w2"};
}

// Every kind of edit, with undo and redo among them, as a person might make them.
using Edit = std::function<void(CollectionEdits&)>;
std::vector<Edit> EveryKindOfEdit() {
    const TFilm film{"Neu \xe4", "2", "VCD", "Horror", "Kommentar"};
    return {
        [=](CollectionEdits& e) { e.add(film, {}); },
        [](CollectionEdits& e) {
            e.import(std::vector<TSpiel>{TSpiel{"I1", "", "", ""}, TSpiel{"I2", "3", "", ""}}, {});
        },
        [=](CollectionEdits& e) { e.change(2, film, {}); },
        [](CollectionEdits& e) { e.remove<TFilm>(1, {}); },
        [](CollectionEdits& e) { e.move<TSpiel>(1, +1, {}); },
        [](CollectionEdits& e) {
            e.sort<TFilm>({2, 0, 1}, {});
        },
        [](CollectionEdits& e) { e.addLine(CollectionList::SpielWuensche, "Spielwunsch", {}); },
        [](CollectionEdits& e) { e.lend<TFilm>("Echo an Anna", {}); },
        [](CollectionEdits& e) { e.removeLine(CollectionList::FilmWuensche, 0, {}); },
        [](CollectionEdits& e) { e.undo(); },  // the line comes back
        [](CollectionEdits& e) { e.undo(); },  // the lent line goes
        [](CollectionEdits& e) { e.redo(); },
        [](CollectionEdits& e) { e.undo(); },
        [](CollectionEdits& e) { e.undo(); },
        [](CollectionEdits& e) { e.undo(); },  // the sort taken back
        [](CollectionEdits& e) { e.undo(); },  // the move taken back
        [](CollectionEdits& e) { e.undo(); },  // the removed film comes back
        [](CollectionEdits& e) { e.undo(); },  // the change taken back
        [](CollectionEdits& e) { e.undo(); },  // the import taken back
        [](CollectionEdits& e) { e.adoptWish<TFilm>(1, {}); },
        [](CollectionEdits& e) { e.undo(); },  // the wish comes back, the film goes
        [](CollectionEdits& e) { e.redo(); },
        [](CollectionEdits& e) { e.addLine(CollectionList::SpielWuensche, "Myst \xe4", {}); },
        [](CollectionEdits& e) { e.adoptWish<TSpiel>(0, {}); },
    };
}

// Replays a left journal on a copy of base, the file it was made on, as the window
// does at start-up.
Collection Replay(const Collection& base, const LeftJournal& journal, std::size_t* applied = nullptr) {
    Collection c;
    c.copyFrom(base);
    ChangeReplay replay(c.store, c.lines, true);
    std::size_t n = 0;
    for (const std::string& change : journal.changes) n += replay.apply(change) ? 1 : 0;
    if (applied) *applied = n;
    return c;
}

class RecoveryJournalTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string folder() const { return dir.file("state/recovery"); }
};

// The journal of a session, replayed on the file it began from, gives the collection
// as it was when the program ended: after every single edit, undo and redo.
TEST_F(RecoveryJournalTest, ReplayGivesTheCollectionAfterEveryEdit) {
    Collection base;
    Fill(base);
    const std::vector<Edit> edits = EveryKindOfEdit();
    for (std::size_t stop = 1; stop <= edits.size(); ++stop) {
        SCOPED_TRACE(stop);
        Collection live;
        live.copyFrom(base);
        CollectionEdits edits_(live.store, live.lines);
        {
            RecoveryRecorder recorder(folder());
            recorder.restart({dir.file("a.tsl"), true, std::nullopt});
            edits_.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
            for (std::size_t i = 0; i < stop; ++i) edits[i](edits_);
            edits_.setObserver({});
        }  // the program ends without a save: the journal stays
        std::vector<LeftJournal> left = FindLeftJournals(folder());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].changes.size(), stop);
        EXPECT_FALSE(left[0].torn);
        EXPECT_EQ(left[0].base.file, dir.file("a.tsl"));
        EXPECT_TRUE(left[0].base.ownFile);
        EXPECT_TRUE(Replay(base, left[0]) == live);
        left[0].discard();
        EXPECT_TRUE(FindLeftJournals(folder()).empty());
    }
}

// The changes a session writes, and how the journal of an earlier build holds the
// same session: the journal format stays, so journals left by it still restore.
TEST_F(RecoveryJournalTest, JournalOfAnEarlierBuildIsReadAndWrittenAlike) {
    Collection base;
    Fill(base);
    Collection live;
    live.copyFrom(base);
    CollectionEdits edits(live.store, live.lines);
    std::vector<std::string> written;
    edits.setObserver(
        [&](const EditStep& step, bool forward) { written.push_back(forward ? step.forward() : step.backward()); });
    for (const Edit& edit : EveryKindOfEdit()) edit(edits);
    std::filesystem::create_directories(folder());
    std::filesystem::copy_file(TESSARIN_TEST_SOURCE_DIR "/data/journals/every_kind_of_edit.journal",
                               folder() + "/20261216-000939-24875-0.journal");
    std::vector<LeftJournal> left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].changes, written);
    EXPECT_TRUE(Replay(base, left[0]) == live);
}

// Restored, the journal's changes are the history the session had: taken back one by
// one they pass the same states, and done again they come back to the last one. The
// journal does not tell a lent line from one added by hand, so that step is named
// after the lending list.
TEST_F(RecoveryJournalTest, RestoredChangesAreTheStepsTheyWere) {
    Collection base;
    Fill(base);
    const auto restoredName = [](const EditStep& step) {
        return step.name() == "Film verleihen" ? std::string("Verleih-Eintrag hinzufügen") : step.name();
    };
    const std::vector<Edit> all = EveryKindOfEdit();
    for (std::size_t stop = 1; stop <= all.size(); ++stop) {
        SCOPED_TRACE(stop);
        Collection live;
        live.copyFrom(base);
        CollectionEdits liveEdits(live.store, live.lines);
        {
            RecoveryRecorder recorder(folder());
            recorder.restart({dir.file("a.tsl"), true, std::nullopt});
            liveEdits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
            for (std::size_t i = 0; i < stop; ++i) all[i](liveEdits);
            liveEdits.setObserver({});
        }
        std::vector<LeftJournal> left = FindLeftJournals(folder());
        ASSERT_EQ(left.size(), 1u);
        Collection restored;
        restored.copyFrom(base);
        CollectionEdits edits(restored.store, restored.lines);
        EXPECT_EQ(edits.restore(left[0].changes, true), stop);
        left[0].discard();
        ASSERT_TRUE(restored == live);
        EXPECT_FALSE(edits.history().isClean());
        const EditStep* nextRedo = liveEdits.history().nextRedo();
        ASSERT_EQ(edits.history().nextRedo() != nullptr, nextRedo != nullptr);
        if (nextRedo) {
            EXPECT_EQ(edits.history().nextRedo()->name(), restoredName(*nextRedo));
        }

        while (const EditStep* step = liveEdits.undo()) {
            const EditStep* same = edits.undo();
            ASSERT_NE(same, nullptr);
            EXPECT_EQ(same->name(), restoredName(*step));
            EXPECT_EQ(same->list(), step->list());
            EXPECT_EQ(same->alsoChanged(), step->alsoChanged());
            EXPECT_TRUE(restored == live);
        }
        EXPECT_EQ(edits.undo(), nullptr);
        EXPECT_TRUE(restored == base);
        EXPECT_FALSE(edits.history().isClean());  // no state of a restored history matches a file
        while (const EditStep* step = liveEdits.redo()) {
            const EditStep* same = edits.redo();
            ASSERT_NE(same, nullptr);
            EXPECT_EQ(same->name(), restoredName(*step));
            EXPECT_TRUE(restored == live);
        }
        EXPECT_EQ(edits.redo(), nullptr);
    }
}

// A journal begun at a save can start with a step of before the save taken back: it
// is restored as a step of its own, named after what it does.
TEST_F(RecoveryJournalTest, ChangeTakenBackAfterTheSaveIsRestoredAsAStep) {
    Collection base;
    Fill(base);
    Collection live;
    live.copyFrom(base);
    CollectionEdits liveEdits(live.store, live.lines);
    liveEdits.remove<TSpiel>(2, {});
    liveEdits.add(TFilm{"Neu", "", "", "", ""}, {});
    Collection saved;
    saved.copyFrom(live);
    {
        RecoveryRecorder recorder(folder());
        recorder.restart({dir.file("a.tsl"), true, std::nullopt});  // saved here
        liveEdits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
        liveEdits.undo();
        liveEdits.undo();
        liveEdits.setObserver({});
    }
    std::vector<LeftJournal> left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    CollectionEdits edits(saved.store, saved.lines);
    EXPECT_EQ(edits.restore(left[0].changes, true), 2u);
    EXPECT_TRUE(saved == live);
    ASSERT_NE(edits.history().nextUndo(), nullptr);
    EXPECT_EQ(edits.history().nextUndo()->name(), "Spiel hinzufügen");
    edits.undo();
    EXPECT_EQ(edits.undo()->name(), "Film löschen");
    EXPECT_EQ(saved.store.FilmCount(), 4);
    EXPECT_EQ(saved.store.SpielCount(), 1);
}

// A journal cut off at any byte (a power cut) gives every whole change and no more;
// a flipped byte inside a change ends the journal before that change.
TEST_F(RecoveryJournalTest, CutOrDamagedJournalGivesEveryWholeChange) {
    Collection base;
    Fill(base);
    Collection live;
    live.copyFrom(base);
    CollectionEdits edits(live.store, live.lines);
    std::vector<Collection> after(1);  // the collection after 0, 1, 2 ... changes
    after[0].copyFrom(base);
    std::vector<off_t> ends;  // where each change's record ends in the file
    std::string path;
    {
        RecoveryRecorder recorder(folder());
        recorder.restart({});
        edits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
        const std::vector<Edit> all = EveryKindOfEdit();
        for (std::size_t i = 0; i < 6; ++i) {
            all[i](edits);
            after.emplace_back().copyFrom(live);
            const auto journals = FindLeftJournals(folder());  // a live journal is never taken
            ASSERT_TRUE(journals.empty());
            for (const auto& entry : std::filesystem::directory_iterator(folder())) path = entry.path();
            ends.push_back(static_cast<off_t>(std::filesystem::file_size(path)));
        }
    }
    const std::string whole = ReadBytes(path);
    ASSERT_EQ(static_cast<off_t>(whole.size()), ends.back());
    const off_t headerEnd = [&] {
        const JournalWriter header(dir.file("header"), JournalBase{});
        return static_cast<off_t>(std::filesystem::file_size(header.path()));
    }();
    // Cut points: every byte of the file. Expected: the changes whose record ends
    // at or before the cut; while the header is not whole, a journal that says it
    // cannot be read, and stays until the user decides.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteBytes(path, whole.substr(0, cut));
        const std::size_t wholeChanges = static_cast<std::size_t>(
            std::count_if(ends.begin(), ends.end(), [&](off_t end) { return end <= static_cast<off_t>(cut); }));
        std::vector<LeftJournal> left = FindLeftJournals(folder());
        if (static_cast<off_t>(cut) < headerEnd) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_FALSE(left[0].readable);
            EXPECT_TRUE(left[0].changes.empty());
            continue;
        }
        if (wholeChanges == 0) {
            EXPECT_TRUE(left.empty());  // nothing to restore: a new collection without a whole change
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].changes.size(), wholeChanges);
        EXPECT_EQ(left[0].torn, static_cast<off_t>(cut) != ends[wholeChanges - 1]);
        std::size_t applied = 0;
        EXPECT_TRUE(Replay(base, left[0], &applied) == after[wholeChanges]);
        EXPECT_EQ(applied, wholeChanges);
    }

    // Damage table: a byte changed in the middle of record k keeps the k records before it.
    for (std::size_t k = 1; k < ends.size(); ++k) {
        SCOPED_TRACE(k);
        std::string damaged = whole;
        const auto middle = static_cast<std::size_t>((ends[k - 1] + ends[k]) / 2);
        damaged[middle] = static_cast<char>(damaged[middle] ^ 0x5A);
        WriteBytes(path, damaged);
        std::vector<LeftJournal> left = FindLeftJournals(folder());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].changes.size(), k);
        EXPECT_TRUE(left[0].torn);
        EXPECT_TRUE(Replay(base, left[0]) == after[k]);
    }

    // A tail of zero bytes, as a power cut may leave behind a file's new end, holds no change.
    WriteBytes(path, whole + std::string(4096, '\0'));
    std::vector<LeftJournal> left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].changes.size(), ends.size());
    EXPECT_TRUE(left[0].torn);
    EXPECT_TRUE(Replay(base, left[0]) == after.back());
}

// A journal restored at start-up goes on after its last whole change: a cut-off tail
// is dropped, and the next crash restores the old changes and the new ones.
TEST_F(RecoveryJournalTest, AdoptedJournalGoesOnAfterItsLastWholeChange) {
    Collection base;
    Fill(base);
    Collection live;
    live.copyFrom(base);
    CollectionEdits edits(live.store, live.lines);
    {
        RecoveryRecorder recorder(folder());
        recorder.restart({dir.file("a.tsl"), true, std::nullopt});
        edits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
        edits.add(TFilm{"Eins", "", "", "", ""}, {});
        edits.add(TFilm{"Zwei", "", "", "", ""}, {});
    }
    std::vector<LeftJournal> left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    const std::string path = left[0].path;
    left.clear();
    WriteBytes(path, ReadBytes(path) + "\x07\x00\x00");  // a torn third record
    left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].torn);
    {
        RecoveryRecorder recorder(folder());
        recorder.adopt(std::move(left[0]));
        EXPECT_TRUE(FindLeftJournals(folder()).empty());  // held by this run now
        edits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
        edits.addLine(CollectionList::Verleih, "neu", {});
    }
    left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0].torn);
    EXPECT_EQ(left[0].changes.size(), 3u);
    EXPECT_TRUE(Replay(base, left[0]) == live);
}

// Saving ends the journal; so does undoing every change; several windows keep
// journals of their own.
TEST_F(RecoveryJournalTest, JournalLivesOnlyWhileThereAreUnsavedChanges) {
    Collection a;
    Collection b;
    CollectionEdits editsA(a.store, a.lines);
    CollectionEdits editsB(b.store, b.lines);
    RecoveryRecorder first(folder());
    RecoveryRecorder second(folder());
    editsA.setObserver([&](const EditStep& step, bool forward) { first.record(step, forward); });
    editsB.setObserver([&](const EditStep& step, bool forward) { second.record(step, forward); });
    EXPECT_FALSE(first.active());
    editsA.addLine(CollectionList::Verleih, "a", {});
    editsB.addLine(CollectionList::Verleih, "b", {});
    EXPECT_TRUE(first.active());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 2);
    first.matchesBase();
    EXPECT_FALSE(first.active());
    second.end();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 0);
}

// A state folder that cannot be written: the first change reports it once, later
// changes go on without a journal and without a report, until the collection matches
// a file again.
TEST_F(RecoveryJournalTest, UnwritableFolderIsReportedOnce) {
    WriteBytes(dir.file("state"), "a file where the folder should be");
    Collection c;
    CollectionEdits edits(c.store, c.lines);
    RecoveryRecorder recorder(folder());
    int reports = 0;
    edits.setObserver([&](const EditStep& step, bool forward) {
        try {
            recorder.record(step, forward);
        } catch (const FileError& e) {
            ++reports;
            EXPECT_NE(std::string(e.what()).find(dir.file("state")), std::string::npos) << e.what();
        }
    });
    edits.addLine(CollectionList::Verleih, "a", {});
    edits.addLine(CollectionList::Verleih, "b", {});
    edits.undo();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(c.lines.verleih, std::vector<std::string>{"a"});  // editing goes on
}

// A disk that fills up while a change is written: the report names the journal, and
// the changes written before are all still restored.
TEST_F(RecoveryJournalTest, FullDiskKeepsTheChangesBefore) {
    Collection base;
    const ChildResult child = RunInChild({.maxFileBytes = 600}, [&](std::string& message) {
        Collection c;
        CollectionEdits edits(c.store, c.lines);
        RecoveryRecorder recorder(folder());
        edits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
        try {
            edits.addLine(CollectionList::Verleih, "kurz", {});
            edits.addLine(CollectionList::Verleih, std::string(700, 'L'), {});
        } catch (const FileError& e) {
            message = e.what();
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(child.exitCode, 1);
    EXPECT_NE(child.message.find("Die Datei ist zu groß"), std::string::npos) << child.message;
    EXPECT_NE(child.message.find(folder()), std::string::npos) << child.message;
    std::vector<LeftJournal> left = FindLeftJournals(folder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].changes.size(), 1u);
    EXPECT_FALSE(left[0].torn);  // the failed record was cut off again
    EXPECT_EQ(Replay(base, left[0]).lines.verleih, std::vector<std::string>{"kurz"});
}

// A journal too large for the memory the process may use is not read (the kernel
// would kill the program at every start): it is found as too large, with none of its
// changes, and its file stays as it is for a start that has the memory.
TEST_F(RecoveryJournalTest, AJournalTooLargeForMemoryIsLeftUnread) {
    if (kAddressSanitizer) GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    constexpr long long kLimit = 256ll << 20;
    constexpr off_t kJournalBytes = 320ll << 20;  // larger than the limit
    {
        Collection c;
        CollectionEdits edits(c.store, c.lines);
        RecoveryRecorder recorder(folder());
        recorder.restart({dir.file("a.tsl"), true, std::nullopt});
        edits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
        edits.addLine(CollectionList::Verleih, "kurz", {});
        edits.setObserver({});
    }
    const std::string journal = std::filesystem::directory_iterator(folder())->path().string();
    ASSERT_EQ(::truncate(journal.c_str(), kJournalBytes), 0);  // sparse: it costs no room on the disk
    for (const ChildLimits& limits : RealMemoryLimits(kLimit)) {
        SCOPED_TRACE(limits.cgroupMemoryBytes >= 0 ? "in a memory cgroup" : "under RLIMIT_AS");
        const ChildResult child = RunInChild(limits, [&](std::string& message) {
            const std::vector<LeftJournal> left = FindLeftJournals(folder());
            if (left.size() != 1) return 2;
            message = left[0].path;
            return left[0].tooLarge && left[0].changes.empty() ? 0 : 3;
        });
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.message, journal);
        EXPECT_EQ(std::filesystem::file_size(journal), static_cast<std::uintmax_t>(kJournalBytes));
    }
}

// A damaged change, or one that does not fit the collection, is refused whole: never
// half done and never read past its end.
TEST(ChangeReplay, RefusesWhatDoesNotFit) {
    Collection c;
    Fill(c);
    const TFilm absent{"Fehlt", "", "", "", ""};
    const TFilm delta{"Delta", "1", "DVD", "Drama", ""};
    ChangeWriter out;
    std::vector<std::string> refused;
    out.setRecord(4, absent, delta);
    refused.push_back(out.bytes());
    out.removeRecord(0, TSpiel{"Sierra", "1", "Sport", ""});  // no position 0
    refused.push_back(out.bytes());
    out.swapRecords(1, delta, 9, absent);
    refused.push_back(out.bytes());
    out.reorder(CollectionList::Filme, {0, 1});  // the list has three
    refused.push_back(out.bytes());
    out.reorder(CollectionList::Filme, {0, 0, 1});  // no permutation
    refused.push_back(out.bytes());
    out.removeLine(CollectionList::Verleih, 1, "fehlt");
    refused.push_back(out.bytes());
    out.appendRecords(std::vector<TSpiel>(3));
    refused.push_back(InverseChange(out.bytes()));  // three games taken off the end of two
    out.appendRecords(std::vector<TFilm>{TFilm{"a", "", "", "", ""}});
    refused.push_back(out.bytes().substr(0, out.bytes().size() - 1));  // cut short
    refused.push_back(std::string("\x03\x07", 2));                     // no such list
    // Two changes as one: the record part does not fit, so the line part is not done either.
    ChangeWriter linePart;
    linePart.removeLine(CollectionList::FilmWuensche, 0, "w1");
    ChangeWriter recordPart;
    recordPart.removeRecord(7, TSpiel{"Fehlt", "", "", ""});
    out.together(linePart.bytes(), recordPart.bytes());
    refused.push_back(out.bytes());
    out.together(recordPart.bytes(), linePart.bytes());
    refused.push_back(out.bytes());
    // Both parts on records, the second left out once the first is done: the first is taken back.
    ChangeWriter filmPart;
    filmPart.removeRecord(1, delta);
    out.together(filmPart.bytes(), filmPart.bytes());
    refused.push_back(out.bytes());
    out.together(linePart.bytes(), std::string());
    refused.push_back(out.bytes());
    Collection before;
    before.copyFrom(c);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        ChangeReplay replay(c.store, c.lines, true);
        EXPECT_FALSE(replay.apply(refused[i]));
        EXPECT_TRUE(c == before);
    }
}

// Changes made on a file and restored on that file as another program left it: each
// change is done on the record or line it acted on, found by its content, or left out
// where none or several match; nothing is doubled and nothing else is lost.
TEST(ChangeReplay, ChangedBaseTakesChangesWhereTheirRecordsAre) {
    struct Shape {
        std::vector<std::string> films;  // names; a comment "neu" is written as name + "*"
        std::vector<std::string> verleih;
    };
    struct Case {
        const char* what;
        Shape made;  // what the changes were made on
        std::function<void(CollectionEdits&)> edit;
        Shape now;  // the file as it is at restoring
        Shape expected;
        std::size_t applied;
        std::size_t total;
    };
    const auto film = [](const std::string& name) {
        const bool commented = name.ends_with("*");
        return TFilm{commented ? name.substr(0, name.size() - 1) : name, "1", "DVD", "", commented ? "neu" : ""};
    };
    // The comment of the film at position, named name, changed.
    const auto comment = [&](int position, const std::string& name) {
        return [=](CollectionEdits& e) { e.change(position, film(name + "*"), {}); };
    };
    const Shape abcd{{"A", "B", "C", "D"}, {"Tom", "Anna"}};
    const std::vector<Case> cases{
        {"comment in film 3, film 1 removed since",
         abcd,
         comment(3, "C"),
         {{"B", "C", "D"}, {}},
         {{"B", "C*", "D"}, {}},
         1,
         1},
        {"comment, its film still at its place and a copy elsewhere",
         abcd,
         comment(3, "C"),
         {{"A", "B", "C", "C"}, {}},
         {{"A", "B", "C*", "C"}, {}},
         1,
         1},
        {"comment, its film gone", abcd, comment(3, "C"), {{"A", "B", "D"}, {}}, {{"A", "B", "D"}, {}}, 0, 1},
        {"comment, its film twice and not at its place",
         abcd,
         comment(3, "C"),
         {{"B", "C", "D", "C"}, {}},
         {{"B", "C", "D", "C"}, {}},
         0,
         1},
        {"removal, film 1 removed since",
         abcd,
         [](CollectionEdits& e) { e.remove<TFilm>(3, {}); },
         {{"B", "C", "D"}, {}},
         {{"B", "D"}, {}},
         1,
         1},
        {"removal undone, film 1 removed since",
         abcd,
         [](CollectionEdits& e) {
             e.remove<TFilm>(3, {});
             e.undo();
         },
         {{"B", "C", "D"}, {}},
         {{"B", "C", "D"}, {}},
         2,
         2},
        {"removal undone, its film gone",
         abcd,
         [](CollectionEdits& e) {
             e.remove<TFilm>(3, {});
             e.undo();
         },
         {{"A", "B", "D"}, {}},
         {{"A", "B", "D"}, {}},
         0,
         2},
        {"removal undone, its film twice",
         abcd,
         [](CollectionEdits& e) {
             e.remove<TFilm>(3, {});
             e.undo();
         },
         {{"C", "A", "B", "D", "C"}, {}},
         {{"C", "A", "B", "D", "C"}, {}},
         0,
         2},
        {"move up, film 1 removed since",
         abcd,
         [](CollectionEdits& e) { e.move<TFilm>(3, -1, {}); },
         {{"B", "C", "D"}, {}},
         {{"C", "B", "D"}, {}},
         1,
         1},
        {"move up, the film above gone",
         abcd,
         [](CollectionEdits& e) { e.move<TFilm>(3, -1, {}); },
         {{"A", "C", "D"}, {}},
         {{"A", "C", "D"}, {}},
         0,
         1},
        {"sort, the list changed since",
         abcd,
         [](CollectionEdits& e) {
             e.sort<TFilm>({3, 2, 1, 0}, {});
         },
         {{"A", "B", "C", "E"}, {}},
         {{"A", "B", "C", "E"}, {}},
         0,
         1},
        {"film added and undone, film 1 removed since",
         abcd,
         [&](CollectionEdits& e) {
             e.add(film("E"), {});
             e.undo();
         },
         {{"B", "C", "D"}, {}},
         {{"B", "C", "D"}, {}},
         2,
         2},
        {"lending line removed, the line before it gone",
         abcd,
         [](CollectionEdits& e) { e.removeLine(CollectionList::Verleih, 1, {}); },
         {{}, {"Anna"}},
         {{}, {}},
         1,
         1},
        {"lending line removed, not there any more",
         abcd,
         [](CollectionEdits& e) { e.removeLine(CollectionList::Verleih, 1, {}); },
         {{}, {"Tom"}},
         {{}, {"Tom"}},
         0,
         1},
        {"lending line added, the list shorter now",
         abcd,
         [](CollectionEdits& e) { e.addLine(CollectionList::Verleih, "Eva", {}); },
         {{}, {}},
         {{}, {"Eva"}},
         1,
         1},
    };
    const auto make = [&](const Shape& shape) {
        auto c = std::make_unique<Collection>();
        for (const auto& name : shape.films) c->store.FilmAdd(film(name));
        c->lines.verleih = shape.verleih;
        return c;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = make(c.made);
        std::vector<std::string> changes;
        CollectionEdits edits(made->store, made->lines);
        edits.setObserver(
            [&](const EditStep& step, bool forward) { changes.push_back(forward ? step.forward() : step.backward()); });
        c.edit(edits);
        ASSERT_EQ(changes.size(), c.total);
        const auto now = make(c.now);
        ChangeReplay replay(now->store, now->lines, false);
        std::size_t applied = 0;
        for (const std::string& change : changes) applied += replay.apply(change) ? 1 : 0;
        EXPECT_EQ(applied, c.applied);
        EXPECT_TRUE(*now == *make(c.expected));
    }
}

// The journal names its base by the absolute path with links resolved, however the
// name was given, so that a start from another folder finds the same file.
TEST_F(RecoveryJournalTest, BaseIsNamedByItsAbsoluteResolvedPath) {
    std::filesystem::create_directory(dir.file("echt"));
    std::filesystem::create_directory_symlink("echt", dir.file("verweis"));
    WriteBytes(dir.file("echt/a.tsl"), "");
    const std::string real = std::filesystem::canonical(dir.file("echt")).string();
    const auto before = std::filesystem::current_path();
    for (const auto& [given, expected] : std::vector<std::pair<std::string, std::string>>{
             {"verweis/a.tsl", real + "/a.tsl"},
             {"./verweis/../verweis/neu.tsl", real + "/neu.tsl"},  // not there (yet)
         }) {
        SCOPED_TRACE(given);
        std::filesystem::current_path(dir.path());
        {
            Collection c;
            CollectionEdits edits(c.store, c.lines);
            RecoveryRecorder recorder(folder());
            recorder.restart({given, true, StampOf(given)});
            edits.setObserver([&](const EditStep& step, bool forward) { recorder.record(step, forward); });
            edits.addLine(CollectionList::Verleih, "a", {});
        }
        std::filesystem::current_path(before);
        std::vector<LeftJournal> left = FindLeftJournals(folder());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].base.file, expected);
        left[0].discard();
    }
}

// The state folder follows the XDG rule: an absolute XDG_STATE_HOME, else ~/.local/state.
TEST(StateFolder, FollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", "/srv/zustand", 1);
    EXPECT_EQ(StateFolder(), "/srv/zustand/tessarin");
    ::setenv("XDG_STATE_HOME", "relativ", 1);  // not absolute: ignored
    EXPECT_EQ(StateFolder(), std::string(std::getenv("HOME")) + "/.local/state/tessarin");
    if (saved)
        ::setenv("XDG_STATE_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
