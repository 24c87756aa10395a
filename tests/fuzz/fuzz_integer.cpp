// The integer test against a second reading of its definition, written differently.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "data/statistics.h"

namespace {

// Reads an integer in one pass: leading spaces, then a hex prefix or a sign but not both, then
// digits up to the very end of the text. The fuzz entry point aborts when ParseInteger32 and this
// reading disagree on whether there is a value, or on the value.
std::optional<long long> Reference(std::string text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    text = text.substr(i);
    int base = 10;
    std::size_t start = 0;
    bool negative = false;
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        base = 16;
        start = 2;
    } else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
        base = 16;
        start = 1;
    } else if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        start = 1;
    }
    if (start >= text.size()) return std::nullopt;
    long long value = 0;
    for (std::size_t k = start; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        const int digit =
            std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1);
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so value * base stays far inside long long. The bound is one
        // above the largest int, which lets the digits of -2147483648 through.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    // Here +2147483648 and $80000000 fail, while -2147483648 passes.
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto ours = ParseInteger32(text);
    // A text with a zero byte must give no value.
    const auto reference = text.find('\0') == std::string::npos ? Reference(text) : std::nullopt;
    if (ours.has_value() != reference.has_value()) std::abort();
    if (ours && *ours != *reference) std::abort();
    return 0;
}
