// The statistics window as a person uses it: opened from "Ansicht" by its keys, read
// through its tables, copied, saved as a picture, and followed from a bar to the entries.
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "data/collection_file.h"
#include "support/figures_fixture.h"
#include "support/main_window_fixture.h"
#include "support/typing.h"

namespace {

const QString kImageDialog = QStringLiteral("Tessarin - Diagramm als Bild speichern");
const QString kPng = QStringLiteral("PNG-Bild (*.png)");
const QString kSvg = QStringLiteral("SVG-Grafik (*.svg)");

using Rows = std::vector<QStringList>;

class Statistik : public MainWindowTest {
protected:
    // Set by openByKeys and found below haupt, not owned here. It stays usable after close(), as
    // one test reads a table of the closed window.
    QWidget* window = nullptr;

    void SetUp() override {
        // The figures go through a real file, so the window counts what was loaded and not a store
        // handed to it. Tests that save pictures rely on this file being the open collection.
        const CollectionContent c = FiguresFixture();
        WriteCollectionFile(dir.file("figuren.tsl"), c.store, c.lines);
        start({QString::fromStdString(dir.file("figuren.tsl"))});
        openByKeys();
    }

    // "Ansicht" (Alt+A), then "Statistik…" by its access letter S.
    void openByKeys() {
        QTest::keyClick(haupt, Qt::Key_A, Qt::AltModifier);
        // The opened menu is a popup with its own key handling, so the second key is sent to it
        // and not to the main window.
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no menu open";
        QTest::keyClick(menu, Qt::Key_S);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
        window = haupt->findChild<QWidget*>(QStringLiteral("FStatistik"));
        // An ASSERT leaves only this function, but gtest skips the test body after a fatal failure
        // in SetUp. The tests can therefore use window without checking it again.
        ASSERT_NE(window, nullptr) << "no statistics window";
        ASSERT_TRUE(window->isVisible());
    }

    // Builds the object name from a fixed prefix, so "FilmGenres" finds "TabelleFilmGenres". The
    // result is null when the window has no such table.
    QTableWidget* table(const char* name) const {
        return window->findChild<QTableWidget*>(QStringLiteral("Tabelle") + QLatin1String(name));
    }
    // Takes the same short names as table(), so one string reaches both the table and the chart of
    // a figure.
    QChartView* chart(const char* name) const {
        return window->findChild<QChartView*>(QStringLiteral("Diagramm") + QLatin1String(name));
    }
    static Rows RowsOf(const QTableWidget& shown) {
        Rows rows;
        for (int row = 0; row < shown.rowCount(); ++row) {
            QStringList cells;
            // Needs an item in each cell, since item() returns null for a cell that was never
            // filled. The header is not part of the rows.
            for (int column = 0; column < shown.columnCount(); ++column) cells << shown.item(row, column)->text();
            rows.push_back(cells);
        }
        return rows;
    }
    QLineEdit* filterField() const { return haupt->findChild<QLineEdit*>(QStringLiteral("Filterfeld")); }

    // A click on "Als Bild speichern…", with the tab of the chart shown; then the error
    // report containing failure, when given.
    void saveImage(int tab, const std::string& answer, const QString& filter, const std::string& failure = {}) {
        window->findChild<QTabWidget*>(QStringLiteral("Diagramme"))->setCurrentIndex(tab);
        // Both expectations are registered before the click, because the dialog and a possible
        // error report come up while the click is being handled.
        platform.expectFileDialog(kImageDialog, QString::fromStdString(answer), filter);
        if (!failure.empty()) platform.expectErrorReportContaining(QString::fromStdString(failure));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("AlsBildSpeichern")), Qt::LeftButton);
    }
};

TEST_F(Statistik, OpensBesideTheMainWindowWithoutBlockingIt) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessarin - Statistik"));
    EXPECT_FALSE(window->isModal());
    // Checked besides isModal(), which speaks for this window alone: no other modal window may be
    // holding the main window back.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(haupt->isEnabled());
}

