/*
 * The shortcut window is checked from three sides: its 25 rows fit without scrolling, a screen
 * reader gets a name for each filled row, and the keys listed are those the main window's menu
 * actions carry. Each row is one item of a QListWidget, with the command as its text and the key
 * under kKeyRole. Two tests take the window directly from the application; the one on arrow keys
 * opens it through the menu and works inside the modal window.
 */
#include <QAccessible>
#include <QAction>
#include <QListWidget>

#include "dialogs/tastaturkuerzel.h"
#include "support/main_window_fixture.h"

namespace {

class ShortcutWindow : public MainWindowTest {};

QListWidget* Table(TFTastaturkuerzel& window) { return Named<QListWidget>(window, "LVTastaturkuerzel"); }

// Each row's text: the command with its dots, and the key.
std::pair<QStringList, QStringList> Columns(TFTastaturkuerzel& window) {
    // Both lists get one entry for each row, gaps included, so the same index in both belongs to
    // the same row.
    QStringList actions, keys;
    for (int row = 0; row < Table(window)->count(); ++row) {
        actions << Table(window)->item(row)->text();
        keys << Table(window)->item(row)->data(TFTastaturkuerzel::kKeyRole).toString();
    }
    return {actions, keys};
}

TEST_F(ShortcutWindow, AllTwentyFiveLinesOfBothColumnsAreVisible) {
    TFTastaturkuerzel& window = *app->windows().FTastaturkuerzel;
    window.show();
    QListWidget* table = Table(window);
    ASSERT_EQ(table->count(), 25);
    for (int row = 0; row < 25; ++row) {
        // The whole rectangle has to lie in the viewport, so a row cut off at the edge fails as
        // well as one that needs scrolling.
        EXPECT_TRUE(table->viewport()->rect().contains(table->visualItemRect(table->item(row)))) << row;
    }
    window.close();
}

// A screen reader hears each command with its key, row by row as the arrow keys go;
// the gaps between the groups are passed over.
TEST_F(ShortcutWindow, ArrowKeysReadEachCommandWithItsKey) {
    // These steps are set up first because trigger() at the end opens the window, and they run
    // while it is open.
    platform.expectModal(QStringLiteral("FTastaturkuerzel"), [](QDialog& window) {
        // focusWidget() answers only for the active window, and a test run may have no window
        // manager to activate it.
        QApplication::setActiveWindow(&window);
        QWidget* table = QApplication::focusWidget();
        ASSERT_EQ(table, window.findChild<QListWidget*>(QStringLiteral("LVTastaturkuerzel")));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table);
        EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Tastaturkürzel"));
        QStringList heard;
        // The row is read before the key is pressed, so the first row must be current from the
        // start. 15 presses reach the last of the 16 commands; further ones stay there, and the
        // comparison with the last name keeps it from being added again. A stop on a gap would add
        // an extra name.
        for (int press = 0; press < 20; ++press) {
            const QString row = list->focusChild()->text(QAccessible::Name);
            if (heard.isEmpty() || heard.last() != row) heard << row;
            QTest::keyClick(table, Qt::Key_Down);
        }
        EXPECT_EQ(heard, Texts({"neue Datei: STRG + N", "Datei öffnen: STRG + O", "Datei speichern: STRG + S",
                                "Export in Textdatei: STRG + T", "Export in HTML-Datei: STRG + H",
                                "Programm beenden: ALT + F 4", "Film hinzufügen: STRG + ALT + F",
                                "Spiel hinzufügen: STRG + ALT + S", "Suche: F 3",
                                "Filme alphabetisch sortieren: F 5 ( Filmliste markiert )",
                                "Filme nach CD-Format sortieren: F 6 ( Filmliste markiert )",
                                "Spiele alphabetisch sortieren: F 5 ( Spieleliste markiert )",
                                "Verleihliste ein- / ausblenden: F 11", "Wunschlisten ein- / ausblenden: F 12",
                                "Optionen: F 10", "Programminfo: F 1"}));
        // Escape closes the window, so that trigger() can return.
        QTest::keyClick(table, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
    haupt->findChild<QAction*>(QStringLiteral("bersichtderTastaturkzel1"))->trigger();
}

// Each action of the window stands beside the key that really runs it in the main
// window, its line filled with dots up to the keys' column.
TEST_F(ShortcutWindow, ListsTheKeysTheMenusReallyHave) {
    TFTastaturkuerzel& window = *app->windows().FTastaturkuerzel;
    const auto [actions, keys] = Columns(window);
    // Checked first, since the rows below index both lists up to 24.
    ASSERT_EQ(actions.size(), 25);
    ASSERT_EQ(keys.size(), 25);
    struct Row {
        int line;
        const char* action;
        const char* key;
        const char* command;  // the menu item with that key; nullptr for the window's own Alt+F4
        QKeySequence sequence;
    };
    const Row rows[] = {
        {1, "neue Datei", "[ STRG ] + [ N ]", "MainNew", QKeySequence(QStringLiteral("Ctrl+N"))},
        {2, "Datei öffnen", "[ STRG ] + [ O ]", "MainLoad", QKeySequence(QStringLiteral("Ctrl+O"))},
        {3, "Datei speichern", "[ STRG ] + [ S ]", "MainSave", QKeySequence(QStringLiteral("Ctrl+S"))},
        {5, "Export in Textdatei", "[ STRG ] + [ T ]", "txtexport", QKeySequence(QStringLiteral("Ctrl+T"))},
        {6, "Export in HTML-Datei", "[ STRG ] + [ H ]", "HTMLDateihtmhtml1", QKeySequence(QStringLiteral("Ctrl+H"))},
        {8, "Programm beenden", "[ ALT ] + [ F 4 ]", nullptr, {}},
        {10, "Film hinzufügen", "[ STRG ] + [ ALT ] + [ F ]", "Film1", QKeySequence(QStringLiteral("Ctrl+Alt+F"))},
        {11, "Spiel hinzufügen", "[ STRG ] + [ ALT ] + [ S ]", "Spiel2", QKeySequence(QStringLiteral("Ctrl+Alt+S"))},
        {13, "Suche", "[ F 3 ]", "Suche1", QKeySequence(Qt::Key_F3)},
        {15, "Filme alphabetisch sortieren", "[ F 5 ]  ( Filmliste markiert )", "aufsteigend1",
         QKeySequence(Qt::Key_F5)},
        {16, "Filme nach CD-Format sortieren", "[ F 6 ]  ( Filmliste markiert )", "aufsteigend3",
         QKeySequence(Qt::Key_F6)},
        {18, "Spiele alphabetisch sortieren", "[ F 5 ]  ( Spieleliste markiert )", "aufsteigend5",
         QKeySequence(Qt::Key_F5)},
        {20, "Verleihliste ein- / ausblenden", "[ F 11 ]", "VerleihListeanzeigen", QKeySequence(Qt::Key_F11)},
        {21, "Wunschlisten ein- / ausblenden", "[ F 12 ]", "WunschlistefrFilmeSpieleanzeigen1",
         QKeySequence(Qt::Key_F12)},
        {23, "Optionen", "[ F 10 ]", "Optionen1", QKeySequence(Qt::Key_F10)},
        {25, "Programminfo", "[ F 1 ]", "info1", QKeySequence(Qt::Key_F1)},
    };
    QList<int> filled;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        const QString action = actions[r.line - 1];
        const QString caption = QString::fromUtf8(r.action);
        EXPECT_TRUE(action.startsWith(caption));
        // At least one dot must follow the caption, and the next check allows nothing but dots up
        // to the end.
        EXPECT_GT(action.size(), caption.size());
        EXPECT_EQ(action.mid(caption.size()), QString(action.size() - caption.size(), QLatin1Char('.')));
        EXPECT_EQ(keys[r.line - 1], QString::fromUtf8(r.key));
        if (r.command) {
            const auto* command = haupt->findChild<QAction*>(QString::fromLatin1(r.command));
            // Ends the test before a missing menu item is dereferenced.
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->shortcut(), r.sequence);
        }
        filled << r.line;
    }
    // The 9 lines without an entry in rows must be blank in both columns, so a new command in the
    // window needs a row above.
    for (int line = 1; line <= 25; ++line) {
        if (filled.contains(line)) continue;
        EXPECT_EQ(actions[line - 1], QString()) << line;
        EXPECT_EQ(keys[line - 1], QString()) << line;
    }
}

}  // namespace
