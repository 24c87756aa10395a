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

// Replays a left journal on a copy of base, as the window does at start-up.
Collection Replay(const Collection& base, const LeftJournal& journal, std::size_t* applied = nullptr) {
    Collection c;
    c.copyFrom(base);
    std::size_t n = 0;
    for (const std::string& change : journal.changes) {
        if (!ApplyChange(change, c.store, c.lines)) break;
        ++n;
    }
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
    // Cut points: every byte of the file. Expected: the changes whose record ends
    // at or before the cut; nothing at all while the header is not whole.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteBytes(path, whole.substr(0, cut));
        const std::size_t wholeChanges = static_cast<std::size_t>(
            std::count_if(ends.begin(), ends.end(), [&](off_t end) { return end <= static_cast<off_t>(cut); }));
        std::vector<LeftJournal> left = FindLeftJournals(folder());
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

// Changes that do not fit the collection (a base file changed since) are refused
// whole, never half done and never read past their end.
TEST(ApplyChange, RefusesWhatDoesNotFit) {
    Collection c;
    Fill(c);
    ChangeWriter out;
    std::vector<std::string> refused;
    out.setRecord(4, TFilm{"x", "", "", "", ""});
    refused.push_back(out.bytes());
    out.removeRecord(CollectionList::Spiele, 0);
    refused.push_back(out.bytes());
    out.swapRecords(CollectionList::Filme, 1, 9);
    refused.push_back(out.bytes());
    out.reorder(CollectionList::Filme, {0, 1}, false);  // the list has three
    refused.push_back(out.bytes());
    out.reorder(CollectionList::Filme, {0, 0, 1}, false);  // no permutation
    refused.push_back(out.bytes());
    out.removeLine(CollectionList::Verleih, 1);
    refused.push_back(out.bytes());
    out.insertLine(CollectionList::SpielWuensche, 1, "zu weit");
    refused.push_back(out.bytes());
    out.removeLastRecords(CollectionList::Spiele, 3);
    refused.push_back(out.bytes());
    out.appendRecords(std::vector<TFilm>{TFilm{"a", "", "", "", ""}});
    refused.push_back(out.bytes().substr(0, out.bytes().size() - 1));  // cut short
    refused.push_back(std::string("\x03\x07", 2));                     // no such list
    // Two changes as one: the record part does not fit, so the line part is not done either.
    ChangeWriter linePart;
    linePart.removeLine(CollectionList::FilmWuensche, 0);
    ChangeWriter recordPart;
    recordPart.removeRecord(CollectionList::Spiele, 7);
    out.together(linePart.bytes(), recordPart.bytes());
    refused.push_back(out.bytes());
    out.together(recordPart.bytes(), linePart.bytes());
    refused.push_back(out.bytes());
    // Both parts on records: could not be refused as a whole once the first is done.
    ChangeWriter filmPart;
    filmPart.removeRecord(CollectionList::Filme, 1);
    out.together(filmPart.bytes(), filmPart.bytes());
    refused.push_back(out.bytes());
    out.together(linePart.bytes(), std::string());
    refused.push_back(out.bytes());
    Collection before;
    before.copyFrom(c);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(ApplyChange(refused[i], c.store, c.lines));
        EXPECT_TRUE(c == before);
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
