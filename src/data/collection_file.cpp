#include "collection_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "atomic_file.h"
#include "file_error.h"
#include "file_identity.h"
#include "memory_limit.h"
#include "readable_file.h"

namespace {

// Rows read per system call: large enough that the per-call cost vanishes,
// small enough to stay in the cache.
constexpr std::size_t kRowsPerBlock = 256;
// Rows formed and written at a time: about 100 KB, so the rows just formed are still in
// the core's own cache when the kernel copies them (a quarter less time than 256 rows).
constexpr std::size_t kRowsPerWrite = 32;

const ShortStr kPlaceholder("x");

TFilm PlaceholderFilm() { return {kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder}; }

TSpiel PlaceholderSpiel() { return {kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder}; }

template <typename List, typename T>
const T& EntryOrPlaceholder(const List& list, std::size_t i, const T& placeholder) {
    return i < list.size() ? list[i] : placeholder;
}

ShortStr LineOrPlaceholder(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? ShortStr(list[i]) : kPlaceholder;
}

void ZeroTails(TFilm& f) {
    for (ShortStr* s : {&f.Name, &f.CDAnzahl, &f.CDFormat, &f.Genre, &f.Kommentar}) s->zeroTail();
}

void ZeroTails(TSpiel& s) {
    for (ShortStr* f : {&s.Name, &s.CDAnzahl, &s.Genre, &s.Kommentar}) f->zeroTail();
}

void TakeRow(TDateiSatz& row, TDatBas& store, CollectionLines& lines) {
    if (!row.Film.Name.isPlaceholder()) {
        ZeroTails(row.Film);
        store.FilmAdd(row.Film);
    }
    if (!row.Spiel.Name.isPlaceholder()) {
        ZeroTails(row.Spiel);
        store.SpielAdd(row.Spiel);
    }
    if (!row.Verleih.isPlaceholder()) lines.verleih.push_back(row.Verleih.str());
    if (!row.FilmWunsch.isPlaceholder()) lines.filmWunsch.push_back(row.FilmWunsch.str());
    if (!row.SpielWunsch.isPlaceholder()) lines.spielWunsch.push_back(row.SpielWunsch.str());
}

[[noreturn]] void ThrowTooLarge(const std::string& path) {
    throw TooLargeError("Die Datei \"" + path + "\" ist zu groß für den verfügbaren Arbeitsspeicher.", path,
                        "zu groß für den verfügbaren Arbeitsspeicher");
}

// A file whose entries cannot fit into the memory this process may use is refused
// before any of it is touched: in a container, memory taken past the limit kills the
// process instead of failing an allocation.
void RefuseIfTooLarge(std::size_t fileSize, const std::string& path) {
    const std::size_t perRow = sizeof(TFilm) + sizeof(TSpiel) + 3 * sizeof(std::string);
    if (fileSize / sizeof(TDateiSatz) > UsableMemory() / perRow) ThrowTooLarge(path);
}

// Room for the records of a file of fileSize bytes, taken at once so the lists do
// not grow step by step.
void ReserveFor(std::size_t fileSize, TDatBas& store) {
    const auto expectedRows = fileSize / sizeof(TDateiSatz);
    store.reserve(static_cast<std::size_t>(store.FilmCount()) + expectedRows,
                  static_cast<std::size_t>(store.SpielCount()) + expectedRows);
}

// Hands each whole row of the file to takeRow, reading a block of rows at a time.
template <typename TakeRow>
void ReadRows(ReadableFile& file, const TakeRow& takeRow, const FileProgress& progress) {
    const std::size_t fileSize = file.size();
    // One row more than the file holds, so its end is seen in the first short read.
    const std::size_t blockRows = std::min(kRowsPerBlock, fileSize / sizeof(TDateiSatz) + 1);
    auto block = std::make_unique<TDateiSatz[]>(blockRows);
    char* bytes = reinterpret_cast<char*>(block.get());
    std::size_t done = 0;
    for (;;) {
        const std::size_t got = file.read(bytes, blockRows * sizeof(TDateiSatz));
        done += got;
        if (progress) progress(std::min(done, fileSize), fileSize);
        const std::size_t wholeRows = got / sizeof(TDateiSatz);
        for (std::size_t i = 0; i < wholeRows; ++i) takeRow(block[i]);
        if (got % sizeof(TDateiSatz) != 0) {
            ThrowFileError(FileAction::Read, file.path(),
                           "Lesen über das Dateiende hinaus, die letzte Zeile der Datei ist unvollständig");
        }
        if (got < blockRows * sizeof(TDateiSatz)) break;
    }
}

CollectionRow TextsOf(const TDateiSatz& row) {
    const TFilm& f = row.Film;
    const TSpiel& s = row.Spiel;
    return {{f.Name.view(), f.CDAnzahl.view(), f.CDFormat.view(), f.Genre.view(), f.Kommentar.view()},
            {s.Name.view(), s.CDAnzahl.view(), s.Genre.view(), s.Kommentar.view()},
            row.Verleih.view(),
            row.FilmWunsch.view(),
            row.SpielWunsch.view()};
}

}  // namespace

