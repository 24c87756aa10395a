#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "data/loans.h"
#include "export/exports.h"

// The return-by days of the loans still out as an iCalendar file (.ics) that calendar
// programs import: one all-day entry "Rückgabe: <line>" per loan with such a day. Each
// entry keeps its UID from one export to the next (made from the line, the day it was
// lent and its place among equal loans), so importing again updates it instead of
// adding a second one. stamp is the moment of the export (DTSTAMP).
void WriteLoanCalendar(ExportText& out, const LoanBook& book, std::chrono::sys_seconds stamp);

// A value of type TEXT: backslash, semicolon and comma escaped, a line break as "\n",
// other control characters as blanks. UTF-8 in and out.
std::string CalendarText(std::string_view utf8);
// A content line folded as the format wants: at most 75 octets a line, never inside
// a UTF-8 character, each continuation starting with a blank.
void AppendFoldedLine(ExportText& out, std::string_view contentLine);
