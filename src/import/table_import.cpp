#include "import/table_import.h"

#include <algorithm>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "data/cp1252.h"
#include "data/memory_limit.h"
#include "data/record_kind.h"
#include "data/records.h"
#include "data/search_match.h"
#include "data/text_fitting.h"
#include "export/csv.h"
#include "import/import_memory.h"

namespace {

constexpr std::size_t kRowsBetweenProgress = 4096;
// Content is judged by the first rows below the titles.
constexpr std::size_t kRowsJudged = 1000;
constexpr std::size_t kNamedLinesPerKind = 5;
// The largest number that is a count of CDs rather than a year or a price.
constexpr long kLargestCount = 99;

// A title as titles are compared: Windows-1252, lower case, without blanks at either end.
std::string Key(std::string_view utf8Text) { return TitleKey(Utf8ToCp1252(utf8Text)); }

// A column title as titles of columns are compared: as Key, and without blanks inside
// either ("Ausgeliehen an", "ausgeliehenan").
std::string ColumnTitleKey(std::string_view utf8Title) {
    std::string key = Key(utf8Title);
    std::erase_if(key, [](char c) { return c == ' ' || c == '\t'; });
    return key;
}

// A column title names a field, or says the column goes nowhere (running numbers).
std::optional<ImportField> FieldOfTitle(std::string_view utf8Title) {
    static const std::vector<std::pair<std::string, ImportField>> titles = [] {
        const std::pair<const char*, ImportField> names[] = {
            {"Nummer", ImportField::Skip},
            {"Nr", ImportField::Skip},
            {"Nr.", ImportField::Skip},
            {"No", ImportField::Skip},
            {"No.", ImportField::Skip},
            {"#", ImportField::Skip},
            {"Titel", ImportField::Name},
            {"Name", ImportField::Name},
            {"Film", ImportField::Name},
            {"Spiel", ImportField::Name},
            {"Title", ImportField::Name},
            {"Filmname", ImportField::Name},
            {"Spielname", ImportField::Name},
            {"Titel/Name", ImportField::Name},
            {"Anzahl", ImportField::CDAnzahl},
            {"CDs", ImportField::CDAnzahl},
            {"CD-Anzahl", ImportField::CDAnzahl},
            {"Discs", ImportField::CDAnzahl},
            {"Disks", ImportField::CDAnzahl},
            {"Number", ImportField::CDAnzahl},
            {"Format", ImportField::CDFormat},
            {"CD-Format", ImportField::CDFormat},
            {"Medium", ImportField::CDFormat},
            {"Datenträger", ImportField::CDFormat},
            {"Media", ImportField::CDFormat},
            {"Kategorie", ImportField::Genre},
            {"Category", ImportField::Genre},
            {"Genre", ImportField::Genre},
            {"Genres", ImportField::Genre},
            {"Notiz", ImportField::Kommentar},
            {"Notizen", ImportField::Kommentar},
            {"Bemerkung", ImportField::Kommentar},
            {"Bemerkungen", ImportField::Kommentar},
            {"Kommentar", ImportField::Kommentar},
            {"Comment", ImportField::Kommentar},
            {"Comments", ImportField::Kommentar},
            {"Note", ImportField::Kommentar},
            {"Notes", ImportField::Kommentar},
            {"Remarks", ImportField::Kommentar},
            {"Beschreibung", ImportField::Kommentar},
            {"Ausgeliehen an", ImportField::Lending},
            {"Ausgeliehen", ImportField::Lending},
            {"Verliehen an", ImportField::Lending},
            {"Verliehen", ImportField::Lending},
            {"Entliehen", ImportField::Lending},
            {"Entliehen von", ImportField::Lending},
            {"Verleih", ImportField::Lending},
            {"Borrower", ImportField::Lending},
            {"Loaned to", ImportField::Lending},
            {"Lent to", ImportField::Lending},
        };
        std::vector<std::pair<std::string, ImportField>> keyed;
        for (const auto& [name, field] : names) keyed.emplace_back(ColumnTitleKey(name), field);
        return keyed;
    }();
    const std::string key = ColumnTitleKey(utf8Title);
    for (const auto& [name, field] : titles) {
        if (key == name) return field;
    }
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text) { return TrimmedOf(text, " \t"); }

// Which list a column title speaks for: true for games, false for films.
std::optional<bool> ListOfTitle(std::string_view utf8Title) {
    static const std::vector<std::pair<std::string, bool>> titles = [] {
        const std::pair<const char*, bool> names[] = {
            {"Platform", true}, {"Plattform", true}, {"System", true},    {"Konsole", true},   {"Spiel", true},
            {"Game", true},     {"Regie", false},    {"Director", false}, {"Laufzeit", false}, {"FSK", false},
        };
        std::vector<std::pair<std::string, bool>> keyed;
        for (const auto& [name, games] : names) keyed.emplace_back(Key(name), games);
        return keyed;
    }();
    const std::string key = Key(utf8Title);
    for (const auto& [name, games] : titles) {
        if (key == name) return games;
    }
    return std::nullopt;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A Medium or Format column with DVDs, videos or Blu-rays among its first cells.
bool HoldsFilmMedia(const CellTable& table, std::size_t column) {
    const std::string title = Key(table.cell(0, column));
    if (title != Key("Medium") && title != Key("Format")) return false;
    for (std::size_t row = 1; row < std::min(table.rows(), kRowsJudged + 1); ++row) {
        const std::string cell = Key(table.cell(row, column));
        for (const char* medium : {"dvd", "vhs", "blu-ray", "bluray", "blu ray"}) {
            if (Contains(cell, medium)) return true;
        }
    }
    return false;
}

std::optional<long> WholeNumber(std::string_view text) {
    text = Trimmed(text);
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stol(std::string(text));
}

bool IsNumber(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    bool digits = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c != ',' && c != '.') {
            return false;
        }
    }
    return digits;
}

