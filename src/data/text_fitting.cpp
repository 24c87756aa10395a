#include "data/text_fitting.h"

#include <array>
#include <optional>

#include "data/cp1252.h"

namespace {

// The base letters of letters with marks, by code point from the block's first; '_'
// where there is none Windows-1252 holds. Made from Unicode's canonical decompositions
// with the marks taken off; the letters whose stroke or missing dot is part of the
// letter (ł, đ, ħ, ı, ŧ), which Unicode does not decompose, are added.
struct BaseLetterBlock {
    char32_t first;
    std::u32string_view bases;
};

constexpr std::u32string_view kLatinExtended =
    U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"  // U+0100
    U"GgGgHhHhIiIiIiIiIi__JjKk_LlLlLl_"  // U+0120
    U"_LlNnNnNn___OoOoOo__RrRrRrSsSsSs"  // U+0140
    U"__TtTtTtUuUuUuUuUuUuWwYy_ZzZz___"  // U+0160
    U"________________________________"  // U+0180
    U"Oo_____________Uu_______________"  // U+01A0
    U"_____________AaIiOoUuUuUuUuUu_Aa"  // U+01C0
    U"AaÆæ__GgKkOoOo__j___Gg__NnAaÆæØø"  // U+01E0
    U"AaAaEeEeIiIiOoOoRrRrUuUuSsTt__Hh"  // U+0200
    U"______AaEeOoOoOoOoYy";             // U+0220

constexpr std::u32string_view kLatinExtendedAdditional =
    U"AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFf"  // U+1E00
    U"GgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"  // U+1E20
    U"MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRr"  // U+1E40
    U"SsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"  // U+1E60
    U"WwWwWwWwWwXxXxYyZzZzZzhtwy______"  // U+1E80
    U"AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"  // U+1EA0
    U"EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOo"  // U+1EC0
    U"OoOoUuUuUuUuUuUuUuYyYyYyYy";       // U+1EE0

constexpr std::array kBaseLetterBlocks = {
    BaseLetterBlock{0x0100, kLatinExtended}, BaseLetterBlock{0x1E00, kLatinExtendedAdditional},
    BaseLetterBlock{0x212A, U"KA"},  // Kelvin and Ångström sign
};

char32_t BaseLetter(char32_t codePoint) {
    for (const BaseLetterBlock& block : kBaseLetterBlocks) {
        if (codePoint >= block.first && codePoint - block.first < block.bases.size()) {
            const char32_t base = block.bases[codePoint - block.first];
            return base == U'_' ? 0 : base;
        }
    }
    return 0;
}

void NoteOneLeftOut(std::string& leftOut, char32_t codePoint) {
    std::string one;
    AppendUtf8(one, codePoint);
    if (leftOut.find(one) == std::string::npos) leftOut += one;
}

}  // namespace

void NoteLeftOut(std::string& leftOut, std::string_view more) {
    std::size_t pos = 0;
    while (pos < more.size()) NoteOneLeftOut(leftOut, NextUtf8CodePoint(more, pos));
}

std::optional<char32_t> FittedCodePoint(char32_t codePoint) {
    if (Cp1252Byte(codePoint)) return codePoint;
    if (const char32_t base = BaseLetter(codePoint)) return base;
    return std::nullopt;
}

std::string FitUtf8ToCp1252(std::string_view utf8, std::string& leftOut) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out.push_back(utf8[pos++]);
            continue;
        }
        const char32_t codePoint = NextUtf8CodePoint(utf8, pos);
        if (const auto fitted = FittedCodePoint(codePoint)) {
            out.push_back(*Cp1252Byte(*fitted));
        } else {
            NoteOneLeftOut(leftOut, codePoint);
        }
    }
    return out;
}

std::string LeftOutCharactersMessage(std::string_view leftOut) {
    return "Nicht übernommen: „" + std::string(leftOut) + "“ – die Datei kann nur Zeichen aus Windows-1252 speichern.";
}
