// Printing, the PDF and the exports while the filter narrows a list, reached by the
// menu keys as a person reaches them; the files they write, read back as a person's
// programs read them.
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "support/main_window_fixture.h"
#include "support/pdf_text.h"
#include "support/sheet_reader.h"
#include "support/typing.h"
#include "views/druckvorschau.h"

namespace {

// The DIF export asks in words of its own, with the hint about Quicktime, so its case cannot share
// kReportWrittenQuestion with the other text formats. The line breaks inside the message are \r.
const QString kDifWritten = QStringLiteral(
    "Die Daten wurden erfolgreich in den Report geschrieben!\rWollen Sie die Datei nun mit der Standardanwendung "
    "öffnen?\r\rHinweis:\rSollten *.dif-Dateien auf das Programm \"Quicktime\" registriert\rsein, öffnen Sie die "
    "gespeicherte Datei manuell mit Excel.");

// The question after a workbook export, with the list's name put in for %1: Done("Filmliste")
// starts "Die Filmliste wurde erfolgreich gespeichert." The name is read as Latin-1, so an umlaut
// passed here in UTF-8 would come out as two wrong characters.
QString Done(const char* list) {
    return QStringLiteral(
               "Die %1 wurde erfolgreich gespeichert. Sie können den Report mit Excel formatieren und "
               "bearbeiten.\rWollen Sie die Datei jetzt mit der Standardanwendung öffnen?")
        .arg(QString::fromLatin1(list));
}

// What a file says, as a person's program shows it.
std::string Bytes(const std::string& path) { return ReadBytes(path); }

// Gives an empty string when no text can be had from the PDF. Such a file cannot pass unnoticed,
// because the parts that must be found in it are then missing.
std::string PdfText(const std::string& path) {
    const auto text = PdfToText(QString::fromStdString(path));
    return text ? text->toStdString() : std::string();
}

// Flattens a sheet into one searchable string: each cell is followed by "|" and each row by a line
// break, as in "n1|sAlien|s1|sDVD|sHorror|". A part that spans two rows therefore also proves that
// nothing stands between them.
std::string SheetText(const std::string& path) {
    std::string text;
    for (const auto& row : ReadSheet(SheetReader::Python, path).rows) {
        for (const std::string& cell : row) text += cell + "|";
        text += "\n";
    }
    return text;
}

// Four films, two of them found by "alien"; games and a lending line that the filter
// of the films leaves alone.
class FilteredOutput : public MainWindowTest {
protected:
    // The order of the films fixes their numbers: Alien is 1, Blade Runner 2, Aliens 3 and Heat 4,
    // so filtered output must show 1 and 3. "Alien Isolation" would match the film filter too and
    // so shows that the games are left alone. "Heat an Tom" stays in outputs where the film Heat
    // is hidden, which is why some cases search for Heat with its surrounding characters.
    void SetUp() override {
        MainWindowTest::SetUp();
        addFilm(QStringLiteral("Alien"), QStringLiteral("1"), QStringLiteral("DVD"), QStringLiteral("Horror"));
        addFilm(QStringLiteral("Blade Runner"));
        addFilm(QStringLiteral("Aliens"), QStringLiteral("2"), QStringLiteral("VCD"), QStringLiteral("Action"));
        addFilm(QStringLiteral("Heat"));
        addSpiel(QStringLiteral("Doom"));
        addSpiel(QStringLiteral("Alien Isolation"));
        addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Heat an Tom"));
    }

    std::string file(const std::string& name) const { return dir.file(name); }

    // Ctrl+F in the list, then the text typed into the filter field.
    void filter(TListBox* list, const QString& text) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        auto* field = haupt->findChild<QLineEdit*>(QStringLiteral("Filterfeld"));
        // The field has to be open before the text is typed into it. The filter then stays set for
        // the rest of the test, whatever is exported or printed.
        ASSERT_TRUE(field->isVisible());
        TypeKeys(field, text);
    }

    // Announces the question and its answer in advance, so it has to be called before the keys
    // that start the output.
    void expectQuestion(const QString& text, MsgResult answer) {
        platform.expectMessage(text, kApplicationTitle, MsgButtons::YesNo, MsgIcon::None, answer);
    }

    // Alt+D, then the access keys of the open menus.
    void menuKeys(const std::vector<Qt::Key>& keys) {
        // The last key starts the command, and its dialogs come up while that key is being
        // handled. All expectations must therefore be set before this call.
        QTest::keyClick(haupt, Qt::Key_D, Qt::AltModifier);
        for (const Qt::Key key : keys) {
            // Looked up anew for each key, because a key may have opened a submenu: with E, E, F
            // the first E goes to the menu of Alt+D, the second to the submenu it opened, and F to
            // the one below that.
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr) << "no open menu";
            QTest::keyClick(menu, key);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
    }
};

