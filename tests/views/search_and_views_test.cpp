/*
 * Drives the search window, the table overview and the detail view through clicks, keys and menu
 * commands, and checks what they show and what they leave in the main window. A typical test fills
 * the collection, queues on platform the dialog or message it expects, and then triggers the
 * command that opens the window. The queued handler works inside the open dialog, and it queues a
 * further expectation just before the step that leads to the next dialog. The order matters,
 * because an expectation has to be in place before the action that meets it. Row numbers come in
 * two kinds: grid rows count the header as row 0, while model rows start at the first record.
 */
#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "data/search_match.h"
#include "support/main_window_fixture.h"
#include "views/detailansicht.h"
#include "views/string_grid.h"
#include "views/suche.h"
#include "views/uebersicht.h"

namespace {

// Matching is a substring test on CP1252 bytes in which the letters A to Z equal a to z and other
// bytes must be identical. So "star" is found in "Lone Star", but "ä" is not found in "Ärger", and
// "ss" is not found in "Maß".
TEST(MatchesSearchText, FoldsOnlyAToZ) {
    // The fields are compared as CP1252, where an umlaut is a single byte, so the test converts
    // its UTF-8 literals first.
    const std::string ae = Utf8ToCp1252("ä"), AE = Utf8ToCp1252("Ä");
    struct Case {
        std::string field;
        std::string text;
        bool match;
    };
    const Case cases[] = {
        {"Star Trek", "star", true},
        {"Lone Star", "STAR", true},
        {"DivX 5.x", "divx", true},
        {AE + "rger", ae, false},
        {ae + "rger", ae, true},
        {"Ma" + Utf8ToCp1252("ß"), "ss", false},
        {"a b", " ", true},
        {"ab", " ", false},
        {"abc", "abcd", false},
        {"abc", "abc", true},
        {"", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesSearchText(c.field, c.text), c.match) << c.field << " / " << c.text;
}

// Fixture for the search window. searchFor() runs one whole opening with one search, found() and
// refused() supply the message that search must produce, and grid() and column() read the result
// afterwards, while the window is already closed.
class SearchWindow : public MainWindowTest {
protected:
    TFSuche& suche() { return *app->windows().FSuche; }
    // Looks the grid up by object name on every call, so the cells read are those of the latest
    // search.
    const GridModel& grid() { return Named<TStringGrid>(suche(), "SGTab")->grid(); }

    // Opens the search window, sets it up and presses "go" once; what the search is
    // to show is told by expectations, queued once the window is open.
    void searchFor(QRadioButton* kind, QRadioButton* field, const QString& text,
                   const std::function<void()>& expectations) {
        // The handler is queued before Suche1 is triggered and runs while that command has the
        // window open. It captures the arguments by reference, so it must have finished before
        // searchFor returns.
        platform.expectModal(QStringLiteral("FSuche"), [&](QDialog&) {
            QTest::mouseClick(kind, Qt::LeftButton);
            QTest::mouseClick(field, Qt::LeftButton);
            Named<QLineEdit>(suche(), "ESuchtext")->setText(text);
            // The message has to be expected before the click below, because the click starts the
            // search and the message appears during it.
            expectations();
            Named<QToolButton>(suche(), "SBSuchestarten")->click();
        });
        ui->Suche1->trigger();
    }

    // Returns a closure instead of queuing at once, so that searchFor can queue the message at the
    // right moment. The text is copied into the closure, which therefore does not depend on the
    // caller's argument.
    std::function<void()> found(const QString& text) {
        return [this, text] { platform.expectPlainMessage(text); };
    }

    // Like found(), but for a message with its own caption, an OK button and no icon, the form in
    // which the search window reports that it has no result to show.
    std::function<void()> refused(const QString& text, const QString& caption) {
        return [this, text, caption] { platform.expectMessage(text, caption, MsgButtons::Ok, MsgIcon::None); };
    }

    // Starts at row 1 to leave out the header. A grid without results still has two rows, so the
    // vector then holds one entry and is not empty.
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int r = 1; r < grid().gridRows(); ++r) out.push_back(grid().cell(c, r));
        return out;
    }
};

