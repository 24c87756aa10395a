#include <QGroupBox>
#include <QProcess>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <map>
#include <vector>

#include "data/settings_file.h"

#include "support/main_window_fixture.h"

namespace {

// The places of the window's named controls, in their parents; not of what is only
// drawn over them (the focus frame, which follows the focus).
using Places = std::map<QString, QRect>;

Places PlacesOf(const QWidget* panels) {
    Places places;
    for (const QWidget* child : panels->findChildren<QWidget*>()) {
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QStringLiteral("qt_")) &&
            !child->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            places[child->objectName()] = child->geometry();
        }
    }
    return places;
}

// Places as a line, to hand them to a second run of the test.
QString PlacesText(const Places& places) {
    QStringList entries;
    for (const auto& [name, place] : places) {
        entries << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(name)
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height());
    }
    return entries.join(QLatin1Char(';'));
}

Places PlacesFromText(const QString& text) {
    Places places;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        places[parts[0]] = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }
    return places;
}

// The usual places, given to a run on a small screen by the run on the usual one.
constexpr char kUsualPlaces[] = "TESSARIN_TEST_USUAL_PLACES";

class WindowSize : public MainWindowTest {
protected:
    QSize defaultSize() const { return {907, 654 + ui->MainMenu->sizeHint().height()}; }

    // Where every control stands when the window opens on a screen of the usual size.
    Places usualPlaces;

    void SetUp() override {
        MainWindowTest::SetUp();
        usualPlaces = qEnvironmentVariableIsSet(kUsualPlaces) ? PlacesFromText(qEnvironmentVariable(kUsualPlaces))
                                                              : PlacesOf(ui->centralwidget);
    }

    QWidget* widget(const char* name) const { return Named<QWidget>(*haupt, name); }

    // Every control is back where it stood when the window opened.
    void expectUsualPlaces() {
        const Places now = PlacesOf(ui->centralwidget);
        for (const auto& [name, place] : usualPlaces) {
            EXPECT_EQ(now.count(name) ? now.at(name) : QRect(), place) << name.toStdString();
        }
    }

    void resizeTo(QSize size) {
        haupt->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(haupt->size(), size, 5000);
    }

    // The shown children of parent lie inside it and none covers another.
    static void expectInsideWithoutOverlap(const QWidget* parent) {
        std::vector<const QWidget*> shown;
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow()) shown.push_back(child);
        }
        const std::string name = parent->objectName().toStdString();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::string child = shown[i]->objectName().toStdString();
            EXPECT_TRUE(parent->rect().contains(shown[i]->geometry())) << child << " outside " << name;
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << child << " covers " << shown[j]->objectName().toStdString();
            }
        }
    }

    // Every control lies inside its panel and the panels inside the window, and none
    // covers another.
    void expectNothingOverlaps() {
        expectInsideWithoutOverlap(haupt->centralWidget());
        expectInsideWithoutOverlap(ui->centralwidget);
        for (const QGroupBox* panel : ui->centralwidget->findChildren<QGroupBox*>()) {
            if (panel->isVisible()) expectInsideWithoutOverlap(panel);
        }
    }

    std::optional<long long> remembered(const char* key) { return IniFile(settingsPath()).ReadInteger("Fenster", key); }
};

// Every control inside the window and its panel, none over another, and a window that
// keeps them so: it never gets smaller than it opens.
TEST_F(WindowSize, OpensWithEveryControlInsideAndNeverGetsSmaller) {
    EXPECT_EQ(haupt->size(), defaultSize());
    EXPECT_EQ(haupt->minimumSize(), defaultSize());
    ASSERT_FALSE(usualPlaces.empty()) << "the window's controls were not found";
    EXPECT_TRUE(
        haupt->rect().contains(QRect(ui->centralwidget->mapTo(haupt, QPoint(0, 0)), ui->centralwidget->size())));
    expectNothingOverlaps();
    haupt->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(haupt->size(), defaultSize());
    expectUsualPlaces();
}

