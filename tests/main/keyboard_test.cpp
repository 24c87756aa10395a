// The main window by keyboard alone: the keys of the focused panel, the keys that act
// anywhere, Enter in the free-text lists, and no key claimed twice.
#include <QAction>
#include <QShortcut>
#include <QTest>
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
    for (const char* added : {"Ctrl+Return", "Alt+Up", "Alt+Down", "Ctrl+L", "Ctrl+Shift+C", "Ctrl+K", "Ctrl+F"}) {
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
