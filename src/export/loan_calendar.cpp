/*
 * Turns the current loans of a LoanBook into calendar text, one event for each loan with a dueBy
 * day. WriteLoanCalendar walks the loans once, builds the properties as strings and sends them to
 * the ExportText. Free text passes through CalendarText first and AppendFoldedLine second, because
 * folding has to count the octets that escaping adds. Nothing is kept between calls, so the same
 * book and stamp give the same bytes.
 */
#include "export/loan_calendar.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

#include "data/cp1252.h"
#include "export/loan_table.h"

namespace {

constexpr std::size_t kMostOctets = 75;

// Continuation bytes have the form 10xxxxxx: in "ü" (C3 BC) the BC matches and the lead byte C3
// does not.
bool ContinuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string CalendarDay(LoanDay day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

std::string CalendarMoment(std::chrono::sys_seconds moment) {
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::hh_mm_ss time(moment - day);
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return CalendarDay(day) + "T" + text + "Z";
}

// FNV-1a: the same loan gives the same number in every run and on every machine.
std::uint64_t StableHash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The zero bytes keep line, day and number from running into each other; a missing lentOn leaves
// its part empty. For loans equal in line and day, equalBefore alone makes the difference.
std::string LoanUid(const Loan& loan, int equalBefore) {
    std::string identity = loan.line;
    identity.push_back('\0');
    if (loan.lentOn) identity += CalendarDay(*loan.lentOn);
    identity.push_back('\0');
    identity += std::to_string(equalBefore);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(StableHash(identity)));
    return std::string(text) + "@tessarin";
}

}  // namespace

std::string CalendarText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ';' || c == ',') {
            text.push_back('\\');
            text.push_back(c);
        } else if (c == '\r' || c == '\n') {
            text += "\\n";
            // CR LF is one break, so its LF is skipped here; a lone CR or LF counts as a break
            // too.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F') {
            text.push_back(' ');
        } else {
            text.push_back(c);
        }
    }
    return text;
}

void AppendFoldedLine(ExportText& out, std::string_view contentLine) {
    std::size_t room = kMostOctets;
    while (contentLine.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && ContinuesCharacter(contentLine[cut])) --cut;
        out.append(contentLine.substr(0, cut));
        out.endLine();
        out.append(" ");
        contentLine.remove_prefix(cut);
        // The leading blank takes one octet of each continuation: 150 ASCII octets go out as 75,
        // then 74 and 1 after a blank.
        room = kMostOctets - 1;
    }
    out.append(contentLine);
    out.endLine();
}

void WriteLoanCalendar(ExportText& out, const LoanBook& book, std::chrono::sys_seconds stamp) {
    for (const std::string_view line :
         {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tessarin//Tessarin v1.0//DE", "CALSCALE:GREGORIAN"}) {
        out.push_back(line);
    }
    const std::string stampLine = "DTSTAMP:" + CalendarMoment(stamp);
    std::map<std::pair<std::string, std::optional<LoanDay>>, int> seen;
    for (const Loan& loan : book.current()) {
        // Counted before loans without dueBy are skipped, so giving one of several equal loans a
        // return day, or removing it, leaves the UIDs of the others unchanged.
        const int equalBefore = seen[{loan.line, loan.lentOn}]++;
        if (!loan.dueBy) continue;
        out.push_back("BEGIN:VEVENT");
        AppendFoldedLine(out, "UID:" + LoanUid(loan, equalBefore));
        out.push_back(stampLine);
        out.push_back("DTSTART;VALUE=DATE:" + CalendarDay(*loan.dueBy));
        // DTEND is exclusive: a loan due on 31 May ends on 1 June, which makes it an entry of one
        // day.
        out.push_back("DTEND;VALUE=DATE:" + CalendarDay(*loan.dueBy + std::chrono::days(1)));
        AppendFoldedLine(out, "SUMMARY:" + CalendarText("Rückgabe: " + Cp1252ToUtf8(loan.line)));
        if (loan.lentOn)
            AppendFoldedLine(out, "DESCRIPTION:" + CalendarText("Verliehen am " + GermanDate(*loan.lentOn)));
        out.push_back("TRANSP:TRANSPARENT");
        out.push_back("END:VEVENT");
    }
    out.push_back("END:VCALENDAR");
}
