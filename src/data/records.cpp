#include "records.h"

#include <algorithm>
#include <cstring>

ShortStr::ShortStr(std::string_view cp1252) {
    length = static_cast<std::uint8_t>(std::min(cp1252.size(), kMaxLength));
    std::memcpy(chars, cp1252.data(), length);
}

void ShortStr::zeroTail() { std::memset(chars + length, 0, kMaxLength - length); }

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
