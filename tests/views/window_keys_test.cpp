// The auxiliary windows by keyboard alone: Tab and Space on their buttons, the table
// overview's arrows and Enter, the search by Enter, the print preview's keys.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "export/credits.h"
#include "support/main_window_fixture.h"
#include "views/detailansicht.h"
#include "views/druckvorschau.h"
#include "views/string_grid.h"

namespace {

// Fixture for tests that use the windows by keyboard. Its helpers work on the application's
// current focus and not on a given widget, so activate() has to run first in a newly opened
// dialog, and again in the outer window once a dialog on top of it has closed. They are static
// because the focus belongs to the application, not to the test.
class WindowKeys : public MainWindowTest {
protected:
    // Makes the window active as a window manager would, so keys reach its focus.
    static QWidget* activate(QDialog& window) {
        // Returns the widget that has the focus after activation, so a test can check where a
        // window puts it on opening. The result may be null.
        QApplication::setActiveWindow(&window);
        return QApplication::focusWidget();
    }

    // A key where a person's key arrives: the focused control, or the active window
    // itself when none of its controls takes the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) target = QApplication::activeWindow();
        // A fatal assertion needs a function that returns nothing, so key() cannot report a
        // missing target to its caller; it marks the test as failed and sends no key.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
    }

    // The focus stops that Tab visits from the focus, once round.
    static QList<QWidget*> tabRound(int atMost) {
        QList<QWidget*> stops;
        for (int i = 0; i < atMost; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr || stops.contains(focus)) break;
            stops << focus;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return stops;
    }

    // The same walk, and the same effect on the focus, given as object names for comparing.
    static QStringList tabStops(int atMost) {
        QStringList names;
        for (QWidget* stop : tabRound(atMost)) names << stop->objectName();
        return names;
    }
};

TEST_F(WindowKeys, OptionsButtonsTakeTabAndPressWithSpace) {
    platform.expectModal(QStringLiteral("FOptionen"), [this](QDialog& window) {
        activate(window);
        EXPECT_EQ(tabStops(8), (Texts({"SpeedButton2", "SpeedButton3", "CBmerken", "CBload", "SpeedButton4"})));
        // Five stops fit into the limit of 8, so the walk has come round to its first button, and
        // the Space below presses that one.
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SpeedButton2"));
        platform.expectFileDialog(QStringLiteral("Tessarin - Liste öffnen"), std::nullopt);
        key(Qt::Key_Space);
        // Checked right after the key, so that the file dialog is known to come from Space and not
        // from a later step.
        EXPECT_TRUE(platform.done());
        key(Qt::Key_Tab, Qt::ShiftModifier);  // back round to the close button
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SpeedButton4"));
        key(Qt::Key_Space);
        EXPECT_FALSE(window.isVisible());
    });
    ui->Optionen1->trigger();
}

