// The text, HTML, DIF, CSV and Excel exports, the PDF and printing: choose the file,
// write it, offer to open it. The Excel export copies the overview's grid cell by cell.
#include "main/collection_exports.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include "data/collection_document.h"
#include "export/csv.h"
#include "main/app_windows.h"
#include "views/catalogue_print.h"
#include "views/druckvorschau.h"
#include "views/string_grid.h"
#include "views/uebersicht.h"

namespace {

FileDialog ExportDialog(const QString& title, const QStringList& filters, const QString& suffix) {
    return MakeFileDialog(FileDialog::Kind::Save, title, filters, suffix);
}

const QString kReportWritten = QStringLiteral(
    "Die Daten der CD-Sammlungen wurden erfolgreich in den Report geschrieben!\r"
    "Wollen Sie die Datei nun mit der Standardanwendung öffnen?");

const QString kDifWritten = QStringLiteral(
    "Die Daten wurden erfolgreich in den Report geschrieben!\r"
    "Wollen Sie die Datei nun mit der Standardanwendung öffnen?\r"
    "\r"
    "Hinweis:\r"
    "Sollten *.dif-Dateien auf das Programm \"Quicktime\" registriert\r"
    "sein, öffnen Sie die gespeicherte Datei manuell mit Excel.");

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

template <typename Record>
bool RefuseEmptyList(Platform& platform, const TDatBas& store) {
    const bool empty = store.records<Record>().count() == 0;
    if (empty) {
        const std::string_view text = RecordKind<Record>::noneEntered;
        platform.messageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                            QStringLiteral("Fehler"), MsgButtons::Ok, MsgIcon::Warning);
    }
    return empty;
}

template bool RefuseEmptyList<TFilm>(Platform&, const TDatBas&);
template bool RefuseEmptyList<TSpiel>(Platform&, const TDatBas&);

CollectionExports::CollectionExports(Platform& platform, AppWindows& windows, const CollectionDocument& document,
                                     QWidget& window, std::function<QString()> shownFile)
    : platform_(platform), windows_(windows), document_(document), window_(window), shownFile_(std::move(shownFile)) {
    SaveDialogtxt_ = ExportDialog(QStringLiteral("als Textdatei exportieren"),
                                  NameFilters(QStringLiteral("Textdateien (*.txt)|*.txt|alle Dateien (*.*)|*.*")),
                                  QStringLiteral("txt"));
    SaveDialoghtml_ = ExportDialog(
        QStringLiteral("als HTML-Datei exportieren"),
        NameFilters(QStringLiteral("HTML-Dateien (*.html)|*.html|HTM-Dateien (*.htm)|*.htm|alle Dateien (*.*)|*.*")),
        QStringLiteral("html"));
    SaveDialogdif_ = ExportDialog(QStringLiteral("als Exceldatei exportieren"),
                                  NameFilters(QStringLiteral("Excel-Dateien (*.dif)|*.dif")), QStringLiteral("dif"));
    SaveDialogcsv_ = ExportDialog(QStringLiteral("als CSV-Datei exportieren"),
                                  NameFilters(QStringLiteral("CSV-Dateien (*.csv)|*.csv")), QStringLiteral("csv"));
    SaveDialogpdf_ = ExportDialog(QStringLiteral("als PDF exportieren"),
                                  NameFilters(QStringLiteral("PDF-Dateien (*.pdf)|*.pdf")), QStringLiteral("pdf"));
    SaveDialogxls_ = MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("als Exceldatei exportieren"),
                                    NameFilters(QStringLiteral("Excel-Dateien (*.xls)|*.xls|"
                                                               "Excel-Arbeitsmappen (*.xlsx)|*.xlsx")),
                                    QStringLiteral("xls"));
}

void CollectionExports::exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& writeExport,
                                 const QString& successText) {
    const auto write = [&](const std::string& path, Progress& progress) {
        if (!progress.step(0, 2)) return false;
        ExportFile out(path);
        writeExport(out);
        // The last moment to stop: after it the file is replaced whole.
        if (!progress.step(1, 2)) return false;
        out.commit();
        progress.step(2, 2);
        return true;
    };
    exportFileTo(dialog, write, successText);
}

