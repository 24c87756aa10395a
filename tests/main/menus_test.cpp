// The menus and popup menus as a person reaches them with the keyboard: Alt and the
// access letters through every level, the shortcuts, and the context-menu key in
// the lists. Each item must arrive at its own command.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include "support/main_window_fixture.h"

namespace {

const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");
// Both ways to the open dialog, the access letters and Ctrl+O, are checked against this one title.
const QString kOpenTitle = QStringLiteral("Tessarin - Liste öffnen");
// Caption of both questions about unsaved changes, the one before opening or starting a list and
// the one at the end of the program.
const QString kChanged = QStringLiteral("Datei wurde geändert");

// One key press: the key, its text (for access letters beyond ASCII) and modifiers.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Empty for plain letters, where keyClick() derives the text from the key. Only walk() reads
    // it; popup() and shortcut() send key and modifiers alone, so an umlaut works in the menu
    // bar's menus only.
    QString text = {};
};

// Keys are sent synchronously, so a command runs, dialogs included, before the helper that pressed
// its last key returns. A test therefore scripts the platform's answers first, then calls walk(),
// popup() or shortcut(), then looks at the result.
class Menus : public MainWindowTest {
protected:
    // Alt plus the letter of a top menu, then the letters of the items in the menus that open.
    void walk(Qt::Key topMenu, const std::vector<Press>& letters) {
        QTest::keyClick(haupt, topMenu, Qt::AltModifier);
        for (const Press& press : letters) {
            // Asked anew for each letter, because a letter on a submenu's item opens another
            // popup, which then takes the keys. For Alt+D, E, E, S the three letters go to three
            // different menus.
            QWidget* menu = QApplication::activePopupWidget();
            // A failed ASSERT leaves only this helper: the remaining letters are dropped, but the
            // calling test goes on.
            ASSERT_NE(menu, nullptr) << "no menu open";
            if (press.text.isEmpty()) {
                QTest::keyClick(menu, press.key, press.modifiers);
            } else {
                // A menu compares its access letters with the text of the key event, so ö and ü
                // have to be sent with their text.
                QTest::sendKeyEvent(QTest::Click, menu, press.key, press.text, press.modifiers);
            }
        }
        // Catches a letter list that ends too early: Alt+D, E alone would leave the export submenu
        // open, and it would swallow the keys of the next step.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
    }

    // The context-menu key in a list, as the keyboard sends it, then the letters.
    void popup(QWidget* list, const std::vector<Press>& letters) {
        list->setFocus();
        QContextMenuEvent byKeyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
        // The letters follow once this call returns, so the list has to open its menu without
        // blocking. A menu run with exec() would hold the test here until somebody closed it.
        QApplication::sendEvent(list, &byKeyboard);
        for (const Press& press : letters) {
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr) << "no menu open";
            QTest::keyClick(menu, press.key, press.modifiers);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
    }

    void shortcut(const Press& press) { QTest::keyClick(haupt, press.key, press.modifiers); }
};

