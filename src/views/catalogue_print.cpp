#include "views/catalogue_print.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "data/file_identity.h"
#include "data/record_kind.h"
#include "export/exports.h"
#include "widgets/widget_text.h"

namespace {

// Sizes in points (1/72 inch); the layout turns them into device pixels.
constexpr double kBodySize = 9;
constexpr double kHeadingSize = 13;
constexpr double kHeaderSize = 10;
constexpr double kCellPadding = 3;
constexpr double kSectionGap = 18;
constexpr double kBandGap = 10;  // between the header or footer and the content

// One section of the catalogue: a table of records or a list of numbered lines.
// Column 0 is the entry's number in its list; the others come from cell, as stored:
// they are shown on one line (OnOneLine), as in every export.
struct Section {
    QString heading;
    QStringList titles;          // column titles; none for numbered lines
    std::vector<double> shares;  // how the columns after the number share the spare width
    int rows = 0;
    std::function<std::string_view(int row, int column)> cell;
    const std::vector<int>* positions = nullptr;  // the rows' places in a filtered list

    QString number(int row) const { return QString::number((positions ? (*positions)[row] : row) + 1); }
};

// A list a filter narrows shows only the selected records, under "<heading> (Filter: <text>)".
template <typename Records>
Section RecordSection(const char* heading, const Records& records, std::vector<double> shares,
                      const ListSelection* selection) {
    using Record = typename Records::value_type;
    Section section{QString::fromUtf8(heading), {}, std::move(shares), static_cast<int>(records.size()), {}};
    for (const std::string_view title : RecordKind<Record>::exportTitles) {
        section.titles << QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    if (selection != nullptr && selection->list == RecordKind<Record>::list) {
        std::string storage;
        section.heading += QStringLiteral(" (Filter: %1)").arg(ToWidgetText(OnOneLine(selection->filter, storage)));
        section.positions = &selection->positions;
        section.rows = static_cast<int>(selection->positions.size());
        section.cell = [&records, &positions = selection->positions](int row, int column) {
            return Fields(records[positions[row]])[column - 1]->view();
        };
        return section;
    }
    section.cell = [&records](int row, int column) { return Fields(records[row])[column - 1]->view(); };
    return section;
}

Section LineSection(const char* heading, const std::vector<std::string>& lines) {
    return Section{QString::fromUtf8(heading), {}, {1}, static_cast<int>(lines.size()), [&lines](int row, int) {
                       return std::string_view(lines[row]);
                   }};
}

Section TableSection(const PrintedTable& table) {
    return Section{table.heading, table.titles, table.shares, static_cast<int>(table.rows.size()),
                   [&rows = table.rows](int row, int column) { return std::string_view(rows[row][column - 1]); }};
}

// The sections in the order of the text report; empty lists are left out.
std::vector<Section> Sections(const CatalogueContent& content) {
    std::vector<Section> all;
    if (content.table) {
        all.push_back(TableSection(*content.table));
    } else {
        all.push_back(RecordSection("Filmliste", content.store.films().all(), {30, 10, 12, 14, 34}, content.selection));
        all.push_back(LineSection("Filme: Wunschliste", content.lines.filmWunsch));
        all.push_back(RecordSection("Spieleliste", content.store.spiele().all(), {36, 10, 16, 38}, content.selection));
        all.push_back(LineSection("Spiele: Wunschliste", content.lines.spielWunsch));
        all.push_back(LineSection("Verliehen", content.lines.verleih));
    }
    std::erase_if(all, [](const Section& s) { return s.rows == 0; });
    return all;
}

// Sized in the layout device's pixels, so that the pages look the same on any painter
// that scales them: a preview on the screen as well as the paper.
QFont CatalogueFont(double pixels, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    // Without kerning a text is exactly as wide as its characters, which lets the
    // layout measure 100,000 rows by table lookup.
    font.setKerning(false);
    return font;
}

// A font with its measures on one device.
struct Face {
    Face(double points, bool bold, const QPaintDevice& device)
        : font(CatalogueFont(points * device.logicalDpiY() / 72.0, bold)), metrics(font, &device) {}
    QFont font;
    QFontMetricsF metrics;
};

// Breaks the layout's text into lines of width, at word boundaries or anywhere in a
// word longer than a line, one line every lineSpacing of the face; returns the lines.
int BreakLines(QTextLayout& layout, const Face& face, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * face.metrics.lineSpacing()));
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

enum class ItemKind : std::uint8_t { Heading, ColumnTitles, Row };

// One band of a page: a section heading, a row of column titles or a row of cells.
struct Item {
    ItemKind kind;
    int section;
    int row;
    float y;
    float height;
};

}  // namespace