TEST_F(WindowKeys, InfoButtonsTakeTabAndPressWithSpace) {
    // The expected text is built from the program's own credits, so the test holds no name or
    // address itself.
    const Credits& c = TessarinCredits();
    const QString first = QString::fromStdString(c.ideaFirstName);
    platform.expectModal(QStringLiteral("FFInfo"), [&](QDialog& window) {
        activate(window);
        // The order Tab follows is not that of the numbers in the button names: 5 comes after 2,
        // and 6 after 3.
        EXPECT_EQ(
            tabStops(8),
            (Texts({"SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton3", "SpeedButton6", "SpeedButton4"})));
        // The walk ended on SpeedButton1, so Space asks about the first person's mail. The
        // question is answered with No.
        platform.expectMessage(QStringLiteral("Die E-Mailadresse von ") + first + QStringLiteral(" lautet: ") +
                                   QString::fromStdString(c.ideaMail) +
                                   QStringLiteral("\rWollen Sie jetzt eine E-Mail an ") + first +
                                   QStringLiteral(" schreiben?"),
                               QStringLiteral("Info:"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
        key(Qt::Key_Space);
    });
    ui->info1->trigger();
}

TEST_F(WindowKeys, OverviewTakesTheFocusAndEnterOpensTheCurrentRow) {
    for (const char* name : {"Alien", "Brazil", "Cars"}) addFilm(QString::fromLatin1(name));
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
        auto* grid = window.findChild<TStringGrid*>(QStringLiteral("SGTab"));
        // The table itself has the focus on opening, so the arrow keys work without a Tab or a
        // click.
        EXPECT_EQ(activate(window), grid);
        key(Qt::Key_Return);  // no row is current yet: nothing opens
        // The first Down makes row 1 current, the next two lead to row 3, and Up goes back to row
        // 2, Brazil.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        EXPECT_EQ(grid->currentRow(), 2);
        EXPECT_EQ(grid->selectionTop(), 2);  // the whole row is highlighted
        platform.expectModal(QStringLiteral("FDetailansicht"), [this](QDialog& detail) {
            EXPECT_EQ(Named<QGroupBox>(detail, "GB")->title(), QStringLiteral(" Film # 2 : "));
            EXPECT_EQ(Named<QLineEdit>(detail, "EName")->text(), QStringLiteral("Brazil"));
            activate(detail);
            key(Qt::Key_Escape);
            EXPECT_FALSE(detail.isVisible());
        });
        // The Enter key of the number pad has a key code of its own, apart from Key_Return, and
        // must open the row too.
        key(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(window.isVisible());
    });
    ui->Filme1->trigger();
}

// Ctrl and a column's number sort by it as a click on its title does: again the
// other way; a number beyond the games' last column does nothing.
TEST_F(WindowKeys, OverviewSortsByCtrlAndTheColumnNumber) {
    addFilm(QStringLiteral("Brazil"), QStringLiteral("2"), QStringLiteral("DVD"), QStringLiteral("Drama"),
            QStringLiteral("b"));
    addFilm(QStringLiteral("Alien"), QStringLiteral("10"), QStringLiteral("VCD"), QStringLiteral("Horror"),
            QStringLiteral("c"));
    addFilm(QStringLiteral("Cars"), QStringLiteral("1"), QStringLiteral("BD"), QStringLiteral("Anime"),
            QStringLiteral("a"));
    addSpiel(QStringLiteral("Myst"), QStringLiteral("1"), QStringLiteral("Adventure"), QStringLiteral("x"));
    addSpiel(QStringLiteral("Doom"), QStringLiteral("3"), QStringLiteral("Action"), QStringLiteral("y"));
    // Reads the "#" column from top to bottom, which shows the present order of the rows.
    const auto numbers = [](const TStringGrid& grid) {
        QStringList shown;
        for (int row = 1; row < grid.grid().gridRows(); ++row) {
            shown << QString::fromStdString(grid.grid().cell(0, row));
        }
        return shown;
    };
    struct Press {
        Qt::Key key;
        const char* order;  // the "#" column afterwards
    };
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
        auto* grid = window.findChild<TStringGrid*>(QStringLiteral("SGTab"));
        activate(window);
        // The presses build on one another. Ctrl+3 sorts the counts 1, 2, 10 by value, giving
        // films 3 1 2; as text, 10 would come before 2. A change to another column starts upwards
        // again, so Ctrl+4 after a downward Ctrl+3 gives BD, DVD, VCD, which is again 3 1 2.
        for (const Press& p : {Press{Qt::Key_2, "2 1 3"}, Press{Qt::Key_2, "3 1 2"}, Press{Qt::Key_3, "3 1 2"},
                               Press{Qt::Key_3, "2 1 3"}, Press{Qt::Key_4, "3 1 2"}, Press{Qt::Key_5, "3 1 2"},
                               Press{Qt::Key_6, "3 1 2"}, Press{Qt::Key_6, "2 1 3"}, Press{Qt::Key_1, "1 2 3"}}) {
            key(p.key, Qt::ControlModifier);
            EXPECT_EQ(numbers(*grid).join(QLatin1Char(' ')), QString::fromLatin1(p.order))
                << QKeySequence(p.key).toString().toStdString();
        }
        // The header's sort arrow must follow the keys as well; the last press was Ctrl+1, the
        // first column.
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 0);
    });
    ui->Filme1->trigger();
    platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
        auto* grid = window.findChild<TStringGrid*>(QStringLiteral("SGTab"));
        activate(window);
        // Games have five columns, so Ctrl+6 has nothing to sort. The second Ctrl+5 shows that it
        // left no trace: it still counts as a repeat and turns the order round to 2 1.
        for (const Press& p : {Press{Qt::Key_5, "1 2"}, Press{Qt::Key_6, "1 2"}, Press{Qt::Key_5, "2 1"},
                               Press{Qt::Key_4, "2 1"}, Press{Qt::Key_1, "1 2"}}) {
            key(p.key, Qt::ControlModifier);
            EXPECT_EQ(numbers(*grid).join(QLatin1Char(' ')), QString::fromLatin1(p.order))
                << QKeySequence(p.key).toString().toStdString();
        }
    });
    ui->Spiele1->trigger();
}

