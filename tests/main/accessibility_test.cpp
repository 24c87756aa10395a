// What a screen reader is told about each control, read through Qt's accessibility
// interface as the platform bridge reads it.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include "dialogs/import_fenster.h"
#include "dialogs/info.h"
#include "dialogs/optionen.h"
#include "dialogs/tastaturkuerzel.h"
#include "dialogs/version.h"
#include "export/credits.h"
#include "support/import_window.h"
#include "support/main_window_fixture.h"
#include "views/detailansicht.h"
#include "views/druckvorschau.h"
#include "views/suche.h"

namespace {

// One row of an expectation table: the object name to look up, then what ExpectNamed compares with
// the control found. The texts are compared exactly, so the blank and colon in "Film :" are part
// of the expected name.
struct Expected {
    const char* object;
    const char* name;
    QAccessible::Role role;
    // A row that leaves this out still checks it: the control must then report that it is not
    // read-only. Static texts and display-only fields therefore need an explicit true.
    bool readOnly = false;
};

// Searches all descendants of the window, at any depth, but not the window itself. The result is
// null when no child has that name, so callers check it before use. Qt keeps ownership of the
// interface; it must not be deleted here.
QAccessibleInterface* Interface(QWidget& window, const char* object) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(object));
    if (widget == nullptr) return nullptr;
    return QAccessible::queryAccessibleInterface(widget);
}

