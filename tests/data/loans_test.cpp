#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/collection_document.h"
#include "data/loan_file.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr LoanDay Day(int y, unsigned m, unsigned d) { return LoanDay(year(y) / month(m) / day(d)); }

// A document in a folder of its own, on a clock the test turns, that writes down the
// warnings it gives.
class LoansTest : public ::testing::Test {
protected:
    LoansTest() { watch(document); }

    void watch(CollectionDocument& d) {
        d.setToday([this] { return today; });
        d.setStateFolderWarning([this](const FileError& e) { warnings.push_back(e.what()); });
    }

    // Two films lent on the first of December, a line added by hand on the second.
    void lendSome() {
        document.add(TFilm{"Alien", "1", "", "", ""}, {});
        document.add(TFilm{"Brazil", "1", "", "", ""}, {});
        today = Day(2026, 12, 1);
        document.lend<TFilm>("Anna - Alien", {});
        document.lend<TFilm>("Bert - Brazil", {});
        today = Day(2026, 12, 2);
        document.addLine(CollectionList::Verleih, "Carla - Chinatown", {});
    }

    std::vector<Loan> current() const { return document.loans().current(); }

    TempDir dir;
    LoanDay today = Day(2026, 11, 30);
    std::vector<std::string> warnings;
    CollectionDocument document{dir.file("state")};
    std::string path = dir.file("sammlung.tsl");
};

Loan Lent(const std::string& line, LoanDay on, std::optional<LoanDay> due = {}) { return Loan{line, on, due, {}}; }

TEST(LoanFilePathTest, NamedAfterTheCollection) {
    EXPECT_EQ(LoanFilePath("/a/sammlung.tsl"), "/a/sammlung.tessarin-ausleihen.json");
    EXPECT_EQ(LoanFilePath("/a.b/sammlung"), "/a.b/sammlung.tessarin-ausleihen.json");
    EXPECT_EQ(LoanFilePath("/a/.tsl"), "/a/.tsl.tessarin-ausleihen.json");
    EXPECT_EQ(LoanFilePath("x.y.tsl"), "x.y.tessarin-ausleihen.json");
}

// Lending, adding by hand, a return-by day and a return: each one step, each taken
// back and done again on another day with the days it had.
TEST_F(LoansTest, DaysAreDoneTakenBackAndDoneAgainWithTheirSteps) {
    lendSome();
    ASSERT_EQ(current().size(), 3u);
    EXPECT_EQ(current()[0], Lent("Anna - Alien", Day(2026, 12, 1)));
    EXPECT_EQ(current()[2], Lent("Carla - Chinatown", Day(2026, 12, 2)));

    document.setDueDate(1, Day(2026, 12, 10), {1, 1});
    today = Day(2026, 12, 20);
    EXPECT_EQ(document.loans().overdueCount(today), 1);
    document.removeLine(CollectionList::Verleih, 0, {0, 0});
    ASSERT_EQ(document.loans().returned().size(), 1u);
    EXPECT_EQ(document.loans().returned()[0], (Loan{"Anna - Alien", Day(2026, 12, 1), {}, Day(2026, 12, 20)}));
    const LoanBook after = document.loans();

    today = Day(2027, 1, 5);  // undo and redo do not date anything anew
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(document.loans().returned().empty());
    EXPECT_EQ(current()[0], Lent("Anna - Alien", Day(2026, 12, 1)));
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(current()[1], Lent("Bert - Brazil", Day(2026, 12, 1)));
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(current().size(), 2u);  // the line added by hand went with its day
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(document.redo());
    EXPECT_EQ(document.loans(), after);
    EXPECT_EQ(document.history().nextUndo()->name(), "Verleih-Eintrag löschen");
}

// Equal lines are two loans: each keeps its own days, in the document and in the file.
TEST_F(LoansTest, EqualLinesKeepTheirOwnDays) {
    today = Day(2026, 12, 1);
    document.addLine(CollectionList::Verleih, "Anna - Alien", {});
    document.addLine(CollectionList::Verleih, "Bert", {});
    today = Day(2026, 12, 3);
    document.addLine(CollectionList::Verleih, "Anna - Alien", {});
    document.setDueDate(2, Day(2026, 12, 24), {});
    document.removeLine(CollectionList::Verleih, 0, {});
    EXPECT_EQ(current()[1], Lent("Anna - Alien", Day(2026, 12, 3), Day(2026, 12, 24)));
    document.save(path);

    CollectionDocument reopened(dir.file("state2"));
    watch(reopened);
    reopened.open(path);
    EXPECT_EQ(reopened.loans(), document.loans());
    EXPECT_EQ(reopened.droppedLoanDates(), 0);
    EXPECT_TRUE(warnings.empty());
}

