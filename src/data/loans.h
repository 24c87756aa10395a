#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A calendar day.
using LoanDay = std::chrono::sys_days;

// What the collection keeps about the lending of one disc besides its lending line: the
// line stays free text, as every reader of the collection file expects it, and the
// days stand beside it.
struct Loan {
    std::string line;  // the lending line's bytes (Windows-1252), as the list holds it
    // Empty for a line written before days were kept, or by another program.
    std::optional<LoanDay> lentOn;
    std::optional<LoanDay> dueBy;
    std::optional<LoanDay> returnedOn;  // set only in the history

    bool operator==(const Loan&) const = default;
};

// Whether loan is still out after its return-by day.
bool IsOverdue(const Loan& loan, LoanDay today);

// The loans of a collection: one for each lending line, in the lines' order, and the
// history of those whose line was deleted ("zurückgegeben"). Plain data; the edits keep
// it in step with the lending list.
class LoanBook {
public:
    // current()[i] belongs to lending line i.
    const std::vector<Loan>& current() const { return current_; }
    // Returned loans, oldest first.
    const std::vector<Loan>& returned() const { return returned_; }
    int overdueCount(LoanDay today) const;

    // The changes below are made by the change interpreter and when a collection is read;
    // everyone else goes through the document's commands.

    // Gives lines a loan each: a line that already has one at its place keeps it, any
    // other gets an undated one.
    void fitTo(const std::vector<std::string>& lines);
    void insertLine(std::size_t at, const std::string& line);
    void removeLine(std::size_t at);
    Loan& at(std::size_t index) { return current_.at(index); }
    void addReturned(Loan loan);
    // Takes the latest returned loan equal to loan out of the history; false when there is none.
    bool takeReturned(const Loan& loan);
    void clear();

    bool operator==(const LoanBook&) const = default;

private:
    std::vector<Loan> current_;
    std::vector<Loan> returned_;
};

// The file beside a collection that keeps its loans: "sammlung.tsl" becomes
// "sammlung.tessarin-ausleihen.json".
std::string LoanFilePath(const std::string& collectionPath);
