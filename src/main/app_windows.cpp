/*
 * Builds the program's windows, enters each in the shared table as soon as it exists, and destroys
 * them in reverse order. The main window comes first because the others are given it or parts of
 * it, such as its settings, dialogs and data store. It receives the table while that is still
 * empty, so its constructor cannot use the other windows yet.
 */
#include "main/app_windows.h"

#include "dialogs/info.h"
#include "dialogs/optionen.h"
#include "dialogs/tastaturkuerzel.h"
#include "dialogs/version.h"
#include "main/hauptformular.h"
#include "views/detailansicht.h"
#include "views/suche.h"
#include "views/uebersicht.h"

TessarinWindows::TessarinWindows(Platform& platform, const QString& settingsPath, const QByteArrayList& arguments) {
    haupt_ = std::make_unique<TFHaupt>(platform, windows_, settingsPath, arguments);
    windows_.FHaupt = haupt_.get();
    optionen_ =
        std::make_unique<TFOptionen>(platform, haupt_->IniDatei(), haupt_->OpenDialog(), haupt_->SaveDialog(), *haupt_);
    windows_.FOptionen = optionen_.get();
    info_ = std::make_unique<TFFInfo>(platform, haupt_.get());
    windows_.FFInfo = info_.get();
    version_ = std::make_unique<TFVersion>(haupt_.get());
    windows_.FVersion = version_.get();
    uebersicht_ = std::make_unique<TFUebersicht>(platform, haupt_.get());
    windows_.FUebersicht = uebersicht_.get();
    suche_ = std::make_unique<TFSuche>(platform, haupt_->DatBas(), *haupt_);
    windows_.FSuche = suche_.get();
    QObject::connect(suche_.get(), &TFSuche::recordChosen, haupt_.get(), &TFHaupt::showFoundRecord);
    tastaturkuerzel_ = std::make_unique<TFTastaturkuerzel>();
    windows_.FTastaturkuerzel = tastaturkuerzel_.get();
    detailansicht_ = std::make_unique<TFDetailansicht>();
    windows_.FDetailansicht = detailansicht_.get();
    // Has to wait until here: the overview is created before the detail window it is to show.
    uebersicht_->setDetailView(detailansicht_.get());
}

// The auxiliary windows go first: the main window's end frees what they read.
TessarinWindows::~TessarinWindows() {
    detailansicht_.reset();
    tastaturkuerzel_.reset();
    suche_.reset();
    uebersicht_.reset();
    version_.reset();
    info_.reset();
    optionen_.reset();
    haupt_.reset();
}
