#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The collection file marks an unused slot with the one-character text "x" (lower
// case, nothing else), so an entry with exactly this text would vanish on reading.
inline bool IsPlaceholderText(std::string_view cp1252) { return cp1252 == "x"; }

// A text field of a record: up to 255 Windows-1252 characters. It takes the memory its
// text needs: up to 15 characters lie inside the field's own 16 bytes, a longer text in
// one heap block of exactly its length. The collection file's fixed slots are the file
// reader's and writer's business alone.
class ShortStr {
public:
    static constexpr std::size_t kMaxLength = 255;
    static constexpr std::size_t kInlineLength = 15;

    ShortStr() = default;
    // Takes Windows-1252 bytes; text past 255 characters is cut off.
    // Implicit on purpose: records are built from text.
    ShortStr(std::string_view cp1252);
    ShortStr(const std::string& cp1252) : ShortStr(std::string_view(cp1252)) {}
    ShortStr(const char* cp1252) : ShortStr(std::string_view(cp1252)) {}
    ShortStr(const ShortStr& other) : ShortStr(other.view()) {}
    ShortStr(ShortStr&& other) noexcept;
    ShortStr& operator=(const ShortStr& other);
    ShortStr& operator=(ShortStr&& other) noexcept;
    ~ShortStr() { release(); }

    std::size_t size() const { return static_cast<unsigned char>(bytes_[kLengthByte]); }
    std::string_view view() const { return {onHeap() ? heapBlock() : bytes_, size()}; }
    std::string str() const { return std::string(view()); }
    bool empty() const { return size() == 0; }
    bool isPlaceholder() const { return IsPlaceholderText(view()); }

    friend bool operator==(const ShortStr& a, const ShortStr& b) { return a.view() == b.view(); }

private:
    static constexpr std::size_t kLengthByte = kInlineLength;

    bool onHeap() const { return size() > kInlineLength; }
    char* heapBlock() const {
        char* block = nullptr;
        std::memcpy(&block, bytes_, sizeof block);
        return block;
    }
    void release() noexcept;

    // The text itself, or the address of its heap block; the last byte is the length.
    alignas(char*) char bytes_[kInlineLength + 1] = {};
};
static_assert(sizeof(ShortStr) == 16);

// The heap memory a field or a line string of this text takes beyond its own bytes: a
// text longer than it holds inside itself takes a block of its length, with the
// allocator's bookkeeping. What must fit into memory is weighed by it.
inline std::size_t HeapBytesOf(std::string_view text) {
    constexpr std::size_t kHeapBlockOverhead = 16;
    return text.size() > ShortStr::kInlineLength ? text.size() + kHeapBlockOverhead : 0;
}

struct TFilm {
    ShortStr Name;
    ShortStr CDAnzahl;
    ShortStr CDFormat;
    ShortStr Genre;
    ShortStr Kommentar;

    friend bool operator==(const TFilm&, const TFilm&) = default;
};
static_assert(sizeof(TFilm) == 5 * sizeof(ShortStr));

struct TSpiel {
    ShortStr Name;
    ShortStr CDAnzahl;
    ShortStr Genre;
    ShortStr Kommentar;

    friend bool operator==(const TSpiel&, const TSpiel&) = default;
};
static_assert(sizeof(TSpiel) == 4 * sizeof(ShortStr));

// A field or line holds one line of text: each CR, LF or CR LF in typed or pasted
// text becomes one blank. Works on Windows-1252 and UTF-8 bytes alike.
std::string LineBreaksToBlanks(std::string_view text);
// The same for text that came from a file, where a line break is rare: a text without
// one is handed back as it is, without a copy; a changed text is kept in storage.
std::string_view OnOneLine(std::string_view text, std::string& storage);

// The one-line forms under which films and games stand in the main window's lists.
// The overloads on plain texts serve the add command, which forms the text from the
// editing fields before they are cut to 255 characters.
std::string FilmEntryText(std::string_view name, std::string_view cdAnzahl, std::string_view cdFormat);
std::string FilmEntryText(const TFilm& film);
std::string SpielEntryText(std::string_view name, std::string_view genre);
std::string SpielEntryText(const TSpiel& spiel);

// The text fields of a record in their stored order, for code that treats every
// field alike (building a record from edit fields, tables, exports).
inline std::array<ShortStr*, 5> Fields(TFilm& f) { return {&f.Name, &f.CDAnzahl, &f.CDFormat, &f.Genre, &f.Kommentar}; }
inline std::array<const ShortStr*, 5> Fields(const TFilm& f) {
    return {&f.Name, &f.CDAnzahl, &f.CDFormat, &f.Genre, &f.Kommentar};
}
inline std::array<ShortStr*, 4> Fields(TSpiel& s) { return {&s.Name, &s.CDAnzahl, &s.Genre, &s.Kommentar}; }
inline std::array<const ShortStr*, 4> Fields(const TSpiel& s) { return {&s.Name, &s.CDAnzahl, &s.Genre, &s.Kommentar}; }

inline std::string EntryText(const TFilm& film) { return FilmEntryText(film); }
inline std::string EntryText(const TSpiel& spiel) { return SpielEntryText(spiel); }

// Only the ASCII letters A-Z to a-z: the case rule of sorting and searching. Umlauts
// and every other byte stay as they are.
// text without any of blanks at either end.
inline std::string_view TrimmedOf(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
