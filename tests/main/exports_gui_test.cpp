/*
 * Runs the text, HTML, DIF, CSV, PDF and workbook exports from the main window's actions and
 * compares the resulting files and messages. As the platform is scripted, the expected dialogs are
 * queued first and the action is triggered afterwards. Much of the checking rests on the folder
 * listing, which shows at once that the right names were written and that a failed or cancelled
 * export left nothing there.
 */
#include <QTest>

#include "export/exports.h"
#include "support/main_window_fixture.h"

namespace {

const QString kDone = QStringLiteral("Export erfolgreich beendet");

class ExportCommands : public MainWindowTest {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
};

TEST_F(ExportCommands, TextAndHtmlRefuseAnEmptyCollection) {
    // Both actions give the same warning, and they give it before a file dialog opens.
    for (QAction* action : {ui->txtexport, ui->HTMLDateihtmhtml1}) {
        platform.expectMessage(QStringLiteral("Keine Daten vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                               MsgIcon::Warning);
        action->trigger();
    }
}

TEST_F(ExportCommands, WritesAsksAndOpensOnYes) {
    // One lending entry is enough for the collection to count as filled; no film or game is
    // needed.
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    platform.expectFileDialog(QStringLiteral("als Textdatei exportieren"), path("bericht.txt"));
    platform.expectMessage(kReportWrittenQuestion, kDone, MsgButtons::YesNo, MsgIcon::None, MsgResult::Yes);
    platform.expectOpenExternally(path("bericht.txt"));
    ui->txtexport->trigger();
    const std::string written = ReadBytes(dir.file("bericht.txt"));
    // The 40 characters are exactly these five lines: 3 + 14 + 14 + 3 + 6, each with its CR and
    // LF. A change to the heading or the name "Tom" has to change the length too.
    EXPECT_EQ(written.substr(0, 40), " \r\n Verliehen: \r\n ********** \r\n \r\n Tom\r\n");

    platform.expectFileDialog(QStringLiteral("als HTML-Datei exportieren"), path("seite.html"));
    platform.expectMessage(kReportWrittenQuestion, kDone, MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    ui->HTMLDateihtmhtml1->trigger();
    EXPECT_EQ(ReadBytes(dir.file("seite.html")).substr(0, 8), "<html>\r\n");
    EXPECT_TRUE(haupt->DateiGeaendert());  // exports leave the flag alone
}

// The page's two filters each give their extension to a name typed without one, the
// filter of all files the page's own; the shortcut Ctrl+H opens the dialog.
TEST_F(ExportCommands, TheChosenHtmlFilterGivesTheExtension) {
    addFilm(QStringLiteral("Alien"));
    const struct {
        const char* typed;
        // An empty filter leaves the dialog on the one it already has.
        QString filter;
        const char* written;
    } cases[] = {
        {"seite", QStringLiteral("HTM-Dateien (*.htm)"), "seite.htm"},
        {"zwei", QString(), "zwei.htm"},  // the dialog keeps the filter chosen last
        {"drei", QStringLiteral("HTML-Dateien (*.html)"), "drei.html"},
        {"vier", QStringLiteral("alle Dateien (*.*)"), "vier.html"},
        {"fuenf.htm", QStringLiteral("HTML-Dateien (*.html)"), "fuenf.htm"},
    };
    // The order of the cases matters: "zwei" chooses no filter and gets .htm only because "seite"
    // chose that filter just before.
    for (const auto& c : cases) {
        platform.expectFileDialog(QStringLiteral("als HTML-Datei exportieren"), path(c.typed), c.filter);
        platform.expectMessage(kReportWrittenQuestion, kDone, MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
        QTest::keyClick(haupt, Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(dir.file(c.written)).substr(0, 8), "<html>\r\n") << c.written;
    }
    EXPECT_EQ(dir.listing(), "drei.html\nfuenf.htm\nseite.htm\nsetup.ini\nvier.html\nzwei.htm\n");
}

TEST_F(ExportCommands, DifExportsWorkEvenWithoutRecordsAndShareOneDialog) {
    // The DIF export asks its own, longer question instead of kReportWrittenQuestion.
    const QString question = QStringLiteral(
        "Die Daten wurden erfolgreich in den Report geschrieben!\rWollen Sie die Datei nun mit der Standardanwendung "
        "öffnen?\r\rHinweis:\rSollten *.dif-Dateien auf das Programm \"Quicktime\" registriert\rsein, öffnen Sie die "
        "gespeicherte Datei manuell mit Excel.");
    platform.expectFileDialog(QStringLiteral("als Exceldatei exportieren"), path("filme.dif"));
    platform.expectMessage(question, kDone, MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    ui->ExportDifFilm->trigger();
    // An empty TDatBas yields the lines that DIF needs even without records, and the file must
    // match them byte for byte.
    EXPECT_EQ(ReadBytes(dir.file("filme.dif")), DifLines<TFilm>(TDatBas()).text());

    // The games' dialog is cancelled, so no message follows. It still records its proposal, the
    // name chosen for the films, which shows that both exports use one dialog.
    platform.expectFileDialog(QStringLiteral("als Exceldatei exportieren"), std::nullopt);
    ui->ExportDifSpiel->trigger();
    EXPECT_EQ(platform.lastProposedFileName(), path("filme.dif"));
}

TEST_F(ExportCommands, AFileThatCannotBeCreatedIsReported) {
    // Without a record the export would be refused before the dialog and would not reach the
    // error.
    addFilm(QStringLiteral("Alien"));
    const QString target = path("fehlt/bericht.txt");
    platform.expectFileDialog(QStringLiteral("als Textdatei exportieren"), target);
    platform.expectErrorReport(QStringLiteral("Datei ") + target +
                               QStringLiteral(" kann nicht erstellt werden.\nDatei oder Ordner nicht gefunden."));
    ui->txtexport->trigger();
    EXPECT_EQ(dir.listing(), "setup.ini\n");
}

// Every export runs under a progress window with "Abbrechen"; cancelled at any of its
// steps, it leaves no file behind and a file of that name as it was, and asks nothing.
TEST_F(ExportCommands, ACancelledExportLeavesNoFile) {
    // The films give the exports enough work to be interrupted at a later step than the first; the
    // one game is for the CSV export of the games.
    for (int i = 0; i < 120; ++i) addFilm(QStringLiteral("Film %1").arg(i));
    addSpiel(QStringLiteral("Myst"));
    const QString progress = QStringLiteral("Export läuft …");
    const struct {
        QAction* action;
        QString dialog;
        int cancelAt;
        bool workbookNotice = false;  // the workbook export says first that it takes a moment
    } cases[] = {
        {ui->txtexport, QStringLiteral("als Textdatei exportieren"), 0},
        {ui->txtexport, QStringLiteral("als Textdatei exportieren"), 1},
        {ui->HTMLDateihtmhtml1, QStringLiteral("als HTML-Datei exportieren"), 1},
        {ui->ExportDifFilm, QStringLiteral("als Exceldatei exportieren"), 1},
        {ui->ExportCsvSpiel, QStringLiteral("als CSV-Datei exportieren"), 1},
        {ui->PdfExport, QStringLiteral("als PDF exportieren"), 0},
        {ui->PdfExport, QStringLiteral("als PDF exportieren"), 2},  // part-way through the pages
        {ui->Filmliste1, QStringLiteral("als Exceldatei exportieren"), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString() + " at step " + std::to_string(c.cancelAt));
        // Written afresh for every case, so damage done in one case cannot carry over into the
        // next.
        WriteBytes(dir.file("alt.out"), "der alte Stand");
        // The first target exists and must keep its content; the second does not exist and must
        // not appear.
        for (const char* target : {"alt.out", "neu.out"}) {
            platform.expectFileDialog(c.dialog, path(target));
            if (c.workbookNotice) {
                platform.expectMessage(QStringLiteral("Die Filmliste wird nun in das Excel-Format konvertiert.\r"
                                                      "Bitte haben Sie einen Augenblick Geduld."),
                                       QStringLiteral("Hinweis:"), MsgButtons::Ok, MsgIcon::None);
            }
            platform.cancelProgress(progress, c.cancelAt);
            c.action->trigger();
            // Proves that the progress window with its cancel button was really shown; without it,
            // the missing file would say nothing about cancelling.
            ASSERT_EQ(platform.progressWindows().last(), progress + QStringLiteral(" [Abbrechen]"));
        }
        EXPECT_TRUE(platform.done());
        EXPECT_EQ(ReadBytes(dir.file("alt.out")), "der alte Stand");
        // An exact listing excludes "neu.out" and also any temporary file of the interrupted
        // export.
        EXPECT_EQ(dir.listing(), "alt.out\nsetup.ini\n");
    }
}

}  // namespace
