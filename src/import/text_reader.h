#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_table.h"
#include "import/import_error.h"

// Tables kept as text: CSV, TSV and the "Unicode-Text" of spreadsheet programs.

enum class Charset { Automatic, Utf8, Windows1252, Utf16 };

// The separators a text table may use; automatic picks the one that splits the most
// lines into the same number of cells.
constexpr char kAutomaticSeparator = '\0';
constexpr std::string_view kSeparators = ";,\t|";

struct TextChoice {
    char separator = kAutomaticSeparator;
    Charset charset = Charset::Automatic;
};

struct TextTable {
    CellTable table;
    char separator = ';';             // the separator used
    Charset charset = Charset::Utf8;  // the character set used, never Automatic
    // Lines of a UTF-8 text that are no UTF-8 and so were read as Windows-1252: the
    // first few of them, and how many there were.
    std::vector<std::size_t> windows1252Lines;
    std::size_t windows1252LineCount = 0;
    // A UTF-16 text whose last byte is half a character: a reading error, left out.
    bool oddLastByte = false;
};

// Splits text into a table. A quoted cell may hold separators, doubled quotation marks
// and line breaks (each becomes a blank); a quotation mark that opens no proper quoted
// cell counts as text. Throws ImportError for bytes that are no text.
TextTable ReadTextTable(std::string_view bytes, TextChoice choice, const ImportProgress& progress = {});

// The same for a file, read piece by piece so that only the table holds its text.
// Throws FileError when the file cannot be read, ImportError for input that is no text
// or too large for the memory the process may use.
TextTable ReadTextFile(const std::string& path, TextChoice choice, const ImportProgress& progress = {});
