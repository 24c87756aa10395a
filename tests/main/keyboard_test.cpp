// The main window by keyboard alone: the keys of the focused panel, the keys that act
// anywhere, Enter in the free-text lists, and no key claimed twice.
#include <QAction>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "data/collection_file.h"
#include "export/aux_texts.h"
#include "export/credits.h"
#include "support/main_window_fixture.h"

namespace {

class Keyboard : public MainWindowTest {
protected:
    void press(QWidget* where, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        where->setFocus();
        QTest::keyClick(where, key, modifiers);
    }

    TDatBas savedAs(const char* name, CollectionLines& lines) {
        const QString file = QString::fromStdString(dir.file(name));
        platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), file);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        TDatBas store;
        ReadCollectionFile(file.toStdString(), store, lines);
        return store;
    }
};

TEST_F(Keyboard, PanelKeysChangeMoveAndLendTheFilmDownToTheFile) {
    for (const char* name : {"Alien", "Brazil", "Cars"}) addFilm(QString::fromLatin1(name));
    press(ui->LBFilme, Qt::Key_Home);
    QTest::keyClick(ui->LBFilme, Qt::Key_Down);  // Brazil, shown in the fields
    ASSERT_EQ(ui->EFFilm->text(), QStringLiteral("Brazil"));

    // Typed into a field, taken with Ctrl+Return from that field.
    ui->EFKommentar->setFocus();
    QTest::keyClicks(ui->EFKommentar, QStringLiteral("Director's Cut"));
    QTest::keyClick(ui->EFKommentar, Qt::Key_Return, Qt::ControlModifier);
    // Moved from the list and from a field.
    press(ui->LBFilme, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Brazil", "Alien", "Cars"}));
    press(ui->EFCDAnzahl, Qt::Key_Down, Qt::AltModifier);
    press(ui->EFGenre, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Cars", "Brazil"}));
    EXPECT_EQ(ui->LBFilme->itemIndex(), 2);
    // A move past the end does nothing.
    press(ui->LBFilme, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Cars", "Brazil"}));

    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QStringLiteral("Tom"));
    press(ui->EFFilm, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Lines(ui->LBVerleih), QStringList{QStringLiteral("Tom - Brazil  ( 1 * DVD )")});

    CollectionLines lines;
    const TDatBas saved = savedAs("tasten.tsl", lines);
    ASSERT_EQ(saved.FilmCount(), 3);
    TFilm third;
    saved.FilmGet(3, third);
    EXPECT_EQ(third.Name.str(), "Brazil");
    EXPECT_EQ(third.Kommentar.str(), "Director's Cut");
    EXPECT_EQ(lines.verleih, std::vector<std::string>{"Tom - Brazil  ( 1 * DVD )"});
}

// Each key acts in the panel that has the focus, and only there; keys that act
// anywhere act from every panel.
TEST_F(Keyboard, PanelKeysActOnlyInTheirOwnPanel) {
    addFilm(QStringLiteral("Alien"));
    addFilm(QStringLiteral("Brazil"));
    addSpiel(QStringLiteral("Doom"));
    addSpiel(QStringLiteral("Myst"));
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    const std::vector<std::string> films = {"Alien", "Brazil"};
    const auto spiele = [this] {
        std::vector<std::string> names;
        for (const auto& s : haupt->DatBas().spiele().all()) names.push_back(s.Name.str());
        return names;
    };
    struct Case {
        QWidget* focus;
        const char* where;
    };
    // Alt+Up from outside the film panel leaves the films alone.
    for (const Case& c :
         {Case{ui->ESSpiel, "game field"}, Case{ui->LBVerleih, "lending list"}, Case{ui->LBFilmeW, "film wishes"}}) {
        press(c.focus, Qt::Key_Up, Qt::AltModifier);
        EXPECT_EQ(filmNames(), films) << c.where;
    }
    EXPECT_EQ(spiele(), (std::vector<std::string>{"Myst", "Doom"}));
    // Ctrl+L in the game panel lends the game.
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QString());
    press(ui->ESGenre, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Lines(ui->LBVerleih).last(), QStringLiteral("Myst  ( Sport )"));
    // Ctrl+L and Ctrl+Return outside both panels do nothing (no question is asked).
    press(ui->LBVerleih, Qt::Key_L, Qt::ControlModifier);
    press(ui->LBSpieleW, Qt::Key_Return, Qt::ControlModifier);

    // Statistics to the clipboard and the film lookup, from any panel.
    for (QWidget* focus : {static_cast<QWidget*>(ui->LBVerleih), static_cast<QWidget*>(ui->ESKommentar)}) {
        platform.setClipboardText(QString());
        press(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(platform.lastClipboardText().startsWith(QStringLiteral("Es befinden sich 2 Filme")))
            << platform.lastClipboardText().toStdString();
        EXPECT_EQ(haupt->statusText(), QStringLiteral("Statistik in die Zwischenablage kopiert"));
        platform.expectInput(QStringLiteral("(Eingabe nicht zwingend erforderlich)"),
                             QStringLiteral("Nach welchem Film suchen Sie?"), QStringLiteral("Heat"));
        platform.expectOpenExternally(QString::fromStdString(FilmSearchAddress(TessarinCredits(), "Heat")));
        press(focus, Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(platform.done());
    }
}

TEST_F(Keyboard, PanelKeysDoNothingWhileTheirButtonIsDisabled) {
    ASSERT_FALSE(ui->SBFilmchange->isEnabled());
    ui->EFFilm->setText(QStringLiteral("Alien"));
    press(ui->EFFilm, Qt::Key_Return, Qt::ControlModifier);  // no record, no message
    press(ui->EFFilm, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(haupt->DatBas().FilmCount(), 0);
    EXPECT_FALSE(haupt->DateiGeaendert());
}

TEST_F(Keyboard, EnterInTheFreeTextListsShowsTheWholeLine) {
    struct Case {
        QAbstractButton* add;
        const char* caption;
        TListBox* list;
    };
    const Case cases[] = {
        {ui->SBVerleihadd, "Verleih:", ui->LBVerleih},
        {ui->SBFilmWadd, "Wunschliste - Filme:", ui->LBFilmeW},
        {ui->SBSpielWadd, "Wunschliste - Spiele:", ui->LBSpieleW},
    };
    const QString longLine =
        QStringLiteral("Tom hat den Film seit dem letzten Sommer und bringt ihn zurück, sobald er kann");
    for (const Case& c : cases) {
        press(c.list, Qt::Key_Return);  // empty list: nothing
        addLine(c.add, QString::fromUtf8(c.caption), QStringLiteral("kurz"));
        addLine(c.add, QString::fromUtf8(c.caption), longLine);
        press(c.list, Qt::Key_Up);
        platform.expectPlainMessage(QStringLiteral("kurz"));
        QTest::keyClick(c.list, Qt::Key_Return);
        platform.expectPlainMessage(longLine);
        QTest::keyClick(c.list, Qt::Key_Down);
        QTest::keyClick(c.list, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(platform.done()) << c.caption;
    }
}

// Shift+F10 opens the focused list's popup menu at its selected line, scrolled into
// view, or at its top-left corner when the list has none.
TEST_F(Keyboard, ShiftF10OpensThePopupOfTheFocusedList) {
    struct Case {
        TListBox* list;
        const char* menu;
        std::function<void(int)> add;  // adds the i-th entry
    };
    const auto lineAdder = [this](QAbstractButton* add, const char* caption) {
        return [this, add, caption](int i) {
            addLine(add, QString::fromUtf8(caption), QStringLiteral("Zeile %1").arg(i));
        };
    };
    const Case cases[] = {
        {ui->LBFilme, "PopupMenuFilme", [this](int i) { addFilm(QStringLiteral("Film %1").arg(i)); }},
        {ui->LBSpiele, "PopupMenuSpiele", [this](int i) { addSpiel(QStringLiteral("Spiel %1").arg(i)); }},
        {ui->LBVerleih, "PopupMenuV", lineAdder(ui->SBVerleihadd, "Verleih:")},
        {ui->LBFilmeW, "PopupMenuFilmeW", lineAdder(ui->SBFilmWadd, "Wunschliste - Filme:")},
        {ui->LBSpieleW, "PopupMenuSpieleW", lineAdder(ui->SBSpielWadd, "Wunschliste - Spiele:")},
    };
    // Qt moves a popup that would leave the screen, so the check is that it touches the
    // place, or the nearest place on the screen (the test screen is smaller than the window).
    const auto touches = [](const QMenu* popup, QPoint at) {
        const QRect screen = popup->screen()->availableGeometry();
        at = {std::clamp(at.x(), screen.left(), screen.right()), std::clamp(at.y(), screen.top(), screen.bottom())};
        return popup->geometry().adjusted(-1, -1, 1, 1).contains(at);
    };
    const auto openByKey = [this](TListBox* list, const char* menu) {
        press(list, Qt::Key_F10, Qt::ShiftModifier);
        auto* popup = Named<QMenu>(*haupt, menu);
        EXPECT_TRUE(popup->isVisible()) << menu;
        return popup;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        QMenu* popup = openByKey(c.list, c.menu);  // empty: nothing selected
        EXPECT_TRUE(touches(popup, c.list->viewport()->mapToGlobal(QPoint(0, 0))));
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_FALSE(popup->isVisible());

        for (int i = 0; i < 15; ++i) c.add(i);
        press(c.list, Qt::Key_Home);
        for (int i = 0; i < 12; ++i) QTest::keyClick(c.list, Qt::Key_Down);
        ASSERT_EQ(c.list->itemIndex(), 12);
        c.list->scrollToTop();  // the key scrolls the selected line back into view
        popup = openByKey(c.list, c.menu);
        const QRect line = c.list->visualRect(c.list->currentIndex());
        EXPECT_TRUE(c.list->viewport()->rect().contains(line));
        EXPECT_TRUE(touches(popup, c.list->viewport()->mapToGlobal(line.center())));
        EXPECT_FALSE(touches(popup, c.list->viewport()->mapToGlobal(QPoint(0, 0))));
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_TRUE(platform.done());
    }
    // In an edit field the key opens nothing.
    press(ui->EFFilm, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Delete in a list runs its delete command and Insert the add command of the lending
// and wish lists, as their buttons do; in an edit field Delete only edits the text.
TEST_F(Keyboard, DeleteAndInsertInTheListsDownToTheFile) {
    for (const char* name : {"Alien", "Brazil", "Cars"}) addFilm(QString::fromLatin1(name));
    addSpiel(QStringLiteral("Doom"));
    addSpiel(QStringLiteral("Myst"));

    press(ui->LBFilme, Qt::Key_Home);
    QTest::keyClick(ui->LBFilme, Qt::Key_Down);  // Brazil
    press(ui->EFFilm, Qt::Key_Home);
    QTest::keyClick(ui->EFFilm, Qt::Key_Delete);
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("razil"));
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Brazil", "Cars"}));
    press(ui->LBFilme, Qt::Key_Delete);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"Alien", "Cars"}));
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Alien"));  // the line above, shown
    press(ui->LBSpiele, Qt::Key_End);
    QTest::keyClick(ui->LBSpiele, Qt::Key_Delete);
    QTest::keyClick(ui->LBSpiele, Qt::Key_Insert);  // no add command for records: nothing
    ASSERT_EQ(haupt->DatBas().SpielCount(), 1);

    struct Case {
        TListBox* list;
        const char* caption;
    };
    const Case cases[] = {
        {ui->LBVerleih, "Verleih:"},
        {ui->LBFilmeW, "Wunschliste - Filme:"},
        {ui->LBSpieleW, "Wunschliste - Spiele:"},
    };
    for (const Case& c : cases) {
        for (const char* text : {"eins", "zwei", "drei"}) {
            platform.expectInput(QString::fromUtf8(c.caption), QStringLiteral("Neue Notiz:"),
                                 QString::fromLatin1(text));
            press(c.list, Qt::Key_Insert);
        }
        platform.expectInput(QString::fromUtf8(c.caption), QStringLiteral("Neue Notiz:"), std::nullopt);
        QTest::keyClick(c.list, Qt::Key_Insert);         // cancelled: nothing added
        EXPECT_EQ(c.list->itemIndex(), 2) << c.caption;  // the new line is selected
        QTest::keyClick(c.list, Qt::Key_Up);
        QTest::keyClick(c.list, Qt::Key_Delete);  // "zwei"
        EXPECT_EQ(Lines(c.list), (Texts({"eins", "drei"}))) << c.caption;
        EXPECT_EQ(c.list->itemIndex(), 0) << c.caption;
    }
    // A list emptied by Delete: the key does nothing more, as its disabled button.
    press(ui->LBSpieleW, Qt::Key_Delete);
    QTest::keyClick(ui->LBSpieleW, Qt::Key_Delete);
    ASSERT_FALSE(ui->SBSpielWdel->isEnabled());
    QTest::keyClick(ui->LBSpieleW, Qt::Key_Delete);
    EXPECT_EQ(ui->LBSpieleW->count(), 0);

    CollectionLines lines;
    const TDatBas saved = savedAs("tasten.tsl", lines);
    ASSERT_EQ(saved.FilmCount(), 2);
    TFilm second;
    saved.FilmGet(2, second);
    EXPECT_EQ(second.Name.str(), "Cars");
    TSpiel only;
    ASSERT_EQ(saved.SpielCount(), 1);
    saved.SpielGet(1, only);
    EXPECT_EQ(only.Name.str(), "Doom");
    EXPECT_EQ(lines.verleih, (std::vector<std::string>{"eins", "drei"}));
    EXPECT_EQ(lines.filmWunsch, (std::vector<std::string>{"eins", "drei"}));
    EXPECT_TRUE(lines.spielWunsch.empty());
}

// Two commands on one key would leave one of them out of reach. A key may serve
// twice only where each use is bound to its own part of the window.
TEST_F(Keyboard, NoKeyIsClaimedTwice) {
    struct Use {
        QString command;
        Qt::ShortcutContext context;
        QList<QWidget*> owners;
    };
    std::multimap<QString, Use> uses;
    for (QAction* action : haupt->findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            QList<QWidget*> owners;
            for (QObject* o : action->associatedObjects()) {
                if (auto* w = qobject_cast<QWidget*>(o)) owners << w;
            }
            uses.emplace(key.toString(), Use{action->objectName(), action->shortcutContext(), owners});
        }
    }
    for (QShortcut* shortcut : haupt->findChildren<QShortcut*>()) {
        uses.emplace(shortcut->key().toString(),
                     Use{shortcut->objectName(), shortcut->context(), {qobject_cast<QWidget*>(shortcut->parent())}});
    }
    const auto apart = [](const Use& a, const Use& b) {
        const auto bound = [](Qt::ShortcutContext c) {
            return c == Qt::WidgetShortcut || c == Qt::WidgetWithChildrenShortcut;
        };
        if (!bound(a.context) || !bound(b.context)) return false;
        for (QWidget* x : a.owners) {
            for (QWidget* y : b.owners) {
                if (x == y || x->isAncestorOf(y) || y->isAncestorOf(x)) return false;
            }
        }
        return true;
    };
    for (const char* added :
         {"Ctrl+Return", "Alt+Up", "Alt+Down", "Ctrl+L", "Ctrl+Shift+C", "Ctrl+K", "Ctrl+F", "Del", "Ins"}) {
        EXPECT_GE(uses.count(QString::fromLatin1(added)), 1u) << added;
    }
    for (auto it = uses.begin(); it != uses.end(); ++it) {
        for (auto other = std::next(it); other != uses.end() && other->first == it->first; ++other) {
            EXPECT_TRUE(apart(it->second, other->second))
                << it->first.toStdString() << ": " << it->second.command.toStdString() << " and "
                << other->second.command.toStdString();
        }
    }
}

}  // namespace