// What the cells of a column below the titles look like.
struct ColumnLook {
    std::size_t filled = 0;
    std::size_t numbers = 0;
    bool smallWholeNumbers = true;  // every filled cell a count of CDs
    bool running = true;            // 1, 2, 3, … row by row
    std::size_t length = 0;         // of all filled cells together

    bool text() const { return filled > 0 && numbers < filled; }
};

ColumnLook LookAt(const CellTable& table, std::size_t column, std::size_t firstRow) {
    ColumnLook look;
    const std::size_t end = std::min(table.rows(), firstRow + kRowsJudged);
    for (std::size_t row = firstRow; row < end; ++row) {
        const std::string_view cell = Trimmed(table.cell(row, column));
        const auto number = WholeNumber(cell);
        look.running = look.running && number == static_cast<long>(row - firstRow + 1);
        if (cell.empty()) continue;
        ++look.filled;
        look.length += cell.size();
        look.numbers += IsNumber(cell);
        look.smallWholeNumbers = look.smallWholeNumbers && number && *number <= kLargestCount;
    }
    look.running = look.running && end - firstRow > 1;
    return look;
}

bool Offers(const std::vector<ImportField>& offered, ImportField field) {
    return std::find(offered.begin(), offered.end(), field) != offered.end() ||
           std::find(std::begin(kFieldsBesideRecords), std::end(kFieldsBesideRecords), field) !=
               std::end(kFieldsBesideRecords);
}

