#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "dialogs/tastaturkuerzel.h"
#include "support/main_window_fixture.h"
#include "ui_tastaturkuerzel.h"

namespace {

class ShortcutWindow : public MainWindowTest {};

TEST_F(ShortcutWindow, AllTwentyFiveLinesOfBothColumnsAreVisible) {
    TFTastaturkuerzel& window = *app->windows().FTastaturkuerzel;
    window.show();
    for (QPlainTextEdit* memo : {window.form().Memo1, window.form().Memo2}) {
        SCOPED_TRACE(memo->objectName().toStdString());
        EXPECT_EQ(memo->document()->blockCount(), 25);
        QTextCursor last(memo->document()->lastBlock());
        EXPECT_LE(memo->cursorRect(last).bottom(), memo->viewport()->height());
        EXPECT_GE(memo->cursorRect(QTextCursor(memo->document())).top(), 0);
    }
    window.close();
}

}  // namespace
