/*
 * Writes a LoanBook as JSON and reads it back for the lending lines of a collection. On the way
 * out, LoanFileText numbers equal lines and skips current loans without a day. On the way in,
 * JsonReader builds a tree of Json values, and LoansOf checks it and places each current loan at
 * its line by text and number. Both directions take the names of the days from kDayFields. Parser
 * and checks throw Damaged, which ReadLoanFile turns into a FileError with the path.
 */
#include "loan_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "atomic_file.h"
#include "cp1252.h"
#include "file_error.h"
#include "readable_file.h"
#include "records.h"

namespace {

constexpr std::string_view kFormat = "tessarin-ausleihen";
constexpr int kVersion = 1;

// The days of a loan and their names in the file.
struct DayField {
    const char* name;
    std::optional<LoanDay> Loan::*day;
};
constexpr DayField kDayFields[] = {
    {"verliehenAm", &Loan::lentOn}, {"zurueckBis", &Loan::dueBy}, {"zurueckAm", &Loan::returnedOn}};

// The collection file keeps a line's first 255 characters: the loan file names the
// line as it will be read back.
std::string SavedLine(const std::string& line) { return line.substr(0, ShortStr::kMaxLength); }

// ---- writing

void AppendJsonString(std::string& out, std::string_view utf8) {
    out.push_back('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

std::string DayText(LoanDay day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

void AppendLoan(std::string& out, const Loan& loan, std::optional<int> equalLine) {
    out += "    {\"zeile\": ";
    AppendJsonString(out, Cp1252ToUtf8(SavedLine(loan.line)));
    if (equalLine) out += ", \"gleicheZeile\": " + std::to_string(*equalLine);
    for (const DayField& field : kDayFields) {
        if (const auto& day = loan.*field.day) out += ", \"" + std::string(field.name) + "\": \"" + DayText(*day) + '"';
    }
    out += '}';
}

bool HasDay(const Loan& loan) { return loan.lentOn || loan.dueBy || loan.returnedOn; }

std::string LoanFileText(const LoanBook& loans) {
    std::string out = "{\n  \"format\": \"" + std::string(kFormat) + "\",\n  \"version\": " +
                      std::to_string(kVersion) + ",\n  \"ausgeliehen\": [";
    std::map<std::string, int> seen;  // lines so far, for the place among equal ones
    // Put before each entry, so no comma follows the last one, which the reader would refuse.
    const char* separator = "\n";
    for (const Loan& loan : loans.current()) {
        // Counted before undated loans are skipped, since PlaceOf counts every line: of two equal
        // lines with only the second dated, the entry must say 2. Lines that differ only beyond
        // the saved length count as equal, as they will on reading.
        const int equalLine = ++seen[SavedLine(loan.line)];
        if (!HasDay(loan)) continue;
        out += separator;
        AppendLoan(out, loan, equalLine);
        separator = ",\n";
    }
    out += "\n  ],\n  \"zurueckgegeben\": [";
    separator = "\n";
    for (const Loan& loan : loans.returned()) {
        out += separator;
        AppendLoan(out, loan, std::nullopt);
        separator = ",\n";
    }
    out += "\n  ]\n}\n";
    return out;
}

// ---- reading: JSON as far as the file needs it, every value checked

struct Json;
using JsonObject = std::map<std::string, Json>;
using JsonArray = std::vector<Json>;
struct Json {
    // Arrays and objects sit behind shared_ptr because Json is still incomplete here and cannot
    // contain itself by value.
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>>
        value;
};

// Carries only the reason, since the parser does not know the path.
struct Damaged {
    std::string reason;
};

// Recursive descent over text_ with at_ as the single position: value() looks at one character and
// hands over to the method for that kind, which leaves at_ just behind what it read. The view does
// not own the text, so the string behind it must outlive the reader.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Json document() {
        Json json = value(0);
        skipBlanks();
        if (at_ != text_.size()) fail("Text nach dem Ende");
        return json;
    }

private:
    // Each level is a nested call, so the limit bounds the stack. A loan file needs depth 3: root
    // 0, list 1, entry 2, field 3.
    static constexpr int kMaxDepth = 16;

    [[noreturn]] void fail(const std::string& what) const {
        int line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw Damaged{what + " in Zeile " + std::to_string(line)};
    }
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("\"") + c + "\" erwartet");
    }
    bool takeWord(std::string_view word) {
        // Skips no blanks, as the second half of an escaped character must follow at once. substr
        // stops at the end of the text, so a cut-off word simply differs.
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    Json value(int depth) {
        if (depth > kMaxDepth) fail("zu tief verschachtelt");
        skipBlanks();
        if (at_ >= text_.size()) fail("unerwartetes Ende");
        const char c = text_[at_];
        if (c == '{') return Json{object(depth)};
        if (c == '[') return Json{array(depth)};
        if (c == '"') return Json{string()};
        if (takeWord("true")) return Json{true};
        if (takeWord("false")) return Json{false};
        if (takeWord("null")) return Json{nullptr};
        // Whatever starts no other kind ends up here, and number() refuses it.
        return Json{number()};
    }
    std::shared_ptr<JsonObject> object(int depth) {
        auto object = std::make_shared<JsonObject>();
        expect('{');
        if (take('}')) return object;
        do {
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != '"') fail("Name erwartet");
            // A name that comes twice keeps its last value.
            std::string name = string();
            expect(':');
            (*object)[std::move(name)] = value(depth + 1);
        } while (take(','));
        expect('}');
        return object;
    }
    std::shared_ptr<JsonArray> array(int depth) {
        auto array = std::make_shared<JsonArray>();
        expect('[');
        if (take(']')) return array;
        do {
            array->push_back(value(depth + 1));
        } while (take(','));
        expect(']');
        return array;
    }
    double number() {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        // strtod needs a closing zero, which a view does not promise. It must use up the whole
        // run, so "1-2" is refused although it starts with a number.
        const std::string digits(text_.substr(start, at_ - start));
        char* end = nullptr;
        const double number = digits.empty() ? 0 : std::strtod(digits.c_str(), &end);
        if (digits.empty() || end != digits.c_str() + digits.size()) fail("unbekannter Wert");
        return number;
    }
    unsigned hex4() {
        if (at_ + 4 > text_.size()) fail("unvollständige Zeichennummer");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) fail("ungültige Zeichennummer");
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return value;
    }
    char32_t escapedCodePoint() {
        const unsigned first = hex4();
        if (first < 0xD800 || first > 0xDFFF) return first;
        // A character beyond the first plane comes as two halves.
        if (first > 0xDBFF || !takeWord("\\u")) fail("ungültige Zeichennummer");
        const unsigned second = hex4();
        if (second < 0xDC00 || second > 0xDFFF) fail("ungültige Zeichennummer");
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
    std::string string() {
        ++at_;  // the opening quote
        std::string out;
        while (true) {
            if (at_ >= text_.size()) fail("Text ohne Ende");
            const char c = text_[at_++];
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20) fail("Steuerzeichen im Text");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) fail("Text ohne Ende");
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(escaped);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u':
                    AppendUtf8(out, escapedCodePoint());
                    break;
                default:
                    fail("ungültiges Zeichen nach \\");
            }
        }
        // Checked on the whole text, because the loop copies single bytes and a character may span
        // several.
        if (!IsValidUtf8(out)) fail("kein UTF-8");
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Null for a missing member as well as for a value of another kind, so callers test once for both.
template <typename T>
const T* As(const Json* json) {
    return json ? std::get_if<T>(&json->value) : nullptr;
}

