/*
 * Draws the collection's counts as bar and pie charts, with a table of the same rows beside them.
 * A document change goes through figures_ to showFigures, which redraws just the charts whose rows
 * differ from Page::shown. While the window is hidden, changes only set stale_, and the next
 * showEvent counts everything again before drawing. Clicks on bars and Return in a table meet in
 * showEntriesOf, which turns a row of Page::shown into a field filter for the ShowEntries
 * callback. The value of Chart serves as index into kCharts, pages_ and the tabs, so these must
 * keep the same order.
 */
#include "views/statistik.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <optional>

#include "data/atomic_file.h"
#include "widgets/look.h"
#include "widgets/widget_text.h"

namespace {

// What each chart shows and, for a genre or format, which field filter its rows lead to.
struct ChartText {
    const char* tab;
    const char* name;  // of the chart's widgets, after "Diagramm" and "Tabelle"
    bool pie;
    // Empty means that rows of this chart lead nowhere: showEntriesOf returns before it reads
    // caption, which stays null then.
    std::optional<CollectionList> list;
    const char* caption = nullptr;  // the field filter's caption
};

constexpr std::array<ChartText, kChartCount> kCharts{{
    {"Filme nach Genre", "FilmGenres", false, CollectionList::Filme, "Genre"},
    {"Spiele nach Genre", "SpielGenres", false, CollectionList::Spiele, "Genre"},
    {"Filme nach CD-Format", "FilmFormate", false, CollectionList::Filme, "Format"},
    {"CDs je Eintrag", "CDsJeEintrag", false, std::nullopt},
    {"Verliehen", "Verliehen", true, std::nullopt},
}};

const ChartText& TextOf(Chart chart) { return kCharts[static_cast<std::size_t>(chart)]; }

const QStringList kTableTitles{QStringLiteral("Name"), QStringLiteral("Anzahl"), QStringLiteral("Anteil")};

// The German locale writes a decimal comma: 1 of 3 gives "33,3 %". A total of 0 gives "0,0 %"
// rather than a division by zero.
QString Share(long long count, long long total) {
    const double percent = total > 0 ? 100.0 * static_cast<double>(count) / static_cast<double>(total) : 0.0;
    return QLocale(QLocale::German).toString(percent, 'f', 1) + QStringLiteral(" %");
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

void FillTable(QTableWidget& table, const Figure& figure) {
    const long long total = figure.total();
    // Drops surplus rows together with their items; for rows that stay, setItem below deletes the
    // old item and takes ownership of the new one.
    table.setRowCount(static_cast<int>(figure.rows.size()));
    for (int row = 0; row < table.rowCount(); ++row) {
        const FigureRow& shown = figure.rows[static_cast<std::size_t>(row)];
        table.setItem(row, 0, Cell(ToWidgetText(shown.name)));
        table.setItem(row, 1, Cell(QString::number(shown.count), Qt::AlignRight));
        table.setItem(row, 2, Cell(Share(shown.count, total), Qt::AlignRight));
    }
}

QAbstractSeries* PieOf(const Figure& figure) {
    auto* series = new QPieSeries;
    for (const FigureRow& row : figure.rows) {
        QPieSlice* slice = series->append(ToWidgetText(row.name), static_cast<qreal>(row.count));
        slice->setLabel(QStringLiteral("%1 (%2)").arg(ToWidgetText(row.name)).arg(row.count));
        slice->setLabelVisible(row.count > 0);
    }
    return series;
}

// Adds the series to the chart itself, unlike PieOf, because attachAxis needs the series and the
// axis to belong to the same chart already. One bar and one category are appended per row in the
// same order, so the index of a clicked bar is the row's index in the figure.
QBarSeries* BarsOf(const Figure& figure, QChart& chart) {
    auto* bars = new QBarSet(QStringLiteral("Anzahl"));
    QStringList names;
    long long largest = 0;
    for (const FigureRow& row : figure.rows) {
        *bars << static_cast<qreal>(row.count);
        names << ToWidgetText(row.name);
        largest = std::max(largest, row.count);
    }
    auto* series = new QBarSeries;
    series->append(bars);
    chart.addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    if (names.size() > 6) categories->setLabelsAngle(-45);
    chart.addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    // Whole steps of 1, 2 or 5 times a power of ten, about five of them: counts have no
    // fractions, and a step below one would label its ticks 0, 0, 0 ….
    long long step = 1;
    // Takes the first step of 1, 2, 5, 10, 20 … whose fivefold reaches the largest count. For 37,
    // the steps 1, 2 and 5 reach 5, 10 and 25, then 10 reaches 50 and both loops end. Counts up to
    // 5 keep the step of 1.
    for (long long scale = 1; step * 5 < largest; scale *= 10) {
        for (const long long factor : {1LL, 2LL, 5LL}) {
            step = factor * scale;
            if (step * 5 >= largest) break;
        }
    }
    auto* counts = new QValueAxis;
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(static_cast<qreal>(step));
    // Rounds the top up to a whole step, so the highest tick is at the edge: 37 with step 10 gives
    // (37 + 9) / 10 * 10 = 40. With all counts 0 the largest is taken as 1, so the axis does not
    // shrink to a range from 0 to 0.
    counts->setRange(0, static_cast<qreal>((std::max(largest, 1LL) + step - 1) / step * step));
    chart.addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    return series;
}

// Tab-separated, one line per row, the titles first.
QString TabSeparated(const QTableWidget& table, const QList<int>& rows) {
    QString text = kTableTitles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const int row : rows) {
        QStringList cells;
        // Relies on FillTable having set an item in every column, since item() returns null for a
        // cell without one.
        for (int column = 0; column < table.columnCount(); ++column) cells << table.item(row, column)->text();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

TFStatistik::TFStatistik(Platform& platform, const CollectionDocument& document, ShowEntries showEntries,
                         QWidget* parent)
    : QWidget(parent), platform_(platform), document_(document), showEntries_(std::move(showEntries)) {
    setObjectName(QStringLiteral("FStatistik"));
    setWindowTitle(QStringLiteral("Tessarin - Statistik"));
    PrepareGrowingWindow(*this, 860, 520);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Diagramme"));
    for (std::size_t i = 0; i < kChartCount; ++i) addPage(static_cast<Chart>(i));
    auto* save = new QPushButton(QStringLiteral("Als &Bild speichern…"), this);
    save->setObjectName(QStringLiteral("AlsBildSpeichern"));
    connect(save, &QPushButton::clicked, this, Guarded(platform_, this, &TFStatistik::AlsBildSpeichernClick));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    imageDialog_ =
        MakeFileDialog(FileDialog::Kind::Save, QStringLiteral("Tessarin - Diagramm als Bild speichern"),
                       NameFilters(QStringLiteral("PNG-Bild|*.png|SVG-Grafik|*.svg")), QStringLiteral("png"));
    imageDialog_.fileName = QStringLiteral("Statistik");
}

TFStatistik::~TFStatistik() = default;

void TFStatistik::addPage(Chart chart) {
    const ChartText& text = TextOf(chart);
    auto* holder = new QWidget;
    Page& shown = page(chart);
    shown.view = new QChartView(new QChart, holder);
    shown.view->setObjectName(QStringLiteral("Diagramm") + QLatin1String(text.name));
    shown.view->setRenderHint(QPainter::Antialiasing);
    shown.view->chart()->setTitle(QString::fromUtf8(text.tab));
    shown.view->chart()->legend()->setVisible(text.pie);
    shown.view->setAccessibleName(QString::fromUtf8(text.tab));
    shown.table = new QTableWidget(0, static_cast<int>(kTableTitles.size()), holder);
    shown.table->setObjectName(QStringLiteral("Tabelle") + QLatin1String(text.name));
    shown.table->setAccessibleName(QString::fromUtf8(text.tab));
    shown.table->setHorizontalHeaderLabels(kTableTitles);
    shown.table->verticalHeader()->hide();
    shown.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    shown.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    shown.table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    shown.table->setMinimumWidth(300);
    shown.table->installEventFilter(this);
    auto* layout = new QHBoxLayout(holder);
    layout->addWidget(shown.view, 2);
    layout->addWidget(shown.table, 1);
    tabs_->addTab(holder, QString::fromUtf8(text.tab));
}

void TFStatistik::follow(const DocumentChange& change) {
    if (!isVisible()) {
        // The change itself is not kept: showEvent recounts the whole collection, so one flag
        // stands for any number of missed changes.
        stale_ = true;
        return;
    }
    figures_.follow(change, document_.store(), document_.lines());
    showFigures();
}

void TFStatistik::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // stale_ starts as true, so the first showing fills the window too; the constructor counts
    // nothing.
    if (stale_) {
        figures_.takeAll(document_.store(), document_.lines());
        stale_ = false;
        showFigures();
    }
}

void TFStatistik::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stale_ = true;  // a closed window does not follow; it counts anew when it opens
}

void TFStatistik::showFigures() {
    for (std::size_t i = 0; i < kChartCount; ++i) showFigure(static_cast<Chart>(i));
}

// Only a chart whose figures changed is drawn anew.
void TFStatistik::showFigure(Chart chart) {
    Figure figure = figures_.figure(chart);
    Page& shown = page(chart);
    if (figure.rows == shown.shown.rows && shown.table->rowCount() == static_cast<int>(figure.rows.size())) return;
    QChart& drawn = *shown.view->chart();
    drawn.removeAllSeries();
    // removeAxis hands the axis back to the caller, so it has to be deleted here; otherwise each
    // redraw would leave the old axes in memory. removeAllSeries above deletes the series itself,
    // and with it the click connection.
    for (QAbstractAxis* axis : drawn.axes()) {
        drawn.removeAxis(axis);
        delete axis;
    }
    if (TextOf(chart).pie) {
        drawn.addSeries(PieOf(figure));
    } else {
        QBarSeries* bars = BarsOf(figure, drawn);
        connect(bars, &QBarSeries::clicked, this,
                [this, chart](int index) { RunGuarded(platform_, [&] { showEntriesOf(chart, index); }); });
    }
    FillTable(*shown.table, figure);
    shown.shown = std::move(figure);
}

void TFStatistik::showEntriesOf(Chart chart, int row) {
    const ChartText& text = TextOf(chart);
    // Looks the row up in what is on screen, so the index matches the bar or table row the user
    // chose. The row is -1 when Return is pressed without a current cell, and the range test drops
    // it.
    const auto& rows = page(chart).shown.rows;
    if (!text.list || row < 0 || row >= static_cast<int>(rows.size())) return;
    const FigureRow& shown = rows[static_cast<std::size_t>(row)];
    if (shown.kind == FigureRow::Kind::Other) return;  // "andere" names no single value
    showEntries_(*text.list, FieldFilterText(text.caption, shown.kind == FigureRow::Kind::Empty ? "" : shown.name));
}

void TFStatistik::copyTable(Chart chart) {
    const QTableWidget& table = *page(chart).table;
    QList<int> rows;
    // selectedRows promises no order, so the rows are sorted to be copied from top to bottom, even
    // when the lower one was selected first.
    for (const QModelIndex& index : table.selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        for (int row = 0; row < table.rowCount(); ++row) rows << row;
    }
    platform_.setClipboardText(TabSeparated(table, rows));
}

Chart TFStatistik::shownChart() const { return static_cast<Chart>(tabs_->currentIndex()); }

void TFStatistik::AlsBildSpeichernClick() {
    const auto chosen = platform_.execFileDialog(imageDialog_);
    if (!chosen) return;
    const std::string path = QFile::encodeName(*chosen).toStdString();
    // Asked before the image is drawn or the file opened; its result is not looked at, so it can
    // stop the export only by throwing.
    document_.refuseAsExportTarget(path);
    QChartView& view = *page(shownChart()).view;
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    if (imageDialog_.selectedFilter == imageDialog_.filters.value(1)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&image);
        svg.setSize(view.size());
        svg.setViewBox(view.rect());
        svg.setTitle(view.chart()->title());
        // The painter is destroyed before svg at the end of this block, and that is when the
        // generator finishes the document in image. Taking it out of the block would let the file
        // be written with an incomplete SVG.
        QPainter painter(&svg);
        view.render(&painter);
    } else {
        view.grab().save(&image, "PNG");
    }
    AtomicFile file(path);
    file.write(image.data().constData(), static_cast<std::size_t>(image.data().size()));
    file.commit();
}

bool TFStatistik::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    for (std::size_t i = 0; i < kChartCount; ++i) {
        if (watched != pages_[i].table) continue;
        const auto chart = static_cast<Chart>(i);
        // Returning true keeps the key from the table, whose own Copy would put just the current
        // cell's text on the clipboard.
        if (key->matches(QKeySequence::Copy)) {
            RunGuarded(platform_, [&] { copyTable(chart); });
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            RunGuarded(platform_, [&] { showEntriesOf(chart, pages_[i].table->currentRow()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
