// After a dialog closes, the window that opened it is active again and its control
// has the keyboard. Only a real window manager decides which window is active, so
// these tests run on X with one (ctest -R WindowManagerFocus starts Xvfb and openbox)
// and skip elsewhere.
#include <QAbstractItemView>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "data/collection_file.h"
#include "dialogs/info.h"
#include "dialogs/optionen.h"
#include "platform/qt_platform.h"
#include "support/main_window_fixture.h"
#include "views/detailansicht.h"
#include "views/string_grid.h"
#include "views/suche.h"
#include "views/uebersicht.h"

namespace {

// Processes events until done() holds or the time is up; never waits longer.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QTest::qWait(20);
    }
    return true;
}

// Runs act once a window of type Window is active as the window manager made it; a
// window that never becomes active, or that act leaves open, fails the test and is
// closed, so nothing hangs.
template <typename Window>
void WhenActive(std::function<void(Window&)> act) {
    QTimer::singleShot(10, [act] {
        Window* window = nullptr;
        const bool active = WaitFor([&] {
            window = qobject_cast<Window*>(QApplication::activeWindow());
            return window != nullptr;
        });
        if (!active) {
            ADD_FAILURE() << "no " << Window::staticMetaObject.className() << " became active";
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible())
                    dialog->reject();
            }
            return;
        }
        act(*window);
        QTimer::singleShot(3000, window, [window] {
            if (!window->isVisible()) return;
            ADD_FAILURE() << "the window is still open";
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        });
    });
}

// Keys as a keyboard sends them, through the X server to whichever window the window
// manager gave the focus (xdotool's XTEST). False when xdotool could not run.
bool XKeys(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    const bool ran =
        xdotool.waitForFinished(5000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    if (!ran) xdotool.kill();
    return ran;
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

class UnderWindowManager : public MainWindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
            qEnvironmentVariableIsEmpty("TESSARIN_WINDOW_MANAGER")) {
            GTEST_SKIP() << "needs X with a window manager: ctest -R WindowManagerFocus runs it under Xvfb and openbox";
        }
        start({}, &qtPlatform);
        qtPlatform.setParentForDialogs(haupt);
        haupt->activateWindow();
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == haupt; }))
            << "the main window never became active";
    }

    // The main window is active again, with the keyboard in focus.
    void expectKeyboardBackIn(QWidget* focus, const char* after) {
        EXPECT_TRUE(WaitFor([&] {
            return QApplication::activeWindow() == haupt && QApplication::focusWidget() == focus;
        })) << after
            << ": active "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
            << ", focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }

    QtPlatform qtPlatform;
};

// With real keys through X, Enter in the completion list used to leave the main window
// focused for X but inactive for Qt, so no key reached it.
TEST_F(UnderWindowManager, EnterOnTheOpenDialogsCompletionGivesTheKeyboardBack) {
    TDatBas store;
    TFilm film;
    film.Name = ShortStr("Alien");
    store.FilmAdd(film);
    const std::string file = dir.file("sammlung.tsl");
    WriteCollectionFile(file, store, {});
    haupt->OpenDialog().fileName = QString::fromStdString(dir.file("x"));  // the dialog opens in the folder
    ui->LBFilme->setFocus();

    WhenActive<QFileDialog>([](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(WaitFor([&] { return name->hasFocus(); }));
        ASSERT_TRUE(XKeys({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
        ASSERT_TRUE(XKeys({QStringLiteral("type"), QStringLiteral("samm")}));
        QCompleter* completer = name->completer();
        ASSERT_NE(completer, nullptr);
        EXPECT_TRUE(WaitFor([&] { return completer->popup()->isVisible(); })) << "no completion list";
        // Down into the list, Enter takes the name and opens the file.
        ASSERT_TRUE(XKeys({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
        if (!WaitFor([&] { return !dialog.isVisible(); }, 2000))
            XKeys({QStringLiteral("key"), QStringLiteral("Return")});
    });
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    expectKeyboardBackIn(ui->LBFilme, "open");
}

TEST_F(UnderWindowManager, EveryDialogGivesTheKeyboardBackToItsOpener) {
    addFilm(QStringLiteral("Alien"));
    // Each closed with Escape, from a control of its own choosing.
    const auto escapeFrom = [this](auto* window, QWidget* focus, Qt::Key open, const char* which) {
        focus->setFocus();
        WhenActive<std::remove_pointer_t<decltype(window)>>([](auto&) { Key(Qt::Key_Escape); });
        Key(open);
        expectKeyboardBackIn(focus, which);
    };
    AppWindows& w = app->windows();
    escapeFrom(w.FOptionen, ui->EFKommentar, Qt::Key_F10, "options");
    escapeFrom(w.FSuche, ui->LBFilme, Qt::Key_F3, "search");
    escapeFrom(w.FFInfo, ui->ESSpiel, Qt::Key_F1, "info");

    // A message: the empty game title, answered with Enter.
    ui->ESSpiel->clear();
    ui->ESKommentar->setFocus();
    WhenActive<QMessageBox>([](QMessageBox&) { Key(Qt::Key_Return); });
    Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    expectKeyboardBackIn(ui->ESSpiel, "message");  // the add command puts the focus into the title

    // The detail view gives the keyboard back to the overview's table, the overview to the main window.
    ui->LBFilme->setFocus();
    WhenActive<TFUebersicht>([](TFUebersicht& overview) {
        Key(Qt::Key_Down);
        WhenActive<TFDetailansicht>([](TFDetailansicht&) { Key(Qt::Key_Escape); });
        Key(Qt::Key_Return);
        EXPECT_TRUE(WaitFor([&] {
            return QApplication::activeWindow() == &overview && qobject_cast<TStringGrid*>(QApplication::focusWidget());
        })) << "the overview did not get the keyboard back";
        Key(Qt::Key_Escape);
    });
    ui->Filme1->trigger();
    expectKeyboardBackIn(ui->LBFilme, "overview");
}

// The search window and the table overview open with their frame's corner on the main
// window's, the first time as every time after. X tells a window its frame only once the
// window manager has framed it, so the first opening is where it could go wrong.
TEST_F(UnderWindowManager, SearchAndOverviewOpenOnTheMainWindowsCorner) {
    addFilm(QStringLiteral("Alien"));
    const auto frameCorner = [](QWidget& window) { return window.windowHandle()->framePosition(); };
    const auto expectOnMainCorner = [&](QWidget& window, const std::string& which) {
        const bool there = WaitFor([&] { return frameCorner(window) == frameCorner(*haupt); }, 2000);
        EXPECT_TRUE(there) << which << " opened at " << frameCorner(window).x() << "," << frameCorner(window).y()
                           << ", the main window stands at " << frameCorner(*haupt).x() << ","
                           << frameCorner(*haupt).y();
    };
    for (int opening = 1; opening <= 2; ++opening) {
        const std::string round = std::to_string(opening) + ". opening of the ";
        WhenActive<TFSuche>([&](TFSuche& search) {
            expectOnMainCorner(search, round + "search");
            Key(Qt::Key_Escape);
        });
        ui->LBFilme->setFocus();
        Key(Qt::Key_F3);
        WhenActive<TFUebersicht>([&](TFUebersicht& overview) {
            expectOnMainCorner(overview, round + "overview");
            Key(Qt::Key_Escape);
        });
        ui->Filme1->trigger();
        // The windows follow the main window.
        const QPoint moved = haupt->pos() + QPoint(40, 30);
        haupt->move(moved);
        WaitFor([&] { return haupt->pos() == moved; }, 2000);
    }
}

}  // namespace
