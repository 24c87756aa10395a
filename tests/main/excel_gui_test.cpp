/*
 * Exports the film and game lists to Excel workbooks through the main window's menu and checks
 * both the conversation with the user and the file on disk. A test queues the dialogs and messages
 * it expects on the scripted platform, in the order the program raises them, and only then
 * triggers the action. A successful export runs through file dialog, hint, writing and closing
 * question; a refusal or failure stops somewhere along that path, which a test shows by not
 * queuing the later steps.
 */
#include <QFileInfo>
#include <QTest>

#include "data/collection_file.h"
#include "support/main_window_fixture.h"
#include "support/sheet_reader.h"
#include "views/uebersicht.h"

namespace {

const QString kTitle = QStringLiteral("als Exceldatei exportieren");

class ExcelExport : public MainWindowTest {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
    // The hint comes after the file dialog and before the writing, so it is queued between
    // expectFileDialog and expectDone.
    void expectHint(const char* list) {
        platform.expectMessage(QStringLiteral("Die %1 wird nun in das Excel-Format konvertiert.\rBitte haben Sie einen "
                                              "Augenblick Geduld.")
                                   .arg(QString::fromLatin1(list)),
                               QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
    }
    // The answer decides what follows: after Yes the program opens the written file, so the caller
    // must queue expectOpenExternally as well; after No nothing more is expected.
    void expectDone(const char* list, MsgResult answer) {
        platform.expectMessage(QStringLiteral("Die %1 wurde erfolgreich gespeichert. Sie können den Report mit Excel "
                                              "formatieren und bearbeiten.\rWollen Sie die Datei jetzt mit der "
                                              "Standardanwendung öffnen?")
                                   .arg(QString::fromLatin1(list)),
                               QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo, MsgIcon::None, answer);
    }
};

TEST_F(ExcelExport, EmptyListsAreRefused) {
    // No file dialog is queued, so an empty list has to be refused before a file name is asked
    // for.
    platform.expectMessage(QStringLiteral("Es sind keine Filme eingetragen!"), QStringLiteral("Fehler"), MsgButtons::Ok,
                           MsgIcon::Warning);
    ui->Filmliste1->trigger();
    platform.expectMessage(QStringLiteral("Es sind keine Spiele eingetragen!"), QStringLiteral("Fehler"),
                           MsgButtons::Ok, MsgIcon::Warning);
    ui->Spieleliste1->trigger();
}

TEST_F(ExcelExport, WritesTheWorkbookAndOffersToOpenIt) {
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    platform.expectFileDialog(kTitle, path("filme.xls"));
    expectHint("Filmliste");
    expectDone("Filmliste", MsgResult::Yes);
    platform.expectOpenExternally(path("filme.xls"));
    ui->Filmliste1->trigger();
    // The opening bytes tell which format was really written, whatever the file is called: an
    // .xlsx is a ZIP archive and begins with "PK", an .xls with this eight-byte signature.
    EXPECT_EQ(ReadBytes(dir.file("filme.xls")).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

    platform.expectFileDialog(kTitle, path("spiele.xlsx"));
    expectHint("Spieleliste");
    expectDone("Spieleliste", MsgResult::No);
    ui->Spieleliste1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("spiele.xlsx")).substr(0, 2), "PK");
    EXPECT_FALSE(app->windows().FUebersicht->isVisible());
}

// The menu as a hand opens it: Alt+D, "Datei exportieren", "Excel-Datei (*.xls)", then
// "Filme" or "Spiele" by their access keys.
void OpenExcelMenuEntry(QWidget* window, Qt::Key entry) {
    QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
    for (const Qt::Key key : {Qt::Key_E, Qt::Key_E, entry}) {
        // The popup is looked up again before each key because "E" opens a submenu, which is then
        // the active popup; a key sent to the outer menu would not reach its entries.
        QWidget* menu = QApplication::activePopupWidget();
        // A fatal assertion leaves only this helper; the calling test runs on and then fails on
        // its own checks.
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, key);
    }
}

// The first column of the workbook holds numbers, every other cell the text as typed.
TEST_F(ExcelExport, TheRunningNumberIsANumberAndTypedFieldsStayText) {
    // An empty text means that the reader is available; otherwise the test is skipped with the
    // reason instead of failing.
    if (const std::string missing = MissingReader(SheetReader::Python); !missing.empty()) GTEST_SKIP() << missing;
    // These are values a spreadsheet tends to reinterpret: "=1+1" as a formula, "007" as the
    // number 7, and "_x000D_" as the escape for a carriage return in .xlsx files.
    addFilm(QStringLiteral("=1+1"), QStringLiteral("007"), QStringLiteral("DVD"), QStringLiteral("Drama"),
            QStringLiteral("_x000D_"));
    addFilm(QStringLiteral("Die Brücke – 5 €"), QStringLiteral("2"));
    for (const char* name : {"filme.xls", "filme.xlsx"}) {
        platform.expectFileDialog(kTitle, path(name));
        expectHint("Filmliste");
        expectDone("Filmliste", MsgResult::No);
        ui->Filmliste1->trigger();
        // The first letter of a cell gives its type, "s" for text and "n" for a number, so "s007"
        // proves that the zeros survived as text. The last row has five cells instead of six, as
        // the second film was added without a comment.
        const std::vector<std::vector<std::string>> expected = {
            {"s#", "sFilm", "sCDs", "sCD-Format", "sGenre", "sKommentar"},
            {"n1", "s=1+1", "s007", "sDVD", "sDrama", "s_x000D_"},
            {"n2", "sDie Brücke – 5 €", "s2", "sDVD", "sDrama"}};
        EXPECT_EQ(ReadSheet(SheetReader::Python, dir.file(name)).rows, expected) << name;
    }
}

