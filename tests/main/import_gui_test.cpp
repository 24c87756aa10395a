// Exchange with spreadsheets through the menus: the CSV export, and the import of
// tables and catalogues through its window.
#include <QtTest/qtestspontaneevent.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include "data/collection_file.h"
#include "dialogs/import_fenster.h"
#include "export/csv.h"
#include "support/import_window.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"

namespace {

const QString kImportTitle = QStringLiteral("Datei importieren");
const QString kImportDone = QStringLiteral("Import beendet");

// Keys as a person presses them in the import window: to its focused control, so that
// access keys and Enter work as they do on the screen.
void Press(QDialog& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::setActiveWindow(&window);
    QTest::keyClick(KeyTarget(window), key, modifiers);
    // An access key clicks its button as an animation, a moment later.
    if (modifiers & Qt::AltModifier) QTest::qWait(150);
}

QStringList ComboTexts(const QDialog& window, int columns) {
    QStringList texts;
    for (int c = 1; c <= columns; ++c) {
        texts << Named<QComboBox>(window, QStringLiteral("CBImportSpalte%1").arg(c).toLatin1().constData())
                     ->currentText();
    }
    return texts;
}

// One notch of the wheel, turned toward the person, over the middle of widget. Delivered
// as QTest delivers keys, as coming from the window system: only then does an event
// nobody takes go on to the widgets around (sendEvent would mark it as the program's own).
void WheelDown(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

class CsvCommands : public MainWindowTest {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }

    // Opens a menu of the menu bar with Alt and its access key, then presses the access
    // keys of the items in the menus that open, as a person at the keyboard does.
    void pressMenuKeys(Qt::Key menuKey, std::initializer_list<std::pair<QMenu*, Qt::Key>> steps) {
        QApplication::setActiveWindow(haupt);
        QTest::keyClick(haupt, menuKey, Qt::AltModifier);
        for (const auto& [menu, key] : steps) {
            for (int wait = 0; wait < 100 && !menu->isVisible(); ++wait) QTest::qWait(10);
            ASSERT_TRUE(menu->isVisible()) << menu->title().toStdString() << " did not open";
            QTest::keyClick(menu, key);
        }
        QApplication::processEvents();
    }

    // The file chosen, then the import window, where act presses the person's keys.
    void expectImport(const char* file, std::function<void(QDialog&)> act) {
        platform.expectFileDialog(kImportTitle, path(file));
        platform.expectModal(QStringLiteral("FImport"), std::move(act));
    }
    void expectImportWithEnter(const char* file) {
        expectImport(file, [](QDialog& window) { Press(window, Qt::Key_Return); });
    }

    // Saves with Ctrl+S, as a person does, into sammlung.tsl, and reads back what the file
    // holds; its line lists into lines when wanted.
    TDatBas saveAndReadBack(CollectionLines* lines = nullptr) {
        platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), path("sammlung.tsl"));
        QApplication::setActiveWindow(haupt);
        QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
        TDatBas saved;
        CollectionLines savedLines;
        ReadCollectionFile(dir.file("sammlung.tsl"), saved, savedLines);
        if (lines) *lines = std::move(savedLines);
        return saved;
    }

    // A Tellico catalogue as Tellico keeps it: tellico.xml in a zip.
    void writeTellico(const char* file, const char* xml) {
        WriteBytes(dir.file("tellico.xml"), xml);
        RunPython(dir, "import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').write(sys.argv[2], 'tellico.xml')\n",
                  ShellArgument(dir.file(file)) + " " + ShellArgument(dir.file("tellico.xml")));
    }
};

TEST_F(CsvCommands, TheNewItemsStandWhereTheyBelong) {
    const QList<QAction*> file = ui->Datei1->actions();
    EXPECT_EQ(file.indexOf(ui->MainImport), file.indexOf(ui->MainLoad) + 1);
    const QList<QAction*> exports = ui->Dateiexportieren1->actions();
    EXPECT_EQ(exports.indexOf(ui->CSVDateicsv1->menuAction()), exports.indexOf(ui->ExcelDateidif1->menuAction()) + 1);
    EXPECT_EQ(ui->CSVDateicsv1->title(), QStringLiteral("&CSV-Datei (*.csv)"));
}

