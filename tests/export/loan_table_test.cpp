/*
 * Drives a CollectionDocument through lending, dating and returning on days the test picks, then
 * checks what is derived from its loans: table rows, sorting, earlier loans, the CSV list and the
 * calendar file. The Loans fixture owns the clock: the document asks it for the current day, so a
 * test sets the day before each command. Most tests start from lendFour and its three open loans
 * and one returned loan. The calendar is also read back by a separate parser.
 */
#include "export/loan_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "data/collection_document.h"
#include "data/cp1252.h"
#include "export/loan_calendar.h"
#include "support/test_files.h"

namespace {

using namespace std::chrono;

// The year is fixed, so ages and overdue marks do not depend on the date of the test run.
constexpr LoanDay Day(int month, int day) { return LoanDay(year(2026) / month / day); }

std::string Cp(const char* utf8) { return Utf8ToCp1252(utf8); }

// A collection whose loans are lent, dated and returned through the document's own
// commands, on days the test sets.
class Loans : public ::testing::Test {
protected:
    // The order of the members matters: document is built from state.path() and, being declared
    // later, is destroyed before its directory goes.
    TempDir state;
    CollectionDocument document{state.path()};
    LoanDay today = Day(1, 2);

    void SetUp() override {
        // The lambda reads the member when it is called, so changing today moves the document's
        // clock without setting it again.
        document.setToday([this] { return today; });
    }

    void lend(LoanDay on, const std::string& line) {
        today = on;
        // Counted before the line is added, since the new loan lands at this index. For the first
        // loan the pair is {-1, 0}.
        const int count = static_cast<int>(document.lines().verleih.size());
        document.addLine(CollectionList::Verleih, line, {count - 1, count});
    }
    void due(int index, std::optional<LoanDay> by) { document.setDueDate(index, by, {index, index}); }
    void giveBack(LoanDay on, int index) {
        // The day is set before the removal, because the document records it as the day of return.
        today = on;
        document.removeLine(CollectionList::Verleih, index, {index, 0});
    }
    // Anna had Alien and gave it back; Bob has Doom, overdue; Carla has Alien now;
    // Dora's loan has no return-by day.
    void lendFour() {
        // Indexes are positions in the current lending list. Bob is at 1 when his day is set; once
        // Anna's loan at 0 is given back he moves to 0, and Carla is added at 1. The second due(1,
        // ...) therefore dates Carla's loan, and changing the order of these calls would date
        // another one.
        lend(Day(1, 2), Cp("Anna - Alien  ( 1 * DVD )"));
        lend(Day(1, 5), Cp("Bob; \"der Boss\" - Doom  ( Shooter )"));
        due(1, Day(1, 19));
        giveBack(Day(1, 16), 0);
        lend(Day(1, 20), Cp("Carla - Alien  ( 1 * DVD )"));
        due(1, Day(2, 3));
        lend(Day(1, 21), Cp("Dora - Myst  ( Adventure )"));
        today = Day(1, 25);
    }

