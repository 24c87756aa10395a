// Importing a CSV file into the film or the game list.
#include <QFile>

#include "export/csv.h"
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
    CsvImport<Record> import = ReadCsvFile<Record>(QFile::encodeName(path).toStdString());
    const QString report = QString::fromStdString(import.report());
    const bool whole = import.skipped.empty() && import.changed.empty();
    appendRecords<Record>(std::move(import.records));
    platform_.messageBox(report, QStringLiteral("Import beendet"), MsgButtons::Ok,
                         whole ? MsgIcon::Information : MsgIcon::Warning);
}