TEST_F(CsvCommands, ExportFromTheKeyboardWritesTheListAndOpensIt) {
    addFilm(QStringLiteral("Alien; Director's Cut"), QStringLiteral("2"), QStringLiteral("DVD"),
            QStringLiteral("Horror"), QStringLiteral("5 €"));
    addSpiel(QStringLiteral("Myst"));
    platform.expectFileDialog(QStringLiteral("als CSV-Datei exportieren"), path("filme.csv"));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::Yes);
    platform.expectOpenExternally(path("filme.csv"));
    pressMenuKeys(Qt::Key_D,
                  {{ui->Datei1, Qt::Key_E}, {ui->Dateiexportieren1, Qt::Key_C}, {ui->CSVDateicsv1, Qt::Key_F}});
    EXPECT_EQ(ReadBytes(dir.file("filme.csv")),
              "\xEF\xBB\xBFNummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n"
              "1;\"Alien; Director's Cut\";2;DVD;Horror;5 \xE2\x82\xAC\r\n");

    // The games go through the same dialog, which proposes the last name.
    platform.expectFileDialog(QStringLiteral("als CSV-Datei exportieren"), std::nullopt);
    pressMenuKeys(Qt::Key_D,
                  {{ui->Datei1, Qt::Key_E}, {ui->Dateiexportieren1, Qt::Key_C}, {ui->CSVDateicsv1, Qt::Key_S}});
    EXPECT_EQ(platform.lastProposedFileName(), path("filme.csv"));
}

TEST_F(CsvCommands, ImportFromTheKeyboardAppendsFilmsThatTheSaveKeeps) {
    addFilm(QStringLiteral("Alien"));
    WriteBytes(dir.file("liste.csv"), "Name;Genre\nHeat;Krimi\n;ohne Namen\nM\xC3\xBCnchen;Drama\n");
    expectImportWithEnter("liste.csv");
    platform.expectMessage(
        QStringLiteral("2 Filme wurden übernommen.\n\nÜbersprungen: 1 Zeile\nohne Namen: 1 – Zeile 3"), kImportDone,
        MsgButtons::Ok, MsgIcon::Warning);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "München"}));
    EXPECT_EQ(Lines(ui->LBFilme).at(2), QStringLiteral("München  (  *  )"));
    // The first new film is selected and shown.
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Heat"));
    EXPECT_EQ(ui->EFGenre->currentText(), QStringLiteral("Krimi"));
    EXPECT_TRUE(haupt->DateiGeaendert());

    const TDatBas saved = saveAndReadBack();
    ASSERT_EQ(saved.FilmCount(), 3);
    EXPECT_EQ(saved.films().all()[2], (TFilm{"M\xFCnchen", "", "", "Drama", ""}));
}

