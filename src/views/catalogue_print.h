#pragma once

#include <QByteArray>
#include <QDate>
#include <QPageLayout>
#include <QString>
#include <memory>
#include <string>

#include "data/collection_file.h"
#include "data/datbas.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// What the printed catalogue shows: the collection, the name of its file (empty for
// a collection never saved) and the day it is printed.
struct CatalogueContent {
    const TDatBas& store;
    const CollectionLines& lines;
    QString fileName;
    QDate date;
    std::string sourceFile{};  // the collection's file, which printing into a file must not replace
};

// The catalogue laid out for the paper of one device: a header line with the file
// name and the date and a footer "Seite n von m" on every page; films and games as
// tables whose column headings repeat on every page, wishes and lending lines as
// numbered lines; long fields wrap within their column and no row is split. All pages
// are measured once up front; painting a page then touches only that page's rows.
class CataloguePages {
public:
    CataloguePages(const CatalogueContent& content, QPagedPaintDevice& device);
    ~CataloguePages();
    CataloguePages(const CataloguePages&) = delete;
    CataloguePages& operator=(const CataloguePages&) = delete;

    int pageCount() const;
    // Paints page index (from 0) into the device's printable area.
    void paintPage(QPainter& painter, int index) const;
    // Paints pages first to last (from 0) onto device, which painter is open on.
    void paintPages(QPainter& painter, QPagedPaintDevice& device, int first, int last) const;

private:
    struct Layout;
    std::unique_ptr<Layout> layout_;
};

// A4 portrait with margins of 15 mm: the paper the catalogue starts from.
QPageLayout CataloguePageLayout();

// Prints the catalogue on printer: the pages the print dialog chose, or all of them.
// A printer that prints into a PDF file writes it like WriteCataloguePdf (FileError);
// a printer that cannot start throws std::runtime_error with a German text.
void PrintCatalogue(const CatalogueContent& content, QPrinter& printer);

// The catalogue as PDF bytes, A4 portrait.
QByteArray CataloguePdf(const CatalogueContent& content);

// Writes the catalogue as a PDF file, replacing path whole or leaving it as it was.
// Throws FileError like every other export. Needs a QGuiApplication for the fonts,
// but no window: the offscreen platform serves.
void WriteCataloguePdf(const std::string& path, const CatalogueContent& content);
