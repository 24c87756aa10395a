#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "data/collection_document.h"
#include "data/collection_figures.h"
#include "platform/platform.h"

class QChartView;
class QTabWidget;
class QTableWidget;

// The collection in charts, beside the main window: genres of the films and of the
// games, CD formats, CDs per entry, lent and not lent. Each chart has a table of the
// same figures beside it, for screen readers and for copying (Ctrl+C, tab-separated).
// The window follows the document's changes while it is open. A click on a genre's or
// format's bar, or Return on its row, shows those entries in the main window.
class TFStatistik : public QWidget {
    Q_OBJECT
public:
    // Shows in the main window the entries of list that fieldFilter (Windows-1252) finds.
    using ShowEntries = std::function<void(CollectionList list, const std::string& fieldFilter)>;

    TFStatistik(Platform& platform, const CollectionDocument& document, ShowEntries showEntries,
                QWidget* parent = nullptr);
    ~TFStatistik() override;

    // A step of the document; the figures it touched are recomputed while the window is
    // open, and all of them when it opens again.
    void follow(const DocumentChange& change);
    // Writes the shown chart as PNG or SVG, as the dialog's chosen filter says.
    void AlsBildSpeichernClick();
    // Copies the table's selected rows, or all of them, with their titles.
    void copyTable(Chart chart);
    // The entries of a genre's or format's row in the main window; other rows show nothing.
    void showEntriesOf(Chart chart, int row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QChartView* view = nullptr;
        QTableWidget* table = nullptr;
        Figure shown;  // what view and table show now
    };
    void addPage(Chart chart);
    void showFigures();
    void showFigure(Chart chart);
    Page& page(Chart chart) { return pages_[static_cast<std::size_t>(chart)]; }
    Chart shownChart() const;

    Platform& platform_;
    const CollectionDocument& document_;
    ShowEntries showEntries_;
    CollectionFigures figures_;
    bool stale_ = true;  // the figures missed changes while the window was closed
    QTabWidget* tabs_ = nullptr;
    std::array<Page, kChartCount> pages_;
    FileDialog imageDialog_;
};
