#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "collection_lines.h"
#include "datbas.h"
#include "records.h"

// One row of a collection file (.tsl): a film, a game, a lending line, a film wish
// and a game wish, side by side. The file is nothing but these rows.
struct TDateiSatz {
    TFilm Film;
    TSpiel Spiel;
    ShortStr Verleih;
    ShortStr FilmWunsch;
    ShortStr SpielWunsch;
};
static_assert(sizeof(TDateiSatz) == 3072);

// Reports rows (or bytes) done of total while a collection file is written or read.
using FileProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the whole collection to path, replacing the file whole or, on failure,
// leaving it exactly as it was. Lines are cut to 255 characters; slots past the end
// of a shorter list hold the placeholder "x". The room for the whole file is made
// sure of first. onCreated runs once the file has been created, before any row is
// written; keepReplaced as AtomicFile's hook, to keep the file the save replaces.
// Throws FileError.
void WriteCollectionFile(const std::string& path, const TDatBas& store, const CollectionLines& lines,
                         const std::function<void()>& onCreated = {}, const AtomicFile::ReplaceHook& keepReplaced = {},
                         const FileProgress& progress = {});

// Whether the collection has nothing to show: no film, no game, no line.
inline bool CollectionIsEmpty(const TDatBas& store, const CollectionLines& lines) {
    return store.FilmCount() == 0 && store.SpielCount() == 0 && lines.empty();
}

// Appends the entries of the file at path to store and lines, skipping placeholder
// slots. onOpened runs once the file is open, before the first row is read. A torn
// last row throws FileError after all whole rows have been taken. A folder, pipe or
// device is refused without blocking. A file too large for the memory this process
// may use throws TooLargeError before onOpened; when memory runs out all the same,
// store and lines are left empty and TooLargeError is thrown.
void ReadCollectionFile(const std::string& path, TDatBas& store, CollectionLines& lines,
                        const std::function<void()>& onOpened = {}, const FileProgress& progress = {});

// The texts of one row of a collection file, placeholder slots ("x") as they stand:
// the film's five and the game's four fields in their stored order, then the lines.
struct CollectionRow {
    std::array<std::string_view, 5> film;
    std::array<std::string_view, 4> spiel;
    std::string_view verleih;
    std::string_view filmWunsch;
    std::string_view spielWunsch;
};

// Calls visit with each row of the file at path in turn; the texts are valid during
// the call only. Holds a block of rows at a time, whatever the file's size. Throws
// FileError as ReadCollectionFile does, a torn last row after every whole row.
void ForEachCollectionRow(const std::string& path, const std::function<void(const CollectionRow& row)>& visit);

// Throws TooLargeError when the entries of the collection file at path cannot fit into
// the memory this process may use, before anything is read: the collection already
// open can stay as it is. A file that cannot be looked at is left to the reading.
void RefuseTooLargeCollection(const std::string& path);
