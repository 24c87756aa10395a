// The catalogue for paper (offscreen). Goals: the print preview shows its first page
// of 100,000 long films, and answers a change of orientation, in under 1 s; the PDF of
// 100,000 films is written in under 5 s.
#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>

#include "bench_files.h"
#include "platform/platform.h"
#include "silent_platform.h"
#include "views/druckvorschau.h"

namespace {

TDatBas Films(int count) {
    TDatBas store;
    store.reserve(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        store.FilmAdd(
            TFilm{"Film " + n, "2", "DVD", "Drama", i % 10 == 0 ? std::string(20, 'k') + " \x80 lang " + n : ""});
    }
    return store;
}

// Films whose every field wraps in its column: the layout's costly case.
TDatBas LongFilms(int count) {
    TDatBas store;
    store.reserve(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        store.FilmAdd(
            TFilm{"Ein Film mit einem sehr langen Titel, der umbrechen muss, Nummer " + n, "2",
                  "DVD und Blu-ray in einer Sammelbox", "Drama, Komödie und Abenteuer",
                  "Ein Kommentar, der über mehrere Zeilen geht, weil er so lang ist; " + std::string(120, 'k')});
    }
    return store;
}

// From the command to the first page on the screen: the preview, its first page laid
// out and painted with the pages in sight. The rest is counted later, between events.
void BM_PreviewFirstPage100000LongFilms(benchmark::State& state) {
    const TDatBas store = LongFilms(100000);
    const CollectionLines lines;
    const CatalogueContent content{store, lines, QStringLiteral("sammlung.tsl"), QDate(2026, 12, 15)};
    SilentPlatform platform;
    for (auto _ : state) {
        TFDruckvorschau preview(content, platform);
        preview.show();
        benchmark::DoNotOptimize(preview.view().viewport()->grab());
        state.counters["known pages"] = preview.knownPages();
    }
}
BENCHMARK(BM_PreviewFirstPage100000LongFilms)->Unit(benchmark::kMillisecond)->Iterations(3);

// A change between portrait and landscape, each with its first page painted.
void BM_PreviewTurnPaper100000LongFilms(benchmark::State& state) {
    const TDatBas store = LongFilms(100000);
    const CollectionLines lines;
    const CatalogueContent content{store, lines, QStringLiteral("sammlung.tsl"), QDate(2026, 12, 15)};
    SilentPlatform platform;
    TFDruckvorschau preview(content, platform);
    preview.show();
    int turn = 0;
    for (auto _ : state) {
        const char* action = turn++ % 2 == 0 ? "LandscapeAction" : "PortraitAction";
        preview.findChild<QAction*>(QString::fromLatin1(action))->trigger();
        benchmark::DoNotOptimize(preview.view().viewport()->grab());
    }
}
BENCHMARK(BM_PreviewTurnPaper100000LongFilms)->Unit(benchmark::kMillisecond)->Iterations(4);

// Counting all pages of 100,000 long films: what the preview does in slices while it
// is open.
void BM_CountPages100000LongFilms(benchmark::State& state) {
    const TDatBas store = LongFilms(100000);
    const CollectionLines lines;
    const CatalogueContent content{store, lines, QStringLiteral("sammlung.tsl"), QDate(2026, 12, 15)};
    SilentPlatform platform;
    for (auto _ : state) {
        TFDruckvorschau preview(content, platform);
        state.counters["pages"] = preview.pageCount();
    }
}
BENCHMARK(BM_CountPages100000LongFilms)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Pdf100000Films(benchmark::State& state) {
    const TDatBas store = Films(100000);
    const CollectionLines lines;
    const CatalogueContent content{store, lines, QStringLiteral("sammlung.tsl"), QDate(2026, 12, 15)};
    const std::string path = BenchPath("tessarin-bench.pdf");
    for (auto _ : state) WriteCataloguePdf(path, content);
}
BENCHMARK(BM_Pdf100000Films)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
