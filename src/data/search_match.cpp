#include "data/search_match.h"

#include <algorithm>

#include "data/records.h"

bool MatchesSearchText(std::string_view field, std::string_view searchText) {
    if (searchText.size() > field.size()) return false;
    const auto equalFolded = [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); };
    return std::search(field.begin(), field.end(), searchText.begin(), searchText.end(), equalFolded) != field.end();
}

namespace {

char LowerCp1252(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<char>(byte + 0x20);
    }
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

std::string_view Trimmed(std::string_view text) { return TrimmedOf(text, " "); }

}  // namespace

std::string FoldedText(std::string_view cp1252) {
    std::string folded;
    folded.reserve(cp1252.size());
    for (const char c : cp1252) {
        if (static_cast<unsigned char>(c) == 0xDF) {
            folded += "ss";
        } else {
            folded.push_back(LowerCp1252(c));
        }
    }
    return folded;
}

bool SameTitle(std::string_view a, std::string_view b) {
    a = Trimmed(a);
    b = Trimmed(b);
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerCp1252(x) == LowerCp1252(y); });
}

std::string TitleKey(std::string_view cp1252) {
    std::string key(Trimmed(cp1252));
    std::transform(key.begin(), key.end(), key.begin(), LowerCp1252);
    return key;
}
