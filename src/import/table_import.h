#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/collection_change.h"
#include "data/datbas.h"
#include "data/loans.h"
#include "import/cell_table.h"
#include "import/import_error.h"

// Which record field a column of an imported table goes to. AppendToComment: the
// column's title and value are added to the comment ("Jahr: 1982"), from any number of
// columns; Lending: the column names the borrower, and the row's entry gets a line in
// the lending list.
enum class ImportField { Skip, Name, CDAnzahl, CDFormat, Genre, Kommentar, AppendToComment, Lending };

// The fields a record of the kind offers, in record order; games have no CD format.
template <typename Record>
std::vector<ImportField> RecordImportFields();

// What else a column can go to, whatever the list: the comment, the lending list.
inline constexpr ImportField kFieldsBesideRecords[] = {ImportField::AppendToComment, ImportField::Lending};

// Whether the rows are games rather than films: the column titles (Platform, Konsole,
// Spiel … for games; Regie, FSK, Laufzeit, a Medium or Format column of DVDs or
// videos … for films) and the file's name ("spiele", "games") each tell, and the
// side told more often wins; films when nothing tells.
bool ProposesGames(const CellTable& table, bool titleRow, std::string_view utf8FileName);

// Whether the first row holds column titles: none of its cells is a number, and one
// of them names a field or stands over a column of numbers only.
bool HasTitleRow(const CellTable& table);

// The field of each column. Titles are matched first, by a table of German and English
// names (case and blanks aside); columns left over are matched by content: running
// numbers go nowhere, small whole numbers are the CD count, the first text column is
// the title, the widest text column the comment. A field is given to one column at
// most, and only one the record kind has; every other column is appended to the
// comment, so that nothing of the file is lost unless the person says so.
std::vector<ImportField> MatchColumns(const CellTable& table, bool titleRow, const std::vector<ImportField>& offered);

// The titles of a list, to tell which imported rows it already holds: equal apart from
// case and blanks at either end.
class KnownTitles {
public:
    template <typename Record>
    static KnownTitles Of(const TDatBas& store);
    bool contains(std::string_view cp1252Title) const;
    // The 1-based position of the first entry of the list with the title; 0 for a title
    // added otherwise, nothing for one not there.
    std::optional<int> positionOf(std::string_view cp1252Title) const;
    // False when the title was there already.
    bool add(std::string_view cp1252Title, int position = 0);

private:
    std::unordered_map<std::string, int> keys_;
};

// What happens to a row whose title the list already holds or an earlier row brought.
// Fill: the entry in the list gets the row's values in its empty fields; a row that
// repeats an earlier row of the file is skipped.
enum class DuplicateRows { Skip, Fill, Take };

// What the person chose in the import window.
struct ImportChoice {
    bool titleRow = false;
    std::vector<ImportField> fields;  // per column; Skip beyond its end
    DuplicateRows duplicates = DuplicateRows::Skip;
};

// A cell as its field will store it: Windows-1252 by the rule of typed text (base
// letters for letters with marks, other characters it lacks left out), line breaks as
// blanks, at most 255 characters, without the guard of a CSV export.
std::string StoredCellText(std::string_view utf8Cell);

// A row's title as it will be stored, as StoredCellText stores it.
std::string ImportedTitle(const CellTable& table, std::size_t row, const ImportChoice& choice);

// Why a row was skipped or changed. Duplicate: its title is in the list already;
// Repeated: an earlier row of the file has it; CommentCut: the comment with the columns
// appended to it was longer than a field holds; LeftOut: it held characters
// Windows-1252 has nothing for.
enum class ImportNoteKind { Duplicate, Repeated, NoName, Placeholder, Cut, CommentCut, LeftOut };

// Tells, row by row, which titles of an import are duplicates: in the list already, or
// brought by an earlier row. A blank title and the placeholder are never duplicates.
class DuplicateTitles {
public:
    explicit DuplicateTitles(const KnownTitles& list) : list_(list) {}
    // Duplicate or Repeated; otherwise nothing, and later rows repeat this title.
    std::optional<ImportNoteKind> check(std::string_view cp1252Title);

private:
    const KnownTitles& list_;
    KnownTitles file_;
};

struct ImportNote {
    std::size_t line = 0;
    ImportNoteKind kind = ImportNoteKind::Cut;

    friend bool operator==(const ImportNote&, const ImportNote&) = default;
};

template <typename Record>
struct ImportResult {
    std::vector<Record> records;
    std::vector<RecordUpdate<Record>> filled;  // entries of the list, each once
    // In the order of the rows: each row taken or filling in an entry whose borrower
    // cell names someone. The line is in the form lending writes (the borrower, " - ",
    // the entry's list text); the days are those the file gives.
    std::vector<Loan> loans;
    std::vector<ImportNote> skipped;
    std::vector<ImportNote> changed;
    std::string leftOut;  // the characters left out of the rows taken: UTF-8, each once

    // The summary for the person: how many rows were taken, skipped and changed, for
    // each kind of note the first few lines, and which characters were left out.
    std::string report() const;
};

// Forms the records of the table's rows (after the title row). Rows whose title known
// holds or an earlier row brought are skipped, or fill in the empty fields of the entry
// of listed (the list known was made of) that has the title, when choice says so.
// loanDates: the dates of the loan of a row, by its index in table, where the file has them.
// Throws ImportError when the records would not fit into the memory the process may use.
template <typename Record>
ImportResult<Record> ImportRows(const CellTable& table, const ImportChoice& choice, const KnownTitles& known,
                                const ImportProgress& progress = {}, std::span<const Record> listed = {},
                                const RowLoanDates& loanDates = {});
