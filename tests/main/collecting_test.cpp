// Everyday collecting: the question before a title goes in twice, the characters the
// file cannot hold, and a wish taken over into the collection.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "data/collection_file.h"
#include "dialogs/optionen.h"
#include "support/main_window_fixture.h"
#include "support/typing.h"

namespace {

const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");

class Collecting : public MainWindowTest {
protected:
    template <typename T>
    T* child(const char* name) {
        auto* found = haupt->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Types into a field as a person does, after emptying it.
    void type(const char* field, const QString& text) {
        QWidget* target = child<QWidget>(field);
        if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
        static_cast<QLineEdit*>(target)->clear();
        TypeKeys(target, text);
    }

    void saveTo(const std::string& path) {
        platform.expectFileDialog(kSaveTitle, QString::fromStdString(path));
        ui->MainSave->trigger();
    }

    // The collection as saved: film titles, game titles, film wishes, game wishes.
    struct Saved {
        std::vector<std::string> films, spiele, filmWishes, spielWishes;
    };
    int saves = 0;
    Saved saveAndRead() {
        const std::string path = dir.file("gespeichert" + std::to_string(++saves) + ".tsl");
        saveTo(path);
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(path, store, lines);
        Saved saved;
        for (const auto& f : store.films().all()) saved.films.push_back(f.Name.str());
        for (const auto& s : store.spiele().all()) saved.spiele.push_back(s.Name.str());
        saved.filmWishes = lines.filmWunsch;
        saved.spielWishes = lines.spielWunsch;
        return saved;
    }
};

// A title already in its list, apart from case and outer blanks, is asked about with
// Nein as the default; only Ja adds it, and the file holds what was answered.
TEST_F(Collecting, AddingATitleTwiceAsksFirst) {
    struct Case {
        const char* titleField;
        const char* addButton;
        QString first;
        QString again;
        QString question;
        MsgResult answer;
        std::vector<std::string> Saved::*list;
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"EFFilm",
         "SBFilmadd",
         QStringLiteral("Alien"),
         QStringLiteral("  aLIEN "),
         QStringLiteral("„aLIEN“ ist schon in der Filmliste. Trotzdem hinzufügen?"),
         MsgResult::No,
         &Saved::films,
         {"Alien"}},
        {"EFFilm",
         "SBFilmadd",
         QStringLiteral("Ödipussi"),
         QStringLiteral("ödipussi"),
         QStringLiteral("„ödipussi“ ist schon in der Filmliste. Trotzdem hinzufügen?"),
         MsgResult::Yes,
         &Saved::films,
         {"\xd6"
          "dipussi",
          "\xf6"
          "dipussi"}},
        {"ESSpiel",
         "SBSpieladd",
         QStringLiteral("Myst"),
         QStringLiteral("MYST"),
         QStringLiteral("„MYST“ ist schon in der Spieleliste. Trotzdem hinzufügen?"),
         MsgResult::No,
         &Saved::spiele,
         {"Myst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        start();
        type(c.titleField, c.first);
        QTest::mouseClick(child<QWidget>(c.addButton), Qt::LeftButton);
        type(c.titleField, c.again);
        platform.expectMessage(c.question, kApplicationTitle, MsgButtons::YesNoDefaultNo, MsgIcon::None, c.answer);
        QTest::mouseClick(child<QWidget>(c.addButton), Qt::LeftButton);
        EXPECT_TRUE(platform.done());
        EXPECT_EQ(saveAndRead().*c.list, c.saved);
    }
}

// Typed and pasted text keeps to what the file can hold: marked letters become their
// base letter, other characters stay out and the status bar says so; the saved file
// holds exactly what the field showed, never a "?".
TEST_F(Collecting, FieldsTakeOnlyWhatTheFileCanHold) {
    struct Case {
        const char* field;
        QString typed;
        bool paste;
        QString shown;
        QString refused;  // empty: nothing refused
    };
    const Case cases[] = {
        {"EFFilm", QStringLiteral("Wiedźmin 3"), false, QStringLiteral("Wiedzmin 3"), {}},
        {"EFFilm", QStringLiteral("Łódź"), true, QStringLiteral("Lódz"), {}},  // ó is in Windows-1252
        {"EFKommentar", QStringLiteral("Ōkami ✓ ✓"), false, QStringLiteral("Okami  "), QStringLiteral("✓")},
        {"EFGenre", QStringLiteral("Sci→Fi"), true, QStringLiteral("SciFi"), QStringLiteral("→")},
        {"ESSpiel", QStringLiteral("Wiedźmin 3 😀"), true, QStringLiteral("Wiedzmin 3 "), QStringLiteral("😀")},
        {"ESKommentar", QStringLiteral("Größe € 5"), false, QStringLiteral("Größe € 5"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(c.field, QString());
        QWidget* target = child<QWidget>(c.field);
        if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
        if (c.paste) {
            QApplication::clipboard()->setText(c.typed);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else {
            TypeKeys(target, c.typed);
        }
        EXPECT_EQ(static_cast<QLineEdit*>(target)->text(), c.shown);
        if (c.refused.isEmpty()) {
            EXPECT_FALSE(haupt->statusText().contains(QStringLiteral("Nicht übernommen")));
        } else {
            EXPECT_TRUE(haupt->statusText().contains(QStringLiteral("„") + c.refused + QStringLiteral("“")))
                << haupt->statusText().toStdString();
        }
        haupt->findChild<QLabel*>(QStringLiteral("StatusText"))->clear();
    }
    QTest::mouseClick(ui->SBFilmadd, Qt::LeftButton);
    QTest::mouseClick(ui->SBSpieladd, Qt::LeftButton);
    // Input queries: the note of a wish.
    platform.expectInput(QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Neue Notiz:"),
                         QStringLiteral("Łódź ☂"));
    QTest::mouseClick(ui->SBFilmWadd, Qt::LeftButton);
    EXPECT_TRUE(haupt->statusText().contains(QStringLiteral("„☂“")));

    const Saved saved = saveAndRead();
    EXPECT_EQ(saved.films, std::vector<std::string>{"L\xf3"
                                                    "dz"});
    EXPECT_EQ(saved.spiele, std::vector<std::string>{"Wiedzmin 3 "});
    EXPECT_EQ(saved.filmWishes, std::vector<std::string>{"L\xf3"
                                                         "dz "});
    TDatBas store;
    CollectionLines lines;
    ReadCollectionFile(dir.file("gespeichert" + std::to_string(saves) + ".tsl"), store, lines);
    EXPECT_EQ(store.films().all().at(0).Genre.str(), "SciFi");
    EXPECT_EQ(store.films().all().at(0).Kommentar.str(), "Okami  ");
    EXPECT_EQ(store.spiele().all().at(0).Kommentar.str(),
              "Gr\xf6\xdf"
              "e \x80 5");
}

// A wish taken over from its popup menu becomes an entry, selected and shown in the
// fields, and leaves the wish list; one undo takes back both.
TEST_F(Collecting, AWishBecomesAnEntry) {
    struct Case {
        const char* wishList;
        const char* addButton;
        QString caption;
        const char* menu;
        const char* item;
        const char* entries;
        const char* titleField;
        QString undoText;
        std::vector<std::string> Saved::*savedEntries;
        std::vector<std::string> Saved::*savedWishes;
    };
    const Case cases[] = {
        {"LBFilmeW", "SBFilmWadd", QStringLiteral("Wunschliste - Filme:"), "PopupMenuFilmeW", "FilmePopupMWadopt",
         "LBFilme", "EFFilm", QStringLiteral("&Rückgängig: Wunschfilm übernehmen"), &Saved::films, &Saved::filmWishes},
        {"LBSpieleW", "SBSpielWadd", QStringLiteral("Wunschliste - Spiele:"), "PopupMenuSpieleW", "SpielePopupMWadopt",
         "LBSpiele", "ESSpiel", QStringLiteral("&Rückgängig: Wunschspiel übernehmen"), &Saved::spiele,
         &Saved::spielWishes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        start();
        auto* wishes = child<TListBox>(c.wishList);
        auto* entries = child<TListBox>(c.entries);
        addLine(child<QAbstractButton>(c.addButton), c.caption, QStringLiteral("Heat ä"));
        addLine(child<QAbstractButton>(c.addButton), c.caption, QStringLiteral("Ran"));
        QMenu* popup = rightClickFirstRow(wishes, c.menu);
        auto* adopt = child<QAction>(c.item);
        EXPECT_EQ(adopt->text(), QStringLiteral("In die &Sammlung übernehmen"));
        EXPECT_EQ(popup->actions().indexOf(adopt), 1);  // right after "Eintrag hinzufügen"
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(adopt).center());

        EXPECT_EQ(Lines(wishes), Texts({"Ran"}));
        EXPECT_EQ(entries->count(), 1);
        EXPECT_EQ(entries->itemIndex(), 0);
        EXPECT_EQ(child<QLineEdit>(c.titleField)->text(), QStringLiteral("Heat ä"));
        EXPECT_TRUE(child<QLineEdit>(c.titleField)->hasFocus());
        EXPECT_EQ(ui->Rueckgaengig->text(), c.undoText);
        EXPECT_EQ(saveAndRead().*c.savedEntries, std::vector<std::string>{"Heat \xe4"});

        entries->setFocus();
        QTest::keyClick(entries, Qt::Key_Z, Qt::ControlModifier);  // one step takes back both
        EXPECT_EQ(entries->count(), 0);
        EXPECT_EQ(Lines(wishes), (Texts({"Heat ä", "Ran"})));
        const Saved undone = saveAndRead();
        EXPECT_TRUE((undone.*c.savedEntries).empty());
        EXPECT_EQ(undone.*c.savedWishes, (std::vector<std::string>{"Heat \xe4", "Ran"}));
        QTest::keyClick(entries, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(entries->count(), 1);
        EXPECT_EQ(Lines(wishes), Texts({"Ran"}));
    }
}

// Ctrl+F shows the filter above the list whose panel has the focus; typing narrows the
// list (case ignored, umlauts too, ß as ss), editing acts on the entry selected there,
// moving is locked, and Escape or an empty field shows all with the same entry selected.
TEST_F(Collecting, TheFilterNarrowsTheListWhileTyping) {
    for (const char* name : {"\xd6"
                             "dipussi",
                             "Alien", "Strasse", "Heat"})
        addFilm(QString::fromLatin1(name));
    addSpiel(QStringLiteral("Myst"));
    addSpiel(QStringLiteral("Doom"));
    auto* filter = child<QLineEdit>("Filterfeld");
    auto* count = child<QLabel>("FilterZaehler");
    EXPECT_FALSE(filter->isVisible());
    const QRect listPlace = ui->LBFilme->geometry();

    ui->LBFilme->setFocus();
    QTest::keyClick(ui->LBFilme, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(filter->isVisible());
    EXPECT_TRUE(filter->hasFocus());
    EXPECT_EQ(filter->parentWidget(), ui->GBFilme);
    EXPECT_LT(filter->geometry().bottom(), ui->LBFilme->geometry().top());  // above the list

    struct Typed {
        QString text;
        int shown;
        int selected;
        QString title;
    };
    const Typed typed[] = {
        {QStringLiteral("ödipussi"), 1, 0, QStringLiteral("Ödipussi")},
        {QStringLiteral("E"), 3, 1, QStringLiteral("Alien")},  // Alien, Strasse, Heat: the first shown
        {QStringLiteral("straße"), 1, 2, QStringLiteral("Strasse")},
        {QStringLiteral("DVD"), 4, 2, QStringLiteral("Strasse")},  // other fields count too; the selection stays
        {QStringLiteral("ß"), 2, 2, QStringLiteral("Strasse")},    // Ödipussi holds "ss" too
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text.toStdString());
        filter->selectAll();
        TypeKeys(filter, t.text);
        EXPECT_EQ(ui->LBFilme->shownCount(), t.shown);
        EXPECT_EQ(count->text(), QStringLiteral("%1 von 4").arg(t.shown));
        EXPECT_EQ(ui->LBFilme->itemIndex(), t.selected);
        EXPECT_EQ(ui->EFFilm->text(), t.title);
        EXPECT_FALSE(ui->SBFilmup->isEnabled());
        EXPECT_FALSE(ui->SBFilmdown->isEnabled());
    }
    // Changing acts on the entry selected in the narrowed list.
    type("EFKommentar", QStringLiteral("gefiltert"));
    QTest::mouseClick(ui->SBFilmchange, Qt::LeftButton);
    EXPECT_EQ(ui->LBFilme->shownCount(), 2);
    EXPECT_EQ(ui->LBFilme->itemIndex(), 2);
    // Sorting keys do nothing while filtered.
    ui->LBFilme->setFocus();
    const std::vector<std::string> before = filmNames();
    for (QAction* sort : ui->LBFilme->actions()) {
        if (sort->objectName().startsWith(QStringLiteral("aufsteigend"))) sort->trigger();  // F5, F6
    }
    EXPECT_EQ(filmNames(), before);

    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(ui->LBFilme->shownCount(), 4);
    EXPECT_EQ(ui->LBFilme->geometry(), listPlace);
    EXPECT_EQ(ui->LBFilme->itemIndex(), 2);
    EXPECT_TRUE(ui->SBFilmup->isEnabled());
    TDatBas store;
    CollectionLines lines;
    const std::string path = dir.file("gefiltert.tsl");
    saveTo(path);
    ReadCollectionFile(path, store, lines);
    EXPECT_EQ(store.films().all().at(2).Kommentar.str(), "gefiltert");

    // The game panel's filter, closed by emptying the field.
    ui->LBSpiele->setItemIndex(1);
    ui->ESSpiel->setFocus();
    QTest::keyClick(ui->ESSpiel, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->parentWidget(), ui->GroupBox2);
    QTest::keyClicks(filter, QStringLiteral("my"));
    EXPECT_EQ(ui->LBSpiele->shownCount(), 1);
    EXPECT_EQ(ui->ESSpiel->text(), QStringLiteral("Myst"));
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Backspace);
    EXPECT_FALSE(filter->isVisible());
    EXPECT_EQ(ui->LBSpiele->shownCount(), 2);
    EXPECT_EQ(ui->LBSpiele->itemIndex(), 0);
}

// The hints of menu items stand only while their menu is open: Escape closes the menu
// and takes the hint with it. The same holds for the new filter item.
TEST_F(Collecting, MenuItemHintsGoWhenTheMenuCloses) {
    struct Case {
        Qt::Key menuKey;
        const char* item;
        QString hint;
    };
    const Case cases[] = {
        {Qt::Key_D, "MainPrint", QStringLiteral("druckt die Listen der Sammlung")},
        {Qt::Key_D, "FruehereVersionen",
         QStringLiteral("zeigt die beim Speichern aufbewahrten früheren Versionen der Sammlung")},
        {Qt::Key_B, "Rueckgaengig", QStringLiteral("nimmt die letzte Änderung zurück")},
        {Qt::Key_B, "Filtern", QStringLiteral("zeigt nur die Einträge, die einen Text enthalten")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QTest::keyClick(haupt, c.menuKey, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        auto* item = child<QAction>(c.item);
        item->setEnabled(true);  // "Rückgängig" is disabled with nothing to undo, and would show no hint
        // The arrow keys walk the menu to the item, as the mouse resting on it would.
        for (int step = 0; menu->activeAction() != item && step < 30; ++step) QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item);
        EXPECT_EQ(haupt->statusText(), c.hint);
        QTest::keyClick(menu, Qt::Key_Escape);
        if (QApplication::activePopupWidget() != nullptr) QTest::keyClick(haupt, Qt::Key_Escape);  // the menu bar
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(haupt->statusText(), QString());
    }
    // A button's hint, which the table's handlers set, still stays.
    QTest::mouseMove(ui->SBFilmadd);
    EXPECT_EQ(haupt->statusText(), QStringLiteral("Fügt einen Film hinzu"));
}

// The options window: the load box in its group as laid out, the close button with its picture.
TEST_F(Collecting, OptionsWindowLoadBoxAndCloseButton) {
    QWidget* options = app->windows().FOptionen;
    auto* load = options->findChild<QWidget*>(QStringLiteral("CBload"));
    EXPECT_EQ(load->parentWidget()->objectName(), QStringLiteral("GroupBox1"));
    EXPECT_EQ(load->geometry(), QRect(24, 40, 265, 17));
    auto* close = options->findChild<QToolButton*>(QStringLiteral("SpeedButton4"));
    EXPECT_FALSE(close->icon().isNull());
    EXPECT_EQ(close->text(), QStringLiteral("Fenster schliessen"));
    EXPECT_EQ(close->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

}  // namespace