// Enter in the search text searches; a double click on a result, or Enter on it,
// closes the window and shows that record selected in the main window's fields.
TEST_F(SearchWindow, EnterSearchesAndAResultTakesYouToItsRecord) {
    enum class Choose { DoubleClick, Enter };
    struct Case {
        const char* kindButton;
        const char* text;
        // Counted in grid rows, so the first result is 1.
        int resultRow;
        Choose how;
        const char* list;
        const char* titleField;
        // Zero-based index in the main window's list, not the number shown in the result grid.
        int selected;
        QString title;
    };
    // With the films below, "star" finds Star Trek (index 1) and Lone Star (index 3), so result
    // row 2 must lead to list index 3. "DOOM" finds Doom II, index 1 after Quake, whatever the
    // case of the letters.
    const Case cases[] = {
        {"RBWoFilm", "star", 2, Choose::DoubleClick, "LBFilme", "EFFilm", 3, QStringLiteral("Lone Star")},
        {"RBWoFilm", "star", 1, Choose::Enter, "LBFilme", "EFFilm", 1, QStringLiteral("Star Trek")},
        {"RBWoSpiel", "DOOM", 1, Choose::Enter, "LBSpiele", "ESSpiel", 1, QStringLiteral("Doom II")},
    };
    for (const char* n : {"Alien", "Star Trek", "Heat", "Lone Star"}) addFilm(QString::fromLatin1(n));
    for (const char* n : {"Quake", "Doom II"}) addSpiel(QString::fromLatin1(n));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Both lists go back to entry 0, which no case expects, so a selection left by the case
        // before cannot pass for the result of this one.
        ui->LBFilme->setItemIndex(0);
        ui->LBSpiele->setItemIndex(0);
        // Starts as true so that the test fails if the handler returns early, for instance at its
        // ASSERT, and never records the state.
        bool stillOpen = true;
        platform.expectModal(QStringLiteral("FSuche"), [&](QDialog& window) {
            QTest::mouseClick(Named<QRadioButton>(window, c.kindButton), Qt::LeftButton);
            QTest::mouseClick(Named<QRadioButton>(window, "RBName"), Qt::LeftButton);
            auto* text = window.findChild<QLineEdit*>(QStringLiteral("ESuchtext"));
            text->clear();
            QTest::keyClicks(text, QString::fromLatin1(c.text));
            // The third letter of the list's name tells the kind: "LBFilme" has an F there and
            // expects 2 films, "LBSpiele" has an S and expects 1 game.
            platform.expectPlainMessage(QStringLiteral("Es wurde(n) ") +
                                        QString::fromLatin1(c.list[2] == 'F' ? "2 Film" : "1 Spiel") +
                                        QStringLiteral("(e) gefunden."));
            QTest::keyClick(text, Qt::Key_Return);
            auto* results = window.findChild<TStringGrid*>(QStringLiteral("SGTab"));
            // The header counts as a row, so reaching result row 2 takes at least 3 grid rows. On
            // failure ASSERT leaves this handler only; the test body goes on after trigger().
            ASSERT_GT(results->grid().gridRows(), c.resultRow);
            // The model has no header row, so grid row 2 is model row 1. Column 1 holds the name.
            const QModelIndex cell = results->model()->index(c.resultRow - 1, 1);
            const QPoint at = results->visualRect(cell).center();
            if (c.how == Choose::DoubleClick) {
                // Qt's item views report a double click for the cell that was pressed before,
                // hence the plain click at the same spot first. Both go to the viewport, whose
                // coordinates visualRect() uses.
                QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, at);
            } else {
                results->setCurrentIndex(cell);
                QTest::keyClick(results, Qt::Key_Return);
            }
            // Read while the handler is still running, to show that choosing the result is what
            // closed the window.
            stillOpen = window.isVisible();
        });
        ui->Suche1->trigger();
        EXPECT_FALSE(stillOpen);
        auto* list = haupt->findChild<TListBox*>(QString::fromLatin1(c.list));
        EXPECT_EQ(list->itemIndex(), c.selected);
        EXPECT_EQ(haupt->findChild<QLineEdit*>(QString::fromLatin1(c.titleField))->text(), c.title);
        EXPECT_TRUE(list->hasFocus());
        // A screen reader asks the list for its focused entry: the one taken.
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(list)->focusChild();
        ASSERT_NE(entry, nullptr);
        // The list keeps its lines in CP1252, while the accessible name is Unicode, so the line is
        // converted before the two are compared.
        EXPECT_EQ(entry->text(QAccessible::Name), QString::fromStdString(Cp1252ToUtf8(list->line(c.selected))));
    }
}