// Lists and fields take the growth (the upper lists three quarters of the height, the
// wish lists the rest), the buttons stay with their lists, and the window comes back to
// every old place when it gets its old size.
TEST_F(WindowSize, ListsAndFieldsGrowWithTheWindow) {
    const QSize growths[] = {{1, 1}, {393, 246}, {1000, 0}, {0, 501}};
    for (const QSize growth : growths) {
        resizeTo(defaultSize() + growth);
        const std::string at = QStringLiteral("%1 x %2 more").arg(growth.width()).arg(growth.height()).toStdString();
        const QRect films = ui->LBFilme->geometry();
        const QRect games = ui->LBSpiele->geometry();
        EXPECT_EQ(films.width() - 273 + games.width() - 265, growth.width()) << at;
        EXPECT_GE(std::min(films.width() - 273, games.width() - 265), growth.width() / 2) << at;
        const int upper = growth.height() * 3 / 4;
        EXPECT_EQ(films.height() - 196, upper) << at;
        EXPECT_EQ(games.height(), films.height()) << at;
        EXPECT_EQ(ui->LBVerleih->height() - 342, upper) << at;
        EXPECT_EQ(ui->LBFilmeW->height() - 114, growth.height() - upper) << at;
        EXPECT_EQ(ui->LBSpieleW->height(), ui->LBFilmeW->height()) << at;
        EXPECT_EQ(ui->LBFilmeW->width(), films.width()) << at;
        EXPECT_EQ(ui->LBSpieleW->width(), games.width()) << at;
        for (QWidget* field : std::initializer_list<QWidget*>{ui->EFFilm, ui->EFGenre, ui->EFKommentar}) {
            EXPECT_EQ(field->geometry().right(), films.right()) << at;
        }
        for (QWidget* field : std::initializer_list<QWidget*>{ui->ESSpiel, ui->ESGenre, ui->ESKommentar}) {
            EXPECT_EQ(field->geometry().right(), games.right()) << at;
        }
        EXPECT_EQ(ui->SBFilmVerleih->geometry().right(), films.right()) << at;
        EXPECT_EQ(ui->SBSpielVerleih->geometry().right(), games.right()) << at;
        EXPECT_EQ(ui->SBFilmadd->x(), films.x()) << at;
        EXPECT_EQ(ui->SBFilmWdel->geometry().right(), ui->LBFilmeW->geometry().right()) << at;
        EXPECT_EQ(ui->SBVerleihdel->geometry().right(), ui->LBVerleih->geometry().right()) << at;
        EXPECT_EQ(ui->SBVerleihdel->y() - ui->LBVerleih->geometry().bottom(), 372 - (22 + 342 - 1)) << at;
        // The statistics keep their width and their distance to the window's corner, and
        // stand beside the wish row with their copy button in the lower corner.
        const QWidget* central = haupt->centralWidget();
        EXPECT_EQ(ui->GBStatistik->width(), 249) << at;
        EXPECT_EQ(ui->GBStatistik->geometry().top(), widget("GroupBox3")->geometry().top()) << at;
        EXPECT_EQ(ui->GBStatistik->geometry().bottom(), widget("GroupBox3")->geometry().bottom()) << at;
        const QWidget* copy = Named<QWidget>(*haupt, "SpeedButton1");
        EXPECT_EQ(ui->GBStatistik->height() - copy->geometry().bottom(), 177 - (142 + copy->height() - 1)) << at;
        EXPECT_EQ(central->width() - ui->GBStatistik->geometry().right(), 907 - 889 + 1) << at;
        EXPECT_EQ(ui->ToolButtonVerleihListe->geometry().bottom(), ui->GroupBox2->geometry().bottom()) << at;
        EXPECT_LT(ui->GroupBox2->geometry().right(), ui->SBFileNew->x()) << at;
        EXPECT_LT(ui->SBFileNew->geometry().right(), widget("GBVerleih")->x()) << at;
        expectNothingOverlaps();
    }
    resizeTo(defaultSize());
    expectUsualPlaces();
}

TEST_F(WindowSize, MaximisedTheListsTakeTheScreen) {
    haupt->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(haupt->isMaximized() && haupt->height() != defaultSize().height(), 5000);
    const int growth = haupt->height() - defaultSize().height();
    ASSERT_GT(growth, 0) << "the test screen is no taller than the window";
    EXPECT_EQ(ui->LBFilme->height(), 196 + growth * 3 / 4);
    EXPECT_EQ(ui->LBVerleih->height(), 342 + growth * 3 / 4);
    EXPECT_EQ(ui->LBFilmeW->height(), 114 + growth - growth * 3 / 4);
    EXPECT_EQ(widget("GroupBox1")->geometry().bottom(), ui->GBStatistik->geometry().bottom());
    EXPECT_LT(ui->GBStatistik->mapTo(haupt, QPoint(0, 177)).y(), haupt->height());
}