// Rows that repeat an earlier row, or a title of the list, are marked in the preview,
// skipped by Enter and named in the report; the saved list has each title once.
TEST_F(CsvCommands, RepeatedRowsOfTheFileArriveOnce) {
    addFilm(QStringLiteral("Amélie"));
    WriteBytes(dir.file("liste.csv"),
               "Titel;Genre\nÖdipussi;Komödie\nBLADE RUNNER;SF\nEin Ticket für zwei;Komödie\nÖdipussi;Komödie\n"
               "Blade Runner;Science-Fiction\nEin Ticket für zwei ;Komödie\nAMÉLIE;Komödie\n");
    expectImport("liste.csv", [](QDialog& window) {
        auto* preview = Named<QTableWidget>(window, "TVImportVorschau");
        QStringList rows;
        for (int row = 0; row < preview->rowCount(); ++row) rows << preview->verticalHeaderItem(row)->text();
        EXPECT_EQ(rows, Texts({"2", "3", "4", "5 doppelt", "6 doppelt", "7 doppelt", "8 doppelt"}));
        const QString notes = Named<QLabel>(window, "LImportHinweise")->text();
        EXPECT_TRUE(
            notes.contains(QStringLiteral("1 Zeile steht schon in der Liste.\n"
                                          "3 Zeilen stehen schon weiter oben in der Datei.")))
            << notes.toStdString();
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("3 Filme wurden übernommen.\n\nÜbersprungen: 4 Zeilen\n"
                                          "schon in der Liste: 1 – Zeile 8\n"
                                          "schon weiter oben in der Datei: 3 – Zeilen 5, 6, 7"),
                           kImportDone, MsgButtons::Ok, MsgIcon::Warning);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());

    const TDatBas saved = saveAndReadBack();
    std::vector<std::string> names;
    for (const TFilm& film : saved.films().all()) names.push_back(film.Name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Am\xE9lie", "\326dipussi", "BLADE RUNNER", "Ein Ticket f\xFCr zwei"}));
}

// Imported text keeps to the rule of typed text: a title typed as "Łódź" is in the list
// when the file brings "Łódź"; a letter with a mark comes as its base letter, any other
// character Windows-1252 lacks stays out, and the report names it and its rows.
TEST_F(CsvCommands, ImportedTextIsFittedAsTypedText) {
    for (const char32_t c : QStringLiteral("Łódź").toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, ui->EFFilm, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, ui->EFFilm, Qt::Key_unknown, one, Qt::NoModifier);
    }
    ASSERT_EQ(ui->EFFilm->text(), QStringLiteral("Lódz"));
    addFilm(ui->EFFilm->text());
    WriteBytes(dir.file("liste.csv"), "Titel;Kommentar\nŁódź;Drama\nDekalog;Kieślowski ✓\nHeat;gut\nBrazil;☂ ✓\n");
    expectImport("liste.csv", [](QDialog& window) {
        auto* preview = Named<QTableWidget>(window, "TVImportVorschau");
        EXPECT_EQ(preview->verticalHeaderItem(0)->text(), QStringLiteral("2 doppelt"));
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("3 Filme wurden übernommen.\n\n"
                                          "Übersprungen: 1 Zeile\n"
                                          "schon in der Liste: 1 – Zeile 2\n\n"
                                          "Geändert übernommen: 2 Zeilen\n"
                                          "Zeichen ohne Windows-1252-Entsprechung ausgelassen („✓☂“): 2 – Zeilen 3, 5"),
                           kImportDone, MsgButtons::Ok, MsgIcon::Warning);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());

    const TDatBas saved = saveAndReadBack();
    ASSERT_EQ(saved.FilmCount(), 4);
    EXPECT_EQ(saved.films().all()[0].Name.str(), "L\363dz");
    EXPECT_EQ(saved.films().all()[1].Kommentar.str(), "Kieslowski ");
    EXPECT_EQ(saved.films().all()[3].Kommentar.str(), " ");
}

// "Doppelte ergänzen" (Alt+G) gives the rows' values to the empty fields of the films
// the list already has and adds the new rows; the report counts the films filled in, and
// one undo takes back both.
TEST_F(CsvCommands, DuplicatesChosenToBeFilledInCompleteTheFilmsOfTheList) {
    addFilm(QStringLiteral("Alien"), QStringLiteral("2"), QString(), QStringLiteral("Horror"));
    addFilm(QStringLiteral("Heat"), QStringLiteral("1"), QStringLiteral("DVD"), QStringLiteral("Krimi"),
            QStringLiteral("gut"));
    WriteBytes(dir.file("liste.csv"),
               "Titel;CDs;Format;Genre;Bemerkung\nALIEN ;3;VHS;SF;Klassiker\nHeat;2;VHS;Drama;\nRonin;1;DVD;Action;\n");
    expectImport("liste.csv", [](QDialog& window) {
        EXPECT_TRUE(Named<QRadioButton>(window, "RBImportDoppelteUeberspringen")->isChecked());
        Press(window, Qt::Key_G, Qt::AltModifier);
        EXPECT_TRUE(Named<QRadioButton>(window, "RBImportDoppelteErgaenzen")->isChecked());
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Film wurde übernommen.\n1 Film der Liste wurde ergänzt.\n\n"
                                          "Übersprungen: 1 Zeile\nschon in der Liste: 1 – Zeile 3"),
                           kImportDone, MsgButtons::Ok, MsgIcon::Warning);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig: Filme importieren"));

    const TDatBas saved = saveAndReadBack();
    EXPECT_EQ(std::vector<TFilm>(saved.films().all().begin(), saved.films().all().end()),
              (std::vector<TFilm>{{"Alien", "2", "VHS", "Horror", "Klassiker"},
                                  {"Heat", "1", "DVD", "Krimi", "gut"},
                                  {"Ronin", "1", "DVD", "Action", ""}}));

    QApplication::setActiveWindow(haupt);
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(std::vector<TFilm>(haupt->DatBas().films().all().begin(), haupt->DatBas().films().all().end()),
              (std::vector<TFilm>{{"Alien", "2", "", "Horror", ""}, {"Heat", "1", "DVD", "Krimi", "gut"}}));
}

