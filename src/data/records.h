#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The collection file marks an unused slot with the one-character text "x" (lower
// case, nothing else), so an entry with exactly this text would vanish on reading.
inline bool IsPlaceholderText(std::string_view cp1252) { return cp1252 == "x"; }

// A text field as the collection file stores it: one length byte, then up to
// 255 Windows-1252 characters. The bytes after the text are always zero in memory,
// so a record is written out byte for byte and the same collection gives the same file.
struct ShortStr {
    static constexpr std::size_t kMaxLength = 255;

    std::uint8_t length = 0;
    char chars[kMaxLength] = {};

    ShortStr() = default;
    // Takes Windows-1252 bytes; text past 255 characters is cut off.
    // Implicit on purpose: records are built from text.
    ShortStr(std::string_view cp1252);
    ShortStr(const std::string& cp1252) : ShortStr(std::string_view(cp1252)) {}
    ShortStr(const char* cp1252) : ShortStr(std::string_view(cp1252)) {}

    std::string_view view() const { return {chars, length}; }
    std::string str() const { return std::string(view()); }
    bool empty() const { return length == 0; }
    bool isPlaceholder() const { return IsPlaceholderText(view()); }
    // Clears the bytes after the text, which carry no meaning in a file.
    void zeroTail();

    friend bool operator==(const ShortStr& a, const ShortStr& b) { return a.view() == b.view(); }
};
static_assert(sizeof(ShortStr) == 256);

struct TFilm {
    ShortStr Name;
    ShortStr CDAnzahl;
    ShortStr CDFormat;
    ShortStr Genre;
    ShortStr Kommentar;

    friend bool operator==(const TFilm&, const TFilm&) = default;
};
static_assert(sizeof(TFilm) == 1280);

struct TSpiel {
    ShortStr Name;
    ShortStr CDAnzahl;
    ShortStr Genre;
    ShortStr Kommentar;

    friend bool operator==(const TSpiel&, const TSpiel&) = default;
};
static_assert(sizeof(TSpiel) == 1024);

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