// The detail view's lines are Tab stops from the first down, each read by a screen
// reader as its label and value; the CD format a game has not is left out. Every
// opening starts at the top again.
TEST_F(WindowKeys, DetailViewLinesAreReadOneByOneWithTab) {
    addFilm(QStringLiteral("Alien"), QStringLiteral("2"), QStringLiteral("DVD"), QStringLiteral("Horror"),
            QStringLiteral("gut"));
    addSpiel(QStringLiteral("Doom"), QStringLiteral("1"), QStringLiteral("Action"), QStringLiteral("alt"));
    // Each expected line is the field's accessible name, a space and its value. A game has four
    // lines, as its disabled CD format is no Tab stop.
    const struct {
        QAction* command;
        QStringList heard;
    } cases[] = {
        {ui->Filme1, Texts({"Name : Alien", "CD-Anzahl : 2", "CD-Format : DVD", "Genre : Horror", "Kommentar : gut"})},
        {ui->Spiele1, Texts({"Name : Doom", "CD-Anzahl : 1", "Genre : Action", "Kommentar : alt"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command->objectName().toStdString());
        // Opened twice, because the first opening leaves the focus on the second line and the next
        // one must not start there.
        for (int opening = 0; opening < 2; ++opening) {
            platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
                activate(window);
                // Makes the first record current, without which Return below would open nothing.
                key(Qt::Key_Down);
                platform.expectModal(QStringLiteral("FDetailansicht"), [&](QDialog& detail) {
                    EXPECT_EQ(activate(detail), Named<QLineEdit>(detail, "EName"));
                    QStringList heard;
                    for (QWidget* stop : tabRound(8)) {
                        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(stop);
                        EXPECT_TRUE(line->state().focusable);
                        EXPECT_TRUE(line->state().readOnly);
                        heard << line->text(QAccessible::Name) + QLatin1Char(' ') + line->text(QAccessible::Value);
                    }
                    EXPECT_EQ(heard, c.heard);
                    key(Qt::Key_Tab);  // away from the first line, for the next opening
                    key(Qt::Key_A);    // read-only: a key changes nothing
                    // After one Tab from the name the key went to the CD count, so that field must
                    // still hold the last character of the second line heard, the 2 of "CD-Anzahl
                    // : 2".
                    EXPECT_EQ(Named<QLineEdit>(detail, "ECDanzahl")->text(), c.heard[1].right(1));
                    key(Qt::Key_Escape);
                    EXPECT_FALSE(detail.isVisible());
                });
                key(Qt::Key_Return);
                // The detail view had the focus until it closed, so the overview is made active
                // again before it gets its Escape.
                activate(window);
                key(Qt::Key_Escape);
                EXPECT_FALSE(window.isVisible());
            });
            c.command->trigger();
        }
    }
}

TEST_F(WindowKeys, SearchStartsWithEnterOrTheButtonReachedByTab) {
    addFilm(QStringLiteral("Alien"));
    addFilm(QStringLiteral("Aliens"));
    platform.expectModal(QStringLiteral("FSuche"), [this](QDialog& window) {
        activate(window);
        auto* text = window.findChild<QLineEdit*>(QStringLiteral("ESuchtext"));
        text->setFocus();
        // "aliens" is found in one film only, while "alien" further down is part of both names.
        // The different counts in the messages tell the two searches apart.
        QTest::keyClicks(text, QStringLiteral("aliens"));
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 1 Film(e) gefunden."));
        key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SGTab"));

        // The first search moved the focus to the results, so it is put back to test the way from
        // the text to the button.
        text->setFocus();
        text->setText(QStringLiteral("alien"));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SBSuchestarten"));
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 2 Film(e) gefunden."));
        key(Qt::Key_Space);
        EXPECT_TRUE(window.isVisible());
    });
    ui->Suche1->trigger();
}

