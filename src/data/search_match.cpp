/*
 * Compares Windows-1252 text with differing strictness. The plain search folds ASCII case only,
 * and the title functions also fold accented capitals and trim blanks. FilterKey folds furthest,
 * turning each byte into one or two characters through a table built at compile time, with the
 * umlauts handled ahead of it when two letters are asked for. SameTitle and TitleKey rest on the
 * same trimming and lower-casing, so a change to one must reach the other.
 */
#include "data/search_match.h"

#include <algorithm>
#include <array>

#include "data/records.h"

bool MatchesSearchText(std::string_view field, std::string_view searchText) {
    if (searchText.size() > field.size()) return false;
    const auto equalFolded = [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); };
    return std::search(field.begin(), field.end(), searchText.begin(), searchText.end(), equalFolded) != field.end();
}

namespace {

char LowerCp1252(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Capitals from 0xC0 to 0xDE lie 0x20 below their small letters: Ä 0xC4 becomes ä 0xE4. 0xD7
    // is the sign ×, which would turn into ÷. ß at 0xDF is outside the range and stays.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<char>(byte + 0x20);
    }
    // These capitals lie outside the regular block: Š 0x8A goes to š 0x9A, a step of 0x10, while ÿ
    // sits alone at 0xFF.
    switch (byte) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
            return static_cast<char>(byte + 0x10);
        case 0x9F:  // Ÿ
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}

// Strips blanks only; a tab at either end stays part of the title.
std::string_view Trimmed(std::string_view text) { return TrimmedOf(text, " "); }

// What one Windows-1252 byte becomes in a filter key: up to two characters, a blank for
// punctuation. Umlauts are listed apart, as their spelling is chosen per key.
struct FoldedByte {
    char first;
    // '\0' means that the byte gives a single character.
    char second = '\0';
};

constexpr FoldedByte Blank{' '};

constexpr bool IsPunctuation(unsigned char byte) {
    // In the ASCII range everything printable that is no digit or letter counts, the blank
    // included; control characters do not.
    if (byte >= 0x20 && byte < 0x7F) {
        return !((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'));
    }
    constexpr std::string_view kMarks =
        "\x82\x84\x85\x86\x87\x88\x8B\x91\x92\x93\x94\x95\x96\x97\x98\x9B"
        "\xA0\xA1\xA6\xA8\xAB\xAC\xAD\xAF\xB4\xB7\xB8\xBB\xBF";
    return kMarks.find(static_cast<char>(byte)) != std::string_view::npos;
}

constexpr FoldedByte FoldedLetter(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return {static_cast<char>(byte - 'A' + 'a')};
    if (byte == 0xFF) return {'y'};                                                    // ÿ
    // Small accented letters move onto their capitals, so the switch lists each pair once: é 0xE9
    // becomes 0xC9 and gives e. ÿ has to be dealt with before this, since 0xFF less 0x20 is 0xDF,
    // which would give "ss".
    if (byte >= 0xE0 && byte != 0xF7) byte = static_cast<unsigned char>(byte - 0x20);  // à → À; ÷ is no letter
    switch (byte) {
        case 0x83:
            return {'f'};
        case 0x8A:
        case 0x9A:
            return {'s'};  // Š š
        case 0x8C:
        case 0x9C:
            return {'o', 'e'};  // Œ œ
        case 0x8E:
        case 0x9E:
            return {'z'};  // Ž ž
        case 0x9F:
            return {'y'};  // Ÿ
        case 0xAA:
            return {'a'};
        case 0xBA:
            return {'o'};
        case 0xB2:
            return {'2'};
        case 0xB3:
            return {'3'};
        case 0xB9:
            return {'1'};
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC4:
        case 0xC5:
            return {'a'};
        case 0xC6:
            return {'a', 'e'};
        case 0xC7:
            return {'c'};
        case 0xC8:
        case 0xC9:
        case 0xCA:
        case 0xCB:
            return {'e'};
        case 0xCC:
        case 0xCD:
        case 0xCE:
        case 0xCF:
            return {'i'};
        case 0xD0:
            return {'d'};
        case 0xD1:
            return {'n'};
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD5:
        case 0xD6:
        case 0xD8:
            return {'o'};
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0xDC:
            return {'u'};
        case 0xDD:
            return {'y'};
        case 0xDE:
            return {'t', 'h'};
        case 0xDF:
            return {'s', 's'};
        default:
            // Small ASCII letters, digits, control characters and signs such as × pass through
            // unchanged.
            return {static_cast<char>(byte)};
    }
}

constexpr std::array<FoldedByte, 256> MakeFoldTable() {
    std::array<FoldedByte, 256> table{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        table[b] = IsPunctuation(b) ? Blank : FoldedLetter(b);
    }
    return table;
}

constexpr std::array<FoldedByte, 256> kFoldTable = MakeFoldTable();

// ä ö ü Ä Ö Ü written with two letters.
FoldedByte SpeltUmlaut(unsigned char byte) {
    switch (byte) {
        case 0xC4:
        case 0xE4:
            return {'a', 'e'};
        case 0xD6:
        case 0xF6:
            return {'o', 'e'};
        case 0xDC:
        case 0xFC:
            return {'u', 'e'};
        default:
            return kFoldTable[byte];
    }
}

}  // namespace

std::string FilterKey(std::string_view cp1252, UmlautSpelling umlauts) {
    std::string key;
    // The spare room is for letters that become two; a key that needs more simply grows.
    key.reserve(cp1252.size() + 8);
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        // "Müller" gives "mueller" with TwoLetters and "muller" otherwise.
        const FoldedByte folded = umlauts == UmlautSpelling::TwoLetters ? SpeltUmlaut(byte) : kFoldTable[byte];
        // Drops a blank that follows a blank: in "Alien: Covenant" the colon gives one and the
        // space after it none, so the key is "alien covenant". Blanks at the ends are shortened
        // but not removed: "(Alien)" gives " alien ".
        if (folded.first == ' ' && !key.empty() && key.back() == ' ') continue;
        key.push_back(folded.first);
        if (folded.second != '\0') key.push_back(folded.second);
    }
    return key;
}

bool SameTitle(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    b = Trimmed(b);
    // The sizes must be compared first, as std::equal reads as many characters from b as a has.
    // Lower-casing maps byte to byte and so cannot change a length.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerCp1252(x) == LowerCp1252(y); });
}

std::string TitleKey(std::string_view cp1252) {
    std::string key(Trimmed(cp1252));
    std::transform(key.begin(), key.end(), key.begin(), LowerCp1252);
    return key;
}

std::string FieldFilterText(std::string_view caption, std::string_view value) {
    // With the caption "Genre", an empty value gives "Genre: ohne Angabe".
    return std::string(caption) + ": " + std::string(value.empty() ? kWithoutValue : value);
}
