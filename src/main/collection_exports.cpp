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

// A string_view need not end in a null, so the length is passed along.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

// Looks at the one list only: a collection with games but no films is still refused as a film
// list.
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

// The header only declares the template, so other files link against these two instances.
template bool RefuseEmptyList<TFilm>(Platform&, const TDatBas&);
template bool RefuseEmptyList<TSpiel>(Platform&, const TDatBas&);

// Everything passed by reference is kept and must outlive this object. windows is not read here,
// only when an Excel export starts, so the overview window may be created later. The dialogs are
// built once and the same object is used for each export of its kind.
CollectionExports::CollectionExports(Platform& platform, AppWindows& windows, const CollectionDocument& document,
                                     QWidget& window, std::function<QString()> shownFile,
                                     std::function<std::optional<ListSelection>()> narrowing)
    : platform_(platform),
      windows_(windows),
      document_(document),
      window_(window),
      shownFile_(std::move(shownFile)),
      narrowing_(std::move(narrowing)) {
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

// Turns a writer of text into the kind of function exportFileTo expects. The content goes into an
// ExportFile first and counts only once commit is called; cancelling before that leaves the
// function without a commit.
void CollectionExports::exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& writeExport,
                                 const QString& successText) {
    const auto write = [&](const std::string& path, Progress& progress) {
        if (!progress.step(0, 2)) return false;
        ExportFile out(path);
        writeExport(out);
        // The last moment to stop: after it the file is replaced whole.
        if (!progress.step(1, 2)) return false;
        out.commit();
        // The answer is ignored: the file is already in place, so a late cancel changes nothing.
        progress.step(2, 2);
        return true;
    };
    // write refers to local variables, which works because exportFileTo calls it before returning.
    exportFileTo(dialog, write, successText);
}

// The common course of the exports apart from Excel: choose the file, refuse the collection's own,
// write, ask whether to open it. Leaving the file dialog without a choice ends it silently, as
// does a write that returns false.
void CollectionExports::exportFileTo(FileDialog& dialog,
                                     const std::function<bool(const std::string& path, Progress&)>& write,
                                     const QString& successText) {
    const auto path = platform_.execFileDialog(dialog);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    // No result is looked at here, so a refusal can stop the export only by throwing. It must come
    // before write, which would otherwise replace the collection's own file.
    document_.refuseAsExportTarget(file);
    {
        // The inner block ends the progress before the closing question appears.
        const auto progress = platform_.startProgress(QStringLiteral("Export läuft …"), true);
        if (!write(file, *progress)) return;  // cancelled: nothing was written
    }
    const MsgResult answer = platform_.messageBox(successText, QStringLiteral("Export erfolgreich beendet"),
                                                  MsgButtons::YesNo, MsgIcon::None);
    if (answer == MsgResult::Yes) platform_.openExternally(*path);
}

