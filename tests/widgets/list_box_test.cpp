// The five lists as a hand works them: real mouse and key events on the widgets, and
// what the editing fields, the number labels and the saved file show afterwards.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <array>
#include <functional>
#include <optional>

#include "data/collection_file.h"
#include "support/main_window_fixture.h"

namespace {

const QString kSaveTitle = QStringLiteral("Tessarin - Liste speichern");
const std::vector<std::string> kFilms = {"Alien", "Brazil", "Casablanca", "Dune", "Eraserhead"};
const std::vector<std::string> kSpiele = {"Anno", "Baldur", "Civilization", "Doom", "Elite"};
const std::vector<std::string> kVerleih = {"Anna", "Bert", "Carla", "Dora", "Emil"};
const std::vector<std::string> kFilmWuensche = {"Amelie", "Blade Runner", "Chinatown", "Drive", "Easy Rider"};
const std::vector<std::string> kSpielWuensche = {"Asteroids", "Bioshock", "Contra", "Diablo", "Exile"};

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : "|") + part;
    return out;
}

template <typename Record>
std::vector<std::string> Names(const RecordList<Record>& records) {
    std::vector<std::string> names;
    for (const Record& record : records.all()) names.push_back(Cp1252ToUtf8(record.Name.view()));
    return names;
}

std::vector<std::string> Utf8Lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(Cp1252ToUtf8(line));
    return out;
}

// The five lists of a collection file, each as its names or lines joined by "|":
// films, games, lending lines, film wishes, game wishes.
std::array<std::string, 5> ListsInFile(const std::string& path) {
    TDatBas store;
    CollectionLines lines;
    ReadCollectionFile(path, store, lines);
    return {Joined(Names(store.films())), Joined(Names(store.spiele())), Joined(Utf8Lines(lines.verleih)),
            Joined(Utf8Lines(lines.filmWunsch)), Joined(Utf8Lines(lines.spielWunsch))};
}

QPoint Centre(const TListBox* list, int row) { return list->visualRect(list->model()->index(row, 0)).center(); }

void Click(TListBox* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(list->viewport(), button, modifiers, Centre(list, row));
}

void ClickBelowTheLastEntry(TListBox* list, Qt::KeyboardModifiers modifiers) {
    const QRect last = list->visualRect(list->model()->index(list->count() - 1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, last.center() + QPoint(0, 3 * last.height()));
}

void ClickButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// A collection with five entries in every list, each list's entries starting with A
// to E, saved and loaded at start-up.
class ListsByHand : public MainWindowTest {
protected:
    std::string file;

    void SetUp() override {
        MainWindowTest::SetUp();
        for (std::size_t i = 0; i < kFilms.size(); ++i) {
            const QString n = QString::number(i + 1);
            addFilm(QString::fromStdString(kFilms[i]), n, QStringLiteral("DVD"), QStringLiteral("Drama"), n);
            addSpiel(QString::fromStdString(kSpiele[i]), QStringLiteral("1"), QStringLiteral("Sport"), n);
            addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QString::fromStdString(kVerleih[i]));
            addLine(ui->SBFilmWadd, QStringLiteral("Wunschliste - Filme:"), QString::fromStdString(kFilmWuensche[i]));
            addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"),
                    QString::fromStdString(kSpielWuensche[i]));
        }
        file = dir.file("hand.tsl");
        platform.expectFileDialog(kSaveTitle, QString::fromStdString(file));
        ui->MainSave->trigger();
        start({QString::fromStdString(file)});
    }

    // Saves under a new name; the five lists as they came into the file.
    std::array<std::string, 5> savedLists() {
        platform.expectFileDialog(kSaveTitle, QString::fromStdString(savedFile()));
        ui->MainSave->trigger();
        return ListsInFile(savedFile());
    }

    std::string savedFile() const { return dir.file("gespeichert.tsl"); }
};

using Form = MainWindowWidgets;

// One list with what shows its selection: the title field and number label of its
// panel (films and games only) and its entries.
struct ListUnderTest {
    TListBox* const Form::*list;
    QLineEdit* const Form::*title;  // none for the free-text lists
    QLabel* const Form::*number;
    const std::vector<std::string>* entries;
};

