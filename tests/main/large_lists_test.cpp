// A collection of 100,000 films as a hand meets it: the film list shows the store's
// entries at its top, middle and end, a click selects the row it lands on, a film added
// by the button shows at the end, and the filter's counter shows its whole figure.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "data/collection_file.h"
#include "support/main_window_fixture.h"

namespace {

constexpr int kFilms = 100000;

// Every third film is a drama, the others crime films.
TFilm NumberedFilm(int i) {
    const std::string n = std::to_string(i);
    return TFilm{"Film " + n, "2", "DVD", i % 3 == 0 ? "Drama" : "Krimi", "Kommentar " + n};
}

QString EntryOf(int i) { return QStringLiteral("Film %1  ( 2 * DVD )").arg(i); }

class LargeFilmList : public MainWindowTest {
protected:
    // Written once: every test opens the same file at start-up.
    static void SetUpTestSuite() {
        folder = std::make_unique<TempDir>();
        TDatBas store;
        for (int i = 0; i < kFilms; ++i) store.FilmAdd(NumberedFilm(i));
        WriteCollectionFile(collection(), store, CollectionLines());
    }
    static void TearDownTestSuite() { folder.reset(); }
    static std::string collection() { return folder->file("gross.tsl"); }

    void SetUp() override { start({QString::fromStdString(collection())}); }

    // The text of a row as the view draws it.
    QString drawn(int row) const { return ui->LBFilme->model()->index(row, 0).data().toString(); }

    void clickRow(int row) {
        TListBox* list = ui->LBFilme;
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
        ASSERT_TRUE(list->viewport()->rect().contains(list->visualRect(index).center()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    }

    static std::unique_ptr<TempDir> folder;
};

std::unique_ptr<TempDir> LargeFilmList::folder;

TEST_F(LargeFilmList, ShowsTheStoredEntriesFollowsClicksAndShowsAnAddedFilm) {
    ASSERT_EQ(ui->LBFilme->count(), kFilms);
    EXPECT_EQ(ui->LSF->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("100000"));
    EXPECT_EQ(ui->LBFilme->itemIndex(), 0);
    for (const int row : {0, kFilms / 2, kFilms - 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(drawn(row), EntryOf(row));
        clickRow(row);
        EXPECT_EQ(ui->LBFilme->itemIndex(), row);
        EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Film %1").arg(row));
        EXPECT_EQ(ui->EFKommentar->text(), QStringLiteral("Kommentar %1").arg(row));
        EXPECT_EQ(ui->LBFilmNum->text(), QString::number(row + 1));
    }
    QTest::keyClick(ui->LBFilme, Qt::Key_Home);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Film 0"));

    ui->EFFilm->clear();
    QTest::keyClicks(ui->EFFilm, QStringLiteral("Zuletzt"));
    QTest::mouseClick(ui->SBFilmadd, Qt::LeftButton);
    ASSERT_EQ(ui->LBFilme->count(), kFilms + 1);
    EXPECT_EQ(drawn(kFilms), QStringLiteral("Zuletzt  ( 2 * DVD )"));
    EXPECT_EQ(drawn(kFilms - 1), EntryOf(kFilms - 1));
    EXPECT_EQ(ui->LBFilme->itemIndex(), kFilms);
    EXPECT_EQ(ui->LBFilmNum->text(), QString::number(kFilms + 1));
    const QRect added = ui->LBFilme->visualRect(ui->LBFilme->model()->index(kFilms, 0));
    EXPECT_TRUE(ui->LBFilme->viewport()->rect().contains(added.center()));  // scrolled into view

    const std::string saved = dir.file("gespeichert.tsl");
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), QString::fromStdString(saved));
    ui->MainSave->trigger();
    TDatBas store;
    CollectionLines lines;
    ReadCollectionFile(saved, store, lines);
    ASSERT_EQ(store.FilmCount(), kFilms + 1);
    EXPECT_EQ(store.films().all().back().Name.str(), "Zuletzt");
    EXPECT_EQ(store.films().all()[kFilms / 2].Name.str(), "Film 50000");
}

// The counter stood at 80 pixels and cut "66666 von 100000" to its end.
TEST_F(LargeFilmList, TheFilterCounterShowsItsWholeFigure) {
    auto* field = Named<QLineEdit>(*haupt, "Filterfeld");
    auto* count = Named<QLabel>(*haupt, "FilterZaehler");
    ui->LBFilme->setFocus();
    QTest::keyClick(ui->LBFilme, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(field->isVisible());
    struct Typed {
        const char* text;
        int shown;
    };
    for (const Typed typed : {Typed{"Krimi", 66666}, Typed{"Film 99999", 1}, Typed{"Film", kFilms}}) {
        SCOPED_TRACE(typed.text);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed.text));
        EXPECT_EQ(ui->LBFilme->shownCount(), typed.shown);
        EXPECT_EQ(count->text(), QStringLiteral("%1 von 100000").arg(typed.shown));
        EXPECT_LE(count->fontMetrics().horizontalAdvance(count->text()), count->contentsRect().width());
        EXPECT_LT(field->geometry().right(), count->geometry().left());
        EXPECT_EQ(field->geometry().top(), count->geometry().top());
        EXPECT_LE(count->geometry().right(), ui->LBFilme->geometry().right());
        EXPECT_LT(count->geometry().bottom(), ui->LBFilme->geometry().top());
    }
    EXPECT_EQ(drawn(0), EntryOf(0));
    clickRow(1);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Film 1"));
}

}  // namespace
