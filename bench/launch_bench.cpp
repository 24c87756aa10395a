// The program started with a collection of 100,000 entries in every list, until it is
// idle: the CPU time it took, read from the kernel, beside an empty start. Goal: at
// most 0.40 s of CPU for the full collection.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench_files.h"
#include "data/collection_file.h"

namespace {

constexpr int kEntries = 100000;

// User plus system time of process pid, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state to cmajflt
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Starts the program on file (none: empty), waits until its CPU time stands still
// for half a second, and returns that time; the program is then ended.
double CpuToIdle(const std::string& file) {
    const std::string state = BenchPath("tessarin-launch-state");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        if (file.empty()) {
            ::execl(TESSARIN_PROGRAM, TESSARIN_PROGRAM, static_cast<char*>(nullptr));
        } else {
            ::execl(TESSARIN_PROGRAM, TESSARIN_PROGRAM, file.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    double last = -1;
    double now = 0;
    int still = 0;
    // Ten quiet looks in a row mean idle; a program that never gets there is stopped
    // after a minute.
    for (int looks = 0; still < 10 && looks < 1200; ++looks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = CpuSeconds(pid);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return now;
}

const std::string& BigFile() {
    static const std::string file = [] {
        const std::string path = BenchPath("tessarin-launch-bench.tsl");
        TDatBas store;
        CollectionLines lines;
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            store.FilmAdd(TFilm{"Film " + n, "2", "DVD", "Drama", "Kommentar " + n});
            store.SpielAdd(TSpiel{"Spiel " + n, "1", "Sport", "Kommentar " + n});
            lines.verleih.push_back("Verliehen an Person " + n);
            lines.filmWunsch.push_back("Filmwunsch " + n);
            lines.spielWunsch.push_back("Spielwunsch " + n);
        }
        WriteCollectionFile(path, store, lines);
        return path;
    }();
    return file;
}

void Launch(benchmark::State& state, const std::string& file) {
    for (auto _ : state) state.SetIterationTime(CpuToIdle(file));
}

void BM_LaunchEmpty(benchmark::State& state) { Launch(state, ""); }
void BM_LaunchAndOpen100000PerList(benchmark::State& state) { Launch(state, BigFile()); }

// The time shown is the program's CPU time, not the wall clock.
BENCHMARK(BM_LaunchEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LaunchAndOpen100000PerList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
