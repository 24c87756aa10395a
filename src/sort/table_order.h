#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Windows-1252 text as German dictionaries order it: case ignored, ä ö ü and other
// marked letters as their base letter, ß as "ss", æ and œ as "ae" and "oe".
std::string GermanSortKey(std::string_view cp1252);

// The order in which a table shows its rows when sorted by one column: positions into
// cells. Text columns go in German order, number columns by value (cells without a
// number after the numbers, in both directions). Equal cells keep their order, in both directions.
std::vector<std::size_t> TableColumnOrder(const std::vector<std::string_view>& cells, bool numbers, bool ascending);
