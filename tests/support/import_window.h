#pragma once

#include <QApplication>
#include <memory>
#include <optional>

#include "dialogs/import_fenster.h"
#include "import/text_reader.h"

// The import window over a small two-column text, shown and active, so that keys go
// to it as they would for a person.
inline std::unique_ptr<TFImport> ShownImportWindow() {
    ImportSource source;
    source.table = ReadTextTable("Titel;Preis\nAlien;9,99\n", {}).table;
    auto window =
        std::make_unique<TFImport>(QStringLiteral("liste.csv"), std::move(source), KnownTitles{}, KnownTitles{},
                                   [](const SourceChoice&) { return std::optional<ImportSource>(); });
    window->show();
    QApplication::setActiveWindow(window.get());
    return window;
}
