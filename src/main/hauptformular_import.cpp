// Importing a table or a catalogue into the film or the game list.
#include <QFile>
#include <QFileInfo>

#include "data/file_error.h"

#include "dialogs/import_fenster.h"
#include "main/collection_panels.h"
#include "main/hauptformular.h"

void TFHaupt::setupImportDialog() {
    ImportDialog_ = MakeFileDialog(
        FileDialog::Kind::Open, QStringLiteral("Datei importieren"),
        NameFilters(QStringLiteral("Alle importierbaren Dateien|*.csv *.txt *.tsv *.ods *.xlsx *.xls *.tc|"
                                   "Textdateien|*.csv *.txt *.tsv|LibreOffice-Tabellen|*.ods|"
                                   "Excel-Arbeitsmappen|*.xlsx|Excel-97-Arbeitsmappen|*.xls|"
                                   "Tellico-Sammlungen|*.tc|alle Dateien|*")),
        QStringLiteral("csv"));
    ImportDialog_.fileName.clear();  // the file comes from elsewhere: no name of ours fits it
}

// The file is read before the window shows it; another sheet, separator or character
// set reads it again.
void TFHaupt::MainImportClick() {
    const auto path = platform_.execFileDialog(ImportDialog_);
    if (!path) return;
    // The next import starts in the same folder, again without a name.
    ImportDialog_.initialDir = QFileInfo(*path).absolutePath();
    ImportDialog_.fileName.clear();
    const std::string file = QFile::encodeName(*path).toStdString();
    std::optional<ImportSource> source = readImportSource(file, {});
    if (!source) return;
    TFImport window(
        ShownFileName(QFile::encodeName(*path)), std::move(*source), KnownTitles::Of<TFilm>(document_->store()),
        KnownTitles::Of<TSpiel>(document_->store()),
        [this, file](const SourceChoice& choice) { return readImportSource(file, choice); }, this);
    window.setResult(QDialog::Rejected);
    platform_.showModal(window);
    if (window.result() != QDialog::Accepted) return;
    if (window.games()) {
        importRows<TSpiel>(file, window);
    } else {
        importRows<TFilm>(file, window);
    }
}

std::optional<ImportSource> TFHaupt::readImportSource(const std::string& file, const SourceChoice& choice) {
    const auto progress = platform_.startProgress(QStringLiteral("Datei wird gelesen …"), true);
    try {
        return ReadImportSource(file, choice, [&](std::size_t done, std::size_t total) {
            return progress->step(static_cast<long long>(done), static_cast<long long>(total));
        });
    } catch (const FileError& e) {
        platform_.errorReport(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Records that would not fit are refused before anything changes (FileError, for the
// general error report); stopping changes nothing either.
template <typename Record>
void TFHaupt::importRows(const std::string& file, const TFImport& window) {
    QString report;
    bool whole = false;
    {
        const auto progress = platform_.startProgress(QStringLiteral("Import läuft …"), true);
        const auto going = [&](std::size_t done, std::size_t total) {
            return progress->step(static_cast<long long>(done), static_cast<long long>(total) + 1);
        };
        ImportResult<Record> import;
        try {
            import = ImportRows<Record>(window.source().table, window.choice(), window.known(), going,
                                        document_->store().records<Record>().all(), window.source().loanDates);
        } catch (const ImportCancelled&) {
            return;
        } catch (const ImportError& e) {
            ThrowFileError(FileAction::Import, file, e.what());
        }
        // The last moment to stop: nothing has been taken yet.
        if (!progress->step(1, 1)) return;
        report = QString::fromStdString(import.report());
        whole = import.skipped.empty() && import.changed.empty();
        panels_->appendRecords<Record>(std::move(import.records), std::move(import.filled), std::move(import.loans));
    }
    platform_.messageBox(report, QStringLiteral("Import beendet"), MsgButtons::Ok,
                         whole ? MsgIcon::Information : MsgIcon::Warning);
}