struct CataloguePages::Layout {
    Layout(const CatalogueContent& content, QPagedPaintDevice& pagedDevice);

    double points(double pt) const { return pt * unit; }
    double textWidth(std::string_view cp1252) const;
    // Lines that text takes when wrapped to width.
    int wrappedLines(const QString& text, const Face& face, double width) const;
    // fits: the text stands on one line; otherwise it is broken as wrappedLines breaks it.
    void drawText(QPainter& painter, const QString& text, const Face& face, const QRectF& box, bool fits) const;
    void drawText(QPainter& painter, const QString& text, const Face& face, const QRectF& box) const {
        drawText(painter, text, face, box, face.metrics.horizontalAdvance(text) <= box.width());
    }
    int lineCount(const QString& text, const Face& face, double width) const {
        return face.metrics.horizontalAdvance(text) <= width ? 1 : wrappedLines(text, face, width);
    }
    // The width of the widest run of characters between blanks in a column's cells,
    // in the body face.
    double widestWord(const Section& section, int column) const;
    std::vector<double> columnEdges(const Section& section) const;
    double titlesHeight(int section) const;
    double rowHeight(int section, int row) const;
    // Lays out further rows until enough() says stop or everything is laid out;
    // returns whether everything is.
    bool advance(const std::function<bool()>& enough);
    // Whether page index exists, laying out as far as it reaches.
    bool reach(int index);
    int completePages() const { return static_cast<int>(pageStarts.size()) - (done ? 0 : 1); }
    void place(ItemKind kind, int section, int row, double height);
    void newPage();
    void paintItem(QPainter& painter, const Item& item) const;
    void paintBands(QPainter& painter, int index) const;

    const QPaintDevice& device;
    std::vector<Section> sections;
    QString title;
    QString date;
    double unit;  // device pixels per point
    QSizeF area;  // the printable area, from (0, 0)
    Face body;
    Face bold;
    Face heading;
    Face header;
    std::array<double, 256> advances{};  // width of each Windows-1252 character in body
    double contentTop;
    double contentBottom;
    std::vector<std::vector<double>> edges;  // per section: left edge of each column, then the right edge
    std::vector<Item> items;
    std::vector<std::size_t> pageStarts;  // first item of each page
    double y = 0;
    // Where the layout goes on: section, row (-1 before its heading), whether a row of
    // the section stands on the current page, and the height of the first row, which
    // the heading is kept with.
    int nextSection = 0;
    int nextRow = -1;
    bool rowOnPage = false;
    double titles = 0;
    double firstRowHeight = 0;
    bool done = false;
};

CataloguePages::Layout::Layout(const CatalogueContent& content, QPagedPaintDevice& pagedDevice)
    : device(pagedDevice),
      sections(Sections(content)),
      title(content.fileName.isEmpty() ? QStringLiteral("CD-Sammlung")
                                       : QStringLiteral("CD-Sammlung: ") + content.fileName),
      date(QStringLiteral("Stand: ") + content.date.toString(QStringLiteral("dd.MM.yyyy"))),
      unit(pagedDevice.logicalDpiY() / 72.0),
      area(pagedDevice.pageLayout().paintRectPixels(pagedDevice.logicalDpiX()).size()),
      body(kBodySize, false, pagedDevice),
      bold(kBodySize, true, pagedDevice),
      heading(kHeadingSize, true, pagedDevice),
      header(kHeaderSize, true, pagedDevice) {
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        advances[byte] = body.metrics.horizontalAdvance(ToWidgetText(std::string_view(&c, 1)));
    }
    contentTop = header.metrics.lineSpacing() + points(kBandGap);
    contentBottom = area.height() - body.metrics.lineSpacing() - points(kBandGap);
    for (const Section& section : sections) edges.push_back(columnEdges(section));
    newPage();
}

double CataloguePages::Layout::textWidth(std::string_view cp1252) const {
    double width = 0;
    for (const char c : cp1252) width += advances[static_cast<unsigned char>(c)];
    return width;
}

int CataloguePages::Layout::wrappedLines(const QString& text, const Face& face, double width) const {
    QTextLayout layout(text, face.font, &device);
    return BreakLines(layout, face, width);
}

