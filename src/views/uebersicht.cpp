#include "views/uebersicht.h"

#include "ui_uebersicht.h"
#include "views/detailansicht.h"
#include "views/string_grid.h"
#include "widgets/look.h"

TFUebersicht::TFUebersicht(Platform& platform, QWidget* anchor, QWidget* parent)
    : QDialog(parent), platform_(platform), anchor_(anchor), ui(std::make_unique<Ui::TFUebersicht>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 907, 673, true);
    connect(ui->SGTab, &TStringGrid::cellDoubleClicked, this, Guarded(platform_, this, &TFUebersicht::SGTabDblClick));
    connect(ui->SGTab, &TStringGrid::rowEntered, this, Guarded(platform_, this, &TFUebersicht::SGTabEnter));
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this,
            Guarded(platform_, this, &TFUebersicht::SpeedButton1Click));
}

TFUebersicht::~TFUebersicht() = default;

TStringGrid& TFUebersicht::grid() { return *ui->SGTab; }

void TFUebersicht::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    move(anchor_->pos());
    ui->SGTab->setFocus();  // the arrow keys move through the table at once
}

template <typename Record>
void TFUebersicht::FillTable(const TDatBas& store) {
    using Kind = RecordKind<Record>;
    shown_ = Kind::list;
    setWindowTitle(QString::fromUtf8(Kind::tableCaption.data(), static_cast<qsizetype>(Kind::tableCaption.size())));
    FillRecordGrid(ui->SGTab->grid(), store.records<Record>().all());
    ui->SGTab->setColumnWidths({Kind::overviewWidths.begin(), Kind::overviewWidths.end()});
    ui->SGTab->selectHeaderCell();
}

template void TFUebersicht::FillTable<TFilm>(const TDatBas&);
template void TFUebersicht::FillTable<TSpiel>(const TDatBas&);

void TFUebersicht::SGTabDblClick() { showDetail(ui->SGTab->selectionTop()); }

void TFUebersicht::SGTabEnter() { showDetail(ui->SGTab->currentRow()); }

void TFUebersicht::showDetail(int row) {
    // The header row (0) and the empty area below the rows hold no record.
    if (row <= 0 || !detail_) return;
    const GridModel& grid = ui->SGTab->grid();
    std::vector<std::string> cells;
    for (int c = 1; c < grid.gridColumns(); ++c) cells.push_back(grid.cell(c, row));
    detail_->showRecord(row, shown_, cells);
    detail_->move(pos() + QPoint(19, 36));
    platform_.showModal(*detail_);
}

void TFUebersicht::SpeedButton1Click() { close(); }
