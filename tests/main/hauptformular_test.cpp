/*
 * Drives the main window through its buttons, menu actions, keys and mouse clicks, then checks the
 * lists, the fields, the statistics labels and the saved file. A test announces the dialogs it
 * expects, with their answers, through platform before the click or trigger that opens them,
 * because the command runs to its end inside that call. Calling start() in mid-test gives an empty
 * collection again, so that several cases can share one test. Saving clears the changed flag, and
 * some tests save first for that reason: only then can they show that a refused or idle command
 * leaves the flag alone.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "data/collection_file.h"
#include "support/main_window_fixture.h"

namespace {

// Caption shared by most refusals. Adding a game without a usable title is the exception and has a
// longer caption of its own.
const QString kError = QStringLiteral("Fehler:");

// Adds nothing to the base fixture and only names the group. GoogleTest builds a new fixture
// object for each test, so a test must add the entries it needs itself.
class StartAndStatistics : public MainWindowTest {};

TEST_F(StartAndStatistics, StartsEmpty) {
    EXPECT_EQ(shownTitle(), QStringLiteral(" Tessarin  [ v 1.0 ]"));
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("0"));
    EXPECT_EQ(ui->LBSpielNum->text(), QStringLiteral("0"));
    const QStringList stats = {ui->LSF->text(), ui->LSFW->text(), ui->LSS->text(), ui->LSSW->text(), ui->LSV->text()};
    // Films and games show the number of titles and, in brackets, the number of CDs. The wish
    // lists and the lending list have no CDs and show only their number of lines.
    EXPECT_EQ(stats, (Texts({"0 (0 CDs)", "0", "0 (0 CDs)", "0", "0"})));
    // These commands need a selected entry, so they start disabled. The adding buttons in the next
    // loop must work on an empty collection.
    for (QAbstractButton* b : {ui->SBFilmchange, ui->SBFilmdel, ui->SBFilmup, ui->SBFilmdown, ui->SBFilmVerleih,
                               ui->SBSpielchange, ui->SBSpieldel, ui->SBSpielup, ui->SBSpieldown, ui->SBSpielVerleih,
                               ui->SBVerleihdel, ui->SBFilmWdel, ui->SBSpielWdel}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    for (QAbstractButton* b : {ui->SBFilmadd, ui->SBSpieladd, ui->SBFilmWadd, ui->SBSpielWadd, ui->SBVerleihadd}) {
        EXPECT_TRUE(b->isEnabled());
    }
    // Only the text is empty; the box still has its items to choose from, as the test of the New
    // command checks for a cleared window.
    EXPECT_TRUE(ui->EFCDFormat->currentText().isEmpty());
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_TRUE(ui->LSF->font().bold());
    EXPECT_FALSE(ui->LStat1->font().bold());
    EXPECT_TRUE(ui->GBFilme->font().bold());
    EXPECT_FALSE(ui->LBFilme->font().bold());
}

TEST_F(StartAndStatistics, FilmCDsFollowTheCountingRules) {
    struct Case {
        std::vector<const char*> counts;
        const char* panel;
    };
    // A count that is no number is taken as 1, so "2", "abc" and "" make 2 + 1 + 1 = 4. A negative
    // count lowers the sum: 3 and -1 make 2. The total still does not fall below the number of
    // titles, so -5 alone shows 1 and two zeros show 2. A leading blank is accepted but a trailing
    // one makes the text unreadable, hence 7 against 1. Hexadecimal is read with $, 0x or X in
    // front: $A is 10, and 0x10 with X2 is 16 + 2 = 18.
    const Case cases[] = {
        {{"2", "abc", ""}, "3 (4 CDs)"}, {{"0", "0"}, "2 (2 CDs)"},      {{"3", "-1"}, "2 (2 CDs)"},
        {{"-5"}, "1 (1 CDs)"},           {{" 7"}, "1 (7 CDs)"},          {{"7 "}, "1 (1 CDs)"},
        {{"$A"}, "1 (10 CDs)"},          {{"0x10", "X2"}, "2 (18 CDs)"},
    };
    for (const auto& c : cases) {
        // Each case needs an empty collection, because the panel shows totals over all films and
        // earlier cases would add to them.
        start();
        int n = 0;  // titles of their own, or adding asks about the same title
        for (const char* count : c.counts) addFilm(QStringLiteral("F%1").arg(++n), QString::fromUtf8(count));
        EXPECT_EQ(ui->LSF->text(), QString::fromUtf8(c.panel)) << c.counts.size() << " films";
    }
    // Games follow the same rule for unreadable text: 2 for the first and 1 for "abc" make 3.
    start();
    addSpiel(QStringLiteral("S1"), QStringLiteral("2"));
    addSpiel(QStringLiteral("S2"), QStringLiteral("abc"));
    EXPECT_EQ(ui->LSS->text(), QStringLiteral("2 (3 CDs)"));
}

TEST_F(StartAndStatistics, NewAsksOnlyWhenChangedAndEmptiesEverything) {
    ui->SBFileNew->click();  // unchanged: no question
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    ui->EFKommentar->setText(QStringLiteral("etwas"));
    // By now the collection has changed, so New must ask. The answer No goes on without saving,
    // which is why no file dialog is announced here.
    platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"),
                           QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    ui->MainNew->trigger();
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_EQ(haupt->DatBas().FilmCount() + haupt->DatBas().SpielCount(), 0);
    EXPECT_EQ(ui->LBVerleih->count(), 0);
    for (QLineEdit* e : {ui->EFFilm, ui->EFCDAnzahl, ui->EFKommentar, ui->ESSpiel, ui->ESCDAnzahl, ui->ESKommentar}) {
        EXPECT_TRUE(e->text().isEmpty());
    }
    // Clearing empties the text of the boxes but must keep their items, or nothing could be picked
    // for the next entry.
    for (QComboBox* c : {ui->EFCDFormat, ui->EFGenre, ui->ESGenre}) {
        EXPECT_TRUE(c->currentText().isEmpty());
        EXPECT_GT(c->count(), 0);
    }
    EXPECT_FALSE(ui->SBFilmdel->isEnabled());
    EXPECT_FALSE(ui->SBVerleihdel->isEnabled());
    EXPECT_EQ(ui->LSF->text(), QStringLiteral("0 (0 CDs)"));
}

TEST_F(StartAndStatistics, TabStopsAreVisibleEnabledControlsInPanelOrder) {
    const QStringList films = Texts({"LBFilme", "EFFilm", "EFCDAnzahl", "EFCDFormat", "EFGenre", "EFKommentar"});
    const QStringList spiele = Texts({"LBSpiele", "ESSpiel", "ESCDAnzahl", "ESGenre", "ESKommentar"});
    struct Case {
        const char* shown;
        QList<QAction*> hide;
        QStringList stops;
    };
    // The first case hides nothing and walks all 14 stops. The second switches off the lending
    // column and the wish lists, whose three lists must then drop out of the order.
    const Case cases[] = {
        {"everything", {}, films + Texts({"LBFilmeW"}) + spiele + Texts({"LBSpieleW", "LBVerleih"})},
        {"no lending column, no wish lists",
         {ui->VerleihListeanzeigen, ui->WunschlistefrFilmeSpieleanzeigen1},
         films + spiele},
    };
    for (const Case& c : cases) {
        for (QAction* hide : c.hide) hide->trigger();
        ui->LBFilme->setFocus();
        QStringList stops;
        // The loop may record one stop more than expected, here at most 15 for 14. A surplus
        // control therefore shows up in the comparison, and a Tab order that never returns to the
        // film list cannot keep the test running for ever.
        for (QWidget* focus = ui->LBFilme; stops.size() <= c.stops.size();) {
            // An editable combo box is the focus proxy of its line edit, so the focus widget is
            // the box itself and its own name appears in the list.
            stops << focus->objectName();
            EXPECT_TRUE(focus->isVisible() && focus->isEnabled()) << focus->objectName().toStdString();
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            // Back at the film list the round is complete. Without this check the first stop would
            // be recorded twice.
            if (focus == nullptr || focus == ui->LBFilme) break;
        }
        EXPECT_EQ(stops, c.stops) << c.shown;
        // The actions are toggles, so a second trigger brings the panels back for the next case.
        for (QAction* show : c.hide) show->trigger();
    }
}

class Editing : public MainWindowTest {};

TEST_F(Editing, AddingSelectsTheNewEntryAndEnablesOnlyItsPanel) {
    addFilm(QStringLiteral("Beispiel"), QStringLiteral("2"), QStringLiteral("DVD"));
    EXPECT_EQ(Lines(ui->LBFilme), QStringList{QStringLiteral("Beispiel  ( 2 * DVD )")});
    EXPECT_TRUE(ui->SBFilmchange->isEnabled() && ui->SBFilmVerleih->isEnabled());
    EXPECT_FALSE(ui->SBSpielchange->isEnabled());
    addFilm(QStringLiteral("Zweiter"), QString(), QString());
    // An empty count and an empty format leave their places blank, but the brackets and the star
    // stay.
    EXPECT_EQ(Lines(ui->LBFilme).last(), QStringLiteral("Zweiter  (  *  )"));
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("2"));
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Zweiter"));
    EXPECT_TRUE(haupt->DateiGeaendert());

    addSpiel(QStringLiteral("Rennen"), QStringLiteral("1"), QString());
    // A game's line shows only its genre in the brackets. The count of 1 appears nowhere in the
    // line and reaches only the statistics.
    EXPECT_EQ(Lines(ui->LBSpiele), QStringList{QStringLiteral("Rennen  (  )")});
    EXPECT_EQ(ui->LSS->text(), QStringLiteral("1 (1 CDs)"));
}

TEST_F(Editing, EmptyTitlesAreRefusedWithTheirMessages) {
    platform.expectMessage(QStringLiteral("Bitte geben Sie einen Titel für den Film ein!"), kError, MsgButtons::Ok,
                           MsgIcon::None);
    // Both title fields are still empty here. After the message the focus must be in the title
    // field that needs filling, so that the user can type at once.
    ui->Film1->trigger();
    EXPECT_TRUE(ui->EFFilm->hasFocus());
    platform.expectMessage(QStringLiteral("Bitte geben Sie einen Titel für das Spiel ein!"),
                           QStringLiteral("Fehler: Kein Spiele-Titel vorhanden!"), MsgButtons::Ok, MsgIcon::None);
    ui->Spiel2->trigger();
    EXPECT_TRUE(ui->ESSpiel->hasFocus());
    EXPECT_EQ(haupt->DatBas().FilmCount() + haupt->DatBas().SpielCount(), 0);

    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    const bool changedBefore = haupt->DateiGeaendert();
    ui->EFFilm->clear();
    ui->ESSpiel->clear();
    // Changing an entry has its own wording and a warning icon, unlike adding, so the two paths
    // need separate expectations.
    platform.expectMessage(QStringLiteral("Kein Filmname vorhanden!"), kError, MsgButtons::Ok, MsgIcon::Warning);
    ui->SBFilmchange->click();
    platform.expectMessage(QStringLiteral("Kein Spielname vorhanden!"), kError, MsgButtons::Ok, MsgIcon::Warning);
    ui->SBSpielchange->click();
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_EQ(haupt->DateiGeaendert(), changedBefore);
}

// The file marks an empty slot with the title "x": a film or game of that name would
// be gone after saving and opening again.
TEST_F(Editing, TitleXIsRefusedWithThePanelsMessage) {
    const QString refused = QStringLiteral(
        "Der Titel „x“ kann in der Datei nicht gespeichert werden. Bitte wählen Sie einen anderen Titel.");
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    // Saving clears the changed flag. Only from that state can the last check show that none of
    // the four refusals sets it.
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), QString::fromStdString(dir.file("s.tsl")));
    ui->MainSave->trigger();
    struct Case {
        QLineEdit* title;
        QAbstractButton* command;
        QString caption;
        MsgIcon icon;
    };
    const Case cases[] = {
        {ui->EFFilm, ui->SBFilmadd, kError, MsgIcon::None},
        {ui->ESSpiel, ui->SBSpieladd, QStringLiteral("Fehler: Kein Spiele-Titel vorhanden!"), MsgIcon::None},
        {ui->EFFilm, ui->SBFilmchange, kError, MsgIcon::Warning},
        {ui->ESSpiel, ui->SBSpielchange, kError, MsgIcon::Warning},
    };
    for (const Case& c : cases) {
        // The fields still hold the entry added last, so they are cleared before typing. Otherwise
        // the title would become "Alienx" or "Doomx" and would be accepted.
        c.title->clear();
        QTest::keyClicks(c.title, QStringLiteral("x"));
        platform.expectMessage(refused, c.caption, MsgButtons::Ok, c.icon);
        QTest::mouseClick(c.command, Qt::LeftButton);
    }
    // Two of the cases tried to add and two to rename, so both the number of entries and their
    // titles must be as before.
    EXPECT_EQ(filmNames(), std::vector<std::string>{"Alien"});
    EXPECT_EQ(Lines(ui->LBSpiele), Texts({"Doom  ( Sport )"}));
    EXPECT_FALSE(haupt->DateiGeaendert());
}

TEST_F(Editing, TitlesLikeXButNotExactlyXAreKeptThroughSaveAndOpen) {
    const QString path = QString::fromStdString(dir.file("s.tsl"));
    for (const char* title : {"X", "x ", " x", "xx"}) {
        ui->EFFilm->clear();
        QTest::keyClicks(ui->EFFilm, QString::fromLatin1(title));
        // The check for a title already in the list ignores case and blanks at the ends, so "x "
        // and " x" count as the "X" added first. The question quotes the title without its blanks,
        // yet the title is stored with them. "xx" is a different title and brings no question.
        if (QString::fromLatin1(title).trimmed() == QStringLiteral("x")) {  // the same title as "X": added anyway
            platform.expectMessage(QStringLiteral("„x“ ist schon in der Filmliste. Trotzdem hinzufügen?"),
                                   kApplicationTitle, MsgButtons::YesNoDefaultNo, MsgIcon::None, MsgResult::Yes);
        }
        QTest::mouseClick(ui->SBFilmadd, Qt::LeftButton);
    }
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), path);
    ui->MainSave->trigger();
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste öffnen"), path);
    ui->MainLoad->trigger();
    // The names come from the file that was just opened, so this shows that blanks at either end
    // and the capital letter survive the way through it.
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"X", "x ", " x", "xx"}));
}

TEST_F(Editing, LongTitlesAreShownWholeOnlyUntilTheListIsRebuilt) {
    const QString title(300, QLatin1Char('t'));
    addFilm(title, QStringLiteral("1"), QStringLiteral("AVI"));
    // Adding puts all 300 characters into the list line, while the title field holds only the
    // first 255 afterwards. Change takes its title from the field and rewrites the line, so the
    // last 45 characters disappear from the list.
    EXPECT_EQ(Lines(ui->LBFilme).first(), title + QStringLiteral("  ( 1 * AVI )"));
    EXPECT_EQ(ui->EFFilm->text(), title.left(255));
    ui->SBFilmchange->click();
    EXPECT_EQ(Lines(ui->LBFilme).first(), title.left(255) + QStringLiteral("  ( 1 * AVI )"));
}

TEST_F(Editing, ChangeRewritesOnlyTheSelectedRecord) {
    for (const char* n : {"A", "B", "C"}) addFilm(QString::fromLatin1(n));
    ui->LBFilme->setItemIndex(1);
    // Brings the record of "B" into the fields. Change writes all fields back, so they must belong
    // to the selected entry; here the title and the format are replaced and the count of 1 stays.
    haupt->LBFilmeClick();
    ui->EFFilm->setText(QStringLiteral("B neu"));
    ui->EFCDFormat->setCurrentText(QStringLiteral("Blu-ray"));
    ui->SBFilmchange->click();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"A", "B neu", "C"}));
    EXPECT_EQ(Lines(ui->LBFilme).at(1), QStringLiteral("B neu  ( 1 * Blu-ray )"));
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
}

TEST_F(Editing, DeleteSelectsTheEntryAbove) {
    struct Case {
        int selected;
        std::vector<std::string> left;
        int selectedAfter;
    };
    // The selection moves to the entry above and stops at the first row: 2 becomes 1, 1 becomes 0,
    // and 0 stays 0, where the former second entry now stands.
    for (const Case& c : {Case{0, {"B", "C"}, 0}, Case{2, {"A", "B"}, 1}, Case{1, {"A", "C"}, 0}}) {
        start();
        for (const char* n : {"A", "B", "C"}) addFilm(QString::fromLatin1(n));
        ui->LBFilme->setItemIndex(c.selected);
        ui->SBFilmdel->click();
        EXPECT_EQ(filmNames(), c.left);
        EXPECT_EQ(ui->LBFilme->itemIndex(), c.selectedAfter);
        // The label counts from 1 while the list index counts from 0.
        EXPECT_EQ(ui->LBFilmNum->text(), QString::number(c.selectedAfter + 1));
        EXPECT_TRUE(ui->LBFilme->hasFocus());
        EXPECT_EQ(ui->LSF->text(), QStringLiteral("2 (2 CDs)"));
    }
}

TEST_F(Editing, DeletingTheLastFilmEmptiesThePanelButKeepsTheFields) {
    addFilm(QStringLiteral("Einzig"));
    ui->SBFilmdel->click();
    EXPECT_EQ(ui->LBFilme->count(), 0);
    EXPECT_FALSE(ui->SBFilmdel->isEnabled());
    EXPECT_FALSE(ui->SBFilmVerleih->isEnabled());
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("0"));
    // The deleted entry's title stays in the field, so it can be added again without typing.
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Einzig"));

    start();
    ui->Film2->trigger();  // the menu item works on an empty list too
    // The deletion counts as a change even though there was nothing to delete.
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_EQ(ui->LSF->text(), QStringLiteral("0 (0 CDs)"));
}

TEST_F(Editing, MovingSwapsNeighboursAndStopsAtTheEnds) {
    for (const char* n : {"1", "2", "3", "4", "5"}) addFilm(QString::fromLatin1(n));
    // Index 2 is the film "3". One press up puts it at index 1, before "2". Two presses down take
    // it to index 2 and then 3, past "2" and "4". The second press only works on the right film
    // because the selection moves along with the entry.
    ui->LBFilme->setItemIndex(2);
    ui->SBFilmup->click();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"1", "3", "2", "4", "5"}));
    EXPECT_EQ(Lines(ui->LBFilme).at(1), QStringLiteral("3  ( 1 * DVD )"));
    EXPECT_EQ(ui->LBFilme->itemIndex(), 1);
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("2"));
    ui->SBFilmdown->click();
    ui->SBFilmdown->click();
    EXPECT_EQ(filmNames(), (std::vector<std::string>{"1", "2", "4", "3", "5"}));

    // At the ends a press moves nothing and the selection stays where it is.
    const std::vector<std::string> order = filmNames();
    // Item views receive the mouse on their viewport, and visualRect is given in its coordinates,
    // so the click must go there and not to the list itself.
    QTest::mouseClick(ui->LBFilme->viewport(), Qt::LeftButton, {},
                      ui->LBFilme->visualRect(ui->LBFilme->model()->index(0, 0)).center());
    QTest::mouseClick(ui->SBFilmup, Qt::LeftButton);
    EXPECT_EQ(filmNames(), order);
    EXPECT_EQ(ui->LBFilme->itemIndex(), 0);
    QTest::mouseClick(ui->LBFilme->viewport(), Qt::LeftButton, {},
                      ui->LBFilme->visualRect(ui->LBFilme->model()->index(4, 0)).center());
    QTest::mouseClick(ui->SBFilmdown, Qt::LeftButton);
    EXPECT_EQ(filmNames(), order);
    EXPECT_EQ(ui->LBFilme->itemIndex(), 4);
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("5"));
}

TEST_F(Editing, MovesAtTheEndsLeaveTheFlagAlone) {
    addSpiel(QStringLiteral("a"));
    addSpiel(QStringLiteral("b"));
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), QString::fromStdString(dir.file("s.tsl")));
    ui->MainSave->trigger();
    // If the flag were still set after saving, the check below could not tell whether the idle
    // moves had touched it, so the test stops here.
    ASSERT_FALSE(haupt->DateiGeaendert());
    ui->LBSpiele->setItemIndex(0);
    ui->SBSpielup->click();
    ui->LBSpiele->setItemIndex(1);
    ui->SBSpieldown->click();
    EXPECT_FALSE(haupt->DateiGeaendert());
    EXPECT_TRUE(ui->SBSpielup->isEnabled());
    // The counter-check: "b" is still selected at index 1, so this press really swaps the two
    // games and must set the flag.
    ui->SBSpielup->click();
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_EQ(Lines(ui->LBSpiele).first(), QStringLiteral("b  ( Sport )"));
}

TEST_F(Editing, SelectingAnEntryShowsItsRecord) {
    addFilm(QStringLiteral("Alien"), QStringLiteral("2"), QStringLiteral("DivX 5.x"), QStringLiteral("Horror"),
            QStringLiteral("Director's Cut"));
    addFilm(QStringLiteral("Brazil"));
    // The fields show "Brazil", the film added last. The values checked below can therefore only
    // come from the click on the first row.
    QTest::mouseClick(ui->LBFilme->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ui->LBFilme->visualRect(ui->LBFilme->model()->index(0, 0)).center());
    EXPECT_EQ(ui->EFFilm->text(), QStringLiteral("Alien"));
    EXPECT_EQ(ui->EFCDFormat->currentText(), QStringLiteral("DivX 5.x"));
    EXPECT_EQ(ui->EFGenre->currentText(), QStringLiteral("Horror"));
    EXPECT_EQ(ui->EFKommentar->text(), QStringLiteral("Director's Cut"));
    EXPECT_EQ(ui->LBFilmNum->text(), QStringLiteral("1"));
}

class FormatAndGenreBoxes : public MainWindowTest {
protected:
    // Opens the box's list with a click on its arrow and clicks the item.
    static void pickFromList(QComboBox* box, const QString& item) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        // initFrom copies only general widget data such as the rectangle and the state. The style
        // must also be told that the box is editable, since the place of the arrow can depend on
        // it.
        option.editable = true;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
        QAbstractItemView* items = box->view();
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
        // on and reports its own failures as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return items->isVisible(); }, 2000)) << "no list";
        // A release within a double click's time only ends the click that opened the list.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        // The search respects case because the cases turn on it: "AVI" must be found as the item
        // in capitals, whatever the box shows at the moment.
        const QModelIndex row =
            items->model()->index(box->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
        // A row outside the visible part has its rectangle outside the viewport, and a click there
        // would miss it.
        items->scrollTo(row);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(row).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !items->isVisible(); }, 2000)) << "the list stayed open";
    }
};

// A format or genre box changes only by what is typed or picked from its list: passing
// through it, a click or Return, and a text that equals an item but for case leave the
// letters as they are, down to the saved file.
TEST_F(FormatAndGenreBoxes, KeepTheirLettersDownToTheFile) {
    enum class Pass { ClickThrough, TabThrough, Return, Type, Pick };
    struct Case {
        QComboBox* box;
        const char* stored;
        Pass pass;
        const char* input;  // typed, or the item picked
        const char* saved;
    };
    // Most stored texts differ from a list item only in case. A box that replaced its text with
    // the matching item on losing the focus would turn "avi" into "AVI", and the last column would
    // no longer match.
    const Case cases[] = {
        {ui->EFCDFormat, "avi", Pass::ClickThrough, "", "avi"},
        {ui->EFCDFormat, "dvd", Pass::TabThrough, "", "dvd"},
        {ui->EFGenre, "horror", Pass::TabThrough, "", "horror"},
        {ui->EFGenre, "horror", Pass::Return, "", "horror"},
        {ui->ESGenre, "sport", Pass::ClickThrough, "", "sport"},
        {ui->ESGenre, "action", Pass::TabThrough, "", "action"},
        {ui->EFCDFormat, "DVD", Pass::Type, "avi", "avi"},
        {ui->EFCDFormat, "avi", Pass::Type, "dIvX 5", "dIvX 5.x"},  // completed, the typed letters kept
        {ui->EFCDFormat, "avi", Pass::Pick, "AVI", "AVI"},
        {ui->EFGenre, "horror", Pass::Pick, "Western", "Western"},
    };
    struct Panel {
        TListBox* list;
        QLineEdit* count;
        QLineEdit* comment;
        QAbstractButton* change;
    };
    const Panel films{ui->LBFilme, ui->EFCDAnzahl, ui->EFKommentar, ui->SBFilmchange};
    const Panel games{ui->LBSpiele, ui->ESCDAnzahl, ui->ESKommentar, ui->SBSpielchange};
    // The genre box of the games is the only one in the games panel; both others belong to the
    // films.
    const auto panelOf = [&](const Case& c) { return c.box == ui->ESGenre ? games : films; };
    std::vector<int> entry;  // of each case in its list
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Titel %1").arg(entry.size());
        const QString stored = QString::fromLatin1(c.stored);
        if (c.box == ui->ESGenre) {
            addSpiel(name, QStringLiteral("1"), stored);
        } else {
            // Only the box under test gets the stored text. The other one gets an ordinary value,
            // so that a film differs from the usual in one place.
            addFilm(name, QStringLiteral("1"), c.box == ui->EFCDFormat ? stored : QStringLiteral("DVD"),
                    c.box == ui->EFGenre ? stored : QStringLiteral("Drama"));
        }
        // Films and games have separate lists, so the number of a case is not its row. Case 4 is
        // the first game and gets row 0, and case 6 is the fifth film and gets row 4.
        entry.push_back(panelOf(c).list->count() - 1);
    }

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.stored);
        const Panel panel = panelOf(c);
        QTest::mouseClick(panel.list->viewport(), Qt::LeftButton, {},
                          panel.list->visualRect(panel.list->model()->index(entry[i], 0)).center());
        // The lower-case text must already have survived being loaded into the box. If it had not,
        // the steps below would start from the wrong text.
        ASSERT_EQ(c.box->currentText(), QString::fromLatin1(c.stored));
        QLineEdit* text = c.box->lineEdit();
        switch (c.pass) {
            case Pass::ClickThrough:
                QTest::mouseClick(text, Qt::LeftButton);
                // The click into the comment field takes the focus from the box, which is the
                // moment when its text could be replaced.
                QTest::mouseClick(panel.comment, Qt::LeftButton);
                break;
            case Pass::TabThrough:
                QTest::mouseClick(panel.count, Qt::LeftButton);
                // From the count field a film needs three Tabs, over format and genre to the
                // comment, and a game two, over its genre. The limit of four ends the loop if the
                // comment is never reached, and the check after it then fails.
                for (int tab = 0; tab < 4 && QApplication::focusWidget() != panel.comment; ++tab) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                ASSERT_EQ(QApplication::focusWidget(), panel.comment);
                break;
            case Pass::Return:
                QTest::mouseClick(text, Qt::LeftButton);
                QTest::keyClick(text, Qt::Key_Return);
                QTest::mouseClick(panel.comment, Qt::LeftButton);
                break;
            case Pass::Type:
                QTest::mouseClick(text, Qt::LeftButton);
                // Selects the whole text so that the typed letters replace it and are not added to
                // it.
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(text, QString::fromLatin1(c.input));
                QTest::keyClick(text, Qt::Key_Tab);
                break;
            case Pass::Pick:
                pickFromList(c.box, QString::fromLatin1(c.input));
                QTest::mouseClick(panel.comment, Qt::LeftButton);
                break;
        }
        // Change writes the fields into the selected entry. Without it the file would still hold
        // the stored texts, and typed or picked input would be lost.
        QTest::mouseClick(panel.change, Qt::LeftButton);
        EXPECT_EQ(c.box->currentText().toStdString(), c.saved);
    }

    const QString file = QString::fromStdString(dir.file("kasten.tsl"));
    platform.expectFileDialog(QStringLiteral("Tessarin - Liste speichern"), file);
    // Saves with the keyboard shortcut, sent to the control that has the focus, as a user's key
    // press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    TDatBas saved;
    CollectionLines lines;
    // Reads the file into a collection of its own, so the comparison sees what was written and not
    // what the window still holds.
    ReadCollectionFile(file.toStdString(), saved, lines);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The collection counts its entries from 1 and the list its rows from 0.
        const int position = entry[i] + 1;
        std::string field;
        if (c.box == ui->ESGenre) {
            TSpiel spiel;
            saved.SpielGet(position, spiel);
            field = spiel.Genre.str();
        } else {
            TFilm film;
            saved.FilmGet(position, film);
            field = (c.box == ui->EFCDFormat ? film.CDFormat : film.Genre).str();
        }
        EXPECT_EQ(field, c.saved) << "case " << i;
    }
}

class LinesAndLending : public MainWindowTest {};

TEST_F(LinesAndLending, AddingIgnoresCancelEmptyAndOneBlank) {
    // No value stands for a cancelled dialog, which is different from confirming an empty text.
    // Both must leave the list as it is.
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"), std::nullopt);
    ui->SBVerleihadd->click();
    addLine(ui->SBFilmWadd, QStringLiteral("Wunschliste - Filme:"), QString());
    addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), QStringLiteral(" "));
    EXPECT_FALSE(haupt->DateiGeaendert());
    // Only the empty text and a single blank are ignored. Two blanks are a line like any other, so
    // the list ends up with two lines and the newer one selected.
    addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), QStringLiteral("  "));
    addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), QStringLiteral("Größenwahn"));
    EXPECT_EQ(Lines(ui->LBSpieleW), (Texts({"  ", "Größenwahn"})));
    EXPECT_EQ(ui->LBSpieleW->itemIndex(), 1);
    EXPECT_TRUE(ui->LBSpieleW->hasFocus());
    EXPECT_TRUE(ui->SBSpielWdel->isEnabled());
    EXPECT_EQ(ui->LSSW->text(), QStringLiteral("2"));
    EXPECT_TRUE(haupt->DateiGeaendert());
}

TEST_F(LinesAndLending, ALineOfExactlyXIsRefused) {
    const QString refused = QStringLiteral(
        "Der Eintrag „x“ kann in der Datei nicht gespeichert werden. Bitte geben Sie einen anderen Eintrag ein.");
    struct Case {
        QAbstractButton* add;
        QString caption;
        TListBox* list;
        QAbstractButton* del;
    };
    const Case cases[] = {
        {ui->SBVerleihadd, QStringLiteral("Verleih:"), ui->LBVerleih, ui->SBVerleihdel},
        {ui->SBFilmWadd, QStringLiteral("Wunschliste - Filme:"), ui->LBFilmeW, ui->SBFilmWdel},
        {ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), ui->LBSpieleW, ui->SBSpielWdel},
    };
    for (const Case& c : cases) {
        // One click opens both dialogs, first the input and then the refusal, so both are
        // announced beforehand. The capital X that follows is accepted, which shows that the
        // comparison respects case.
        platform.expectInput(c.caption, QStringLiteral("Neue Notiz:"), QStringLiteral("x"));
        platform.expectMessage(refused, kError, MsgButtons::Ok, MsgIcon::None);
        QTest::mouseClick(c.add, Qt::LeftButton);
        EXPECT_EQ(c.list->count(), 0);
        EXPECT_FALSE(c.del->isEnabled());
        platform.expectInput(c.caption, QStringLiteral("Neue Notiz:"), QStringLiteral("X"));
        QTest::mouseClick(c.add, Qt::LeftButton);
        EXPECT_EQ(Lines(c.list), Texts({"X"}));
    }

    // The same command from the list's right-click menu.
    start();
    QWidget* viewport = ui->LBFilmeW->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &rightClick);  // what the desktop sends after a right click
    auto* popup = haupt->findChild<QMenu*>(QStringLiteral("PopupMenuFilmeW"));
    ASSERT_TRUE(popup->isVisible());
    platform.expectInput(QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Neue Notiz:"), QStringLiteral("x"));
    platform.expectMessage(refused, kError, MsgButtons::Ok, MsgIcon::None);
    // The position of an action is given in the menu's own coordinates, so the click goes to the
    // menu itself. Its first action is the one that adds a line.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().constFirst()).center());
    EXPECT_EQ(ui->LBFilmeW->count(), 0);
    EXPECT_FALSE(haupt->DateiGeaendert());
}

TEST_F(LinesAndLending, DeletingSelectsTheLineAbove) {
    for (const char* t : {"a", "b", "c"}) addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QString::fromLatin1(t));
    ui->LBVerleih->setItemIndex(2);
    ui->SBVerleihdel->click();
    EXPECT_EQ(Lines(ui->LBVerleih), (Texts({"a", "b"})));
    EXPECT_EQ(ui->LBVerleih->itemIndex(), 1);
    // Row 1 was selected before. Since "a" is the line that disappears, the right click must
    // select the row under the mouse before the menu command runs.
    QMenu* popup = rightClickFirstRow(ui->LBVerleih, "PopupMenuV");
    QAction* remove = Named<QAction>(*haupt, "MenuItem6");
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(remove).center());
    EXPECT_EQ(Lines(ui->LBVerleih), Texts({"b"}));
    EXPECT_EQ(ui->LBVerleih->itemIndex(), 0);
    EXPECT_TRUE(ui->SBVerleihdel->isEnabled());
    ui->SBVerleihdel->click();
    EXPECT_EQ(ui->LBVerleih->count(), 0);
    EXPECT_FALSE(ui->SBVerleihdel->isEnabled());
    EXPECT_EQ(ui->LSV->text(), QStringLiteral("0"));
}

TEST_F(LinesAndLending, DeletingFromAnEmptyListStillMarksTheCollection) {
    haupt->findChild<QAction*>(QStringLiteral("FilmePopupMWdel"))->trigger();
    EXPECT_TRUE(haupt->DateiGeaendert());
}

TEST_F(LinesAndLending, LendingAddsTheEntryTextWithOrWithoutANote) {
    addFilm(QStringLiteral("Beispiel"), QStringLiteral("2"), QStringLiteral("DVD"));
    addSpiel(QStringLiteral("Doom"), QStringLiteral("1"), QStringLiteral("3D-Shooter"));
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QStringLiteral(" "));
    ui->SBFilmVerleih->click();
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QStringLiteral("Peter"));
    ui->SBSpielVerleih->click();
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), std::nullopt);
    ui->SBSpielVerleih->click();
    // Three clicks give two lines. A single blank counts as no note and leaves the entry's text
    // alone, "Peter" is put in front of it with a dash, and cancelling the question adds nothing
    // at all.
    EXPECT_EQ(Lines(ui->LBVerleih), (Texts({"Beispiel  ( 2 * DVD )", "Peter - Doom  ( 3D-Shooter )"})));
    EXPECT_EQ(ui->LBVerleih->itemIndex(), 1);
    EXPECT_TRUE(ui->SBVerleihdel->isEnabled());
    EXPECT_EQ(ui->LSV->text(), QStringLiteral("2"));
}

TEST_F(LinesAndLending, DoubleClickShowsTheWholeLine) {
    ui->LBVerleih->lineDoubleClicked();  // empty list: nothing
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Ein sehr langer Eintrag über Maß"));
    platform.expectPlainMessage(QStringLiteral("Ein sehr langer Eintrag über Maß"));
    emit ui->LBVerleih->lineDoubleClicked();
}

TEST_F(LinesAndLending, ShowingAndHidingPanelsChangesTheWindowSize) {
    const int startHeight = haupt->height();
    ui->ToolButtonVerleihListe->click();
    // The width of 645 includes the window frame. Where the platform reports a narrower frame or
    // none, 8 is used, and the inner width is then 637.
    const int frame = std::max(haupt->frameGeometry().width() - haupt->width(), 8);
    EXPECT_EQ(haupt->width() + frame, 645);
    EXPECT_FALSE(ui->VerleihListeanzeigen->isChecked());
    ui->VerleihListeanzeigen->trigger();
    EXPECT_TRUE(ui->VerleihListeanzeigen->isChecked());
    EXPECT_GT(haupt->width(), 900 - 8);

    // The focus is put on a list that is about to vanish. It must move to the games list, or the
    // keyboard would be left without a visible control.
    ui->LBSpieleW->setFocus();
    ui->WunschlistefrFilmeSpieleanzeigen1->trigger();
    EXPECT_LT(haupt->height(), startHeight);
    EXPECT_FALSE(ui->WunschlistefrFilmeSpieleanzeigen1->isChecked());
    EXPECT_TRUE(ui->LBSpiele->hasFocus());
    // A hidden wish list takes the focus only by click, which keeps it out of the Tab order.
    // Showing it again must restore the strong policy, or Tab would go on skipping it.
    EXPECT_EQ(ui->LBSpieleW->focusPolicy(), Qt::ClickFocus);
    // The visible region is also empty when a widget is merely cut off by its parents, so the
    // check covers a window that has become too low for the panel as well as a hidden panel.
    EXPECT_TRUE(ui->GBStatistik->visibleRegion().isEmpty());
    ui->ToolButtonFilmeSpieleWausblenden->click();
    EXPECT_TRUE(ui->WunschlistefrFilmeSpieleanzeigen1->isChecked());
    EXPECT_EQ(ui->LBSpieleW->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(ui->GBStatistik->visibleRegion().isEmpty());
}

}  // namespace