void CataloguePages::Layout::drawText(QPainter& painter, const QString& text, const Face& face, const QRectF& box,
                                      bool fits) const {
    painter.setFont(face.font);
    if (fits) {
        painter.drawText(QPointF(box.left(), box.top() + face.metrics.ascent()), text);
        return;
    }
    QTextLayout layout(text, face.font, &device);
    BreakLines(layout, face, box.width());
    layout.draw(&painter, box.topLeft());
}

double CataloguePages::Layout::widestWord(const Section& section, int column) const {
    double widest = 0;
    for (int row = 0; row < section.rows; ++row) {
        double word = 0;
        for (const char c : section.cell(row, column)) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                widest = std::max(widest, word);
                word = 0;
            } else {
                word += advances[static_cast<unsigned char>(c)];
            }
        }
        widest = std::max(widest, word);
    }
    return widest;
}

// Every column gets at least the width of its title (the number column also of the
// highest number) and, where the line has room for them, of its widest word, so that
// a line breaks inside a word only where the word is wider than its column can be;
// the widest words give way first. The rest of the line is shared out by the
// section's shares.
std::vector<double> CataloguePages::Layout::columnEdges(const Section& section) const {
    const std::size_t columns = section.shares.size() + 1;
    const double padding = 2 * points(kCellPadding);
    std::vector<double> least(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c < static_cast<std::size_t>(section.titles.size())) {
            least[c] = bold.metrics.horizontalAdvance(section.titles[static_cast<qsizetype>(c)]);
        }
    }
    least[0] = std::max(least[0], body.metrics.horizontalAdvance(section.number(section.rows - 1)));
    for (double& width : least) width += padding;
    const double leastSum = std::accumulate(least.begin(), least.end(), 0.0);
    if (leastSum > area.width()) {
        std::vector<double> result{0};
        for (const double width : least) result.push_back(result.back() + width * area.width() / leastSum);
        return result;
    }
    std::vector<double> wanted = least;
    for (std::size_t c = 1; c < columns; ++c) {
        // Rounded up: the line breaker measures in fractions of its own.
        wanted[c] = std::max(least[c], std::ceil(widestWord(section, static_cast<int>(c))) + padding);
    }
    while (std::accumulate(wanted.begin(), wanted.end(), 0.0) > area.width()) {
        std::size_t widest = 0;
        for (std::size_t c = 1; c < columns; ++c) {
            if (wanted[c] - least[c] > wanted[widest] - least[widest]) widest = c;
        }
        wanted[widest] = least[widest];
    }
    // Columns whose share is narrower than they want take what they want; the others
    // share what is left, until every column has its due.
    std::vector<bool> raised(columns, false);
    std::vector<double> widths;
    for (bool changed = true; changed;) {
        double spare = area.width();
        double shareSum = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            spare -= raised[c] ? wanted[c] : least[c];
            if (c > 0 && !raised[c]) shareSum += section.shares[c - 1];
        }
        const double perShare = shareSum > 0 ? spare / shareSum : 0;
        widths = least;
        changed = false;
        for (std::size_t c = 1; c < columns; ++c) {
            widths[c] = raised[c] ? wanted[c] : least[c] + perShare * section.shares[c - 1];
            if (widths[c] < wanted[c]) raised[c] = changed = true;
        }
    }
    std::vector<double> result{0};
    for (const double width : widths) result.push_back(result.back() + width);
    return result;
}

double CataloguePages::Layout::titlesHeight(int s) const {
    const Section& section = sections[s];
    if (section.titles.isEmpty()) return 0;
    int lines = 1;
    for (qsizetype c = 0; c < section.titles.size(); ++c) {
        const double width = edges[s][c + 1] - edges[s][c] - 2 * points(kCellPadding);
        lines = std::max(lines, lineCount(section.titles[c], bold, width));
    }
    return lines * bold.metrics.lineSpacing() + 2 * points(kCellPadding);
}

double CataloguePages::Layout::rowHeight(int s, int row) const {
    const Section& section = sections[s];
    int lines = 1;
    for (std::size_t c = 1; c <= section.shares.size(); ++c) {
        std::string storage;
        const std::string_view text = OnOneLine(section.cell(row, static_cast<int>(c)), storage);
        const double width = edges[s][c + 1] - edges[s][c] - 2 * points(kCellPadding);
        if (textWidth(text) <= width) continue;
        lines = std::max(lines, wrappedLines(ToWidgetText(text), body, width));
    }
    return lines * body.metrics.lineSpacing() + 2 * points(kCellPadding);
}

void CataloguePages::Layout::place(ItemKind kind, int section, int row, double height) {
    items.push_back(Item{kind, section, row, static_cast<float>(y), static_cast<float>(height)});
    y += height;
}

