// Editing commands and the filter of the main window on lists of 100,000 entries each (offscreen).
// Goal: every command well under 50 ms.
#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "bench_files.h"

#include <cstdlib>
#include <memory>

#include <QRadioButton>
#include "data/collection_file.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "silent_platform.h"
#include "views/string_grid.h"
#include "views/suche.h"
#include "views/uebersicht.h"
#include "widgets/list_box.h"
#include "widgets/look.h"

#include "support/main_window_widgets.h"
#include "support/named.h"

namespace {

// Drives the real main window through its own buttons, fields and actions and times how it
// responds with full lists. All benchmarks share one Fixture, which writes a collection file,
// opens it in the application and stays alive between them. Changes made by one benchmark are
// therefore still there for the next, and the registration order decides what each one finds. Most
// loops pair a command with its opposite, so the lists keep their size however many iterations
// run. Selecting entries and filling in fields is done before the timed loop.
constexpr int kEntries = 100000;

// Members are destroyed in reverse order: first the widget access, then the windows it refers to,
// and last the platform the windows were given. Keep the declarations in this order.
struct Fixture {
    SilentPlatform platform;
    std::unique_ptr<TessarinWindows> app;
    std::unique_ptr<MainWindowWidgets> ui;

    Fixture() {
        const std::string file = BenchPath("tessarin-gui-bench.tsl");
        TDatBas store;
        CollectionLines lines;
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            store.FilmAdd(TFilm{"Film " + n, "2", "DVD", "Drama", ""});
            store.SpielAdd(TSpiel{"Spiel " + n, "1", "Sport", ""});
            lines.verleih.push_back("Verliehen " + n);
            lines.filmWunsch.push_back("Wunsch " + n);
            lines.spielWunsch.push_back("Wunsch " + n);
        }
        // The file has to be complete before the application is created below, since its name is
        // passed to the constructor as the file to open.
        WriteCollectionFile(file, store, lines);
        // Every command below also writes its change to the recovery journal.
        ::setenv("XDG_STATE_HOME", BenchPath("tessarin-bench-state").c_str(), 1);
        app = std::make_unique<TessarinWindows>(platform, QString::fromStdString(BenchPath("tessarin-bench-setup.ini")),
                                                QByteArrayList{QByteArray::fromStdString(file)});
        // The filter benchmark tests isVisible, which is true for a child widget only while its
        // window is shown.
        app->main().show();
        ui = std::make_unique<MainWindowWidgets>(app->main());
    }
};

// Created at the first call, which must come after main has set up QApplication, because widgets
// cannot exist without it. The cost of building it falls outside the timed loops, as each
// benchmark calls this first.
Fixture& Main() {
    static Fixture fixture;
    return fixture;
}

void BM_AddAndDeleteFilm(benchmark::State& state) {
    auto& f = Main();
    f.ui->EFFilm->setText(QStringLiteral("Neu"));
    for (auto _ : state) {
        f.ui->SBFilmadd->click();
        f.ui->SBFilmdel->click();
    }
    // The count should not depend on the number of iterations; if it does, adding and deleting no
    // longer cancel each other out.
    state.counters["films"] = f.ui->LBFilme->count();
}

void BM_ChangeFilm(benchmark::State& state) {
    auto& f = Main();
    // An entry in the middle, so that the command has 50,000 films before it and nearly as many
    // after it.
    f.ui->LBFilme->setItemIndex(kEntries / 2);
    for (auto _ : state) f.ui->SBFilmchange->click();
}

void BM_MoveFilmDownAndUp(benchmark::State& state) {
    auto& f = Main();
    f.ui->LBFilme->setItemIndex(kEntries / 2);
    // The second click reverses the first, so each pass starts from the same order. The time shown
    // covers both moves.
    for (auto _ : state) {
        f.ui->SBFilmdown->click();
        f.ui->SBFilmup->click();
    }
}

void BM_LendAndDeleteLine(benchmark::State& state) {
    auto& f = Main();
    for (auto _ : state) {
        f.ui->SBSpielVerleih->click();
        f.ui->SBVerleihdel->click();
    }
}

void BM_AddAndDeleteWish(benchmark::State& state) {
    auto& f = Main();
    for (auto _ : state) {
        f.ui->SBFilmWadd->click();
        f.ui->SBFilmWdel->click();
    }
}

