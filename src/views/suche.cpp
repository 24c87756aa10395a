/*
 * Takes a search text, looks through one field of the stored films or games and lists the matching
 * records in a grid. A search start resets the old results, checks the input and hands over to
 * search with the chosen record type, which collects store positions, fills the grid and notes the
 * kind in resultList_. Picking a row reads the record number back out of column 0 and sends it
 * with resultList_, so the grid and that member must change together.
 */
#include "views/suche.h"

#include <string>

#include "data/datbas.h"
#include "data/record_kind.h"
#include "data/search_match.h"
#include "ui_suche.h"
#include "widgets/look.h"
#include "widgets/widget_text.h"

namespace {

QString NoRecordsText(const QString& kindPlural) {
    return QStringLiteral("Die Suche ist aus folgendem Grund fehlgeschlagen :\rEs sind keine ") + kindPlural +
           QStringLiteral(" in Ihrer CD-Sammlung vorhanden.");
}

}  // namespace

TFSuche::TFSuche(Platform& platform, const TDatBas& store, const QWidget& mainWindow, QWidget* parent)
    : TCornerDialog(mainWindow, parent), platform_(platform), store_(store), ui(std::make_unique<Ui::TFSuche>()) {
    ui->setupUi(this);
    PrepareGrowingWindow(*this, 907, 673);
    QPalette searchText = ui->ESuchtext->palette();
    searchText.setColor(QPalette::Text, QColor(48, 84, 143));
    ui->ESuchtext->setPalette(searchText);
    // The header row plus one blank row. FormShow keeps this column count until FillRecordGrid
    // sets one from the record's fields.
    ui->SGTab->grid().setSize(2, 6);
    using Share = GrowingPlaces::Share;
    places_.add(ui->GroupBox4, {.right = Share::Whole, .bottom = Share::Whole});
    places_.add(ui->SGTab, {.right = Share::Whole, .bottom = Share::Whole});
    // Top and bottom move alike while the left edge stays: a window 100 wider and 50 higher makes
    // the button 100 wider and puts it 50 lower, at the same height.
    places_.add(ui->SpeedButton1, {.top = Share::Whole, .right = Share::Whole, .bottom = Share::Whole});
    ui->Label1->setBuddy(ui->ESuchtext);
    // "go" says little to a screen reader; the button also takes the focus with Tab.
    ui->SBSuchestarten->setAccessibleName(QStringLiteral("Suche starten"));
    ui->SBSuchestarten->setFocusPolicy(Qt::TabFocus);
    connect(ui->ESuchtext, &QLineEdit::returnPressed, this, Guarded(platform_, this, &TFSuche::SBSuchestartenClick));
    connect(ui->SBSuchestarten, &QAbstractButton::clicked, this,
            Guarded(platform_, this, &TFSuche::SBSuchestartenClick));
    connect(ui->SGTab, &TStringGrid::cellDoubleClicked, this, &TFSuche::chooseCurrentResult);
    connect(ui->SGTab, &TStringGrid::rowEntered, this, &TFSuche::chooseCurrentResult);
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, Guarded(platform_, this, &TFSuche::SpeedButton1Click));
}

// Defined here because the unique_ptr needs the complete Ui::TFSuche to delete it, and the header
// just declares that type.
TFSuche::~TFSuche() = default;

void TFSuche::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    places_.place(size() - minimumSize());
}

void TFSuche::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    ui->ESuchtext->setFocus();  // not the grid of the last use, which is empty now
}

// Runs on showing and again at each search start, so a search that stops early leaves a blank grid
// and the plain title instead of old results.
void TFSuche::FormShow() {
    GridModel& grid = ui->SGTab->grid();
    grid.setSize(2, grid.gridColumns());
    grid.clearCells();
    ui->GroupBox4->setTitle(QStringLiteral(" Ergebnis : "));
    moveToAnchor();
}

void TFSuche::SpeedButton1Click() { close(); }