// A result that the list's filter hides closes the filter and is selected.
TEST_F(SearchWindow, AResultHiddenByTheFilterIsShown) {
    for (const char* n : {"Alien", "Star Trek", "Heat"}) addFilm(QString::fromLatin1(n));
    ui->LBFilme->setFocus();
    QTest::keyClick(ui->LBFilme, Qt::Key_F, Qt::ControlModifier);
    auto* filter = Named<QLineEdit>(*haupt, "Filterfeld");
    QTest::keyClicks(filter, QStringLiteral("Heat"));
    // Makes sure that Star Trek is really hidden before the search; otherwise the test would prove
    // nothing about the filter.
    ASSERT_EQ(ui->LBFilme->shownCount(), 1);
    // No radio button is clicked here, so the search runs with the choices the window starts with,
    // which look for films.
    platform.expectModal(QStringLiteral("FSuche"), [&](QDialog& window) {
        auto* text = Named<QLineEdit>(window, "ESuchtext");
        text->clear();
        QTest::keyClicks(text, QStringLiteral("trek"));
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 1 Film(e) gefunden."));
        QTest::keyClick(text, Qt::Key_Return);
        auto* results = Named<TStringGrid>(window, "SGTab");
        results->setCurrentIndex(results->model()->index(0, 1));
        QTest::keyClick(results, Qt::Key_Return);
    });
    ui->Suche1->trigger();
    EXPECT_FALSE(filter->isVisible());
    // All three films are listed again, and index 1 is Star Trek's place in the full list, not in
    // the filtered one.
    EXPECT_EQ(ui->LBFilme->shownCount(), 3);
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Star Trek"));
}

// The first column gives the record's number in the collection, counted from 1: Star Trek was
// added second, Lone Star fifth and "star" ninth. The hits stay in that order and are not ranked,
// although "star" is the exact match. Cars does not contain the text and is left out.
TEST_F(SearchWindow, FindsByNameInStoreOrderWithTheirNumbers) {
    for (const char* n : {"Alien", "Star Trek", "Brazil", "Heat", "Lone Star", "Ran", "Up", "Cars", "star"}) {
        addFilm(QString::fromLatin1(n));
    }
    searchFor(Named<QRadioButton>(suche(), "RBWoFilm"), Named<QRadioButton>(suche(), "RBName"), QStringLiteral("star"),
              found(QStringLiteral("Es wurde(n) 3 Film(e) gefunden.")));
    EXPECT_EQ(column(0), (std::vector<std::string>{"2", "5", "9"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"Star Trek", "Lone Star", "star"}));
    EXPECT_EQ(grid().gridColumns(), 6);
    EXPECT_EQ(grid().cell(3, 0), "CD-Format");
    EXPECT_EQ(Named<TStringGrid>(suche(), "SGTab")->columnWidth(1), 285);
    EXPECT_EQ(Named<QGroupBox>(suche(), "GroupBox4")->title(), QStringLiteral(" Ergebnis (3 Film(e)) :"));

    // A second search shows only its own rows.
    searchFor(Named<QRadioButton>(suche(), "RBWoFilm"), Named<QRadioButton>(suche(), "RBName"),
              QStringLiteral("brazil"), found(QStringLiteral("Es wurde(n) 1 Film(e) gefunden.")));
    // The search before left three rows; rows not cleared would show up here as extra entries.
    EXPECT_EQ(column(0), std::vector<std::string>{"3"});
}

