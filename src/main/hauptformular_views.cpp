// Opening the search window and the table overview.
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "views/suche.h"
#include "views/uebersicht.h"

void TFHaupt::FilmePopupMSuchenClick() {
    platform_.showModal(*windows_.FSuche);
}

void TFHaupt::SpielePopupMSuchenClick() {
    platform_.showModal(*windows_.FSuche);
}

void TFHaupt::Filme1Click() {
    if (DatBas_->FilmCount() == 0) {
        platform_.messageBox(QStringLiteral("Es sind keine Filme eingetragen!"), QStringLiteral("Fehler"),
                             MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    windows_.FUebersicht->FillFilmTable(*DatBas_);
    platform_.showModal(*windows_.FUebersicht);
}

void TFHaupt::Spiele1Click() {
    if (DatBas_->SpielCount() == 0) {
        platform_.messageBox(QStringLiteral("Es sind keine Spiele eingetragen!"), QStringLiteral("Fehler"),
                             MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    windows_.FUebersicht->FillSpielTable(*DatBas_);
    platform_.showModal(*windows_.FUebersicht);
}
