#pragma once

#include <string>
#include <string_view>

// True when searchText occurs in field, comparing A-Z without regard to case and every
// other character (umlauts, ß, blanks) exactly. A search text longer than the field
// never matches.
bool MatchesSearchText(std::string_view field, std::string_view searchText);

// How the list filter writes ä, ö and ü once the marks are gone: as a, o, u or as ae, oe, ue.
enum class UmlautSpelling { Plain, TwoLetters };

// Windows-1252 text as the list filter compares it, so that it matches as a person types:
// lower case, marks dropped (é → e, ç → c, ø → o), ß, æ and œ written as ss, ae and oe,
// the umlauts spelt as asked, and each run of blanks and punctuation one blank.
std::string FilterKey(std::string_view cp1252, UmlautSpelling umlauts);

// True when two titles are the same apart from case (umlauts included) and blanks at
// either end; ß and "ss" differ, as they do in titles.
bool SameTitle(std::string_view a, std::string_view b);

// A title as SameTitle compares it: without blanks at either end, lower-cased. Equal
// keys mean the same title.
std::string TitleKey(std::string_view cp1252);

// What the statistics and the field filter call an empty field.
inline constexpr std::string_view kWithoutValue = "ohne Angabe";

// A filter on one field, as the filter field shows it: "Genre: Action", the caption as the
// film or game panel labels the field. Its value must be the whole field, folded as the
// filter folds; "ohne Angabe" (or nothing) after the colon finds the empty fields.
std::string FieldFilterText(std::string_view caption, std::string_view value);