// The two kinds have different columns. Films have six, with the CD format in column 3; games have
// no format and so five, with the genre in column 3 and the comment in column 4. The search for
// games has to replace the headers, column count and widths left by the search for films.
TEST_F(SearchWindow, SearchesGamesByGenreAndFilmsByFormat) {
    addFilm(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("DivX 5.x"));
    addFilm(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("DVD"));
    addSpiel(QStringLiteral("Doom"), QStringLiteral("2"), QStringLiteral("3D-Shooter"), QStringLiteral("alt"));
    searchFor(Named<QRadioButton>(suche(), "RBWoFilm"), Named<QRadioButton>(suche(), "RBFormat"),
              QStringLiteral("divx"), found(QStringLiteral("Es wurde(n) 1 Film(e) gefunden.")));
    EXPECT_EQ(column(1), std::vector<std::string>{"A"});

    searchFor(Named<QRadioButton>(suche(), "RBWoSpiel"), Named<QRadioButton>(suche(), "RBGenre"),
              QStringLiteral("shoot"), found(QStringLiteral("Es wurde(n) 1 Spiel(e) gefunden.")));
    EXPECT_EQ(grid().gridColumns(), 5);
    EXPECT_EQ(grid().cell(1, 0), "Spiel");
    EXPECT_EQ(column(3), std::vector<std::string>{"3D-Shooter"});
    EXPECT_EQ(column(4), std::vector<std::string>{"alt"});
    EXPECT_EQ(Named<TStringGrid>(suche(), "SGTab")->columnWidth(1), 328);
    EXPECT_EQ(Named<QGroupBox>(suche(), "GroupBox4")->title(), QStringLiteral(" Ergebnis (1 Spiel(e)) :"));
}

// Each refusal is provoked while a later check would fail as well, which fixes the order of the
// checks. The collection starts empty, so the first search has neither a text nor films, and the
// missing text must be reported first.
TEST_F(SearchWindow, RefusalsComeInTheirOrder) {
    searchFor(Named<QRadioButton>(suche(), "RBWoFilm"), Named<QRadioButton>(suche(), "RBName"), QString(),
              refused(QStringLiteral("Bitte geben Sie einen Suchtext ein!"), QStringLiteral("Fehler")));
    searchFor(Named<QRadioButton>(suche(), "RBWoFilm"), Named<QRadioButton>(suche(), "RBName"), QStringLiteral("x"),
              refused(QStringLiteral("Die Suche ist aus folgendem Grund fehlgeschlagen :\rEs sind keine Filme in Ihrer "
                                     "CD-Sammlung vorhanden."),
                      QStringLiteral("Fehler:")));
    // There are no games yet either, so this message shows that the unsuitable field is refused
    // before the empty collection is noticed.
    searchFor(Named<QRadioButton>(suche(), "RBWoSpiel"), Named<QRadioButton>(suche(), "RBFormat"), QStringLiteral("x"),
              refused(QStringLiteral("Die Suche nach einem CD-Format ist bei Spielen nicht möglich"),
                      QStringLiteral("Fehler:")));
    // The searches so far were refused before they ran, so the grid is still blank: two rows and
    // no titles.
    EXPECT_EQ(grid().gridRows(), 2);
    EXPECT_EQ(grid().cell(0, 0), "");  // the header row is empty too
    searchFor(Named<QRadioButton>(suche(), "RBWoSpiel"), Named<QRadioButton>(suche(), "RBKomment"), QStringLiteral("x"),
              refused(QStringLiteral("Die Suche ist aus folgendem Grund fehlgeschlagen :\rEs sind keine Spiele in "
                                     "Ihrer CD-Sammlung vorhanden."),
                      QStringLiteral("Fehler:")));

    // With one game in the collection the search really runs and finds nothing. The grid then has
    // its column titles, unlike after the refusals above, and the group title carries no count.
    addSpiel(QStringLiteral("Doom"));
    searchFor(Named<QRadioButton>(suche(), "RBWoSpiel"), Named<QRadioButton>(suche(), "RBName"),
              QStringLiteral("Quake"),
              refused(QStringLiteral("Es wurden leider keine Übereinstimmungen gefunden"),
                      QStringLiteral("Suche fehlgeschlagen:")));
    EXPECT_EQ(grid().gridRows(), 2);
    EXPECT_EQ(grid().cell(1, 0), "Spiel");
    EXPECT_EQ(Named<QGroupBox>(suche(), "GroupBox4")->title(), QStringLiteral(" Ergebnis : "));
}

