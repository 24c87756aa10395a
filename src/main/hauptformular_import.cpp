// Importing a CSV file into the film or the game list.
#include <QFile>

#include "import/import_source.h"
#include "import/table_import.h"
#include "main/hauptformular.h"

void TFHaupt::setupImportDialog() {
    ImportDialog_ = MakeFileDialog(FileDialog::Kind::Open, QStringLiteral("CSV-Datei importieren"),
                                   NameFilters(QStringLiteral("CSV-Dateien (*.csv)|*.csv|Textdateien (*.txt)|*.txt|"
                                                              "alle Dateien (*.*)|*.*")),
                                   QStringLiteral("csv"));
}

void TFHaupt::MainImportClick() {
    const auto path = platform_.execFileDialog(ImportDialog_);
    if (!path) return;
    const auto kind = platform_.choose(QStringLiteral("Enthält die Datei Filme oder Spiele?"),
                                       QStringLiteral("CSV-Datei importieren"),
                                       {QStringLiteral("&Filme"), QStringLiteral("&Spiele")});
    if (!kind) return;
    if (*kind == 0) {
        importCsv<TFilm>(*path);
    } else {
        importCsv<TSpiel>(*path);
    }
}

// A file that cannot be imported is reported before anything changes.
template <typename Record>
void TFHaupt::importCsv(const QString& path) {
    QString report;
    bool whole = false;
    {
        const auto progress = platform_.startProgress(QStringLiteral("Import läuft …"), true);
        const auto going = [&](std::size_t done, std::size_t total) {
            return progress->step(static_cast<long long>(done), static_cast<long long>(total) + 1);
        };
        std::optional<ImportSource> source = ReadImportSource(QFile::encodeName(path).toStdString(), {}, going);
        if (!source) return;
        ImportChoice choice;
        choice.titleRow = HasTitleRow(source->table);
        choice.fields = MatchColumns(source->table, choice.titleRow, RecordImportFields<Record>());
        ImportResult<Record> import;
        try {
            import = ImportRows<Record>(source->table, choice, KnownTitles::Of<Record>(*DatBas_), going);
        } catch (const ImportCancelled&) {
            return;
        }
        // The last moment to stop: nothing has been taken yet.
        if (!progress->step(1, 1)) return;
        report = QString::fromStdString(import.report());
        whole = import.skipped.empty() && import.changed.empty();
        appendRecords<Record>(std::move(import.records));
    }
    platform_.messageBox(report, QStringLiteral("Import beendet"), MsgButtons::Ok,
                         whole ? MsgIcon::Information : MsgIcon::Warning);
}