void CollectionExports::exportFileTo(FileDialog& dialog,
                                     const std::function<bool(const std::string& path, Progress&)>& write,
                                     const QString& successText) {
    const auto path = platform_.execFileDialog(dialog);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    document_.refuseAsExportTarget(file);
    {
        const auto progress = platform_.startProgress(QStringLiteral("Export läuft …"), true);
        if (!write(file, *progress)) return;  // cancelled: nothing was written
    }
    const MsgResult answer = platform_.messageBox(successText, QStringLiteral("Export erfolgreich beendet"),
                                                  MsgButtons::YesNo, MsgIcon::None);
    if (answer == MsgResult::Yes) platform_.openExternally(*path);
}

bool CollectionExports::refuseEmptyExport() {
    if (!document_.isEmpty()) return false;
    platform_.messageBox(QStringLiteral("Keine Daten vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                         MsgIcon::Warning);
    return true;
}

void CollectionExports::txtexportClick() {
    if (refuseEmptyExport()) return;
    exportTo(
        SaveDialogtxt_,
        [this](ExportText& out) { WriteTextReport(out, StoreSource(document_.store(), document_.lines())); },
        kReportWritten);
}

void CollectionExports::HTMLDateihtmhtml1Click() {
    if (refuseEmptyExport()) return;
    exportTo(
        SaveDialoghtml_,
        [this](ExportText& out) { WriteHtmlPage(out, StoreSource(document_.store(), document_.lines())); },
        kReportWritten);
}

void CollectionExports::ExportDifFilmClick() {
    exportTo(
        SaveDialogdif_, [this](ExportText& out) { WriteDif<TFilm>(out, StoreSource(document_.store())); }, kDifWritten);
}

void CollectionExports::ExportDifSpielClick() {
    exportTo(
        SaveDialogdif_, [this](ExportText& out) { WriteDif<TSpiel>(out, StoreSource(document_.store())); },
        kDifWritten);
}

void CollectionExports::ExportCsvFilmClick() {
    exportTo(
        SaveDialogcsv_, [this](ExportText& out) { WriteCsv<TFilm>(out, StoreSource(document_.store())); },
        kReportWritten);
}

void CollectionExports::ExportCsvSpielClick() {
    exportTo(
        SaveDialogcsv_, [this](ExportText& out) { WriteCsv<TSpiel>(out, StoreSource(document_.store())); },
        kReportWritten);
}

void CollectionExports::PdfExportClick() {
    if (refuseEmptyExport()) return;
    const auto write = [this](const std::string& path, Progress& progress) {
        return WriteCataloguePdf(path, catalogueContent(),
                                 [&](int done, int total) { return progress.step(done, total); });
    };
    exportFileTo(SaveDialogpdf_, write, kReportWritten);
}

bool CollectionExports::StringgridToExcel(const TStringGrid& Grid, const QString& FileName,
                                          const WorkbookProgress& progress) {
    const GridModel& grid = Grid.grid();
    try {
        SaveWorkbook(
            WorkbookFromGrid(static_cast<std::size_t>(grid.gridRows()), static_cast<std::size_t>(grid.gridColumns()),
                             [&grid](std::size_t column, std::size_t row) -> const std::string& {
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
void CollectionExports::exportToExcel() {
    if (RefuseEmptyList<Record>(platform_, document_.store())) return;
    TFUebersicht& overview = *windows_.FUebersicht;
    overview.FillTable<Record>(document_.store());
    const auto path = platform_.execFileDialog(SaveDialogxls_);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    document_.refuseAsExportTarget(file);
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
        const auto progress = platform_.startProgress(QStringLiteral("Export läuft …"), true);
        if (!progress->step(0, 1)) return;  // cancelled before the file is touched
        // Once the workbook is being written it is finished: the window keeps painting.
        const auto written = [&progress](std::size_t done, std::size_t total) {
            progress->step(static_cast<long long>(done), static_cast<long long>(total));
        };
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

void CollectionExports::Filmliste1Click() { exportToExcel<TFilm>(); }
void CollectionExports::Spieleliste1Click() { exportToExcel<TSpiel>(); }

CatalogueContent CollectionExports::catalogueContent() const {
    return CatalogueContent{document_.store(), document_.lines(), QFileInfo(shownFile_()).fileName(),
                            QDate::currentDate(), document_.file()};
}

void CollectionExports::MainPrintClick() {
    if (refuseEmptyExport()) return;
    TFDruckvorschau preview(catalogueContent(), platform_, &window_);
    platform_.showModal(preview);
}