// Every access key of the import window reaches one control only.
TEST_F(CsvCommands, TheImportWindowsAccessKeysAreUnique) {
    const std::unique_ptr<TFImport> window = ShownImportWindow();
    QStringList keys;
    const auto note = [&](const QString& text) {
        const qsizetype amp = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        if (amp >= 0) keys << text.mid(amp + 1, 1).toLower();
    };
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) note(button->text());
    for (const QLabel* label : window->findChildren<QLabel*>()) note(label->text());
    QStringList unique = keys;
    unique.removeDuplicates();
    EXPECT_EQ(keys.size(), unique.size()) << keys.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("g")));
}

// A games sheet with English titles is proposed for the games, in large type, and Enter
// takes it there.
TEST_F(CsvCommands, AGamesSheetIsProposedForTheGamesInLargeType) {
    WriteBytes(dir.file("liste.csv"), "Name,Platform,Discs,Category,Notes\nMyst,PC,1,Adventure,gut\n");
    expectImport("liste.csv", [](QDialog& window) {
        auto* target = Named<QComboBox>(window, "CBImportZiel");
        EXPECT_EQ(target->currentText(), QStringLiteral("Spiele"));
        EXPECT_TRUE(target->font().bold());
        EXPECT_GE(target->font().pointSizeF(), 1.4 * window.font().pointSizeF());
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Spiel wurde übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());

    const TDatBas saved = saveAndReadBack();
    EXPECT_EQ(saved.FilmCount(), 0);
    ASSERT_EQ(saved.SpielCount(), 1);
    // Games have no CD format: the platform is kept in the comment.
    EXPECT_EQ(saved.spiele().all()[0], (TSpiel{"Myst", "1", "Adventure", "gut; Platform: PC"}));
}

TEST_F(CsvCommands, OneUndoTakesBackTheWholeImportAndOneRedoBringsItBack) {
    addFilm(QStringLiteral("Alien"));
    WriteBytes(dir.file("liste.csv"), "Name\nHeat\nRonin\nTron\n");
    expectImportWithEnter("liste.csv");
    platform.expectMessage(QStringLiteral("3 Filme wurden übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig: Filme importieren"));

    QApplication::setActiveWindow(haupt);
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_EQ(ui->LBFilme->itemIndex(), 0);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Alien"));

    QTest::keyClick(ui->LBFilme, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "Ronin", "Tron"}));
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Heat"));
}

// Alt+Z reaches the target; the arrow key picks the games.
TEST_F(CsvCommands, GamesGoToTheGameListAndEnableItsButtons) {
    WriteBytes(dir.file("spiele.csv"), "Spiel,Genre\r\nMyst,Adventure\r\n");
    expectImport("spiele.csv", [](QDialog& window) {
        Press(window, Qt::Key_Z, Qt::AltModifier);
        Press(window, Qt::Key_Down);
        EXPECT_EQ(Named<QComboBox>(window, "CBImportZiel")->currentText(), QStringLiteral("Spiele"));
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Spiel wurde übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_EQ(Lines(ui->LBSpiele), QStringList{QStringLiteral("Myst  ( Adventure )")});
    EXPECT_TRUE(ui->SBSpieldel->isEnabled());
    EXPECT_EQ(ui->LBSpielNum->text(), QStringLiteral("1"));
    EXPECT_TRUE(haupt->DatBas().films().all().empty());
}

TEST_F(CsvCommands, CancellingOrBadInputChangesNothing) {
    addFilm(QStringLiteral("Alien"));
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), path("sammlung.tsl"));
    ui->MainSave->trigger();

    platform.expectFileDialog(kImportTitle, std::nullopt);
    ui->MainImport->trigger();

    WriteBytes(dir.file("liste.csv"), "Name\nHeat\n");
    expectImport("liste.csv", [](QDialog& window) { Press(window, Qt::Key_Escape); });
    ui->MainImport->trigger();

    // Nothing to take: the window says so, and Enter takes nothing.
    WriteBytes(dir.file("leer.txt"), "\n\r\n;;;\n");
    expectImport("leer.txt", [](QDialog& window) {
        EXPECT_EQ(Named<QLabel>(window, "LImportHinweise")->text(),
                  QStringLiteral("Die Datei enthält keine Zeilen zum Übernehmen."));
        EXPECT_FALSE(Named<QPushButton>(window, "SBImportieren")->isEnabled());
        Press(window, Qt::Key_Return);
        Press(window, Qt::Key_Escape);
    });
    ui->MainImport->trigger();

    const std::pair<const char*, std::string> refused[] = {
        {"leer.csv", ""},
        {"binaer.csv", std::string("Name\n\0\0\0", 8)},
        {"kaputt.xlsx", "PK\x03\x04 nicht mehr"},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        WriteBytes(dir.file(name), bytes);
        platform.expectFileDialog(kImportTitle, path(name));
        platform.expectErrorReportContaining(QStringLiteral("Die Datei \"") + path(name) +
                                             QStringLiteral("\" kann nicht importiert werden: Sie "));
        ui->MainImport->trigger();
        EXPECT_TRUE(platform.done());
    }
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_TRUE(haupt->DatBas().spiele().all().empty());
    EXPECT_FALSE(haupt->DateiGeaendert());
}

