/*
 * Looks up the main window's controls once, at construction, and keeps them as typed constant
 * pointers for tests to click, fill and read. The constructor binds the window reference first;
 * the default member initializers then call Named with it, in the order of declaration. A lookup
 * needs both the object name and the type to match, and a failed one records a test failure and
 * leaves a null pointer instead of stopping the test. The pointers own nothing: they are good only
 * while the window lives, and a control created or replaced later is not picked up.
 */
#pragma once

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

#include "support/named.h"
#include "widgets/list_box.h"

// The main window's controls that the tests act on, found by their object names,
// the names a person's tools and screen readers see, not through the window's
// generated form. A control that is missing fails the test.
class MainWindowWidgets {
    // Must stay above the pointers: members are initialized in the order of declaration and the
    // initializers below read this reference. Placed after them, it would still be unbound at the
    // first lookup.
    const QObject& window_;

public:
    // The window must already hold its controls, as the searches run here and are not repeated.
    // MainWindowTest therefore makes a new object at each start, after it has fetched the new main
    // window.
    explicit MainWindowWidgets(const QObject& window) : window_(window) {}

    // Member name and string are independent: the compiler checks the first, only a running test
    // the second. findChild searches the whole tree below the window, so a menu nested in another
    // one is found too. If two objects of the type share a name, one of them is returned and
    // nothing reports the other.
    QMenu* const Bearbeiten1 = Named<QMenu>(window_, "Bearbeiten1");
    QMenu* const CSVDateicsv1 = Named<QMenu>(window_, "CSVDateicsv1");
    QMenu* const Datei1 = Named<QMenu>(window_, "Datei1");
    // The type takes part in the search: an object of this name that is no QGroupBox counts as
    // missing.
    QGroupBox* const GroupBox2 = Named<QGroupBox>(window_, "GroupBox2");
    QMenu* const Dateiexportieren1 = Named<QMenu>(window_, "Dateiexportieren1");
    // MainWindowTest::addFilm sets this field and the next four before it clicks SBFilmadd. On a
    // combo box that is not editable, setCurrentText with a text outside its list changes nothing,
    // so the film would be added with the earlier choice.
    QLineEdit* const EFCDAnzahl = Named<QLineEdit>(window_, "EFCDAnzahl");
    QComboBox* const EFCDFormat = Named<QComboBox>(window_, "EFCDFormat");
    QLineEdit* const EFFilm = Named<QLineEdit>(window_, "EFFilm");
    QComboBox* const EFGenre = Named<QComboBox>(window_, "EFGenre");
    QLineEdit* const EFKommentar = Named<QLineEdit>(window_, "EFKommentar");
    // addSpiel sets this field and the next three before it clicks SBSpieladd; unlike addFilm it
    // sets no format.
    QLineEdit* const ESCDAnzahl = Named<QLineEdit>(window_, "ESCDAnzahl");
    QComboBox* const ESGenre = Named<QComboBox>(window_, "ESGenre");
    QLineEdit* const ESKommentar = Named<QLineEdit>(window_, "ESKommentar");
    QLineEdit* const ESSpiel = Named<QLineEdit>(window_, "ESSpiel");
    QMenu* const ExcelDateidif1 = Named<QMenu>(window_, "ExcelDateidif1");
    // Commands are held as QAction, so a test can trigger them without opening the menu they sit
    // in. trigger() on a disabled action does nothing, so a command without effect may simply have
    // been disabled.
    QAction* const ExportCsvFilm = Named<QAction>(window_, "ExportCsvFilm");
    QAction* const ExportCsvSpiel = Named<QAction>(window_, "ExportCsvSpiel");
    QAction* const ExportDifFilm = Named<QAction>(window_, "ExportDifFilm");
    QAction* const ExportDifSpiel = Named<QAction>(window_, "ExportDifSpiel");
    QAction* const Film1 = Named<QAction>(window_, "Film1");
    QAction* const Film2 = Named<QAction>(window_, "Film2");
    QAction* const Filme1 = Named<QAction>(window_, "Filme1");
    QAction* const Filmliste1 = Named<QAction>(window_, "Filmliste1");
    QAction* const FruehereVersionen = Named<QAction>(window_, "FruehereVersionen");
    QGroupBox* const GBFilme = Named<QGroupBox>(window_, "GBFilme");
    QGroupBox* const GBStatistik = Named<QGroupBox>(window_, "GBStatistik");
    QAction* const HTMLDateihtmhtml1 = Named<QAction>(window_, "HTMLDateihtmhtml1");
    QLabel* const LBFilmNum = Named<QLabel>(window_, "LBFilmNum");
    // The program's own list class, whose lines are stored in Windows-1252. MainWindowTest::Lines
    // converts them to UTF-8 before a test compares them.
    TListBox* const LBFilme = Named<TListBox>(window_, "LBFilme");
    TListBox* const LBFilmeW = Named<TListBox>(window_, "LBFilmeW");
    QLabel* const LBSpielNum = Named<QLabel>(window_, "LBSpielNum");
    TListBox* const LBSpiele = Named<TListBox>(window_, "LBSpiele");
    TListBox* const LBSpieleW = Named<TListBox>(window_, "LBSpieleW");
    TListBox* const LBVerleih = Named<TListBox>(window_, "LBVerleih");
    QLabel* const LSF = Named<QLabel>(window_, "LSF");
    QLabel* const LSFW = Named<QLabel>(window_, "LSFW");
    QLabel* const LSS = Named<QLabel>(window_, "LSS");
    QLabel* const LSSW = Named<QLabel>(window_, "LSSW");
    QLabel* const LSV = Named<QLabel>(window_, "LSV");
    QLabel* const LStat1 = Named<QLabel>(window_, "LStat1");
    QAction* const MainImport = Named<QAction>(window_, "MainImport");
    QAction* const MainLoad = Named<QAction>(window_, "MainLoad");
    QMenuBar* const MainMenu = Named<QMenuBar>(window_, "MainMenu");
    QAction* const MainNew = Named<QAction>(window_, "MainNew");
    QAction* const MainPrint = Named<QAction>(window_, "MainPrint");
    QAction* const MainSave = Named<QAction>(window_, "MainSave");
    QAction* const Optionen1 = Named<QAction>(window_, "Optionen1");
    QAction* const PdfExport = Named<QAction>(window_, "PdfExport");
    QAction* const Rueckgaengig = Named<QAction>(window_, "Rueckgaengig");
    // click() on a disabled button does nothing and reports nothing, so a test has to bring the
    // window into a state where the button is enabled first.
    QToolButton* const SBFileLoad = Named<QToolButton>(window_, "SBFileLoad");
    QToolButton* const SBFileNew = Named<QToolButton>(window_, "SBFileNew");
    QToolButton* const SBFileSave = Named<QToolButton>(window_, "SBFileSave");
    QToolButton* const SBFilmVerleih = Named<QToolButton>(window_, "SBFilmVerleih");
    QToolButton* const SBFilmWadd = Named<QToolButton>(window_, "SBFilmWadd");
    QToolButton* const SBFilmWdel = Named<QToolButton>(window_, "SBFilmWdel");
    QToolButton* const SBFilmadd = Named<QToolButton>(window_, "SBFilmadd");
    QToolButton* const SBFilmchange = Named<QToolButton>(window_, "SBFilmchange");
    QToolButton* const SBFilmdel = Named<QToolButton>(window_, "SBFilmdel");
    QToolButton* const SBFilmdown = Named<QToolButton>(window_, "SBFilmdown");
    QToolButton* const SBFilmup = Named<QToolButton>(window_, "SBFilmup");
    QToolButton* const SBInfo = Named<QToolButton>(window_, "SBInfo");
    QToolButton* const SBOptionen = Named<QToolButton>(window_, "SBOptionen");
    QToolButton* const SBSpielVerleih = Named<QToolButton>(window_, "SBSpielVerleih");
    QToolButton* const SBSpielWadd = Named<QToolButton>(window_, "SBSpielWadd");
    QToolButton* const SBSpielWdel = Named<QToolButton>(window_, "SBSpielWdel");
    QToolButton* const SBSpieladd = Named<QToolButton>(window_, "SBSpieladd");
    QToolButton* const SBSpielchange = Named<QToolButton>(window_, "SBSpielchange");
    QToolButton* const SBSpieldel = Named<QToolButton>(window_, "SBSpieldel");
    QToolButton* const SBSpieldown = Named<QToolButton>(window_, "SBSpieldown");
    QToolButton* const SBSpielup = Named<QToolButton>(window_, "SBSpielup");
    QToolButton* const SBVerleihadd = Named<QToolButton>(window_, "SBVerleihadd");
    QToolButton* const SBVerleihdel = Named<QToolButton>(window_, "SBVerleihdel");
    QToolButton* const SpeedButton1 = Named<QToolButton>(window_, "SpeedButton1");
    QToolButton* const SpeedButtonkino = Named<QToolButton>(window_, "SpeedButtonkino");
    QAction* const Spiel2 = Named<QAction>(window_, "Spiel2");
    QAction* const Spiele1 = Named<QAction>(window_, "Spiele1");
    QAction* const Spieleliste1 = Named<QAction>(window_, "Spieleliste1");
    QAction* const Suche1 = Named<QAction>(window_, "Suche1");
    QToolButton* const ToolButtonFilmeSpieleWausblenden =
        Named<QToolButton>(window_, "ToolButtonFilmeSpieleWausblenden");
    QToolButton* const ToolButtonVerleihListe = Named<QToolButton>(window_, "ToolButtonVerleihListe");
    QAction* const VerleihListeanzeigen = Named<QAction>(window_, "VerleihListeanzeigen");
    QAction* const Wiederherstellen = Named<QAction>(window_, "Wiederherstellen");
    QAction* const WunschlistefrFilmeSpieleanzeigen1 = Named<QAction>(window_, "WunschlistefrFilmeSpieleanzeigen1");
    // Asked for as plain QWidget, which also matches a derived class, so the lookup depends on the
    // name alone among widgets.
    QWidget* const centralwidget = Named<QWidget>(window_, "centralwidget");
    QAction* const info1 = Named<QAction>(window_, "info1");
    QAction* const txtexport = Named<QAction>(window_, "txtexport");
};
