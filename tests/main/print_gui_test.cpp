// Printing and the PDF export as a person reaches them: the menu, its keys, the
// preview's buttons.
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "support/main_window_fixture.h"
#include "support/pdf_text.h"
#include "views/druckvorschau.h"

namespace {

// Title the platform has to see whenever the PDF export asks for its target.
const QString kPdfDialog = QStringLiteral("als PDF exportieren");

// The tests script the file dialogs, messages and modal windows in the order they are due, then
// start the command. A handler passed to expectModal() runs while the window is open, so the
// preview is examined from inside the call that opened it.
class Printing : public MainWindowTest {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }

    // Opens "Datei" with Alt+D and walks the open menus with their access keys.
    void menuKeys(std::initializer_list<Qt::Key> keys) {
        // Unlike a full walk through the menus, this does not check that they closed again; the
        // caller does that after the last key.
        QTest::keyClick(haupt, Qt::Key_D, Qt::AltModifier);
        for (const Qt::Key key : keys) {
            // Fetched for each key, since E opens the export submenu and P has to go there.
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr) << "no open menu";
            QTest::keyClick(menu, key);
        }
    }
};

TEST_F(Printing, PdfByTheMenuKeysWritesAsksAndOpens) {
    // The umlaut and the euro sign are looked for again in the text taken from the PDF, to show
    // that they survive the export.
    addFilm(QStringLiteral("Die Fälscher"), QStringLiteral("2"), QStringLiteral("DVD"), QStringLiteral("Drama"),
            QStringLiteral("9,99 €"));
    // The expected course is dialog, question, opening the file. Only the answer Yes leads to the
    // last step; the next test answers No and scripts no opening.
    platform.expectFileDialog(kPdfDialog, path("liste.pdf"));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::Yes);
    platform.expectOpenExternally(path("liste.pdf"));
    menuKeys({Qt::Key_E, Qt::Key_P});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(platform.lastProposedFileName().isEmpty());
    EXPECT_TRUE(haupt->DateiGeaendert());  // an export leaves the flag alone

    const auto text = PdfToText(path("liste.pdf"));
    // Skipping ends the test here, so without the tool only the text checks are lost; dialogs,
    // flag and menus have been checked already.
    if (!text) GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    EXPECT_TRUE(text->contains(QStringLiteral("Die Fälscher")));
    EXPECT_TRUE(text->contains(QStringLiteral("9,99 €")));
    EXPECT_TRUE(text->contains(QStringLiteral("Seite 1 von 1")));
}