const ListUnderTest kLists[] = {
    {&Form::LBFilme, &Form::EFFilm, &Form::LBFilmNum, &kFilms},
    {&Form::LBSpiele, &Form::ESSpiel, &Form::LBSpielNum, &kSpiele},
    {&Form::LBVerleih, nullptr, nullptr, &kVerleih},
    {&Form::LBFilmeW, nullptr, nullptr, &kFilmWuensche},
    {&Form::LBSpieleW, nullptr, nullptr, &kSpielWuensche},
};

void Wheel(TListBox* list, int steps) {
    const QPoint at = list->viewport()->rect().center();
    QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &event);
}

void Drag(TListBox* list, int from, int to) {
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(list, from));
    QTest::mouseMove(list->viewport(), Centre(list, to));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(list, to));
}

void Key(TListBox* list, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(list, key, modifiers);
}

// What a person does to a list, the entry selected before, the entry selected after,
// and how often the selection is announced (the record's handler runs).
struct Input {
    const char* name;
    std::function<void(TListBox*)> act;
    int before;
    int after;
    int announced;
    bool showsLine = false;  // a double click on a free-text list shows the whole line
};

const Input kInputs[] = {
    {"click on another entry", [](TListBox* l) { Click(l, 2); }, 0, 2, 1},
    {"click on the selected entry", [](TListBox* l) { Click(l, 2); }, 2, 2, 1},
    {"Ctrl+click on the selected entry", [](TListBox* l) { Click(l, 2, Qt::ControlModifier); }, 2, 2, 1},
    {"Ctrl+click on another entry", [](TListBox* l) { Click(l, 3, Qt::ControlModifier); }, 0, 3, 1},
    {"click below the last entry", [](TListBox* l) { ClickBelowTheLastEntry(l, Qt::NoModifier); }, 1, 1, 0},
    {"Ctrl+click below the last entry", [](TListBox* l) { ClickBelowTheLastEntry(l, Qt::ControlModifier); }, 1, 1, 0},
    {"right click on another entry", [](TListBox* l) { Click(l, 1, Qt::NoModifier, Qt::RightButton); }, 0, 1, 1},
    {"double click on another entry",
     [](TListBox* l) { QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(l, 4)); }, 0, 4, 1,
     true},
    {"drag from one entry to another", [](TListBox* l) { Drag(l, 1, 3); }, 0, 3, 2},
    {"mouse wheel", [](TListBox* l) { Wheel(l, 2); }, 0, 0, 0},
    {"arrow down", [](TListBox* l) { Key(l, Qt::Key_Down); }, 1, 2, 1},
    {"arrow up", [](TListBox* l) { Key(l, Qt::Key_Up); }, 2, 1, 1},
    {"arrow up on the first entry", [](TListBox* l) { Key(l, Qt::Key_Up); }, 0, 0, 0},
    {"arrow down on the last entry", [](TListBox* l) { Key(l, Qt::Key_Down); }, 4, 4, 0},
    {"End", [](TListBox* l) { Key(l, Qt::Key_End); }, 0, 4, 1},
    {"Home", [](TListBox* l) { Key(l, Qt::Key_Home); }, 4, 0, 1},
    {"Page Down", [](TListBox* l) { Key(l, Qt::Key_PageDown); }, 0, 4, 1},
    {"Page Up", [](TListBox* l) { Key(l, Qt::Key_PageUp); }, 4, 0, 1},
    {"Ctrl+arrow down", [](TListBox* l) { Key(l, Qt::Key_Down, Qt::ControlModifier); }, 1, 2, 1},
    {"typing a letter", [](TListBox* l) { QTest::keyClicks(l, QStringLiteral("d")); }, 0, 3, 1},
    {"Ctrl+Space", [](TListBox* l) { Key(l, Qt::Key_Space, Qt::ControlModifier); }, 2, 2, 0},
    {"Space", [](TListBox* l) { Key(l, Qt::Key_Space); }, 2, 2, 0},
    {"Escape", [](TListBox* l) { Key(l, Qt::Key_Escape); }, 2, 2, 0},
    {"Ctrl+A", [](TListBox* l) { Key(l, Qt::Key_A, Qt::ControlModifier); }, 2, 2, 0},
};

