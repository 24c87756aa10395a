#include "collection_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "atomic_file.h"
#include "file_error.h"
#include "file_identity.h"
#include "memory_limit.h"
#include "readable_file.h"

namespace {

// Rows read per system call: about 1 MiB, a whole number of rows, so that the per-call
// cost vanishes and a row never spans two blocks.
constexpr std::size_t kRowsPerBlock = (std::size_t{1} << 20) / kCollectionRowBytes;
// Rows formed and written at a time: about 100 KB, so the rows just formed are still in
// the core's own cache when the kernel copies them (a quarter less time than 256 rows).
constexpr std::size_t kRowsPerWrite = 32;

constexpr std::string_view kPlaceholder = "x";

// The twelve texts of a row in the file's order.
template <typename Row, typename Visit>
void ForEachSlot(Row& row, Visit visit) {
    for (auto& text : row.film) visit(text);
    for (auto& text : row.spiel) visit(text);
    visit(row.verleih);
    visit(row.filmWunsch);
    visit(row.spielWunsch);
}

CollectionRow RowTexts(const char* bytes) {
    CollectionRow row;
    ForEachSlot(row, [&](std::string_view& text) {
        text = {bytes + 1, static_cast<unsigned char>(bytes[0])};
        bytes += kCollectionSlotBytes;
    });
    return row;
}

void PutRow(const CollectionRow& row, char* bytes) {
    ForEachSlot(row, [&](std::string_view text) {
        const std::size_t length = std::min(text.size(), ShortStr::kMaxLength);
        bytes[0] = static_cast<char>(length);
        std::memcpy(bytes + 1, text.data(), length);
        std::memset(bytes + 1 + length, 0, ShortStr::kMaxLength - length);
        bytes += kCollectionSlotBytes;
    });
}

// The texts of row i of the collection: the entries at i, the placeholder past the end
// of a shorter list.
template <typename Record, std::size_t N>
void PutEntry(const RecordList<Record>& list, std::size_t i, std::array<std::string_view, N>& texts) {
    if (i >= list.all().size()) {
        texts.fill(kPlaceholder);
        return;
    }
    const auto fields = Fields(list.all()[i]);
    for (std::size_t f = 0; f < N; ++f) texts[f] = fields[f]->view();
}

std::string_view LineOrPlaceholder(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? std::string_view(list[i]) : kPlaceholder;
}

CollectionRow RowOf(const TDatBas& store, const CollectionLines& lines, std::size_t i) {
    CollectionRow row;
    PutEntry(store.films(), i, row.film);
    PutEntry(store.spiele(), i, row.spiel);
    row.verleih = LineOrPlaceholder(lines.verleih, i);
    row.filmWunsch = LineOrPlaceholder(lines.filmWunsch, i);
    row.spielWunsch = LineOrPlaceholder(lines.spielWunsch, i);
    return row;
}

// What the store holds for the entries of a file. A row of full lists with short texts
// takes its records and three line strings; a longer text takes HeapBytesOf besides.
constexpr std::size_t kHeldPerFullRow = sizeof(TFilm) + sizeof(TSpiel) + 3 * sizeof(std::string);

void AddRecord(TDatBas& store, TFilm&& film) { store.FilmAdd(std::move(film)); }
void AddRecord(TDatBas& store, TSpiel&& spiel) { store.SpielAdd(std::move(spiel)); }

// Appends the entries of rows to a store and its lines, weighing what they hold as it
// goes. Before it exceeds the memory there was at the start, it fails as an allocation
// would: in a container, memory taken past the limit kills the process instead.
class RowTaker {
public:
    RowTaker(TDatBas& store, CollectionLines& lines, std::size_t rows)
        : store_(store), lines_(lines), rowsLeft_(rows), usable_(UsableMemory()) {
        store.reserve(static_cast<std::size_t>(store.FilmCount()) + rows,
                      static_cast<std::size_t>(store.SpielCount()) + rows);
        for (auto* list : {&lines.verleih, &lines.filmWunsch, &lines.spielWunsch}) list->reserve(list->size() + rows);
    }

    void take(const CollectionRow& row) {
        takeEntry<TFilm>(row.film);
        takeEntry<TSpiel>(row.spiel);
        takeLine(row.verleih, lines_.verleih);
        takeLine(row.filmWunsch, lines_.filmWunsch);
        takeLine(row.spielWunsch, lines_.spielWunsch);
        if (rowsLeft_ > 0) --rowsLeft_;
        if (held_ + rowsLeft_ * kHeldPerFullRow > usable_) throw std::bad_alloc();
    }

private:
    template <typename Record, std::size_t N>
    void takeEntry(const std::array<std::string_view, N>& texts) {
        if (IsPlaceholderText(texts[0])) return;
        Record record;
        const auto fields = Fields(record);
        for (std::size_t f = 0; f < N; ++f) {
            *fields[f] = ShortStr(texts[f]);
            held_ += HeapBytesOf(texts[f]);
        }
        AddRecord(store_, std::move(record));
        held_ += sizeof(Record);
    }

