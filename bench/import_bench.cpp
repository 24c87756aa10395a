// Importing 100,000 films from a file into a list that already holds 100,000: the
// whole way a person's import takes, from reading the file to the records, duplicate
// check included. Goal: under 3 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_files.h"
#include "data/cp1252.h"
#include "import/import_source.h"
#include "import/table_import.h"

namespace {

// Generates a CSV file and a film list that partly overlap, then times the import of the one
// against the other. Title is the link between them: the file and the list both derive their
// titles from a row number, so equal numbers give equal titles. RunImport does the timed work for
// both formats, and the workbook is converted from the CSV file so that both hold the same rows.
// The files and the list are made once, before the timed loop, and main removes the files at the
// end.
constexpr int kRows = 100000;

const char* const kWords[] = {"Brücke", "Nacht",  "Straße",   "König",    "Mörder", "Sommer", "Größe",
                              "Flucht", "Wölfe",  "Spiel",    "Fräulein", "Tür",    "Insel",  "Übermut",
                              "Schatz", "Heimat", "Rückkehr", "Stadt",    "Äpfel",  "Liebe"};
const char* const kGenres[] = {"Drama", "Komödie", "Horror", "Krimi", "Science-Fiction", "Dokumentation", "Märchen"};
// The last format is empty, so every fifth row has an empty cell in that column.
const char* const kFormats[] = {"DVD", "Blu-ray", "VCD", "VHS", ""};
const char* const kComment =
    "Sehr schöne Ausgabe mit Bonusmaterial, Untertiteln und einem Büchlein über die Dreharbeiten – "
    "leider fehlt die Hülle, die Scheibe läuft aber einwandfrei.";

std::string Word(unsigned n) { return kWords[n % std::size(kWords)]; }

// Varied titles, a part of them the same as in the list already.
std::string Title(int i) {
    // Unsigned arithmetic wraps, which scatters neighbouring numbers over the words. For i = 1, n
    // is 2654435761: n % 20 is 1 and (n >> 8) % 20 is 9, giving "Die Nacht der Spiel 1". The
    // number at the end keeps titles distinct even where the words repeat.
    const auto n = static_cast<unsigned>(i) * 2654435761u;
    return "Die " + Word(n) + " der " + Word(n >> 8) + " " + std::to_string(i);
}

std::string Comment(int i) {
    // 37 and 73 have no common factor, so any 73 rows in a row go through all lengths from 40 to
    // 112. Row 1 gets 77, row 2 gets 41.
    std::size_t length = 40 + static_cast<std::size_t>(i * 37 % 73);  // with the number, 40 to 120 bytes
    std::string text = kComment;
    while (text.size() < length) text += text;
    // Cut at a character, not inside an umlaut.
    while ((static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length) + " (" + std::to_string(i) + ")";
}

const std::string& CsvPath() {
    // The stream is local to the lambda, so it is flushed and closed before any caller gets the
    // path.
    static const std::string path = [] {
        const std::string p = BenchPath("tessarin-import-bench.csv");
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << "Titel;CDs;Format;Genre;Kommentar\n";
        // Fields are written without quoting. That works because none of the words or the comment
        // text contains a semicolon, a quote or a line break; new texts have to keep to this.
        for (int i = 0; i < kRows; ++i) {
            out << Title(i) << ';' << 1 + i % 3 << ';' << kFormats[i % std::size(kFormats)] << ';'
                << kGenres[i % std::size(kGenres)] << ';' << Comment(i) << '\n';
        }
        return p;
    }();
    return path;
}

// Every tenth imported title is in the list already.
const TDatBas& Store() {
    static const TDatBas store = [] {
        TDatBas s;
        for (int i = 0; i < kRows; ++i) {
            // The file's titles use the numbers 0 to 99,999. List row 20 takes number 20 and
            // matches a title in the file, while row 21 takes 100,021, which the file never
            // reaches. That makes 10,000 shared titles.
            const int shown = i % 10 == 0 ? i : kRows + i;
            s.FilmAdd(TFilm{Utf8ToCp1252(Title(shown)), "1", "DVD", "Drama", ""});  // stored as Windows-1252
        }
        return s;
    }();
    return store;
}

void RunImport(benchmark::State& state, const std::string& path) {
    Store();  // build the list before timing
    std::size_t taken = 0;
    std::size_t skipped = 0;
    for (auto _ : state) {
        const std::optional<ImportSource> source = ReadImportSource(path, {});
        ImportChoice choice;
        choice.titleRow = HasTitleRow(source->table);
        choice.fields = MatchColumns(source->table, choice.titleRow, RecordImportFields<TFilm>());
        // Collecting the known titles is repeated in every pass because it is part of the cost of
        // an import. The list itself is not changed, so each pass meets the same duplicates.
        const KnownTitles known = KnownTitles::Of<TFilm>(Store());
        const ImportResult<TFilm> result = ImportRows<TFilm>(source->table, choice, known);
        taken = result.records.size();
        skipped = result.skipped.size();
        benchmark::DoNotOptimize(result.records.data());
    }
    state.counters["taken"] = static_cast<double>(taken);
    state.counters["skipped"] = static_cast<double>(skipped);
}

void BM_ImportCsv(benchmark::State& state) { RunImport(state, CsvPath()); }

// The same rows as a workbook, made by openpyxl from the CSV file.
void BM_ImportXlsx(benchmark::State& state) {
    static const std::string path = BenchPath("tessarin-import-bench.xlsx");
    // Being static, the conversion runs once even if the library calls this function several times
    // while it looks for an iteration count.
    static const bool made = [] {
        // The script stands in single quotes for the shell, so it may use only double quotes
        // itself. It gets the CSV path as argv[1] and the workbook path as argv[2], and turns
        // cells made up of digits into numbers, such as the CDs column.
        const std::string command =
            "/usr/bin/python3 -c '"
            "import csv, sys, openpyxl\n"
            "book = openpyxl.Workbook(write_only=True)\n"
            "sheet = book.create_sheet(\"Filme\")\n"
            "for row in csv.reader(open(sys.argv[1], encoding=\"utf-8\"), delimiter=\";\"):\n"
            "    sheet.append([int(c) if c.isdigit() else c for c in row])\n"
            "book.save(sys.argv[2])\n"
            "' '" +
            CsvPath() + "' '" + path + "' 2> /dev/null";
        return std::system(command.c_str()) == 0;
    }();
    if (!made) {
        state.SkipWithError("python3-openpyxl is missing: no workbook to import");
        return;
    }
    RunImport(state, path);
}

BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using the library's main macro so that the generated files can be removed
// after the last run. If no workbook was made, its unlink simply fails.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(BenchPath("tessarin-import-bench.csv").c_str());
    ::unlink(BenchPath("tessarin-import-bench.xlsx").c_str());
    return 0;
}
