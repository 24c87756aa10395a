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
    QString report;
    bool whole = false;
    {
        const auto progress = platform_.startProgress(QStringLiteral("Import läuft …"), true);
        if (!progress->step(0, 2)) return;
        CsvImport<Record> import = ReadCsvFile<Record>(QFile::encodeName(path).toStdString());
        report = QString::fromStdString(import.report());
        whole = import.skipped.empty() && import.changed.empty();
        // The last moment to stop: nothing has been taken yet.
        if (!progress->step(1, 2)) return;
        appendRecords<Record>(std::move(import.records));
        progress->step(2, 2);
    }
    platform_.messageBox(report, QStringLiteral("Import beendet"), MsgButtons::Ok,
                         whole ? MsgIcon::Information : MsgIcon::Warning);
}
