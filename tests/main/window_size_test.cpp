#include <QRect>
#include <QTest>

#include "support/main_window_fixture.h"

namespace {

struct Place {
    const char* name;
    QRect geometry;  // in its parent, as the window opens
};

// Panels, lists, fields and buttons of every panel and the tool strip as the window
// has always opened.
const Place kDefaultPlaces[] = {
    {"GBFilme", {16, 16, 289, 409}},
    {"LBFilme", {8, 22, 273, 196}},
    {"LBFilmNum", {200, 0, 81, 16}},
    {"EFFilm", {84, 226, 197, 21}},
    {"EFKommentar", {84, 330, 197, 21}},
    {"SBFilmadd", {8, 372, 70, 26}},
    {"SBFilmVerleih", {255, 372, 26, 26}},
    {"GroupBox2", {320, 16, 281, 409}},
    {"LBSpiele", {8, 22, 265, 196}},
    {"ESGenre", {84, 304, 189, 21}},
    {"SBSpielup", {192, 372, 26, 26}},
    {"GBVerleih", {640, 16, 249, 409}},
    {"LBVerleih", {8, 22, 233, 342}},
    {"SBVerleihdel", {127, 372, 114, 26}},
    {"GroupBox1", {16, 440, 289, 177}},
    {"LBFilmeW", {8, 22, 273, 114}},
    {"SBFilmWdel", {147, 142, 134, 26}},
    {"GroupBox3", {320, 440, 281, 177}},
    {"LBSpieleW", {8, 22, 265, 114}},
    {"GBStatistik", {640, 440, 249, 177}},
    {"SBFileNew", {608, 20, 23, 22}},
    {"SpeedButtonkino", {608, 218, 23, 22}},
    {"ToolButtonFilmeSpieleWausblenden", {608, 371, 23, 22}},
    {"ToolButtonVerleihListe", {608, 403, 23, 22}},
};

class WindowSize : public MainWindowTest {
protected:
    QSize defaultSize() const { return {907, 654 + ui->MainMenu->sizeHint().height()}; }
};

TEST_F(WindowSize, OpensWithEveryWidgetInItsPlace) {
    EXPECT_EQ(haupt->size(), defaultSize());
    for (const Place& place : kDefaultPlaces) {
        EXPECT_EQ(Named<QWidget>(*haupt, place.name)->geometry(), place.geometry) << place.name;
    }
}

}  // namespace