TEST_F(Printing, ThePdfDialogProposesTheListNameAndKeepsTheLastChoice) {
    addFilm(QStringLiteral("Alien"));
    // No path is chosen, so this round only shows the first proposal, a bare list name without
    // folder or ending.
    platform.expectFileDialog(kPdfDialog, std::nullopt);
    ui->PdfExport->trigger();
    EXPECT_EQ(platform.lastProposedFileName(), QStringLiteral("Tessarin Liste"));
    platform.expectFileDialog(kPdfDialog, path("eins.pdf"));
    platform.expectMessage(kReportWrittenQuestion, QStringLiteral("Export erfolgreich beendet"), MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    ui->PdfExport->trigger();
    // The third dialog has to propose the full path chosen in the second.
    platform.expectFileDialog(kPdfDialog, std::nullopt);
    ui->PdfExport->trigger();
    EXPECT_EQ(platform.lastProposedFileName(), path("eins.pdf"));
}

TEST_F(Printing, AnEmptyCollectionIsRefused) {
    // Nothing was added, so both commands must stop at the warning; no file dialog or preview is
    // scripted.
    for (QAction* action : {ui->PdfExport, ui->MainPrint}) {
        platform.expectMessage(QStringLiteral("Keine Daten vorhanden"), QStringLiteral("Fehler:"), MsgButtons::Ok,
                               MsgIcon::Warning);
        action->trigger();
    }
}

TEST_F(Printing, APdfThatCannotBeCreatedIsReported) {
    // A single lending entry is enough to make the collection count as not empty, so the export
    // gets as far as the file dialog.
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    // The folder "fehlt" is never created, which makes writing fail.
    const QString target = path("fehlt/liste.pdf");
    platform.expectFileDialog(kPdfDialog, target);
    platform.expectErrorReport(QStringLiteral("Datei ") + target +
                               QStringLiteral(" kann nicht erstellt werden.\nDatei oder Ordner nicht gefunden."));
    ui->PdfExport->trigger();
    // Neither the folder nor a half-written PDF may be left behind.
    EXPECT_EQ(dir.listing(), "setup.ini\n");
}

TEST_F(Printing, CtrlPShowsThePreviewWhosePrintButtonPrints) {
    // A game and a wish-list film come from different lists, and both have to appear in the one
    // printed document.
    addSpiel(QStringLiteral("Sängerkrieg"));
    addLine(ui->SBFilmWadd, QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Die Brücke am Kwai"));
    const QString printed = path("gedruckt.pdf");
    platform.expectModal(QStringLiteral("PrintPreview"), [&](QDialog& window) {
        // The cast is unchecked, so the window announced as PrintPreview has to be this class.
        auto& preview = static_cast<TFDruckvorschau&>(window);
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Druckvorschau"));
        EXPECT_EQ(preview.pageCount(), 1);
        EXPECT_EQ(preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"))->value(), 1);
        // Grabbing paints the viewport at once, so the count of painted pages below belongs to
        // this moment.
        preview.view().viewport()->grab();
        EXPECT_EQ(preview.view().lastPaintedPages(), 1);

        // Sends the output to a PDF file instead of a device, so it has to be set before the print
        // button is clicked.
        preview.printer().setOutputFileName(printed);
        // Scripted while the preview is still open, because the print button opens this dialog on
        // top of it.
        platform.expectModal(QStringLiteral("PrintDialog"), [](QDialog& dialog) { dialog.accept(); });
        auto* tools = preview.findChild<QToolBar*>();
        QAction* print = preview.findChild<QAction*>(QStringLiteral("PrintAction"));
        QTest::mouseClick(tools->widgetForAction(print), Qt::LeftButton);
        EXPECT_EQ(preview.result(), QDialog::Accepted);
    });
    // Sent to the film list rather than the window, so the shortcut has to work from inside a
    // list.
    QTest::keyClick(ui->LBFilme, Qt::Key_P, Qt::ControlModifier);
    // Stops here if the preview or the print dialog never came, as there would be no printed file
    // to read.
    ASSERT_TRUE(platform.done());

    const auto text = PdfToText(printed);
    if (!text) GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    EXPECT_TRUE(text->contains(QStringLiteral("Sängerkrieg")));
    EXPECT_TRUE(text->contains(QStringLiteral("Die Brücke am Kwai")));
    EXPECT_TRUE(text->contains(QStringLiteral("CD-Sammlung")));
}

TEST_F(Printing, ThePreviewPaintsOnlyThePagesInSightAndFollowsThePaper) {
    for (int i = 0; i < 300; ++i) addFilm(QStringLiteral("Film %1").arg(i));
    platform.expectModal(QStringLiteral("PrintPreview"), [&](QDialog& window) {
        auto& preview = static_cast<TFDruckvorschau&>(window);
        auto* tools = preview.findChild<QToolBar*>();
        const auto click = [&](const char* action) {
            QTest::mouseClick(tools->widgetForAction(preview.findChild<QAction*>(QString::fromLatin1(action))),
                              Qt::LeftButton);
        };
        // The full number is expected at once, without waiting for the counting that the next test
        // watches through knownPages().
        const int portraitPages = preview.pageCount();
        EXPECT_GT(portraitPages, 3);
        auto* number = preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"));
        // Selecting first makes the typed 3 replace the 1 in the box; otherwise the digits would
        // join to 13 or 31.
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("3"));
        // The box counts from 1 and the view from 0, so page 3 is index 2.
        EXPECT_EQ(preview.view().currentPage(), 2);
        preview.view().viewport()->grab();
        EXPECT_LE(preview.view().lastPaintedPages(), 2);

        // Taken before any zooming: the preview has to open fitted to the width, as the fit button
        // must return to this very scale.
        const double fitted = preview.view().scale();
        click("ZoomInAction");
        EXPECT_GT(preview.view().scale(), fitted);
        EXPECT_EQ(preview.view().currentPage(), 2);  // zooming keeps the page in sight
        click("FitWidthAction");
        EXPECT_DOUBLE_EQ(preview.view().scale(), fitted);

        platform.expectModal(QStringLiteral("PageSetupDialog"));
        click("PageSetupAction");
        click("LandscapeAction");
        EXPECT_EQ(preview.printer().pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_GT(preview.pageCount(), portraitPages);  // fewer rows fit on a landscape page
        EXPECT_EQ(number->maximum(), preview.pageCount());
    });
    ui->MainPrint->trigger();
}

// The preview lays out its first page at once and counts the others while it is
// shown; until then "Seite n von m" says the count is not known. A change of paper
// starts again from the first page.
TEST_F(Printing, ThePreviewCountsThePagesWhileItIsShown) {
    for (int i = 0; i < 300; ++i) addFilm(QStringLiteral("Film %1").arg(i));
    platform.expectModal(QStringLiteral("PrintPreview"), [&](QDialog& window) {
        auto& preview = static_cast<TFDruckvorschau&>(window);
        auto* total = preview.findChild<QLabel*>(QStringLiteral("PageTotal"));
        auto* number = preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"));
        // The second pass checks the same preview after the change of paper, when a finished count
        // has to fall back to one known page.
        for (const char* paper : {"", "LandscapeAction"}) {
            SCOPED_TRACE(paper);
            // Triggered without a turn of the event loop, so no counting slice runs first.
            if (*paper != 0) preview.findChild<QAction*>(QString::fromLatin1(paper))->trigger();
            EXPECT_FALSE(preview.counted());
            EXPECT_EQ(preview.knownPages(), 1);
            EXPECT_EQ(total->text(), QStringLiteral(" von … (wird noch gezählt) "));
            preview.view().viewport()->grab();
            EXPECT_LE(preview.view().lastPaintedPages(), 2);
            // Waiting turns the event loop, which lets the counting proceed; the checks above had
            // to come before it.
            QTRY_VERIFY_WITH_TIMEOUT(preview.counted(), 10000);
            EXPECT_GT(preview.knownPages(), 3);
            EXPECT_EQ(number->maximum(), preview.knownPages());
            EXPECT_EQ(total->text(), QStringLiteral(" von %1 ").arg(preview.knownPages()));
        }
    });
    ui->MainPrint->trigger();
}

TEST_F(Printing, MenuItemsShowTheirHintWhileTheMouseRestsOnThem) {
    QTest::keyClick(haupt, Qt::Key_D, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The geometry is in the menu's own coordinates, as mouseMove() expects for a position in that
    // widget.
    QTest::mouseMove(menu, menu->actionGeometry(ui->MainPrint).center());
    EXPECT_EQ(haupt->statusText(), QStringLiteral("druckt die Listen der Sammlung"));
    // Nothing was chosen, so the menu is still open and has to be closed by hand.
    menu->close();
}

}  // namespace