// Asks about the document as a whole, for the outputs that contain more than one list. True means
// that the user has been told and the caller just returns.
bool CollectionExports::refuseEmptyExport() {
    if (!document_.isEmpty()) return false;
    platform_.messageBox(QStringLiteral("Keine Daten vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                         MsgIcon::Warning);
    return true;
}

// Nothing is returned in three cases: no filter narrows a list, it narrows another list than the
// one exported, or the user answers no. In each the caller gives the whole list, so "no" does not
// cancel the export.
std::optional<ListSelection> CollectionExports::askFilteredOnly(std::optional<CollectionList> list) {
    std::optional<ListSelection> selection = narrowing_();
    if (!selection || (list && selection->list != *list)) return std::nullopt;
    std::size_t total = 0;
    // Turns the list known at run time into the record type that the store's template needs.
    WithRecordType(selection->list, [&]<typename Record> { total = document_.store().records<Record>().count(); });
    const QString shown = QString::number(selection->positions.size());
    // With 12 of 340 films shown it reads "Der Filter zeigt 12 von 340 Filmen. Nur diese 12
    // ausgeben?"; the one argument fills both places of %1. A list other than Spiele is called
    // films, so the selection has to name one of the two record lists.
    const QString question =
        QStringLiteral("Der Filter zeigt %1 von %2 %3. Nur diese %1 ausgeben?")
            .arg(shown, QString::number(total),
                 selection->list == CollectionList::Spiele ? QStringLiteral("Spielen") : QStringLiteral("Filmen"));
    if (platform_.messageBox(question, kApplicationTitle, MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes) {
        return std::nullopt;
    }
    return selection;
}

// The question about the filter comes before the file dialog. selection and whole live in this
// function and are used by the lambda while exportTo runs.
void CollectionExports::exportCollection(FileDialog& dialog, std::optional<CollectionList> list,
                                         const std::function<void(ExportText& out, const ExportSource& source)>& write,
                                         const QString& successText) {
    const std::optional<ListSelection> selection = askFilteredOnly(list);
    const StoreSource whole(document_.store(), document_.lines());
    exportTo(
        dialog,
        [&](ExportText& out) {
            if (selection) {
                // The narrowed source is a temporary that ends with this call, so write must not
                // keep a reference to it.
                write(out, SelectedSource(whole, *selection));
            } else {
                write(out, whole);
            }
        },
        successText);
}

void CollectionExports::txtexportClick() {
    if (refuseEmptyExport()) return;
    // No list is named, so a filter on either list leads to the question.
    exportCollection(SaveDialogtxt_, std::nullopt, WriteTextReport, kReportWritten);
}

void CollectionExports::HTMLDateihtmhtml1Click() {
    if (refuseEmptyExport()) return;
    exportCollection(SaveDialoghtml_, std::nullopt, WriteHtmlPage, kReportWritten);
}

void CollectionExports::ExportDifFilmClick() {
    // The list and the record type of the writer must name the same kind: the list decides whether
    // a filter matters here, the type decides what is written.
    exportCollection(SaveDialogdif_, CollectionList::Filme, WriteDif<TFilm>, kDifWritten);
}

void CollectionExports::ExportDifSpielClick() {
    exportCollection(SaveDialogdif_, CollectionList::Spiele, WriteDif<TSpiel>, kDifWritten);
}

void CollectionExports::ExportCsvFilmClick() {
    exportCollection(SaveDialogcsv_, CollectionList::Filme, WriteCsv<TFilm>, kReportWritten);
}

void CollectionExports::ExportCsvSpielClick() {
    exportCollection(SaveDialogcsv_, CollectionList::Spiele, WriteCsv<TSpiel>, kReportWritten);
}

// Goes to exportFileTo directly, because the PDF writer takes a path and not an ExportText. It
// reports its own steps, and a false result from progress tells it of a cancel.
void CollectionExports::PdfExportClick() {
    if (refuseEmptyExport()) return;
    const std::optional<ListSelection> selection = askFilteredOnly();
    const auto write = [&](const std::string& path, Progress& progress) {
        return WriteCataloguePdf(path, catalogueContent(selection),
                                 [&](int done, int total) { return progress.step(done, total); });
    };
    exportFileTo(SaveDialogpdf_, write, kReportWritten);
}

// Only a FileError is reported and turned into false; other exceptions pass on to the caller. The
// lambda names its return type because it would otherwise return a copy of each cell's text
// instead of a reference to it.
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

// The overview's grid is the source, so it is filled before anything else, with the chosen entries
// or the whole list. That happens ahead of the file dialog, so the overview keeps this content
// even if the user then cancels. The course differs from exportFileTo in the row check, the notice
// beforehand and a cancel that counts only before writing starts.
template <typename Record>
void CollectionExports::exportToExcel() {
    if (RefuseEmptyList<Record>(platform_, document_.store())) return;
    const std::optional<ListSelection> selection = askFilteredOnly(RecordKind<Record>::list);
    TFUebersicht& overview = *windows_.FUebersicht;
    if (selection) {
        overview.FillTable<Record>(document_.store(), {selection->positions.begin(), selection->positions.end()});
    } else {
        overview.FillTable<Record>(document_.store());
    }
    const auto path = platform_.execFileDialog(SaveDialogxls_);
    if (!path) return;
    const std::string file = QFile::encodeName(*path).toStdString();
    document_.refuseAsExportTarget(file);
    // Checked before writing, with the grid's real number of rows; an empty text means that they
    // fit.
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
        // StringgridToExcel has already told the user of the failure, so there is nothing to add
        // here.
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

// The content holds a pointer into selection, so the caller must keep the optional alive as long
// as the content is in use. The heading takes only the name without folders: "/data/filme.tc"
// becomes "filme.tc".
CatalogueContent CollectionExports::catalogueContent(const std::optional<ListSelection>& selection) const {
    return CatalogueContent{document_.store(),    document_.lines(), QFileInfo(shownFile_()).fileName(),
                            QDate::currentDate(), document_.file(),  selection ? &*selection : nullptr};
}

void CollectionExports::MainPrintClick() {
    if (refuseEmptyExport()) return;
    const std::optional<ListSelection> selection = askFilteredOnly();
    // selection outlives the preview, because showModal does not let this function end before the
    // preview is done with.
    TFDruckvorschau preview(catalogueContent(selection), platform_, &window_);
    platform_.showModal(preview);
}
