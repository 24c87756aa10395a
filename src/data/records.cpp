/*
 * Stores field texts in 16-byte ShortStr objects and forms the one-line list texts of films and
 * games. The length in the last byte alone decides whether the other bytes are the text or the
 * address of an owned heap block. A move therefore copies all 16 bytes and zeroes the source,
 * which leaves it empty and owning nothing.
 */
#include "records.h"

#include <algorithm>
#include <cstring>
#include <new>

ShortStr::ShortStr(std::string_view cp1252) {
    const std::size_t length = std::min(cp1252.size(), kMaxLength);
    char* text = bytes_;
    if (length > kInlineLength) {
        text = static_cast<char*>(::operator new(length));
        // From 16 characters on, the field's first bytes hold the block's address instead of text.
        std::memcpy(bytes_, &text, sizeof text);
    }
    std::memcpy(text, cp1252.data(), length);
    bytes_[kLengthByte] = static_cast<char>(length);
}

ShortStr::ShortStr(ShortStr&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memset(other.bytes_, 0, sizeof other.bytes_);
}

ShortStr& ShortStr::operator=(const ShortStr& other) {
    // The copy is made before the old text is released, so a failed allocation leaves this field
    // as it was.
    if (this != &other) *this = ShortStr(other);
    return *this;
}

ShortStr& ShortStr::operator=(ShortStr&& other) noexcept {
    if (this != &other) {
        release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }
    return *this;
}

void ShortStr::release() noexcept {
    if (onHeap()) ::operator delete(heapBlock());
}

std::string LineBreaksToBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: the LF stands for both
        out.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
    }
    return out;
}

std::string_view OnOneLine(std::string_view text, std::string& storage) {
    if (text.find_first_of("\r\n") == std::string_view::npos) return text;
    storage = LineBreaksToBlanks(text);
    return storage;
}

std::string FilmEntryText(std::string_view name, std::string_view cdAnzahl, std::string_view cdFormat) {
    std::string text;
    // The 9 counts the fixed characters: 4 before the number, 3 around the asterisk and 2 at the
    // end.
    text.reserve(name.size() + cdAnzahl.size() + cdFormat.size() + 9);
    text.append(name).append("  ( ").append(cdAnzahl).append(" * ").append(cdFormat).append(" )");
    return text;
}

std::string FilmEntryText(const TFilm& film) {
    return FilmEntryText(film.Name.view(), film.CDAnzahl.view(), film.CDFormat.view());
}

std::string SpielEntryText(std::string_view name, std::string_view genre) {
    std::string text;
    text.reserve(name.size() + genre.size() + 6);
    text.append(name).append("  ( ").append(genre).append(" )");
    return text;
}

std::string SpielEntryText(const TSpiel& spiel) { return SpielEntryText(spiel.Name.view(), spiel.Genre.view()); }
