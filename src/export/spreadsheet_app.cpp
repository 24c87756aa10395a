#include "export/spreadsheet_app.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "data/atomic_file.h"
#include "data/file_error.h"
#include "data/readable_file.h"
#include "data/records.h"

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text holds "_xHHHH_" at position i: how the workbook format writes a
// character by its code. Some readers also take one to three digits for a code.
bool StartsCharacterCode(std::string_view text, std::size_t i) {
    if (text.substr(i, 2) != "_x" && text.substr(i, 2) != "_X") return false;
    std::size_t digits = 0;
    while (digits < 4 && i + 2 + digits < text.size() && IsHexDigit(text[i + 2 + digits])) ++digits;
    return digits > 0 && i + 2 + digits < text.size() && text[i + 2 + digits] == '_';
}

// A typed "_x000D_" would come back from the reader as a line break: the underscore
// that starts such a sequence is itself written by its code, "_x005F_".
std::string XlsxText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacterCode(text, i)) {
            out += "_x005F_";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The library's errors in German. Where the system gave a reason (a full disk, missing
// rights), that reason is the one the person can act on.
std::string XlsxErrorReason(lxw_error error, int systemError) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return "Nicht genügend Arbeitsspeicher";
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return "Eine Hilfsdatei im Ordner für temporäre Dateien kann nicht angelegt oder gelesen werden" +
               (systemError != 0 ? " (" + GermanErrorReason(systemError) + ")" : std::string());
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (systemError != 0) return GermanErrorReason(systemError);
        return "Die Arbeitsmappe kann nicht fertig gepackt werden";
    default: return "Interner Fehler beim Packen der Arbeitsmappe (Nummer " + std::to_string(error) + ")";
    }
}

[[noreturn]] void ThrowXlsxError(const std::string& path, lxw_error error, int systemError) {
    ThrowFileError(FileAction::Write, path, XlsxErrorReason(error, systemError));
}

void WriteXlsxCell(lxw_worksheet* sheet, std::size_t row, std::size_t column, const SheetCell& cell) {
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    if (const auto* number = std::get_if<double>(&cell)) {
        worksheet_write_number(sheet, r, c, *number, nullptr);
    } else if (!IsEmptyCell(cell)) {
        worksheet_write_string(sheet, r, c, XlsxText(std::get<std::string>(cell)).c_str(), nullptr);
    }
}

// The file libxlsxwriter packs the workbook into. It lies beside the target, named
// and locked like a save's temporary files, so that one left by a killed run goes with
// the next save of the target. Only where the folder takes no new file (a writable
// target in a protected folder) it goes to the temporary folder. Removed with the
// object; a failure is reported against the target, the file the person asked for.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& target) {
        fd_ = CreateTemporaryBeside(target, path_);
        if (fd_ < 0 && (errno == EACCES || errno == EPERM)) {
            const char* folder = std::getenv("TMPDIR");
            path_ = std::string(folder && *folder ? folder : "/tmp") + "/tessarin-XXXXXX";
            fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        }
        if (fd_ < 0) {
            path_.clear();
            ThrowFileErrno(FileAction::Create, target, errno);
        }
    }
    ~ScratchFile() {
        // Removed before the lock goes, so no cleaning run meets it unlocked.
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Copies the finished workbook into file; a fault is reported against the target,
// the file the person asked for, not the scratch file.
void CopyInto(AtomicFile& file, const std::string& from, const std::string& target) {
    try {
        ReadableFile scratch(from);
        char buffer[1 << 16];
        while (const std::size_t got = scratch.read(buffer, sizeof buffer)) file.write(buffer, got);
    } catch (const FileError& e) {
        ThrowFileError(FileAction::Write, target, e.reason());
    }
}

// libxlsxwriter writes only to a file name of its own: a scratch file, which then
// goes to the target by the program's one write path.
void SaveXlsx(const SheetTable& table, const std::string& path) {
    AtomicFile file(path);  // a refused target is reported before the work is done
    const ScratchFile scratch(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out as they are written
    errno = 0;
    lxw_workbook* book = workbook_new_opt(scratch.path().c_str(), &options);
    if (!book) ThrowXlsxError(path, LXW_ERROR_MEMORY_MALLOC_FAILED, errno);
    // Rows are held in a temporary file while they are written; without it there is no sheet.
    lxw_worksheet* sheet = workbook_add_worksheet(book, table.name.c_str());
    if (!sheet) {
        const int error = errno;
        workbook_close(book);
        ThrowXlsxError(path, LXW_ERROR_CREATING_TMPFILE, error);
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) WriteXlsxCell(sheet, r, c, table.rows[r][c]);
    }
    errno = 0;
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) ThrowXlsxError(path, result, errno);
    CopyInto(file, scratch.path(), path);
    file.commit();
}

}  // namespace

bool SavesAsXlsx(const std::string& path) {
    const std::string_view suffix = ".xlsx";
    if (path.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (FoldAsciiCase(path[path.size() - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
}

void Worksheet::SetCell(int row, int column, SheetCell value) {
    if (row < 1 || column < 1) throw std::out_of_range("Zelle außerhalb des Tabellenblatts");
    auto& rows = table_.rows;
    if (rows.size() < static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row));
    auto& cells = rows[static_cast<std::size_t>(row - 1)];
    if (cells.size() < static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column));
    cells[static_cast<std::size_t>(column - 1)] = std::move(value);
}

const SheetTable& Worksheet::table() {
    table_.name = Name;
    return table_;
}

Worksheet& Workbook::WorkSheets(int index) {
    if (index != 1) throw std::out_of_range("Die Arbeitsmappe hat nur ein Tabellenblatt");
    return sheet_;
}

void Workbook::SaveAs(const std::string& path) {
    const SheetTable& table = sheet_.table();
    if (SavesAsXlsx(path)) {
        SaveXlsx(table, path);
    } else {
        WriteFileAtomically(path, XlsWorkbookBytes(table));
    }
}

Workbook& Workbooks::Add(int) {
    books_.push_back(std::make_unique<Workbook>());
    return *books_.back();
}

Workbook& Workbooks::operator()(int index) {
    if (index < 1 || static_cast<std::size_t>(index) > books_.size()) throw std::out_of_range("Keine solche Arbeitsmappe");
    return *books_[static_cast<std::size_t>(index - 1)];
}

void SpreadsheetApplication::Quit() {
    workbooks = Workbooks();
}