void CataloguePages::Layout::newPage() {
    pageStarts.push_back(items.size());
    y = contentTop;
}

// A heading stays with its column titles and first row; a row that does not fit
// starts a new page under repeated column titles. Only a row taller than a whole
// page is cut off at its foot. Rows are measured only as far as asked, so the first
// pages of a long catalogue are ready long before its last.
bool CataloguePages::Layout::advance(const std::function<bool()>& enough) {
    while (nextSection < static_cast<int>(sections.size())) {
        if (enough()) return false;
        const int s = nextSection;
        if (nextRow < 0) {
            const double headingHeight = heading.metrics.lineSpacing() + points(kCellPadding);
            const double gap = y > contentTop ? points(kSectionGap) : 0;
            titles = titlesHeight(s);
            firstRowHeight = rowHeight(s, 0);
            if (y > contentTop && y + gap + headingHeight + titles + firstRowHeight > contentBottom) {
                newPage();
            } else {
                y += gap;
            }
            place(ItemKind::Heading, s, 0, headingHeight);
            if (titles > 0) place(ItemKind::ColumnTitles, s, 0, titles);
            rowOnPage = false;
            nextRow = 0;
        } else if (nextRow < sections[s].rows) {
            const double height = nextRow == 0 ? firstRowHeight : rowHeight(s, nextRow);
            if (rowOnPage && y + height > contentBottom) {
                newPage();
                if (titles > 0) place(ItemKind::ColumnTitles, s, 0, titles);
            }
            place(ItemKind::Row, s, nextRow, height);
            rowOnPage = true;
            ++nextRow;
        } else {
            ++nextSection;
            nextRow = -1;
        }
    }
    done = true;
    return true;
}

bool CataloguePages::Layout::reach(int index) {
    if (index < 0) return false;
    advance([&] { return static_cast<int>(pageStarts.size()) > index + 1; });
    return index < static_cast<int>(pageStarts.size());
}

void CataloguePages::Layout::paintItem(QPainter& painter, const Item& item) const {
    const Section& section = sections[item.section];
    const std::vector<double>& x = edges[item.section];
    const double pad = points(kCellPadding);
    const auto cellBox = [&](std::size_t c) {
        return QRectF(x[c] + pad, item.y + pad, x[c + 1] - x[c] - 2 * pad, item.height - 2 * pad);
    };
    switch (item.kind) {
        case ItemKind::Heading:
            drawText(painter, section.heading, heading, QRectF(0, item.y, area.width(), item.height));
            break;
        case ItemKind::ColumnTitles:
            painter.fillRect(QRectF(0, item.y, x.back(), item.height), QColor(225, 225, 225));
            for (qsizetype c = 0; c < section.titles.size(); ++c) {
                drawText(painter, section.titles[c], bold, cellBox(static_cast<std::size_t>(c)));
            }
            break;
        case ItemKind::Row: {
            const QString number = section.number(item.row);
            const QRectF numberBox = cellBox(0);
            painter.setFont(body.font);
            painter.drawText(QPointF(numberBox.right() - body.metrics.horizontalAdvance(number),
                                     numberBox.top() + body.metrics.ascent()),
                             number);
            for (std::size_t c = 1; c <= section.shares.size(); ++c) {
                std::string storage;
                const std::string_view text = OnOneLine(section.cell(item.row, static_cast<int>(c)), storage);
                const QRectF box = cellBox(c);
                drawText(painter, ToWidgetText(text), body, box, textWidth(text) <= box.width());
            }
            painter.setPen(QPen(QColor(190, 190, 190), 0));
            painter.drawLine(QPointF(0, item.y + item.height), QPointF(x.back(), item.y + item.height));
            painter.setPen(Qt::black);
            break;
        }
    }
}

// The header line with file name and date, and the page number at the foot.
void CataloguePages::Layout::paintBands(QPainter& painter, int index) const {
    const double headerBase = header.metrics.ascent();
    painter.setFont(header.font);
    painter.drawText(QPointF(0, headerBase), title);
    painter.drawText(QPointF(area.width() - header.metrics.horizontalAdvance(date), headerBase), date);
    const double rule = header.metrics.lineSpacing() + points(kBandGap) / 3;
    painter.setPen(QPen(Qt::black, points(0.5)));
    painter.drawLine(QPointF(0, rule), QPointF(area.width(), rule));
    painter.setPen(Qt::black);

    const QString pageText = done ? QStringLiteral("Seite %1 von %2").arg(index + 1).arg(pageStarts.size())
                                  : QStringLiteral("Seite %1 von … (wird noch gezählt)").arg(index + 1);
    painter.setFont(body.font);
    painter.drawText(
        QPointF((area.width() - body.metrics.horizontalAdvance(pageText)) / 2, area.height() - body.metrics.descent()),
        pageText);
}

