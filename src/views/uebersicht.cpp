/*
 * Shows film or game records as a table that can be sorted and opened row by row. FillTable writes
 * the records into the grid, remembers their kind in shown_ and clears the sort state; from then
 * on sorting and the detail view work on the grid's cells, without the store. sortByColumn
 * reorders the grid rows, and showDetail passes one row's number and cells to the window given
 * through setDetailView, so a double click or Enter opens nothing until that is set.
 */
#include "views/uebersicht.h"

#include <QAction>
#include <QHeaderView>
#include <numeric>
#include <string>
#include <string_view>

#include "sort/table_order.h"
#include "ui_uebersicht.h"
#include "views/detailansicht.h"
#include "views/string_grid.h"
#include "widgets/look.h"

namespace {

// Films and games both hold their CD count as the second field.
constexpr std::size_t kCountField = 1;
// Column 0 holds the record number, so field 1 stands in column 2. sortByColumn relies on this to
// compare CD counts as numbers; moving the field breaks the build here.
static_assert(RecordKind<TFilm>::tableTitles[kCountField + 1] == "CDs");
static_assert(RecordKind<TSpiel>::tableTitles[kCountField + 1] == "CDs");

}  // namespace

TFUebersicht::TFUebersicht(Platform& platform, QWidget* anchor, QWidget* parent)
    : TCornerDialog(*anchor, parent), platform_(platform), ui(std::make_unique<Ui::TFUebersicht>()) {
    ui->setupUi(this);
    PrepareGrowingWindow(*this, 907, 673);
    using Share = GrowingPlaces::Share;
    places_.add(ui->SGTab, {.right = Share::Whole, .bottom = Share::Whole});
    places_.add(ui->SpeedButton1, {.top = Share::Whole, .right = Share::Whole, .bottom = Share::Whole});
    connect(ui->SGTab, &TStringGrid::cellDoubleClicked, this, Guarded(platform_, this, &TFUebersicht::SGTabDblClick));
    connect(ui->SGTab, &TStringGrid::rowEntered, this, Guarded(platform_, this, &TFUebersicht::SGTabEnter));
    QHeaderView* titles = ui->SGTab->horizontalHeader();
    titles->setSectionsClickable(true);
    connect(titles, &QHeaderView::sectionClicked, this, &TFUebersicht::sortByColumn);
    addSortKeys();
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this,
            Guarded(platform_, this, &TFUebersicht::SpeedButton1Click));
}

TFUebersicht::~TFUebersicht() = default;

TStringGrid& TFUebersicht::grid() { return *ui->SGTab; }

void TFUebersicht::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    places_.place(size() - minimumSize());
}

void TFUebersicht::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->SGTab->setFocus();  // the arrow keys move through the table at once
}

// Ctrl+1 for the first column title and so on: the keyboard's click on it. A key
// beyond the last column of the games does nothing.
void TFUebersicht::addSortKeys() {
    constexpr int kMostColumns = static_cast<int>(RecordKind<TFilm>::tableTitles.size());
    for (int column = 0; column < kMostColumns; ++column) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("SortiereSpalte%1").arg(column + 1));
        // The digit keys have consecutive codes, so column 2 gets Ctrl+3.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + column)));
        // The shortcut works once the action is added to a widget; the parent given above just
        // settles who deletes it.
        addAction(action);
        connect(action, &QAction::triggered, this, [this, column] { sortByColumn(column); });
    }
}

template <typename Record>
void TFUebersicht::FillTable(const TDatBas& store) {
    // Three records give the positions {0, 1, 2}, so the full table takes the same path as a
    // selection of records.
    std::vector<std::size_t> all(store.records<Record>().count());
    std::iota(all.begin(), all.end(), std::size_t{0});
    FillTable<Record>(store, all);
}

template <typename Record>
void TFUebersicht::FillTable(const TDatBas& store, const std::vector<std::size_t>& positions) {
    using Kind = RecordKind<Record>;
    shown_ = Kind::list;
    setWindowTitle(QString::fromUtf8(Kind::tableCaption.data(), static_cast<qsizetype>(Kind::tableCaption.size())));
    ui->SGTab->setAccessibleName(QStringLiteral("Tabellenübersicht ") +
                                 QString::fromUtf8(Kind::many.data(), static_cast<qsizetype>(Kind::many.size())));
    FillRecordGrid(ui->SGTab->grid(), store.records<Record>().all(), positions);
    ui->SGTab->setColumnWidths({Kind::overviewWidths.begin(), Kind::overviewWidths.end()});
    ui->SGTab->selectHeaderCell();
    // The new rows stand in the order of positions. No column equals -1, so the next sort starts
    // ascending whichever title is clicked.
    sortedBy_ = -1;
    ui->SGTab->horizontalHeader()->setSortIndicatorShown(false);
}

void TFUebersicht::sortByColumn(int column) {
    GridModel& grid = ui->SGTab->grid();
    if (column < 0 || column >= grid.gridColumns()) return;
    // Compared before sortedBy_ changes: repeated clicks on one title give ascending, descending,
    // ascending; another title starts ascending again.
    ascending_ = column == sortedBy_ ? !ascending_ : true;
    sortedBy_ = column;
    // Views into the grid's own strings. TableColumnOrder has finished reading them before
    // reorderRows moves the strings.
    std::vector<std::string_view> cells;
    cells.reserve(static_cast<std::size_t>(grid.gridRows()));
    // Starts below the header, so cells[i] is grid row i + 1, as reorderRows counts. Cells 10, 2,
    // 9 sorted upwards as numbers give the order {1, 2, 0}; as text, 10 would come before 2.
    for (int row = 1; row < grid.gridRows(); ++row) cells.push_back(grid.cell(column, row));
    // The number column and the CD count are numbers; every other column is text.
    const bool numbers = column == 0 || column == static_cast<int>(kCountField) + 1;
    grid.reorderRows(TableColumnOrder(cells, numbers, ascending_));
    QHeaderView* titles = ui->SGTab->horizontalHeader();
    titles->setSortIndicatorShown(true);
    titles->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    ui->SGTab->selectHeaderCell();
}

// The template bodies stand in this file, so other files link against these instances; a further
// record type needs its own pair.
template void TFUebersicht::FillTable<TFilm>(const TDatBas&);
template void TFUebersicht::FillTable<TSpiel>(const TDatBas&);
template void TFUebersicht::FillTable<TFilm>(const TDatBas&, const std::vector<std::size_t>&);
template void TFUebersicht::FillTable<TSpiel>(const TDatBas&, const std::vector<std::size_t>&);

void TFUebersicht::SGTabDblClick() { showDetail(ui->SGTab->selectionTop()); }

void TFUebersicht::SGTabEnter() { showDetail(ui->SGTab->currentRow()); }

void TFUebersicht::showDetail(int row) {
    // The header row (0) and the empty area below the rows hold no record.
    if (row <= 0 || !detail_) return;
    const GridModel& grid = ui->SGTab->grid();
    std::vector<std::string> cells;
    // Column 0 is left out, so cells[0] is the record's first field; the number goes to showRecord
    // separately.
    for (int c = 1; c < grid.gridColumns(); ++c) cells.push_back(grid.cell(c, row));
    // The record's own number, which stays with its row when the rows are sorted.
    detail_->showRecord(std::stoi(grid.cell(0, row)), shown_, cells);
    detail_->move(pos() + QPoint(19, 36));
    platform_.showModal(*detail_);
}

void TFUebersicht::SpeedButton1Click() { close(); }