TEST_F(WindowSize, SizePlaceAndMaximisingAreRememberedForTheNextStart) {
    // A settings file as Windows wrote it: the window's section comes after it, untouched.
    const std::string earlier = "[Optionen]\r\nfilepathmerken=0\r\n\r\n[Datei]\r\nletztedateiladen=0\r\n";
    WriteBytes(settingsPath(), earlier);
    start();
    const QRect place(30, 40, 1000, 760);
    haupt->setGeometry(place);
    QTRY_COMPARE_WITH_TIMEOUT(haupt->geometry(), place, 5000);
    ASSERT_TRUE(haupt->close());
    const std::string written = ReadBytes(settingsPath());
    EXPECT_EQ(written.substr(0, earlier.size()), earlier);
    EXPECT_NE(written.find("[Fenster]"), std::string::npos) << written;
    EXPECT_EQ(remembered("breite"), 1000);
    EXPECT_EQ(remembered("maximiert"), 0);

    start();
    EXPECT_EQ(haupt->geometry(), place);
    EXPECT_FALSE(haupt->isMaximized());
    EXPECT_EQ(ui->LBFilme->height(), 196 + (760 - defaultSize().height()) * 3 / 4);

    haupt->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(haupt->isMaximized(), 5000);
    ASSERT_TRUE(haupt->close());
    EXPECT_EQ(remembered("maximiert"), 1);
    EXPECT_EQ(remembered("breite"), 1000) << "the size it has when no longer maximised";
    start();
    QTRY_VERIFY_WITH_TIMEOUT(haupt->isMaximized(), 5000);
    haupt->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(haupt->size(), place.size(), 5000);
}

// A section that is missing, half there, or holds no size the window can have, and a
// place that does not lie whole on the screen as it is now (another screen, another
// scale), give the usual opening size, centred.
TEST_F(WindowSize, AnUnusableRememberedPlaceOpensCentred) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1920, 1200));
    const std::string right = std::to_string(screen.width() - 1000 + 283);
    const std::string bottom = std::to_string(screen.height() - 760 + 254);
    const std::string cases[] = {
        "",
        "[Fenster]\nlinks=10\noben=10\nbreite=1000\n",
        "[Fenster]\nlinks=10\noben=10\nbreite=tausend\nhoehe=700\n",
        "[Fenster]\nlinks=10\noben=10\nbreite=300\nhoehe=200\n",
        "[Fenster]\nlinks=10\noben=10\nbreite=99999999999\nhoehe=700\n",
        "[Fenster]\nlinks=-5000\noben=20\nbreite=1000\nhoehe=760\n",
        "[Fenster]\nlinks=20\noben=30000\nbreite=1000\nhoehe=760\n",
        "[Fenster]\nlinks=20\noben=-200\nbreite=1000\nhoehe=760\n",
        // Written at a smaller scale: now 283 pixels beyond the right edge, 254 beyond the bottom.
        "[Fenster]\nlinks=" + right + "\noben=" + bottom + "\nbreite=1000\nhoehe=760\n",
        "[Fenster]\nlinks=" + right + "\noben=10\nbreite=1000\nhoehe=760\n",
        "[Fenster]\nlinks=10\noben=" + bottom + "\nbreite=1000\nhoehe=760\n",
        // Larger than the screen.
        "[Fenster]\nlinks=0\noben=0\nbreite=2400\nhoehe=1300\n",
    };
    for (const std::string& section : cases) {
        WriteBytes(settingsPath(), section);
        start();
        EXPECT_EQ(haupt->size(), defaultSize()) << section;
        EXPECT_EQ(haupt->pos(), screen.center() - haupt->rect().center()) << section;
    }
    // The whole window on the screen, up to its edges: taken as it was.
    const QRect corner(screen.right() - 999, screen.bottom() - 759, 1000, 760);
    WriteBytes(settingsPath(), "[Fenster]\nlinks=" + std::to_string(corner.x()) +
                                   "\noben=" + std::to_string(corner.y()) + "\nbreite=1000\nhoehe=760\n");
    start();
    EXPECT_EQ(haupt->geometry(), corner);
}

