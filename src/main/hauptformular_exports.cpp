// The text, HTML, DIF and CSV exports: choose the file, write it, offer to open it.
#include <QFile>

#include "data/collection_file.h"
#include "export/csv.h"
#include "export/exports.h"
#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "views/catalogue_print.h"
#include "widgets/list_box.h"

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

}  // namespace

// DIF and CSV have one dialog each, shared by the film and the game export. The dialogs must be
// set up before an export command runs.
void TFHaupt::setupExportDialogs() {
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
}

// Wraps a text writer into the form exportFileTo expects. Progress has two steps: 0 of 2 before
// anything is created, 1 of 2 when the text is written, 2 of 2 after the commit. Capturing by
// reference works because exportFileTo calls the function before it returns.
void TFHaupt::exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& writeExport,
                       const QString& successText) {
    const auto write = [&](const std::string& path, Progress& progress) {
        // Stopping here returns before an ExportFile for the path exists.
        if (!progress.step(0, 2)) return false;
        ExportFile out(path);
        writeExport(out);
        // The last moment to stop: after it the file is replaced whole.
        if (!progress.step(1, 2)) return false;
        // An exception from the writer or from the commit leaves this function, so the success
        // question is not reached.
        out.commit();
        // The answer is ignored: the file is already in place, and a late cancel must not be
        // reported as one.
        progress.step(2, 2);
        return true;
    };
    exportFileTo(dialog, write, successText);
}

// The frame shared by the text formats and the PDF: choose, check, write, offer to open. The write
// function returns false only for a cancel; a failure has to come as an exception, which is not
// caught here, because false ends the export without a message.
void TFHaupt::exportFileTo(FileDialog& dialog, const std::function<bool(const std::string& path, Progress&)>& write,
                           const QString& successText) {
    const auto path = platform_.execFileDialog(dialog);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    // Checked before the progress starts and before the write function gets the path.
    refuseCollectionAsTarget(file);
    {
        // Lives only for this block, so the progress display is gone when the question below is
        // asked.
        const auto progress = platform_.startProgress(QStringLiteral("Export läuft …"), true);
        if (!write(file, *progress)) return;  // cancelled: nothing was written
    }
    const MsgResult answer = platform_.messageBox(successText, QStringLiteral("Export erfolgreich beendet"),
                                                  MsgButtons::YesNo, MsgIcon::None);
    if (answer == MsgResult::Yes) platform_.openExternally(*path);
}

// True means "refused, and the user has been told", so callers simply return. Records and the
// separate lines both count: a collection holding nothing but a wish or a loan is still exported.
bool TFHaupt::refuseEmptyExport() {
    if (!CollectionIsEmpty(*DatBas_, lines_)) return false;
    platform_.messageBox(QStringLiteral("Keine Daten vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                         MsgIcon::Warning);
    return true;
}

void TFHaupt::txtexportClick() {
    if (refuseEmptyExport()) return;
    // The source is built inside the lambda, so the data is read only after a file has been
    // chosen. It includes the collection's lines; the DIF and CSV exports pass the records alone.
    exportTo(
        SaveDialogtxt_, [this](ExportText& out) { WriteTextReport(out, StoreSource(*DatBas_, collectionLines())); },
        kReportWritten);
}

void TFHaupt::HTMLDateihtmhtml1Click() {
    if (refuseEmptyExport()) return;
    exportTo(
        SaveDialoghtml_, [this](ExportText& out) { WriteHtmlPage(out, StoreSource(*DatBas_, collectionLines())); },
        kReportWritten);
}

void TFHaupt::ExportDifFilmClick() {
    exportTo(
        SaveDialogdif_, [this](ExportText& out) { WriteDif<TFilm>(out, StoreSource(*DatBas_)); }, kDifWritten);
}

void TFHaupt::ExportDifSpielClick() {
    exportTo(
        SaveDialogdif_, [this](ExportText& out) { WriteDif<TSpiel>(out, StoreSource(*DatBas_)); }, kDifWritten);
}

void TFHaupt::ExportCsvFilmClick() {
    exportTo(
        SaveDialogcsv_, [this](ExportText& out) { WriteCsv<TFilm>(out, StoreSource(*DatBas_)); }, kReportWritten);
}

void TFHaupt::ExportCsvSpielClick() {
    exportTo(
        SaveDialogcsv_, [this](ExportText& out) { WriteCsv<TSpiel>(out, StoreSource(*DatBas_)); }, kReportWritten);
}

void TFHaupt::PdfExportClick() {
    if (refuseEmptyExport()) return;
    const auto write = [this](const std::string& path, Progress& progress) {
        // The PDF writer takes the path itself, so no ExportFile is involved. Its page callback
        // hands back the answer of step, which carries a cancel into the writer, and the writer's
        // own result then tells exportFileTo whether to go on.
        return WriteCataloguePdf(path, catalogueContent(collectionLines()),
                                 [&](int done, int total) { return progress.step(done, total); });
    };
    exportFileTo(SaveDialogpdf_, write, kReportWritten);
}