TEST_F(ListsByHand, EveryListFollowsTheMouseAndTheKeysAndKeepsASelection) {
    const QString typed = QStringLiteral("getippt");
    for (const ListUnderTest& l : kLists) {
        TListBox* list = ui->*l.list;
        QLineEdit* title = l.title ? ui->*l.title : nullptr;
        QLabel* number = l.number ? ui->*l.number : nullptr;
        for (const Input& input : kInputs) {
            SCOPED_TRACE(list->objectName().toStdString() + ": " + input.name);
            QSignalSpy announced(list, &TListBox::userSelected);
            list->setItemIndex(input.before);  // by the program: announces nothing
            list->setFocus();
            if (title) title->setText(typed);  // the fields are scratch until a selection
            if (number) number->setText(QStringLiteral("-"));
            const std::string& expected = l.entries->at(static_cast<std::size_t>(input.after));
            if (input.showsLine && !title) platform.expectPlainMessage(QString::fromStdString(expected));

            input.act(list);

            EXPECT_EQ(list->itemIndex(), input.after);
            EXPECT_EQ(announced.count(), input.announced);
            if (title) {
                const bool shown = input.announced > 0;
                EXPECT_EQ(title->text(), shown ? QString::fromStdString(expected) : typed);
                EXPECT_EQ(number->text(), shown ? QString::number(input.after + 1) : QStringLiteral("-"));
            }
            EXPECT_TRUE(platform.done());
        }
    }
    EXPECT_FALSE(haupt->DateiGeaendert());
}

TEST_F(ListsByHand, ClickAndChangeLeaveTheSavedFileAsItWas) {
    // The fields show the first film and game after loading; the clicks bring up others.
    Click(ui->LBFilme, 3);
    ClickButton(ui->SBFilmchange);
    Click(ui->LBSpiele, 1);
    Click(ui->LBSpiele, 2);
    ClickButton(ui->SBSpielchange);
    EXPECT_EQ(ui->LBFilme->itemIndex(), 3);
    EXPECT_EQ(ui->LBSpiele->itemIndex(), 2);
    EXPECT_TRUE(haupt->DateiGeaendert());
    savedLists();
    EXPECT_EQ(ReadBytes(savedFile()), ReadBytes(file));
}

// The input query an editing button shows, and the person's answer.
struct Query {
    QString caption;
    QString prompt;
    QString answer;
};

Query NewLine(const char* caption, const char* answer) {
    return {QString::fromUtf8(caption), QStringLiteral("Neue Notiz:"), QString::fromUtf8(answer)};
}

Query LendingNote(const char* answer) {
    return {QStringLiteral("Verleih:"), QStringLiteral("Notiz hinzufügen? :"), QString::fromUtf8(answer)};
}

