#pragma once

#include <string>
#include <vector>

#include "data/collection_file.h"
#include "data/datbas.h"
#include "data/large_block_allocator.h"

// The text of an export, in Windows-1252, built line by line: every line is followed
// by CR LF, the last included. The windows only choose the file and ask the questions.
class ExportLines {
public:
    void push_back(std::string_view line) {
        append(line);
        endLine();
    }
    // A line in parts: append its pieces, then end it.
    ExportLines& append(std::string_view part) {
        text_.append(part);
        return *this;
    }
    void endLine() {
        text_.append("\r\n");
        ++count_;
    }
    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    std::size_t size() const { return count_; }
    std::string_view text() const { return text_; }
    // The lines without their line ends.
    std::vector<std::string> lines() const;

private:
    // Exports of a large collection run to tens of megabytes: held in huge pages.
    std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> text_;
    std::size_t count_ = 0;
};

// Every field and line goes out on one line: a line break in it, which a file written
// by another program may hold, becomes a blank (OnOneLine), as a typed one does.
ExportLines TextReportLines(const TDatBas& store, const CollectionLines& lines);
ExportLines HtmlPageLines(const TDatBas& store, const CollectionLines& lines);
// The DIF table of the films (TFilm) or of the games (TSpiel).
template <typename Record>
ExportLines DifLines(const TDatBas& store);

// Writes an export whole or not at all. A failure throws FileError with the text
// "Datei <path> kann nicht erstellt werden" and the reason; an existing file stays.
void WriteExportFile(const std::string& path, std::string_view bytes);
inline void WriteExportFile(const std::string& path, const ExportLines& lines) { WriteExportFile(path, lines.text()); }