// One export command as the menu reaches it.
struct ExportCase {
    // Also the start of the names of the written files, such as "CSV-ja.csv", so it must differ
    // from case to case.
    const char* name;
    std::vector<Qt::Key> keys;  // after Alt+D
    QString dialog;
    // The xls and xlsx cases have the same keys and the same dialog, so the extension of the
    // chosen path is what tells the two formats apart.
    const char* extension;
    QString written;        // the question after writing
    // Null where the export gives no such notice.
    const char* excelList;  // the workbook export's notice names its list
    // Turns the written file into the text that is searched and compared.
    std::function<std::string(const std::string& path)> read;
    std::vector<std::string> filtered;  // in the file of the filtered entries
    // Looked for in both files: a misspelt part would be absent from the filtered file as well,
    // and its presence in the whole one rules that out.
    std::vector<std::string> hidden;    // only in the file of the whole list
};

// Each case is exported three times: without a filter, then filtered with the answer Yes, then
// with No. The first file is the measure for the other two.
TEST_F(FilteredOutput, JaGivesTheFilteredEntriesAndNeinTheWholeList) {
    // Both outside readers are checked before anything is exported, since the cases share one run
    // and a missing reader would look like a wrong file.
    if (const std::string missing = MissingReader(SheetReader::Python); !missing.empty()) GTEST_SKIP() << missing;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    const QString exportieren = QStringLiteral("als Exceldatei exportieren");
    const ExportCase cases[] = {
        {"Text",
         {Qt::Key_E, Qt::Key_T},
         QStringLiteral("als Textdatei exportieren"),
         "txt",
         kReportWrittenQuestion,
         nullptr,
         Bytes,
         {" \r\n Filmliste (Filter: alien): \r\n ************************** \r\n \r\n Alien  ( 1 * DVD )\r\n"
          " Aliens  ( 2 * VCD )\r\n \r\n",
          " Spieleliste: \r\n ************ \r\n \r\n Doom  ( Sport )\r\n", " Heat an Tom\r\n"},
         {"Blade Runner", " Heat  ("}},
        {"HTML",
         {Qt::Key_E, Qt::Key_H},
         QStringLiteral("als HTML-Datei exportieren"),
         "html",
         kReportWrittenQuestion,
         nullptr,
         Bytes,
         {"\r\n  <title>Tessarin-Liste (Filter: alien)</title>\r\n",
          "\r\n<center><b><u>Filme (Filter: alien) :</u></b><br><br>\r\n",
          // each row keeps its number in the whole list
          "\r\n <tr><td>1</td><td>Alien</td>", "\r\n <tr><td>3</td><td>Aliens</td>",
          "\r\n<b><u>Spiele :</u></b><br><br>\r\n", "<td>Doom</td>", "Heat an Tom"},
         {"Blade Runner", "<td>Heat</td>"}},
        {"DIF",
         {Qt::Key_E, Qt::Key_D, Qt::Key_F},
         exportieren,
         "dif",
         kDifWritten,
         nullptr,
         Bytes,
         {"\r\n\"Die CD-Sammlung enthaelt 2 Filme (Filter: alien)\"\r\n", "\"3 \"\r\n1,0\r\n\"Aliens \""},
         {"Blade Runner", "\"Heat \""}},
        {"CSV",
         {Qt::Key_E, Qt::Key_C, Qt::Key_F},
         QStringLiteral("als CSV-Datei exportieren"),
         "csv",
         kReportWrittenQuestion,
         nullptr,
         Bytes,
         {"\xEF\xBB\xBFNummer;Filmname;CD-Anzahl;CD-Format;Genre;Kommentar\r\n1;Alien;1;DVD;Horror;\r\n"
          "3;Aliens;2;VCD;Action;\r\n"},
         {"Blade Runner", "Heat"}},
        {"xls",
         {Qt::Key_E, Qt::Key_E, Qt::Key_F},
         exportieren,
         "xls",
         Done("Filmliste"),
         "Filmliste",
         SheetText,
         {"s#|sFilm|sCDs|sCD-Format|sGenre|sKommentar|\nn1|sAlien|s1|sDVD|sHorror|\nn3|sAliens|s2|sVCD|sAction|\n"},
         {"Blade Runner", "Heat"}},
        {"xlsx",
         {Qt::Key_E, Qt::Key_E, Qt::Key_F},
         exportieren,
         "xlsx",
         Done("Filmliste"),
         "Filmliste",
         SheetText,
         {"s#|sFilm|sCDs|sCD-Format|sGenre|sKommentar|\nn1|sAlien|s1|sDVD|sHorror|\nn3|sAliens|s2|sVCD|sAction|\n"},
         {"Blade Runner", "Heat"}},
        {"PDF",
         {Qt::Key_E, Qt::Key_P},
         QStringLiteral("als PDF exportieren"),
         "pdf",
         kReportWrittenQuestion,
         nullptr,
         PdfText,
         {"Filmliste (Filter: alien)", "Aliens", "Spieleliste", "Alien Isolation", "Heat an Tom"},
         {"Blade Runner", "Filmliste\n"}},
    };
    // Sets up the dialogs of one export in the order they appear, then sends the keys. The
    // question about the filter is left to the caller, as it does not come in each round.
    const auto run = [&](const ExportCase& c, const std::string& target) {
        platform.expectFileDialog(c.dialog, QString::fromStdString(target));
        if (c.excelList != nullptr) {
            platform.expectMessage(QStringLiteral("Die %1 wird nun in das Excel-Format konvertiert.\rBitte haben Sie "
                                                  "einen Augenblick Geduld.")
                                       .arg(QString::fromLatin1(c.excelList)),
                                   QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
        }
        // Answered with No so that the test does not open the file in another program.
        platform.expectMessage(c.written, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                               MsgIcon::None, MsgResult::No);
        menuKeys(c.keys);
        // Checked after each export, so that a failure shows at the command that caused it and not
        // at a later one.
        ASSERT_TRUE(platform.done());
    };
    // Without a filter no question comes.
    for (const ExportCase& c : cases) run(c, file(std::string(c.name) + "-ganz." + c.extension));

    // Must come after the loop above: from here on the film list stays narrowed, and the
    // unfiltered files could no longer be made without a question.
    filter(ui->LBFilme, QStringLiteral("alien"));
    const QString question = QStringLiteral("Der Filter zeigt 2 von 4 Filmen. Nur diese 2 ausgeben?");
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = c.read(file(std::string(c.name) + "-ganz." + c.extension));
        const std::string ja = file(std::string(c.name) + "-ja." + c.extension);
        expectQuestion(question, MsgResult::Yes);
        run(c, ja);
        const std::string filtered = c.read(ja);
        for (const std::string& part : c.filtered) EXPECT_NE(filtered.find(part), std::string::npos) << part;
        // In the PDF case "Filmliste\n" is such a part: the plain heading ends its line there,
        // while the filtered one goes on with " (Filter: alien)".
        for (const std::string& part : c.hidden) {
            EXPECT_EQ(filtered.find(part), std::string::npos) << part;
            EXPECT_NE(whole.find(part), std::string::npos) << part;
        }

        const std::string nein = file(std::string(c.name) + "-nein." + c.extension);
        expectQuestion(question, MsgResult::No);
        run(c, nein);
        // Comparing the full text also proves that the answer No leaves no mention of the filter
        // in a heading.
        EXPECT_EQ(c.read(nein), whole);
    }
    // The game list is not filtered: its exports ask nothing.
    platform.expectFileDialog(QStringLiteral("als CSV-Datei exportieren"), QString::fromStdString(file("spiele.csv")));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    // The film filter is still set here. S in place of F as the last key picks the games.
    menuKeys({Qt::Key_E, Qt::Key_C, Qt::Key_S});
    // The file is compared as a whole, from the UTF-8 byte order mark on. The escape \xBF ends
    // there because N is no hex digit; a heading starting with a letter from A to F would be drawn
    // into it.
    EXPECT_EQ(Bytes(file("spiele.csv")),
              "\xEF\xBB\xBFNummer;Spiel;CD-Anzahl;Genre;Kommentar\r\n1;Doom;1;Sport;\r\n"
              "2;Alien Isolation;1;Sport;\r\n");
}

