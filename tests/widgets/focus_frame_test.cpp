// The focus can be seen: the focused list or field stands out at least 3:1 against
// what lies beside its edge, and nothing else changes.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "dialogs/import_fenster.h"
#include "platform/qt_platform.h"
#include "support/import_window.h"
#include "support/main_window_fixture.h"
#include "support/shown_dialog.h"
#include "widgets/focus_frame.h"

namespace {

// Relative luminance and contrast ratio as WCAG 2.1 defines them.
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class FocusIndicator : public MainWindowTest {
protected:
    struct Edge {
        QColor outside;  // the panel beside the control
        QColor edge;     // the control's own outermost pixel
        QColor inside;   // the first pixel within the indicator's two
    };

    // The left and top edges of a control as the window shows it.
    std::pair<Edge, Edge> edges(const QImage& shot, QWidget* control) const {
        const QRect r(control->mapTo(haupt, QPoint(0, 0)), control->size());
        const int midY = r.center().y();
        const int midX = r.left() + 40;
        return {Edge{shot.pixelColor(r.left() - 2, midY), shot.pixelColor(r.left(), midY),
                     shot.pixelColor(r.left() + 2, midY)},
                Edge{shot.pixelColor(midX, r.top() - 2), shot.pixelColor(midX, r.top()),
                     shot.pixelColor(midX, r.top() + 2)}};
    }
};

TEST_F(FocusIndicator, ShowsOnlyWhereTheFocusIsWithThreeToOneContrast) {
    EXPECT_EQ(QApplication::focusWidget(), ui->LBFilme);  // at start, as the window is laid out
    const QList<QWidget*> controls = {ui->LBFilme,  ui->EFFilm,     ui->EFCDFormat, ui->EFKommentar,
                                      ui->LBSpiele, ui->ESCDAnzahl, ui->LBVerleih,  ui->LBSpieleW};
    // Each control as it looks without the focus.
    ui->LBFilmeW->setFocus();
    const QImage unfocused = haupt->grab().toImage();

    for (QWidget* focus : controls) {
        focus->setFocus();
        const QImage shot = haupt->grab().toImage();
        for (QWidget* control : controls) {
            const std::string name =
                focus->objectName().toStdString() + " focused, " + control->objectName().toStdString();
            const auto [left, top] = edges(shot, control);
            if (control == focus) {
                for (const Edge& e : {left, top}) {
                    EXPECT_GE(Contrast(e.edge, e.outside), 3.0) << name;
                    EXPECT_GE(Contrast(e.edge, e.inside), 3.0) << name;
                }
            } else {
                const auto [plainLeft, plainTop] = edges(unfocused, control);
                EXPECT_EQ(left.edge, plainLeft.edge) << name;
                EXPECT_EQ(top.edge, plainTop.edge) << name;
            }
        }
    }
}

TEST_F(FocusIndicator, LeavesTheWindowWhenTheFocusGoesToAnotherWindow) {
    const QRect list(ui->LBFilme->mapTo(haupt, QPoint(0, 0)), ui->LBFilme->size());
    const QColor focused = haupt->grab().toImage().pixelColor(list.left(), list.center().y());
    platform.expectModal(QStringLiteral("FOptionen"), [&](QDialog& window) {
        QApplication::setActiveWindow(&window);
        EXPECT_NE(haupt->grab().toImage().pixelColor(list.left(), list.center().y()), focused);
        QApplication::setActiveWindow(haupt);
    });
    ui->Optionen1->trigger();
    EXPECT_EQ(QApplication::focusWidget(), ui->LBFilme);
    EXPECT_EQ(haupt->grab().toImage().pixelColor(list.left(), list.center().y()), focused);
}

// The frame lies on the focused control itself, edge to edge; the combo box stands for
// its own line edit.
void ExpectFrameOnFocus(const std::string& where) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << where;
    QWidget* control = qobject_cast<QComboBox*>(focus->parentWidget()) ? focus->parentWidget() : focus;
    const auto* frame = control->findChild<QWidget*>(QStringLiteral("FocusFrame"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(frame, nullptr) << where << ": no frame on " << control->objectName().toStdString();
    EXPECT_TRUE(frame->isVisible()) << where;
    EXPECT_EQ(frame->geometry(), control->rect()) << where;
    QSet<QWidget*> frames;  // a dialog is found again among its parent window's children
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* w : top->findChildren<QWidget*>(QStringLiteral("FocusFrame"))) {
            if (w->isVisible()) frames << w;
        }
    }
    EXPECT_EQ(frames.size(), 1) << where;
}

