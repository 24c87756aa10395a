// The filter above the film or the game list (Ctrl+F) in the "Bearbeiten" menu.
#include <QAction>

#include "data/record_kind.h"

#include "main/collection_panels.h"
#include "main/hauptformular.h"
#include "main/list_filter.h"
#include "ui_hauptformular.h"

// The document must exist before this runs, since its store is handed over at once. The panels are
// reached only when the callback is called, so they must exist by then.
void TFHaupt::setupFilter() {
    ListFilter::Controls controls;
    controls.window = this;
    controls.gamePanel = ui->GroupBox2;
    controls.films = ui->LBFilme;
    controls.games = ui->LBSpiele;
    controls.orderButtons = {ui->SBFilmup, ui->SBFilmdown, ui->SBSpielup, ui->SBSpieldown};
    controls.editMenu = ui->Bearbeiten1;
    // A function rather than a reference: the settings are fetched when the filter asks for them.
    controls.settings = [this]() -> IniFile& { return IniDatei(); };
    filter_ = std::make_unique<ListFilter>(platform_, document_->store(), controls, [this](CollectionList list) {
        // Turns the list value known at run time into the record type that showSelected needs as a
        // template argument.
        WithRecordType(list, [&]<typename Record>() { panels_->showSelected<Record>(); });
    });
    connect(filter_->action(), &QAction::hovered, this,
            [this] { setMenuHint(QStringLiteral("zeigt nur die Einträge, die einen Text enthalten")); });
    connect(filter_->saveAction(), &QAction::hovered, this,
            [this] { setMenuHint(QStringLiteral("behält den offenen Filter unter einem Namen")); });
}
