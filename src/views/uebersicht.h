#pragma once

#include <memory>
#include <vector>

#include "data/datbas.h"
#include "data/record_kind.h"
#include "platform/platform.h"
#include "widgets/corner_dialog.h"
#include "widgets/growing_places.h"

namespace Ui {
class TFUebersicht;
}
class TFDetailansicht;
class TStringGrid;

// The table overview of all films or all games. Its caption tells which kind it shows;
// a double click on a record row opens that record in the detail view.
class TFUebersicht : public TCornerDialog {
    Q_OBJECT
public:
    TFUebersicht(Platform& platform, QWidget* anchor, QWidget* parent = nullptr);
    ~TFUebersicht() override;

    void setDetailView(TFDetailansicht* detail) { detail_ = detail; }

    // Fills the grid from the store without showing the window (the Excel export uses it too).
    template <typename Record>
    void FillTable(const TDatBas& store);
    // The same with the records at positions (from 0) alone, each under its own number.
    template <typename Record>
    void FillTable(const TDatBas& store, const std::vector<std::size_t>& positions);
    void SGTabDblClick();
    // Enter in the grid: the detail view of the current row.
    void SGTabEnter();
    void SpeedButton1Click();
    // A click on a column title, or Ctrl and the column's number: the rows sorted by
    // that column, a second click on the same title sorts them the other way. The
    // collection keeps its order.
    void sortByColumn(int column);

    TStringGrid& grid();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addSortKeys();
    void showDetail(int row);

    Platform& platform_;
    GrowingPlaces places_;  // the table grows with the window
    TFDetailansicht* detail_ = nullptr;
    CollectionList shown_ = CollectionList::Filme;  // the list the grid holds
    int sortedBy_ = -1;                             // the column the rows are sorted by, -1 for store order
    bool ascending_ = true;
    std::unique_ptr<Ui::TFUebersicht> ui;
};
