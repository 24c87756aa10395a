#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/datbas.h"
#include "export/exports.h"

// The film (films = true) or game list as a CSV table for spreadsheets: UTF-8 with a
// byte-order mark, cells separated by ";", a cell quoted when it holds ";" or a quotation
// mark (inner quotation marks doubled), every line ending in CR LF. First the column
// titles, then one line per record with its running number; a line break in a field
// becomes a blank, as in every export.
template <typename Record>
ExportLines CsvLines(const TDatBas& store);

// A line of an imported file and what happened to it, in German (UTF-8).
struct CsvNote {
    std::size_t line = 0;
    std::string text;

    friend bool operator==(const CsvNote&, const CsvNote&) = default;
};

// What an import took from a CSV file: the records in file order, the lines that
// were skipped and the lines taken with a change (a cut field, replaced characters).
template <typename Record>
struct CsvImport {
    std::vector<Record> records;
    std::vector<CsvNote> skipped;
    std::vector<CsvNote> changed;
    bool cancelled = false;  // stopped by its progress: nothing was taken

    // The summary for the user: how many records were taken, then the skipped and
    // the changed lines, at most 20 of each named.
    std::string report() const;
};

// Reports bytes done of total while a CSV text is read; false stops the reading.
using CsvProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Input that cannot be imported; what() is a German sentence.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads CSV text: separator ";", "," or tab (whichever the first line uses most),
// UTF-8 with or without byte-order mark or else Windows-1252, columns mapped by a
// title line where there is one. Throws CsvError for input that is no CSV text.
template <typename Record>
CsvImport<Record> ReadCsvRecords(std::string_view bytes, const CsvProgress& progress = {});

// Reads the CSV file at path. Throws FileError naming the file and the reason, also
// for a file that is no CSV text or does not fit into memory.
template <typename Record>
CsvImport<Record> ReadCsvFile(const std::string& path, const CsvProgress& progress = {});
