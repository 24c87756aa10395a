#include "data/search_match.h"

#include <algorithm>

#include "data/records.h"

bool MatchesSearchText(std::string_view field, std::string_view searchText) {
    if (searchText.size() > field.size()) return false;
    const auto equalFolded = [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); };
    return std::search(field.begin(), field.end(), searchText.begin(), searchText.end(), equalFolded) != field.end();
}