// The same window object serves every opening, so kind and text outlive its closing. The second
// opening comes from the games' popup menu and searches again without setting anything.
TEST_F(SearchWindow, KeepsItsChoicesAndReturnsToTheMainWindowsCorner) {
    addSpiel(QStringLiteral("Doom"));
    searchFor(Named<QRadioButton>(suche(), "RBWoSpiel"), Named<QRadioButton>(suche(), "RBName"), QStringLiteral("doom"),
              found(QStringLiteral("Es wurde(n) 1 Spiel(e) gefunden.")));
    platform.expectModal(QStringLiteral("FSuche"), [&](QDialog& window) {
        EXPECT_TRUE(Named<QRadioButton>(suche(), "RBWoSpiel")->isChecked());
        EXPECT_EQ(Named<QLineEdit>(suche(), "ESuchtext")->text(), QStringLiteral("doom"));
        EXPECT_EQ(grid().gridRows(), 2);  // an empty grid at every opening
        // Moves the window off the main window's corner, so that the position check after the
        // search can only hold if the window was moved back.
        window.move(haupt->pos() + QPoint(50, 60));
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 1 Spiel(e) gefunden."));
        Named<QToolButton>(suche(), "SBSuchestarten")->click();
        EXPECT_EQ(window.pos(), haupt->pos());
    });
    haupt->findChild<QAction*>(QStringLiteral("SpielePopupMSuchen"))->trigger();
}

// Fixture for the table overview and the detail view it opens. Both are reached through
// app->windows(), so a test can also work on the detail view without opening it from the overview.
class TableOverview : public MainWindowTest {
protected:
    TFUebersicht& overview() { return *app->windows().FUebersicht; }
    TFDetailansicht& detail() { return *app->windows().FDetailansicht; }
    const GridModel& grid() { return overview().grid().grid(); }

    // Takes a grid row, with 1 for the first record, and converts it to the model row that
    // selectRow() expects. It calls the double-click handler directly, so no mouse event is
    // involved.
    void doubleClickRow(int row) {
        overview().grid().selectRow(row - 1);
        overview().SGTabDblClick();
    }
};

