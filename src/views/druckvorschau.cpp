/*
 * Shows a catalogue as white sheets on a grey desk and prints it on request. The dialog owns the
 * printer settings and the laid-out pages; the scroll view borrows both and paints the pages at
 * its own scale. A change of paper or orientation ends in relayout(), which takes the old pages
 * from the view, lays out new ones and starts a timer that measures the rest in slices. Each slice
 * reaches the page box and the scroll range through showCount(). Scroll position and page box
 * drive each other, so both directions are guarded against echoes.
 */
#include "views/druckvorschau.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace {

constexpr int kDeskMargin = 16;  // screen pixels around and between the pages
// One step in and one step out cancel each other, since the tools multiply and divide by the same
// factor, unless setScale() hits a limit.
constexpr double kZoomStep = 1.25;

}  // namespace

// The printer is referred to, not copied, so a new page layout set by the dialog is seen at the
// next call; the printer must outlive the view's use of it.
PageView::PageView(const QPrinter& printer, QWidget* parent) : QAbstractScrollArea(parent), printer_(printer) {
    setObjectName(QStringLiteral("PageView"));
    // A fixed scroll bar keeps the width that "Ganze Breite" fits the pages to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

// Takes no ownership: the caller has to pass null before it destroys the pages. Null also empties
// the scroll range, which takes the view back to the top.
void PageView::setPages(const CataloguePages* pages) {
    pages_ = pages;
    if (fitting_) fitWidth();
    updateScrollBars();
    viewport()->update();
}

void PageView::pagesGrew() {
    updateScrollBars();
    viewport()->update();
}

// The whole sheet including its margins, in printer pixels; scale_ turns these into screen pixels.
QSizeF PageView::paperSize() const { return printer_.pageLayout().fullRectPixels(printer_.resolution()).size(); }

// Distance from the top of one page to the top of the next, in screen pixels. It changes with
// scale_, so a scroll value means another page once the scale has changed.
double PageView::pitch() const { return paperSize().height() * scale_ + kDeskMargin; }

void PageView::setScale(double scale) {
    // Read before the scale changes, because currentPage() divides by the old pitch; showPage()
    // then returns to the top of that page.
    const int page = currentPage();
    // From a tenth to eight times the paper's real size on this screen.
    const double natural = logicalDpiX() / static_cast<double>(printer_.resolution());
    // With a 96 dpi screen and a 1200 dpi printer natural is 0.08, so the scale stays between
    // 0.008 and 0.64.
    scale_ = std::clamp(scale, natural / 10, natural * 8);
    // A zoom chosen by hand ends the fitting, or the next resize would undo it.
    fitting_ = false;
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

void PageView::fitWidth() {
    const double width = paperSize().width();
    if (width <= 0) return;
    const int page = currentPage();
    // A viewport 1000 wide and a sheet of 9680 printer pixels give 968 / 9680 = 0.1. The lower
    // limit keeps the scale positive when the viewport is narrower than the two margins.
    scale_ = std::max(0.01, (viewport()->width() - 2.0 * kDeskMargin) / width);
    fitting_ = true;
    // The range has to match the new scale before showPage() sets a value, since the scroll bar
    // clips values to its range.
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

void PageView::showPage(int index) {
    // Puts the page's top one desk margin below the viewport's edge. An index beyond the scroll
    // range ends at the bottom.
    verticalScrollBar()->setValue(static_cast<int>(std::lround(std::max(0, index) * pitch())));
}

int PageView::currentPage() const {
    if (!pages_ || pages_->knownPages() == 0) return 0;
    // Rounds to the page whose top is nearest: with a pitch of 500, a value of 249 is still page 0
    // and 250 is page 1.
    const int page = static_cast<int>((verticalScrollBar()->value() + pitch() / 2) / pitch());
    return std::clamp(page, 0, pages_->knownPages() - 1);
}

void PageView::updateScrollBars() {
    // The desk grows while the pages are counted.
    const int pages = pages_ ? std::max(pages_->knownPages(), 1) : 0;
    // One margin above the first page and one below each: three pages at a pitch of 500 need 1516
    // pixels, so a viewport 600 high scrolls from 0 to 916.
    const double height = pages * pitch() + kDeskMargin;
    const double width = paperSize().width() * scale_ + 2 * kDeskMargin;
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(height)) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::lround(width)) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fitting_) {
        fitWidth();
    } else {
        updateScrollBars();
    }
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    // Also sent when the page is still the same, as after a sideways scroll, so receivers must
    // bear repeats.
    emit currentPageChanged(currentPage());
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
    lastPainted_ = 0;
    if (!pages_) return;
    const QPageLayout layout = printer_.pageLayout();
    const QSizeF paper = paperSize() * scale_;
    const QPointF printable = QPointF(layout.paintRectPixels(printer_.resolution()).topLeft()) * scale_;
    // Centres a sheet narrower than the viewport; a wider one starts at the desk margin and moves
    // with the horizontal scroll bar.
    const double left =
        std::max<double>(kDeskMargin, (viewport()->width() - paper.width()) / 2) - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Page i ends at (i + 1) * pitch on the desk, so the division skips just the pages wholly
    // above the viewport: at a pitch of 500 and a top of 1100 it starts with page 2. hasPage()
    // measures further where needed, and the break below keeps that to what is visible.
    for (int index = std::max(0, static_cast<int>(top / pitch())); pages_->hasPage(index); ++index) {
        const double pageTop = kDeskMargin + index * pitch() - top;
        if (pageTop > viewport()->height()) break;
        const QRectF sheet(QPointF(left, pageTop), paper);
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // paintPage() draws from the corner of the printable area, so the paper's margins are
        // added here. The move comes before the scaling because it is already in screen pixels.
        painter.translate(sheet.topLeft() + printable);
        painter.scale(scale_, scale_);
        pages_->paintPage(painter, index);
        painter.restore();
        ++lastPainted_;
    }
}

