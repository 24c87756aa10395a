#include "export/workbook.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <span>

#include "data/atomic_file.h"
#include "data/cp1252.h"
#include "data/file_error.h"
#include "data/readable_file.h"
#include "data/records.h"

namespace {

// The sheet's name, as the export has always called it.
const std::string kSheetName = "My Sheet Name";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "Nicht genügend Arbeitsspeicher";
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
        default:
            return "Interner Fehler beim Packen der Arbeitsmappe (Nummer " + std::to_string(error) + ")";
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

// The rows of a sheet handed to visit one after the other.
using SheetRows = std::function<void(const std::function<void(const std::vector<SheetCell>& row)>& visit)>;

// libxlsxwriter writes only to a file name of its own: a scratch file, which then
// goes to the target by the program's one write path.
void SaveXlsx(const std::string& sheetName, std::size_t rowCount, const SheetRows& rows, const std::string& path,
              const WorkbookProgress& progress) {
    AtomicFile file(path);  // a refused target is reported before the work is done
    const ScratchFile scratch(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out as they are written
    errno = 0;
    lxw_workbook* book = workbook_new_opt(scratch.path().c_str(), &options);
    if (!book) ThrowXlsxError(path, LXW_ERROR_MEMORY_MALLOC_FAILED, errno);
    // Rows are held in a temporary file while they are written; without it there is no sheet.
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
    if (!sheet) {
        const int error = errno;
        workbook_close(book);
        ThrowXlsxError(path, LXW_ERROR_CREATING_TMPFILE, error);
    }
    std::size_t r = 0;
    try {
        rows([&](const std::vector<SheetCell>& row) {
            if (progress && r % 4096 == 0) progress(r, rowCount);
            for (std::size_t c = 0; c < row.size(); ++c) WriteXlsxCell(sheet, r, c, row[c]);
            ++r;
        });
    } catch (...) {
        // The rows' source failed (a collection file that cannot be read): no workbook.
        lxw_workbook_free(book);
        throw;
    }
    errno = 0;
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) ThrowXlsxError(path, result, errno);
    CopyInto(file, scratch.path(), path);
    file.commit();
}

// Whether SaveWorkbook writes path as Office Open XML.
bool SavesAsXlsx(const std::string& path) {
    const std::string_view suffix = ".xlsx";
    if (path.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (FoldAsciiCase(path[path.size() - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

void SaveWorkbook(const SheetTable& table, const std::string& path, const WorkbookProgress& progress) {
    if (SavesAsXlsx(path)) {
        const auto rows = [&table](const auto& visit) {
            for (const auto& row : table.rows) visit(row);
        };
        SaveXlsx(table.name, table.rows.size(), rows, path, progress);
    } else {
        WriteFileAtomically(path, XlsWorkbookBytes(table));
    }
}

std::string WorkbookRowLimitText(std::size_t rows, const std::string& path) {
    const bool xlsx = SavesAsXlsx(path);
    if (rows <= (xlsx ? kXlsxMaxRows : kXlsMaxRows)) return {};
    // Thousands grouped with dots, as German readers expect.
    std::string count = std::to_string(rows);
    for (int at = static_cast<int>(count.size()) - 3; at > 0; at -= 3) count.insert(static_cast<std::size_t>(at), ".");
    if (xlsx) {
        return "Die Liste hat " + count +
               " Zeilen, eine Excel-Arbeitsmappe (*.xlsx) fasst aber höchstens 1.048.576 Zeilen.";
    }
    return "Die Liste hat " + count +
           " Zeilen, eine Excel-Datei (*.xls) fasst aber höchstens 65.536 Zeilen.\rBitte wählen Sie das Format "
           "Excel-Arbeitsmappe (*.xlsx), es fasst bis zu 1.048.576 Zeilen.";
}

SheetTable WorkbookFromGrid(std::size_t rows, std::size_t columns,
                            const std::function<const std::string&(std::size_t column, std::size_t row)>& cell) {
    SheetTable table{kSheetName, std::vector<std::vector<SheetCell>>(rows, std::vector<SheetCell>(columns))};
    for (std::size_t column = 0; column < columns; ++column) {
        for (std::size_t row = 0; row < rows; ++row) {
            const std::string& text = cell(column, row);
            SheetCell& out = table.rows[row][column];
            int number = 0;
            const char* const last = text.data() + text.size();
            const auto [end, error] = std::from_chars(text.data(), last, number);
            if (column == 0 && row > 0 && error == std::errc() && end == last) {
                out = static_cast<double>(number);
            } else {
                std::string storage;
                out = Cp1252ToUtf8(OnOneLine(text, storage));
            }
        }
    }
    return table;
}

namespace {

// The rows of the film or game list as the table overview shows it: the column
// titles, then one row per record under its number in the list, each field on one line.
template <typename Record>
void RecordRows(const ExportSource& source, const std::function<void(const std::vector<SheetCell>& row)>& visit) {
    std::vector<SheetCell> row;
    for (const std::string_view title : RecordKind<Record>::tableTitles) row.emplace_back(std::string(title));
    visit(row);
    std::string storage;
    source.forEachNumbered(RecordKind<Record>::list, [&](std::size_t number, std::span<const std::string_view> texts) {
        row[0] = static_cast<double>(number);
        for (std::size_t i = 0; i < texts.size(); ++i) row[i + 1] = Cp1252ToUtf8(OnOneLine(texts[i], storage));
        visit(row);
    });
}

}  // namespace

template <typename Record>
void SaveRecordWorkbook(const ExportSource& source, const std::string& path) {
    if (!SavesAsXlsx(path)) {
        SheetTable table{kSheetName, {}};
        RecordRows<Record>(source, [&table](const std::vector<SheetCell>& row) { table.rows.push_back(row); });
        SaveWorkbook(table, path);
        return;
    }
    const auto rows = [&source](const auto& visit) { RecordRows<Record>(source, visit); };
    SaveXlsx(kSheetName, 0, rows, path, {});
}

template void SaveRecordWorkbook<TFilm>(const ExportSource&, const std::string&);
template void SaveRecordWorkbook<TSpiel>(const ExportSource&, const std::string&);
