// What writing a change into the recovery journal costs on a collection of 100,000
// entries in every list: the edit itself and its record in the journal, with and
// without the journal, so the difference is the journal's share. Goal: under 20 ms
// per change with the journal. The window's own commands, journal included, are in
// main_window_bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <numeric>

#include "bench_files.h"
#include "data/collection_edits.h"
#include "data/recovery_journal.h"

namespace {

constexpr int kEntries = 100000;

struct Collection {
    TDatBas store;
    CollectionLines lines;
    std::unique_ptr<CollectionEdits> edits;
    std::unique_ptr<RecoveryRecorder> recorder;

    explicit Collection(bool journal) {
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            store.FilmAdd(TFilm{"Film " + n, "2", "DVD", "Drama", "Kommentar " + n});
            store.SpielAdd(TSpiel{"Spiel " + n, "1", "Sport", ""});
            lines.verleih.push_back("Verliehen " + n);
            lines.filmWunsch.push_back("Wunsch " + n);
            lines.spielWunsch.push_back("Wunsch " + n);
        }
        edits = std::make_unique<CollectionEdits>(store, lines);
        if (!journal) return;
        const std::string folder = BenchPath("tessarin-recovery-bench");
        std::filesystem::remove_all(folder);
        recorder = std::make_unique<RecoveryRecorder>(folder);
        recorder->restart({BenchPath("tessarin-recovery-bench.tsl"), true, std::nullopt});
        edits->setObserver([this](const EditStep& step, bool forward) { recorder->record(step, forward); });
    }
};

Collection& With(bool journal) {
    static Collection without(false);
    static Collection with(true);
    return journal ? with : without;
}

// Each iteration makes two changes: the edit and its undo.
void BM_AddFilmAndUndo(benchmark::State& state) {
    auto& c = With(state.range(0) != 0);
    const TFilm film{"Neu", "1", "DVD", "Drama", ""};
    for (auto _ : state) {
        c.edits->add(film, {});
        c.edits->undo();
    }
}

void BM_ChangeFilmAndUndo(benchmark::State& state) {
    auto& c = With(state.range(0) != 0);
    const TFilm film{"Geändert", "3", "VCD", "Horror", "neu"};
    for (auto _ : state) {
        c.edits->change(kEntries / 2, film, {});
        c.edits->undo();
    }
}

void BM_DeleteFilmAndUndo(benchmark::State& state) {
    auto& c = With(state.range(0) != 0);
    for (auto _ : state) {
        c.edits->remove<TFilm>(1, {});
        c.edits->undo();
    }
}

// The largest record a single change writes: the new order of the whole list.
void BM_SortFilmsAndUndo(benchmark::State& state) {
    auto& c = With(state.range(0) != 0);
    std::vector<std::uint32_t> reversed(kEntries);
    std::iota(reversed.rbegin(), reversed.rend(), 0u);
    for (auto _ : state) {
        c.edits->sort<TFilm>(reversed, {});
        c.edits->undo();
    }
}

void BM_DeleteWishAndUndo(benchmark::State& state) {
    auto& c = With(state.range(0) != 0);
    for (auto _ : state) {
        c.edits->removeLine(CollectionList::FilmWuensche, 0, {});
        c.edits->undo();
    }
}

// Bringing a second of changes onto the disk, as the window does at most every second.
void BM_SyncAfterChange(benchmark::State& state) {
    auto& c = With(true);
    const TFilm film{"Neu", "1", "DVD", "Drama", ""};
    for (auto _ : state) {
        c.edits->change(1, film, {});
        c.recorder->sync();
    }
}

}  // namespace

// Argument: 0 without the journal, 1 with it.
BENCHMARK(BM_AddFilmAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeFilmAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteFilmAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFilmsAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteWishAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncAfterChange)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
