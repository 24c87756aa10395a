// The window's size: the panels grow with it, and its place is remembered in the
// settings file's "Fenster" section.
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <cstdlib>

#include "data/file_error.h"
#include "main/hauptformular.h"
#include "main/list_filter.h"
#include "ui_hauptformular.h"

namespace {

const std::string kFenster = "Fenster";
// Beyond any screen: a remembered value this large is no place the window had.
constexpr long long kFarthest = 100000;

// The whole window lies on one screen, as the screens are now: another scale or a
// smaller screen can leave a remembered place partly out of reach.
bool FitsOnAScreen(const QRect& place) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(place)) return true;
    }
    return false;
}

}  // namespace

// The places of the window's panels for the extra height the upper panels take: three
// quarters of it with the wish row shown (the row takes the rest), all of it without.
GrowingPlaces TFHaupt::windowPlaces(GrowingPlaces::Share upper) const {
    using Share = GrowingPlaces::Share;
    constexpr Share half = Share::Half;
    constexpr Share whole = Share::Whole;
    // The film and game panels share the extra width; the lending column, the
    // statistics and the tool strip keep theirs at the right edge.
    GrowingPlaces places;
    places.add(ui->GBFilme, {.right = half, .bottom = upper});
    places.add(ui->GroupBox2, {.left = half, .right = whole, .bottom = upper});
    places.add(ui->GBVerleih, {.left = whole, .right = whole, .bottom = upper});
    places.add(ui->GroupBox1, {.top = upper, .right = half, .bottom = whole});
    places.add(ui->GroupBox3, {.left = half, .top = upper, .right = whole, .bottom = whole});
    places.add(ui->GBStatistik, {.left = whole, .top = upper, .right = whole, .bottom = whole});
    for (QWidget* tool :
         {ui->SBFileNew, ui->SBFileLoad, ui->SBFileSave, ui->SBOptionen, ui->SBInfo, ui->SpeedButtonkino}) {
        places.add(tool, {.left = whole, .right = whole});
    }
    // The show/hide buttons stay at the lower end of the upper panels.
    for (QWidget* tool : {ui->ToolButtonFilmeSpieleWausblenden, ui->ToolButtonVerleihListe}) {
        places.add(tool, {.left = whole, .top = upper, .right = whole, .bottom = upper});
    }
    return places;
}

void TFHaupt::setupGrowing() {
    placesWithWishes_ = windowPlaces(GrowingPlaces::Share::ThreeQuarters);
    placesWithoutWishes_ = windowPlaces(GrowingPlaces::Share::Whole);
    // The statistics' copy button stays in the panel's lower corner.
    GrowingPlaces statistics;
    statistics.add(ui->SpeedButton1, {.top = GrowingPlaces::Share::Whole, .bottom = GrowingPlaces::Share::Whole});
    panelPlaces_.push_back({ui->GBStatistik, ui->GBStatistik->size(), statistics});
    const std::pair<QWidget*, QWidget*> lists[] = {{ui->GBFilme, ui->LBFilme},
                                                   {ui->GroupBox2, ui->LBSpiele},
                                                   {ui->GBVerleih, ui->LBVerleih},
                                                   {ui->GroupBox1, ui->LBFilmeW},
                                                   {ui->GroupBox3, ui->LBSpieleW}};
    for (const auto& [panel, list] : lists) {
        panelPlaces_.push_back({panel, panel->size(), GrowingPlaces::ListPanel(*panel, *list)});
    }
}

