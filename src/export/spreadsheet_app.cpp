#include "export/spreadsheet_app.h"

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "data/atomic_file.h"
#include "data/file_error.h"
#include "data/records.h"

namespace {

// libxlsxwriter writes to a name of its own choosing: a temporary name beside the
// target, renamed over it once the workbook is complete.
void SaveXlsx(const SheetTable& table, const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".tessarin-" +
                             std::to_string(::getpid()) + ".xlsx";
    // Claim the temporary name first, so a folder without write rights is reported
    // with its real reason.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) ThrowFileErrno(FileAction::Create, path, errno);
    ::close(fd);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out as they are written
    lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
    if (!book) {
        std::remove(temp.c_str());
        ThrowFileError(FileAction::Create, path, "Die Arbeitsmappe kann nicht angelegt werden");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, table.name.c_str());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            const std::string& cell = table.rows[r][c];
            if (!cell.empty()) worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cell.c_str(), nullptr);
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        std::remove(temp.c_str());
        ThrowFileError(FileAction::Write, path, std::string("Fehler beim Schreiben der Arbeitsmappe (") + lxw_strerror(result) + ")");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        ThrowFileErrno(FileAction::Write, path, error);
    }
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