void WriteCollectionFile(const std::string& path, const TDatBas& store, const CollectionLines& lines,
                         const std::function<void()>& onCreated, const AtomicFile::ReplaceHook& keepReplaced,
                         const FileProgress& progress) {
    const auto& films = store.films().all();
    const auto& spiele = store.spiele().all();
    const std::size_t rows = std::max(
        {films.size(), spiele.size(), lines.verleih.size(), lines.filmWunsch.size(), lines.spielWunsch.size()});
    const TFilm placeholderFilm = PlaceholderFilm();
    const TSpiel placeholderSpiel = PlaceholderSpiel();

    AtomicFile file(path, keepReplaced);
    file.reserve(static_cast<off_t>(rows * sizeof(TDateiSatz)));
    if (onCreated) onCreated();
    const std::size_t blockRows = std::min(kRowsPerWrite, std::max<std::size_t>(rows, 1));
    auto block = std::make_unique<TDateiSatz[]>(blockRows);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        TDateiSatz& row = block[filled++];
        row.Film = EntryOrPlaceholder(films, i, placeholderFilm);
        row.Spiel = EntryOrPlaceholder(spiele, i, placeholderSpiel);
        row.Verleih = LineOrPlaceholder(lines.verleih, i);
        row.FilmWunsch = LineOrPlaceholder(lines.filmWunsch, i);
        row.SpielWunsch = LineOrPlaceholder(lines.spielWunsch, i);
        if (filled == blockRows || i + 1 == rows) {
            file.write(block.get(), filled * sizeof(TDateiSatz));
            filled = 0;
            if (progress) progress(i + 1, rows);
        }
    }
    file.commit();
}

void ReadCollectionFile(const std::string& path, TDatBas& store, CollectionLines& lines,
                        const std::function<void()>& onOpened, const FileProgress& progress) {
    ReadableFile file(path);
    RefuseIfTooLarge(file.size(), path);
    if (onOpened) onOpened();
    try {
        ReserveFor(file.size(), store);
        ReadRows(
            file, [&](TDateiSatz& row) { TakeRow(row, store, lines); }, progress);
    } catch (const std::bad_alloc&) {
        // Half a collection would look like the whole one; free it all.
        store.FilmClear();
        store.SpielClear();
        lines = CollectionLines();
        ThrowTooLarge(path);
    }
}

void ForEachCollectionRow(const std::string& path, const std::function<void(const CollectionRow& row)>& visit) {
    ReadableFile file(path);
    ReadRows(file, [&](const TDateiSatz& row) { visit(TextsOf(row)); }, {});
}

void RefuseTooLargeCollection(const std::string& path) {
    if (const auto stamp = StampOf(path)) RefuseIfTooLarge(static_cast<std::size_t>(stamp->size), path);
}