// Fills the columns no title decided by what their cells hold; firstRow is 1 below a title row.
void MatchByContent(const CellTable& table, std::size_t firstRow, const std::vector<ImportField>& offered,
                    std::vector<ImportField>& fields, std::vector<bool>& decided) {
    const auto isFree = [&](ImportField field) {
        return Offers(offered, field) && std::find(fields.begin(), fields.end(), field) == fields.end();
    };
    std::vector<ColumnLook> looks;
    for (std::size_t c = 0; c < fields.size(); ++c) looks.push_back(LookAt(table, c, firstRow));
    const auto give = [&](ImportField field, auto&& fits) {
        if (!isFree(field)) return;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (!decided[c] && fits(c)) {
                fields[c] = field;
                decided[c] = true;
                return;
            }
        }
    };
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (!decided[c] && looks[c].running) decided[c] = true;
    }
    give(ImportField::CDAnzahl, [&](std::size_t c) { return looks[c].filled > 0 && looks[c].smallWholeNumbers; });
    give(ImportField::Name, [&](std::size_t c) { return looks[c].text(); });
    // Under a title a column is better kept as "title: value" in the comment.
    if (firstRow > 0) return;
    // The widest text column: the comment.
    std::optional<std::size_t> widest;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (!decided[c] && looks[c].text() && (!widest || looks[c].length > looks[*widest].length)) widest = c;
    }
    if (widest) give(ImportField::Kommentar, [&](std::size_t c) { return c == *widest; });
}

bool IsBlank(std::string_view cp1252Text) { return Trimmed(cp1252Text).empty(); }
bool IsNoTitle(std::string_view cp1252Title) { return IsBlank(cp1252Title); }

// Takes the rows of an import one by one into its result: as new records, as values
// for the empty fields of entries of the list, or as skipped.
template <typename Record>
class RowIntake {
public:
    RowIntake(const ImportChoice& choice, const KnownTitles& known, std::span<const Record> listed,
              ImportResult<Record>& result)
        : known_(known), listed_(listed), fill_(choice.duplicates == DuplicateRows::Fill), result_(result) {
        if (choice.duplicates != DuplicateRows::Take) duplicates_.emplace(known);
    }

    // The record the row went to: itself, or the entry of the list it filled in;
    // nothing when it was skipped. cuts: the notes of kind Cut and CommentCut it earned.
    const Record* take(Record record, std::size_t line, const std::vector<ImportNoteKind>& cuts,
                       std::string_view leftOut) {
        if (IsNoTitle(record.Name.view())) {
            result_.skipped.push_back({line, ImportNoteKind::NoName});
            return nullptr;
        }
        if (record.Name.isPlaceholder()) {
            result_.skipped.push_back({line, ImportNoteKind::Placeholder});
            return nullptr;
        }
        const Record* entry = nullptr;
        if (const auto duplicate = duplicates_ ? duplicates_->check(record.Name.view()) : std::nullopt) {
            entry = *duplicate == ImportNoteKind::Duplicate && fill_ ? fillListed(record) : nullptr;
            if (!entry) {
                result_.skipped.push_back({line, *duplicate});
                return nullptr;
            }
        } else {
            entry = &result_.records.emplace_back(std::move(record));
        }
        for (const ImportNoteKind cut : cuts) result_.changed.push_back({line, cut});
        if (!leftOut.empty()) {
            result_.changed.push_back({line, ImportNoteKind::LeftOut});
            NoteLeftOut(result_.leftOut, leftOut);
        }
        return entry;
    }

private:
    // Gives the row's values to the empty fields of the list's entry with its title (as
    // earlier rows of the file have filled it): the entry as filled, nothing when the row
    // filled none of its fields.
    const Record* fillListed(const Record& row) {
        const int position = known_.positionOf(row.Name.view()).value_or(0);
        if (position < 1 || static_cast<std::size_t>(position) > listed_.size()) return nullptr;
        const auto [at, first] = filledAt_.try_emplace(position, result_.filled.size());
        if (first) result_.filled.push_back({position, listed_[position - 1], listed_[position - 1]});
        Record& entry = result_.filled[at->second].after;
        bool filled = false;
        const auto from = Fields(row);
        const auto to = Fields(entry);
        for (std::size_t i = 0; i < to.size(); ++i) {
            if (!IsBlank(to[i]->view()) || IsBlank(from[i]->view())) continue;
            *to[i] = *from[i];
            filled = true;
        }
        if (!filled) {
            if (first) {
                result_.filled.pop_back();
                filledAt_.erase(at);
            }
            return nullptr;
        }
        return &entry;
    }

