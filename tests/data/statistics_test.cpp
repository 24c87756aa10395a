/*
 * ParseInteger32 and IsValidInteger must agree on which texts are whole numbers, and CountCDs adds
 * up such texts over a list of films, with an InvalidCount choice for those that are no number.
 */
#include "data/statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IsValidInteger, AcceptsTheProgramsIntegerSyntaxOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Blanks may lead but not trail, $, x and 0x mark hexadecimal, and the value must fit a signed
    // 32-bit integer: 0x80000000 is refused rather than wrapped to a negative number. Leading
    // zeros do not count towards overflow.
    const Case cases[] = {
        {"7", 7},
        {" 7", 7},
        {"   -12", -12},
        {"+3", 3},
        {"$A", 10},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0X7FFFFFFF", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"007", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"7 ", std::nullopt},
        {"abc", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x80000000", std::nullopt},
        {"-$A", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"+", std::nullopt},
        {"\t7", std::nullopt},
        {"000000000000000000000000000000000000000000000000000000000000", 0},  // found by fuzzing
        {"0000000000000000000000000000000000000000000000000002147483647", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInteger32(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(IsValidInteger(c.text), c.value.has_value()) << '"' << c.text << '"';
    }
}

TEST(CountCDs, RaisesTheTotalToTheNumberOfEntries) {
    const auto films = [](std::vector<const char*> counts) {
        std::vector<TFilm> list;
        for (const char* c : counts) list.push_back(TFilm{"F", c, "", "", ""});
        return list;
    };
    // The two bad texts count 1 each, so 2 + 1 + 1 = 4; counted as nothing they leave 2, which is
    // raised to the 3 entries.
    EXPECT_EQ(CountCDs(films({"2", "abc", ""}), InvalidCount::CountsOne), 4);
    EXPECT_EQ(CountCDs(films({"2", "abc", ""}), InvalidCount::CountsNothing), 3);
    EXPECT_EQ(CountCDs(films({"5", "abc"}), InvalidCount::CountsNothing), 5);
    EXPECT_EQ(CountCDs(films({"-4", "9"}), InvalidCount::CountsOne), 5);
    // The sum lies beyond a signed 32-bit integer, so the total needs a wider type.
    EXPECT_EQ(CountCDs(films({"2147483647", "2147483647"}), InvalidCount::CountsOne), 4294967294LL);
    EXPECT_EQ(CountCDs(films({}), InvalidCount::CountsOne), 0);
}

}  // namespace
