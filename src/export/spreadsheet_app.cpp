#include "export/spreadsheet_app.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "data/atomic_file.h"
#include "data/file_error.h"
#include "data/records.h"

namespace {

// A file of its own in the temporary folder, removed with the object. Its failure
// is reported against the target, the file the person asked for.
class ScratchFile {
public:
    ScratchFile(const std::string& suffix, const std::string& target) {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder && *folder ? folder : "/tmp") + "/tessarin-XXXXXX" + suffix;
        const int fd = ::mkostemps(path_.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            path_.clear();
            ThrowFileErrno(FileAction::Create, target, errno);
        }
        ::close(fd);
    }
    ~ScratchFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void CopyInto(AtomicFile& file, const std::string& from, const std::string& target) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowFileErrno(FileAction::Write, target, errno);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int error = errno;
            ::close(fd);
            if (got < 0) ThrowFileErrno(FileAction::Write, target, error);
            return;
        }
        file.write(buffer, static_cast<std::size_t>(got));
    }
}

// libxlsxwriter writes only to a file name of its own: a scratch file in the
// temporary folder, which then goes to the target by the program's one write path.
void SaveXlsx(const SheetTable& table, const std::string& path) {
    AtomicFile file(path);  // a refused target is reported before the work is done
    const ScratchFile scratch(".xlsx", path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out as they are written
    lxw_workbook* book = workbook_new_opt(scratch.path().c_str(), &options);
    if (!book) ThrowFileError(FileAction::Create, path, "Die Arbeitsmappe kann nicht angelegt werden");
    lxw_worksheet* sheet = workbook_add_worksheet(book, table.name.c_str());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            const std::string& cell = table.rows[r][c];
            if (!cell.empty()) worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cell.c_str(), nullptr);
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        ThrowFileError(FileAction::Write, path, std::string("Fehler beim Schreiben der Arbeitsmappe (") + lxw_strerror(result) + ")");
    }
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

void Worksheet::SetCell(int row, int column, std::string text) {
    if (row < 1 || column < 1) throw std::out_of_range("Zelle außerhalb des Tabellenblatts");
    auto& rows = table_.rows;
    if (rows.size() < static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row));
    auto& cells = rows[static_cast<std::size_t>(row - 1)];
    if (cells.size() < static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column));
    cells[static_cast<std::size_t>(column - 1)] = std::move(text);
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
