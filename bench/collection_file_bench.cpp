// Writing and reading a collection of 100,000 rows, each beside its physical limit
// measured in the same run: the same bytes written raw with the same flush, and read
// raw from the page cache. Peak memory is reported against the size of the file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "bench_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/collection_file.h"

namespace {

// Builds one collection in memory and reuses it for every timing that needs it. The write
// benchmarks compare the program's writer with plain system calls, and the read benchmarks do the
// same for its reader. They depend on each other through one file: the raw readers write nothing
// and read what BM_ReadCollection leaves behind, so the registration order matters. After the
// benchmarks, main has the program start itself once more to load that file and print its peak
// memory, and only then is the file removed.
constexpr int kRows = 100000;

// The static is filled on the first call and shared from then on, so callers get a reference to
// the same 100,000 films and games and must not expect a private copy.
const TDatBas& BigStore() {
    static const TDatBas store = [] {
        TDatBas s;
        s.reserve(kRows, kRows);
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            s.FilmAdd(TFilm{"Film " + n, "2", "DVD", "Drama", "Kommentar " + n});
            s.SpielAdd(TSpiel{"Spiel " + n, "1", "Sport", "Kommentar " + n});
        }
        return s;
    }();
    return store;
}

// Each of the three lists gets kRows entries, as many as there are films and games, so no list is
// longer than another and the row count of the file is simply kRows.
const CollectionLines& BigLines() {
    static const CollectionLines lines = [] {
        CollectionLines l;
        for (int i = 0; i < kRows; ++i) {
            l.verleih.push_back("Verliehen an Person " + std::to_string(i));
            l.filmWunsch.push_back("Filmwunsch " + std::to_string(i));
            l.spielWunsch.push_back("Spielwunsch " + std::to_string(i));
        }
        return l;
    }();
    return lines;
}

// Throughput and the memory ratio are both worked out from this figure and not from the file on
// disk, so it holds only while every list has exactly kRows entries.
constexpr std::size_t kFileBytes = static_cast<std::size_t>(kRows) * kCollectionRowBytes;

void BM_WriteCollection(benchmark::State& state) {
    const std::string path = BenchPath("tessarin-bench.tsl");
    for (auto _ : state) WriteCollectionFile(path, BigStore(), BigLines());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_WriteRawSameBytes(benchmark::State& state) {
    const std::string path = BenchPath("tessarin-bench-raw.bin");
    std::vector<char> block(256 * kCollectionRowBytes, 'r');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The block holds 256 rows, and 100,000 is not a multiple of that: 390 full blocks cover
        // 99,840 rows, and std::min cuts the last write to the remaining 160.
        for (std::size_t done = 0; done < kFileBytes; done += block.size()) {
            if (::write(fd, block.data(), std::min(block.size(), kFileBytes - done)) < 0) state.SkipWithError("write");
        }
        ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_ReadCollection(benchmark::State& state) {
    const std::string path = BenchPath("tessarin-bench.tsl");
    // Writing here, outside the loop, builds the source collection before timing and leaves the
    // file's pages in the cache for the reads.
    WriteCollectionFile(path, BigStore(), BigLines());
    for (auto _ : state) {
        // A new store and new lines for each pass make every load start from nothing; releasing
        // them at the end of the pass is part of the measured time.
        TDatBas store;
        CollectionLines lines;
        ReadCollectionFile(path, store, lines);
        benchmark::DoNotOptimize(store.FilmCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_ReadRawSameBytes(benchmark::State& state) {
    const std::string path = BenchPath("tessarin-bench.tsl");
    std::vector<char> block(256 * kCollectionRowBytes);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // The data is overwritten block by block. The loop ends at 0, the end of the file, or at a
        // negative result.
        while (::read(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// The same bytes read raw into freshly allocated memory of the records' allocator:
// loading cannot avoid placing the collection in new memory.
void BM_ReadRawIntoFreshMemory(benchmark::State& state) {
    const std::string path = BenchPath("tessarin-bench.tsl");
    for (auto _ : state) {
        std::vector<char, LargeBlockAllocator<char>> memory(kFileBytes);
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        ssize_t got;
        // The size asked for never exceeds the room left in memory. Once done reaches kFileBytes
        // it is 0, read returns 0 and the loop ends.
        while ((got = ::read(fd, memory.data() + done, std::min<std::size_t>(1 << 20, kFileBytes - done))) > 0) {
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(memory.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// Loading alone, in a fresh process (this one already holds the source collection):
// reports the peak resident size against the size of the file.
int MemoryProbe(const char* path) {
    TDatBas store;
    CollectionLines lines;
    ReadCollectionFile(path, store, lines);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in units of 1024 bytes, hence the factor. A value of 307,200 becomes
    // 314,572,800 bytes, printed as 300.0 MiB.
    const double peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    std::printf("peak resident %.1f MiB for a file of %.1f MiB (%.2fx)\n", peakBytes / 1048576.0,
                static_cast<double>(kFileBytes) / 1048576.0, peakBytes / static_cast<double>(kFileBytes));
    return 0;
}

void RunMemoryProbe(const std::string& self) {
    const std::string path = BenchPath("tessarin-bench.tsl");
    WriteCollectionFile(path, BigStore(), BigLines());
    // When stdout is a pipe or a file, benchmark results still in the buffer would otherwise
    // appear after the line the child prints.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    // The exec call returns only on failure. The child then leaves through _exit, so it neither
    // runs the parent's exit handlers nor carries on with the code below.
    if (pid == 0) {
        ::execl(self.c_str(), self.c_str(), "--memory-probe", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The child reads the file by its path, so the parent has to wait for it before unlinking.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::unlink(path.c_str());
}

}  // namespace

// Benchmarks run in the order they are registered here. The two raw readers have to stay behind
// BM_ReadCollection, which writes their file.
BENCHMARK(BM_WriteCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteRawSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRawSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRawIntoFreshMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Checked before the library sees the arguments, so the restarted program only loads the file
    // and does not run the benchmarks again.
    if (argc == 3 && std::string(argv[1]) == "--memory-probe") return MemoryProbe(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunMemoryProbe("/proc/self/exe");
    return 0;
}