// Hiding a panel takes its room off the window and off the smallest size, at any
// size; the next use shows it again, whatever size the window has meanwhile. The first
// turn goes by the command's key, the others by its button.
TEST_F(WindowSize, HidingAndShowingPanelsWorksAtAnySize) {
    struct Case {
        const char* button;
        const char* item;
        Qt::Key key;
        std::vector<const char*> panels;
        bool lending;  // else the wish row
    };
    const Case cases[] = {
        {"ToolButtonVerleihListe", "VerleihListeanzeigen", Qt::Key_F11, {"GBVerleih", "GBStatistik"}, true},
        {"ToolButtonFilmeSpieleWausblenden",
         "WunschlistefrFilmeSpieleanzeigen1",
         Qt::Key_F12,
         {"GroupBox1", "GroupBox3", "GBStatistik"},
         false},
    };
    for (const Case& c : cases) {
        start();
        auto* button = Named<QToolButton>(*haupt, c.button);
        const QAction* item = Named<QAction>(*haupt, c.item);
        std::vector<QWidget*> panels;
        for (const char* panel : c.panels) panels.push_back(widget(panel));
        // What the window loses: from an outer width of 915 to 645, with the frame the
        // window manager gives it (or a standard one); from an outer height of 700 to 500.
        const int frameWidth = std::max(haupt->frameGeometry().width() - haupt->width(), 8);
        const QSize room = c.lending ? QSize(defaultSize().width() - (645 - frameWidth), 0) : QSize(0, 200);
        const std::string name = c.button;

        QTest::keyClick(haupt, c.key);
        EXPECT_EQ(haupt->size(), defaultSize() - room) << name;
        expectNothingOverlaps();
        QTest::keyClick(haupt, c.key);
        EXPECT_EQ(haupt->size(), defaultSize()) << name;
        expectUsualPlaces();

        const QSize large = defaultSize() + QSize(300, 200);
        resizeTo(large);
        const QRect films = ui->LBFilme->geometry();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(item->isChecked()) << name;
        EXPECT_EQ(haupt->size(), large - room) << name;
        EXPECT_EQ(haupt->minimumSize(), defaultSize() - room) << name;
        // The lending column's lists keep what they had; without the wish row the upper
        // lists take its share of the growth.
        const QRect upperFilms = films.adjusted(0, 0, 0, c.lending ? 0 : 200 - 200 * 3 / 4);
        EXPECT_EQ(ui->LBFilme->geometry(), upperFilms) << name;
        for (QWidget* panel : panels) EXPECT_TRUE(panel->isHidden()) << name;
        expectNothingOverlaps();

        // Enlarged while hidden, far beyond any width or height it had with everything shown.
        const QSize larger = large + QSize(500, 300);
        resizeTo(larger);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(item->isChecked()) << name;
        EXPECT_EQ(haupt->size(), larger + room) << name;
        EXPECT_EQ(haupt->minimumSize(), defaultSize()) << name;
        for (QWidget* panel : panels) EXPECT_FALSE(panel->isHidden()) << name;
        expectNothingOverlaps();
        resizeTo(defaultSize());
        expectUsualPlaces();
    }
}

// At the opening size the wish row's key gives the outer heights of 700 and 500, with
// the 46 pixels that caption, menu bar and border take around the client area; the
// status bar then stands below the upper panels and their show/hide buttons.
TEST_F(WindowSize, TheWishRowsKeyGivesTheOuterHeightsExactly) {
    const auto outerHeight = [this] { return haupt->height() - ui->MainMenu->height() + 46; };
    ASSERT_EQ(outerHeight(), 700);
    QTest::keyClick(haupt, Qt::Key_F12);
    EXPECT_EQ(outerHeight(), 500);
    const int statusTop = haupt->statusBar()->geometry().top();
    for (const char* name :
         {"GBFilme", "GroupBox2", "GBVerleih", "ToolButtonFilmeSpieleWausblenden", "ToolButtonVerleihListe"}) {
        const QWidget* upper = widget(name);
        EXPECT_LT(upper->mapTo(haupt, QPoint(0, upper->height() - 1)).y(), statusTop) << name;
    }
    QTest::keyClick(haupt, Qt::Key_F12);
    EXPECT_EQ(outerHeight(), 700);
    expectUsualPlaces();
}

