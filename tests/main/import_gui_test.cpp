// Exchange with spreadsheets through the menus: the CSV export and the CSV import.
#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "data/collection_file.h"
#include "export/csv.h"
#include "platform/qt_platform.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"

namespace {

const QString kImportTitle = QStringLiteral("CSV-Datei importieren");
const QString kKindQuestion = QStringLiteral("Enthält die Datei Filme oder Spiele?");
const QStringList kKinds = {QStringLiteral("&Filme"), QStringLiteral("&Spiele")};
const QString kImportDone = QStringLiteral("Import beendet");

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

    void expectImport(const char* file, std::optional<int> kind) {
        platform.expectFileDialog(kImportTitle, path(file));
        platform.expectChoice(kKindQuestion, kImportTitle, kKinds, kind);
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
    expectImport("liste.csv", 0);
    platform.expectMessage(QStringLiteral("2 Filme wurden übernommen.\n\nÜbersprungen:\nZeile 3: kein Name"),
                           kImportDone, MsgButtons::Ok, MsgIcon::Warning);
    pressMenuKeys(Qt::Key_D, {{ui->Datei1, Qt::Key_I}});
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat", "München"}));
    EXPECT_EQ(Lines(ui->LBFilme).at(2), QStringLiteral("München  (  *  )"));
    // The first new film is selected and shown.
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Heat"));
    EXPECT_EQ(ui->EFGenre->currentText(), QStringLiteral("Krimi"));
    EXPECT_TRUE(haupt->DateiGeaendert());

    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), path("sammlung.tsl"));
    QApplication::setActiveWindow(haupt);
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    TDatBas saved;
    CollectionLines lines;
    ReadCollectionFile(dir.file("sammlung.tsl"), saved, lines);
    ASSERT_EQ(saved.FilmCount(), 3);
    EXPECT_EQ(saved.films().all()[2], (TFilm{"M\xFCnchen", "", "", "Drama", ""}));
}

TEST_F(CsvCommands, OneUndoTakesBackTheWholeImportAndOneRedoBringsItBack) {
    addFilm(QStringLiteral("Alien"));
    WriteBytes(dir.file("liste.csv"), "Name\nHeat\nRonin\nTron\n");
    expectImport("liste.csv", 0);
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

TEST_F(CsvCommands, GamesGoToTheGameListAndEnableItsButtons) {
    WriteBytes(dir.file("spiele.csv"), "Spiel,Genre\r\nMyst,Adventure\r\n");
    expectImport("spiele.csv", 1);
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
    expectImport("liste.csv", std::nullopt);
    ui->MainImport->trigger();

    WriteBytes(dir.file("kaputt.csv"), "Name\nHeat\n\"offen\n");
    expectImport("kaputt.csv", 0);
    platform.expectErrorReport(QStringLiteral("Die Datei \"") + path("kaputt.csv") +
                               QStringLiteral("\" kann nicht importiert werden: Das Anführungszeichen in Zeile 3 wird "
                                              "nicht geschlossen."));
    ui->MainImport->trigger();

    WriteBytes(dir.file("leer.csv"), "");
    expectImport("leer.csv", 1);
    platform.expectErrorReport(QStringLiteral("Die Datei \"") + path("leer.csv") +
                               QStringLiteral("\" kann nicht importiert werden: Sie ist leer."));
    ui->MainImport->trigger();

    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_TRUE(haupt->DatBas().spiele().all().empty());
    EXPECT_FALSE(haupt->DateiGeaendert());
}

TEST_F(CsvCommands, ExportThenImportIntoAnEmptyCollectionGivesTheSameRecords) {
    addFilm(QStringLiteral(" Die Brücke "), QStringLiteral("1"), QStringLiteral("VCD"), QStringLiteral("Drama"),
            QStringLiteral("\"s/w\"; 1959"));
    addFilm(QStringLiteral("Alien"), QString(), QString(), QString(), QString());
    const std::vector<TFilm> films(haupt->DatBas().films().all().begin(), haupt->DatBas().films().all().end());
    platform.expectFileDialog(QStringLiteral("als CSV-Datei exportieren"), path("filme.csv"));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    ui->ExportCsvFilm->trigger();

    start();  // a fresh program with an empty collection
    expectImport("filme.csv", 0);
    platform.expectMessage(QStringLiteral("2 Filme wurden übernommen."), kImportDone, MsgButtons::Ok,
                           MsgIcon::Information);
    ui->MainImport->trigger();
    EXPECT_EQ(std::vector<TFilm>(haupt->DatBas().films().all().begin(), haupt->DatBas().films().all().end()), films);
}

// The real question box: a click on a button answers with its choice, Enter takes the
// first choice, Esc cancels.
TEST(QtPlatformChoice, ButtonsKeysAndEscape) {
    QtPlatform platform;
    WhenShown<QMessageBox>([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QStringLiteral("&Spiele")) QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    EXPECT_EQ(platform.choose(kKindQuestion, kImportTitle, kKinds), 1);
    WhenShown<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(platform.choose(kKindQuestion, kImportTitle, kKinds), 0);
    WhenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), kImportTitle);
        EXPECT_EQ(box.text(), kKindQuestion);
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(platform.choose(kKindQuestion, kImportTitle, kKinds), std::nullopt);
}

// An import cancelled in its progress window changes nothing: no record, no flag, no
// step to undo, no report.
TEST_F(CsvCommands, ACancelledImportChangesNothing) {
    addFilm(QStringLiteral("Alien"));
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), path("sammlung.tsl"));
    ui->MainSave->trigger();
    WriteBytes(dir.file("liste.csv"), "Name;CDs\nHeat;2\nRonin;1\n");
    const QString undo = ui->Rueckgaengig->text();
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        expectImport("liste.csv", 0);
        platform.cancelProgress(QStringLiteral("Import läuft …"), step);
        ui->MainImport->trigger();
        EXPECT_TRUE(platform.done());
        EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
        EXPECT_FALSE(haupt->DateiGeaendert());
        EXPECT_EQ(ui->Rueckgaengig->text(), undo);
    }
    EXPECT_EQ(platform.progressWindows().mid(1), QStringList(2, QStringLiteral("Import läuft … [Abbrechen]")));
}

}  // namespace