// On Linux Qt names an editable combo box by its text; a screen reader names it by
// the label it is tied to.
QString SpokenName(QAccessibleInterface* control) {
    // Every role but the combo box speaks for itself, so its own name is taken unchanged.
    if (control->role() != QAccessible::ComboBox) return control->text(QAccessible::Name);
    // Each relation is a pair of the related interface and the kind of relation; the first label
    // found gives the name. A combo box tied to no label yields an empty string, which then fails
    // the comparison in ExpectNamed instead of reading past an empty list.
    const auto labels = control->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// Compares the rows one after the other. A wrong name, role or state is reported and the remaining
// rows still run, while a missing control ends this helper, though not the test that called it.
// The object name added to each message tells which row failed.
void ExpectNamed(QWidget& window, std::initializer_list<Expected> controls) {
    for (const Expected& c : controls) {
        QAccessibleInterface* control = Interface(window, c.object);
        ASSERT_NE(control, nullptr) << c.object;
        // toStdString gives UTF-8, so the umlauts in the expected texts match only while this
        // source is compiled with UTF-8 string literals.
        EXPECT_EQ(SpokenName(control).toStdString(), c.name) << c.object;
        EXPECT_EQ(control->role(), c.role) << c.object;
        EXPECT_EQ(control->state().readOnly, c.readOnly) << c.object;
    }
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class Accessibility : public MainWindowTest {};

TEST_F(Accessibility, MainWindowControlsAreNamedByTheirLabelsPanelsAndPurpose) {
    // The second argument is the CD count. The two films give 2 + 3 = 5, hence "Filme: 2 (5 CDs)"
    // in the table below; the game is added without a count and is expected to count as one CD.
    addFilm(QStringLiteral("Alien"), QStringLiteral("2"));
    addFilm(QStringLiteral("Brazil"), QStringLiteral("3"));
    addSpiel(QStringLiteral("Doom"));
    const auto field = QAccessible::EditableText;
    const auto combo = QAccessible::ComboBox;
    const auto list = QAccessible::List;
    const auto button = QAccessible::PushButton;
    const auto text = QAccessible::StaticText;
    // Labels such as "Genre :" and "Kommentar :" occur in both the film and the game panel, so
    // only the object name tells those rows apart. The last five rows are computed statistics and
    // depend on the entries added above.
    ExpectNamed(*haupt, {
                            {"EFFilm", "Film :", field},
                            {"EFCDAnzahl", "CD-Anzahl :", field},
                            {"EFCDFormat", "CD-Format :", combo},
                            {"EFGenre", "Genre :", combo},
                            {"EFKommentar", "Kommentar :", field},
                            {"ESSpiel", "Spiel :", field},
                            {"ESCDAnzahl", "CD-Anzahl :", field},
                            {"ESGenre", "Genre :", combo},
                            {"ESKommentar", "Kommentar :", field},
                            {"LBFilme", "Filme", list},
                            {"LBSpiele", "Spiele", list},
                            {"LBVerleih", "Verleih", list},
                            {"LBFilmeW", "Wunschliste (Filme)", list},
                            {"LBSpieleW", "Wunschliste (Spiele)", list},
                            {"SBFileNew", "Neue Liste", button},
                            {"SBFileLoad", "Liste öffnen", button},
                            {"SBFileSave", "Liste speichern", button},
                            {"SBOptionen", "Optionen", button},
                            {"SBInfo", "Programminfo", button},
                            {"SpeedButtonkino", "Film im Internet suchen", button},
                            {"ToolButtonFilmeSpieleWausblenden", "Wunschlisten zeigen oder verbergen", button},
                            {"ToolButtonVerleihListe", "Verleih-Liste und Statistik zeigen oder verbergen", button},
                            {"SBFilmchange", "ändern", button},
                            {"SBFilmup", "Film nach oben", button},
                            {"SBFilmdown", "Film nach unten", button},
                            {"SBFilmVerleih", "Film verleihen", button},
                            {"SBSpielup", "Spiel nach oben", button},
                            {"SBSpieldown", "Spiel nach unten", button},
                            {"SBSpielVerleih", "Spiel verleihen", button},
                            {"SpeedButton1", "Statistik in die Zwischenablage kopieren", button},
                            {"LSF", "Filme: 2 (5 CDs)", text, true},
                            {"LSFW", "Wunschfilme: 0", text, true},
                            {"LSS", "Spiele: 1 (1 CDs)", text, true},
                            {"LSSW", "Wunschspiele: 0", text, true},
                            {"LSV", "Verliehen: 0", text, true},
                        });
}

// Every button with a status-bar hint describes itself with that hint: what the
// mouse shows on the status bar, a screen reader reads as the description. A button
// that shows only a picture has nothing else to tell what it does.
TEST_F(Accessibility, ButtonsAreDescribedByTheirStatusBarHint) {
    // One entry goes into each of the five lists before the buttons are visited.
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    addLine(ui->SBVerleihadd, QStringLiteral("Verleih:"), QStringLiteral("Tom"));
    addLine(ui->SBFilmWadd, QStringLiteral("Wunschliste - Filme:"), QStringLiteral("Heat"));
    addLine(ui->SBSpielWadd, QStringLiteral("Wunschliste - Spiele:"), QStringLiteral("Myst"));
    QStringList pictures;
    // The buttons are found by type, not from a list, so a button added later is checked as well
    // and fails here if it is visible without a hint.
    for (QAbstractButton* button : ui->centralwidget->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) continue;               // the hidden refresh button has no hint
        // Without this step a button lacking a hint would leave the previous button's text
        // standing, and the check for an empty hint would pass wrongly. The point has to stay free
        // of controls when the panel's layout changes.
        QTest::mouseMove(ui->GBFilme, QPoint(140, 360));  // bare panel area: clears the text
        QTest::mouseMove(button, QPoint(3, 3));
        // The status bar itself supplies the expected text, so rewording a hint needs no change
        // here as long as the description follows it.
        const QString hint = haupt->statusText();
        EXPECT_FALSE(hint.isEmpty()) << button->objectName().toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), hint)
            << button->objectName().toStdString();
        // Remembers the buttons that show an icon and no text. The check after the loop uses this
        // list to prove that the loop really reached them and did not skip them as invisible.
        if (button->text().isEmpty() && !button->icon().isNull()) pictures << button->objectName();
    }
    // The picture buttons of every panel are among them: moving, lending, the statistics,
    // the file commands and the panels' own switches.
    for (const char* name : {"SBFilmup", "SBSpieldown", "SBFilmVerleih", "SpeedButton1", "SBFileSave", "SBInfo",
                             "ToolButtonVerleihListe"}) {
        EXPECT_TRUE(pictures.contains(QLatin1String(name))) << name;
    }
}