TEST_F(Statistik, TablesShowTheFixturesFigures) {
    const auto row = [](const char* name, const char* count, const char* share) {
        return QStringList{QString::fromUtf8(name), QString::fromUtf8(count), QString::fromUtf8(share)};
    };
    struct Case {
        const char* table;
        Rows rows;
    };
    // The shares are rounded one by one to one decimal with a comma: 3 of 7 films is 42,857 and
    // shows as 42,9 %, so the film genres add up to 100,1. "CDsJeEintrag" and "Verliehen" count
    // the 7 films and 3 games together, hence 10. The CD rows go by number with "ungültig" last,
    // not by size.
    const Case cases[] = {
        {"FilmGenres",
         {row("Horror", "3", "42,9 %"), row("Drama", "2", "28,6 %"), row("ohne Angabe", "1", "14,3 %"),
          row("Action", "1", "14,3 %")}},
        {"SpielGenres", {row("3D-Shooter", "2", "66,7 %"), row("ohne Angabe", "1", "33,3 %")}},
        {"FilmFormate", {row("DVD", "4", "57,1 %"), row("VCD", "2", "28,6 %"), row("ohne Angabe", "1", "14,3 %")}},
        {"CDsJeEintrag",
         {row("1", "3", "30,0 %"), row("2", "2", "20,0 %"), row("3", "2", "20,0 %"), row("ungültig", "3", "30,0 %")}},
        {"Verliehen", {row("verliehen", "3", "30,0 %"), row("nicht verliehen", "7", "70,0 %")}},
    };
    for (const Case& c : cases) {
        // RowsOf takes a reference, so a missing table has to end the test before it is
        // dereferenced.
        ASSERT_NE(table(c.table), nullptr) << c.table;
        EXPECT_EQ(RowsOf(*table(c.table)), c.rows) << c.table;
    }
}

// Counts are whole: the count axis steps by whole numbers up to a whole top, so no
// tick is labelled with a rounded fraction (3 as the largest count gave 0, 0, 1, 1 …).
TEST_F(Statistik, CountAxesStepByWholeNumbers) {
    for (const char* name : {"FilmGenres", "SpielGenres", "FilmFormate", "CDsJeEintrag"}) {
        ASSERT_NE(chart(name), nullptr) << name;
        const auto axes = chart(name)->chart()->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1) << name;
        const auto* counts = qobject_cast<const QValueAxis*>(axes.front());
        ASSERT_NE(counts, nullptr) << name;
        // Qt uses the tick interval only with dynamic ticks; with fixed ticks it spreads a tick
        // count over the range, and the interval checked below would have no effect.
        EXPECT_EQ(counts->tickType(), QValueAxis::TicksDynamic) << name;
        EXPECT_GE(counts->tickInterval(), 1.0) << name;
        // A value equal to its own rounding is whole: 1.0 passes, 1.5 would be compared with 2.0
        // and fail.
        EXPECT_EQ(counts->tickInterval(), std::round(counts->tickInterval())) << name;
        EXPECT_EQ(counts->max(), std::round(counts->max())) << name;
        EXPECT_GE(counts->max(), 2.0) << name;  // the fixture's largest counts are 2 to 4
    }
}

TEST_F(Statistik, CtrlCCopiesTheTableTabSeparated) {
    QTableWidget* genres = table("SpielGenres");
    // With no row selected the whole table is copied. The header comes first, cells are parted by
    // tabs and the last line ends with a newline too.
    QTest::keyClick(genres, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform.lastClipboardText(),
              QStringLiteral("Name\tAnzahl\tAnteil\n3D-Shooter\t2\t66,7 %\nohne Angabe\t1\t33,3 %\n"));
    // A selected row alone, chosen with the mouse.
    QTest::mouseClick(genres->viewport(), Qt::LeftButton, {},
                      genres->visualRect(genres->model()->index(1, 0)).center());
    // The header is copied with a single row as well, so the pasted columns keep their names.
    QTest::keyClick(genres, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform.lastClipboardText(), QStringLiteral("Name\tAnzahl\tAnteil\nohne Angabe\t1\t33,3 %\n"));
}

