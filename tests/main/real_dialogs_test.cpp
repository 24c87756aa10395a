// The main window answered through Qt's own message boxes and file dialogs, as a
// person sees them.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/qt_platform.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"

namespace {

// Runs the main window on a QtPlatform, so questions and file choices open real Qt dialogs that
// the tests answer with simulated keys and clicks. A dialog blocks the call that opens it, so each
// test first arms a WhenShown handler and then triggers the command; the handler runs inside that
// command, and the checks after it see the finished result. Where one answer leads to another
// dialog, the next handler is armed inside the current one before the answer is given.
class RealDialogs : public MainWindowTest {
protected:
    void SetUp() override {
        start({}, &qtPlatform);
        // Must follow start, since haupt is the window the dialogs get as their parent.
        qtPlatform.setParentForDialogs(haupt);
    }

    // Answers the save question with Escape first, checks that nothing was decided yet,
    // then answers "Nein".
    void escapeThenNo(const QString& question, const std::vector<std::string>& films) {
        // Copies question and films, because the handler runs after this method has returned and
        // the callers pass temporaries.
        WhenShown<QMessageBox>([=, this](QMessageBox& box) {
            EXPECT_EQ(box.text(), question);
            // Left to itself, Qt treats a lone No button as the answer to Escape, so the checks
            // below fail if Escape counts as "Nein".
            QTest::keyClick(KeyTarget(box), Qt::Key_Escape);
            EXPECT_TRUE(box.isVisible());
            EXPECT_TRUE(haupt->isVisible());
            EXPECT_EQ(filmNames(), films);
            EXPECT_TRUE(haupt->DateiGeaendert());
            QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
        });
    }

    QtPlatform qtPlatform;
};

TEST_F(RealDialogs, EscapeOnTheQuestionAtClosingKeepsTheWindowAndTheChange) {
    addFilm(QStringLiteral("Alien"));
    escapeThenNo(QStringLiteral("Wollen Sie die Änderungen speichern ?"), {"Alien"});
    // The question opens and is answered inside this call; true means the window accepted closing
    // after "Nein".
    EXPECT_TRUE(haupt->close());  // the close button of the window's frame
    EXPECT_FALSE(haupt->isVisible());
}

TEST_F(RealDialogs, EscapeOnTheQuestionOfNewKeepsTheCollection) {
    addFilm(QStringLiteral("Alien"));
    escapeThenNo(QStringLiteral("Wollen Sie die Datei vorher speichern ?"), {"Alien"});
    QTest::keyClick(haupt, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
    EXPECT_FALSE(haupt->DateiGeaendert());
}

// A name typed wrongly into the open dialog is refused there, with a message naming
// it; the dialog stays open, and the collection stays as it was.
TEST_F(RealDialogs, TheOpenDialogRefusesANameThatDoesNotExist) {
    addFilm(QStringLiteral("Alien"));
    // Taken with the unsaved film already added, so the comparison at the end covers only what the
    // refused open does.
    const QString title = shownTitle();
    WhenShown<QMessageBox>([this](QMessageBox& question) {
        WhenShown<QFileDialog>([](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QStringLiteral("fehlt.tsl"));
            WhenShown<QMessageBox>([](QMessageBox& refusal) {
                EXPECT_TRUE(refusal.text().contains(QStringLiteral("fehlt.tsl"))) << refusal.text().toStdString();
                QTest::keyClick(KeyTarget(refusal), Qt::Key_Return);
            });
            // Returns only after the refusal has been confirmed, so the next check shows that the
            // file dialog outlived it.
            QTest::keyClick(name, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            // Cancels the choice, so "Nein" to saving has not cost the collection its film or its
            // changed state.
            QTest::keyClick(KeyTarget(dialog), Qt::Key_Escape);
        });
        QTest::mouseClick(question.button(QMessageBox::No), Qt::LeftButton);
    });
    QTest::keyClick(haupt, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_EQ(shownTitle(), title);
}

TEST_F(RealDialogs, FileDialogsShowEachFilterWithItsPattern) {
    struct Case {
        QAction* command;
        QStringList shown;
    };
    const QStringList tsl = {QStringLiteral("Tessarin - Listen *.tsl")};
    const auto showsFilters = [](const Case& c) {
        WhenShown<QFileDialog>([c](QFileDialog& dialog) {
            const auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(combo, nullptr);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            const QString separator = QStringLiteral(" ; ");
            // Joined in order, the texts also reveal a missing, extra or swapped filter; txtexport
            // must give "Textdateien (*.txt) ; alle Dateien (*.*)".
            EXPECT_EQ(shown.join(separator).toStdString(), c.shown.join(separator).toStdString())
                << c.command->objectName().toStdString();
            dialog.reject();
        });
        c.command->trigger();
    };
    // Open and Save show their dialog at once; the exports need something to export.
    showsFilters({ui->MainLoad, tsl});
    showsFilters({ui->MainSave, tsl});
    // Added only after MainLoad has run, because an unsaved film would bring up the save question
    // before the open dialog.
    addFilm(QStringLiteral("Alien"));
    const Case exports[] = {
        {ui->txtexport, {QStringLiteral("Textdateien (*.txt)"), QStringLiteral("alle Dateien (*.*)")}},
        {ui->HTMLDateihtmhtml1,
         {QStringLiteral("HTML-Dateien (*.html)"), QStringLiteral("HTM-Dateien (*.htm)"),
          QStringLiteral("alle Dateien (*.*)")}},
        {ui->ExportDifFilm, {QStringLiteral("Excel-Dateien (*.dif)")}},
        {ui->Filmliste1, {QStringLiteral("Excel-Dateien (*.xls)"), QStringLiteral("Excel-Arbeitsmappen (*.xlsx)")}},
    };
    for (const Case& c : exports) showsFilters(c);
}

}  // namespace
