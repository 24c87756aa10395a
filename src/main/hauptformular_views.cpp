// Opening the auxiliary windows: search, table overview, info, version history,
// shortcuts; and the film lookup on the web.
#include "export/aux_texts.h"
#include "dialogs/info.h"
#include "dialogs/tastaturkuerzel.h"
#include "dialogs/version.h"
#include "export/credits.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "views/suche.h"
#include "views/uebersicht.h"

void TFHaupt::FilmePopupMSuchenClick() {
    platform_.showModal(*windows_.FSuche);
}

// The same window: it opens with the kind chosen last, whichever list asked.
void TFHaupt::SpielePopupMSuchenClick() {
    FilmePopupMSuchenClick();
}

bool TFHaupt::refuseEmptyList(bool films) {
    const bool empty = films ? DatBas_->FilmCount() == 0 : DatBas_->SpielCount() == 0;
    if (empty) {
        platform_.messageBox(films ? QStringLiteral("Es sind keine Filme eingetragen!")
                                   : QStringLiteral("Es sind keine Spiele eingetragen!"),
                             QStringLiteral("Fehler"), MsgButtons::Ok, MsgIcon::Warning);
    }
    return empty;
}

void TFHaupt::Filme1Click() {
    if (refuseEmptyList(true)) return;
    windows_.FUebersicht->FillFilmTable(*DatBas_);
    platform_.showModal(*windows_.FUebersicht);
}

void TFHaupt::Spiele1Click() {
    if (refuseEmptyList(false)) return;
    windows_.FUebersicht->FillSpielTable(*DatBas_);
    platform_.showModal(*windows_.FUebersicht);
}

void TFHaupt::info1Click() {
    platform_.showModal(*windows_.FFInfo);
}

void TFHaupt::Versionsbersicht1Click() {
    platform_.showModal(*windows_.FVersion);
}

void TFHaupt::bersichtderTastaturkzel1Click() {
    platform_.showModal(*windows_.FTastaturkuerzel);
}

void TFHaupt::SpeedButtonkinoClick() {
    const auto title = platform_.inputQuery(QStringLiteral("(Eingabe nicht zwingend erforderlich)"),
                                            QStringLiteral("Nach welchem Film suchen Sie?"));
    if (!title) return;
    platform_.openExternally(QString::fromStdString(FilmSearchAddress(TessarinCredits(), title->toStdString())));
}
