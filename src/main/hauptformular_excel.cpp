// The Excel export: the overview's grid, copied cell by cell into a workbook.
#include <QFile>
#include <QLocale>
#include <charconv>

#include "data/cp1252.h"
#include "data/file_error.h"
#include "export/spreadsheet_app.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "main/hauptformular_excel.h"
#include "views/string_grid.h"
#include "views/uebersicht.h"

namespace {

// Quits the spreadsheet application whatever happened since it was started.
class QuitOnExit {
public:
    explicit QuitOnExit(SpreadsheetApplication& app) : app_(app) {}
    ~QuitOnExit() {
        app_.DisplayAlerts = false;
        app_.Quit();
    }
    QuitOnExit(const QuitOnExit&) = delete;
    QuitOnExit& operator=(const QuitOnExit&) = delete;

private:
    SpreadsheetApplication& app_;
};

// The running numbers of the first column go over as numbers, so the sheet sorts them
// as numbers; every field goes over as text, as typed, on one line like in every export.
SheetCell SheetValue(const GridModel& grid, int column, int row) {
    const std::string& text = grid.cell(column, row);
    if (column == 0 && row > 0) {
        int number = 0;
        const char* const last = text.data() + text.size();
        const auto [end, error] = std::from_chars(text.data(), last, number);
        if (error == std::errc() && end == last) return static_cast<double>(number);
    }
    std::string storage;
    return Cp1252ToUtf8(OnOneLine(text, storage));
}

}  // namespace

void TFHaupt::setupExcelDialog() {
    SaveDialogxls_ = MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("als Exceldatei exportieren"),
                                    NameFilters(QStringLiteral("Excel-Dateien (*.xls)|*.xls|"
                                                               "Excel-Arbeitsmappen (*.xlsx)|*.xlsx")),
                                    QStringLiteral("xls"));
}

void SaveGridAsWorkbook(const GridModel& grid, const std::string& path) {
    SpreadsheetApplication excel;
    const QuitOnExit quit(excel);
    excel.Visible = false;
    excel.workbooks.Add(kWorksheetTemplate);
    Worksheet& sheet = excel.workbooks(1).WorkSheets(1);
    sheet.Name = "My Sheet Name";
    for (int column = 0; column < grid.gridColumns(); ++column) {
        for (int row = 0; row < grid.gridRows(); ++row) sheet.SetCell(row + 1, column + 1, SheetValue(grid, column, row));
    }
    excel.workbooks(1).SaveAs(path);
}

QString WorkbookRowLimitText(int rows, const std::string& path) {
    const bool xlsx = SavesAsXlsx(path);
    if (static_cast<std::size_t>(rows) <= (xlsx ? kXlsxMaxRows : kXlsMaxRows)) return {};
    const QString text = xlsx ? QStringLiteral("Die Liste hat %1 Zeilen, eine Excel-Arbeitsmappe (*.xlsx) fasst aber "
                                               "höchstens 1.048.576 Zeilen.")
                              : QStringLiteral("Die Liste hat %1 Zeilen, eine Excel-Datei (*.xls) fasst aber höchstens "
                                               "65.536 Zeilen.\rBitte wählen Sie das Format Excel-Arbeitsmappe "
                                               "(*.xlsx), es fasst bis zu 1.048.576 Zeilen.");
    return text.arg(QLocale(QLocale::German).toString(rows));
}

bool TFHaupt::StringgridToExcel(const TStringGrid& Grid, const QString& FileName) {
    try {
        SaveGridAsWorkbook(Grid.grid(), QFile::encodeName(FileName).toStdString());
    } catch (const FileError& e) {
        // A failed save is reported; the file that was there before stays as it was.
        platform_.errorReport(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TFHaupt::exportToExcel(bool films) {
    if (refuseEmptyList(films)) return;
    TFUebersicht& overview = *windows_.FUebersicht;
    if (films) {
        overview.FillFilmTable(*DatBas_);
    } else {
        overview.FillSpielTable(*DatBas_);
    }
    const auto path = platform_.execFileDialog(SaveDialogxls_);
    if (!path) return;
    refuseCollectionAsTarget(QFile::encodeName(*path).toStdString());
    const QString tooLong = WorkbookRowLimitText(overview.grid().grid().gridRows(), QFile::encodeName(*path).toStdString());
    if (!tooLong.isEmpty()) {
        platform_.messageBox(tooLong, QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    const QString list = films ? QStringLiteral("Filmliste") : QStringLiteral("Spieleliste");
    platform_.messageBox(QStringLiteral("Die ") + list + QStringLiteral(" wird nun in das Excel-Format konvertiert.\r"
                                                                        "Bitte haben Sie einen Augenblick Geduld."),
                         QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
    if (!StringgridToExcel(overview.grid(), *path)) return;
    const MsgResult answer = platform_.messageBox(
        QStringLiteral("Die ") + list +
            QStringLiteral(" wurde erfolgreich gespeichert. Sie können den Report mit Excel formatieren und bearbeiten.\r"
                           "Wollen Sie die Datei jetzt mit der Standardanwendung öffnen?"),
        QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None);
    if (answer == MsgResult::Yes) platform_.openExternally(*path);
}

void TFHaupt::Filmliste1Click() { exportToExcel(true); }
void TFHaupt::Spieleliste1Click() { exportToExcel(false); }