// On a screen smaller than the usual size the window fits the screen and the panels
// scroll at their usual places: every Tab stop is scrolled into view, and F11 and F12
// still take their panels' room off the window. Run on the usual screen, the test runs
// itself again on small screens, the second at 200 %.
TEST_F(WindowSize, OnASmallScreenThePanelsScrollAndStayInReach) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() >= defaultSize().width() && screen.height() >= defaultSize().height()) {
        struct Small {
            int width;
            int height;
            const char* scale;
        };
        for (const Small small : {Small{1024, 600, "1"}, Small{1600, 1200, "2"}}) {
            QFile config(QString::fromStdString(dir.file("small-screen.json")));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                             .arg(small.width)
                             .arg(small.height)
                             .toUtf8());
            config.close();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                               QStringLiteral("offscreen:configfile=") + config.fileName());
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(small.scale));
            environment.insert(QString::fromLatin1(kUsualPlaces), PlacesText(usualPlaces));
            QProcess run;
            run.setProcessEnvironment(environment);
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=WindowSize.OnASmallScreenThePanelsScrollAndStayInReach")});
            const std::string at = std::to_string(small.width) + " x " + std::to_string(small.height);
            ASSERT_TRUE(run.waitForFinished(60000)) << "the run on " << at << " did not end";
            const std::string output = run.readAllStandardOutput().toStdString();
            EXPECT_EQ(run.exitCode(), 0) << at << "\n" << output;
            EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << at << "\n" << output;
        }
        return;
    }

    EXPECT_TRUE(screen.contains(haupt->frameGeometry())) << "the window is larger than the screen";
    // Where the screen is wide enough, the window is wider by the scroll bar.
    const int bar = haupt->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize frame = haupt->frameGeometry().size() - haupt->size();
    EXPECT_EQ(haupt->size(), (defaultSize() + QSize(bar, 0)).boundedTo(screen.size() - 2 * frame));
    EXPECT_EQ(haupt->minimumSize(), haupt->size());
    auto* scroll = qobject_cast<QScrollArea*>(haupt->centralWidget());
    ASSERT_NE(scroll, nullptr);
    const QSize panelsRoom = ui->centralwidget->minimumSize();
    EXPECT_EQ(panelsRoom, defaultSize() - QSize(0, ui->MainMenu->height() + haupt->statusBar()->height()));
    expectUsualPlaces();
    expectInsideWithoutOverlap(ui->centralwidget);

    const auto inView = [scroll](const QWidget* w) {
        return scroll->viewport()->rect().contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
    };
    // Every Tab stop of the panels, down to the lower right corner, comes into view.
    ui->LBFilme->setFocus();
    QWidget* lowest = ui->LBFilme;
    for (int press = 0; press < 100; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (focus == ui->LBFilme) break;
        if (!ui->centralwidget->isAncestorOf(focus)) continue;
        EXPECT_TRUE(inView(focus)) << focus->objectName().toStdString() << " out of view";
        // The lowest, and of those the rightmost.
        const auto corner = [this](const QWidget* w) {
            const QPoint at = w->mapTo(ui->centralwidget, QPoint(w->width(), w->height()));
            return std::pair(at.y(), at.x());
        };
        if (corner(focus) > corner(lowest)) lowest = focus;
    }
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    if (screen.width() >= defaultSize().width() + bar) {
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    }
    EXPECT_GT(lowest->mapTo(ui->centralwidget, QPoint(0, lowest->height())).y(), scroll->viewport()->height())
        << "the lowest Tab stop was in view anyway";

    // Hiding the wish row that has the focus hands it to the list above, which comes into view.
    for (int press = 0; press < 100 && QApplication::focusWidget() != ui->LBSpieleW; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), ui->LBSpieleW);
    QTest::keyClick(ui->LBSpieleW, Qt::Key_F12);
    ASSERT_EQ(QApplication::focusWidget(), ui->LBSpiele);
    EXPECT_TRUE(inView(ui->LBSpiele));
    QTest::keyClick(ui->LBSpiele, Qt::Key_F12);
    expectUsualPlaces();

    struct Panel {
        Qt::Key key;
        QSize room;
    };
    const int frameWidth = std::max(haupt->frameGeometry().width() - haupt->width(), 8);
    for (const Panel panel :
         {Panel{Qt::Key_F11, {defaultSize().width() - (645 - frameWidth), 0}}, Panel{Qt::Key_F12, {0, 200}}}) {
        const QSize before = haupt->size();
        QTest::keyClick(haupt, panel.key);
        EXPECT_EQ(haupt->size(), before - panel.room) << panel.key;
        expectInsideWithoutOverlap(ui->centralwidget);
        EXPECT_EQ(ui->centralwidget->minimumSize(), panelsRoom - panel.room) << panel.key;
        QTest::keyClick(haupt, panel.key);
        EXPECT_EQ(haupt->size(), before) << panel.key;
        expectUsualPlaces();
    }
}

}  // namespace
