// Opening and saving collection files, loading at start-up, the remembered settings,
// the options window and the statistics summary for the clipboard.
#include <QFile>
#include <QFileInfo>

#include "data/collection_file.h"
#include "data/cp1252.h"
#include "data/file_error.h"
#include "data/statistics.h"
#include "dialogs/optionen.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "main/list_box.h"
#include "ui_hauptformular.h"

namespace {

const std::string kOptionen = "Optionen";
const std::string kDatei = "Datei";
const QString kRememberedName = QStringLiteral("Tessarin Liste 1.tsl");

FileDialog CollectionDialog(FileDialog::Kind kind, const QString& title) {
    return MakeFileDialog(kind, title, NameFilters(QStringLiteral("Tessarin - Listen *.tsl|*.tsl")),
                          QStringLiteral("tsl"));
}

// A file name as the title shows it: its bytes are UTF-8 on this system, and a name
// from an older disk is most likely Latin-1 (Windows-1252).
QString ShownFileName(const QByteArray& nativePath) {
    const std::string bytes = nativePath.toStdString();
    return QString::fromStdString(IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes));
}

std::string FolderWithSeparator(const QString& path) {
    return (QFileInfo(path).path() + QLatin1Char('/')).toStdString();
}

}  // namespace

void TFHaupt::setupDialogs() {
    OpenDialog_ = CollectionDialog(FileDialog::Kind::Open, QStringLiteral("Tessarin - Liste öffnen"));
    SaveDialog_ = CollectionDialog(FileDialog::Kind::Save, QStringLiteral("Tessarin - Liste speichern"));
}

void TFHaupt::applySettingsAtStart() {
    TFOptionen& options = *windows_.FOptionen;
    const bool remember = IniDatei_->ReadBool(kOptionen, "filepathmerken", false);
    options.setRememberFolders(remember);
    if (remember) {
        const auto propose = [this](const std::string& key, FileDialog& dialog) {
            const std::string folder = IniDatei_->ReadString(kOptionen, key, "");
            if (!folder.empty()) dialog.fileName = QString::fromStdString(folder) + kRememberedName;
        };
        propose("openfilepath", OpenDialog_);
        propose("savefilepath", SaveDialog_);
    }
    options.setLoadLastFile(IniDatei_->ReadBool(kDatei, "letztedateiladen", false));
}

void TFHaupt::loadStartupFile() {
    if (!arguments_.isEmpty() && IsOrdinaryFile(arguments_.constFirst().toStdString())) {
        readCollection(arguments_.constFirst().toStdString(), ShownFileName(arguments_.constFirst()));
        return;
    }
    if (!windows_.FOptionen->loadLastFile()) return;
    const QString last = QString::fromStdString(IniDatei_->ReadString(kDatei, "letzteDatei", ""));
    const std::string nativeLast = QFile::encodeName(last).toStdString();
    if (!last.isEmpty() && IsOrdinaryFile(nativeLast)) readCollection(nativeLast, last);
}

void TFHaupt::readCollection(const std::string& nativePath, const QString& shownName) {
    CollectionLines lines;
    const auto takeLines = [&] {
        ui->LBVerleih->setLines(std::move(lines.verleih));
        ui->LBFilmeW->setLines(std::move(lines.filmWunsch));
        ui->LBSpieleW->setLines(std::move(lines.spielWunsch));
        ShowLoadedCollection();
    };
    try {
        ReadCollectionFile(nativePath, *DatBas_, lines, [&] { setTitle(shownName); });
    } catch (const FileError&) {
        // Whatever whole rows were read stay loaded; the error is still reported.
        takeLines();
        SBStatistikClick();
        throw;
    }
    takeLines();
}

void TFHaupt::MainLoadClick() {
    offerToSave(kSaveFirstQuestion);
    const auto path = platform_.execFileDialog(OpenDialog_);
    if (path) {
        if (!offerToSave(kSaveFirstQuestion)) return;  // New stops, and Open with it
        emptyCollection();
        IniDatei_->WriteString(kDatei, "letzteDatei", path->toStdString());
        IniDatei_->WriteString(kOptionen, "openfilepath", FolderWithSeparator(*path));
        if (QFileInfo::exists(*path)) readCollection(QFile::encodeName(*path).toStdString(), *path);
    }
    SBStatistikClick();
}

void TFHaupt::MainSaveClick() {
    const auto path = platform_.execFileDialog(SaveDialog_);
    if (!path) return;
    IniDatei_->WriteString(kDatei, "letzteDatei", path->toStdString());
    IniDatei_->WriteString(kOptionen, "savefilepath", FolderWithSeparator(*path));
    if (collectionIsEmpty()) {
        platform_.messageBox(QStringLiteral("Speichern ist fehlgeschlagen!\nEs sind keine Daten eingetragen!"),
                             QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    WriteCollectionFile(QFile::encodeName(*path).toStdString(), *DatBas_, collectionLines(), [&] { setTitle(*path); });
    DateiGeaendert_ = false;
    history_.markClean();
}

void TFHaupt::SpeedButton1Click() {
    CollectionCounts counts;
    counts.films = DatBas_->FilmCount();
    counts.filmCDs = CountCDs(DatBas_->films().all(), InvalidCount::CountsNothing);
    counts.spiele = DatBas_->SpielCount();
    counts.spielCDs = CountCDs(DatBas_->spiele().all(), InvalidCount::CountsNothing);
    counts.filmWuensche = ui->LBFilmeW->count();
    counts.spielWuensche = ui->LBSpieleW->count();
    counts.verliehen = ui->LBVerleih->count();
    platform_.setClipboardText(QString::fromStdString(StatisticsSummary(counts)));
}

void TFHaupt::Optionen1Click() {
    platform_.showModal(*windows_.FOptionen);
}