TEST_F(TableOverview, ShowsAllFilmsThenAllGames) {
    for (const char* n : {"A", "B", "C"})
        addFilm(QString::fromLatin1(n), QStringLiteral("2"), QStringLiteral("DVD"), QStringLiteral("Drama"),
                QStringLiteral("k"));
    addSpiel(QStringLiteral("Doom"), QStringLiteral("1"), QStringLiteral("Action"), QStringLiteral("alt"));
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessarin - Tabellansicht: Filme"));
        // Three films and the header row.
        EXPECT_EQ(grid().gridRows(), 4);
        EXPECT_EQ(grid().gridColumns(), 6);
        EXPECT_EQ(grid().cell(5, 0), "Kommentar");
        EXPECT_EQ(grid().cell(0, 3), "3");
        EXPECT_EQ(overview().grid().selectionTop(), 0);  // no record row highlighted
        EXPECT_EQ(overview().grid().columnWidth(5), 240);
        EXPECT_EQ(window.pos(), haupt->pos());

        // Queued inside the overview's handler because the detail view opens on top of the
        // overview, during doubleClickRow() below.
        platform.expectModal(QStringLiteral("FDetailansicht"), [&](QDialog& d) {
            EXPECT_EQ(Named<QGroupBox>(detail(), "GB")->title(), QStringLiteral(" Film # 2 : "));
            EXPECT_EQ(Named<QLineEdit>(detail(), "EName")->text(), QStringLiteral("B"));
            EXPECT_EQ(Named<QLineEdit>(detail(), "ECDFormat")->text(), QStringLiteral("DVD"));
            EXPECT_EQ(Named<QLineEdit>(detail(), "EKommentar")->text(), QStringLiteral("k"));
            EXPECT_TRUE(Named<QLineEdit>(detail(), "ECDFormat")->isEnabled());
            // The detail view is placed relative to the overview, not to the main window.
            EXPECT_EQ(d.pos(), window.pos() + QPoint(19, 36));
            QTest::keyClick(&d, Qt::Key_Escape);
            // Escape must close the detail view alone and leave the overview beneath it open.
            EXPECT_FALSE(d.isVisible());
            EXPECT_TRUE(window.isVisible());
        });
        doubleClickRow(2);
    });
    ui->Filme1->trigger();

    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessarin - Tabellansicht: Spiele"));
        EXPECT_EQ(grid().gridRows(), 2);
        EXPECT_EQ(grid().gridColumns(), 5);
        EXPECT_EQ(overview().grid().columnWidth(4), 250);
        platform.expectModal(QStringLiteral("FDetailansicht"), [&](QDialog&) {
            EXPECT_EQ(Named<QGroupBox>(detail(), "GB")->title(), QStringLiteral(" Spiel # 1 : "));
            // A game has no CD format: the field holds a single space and is disabled together
            // with its label.
            EXPECT_EQ(Named<QLineEdit>(detail(), "ECDFormat")->text(), QStringLiteral(" "));
            EXPECT_FALSE(Named<QLineEdit>(detail(), "ECDFormat")->isEnabled());
            EXPECT_FALSE(Named<QLabel>(detail(), "Label3")->isEnabled());
            EXPECT_EQ(Named<QLineEdit>(detail(), "EGenre")->text(), QStringLiteral("Action"));
        });
        doubleClickRow(1);
    });
    ui->Spiele1->trigger();
}

