// Exporting 100,000 films, games and lines to each format, beside writing the same
// number of bytes raw with the same flush. Goal: each within 3x of the raw write.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include "bench_files.h"

#include <cstdlib>
#include <string>

#include "export/csv.h"
#include "export/exports.h"
#include "export/workbook.h"

namespace {

// Builds one large collection on first use and times how long it takes to turn it into each export
// format and put it on disk. The line-based formats share RunExport, which takes a callable that
// makes the lines, while the two workbook formats share SaveFilmWorkbook and a smaller film list.
// The raw write takes its size from the HTML export, so its time is directly comparable with
// BM_Html only; for the others the MB counter gives the scale.
constexpr int kEntries = 100000;

// Store and lines are kept together because the text and HTML exports need both; the DIF and CSV
// exports take the store alone.
struct Collection {
    TDatBas store;
    CollectionLines lines;
};

const Collection& Big() {
    static const Collection c = [] {
        Collection big;
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            big.store.FilmAdd(TFilm{"Film " + n, "2", "DVD", "Drama", "Kommentar " + n});
            big.store.SpielAdd(TSpiel{"Spiel " + n, "1", "Sport", ""});
            big.lines.verleih.push_back("Verliehen an " + n);
            big.lines.filmWunsch.push_back("Wunsch " + n);
            big.lines.spielWunsch.push_back("Wunsch " + n);
        }
        return big;
    }();
    return c;
}

// Make is called inside the timed loop, so the result covers laying out the lines as well as
// writing them.
template <typename Make>
void RunExport(benchmark::State& state, Make make) {
    Big();  // build the collection before timing
    const std::string path = BenchPath("tessarin-export-bench");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const ExportLines lines = make();
        WriteExportFile(path, lines);
        // The collection is constant, so each pass yields the same size and keeping the last one
        // is enough.
        bytes = lines.text().size();
    }
    ::unlink(path.c_str());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_Text(benchmark::State& s) {
    RunExport(s, [] { return TextReportLines(Big().store, Big().lines); });
}
void BM_Html(benchmark::State& s) {
    RunExport(s, [] { return HtmlPageLines(Big().store, Big().lines); });
}
void BM_DifFilms(benchmark::State& s) {
    RunExport(s, [] { return DifLines<TFilm>(Big().store); });
}
void BM_CsvFilms(benchmark::State& s) {
    RunExport(s, [] { return CsvLines<TFilm>(Big().store); });
}

// The same bytes as the HTML page written raw, fsync included.
void BM_RawWriteOfHtmlSize(benchmark::State& state) {
    // The page is made once before timing. Copying it into a string keeps the bytes alive after
    // the temporary lines object is gone at the end of this statement.
    const std::string bytes(HtmlPageLines(Big().store, Big().lines).text());
    const std::string path = BenchPath("tessarin-export-raw");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) < 0) state.SkipWithError("write");
        ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.c_str());
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// 60,000 films laid out as a workbook and saved. Goal: under 2 s each.
void SaveFilmWorkbook(benchmark::State& state, const char* name) {
    const std::string path = BenchPath(name);
    const auto& all = Big().store.films().all();
    TDatBas films;
    // An .xls sheet holds at most 65,536 rows, so 60,000 films fit in both formats. The index is
    // not checked, so kEntries must not fall below 60,000. The copying is done before timing.
    for (std::size_t i = 0; i < 60000; ++i) films.FilmAdd(all[i]);
    for (auto _ : state) SaveRecordWorkbook<TFilm>(StoreSource(films), path);
    ::unlink(path.c_str());
}

// The two workbook benchmarks differ only in the file name's ending; nothing else tells the save
// call which format is wanted.
void BM_Xls60000Films(benchmark::State& s) { SaveFilmWorkbook(s, "tessarin-bench.xls"); }
void BM_Xlsx60000Films(benchmark::State& s) { SaveFilmWorkbook(s, "tessarin-bench.xlsx"); }

}  // namespace

// No iteration count is set, so the library repeats each benchmark until its timing is steady
// enough, and may call the function more than once.
BENCHMARK(BM_Xls60000Films)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsx60000Films)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Html)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifFilms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvFilms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteOfHtmlSize)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
