#pragma once

#include <string>
#include <string_view>

// True when searchText occurs in field, comparing A-Z without regard to case and every
// other character (umlauts, ß, blanks) exactly. A search text longer than the field
// never matches.
bool MatchesSearchText(std::string_view field, std::string_view searchText);

// Windows-1252 text made ready for comparing without regard to case: every letter
// lower-cased, umlauts and other marked letters included, and ß written as "ss".
std::string FoldedText(std::string_view cp1252);

// True when two titles are the same apart from case (umlauts included) and blanks at
// either end; ß and "ss" differ, as they do in titles.
bool SameTitle(std::string_view a, std::string_view b);

// A title as SameTitle compares it: without blanks at either end, lower-cased. Equal
// keys mean the same title.
std::string TitleKey(std::string_view cp1252);
