#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/atomic_file.h"
#include "data/collection_lines.h"
#include "data/datbas.h"
#include "data/large_block_allocator.h"
#include "export/export_source.h"

// The text of an export, in Windows-1252, built line by line: every line is followed
// by CR LF, the last included. The windows only choose the file and ask the questions.
// Where the text goes is up to the kind: held whole (ExportLines) or written to its
// file as it goes (ExportFile).
class ExportText {
public:
    void push_back(std::string_view line) {
        append(line);
        endLine();
    }
    // A line in parts: append its pieces, then end it.
    ExportText& append(std::string_view part) {
        text_.append(part);
        return *this;
    }
    void endLine() {
        text_.append("\r\n");
        ++count_;
        if (passOn_ && text_.size() >= kPassOnBytes) passOnHeld();
    }
    std::size_t size() const { return count_; }

protected:
    // Text held in memory, passed on to passOn (where there is one) about a megabyte
    // at a time.
    using PassOn = std::function<void(std::string_view bytes)>;
    explicit ExportText(PassOn passOn = {}) : passOn_(std::move(passOn)) {}
    ~ExportText() = default;
    ExportText(ExportText&&) = default;
    ExportText& operator=(ExportText&&) = default;

    void passOnHeld() {
        passOn_(std::string_view(text_.data(), text_.size()));
        text_.clear();
    }

    static constexpr std::size_t kPassOnBytes = std::size_t{1} << 20;
    // Exports of a large collection held whole run to tens of megabytes: in huge pages.
    std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> text_;

private:
    PassOn passOn_;
    std::size_t count_ = 0;
};

// An export's whole text in memory, for the checks of its bytes.
class ExportLines : public ExportText {
public:
    std::string_view text() const { return text_; }
    // The lines without their line ends.
    std::vector<std::string> lines() const;
};

// An export written to its file as it goes, so that it holds about a megabyte however
// long it gets. The file is replaced by commit() alone, whole; destroyed before, it
// leaves the file that was there as it was. The file is made with the first bytes
// passed on: a short export given up on the way (an empty collection, a file that
// cannot be read) never touches the target. A failure throws FileError with the text
// "Datei <path> kann nicht erstellt werden" and the reason.
class ExportFile : public ExportText {
public:
    explicit ExportFile(std::string path);
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    void commit();

private:
    void write(std::string_view bytes);

    std::string path_;
    std::optional<AtomicFile> file_;
};

// The exports, written entry by entry as the source gives them. Every field and line
// goes out on one line: a line break in it, which a file written by another program
// may hold, becomes a blank (OnOneLine), as a typed one does. The text report and the
// HTML page return how many entries they hold (none: the collection is empty).
std::size_t WriteTextReport(ExportText& out, const ExportSource& source);
std::size_t WriteHtmlPage(ExportText& out, const ExportSource& source);
// The DIF table of the films (TFilm) or of the games (TSpiel).
template <typename Record>
void WriteDif(ExportText& out, const ExportSource& source);

// The same exports of the collection in the store, held whole.
ExportLines TextReportLines(const TDatBas& store, const CollectionLines& lines);
ExportLines HtmlPageLines(const TDatBas& store, const CollectionLines& lines);
template <typename Record>
ExportLines DifLines(const TDatBas& store);

// Writes an export whole or not at all. A failure throws FileError with the text
// "Datei <path> kann nicht erstellt werden" and the reason; an existing file stays.
void WriteExportFile(const std::string& path, std::string_view bytes);
inline void WriteExportFile(const std::string& path, const ExportLines& lines) { WriteExportFile(path, lines.text()); }