// The result grid takes the focus after a search but does not keep it: Tab, Shift+Tab and
// Ctrl+Tab leave it, and the window opens again with the focus in the search text. Right
// after the result message Enter opens the first result.
TEST_F(WindowKeys, SearchResultsLetTabGoAndEnterOpensTheFirstResult) {
    for (const char* name : {"Brazil", "Alien", "Aliens"}) addFilm(QString::fromLatin1(name));
    // Takes a grid row, with 1 for the first result, and clicks the middle of its name cell. This
    // gives the grid the focus and makes that row current.
    const auto clickRow = [](TStringGrid* grid, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row - 1, 1)).center());
    };
    platform.expectModal(QStringLiteral("FSuche"), [&](QDialog& window) {
        QWidget* focus = activate(window);
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName().toStdString(), "ESuchtext");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("alien"));
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 2 Film(e) gefunden."));
        key(Qt::Key_Return);
        auto* grid = Named<TStringGrid>(window, "SGTab");
        ASSERT_EQ(QApplication::focusWidget(), grid);
        // The search itself makes the first result current, which is why a further Enter can open
        // it.
        EXPECT_EQ(grid->currentRow(), 1);
        struct Leave {
            Qt::KeyboardModifiers modifiers;
            const char* to;
        };
        // A Qt table view by default uses Tab to move from cell to cell; here Tab must leave the
        // grid. Forwards the next stop is the first radio button, backwards it is the search
        // button, with or without Ctrl.
        for (const Leave& leave : {Leave{Qt::NoModifier, "RBWoFilm"}, Leave{Qt::ShiftModifier, "SBSuchestarten"},
                                   Leave{Qt::ControlModifier, "RBWoFilm"},
                                   Leave{Qt::ControlModifier | Qt::ShiftModifier, "SBSuchestarten"}}) {
            // Returns to the grid before each key, on row 2 and not row 1, so that a Tab that
            // moved or reset the current row would be noticed.
            clickRow(grid, 2);
            ASSERT_EQ(QApplication::focusWidget(), grid);
            key(Qt::Key_Tab, leave.modifiers);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), leave.to);
            EXPECT_EQ(grid->currentRow(), 2);  // the rows stay as they were
        }
        clickRow(grid, 2);
        // Escape closes the window without taking the result that is current.
        key(Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
    // F3 is pressed here from the film list and further down from a text field, so it has to work
    // from both.
    ui->LBFilme->setFocus();
    key(Qt::Key_F3);

    platform.expectModal(QStringLiteral("FSuche"), [&](QDialog& window) {
        QWidget* focus = activate(window);
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName().toStdString(), "ESuchtext");  // not the grid of the last search
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 2 Film(e) gefunden."));
        // The text "alien" is still there from the last opening. The first Return searches for it,
        // and the second, now in the grid, takes the first result and closes the window.
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
    });
    // The search window was the active one, so the main window is activated again before one of
    // its fields gets the focus and the key.
    QApplication::setActiveWindow(haupt);
    ui->EFKommentar->setFocus();
    key(Qt::Key_F3);
    // The first result is Alien, the second film added, so index 1 also shows that the result's
    // own record was taken and not the list's first entry.
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Alien"));
}