// A file to import has a name of its own: the dialog proposes none, nor the last one.
TEST_F(CsvCommands, TheFileDialogProposesNoName) {
    platform.expectFileDialog(kImportTitle, std::nullopt);
    ui->MainImport->trigger();
    EXPECT_EQ(platform.lastProposedFileName(), QString());

    WriteBytes(dir.file("liste.csv"), "Name\nHeat\n");
    expectImport("liste.csv", [](QDialog& window) { Press(window, Qt::Key_Escape); });
    ui->MainImport->trigger();
    platform.expectFileDialog(kImportTitle, std::nullopt);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(platform.lastProposedFileName(), QString());
}

TEST_F(CsvCommands, ExportThenImportIntoAnEmptyCollectionGivesTheSameRecords) {
    addFilm(QStringLiteral(" Die Brücke "), QStringLiteral("1"), QStringLiteral("VCD"), QStringLiteral("Drama"),
            QStringLiteral("\"s/w\"; 1959"));
    addFilm(QStringLiteral("=HYPERLINK(\"http://example.org\")"), QStringLiteral("-1"), QString(), QString(),
            QStringLiteral("@home"));
    const std::vector<TFilm> films(haupt->DatBas().films().all().begin(), haupt->DatBas().films().all().end());
    platform.expectFileDialog(QStringLiteral("als CSV-Datei exportieren"), path("filme.csv"));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    ui->ExportCsvFilm->trigger();

    start();  // a fresh program with an empty collection
    expectImportWithEnter("filme.csv");
    platform.expectMessage(QStringLiteral("2 Filme wurden übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_EQ(std::vector<TFilm>(haupt->DatBas().films().all().begin(), haupt->DatBas().films().all().end()), films);
}

// The window shows what will arrive and where; the person's changes are what is taken.
TEST_F(CsvCommands, TheWindowProposesFieldsAndTakesWhatThePersonChanges) {
    addFilm(QStringLiteral("Alien"));
    WriteBytes(dir.file("liste.csv"),
               "Name;Anzahl;Medium;Kategorie;Notiz;Preis\nalien ;2;DVD;Horror;gut;9,99\nHeat;1;VCD;Krimi;;5\n");
    expectImport("liste.csv", [](QDialog& window) {
        EXPECT_EQ(ComboTexts(window, 6),
                  Texts({"Titel/Name", "CD-Anzahl", "CD-Format", "Genre", "Kommentar", "an Kommentar anhängen"}));
        EXPECT_TRUE(Named<QCheckBox>(window, "CXImportSpaltentitel")->isChecked());
        const QString notes = Named<QLabel>(window, "LImportHinweise")->text();
        EXPECT_FALSE(notes.contains(QStringLiteral("Nicht übernommen"))) << notes.toStdString();
        EXPECT_TRUE(notes.contains(QStringLiteral("1 Zeile steht schon in der Liste."))) << notes.toStdString();
        auto* preview = Named<QTableWidget>(window, "TVImportVorschau");
        EXPECT_EQ(preview->verticalHeaderItem(0)->text(), QStringLiteral("2 doppelt"));
        EXPECT_EQ(preview->item(1, 0)->text(), QStringLiteral("Heat"));

        // The price becomes the comment, which the notes column gives up.
        auto* price = Named<QComboBox>(window, "CBImportSpalte6");
        price->setFocus();
        Press(window, Qt::Key_Up);
        EXPECT_EQ(ComboTexts(window, 6).mid(4), Texts({"nicht übernehmen", "Kommentar"}));
        Press(window, Qt::Key_N, Qt::AltModifier);  // "trotzdem über&nehmen"
        EXPECT_TRUE(Named<QRadioButton>(window, "RBImportTrotzdemUebernehmen")->isChecked());
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("2 Filme wurden übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_TRUE(platform.done());
    ASSERT_EQ(haupt->DatBas().FilmCount(), 3);
    EXPECT_EQ(haupt->DatBas().films().all()[1], (TFilm{"alien ", "2", "DVD", "Horror", "9,99"}));
}

// A year goes into the comment and a borrower to the lending list, as the window
// proposes; Enter takes both, one Ctrl+Z takes back the films and their lending lines
// together, and the saved file keeps what Ctrl+Y brought back.
TEST_F(CsvCommands, YearsGoIntoTheCommentAndBorrowersIntoTheLendingListInOneStep) {
    addFilm(QStringLiteral("Alien"));
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Schrank"));
    WriteBytes(dir.file("liste.csv"),
               "Titel;Jahr;Genre;Ausgeliehen an;Nr.\nHeat;1995;Krimi;Jan;1\nRonin;1998;;;2\n"
               "Alien;1979;;Eva;3\nTron; ;SF; Eva Maria ;4\n");
    expectImport("liste.csv", [](QDialog& window) {
        EXPECT_EQ(ComboTexts(window, 5),
                  Texts({"Titel/Name", "an Kommentar anhängen", "Genre", "Verleih", "nicht übernehmen"}));
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("3 Filme wurden übernommen.\n2 Verleih-Einträge wurden angelegt.\n\n"
                                          "Übersprungen: 1 Zeile\nschon in der Liste: 1 – Zeile 4"),
                           kImportDone, MsgButtons::Ok, MsgIcon::Warning);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    ASSERT_TRUE(platform.done());
    ASSERT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "Ronin", "Tron"}));
    const QStringList films = Lines(ui->LBFilme);
    const QStringList lent = {QStringLiteral("Schrank"), QStringLiteral("Jan - ") + films.at(1),
                              QStringLiteral("Eva Maria - ") + films.at(3)};
    EXPECT_EQ(Lines(ui->LBVerleih), lent);
    EXPECT_TRUE(ui->SBVerleihdel->isEnabled());
    EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig: Filme importieren"));

    QApplication::setActiveWindow(haupt);
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_EQ(Lines(ui->LBVerleih), QStringList{QStringLiteral("Schrank")});

    QTest::keyClick(ui->LBFilme, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "Ronin", "Tron"}));
    EXPECT_EQ(Lines(ui->LBVerleih), lent);

    CollectionLines lines;
    const TDatBas saved = saveAndReadBack(&lines);
    ASSERT_EQ(saved.FilmCount(), 4);
    EXPECT_EQ(saved.films().all()[1], (TFilm{"Heat", "", "", "Krimi", "Jahr: 1995"}));
    EXPECT_EQ(saved.films().all()[3], (TFilm{"Tron", "", "", "SF", ""}));
    EXPECT_EQ(lines.verleih, (std::vector<std::string>{"Schrank", "Jan - " + EntryText(saved.films().all()[1]),
                                                       "Eva Maria - " + EntryText(saved.films().all()[3])}));
}

// The wheel over the list of columns scrolls it and leaves the fields alone; only the
// box the person has gone to with the keyboard takes the wheel.
TEST_F(CsvCommands, TheWheelScrollsTheColumnsAndChangesOnlyTheFocusedBox) {
    WriteBytes(dir.file("liste.csv"),
               "Titel;Genre;Bemerkung;Medium;Discs;Jahr;Preis;Ort\nHeat;Krimi;gut;DVD;1;1995;5;Regal\n");
    expectImport("liste.csv", [](QDialog& window) {
        QScrollBar* scrolled = Named<QScrollArea>(window, "SAImportSpalten")->verticalScrollBar();
        for (int wait = 0; wait < 100 && scrolled->maximum() == 0; ++wait) QTest::qWait(10);
        ASSERT_GT(scrolled->maximum(), 0) << "the columns fit: nothing to scroll";
        const QStringList proposed = ComboTexts(window, 8);
        EXPECT_EQ(proposed.mid(0, 3), Texts({"Titel/Name", "Genre", "Kommentar"}));
        auto* genre = Named<QComboBox>(window, "CBImportSpalte2");
        QApplication::setActiveWindow(&window);  // where the wheel could give the focus
        WheelDown(genre);
        EXPECT_EQ(ComboTexts(window, 8), proposed);
        EXPECT_GT(scrolled->value(), 0);
        EXPECT_FALSE(genre->hasFocus());

        Press(window, Qt::Key_V, Qt::AltModifier);  // "&Vorschau:", then the column boxes
        Press(window, Qt::Key_Tab);
        Press(window, Qt::Key_Tab);
        ASSERT_TRUE(genre->hasFocus());
        WheelDown(genre);
        EXPECT_EQ(ComboTexts(window, 8).mid(0, 3), Texts({"Titel/Name", "Kommentar", "nicht übernehmen"}));
        EXPECT_EQ(Named<QTableWidget>(window, "TVImportVorschau")->horizontalHeaderItem(1)->text(),
                  QStringLiteral("Kommentar"));
        Press(window, Qt::Key_Escape);
    });
    ui->MainImport->trigger();
    EXPECT_TRUE(platform.done());
}

// A first row of data is not taken for titles; Alt+E says otherwise. Another separator
// reads the file again.
TEST_F(CsvCommands, TitleRowAndSeparatorAreThePersonsToChange) {
    WriteBytes(dir.file("liste.csv"), "Film;1;DVD|x\nHeat;2;VCD|y\n");
    expectImport("liste.csv", [](QDialog& window) {
        auto* titles = Named<QCheckBox>(window, "CXImportSpaltentitel");
        auto* preview = Named<QTableWidget>(window, "TVImportVorschau");
        EXPECT_FALSE(titles->isChecked());
        EXPECT_EQ(preview->rowCount(), 2);
        Press(window, Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(titles->isChecked());
        EXPECT_EQ(preview->rowCount(), 1);
        Press(window, Qt::Key_E, Qt::AltModifier);

        Press(window, Qt::Key_R, Qt::AltModifier);  // "T&rennzeichen"
        Press(window, Qt::Key_End);                 // "|"
        EXPECT_EQ(preview->columnCount(), 2);
        EXPECT_EQ(preview->item(0, 0)->text(), QStringLiteral("Film;1;DVD"));
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("2 Filme wurden übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Film;1;DVD", "Heat;2;VCD"}));
}

// A workbook of several sheets offers them; Alt+T and an arrow key take the second.
TEST_F(CsvCommands, TheSheetOfAWorkbookIsChosenByKeys) {
    RunPython(dir, R"(
import sys, openpyxl
book = openpyxl.Workbook()
films = book.active
films.title = "Filme"
films.append(["Titel", "CDs"])
films.append(["Alien", 2])
games = book.create_sheet("Spiele")
games.append(["Spiel", "Anzahl", "Genre"])
games.append(["Myst", 3, "Adventure"])
book.save(sys.argv[1])
)",
              ShellArgument(dir.file("sammlung.xlsx")));
    expectImport("sammlung.xlsx", [](QDialog& window) {
        auto* sheet = Named<QComboBox>(window, "CBImportTabelle");
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(Named<QComboBox>(window, "CBImportTrennzeichen")->isVisible());
        Press(window, Qt::Key_T, Qt::AltModifier);
        Press(window, Qt::Key_Down);
        EXPECT_EQ(sheet->currentText(), QStringLiteral("Spiele"));
        EXPECT_EQ(Named<QTableWidget>(window, "TVImportVorschau")->item(0, 0)->text(), QStringLiteral("Myst"));
        Press(window, Qt::Key_Z, Qt::AltModifier);
        Press(window, Qt::Key_Down);
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Spiel wurde übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_TRUE(platform.done());
    ASSERT_EQ(haupt->DatBas().spiele().all().size(), 1u);
    EXPECT_EQ(haupt->DatBas().spiele().all()[0], (TSpiel{"Myst", "3", "Adventure", ""}));
}

// A Tellico game collection goes to the games at once; its platform has no field there.
// "Unicode-Text" cut after half a character: the window names the reading error and
// shows no row made of it; Enter takes the whole rows only.
TEST_F(CsvCommands, HalfAUtf16CharacterAtTheEndIsAReadingErrorNotARow) {
    WriteBytes(dir.file("liste.txt"), std::string("\377\376N\0a\0m\0e\0\r\0\n\0H\0e\0a\0t\0\r\0\n\0X", 27));
    expectImport("liste.txt", [](QDialog& window) {
        const QString notes = Named<QLabel>(window, "LImportHinweise")->text();
        EXPECT_TRUE(
            notes.contains(QStringLiteral("Lesefehler: Das letzte Byte der Datei ist nur ein halbes "
                                          "UTF-16-Zeichen; es wird nicht übernommen.")))
            << notes.toStdString();
        EXPECT_EQ(Named<QTableWidget>(window, "TVImportVorschau")->rowCount(), 1);
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Film wurde übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_TRUE(platform.done());
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Heat"});
}

TEST_F(CsvCommands, ATellicoGameCollectionIsProposedForTheGames) {
    writeTellico("spiele.tc", R"(<?xml version="1.0" encoding="UTF-8"?>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="Meine Spiele" type="11">
  <entry id="1"><title>Ölrausch</title><platform>PlayStation</platform>
   <genres><genre>Rennspiel</genre><genre>Sport</genre></genres><comments>&lt;p&gt;mit Lenkrad&lt;/p&gt;</comments></entry>
 </collection>
</tellico>)");
    expectImport("spiele.tc", [](QDialog& window) {
        EXPECT_EQ(Named<QComboBox>(window, "CBImportZiel")->currentText(), QStringLiteral("Spiele"));
        EXPECT_EQ(Named<QComboBox>(window, "CBImportSpalte2")->currentText(), QStringLiteral("an Kommentar anhängen"));
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Spiel wurde übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    ASSERT_EQ(haupt->DatBas().spiele().all().size(), 1u);
    EXPECT_EQ(haupt->DatBas().spiele().all()[0],
              (TSpiel{"\xD6lrausch", "", "Rennspiel, Sport", "mit Lenkrad; Plattform: PlayStation"}));
}

// A catalogue's columns are its fields: the title row is no choice, and Alt+E cannot
// make a row of them that shifts the fields.
TEST_F(CsvCommands, TheTitleRowOfATellicoCatalogueIsNoChoice) {
    writeTellico("filme.tc", R"(<?xml version="1.0" encoding="UTF-8"?>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="Meine Filme" type="3">
  <entry id="1"><title>Das Boot</title><medium>DVD</medium><discs>2</discs>
   <genres><genre>Krieg</genre></genres><comments>Director's Cut</comments></entry>
 </collection>
</tellico>)");
    expectImport("filme.tc", [](QDialog& window) {
        auto* titles = Named<QCheckBox>(window, "CXImportSpaltentitel");
        EXPECT_TRUE(titles->isChecked());
        EXPECT_FALSE(titles->isEnabled());
        Press(window, Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(titles->isChecked());
        EXPECT_EQ(Named<QTableWidget>(window, "TVImportVorschau")->rowCount(), 1);
        Press(window, Qt::Key_Return);
    });
    platform.expectMessage(QStringLiteral("1 Film wurde übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_TRUE(platform.done());

    const TDatBas saved = saveAndReadBack();
    ASSERT_EQ(saved.FilmCount(), 1);
    EXPECT_EQ(saved.films().all()[0], (TFilm{"Das Boot", "2", "DVD", "Krieg", "Director's Cut"}));
}

// Reading stopped at its first step shows no window; a stopped import takes nothing:
// no record, no flag, no step to undo, no report.
TEST_F(CsvCommands, ACancelledImportChangesNothing) {
    addFilm(QStringLiteral("Alien"));
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), path("sammlung.tsl"));
    ui->MainSave->trigger();
    WriteBytes(dir.file("liste.csv"), "Name;CDs\nHeat;2\nRonin;1\n");
    const QString undo = ui->Rueckgaengig->text();

    platform.expectFileDialog(kImportTitle, path("liste.csv"));
    platform.cancelProgress(QStringLiteral("Datei wird gelesen …"), 0);
    ui->MainImport->trigger();
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        expectImportWithEnter("liste.csv");
        platform.cancelProgress(QStringLiteral("Import läuft …"), step);
        ui->MainImport->trigger();
        EXPECT_TRUE(platform.done());
        EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
        EXPECT_FALSE(haupt->DateiGeaendert());
        EXPECT_EQ(ui->Rueckgaengig->text(), undo);
    }
    EXPECT_TRUE(platform.progressWindows().contains(QStringLiteral("Import läuft … [Abbrechen]")));
    EXPECT_TRUE(platform.progressWindows().contains(QStringLiteral("Datei wird gelesen … [Abbrechen]")));
}

}  // namespace