TEST_F(Statistik, FollowsTheCollectionWhileOpen) {
    // "horror " differs from "Horror" in case and by a trailing space but counts as the same
    // genre, so row 0 goes from 3 to 4. Its single CD also raises the row "1" from 3 to 4.
    addFilm(QStringLiteral("Jaws"), QStringLiteral("1"), QStringLiteral("DVD"), QStringLiteral("horror "));
    EXPECT_EQ(table("FilmGenres")->item(0, 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(table("CDsJeEintrag")->item(0, 1)->text(), QStringLiteral("4"));
    // Lending it through the lend button's note query.
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QStringLiteral("Eva"));
    ui->SBFilmVerleih->click();
    EXPECT_EQ(RowsOf(*table("Verliehen"))[0][1], QStringLiteral("4"));
    // A shortcut reaches the active window only, and the statistics window may hold that place.
    // Without waiting for the activation, Ctrl+Z could be sent too early.
    haupt->activateWindow();  // back in the main window
    ASSERT_TRUE(QTest::qWaitForWindowActive(haupt, 2000));
    QTest::keyClick(haupt, Qt::Key_Z, Qt::ControlModifier);  // undo the lending
    EXPECT_EQ(RowsOf(*table("Verliehen"))[0][1], QStringLiteral("3"));
    // Closed, it misses changes; opened again, it counts them.
    window->close();
    addSpiel(QStringLiteral("Pong"), QStringLiteral("1"), QStringLiteral("3D-SHOOTER"));
    // The closed window still shows the 2 it had before "Pong" was added; opening it again brings
    // 3, with "3D-SHOOTER" counted under "3D-Shooter".
    EXPECT_EQ(table("SpielGenres")->item(0, 1)->text(), QStringLiteral("2"));
    openByKeys();
    EXPECT_EQ(table("SpielGenres")->item(0, 1)->text(), QStringLiteral("3"));
}

TEST_F(Statistik, SavesTheShownChartAsTheChosenFilterSays) {
    const std::string png = dir.file("genres.png");
    saveImage(0, png, kPng);
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    // The picture is measured in device pixels: a chart of 400 x 300 on a screen with ratio 2
    // gives 800 x 600.
    EXPECT_EQ(image.size(), chart("FilmGenres")->size() * chart("FilmGenres")->devicePixelRatio());

    // The filter decides, whatever the name says; a name without extension gets the filter's.
    for (const char* name : {"formate.png", "formate"}) {
        // Tab 2 holds the format chart. "formate.png" keeps its name although it contains SVG,
        // while "formate" becomes "formate.svg".
        saveImage(2, dir.file(name), kSvg);
        const std::string written = dir.file(std::string(name) == "formate" ? "formate.svg" : name);
        QSvgRenderer svg(QString::fromStdString(written));
        EXPECT_TRUE(svg.isValid()) << name;
        // Unlike the PNG, the SVG takes the chart's logical size, without the device pixel ratio.
        EXPECT_EQ(svg.viewBox().size(), chart("FilmFormate")->size()) << name;
        // Finding the title among the bytes shows that it was written as text and not as drawn
        // outlines.
        EXPECT_NE(ReadBytes(written).find("Filme nach CD-Format"), std::string::npos) << name;
    }
}

TEST_F(Statistik, SaysWhyAPictureCouldNotBeWritten) {
    // The folder "fehlt" is never created, so the file cannot be created and the report has to
    // give the reason.
    const std::string target = dir.file("fehlt/genres.png");
    saveImage(0, target, kPng,
              "Die Datei \"" + target + "\" kann nicht erstellt werden: Datei oder Ordner nicht gefunden");
    // The open collection is no picture's target.
    saveImage(0, dir.file("figuren.tsl"), kPng, dir.file("figuren.tsl"));
    const CollectionContent c = FiguresFixture();
    CollectionContent read;
    // Read from the disk again: a picture written over the collection would lose the films even
    // though the window still shows them.
    ReadCollectionFile(dir.file("figuren.tsl"), read.store, read.lines);
    EXPECT_EQ(read.store.FilmCount(), c.store.FilmCount());
}

TEST_F(Statistik, AClickOnABarShowsThatGenresEntries) {
    QChartView* view = chart("FilmGenres");
    auto* bars = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    // The middle of the first bar, "Horror" (3 films), where the window shows it.
    const QPointF inChart = view->chart()->mapToPosition(QPointF(0, 1.5), bars);
    // Goes from the bar's value to chart, scene and view coordinates in turn, since the mouse
    // click needs a point in the viewport. The bar is 3 high, so 1.5 lies halfway up.
    const QPoint at = view->mapFromScene(view->chart()->mapToScene(inChart));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(filterField()->text(), QStringLiteral("Genre: Horror"));
    EXPECT_EQ(ui->LBFilme->shownCount(), 3);
}

TEST_F(Statistik, ReturnOnARowShowsThatFormatsEntries) {
    window->findChild<QTabWidget*>(QStringLiteral("Diagramme"))->setCurrentIndex(2);
    QTableWidget* formats = table("FilmFormate");
    QTest::mouseClick(formats->viewport(), Qt::LeftButton, {},
                      formats->visualRect(formats->model()->index(2, 0)).center());
    QTest::keyClick(formats, Qt::Key_Return);
    EXPECT_EQ(filterField()->text(), QStringLiteral("Format: ohne Angabe"));
    // Row 2 of the format table is "ohne Angabe" with a count of 1, and the filtered list has to
    // show just as many films. Its line has nothing after "2 *" because the format is missing.
    ASSERT_EQ(ui->LBFilme->shownCount(), 1);
    EXPECT_EQ(ui->LBFilme->model()->index(0, 0).data().toString(), QStringLiteral("Fargo  (  2 *  )"));
    // The games' genres lead to the game list; a typed field filter works alike.
    QTableWidget* games = table("SpielGenres");
    // Row 0 is "3D-Shooter" with 2 games, so the same key now has to filter the game list.
    games->setCurrentCell(0, 0);
    QTest::keyClick(games, Qt::Key_Return);
    EXPECT_EQ(filterField()->text(), QStringLiteral("Genre: 3D-Shooter"));
    EXPECT_EQ(ui->LBSpiele->shownCount(), 2);
    filterField()->setFocus();
    TypeKeys(filterField(), QStringLiteral("genre: ohne angabe"));
    // The lower-case text still matches the one game without a genre, the row "ohne Angabe" of the
    // table.
    EXPECT_EQ(ui->LBSpiele->shownCount(), 1);
}

}  // namespace
