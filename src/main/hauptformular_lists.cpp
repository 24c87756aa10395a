// The lending list and the two wish lists, and showing or hiding their panels.
#include <QAction>
#include <algorithm>

#include "main/hauptformular.h"
#include "main/list_box.h"
#include "main/widget_text.h"
#include "ui_hauptformular.h"

namespace {

// Outer window sizes of the show/hide commands; above the thresholds counts as shown.
constexpr int kWidthShown = 915;
constexpr int kWidthHidden = 645;
constexpr int kWidthThreshold = 900;
constexpr int kHeightShown = 700;
constexpr int kHeightHidden = 500;
constexpr int kHeightThreshold = 680;
constexpr int kAssumedFrameWidth = 8;
constexpr int kAssumedFrameHeight = 46;

void SetInTabOrder(QWidget* widget, bool inTabOrder) {
    widget->setFocusPolicy(inTabOrder ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

// The outer size as a window manager frames it. Without a frame of the usual size (no
// window manager, or the offscreen platform) the window gets a standard frame's
// allowance, so that the size at start still counts as "everything shown".
int TFHaupt::outerWidth() const {
    return width() + std::max(frameGeometry().width() - width(), kAssumedFrameWidth);
}

int TFHaupt::outerHeight() const {
    return height() + std::max(frameGeometry().height() - height(), kAssumedFrameHeight);
}

LinePanel TFHaupt::verleihPanel() const {
    return {ui->LBVerleih, ui->SBVerleihdel, QStringLiteral("Verleih:"), CollectionList::Verleih,
            QStringLiteral("Verleih-Eintrag")};
}

LinePanel TFHaupt::filmWunschPanel() const {
    return {ui->LBFilmeW, ui->SBFilmWdel, QStringLiteral("Wunschliste - Filme:"), CollectionList::FilmWuensche,
            QStringLiteral("Wunschfilm")};
}

LinePanel TFHaupt::spielWunschPanel() const {
    return {ui->LBSpieleW, ui->SBSpielWdel, QStringLiteral("Wunschliste - Spiele:"), CollectionList::SpielWuensche,
            QStringLiteral("Wunschspiel")};
}

LinePanel TFHaupt::linePanel(CollectionList which) const {
    switch (which) {
        case CollectionList::FilmWuensche: return filmWunschPanel();
        case CollectionList::SpielWuensche: return spielWunschPanel();
        default: return verleihPanel();
    }
}

void TFHaupt::appendLine(const LinePanel& panel, std::string line, const QString& stepName) {
    if (IsPlaceholderText(line)) {
        platform_.messageBox(QStringLiteral("Der Eintrag „x“ kann in der Datei nicht gespeichert werden. "
                                            "Bitte geben Sie einen anderen Eintrag ein."),
                             QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    const int before = panel.list->itemIndex();
    panel.list->append(line);
    const int index = panel.list->count() - 1;
    panel.list->setItemIndex(index);
    panel.list->setFocus();
    panel.deleteButton->setEnabled(true);
    recordStep(LineInserted(stepName.toStdString(), panel.which, index, std::move(line), {before, index}));
    SBStatistikClick();
}

void TFHaupt::addLine(const LinePanel& panel) {
    const auto text = platform_.inputQuery(panel.addCaption, QStringLiteral("Neue Notiz:"));
    if (!text || text->isEmpty() || *text == QStringLiteral(" ")) return;
    appendLine(panel, FromWidgetText(*text), panel.stepSubject + QStringLiteral(" hinzufügen"));
}

void TFHaupt::deleteLine(const LinePanel& panel) {
    const int k = panel.list->itemIndex();
    // The only line goes even when it is not selected.
    const int removed = panel.list->count() == 1 ? 0 : k;
    const std::string line = removed >= 0 ? panel.list->line(removed) : std::string();
    if (panel.list->count() == 1) {
        panel.list->clear();
        panel.deleteButton->setEnabled(false);
    } else {
        std::vector<std::string> lines = panel.list->lines();
        if (k >= 0) lines.erase(lines.begin() + k);
        panel.list->setLines(std::move(lines));
        panel.list->setItemIndex(k > 0 ? k - 1 : 0);
        panel.list->setFocus();
    }
    if (removed >= 0) {
        recordStep(LineRemoved((panel.stepSubject + QStringLiteral(" löschen")).toStdString(), panel.which, removed,
                               line, {k, panel.list->itemIndex()}));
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
    const int frameExtra = outerWidth() - width();
    const bool hide = outerWidth() > kWidthThreshold;
    setFixedWidth((hide ? kWidthHidden : kWidthShown) - frameExtra);
    SetInTabOrder(ui->LBVerleih, !hide);
    ui->VerleihListeanzeigen->setChecked(!hide);
    if (ui->LBVerleih->hasFocus()) ui->LBFilme->setFocus();
}

void TFHaupt::ToolButtonFilmeSpieleWausblendenClick() {
    const int frameExtra = outerHeight() - height();
    const bool hide = outerHeight() > kHeightThreshold;
    setFixedHeight((hide ? kHeightHidden : kHeightShown) - frameExtra);
    SetInTabOrder(ui->LBFilmeW, !hide);
    SetInTabOrder(ui->LBSpieleW, !hide);
    ui->WunschlistefrFilmeSpieleanzeigen1->setChecked(!hide);
    if (ui->LBFilmeW->hasFocus()) ui->LBFilme->setFocus();
    if (ui->LBSpieleW->hasFocus()) ui->LBSpiele->setFocus();
}