// Where the screen is smaller than the usual size, the window may be as small as the
// screen: the panels keep their usual room in a scroll area, and whatever takes the
// focus is scrolled into view, so nothing is out of reach.
void TFHaupt::scrollOnSmallScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QSize screenRoom = screen->availableGeometry().size();
    if (screenRoom.width() >= shownMinimum_.width() && screenRoom.height() >= shownMinimum_.height()) return;
    // The frame as far as it is known before the window is shown (none of the window
    // manager's, which places the window itself). The window is centred by its inner
    // size, so the frame's room is kept free on both sides.
    create();
    const QMargins frame = windowHandle()->frameMargins();
    const QSize room = screenRoom - 2 * QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    layout()->activate();  // the panels' room at the usual size
    panelsShown_ = ui->centralwidget->size();
    QWidget* panels = takeCentralWidget();
    panels->setMinimumSize(panelsShown_);
    panels->installEventFilter(this);
    panelScroll_ = new QScrollArea(this);
    panelScroll_->setFrameShape(QFrame::NoFrame);
    panelScroll_->setFocusPolicy(Qt::NoFocus);  // the panels' controls are the Tab stops
    panelScroll_->setWidgetResizable(true);
    panelScroll_->setWidget(panels);
    setCentralWidget(panelScroll_);
    // Room for the scroll bar across the side the screen cuts, where the screen has it.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize withBars = shownMinimum_;
    if (room.height() < shownMinimum_.height()) withBars.rwidth() += bar;
    if (room.width() < shownMinimum_.width()) withBars.rheight() += bar;
    smallestShown_ = withBars.boundedTo(room);
    setMinimumSize(smallestShown_);
    resize(smallestShown_);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && ui->centralwidget->isAncestorOf(now)) panelScroll_->ensureWidgetVisible(now);
    });
}

// The growth beyond the usual size. In the scroll area the panels grow with its
// content, which is never smaller than their usual room.
QSize TFHaupt::panelGrowth() const {
    if (panelScroll_ == nullptr) return size() - minimumSize();
    return ui->centralwidget->size() - ui->centralwidget->minimumSize();
}

void TFHaupt::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutPanels();
}

void TFHaupt::layoutPanels() {
    (ui->GroupBox1->isHidden() ? placesWithoutWishes_ : placesWithWishes_).place(panelGrowth());
    for (const GrowingPanel& p : panelPlaces_) p.places.place(p.panel->size() - p.base);
    filter_->follow();
}

// Hiding the lending column or the wish row takes their room off the window and its
// smallest size; showing them gives it back.
void TFHaupt::fitToPanels(QSize change) {
    ui->GBStatistik->setHidden(ui->GBVerleih->isHidden() || ui->GroupBox1->isHidden());
    const QSize wanted = size() + change;
    setMinimumSize(smallestShown_ - hiddenSize_);
    if (panelScroll_ != nullptr) {
        QWidget* panels = ui->centralwidget;
        panels->setMinimumSize(panelsShown_ - hiddenSize_);
        panels->resize(panels->minimumSize().expandedTo(panelScroll_->viewport()->size()));
    }
    if (!isMaximized() && !isFullScreen()) resize(wanted);
    layoutPanels();
}

void TFHaupt::restoreWindowPlace() {
    const auto value = [this](const char* key) { return IniDatei_->ReadInteger(kFenster, key); };
    const auto left = value("links");
    const auto top = value("oben");
    const auto width = value("breite");
    const auto height = value("hoehe");
    if (!left || !top || !width || !height) return;
    const auto far = [](long long v) { return std::llabs(v) > kFarthest; };
    if (far(*left) || far(*top) || far(*width) || far(*height)) return;
    if (*width < minimumWidth() || *height < minimumHeight()) return;
    const QRect place(static_cast<int>(*left), static_cast<int>(*top), static_cast<int>(*width),
                      static_cast<int>(*height));
    // Otherwise the window stays as it opens at first: centred at its usual size.
    if (FitsOnAScreen(place)) setGeometry(place);
    if (IniDatei_->ReadBool(kFenster, "maximiert", false)) setWindowState(windowState() | Qt::WindowMaximized);
}

void TFHaupt::rememberWindowPlace() {
    const bool maximized = isMaximized();
    const QRect place = maximized || isFullScreen() ? normalGeometry() : geometry();
    // The window opens with every panel shown, so it is remembered at that size.
    const auto number = [](int n) { return std::to_string(n); };
    IniDatei_->WriteStrings(kFenster, {{"links", number(place.x())},
                                       {"oben", number(place.y())},
                                       {"breite", number(place.width() + hiddenSize_.width())},
                                       {"hoehe", number(place.height() + hiddenSize_.height())},
                                       {"maximiert", maximized ? "1" : "0"}});
}