    std::vector<std::string> column(const std::vector<LoanRow>& rows, LoanColumn c) const {
        std::vector<std::string> cells;
        for (const LoanRow& row : rows) cells.push_back(Cp1252ToUtf8(ShownLoanCell(row, c)));
        return cells;
    }
};

TEST_F(Loans, RowsShowTheDaysAndMarkOverdueLoansInWords) {
    lendFour();
    const auto rows = LoanRows(document.loans(), today, true);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(column(rows, LoanColumn::Line),
              (std::vector<std::string>{"Bob; \"der Boss\" - Doom  ( Shooter )", "Carla - Alien  ( 1 * DVD )",
                                        "Dora - Myst  ( Adventure )", "Anna - Alien  ( 1 * DVD )"}));
    EXPECT_EQ(column(rows, LoanColumn::DueBy),
              (std::vector<std::string>{"19.01.2026 – überfällig", "03.02.2026", "", ""}));
    // Days from lending to today, 25 January: 20 for the 5th, 5 for the 20th and 4 for the 21st. A
    // returned loan shows none.
    EXPECT_EQ(column(rows, LoanColumn::Since), (std::vector<std::string>{"20", "5", "4", ""}));
    EXPECT_EQ(column(rows, LoanColumn::ReturnedOn), (std::vector<std::string>{"", "", "", "16.01.2026"}));
    // Open loans come first and carry their position in the lending list; a returned loan is no
    // longer in it and has -1.
    EXPECT_EQ(rows[0].lineIndex, 0);
    EXPECT_EQ(rows[3].lineIndex, -1);
    // The return-by day itself is not overdue yet; the day after it is.
    EXPECT_FALSE(IsOverdue(*rows[0].loan, Day(1, 19)));
    EXPECT_TRUE(IsOverdue(*rows[0].loan, Day(1, 20)));
    EXPECT_EQ(LoanRows(document.loans(), today, false).size(), 3U);
}

TEST_F(Loans, SortingPutsRowsWithoutADayLastInBothDirections) {
    lendFour();
    struct Case {
        LoanColumn column;
        bool ascending;
        std::vector<std::string> lines;  // the borrowers, in the order sorted
    };
    const Case cases[] = {
        {LoanColumn::Line, true, {"Anna", "Bob;", "Carla", "Dora"}},
        {LoanColumn::Line, false, {"Dora", "Carla", "Bob;", "Anna"}},
        {LoanColumn::DueBy, true, {"Bob;", "Carla", "Dora", "Anna"}},
        {LoanColumn::DueBy, false, {"Carla", "Bob;", "Dora", "Anna"}},
        {LoanColumn::LentOn, false, {"Dora", "Carla", "Bob;", "Anna"}},
        {LoanColumn::Since, true, {"Dora", "Carla", "Bob;", "Anna"}},
        {LoanColumn::ReturnedOn, false, {"Anna", "Bob;", "Carla", "Dora"}},
    };
    // Rows are built afresh for each case, so no case starts from the order the last one left.
    // Rows without a day stay in the order of LoanRows: sorted by return-by day, Dora comes before
    // Anna in both directions.
    for (const Case& c : cases) {
        auto rows = LoanRows(document.loans(), today, true);
        SortLoanRows(rows, c.column, c.ascending);
        std::vector<std::string> borrowers;
        // Cuts at the first blank, which is why Bob appears with his semicolon.
        for (const LoanRow& row : rows) borrowers.push_back(row.loan->line.substr(0, row.loan->line.find(' ')));
        EXPECT_EQ(borrowers, c.lines) << "column " << static_cast<int>(c.column) << (c.ascending ? " up" : " down");
    }
}

TEST_F(Loans, EarlierLoansOfTheSameEntryWhoeverLentIt) {
    lendFour();
    EXPECT_EQ(LentEntry(Cp("Carla - Alien  ( 1 * DVD )")), "Alien  ( 1 * DVD )");
    EXPECT_EQ(LentEntry("Alien  ( 1 * DVD )"), "Alien  ( 1 * DVD )");
    // Carla's own open loan is left out and Anna's, of the same entry, is found. Dora's entry was
    // lent once, so nothing is earlier.
    const auto earlier = EarlierLoans(document.loans(), "Carla - Alien  ( 1 * DVD )");
    ASSERT_EQ(earlier.size(), 1U);
    EXPECT_EQ(earlier[0]->line, "Anna - Alien  ( 1 * DVD )");
    EXPECT_TRUE(EarlierLoans(document.loans(), "Dora - Myst  ( Adventure )").empty());
}

TEST_F(Loans, CsvHoldsEveryLoanWithItsDaysAndAnOverdueColumn) {
    lendFour();
    ExportLines out;
    WriteLoansCsv(out, document.loans(), today);
    // Bob's cell is quoted because it contains the separator and quotes, which are doubled. The
    // overdue mark has a column of its own here, so the return-by cell is a plain date, unlike in
    // the table.
    EXPECT_EQ(std::string(out.text()),
              "\xEF\xBB\xBF"
              "Ausleihe;verliehen am;zurück bis;seit;zurück am;überfällig\r\n"
              "\"Bob; \"\"der Boss\"\" - Doom  ( Shooter )\";05.01.2026;19.01.2026;20;;ja\r\n"
              "Carla - Alien  ( 1 * DVD );20.01.2026;03.02.2026;5;;\r\n"
              "Dora - Myst  ( Adventure );21.01.2026;;4;;\r\n"
              "Anna - Alien  ( 1 * DVD );02.01.2026;;;16.01.2026;\r\n");
}

// A missing program and a failing check both give a non-zero status, so either one skips the test.
bool Installed(const char* check) { return std::system((std::string(check) + " > /dev/null 2>&1").c_str()) == 0; }

// The events python3-icalendar reads from the file, one line each.
std::vector<std::string> ReadEvents(const TempDir& dir, const std::string& path) {
    // A second call with the same directory overwrites this file, so a caller compares the
    // returned events and not the file.
    const std::string out = dir.file("events.txt");
    const std::string command =
        "/usr/bin/python3 '" TESSARIN_TEST_SOURCE_DIR "/export/read_calendar.py' '" + path + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> events;
    std::istringstream in(ReadBytes(out));
    for (std::string line; std::getline(in, line);) events.push_back(line);
    return events;
}

std::string Uid(const std::string& event) { return event.substr(0, event.find('\t')); }

TEST_F(Loans, CalendarHasOneAllDayEntryPerReturnByDayThatAParserReads) {
    if (!Installed("/usr/bin/python3 -c 'import icalendar'")) GTEST_SKIP() << "python3-icalendar is not installed";
    lendFour();
    // A long line with every character the format escapes, umlauts at the folds, a line
    // break from another program, and a second loan of the very same line.
    std::string awkward = Cp("Zoë, Jörg; Ähnliches \\ Übriges - ");
    for (int i = 0; i < 8; ++i) awkward += Cp("Überlänge äöü ");
    awkward += "\r\nzweite Zeile";
    // Three loans are open at this point, so the two equal lines get the indexes 3 and 4 used
    // below. They differ in their return-by day alone.
    lend(Day(1, 22), awkward);
    lend(Day(1, 22), awkward);
    due(3, Day(3, 1));
    due(4, Day(3, 2));
    const std::string path = state.file("ausleihen.ics");
    {
        // The block ends the ExportFile before the bytes are read back, after commit() has put the
        // file in place.
        ExportFile file(path);
        WriteLoanCalendar(file, document.loans(), sys_days(Day(1, 25)) + hours(9) + minutes(5));
        file.commit();
    }
    const std::string bytes = ReadBytes(path);
    std::istringstream physical(bytes);
    // getline splits at LF and leaves the CR, which the limit of 75 bytes does not count. Validity
    // is checked per physical line because an umlaut takes two bytes, and a fold between them
    // would leave broken text on both sides.
    for (std::string line; std::getline(physical, line);) {
        ASSERT_FALSE(line.empty()) << "a bare LF";
        EXPECT_EQ(line.back(), '\r') << "every line ends in CR LF";
        EXPECT_LE(line.size() - 1, 75U) << line;
        EXPECT_TRUE(IsValidUtf8(line)) << "a fold inside a character: " << line;
    }
    EXPECT_NE(bytes.find("DTSTAMP:20260125T090500Z\r\n"), std::string::npos);

    const auto events = ReadEvents(state, path);
    // Bob, Carla and the two long loans; Dora's loan has no return-by day and gets no entry.
    ASSERT_EQ(events.size(), 4U);
    std::string expectedAwkward = "Rückgabe: Zoë, Jörg; Ähnliches \\ Übriges - ";
    for (int i = 0; i < 8; ++i) expectedAwkward += "Überlänge äöü ";
    expectedAwkward += "\\nzweite Zeile";
    const auto after = [](const std::string& event) { return event.substr(event.find('\t') + 1); };
    // The end of an all-day entry is the first day after it, so 19 January ends on the 20th.
    EXPECT_EQ(after(events[0]),
              "2026-01-19\t2026-01-20\tRückgabe: Bob; \"der Boss\" - Doom  ( Shooter )\t"
              "Verliehen am 05.01.2026");
    EXPECT_EQ(after(events[1]),
              "2026-02-03\t2026-02-04\tRückgabe: Carla - Alien  ( 1 * DVD )\tVerliehen am 20.01.2026");
    EXPECT_EQ(after(events[2]), "2026-03-01\t2026-03-02\t" + expectedAwkward + "\tVerliehen am 22.01.2026");
    EXPECT_EQ(after(events[3]), "2026-03-02\t2026-03-03\t" + expectedAwkward + "\tVerliehen am 22.01.2026");

    // Every entry has a UID of its own, the same in the next export, so that a calendar
    // importing it again updates its entries instead of doubling them.
    std::set<std::string> uids;
    for (const auto& event : events) uids.insert(Uid(event));
    EXPECT_EQ(uids.size(), 4U);
    ExportLines later;
    // Moves Carla's day and exports with a later time stamp. The UIDs must stay the same, so
    // neither of the two may go into them.
    due(1, Day(2, 10));
    WriteLoanCalendar(later, document.loans(), sys_days(Day(1, 26)));
    WriteBytes(path, std::string(later.text()));
    const auto again = ReadEvents(state, path);
    ASSERT_EQ(again.size(), 4U);
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(Uid(again[i]), Uid(events[i]));
    EXPECT_EQ(after(again[1]).substr(0, 10), "2026-02-10");
}

TEST(CalendarText, EscapesWhatTheFormatReserves) {
    // LF, CR LF and a lone CR each become one \n escape, the control character becomes a blank,
    // and the tab is kept. The escape \x01 ends before the h, which is not a hex digit.
    EXPECT_EQ(CalendarText("a,b;c\\d\ne\r\nf\rg\x01h\ti"), "a\\,b\\;c\\\\d\\ne\\nf\\ng h\ti");
}

}  // namespace
