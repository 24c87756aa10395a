#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QKeySequence>
#include <QPageLayout>
#include <QPrinter>
#include <functional>
#include <memory>

#include "views/catalogue_print.h"

class Platform;
class QAction;
class QLabel;
class QSpinBox;
class QTimer;
class QToolBar;

// The pages of the catalogue one below the other on a grey desk. Only the pages in
// sight are painted, so a catalogue of thousands of pages shows at once.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(const QPrinter& printer, QWidget* parent = nullptr);

    void setPages(const CataloguePages* pages);
    // More pages have been counted, or the count is complete.
    void pagesGrew();
    // Screen pixels per printer pixel.
    double scale() const { return scale_; }
    void setScale(double scale);
    void fitWidth();
    // Scrolls page index (from 0) to the top of the view.
    void showPage(int index);
    // The page at the top of the view, from 0.
    int currentPage() const;
    // Pages painted by the last paint of the view.
    int lastPaintedPages() const { return lastPainted_; }

signals:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF paperSize() const;
    double pitch() const;
    void updateScrollBars();

    const QPrinter& printer_;
    const CataloguePages* pages_ = nullptr;
    double scale_ = 0.1;
    bool fitting_ = true;  // follows the window's width until the user zooms
    int lastPainted_ = 0;
};

// The print preview: the catalogue as it comes out of the printer, with the paper's
// orientation and setup, zoom, a page number to jump to, and printing through the
// system's print dialog to any printer it offers.
class TFDruckvorschau : public QDialog {
    Q_OBJECT
public:
    TFDruckvorschau(const CatalogueContent& content, Platform& platform, QWidget* parent = nullptr);
    ~TFDruckvorschau() override;

    // All pages, counting the rest first.
    int pageCount();
    // Pages counted so far, and whether that is all.
    int knownPages() const;
    bool counted() const;
    PageView& view() { return *view_; }
    QPrinter& printer() { return printer_; }

private:
    void buildTools();
    void setupKeys();
    void followPages();
    void relayout();
    void showCount();
    void print();
    void setupPage();
    void setOrientation(QPageLayout::Orientation orientation);
    QAction* addTool(const QString& text, const QString& name, const std::function<void()>& handler,
                     const QKeySequence& key = {});

    CatalogueContent content_;
    Platform& platform_;
    QPrinter printer_;
    std::unique_ptr<CataloguePages> pages_;
    PageView* view_ = nullptr;
    QSpinBox* pageNumber_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QToolBar* tools_ = nullptr;
    QAction* portrait_ = nullptr;
    QAction* landscape_ = nullptr;
    QTimer* counting_ = nullptr;
};