    const KnownTitles& known_;
    std::span<const Record> listed_;
    bool fill_;
    ImportResult<Record>& result_;
    std::optional<DuplicateTitles> duplicates_;      // nothing when duplicates are taken too
    std::unordered_map<int, std::size_t> filledAt_;  // position in the list → index in filled
};

// The cell as a field stores it: Windows-1252 as typed text is, line breaks as blanks.
std::string FieldText(std::string_view utf8Cell, std::string& leftOut) {
    return LineBreaksToBlanks(FitUtf8ToCp1252(UnguardedCsvCell(utf8Cell), leftOut));
}

// Where the columns of a table go, worked out once for all its rows.
class ColumnPlan {
public:
    struct AppendedColumn {
        std::size_t column;
        std::string title;  // as stored; empty without a title row
    };

    ColumnPlan(const CellTable& table, const ImportChoice& choice, const std::vector<ImportField>& offered) {
        for (std::size_t c = 0; c < choice.fields.size(); ++c) {
            const ImportField field = choice.fields[c];
            const auto slot = std::find(offered.begin(), offered.end(), field);
            slots_.push_back(slot == offered.end() ? kNoSlot : static_cast<std::size_t>(slot - offered.begin()));
            if (field == ImportField::AppendToComment) {
                const std::string title = choice.titleRow ? StoredCellText(table.cell(0, c)) : std::string();
                appended.push_back({c, std::string(Trimmed(title))});
            }
            if (field == ImportField::Lending && !lending_) lending_ = c;
        }
    }

    // Puts the row's cells into the record fields of their columns; true when one of
    // them was longer than a field holds.
    template <typename Record>
    bool fill(Record& record, const CellTable& table, std::size_t row, std::string& leftOut) const {
        const auto fields = Fields(record);
        bool cut = false;
        for (std::size_t c = 0; c < slots_.size() && c < table.cells(row); ++c) {
            if (slots_[c] == kNoSlot) continue;
            const std::string text = FieldText(table.cell(row, c), leftOut);
            cut = cut || text.size() > ShortStr::kMaxLength;
            *fields[slots_[c]] = ShortStr(text);
        }
        return cut;
    }

    // The comment, then "title: value" of each column appended to it, joined by "; ":
    // an empty value adds nothing, a column without a title its value alone. Not cut.
    std::string comment(std::string text, const CellTable& table, std::size_t row, std::string& leftOut) const {
        for (const AppendedColumn& appendedColumn : appended) {
            const std::string value(Trimmed(FieldText(table.cell(row, appendedColumn.column), leftOut)));
            if (value.empty()) continue;
            if (!text.empty()) text += "; ";
            if (!appendedColumn.title.empty()) text += appendedColumn.title + ": ";
            text += value;
        }
        return text;
    }

    // The borrower the row names, as a lending line starts with it; empty for none.
    std::string borrower(const CellTable& table, std::size_t row, std::string& leftOut) const {
        if (!lending_) return {};
        return ShortStr(std::string(Trimmed(FieldText(table.cell(row, *lending_), leftOut)))).str();
    }

    std::vector<AppendedColumn> appended;

private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slots_;  // the record field of each column; kNoSlot for none
    std::optional<std::size_t> lending_;
};

// Weighs what an import holds while its rows are formed, as the collection file's
// reader does: each record three times (in the result, and in the list, which may
// double its room to take them), its texts too long to lie inside their fields three
// times (in the result, in the change the undo step keeps, in the list), a lending line
// likewise. The rows still to come count at their least; it refuses before the memory
// the process may use is exceeded.
class ImportWeight {
public:
    ImportWeight(std::size_t rows, std::size_t recordBytes)
        : rowsLeft_(rows), perRow_(3 * recordBytes), usable_(UsableMemory()) {
        if (rows > usable_ / perRow_) throw ImportError(kTooLargeForMemory);
    }

