// The days of loans as a person makes them: lent and returned by keys, saved beside the
// collection, taken back with undo.
#include <QTest>

#include "data/collection_edits.h"
#include "data/collection_file.h"
#include "data/loan_file.h"
#include "support/main_window_fixture.h"

namespace {

class LoanDays : public MainWindowTest {
protected:
    void press(QWidget* where, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        where->setFocus();
        QTest::keyClick(where, key, modifiers);
    }

    // Saved with Ctrl+S: the loans the file beside it holds for the lines saved.
    LoanBook savedLoans() {
        platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), QString::fromStdString(file));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(file, store, lines);
        return ReadLoanFile(LoanFilePath(file), lines.verleih).loans;
    }

    std::string file = dir.file("sammlung.tsl");
};

TEST_F(LoanDays, LentAndReturnedByKeysAreSavedBesideTheCollection) {
    addFilm(QStringLiteral("Alien"));
    addFilm(QStringLiteral("Brazil"));
    press(ui->LBFilme, Qt::Key_Home);
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QStringLiteral("Tom"));
    press(ui->LBFilme, Qt::Key_L, Qt::ControlModifier);
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"), QStringLiteral("Ute - Cars"));
    press(ui->LBVerleih, Qt::Key_Insert);
    ASSERT_EQ(Lines(ui->LBVerleih), (Texts({"Tom - Alien  ( 1 * DVD )", "Ute - Cars"})));
    const LoanDay today = LocalToday();

    LoanBook saved = savedLoans();
    ASSERT_EQ(saved.current().size(), 2u);
    EXPECT_EQ(saved.current()[0], (Loan{"Tom - Alien  ( 1 * DVD )", today, {}, {}}));
    EXPECT_EQ(saved.current()[1], (Loan{"Ute - Cars", today, {}, {}}));
    EXPECT_TRUE(saved.returned().empty());

    // Returned: the line goes, its loan stays in the history.
    press(ui->LBVerleih, Qt::Key_Home);
    QTest::keyClick(ui->LBVerleih, Qt::Key_Delete);
    saved = savedLoans();
    ASSERT_EQ(saved.current().size(), 1u);
    ASSERT_EQ(saved.returned().size(), 1u);
    EXPECT_EQ(saved.returned()[0], (Loan{"Tom - Alien  ( 1 * DVD )", today, {}, today}));

    // Taken back: the line is lent again, since the day it was lent.
    press(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(ui->LBVerleih->count(), 2);
    saved = savedLoans();
    EXPECT_EQ(saved.current()[0], (Loan{"Tom - Alien  ( 1 * DVD )", today, {}, {}}));
    EXPECT_TRUE(saved.returned().empty());
}

}  // namespace