// A click on a column title sorts the rows by it in German order (numbers by value),
// a second click the other way; a double click then shows the row clicked, and the
// collection keeps its own order.
TEST_F(TableOverview, ColumnTitlesSortTheRows) {
    // The names are Latin-1 bytes. Two literals are split after the escape because the next
    // letter, e or c, is a hex digit and would otherwise be read as part of it. The count "x"
    // stands for an entry that is no number.
    const char* films[][2] = {{"Zorro", "1"},
                              {"\xc4pfel", "10"},
                              {"apfelsaft", "2"},
                              {"Stra\xdf"
                               "e",
                               "3"},
                              {"Strasse", "x"},
                              {"\xe9"
                               "clair",
                               "2"}};
    for (const auto& [name, count] : films) addFilm(QString::fromLatin1(name), QString::fromLatin1(count));
    const std::vector<std::string> storeOrder = filmNames();
    struct Click {
        const char* title;
        std::vector<std::string> numbers;  // the "#" column after the click
    };
    // The clicks build on one another, since each sorts the rows as the click before left them.
    // Films 3 and 6 both have 2 CDs; the second click on "Film" leaves 6 ahead of 3, and both
    // clicks on "CDs" keep them that way.
    const Click clicks[] = {
        {"Film", {"2", "3", "6", "4", "5", "1"}},  // Äpfel, apfelsaft, éclair, Straße = Strasse, Zorro
        {"Film", {"1", "4", "5", "6", "3", "2"}},  // the other way; equal keys keep their order
        {"CDs", {"1", "6", "3", "4", "2", "5"}},   // 1, 2, 2, 3, 10, then no number
        {"CDs", {"2", "4", "6", "3", "1", "5"}},   // no number stays last
        {"#", {"1", "2", "3", "4", "5", "6"}},
    };
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
        auto* table = window.findChild<TStringGrid*>(QStringLiteral("SGTab"));
        QHeaderView* titles = table->horizontalHeader();
        for (const Click& click : clicks) {
            SCOPED_TRACE(testing::Message() << click.title);
            // Finds the column by its title. If there is none, the loop ends at columnCount() and
            // the ASSERT stops the handler before a click goes astray.
            int column = 0;
            while (column < table->model()->columnCount() && table->grid().cell(column, 0) != click.title) ++column;
            ASSERT_LT(column, table->model()->columnCount());
            // The middle of the title, away from the section edges, where a press would resize the
            // column instead of sorting.
            const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                            titles->height() / 2);
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
            std::vector<std::string> numbers;
            for (int row = 1; row < table->grid().gridRows(); ++row) numbers.push_back(table->grid().cell(0, row));
            EXPECT_EQ(numbers, click.numbers);
        }
        // The last sort was by "#", so this first click on the name sorts upwards again and puts
        // film 6, éclair, in the third row.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));  // by name
        platform.expectModal(QStringLiteral("FDetailansicht"), [&](QDialog& shown) {
            EXPECT_EQ(shown.findChild<QGroupBox*>(QStringLiteral("GB"))->title(), QStringLiteral(" Film # 6 : "));
            EXPECT_EQ(shown.findChild<QLineEdit*>(QStringLiteral("EName"))->text(), QStringLiteral("éclair"));
        });
        // Model row 2 is the third record row. The detail view must show film 6 and not film 3, so
        // it has to go by the number in the row, not by the row's position.
        const QPoint third = table->visualRect(table->model()->index(2, 1)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, third);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, third);
    });
    ui->Filme1->trigger();
    // Sorting rearranges the table's rows only; the films themselves must still be in the order in
    // which they were added.
    EXPECT_EQ(filmNames(), storeOrder);
    // Opened again, the table starts in store order.
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog&) { EXPECT_EQ(grid().cell(1, 1), "Zorro"); });
    ui->Filme1->trigger();
}

// After opening, no record row is selected and the selection is on the header. The handler is
// called in that state, and no detail view is expected.
TEST_F(TableOverview, HeaderRowOpensNoDetailView) {
    addFilm(QStringLiteral("A"));
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog&) { overview().SGTabDblClick(); });
    ui->Filme1->trigger();
}

// With nothing to list, the command answers with a warning, and no overview window is expected.
TEST_F(TableOverview, EmptyListsAreRefused) {
    platform.expectMessage(QStringLiteral("Es sind keine Filme eingetragen!"), QStringLiteral("Fehler"), MsgButtons::Ok,
                           MsgIcon::Warning);
    ui->Filme1->trigger();
    platform.expectMessage(QStringLiteral("Es sind keine Spiele eingetragen!"), QStringLiteral("Fehler"),
                           MsgButtons::Ok, MsgIcon::Warning);
    ui->Spiele1->trigger();
}

