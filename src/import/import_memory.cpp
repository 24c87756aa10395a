#include "import/import_memory.h"

#include <algorithm>

#include "data/memory_limit.h"

namespace {

// Asking the system reads several files; below this a request is too small to matter,
// and every storage that grows past it by doubling is weighed at each doubling.
constexpr std::size_t kWeighedFrom = std::size_t{1} << 20;

}  // namespace

void RequireMemory(std::size_t bytes) {
    if (bytes >= kWeighedFrom && !FitsInMemory(bytes)) throw ImportError(kTooLargeForMemory);
}

std::size_t WholeCharactersWithin(std::string_view utf8, std::size_t room) {
    if (utf8.size() <= room) return utf8.size();
    std::size_t end = room;
    // A continuation byte at the cut belongs to a character that would be split.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return end;
}

void CellText::append(std::string_view utf8) {
    if (cut_) return;
    const std::size_t kept = WholeCharactersWithin(utf8, kCellBytesKept - text_.size());
    text_.append(utf8.substr(0, kept));
    cut_ = kept < utf8.size();
}

void CellText::append(std::size_t count, char c) {
    if (cut_) return;
    const std::size_t kept = std::min(count, kCellBytesKept - text_.size());
    text_.append(kept, c);
    cut_ = kept < count;
}

void CellText::clear() {
    text_.clear();
    cut_ = false;
}