// One interface is kept through three states of the collection: empty, one film with 4 CDs, and
// empty again. The name must be current at each call to text(), not fixed when the interface was
// first fetched.
TEST_F(Accessibility, StatisticsNamesFollowTheirValues) {
    QAccessibleInterface* films = QAccessible::queryAccessibleInterface(ui->LSF);
    EXPECT_EQ(films->text(QAccessible::Name), QStringLiteral("Filme: 0 (0 CDs)"));
    addFilm(QStringLiteral("Alien"), QStringLiteral("4"));
    EXPECT_EQ(films->text(QAccessible::Name), QStringLiteral("Filme: 1 (4 CDs)"));
    // Has to be registered before the action is triggered, because the question comes up while the
    // action runs. The added film is an unsaved change, which brings up the question; answering No
    // lets the new list begin without saving, so the count returns to 0.
    platform.expectMessage(QStringLiteral("Wollen Sie die Datei vorher speichern ?"),
                           QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None, MsgResult::No);
    ui->MainNew->trigger();
    EXPECT_EQ(films->text(QAccessible::Name), QStringLiteral("Filme: 0 (0 CDs)"));
}

// The windows are taken from the application and examined without being opened by this test, so
// their names must already be in place before they are shown.
TEST_F(Accessibility, OtherWindowsNameTheirControls) {
    // The people's names come from the credits data, so a change there needs no edit here. The
    // part in brackets matters: two mail buttons and two homepage buttons belong to the same
    // person and differ only by it.
    const Credits& c = TessarinCredits();
    const std::string idea = "E-Mail an " + c.ideaName + " (Programmidee)";
    const std::string designMail = "E-Mail an " + c.makerName + " (Programm-Design)";
    const std::string codeMail = "E-Mail an " + c.makerName + " (Programmcode)";
    const std::string designHome = "Homepage von " + c.makerName + " (Programm-Design)";
    const std::string codeHome = "Homepage von " + c.makerName + " (Programmcode)";
    const auto button = QAccessible::PushButton;
    const auto field = QAccessible::EditableText;
    AppWindows& w = app->windows();
    ExpectNamed(*w.FSuche, {
                               {"SBSuchestarten", "Suche starten", button},
                               {"ESuchtext", "Bitte geben Sie hier den Text ein, nach dem Sie suchen:", field},
                           });
    ExpectNamed(*w.FOptionen, {
                                  {"SpeedButton2", "Standard-Verzeichnis für Datei laden wählen", button},
                                  {"SpeedButton3", "Standard-Verzeichnis für Datei speichern wählen", button},
                                  {"SpeedButton4", "Fenster schliessen", button},
                              });
    ExpectNamed(*w.FTastaturkuerzel, {{"LVTastaturkuerzel", "Tastaturkürzel", QAccessible::List}});
    // The trailing blank after the colon belongs to the expected name.
    ExpectNamed(*w.FVersion, {{"Memo1", "Versionsübersicht : ", field, true}});
    // Similar labels to those of the main window's film fields, but here each field must report
    // itself as read-only.
    ExpectNamed(*w.FDetailansicht, {
                                       {"EName", "Name :", field, true},
                                       {"ECDanzahl", "CD-Anzahl :", field, true},
                                       {"ECDFormat", "CD-Format :", field, true},
                                       {"EGenre", "Genre :", field, true},
                                       {"EKommentar", "Kommentar :", field, true},
                                   });
    // These names are put together at run time as std::string, while Expected holds plain
    // character pointers, so the buttons are checked by hand. Only the name is compared, not the
    // role or the read-only state.
    for (const auto& [object, name] :
         {std::pair{"SpeedButton1", idea}, std::pair{"SpeedButton2", designMail}, std::pair{"SpeedButton3", codeMail},
          std::pair{"SpeedButton5", designHome}, std::pair{"SpeedButton6", codeHome}}) {
        // Object names repeat between windows: SpeedButton2 is a directory button in the options
        // window and a mail button here. The window passed in decides which one is found.
        QAccessibleInterface* mail = Interface(*w.FFInfo, object);
        ASSERT_NE(mail, nullptr) << object;
        EXPECT_EQ(mail->text(QAccessible::Name).toStdString(), name) << object;
    }
}

