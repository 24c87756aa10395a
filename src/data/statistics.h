#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records.h"

// The value of text when it is a 32-bit integer in the program's integer syntax:
// leading blanks, then an optional sign and decimal digits, or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hex digits; nothing may follow.
std::optional<std::int32_t> ParseInteger32(std::string_view text);
inline bool IsValidInteger(std::string_view text) { return ParseInteger32(text).has_value(); }

// How a CD count that is no valid integer adds to a total: the panel counts such an
// entry as one CD, the clipboard summary as none.
enum class InvalidCount { CountsOne, CountsNothing };

// The number of CDs of a list of films or games: the CD counts added up, raised to the
// number of entries when smaller.
template <typename Records>
long long CountCDs(const Records& records, InvalidCount invalid) {
    long long total = 0;
    for (const auto& record : records) {
        const auto value = ParseInteger32(record.CDAnzahl.view());
        total += value ? *value : (invalid == InvalidCount::CountsOne ? 1 : 0);
    }
    const auto count = static_cast<long long>(records.size());
    return total < count ? count : total;
}

struct CollectionCounts {
    int films = 0;
    long long filmCDs = 0;
    int spiele = 0;
    long long spielCDs = 0;
    int filmWuensche = 0;
    int spielWuensche = 0;
    int verliehen = 0;
};

// The eleven-line summary for the clipboard, every line ending in CR LF (UTF-8).
std::string StatisticsSummary(const CollectionCounts& counts);