CataloguePages::CataloguePages(const CatalogueContent& content, QPagedPaintDevice& device)
    : layout_(std::make_unique<Layout>(content, device)) {}

CataloguePages::~CataloguePages() = default;

int CataloguePages::pageCount() const {
    layout_->advance([] { return false; });
    return static_cast<int>(layout_->pageStarts.size());
}

int CataloguePages::knownPages() const { return layout_->completePages(); }

bool CataloguePages::counted() const { return layout_->done; }

bool CataloguePages::countFor(std::chrono::milliseconds budget) const {
    const auto end = std::chrono::steady_clock::now() + budget;
    int steps = 0;
    // The clock is read every few rows: a row takes microseconds.
    return layout_->advance([&] { return ++steps % 32 == 0 && std::chrono::steady_clock::now() >= end; });
}

bool CataloguePages::hasPage(int index) const { return layout_->reach(index); }

void CataloguePages::paintPage(QPainter& painter, int index) const {
    Layout& layout = *layout_;
    if (!layout.reach(index)) return;
    painter.save();
    layout.paintBands(painter, index);
    const auto at = static_cast<std::size_t>(index);
    const std::size_t end = at + 1 < layout.pageStarts.size() ? layout.pageStarts[at + 1] : layout.items.size();
    for (std::size_t i = layout.pageStarts[at]; i < end; ++i) layout.paintItem(painter, layout.items[i]);
    painter.restore();
}

bool CataloguePages::paintPages(QPainter& painter, QPagedPaintDevice& device, int first, int last,
                                const PageProgress& progress) const {
    const int count = pageCount();
    const int from = std::max(first, 0);
    const int to = std::min(last, count - 1);
    for (int index = from; index <= to; ++index) {
        if (progress && !progress(index - from, to - from + 1)) return false;
        if (index > from) device.newPage();
        paintPage(painter, index);
    }
    return true;
}

QPageLayout CataloguePageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

namespace {

// The pages first to last (from 0, clipped to the document) as PDF bytes on paper;
// nothing when progress stopped it.
std::optional<QByteArray> PdfBytes(const CatalogueContent& content, const QPageLayout& paper, int first, int last,
                                   const PageProgress& progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(paper);
        writer.setTitle(QStringLiteral("Tessarin Liste"));
        writer.setCreator(QStringLiteral("Tessarin v1.0"));
        const CataloguePages pages(content, writer);
        QPainter painter(&writer);
        if (!pages.paintPages(painter, writer, first, last, progress)) return std::nullopt;
    }
    return bytes;
}

bool WritePdfBytes(const std::string& path, const std::optional<QByteArray>& bytes) {
    if (!bytes) return false;
    WriteExportFile(path, std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    return true;
}

}  // namespace

bool PrintCatalogue(const CatalogueContent& content, QPrinter& printer, const PageProgress& progress) {
    const bool range = printer.fromPage() > 0;
    const int first = range ? printer.fromPage() - 1 : 0;
    const int last = range ? printer.toPage() - 1 : std::numeric_limits<int>::max();
    // Printing into a file goes the way of every export: the file is replaced whole
    // or left as it was.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const std::string target = QFile::encodeName(printer.outputFileName()).toStdString();
        RefuseSourceAsTarget(target, content.sourceFile);
        return WritePdfBytes(target, PdfBytes(content, printer.pageLayout(), first, last, progress));
    }
    const CataloguePages pages(content, printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw std::runtime_error(
            QStringLiteral("Der Drucker %1 kann nicht drucken.").arg(printer.printerName()).toStdString());
    }
    if (pages.paintPages(painter, printer, first, last, progress)) return true;
    printer.abort();  // what reached the printer's queue is withdrawn
    return false;
}

QByteArray CataloguePdf(const CatalogueContent& content) {
    return *PdfBytes(content, CataloguePageLayout(), 0, std::numeric_limits<int>::max(), {});
}

bool WriteCataloguePdf(const std::string& path, const CatalogueContent& content, const PageProgress& progress) {
    return WritePdfBytes(path, PdfBytes(content, CataloguePageLayout(), 0, std::numeric_limits<int>::max(), progress));
}