    template <typename RecordFields>
    void add(const RecordFields& fields) {
        held_ += perRow_;
        for (const ShortStr* field : fields) held_ += kTextCopies * HeapBytesOf(field->view());
        if (rowsLeft_ > 0) --rowsLeft_;
        check();
    }

    void addLine(std::string_view line) {
        held_ += kTextCopies * (sizeof(std::string) + HeapBytesOf(line));
        check();
    }

private:
    static constexpr std::size_t kTextCopies = 3;

    void check() const {
        if (held_ + rowsLeft_ * perRow_ > usable_) throw ImportError(kTooLargeForMemory);
    }

    std::size_t rowsLeft_;
    std::size_t perRow_;
    std::size_t usable_;
    std::size_t held_ = 0;
};

const char* NoteText(ImportNoteKind kind) {
    switch (kind) {
        case ImportNoteKind::Duplicate:
            return "schon in der Liste";
        case ImportNoteKind::Repeated:
            return "schon weiter oben in der Datei";
        case ImportNoteKind::NoName:
            return "ohne Namen";
        case ImportNoteKind::Placeholder:
            return "mit dem Namen „x“, der in der Sammlungsdatei für einen leeren Platz steht";
        case ImportNoteKind::Cut:
            return "nach 255 Zeichen abgeschnitten";
        case ImportNoteKind::CommentCut:
            return "Kommentar mit angehängten Spalten nach 255 Zeichen abgeschnitten";
        case ImportNoteKind::LeftOut:
            return "Zeichen ohne Windows-1252-Entsprechung ausgelassen";
    }
    return "";
}

std::string RowCount(std::size_t rows) { return rows == 1 ? "1 Zeile" : std::to_string(rows) + " Zeilen"; }

// A heading with the number of rows, then per kind how many and the first lines; the
// characters left out are named after their kind.
void AppendNotes(std::string& out, const char* heading, const std::vector<ImportNote>& notes,
                 std::string_view leftOut = {}) {
    if (notes.empty()) return;
    std::set<std::size_t> lines;
    for (const ImportNote& note : notes) lines.insert(note.line);
    out += "\n\n";
    out += heading;
    out += ": " + RowCount(lines.size());
    for (const ImportNoteKind kind :
         {ImportNoteKind::Duplicate, ImportNoteKind::Repeated, ImportNoteKind::NoName, ImportNoteKind::Placeholder,
          ImportNoteKind::Cut, ImportNoteKind::CommentCut, ImportNoteKind::LeftOut}) {
        std::vector<std::size_t> ofKind;
        for (const ImportNote& note : notes) {
            if (note.kind == kind) ofKind.push_back(note.line);
        }
        if (ofKind.empty()) continue;
        out += '\n';
        out += NoteText(kind);
        if (kind == ImportNoteKind::LeftOut) out += " („" + std::string(leftOut) + "“)";
        out += ": " + std::to_string(ofKind.size()) + (ofKind.size() == 1 ? " – Zeile " : " – Zeilen ");
        for (std::size_t i = 0; i < std::min(ofKind.size(), kNamedLinesPerKind); ++i) {
            if (i > 0) out += ", ";
            out += std::to_string(ofKind[i]);
        }
        if (ofKind.size() > kNamedLinesPerKind) out += " …";
    }
}

}  // namespace

bool ProposesGames(const CellTable& table, bool titleRow, std::string_view utf8FileName) {
    int games = 0;
    int films = 0;
    for (std::size_t c = 0; titleRow && table.rows() > 0 && c < table.cells(0); ++c) {
        const std::optional<bool> list = ListOfTitle(table.cell(0, c));
        games += list.value_or(false);
        films += (list.has_value() && !*list) || HoldsFilmMedia(table, c);
    }
    const std::string name = Key(utf8FileName);
    games += Contains(name, "spiele") || Contains(name, "games");
    return games > films;
}