TEST_F(Accessibility, TheImportWindowNamesEveryChoiceByItsLabel) {
    // The pointer owns the window and has to live until the end of the test, since the reference
    // below and the interfaces fetched from it depend on it.
    const std::unique_ptr<TFImport> shown = ShownImportWindow();
    TFImport& window = *shown;
    const auto combo = QAccessible::ComboBox;
    // The names of the column fields contain the column's number and its heading, so "Titel",
    // "Preis" and "1 Zeile" all depend on the sample data the window was opened with.
    // QAccessible::Button is the same value as PushButton, used in the other tests.
    ExpectNamed(window, {
                            {"CBImportZiel", "Ziel:", combo},
                            {"CBImportTrennzeichen", "Trennzeichen:", combo},
                            {"CBImportZeichensatz", "Zeichensatz:", combo},
                            {"CXImportSpaltentitel", "Erste Zeile enthält Spaltentitel", QAccessible::CheckBox},
                            {"TVImportVorschau", "Vorschau", QAccessible::Table},
                            {"CBImportSpalte1", "Spalte 1 („Titel“):", combo},
                            {"CBImportSpalte2", "Spalte 2 („Preis“):", combo},
                            {"LImportHinweise", "1 Zeile", QAccessible::StaticText, true},
                            {"RBImportDoppelteUeberspringen", "Doppelte überspringen", QAccessible::RadioButton},
                            {"RBImportTrotzdemUebernehmen", "trotzdem übernehmen", QAccessible::RadioButton},
                            {"SBImportieren", "Importieren", QAccessible::Button},
                        });
}

// Tab goes through the import window as it is read, the column fields before the
// buttons, also after the column fields were made anew; each choice says its value.
TEST_F(Accessibility, TheImportWindowIsWalkedInReadingOrder) {
    const std::unique_ptr<TFImport> shown = ShownImportWindow();
    TFImport& window = *shown;
    // Starts at whatever has the focus, notes its object name and presses Tab, until the focus is
    // gone or a name comes up a second time. Two stops without a name would look like a repeat and
    // end the round early.
    const auto tabRound = [] {
        QStringList stops;
        // The limit stops a round that never closes. The expected order has 11 stops, so the
        // twelfth pass meets the first name again and leaves the loop; a window with 20 or more
        // stops would need a higher limit.
        for (int press = 0; press < 20; ++press) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr || stops.contains(focus->objectName())) break;
            stops << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return stops.join(QLatin1Char(' ')).toStdString();
    };
    // Only one of the two radio buttons appears, because Tab stops once in an exclusive group, at
    // the checked button; the arrow keys reach the other. The label with the notes is a stop of
    // its own, so it can be read from the keyboard.
    const std::string reading =
        "CBImportZiel CBImportTrennzeichen CBImportZeichensatz CXImportSpaltentitel TVImportVorschau "
        "CBImportSpalte1 CBImportSpalte2 LImportHinweise RBImportDoppelteUeberspringen SBImportieren "
        "SBImportAbbrechen";
    // No focus is set before this round, so it also proves that the window opens with the focus on
    // the first field.
    EXPECT_EQ(tabRound(), reading);
    // Looks the box up again at each call, so it also works after the column fields were replaced.
    // It does not check for null; the name must exist.
    const auto value = [&](const char* box) { return Interface(window, box)->text(QAccessible::Value).toStdString(); };
    EXPECT_EQ(value("CBImportSpalte1"), "Titel/Name");
    EXPECT_EQ(value("CBImportSpalte2"), "an Kommentar anhängen");

    // Points to the field as it is now. Once the fields are made anew below, they have to be
    // fetched by name again.
    auto* second = Named<QComboBox>(window, "CBImportSpalte2");
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Home);  // Titel/Name, which column 1 gives up
    EXPECT_EQ(value("CBImportSpalte1"), "nicht übernehmen");
    EXPECT_EQ(value("CBImportSpalte2"), "Titel/Name");

    auto* titleRow = Named<QCheckBox>(window, "CXImportSpaltentitel");
    titleRow->setFocus();
    QTest::keyClick(titleRow, Qt::Key_Space);  // the column fields are made anew
    // If the key had not switched the box, the fields would not have been rebuilt and the second
    // round would prove nothing, so the test stops here.
    ASSERT_FALSE(titleRow->isChecked());
    QApplication::processEvents();  // new fields show a moment later
    // A round begins at the focused control. Left on the title row box, it would start with
    // CXImportSpaltentitel and differ from the expected string even with the right order.
    Named<QComboBox>(window, "CBImportZiel")->setFocus();
    EXPECT_EQ(tabRound(), reading);
}

