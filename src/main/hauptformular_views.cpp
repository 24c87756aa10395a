// Opening the auxiliary windows: search, table overview, info, version history,
// shortcuts; and the film lookup on the web.
#include "data/record_kind.h"
#include "dialogs/info.h"
#include "dialogs/tastaturkuerzel.h"
#include "dialogs/version.h"
#include "export/aux_texts.h"
#include "export/credits.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "views/suche.h"
#include "views/uebersicht.h"
#include "widgets/list_box.h"

void TFHaupt::FilmePopupMSuchenClick() { platform_.showModal(*windows_.FSuche); }

// The same window: it opens with the kind chosen last, whichever list asked.
void TFHaupt::SpielePopupMSuchenClick() { FilmePopupMSuchenClick(); }

template <typename Record>
bool TFHaupt::refuseEmptyList() {
    const bool empty = DatBas_->records<Record>().count() == 0;
    if (empty) {
        const std::string_view text = RecordKind<Record>::noneEntered;
        platform_.messageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                             QStringLiteral("Fehler"), MsgButtons::Ok, MsgIcon::Warning);
    }
    return empty;
}

template bool TFHaupt::refuseEmptyList<TFilm>();
template bool TFHaupt::refuseEmptyList<TSpiel>();

template <typename Record>
void TFHaupt::showTable() {
    if (refuseEmptyList<Record>()) return;
    windows_.FUebersicht->FillTable<Record>(*DatBas_);
    platform_.showModal(*windows_.FUebersicht);
}

void TFHaupt::showFoundRecord(CollectionList list, int position) {
    WithRecordType(list, [&]<typename Record>() {
        const RecordPanel panel = panelFor<Record>();
        if (position < 1 || position > panel.list->count()) return;
        panel.list->setItemIndex(position - 1);
        // A record the filter hides: the whole list is shown again to show it.
        if (panel.list->itemIndex() != position - 1) {
            closeFilter();
            panel.list->setItemIndex(position - 1);
        }
        showSelected<Record>();
        panel.list->focusSelectedLine();
    });
}

void TFHaupt::Filme1Click() { showTable<TFilm>(); }
void TFHaupt::Spiele1Click() { showTable<TSpiel>(); }

void TFHaupt::info1Click() { platform_.showModal(*windows_.FFInfo); }

void TFHaupt::Versionsbersicht1Click() { platform_.showModal(*windows_.FVersion); }

void TFHaupt::bersichtderTastaturkzel1Click() { platform_.showModal(*windows_.FTastaturkuerzel); }

void TFHaupt::SpeedButtonkinoClick() {
    const auto title = platform_.inputQuery(QStringLiteral("(Eingabe nicht zwingend erforderlich)"),
                                            QStringLiteral("Nach welchem Film suchen Sie?"), InputUse::Search);
    if (!title) return;
    platform_.openExternally(QString::fromStdString(FilmSearchAddress(TessarinCredits(), title->toStdString())));
}
