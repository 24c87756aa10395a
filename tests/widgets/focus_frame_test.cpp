// The focus can be seen: the focused list or field stands out at least 3:1 against
// what lies beside its edge, and nothing else changes.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <cmath>

#include "support/main_window_fixture.h"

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

}  // namespace
