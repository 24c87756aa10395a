// The program started with a collection of N entries in every list (titles of about 20,
// comments of about 15 characters) until it is idle: the CPU time it took and its peak
// memory, read from the kernel, beside an empty start and beside a plain C reader of the
// same file in the same run. Goals: the CPU time that opening adds within 2.5x the C
// reader's, the memory it adds at most a quarter of the file, 300,000 entries within 3.3x
// the cost of 100,000.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.h"

namespace {

// The collection file's layout, written out here so the baseline owes nothing to the
// program: twelve slots of a length byte and 255 characters in each row.
constexpr std::size_t kSlotBytes = 256;
constexpr std::size_t kSlotsPerRow = 12;
constexpr std::size_t kRowBytes = kSlotBytes * kSlotsPerRow;
// The sizes of the collections measured, for the cost's growth with the entries.
constexpr int kSizes[] = {10000, 100000, 300000};

struct ProcessFigures {
    double cpuSeconds = 0;
    double peakMiB = 0;
};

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

// The highest resident size process pid has had (VmHWM), in MiB.
double PeakMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// Starts the program on file (none: empty), waits until its CPU time stands still for
// half a second, and returns that time and its peak memory; the program is then ended.
ProcessFigures RunToIdle(const std::string& file) {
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
    ProcessFigures figures;
    int still = 0;
    // Ten quiet looks in a row mean idle; a program that never gets there is stopped
    // after a minute.
    for (int looks = 0; still < 10 && looks < 1200; ++looks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        figures.cpuSeconds = CpuSeconds(pid);
        still = figures.cpuSeconds == last ? still + 1 : 0;
        last = figures.cpuSeconds;
    }
    figures.peakMiB = PeakMiB(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return figures;
}

void PutSlot(char* slot, const std::string& text) {
    slot[0] = static_cast<char>(text.size());
    std::memcpy(slot + 1, text.data(), text.size());
}

std::string BenchFilePath(int entries) {
    return BenchPath(("tessarin-launch-" + std::to_string(entries) + ".tsl").c_str());
}

// A collection file of entries rows, every list full, written raw.
std::string WriteBenchFile(int entries) {
    const std::string path = BenchFilePath(entries);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    std::vector<char> row(kRowBytes);
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        // A film (five texts), a game (four), a lending line, a film wish and a game wish.
        const std::string texts[kSlotsPerRow] = {"Der Film Nummer " + n,
                                                 "2",
                                                 "DVD",
                                                 "Drama",
                                                 "Kommentar " + n,
                                                 "Das Spiel Nummer " + n,
                                                 "1",
                                                 "Sport",
                                                 "Kommentar " + n,
                                                 "Verliehen an Person " + n,
                                                 "Filmwunsch " + n,
                                                 "Spielwunsch " + n};
        std::fill(row.begin(), row.end(), '\0');
        for (std::size_t s = 0; s < kSlotsPerRow; ++s) PutSlot(row.data() + s * kSlotBytes, texts[s]);
        if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) std::abort();
    }
    std::fclose(out);
    return path;
}

const std::string& BenchFile(int entries) {
    static std::map<int, std::string> files;
    auto found = files.find(entries);
    if (found == files.end()) found = files.emplace(entries, WriteBenchFile(entries)).first;
    return found->second;
}

// The baseline: plain C that reads the file with read() in blocks of 1 MiB and copies
// each text but the placeholder into one arena, its start noted in an offset table.
struct CArena {
    char* bytes;
    uint32_t* offsets;
    size_t texts;
    size_t used;
};

int CReadCollection(const char* path, struct CArena* arena) {
    const size_t kBlock = 1 << 20;
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    fstat(fd, &st);
    const size_t slots = (size_t)st.st_size / kSlotBytes;
    arena->bytes = (char*)malloc(slots * 255 + 1);
    arena->offsets = (uint32_t*)malloc((slots + 1) * sizeof(uint32_t));
    arena->texts = 0;
    arena->used = 0;
    char* block = (char*)malloc(kBlock);
    ssize_t got;
    while ((got = read(fd, block, kBlock)) > 0) {
        for (ssize_t at = 0; at + (ssize_t)kSlotBytes <= got; at += kSlotBytes) {
            const size_t length = (unsigned char)block[at];
            if (length == 1 && block[at + 1] == 'x') continue;
            arena->offsets[arena->texts++] = (uint32_t)arena->used;
            memcpy(arena->bytes + arena->used, block + at + 1, length);
            arena->used += length;
        }
    }
    free(block);
    close(fd);
    return 0;
}

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double FileMiB(int entries) { return static_cast<double>(entries) * kRowBytes / 1048576.0; }

// Medians of each run, kept for the runs that follow it in the same process.
ProcessFigures gEmpty;
std::map<int, double> gCReaderSeconds;
std::map<int, double> gOpeningSeconds;

void BM_LaunchEmpty(benchmark::State& state) {
    std::vector<double> cpu;
    std::vector<double> peak;
    for (auto _ : state) {
        const ProcessFigures figures = RunToIdle("");
        cpu.push_back(figures.cpuSeconds);
        peak.push_back(figures.peakMiB);
        state.SetIterationTime(figures.cpuSeconds);
    }
    gEmpty = {Median(cpu), Median(peak)};
    state.counters["peak_MiB"] = gEmpty.peakMiB;
}

void BM_CReader(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& file = BenchFile(entries);
    std::vector<double> cpu;
    double arenaMiB = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        CArena arena{};
        if (CReadCollection(file.c_str(), &arena) != 0) state.SkipWithError("read");
        const double seconds = ProcessCpuSeconds() - before;
        arenaMiB = static_cast<double>(arena.used + arena.texts * sizeof(uint32_t)) / 1048576.0;
        std::free(arena.bytes);
        std::free(arena.offsets);
        cpu.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    gCReaderSeconds[entries] = Median(cpu);
    state.counters["held_MiB"] = arenaMiB;
}

// The program's CPU time to idle; the counters compare its medians with the empty start
// (added_*), with the C reader (x_C_reader) and with 100,000 entries (x_100000).
void BM_LaunchAndOpen(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& file = BenchFile(entries);
    std::vector<double> cpu;
    std::vector<double> peak;
    for (auto _ : state) {
        const ProcessFigures figures = RunToIdle(file);
        cpu.push_back(figures.cpuSeconds);
        peak.push_back(figures.peakMiB);
        state.SetIterationTime(figures.cpuSeconds);
    }
    const double addedSeconds = Median(cpu) - gEmpty.cpuSeconds;
    const double addedMiB = Median(peak) - gEmpty.peakMiB;
    gOpeningSeconds[entries] = addedSeconds;
    state.counters["added_cpu_ms"] = addedSeconds * 1000;
    state.counters["added_MiB"] = addedMiB;
    state.counters["added_of_file"] = addedMiB / FileMiB(entries);
    if (const double c = gCReaderSeconds[entries]; c > 0) {
        state.counters["C_reader_ms"] = c * 1000;
        state.counters["x_C_reader"] = addedSeconds / c;
    }
    if (const double base = gOpeningSeconds[100000]; base > 0) state.counters["x_100000"] = addedSeconds / base;
}

// The times shown are CPU times (medians in the counters), not the wall clock.
BENCHMARK(BM_LaunchEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CReader)
    ->Arg(100000)
    ->Arg(10000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LaunchAndOpen)
    ->Arg(100000)
    ->Arg(10000)
    ->Arg(300000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int entries : kSizes) ::unlink(BenchFilePath(entries).c_str());
    return 0;
}
