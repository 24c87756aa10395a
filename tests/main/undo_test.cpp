/*
 * Checks undo and redo in the main window by comparing complete text snapshots of what it shows. A
 * sample collection is written to a file and opened; commands then run through buttons, menus and
 * keys, and Ctrl+Z and Ctrl+Y have to bring back the exact earlier and later state, including
 * selection, fields, enabled buttons and modified flag. Other tests follow the flag across saving,
 * compare saved bytes after a chain of undos, and make sure that editing fields keep the undo keys
 * for their own typing.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>

#include "data/collection_file.h"
#include "support/main_window_fixture.h"
#include "support/whole_collection.h"

namespace {

const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");

class Undo : public MainWindowTest {
protected:
    // Path of the opened sample, set by openSample. Tests use it to read the original bytes and as
    // the target for saving over the opened file.
    std::string file;

    // Opens a collection with every list filled: three films, two games, two lending
    // lines, two film wishes and one game wish.
    void openSample() {
        // The names are unsorted and mixed in case, so both a sort and a move change the order.
        TDatBas store;
        for (const char* name : {"Delta", "alpha", "Charlie"}) store.FilmAdd(TFilm{name, "2", "DVD", "Drama", "k"});
        for (const char* name : {"Quake", "Doom"}) store.SpielAdd(TSpiel{name, "1", "3D-Shooter", ""});
        CollectionLines lines;
        lines.verleih = {"Tom: Alien", "Ana: Heat"};
        lines.filmWunsch = {"Heat", "Ran"};
        lines.spielWunsch = {"Myst"};
        file = dir.file("sammlung.tsl");
        WriteCollectionFile(file, store, lines);
        // Starting anew on the written file gives an unchanged collection with nothing to undo,
        // which the tests count on.
        start({QString::fromStdString(file)});
    }

    // Everything the window shows of the collection, one "name=value" per line.
    std::vector<std::string> snapshot() const {
        QStringList s;
        // Reads the store as well as the list boxes, because genre and comment do not appear in a
        // list line. The stored text is Windows-1252 and is converted for comparison.
        for (const auto& f : haupt->DatBas().films().all()) {
            s << QStringLiteral("film=") +
                     QString::fromStdString(Cp1252ToUtf8(EntryText(f) + "|" + f.Genre.str() + "|" + f.Kommentar.str()));
        }
        for (const auto& g : haupt->DatBas().spiele().all()) {
            s << QStringLiteral("spiel=") + QString::fromStdString(Cp1252ToUtf8(EntryText(g) + "|" + g.CDAnzahl.str() +
                                                                                "|" + g.Kommentar.str()));
        }
        // The selected index is recorded beside the lines: an undo that restores the entries but
        // leaves the selection elsewhere counts as a failure.
        for (const TListBox* list : {ui->LBFilme, ui->LBSpiele, ui->LBVerleih, ui->LBFilmeW, ui->LBSpieleW}) {
            const QString name = list->objectName();
            s << name + QStringLiteral("=") + Lines(list).join(QLatin1Char('/'));
            s << name + QStringLiteral(".selected=") + QString::number(list->itemIndex());
        }
        for (const QLineEdit* edit :
             {ui->EFFilm, ui->EFCDAnzahl, ui->EFKommentar, ui->ESSpiel, ui->ESCDAnzahl, ui->ESKommentar}) {
            s << edit->objectName() + QStringLiteral("=") + edit->text();
        }
        for (const QComboBox* combo : {ui->EFCDFormat, ui->EFGenre, ui->ESGenre}) {
            s << combo->objectName() + QStringLiteral("=") + combo->currentText();
        }
        for (const QLabel* label : {ui->LBFilmNum, ui->LBSpielNum, ui->LSF, ui->LSFW, ui->LSS, ui->LSSW, ui->LSV}) {
            s << label->objectName() + QStringLiteral("=") + label->text();
        }
        // Buttons are enabled according to the selection and the list contents, so a restore that
        // forgets to refresh them shows up here.
        for (const QAbstractButton* button :
             {ui->SBFilmchange, ui->SBFilmdel, ui->SBFilmup, ui->SBFilmdown, ui->SBFilmVerleih, ui->SBSpielchange,
              ui->SBSpieldel, ui->SBSpielup, ui->SBSpieldown, ui->SBSpielVerleih, ui->SBVerleihdel, ui->SBFilmWdel,
              ui->SBSpielWdel}) {
            s << button->objectName() + (button->isEnabled() ? QStringLiteral("=an") : QStringLiteral("=aus"));
        }
        // With the flag in the snapshot, undoing the single command has to make the collection
        // count as unchanged again.
        s << QStringLiteral("geaendert=") + QString::number(haupt->DateiGeaendert());
        std::vector<std::string> lines;
        // As std::string the lines are printed readably by gtest when two snapshots differ.
        for (const QString& line : s) lines.push_back(line.toStdString());
        return lines;
    }

    // Selects an entry as a click does, with the selection handler of the film and
    // game lists.
    void select(TListBox* list, int index) {
        // For the lending and wish lists the index alone is set; no handler is called for them
        // here.
        list->setItemIndex(index);
        if (list == ui->LBFilme) haupt->LBFilmeClick();
        if (list == ui->LBSpiele) haupt->LBSpieleClick();
    }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void type(QLineEdit* edit, const QString& text) {
        // Key clicks are inserted into the existing text, so the old value has to go first.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Ctrl+Z and Ctrl+Y with the keyboard focus in the film list.
    void undoKey() {
        // The focus decides who gets the key: in an editing field Ctrl+Z would take back typing
        // and leave the collection alone.
        ui->LBFilme->setFocus();
        QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    }
    void redoKey() {
        ui->LBFilme->setFocus();
        QTest::keyClick(ui->LBFilme, Qt::Key_Y, Qt::ControlModifier);
    }
};

TEST_F(Undo, EveryCommandIsTakenBackAndDoneAgainExactly) {
    struct Case {
        const char* step;               // the step as the menu names it
        std::function<void()> prepare;  // selections before the command
        std::function<void()> command;
    };
    const auto noPreparation = [] {};
    // The first text of a case has to match the name shown after "Rückgängig: " and
    // "Wiederherstellen: " letter for letter. Two cases may share a step, as the delete button and
    // the menu's delete do.
    const Case cases[] = {
        {"Film hinzufügen", noPreparation,
         [this] {
             type(ui->EFFilm, QStringLiteral("Neu"));
             type(ui->EFCDAnzahl, QStringLiteral("3"));
             click(ui->SBFilmadd);
         }},
        {"Film ändern", [this] { select(ui->LBFilme, 1); },
         [this] {
             type(ui->EFFilm, QStringLiteral("Neuer Titel"));
             click(ui->SBFilmchange);
         }},
        {"Film löschen", [this] { select(ui->LBFilme, 1); }, [this] { click(ui->SBFilmdel); }},
        {"Film löschen", [this] { select(ui->LBFilme, 0); },
         [this] { ui->Film2->trigger(); }},  // "Bearbeiten" > "Löschen" > "Film"
        {"Film nach oben verschieben", [this] { select(ui->LBFilme, 2); }, [this] { click(ui->SBFilmup); }},
        {"Film nach unten verschieben", noPreparation, [this] { click(ui->SBFilmdown); }},
        {"Film verleihen", [this] { select(ui->LBFilme, 2); },
         [this] {
             platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"),
                                  QStringLiteral("Eva"));
             click(ui->SBFilmVerleih);
         }},
        {"Filme sortieren", noPreparation,
         [this] {
             ui->LBFilme->setFocus();
             QTest::keyClick(ui->LBFilme, Qt::Key_F5);
         }},
        {"Spiel hinzufügen", noPreparation,
         [this] {
             type(ui->ESSpiel, QStringLiteral("Myst"));
             click(ui->SBSpieladd);
         }},
        {"Spiel ändern", noPreparation,
         [this] {
             type(ui->ESKommentar, QStringLiteral("gut"));
             click(ui->SBSpielchange);
         }},
        {"Spiel löschen", [this] { select(ui->LBSpiele, 1); }, [this] { click(ui->SBSpieldel); }},
        {"Spiel nach oben verschieben", [this] { select(ui->LBSpiele, 1); }, [this] { click(ui->SBSpielup); }},
        {"Spiel verleihen", noPreparation,
         [this] {
             platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QString());
             click(ui->SBSpielVerleih);
         }},
        {"Spiele sortieren", noPreparation,
         [this] { haupt->findChild<QAction*>(QStringLiteral("aufsteigend5"))->trigger(); }},
        {"Verleih-Eintrag hinzufügen", noPreparation,
         [this] {
             platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Neue Notiz:"),
                                  QStringLiteral("Jan: Ran"));
             click(ui->SBVerleihadd);
         }},
        {"Verleih-Eintrag löschen", [this] { select(ui->LBVerleih, 1); }, [this] { click(ui->SBVerleihdel); }},
        {"Wunschfilm hinzufügen", noPreparation,
         [this] {
             platform.expectInput(QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Neue Notiz:"),
                                  QStringLiteral("Ran 2"));
             click(ui->SBFilmWadd);
         }},
        {"Wunschfilm löschen", noPreparation, [this] { click(ui->SBFilmWdel); }},
        {"Wunschspiel löschen", noPreparation,  // the only line: the list becomes empty
         [this] { click(ui->SBSpielWdel); }},
        {"Wunschspiel hinzufügen", noPreparation,
         [this] {
             platform.expectInput(QStringLiteral("Wunschliste - Spiele:"), QStringLiteral("Neue Notiz:"),
                                  QStringLiteral("Riven"));
             click(ui->SBSpielWadd);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Opened afresh for each case, so the command is the only step in the history and one undo
        // has to empty it.
        openSample();
        // Runs before the first snapshot: selecting an entry is no step of its own, and undo has
        // to return to this selection.
        c.prepare();
        const std::vector<std::string> before = snapshot();
        c.command();
        const std::vector<std::string> after = snapshot();
        // A command without effect would let the comparisons after undo and redo pass while
        // proving nothing.
        ASSERT_NE(before, after);
        EXPECT_TRUE(haupt->DateiGeaendert());
        EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig: ") + QString::fromUtf8(c.step));
        // A new command leaves nothing to redo.
        EXPECT_FALSE(ui->Wiederherstellen->isEnabled());

        undoKey();
        EXPECT_EQ(snapshot(), before);
        // The only step is gone, so the item is disabled and drops the step's name, which moves to
        // the redo item.
        EXPECT_FALSE(ui->Rueckgaengig->isEnabled());
        EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig"));
        EXPECT_EQ(ui->Wiederherstellen->text(), QStringLiteral("&Wiederherstellen: ") + QString::fromUtf8(c.step));

        redoKey();
        // Compared with the state right after the command, so redo has to restore its selection
        // and fields as well as its entries.
        EXPECT_EQ(snapshot(), after);
        EXPECT_TRUE(ui->Rueckgaengig->isEnabled());
        EXPECT_FALSE(ui->Wiederherstellen->isEnabled());
    }
}

TEST_F(Undo, AChainUndoneCompletelySavesTheOpenedFileByteForByte) {
    openSample();
    // Read before the first command, as the reference for the copy saved at the end.
    const std::string original = ReadBytes(file);
    select(ui->LBFilme, 1);
    click(ui->SBFilmdel);
    type(ui->EFFilm, QStringLiteral("Zorro"));
    click(ui->SBFilmadd);
    click(ui->SBFilmup);
    ui->LBFilme->setFocus();
    QTest::keyClick(ui->LBFilme, Qt::Key_F6);
    type(ui->ESSpiel, QStringLiteral("Anders"));
    click(ui->SBSpielchange);
    platform.expectInput(QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QStringLiteral("Udo"));
    click(ui->SBFilmVerleih);
    click(ui->SBVerleihdel);
    click(ui->SBSpielWdel);
    haupt->findChild<QAction*>(QStringLiteral("absteigend7"))->trigger();

    int undone = 0;
    // The limit of 100 ends the loop if the undo item should never become disabled.
    while (ui->Rueckgaengig->isEnabled() && undone < 100) {
        undoKey();
        ++undone;
    }
    // Nine commands ran: film deleted, added, moved up, films sorted, game changed, film lent,
    // lending line deleted, wish deleted, games sorted. Typing and selecting add no steps.
    EXPECT_EQ(undone, 9);
    EXPECT_FALSE(haupt->DateiGeaendert());

    const std::string copy = dir.file("kopie.tsl");
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(copy));
    ui->MainSave->trigger();
    // Equal bytes mean that order, text and all lists are back, and that saving writes the file
    // just as it was first written.
    EXPECT_EQ(ReadBytes(copy), original);
}

TEST_F(Undo, TheModifiedFlagFollowsTheSavedState) {
    openSample();
    click(ui->SBFilmdown);
    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    ui->MainSave->trigger();
    // The saved state now lies one step into the history, after the first move, and no longer at
    // its beginning.
    EXPECT_FALSE(haupt->DateiGeaendert());

    // Counted in steps with the save at 1: this move leads to 2 (changed), undo to 1 (unchanged),
    // undo to 0 (changed), redo to 1 (unchanged).
    click(ui->SBFilmdown);
    EXPECT_TRUE(haupt->DateiGeaendert());
    undoKey();
    EXPECT_FALSE(haupt->DateiGeaendert());
    undoKey();  // behind the saved state
    EXPECT_TRUE(haupt->DateiGeaendert());
    redoKey();
    EXPECT_FALSE(haupt->DateiGeaendert());

    // Undone to the saved state: closing asks nothing.
    click(ui->SBFilmup);
    undoKey();
    // No message is registered as expected, so close() has to succeed without a question.
    EXPECT_TRUE(haupt->close());
}

// The desktop's mark of unsaved changes follows the flag; the title keeps its text.
TEST_F(Undo, CtrlZAfterCtrlSMarksTheWindowModifiedWithTheTitleUnchanged) {
    openSample();
    const QString title = shownTitle();
    EXPECT_FALSE(haupt->isWindowModified());
    click(ui->SBFilmdown);
    EXPECT_TRUE(haupt->isWindowModified());
    EXPECT_EQ(shownTitle(), title);

    platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
    ui->LBFilme->setFocus();
    QTest::keyClick(ui->LBFilme, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(haupt->isWindowModified());
    // Goes back behind the save, so the window differs from the file although the collection is as
    // it was first opened.
    undoKey();
    EXPECT_TRUE(haupt->isWindowModified());
    EXPECT_TRUE(haupt->DateiGeaendert());
    EXPECT_EQ(shownTitle(), title);
    EXPECT_EQ(Lines(ui->LBFilme).first(), QStringLiteral("Delta  ( 2 * DVD )"));

    // The file keeps what was saved, the order after the move.
    WholeCollection saved;
    // Moving the first film down turned Delta, alpha, Charlie into alpha, Delta, Charlie. The file
    // has to start with "alpha" while the window shows "Delta" first again.
    ReadCollectionFile(file, saved.store, saved.lines);
    ASSERT_EQ(saved.store.FilmCount(), 3);
    EXPECT_EQ(saved.store.films().all()[0].Name.str(), "alpha");
}

TEST_F(Undo, NewStartsAnEmptyHistory) {
    openSample();
    click(ui->SBFilmdel);
    // The deletion left unsaved changes, so the new collection asks first; the answer No lets it
    // go on without saving.
    platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"),
                           QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    ui->MainNew->trigger();
    EXPECT_FALSE(ui->Rueckgaengig->isEnabled());
    EXPECT_FALSE(ui->Wiederherstellen->isEnabled());
    EXPECT_EQ(ui->Rueckgaengig->text(), QStringLiteral("&Rückgängig"));
    // The deleted film belongs to the old collection: the key must neither bring it into the empty
    // one nor mark that as changed.
    undoKey();
    EXPECT_EQ(ui->LBFilme->count(), 0);
    EXPECT_FALSE(haupt->DateiGeaendert());
}

TEST_F(Undo, InAnEditingFieldTheKeysUndoAndRedoTheTypingOnly) {
    openSample();
    click(ui->SBFilmdel);
    undoKey();  // from the list: the delete is taken back and can be done again
    ASSERT_EQ(ui->LBFilme->count(), 3);
    ASSERT_TRUE(ui->Wiederherstellen->isEnabled());

    ui->EFKommentar->setFocus();
    QTest::keyClicks(ui->EFKommentar, QStringLiteral("xy"));
    QTest::keyClick(ui->EFKommentar, Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z takes back both typed characters and leaves the "k" loaded from the sample.
    EXPECT_EQ(ui->EFKommentar->text(), QStringLiteral("k"));
    QTest::keyClick(ui->EFKommentar, Qt::Key_Y, Qt::ControlModifier);
    // The field has already redone its typing, yet the key must not pass on to the collection,
    // where it would repeat the deletion and leave 2 films.
    QTest::keyClick(ui->EFKommentar, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui->LBFilme->count(), 3) << "the collection was not touched";
    EXPECT_EQ(ui->Wiederherstellen->text(), QStringLiteral("&Wiederherstellen: Film löschen"));

    // Typed into a combo box: its own line edit keeps the key too.
    ui->EFGenre->setFocus();
    QTest::keyClicks(ui->EFGenre->lineEdit(), QStringLiteral("!"));
    // Sent to the inner line edit, which is the widget that holds the typed text.
    QTest::keyClick(ui->EFGenre->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui->EFGenre->currentText(), QStringLiteral("Drama"));
    EXPECT_EQ(ui->LBFilme->count(), 3);

    // From the list Ctrl+Shift+Z does the delete again, and Ctrl+Z takes it back.
    ui->LBFilme->setFocus();
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui->LBFilme->count(), 2);
    QTest::keyClick(ui->LBFilme, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui->LBFilme->count(), 3);
}

TEST_F(Undo, TheMenuItemsTakeBackAndRedoByMouseAndAccessKey) {
    openSample();
    click(ui->SBFilmdel);
    QMenu* menu = ui->Bearbeiten1;
    // Clicks the menu's title in the bar and waits until the menu is visible, because the item
    // positions used next are only useful once it is open.
    const auto openMenu = [&] {
        QTest::mouseClick(ui->MainMenu, Qt::LeftButton, Qt::NoModifier,
                          ui->MainMenu->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
    };
    openMenu();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(ui->Rueckgaengig).center());
    EXPECT_EQ(ui->LBFilme->count(), 3);
    EXPECT_FALSE(haupt->DateiGeaendert());

    openMenu();
    // W is the access letter of "&Wiederherstellen", so the deletion is done again and 2 films
    // remain.
    QTest::keyClick(menu, Qt::Key_W);
    EXPECT_EQ(ui->LBFilme->count(), 2);
    EXPECT_TRUE(haupt->DateiGeaendert());

    // With nothing to redo the item is disabled and its access key does nothing.
    openMenu();
    QTest::keyClick(menu, Qt::Key_W);
    EXPECT_EQ(ui->LBFilme->count(), 2);
    // The disabled item did not close the menu, so it is closed here before the test ends.
    QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace
