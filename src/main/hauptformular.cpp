#include "main/hauptformular.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "data/file_error.h"
#include "data/statistics.h"
#include "main/app_windows.h"
#include "ui_hauptformular.h"
#include "widgets/list_box.h"
#include "widgets/look.h"
#include "widgets/record_lines.h"

namespace {

const QString kTitle = QStringLiteral(" Tessarin  [ v 1.0 ]");

}  // namespace

TFHaupt::TFHaupt(Platform& platform, AppWindows& windows, QString settingsPath, QByteArrayList arguments,
                 QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      windows_(windows),
      settingsPath_(std::move(settingsPath)),
      arguments_(std::move(arguments)),
      ui(std::make_unique<Ui::THauptformular>()) {
    ui->setupUi(this);
    setupGrowing();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(907, 654 + ui->MainMenu->sizeHint().height());
    shownMinimum_ = size();
    smallestShown_ = shownMinimum_;
    setMinimumSize(shownMinimum_);
    scrollOnSmallScreen();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    ApplyWindowLook(*this);
    styleStatistics();
    buildPopupMenus();
    setupHints();
    setupAccess();
    connectCommands();
    setupFilter();  // before the undo keys, which its field keeps for its own typing
    setupUndo();
    setupFieldFitting();
    clearMenuHintsOnClose();
    FormCreate();
    restoreWindowPlace();
}

TFHaupt::~TFHaupt() { FormDestroy(); }

void TFHaupt::styleStatistics() {
    QFont caption = font();
    caption.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    caption.setBold(false);  // set explicitly, or the bold group box caption is inherited
    for (QLabel* label : {ui->LStat1, ui->LStat2, ui->LStat3, ui->LStat4, ui->LStat5}) label->setFont(caption);
    QFont value = font();
    value.setBold(true);
    for (QLabel* label : {ui->LSF, ui->LSFW, ui->LSS, ui->LSSW, ui->LSV}) label->setFont(value);
}

void TFHaupt::FormCreate() {
    DatBas_ = std::make_unique<TDatBas>();
    SortTreeF_ = std::make_unique<TDBSortTreeF>(*DatBas_);
    SortTreeS_ = std::make_unique<TDBSortTreeS>(*DatBas_);
    IniDatei_ = std::make_unique<IniFile>(settingsPath_.toStdString());
    edits_ = std::make_unique<CollectionEdits>(*DatBas_, lines_);
    setupRecovery();
    ui->LBFilme->showLines(std::make_unique<RecordLines<TFilm>>(DatBas_->films()));
    ui->LBSpiele->showLines(std::make_unique<RecordLines<TSpiel>>(DatBas_->spiele()));
    ui->LBVerleih->showLines(lines_.verleih);
    ui->LBFilmeW->showLines(lines_.filmWunsch);
    ui->LBSpieleW->showLines(lines_.spielWunsch);
    setupDialogs();
    setupExportDialogs();
    setupExcelDialog();
    setupImportDialog();
}

void TFHaupt::FormDestroy() {
    edits_.reset();
    SortTreeS_.reset();
    SortTreeF_.reset();
    DatBas_.reset();
    IniDatei_.reset();
}

void TFHaupt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunGuarded(platform_, [this] { FormShow(); });
}

void TFHaupt::FormShow() {
    DateiGeaendert_ = false;
    applySettingsAtStart();
    // Changes a crashed run left come first: the restored collection wins over the start-up file.
    if (!offerRecovery()) loadStartupFile();
    SBStatistikClick();
}

void TFHaupt::closeEvent(QCloseEvent* event) {
    bool mayClose = false;  // stays false when saving fails with an error
    RunGuarded(platform_, [&] { mayClose = offerToSave(QStringLiteral("Wollen Sie die Änderungen speichern ?")); });
    if (mayClose) {
        recovery_->end();  // saved, or "Nein": nothing left to recover
        try {
            rememberWindowPlace();
        } catch (const FileError&) {
            // A settings file that cannot be written costs the remembered place, never the closing.
        }
        event->accept();
    } else {
        event->ignore();
    }
}

void TFHaupt::MainCloseClick() { close(); }

bool TFHaupt::offerToSave(const QString& question) {
    if (!DateiGeaendert_) return true;
    const MsgResult answer =
        platform_.messageBox(question, QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None);
    if (answer != MsgResult::Yes) return true;
    MainSaveClick();
    return !DateiGeaendert_;
}

void TFHaupt::MainNewClick() {
    if (!offerToSave(kSaveFirstQuestion)) return;
    emptyCollection();
}

