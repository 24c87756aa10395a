/*
 * Writes film or game lists, and rows of other tables, as semicolon-separated UTF-8 text. A list
 * field is put on one line, converted from Windows-1252, guarded against being read as a formula
 * and then quoted, in this order. Entries come from the source one at a time and go straight to
 * the output.
 */
#include "export/csv.h"

#include <span>

#include "data/cp1252.h"
#include "data/record_kind.h"

namespace {

// A leading minus counts too, so "-5" is guarded like a formula.
bool StartsAFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// A cell is quoted when it holds ";", a quotation mark or a line break; a quotation
// mark inside it is doubled.
void AppendCsvCell(ExportText& out, std::string_view utf8) {
    if (utf8.find_first_of(";\"\r\n") == std::string_view::npos) {
        out.append(utf8);
        return;
    }
    out.append("\"");
    // Each round copies up to and including the next quotation mark and then adds a second one;
    // the last round copies the rest. The text a"b thus becomes "a""b".
    for (std::size_t start = 0;;) {
        const std::size_t quote = utf8.find('"', start);
        out.append(utf8.substr(start, quote == std::string_view::npos ? quote : quote + 1 - start));
        if (quote == std::string_view::npos) break;
        out.append("\"");
        start = quote + 1;
    }
    out.append("\"");
}

}  // namespace

template <typename Record>
void WriteCsv(ExportText& out, const ExportSource& source) {
    out.append(kCsvByteOrderMark);
    const auto& titles = RecordKind<Record>::exportTitles;
    for (std::size_t i = 0; i < titles.size(); ++i) out.append(i == 0 ? "" : ";").append(titles[i]);
    out.endLine();
    std::string storage;
    source.forEachNumbered(RecordKind<Record>::list, [&](std::size_t number, std::span<const std::string_view> texts) {
        out.append(std::to_string(number));
        for (const std::string_view field : texts) {
            out.append(";");
            // The converted and guarded strings are temporaries that live until this statement
            // ends, so the views into them hold while the cell is appended. storage is reused for
            // the next field.
            AppendCsvCell(out, GuardedCsvCell(Cp1252ToUtf8(OnOneLine(field, storage))));
        }
        out.endLine();
    });
}

template <typename Record>
ExportLines CsvLines(const TDatBas& store) {
    ExportLines out;
    WriteCsv<Record>(out, StoreSource(store));
    return out;
}

void WriteCsvLine(ExportText& out, std::span<const std::string> utf8Cells) {
    for (std::size_t i = 0; i < utf8Cells.size(); ++i) {
        if (i > 0) out.append(";");
        AppendCsvCell(out, GuardedCsvCell(utf8Cells[i]));
    }
    out.endLine();
}

std::string GuardedCsvCell(std::string_view text) {
    // Looking past leading apostrophes keeps the guard reversible: =1 becomes '=1, and a text that
    // already reads '=1 becomes ''=1. An empty text, or 'abc, stays as it is.
    const std::size_t first = text.find_first_not_of('\'');
    if (first == std::string_view::npos || !StartsAFormula(text[first])) return std::string(text);
    std::string guarded(1, '\'');
    guarded.append(text);
    return guarded;
}

std::string_view UnguardedCsvCell(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\'');
    // An apostrophe is taken off only where a formula character follows the run of them, so 'abc
    // keeps its own. The result is a view into text and is valid no longer than text is.
    if (first == 0 || first == std::string_view::npos || !StartsAFormula(text[first])) return text;
    return text.substr(1);
}

// The templates are defined in this file, so other files can link to these two record types alone.
template void WriteCsv<TFilm>(ExportText&, const ExportSource&);
template void WriteCsv<TSpiel>(ExportText&, const ExportSource&);
template ExportLines CsvLines<TFilm>(const TDatBas&);
template ExportLines CsvLines<TSpiel>(const TDatBas&);
