#pragma once

#include <string>
#include <vector>

#include "loans.h"

// The file beside a collection that keeps the days of its loans (LoanFilePath), as
// plain JSON a person can read:
//   {"format": "tessarin-ausleihen", "version": 1,
//    "ausgeliehen": [{"zeile": "Anna - Alien", "gleicheZeile": 1, "verliehenAm": "2026-12-01",
//                     "zurueckBis": "2026-12-15"}],
//    "zurueckgegeben": [{"zeile": "...", "verliehenAm": "...", "zurueckAm": "..."}]}
// A loan is known by its lending line's text (UTF-8 here) and its place among equal
// lines ("gleicheZeile": the first, second ... of them). A day not known is left out.

// The loans read for the lending lines of a collection.
struct LoanFileContent {
    LoanBook loans;    // one loan for each of the lines
    int dropped = 0;   // days the file held for lines the collection no longer has
};

// Reads the loan file at path for lines; a missing file gives undated loans. Throws
// FileError when the file cannot be read or is not a loan file this program reads.
LoanFileContent ReadLoanFile(const std::string& path, const std::vector<std::string>& lines);

// Writes loans to path in one step. Nothing is written when no loan holds a day and no
// file is there: a collection without dated loans needs nothing beside it. Throws FileError.
void WriteLoanFile(const std::string& path, const LoanBook& loans);
