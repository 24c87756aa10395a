#pragma once

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "data/collection_document.h"
#include "data/settings_file.h"
#include "import/import_source.h"
#include "platform/platform.h"
#include "widgets/growing_places.h"

namespace Ui {
class THauptformular;
}

class CollectionExports;
class CollectionPanels;
class ListFilter;
class QLabel;
class QScrollArea;
class QTimer;
class TFAusleihen;
class TFImport;
class TFStatistik;
struct AppWindows;

// A file name as the title shows it: UTF-8 bytes, or else Windows-1252.
QString ShownFileName(const QByteArray& nativePath);

// Asked by New and Open when the collection has unsaved changes.
inline const QString kSaveFirstQuestion = QStringLiteral("Wollen Sie die Datei vorher speichern ?");

// The main window: it shows the collection document and turns a person's input into the
// document's commands. Its parts: the five list panels, the list filter, the exports.
// Here: opening and saving with their questions, recovery, the statistics, the hints,
// the window's size and place. Handlers keep the names of the controls and events
// that start them.
class TFHaupt : public QMainWindow {
    Q_OBJECT
public:
    TFHaupt(Platform& platform, AppWindows& windows, QString settingsPath, QByteArrayList arguments,
            QWidget* parent = nullptr);
    ~TFHaupt() override;

    // Start and end.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void MainNewClick();
    void MainCloseClick();
    void SBStatistikClick();

    // Taking changes back and doing them again.
    void RueckgaengigClick();
    void WiederherstellenClick();

    // A film or game selected as a click selects it.
    void LBFilmeClick();
    void LBSpieleClick();
    // Showing and hiding the lending column and the wish row.
    void ToolButtonVerleihListeClick();
    void ToolButtonFilmeSpieleWausblendenClick();

    // Files.
    void MainLoadClick();
    void MainSaveClick();
    void MainImportClick();
    void FruehereVersionenClick();
    void SpeedButton1Click();  // statistics to the clipboard

    void Optionen1Click();
    void info1Click();
    void Versionsbersicht1Click();
    void bersichtderTastaturkzel1Click();
    void SpeedButtonkinoClick();

    // Search and views.
    void FilmePopupMSuchenClick();
    void SpielePopupMSuchenClick();
    void Filme1Click();
    void Spiele1Click();
    // The statistics window beside the main window, opened once and then shown again.
    void Statistik1Click();
    // The loans window, beside the main window; it stays open while the person works on.
    void Ausleihen1Click();
    // Selects the record at position (1-based) of list and shows it in the fields.
    void showFoundRecord(CollectionList list, int position);

    // State that other windows and the tests read.
    const TDatBas& DatBas() const { return document_->store(); }
    bool DateiGeaendert() const { return document_->modified(); }
    // Writes the recovery journal to the disk now instead of within the next second.
    void syncRecovery();
    IniFile& IniDatei() { return *IniDatei_; }
    FileDialog& OpenDialog() { return OpenDialog_; }
    FileDialog& SaveDialog() { return SaveDialog_; }
    QString statusText() const;
    // The day the loans are dated and measured by: the local day, or the tests' own.
    void setToday(std::function<LoanDay()> today);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCommands();
    void styleStatistics();
    void setupHints();
    void setupAccess();
    void nameStatistics();
    void setHint(const QString& text);
    // A menu item's hint, taken away again when its menu closes.
    void setMenuHint(const QString& text);
    void clearMenuHintsOnClose();
    int outerWidth() const;
    // The window's size and place (hauptformular_window.cpp).
    void setupGrowing();
    GrowingPlaces windowPlaces(GrowingPlaces::Share upper) const;
    // On a screen smaller than the usual size: the panels scroll in a smaller window.
    void scrollOnSmallScreen();
    QSize panelGrowth() const;
    void layoutPanels();
    // After a panel was shown or hidden: the window grows or shrinks by change.
    void fitToPanels(QSize change);
    void restoreWindowPlace();
    void rememberWindowPlace();
    void setupDialogs();
    void applySettingsAtStart();
    void loadStartupFile();
    // Asks whether to save unsaved changes; false when the user agreed but the
    // collection is still unsaved afterwards (so nothing may be thrown away).
    bool offerToSave(const QString& question);
    void emptyCollection();
    // The title names the file; its placeholder lets the desktop mark unsaved changes.
    void setTitle(const QString& path);
    // Asks before opening a collection that another program holds open.
    bool mayOpen(const std::string& nativePath);
    // Asks before replacing the collection's file when someone else changed it since.
    bool mayReplace(const std::string& nativePath);
    std::optional<QString> chooseSaveFile();
    // Remembers the file and its folder; a settings file that cannot be written is
    // a warning, never a reason to lose the command's work.
    void rememberFile(const QString& path, const std::string& folderKey);
    void warnSettingsNotWritten(const FileError& error);
    // The one place where the window follows the document: the changed lists, the
    // undo items, the modified mark, the statistics.
    void documentChanged(const DocumentChange& change);
    void setupUndo();
    // The filter of the film or game list, with its hint.
    void setupFilter();
    void updateUndoActions();
    // nativePath is what the system is asked for; shownName goes into the title.
    void readCollection(const std::string& nativePath, const QString& shownName);
    // Recovery of unsaved changes and the backups of saved files (hauptformular_recovery.cpp).
    void setupDocument();
    // Offers the changes that an ended run left; true when a collection was restored.
    bool offerRecovery();
    // False when the person gave no file for a base that has gone: the journal stays whole.
    bool restoreJournal(LeftJournal&& journal);
    // The file a journal's changes go on, asked for where it is no longer found.
    std::optional<std::string> askForMovedBase(const std::string& nativePath);
    // A journal of which nothing can be read is removed only when the person says so.
    void offerToRemoveUnreadable(LeftJournal& journal);
    // A state folder that cannot be written: one warning per run, never a refusal.
    void warnStateFolder(const FileError& error);
    // A file too large to be kept as a backup: one warning per run, the save goes on.
    void warnBackupTooLarge(const std::string& nativePath);
    void setupImportDialog();
    // After opening: the status bar says how many loans are overdue, and how many lost
    // their days because their lending lines left the file.
    void showLoansAtOpening();
    template <typename Record>
    void showTable();

