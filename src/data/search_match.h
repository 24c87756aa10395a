#pragma once

#include <string_view>

// True when searchText occurs in field, comparing A-Z without regard to case and every
// other character (umlauts, ß, blanks) exactly. A search text longer than the field
// never matches.
bool MatchesSearchText(std::string_view field, std::string_view searchText);
