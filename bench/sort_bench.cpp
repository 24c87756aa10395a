// Sorting 100,000 films by each key, from random and from already sorted order, beside
// a plain std::stable_sort of the same keys. Goal: under 100 ms, within 3x of the plain sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sort/sort_tree.h"

namespace {

constexpr int kFilms = 100000;

// The fixed seed gives every call the same films, so both benchmarks sort equal data. A draw of
// 123456 yields "Film 123456", "DivX 12" and "Genre 23456"; a one-digit draw leaves "Genre " with
// nothing after it.
TDatBas MakeStore(bool presorted) {
    std::mt19937 random(42);
    std::vector<TFilm> films;
    for (int i = 0; i < kFilms; ++i) {
        const auto r = std::to_string(random() % 1000000);
        films.push_back(TFilm{"Film " + r, std::to_string(random() % 12), "DivX " + r.substr(0, 2),
                              "Genre " + r.substr(1), "Kommentar " + r});
    }
    TDatBas store;
    for (const auto& f : films) store.FilmAdd(f);
    // Sorts by key 1 whichever key is measured later, so for keys 2 to 5 "presorted" means name
    // order, not the order of that key.
    if (presorted) TDBSortTreeF(store).Sort(1, true);
    return store;
}

void BM_SortFilms(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0));
    const bool presorted = state.range(1) != 0;
    const TDatBas original = MakeStore(presorted);
    for (auto _ : state) {
        // Sorting changes the store in place: without a fresh copy, every iteration after the
        // first would get sorted input. The copy stays outside the measured time.
        state.PauseTiming();
        TDatBas store = original;
        state.ResumeTiming();
        TDBSortTreeF(store).Sort(key, true);
        benchmark::DoNotOptimize(store.FilmCount());
    }
    state.SetLabel(presorted ? "already sorted by name" : "random order");
}

void BM_PlainStableSortOfKeys(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0));
    const TDatBas original = MakeStore(state.range(1) != 0);
    std::vector<std::string> keys;
    // Keys count from 1 and the fields from 0, so key 3 reads index 2.
    for (const auto& f : original.films().all()) keys.push_back(Fields(f)[static_cast<std::size_t>(key - 1)]->str());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = keys;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

void Keys(benchmark::internal::Benchmark* b) {
    // Gives ten runs per benchmark; range(0) is the key, range(1) the starting order.
    for (int key = 1; key <= 5; ++key) {
        for (int presorted : {0, 1}) b->Args({key, presorted});
    }
}

}  // namespace

BENCHMARK(BM_SortFilms)->Apply(Keys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStableSortOfKeys)->Apply(Keys)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
