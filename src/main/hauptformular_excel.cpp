// The Excel export: the overview's grid, copied cell by cell into a workbook.
#include <QFile>

#include "data/file_error.h"
#include "data/record_kind.h"
#include "export/workbook.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "views/string_grid.h"
#include "views/uebersicht.h"

namespace {

// The length goes along with the pointer because a string_view need not end in a zero byte.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

void TFHaupt::setupExcelDialog() {
    SaveDialogxls_ = MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("als Exceldatei exportieren"),
                                    NameFilters(QStringLiteral("Excel-Dateien (*.xls)|*.xls|"
                                                               "Excel-Arbeitsmappen (*.xlsx)|*.xlsx")),
                                    QStringLiteral("xls"));
}

// Returns true once the workbook is saved. A FileError is shown to the user here and turned into
// false, so the caller only has to stop; other exceptions pass through. The grid is read while the
// workbook is built, so it must already be filled.
bool TFHaupt::StringgridToExcel(const TStringGrid& Grid, const QString& FileName, const WorkbookProgress& progress) {
    const GridModel& grid = Grid.grid();
    try {
        SaveWorkbook(
            WorkbookFromGrid(static_cast<std::size_t>(grid.gridRows()), static_cast<std::size_t>(grid.gridColumns()),
                             [&grid](std::size_t column, std::size_t row) -> const std::string& {
                                 // The callback gets the column before the row, although the sizes
                                 // above are given as rows, then columns. The spelled-out
                                 // reference return type keeps the lambda from returning a copy of
                                 // each cell.
                                 return grid.cell(static_cast<int>(column), static_cast<int>(row));
                             }),
            QFile::encodeName(FileName).toStdString(), progress);
    } catch (const FileError& e) {
        // A failed save is reported; the file that was there before stays as it was.
        platform_.errorReport(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

template <typename Record>
void TFHaupt::exportToExcel() {
    if (refuseEmptyList<Record>()) return;
    TFUebersicht& overview = *windows_.FUebersicht;
    // The overview's own grid is refilled before the dialog opens, so it holds this list even if
    // the user then cancels.
    overview.FillTable<Record>(*DatBas_);
    const auto path = platform_.execFileDialog(SaveDialogxls_);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    // Gives no result back, so it can stop the export only by throwing; it therefore stands ahead
    // of everything that writes.
    refuseCollectionAsTarget(file);
    // An empty text means the rows fit. The path is passed because the limit depends on the
    // workbook format it names.
    const std::string tooLong = WorkbookRowLimitText(static_cast<std::size_t>(overview.grid().grid().gridRows()), file);
    if (!tooLong.empty()) {
        platform_.messageBox(QString::fromStdString(tooLong), QStringLiteral("Fehler:"), MsgButtons::Ok,
                             MsgIcon::Warning);
        return;
    }
    const QString list = Text(RecordKind<Record>::listName);
    platform_.messageBox(QStringLiteral("Die ") + list +
                             QStringLiteral(" wird nun in das Excel-Format konvertiert.\r"
                                            "Bitte haben Sie einen Augenblick Geduld."),
                         QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
    {
        // The block ends the progress display before the closing question appears.
        const auto progress = platform_.startProgress(QStringLiteral("Export läuft …"), true);
        if (!progress->step(0, 1)) return;  // cancelled before the file is touched
        // Once the workbook is being written it is finished: the window keeps painting.
        const auto written = [&progress](std::size_t done, std::size_t total) {
            progress->step(static_cast<long long>(done), static_cast<long long>(total));
        };
        // The failure has already been reported, so no second message follows.
        if (!StringgridToExcel(overview.grid(), *path, written)) return;
    }
    const MsgResult answer = platform_.messageBox(
        QStringLiteral("Die ") + list +
            QStringLiteral(
                " wurde erfolgreich gespeichert. Sie können den Report mit Excel formatieren und bearbeiten.\r"
                "Wollen Sie die Datei jetzt mit der Standardanwendung öffnen?"),
        QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None);
    if (answer == MsgResult::Yes) platform_.openExternally(*path);
}

// The template is defined in this source file, and these two calls instantiate it for both record
// types.
void TFHaupt::Filmliste1Click() { exportToExcel<TFilm>(); }
void TFHaupt::Spieleliste1Click() { exportToExcel<TSpiel>(); }