    void takeLine(std::string_view text, std::vector<std::string>& list) {
        if (IsPlaceholderText(text)) return;
        list.emplace_back(text);
        held_ += sizeof(std::string) + HeapBytesOf(text);
    }

    TDatBas& store_;
    CollectionLines& lines_;
    std::size_t rowsLeft_;
    std::size_t usable_;
    std::size_t held_ = 0;
};

// Reads the file in blocks and hands each whole row to take. A torn last row throws
// FileError once the whole rows before it were taken.
template <typename Take>
void ReadRows(ReadableFile& file, const FileProgress& progress, const Take& take) {
    const std::size_t fileSize = file.size();
    // One row more than the file holds, so its end is seen in the first short read.
    const std::size_t blockBytes = std::min(kRowsPerBlock, fileSize / kCollectionRowBytes + 1) * kCollectionRowBytes;
    const auto block = std::make_unique_for_overwrite<char[]>(blockBytes);
    std::size_t done = 0;
    for (;;) {
        const std::size_t got = file.read(block.get(), blockBytes);
        done += got;
        if (progress) progress(std::min(done, fileSize), fileSize);
        const char* const end = block.get() + got / kCollectionRowBytes * kCollectionRowBytes;
        for (const char* row = block.get(); row != end; row += kCollectionRowBytes) take(RowTexts(row));
        if (got % kCollectionRowBytes != 0) {
            ThrowFileError(FileAction::Read, file.path(),
                           "Lesen über das Dateiende hinaus, die letzte Zeile der Datei ist unvollständig");
        }
        if (got < blockBytes) break;
    }
}

[[noreturn]] void ThrowTooLarge(const std::string& path) {
    throw TooLargeError("Die Datei \"" + path + "\" ist zu groß für den verfügbaren Arbeitsspeicher.", path,
                        "zu groß für den verfügbaren Arbeitsspeicher");
}

// A file whose entries cannot fit into the memory this process may use is refused
// before any of it is touched. What its texts add beyond the records is weighed while
// it is read.
void RefuseIfTooLarge(std::size_t fileSize, const std::string& path) {
    if (fileSize / kCollectionRowBytes > UsableMemory() / kHeldPerFullRow) ThrowTooLarge(path);
}

}  // namespace

void WriteCollectionFile(const std::string& path, const TDatBas& store, const CollectionLines& lines,
                         const std::function<void()>& onCreated, const AtomicFile::ReplaceHook& keepReplaced,
                         const FileProgress& progress) {
    const std::size_t rows =
        std::max({static_cast<std::size_t>(store.FilmCount()), static_cast<std::size_t>(store.SpielCount()),
                  lines.verleih.size(), lines.filmWunsch.size(), lines.spielWunsch.size()});
    AtomicFile file(path, keepReplaced);
    file.reserve(static_cast<off_t>(rows * kCollectionRowBytes));
    if (onCreated) onCreated();
    const std::size_t blockRows = std::min(kRowsPerWrite, std::max<std::size_t>(rows, 1));
    const auto block = std::make_unique_for_overwrite<char[]>(blockRows * kCollectionRowBytes);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        PutRow(RowOf(store, lines, i), block.get() + filled++ * kCollectionRowBytes);
        if (filled == blockRows || i + 1 == rows) {
            file.write(block.get(), filled * kCollectionRowBytes);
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
        RowTaker taker(store, lines, file.size() / kCollectionRowBytes);
        ReadRows(file, progress, [&](const CollectionRow& row) { taker.take(row); });
    } catch (const std::bad_alloc&) {
        // Half a collection would look like the whole one; free it all.
        store.FilmClear();
        store.SpielClear();
        lines = CollectionLines();
        ThrowTooLarge(path);
    }
}

void RefuseTooLargeCollection(const std::string& path) {
    if (const auto stamp = StampOf(path)) RefuseIfTooLarge(static_cast<std::size_t>(stamp->size), path);
}

void ForEachCollectionRow(const std::string& path, const std::function<void(const CollectionRow& row)>& visit) {
    ReadableFile file(path);
    ReadRows(file, {}, visit);
}
