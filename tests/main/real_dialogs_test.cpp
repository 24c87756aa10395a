// The main window answered through Qt's own message boxes and file dialogs, as a
// person sees them.
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/qt_platform.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"

namespace {

class RealDialogs : public MainWindowTest {
protected:
    void SetUp() override {
        start({}, &qtPlatform);
        qtPlatform.setParentForDialogs(haupt);
    }

    // Answers the save question with Escape first, checks that nothing was decided yet,
    // then answers "Nein".
    void escapeThenNo(const QString& question, const std::vector<std::string>& films) {
        WhenShown<QMessageBox>([=, this](QMessageBox& box) {
            EXPECT_EQ(box.text(), question);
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
            EXPECT_EQ(shown.join(separator).toStdString(), c.shown.join(separator).toStdString())
                << c.command->objectName().toStdString();
            dialog.reject();
        });
        c.command->trigger();
    };
    // Open and Save show their dialog at once; the exports need something to export.
    showsFilters({ui->MainLoad, tsl});
    showsFilters({ui->MainSave, tsl});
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