const Json* Member(const JsonObject& object, const std::string& name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &found->second;
}

const JsonArray& ArrayMember(const JsonObject& object, const std::string& name) {
    const auto* array = As<std::shared_ptr<JsonArray>>(Member(object, name));
    if (!array) throw Damaged{"die Liste \"" + name + "\" fehlt"};
    // The list belongs to the tree of object, and the reference lasts only as long as that tree.
    return **array;
}

std::optional<LoanDay> DayOf(const JsonObject& entry, const DayField& field) {
    const Json* value = Member(entry, field.name);
    // Absent and null both mean an unknown day; any other value that is no day is damage.
    if (!value || As<std::nullptr_t>(value)) return std::nullopt;
    const auto* text = As<std::string>(value);
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    char end = 0;
    // %c catches text after the day: "2026-12-15x" fills four fields and is refused. ok() then
    // rules out days such as 2026-02-30.
    if (text && std::sscanf(text->c_str(), "%5d-%2u-%2u%c", &year, &month, &day, &end) == 3) {
        const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
        if (date.ok()) return LoanDay(date);
    }
    throw Damaged{"\"" + std::string(field.name) + "\" ist kein Tag (JJJJ-MM-TT)"};
}

struct FileLoan {
    Loan loan;
    int equalLine = 1;
};

