/*
 * Looks for the search text anywhere in the field, byte by byte; only A to Z fold to lower case,
 * so Ä and ä differ.
 */
#include "views/search_match.h"

#include <algorithm>

namespace {

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool MatchesSearchText(std::string_view field, std::string_view searchText) {
    if (searchText.size() > field.size()) return false;
    const auto equalFolded = [](char a, char b) { return Fold(a) == Fold(b); };
    return std::search(field.begin(), field.end(), searchText.begin(), searchText.end(), equalFolded) != field.end();
}
