// The auxiliary windows by keyboard alone: Tab and Space on their buttons, the table
// overview's arrows and Enter, the search by Enter, the print preview's keys.
#include <QAccessible>
#include <QApplication>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "export/credits.h"
#include "support/main_window_fixture.h"
#include "views/detailansicht.h"
#include "views/druckvorschau.h"
#include "views/string_grid.h"

namespace {

class WindowKeys : public MainWindowTest {
protected:
    // Makes the window active as a window manager would, so keys reach its focus.
    static QWidget* activate(QDialog& window) {
        QApplication::setActiveWindow(&window);
        return QApplication::focusWidget();
    }

    // A key where a person's key arrives: the focused control, or the active window
    // itself when none of its controls takes the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) target = QApplication::activeWindow();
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
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SpeedButton2"));
        platform.expectFileDialog(QStringLiteral("Tessarin - Liste öffnen"), std::nullopt);
        key(Qt::Key_Space);
        EXPECT_TRUE(platform.done());
        key(Qt::Key_Tab, Qt::ShiftModifier);  // back round to the close button
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SpeedButton4"));
        key(Qt::Key_Space);
        EXPECT_FALSE(window.isVisible());
    });
    ui->Optionen1->trigger();
}

TEST_F(WindowKeys, InfoButtonsTakeTabAndPressWithSpace) {
    const Credits& c = TessarinCredits();
    const QString first = QString::fromStdString(c.ideaFirstName);
    platform.expectModal(QStringLiteral("FFInfo"), [&](QDialog& window) {
        activate(window);
        EXPECT_EQ(
            tabStops(8),
            (Texts({"SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton3", "SpeedButton6", "SpeedButton4"})));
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
        EXPECT_EQ(activate(window), grid);
        key(Qt::Key_Return);  // no row is current yet: nothing opens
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
        key(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(window.isVisible());
    });
    ui->Filme1->trigger();
}

// The detail view's lines are Tab stops from the first down, each read by a screen
// reader as its label and value; the CD format a game has not is left out. Every
// opening starts at the top again.
TEST_F(WindowKeys, DetailViewLinesAreReadOneByOneWithTab) {
    addFilm(QStringLiteral("Alien"), QStringLiteral("2"), QStringLiteral("DVD"), QStringLiteral("Horror"),
            QStringLiteral("gut"));
    addSpiel(QStringLiteral("Doom"), QStringLiteral("1"), QStringLiteral("Action"), QStringLiteral("alt"));
    const struct {
        QAction* command;
        QStringList heard;
    } cases[] = {
        {ui->Filme1, Texts({"Name : Alien", "CD-Anzahl : 2", "CD-Format : DVD", "Genre : Horror", "Kommentar : gut"})},
        {ui->Spiele1, Texts({"Name : Doom", "CD-Anzahl : 1", "Genre : Action", "Kommentar : alt"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command->objectName().toStdString());
        for (int opening = 0; opening < 2; ++opening) {
            platform.expectModal(QStringLiteral("FUebersicht"), [&](QDialog& window) {
                activate(window);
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
                    EXPECT_EQ(Named<QLineEdit>(detail, "ECDanzahl")->text(), c.heard[1].right(1));
                    key(Qt::Key_Escape);
                    EXPECT_FALSE(detail.isVisible());
                });
                key(Qt::Key_Return);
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
        QTest::keyClicks(text, QStringLiteral("aliens"));
        platform.expectPlainMessage(QStringLiteral("Es wurde(n) 1 Film(e) gefunden."));
        key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SGTab"));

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

TEST_F(WindowKeys, PreviewTurnsPagesZoomsAndPrintsByKeys) {
    for (int i = 0; i < 300; ++i) addFilm(QStringLiteral("Film %1").arg(i));
    platform.expectModal(QStringLiteral("PrintPreview"), [this](QDialog& window) {
        auto& preview = static_cast<TFDruckvorschau&>(window);
        PageView& view = preview.view();
        EXPECT_EQ(activate(window), &view);
        const int last = preview.pageCount() - 1;
        ASSERT_GT(last, 3);
        struct Turn {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int page;
        };
        for (const Turn& t : {Turn{Qt::Key_PageDown, {}, 1}, Turn{Qt::Key_PageDown, {}, 2}, Turn{Qt::Key_PageUp, {}, 1},
                              Turn{Qt::Key_End, Qt::ControlModifier, last}, Turn{Qt::Key_PageDown, {}, last},
                              Turn{Qt::Key_Home, Qt::ControlModifier, 0}, Turn{Qt::Key_PageUp, {}, 0}}) {
            key(t.key, t.modifiers);
            EXPECT_EQ(view.currentPage(), t.page) << QKeySequence(t.key | t.modifiers).toString().toStdString();
        }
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
        EXPECT_EQ(toolsReached, 7);
        EXPECT_TRUE(stops.contains(preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"))));

        platform.expectModal(QStringLiteral("PrintDialog"), [](QDialog& dialog) { dialog.reject(); });
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(platform.done());
    });
    ui->MainPrint->trigger();
}

}  // namespace
