#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "import/import_error.h"

// The import never takes memory it has not weighed first: under a memory limit the
// kernel kills a program that takes too much instead of refusing it, so whatever grows
// with the file is checked before it grows, and a single cell is never held whole.

// Why a file is refused whose content would not fit.
inline constexpr const char* kTooLargeForMemory = "Sie ist zu groß für den verfügbaren Arbeitsspeicher";

// Throws ImportError(kTooLargeForMemory) unless bytes more fit into the memory the
// process may use; a request under a megabyte is taken as it is.
void RequireMemory(std::size_t bytes);

// Makes room in storage (a string or vector) for more elements, doubling as the
// library would, once the new room is known to fit.
template <typename Storage>
void ReserveRoom(Storage& storage, std::size_t more) {
    if (more <= storage.capacity() - storage.size()) return;
    if (more > storage.max_size() - storage.size()) throw ImportError(kTooLargeForMemory);
    const std::size_t wanted = std::max(storage.size() + more, 2 * storage.capacity());
    RequireMemory(wanted * sizeof(typename Storage::value_type));
    storage.reserve(wanted);
}

// A cell keeps at most this many bytes: far more than the 255 characters a field
// stores, so a cell cut here still counts as cut in the report.
inline constexpr std::size_t kCellBytesKept = 4096;

// How much of utf8 fits into room bytes without splitting a character.
std::size_t WholeCharactersWithin(std::string_view utf8, std::size_t room);

// The text of one cell while it is read, kept to kCellBytesKept bytes: a cell of a
// gigabyte costs no more than a short one. Once cut, nothing more is added.
class CellText {
public:
    void append(std::string_view utf8);
    void append(std::size_t count, char c);
    void clear();
    bool empty() const { return text_.empty(); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
    bool cut_ = false;
};
