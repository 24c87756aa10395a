// The catalogue for paper (offscreen). Goals: the print preview shows its first page
// of 100,000 films in under 2 s; the PDF of 10,000 films is written in under 3 s.
#include <benchmark/benchmark.h>
#include <QApplication>

#include "bench_files.h"
#include "platform/platform.h"
#include "silent_platform.h"
#include "views/druckvorschau.h"

namespace {

TDatBas Films(int count) {
    TDatBas store;
    store.films().reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        store.FilmAdd(
            TFilm{"Film " + n, "2", "DVD", "Drama", i % 10 == 0 ? std::string(20, 'k') + " \x80 lang " + n : ""});
    }
    return store;
}

// From the command to the first page on the screen: the layout of all pages and the
// painting of those in sight.
void BM_PreviewFirstPage100000Films(benchmark::State& state) {
    const TDatBas store = Films(100000);
    const CollectionLines lines;
    const CatalogueContent content{store, lines, QStringLiteral("sammlung.tsl"), QDate(2026, 12, 15)};
    SilentPlatform platform;
    for (auto _ : state) {
        TFDruckvorschau preview(content, platform);
        preview.show();
        benchmark::DoNotOptimize(preview.view().viewport()->grab());
        state.counters["pages"] = preview.pageCount();
    }
}
BENCHMARK(BM_PreviewFirstPage100000Films)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pdf10000Films(benchmark::State& state) {
    const TDatBas store = Films(10000);
    const CollectionLines lines;
    const CatalogueContent content{store, lines, QStringLiteral("sammlung.tsl"), QDate(2026, 12, 15)};
    const std::string path = BenchPath("tessarin-bench.pdf");
    for (auto _ : state) WriteCataloguePdf(path, content);
}
BENCHMARK(BM_Pdf10000Films)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
