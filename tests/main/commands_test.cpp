/*
 * Drives the main window inside the test process through its actions, buttons, keys and mouse
 * moves, and checks what the user would meet. The fixture's platform object takes the place of
 * dialogs, messages and external programs: a test first registers what must come and how it is
 * answered, then triggers the command, then looks at the widgets or the collection. An expectation
 * set after the trigger would come too late. The last tests paste text with line breaks into
 * fields and queries, and the final one leaves the fixture aside to use QtPlatform with a real
 * QInputDialog.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "dialogs/info.h"
#include "export/aux_texts.h"
#include "export/credits.h"
#include "platform/qt_platform.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"

namespace {

class Commands : public MainWindowTest {
protected:
    // Looks the action up by object name among all descendants of the main window. findChild gives
    // a null pointer for an unknown name and the callers use the result directly, so the names
    // must match exactly.
    QAction* action(const char* name) { return haupt->findChild<QAction*>(QString::fromLatin1(name)); }
    // The default point lies just inside the top left corner, so it hits even a small button.
    void moveTo(QWidget* widget, QPoint at = QPoint(3, 3)) { QTest::mouseMove(widget, at); }
};

// Commands that can be reached from several places, such as the options or the search, are listed
// once per entry point, since each has a connection of its own that could be missing.
TEST_F(Commands, EveryEntryPointRunsItsCommand) {
    // The film makes the collection count as changed, which the question about saving depends on.
    addFilm(QStringLiteral("Alien"));
    struct Entry {
        std::function<void()> trigger;
        std::function<void()> expect;
    };
    // The window name is captured by value, because the inner function runs long after this call
    // has returned.
    const auto modal = [this](const char* window) {
        return [this, window] { platform.expectModal(QString::fromLatin1(window)); };
    };
    // std::nullopt means that the user cancels. No entry thus saves, loads or exports anything,
    // and the collection remains changed for the entries after it.
    const Entry entries[] = {
        {[&] { action("Optionen1")->trigger(); }, modal("FOptionen")},
        {[&] { ui->SBOptionen->click(); }, modal("FOptionen")},
        {[&] { action("info1")->trigger(); }, modal("FFInfo")},
        {[&] { ui->SBInfo->click(); }, modal("FFInfo")},
        {[&] { action("Versionsbersicht1")->trigger(); }, modal("FVersion")},
        {[&] { action("bersichtderTastaturkzel1")->trigger(); }, modal("FTastaturkuerzel")},
        {[&] { action("Suche1")->trigger(); }, modal("FSuche")},
        {[&] { action("FilmePopupMSuchen")->trigger(); }, modal("FSuche")},
        {[&] { action("SpielePopupMSuchen")->trigger(); }, modal("FSuche")},
        {[&] { action("Filme1")->trigger(); }, modal("FUebersicht")},
        {[&] { ui->SBFileSave->click(); },
         [&] { platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), std::nullopt); }},
        {[&] { ui->SBFileLoad->click(); },
         [&] {
             // Answering No skips the saving but not the loading, so the file dialog still has to
             // follow.
             platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"),
                                    QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None,
                                    MsgResult::No);
             platform.expectFileDialog(QStringLiteral("Tessarin - Liste öffnen"), std::nullopt);
         }},
        {[&] { ui->txtexport->trigger(); },
         [&] { platform.expectFileDialog(QStringLiteral("als Textdatei exportieren"), std::nullopt); }},
        {[&] { ui->HTMLDateihtmhtml1->trigger(); },
         [&] { platform.expectFileDialog(QStringLiteral("als HTML-Datei exportieren"), std::nullopt); }},
        {[&] { ui->ExportDifFilm->trigger(); },
         [&] { platform.expectFileDialog(QStringLiteral("als Exceldatei exportieren"), std::nullopt); }},
        {[&] { ui->SpeedButtonkino->click(); },
         [&] {
             platform.expectInput(QStringLiteral("(Eingabe nicht zwingend erforderlich)"),
                                  QStringLiteral("Nach welchem Film suchen Sie?"), std::nullopt);
         }},
    };
    for (const Entry& e : entries) {
        e.expect();
        e.trigger();
        // Checked after each entry, so a dialog that did not appear is noticed here and not in a
        // later entry.
        EXPECT_TRUE(platform.done());
    }
    // Kept out of the table and run last because it empties the collection. No means to go on
    // without saving, hence the count of 0.
    platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"),
                           QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    ui->SBFileNew->click();
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
}

TEST_F(Commands, FilmLookupOpensTheSearchAddress) {
    platform.expectInput(QStringLiteral("(Eingabe nicht zwingend erforderlich)"),
                         QStringLiteral("Nach welchem Film suchen Sie?"), QStringLiteral("Star Wars"));
    // The expected address comes from FilmSearchAddress itself, so this covers the way from the
    // answer to the browser and not how the address is built.
    platform.expectOpenExternally(QString::fromStdString(FilmSearchAddress(TessarinCredits(), "Star Wars")));
    ui->SpeedButtonkino->click();
}

TEST_F(Commands, KeyboardShortcutsActAnywhereInTheWindow) {
    // The focus is put into a text field and then into a list, because such widgets handle keys
    // themselves and could swallow a shortcut.
    ui->EFKommentar->setFocus();
    // The title field is still empty, so the complaint about the missing title proves that the
    // shortcut reached the command for adding a film.
    platform.expectMessage(QStringLiteral("Bitte geben Sie einen Titel für den Film ein!"), QStringLiteral("Fehler:"),
                           MsgButtons::Ok, MsgIcon::None);
    QTest::keyClick(ui->EFKommentar, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ui->LBVerleih->setFocus();
    QTest::keyClick(ui->LBVerleih, Qt::Key_F11);
    EXPECT_FALSE(ui->VerleihListeanzeigen->isChecked());
    platform.expectModal(QStringLiteral("FSuche"));
    QTest::keyClick(ui->LBFilme, Qt::Key_F3);
}

TEST_F(Commands, HintsFollowTheMouseOverButtonsOnly) {
    moveTo(ui->SBFilmadd);
    EXPECT_EQ(haupt->statusText(), QStringLiteral("Fügt einen Film hinzu"));
    moveTo(ui->GBFilme, QPoint(140, 360));  // bare panel area
    EXPECT_EQ(haupt->statusText(), QString());
    moveTo(ui->SBSpielWadd);
    EXPECT_EQ(haupt->statusText(), QStringLiteral("fügt einen neuen Eintrag hinzu"));
    // Over a list, a field and a label the last hint stays; only bare panel area clears it. The
    // list's viewport is used because that is the widget which receives the mouse in an item view.
    moveTo(ui->LBFilme->viewport());
    moveTo(ui->EFFilm);
    moveTo(ui->LSF);
    EXPECT_EQ(haupt->statusText(), QStringLiteral("fügt einen neuen Eintrag hinzu"));

    // A disabled button passes the mouse to its panel, which clears the text.
    moveTo(ui->SBFilmdel);
    EXPECT_EQ(haupt->statusText(), QString());
    addFilm(QStringLiteral("Alien"));
    // The mouse leaves for the panel first, so that moving to the button, now enabled by the added
    // film, counts as entering it again.
    moveTo(ui->GBFilme, QPoint(140, 360));
    moveTo(ui->SBFilmdel);
    EXPECT_EQ(haupt->statusText(), QStringLiteral("löscht den markierten Film"));
    // The hint belongs in the status text alone; a tool tip would show it twice.
    EXPECT_TRUE(ui->SBFilmdel->toolTip().isEmpty());
}

TEST_F(Commands, InfoWindowAsksBeforeMailAndHomePage) {
    TFFInfo& info = *app->windows().FFInfo;
    const Credits& c = TessarinCredits();
    const QString maker = QString::fromStdString(c.makerFirstName);
    const QString mailQuestion = QStringLiteral("Die E-Mailadresse von ") + maker + QStringLiteral(" lautet: ") +
                                 QString::fromStdString(c.makerMail) +
                                 QStringLiteral("\rWollen Sie jetzt eine E-Mail an ") + maker +
                                 QStringLiteral(" schreiben?");
    // Both buttons must ask the same question, and Yes must open the same mail address with the
    // subject filled in.
    for (QAbstractButton* button :
         {Named<QToolButton>(info, "SpeedButton2"), Named<QToolButton>(info, "SpeedButton3")}) {
        platform.expectMessage(mailQuestion, QStringLiteral("Info:"), MsgButtons::YesNo, MsgIcon::None, MsgResult::Yes);
        platform.expectOpenExternally(QStringLiteral("mailto:") + QString::fromStdString(c.makerMail) +
                                      QStringLiteral("?subject=Tessarin"));
        button->click();
    }
    const QString homeQuestion = QStringLiteral("Die Homepageadresse von ") + maker + QStringLiteral(" lautet: ") +
                                 QString::fromStdString(c.makerHomePage) +
                                 QStringLiteral("\rWollen Sie die Homepage jetzt öffnen?");
    // The home page is asked for twice: after No nothing may be opened, so no opening is
    // registered, and after Yes the address must follow.
    platform.expectMessage(homeQuestion, QStringLiteral("Info:"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    Named<QToolButton>(info, "SpeedButton6")->click();
    platform.expectMessage(homeQuestion, QStringLiteral("Info:"), MsgButtons::YesNo, MsgIcon::None, MsgResult::Yes);
    platform.expectOpenExternally(QString::fromStdString(c.makerHomePage));
    Named<QToolButton>(info, "SpeedButton5")->click();
    EXPECT_EQ(Named<QLabel>(info, "LVersion")->text(), QStringLiteral("1.0"));
}

}  // namespace

namespace {

// Fields and input queries hold one line: a line break pasted into them becomes one
// blank, so no list line, report or spreadsheet row is broken by it.
class LineBreaks : public MainWindowTest {
protected:
    // Goes through the clipboard and Ctrl+V, because setText would bypass the way a pasted text
    // takes. The click gives the field the focus first.
    void paste(QWidget* field, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(LineBreaks, PastedIntoTheFieldsOfAFilmBecomeBlanks) {
    // Holds all three kinds of line break. \r\n must count as one, so "Alien\r\nDirector's Cut"
    // gets a single blank and not two.
    paste(ui->EFFilm, QStringLiteral("Alien\r\nDirector's Cut\nTeil 2\rEnde"));
    ui->EFCDAnzahl->setText(QStringLiteral("1"));
    ui->EFCDFormat->setCurrentText(QStringLiteral("DVD"));
    // An editable combo box takes typed text in its inner line edit, so that is where the paste
    // has to go.
    paste(ui->EFGenre->lineEdit(), QStringLiteral("Science\nFiction"));
    QTest::mouseClick(ui->SBFilmadd, Qt::LeftButton);
    EXPECT_EQ(Lines(ui->LBFilme), QStringList{QStringLiteral("Alien Director's Cut Teil 2 Ende  ( 1 * DVD )")});
    TFilm film;
    // Films are counted from 1. The genre is read from the collection because the list line shows
    // only title, count and format.
    haupt->DatBas().FilmGet(1, film);
    EXPECT_EQ(film.Genre.str(), "Science Fiction");
}

TEST_F(LineBreaks, AnsweredInAnInputQueryBecomeBlanks) {
    // The break at the end becomes a blank too and is not trimmed: "Tom:\r\nAlien\n" is stored as
    // "Tom: Alien " with a trailing blank.
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"), QStringLiteral("Tom:\r\nAlien\n"));
    QTest::mouseClick(ui->SBVerleihadd, Qt::LeftButton);
    EXPECT_EQ(Lines(ui->LBVerleih), QStringList{QStringLiteral("Tom: Alien ")});
}

TEST(QtPlatformInputQuery, ALineBreakPastedIntoTheQueryBecomesABlank) {
    QtPlatform platform;
    QApplication::clipboard()->setText(QStringLiteral("Tom:\r\nAlien"));
    // Registered before inputQuery, which returns only once the dialog is closed; the callback
    // pastes and then confirms with Return while it is open.
    WhenShown<QInputDialog>([](QInputDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(platform.inputQuery(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"), InputUse::CollectionFile,
                                  QString()),
              QStringLiteral("Tom: Alien"));
}

}  // namespace