// Portrait and landscape show which one the paper has, to the eye and to a screen reader.
TEST_F(WindowKeys, PreviewShowsTheOrientationInUse) {
    addFilm(QStringLiteral("Alien"));
    platform.expectModal(QStringLiteral("PrintPreview"), [this](QDialog& window) {
        auto& preview = static_cast<TFDruckvorschau&>(window);
        activate(window);
        auto* tools = preview.findChild<QToolBar*>();
        // A tool bar makes a button for each of its actions. The test needs that widget, since
        // clicks, focus and accessible state belong to it and not to the action.
        QWidget* portrait = tools->widgetForAction(Named<QAction>(preview, "PortraitAction"));
        QWidget* landscape = tools->widgetForAction(Named<QAction>(preview, "LandscapeAction"));
        // Asks for the state a screen reader is given, so both buttons are judged by what is
        // announced.
        const auto checked = [](QWidget* button) {
            return QAccessible::queryAccessibleInterface(button)->state().checked;
        };
        EXPECT_TRUE(checked(portrait));
        EXPECT_FALSE(checked(landscape));
        QTest::mouseClick(landscape, Qt::LeftButton);
        EXPECT_EQ(preview.printer().pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_FALSE(checked(portrait));
        EXPECT_TRUE(checked(landscape));
        QTest::mouseClick(landscape, Qt::LeftButton);  // stays the one in use
        EXPECT_TRUE(checked(landscape));
        // Sets the focus directly, as this test is about Space on the button and not about the way
        // there.
        portrait->setFocus();
        key(Qt::Key_Space);
        EXPECT_EQ(preview.printer().pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_TRUE(checked(portrait));
        EXPECT_FALSE(checked(landscape));
    });
    ui->MainPrint->trigger();
}

TEST_F(WindowKeys, PreviewTurnsPagesZoomsAndPrintsByKeys) {
    // Enough films for at least five pages, so that the first two page turns stay clear of the
    // last page.
    for (int i = 0; i < 300; ++i) addFilm(QStringLiteral("Film %1").arg(i));
    platform.expectModal(QStringLiteral("PrintPreview"), [this](QDialog& window) {
        auto& preview = static_cast<TFDruckvorschau&>(window);
        PageView& view = preview.view();
        EXPECT_EQ(activate(window), &view);
        // Pages count from 0, so the last one is pageCount() - 1.
        const int last = preview.pageCount() - 1;
        ASSERT_GT(last, 3);
        struct Turn {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int page;
        };
        // Each turn starts on the page the one before reached. After Ctrl+End a further Page Down
        // must stay on the last page, and after Ctrl+Home a Page Up must stay on page 0; there is
        // no wrapping round.
        for (const Turn& t : {Turn{Qt::Key_PageDown, {}, 1}, Turn{Qt::Key_PageDown, {}, 2}, Turn{Qt::Key_PageUp, {}, 1},
                              Turn{Qt::Key_End, Qt::ControlModifier, last}, Turn{Qt::Key_PageDown, {}, last},
                              Turn{Qt::Key_Home, Qt::ControlModifier, 0}, Turn{Qt::Key_PageUp, {}, 0}}) {
            key(t.key, t.modifiers);
            EXPECT_EQ(view.currentPage(), t.page) << QKeySequence(t.key | t.modifiers).toString().toStdString();
        }
        // The scale on opening serves as the reference. One step in makes it larger; of the two
        // steps out, the first takes that back and the second goes below the reference.
        const double fitted = view.scale();
        key(Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_GT(view.scale(), fitted);
        key(Qt::Key_Minus, Qt::ControlModifier);
        key(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_LT(view.scale(), fitted);

        // Tab visits every tool of the bar and the page box.
        const QList<QWidget*> stops = tabRound(20);
        auto* tools = preview.findChild<QToolBar*>();
        int toolsReached = 0;
        for (QAction* action : tools->actions()) {
            if (action->objectName().isEmpty()) continue;  // separators and the page box's place
            EXPECT_TRUE(stops.contains(tools->widgetForAction(action))) << action->objectName().toStdString();
            ++toolsReached;
        }
        // The loop skips unnamed actions, so without this count it would also pass if it had
        // checked no tool at all.
        EXPECT_EQ(toolsReached, 7);
        EXPECT_TRUE(stops.contains(preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"))));
        for (const QWidget* stop : stops) {  // "Seite" and "von n" only say what the box holds
            EXPECT_EQ(qobject_cast<const QLabel*>(stop), nullptr) << stop->objectName().toStdString();
        }

        // The dialog is turned down at once, so the test shows that Ctrl+P reaches it without
        // going on to print.
        platform.expectModal(QStringLiteral("PrintDialog"), [](QDialog& dialog) { dialog.reject(); });
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(platform.done());
    });
    ui->MainPrint->trigger();
}

}  // namespace
