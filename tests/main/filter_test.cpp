// The filter above the lists as a person uses it: typed as they would type a title.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "support/typing.h"

namespace {

class Filter : public MainWindowTest {
protected:
    QLineEdit* field() { return haupt->findChild<QLineEdit*>(QStringLiteral("Filterfeld")); }
    QLabel* count() { return haupt->findChild<QLabel*>(QStringLiteral("FilterZaehler")); }

    void openOnFilms() { openOn(ui->LBFilme); }
    // Ctrl+F from a widget of the film or the game panel.
    void openOn(QWidget* from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(field()->isVisible());
    }

    // "Bearbeiten" > "Filter speichern…" by its access letters, the name typed into the
    // query; then the error report containing failure, when given.
    void saveByMenu(const QString& name, const QString& failure = {}) {
        platform.expectInput(QStringLiteral("Filter speichern"), QStringLiteral("Name des Filters:"), name);
        if (!failure.isEmpty()) platform.expectErrorReportContaining(failure);
        QTest::keyClick(haupt, Qt::Key_B, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no menu open";
        QTest::keyClick(menu, Qt::Key_S);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
    }

    // The drop-down as it opens: the texts of its items, separators empty.
    static QStringList itemTexts(const QMenu& menu) {
        QStringList texts;
        for (const QAction* item : menu.actions()) texts << item->text();
        return texts;
    }
    QMenu* openDropDownByKeys() {
        QTest::keyClick(field(), Qt::Key_Down, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr) << "no drop-down open";
        return menu;
    }
    // The titles of the lines shown, "Alien  ( 1 * DVD )" giving "Alien".
    QStringList shownFilms() {
        QStringList shown;
        for (int row = 0; row < ui->LBFilme->shownCount(); ++row) {
            shown << ui->LBFilme->model()->index(row, 0).data().toString().section(QStringLiteral("  ("), 0, 0);
        }
        return shown;
    }
};

const std::string kSection = "[Gespeicherte Filter]\n";

TEST_F(Filter, FindsTitlesTypedWithoutAccents) {
    for (const QString& title : {QStringLiteral("Amélie"), QStringLiteral("Ödipussi"), QStringLiteral("Fack ju Göhte"),
                                 QStringLiteral("Blade Runner"), QStringLiteral("Goethe"), QStringLiteral("Garçon")}) {
        addFilm(title);
    }
    openOnFilms();
    struct Typed {
        QString text;
        QStringList shown;
    };
    const Typed typed[] = {
        {QStringLiteral("amelie"), {QStringLiteral("Amélie")}},
        {QStringLiteral("odipussi"), {QStringLiteral("Ödipussi")}},
        {QStringLiteral("oedipussi"), {QStringLiteral("Ödipussi")}},
        {QStringLiteral("fack ju gohte"), {QStringLiteral("Fack ju Göhte")}},
        {QStringLiteral("blade-runner"), {QStringLiteral("Blade Runner")}},
        {QStringLiteral("GARCON"), {QStringLiteral("Garçon")}},
        {QStringLiteral("oe"), {QStringLiteral("Ödipussi"), QStringLiteral("Fack ju Göhte"), QStringLiteral("Goethe")}},
        {QStringLiteral("göthe"), {QStringLiteral("Goethe")}},
        {QStringLiteral("amalie"), {}},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text.toStdString());
        field()->selectAll();
        TypeKeys(field(), t.text);
        EXPECT_EQ(shownFilms(), t.shown);
        EXPECT_EQ(count()->text(), QStringLiteral("%1 von 6").arg(t.shown.size()));
    }
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(field()->isVisible());
    EXPECT_EQ(ui->LBFilme->shownCount(), 6);
}

// Kept by the menu with the typed text proposed as the name, written to setup.ini in
// their order, one of them removed by mouse from the drop-down.
TEST_F(Filter, FiltersAreKeptInTheSettingsFile) {
    addFilm(QStringLiteral("Amélie"));
    addFilm(QStringLiteral("Alien"));
    addSpiel(QStringLiteral("Myst"));
    addSpiel(QStringLiteral("Doom"));
    auto* save = haupt->findChild<QAction*>(QStringLiteral("FilterSpeichern"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled()) << "no filter open, nothing to keep";

    openOnFilms();
    TypeKeys(field(), QStringLiteral("amelie"));
    saveByMenu(QStringLiteral("Französisch"));
    EXPECT_EQ(platform.lastProposedInput(), QStringLiteral("amelie"));
    EXPECT_TRUE(field()->hasFocus());
    openOn(ui->ESSpiel);
    TypeKeys(field(), QStringLiteral("my"));
    saveByMenu(QStringLiteral("Rätsel & Co"));
    const std::string kept = ReadBytes(settingsPath());
    EXPECT_NE(kept.find(kSection + "Name1=Französisch\nListe1=Filme\nText1=amelie\n"
                                   "Name2=Rätsel & Co\nListe2=Spiele\nText2=my\n"),
              std::string::npos)
        << kept;

    // The drop-down button by mouse; "Filter löschen" > "Französisch" by mouse.
    auto* button = haupt->findChild<QToolButton*>(QStringLiteral("GespeicherteFilter"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Gespeicherte Filter"));
    EXPECT_EQ(field()->accessibleName(), QStringLiteral("Filter"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no drop-down open";
    EXPECT_EQ(itemTexts(*menu),
              (QStringList{QStringLiteral("Französisch (Filme)"), QStringLiteral("Rätsel && Co (Spiele)"), QString(),
                           QStringLiteral("Filter &löschen")}));
    QTest::keyClick(menu, Qt::Key_L);
    auto* remove = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(remove, menu) << "Filter löschen did not open";
    EXPECT_EQ(itemTexts(*remove), (QStringList{QStringLiteral("Französisch"), QStringLiteral("Rätsel && Co")}));
    QAction* first = remove->actions().at(0);
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->actionGeometry(first).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
    const std::string afterDelete = ReadBytes(settingsPath());
    EXPECT_NE(afterDelete.find(kSection + "Name1=Rätsel & Co\nListe1=Spiele\nText1=my\n"), std::string::npos)
        << afterDelete;
    EXPECT_EQ(afterDelete.find("Französisch"), std::string::npos) << afterDelete;
    EXPECT_EQ(ui->LBSpiele->shownCount(), 1) << "deleting a kept filter leaves the open one as it is";
}

// A settings file that cannot be written is reported by name, and nothing is kept.
TEST_F(Filter, AFilterThatCannotBeKeptIsReported) {
    addFilm(QStringLiteral("Alien"));
    openOnFilms();
    TypeKeys(field(), QStringLiteral("ali"));
    std::filesystem::remove(settingsPath());
    std::filesystem::create_directory(settingsPath());  // in the way of the file
    saveByMenu(QStringLiteral("Aliens"), QString::fromStdString(settingsPath()));
    std::filesystem::remove(settingsPath());
    EXPECT_TRUE(field()->isVisible());
    EXPECT_EQ(ui->LBFilme->shownCount(), 1);
}

// A start with saved filters in setup.ini: the drop-down offers them in their order
// and one chosen by keys narrows its list; Escape closes the drop-down, then the filter.
TEST_F(Filter, AStartOffersTheFiltersOfTheSettingsFile) {
    WriteBytes(settingsPath(), kSection +
                                   "Name1=Französisch\nListe1=Filme\nText1=amelie\n"
                                   "Name2=Blade\nListe2=filme\nText2=blade-runner\n"
                                   "Name3=Rätsel\nListe3=Spiele\nText3=my\n");
    start();
    for (const QString& title : {QStringLiteral("Amélie"), QStringLiteral("Blade Runner"), QStringLiteral("Alien")}) {
        addFilm(title);
    }
    addSpiel(QStringLiteral("Myst"));
    addSpiel(QStringLiteral("Doom"));
    openOnFilms();
    QMenu* menu = openDropDownByKeys();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(itemTexts(*menu),
              (QStringList{QStringLiteral("Französisch (Filme)"), QStringLiteral("Blade (Filme)"),
                           QStringLiteral("Rätsel (Spiele)"), QString(), QStringLiteral("Filter &löschen")}));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(field()->isVisible()) << "Escape closes only the drop-down";

    menu = openDropDownByKeys();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(field()->text(), QStringLiteral("blade-runner"));
    EXPECT_EQ(shownFilms(), QStringList{QStringLiteral("Blade Runner")});
    EXPECT_TRUE(field()->hasFocus());

    // A game filter taken while the film list is filtered moves the filter over.
    menu = openDropDownByKeys();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(field()->parentWidget(), ui->GroupBox2);
    EXPECT_EQ(ui->LBSpiele->shownCount(), 1);
    EXPECT_EQ(ui->LBFilme->shownCount(), 3);
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(field()->isVisible());
    EXPECT_EQ(ui->LBSpiele->shownCount(), 2);
}

}  // namespace
