/*
 * Keeps one loan for each lending line, in the order of the lines, and the returned loans in the
 * order they were added. Loans are matched by place and text, so an insertion or removal has to
 * reach insertLine or removeLine before fitTo runs, or days are lost.
 */
#include "loans.h"

#include <algorithm>
#include <cstdio>

std::optional<LoanDay> DayFromIso(const std::string& text) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%5d-%2u-%2u%c", &year, &month, &day, &end) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok()) return std::nullopt;
    return LoanDay(date);
}

// A loan due today is not yet overdue, and one without a due day never is.
bool IsOverdue(const Loan& loan, LoanDay today) { return !loan.returnedOn && loan.dueBy && *loan.dueBy < today; }

int LoanBook::overdueCount(LoanDay today) const {
    return static_cast<int>(
        std::count_if(current_.begin(), current_.end(), [&](const Loan& loan) { return IsOverdue(loan, today); }));
}

void LoanBook::fitTo(const std::vector<std::string>& lines) {
    // Every change of the lending list asks; nearly always the loans fit already, and
    // then nothing is copied.
    if (std::equal(current_.begin(), current_.end(), lines.begin(), lines.end(),
                   [](const Loan& loan, const std::string& line) { return loan.line == line; })) {
        return;
    }
    std::vector<Loan> fitted;
    fitted.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Compares the same place only: when A, B becomes X, A, B, no place matches and both loans
        // lose their days.
        if (i < current_.size() && current_[i].line == lines[i]) {
            fitted.push_back(std::move(current_[i]));
        } else {
            fitted.push_back(Loan{lines[i], {}, {}, {}});
        }
    }
    current_ = std::move(fitted);
}

void LoanBook::insertLine(std::size_t at, const std::string& line) {
    // A place past the end appends.
    at = std::min(at, current_.size());
    current_.insert(current_.begin() + static_cast<std::ptrdiff_t>(at), Loan{line, {}, {}, {}});
}

void LoanBook::removeLine(std::size_t at) {
    if (at < current_.size()) current_.erase(current_.begin() + static_cast<std::ptrdiff_t>(at));
}

void LoanBook::addReturned(Loan loan) { returned_.push_back(std::move(loan)); }

bool LoanBook::takeReturned(const Loan& loan) {
    // From the back: of equal loans, the one added last goes.
    const auto found = std::find(returned_.rbegin(), returned_.rend(), loan);
    if (found == returned_.rend()) return false;
    // base() points one behind the element: for a loan found at place 2 it gives 3, so one more
    // step is needed to erase 2.
    returned_.erase(std::next(found).base());
    return true;
}

void LoanBook::clear() {
    current_.clear();
    returned_.clear();
}

std::string LoanFilePath(const std::string& collectionPath) {
    const std::size_t slash = collectionPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // May find a dot in a folder name: in "/a.b/film" it is at 2, before nameStart 5, and the
    // whole path stays.
    std::size_t dot = collectionPath.find_last_of('.');
    // A dot that starts the name, or none in it: the whole name is the stem.
    if (dot == std::string::npos || dot <= nameStart) dot = collectionPath.size();
    return collectionPath.substr(0, dot) + ".tessarin-ausleihen.json";
}