// The filter chosen in the dialog decides the extension of a name typed without one,
// and so the format; the dialog keeps the filter for the next export.
TEST_F(ExcelExport, TheChosenFilterDecidesTheFormat) {
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    platform.expectFileDialog(kTitle, path("Liste"), QStringLiteral("Excel-Arbeitsmappen (*.xlsx)"));
    expectHint("Filmliste");
    expectDone("Filmliste", MsgResult::Yes);
    platform.expectOpenExternally(path("Liste.xlsx"));
    OpenExcelMenuEntry(haupt, Qt::Key_F);
    EXPECT_EQ(ReadBytes(dir.file("Liste.xlsx")).substr(0, 2), "PK");

    // No filter is passed here, so the .xlsx filter of the film export still applies to the game
    // list: "Zweite" becomes Zweite.xlsx.
    platform.expectFileDialog(kTitle, path("Zweite"));
    expectHint("Spieleliste");
    expectDone("Spieleliste", MsgResult::No);
    OpenExcelMenuEntry(haupt, Qt::Key_S);
    EXPECT_EQ(ReadBytes(dir.file("Zweite.xlsx")).substr(0, 2), "PK");

    // A typed extension wins over the filter.
    platform.expectFileDialog(kTitle, path("Dritte.xls"), QStringLiteral("Excel-Arbeitsmappen (*.xlsx)"));
    expectHint("Filmliste");
    expectDone("Filmliste", MsgResult::No);
    ui->Filmliste1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("Dritte.xls")).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

    platform.expectFileDialog(kTitle, path("Vierte"), QStringLiteral("Excel-Dateien (*.xls)"));
    expectHint("Filmliste");
    expectDone("Filmliste", MsgResult::No);
    ui->Filmliste1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("Vierte.xls")).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // The full listing also rules out stray files, such as "Vierte" without an extension or a
    // "Dritte.xls.xlsx".
    EXPECT_EQ(dir.listing(), "Dritte.xls\nListe.xlsx\nVierte.xls\nZweite.xlsx\nsetup.ini\n");
}

class LargeExcelExport : public ExcelExport {
protected:
    // The inherited SetUp is not called; start() opens the window on the prepared file, so the
    // films do not pass through the input fields.
    void SetUp() override {
        TDatBas store;
        // 70,000 films plus the heading row make the 70.001 rows named in the message: more than
        // 65.536, fewer than 1.048.576.
        for (int i = 0; i < 70000; ++i) store.FilmAdd(TFilm{"Film " + std::to_string(i), "1", "", "", ""});
        WriteCollectionFile(dir.file("gross.tsl"), store, CollectionLines());
        start({path("gross.tsl")});
    }
};

TEST_F(LargeExcelExport, MoreRowsThanAnXlsSheetHoldsAreRefusedBeforeWriting) {
    // The refusal follows the dialog, since the format is known only once a name is chosen, and it
    // replaces the hint and the closing question.
    platform.expectFileDialog(kTitle, path("gross.xls"));
    platform.expectMessage(QStringLiteral("Die Liste hat 70.001 Zeilen, eine Excel-Datei (*.xls) fasst aber höchstens "
                                          "65.536 Zeilen.\rBitte wählen Sie das Format Excel-Arbeitsmappe (*.xlsx), es "
                                          "fasst bis zu 1.048.576 Zeilen."),
                           QStringLiteral("Fehler:"), MsgButtons::Ok, MsgIcon::Warning);
    ui->Filmliste1->trigger();
    EXPECT_FALSE(QFileInfo::exists(path("gross.xls")));
}

TEST_F(LargeExcelExport, TheWorkbookFilterTakesThemAll) {
    platform.expectFileDialog(kTitle, path("gross"), QStringLiteral("Excel-Arbeitsmappen (*.xlsx)"));
    expectHint("Filmliste");
    expectDone("Filmliste", MsgResult::No);
    ui->Filmliste1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("gross.xlsx")).substr(0, 2), "PK");
    EXPECT_FALSE(QFileInfo::exists(path("gross.xls")));
}

TEST_F(ExcelExport, AFailedSaveIsReported) {
    addFilm(QStringLiteral("Alien"));
    // The folder "fehlt" is not created, so the file cannot be created either. The hint has been
    // shown by then, but the closing question must not appear.
    const QString target = path("fehlt/filme.xls");
    platform.expectFileDialog(kTitle, target);
    expectHint("Filmliste");
    platform.expectErrorReport(QStringLiteral("Die Datei \"") + target +
                               QStringLiteral("\" kann nicht erstellt werden: Datei oder Ordner nicht gefunden."));
    ui->Filmliste1->trigger();
}

}  // namespace
