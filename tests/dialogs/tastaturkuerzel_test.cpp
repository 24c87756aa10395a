#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "dialogs/tastaturkuerzel.h"
#include "support/main_window_fixture.h"

namespace {

class ShortcutWindow : public MainWindowTest {};

TEST_F(ShortcutWindow, AllTwentyFiveLinesOfBothColumnsAreVisible) {
    TFTastaturkuerzel& window = *app->windows().FTastaturkuerzel;
    window.show();
    for (QPlainTextEdit* memo : {Named<QPlainTextEdit>(window, "Memo1"), Named<QPlainTextEdit>(window, "Memo2")}) {
        SCOPED_TRACE(memo->objectName().toStdString());
        EXPECT_EQ(memo->document()->blockCount(), 25);
        QTextCursor last(memo->document()->lastBlock());
        EXPECT_LE(memo->cursorRect(last).bottom(), memo->viewport()->height());
        EXPECT_GE(memo->cursorRect(QTextCursor(memo->document())).top(), 0);
    }
    window.close();
}

// Each action of the window stands beside the key that really runs it in the main
// window, its line filled with dots up to the keys' column.
TEST_F(ShortcutWindow, ListsTheKeysTheMenusReallyHave) {
    TFTastaturkuerzel& window = *app->windows().FTastaturkuerzel;
    const QStringList actions = Named<QPlainTextEdit>(window, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    const QStringList keys = Named<QPlainTextEdit>(window, "Memo2")->toPlainText().split(QLatin1Char('\n'));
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
        EXPECT_GT(action.size(), caption.size());
        EXPECT_EQ(action.mid(caption.size()), QString(action.size() - caption.size(), QLatin1Char('.')));
        EXPECT_EQ(keys[r.line - 1], QString::fromUtf8(r.key));
        if (r.command) {
            const auto* command = haupt->findChild<QAction*>(QString::fromLatin1(r.command));
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->shortcut(), r.sequence);
        }
        filled << r.line;
    }
    for (int line = 1; line <= 25; ++line) {
        if (filled.contains(line)) continue;
        EXPECT_EQ(actions[line - 1], QString()) << line;
        EXPECT_EQ(keys[line - 1], QString()) << line;
    }
}

}  // namespace