void TFSuche::chooseCurrentResult() {
    const int row = ui->SGTab->currentRow();
    const GridModel& grid = ui->SGTab->grid();
    // The blank row left by FormShow has an empty number cell, on which std::stoi would throw. A
    // record at store position 4 has "5" here and is sent as 5.
    if (row <= 0 || row >= grid.gridRows() || grid.cell(0, row).empty()) return;  // no result there
    const int position = std::stoi(grid.cell(0, row));
    close();
    emit recordChosen(resultList_, position);
}

// Gives an index into Fields(record), counted from 0; with none of the three buttons checked it is
// field 0, the name.
template <typename Record>
std::size_t TFSuche::chosenField() const {
    if (ui->RBFormat->isChecked()) return 2;  // films only: games are refused before
    if (ui->RBGenre->isChecked()) return RecordKind<Record>::genreField;
    if (ui->RBKomment->isChecked()) return RecordKind<Record>::commentField;
    return 0;
}

void TFSuche::SBSuchestartenClick() {
    FormShow();
    if (ui->ESuchtext->text().isEmpty()) {
        platform_.messageBox(QStringLiteral("Bitte geben Sie einen Suchtext ein!"), QStringLiteral("Fehler"),
                             MsgButtons::Ok, MsgIcon::None);
        ui->ESuchtext->setFocus();
        return;
    }
    const std::string text = FromWidgetText(ui->ESuchtext->text()).substr(0, 255);
    // Films leave here, so the CD format test below concerns games alone.
    if (ui->RBWoFilm->isChecked()) {
        search<TFilm>(text);
        return;
    }
    if (ui->RBFormat->isChecked()) {
        platform_.messageBox(QStringLiteral("Die Suche nach einem CD-Format ist bei Spielen nicht möglich"),
                             QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    search<TSpiel>(text);
}

template <typename Record>
void TFSuche::search(const std::string& text) {
    using Kind = RecordKind<Record>;
    const QString kind = QString::fromUtf8(Kind::one.data(), static_cast<qsizetype>(Kind::one.size()));
    const auto& records = store_.records<Record>().all();
    if (records.empty()) {
        platform_.messageBox(
            NoRecordsText(QString::fromUtf8(Kind::many.data(), static_cast<qsizetype>(Kind::many.size()))),
            QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    const std::size_t field = chosenField<Record>();
    // Positions count from 0 and rise. Matches {2, 7} give a grid of three rows, the last two
    // numbered 3 and 8.
    std::vector<std::size_t> matches;
    for (std::size_t n = 0; n < records.size(); ++n) {
        if (MatchesSearchText(Fields(records[n])[field]->view(), text)) matches.push_back(n);
    }

    GridModel& grid = ui->SGTab->grid();
    FillRecordGrid(grid, records, matches);
    // Set together with the fill: with the old kind, a chosen number would point into the other
    // collection.
    resultList_ = Kind::list;
    ui->SGTab->setColumnWidths({Kind::searchWidths.begin(), Kind::searchWidths.end()});
    if (matches.empty()) {
        grid.setSize(2, grid.gridColumns());
        platform_.messageBox(QStringLiteral("Es wurden leider keine Übereinstimmungen gefunden"),
                             QStringLiteral("Suche fehlgeschlagen:"), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    const QString count = QString::number(matches.size());
    ui->GroupBox4->setTitle(QStringLiteral(" Ergebnis (") + count + QStringLiteral(" ") + kind +
                            QStringLiteral("(e)) :"));
    platform_.plainMessage(QStringLiteral("Es wurde(n) ") + count + QStringLiteral(" ") + kind +
                           QStringLiteral("(e) gefunden."));
    // View rows start below the header, so view row 0 is grid row 1; it exists because matches is
    // not empty here.
    ui->SGTab->selectRow(0);  // Enter opens the first result at once
    ui->SGTab->setFocus();
}
