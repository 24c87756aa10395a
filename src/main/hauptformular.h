#pragma once

#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "data/collection_edits.h"
#include "data/collection_file.h"
#include "data/collection_lock.h"
#include "data/datbas.h"
#include "data/file_error.h"
#include "data/file_identity.h"
#include "data/record_filter.h"
#include "data/recovery_journal.h"
#include "data/settings_file.h"
#include "data/version_store.h"
#include "export/exports.h"
#include "export/workbook.h"
#include "import/import_source.h"
#include "platform/platform.h"
#include "sort/sort_tree.h"
#include "widgets/growing_places.h"

namespace Ui {
class THauptformular;
}

class QAbstractButton;
struct CatalogueContent;
class QLabel;
class QMenu;
class QScrollArea;
class QLineEdit;
class TFImport;
class TListBox;
class TStringGrid;
class QTimer;
struct AppWindows;

// A file name as the title shows it: UTF-8 bytes, or else Windows-1252.
QString ShownFileName(const QByteArray& nativePath);

// The widgets of one editing panel (films or games). The film and game commands are
// one implementation over this description; the panels differ only in what it holds.
struct RecordPanel {
    TListBox* list = nullptr;
    QLabel* number = nullptr;
    QLineEdit* title = nullptr;
    std::vector<QWidget*> fields;               // edit fields and combo boxes, in record order
    std::array<QAbstractButton*, 5> buttons{};  // change, delete, up, down, lend
    QString addEmptyTitleText;
    QString addEmptyTitleCaption;
    QString changeEmptyTitleText;
};

// Asked by New and Open when the collection has unsaved changes.
inline const QString kSaveFirstQuestion = QStringLiteral("Wollen Sie die Datei vorher speichern ?");

// One of the three free-text lists (lending list, film wishes, game wishes).
struct LinePanel {
    TListBox* list = nullptr;
    QAbstractButton* deleteButton = nullptr;
    QString addCaption;
    CollectionList which = CollectionList::Verleih;
};