void TFHaupt::emptyCollection() {
    closeFilter();  // a new collection starts whole
    DatBas_->FilmClear();
    DatBas_->SpielClear();
    lines_ = CollectionLines();
    for (TListBox* list : {ui->LBVerleih, ui->LBFilmeW, ui->LBSpieleW, ui->LBSpiele, ui->LBFilme}) list->linesChanged();
    DateiGeaendert_ = false;
    edits_->history().clear();
    updateUndoActions();
    for (const RecordPanel& panel : {filmPanel(), spielPanel()}) {
        for (QAbstractButton* button : panel.buttons) button->setEnabled(false);
    }
    for (const LinePanel& panel : {verleihPanel(), filmWunschPanel(), spielWunschPanel()}) {
        panel.deleteButton->setEnabled(false);
    }
    SBStatistikClick();
    ui->LBFilmNum->setText(QStringLiteral("0"));
    ui->LBSpielNum->setText(QStringLiteral("0"));
    for (QLineEdit* edit :
         {ui->EFFilm, ui->EFCDAnzahl, ui->EFKommentar, ui->ESSpiel, ui->ESCDAnzahl, ui->ESKommentar}) {
        edit->clear();
    }
    for (QComboBox* combo : {ui->EFCDFormat, ui->EFGenre, ui->ESGenre}) combo->setCurrentText(QString());
    setTitle(QString());
    takeCollectionFile({});
}

void TFHaupt::setTitle(const QString& path) {
    collectionPath_ = path;
    setWindowTitle(path.isEmpty() ? kTitle : kTitle + QStringLiteral("  ( ") + path + QStringLiteral(" )"));
}

void TFHaupt::SBStatistikClick() {
    const auto number = [](auto n) { return QString::number(n); };
    const auto withCDs = [&](int count, long long cds) {
        return number(count) + QStringLiteral(" (") + number(cds) + QStringLiteral(" CDs)");
    };
    ui->LSF->setText(withCDs(ui->LBFilme->count(), CountCDs(DatBas_->films().all(), InvalidCount::CountsOne)));
    ui->LSS->setText(withCDs(ui->LBSpiele->count(), CountCDs(DatBas_->spiele().all(), InvalidCount::CountsOne)));
    ui->LSFW->setText(number(ui->LBFilmeW->count()));
    ui->LSSW->setText(number(ui->LBSpieleW->count()));
    ui->LSV->setText(number(ui->LBVerleih->count()));
    nameStatistics();
}

void TFHaupt::connectCommands() {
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
    on(ui->Suche1, menu, &TFHaupt::FilmePopupMSuchenClick);
    on(ui->Filme1, menu, &TFHaupt::Filme1Click);
    on(ui->txtexport, menu, &TFHaupt::txtexportClick);
    on(ui->HTMLDateihtmhtml1, menu, &TFHaupt::HTMLDateihtmhtml1Click);
    on(ui->ExportDifFilm, menu, &TFHaupt::ExportDifFilmClick);
    on(ui->ExportDifSpiel, menu, &TFHaupt::ExportDifSpielClick);
    on(ui->ExportCsvFilm, menu, &TFHaupt::ExportCsvFilmClick);
    on(ui->ExportCsvSpiel, menu, &TFHaupt::ExportCsvSpielClick);
    on(ui->PdfExport, menu, &TFHaupt::PdfExportClick);
    on(ui->MainPrint, menu, &TFHaupt::MainPrintClick);
    on(ui->Filmliste1, menu, &TFHaupt::Filmliste1Click);
    on(ui->Spieleliste1, menu, &TFHaupt::Spieleliste1Click);
    on(ui->Spiele1, menu, &TFHaupt::Spiele1Click);
    on(ui->SBOptionen, click, &TFHaupt::Optionen1Click);
    on(ui->info1, menu, &TFHaupt::info1Click);
    on(ui->SBInfo, click, &TFHaupt::info1Click);
    on(ui->Versionsbersicht1, menu, &TFHaupt::Versionsbersicht1Click);
    on(ui->bersichtderTastaturkzel1, menu, &TFHaupt::bersichtderTastaturkzel1Click);
    on(ui->SpeedButtonkino, click, &TFHaupt::SpeedButtonkinoClick);
    on(ui->SpeedButton1, click, &TFHaupt::SpeedButton1Click);
    on(ui->SBStatistik, click, &TFHaupt::SBStatistikClick);

    on(ui->LBFilme, &TListBox::userSelected, &TFHaupt::LBFilmeClick);
    on(ui->LBSpiele, &TListBox::userSelected, &TFHaupt::LBSpieleClick);
    on(ui->SBFilmadd, click, &TFHaupt::SBFilmaddClick);
    on(ui->Film1, menu, &TFHaupt::SBFilmaddClick);
    on(ui->SBSpieladd, click, &TFHaupt::SBSpieladdClick);
    on(ui->Spiel2, menu, &TFHaupt::SBSpieladdClick);
    on(ui->SBFilmchange, click, &TFHaupt::SBFilmchangeClick);
    on(ui->SBSpielchange, click, &TFHaupt::SBSpielchangeClick);
    on(ui->SBFilmdel, click, &TFHaupt::SBFilmdelClick);
    on(ui->Film2, menu, &TFHaupt::SBFilmdelClick);
    on(ui->SBSpieldel, click, &TFHaupt::SBSpieldelClick);
    on(ui->Spiel1, menu, &TFHaupt::SBSpieldelClick);
    on(ui->SBFilmup, click, &TFHaupt::SBFilmupClick);
    on(ui->SBSpielup, click, &TFHaupt::SBSpielupClick);
    on(ui->SBFilmdown, click, &TFHaupt::SBFilmdownClick);
    on(ui->SBSpieldown, click, &TFHaupt::SBSpieldownClick);
    on(ui->SBFilmVerleih, click, &TFHaupt::SBFilmVerleihClick);
    on(ui->SBSpielVerleih, click, &TFHaupt::SBSpielVerleihClick);

    on(ui->SBVerleihadd, click, &TFHaupt::SBVerleihaddClick);
    on(ui->SBVerleihdel, click, &TFHaupt::SBVerleihdelClick);
    on(ui->SBFilmWadd, click, &TFHaupt::SBFilmWaddClick);
    on(ui->SBFilmWdel, click, &TFHaupt::SBFilmWdelClick);
    on(ui->SBSpielWadd, click, &TFHaupt::SBSpielWaddClick);
    on(ui->SBSpielWdel, click, &TFHaupt::SBSpielWdelClick);
    on(ui->LBVerleih, &TListBox::lineDoubleClicked, &TFHaupt::LBVerleihDblClick);
    on(ui->LBFilmeW, &TListBox::lineDoubleClicked, &TFHaupt::LBFilmeWDblClick);
    on(ui->LBSpieleW, &TListBox::lineDoubleClicked, &TFHaupt::LBSpieleWDblClick);
    on(ui->ToolButtonVerleihListe, click, &TFHaupt::ToolButtonVerleihListeClick);
    on(ui->VerleihListeanzeigen, menu, &TFHaupt::ToolButtonVerleihListeClick);
    on(ui->ToolButtonFilmeSpieleWausblenden, click, &TFHaupt::ToolButtonFilmeSpieleWausblendenClick);
    on(ui->WunschlistefrFilmeSpieleanzeigen1, menu, &TFHaupt::ToolButtonFilmeSpieleWausblendenClick);
}

