/*
 * Works out in which order a table's rows are shown when one column is sorted, without moving the
 * cells themselves. TableColumnOrder sorts a list of positions; it first derives one sort value
 * per cell, a number from NumberIn or a folded text from GermanSortKey, so that the comparisons
 * never parse or fold again. GermanSortKey takes its replacement letters from GermanLetters. The
 * sorts are stable and start from the cells' own order, so equal cells stay as they stood.
 */
#include "sort/table_order.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>

namespace {

// What each Windows-1252 byte counts as in German order; most bytes count as themselves.
std::string_view GermanLetters(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return {};  // lowered by the caller
    switch (byte) {
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC4:
        case 0xC5:
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE3:
        case 0xE4:
        case 0xE5:
            return "a";
        case 0xC6:
        case 0xE6:
            return "ae";
        case 0xC7:
        case 0xE7:
            return "c";
        case 0xC8:
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xE8:
        case 0xE9:
        case 0xEA:
        case 0xEB:
            return "e";
        case 0xCC:
        case 0xCD:
        case 0xCE:
        case 0xCF:
        case 0xEC:
        case 0xED:
        case 0xEE:
        case 0xEF:
            return "i";
        case 0xD0:
        case 0xF0:
            return "d";
        case 0xD1:
        case 0xF1:
            return "n";
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD5:
        case 0xD6:
        case 0xD8:
        case 0xF2:
        case 0xF3:
        case 0xF4:
        case 0xF5:
        case 0xF6:
        case 0xF8:
            return "o";
        case 0x8C:
        case 0x9C:
            return "oe";
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0xDC:
        case 0xF9:
        case 0xFA:
        case 0xFB:
        case 0xFC:
            return "u";
        case 0xDD:
        case 0xFD:
        case 0xFF:
        case 0x9F:
            return "y";
        case 0xDE:
        case 0xFE:
            return "th";
        case 0xDF:
            return "ss";
        case 0x8A:
        case 0x9A:
            return "s";
        case 0x8E:
        case 0x9E:
            return "z";
        default:
            return {};
    }
}

// The whole cell apart from surrounding blanks must be a number: " 42 " gives 42, while "42 CDs",
// a blank cell and a value too large for long long give nothing.
std::optional<long long> NumberIn(std::string_view cell) {
    const auto first = cell.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = cell.find_last_not_of(' ');
    long long value = 0;
    const char* begin = cell.data() + first;
    const char* end = cell.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars stops quietly at the first character that is not a digit, so the end is checked
    // too; otherwise "12a" would count as 12.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

// Keys are meant for comparing, not for showing: "Straße" becomes "strasse", and "Müller" and
// "Muller" both become "muller" and so count as equal. A key can be longer than its text, as ß and
// æ give two letters.
std::string GermanSortKey(std::string_view cp1252) {
    std::string key;
    key.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            key.push_back(static_cast<char>(byte + ('a' - 'A')));
        } else if (const std::string_view letters = GermanLetters(byte); !letters.empty()) {
            key.append(letters);
        } else {
            // An empty answer from GermanLetters means the byte stands for itself, so digits,
            // blanks and small letters pass unchanged.
            key.push_back(c);
        }
    }
    return key;
}

std::vector<std::size_t> TableColumnOrder(const std::vector<std::string_view>& cells, bool numbers, bool ascending) {
    std::vector<std::size_t> order(cells.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (numbers) {
        std::vector<std::optional<long long>> values;
        values.reserve(cells.size());
        for (const std::string_view cell : cells) values.push_back(NumberIn(cell));
        // A cell without a number comes after the numbers whichever the direction.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const auto& x = values[a];
            const auto& y = values[b];
            // Decided before the direction is looked at: a number precedes a missing one, and two
            // missing ones are equal. The cells "10", "", "9" give the positions 2, 0, 1 ascending
            // and 0, 2, 1 descending.
            if (!x || !y) return x.has_value() && !y.has_value();
            return ascending ? *x < *y : *y < *x;
        });
        return order;
    }
    std::vector<std::string> keys;
    keys.reserve(cells.size());
    for (const std::string_view cell : cells) keys.push_back(GermanSortKey(cell));
    // Descending swaps the operands instead of reversing the result, because a reversal would also
    // turn round the cells with equal keys.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    return order;
}