// With the first button focused, the frame marks that button and not the row around it.
TEST_F(FocusIndicator, InAMessageBoxMarksTheFocusedButtonOnly) {
    QtPlatform real;
    real.setParentForDialogs(haupt);
    WhenShown<QMessageBox>([](QMessageBox& box) {
        QApplication::processEvents();
        ExpectFrameOnFocus("at opening");
        for (int press = 1; press <= 3; ++press) {
            QTest::keyClick(KeyTarget(box), Qt::Key_Tab);
            ExpectFrameOnFocus("after Tab " + std::to_string(press));
        }
        EXPECT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
        QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(real.messageBox(QStringLiteral("Wollen Sie die Datei vorher speichern ?"),
                              QStringLiteral("Datei wurde geändert"), MsgButtons::YesNo, MsgIcon::None),
              MsgResult::No);
}

TEST_F(FocusIndicator, InTheImportWindowMarksEachTabStopOnly) {
    const std::unique_ptr<TFImport> shown = ShownImportWindow();
    TFImport& window = *shown;
    QApplication::processEvents();
    QSet<QWidget*> visited;
    for (int press = 0; press < 20; ++press) {
        ExpectFrameOnFocus("after " + std::to_string(press) + " Tab");
        visited << QApplication::focusWidget();
        QTest::keyClick(KeyTarget(window), Qt::Key_Tab);
    }
    EXPECT_TRUE(visited.contains(window.findChild<QWidget*>(QStringLiteral("SBImportieren"))));
    EXPECT_TRUE(visited.contains(window.findChild<QWidget*>(QStringLiteral("SBImportAbbrechen"))));
}

// The frame stands out 3:1 from the background it lies on, whatever colours the person's
// desktop gives the program: dark blue where it can, else a light colour.
TEST(FocusFrameColour, StandsOutThreeToOneOnEveryBackground) {
    const struct {
        const char* name;
        QColor background;
        bool darkBlue;
    } cases[] = {
        {"light grey window", QColor(239, 239, 239), true},
        {"white field", Qt::white, true},
        {"blue window", QColor(62, 106, 151), true},
        {"light blue field", QColor(177, 204, 248), true},
        {"dark window", QColor(53, 53, 53), false},
        {"dark field", QColor(30, 30, 30), false},
        {"black", Qt::black, false},
        {"dark blue", QColor(0, 0, 64), false},
        {"middle grey", QColor(128, 128, 128), true},
        {"darker grey", QColor(90, 90, 90), false},
    };
    for (const auto& c : cases) {
        const QColor frame = FocusFrame::colourOn(c.background);
        EXPECT_GE(Contrast(frame, c.background), 3.0) << c.name;
        EXPECT_EQ(frame == QColor(0, 0, 64), c.darkBlue) << c.name;
    }
}

// A dark desktop palette: the frame of a focused field in a dark window is light.
TEST_F(FocusIndicator, StandsOutOnADarkPalette) {
    QDialog window;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    window.setPalette(dark);
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    const QPoint edge = second->mapTo(&window, QPoint(0, second->height() / 2));
    EXPECT_GE(Contrast(shot.pixelColor(edge), shot.pixelColor(edge - QPoint(2, 0))), 3.0);
    EXPECT_GE(Contrast(shot.pixelColor(edge), shot.pixelColor(edge + QPoint(2, 0))), 3.0);
}

}  // namespace
