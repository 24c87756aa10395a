/*
 * Drives the main window's sort commands through their menu actions and through F5 and F6, then
 * compares three things that have to agree: the collection's stored order, the lines of the list
 * box and the fields showing the selected entry. The films go in unsorted, so a sort that does
 * nothing is noticed. Further tests cover a change made right after a sort, an empty list, the
 * list a key acts on, and the order after saving and opening again.
 */
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "support/main_window_fixture.h"

namespace {

class SortCommands : public MainWindowTest {
protected:
    // The name has to be the action's exact object name: findChild returns null for an unknown
    // one, and the result is dereferenced at once.
    void trigger(const char* name) { haupt->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    void addFilms() {
        // The order b, c, a is not sorted by name, by count or by format.
        addFilm(QStringLiteral("b"), QStringLiteral("10"), QStringLiteral("VCD"));
        addFilm(QStringLiteral("c"), QStringLiteral("9"), QStringLiteral("AVI"));
        addFilm(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("DVD"));
    }

    void expectListMatchesStore() {
        const auto& films = haupt->DatBas().films().all();
        // Stops here when the lengths differ, so the loop asks the list box for existing lines
        // only.
        ASSERT_EQ(static_cast<int>(films.size()), ui->LBFilme->count());
        for (std::size_t i = 0; i < films.size(); ++i) {
            EXPECT_EQ(ui->LBFilme->line(static_cast<int>(i)), FilmEntryText(films[i]));
        }
    }
};

TEST_F(SortCommands, MenuItemsSortByTheirKeys) {
    addFilms();
    addSpiel(QStringLiteral("z"));
    addSpiel(QStringLiteral("y"));
    struct Case {
        const char* item;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"aufsteigend1", {"a", "b", "c"}}, {"absteigend1", {"c", "b", "a"}},
        {"aufsteigend2", {"a", "b", "c"}},                                     // CD-Anzahl as text: 1, 10, 9
        {"absteigend2", {"c", "b", "a"}},  {"aufsteigend3", {"c", "a", "b"}},  // AVI, DVD, VCD
    };
    // The cases share one window, so each sort starts from the order the previous one left.
    for (const auto& c : cases) {
        trigger(c.item);
        EXPECT_EQ(filmNames(), c.names) << c.item;
        expectListMatchesStore();
        EXPECT_EQ(ui->LBFilme->itemIndex(), 0);
        EXPECT_EQ(ui->EFFilm->text(), QString::fromStdString(c.names.front()));  // the fields follow
        EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("1"));
    }
    // The film sorts have left the games in the order they were added.
    EXPECT_EQ(Lines(ui->LBSpiele), (Texts({"z  ( Sport )", "y  ( Sport )"})));
    trigger("aufsteigend5");
    EXPECT_EQ(Lines(ui->LBSpiele).first(), QStringLiteral("y  ( Sport )"));
}

TEST_F(SortCommands, ChangeAfterASortRewritesTheFirstEntryOnly) {
    addFilms();
    trigger("aufsteigend1");
    ui->EFKommentar->setText(QStringLiteral("geändert"));
    // The sort selected entry 0, so the change goes to "a". Fields still holding another film's
    // values would overwrite its name or its count of 1.
    ui->SBFilmchange->click();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(haupt->DatBas().films().all()[0].CDAnzahl.str(), "1");
}

TEST_F(SortCommands, SortingAnEmptyListStillMarksTheCollection) {
    trigger("absteigend8");
    EXPECT_EQ(ui->LBFilme->itemIndex(), -1);
    EXPECT_TRUE(haupt->DateiGeaendert());
}

TEST_F(SortCommands, F5AndF6ActOnlyInTheirOwnList) {
    addFilms();
    addSpiel(QStringLiteral("z"));
    addSpiel(QStringLiteral("y"));
    ui->EFFilm->setFocus();
    QTest::keyClick(ui->EFFilm, Qt::Key_F5);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"b", "c", "a"}));

    ui->LBSpiele->setFocus();
    QTest::keyClick(ui->LBSpiele, Qt::Key_F6);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"b", "c", "a"}));
    QTest::keyClick(ui->LBSpiele, Qt::Key_F5);
    EXPECT_EQ(Lines(ui->LBSpiele).first(), QStringLiteral("y  ( Sport )"));
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"b", "c", "a"}));

    ui->LBFilme->setFocus();
    // F6 orders by format (AVI, DVD, VCD), which gives c, a, b.
    QTest::keyClick(ui->LBFilme, Qt::Key_F6);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"c", "a", "b"}));
    QTest::keyClick(ui->LBFilme, Qt::Key_F5);
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SortCommands, ASortedCollectionKeepsItsOrderThroughSaveAndOpen) {
    addFilms();
    trigger("absteigend1");
    const QString file = QString::fromStdString(dir.file("sortiert.tsl"));
    // The answer has to be registered before the save is triggered, because the trigger opens the
    // dialog.
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), file);
    ui->MainSave->trigger();
    start({file});
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"c", "b", "a"}));
}

}  // namespace