// The main window: the collection's five lists with their editing commands, the
// statistics, opening and saving. Handlers keep the names of the controls and events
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

    // Films and games.
    void LBFilmeClick();
    void LBSpieleClick();
    void SBFilmaddClick();
    void SBSpieladdClick();
    void SBFilmchangeClick();
    void SBSpielchangeClick();
    void SBFilmdelClick();
    void SBSpieldelClick();
    void SBFilmupClick();
    void SBSpielupClick();
    void SBFilmdownClick();
    void SBSpieldownClick();

    // Lending and wish lists.
    void SBVerleihaddClick();
    void SBVerleihdelClick();
    void SBFilmWaddClick();
    void SBFilmWdelClick();
    void SBSpielWaddClick();
    void SBSpielWdelClick();
    void SBFilmVerleihClick();
    void SBSpielVerleihClick();
    void LBVerleihDblClick();
    void LBFilmeWDblClick();
    void LBSpieleWDblClick();
    void ToolButtonVerleihListeClick();
    void ToolButtonFilmeSpieleWausblendenClick();
    // Shows the filter above the film list, or the game list when that panel has the focus.
    void FilternClick();
    // The selected wish becomes an entry of the collection.
    void FilmWunschUebernehmenClick();
    void SpielWunschUebernehmenClick();

    // Files.
    void MainLoadClick();
    void MainSaveClick();
    void MainImportClick();
    void FruehereVersionenClick();
    void ShowLoadedCollection();
    void SpeedButton1Click();  // statistics to the clipboard

    void Optionen1Click();
    void info1Click();
    void Versionsbersicht1Click();
    void bersichtderTastaturkzel1Click();
    void SpeedButtonkinoClick();

    // Exports.
    void txtexportClick();
    void HTMLDateihtmhtml1Click();
    void ExportDifFilmClick();
    void ExportDifSpielClick();
    void ExportCsvFilmClick();
    void ExportCsvSpielClick();
    void PdfExportClick();
    void MainPrintClick();
    void Filmliste1Click();
    void Spieleliste1Click();
    // Copies the grid into a new workbook saved under FileName; false when saving failed.
    bool StringgridToExcel(const TStringGrid& Grid, const QString& FileName, const WorkbookProgress& progress = {});

    // Search and views.
    void FilmePopupMSuchenClick();
    void SpielePopupMSuchenClick();
    void Filme1Click();
    void Spiele1Click();
    // Selects the record at position (1-based) of list and shows it in the fields.
    void showFoundRecord(CollectionList list, int position);

    // State that other windows and the tests read.
    const TDatBas& DatBas() const { return *DatBas_; }
    bool DateiGeaendert() const { return DateiGeaendert_; }
    // Writes the recovery journal to the disk now instead of within the next second.
    void syncRecovery();
    IniFile& IniDatei() { return *IniDatei_; }
    FileDialog& OpenDialog() { return OpenDialog_; }
    FileDialog& SaveDialog() { return SaveDialog_; }
    QString statusText() const;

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
    void buildPopupMenus();
    QMenu* addLinePopup(TListBox* list, const QString& menuName, const QString& addName, const QString& separatorName,
                        const QString& delName, void (TFHaupt::*add)(), void (TFHaupt::*del)());
    // "In die Sammlung übernehmen" after the first item of a wish list's popup menu.
    void addAdoptItem(QMenu* popup, const QString& name, void (TFHaupt::*adopt)());
    void setupDialogs();
    void applySettingsAtStart();
    void loadStartupFile();
    // Asks whether to save unsaved changes; false when the user agreed but the
    // collection is still unsaved afterwards (so nothing may be thrown away).
    bool offerToSave(const QString& question);
    void emptyCollection();
    void setTitle(const QString& path);
    // The collection now belongs to the file it was read from or written to: Save
    // proposes it, exports refuse it, and other windows see it locked.
    void takeCollectionFile(const std::string& nativePath);
    // Asks before opening a collection that another program holds open.
    bool mayOpen(const std::string& nativePath);
    // Asks before replacing the collection's file when someone else changed it since.
    bool mayReplace(const std::string& nativePath);
    // Refuses (FileError) an export target that is the open collection's file.
    void refuseCollectionAsTarget(const std::string& nativePath) const;
    std::optional<QString> chooseSaveFile();
    // Remembers the file and its folder; a settings file that cannot be written is
    // a warning, never a reason to lose the command's work.
    void rememberFile(const QString& path, const std::string& folderKey);
    void warnSettingsNotWritten(const FileError& error);
    void markChanged() { DateiGeaendert_ = true; }
    // After an edit of the collection: the modified flag and the undo items.
    void editDone();
    void setupUndo();
    // The filter of the film or game list (hauptformular_filter.cpp).
    void setupFilter();
    TListBox* filterListBox() const;
    void applyFilter();
    void showFilterCount();
    void lockWhileFiltered();
    bool filterBlocksOrder(CollectionList list) const;
    void closeFilter();
    // The field and its count take the top of the filtered list's place.
    void placeFilter();
    void refilter(CollectionList which);
    // Escape in the filter field closes it; true when the event was that key.
    bool filterKey(QObject* watched, QEvent* event);
    // Edit fields and input queries take only what the collection file can hold; the
    // combo boxes keep what was typed into them.
    void setupFieldFitting();
    // An input query whose answer holds only what the collection file can hold.
    std::optional<QString> askText(const QString& caption, const QString& prompt);
    void updateUndoActions();
    void showStep(const EditStep& step, int selected);
    // nativePath is what the system is asked for; shownName goes into the title.
    void readCollection(const std::string& nativePath, const QString& shownName);
    const CollectionLines& collectionLines() const { return lines_; }
    // Recovery of unsaved changes and earlier versions (hauptformular_recovery.cpp).
    void setupRecovery();
    // Offers the changes that an ended run left; true when a collection was restored.
    bool offerRecovery();
    // False when the person gave no file for a base that has gone: the journal stays whole.
    bool restoreJournal(LeftJournal&& journal);
    // The file a journal's changes go on, asked for where it is no longer found.
    std::optional<std::string> askForMovedBase(const std::string& nativePath);
    // A journal of which nothing can be read is removed only when the person says so.
    void offerToRemoveUnreadable(LeftJournal& journal);
    void journalChange(const EditStep& step, bool forward);
    // A state folder that cannot be written: one warning per run, never a refusal.
    void warnStateFolder(const FileError& error);
    // What keeping the file a save replaces came to, told once the save is done.
    struct VersionKept {
        std::optional<FileError> failure;  // the state folder refused it
        bool tooLarge = false;             // larger than all versions together may be
    };
    // For WriteCollectionFile: keeps the file a save replaces as an earlier version.
    AtomicFile::ReplaceHook versionKeeper(VersionKept& outcome);
    // A file too large to be kept as a version: one warning per run, the save goes on.
    void warnVersionTooLarge(const std::string& nativePath);
    // Shows store and lines as they are now in all five lists.
    void showWholeCollection();
    // The collection now holds changes that no file has.
    void markUnsavedFromStart();
    void setupExportDialogs();
    void setupExcelDialog();
    void setupImportDialog();
    template <typename Record>
    void exportToExcel();
    template <typename Record>
    void showTable();
    bool refuseEmptyExport();
    // Warns "Es sind keine Filme/Spiele eingetragen!" when that list is empty.
    template <typename Record>
    bool refuseEmptyList();
    void exportTo(FileDialog& dialog, const std::function<void(ExportText& out)>& writeExport,
                  const QString& successText);
    // Lets the user choose the file, has write put the export there under a progress
    // window with "Abbrechen", offers to open it. write returns false when cancelled,
    // having written nothing.
    void exportFileTo(FileDialog& dialog, const std::function<bool(const std::string& path, Progress&)>& write,
                      const QString& successText);
    // What printing and the PDF show: the collection with lines, named after its file.
    CatalogueContent catalogueContent(const CollectionLines& lines) const;

    // Connects a signal to a handler behind the general error report.
    template <typename Sender, typename Signal>
    void on(Sender* sender, Signal signal, void (TFHaupt::*handler)()) {
        connect(sender, signal, this, Guarded(platform_, this, handler));
    }

    RecordPanel filmPanel() const;
    RecordPanel spielPanel() const;
    template <typename Record>
    RecordPanel panelFor() const;
    template <typename Record>
    void showSelected();
    template <typename Record>
    void addRecord();
    // Appends records to the end of their list as one change of the collection.
    template <typename Record>
    void appendRecords(std::vector<Record> records);
    std::optional<ImportSource> readImportSource(const std::string& file, const SourceChoice& choice);
    template <typename Record>
    void importRows(const std::string& file, const TFImport& window);
    // Asks before adding a title that the list already holds; true when it may be added.
    template <typename Record>
    bool mayAddTitle(const QString& title);
    template <typename Record>
    void adoptWish();
    template <typename Record>
    void changeRecord();
    template <typename Record>
    void deleteRecord();
    template <typename Record>
    void moveRecord(int step);
    template <typename Record>
    void refillList(int select);
    template <typename Record>
    void showRestoredList(int select);
    template <typename Record>
    void lendSelected();
    template <typename Record>
    void sortList(int key, bool ascending);
    template <typename Record>
    TDBSortTree<Record>& sortTree();
    template <typename Record>
    void buildListPopup(TListBox* list, const char* menuName, const char* searchName, void (TFHaupt::*searchHandler)(),
                        const char* separatorName, const char* sortMenuName, const auto& entries);
    void buildSortPopups();

    LinePanel verleihPanel() const;
    LinePanel filmWunschPanel() const;
    LinePanel spielWunschPanel() const;
    LinePanel linePanel(CollectionList which) const;
    void addLine(const LinePanel& panel);
    void deleteLine(const LinePanel& panel);
    // Refuses, with a message, a line that the collection file cannot hold.
    bool refusePlaceholderLine(const std::string& line);
    // Shows the line an edit has just appended to the list, selected.
    void showAppendedLine(const LinePanel& panel);
    void showWholeLine(const LinePanel& panel);

    Platform& platform_;
    AppWindows& windows_;
    QString settingsPath_;
    QByteArrayList arguments_;  // as the system passed them: file names are bytes
    std::unique_ptr<Ui::THauptformular> ui;

    std::unique_ptr<TDatBas> DatBas_;
    std::unique_ptr<TDBSortTreeF> SortTreeF_;
    std::unique_ptr<TDBSortTreeS> SortTreeS_;
    std::unique_ptr<IniFile> IniDatei_;
    bool DateiGeaendert_ = false;
    CollectionLines lines_;  // the lending and wish lines, which the store does not hold
    std::unique_ptr<CollectionEdits> edits_;
    bool shown_ = false;
    FileDialog OpenDialog_;
    FileDialog SaveDialog_;
    FileDialog SaveDialogtxt_;
    FileDialog SaveDialoghtml_;
    FileDialog SaveDialogdif_;
    FileDialog SaveDialogxls_;
    FileDialog SaveDialogcsv_;
    FileDialog ImportDialog_;
    FileDialog SaveDialogpdf_;
    QString collectionPath_;                    // the file named in the title; empty for a new collection
    std::string collectionFile_;                // read from or written to last; empty for a new collection
    std::optional<FileStamp> collectionStamp_;  // that file as it was then
    std::unique_ptr<CollectionLock> collectionLock_;
    std::unique_ptr<RecoveryRecorder> recovery_;
    std::unique_ptr<VersionStore> versions_;
    QTimer* journalSync_ = nullptr;
    bool stateFolderWarned_ = false;
    bool versionTooLargeWarned_ = false;
    std::map<const QObject*, QString> hints_;
    QLabel* hintLabel_ = nullptr;
    QString menuHint_;  // the hint a menu item showed last, while its menu is open
    QLineEdit* filterField_ = nullptr;
    QLabel* filterCount_ = nullptr;
    bool filterOpen_ = false;
    CollectionList filterList_ = CollectionList::Filme;
    QRect filterListGeometry_;  // the list's place before the field took its top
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
    QScrollArea* panelScroll_ = nullptr;  // only on a screen smaller than the usual size
    QSize panelsShown_;                   // the panels' usual room in it, every panel shown
    RecordFilter filter_;
};