    // Connects a signal to a handler behind the general error report.
    template <typename Sender, typename Signal>
    void on(Sender* sender, Signal signal, void (TFHaupt::*handler)()) {
        connect(sender, signal, this, Guarded(platform_, this, handler));
    }
    // The same for a handler of one of the window's parts, made later than its controls.
    template <typename Sender, typename Signal, typename Part>
    void on(Sender* sender, Signal signal, const std::unique_ptr<Part>& part, void (Part::*handler)()) {
        connect(sender, signal, this, [this, &part, handler] { RunGuarded(platform_, [&] { ((*part).*handler)(); }); });
    }

    std::optional<ImportSource> readImportSource(const std::string& file, const SourceChoice& choice);
    template <typename Record>
    void importRows(const std::string& file, const TFImport& window);

    Platform& platform_;
    AppWindows& windows_;
    QString settingsPath_;
    QByteArrayList arguments_;  // as the system passed them: file names are bytes
    std::unique_ptr<Ui::THauptformular> ui;

    std::unique_ptr<CollectionDocument> document_;
    std::unique_ptr<IniFile> IniDatei_;
    bool shown_ = false;
    FileDialog OpenDialog_;
    FileDialog SaveDialog_;
    FileDialog ImportDialog_;
    std::unique_ptr<CollectionPanels> panels_;
    std::unique_ptr<CollectionExports> exports_;
    QString collectionPath_;  // the file named in the title; empty for a new collection
    QTimer* journalSync_ = nullptr;
    bool stateFolderWarned_ = false;
    bool backupTooLargeWarned_ = false;
    std::map<const QObject*, QString> hints_;
    QLabel* hintLabel_ = nullptr;
    QString menuHint_;  // the hint a menu item showed last, while its menu is open
    std::unique_ptr<ListFilter> filter_;
    struct GrowingPanel {
        QWidget* panel;
        QSize base;  // its size in the smallest window
        GrowingPlaces places;
    };
    GrowingPlaces placesWithWishes_;
    GrowingPlaces placesWithoutWishes_;
    std::vector<GrowingPanel> panelPlaces_;
    QSize shownMinimum_;      // the usual size with every panel shown, the smallest where the screen has room
    QSize hiddenSize_{0, 0};  // the room of the hidden lending column (width) and wish row (height)
    QSize smallestShown_;     // the smallest size with every panel shown: the usual one, or the screen where smaller
    QScrollArea* panelScroll_ = nullptr;      // only on a screen smaller than the usual size
    QSize panelsShown_;                       // the panels' usual room in it, every panel shown
    std::unique_ptr<TFStatistik> statistik_;  // made when first opened
    std::unique_ptr<TFAusleihen> ausleihen_;  // made when first opened
};