// The order matters: the keys need the tools and the view, followPages() needs the page box and
// the view, and relayout() comes last because it uses the orientation actions, the view and the
// counting timer.
TFDruckvorschau::TFDruckvorschau(const CatalogueContent& content, Platform& platform, QWidget* parent)
    : QDialog(parent), content_(content), platform_(platform), printer_(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    printer_.setPageLayout(CataloguePageLayout());
    printer_.setDocName(QStringLiteral("Tessarin Liste"));
    buildTools();
    view_ = new PageView(printer_, this);
    view_->setAccessibleName(QStringLiteral("Seiten"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools_);
    layout->addWidget(view_, 1);
    setupKeys();
    followPages();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        resize(std::min(available.width(), 960), available.height() * 9 / 10);
    }
    relayout();
}

// Print, page set-up, the orientation, the page box and the zoom.
void TFDruckvorschau::buildTools() {
    // view_ does not exist yet at this point; the handlers read it only when a tool is triggered.
    tools_ = new QToolBar(this);
    addTool(
        QStringLiteral("&Drucken…"), QStringLiteral("PrintAction"), [this] { print(); }, QKeySequence::Print);
    addTool(QStringLiteral("&Seite einrichten…"), QStringLiteral("PageSetupAction"), [this] { setupPage(); });
    tools_->addSeparator();
    portrait_ = addTool(QStringLiteral("&Hochformat"), QStringLiteral("PortraitAction"),
                        [this] { setOrientation(QPageLayout::Portrait); });
    landscape_ = addTool(QStringLiteral("&Querformat"), QStringLiteral("LandscapeAction"),
                         [this] { setOrientation(QPageLayout::Landscape); });
    // The two show which one the paper has, as a pair of which one is always on.
    auto* orientations = new QActionGroup(this);
    for (QAction* orientation : {portrait_, landscape_}) {
        orientation->setCheckable(true);
        orientations->addAction(orientation);
    }
    tools_->addSeparator();
    auto* pageLabel = new QLabel(QStringLiteral(" Seite "), tools_);
    tools_->addWidget(pageLabel);
    pageNumber_ = new QSpinBox(tools_);
    pageNumber_->setObjectName(QStringLiteral("PageNumber"));
    pageLabel->setBuddy(pageNumber_);
    tools_->addWidget(pageNumber_);
    pageTotal_ = new QLabel(tools_);
    pageTotal_->setObjectName(QStringLiteral("PageTotal"));
    tools_->addWidget(pageTotal_);
    tools_->addSeparator();
    addTool(
        QStringLiteral("&Verkleinern"), QStringLiteral("ZoomOutAction"),
        [this] { view_->setScale(view_->scale() / kZoomStep); }, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    addTool(
        QStringLiteral("V&ergrößern"), QStringLiteral("ZoomInAction"),
        [this] { view_->setScale(view_->scale() * kZoomStep); }, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    addTool(QStringLiteral("&Ganze Breite"), QStringLiteral("FitWidthAction"), [this] { view_->fitWidth(); });
}

void TFDruckvorschau::setupKeys() {
    // Every tool button takes the focus with Tab (the labels beside the page box do
    // not); the pages turn with the keys of a document.
    for (QAction* action : tools_->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(tools_->widgetForAction(action))) {
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
    // Targets are worked out at the key press, from the pages then laid out. Ctrl+End goes to the
    // last page counted so far, without waiting for the rest.
    const std::pair<QKeySequence, std::function<int()>> turns[] = {
        {QKeySequence(Qt::Key_PageUp), [this] { return view_->currentPage() - 1; }},
        {QKeySequence(Qt::Key_PageDown), [this] { return view_->currentPage() + 1; }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [] { return 0; }},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { return pages_->knownPages() - 1; }},
    };
    for (const auto& [key, target] : turns) {
        auto* turn = new QAction(this);
        turn->setShortcut(key);
        // The shortcut works only once the action belongs to a widget; being its child is not
        // enough.
        addAction(turn);
        connect(turn, &QAction::triggered, this, [this, target = target] {
            // A page beyond those counted so far is laid out on the spot.
            const int page = target();
            // showCount() widens the scroll range for a newly measured page before showPage()
            // needs it. The clamp turns the -1 of Page Up on the first page into 0.
            if (pages_->hasPage(page)) showCount();
            view_->showPage(std::clamp(page, 0, std::max(0, pages_->knownPages() - 1)));
        });
    }
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setFocus();  // the pages have the keys as soon as the preview opens
}

// The page box and the shown page follow each other; the pages are counted meanwhile.
void TFDruckvorschau::followPages() {
    connect(pageNumber_, &QSpinBox::valueChanged, view_, [this](int number) {
        // The box counts from 1, the view from 0. The comparison keeps a number that already fits
        // the view from jumping to the top of its page.
        if (number - 1 != view_->currentPage()) view_->showPage(number - 1);
    });
    connect(view_, &PageView::currentPageChanged, pageNumber_, [this](int index) {
        // Without the blocker, a scroll would come back through valueChanged as if the number had
        // been typed.
        const QSignalBlocker quiet(pageNumber_);
        pageNumber_->setValue(index + 1);
    });

    // The pages are counted in slices between the events, so the preview answers
    // while a long catalogue is still being measured.
    counting_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop has no other events waiting.
    counting_->setInterval(0);
    connect(counting_, &QTimer::timeout, this, [this] {
        if (pages_->countFor(std::chrono::milliseconds(25))) counting_->stop();
        showCount();
    });
}

TFDruckvorschau::~TFDruckvorschau() = default;

QAction* TFDruckvorschau::addTool(const QString& text, const QString& name, const std::function<void()>& handler,
                                  const QKeySequence& key) {
    QAction* action = tools_->addAction(text);
    action->setObjectName(name);
    action->setShortcut(key);
    // The handler is copied into the connection, as the caller's function is gone by the time the
    // tool is used.
    connect(action, &QAction::triggered, this, [this, handler] { RunGuarded(platform_, handler); });
    return action;
}

int TFDruckvorschau::pageCount() {
    // Blocks until the last page is measured, which leaves the timer nothing to do.
    const int count = pages_->pageCount();
    counting_->stop();
    showCount();
    return count;
}

int TFDruckvorschau::knownPages() const { return pages_->knownPages(); }

bool TFDruckvorschau::counted() const { return pages_->counted(); }

// Lays the pages out anew for the printer's current paper: the first at once, the
// rest while the preview is shown.
void TFDruckvorschau::relayout() {
    // The page setup may have turned the paper too.
    const bool landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
    // setChecked() does not emit triggered, so setOrientation() is not called again from here.
    landscape_->setChecked(landscape);
    portrait_->setChecked(!landscape);
    // The view must let go of the old pages first, since the next assignment destroys them.
    view_->setPages(nullptr);
    pages_ = std::make_unique<CataloguePages>(content_, printer_);
    pages_->hasPage(0);
    view_->setPages(pages_.get());
    showCount();
    // A catalogue that is complete after its first page needs no timer.
    if (!pages_->counted()) counting_->start();
}

void TFDruckvorschau::showCount() {
    const int known = std::max(1, pages_->knownPages());
    // Fewer pages than before pull the box's value down to the new end of the range.
    pageNumber_->setRange(1, known);
    pageTotal_->setText(pages_->counted() ? QStringLiteral(" von %1 ").arg(known)
                                          : QStringLiteral(" von … (wird noch gezählt) "));
    view_->pagesGrew();
}

// The system's print dialog picks printer, pages and copies; the preview closes once
// the catalogue has gone to the printer.
void TFDruckvorschau::print() {
    // The dialog works on the preview's own printer, so paper settings changed there remain even
    // if nothing is printed; hence the new layout at the end.
    QPrintDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // Stays false when the dialog is cancelled, printing fails or the progress stops it; the
    // preview then remains open.
    bool printed = false;
    // A failure is reported here: it must not run through the dialog's event loop.
    connect(&dialog, qOverload<QPrinter*>(&QPrintDialog::accepted), this, [&](QPrinter* target) {
        RunGuarded(platform_, [&] {
            const auto progress = platform_.startProgress(QStringLiteral("Drucken …"), true);
            printed =
                PrintCatalogue(content_, *target, [&](int done, int total) { return progress->step(done, total); });
        });
    });
    platform_.showModal(dialog);
    if (printed) {
        accept();
    } else {
        relayout();
    }
}

void TFDruckvorschau::setupPage() {
    QPageSetupDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    platform_.showModal(dialog);
    relayout();
}

void TFDruckvorschau::setOrientation(QPageLayout::Orientation orientation) {
    // Choosing the orientation already set keeps the layout and the scroll position, which
    // relayout() would reset to the first page.
    if (printer_.pageLayout().orientation() == orientation) return;
    printer_.setPageOrientation(orientation);
    relayout();
}