QMenu* TFHaupt::addLinePopup(TListBox* list, const QString& menuName, const QString& addName,
                             const QString& separatorName, const QString& delName, void (TFHaupt::*add)(),
                             void (TFHaupt::*del)()) {
    auto* popup = new QMenu(this);
    popup->setObjectName(menuName);
    QAction* addAction = popup->addAction(QStringLiteral("Eintrag &hinzufügen"));
    addAction->setObjectName(addName);
    popup->addSeparator()->setObjectName(separatorName);
    QAction* delAction = popup->addAction(QStringLiteral("Eintrag &löschen"));
    delAction->setObjectName(delName);
    on(addAction, &QAction::triggered, add);
    on(delAction, &QAction::triggered, del);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, popup,
            [list, popup](const QPoint& pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
    return popup;
}

void TFHaupt::addAdoptItem(QMenu* popup, const QString& name, void (TFHaupt::*adopt)()) {
    auto* adoptAction = new QAction(QStringLiteral("In die &Sammlung übernehmen"), popup);
    adoptAction->setObjectName(name);
    popup->insertAction(popup->actions().at(1), adoptAction);
    on(adoptAction, &QAction::triggered, adopt);
}

void TFHaupt::buildPopupMenus() {
    buildSortPopups();
    addLinePopup(ui->LBVerleih, QStringLiteral("PopupMenuV"), QStringLiteral("MenuItem2"), QStringLiteral("MenuItem5"),
                 QStringLiteral("MenuItem6"), &TFHaupt::SBVerleihaddClick, &TFHaupt::SBVerleihdelClick);
    QMenu* filmWishes = addLinePopup(ui->LBFilmeW, QStringLiteral("PopupMenuFilmeW"), QStringLiteral("FilmePopupMWadd"),
                                     QStringLiteral("MenuItem3"), QStringLiteral("FilmePopupMWdel"),
                                     &TFHaupt::SBFilmWaddClick, &TFHaupt::SBFilmWdelClick);
    QMenu* spielWishes =
        addLinePopup(ui->LBSpieleW, QStringLiteral("PopupMenuSpieleW"), QStringLiteral("SpielePopupMWadd"),
                     QStringLiteral("MenuItem4"), QStringLiteral("SpielePopupMWdel"), &TFHaupt::SBSpielWaddClick,
                     &TFHaupt::SBSpielWdelClick);
    addAdoptItem(filmWishes, QStringLiteral("FilmePopupMWadopt"), &TFHaupt::FilmWunschUebernehmenClick);
    addAdoptItem(spielWishes, QStringLiteral("SpielePopupMWadopt"), &TFHaupt::SpielWunschUebernehmenClick);
}