FileLoan LoanOf(const Json& json) {
    const auto* entry = As<std::shared_ptr<JsonObject>>(&json);
    const auto* line = entry ? As<std::string>(Member(**entry, "zeile")) : nullptr;
    if (!line) throw Damaged{"ein Eintrag ohne \"zeile\""};
    // Converted back before the search, since PlaceOf compares the bytes of the collection's own
    // lines.
    FileLoan read{Loan{Utf8ToCp1252(*line), {}, {}, {}}, 1};
    for (const DayField& field : kDayFields) read.loan.*field.day = DayOf(**entry, field);
    if (const Json* equal = Member(**entry, "gleicheZeile")) {
        const auto* number = As<double>(equal);
        // The range is tested before the cast, as a double outside int has no defined conversion.
        // 1.5 fails because its cast gives 1.
        if (!number || *number < 1 || *number > 1e9 || *number != static_cast<int>(*number))
            throw Damaged{"\"gleicheZeile\" ist keine Zahl ab 1"};
        read.equalLine = static_cast<int>(*number);
    }
    return read;
}

// The place of the equalLine-th line equal to line; nothing when there are fewer.
std::optional<std::size_t> PlaceOf(const std::vector<std::string>& lines, const std::string& line, int equalLine) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // equalLine drops only on a match: in A, B, A with 2 it becomes 1 at place 0 and 0 at
        // place 2.
        if (lines[i] == line && --equalLine == 0) return i;
    }
    return std::nullopt;
}

LoanFileContent LoansOf(const Json& document, const std::vector<std::string>& lines) {
    const auto* root = As<std::shared_ptr<JsonObject>>(&document);
    const auto* format = root ? As<std::string>(Member(**root, "format")) : nullptr;
    // A root that is no object leaves format null, so root can be used freely from here on.
    if (!format || *format != kFormat) throw Damaged{"keine Ausleih-Datei"};
    const auto* version = As<double>(Member(**root, "version"));
    if (!version || *version != kVersion) throw Damaged{"eine unbekannte Version"};
    LoanFileContent content;
    // Gives each line an undated loan first, so a place PlaceOf finds in the same lines is valid
    // in the book, and lines without an entry stay undated.
    content.loans.fitTo(lines);
    for (const Json& json : ArrayMember(**root, "ausgeliehen")) {
        FileLoan read = LoanOf(json);
        // A current loan is still out; with a day of return, IsOverdue would never report it.
        read.loan.returnedOn.reset();
        if (const auto at = PlaceOf(lines, read.loan.line, read.equalLine)) {
            content.loans.at(*at) = std::move(read.loan);
        } else {
            ++content.dropped;
        }
    }
    // Returned loans have no line to match, so they are kept whatever lines holds and do not count
    // as dropped.
    for (const Json& json : ArrayMember(**root, "zurueckgegeben")) content.loans.addReturned(LoanOf(json).loan);
    return content;
}

}  // namespace

LoanFileContent ReadLoanFile(const std::string& path, const std::vector<std::string>& lines) {
    struct stat status {};
    // Only a missing file means undated loans. Other failures of stat go on to ReadWholeFile
    // instead of passing for an empty file.
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        LoanFileContent none;
        none.loans.fitTo(lines);
        return none;
    }
    const std::string text = ReadWholeFile(path);
    try {
        return LoansOf(JsonReader(text).document(), lines);
    } catch (const Damaged& damaged) {
        ThrowFileError(FileAction::Read, path, "sie ist beschädigt (" + damaged.reason + ")");
    }
}

void WriteLoanFile(const std::string& path, const LoanBook& loans) {
    const bool anyDay = !loans.returned().empty() ||
                        std::any_of(loans.current().begin(), loans.current().end(), HasDay);
    struct stat status {};
    // An existing file is rewritten even without days, or the old ones would come back at the next
    // reading. lstat sees a link itself, so a dangling link also counts as there.
    if (!anyDay && ::lstat(path.c_str(), &status) != 0 && errno == ENOENT) return;
    WriteFileAtomically(path, LoanFileText(loans));
}
