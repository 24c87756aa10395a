#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/cell_table.h"
#include "import/import_error.h"
#include "import/text_reader.h"

// The kinds of file the import reads.
enum class SourceKind { Text, Workbook, Tellico };

// How to read the file: the text's separator and character set, the workbook's sheet.
struct SourceChoice {
    TextChoice text;
    std::size_t sheet = 0;
};

// A file read for the import window.
struct ImportSource {
    SourceKind kind = SourceKind::Text;
    CellTable table;
    std::vector<std::string> sheets;  // a workbook's sheet names
    // For text: the separator and character set used, and the lines of a UTF-8 text
    // that were read as Windows-1252 (the first few, and how many).
    char separator = ';';
    Charset charset = Charset::Utf8;
    std::vector<std::size_t> windows1252Lines;
    std::size_t windows1252LineCount = 0;
    bool oddLastByte = false;   // a UTF-16 text whose last byte was half a character
    std::optional<bool> games;  // what a catalogue says it holds
    bool namedColumns = false;  // the first row names the columns, whatever it holds (a catalogue's fields)
    RowLoanDates loanDates;     // a catalogue's loans: their dates, by the row of the entry lent
};

// Reads the file at path. Nothing when progress said stop. Throws FileError naming
// the file and the reason, in German, when it cannot be read or imported.
std::optional<ImportSource> ReadImportSource(const std::string& path, const SourceChoice& choice,
                                             const ImportProgress& progress = {});
