#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "data/record_kind.h"
#include "export/exports.h"
#include "export/workbook.h"
#include "platform/platform.h"

class CollectionDocument;
class QWidget;
class TStringGrid;
class TDatBas;
struct AppWindows;
struct CatalogueContent;
struct CollectionLines;

// Warns "Es sind keine Filme/Spiele eingetragen!" when that list is empty; true then.
template <typename Record>
bool RefuseEmptyList(Platform& platform, const TDatBas& store);

// The exports, printing and the PDF of the collection in the main window: each chooses
// its file, refuses the collection's own, writes under a progress window and offers to
// open what it wrote. Handlers keep the names of the menu items that start them.
// While a filter narrows a list, each that holds the list first asks whether to give
// only the entries the filter shows.
class CollectionExports {
public:
    // shownFile: the collection's file as the title names it, for the catalogue's heading.
    // narrowing: the entries the open filter shows, while it hides some of its list.
    CollectionExports(Platform& platform, AppWindows& windows, const CollectionDocument& document, QWidget& window,
                      std::function<QString()> shownFile, std::function<std::optional<ListSelection>()> narrowing);

    void txtexportClick();
    void HTMLDateihtmhtml1Click();
    void ExportDifFilmClick();
    void ExportDifSpielClick();
    void ExportCsvFilmClick();
    void ExportCsvSpielClick();
    void PdfExportClick();
    void MainPrintClick();
    void Filmliste1Click();
    void Spieleliste1Click();
    // Copies the grid into a new workbook saved under FileName; false when saving failed.
    bool StringgridToExcel(const TStringGrid& Grid, const QString& FileName, const WorkbookProgress& progress = {});

private:
    bool refuseEmptyExport();
    // The filter's entries when it narrows list (either list where none is named) and
    // the user wants only these; nothing for the whole list.
    std::optional<ListSelection> askFilteredOnly(std::optional<CollectionList> list = std::nullopt);
    // Writes the collection's export through write, of the filter's entries where the user wants only these.
    void exportCollection(FileDialog& dialog, std::optional<CollectionList> list,
                          const std::function<void(ExportText& out, const ExportSource& source)>& write,
                          const QString& successText);
    void exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& writeExport,
                  const QString& successText);
    // Lets the user choose the file, has write put the export there under a progress
    // window with "Abbrechen", offers to open it. write returns false when cancelled,
    // having written nothing.
    void exportFileTo(FileDialog& dialog, const std::function<bool(const std::string& path, Progress&)>& write,
                      const QString& successText);
    template <typename Record>
    void exportToExcel();
    // What printing and the PDF show: the collection with lines, named after its file.
    CatalogueContent catalogueContent(const std::optional<ListSelection>& selection) const;

    Platform& platform_;
    AppWindows& windows_;
    const CollectionDocument& document_;
    QWidget& window_;
    std::function<QString()> shownFile_;
    std::function<std::optional<ListSelection>()> narrowing_;
    FileDialog SaveDialogtxt_;
    FileDialog SaveDialoghtml_;
    FileDialog SaveDialogdif_;
    FileDialog SaveDialogxls_;
    FileDialog SaveDialogcsv_;
    FileDialog SaveDialogpdf_;
};
