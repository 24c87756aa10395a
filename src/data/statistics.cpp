/*
 * Turns the text of a number field into a 32-bit integer and builds the German collection summary.
 * Parsing strips leading blanks, lets a prefix decide the base and hands the remaining characters
 * to one digit reader, whose limit keeps the result in range.
 */
#include "statistics.h"

#include <limits>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits in base 10 or 16 up to the end of text, the magnitude at most limit.
std::optional<long long> ParseDigits(std::string_view digits, int base, long long limit) {
    // Catches text that is empty or held just blanks, a sign or a prefix such as "$".
    if (digits.empty()) return std::nullopt;
    long long value = 0;
    for (const char c : digits) {
        const int d = HexDigit(c);
        if (d < 0 || d >= base) return std::nullopt;
        // The check after each digit keeps value at or below limit before the next multiplication,
        // so the 64-bit product cannot overflow.
        value = value * base + d;
        if (value > limit) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger32(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    // Hex digits stop at 7FFFFFFF: "$80000000" gives nothing, not a negative number. A sign does
    // not combine with a prefix, so "-$10" gives nothing too.
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            const auto value = ParseDigits(text.substr(prefix.size()), 16, kMax);
            if (value) return static_cast<std::int32_t>(*value);
            return std::nullopt;
        }
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const auto value = ParseDigits(text, 10, negative ? kMax + 1 : kMax);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -*value : *value);
}

std::string StatisticsSummary(const CollectionCounts& c) {
    const auto n = [](long long v) { return std::to_string(v); };
    const std::string lines[] = {
        "Es befinden sich " + n(c.films) + " Filme in Ihrer CD-Sammlung.",
        "Das sind insgesamt " + n(c.filmCDs) + " CDs.",
        " ",
        "Es befinden sich " + n(c.spiele) + " Spiele in Ihrer CD-Sammlung.",
        "Das sind insgesamt " + n(c.spielCDs) + " CDs.",
        " ",
        "Es befinden sich " + n(c.filmWuensche) + " Einträge in Ihrer Film-Wunschliste.",
        " ",
        "Es befinden sich " + n(c.spielWuensche) + " Einträge in Ihrer Spiele-Wunschliste.",
        " ",
        "Es befinden sich " + n(c.verliehen) + " Einträge in Ihrer Verleih-Liste.",
    };
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}
