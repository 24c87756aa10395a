// The lending list and the two wish lists, and showing or hiding their panels.
#include <QAction>
#include <algorithm>

#include "main/hauptformular.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"
#include "widgets/widget_text.h"

namespace {

// The outer window width at the opening size with the lending column hidden: the
// column's room is what the window loses.
constexpr int kWidthHidden = 645;
constexpr int kAssumedFrameWidth = 8;
// The wish row's room. At the opening size the outer height goes from 700 to 500: the
// caption, menu bar and border take 46 pixels around the client area of 654. The
// window's own height holds the menu bar already, so the room is not measured from the
// frame; a window of any height loses the same.
constexpr int kWishRowRoom = 700 - 500;

void SetInTabOrder(QWidget* widget, bool inTabOrder) {
    widget->setFocusPolicy(inTabOrder ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

// The outer width as a window manager frames it. Without a frame of the usual size (no
// window manager, or the offscreen platform) the window gets a standard frame's
// allowance, so that the lending column's room comes out as it always did.
int TFHaupt::outerWidth() const { return width() + std::max(frameGeometry().width() - width(), kAssumedFrameWidth); }

void TFHaupt::ToolButtonVerleihListeClick() {
    const bool hide = !ui->GBVerleih->isHidden();
    const int room = hide ? shownMinimum_.width() - (kWidthHidden - (outerWidth() - width())) : hiddenSize_.width();
    if (hide && ui->LBVerleih->hasFocus()) ui->LBFilme->setFocus();
    hiddenSize_.setWidth(hide ? room : 0);
    ui->GBVerleih->setHidden(hide);
    fitToPanels({hide ? -room : room, 0});
    SetInTabOrder(ui->LBVerleih, !hide);
    ui->VerleihListeanzeigen->setChecked(!hide);
}

void TFHaupt::ToolButtonFilmeSpieleWausblendenClick() {
    const bool hide = !ui->GroupBox1->isHidden();
    const int room = hide ? kWishRowRoom : hiddenSize_.height();
    if (hide && ui->LBFilmeW->hasFocus()) ui->LBFilme->setFocus();
    if (hide && ui->LBSpieleW->hasFocus()) ui->LBSpiele->setFocus();
    hiddenSize_.setHeight(hide ? room : 0);
    ui->GroupBox1->setHidden(hide);
    ui->GroupBox3->setHidden(hide);
    fitToPanels({0, hide ? -room : room});
    SetInTabOrder(ui->LBFilmeW, !hide);
    SetInTabOrder(ui->LBSpieleW, !hide);
    ui->WunschlistefrFilmeSpieleanzeigen1->setChecked(!hide);
}