TEST_F(Accessibility, ThePreviewsPageBoxIsNamedByItsLabel) {
    addFilm(QStringLiteral("Alien"));
    // The function runs while the preview is open, during the trigger at the end of the test, so
    // it must be registered first. A failed ASSERT inside it leaves only this function, not the
    // test.
    platform.expectModal(QStringLiteral("PrintPreview"), [](QDialog& preview) {
        auto* pages = preview.findChild<QSpinBox*>(QStringLiteral("PageNumber"));
        ASSERT_NE(pages, nullptr);
        // Blanks around the label's text are ignored here, unlike in ExpectNamed.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(pages)->text(QAccessible::Name).trimmed(),
                  QStringLiteral("Seite"));
    });
    ui->MainPrint->trigger();
}

}  // namespace

namespace {

// The filter's count "n von m" follows the typing as the description of the field
// being typed in and as the name of the label that shows it.
TEST_F(Accessibility, TheFilterCountDescribesTheFilterField) {
    for (const char* name : {"Alien", "Aliens", "Brazil"}) addFilm(QString::fromLatin1(name));
    ui->LBFilme->setFocus();
    // The shortcut is sent to the film list so that the filter opens for the films. The field must
    // then have the focus, which is checked before typing into it.
    QTest::keyClick(ui->LBFilme, Qt::Key_F, Qt::ControlModifier);
    auto* field = Named<QLineEdit>(*haupt, "Filterfeld");
    auto* count = Named<QLabel>(*haupt, "FilterZaehler");
    ASSERT_TRUE(field->hasFocus());
    // The keys add up in the field: "a" is in all three titles, "al" only in Alien and Aliens, and
    // "als" in none. The last step shows that a count of zero is announced too.
    for (const auto& [key, shown] : {std::pair{'a', "3 von 3"}, std::pair{'l', "2 von 3"}, std::pair{'s', "0 von 3"}}) {
        SCOPED_TRACE(shown);
        QTest::keyClick(field, key);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description),
                  QString::fromLatin1(shown));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(count)->text(QAccessible::Name), QString::fromLatin1(shown));
    }
}

}  // namespace

namespace {

// Each table and the preview's pages carry a name, as the lists of the main window do.
TEST_F(Accessibility, TablesAndThePreviewsPagesAreNamed) {
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Doom"));
    // Unlike ExpectNamed, this reads the control's own name directly and leaves the read-only
    // state unchecked. It is called from the functions that run while a modal window is open.
    const auto expectNamed = [](QDialog& window, const char* object, const char* name, QAccessible::Role role) {
        QAccessibleInterface* control = Interface(window, object);
        ASSERT_NE(control, nullptr) << object;
        EXPECT_EQ(control->text(QAccessible::Name).toStdString(), name) << object;
        EXPECT_EQ(control->role(), role) << object;
    };
    const auto table = QAccessible::Table;
    ExpectNamed(*app->windows().FSuche, {{"SGTab", "Suchergebnis", table}});
    // Both overviews open under the same window name and call their table SGTab, so only the
    // accessible name tells films from games. Each expectation is therefore followed by its own
    // trigger before the next one is registered.
    platform.expectModal(QStringLiteral("FUebersicht"),
                         [&](QDialog& window) { expectNamed(window, "SGTab", "Tabellenübersicht Filme", table); });
    ui->Filme1->trigger();
    platform.expectModal(QStringLiteral("FUebersicht"),
                         [&](QDialog& window) { expectNamed(window, "SGTab", "Tabellenübersicht Spiele", table); });
    ui->Spiele1->trigger();
    platform.expectModal(QStringLiteral("FFruehereVersionen"),
                         [&](QDialog& window) { expectNamed(window, "LVVersionen", "Frühere Versionen", table); });
    ui->FruehereVersionen->trigger();
    platform.expectModal(QStringLiteral("PrintPreview"), [&](QDialog& window) {
        // The cast is unchecked and relies on the window named PrintPreview being a
        // TFDruckvorschau. It is needed because the pages are reached through view() and not by an
        // object name.
        auto& preview = static_cast<TFDruckvorschau&>(window);
        QAccessibleInterface* pages = QAccessible::queryAccessibleInterface(&preview.view());
        EXPECT_EQ(pages->text(QAccessible::Name), QStringLiteral("Seiten"));
    });
    ui->MainPrint->trigger();
}

}  // namespace