template <typename Record>
std::vector<ImportField> RecordImportFields() {
    if constexpr (std::is_same_v<Record, TFilm>) {
        return {ImportField::Name, ImportField::CDAnzahl, ImportField::CDFormat, ImportField::Genre,
                ImportField::Kommentar};
    } else {
        return {ImportField::Name, ImportField::CDAnzahl, ImportField::Genre, ImportField::Kommentar};
    }
}

bool HasTitleRow(const CellTable& table) {
    if (table.rows() == 0) return false;
    bool named = false;
    for (std::size_t c = 0; c < table.cells(0); ++c) {
        if (IsNumber(table.cell(0, c))) return false;
        named = named || FieldOfTitle(table.cell(0, c)).has_value();
    }
    if (named) return true;
    for (std::size_t c = 0; c < table.cells(0); ++c) {
        const ColumnLook below = LookAt(table, c, 1);
        if (!Trimmed(table.cell(0, c)).empty() && below.filled > 0 && below.numbers == below.filled) return true;
    }
    return false;
}

std::vector<ImportField> MatchColumns(const CellTable& table, bool titleRow, const std::vector<ImportField>& offered) {
    std::vector<ImportField> fields(table.columns(), ImportField::Skip);
    std::vector<bool> decided(fields.size(), false);
    if (titleRow) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const auto field = FieldOfTitle(table.cell(0, c));
            if (!field) continue;
            decided[c] = true;
            const bool free =
                Offers(offered, *field) && std::find(fields.begin(), fields.end(), *field) == fields.end();
            // A field the list lacks, or a second column for one: kept in the comment.
            fields[c] = free || *field == ImportField::Skip ? *field : ImportField::AppendToComment;
        }
    } else if (fields.size() == offered.size() + 1 && LookAt(table, 0, 0).running) {
        // Our own export without its title line: running numbers, then the fields.
        std::copy(offered.begin(), offered.end(), fields.begin() + 1);
        return fields;
    } else if (fields.size() == offered.size()) {
        return offered;
    }
    MatchByContent(table, titleRow ? 1 : 0, offered, fields, decided);
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (!decided[c]) fields[c] = ImportField::AppendToComment;
    }
    return fields;
}

template <typename Record>
KnownTitles KnownTitles::Of(const TDatBas& store) {
    KnownTitles known;
    int position = 0;
    for (const Record& record : store.records<Record>().all()) known.add(record.Name.view(), ++position);
    return known;
}

bool KnownTitles::contains(std::string_view cp1252Title) const { return keys_.count(TitleKey(cp1252Title)) > 0; }

std::optional<int> KnownTitles::positionOf(std::string_view cp1252Title) const {
    const auto found = keys_.find(TitleKey(cp1252Title));
    if (found == keys_.end()) return std::nullopt;
    return found->second;
}

bool KnownTitles::add(std::string_view cp1252Title, int position) {
    return keys_.try_emplace(TitleKey(cp1252Title), position).second;
}

std::optional<ImportNoteKind> DuplicateTitles::check(std::string_view cp1252Title) {
    if (IsNoTitle(cp1252Title) || IsPlaceholderText(cp1252Title)) return std::nullopt;
    if (list_.contains(cp1252Title)) return ImportNoteKind::Duplicate;
    if (!file_.add(cp1252Title)) return ImportNoteKind::Repeated;
    return std::nullopt;
}

std::string StoredCellText(std::string_view utf8Cell) {
    std::string leftOut;
    return ShortStr(FieldText(utf8Cell, leftOut)).str();
}

std::string ImportedTitle(const CellTable& table, std::size_t row, const ImportChoice& choice) {
    const auto name = std::find(choice.fields.begin(), choice.fields.end(), ImportField::Name);
    if (name == choice.fields.end()) return {};
    return StoredCellText(table.cell(row, static_cast<std::size_t>(name - choice.fields.begin())));
}

