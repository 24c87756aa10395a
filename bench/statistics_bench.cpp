// The statistics window on lists of 100,000 entries each (offscreen), with 30 genres,
// 10 formats and every third entry lent. Goal: opening it and following a change each
// under 200 ms.
#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "bench_files.h"
#include "data/collection_file.h"
#include "main/app_windows.h"
#include "main/hauptformular.h"
#include "silent_platform.h"
#include "support/main_window_widgets.h"
#include "views/statistik.h"
#include "widgets/look.h"

namespace {

constexpr int kEntries = 100000;

struct Fixture {
    SilentPlatform platform;
    std::unique_ptr<TessarinWindows> app;
    std::unique_ptr<MainWindowWidgets> ui;

    Fixture() {
        const std::string file = BenchPath("tessarin-statistics-bench.tsl");
        TDatBas store;
        CollectionLines lines;
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            const TFilm film{"Film " + n, std::to_string(i % 4), "Format " + std::to_string(i % 10),
                             "Genre " + std::to_string(i % 30), ""};
            const TSpiel spiel{"Spiel " + n, "1", "Genre " + std::to_string(i % 30), ""};
            store.FilmAdd(film);
            store.SpielAdd(spiel);
            if (i % 3 == 0) lines.verleih.push_back("Eva - " + (i % 2 == 0 ? EntryText(film) : EntryText(spiel)));
        }
        WriteCollectionFile(file, store, lines);
        ::setenv("XDG_STATE_HOME", BenchPath("tessarin-bench-state").c_str(), 1);
        app = std::make_unique<TessarinWindows>(platform, QString::fromStdString(BenchPath("tessarin-bench-setup.ini")),
                                                QByteArrayList{QByteArray::fromStdString(file)});
        app->main().show();
        ui = std::make_unique<MainWindowWidgets>(app->main());
    }

    QAction* menuItem() const { return app->main().findChild<QAction*>(QStringLiteral("Statistik1")); }
    QWidget* window() const { return app->main().findChild<QWidget*>(QStringLiteral("FStatistik")); }
};

Fixture& Main() {
    static Fixture fixture;
    return fixture;
}

// "Ansicht" > "Statistik…" on a closed window: every figure counted and drawn.
void BM_OpenStatistik(benchmark::State& state) {
    Fixture& f = Main();
    for (auto _ : state) {
        f.menuItem()->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        f.window()->hide();
        state.ResumeTiming();
    }
}

// A film added and deleted through the main window, the open window following both
// changes: the goal per change is half the time shown.
void BM_StatistikFollowsAddAndDelete(benchmark::State& state) {
    Fixture& f = Main();
    f.menuItem()->trigger();
    f.ui->EFFilm->setText(QStringLiteral("Neu"));
    f.ui->EFGenre->setCurrentText(QStringLiteral("Genre 31"));
    for (auto _ : state) {
        f.ui->SBFilmadd->click();
        f.ui->SBFilmdel->click();
        QApplication::processEvents();
    }
    f.window()->hide();
}

// The same two changes with the window closed, for comparison.
void BM_AddAndDeleteWithoutStatistik(benchmark::State& state) {
    Fixture& f = Main();
    f.ui->EFFilm->setText(QStringLiteral("Neu"));
    for (auto _ : state) {
        f.ui->SBFilmadd->click();
        f.ui->SBFilmdel->click();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_OpenStatistik)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatistikFollowsAddAndDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndDeleteWithoutStatistik)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    ApplyApplicationLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