// The darkest grey level among the pixels the widget paints (0 black, 255 white).
int DarkestGrey(QWidget* widget) {
    // grab() renders the widget into an image even if it is not on screen, so the detail view need
    // not be opened for this.
    const QImage image = widget->grab().toImage();
    // Starts at white, so an image without pixels gives 255.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

// showRecord() takes four fields for a game (name, count, genre, comment) and five for a film,
// with the format third. The label's darkest pixel tells whether its text is drawn grey (100 or
// lighter) or nearly black (below 40).
TEST_F(TableOverview, AGameGreysOutTheCDFormatLine) {
    QLabel* const label = Named<QLabel>(detail(), "Label3");
    const QLineEdit* const format = Named<QLineEdit>(detail(), "ECDFormat");
    detail().showRecord(1, CollectionList::Spiele, {"Doom", "1", "Action", "alt"});
    EXPECT_GE(DarkestGrey(label), 100);
    EXPECT_NE(format->palette().color(QPalette::Disabled, QPalette::Text),
              format->palette().color(QPalette::Active, QPalette::Text));
    // The same window shows a film after a game, so the label must be enabled again and not stay
    // grey.
    detail().showRecord(1, CollectionList::Filme, {"Alien", "2", "DVD", "Horror", ""});
    EXPECT_LT(DarkestGrey(label), 40);
}

TEST_F(TableOverview, DetailLabelsShowTheirWholeCaption) {
    for (QLabel* label : detail().findChildren<QLabel*>()) {
        // A label narrower than its size hint would cut off its caption.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
        // The right edge is converted to window coordinates, since a label's own position is
        // relative to its parent.
        EXPECT_LE(label->mapTo(&detail(), QPoint(label->width(), 0)).x(), detail().width());
    }
}

TEST_F(TableOverview, ClickOnTheHintClosesTheDetailView) {
    detail().show();
    QTest::mouseClick(Named<QLabel>(detail(), "Label6"), Qt::LeftButton);
    EXPECT_FALSE(detail().isVisible());
}

// Both windows open at their old size, which is their smallest, and their result
// table takes whatever the window grows by, with the close button below it.
TEST_F(MainWindowTest, SearchAndOverviewResultsGrowWithTheirWindow) {
    // One film is needed because the overview refuses to open on an empty list.
    addFilm(QStringLiteral("Alien"));
    struct Case {
        const char* window;
        QAction* opens;
    };
    const Case cases[] = {{"FSuche", ui->Suche1}, {"FUebersicht", ui->Filme1}};
    for (const Case& c : cases) {
        platform.expectModal(QString::fromLatin1(c.window), [&](QDialog& window) {
            auto* table = Named<TStringGrid>(window, "SGTab");
            auto* close = Named<QToolButton>(window, "SpeedButton1");
            const QSize opening(907, 673);
            EXPECT_EQ(window.size(), opening) << c.window;
            EXPECT_EQ(window.minimumSize(), opening) << c.window;
            const QSize tableBefore = table->size();
            // Kept as a distance to the window's lower edge, so that it can be compared again at
            // another window height.
            const int belowClose = window.height() - close->geometry().bottom();

            window.resize(1200, 900);
            // A window system may apply a resize later, so the size is polled for up to five
            // seconds before the layout is checked.
            QTRY_COMPARE_WITH_TIMEOUT(window.size(), QSize(1200, 900), 5000);
            // The growth is 1200 - 907 = 293 in width and 900 - 673 = 227 in height, and the table
            // must take all of it. The close button takes the width alone.
            EXPECT_EQ(table->size(), tableBefore + QSize(293, 227)) << c.window;
            EXPECT_EQ(close->width(), 873 + 293) << c.window;
            EXPECT_EQ(window.height() - close->geometry().bottom(), belowClose) << c.window;
            EXPECT_GT(close->geometry().top(), table->mapTo(&window, QPoint(0, table->height())).y()) << c.window;

            window.resize(500, 400);  // never below the opening size
            QTRY_COMPARE_WITH_TIMEOUT(window.size(), opening, 5000);
            // The request for 500 x 400 ends at the minimum size, so the table must be back at
            // exactly its first size.
            EXPECT_EQ(table->size(), tableBefore) << c.window;
        });
        c.opens->trigger();
    }
}

}  // namespace