template <typename Record>
ImportResult<Record> ImportRows(const CellTable& table, const ImportChoice& choice, const KnownTitles& known,
                                const ImportProgress& progress, std::span<const Record> listed,
                                const RowLoanDates& loanDates) {
    const std::size_t first = choice.titleRow && table.rows() > 0 ? 1 : 0;
    const std::size_t rows = table.rows() - first;
    ImportWeight weight(rows, sizeof(Record));
    const ColumnPlan plan(table, choice, RecordImportFields<Record>());
    ImportResult<Record> result;
    result.records.reserve(rows);
    RowIntake<Record> intake(choice, known, listed, result);
    for (std::size_t row = first; row < table.rows(); ++row) {
        Record record;
        std::vector<ImportNoteKind> cuts;
        std::string leftOut;
        const bool cut = plan.fill(record, table, row, leftOut);
        if (cut) cuts.push_back(ImportNoteKind::Cut);
        if (!plan.appended.empty()) {
            std::string comment = plan.comment(record.Kommentar.str(), table, row, leftOut);
            if (comment.size() > ShortStr::kMaxLength) cuts.push_back(ImportNoteKind::CommentCut);
            record.Kommentar = ShortStr(comment);
        }
        weight.add(Fields(std::as_const(record)));
        const std::string borrower = plan.borrower(table, row, leftOut);
        const Record* entry = intake.take(std::move(record), table.line(row), cuts, leftOut);
        if (entry && !borrower.empty()) {
            const auto dates = loanDates.find(row);
            Loan loan{borrower + " - " + EntryText(*entry), {}, {}, {}};
            if (dates != loanDates.end()) {
                loan.lentOn = DayFromIso(dates->second.lent);
                loan.dueBy = DayFromIso(dates->second.due);
            }
            result.loans.push_back(std::move(loan));
            weight.addLine(result.loans.back().line);
        }
        if ((row - first) % kRowsBetweenProgress == 0) ReportProgress(progress, row - first, rows);
    }
    return result;
}

template <typename Record>
std::string ImportResult<Record>::report() const {
    using Kind = RecordKind<Record>;
    std::string out = records.size() == 1
                          ? "1 " + std::string(Kind::one) + " wurde übernommen."
                          : std::to_string(records.size()) + " " + std::string(Kind::many) + " wurden übernommen.";
    if (filled.size() == 1) {
        out += "\n1 ";
        out += Kind::one;
        out += " der Liste wurde ergänzt.";
    } else if (!filled.empty()) {
        out += '\n' + std::to_string(filled.size());
        out += ' ';
        out += Kind::many;
        out += " der Liste wurden ergänzt.";
    }
    if (loans.size() == 1) {
        out += "\n1 Verleih-Eintrag wurde angelegt.";
    } else if (!loans.empty()) {
        out += '\n' + std::to_string(loans.size());
        out += " Verleih-Einträge wurden angelegt.";
    }
    AppendNotes(out, "Übersprungen", skipped);
    AppendNotes(out, "Geändert übernommen", changed, leftOut);
    return out;
}

template std::vector<ImportField> RecordImportFields<TFilm>();
template std::vector<ImportField> RecordImportFields<TSpiel>();
template KnownTitles KnownTitles::Of<TFilm>(const TDatBas&);
template KnownTitles KnownTitles::Of<TSpiel>(const TDatBas&);
template struct ImportResult<TFilm>;
template struct ImportResult<TSpiel>;
template ImportResult<TFilm> ImportRows<TFilm>(const CellTable&, const ImportChoice&, const KnownTitles&,
                                               const ImportProgress&, std::span<const TFilm>, const RowLoanDates&);
template ImportResult<TSpiel> ImportRows<TSpiel>(const CellTable&, const ImportChoice&, const KnownTitles&,
                                                 const ImportProgress&, std::span<const TSpiel>, const RowLoanDates&);
