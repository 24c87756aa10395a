#include "export/csv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <type_traits>

#include "data/cp1252.h"
#include "data/file_error.h"
#include "data/memory_limit.h"
#include "data/readable_file.h"
#include "data/record_kind.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kNamedNotes = 20;

// ---- Writing ----

// A cell is quoted when it holds ";", a quotation mark or a line break; a quotation
// mark inside it is doubled.
void AppendCsvCell(ExportLines& out, std::string_view utf8) {
    if (utf8.find_first_of(";\"\r\n") == std::string_view::npos) {
        out.append(utf8);
        return;
    }
    out.append("\"");
    for (std::size_t start = 0;;) {
        const std::size_t quote = utf8.find('"', start);
        out.append(utf8.substr(start, quote == std::string_view::npos ? quote : quote + 1 - start));
        if (quote == std::string_view::npos) break;
        out.append("\"");
        start = quote + 1;
    }
    out.append("\"");
}

template <typename Records>
void AppendCsvRecords(ExportLines& out, const Records& records) {
    std::size_t n = 0;
    std::string storage;
    for (const auto& record : records) {
        out.append(std::to_string(++n));
        for (const ShortStr* field : Fields(record)) {
            out.append(";");
            AppendCsvCell(out, Cp1252ToUtf8(OnOneLine(field->view(), storage)));
        }
        out.endLine();
    }
}

// ---- Reading ----

// Rows split or taken between two reports of progress.
constexpr std::size_t kRowsBetweenProgress = 4096;

struct CsvRow {
    std::size_t line = 0;  // where the row starts in the file, from 1
    std::vector<std::string> cells;
};

// The separator the first line uses most; ";" when it uses none.
char DetectSeparator(std::string_view text) {
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> candidates = {';', ',', '\t'};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        for (std::size_t i = 0; i < candidates.size(); ++i) counts[i] += c == candidates[i];
    }
    const auto most = std::max_element(counts.begin(), counts.end());
    return *most == 0 ? ';' : candidates[static_cast<std::size_t>(most - counts.begin())];
}