// The file is plain readable JSON: a line's Windows-1252 text as UTF-8, quotes and
// backslashes escaped, days as a person writes them; read back it gives the same loans.
TEST_F(LoansTest, TheFileIsReadableAndReadsBackAlike) {
    today = Day(2026, 3, 9);
    document.addLine(CollectionList::Verleih, "J\xF6rg \"der \\ Gro\xDF\" - \x80 Caf\xE9", {});
    document.addLine(CollectionList::Verleih, "ohne Tag", {});
    document.setDueDate(0, Day(2026, 4, 1), {});
    document.removeLine(CollectionList::Verleih, 1, {});
    document.save(path);
    const std::string text = ReadBytes(LoanFilePath(path));
    EXPECT_NE(text.find("\"format\": \"tessarin-ausleihen\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos) << text;
    EXPECT_NE(text.find("J\u00f6rg \\\"der \\\\ Gro\u00df\\\" - \u20ac Caf\u00e9"), std::string::npos) << text;
    EXPECT_NE(text.find("\"verliehenAm\": \"2026-03-09\", \"zurueckBis\": \"2026-04-01\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"zurueckAm\": \"2026-03-09\""), std::string::npos) << text;

    const LoanFileContent read = ReadLoanFile(LoanFilePath(path), document.lines().verleih);
    EXPECT_EQ(read.loans, document.loans());
}

// Lines of a collection without a loan file have no days, and saving one without any
// days puts nothing beside it.
TEST_F(LoansTest, NoFileNoDaysAndNoDaysNoFile) {
    CollectionDocument other(dir.file("state2"));
    CollectionLines lines;
    lines.verleih = {"Anna - Alien"};
    WriteCollectionFile(path, TDatBas(), lines);
    document.open(path);
    ASSERT_EQ(current().size(), 1u);
    EXPECT_EQ(current()[0], (Loan{"Anna - Alien", {}, {}, {}}));
    document.save(path);
    EXPECT_FALSE(fs::exists(LoanFilePath(path)));
    EXPECT_TRUE(warnings.empty());
}

// A damaged loan file costs a warning naming it; the collection opens without days.
TEST_F(LoansTest, DamagedFileWarnsAndTheCollectionOpens) {
    lendSome();
    document.save(path);
    const std::string good = ReadBytes(LoanFilePath(path));
    const std::pair<const char*, std::string> cases[] = {
        {"cut off", good.substr(0, good.size() / 2)},
        {"not JSON", "Ausleihen: Anna"},
        {"other program's JSON", "{\"format\": \"etwas\", \"version\": 1}"},
        {"newer version", "{\"format\": \"tessarin-ausleihen\", \"version\": 2, \"ausgeliehen\": [], "
                          "\"zurueckgegeben\": []}"},
        {"no such day", "{\"format\": \"tessarin-ausleihen\", \"version\": 1, \"ausgeliehen\": [{\"zeile\": "
                        "\"Anna - Alien\", \"verliehenAm\": \"2026-02-30\"}], \"zurueckgegeben\": []}"},
        {"bad escape", "{\"format\": \"tessarin-ausleihen\", \"version\": 1, \"ausgeliehen\": [{\"zeile\": "
                       "\"\\ud800\"}], \"zurueckgegeben\": []}"},
        {"deep", std::string(5000, '[')},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        warnings.clear();
        WriteBytes(LoanFilePath(path), text);
        CollectionDocument reopened(dir.file("state2"));
        watch(reopened);
        reopened.open(path);
        EXPECT_EQ(reopened.lines().verleih.size(), 3u);
        EXPECT_EQ(reopened.loans().current().size(), 3u);
        EXPECT_FALSE(reopened.loans().current()[0].lentOn);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("\"" + LoanFilePath(path) + "\" kann nicht gelesen werden: sie ist beschädigt"),
                  std::string::npos)
            << warnings[0];
    }
}

// Another program took lines out of the collection file: their days are dropped and
// counted, the others stay with their lines.
TEST_F(LoansTest, DaysOfLinesAnotherProgramRemovedAreDropped) {
    lendSome();
    document.save(path);
    CollectionLines changed = document.lines();
    changed.verleih = {"Carla - Chinatown", "Bert - Brazil", "Dora - neu"};
    WriteCollectionFile(path, document.store(), changed);

    CollectionDocument reopened(dir.file("state2"));
    watch(reopened);
    reopened.open(path);
    EXPECT_EQ(reopened.droppedLoanDates(), 1);
    const std::vector<Loan>& loans = reopened.loans().current();
    ASSERT_EQ(loans.size(), 3u);
    EXPECT_EQ(loans[0], Lent("Carla - Chinatown", Day(2026, 12, 2)));
    EXPECT_EQ(loans[1], Lent("Bert - Brazil", Day(2026, 12, 1)));
    EXPECT_EQ(loans[2], (Loan{"Dora - neu", {}, {}, {}}));
    EXPECT_TRUE(warnings.empty());
}

// After a crash the journal's changes come back with the days they were made on, not
// the day of the restore.
TEST_F(LoansTest, JournalReplayGivesTheSameDays) {
    document.save(path);
    const ChildResult crashed = RunInChild({}, [&](std::string&) {
        lendSome();
        document.setDueDate(2, Day(2027, 1, 1), {});
        document.removeLine(CollectionList::Verleih, 1, {});
        document.undo();
        document.syncJournal();
        return 0;  // ends without a word, as a crash does
    });
    ASSERT_EQ(crashed.exitCode, 0);

    CollectionDocument after(dir.file("state"));
    watch(after);
    today = Day(2027, 6, 1);
    std::vector<LeftJournal> left = after.leftJournals();
    ASSERT_EQ(left.size(), 1u);
    const CollectionDocument::Restored restored = after.restore(std::move(left[0]), path, {});
    EXPECT_EQ(restored.applied, restored.total);
    const std::vector<Loan>& loans = after.loans().current();
    ASSERT_EQ(loans.size(), 3u);
    EXPECT_EQ(loans[0], Lent("Anna - Alien", Day(2026, 12, 1)));
    EXPECT_EQ(loans[1], Lent("Bert - Brazil", Day(2026, 12, 1)));
    EXPECT_EQ(loans[2], Lent("Carla - Chinatown", Day(2026, 12, 2), Day(2027, 1, 1)));
    EXPECT_TRUE(after.loans().returned().empty());
    ASSERT_TRUE(after.redo());  // the return taken back before the crash, done again
    EXPECT_EQ(after.loans().returned().at(0), (Loan{"Bert - Brazil", Day(2026, 12, 1), {}, Day(2026, 12, 2)}));
}

// Each save keeps the loan file it replaces with the collection's backup; taking the
// backup brings back its days.
TEST_F(LoansTest, BackupsKeepTheirDays) {
    lendSome();
    document.save(path);
    const LoanBook first = document.loans();
    document.setDueDate(0, Day(2026, 12, 31), {});
    document.removeLine(CollectionList::Verleih, 2, {});
    document.save(path);

    const std::vector<KeptBackup> backups = document.backups();
    ASSERT_EQ(backups.size(), 1u);
    CollectionContent content = CollectionDocument::readBackup(backups[0].path);
    EXPECT_EQ(content.lines.loans, first);
    document.takeBackup(std::move(content), backups[0].path);
    EXPECT_EQ(document.loans(), first);
    EXPECT_TRUE(warnings.empty());
}

// Save under another name writes the loan file beside the new name; New has no days.
TEST_F(LoansTest, SaveAsTakesTheDaysAlongAndNewHasNone) {
    lendSome();
    document.save(path);
    const std::string other = dir.file("kopie.tsl");
    document.save(other);
    EXPECT_EQ(ReadBytes(LoanFilePath(other)), ReadBytes(LoanFilePath(path)));
    document.startNew();
    EXPECT_TRUE(current().empty());
    EXPECT_TRUE(document.loans().returned().empty());
}

// The loan file cannot be written: the collection is saved all the same, and the
// warning names the loan file and the reason.
TEST_F(LoansTest, LoanFileThatCannotBeWrittenCostsAWarningNotTheCollection) {
    lendSome();
    // A folder where the file should go: refused even as root.
    fs::create_directory(LoanFilePath(path));
    EXPECT_NO_THROW(document.save(path));
    EXPECT_FALSE(document.modified());
    TDatBas store;
    CollectionLines lines;
    ReadCollectionFile(path, store, lines);
    EXPECT_EQ(lines.verleih.size(), 3u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"" + LoanFilePath(path) + "\" kann nicht"), std::string::npos) << warnings[0];
    fs::remove(LoanFilePath(path));

    if (!CanChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    // A read-only loan file, for a user to whom the permissions apply.
    document.save(path);
    ::chmod(LoanFilePath(path).c_str(), 0444);
    ::chmod(path.c_str(), 0666);
    fs::permissions(dir.path(), fs::perms::all);
    const std::string before = ReadBytes(LoanFilePath(path));
    const ChildResult child = RunInChild({.unprivileged = true}, [&](std::string& message) {
        CollectionDocument d(dir.file("state3"));
        d.setStateFolderWarning([&](const FileError& e) { message += e.what(); });
        d.setToday([] { return Day(2027, 2, 2); });
        d.open(path);
        d.lend<TFilm>("Dora - Alien", {});
        d.save(path);
        TDatBas saved;
        CollectionLines savedLines;
        ReadCollectionFile(path, saved, savedLines);
        return savedLines.verleih.size() == 4 ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0) << child.message;
    EXPECT_NE(child.message.find("\"" + LoanFilePath(path) + "\" kann nicht geschrieben werden"), std::string::npos)
        << child.message;
    EXPECT_EQ(ReadBytes(LoanFilePath(path)), before);
}

}  // namespace