// A search whose text every one of the 100,000 films contains. Goal: under 200 ms.
void BM_SearchMatchingEveryFilm(benchmark::State& state) {
    auto& f = Main();
    TFSuche& suche = *f.app->windows().FSuche;
    Named<QRadioButton>(suche, "RBWoFilm")->setChecked(true);
    Named<QRadioButton>(suche, "RBName")->setChecked(true);
    Named<QLineEdit>(suche, "ESuchtext")->setText(QStringLiteral("film"));
    // The options and the text stay the same, so every pass repeats the full search. The slot is
    // called directly, without a button click.
    for (auto _ : state) suche.SBSuchestartenClick();
    // One grid row is taken off so that the counter gives only the rows with results.
    state.counters["rows"] = Named<TStringGrid>(suche, "SGTab")->grid().gridRows() - 1;
}

// Filling the table overview with all 100,000 films.
void BM_FillFilmTable(benchmark::State& state) {
    auto& f = Main();
    for (auto _ : state) f.app->windows().FUebersicht->FillTable<TFilm>(f.app->main().DatBas());
}

// Takes the last step back and does it again; each iteration runs both.
void UndoAndRedo(benchmark::State& state) {
    // The step to measure must be the latest one when this is called. Each pass ends with the
    // redo, so the step is in force again afterwards and the next pass can undo it.
    TFHaupt& haupt = Main().app->main();
    for (auto _ : state) {
        haupt.RueckgaengigClick();
        haupt.WiederherstellenClick();
    }
}

void BM_UndoRedoFilmSort(benchmark::State& state) {
    // Sorting happens once, outside the loop; what is timed is switching between the two orders.
    // The films stay sorted for the benchmarks that follow.
    Main().app->main().findChild<QAction*>(QStringLiteral("absteigend1"))->trigger();
    UndoAndRedo(state);
}

void BM_UndoRedoFilmDelete(benchmark::State& state) {
    auto& f = Main();
    f.ui->LBFilme->setItemIndex(kEntries / 2);
    // The loop ends with the deletion redone, so each call of this function leaves the list one
    // film shorter.
    f.ui->SBFilmdel->click();
    UndoAndRedo(state);
}

void BM_UndoRedoGameChange(benchmark::State& state) {
    auto& f = Main();
    f.ui->LBSpiele->setItemIndex(kEntries / 2);
    f.ui->ESKommentar->setText(QStringLiteral("geändert"));
    f.ui->SBSpielchange->click();
    // Here undo and redo swap the contents of a single entry, while the number of games stays the
    // same.
    UndoAndRedo(state);
}

void BM_UndoRedoWishDelete(benchmark::State& state) {
    auto& f = Main();
    f.ui->LBFilmeW->setItemIndex(kEntries / 2);
    f.ui->SBFilmWdel->click();
    UndoAndRedo(state);
}

}  // namespace

// One keystroke in the filter field of the film list and the one that takes it back:
// the list narrowed to the entries holding "Film 4711" (of 100,000), then widened
// again to those holding "Film 471". Goal per keystroke: under 50 ms, half the time shown.
void BM_FilterKeystroke(benchmark::State& state) {
    Fixture& f = Main();
    QApplication::setActiveWindow(&f.app->main());  // shortcuts go to the active window
    f.ui->LBFilme->setFocus();
    QTest::keyClick(f.ui->LBFilme, Qt::Key_F, Qt::ControlModifier);
    auto* filter = f.app->main().findChild<QLineEdit*>(QStringLiteral("Filterfeld"));
    filter->setText(QStringLiteral("film 471"));
    // Of the numbers 0 to 99,999, those starting with 471 are 471 itself, 4710 to 4719 and 47100
    // to 47199: 1 + 10 + 100 = 111. Any other count means the field is not filtering the list as
    // expected, and the timing would be worthless.
    if (!filter->isVisible() || f.ui->LBFilme->shownCount() != 111) state.SkipWithError("the filter did not open");
    for (auto _ : state) {
        // Typing the 1 leaves 4711 and 47110 to 47119, 11 entries; the backspace brings back the
        // 111, so every pass starts alike.
        QTest::keyClick(filter, Qt::Key_1);
        QTest::keyClick(filter, Qt::Key_Backspace);
    }
    benchmark::DoNotOptimize(f.ui->LBFilme->shownCount());
    // Sent after timing, because the benchmarks that follow work on the same window and film list.
    QTest::keyClick(filter, Qt::Key_Escape);
}

// The filter benchmark comes first and so sees the film list as it was loaded, before the sort and
// the deletions below change it.
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoFilmSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoFilmDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoGameChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoWishDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMatchingEveryFilm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFilmTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndDeleteFilm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFilm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveFilmDownAndUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LendAndDeleteLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndDeleteWish)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A platform chosen in the environment wins, which allows a run on a real display. The
    // variable must be set before QApplication is constructed, since that is when Qt loads its
    // platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    // Applied before any window exists; the first one is created when a benchmark first asks for
    // the fixture.
    ApplyApplicationLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