// Splits CSV text into rows of cells. A quoted cell may hold separators, doubled
// quotation marks and line breaks; a line break inside it becomes one blank.
class RowSplitter {
public:
    RowSplitter(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // Nothing when going says stop; it is asked every few thousand rows.
    std::optional<std::vector<CsvRow>> rows(const std::function<bool(std::size_t pos)>& going) {
        std::vector<CsvRow> rows;
        while (pos_ < text_.size()) {
            rows.push_back(row());
            if (rows.size() % kRowsBetweenProgress == 0 && going && !going(pos_)) return std::nullopt;
        }
        return rows;
    }

private:
    CsvRow row() {
        CsvRow row{line_, {}};
        for (;;) {
            row.cells.push_back(cell());
            if (pos_ >= text_.size() || text_[pos_] != separator_) break;
            ++pos_;
            if (pos_ >= text_.size()) {
                row.cells.emplace_back();  // a separator at the very end opens one more cell
                break;
            }
        }
        if (pos_ < text_.size()) skipLineEnd();
        return row;
    }

    std::string cell() {
        std::string text = text_[pos_] == '"' ? quotedPart() : std::string();
        // Unquoted text, or text after a closing quotation mark, runs to the next
        // separator or line end as it stands.
        text += takeUntil(std::string_view(&separator_, 1));
        return text;
    }

    std::string quotedPart() {
        const std::size_t openedOn = line_;
        std::string text;
        for (++pos_;;) {
            if (pos_ >= text_.size()) {
                throw CsvError("Das Anführungszeichen in Zeile " + std::to_string(openedOn) +
                               " wird nicht geschlossen");
            }
            if (text_[pos_] == '"') {
                ++pos_;
                if (pos_ >= text_.size() || text_[pos_] != '"') return text;
                text += text_[pos_++];
            } else if (atLineEnd()) {
                text += ' ';
                skipLineEnd();
            } else {
                text += takeUntil("\"");
            }
        }
    }

    // The text up to the next line end or one of stops, which stays unread.
    std::string_view takeUntil(std::string_view stops) {
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n' && stops.find(text_[end]) == stops.npos)
            ++end;
        const std::string_view taken = text_.substr(pos_, end - pos_);
        pos_ = end;
        return taken;
    }

    bool atLineEnd() const { return text_[pos_] == '\r' || text_[pos_] == '\n'; }

    // CR LF, LF and a lone CR each end a line.
    void skipLineEnd() {
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
    }

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

// A title as it is compared: without surrounding blanks, A-Z folded to a-z.
std::string TitleKey(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::string folded;
    for (const char c : text) folded += FoldAsciiCase(c);
    return folded;
}

enum class Column { Ignored, Name, CDAnzahl, CDFormat, Genre, Kommentar };

// The columns a title names: ours ("Nummer", "Filmname", ...), those of the table
// overview ("#", "CDs") and the usual names of a title column, in any case.
std::optional<Column> ColumnOfTitle(std::string_view title) {
    static const std::pair<const char*, Column> titles[] = {
        {"nummer", Column::Ignored},      {"#", Column::Ignored},          {"filmname", Column::Name},
        {"spiel", Column::Name},          {"spielname", Column::Name},     {"titel", Column::Name},
        {"name", Column::Name},           {"film", Column::Name},          {"cd-anzahl", Column::CDAnzahl},
        {"cds", Column::CDAnzahl},        {"cd-format", Column::CDFormat}, {"genre", Column::Genre},
        {"kommentar", Column::Kommentar},
    };
    const std::string folded = TitleKey(title);
    for (const auto& [text, column] : titles) {
        if (folded == text) return column;
    }
    return std::nullopt;
}

template <typename Record>
constexpr auto RecordColumns() {
    if constexpr (std::is_same_v<Record, TFilm>) {
        return std::array{Column::Name, Column::CDAnzahl, Column::CDFormat, Column::Genre, Column::Kommentar};
    } else {
        return std::array{Column::Name, Column::CDAnzahl, Column::Genre, Column::Kommentar};
    }
}

constexpr int kNoField = -1;

// The record field of each column of a title line; nothing when the line holds no
// title of the name column and so is no title line.
template <typename Record>
std::optional<std::vector<int>> FieldsByTitle(const CsvRow& first) {
    constexpr auto columns = RecordColumns<Record>();
    std::vector<int> fields;
    std::vector<bool> taken(columns.size(), false);
    bool named = false;
    for (const std::string& title : first.cells) {
        const Column column = ColumnOfTitle(title).value_or(Column::Ignored);
        const auto found = std::find(columns.begin(), columns.end(), column);
        const auto field = static_cast<std::size_t>(found - columns.begin());
        if (found == columns.end() || taken[field]) {
            fields.push_back(kNoField);
            continue;
        }
        taken[field] = true;
        named = named || column == Column::Name;
        fields.push_back(static_cast<int>(field));
    }
    if (!named) return std::nullopt;
    return fields;
}

// Without a title line the columns go in record order, after a leading column of
// running numbers 1, 2, 3 when every row has one in front of its fields (our own
// export without its title line).
template <typename Record>
std::vector<int> FieldsInRecordOrder(const std::vector<CsvRow>& rows) {
    const std::size_t fieldCount = RecordColumns<Record>().size();
    bool numbered = !rows.empty();
    for (std::size_t i = 0; i < rows.size() && numbered; ++i) {
        numbered = rows[i].cells.size() == fieldCount + 1 && rows[i].cells[0] == std::to_string(i + 1);
    }
    std::vector<int> fields;
    if (numbered) fields.push_back(kNoField);
    for (std::size_t f = 0; f < fieldCount; ++f) fields.push_back(static_cast<int>(f));
    return fields;
}

bool AllEmpty(const CsvRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) { return cell.empty(); });
}

std::size_t CountQuestionMarks(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '?'));
}

// Forms a record from the cells of a row and adds it to result, or notes why not.
template <typename Record>
void TakeRow(const CsvRow& row, const std::vector<int>& fields, bool utf8, CsvImport<Record>& result) {
    Record record;
    auto recordFields = Fields(record);
    bool cut = false;
    bool replaced = false;
    bool cellsBeyondFields = false;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        const std::string& cell = row.cells[c];
        const int field = c < fields.size() ? fields[c] : kNoField;
        if (field == kNoField) {
            cellsBeyondFields = cellsBeyondFields || (c >= fields.size() && !cell.empty());
            continue;
        }
        const std::string text = utf8 ? Utf8ToCp1252(cell) : cell;
        replaced = replaced || CountQuestionMarks(text) > CountQuestionMarks(cell);
        cut = cut || text.size() > ShortStr::kMaxLength;
        *recordFields[static_cast<std::size_t>(field)] = ShortStr(text);
    }
    if (record.Name.empty()) {
        result.skipped.push_back({row.line, "kein Name"});
        return;
    }
    if (record.Name.isPlaceholder()) {
        result.skipped.push_back({row.line, "der Name „x“ steht in der Sammlungsdatei für einen leeren Platz"});
        return;
    }
    if (cut) result.changed.push_back({row.line, "Text nach 255 Zeichen abgeschnitten"});
    if (replaced) result.changed.push_back({row.line, "Zeichen ohne Windows-1252-Entsprechung als „?“ übernommen"});
    if (cellsBeyondFields) {
        result.changed.push_back(
            {row.line, "Spalten hinter den " + std::to_string(recordFields.size()) + " Feldern nicht übernommen"});
    }
    result.records.push_back(record);
}

