/*
 * Builds the main window, connects its controls to their handlers and takes it from the first
 * showing to the closing. The constructor sets up document, panels, size and commands in a fixed
 * order; the first show event then applies the settings and brings in a recovered or start-up
 * collection. Commands run behind a general error report, either in the window itself or in its
 * panels and exports, which work on the same document. Whatever would throw the collection away
 * asks offerToSave first, and the document's modified state decides the outcome.
 */
#include "main/hauptformular.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>

#include "data/file_error.h"
#include "data/statistics.h"
#include "main/app_windows.h"
#include "main/collection_exports.h"
#include "main/collection_panels.h"
#include "main/list_filter.h"
#include "ui_hauptformular.h"
#include "views/ausleihen.h"
#include "views/statistik.h"
#include "widgets/list_box.h"
#include "widgets/look.h"
#include "widgets/record_lines.h"

namespace {

const QString kTitle = QStringLiteral(" Tessarin  [ v 1.0 ]");
// Where the desktop may mark unsaved changes; the shown title leaves it out.
const QString kModifiedPlaceholder = QStringLiteral("[*]");

// The desktop learns of unsaved changes through setWindowModified. Where it has no mark
// of its own, Qt would put a "*" into the title in the placeholder's place; the title
// keeps its text instead.
class TitleWithoutModifiedMark : public QProxyStyle {
public:
    // QProxyStyle takes ownership of its base style. It therefore gets a new one of the same name,
    // not the application's own style, which would otherwise have two owners.
    TitleWithoutModifiedMark() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_TitleBar_ModifyNotification) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One for every main window of the run: a window may still ask its style while it is
// being destroyed, so the style outlives them all.
QStyle* TitleStyle() {
    // The QPointer becomes null when the application deletes the style, so a second application
    // object in the same process gets a new style instead of a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new TitleWithoutModifiedMark;
        // QWidget::setStyle does not take ownership, so the application is made the owner.
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

TFHaupt::TFHaupt(Platform& platform, AppWindows& windows, QString settingsPath, QByteArrayList arguments,
                 QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      windows_(windows),
      settingsPath_(std::move(settingsPath)),
      arguments_(std::move(arguments)),
      ui(std::make_unique<Ui::THauptformular>()) {
    // A style set on a widget does not pass to its children, so the controls keep the
    // application's style.
    setStyle(TitleStyle());
    ui->setupUi(this);
    setTitle(QString());
    // Must come before the panels, which are given a reference to the document.
    setupDocument();
    // filter_ is still empty here, so the panels are given the owning pointer and not the filter
    // itself. The callbacks let them set a hint, refresh the statistics and open the search
    // without knowing this class.
    panels_ = std::make_unique<CollectionPanels>(
        platform_, ui.get(), *document_, filter_,
        CollectionPanels::Window{this, [this](const QString& text) { setHint(text); }, [this] { SBStatistikClick(); },
                                 [this] { FilmePopupMSuchenClick(); }});
    setupGrowing();
    // Changing the flags of a visible window hides it, so this belongs before the first showing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // 654 is the height without the menu bar, whose own height depends on font and style. A menu
    // bar of 22 pixels gives a window of 907 by 676.
    resize(907, 654 + ui->MainMenu->sizeHint().height());
    // Taken after the resize and before scrollOnSmallScreen, so that the usual size is on record
    // when a smaller screen is dealt with.
    shownMinimum_ = size();
    smallestShown_ = shownMinimum_;
    setMinimumSize(shownMinimum_);
    scrollOnSmallScreen();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Puts the window's centre on that of the free screen area. With 1920 by 1040 free and a
        // window of 907 by 676 that is 959 - 453 = 506 across and 519 - 337 = 182 down.
        // restoreWindowPlace runs later, so a place set there wins.
        move(screen->availableGeometry().center() - rect().center());
    }
    ApplyWindowLook(*this);
    styleStatistics();
    panels_->buildPopupMenus();
    setupHints();
    setupAccess();
    // exports_ does not exist yet. That is allowed because its connections look the object up only
    // when the command is used.
    connectCommands();
    setupFilter();  // before the undo keys, which its field keeps for its own typing
    setupUndo();
    panels_->setupFieldFitting();
    clearMenuHintsOnClose();
    // Creates IniDatei_ and exports_, so nothing called earlier in the constructor may use either
    // of them.
    FormCreate();
    restoreWindowPlace();
}

// The cleanup runs here while all members, the controls in ui included, still exist.
TFHaupt::~TFHaupt() { FormDestroy(); }

void TFHaupt::styleStatistics() {
    QFont caption = font();
    caption.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    caption.setBold(false);  // set explicitly, or the bold group box caption is inherited
    for (QLabel* label : {ui->LStat1, ui->LStat2, ui->LStat3, ui->LStat4, ui->LStat5}) label->setFont(caption);
    // Starts again from the window's font, so the figures keep its family and only the captions
    // use the one above.
    QFont value = font();
    value.setBold(true);
    for (QLabel* label : {ui->LSF, ui->LSFW, ui->LSS, ui->LSSW, ui->LSV}) label->setFont(value);
}

// Gives the five lists their content. Film and game lines are made from the records of the store,
// while the lending and wish lists show lines the document already holds as text.
void TFHaupt::FormCreate() {
    IniDatei_ = std::make_unique<IniFile>(settingsPath_.toStdString());
    const CollectionLines& lines = document_->lines();
    ui->LBFilme->showLines(std::make_unique<RecordLines<TFilm>>(document_->store().films()));
    ui->LBSpiele->showLines(std::make_unique<RecordLines<TSpiel>>(document_->store().spiele()));
    ui->LBVerleih->showLines(lines.verleih);
    ui->LBFilmeW->showLines(lines.filmWunsch);
    ui->LBSpieleW->showLines(lines.spielWunsch);
    setupDialogs();
    setupImportDialog();
    // The callbacks read the path and the filter at the time of the export, so it follows a file
    // opened or a filter set later. Without a filter the result is nullopt.
    exports_ = std::make_unique<CollectionExports>(
        platform_, windows_, *document_, *this, [this] { return collectionPath_; },
        [this] { return filter_ ? filter_->narrowing() : std::nullopt; });
}

// The order matters: exports and panels were given references to the document, so they go before
// it. A second call does no harm, as resetting an empty pointer does nothing.
void TFHaupt::FormDestroy() {
    exports_.reset();
    filter_.reset();
    panels_.reset();
    document_.reset();
    IniDatei_.reset();
}

void TFHaupt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again, for instance when a hidden window is shown once more; the start must
    // run only once.
    if (shown_) return;
    // Set before FormShow, whose questions run their own event loop: a show event arriving
    // meanwhile must not begin the start again.
    shown_ = true;
    RunGuarded(platform_, [this] { FormShow(); });
}

void TFHaupt::FormShow() {
    // Comes first, so the settings already apply when a collection is restored or loaded.
    applySettingsAtStart();
    // Changes a crashed run left come first: the restored collection wins over the start-up file.
    if (!offerRecovery()) loadStartupFile();
    // Needed on every path, also when no collection was restored or loaded, so that the labels
    // show real counts.
    SBStatistikClick();
}

void TFHaupt::closeEvent(QCloseEvent* event) {
    bool mayClose = false;  // stays false when saving fails with an error
    RunGuarded(platform_, [&] { mayClose = offerToSave(QStringLiteral("Wollen Sie die Änderungen speichern ?")); });
    if (mayClose) {
        document_->endJournal();  // saved, or "Nein": nothing left to recover
        try {
            // Done only once the closing is certain; a cancelled closing leaves the remembered
            // place alone.
            rememberWindowPlace();
        } catch (const FileError&) {
            // A settings file that cannot be written costs the remembered place, never the closing.
        }
        event->accept();
    } else {
        // The window stays open and the journal goes on, so the unsaved changes can still be
        // recovered.
        event->ignore();
    }
}

// Goes through closeEvent, so the menu item asks the same question as the button in the title bar.
void TFHaupt::MainCloseClick() { close(); }

// True means that the collection may be thrown away: it has no changes, the user gave them up, or
// they are saved.
bool TFHaupt::offerToSave(const QString& question) {
    if (!document_->modified()) return true;
    const MsgResult answer =
        platform_.messageBox(question, QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None);
    // Any answer other than Yes counts as giving the changes up.
    if (answer != MsgResult::Yes) return true;
    MainSaveClick();
    // MainSaveClick returns no result, so the document is asked instead. If it is still modified,
    // the save did not take place and the caller must stop.
    return !document_->modified();
}

void TFHaupt::MainNewClick() {
    if (!offerToSave(kSaveFirstQuestion)) return;
    emptyCollection();
}

void TFHaupt::emptyCollection() {
    // Also clears collectionPath_, so the exports no longer get the path of the old collection.
    setTitle(QString());
    document_->startNew();
}

// Keeps path and title together. For "/a/b.tsl" the title is " Tessarin  [ v 1.0 ]  ( /a/b.tsl )"
// followed by the placeholder, which Qt needs in the text for setWindowModified to work.
void TFHaupt::setTitle(const QString& path) {
    collectionPath_ = path;
    setWindowTitle((path.isEmpty() ? kTitle : kTitle + QStringLiteral("  ( ") + path + QStringLiteral(" )")) +
                   kModifiedPlaceholder);
}

void TFHaupt::SBStatistikClick() {
    // Generic because it formats both the int counts and the long long sums.
    const auto number = [](auto n) { return QString::number(n); };
    // A count of 3 with 4 CDs becomes "3 (4 CDs)".
    const auto withCDs = [&](int count, long long cds) {
        return number(count) + QStringLiteral(" (") + number(cds) + QStringLiteral(" CDs)");
    };
    // The first figure is the number of lines in the list box, the CD sum comes from all records
    // of the store. Films and games use the same rule for invalid counts.
    ui->LSF->setText(
        withCDs(ui->LBFilme->count(), CountCDs(document_->store().films().all(), InvalidCount::CountsOne)));
    ui->LSS->setText(
        withCDs(ui->LBSpiele->count(), CountCDs(document_->store().spiele().all(), InvalidCount::CountsOne)));
    ui->LSFW->setText(number(ui->LBFilmeW->count()));
    ui->LSSW->setText(number(ui->LBSpieleW->count()));
    ui->LSV->setText(number(ui->LBVerleih->count()));
    // Stays last, after all five labels have their new text.
    nameStatistics();
}

// Connects each control through one of the two forms of on, so an error in a handler ends in the
// general report and does not escape into Qt's event loop. A menu item and a button for the same
// command share one handler and cannot drift apart.
void TFHaupt::connectCommands() {
    // Both signals carry a checked flag, which the handlers do not take; on drops it.
    const auto click = &QAbstractButton::clicked;
    const auto menu = &QAction::triggered;
    on(ui->MainNew, menu, &TFHaupt::MainNewClick);
    on(ui->SBFileNew, click, &TFHaupt::MainNewClick);
    on(ui->MainLoad, menu, &TFHaupt::MainLoadClick);
    on(ui->SBFileLoad, click, &TFHaupt::MainLoadClick);
    on(ui->MainImport, menu, &TFHaupt::MainImportClick);
    on(ui->FruehereVersionen, menu, &TFHaupt::FruehereVersionenClick);
    on(ui->MainSave, menu, &TFHaupt::MainSaveClick);
    on(ui->SBFileSave, click, &TFHaupt::MainSaveClick);
    on(ui->MainClose, menu, &TFHaupt::MainCloseClick);
    on(ui->Optionen1, menu, &TFHaupt::Optionen1Click);
    // The same search that the panels reach through the callback given to them in the constructor.
    on(ui->Suche1, menu, &TFHaupt::FilmePopupMSuchenClick);
    on(ui->Filme1, menu, &TFHaupt::Filme1Click);
    // This form of on keeps a reference to the unique_ptr exports_ and follows it at each use. The
    // member must therefore stay in place, and be filled before the first command arrives.
    on(ui->txtexport, menu, exports_, &CollectionExports::txtexportClick);
    on(ui->HTMLDateihtmhtml1, menu, exports_, &CollectionExports::HTMLDateihtmhtml1Click);
    on(ui->ExportDifFilm, menu, exports_, &CollectionExports::ExportDifFilmClick);
    on(ui->ExportDifSpiel, menu, exports_, &CollectionExports::ExportDifSpielClick);
    on(ui->ExportCsvFilm, menu, exports_, &CollectionExports::ExportCsvFilmClick);
    on(ui->ExportCsvSpiel, menu, exports_, &CollectionExports::ExportCsvSpielClick);
    on(ui->PdfExport, menu, exports_, &CollectionExports::PdfExportClick);
    on(ui->MainPrint, menu, exports_, &CollectionExports::MainPrintClick);
    on(ui->Filmliste1, menu, exports_, &CollectionExports::Filmliste1Click);
    on(ui->Spieleliste1, menu, exports_, &CollectionExports::Spieleliste1Click);
    on(ui->Spiele1, menu, &TFHaupt::Spiele1Click);
    on(ui->Statistik1, menu, &TFHaupt::Statistik1Click);
    on(ui->Ausleihen1, menu, &TFHaupt::Ausleihen1Click);
    on(ui->SBOptionen, click, &TFHaupt::Optionen1Click);
    on(ui->info1, menu, &TFHaupt::info1Click);
    on(ui->SBInfo, click, &TFHaupt::info1Click);
    on(ui->Versionsbersicht1, menu, &TFHaupt::Versionsbersicht1Click);
    on(ui->bersichtderTastaturkzel1, menu, &TFHaupt::bersichtderTastaturkzel1Click);
    on(ui->SpeedButtonkino, click, &TFHaupt::SpeedButtonkinoClick);
    on(ui->SpeedButton1, click, &TFHaupt::SpeedButton1Click);
    on(ui->SBStatistik, click, &TFHaupt::SBStatistikClick);

    // The panel handlers take no arguments, so they have to find the selected line themselves.
    on(ui->LBFilme, &TListBox::userSelected, panels_, &CollectionPanels::LBFilmeClick);
    on(ui->LBSpiele, &TListBox::userSelected, panels_, &CollectionPanels::LBSpieleClick);
    on(ui->SBFilmadd, click, panels_, &CollectionPanels::SBFilmaddClick);
    on(ui->Film1, menu, panels_, &CollectionPanels::SBFilmaddClick);
    on(ui->SBSpieladd, click, panels_, &CollectionPanels::SBSpieladdClick);
    on(ui->Spiel2, menu, panels_, &CollectionPanels::SBSpieladdClick);
    on(ui->SBFilmchange, click, panels_, &CollectionPanels::SBFilmchangeClick);
    on(ui->SBSpielchange, click, panels_, &CollectionPanels::SBSpielchangeClick);
    on(ui->SBFilmdel, click, panels_, &CollectionPanels::SBFilmdelClick);
    on(ui->Film2, menu, panels_, &CollectionPanels::SBFilmdelClick);
    on(ui->SBSpieldel, click, panels_, &CollectionPanels::SBSpieldelClick);
    on(ui->Spiel1, menu, panels_, &CollectionPanels::SBSpieldelClick);
    on(ui->SBFilmup, click, panels_, &CollectionPanels::SBFilmupClick);
    on(ui->SBSpielup, click, panels_, &CollectionPanels::SBSpielupClick);
    on(ui->SBFilmdown, click, panels_, &CollectionPanels::SBFilmdownClick);
    on(ui->SBSpieldown, click, panels_, &CollectionPanels::SBSpieldownClick);
    on(ui->SBFilmVerleih, click, panels_, &CollectionPanels::SBFilmVerleihClick);
    on(ui->SBSpielVerleih, click, panels_, &CollectionPanels::SBSpielVerleihClick);

    on(ui->SBVerleihadd, click, panels_, &CollectionPanels::SBVerleihaddClick);
    on(ui->SBVerleihdel, click, panels_, &CollectionPanels::SBVerleihdelClick);
    on(ui->SBFilmWadd, click, panels_, &CollectionPanels::SBFilmWaddClick);
    on(ui->SBFilmWdel, click, panels_, &CollectionPanels::SBFilmWdelClick);
    on(ui->SBSpielWadd, click, panels_, &CollectionPanels::SBSpielWaddClick);
    on(ui->SBSpielWdel, click, panels_, &CollectionPanels::SBSpielWdelClick);
    on(ui->LBVerleih, &TListBox::lineDoubleClicked, panels_, &CollectionPanels::LBVerleihDblClick);
    on(ui->LBFilmeW, &TListBox::lineDoubleClicked, panels_, &CollectionPanels::LBFilmeWDblClick);
    on(ui->LBSpieleW, &TListBox::lineDoubleClicked, panels_, &CollectionPanels::LBSpieleWDblClick);
    // The button and the menu item below share this handler, so both act on the same lending
    // column; the wish row follows in the same way.
    on(ui->ToolButtonVerleihListe, click, &TFHaupt::ToolButtonVerleihListeClick);
    on(ui->VerleihListeanzeigen, menu, &TFHaupt::ToolButtonVerleihListeClick);
    on(ui->ToolButtonFilmeSpieleWausblenden, click, &TFHaupt::ToolButtonFilmeSpieleWausblendenClick);
    on(ui->WunschlistefrFilmeSpieleanzeigen1, menu, &TFHaupt::ToolButtonFilmeSpieleWausblendenClick);
}
