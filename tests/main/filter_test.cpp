// The filter above the lists as a person uses it: typed as they would type a title.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/main_window_fixture.h"
#include "support/typing.h"

namespace {

class Filter : public MainWindowTest {
protected:
    QLineEdit* field() { return haupt->findChild<QLineEdit*>(QStringLiteral("Filterfeld")); }
    QLabel* count() { return haupt->findChild<QLabel*>(QStringLiteral("FilterZaehler")); }

    void openOnFilms() {
        ui->LBFilme->setFocus();
        QTest::keyClick(ui->LBFilme, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(field()->isVisible());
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

}  // namespace