// Every editing button, pressed with the mouse after the third entry of its list was
// clicked, changes that entry's list in the saved file as expected and nothing else.
TEST_F(ListsByHand, EditingButtonsActOnTheClickedEntry) {
    struct Case {
        TListBox* const Form::*list;
        QToolButton* const Form::*button;
        std::size_t changed;  // films, games, lending, film wishes, game wishes
        std::string expected;
        std::optional<Query> query = std::nullopt;
        QLineEdit* const Form::*retitled = nullptr;  // title field typed over before the button
    };
    const std::vector<Case> cases = {
        {&Form::LBFilme, &Form::SBFilmadd, 0, "Alien|Brazil|Casablanca|Dune|Eraserhead|Casablanca"},
        {&Form::LBFilme, &Form::SBFilmchange, 0, "Alien|Brazil|Xanadu|Dune|Eraserhead", {}, &Form::EFFilm},
        {&Form::LBFilme, &Form::SBFilmdel, 0, "Alien|Brazil|Dune|Eraserhead"},
        {&Form::LBFilme, &Form::SBFilmup, 0, "Alien|Casablanca|Brazil|Dune|Eraserhead"},
        {&Form::LBFilme, &Form::SBFilmdown, 0, "Alien|Brazil|Dune|Casablanca|Eraserhead"},
        {&Form::LBFilme, &Form::SBFilmVerleih, 2, "Anna|Bert|Carla|Dora|Emil|Zoe - Casablanca  ( 3 * DVD )",
         LendingNote("Zoe")},
        {&Form::LBSpiele, &Form::SBSpieladd, 1, "Anno|Baldur|Civilization|Doom|Elite|Civilization"},
        {&Form::LBSpiele, &Form::SBSpielchange, 1, "Anno|Baldur|Xanadu|Doom|Elite", {}, &Form::ESSpiel},
        {&Form::LBSpiele, &Form::SBSpieldel, 1, "Anno|Baldur|Doom|Elite"},
        {&Form::LBSpiele, &Form::SBSpielup, 1, "Anno|Civilization|Baldur|Doom|Elite"},
        {&Form::LBSpiele, &Form::SBSpieldown, 1, "Anno|Baldur|Doom|Civilization|Elite"},
        {&Form::LBSpiele, &Form::SBSpielVerleih, 2, "Anna|Bert|Carla|Dora|Emil|Civilization  ( Sport )",
         LendingNote("")},
        {&Form::LBVerleih, &Form::SBVerleihadd, 2, "Anna|Bert|Carla|Dora|Emil|Fritz", NewLine("Verleih:", "Fritz")},
        {&Form::LBVerleih, &Form::SBVerleihdel, 2, "Anna|Bert|Dora|Emil"},
        {&Form::LBFilmeW, &Form::SBFilmWadd, 3, "Amelie|Blade Runner|Chinatown|Drive|Easy Rider|Fargo",
         NewLine("Wunschliste - Filme:", "Fargo")},
        {&Form::LBFilmeW, &Form::SBFilmWdel, 3, "Amelie|Blade Runner|Drive|Easy Rider"},
        {&Form::LBSpieleW, &Form::SBSpielWadd, 4, "Asteroids|Bioshock|Contra|Diablo|Exile|Frogger",
         NewLine("Wunschliste - Spiele:", "Frogger")},
        {&Form::LBSpieleW, &Form::SBSpielWdel, 4, "Asteroids|Bioshock|Diablo|Exile"},
    };
    const std::array<std::string, 5> loaded = {Joined(kFilms), Joined(kSpiele), Joined(kVerleih), Joined(kFilmWuensche),
                                               Joined(kSpielWuensche)};
    for (const Case& c : cases) {
        start({QString::fromStdString(file)});
        QToolButton* button = ui->*c.button;
        SCOPED_TRACE(button->objectName().toStdString());
        Click(ui->*c.list, 2);
        if (c.retitled) {
            QLineEdit* title = ui->*c.retitled;
            QTest::mouseClick(title, Qt::LeftButton);
            QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(title, QStringLiteral("Xanadu"));
        }
        if (c.query) platform.expectInput(c.query->caption, c.query->prompt, c.query->answer);
        // Adding the clicked entry's title again asks first; Ja adds it all the same.
        if (c.button == &Form::SBFilmadd || c.button == &Form::SBSpieladd) {
            const bool film = c.button == &Form::SBFilmadd;
            platform.expectMessage(QStringLiteral("„%1“ ist schon in der %2. Trotzdem hinzufügen?")
                                       .arg(film ? QStringLiteral("Casablanca") : QStringLiteral("Civilization"),
                                            film ? QStringLiteral("Filmliste") : QStringLiteral("Spieleliste")),
                                   kApplicationTitle, MsgButtons::YesNoDefaultNo, MsgIcon::None, MsgResult::Yes);
        }
        ClickButton(button);
        std::array<std::string, 5> expected = loaded;
        expected[c.changed] = c.expected;
        EXPECT_EQ(savedLists(), expected);
    }
}

// The program can leave a list without a selection only by a fault of its own; even
// then "ändern" and the lend buttons touch no record and ask nothing.
TEST_F(ListsByHand, ChangeAndLendWithoutASelectionDoNothing) {
    for (TListBox* list : {ui->LBFilme, ui->LBSpiele}) list->setItemIndex(-1);
    ui->EFFilm->setText(QStringLiteral("Xanadu"));
    ui->ESSpiel->setText(QStringLiteral("Xanadu"));
    for (QAbstractButton* button : {ui->SBFilmchange, ui->SBSpielchange, ui->SBFilmVerleih, ui->SBSpielVerleih}) {
        ClickButton(button);
    }
    EXPECT_FALSE(haupt->DateiGeaendert());
    savedLists();
    EXPECT_EQ(ReadBytes(savedFile()), ReadBytes(file));
}

}  // namespace
