#pragma once

#include <QByteArray>
#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/collection_file.h"
#include "data/datbas.h"
#include "export/export_source.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// A table of its own, printed in place of the collection's lists (the loans window
// prints what it shows): Windows-1252 cells, its rows numbered like the lists' rows.
struct PrintedTable {
    QString heading;
    QStringList titles;          // the number column's first
    std::vector<double> shares;  // how the columns after the number share the spare width
    std::vector<std::vector<std::string>> rows;
};

// What the printed catalogue shows: the collection, the name of its file (empty for
// a collection never saved) and the day it is printed; where a filter narrows the film
// or game list, only its entries, under a heading that names the filter.
struct CatalogueContent {
    const TDatBas& store;
    const CollectionLines& lines;
    QString fileName;
    QDate date;
    std::string sourceFile{};  // the collection's file, which printing into a file must not replace
    const ListSelection* selection = nullptr;
    std::optional<PrintedTable> table{};
};

// Reports pages done of total while pages are painted; false stops the painting.
using PageProgress = std::function<bool(int done, int total)>;

// The catalogue laid out for the paper of one device: a header line with the file
// name and the date and a footer "Seite n von m" on every page; films and games as
// tables whose column headings repeat on every page, wishes and lending lines as
// numbered lines; long fields wrap within their column and no row is split. Pages are
// measured only as far as they are asked for, so the first page of a long catalogue
// is there at once; until all are measured, a page's footer says the count is not
// known yet. Painting a page touches only that page's rows.
class CataloguePages {
public:
    CataloguePages(const CatalogueContent& content, QPagedPaintDevice& device);
    ~CataloguePages();
    CataloguePages(const CataloguePages&) = delete;
    CataloguePages& operator=(const CataloguePages&) = delete;

    // All pages, measuring the rest first.
    int pageCount() const;
    // Pages measured to their end so far, and whether that is all of them.
    int knownPages() const;
    bool counted() const;
    // Measures further pages for about budget; returns counted().
    bool countFor(std::chrono::milliseconds budget) const;
    // Whether page index (from 0) exists, measuring as far as it.
    bool hasPage(int index) const;
    // Paints page index (from 0) into the device's printable area.
    void paintPage(QPainter& painter, int index) const;
    // Paints pages first to last (from 0) onto device, which painter is open on; false
    // when progress stopped it.
    bool paintPages(QPainter& painter, QPagedPaintDevice& device, int first, int last,
                    const PageProgress& progress = {}) const;

private:
    struct Layout;
    std::unique_ptr<Layout> layout_;
};

// A4 portrait with margins of 15 mm: the paper the catalogue starts from.
QPageLayout CataloguePageLayout();

// Prints the catalogue on printer: the pages the print dialog chose, or all of them.
// A printer that prints into a PDF file writes it like WriteCataloguePdf (FileError);
// a printer that cannot start throws std::runtime_error with a German text. False when
// progress stopped it: a file is then left as it was, a print job withdrawn.
bool PrintCatalogue(const CatalogueContent& content, QPrinter& printer, const PageProgress& progress = {});

// The catalogue as PDF bytes, A4 portrait.
QByteArray CataloguePdf(const CatalogueContent& content);

// Writes the catalogue as a PDF file, replacing path whole or leaving it as it was.
// Throws FileError like every other export. Needs a QGuiApplication for the fonts,
// but no window: the offscreen platform serves. False, and no file written, when
// progress stopped it.
bool WriteCataloguePdf(const std::string& path, const CatalogueContent& content, const PageProgress& progress = {});
