#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/loans.h"
#include "export/exports.h"

// The loans as one table: the loans window shows it, prints it and writes it as CSV.
// The loans still out come first, in the order of their lending lines; the returned
// ones follow when asked for.
enum class LoanColumn { Line, LentOn, DueBy, Since, ReturnedOn };
inline constexpr int kLoanColumns = 5;
// Column titles, UTF-8.
inline constexpr std::array<std::string_view, kLoanColumns> kLoanColumnTitles = {"Ausleihe", "verliehen am",
                                                                                 "zurück bis", "seit", "zurück am"};

struct LoanRow {
    const Loan* loan = nullptr;
    int lineIndex = -1;  // the lending line of a loan still out; -1 once it came back
    bool overdue = false;
    std::optional<int> days;  // how long a loan still out has been away
};

std::vector<LoanRow> LoanRows(const LoanBook& book, LoanDay today, bool withReturned);
// A cell as shown, in Windows-1252: the line as it stands, days as "dd.mm.yyyy", the
// days away as a number; empty where the loan has no such day.
std::string LoanCell(const LoanRow& row, LoanColumn column);
// A cell as the window and the printout show it: an overdue return-by day is marked
// in words, not by colour alone.
std::string ShownLoanCell(const LoanRow& row, LoanColumn column);
// Sorts rows by a column: the line in German order, days and dates by value, rows
// without one after the others in both directions, equal rows in their order.
void SortLoanRows(std::vector<LoanRow>& rows, LoanColumn column, bool ascending);

// What a lending line lends: the entry after the borrower's note and " - ", or the whole line.
std::string_view LentEntry(std::string_view line);
// The returned loans of the same entry as line, the latest first: who had it before.
std::vector<const Loan*> EarlierLoans(const LoanBook& book, std::string_view line);

std::string GermanDate(LoanDay day);

// The table with every loan, returned ones included, as CSV (the conventions of the
// film and game CSV) with a last column "überfällig" that says "ja" for an overdue loan.
void WriteLoansCsv(ExportText& out, const LoanBook& book, LoanDay today);