// Lines of notes under a heading, at most kNamedNotes named, then how many more.
void AppendNotes(std::string& out, const char* heading, const std::vector<CsvNote>& notes) {
    if (notes.empty()) return;
    out += "\n\n";
    out += heading;
    const std::size_t named = std::min(notes.size(), kNamedNotes);
    for (std::size_t i = 0; i < named; ++i) out += "\nZeile " + std::to_string(notes[i].line) + ": " + notes[i].text;
    const std::size_t more = notes.size() - named;
    if (more == 1) out += "\n… und eine weitere Zeile";
    if (more > 1) out += "\n… und " + std::to_string(more) + " weitere Zeilen";
}

[[noreturn]] void RefuseImport(const std::string& path, const std::string& reason) {
    throw FileError("Die Datei \"" + path + "\" kann nicht importiert werden: " + reason + ".", path, reason);
}

}  // namespace

template <typename Record>
ExportLines CsvLines(const TDatBas& store) {
    ExportLines out;
    out.append(kByteOrderMark);
    const auto& titles = RecordKind<Record>::exportTitles;
    for (std::size_t i = 0; i < titles.size(); ++i) out.append(i == 0 ? "" : ";").append(titles[i]);
    out.endLine();
    AppendCsvRecords(out, store.records<Record>().all());
    return out;
}

template <typename Record>
CsvImport<Record> ReadCsvRecords(std::string_view bytes, const CsvProgress& progress) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.empty()) throw CsvError("Sie ist leer");
    if (bytes.find('\0') != std::string_view::npos) throw CsvError("Sie ist keine Textdatei");
    const bool utf8 = IsValidUtf8(bytes);
    // Splitting is the first half of the work, taking the rows the second.
    const std::size_t total = 2 * bytes.size();
    CsvImport<Record> result;
    std::optional<std::vector<CsvRow>> split = RowSplitter(bytes, DetectSeparator(bytes)).rows([&](std::size_t pos) {
        return !progress || progress(pos, total);
    });
    if (!split) {
        result.cancelled = true;
        return result;
    }
    std::vector<CsvRow>& rows = *split;

    auto fields = rows.empty() ? std::nullopt : FieldsByTitle<Record>(rows.front());
    const std::size_t firstData = fields ? 1 : 0;
    if (!fields) fields = FieldsInRecordOrder<Record>(rows);

    result.records.reserve(rows.size() - firstData);
    for (std::size_t r = firstData; r < rows.size(); ++r) {
        if (!AllEmpty(rows[r])) TakeRow(rows[r], *fields, utf8, result);
        if (progress && r % kRowsBetweenProgress == 0 &&
            !progress(bytes.size() + bytes.size() * r / rows.size(), total)) {
            CsvImport<Record> stopped;
            stopped.cancelled = true;
            return stopped;
        }
    }
    return result;
}

template <typename Record>
std::string CsvImport<Record>::report() const {
    using Kind = RecordKind<Record>;
    std::string out;
    if (records.size() == 1) {
        out = "1 " + std::string(Kind::one) + " wurde übernommen.";
    } else {
        out = std::to_string(records.size()) + " " + std::string(Kind::many) + " wurden übernommen.";
    }
    AppendNotes(out, "Übersprungen:", skipped);
    AppendNotes(out, "Geändert übernommen:", changed);
    return out;
}

template <typename Record>
CsvImport<Record> ReadCsvFile(const std::string& path, const CsvProgress& progress) {
    try {
        // The bytes, then per line at most a row of cells and a record: refused before
        // they are taken, as memory past a container's limit kills instead of failing.
        if (!FitsInMemory(ReadableFile(path).size())) throw std::bad_alloc();
        const std::string bytes = ReadWholeFile(path);
        const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        const std::size_t perLine =
            sizeof(Record) + sizeof(CsvRow) + RecordColumns<Record>().size() * sizeof(std::string);
        const std::size_t usable = UsableMemory();
        if (lines > usable / perLine || bytes.size() > usable - lines * perLine) throw std::bad_alloc();
        return ReadCsvRecords<Record>(bytes, progress);
    } catch (const CsvError& e) {
        RefuseImport(path, e.what());
    } catch (const std::bad_alloc&) {
        RefuseImport(path, "Sie ist zu groß für den freien Arbeitsspeicher");
    }
}

template ExportLines CsvLines<TFilm>(const TDatBas&);
template ExportLines CsvLines<TSpiel>(const TDatBas&);
template struct CsvImport<TFilm>;
template struct CsvImport<TSpiel>;
template CsvImport<TFilm> ReadCsvRecords<TFilm>(std::string_view, const CsvProgress&);
template CsvImport<TSpiel> ReadCsvRecords<TSpiel>(std::string_view, const CsvProgress&);
template CsvImport<TFilm> ReadCsvFile<TFilm>(const std::string&, const CsvProgress&);
template CsvImport<TSpiel> ReadCsvFile<TSpiel>(const std::string&, const CsvProgress&);
