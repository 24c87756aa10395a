/*
 * Derives table rows from a LoanBook and gives their cells as text for display, sorting and CSV.
 * LoanRows builds the rows, which point into the book instead of copying loans, so the book's
 * loans must stay in place while rows are in use. LoanCell is the common source of cell text:
 * ShownLoanCell adds the overdue mark to it, SortLoanRows takes its keys for columns other than
 * dates from it, and WriteLoansCsv converts it to UTF-8.
 */
#include "export/loan_table.h"

#include <algorithm>
#include <cstdio>

#include "data/cp1252.h"
#include "data/records.h"
#include "export/csv.h"
#include "sort/table_order.h"

namespace {

constexpr std::string_view kNoteSeparator = " - ";

std::string DayCell(const std::optional<LoanDay>& day) { return day ? GermanDate(*day) : std::string(); }

// A day as a number that sorts like the day; empty without one.
std::string DayKey(const std::optional<LoanDay>& day) {
    return day ? std::to_string(day->time_since_epoch().count()) : std::string();
}

}  // namespace

std::vector<LoanRow> LoanRows(const LoanBook& book, LoanDay today, bool withReturned) {
    std::vector<LoanRow> rows;
    const std::vector<Loan>& current = book.current();
    for (std::size_t i = 0; i < current.size(); ++i) {
        const Loan& loan = current[i];
        std::optional<int> days;
        // Whole days between the two dates: lent on 1 March and seen on 11 March gives 10. A
        // lentOn after today gives a negative number.
        if (loan.lentOn) days = static_cast<int>((today - *loan.lentOn).count());
        rows.push_back(LoanRow{&loan, static_cast<int>(i), IsOverdue(loan, today), days});
    }
    if (withReturned) {
        for (const Loan& loan : book.returned()) rows.push_back(LoanRow{&loan, -1, false, std::nullopt});
    }
    return rows;
}

std::string LoanCell(const LoanRow& row, LoanColumn column) {
    const Loan& loan = *row.loan;
    switch (column) {
        case LoanColumn::Line:
            return loan.line;
        case LoanColumn::LentOn:
            return DayCell(loan.lentOn);
        case LoanColumn::DueBy:
            return DayCell(loan.dueBy);
        case LoanColumn::Since:
            return row.days ? std::to_string(*row.days) : std::string();
        case LoanColumn::ReturnedOn:
            return DayCell(loan.returnedOn);
    }
    return {};
}

std::string ShownLoanCell(const LoanRow& row, LoanColumn column) {
    std::string cell = LoanCell(row, column);
    // The literal is UTF-8 while the cell is Windows-1252, so it is converted before it is joined
    // on.
    if (column == LoanColumn::DueBy && row.overdue) cell += Utf8ToCp1252(" – überfällig");
    return cell;
}

void SortLoanRows(std::vector<LoanRow>& rows, LoanColumn column, bool ascending) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const LoanRow& row : rows) {
        switch (column) {
            case LoanColumn::LentOn:
                // Dates sort by day number, since as text "02.01.2024" would come before
                // "31.12.2023" only by its day of the month.
                keys.push_back(DayKey(row.loan->lentOn));
                break;
            case LoanColumn::DueBy:
                keys.push_back(DayKey(row.loan->dueBy));
                break;
            case LoanColumn::ReturnedOn:
                keys.push_back(DayKey(row.loan->returnedOn));
                break;
            default:
                keys.push_back(LoanCell(row, column));
        }
    }
    // These views point into keys, which must not change until the order is computed.
    const std::vector<std::string_view> cells(keys.begin(), keys.end());
    const std::vector<std::size_t> order = TableColumnOrder(cells, column != LoanColumn::Line, ascending);
    std::vector<LoanRow> sorted;
    sorted.reserve(rows.size());
    // order holds old positions: 2, 0, 1 puts the former third row first.
    for (const std::size_t i : order) sorted.push_back(rows[i]);
    rows = std::move(sorted);
}

std::string_view LentEntry(std::string_view line) {
    // The first separator counts: "Anna - Film - Teil 2" gives "Film - Teil 2". The result is a
    // view into line and lives no longer than its characters.
    const std::size_t note = line.find(kNoteSeparator);
    return note == std::string_view::npos ? line : line.substr(note + kNoteSeparator.size());
}

std::vector<const Loan*> EarlierLoans(const LoanBook& book, std::string_view line) {
    const std::string_view entry = LentEntry(line);
    std::vector<const Loan*> earlier;
    for (const Loan& loan : book.returned()) {
        if (LentEntry(loan.line) == entry) earlier.push_back(&loan);
    }
    // An empty returnedOn compares less than any day, so such loans come last; loans returned on
    // the same day keep the book's order.
    std::stable_sort(earlier.begin(), earlier.end(),
                     [](const Loan* a, const Loan* b) { return a->returnedOn > b->returnedOn; });
    return earlier;
}

std::string GermanDate(LoanDay day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return text;
}

void WriteLoansCsv(ExportText& out, const LoanBook& book, LoanDay today) {
    // No line end follows, so the mark stands directly before the titles on the first line.
    out.append(kCsvByteOrderMark);
    std::vector<std::string> cells(kLoanColumnTitles.begin(), kLoanColumnTitles.end());
    cells.emplace_back("überfällig");
    WriteCsvLine(out, cells);
    std::string storage;
    for (const LoanRow& row : LoanRows(book, today, true)) {
        cells.clear();
        for (int c = 0; c < kLoanColumns; ++c) {
            // The column number is cast to LoanColumn, so the enum and kLoanColumnTitles must keep
            // the same order. Line breaks are replaced while the text is still Windows-1252.
            cells.push_back(Cp1252ToUtf8(OnOneLine(LoanCell(row, static_cast<LoanColumn>(c)), storage)));
        }
        cells.emplace_back(row.overdue ? "ja" : "");
        WriteCsvLine(out, cells);
    }
}