// The filter of the games, with a text the spreadsheet opened in LibreOffice shows.
TEST_F(FilteredOutput, TheGameFilterNarrowsTheGameWorkbook) {
    if (const std::string missing = MissingReader(SheetReader::LibreOffice); !missing.empty()) GTEST_SKIP() << missing;
    filter(ui->LBSpiele, QStringLiteral("isolation"));
    expectQuestion(QStringLiteral("Der Filter zeigt 1 von 2 Spielen. Nur diese 1 ausgeben?"), MsgResult::Yes);
    platform.expectFileDialog(QStringLiteral("als Exceldatei exportieren"),
                              QString::fromStdString(file("spiele.xlsx")));
    platform.expectMessage(QStringLiteral("Die Spieleliste wird nun in das Excel-Format konvertiert.\rBitte haben Sie "
                                          "einen Augenblick Geduld."),
                           QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
    platform.expectMessage(Done("Spieleliste"), QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    menuKeys({Qt::Key_E, Qt::Key_E, Qt::Key_S});
    // The game keeps its number 2 from the whole list. Its row has four cells against five
    // headings, as the empty comment yields no cell.
    const std::vector<std::vector<std::string>> expected = {{"s#", "sSpiel", "sCDs", "sGenre", "sKommentar"},
                                                            {"n2", "sAlien Isolation", "s1", "sSport"}};
    EXPECT_EQ(ReadSheet(SheetReader::LibreOffice, file("spiele.xlsx")).rows, expected);
}

// A filter that hides nothing narrows nothing: no question, the whole list.
TEST_F(FilteredOutput, AFilterShowingEveryEntryAsksNothing) {
    // Alien, Blade Runner, Aliens and Heat all contain it, so 4 of 4 films stay shown although the
    // filter is open.
    filter(ui->LBFilme, QStringLiteral("e"));  // in every title
    platform.expectFileDialog(QStringLiteral("als Textdatei exportieren"), QString::fromStdString(file("alle.txt")));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    // The text export by its shortcut, without the menus.
    QTest::keyClick(haupt, Qt::Key_T, Qt::ControlModifier);
    EXPECT_NE(Bytes(file("alle.txt")).find(" Heat  ( 1 * DVD )\r\n"), std::string::npos);
    // The heading must not name a filter either, even though one is typed in.
    EXPECT_EQ(Bytes(file("alle.txt")).find("Filter"), std::string::npos);
}

// Printing by its menu key: the preview shows the filtered films, and so does the paper.
TEST_F(FilteredOutput, PrintingShowsTheFilteredEntriesUnderTheFilter) {
    // Capitals find the same two films, and the heading is expected to repeat the text as typed.
    filter(ui->LBFilme, QStringLiteral("ALIEN"));
    const QString question = QStringLiteral("Der Filter zeigt 2 von 4 Filmen. Nur diese 2 ausgeben?");
    for (const MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        const QString printed = QString::fromStdString(file(answer == MsgResult::Yes ? "gefiltert.pdf" : "ganz.pdf"));
        expectQuestion(question, answer);
        // Runs while the preview is open. It holds the local variables by reference, which works
        // because the preview comes up within menuKeys below, in the same round of the loop.
        platform.expectModal(QStringLiteral("PrintPreview"), [&](QDialog& window) {
            auto& preview = static_cast<TFDruckvorschau&>(window);
            // Sends the print to a file, so no printer is needed and the pages can be read back.
            preview.printer().setOutputFileName(printed);
            // Has to be announced before the click, since the click is what brings up the print
            // dialog.
            platform.expectModal(QStringLiteral("PrintDialog"), [](QDialog& dialog) { dialog.accept(); });
            auto* tools = preview.findChild<QToolBar*>();
            QAction* print = preview.findChild<QAction*>(QStringLiteral("PrintAction"));
            // Clicks the button that the toolbar shows for the action, as a person would, and does
            // not trigger the action directly.
            QTest::mouseClick(tools->widgetForAction(print), Qt::LeftButton);
        });
        menuKeys({Qt::Key_D});
        ASSERT_TRUE(platform.done());
    }
    const auto filtered = PdfToText(QString::fromStdString(file("gefiltert.pdf")));
    // Skipped this late on purpose of order: the preview and both print runs are tested even where
    // the PDF cannot be read.
    if (!filtered) GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    EXPECT_TRUE(filtered->contains(QStringLiteral("Filmliste (Filter: ALIEN)")));
    EXPECT_TRUE(filtered->contains(QStringLiteral("Aliens")));
    EXPECT_TRUE(filtered->contains(QStringLiteral("Alien Isolation")));
    EXPECT_FALSE(filtered->contains(QStringLiteral("Blade Runner")));
    const auto whole = PdfToText(QString::fromStdString(file("ganz.pdf")));
    EXPECT_TRUE(whole->contains(QStringLiteral("Blade Runner")));
    // With the answer No the paper carries the plain headings, though the filter is still set in
    // the window.
    EXPECT_FALSE(whole->contains(QStringLiteral("Filter")));
}

}  // namespace
