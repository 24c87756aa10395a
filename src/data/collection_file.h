#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "atomic_file.h"
#include "collection_lines.h"
#include "datbas.h"
#include "records.h"

// A collection file (.tsl) is nothing but rows of twelve slots: a film (five texts), a
// game (four), a lending line, a film wish and a game wish. A slot is one length byte and
// room for 255 Windows-1252 characters; the bytes after the text are zero. A slot that
// holds no entry holds the placeholder "x".
inline constexpr std::size_t kCollectionSlotBytes = 256;
inline constexpr std::size_t kCollectionSlotsPerRow = 12;
inline constexpr std::size_t kCollectionRowBytes = kCollectionSlotBytes * kCollectionSlotsPerRow;
static_assert(kCollectionRowBytes == 3072);

// The texts of one row of a collection file, in the file's order, placeholders as they
// stand. The views point into the reader's buffer.
struct CollectionRow {
    std::array<std::string_view, 5> film;
    std::array<std::string_view, 4> spiel;
    std::string_view verleih;
    std::string_view filmWunsch;
    std::string_view spielWunsch;
};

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
// device is refused without blocking. A file whose records alone are too large for the
// memory this process may use throws TooLargeError before onOpened; when its texts turn
// out to need more than there is, or memory runs out all the same, store and lines are
// left empty and TooLargeError is thrown.
void ReadCollectionFile(const std::string& path, TDatBas& store, CollectionLines& lines,
                        const std::function<void()>& onOpened = {}, const FileProgress& progress = {});

// Throws TooLargeError when the entries of the collection file at path cannot fit into
// the memory this process may use, before anything is read: the collection already
// open can stay as it is. A file that cannot be looked at is left to the reading.
void RefuseTooLargeCollection(const std::string& path);

// Hands each whole row of the collection file at path to visit, in order, keeping none
// of them: the row's texts are valid during the call only. Fails like the reader: a torn
// last row throws FileError after the whole rows were visited; a folder, pipe or device
// is refused.
void ForEachCollectionRow(const std::string& path, const std::function<void(const CollectionRow& row)>& visit);
