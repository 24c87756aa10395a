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

LinePanel TFHaupt::verleihPanel() const {
    return {ui->LBVerleih, ui->SBVerleihdel, QStringLiteral("Verleih:"), CollectionList::Verleih};
}

LinePanel TFHaupt::filmWunschPanel() const {
    return {ui->LBFilmeW, ui->SBFilmWdel, QStringLiteral("Wunschliste - Filme:"), CollectionList::FilmWuensche};
}

LinePanel TFHaupt::spielWunschPanel() const {
    return {ui->LBSpieleW, ui->SBSpielWdel, QStringLiteral("Wunschliste - Spiele:"), CollectionList::SpielWuensche};
}

LinePanel TFHaupt::linePanel(CollectionList which) const {
    switch (which) {
        case CollectionList::FilmWuensche:
            return filmWunschPanel();
        case CollectionList::SpielWuensche:
            return spielWunschPanel();
        default:
            return verleihPanel();
    }
}

bool TFHaupt::refusePlaceholderLine(const std::string& line) {
    if (!IsPlaceholderText(line)) return false;
    platform_.messageBox(QStringLiteral("Der Eintrag „x“ kann in der Datei nicht gespeichert werden. "
                                        "Bitte geben Sie einen anderen Eintrag ein."),
                         QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::None);
    return true;
}

void TFHaupt::showAppendedLine(const LinePanel& panel) {
    panel.list->linesAppended();
    panel.list->setItemIndex(panel.list->count() - 1);
    panel.list->setFocus();
    panel.deleteButton->setEnabled(true);
    editDone();
    SBStatistikClick();
}

void TFHaupt::addLine(const LinePanel& panel) {
    const auto text = askText(panel.addCaption, QStringLiteral("Neue Notiz:"));
    if (!text || text->isEmpty() || *text == QStringLiteral(" ")) return;
    std::string line = FromWidgetText(*text);
    if (refusePlaceholderLine(line)) return;
    edits_->addLine(panel.which, std::move(line), {panel.list->itemIndex(), panel.list->count()});
    showAppendedLine(panel);
}

void TFHaupt::deleteLine(const LinePanel& panel) {
    const int k = panel.list->itemIndex();
    const int count = panel.list->count();
    // The only line goes even when it is not selected.
    const bool only = count == 1;
    const int removed = only ? 0 : k;
    const int select = k > 0 ? k - 1 : 0;
    if (removed >= 0) edits_->removeLine(panel.which, removed, {k, only ? -1 : select});
    panel.list->linesChanged();
    if (only) {
        panel.deleteButton->setEnabled(false);
    } else {
        panel.list->setItemIndex(select);
        panel.list->setFocus();
    }
    if (removed >= 0) {
        editDone();
    } else {
        markChanged();
    }
    SBStatistikClick();
}

void TFHaupt::showWholeLine(const LinePanel& panel) {
    const int k = panel.list->itemIndex();
    if (k >= 0) platform_.plainMessage(ToWidgetText(panel.list->line(k)));
}

void TFHaupt::SBVerleihaddClick() { addLine(verleihPanel()); }
void TFHaupt::SBVerleihdelClick() { deleteLine(verleihPanel()); }
void TFHaupt::SBFilmWaddClick() { addLine(filmWunschPanel()); }
void TFHaupt::SBFilmWdelClick() { deleteLine(filmWunschPanel()); }
void TFHaupt::SBSpielWaddClick() { addLine(spielWunschPanel()); }
void TFHaupt::SBSpielWdelClick() { deleteLine(spielWunschPanel()); }
void TFHaupt::LBVerleihDblClick() { showWholeLine(verleihPanel()); }
void TFHaupt::LBFilmeWDblClick() { showWholeLine(filmWunschPanel()); }
void TFHaupt::LBSpieleWDblClick() { showWholeLine(spielWunschPanel()); }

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
