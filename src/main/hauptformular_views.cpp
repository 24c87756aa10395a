// Opening the auxiliary windows: search, table overview, statistics, loans, info,
// version history, shortcuts; and the film lookup on the web.
#include <QScreen>
#include <algorithm>

#include "data/record_kind.h"
#include "dialogs/info.h"
#include "dialogs/tastaturkuerzel.h"
#include "dialogs/version.h"
#include "export/aux_texts.h"
#include "export/credits.h"
#include "main/app_windows.h"
#include "main/collection_exports.h"
#include "main/collection_panels.h"
#include "main/hauptformular.h"
#include "main/list_filter.h"
#include "views/ausleihen.h"
#include "views/statistik.h"
#include "views/suche.h"
#include "views/uebersicht.h"
#include "widgets/list_box.h"

void TFHaupt::FilmePopupMSuchenClick() { platform_.showModal(*windows_.FSuche); }

// The same window: it opens with the kind chosen last, whichever list asked.
void TFHaupt::SpielePopupMSuchenClick() { FilmePopupMSuchenClick(); }

// The table is filled anew at each call, before the window opens, so it shows the records as they
// are now; an empty list is refused first.
template <typename Record>
void TFHaupt::showTable() {
    if (RefuseEmptyList<Record>(platform_, document_->store())) return;
    windows_.FUebersicht->FillTable<Record>(document_->store());
    platform_.showModal(*windows_.FUebersicht);
}

void TFHaupt::showFoundRecord(CollectionList list, int position) { panels_->showFoundRecord(list, position); }
void TFHaupt::LBFilmeClick() { panels_->LBFilmeClick(); }
void TFHaupt::LBSpieleClick() { panels_->LBSpieleClick(); }

void TFHaupt::Filme1Click() { showTable<TFilm>(); }
void TFHaupt::Spiele1Click() { showTable<TSpiel>(); }

// Makes the window at the first click and keeps it: later clicks bring it to the front and leave
// it where it stands.
void TFHaupt::Statistik1Click() {
    if (!statistik_) {
        statistik_ = std::make_unique<TFStatistik>(
            platform_, *document_,
            [this](CollectionList list, const std::string& fieldFilter) {
                // filterBy() opens the filter on that list and sets its text; the main window then
                // comes forward so that the narrowed list is seen.
                filter_->filterBy(list, fieldFilter);
                activateWindow();
                raise();
            },
            this);
        // Beside the main window, moved left as far as the screen needs; a window manager may place it otherwise.
        const QRect screen = this->screen()->availableGeometry();
        // right() is the last pixel inside, hence the + 1. With the main window ending at 1500,
        // the screen at 1919 and a statistics window 600 wide, this gives min(1501, 1320) = 1320.
        const int left =
            std::min(frameGeometry().right() + 1, screen.right() + 1 - statistik_->frameGeometry().width());
        // The screen's left edge wins when the window is wider than the screen, so its beginning
        // stays visible.
        statistik_->move(std::max(left, screen.left()), frameGeometry().top());
    }
    statistik_->show();
    statistik_->raise();
    statistik_->activateWindow();
}

void TFHaupt::setToday(std::function<LoanDay()> today) { document_->setToday(std::move(today)); }

void TFHaupt::Ausleihen1Click() {
    if (!ausleihen_) {
        // Given as a function, the path is read whenever the window asks for it, so a later change
        // of collectionPath_ is seen.
        ausleihen_ = std::make_unique<TFAusleihen>(
            platform_, *document_, [this] { return collectionPath_; }, *this);
    }
    ausleihen_->show();
    ausleihen_->raise();
    ausleihen_->activateWindow();
}

void TFHaupt::info1Click() { platform_.showModal(*windows_.FFInfo); }

void TFHaupt::Versionsbersicht1Click() { platform_.showModal(*windows_.FVersion); }

void TFHaupt::bersichtderTastaturkzel1Click() { platform_.showModal(*windows_.FTastaturkuerzel); }

void TFHaupt::SpeedButtonkinoClick() {
    const auto title =
        platform_.inputQuery(QStringLiteral("(Eingabe nicht zwingend erforderlich)"),
                             QStringLiteral("Nach welchem Film suchen Sie?"), InputUse::Search, QString());
    // Only a missing answer ends here; an empty one goes on to FilmSearchAddress() as an empty
    // title.
    if (!title) return;
    platform_.openExternally(QString::fromStdString(FilmSearchAddress(TessarinCredits(), title->toStdString())));
}
