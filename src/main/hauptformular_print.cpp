// Printing the catalogue through the print preview, where the user picks the printer.
#include <QFileInfo>

#include "main/hauptformular.h"
#include "views/druckvorschau.h"

CatalogueContent TFHaupt::catalogueContent(const CollectionLines& lines) const {
    return CatalogueContent{*DatBas_, lines, QFileInfo(collectionPath_).fileName(), QDate::currentDate(),
                            collectionFile_};
}

void TFHaupt::MainPrintClick() {
    if (refuseEmptyExport()) return;
    TFDruckvorschau preview(catalogueContent(collectionLines()), platform_, this);
    platform_.showModal(preview);
}