TEST_F(Menus, EveryMenuItemArrivesAtItsCommandByItsKeys) {
    // One film and one game give the exports of either list something to write, and they leave the
    // collection changed, which is why opening a file asks about saving first.
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    struct Case {
        // Only labels a failure; nothing compares it with the real menu texts.
        const char* what;
        std::function<void()> expect;  // what the command shows, through the scripted platform
        std::function<void()> keys;
    };
    // These helpers return closures that run later, in the loop below. The inner lambdas capture
    // by value because the outer parameters are gone by then; the bare pointers hold because they
    // point to string literals.
    const auto dialog = [this](const char* title) {
        return [this, title] { platform.expectFileDialog(QString::fromUtf8(title), std::nullopt); };
    };
    const auto modal = [this](const char* window) {
        return [this, window] { platform.expectModal(QString::fromLatin1(window)); };
    };
    // The letters are copied into the closure, since the braced list at the call does not live
    // until the case runs.
    const auto menu = [this](Qt::Key top, std::vector<Press> letters) {
        return [this, top, letters] { walk(top, letters); };
    };
    const auto keys = [this](Press press) { return [this, press] { shortcut(press); }; };
    const auto withCtrl = [](Qt::Key key) { return Press{key, Qt::ControlModifier}; };
    // All cases share one window and one collection, so none may alter it: file dialogs get no
    // path and the question about saving gets No. A case that did change the data would disturb
    // those after it.
    const Case cases[] = {
        {"Datei > öffnen",
         [this] {
             // The order counts: the question comes first, and No leads straight to the open
             // dialog, with no save dialog between.
             platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"), kChanged,
                                    MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
             platform.expectFileDialog(kOpenTitle, std::nullopt);
         },
         menu(Qt::Key_D, {{Qt::Key_Odiaeresis, Qt::NoModifier, QStringLiteral("ö")}})},
        {"Datei > importieren", dialog("Datei importieren"), menu(Qt::Key_D, {{Qt::Key_I}})},
        {"Datei > Frühere Versionen", modal("FFruehereVersionen"), menu(Qt::Key_D, {{Qt::Key_F}})},
        {"Datei > speichern", dialog("Tessarin - Liste speichern"), menu(Qt::Key_D, {{Qt::Key_S}})},
        {"Datei > Drucken", modal("PrintPreview"), menu(Qt::Key_D, {{Qt::Key_D}})},
        {"Datei > exportieren > Textdatei", dialog("als Textdatei exportieren"),
         menu(Qt::Key_D, {{Qt::Key_E}, {Qt::Key_T}})},
        {"Datei > exportieren > HTML", dialog("als HTML-Datei exportieren"),
         menu(Qt::Key_D, {{Qt::Key_E}, {Qt::Key_H}})},
        {"Datei > exportieren > Excel > Spiele", dialog("als Exceldatei exportieren"),
         menu(Qt::Key_D, {{Qt::Key_E}, {Qt::Key_E}, {Qt::Key_S}})},
        {"Datei > exportieren > dif > Filme", dialog("als Exceldatei exportieren"),
         menu(Qt::Key_D, {{Qt::Key_E}, {Qt::Key_D}, {Qt::Key_F}})},
        {"Datei > exportieren > CSV > Spiele", dialog("als CSV-Datei exportieren"),
         menu(Qt::Key_D, {{Qt::Key_E}, {Qt::Key_C}, {Qt::Key_S}})},
        {"Datei > exportieren > PDF", dialog("als PDF exportieren"), menu(Qt::Key_D, {{Qt::Key_E}, {Qt::Key_P}})},
        {"Bearbeiten > Suchen", modal("FSuche"), menu(Qt::Key_B, {{Qt::Key_U}})},
        {"Ansicht > Tabellenübersicht > Spiele", modal("FUebersicht"), menu(Qt::Key_A, {{Qt::Key_A}, {Qt::Key_S}})},
        {"Einstellungen > Optionen", modal("FOptionen"), menu(Qt::Key_E, {{Qt::Key_O}})},
        {"Info > Programminfo", modal("FFInfo"), menu(Qt::Key_I, {{Qt::Key_P}})},
        {"Info > Versionsübersicht", modal("FVersion"), menu(Qt::Key_I, {{Qt::Key_V}})},
        {"Info > Übersicht der Tastaturkürzel", modal("FTastaturkuerzel"),
         menu(Qt::Key_I, {{Qt::Key_Udiaeresis, Qt::NoModifier, QStringLiteral("ü")}})},
        {"Ctrl+O",
         [this] {
             // The question is due again, as the first case neither saved nor loaded anything and
             // the collection still counts as changed.
             platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"), kChanged,
                                    MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
             platform.expectFileDialog(kOpenTitle, std::nullopt);
         },
         keys(withCtrl(Qt::Key_O))},
        {"Ctrl+S", dialog("Tessarin - Liste speichern"), keys(withCtrl(Qt::Key_S))},
        {"Ctrl+T", dialog("als Textdatei exportieren"), keys(withCtrl(Qt::Key_T))},
        {"Ctrl+H", dialog("als HTML-Datei exportieren"), keys(withCtrl(Qt::Key_H))},
        {"Ctrl+P", modal("PrintPreview"), keys(withCtrl(Qt::Key_P))},
        {"F3", modal("FSuche"), keys({Qt::Key_F3})},
        {"F10", modal("FOptionen"), keys({Qt::Key_F10})},
        {"F1", modal("FFInfo"), keys({Qt::Key_F1})},
        {"Film list popup > Suchen", modal("FSuche"), [this] { popup(ui->LBFilme, {{Qt::Key_U}}); }},
        {"Game list popup > Suchen", modal("FSuche"), [this] { popup(ui->LBSpiele, {{Qt::Key_U}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the keys, which run the command to its end.
        c.expect();
        c.keys();
        // Checked in every pass, so a dialog that never came is reported under its own case and
        // not under a later one.
        EXPECT_TRUE(platform.done());
    }
}

// The items that change the collection, each by its keys, down to what the lists hold.
TEST_F(Menus, EditingItemsByKeysChangeTheCollection) {
    // Heat goes in before Alien on purpose: the order of entry differs from the alphabetical one,
    // so sorting and undoing it show in filmNames().
    ui->EFFilm->setText(QStringLiteral("Heat"));
    QTest::keyClick(haupt, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);  // Bearbeiten > Hinzufügen > Film
    ui->ESSpiel->setText(QStringLiteral("Myst"));
    walk(Qt::Key_B, {{Qt::Key_H}, {Qt::Key_S}});
    ui->EFFilm->setText(QStringLiteral("Alien"));
    walk(Qt::Key_B, {{Qt::Key_H}, {Qt::Key_F}});
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Heat", "Alien"}));
    EXPECT_EQ(haupt->DatBas().SpielCount(), 1);

    // Three levels deep, from the film list's own menu: O opens the sorting, A the alphabet, U
    // picks ascending.
    popup(ui->LBFilme, {{Qt::Key_O}, {Qt::Key_A}, {Qt::Key_U}});  // Sortieren > nach Alphabet > aufsteigend
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat"}));
    walk(Qt::Key_B, {{Qt::Key_R}});  // Rückgängig
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Heat", "Alien"}));
    // Redo brings back Alien, Heat. Below, Ctrl+Z undoes the sorting once more and Ctrl+Shift+Z,
    // the second redo key, ends at Alien, Heat again.
    QTest::keyClick(haupt, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat"}));
    QTest::keyClick(haupt, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(haupt, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Heat"}));

    // Queued before the popup, because the letter H asks for the new note while popup() is still
    // running.
    platform.expectInput(QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Neue Notiz:"),
                         QStringLiteral("Ronin"));
    popup(ui->LBFilmeW, {{Qt::Key_H}});
    EXPECT_EQ(Lines(ui->LBFilmeW), QStringList{QStringLiteral("Ronin")});
    popup(ui->LBFilmeW, {{Qt::Key_L}});
    EXPECT_TRUE(Lines(ui->LBFilmeW).isEmpty());

    walk(Qt::Key_B, {{Qt::Key_L}, {Qt::Key_S}});  // Löschen > Spiel
    EXPECT_EQ(haupt->DatBas().SpielCount(), 0);

    // Both views have to start checked. The function key switches each off and the menu letter
    // switches it on again, so either way is seen to toggle the same item.
    QTest::keyClick(haupt, Qt::Key_F11);
    EXPECT_FALSE(ui->VerleihListeanzeigen->isChecked());
    walk(Qt::Key_A, {{Qt::Key_V}});
    EXPECT_TRUE(ui->VerleihListeanzeigen->isChecked());
    QTest::keyClick(haupt, Qt::Key_F12);
    EXPECT_FALSE(ui->WunschlistefrFilmeSpieleanzeigen1->isChecked());
    walk(Qt::Key_A, {{Qt::Key_W}});
    EXPECT_TRUE(ui->WunschlistefrFilmeSpieleanzeigen1->isChecked());

    // No discards the two films, so the count falls from 2 to 0 with no save dialog.
    platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"), kChanged, MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    walk(Qt::Key_D, {{Qt::Key_N}});
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
    // Leaving the program words its question differently from starting a new list, under the same
    // caption. The film added next gives the emptied list a change to ask about.
    platform.expectMessage(QStringLiteral("Wollen Sie die Änderungen speichern ?"), kChanged, MsgButtons::YesNo,
                           MsgIcon::None, MsgResult::No);
    addFilm(QStringLiteral("Rest"));
    walk(Qt::Key_D, {{Qt::Key_P}});  // Programm beenden
    EXPECT_FALSE(haupt->isVisible());
}

}  // namespace
