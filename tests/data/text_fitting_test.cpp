#include "data/text_fitting.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data/cp1252.h"

namespace {

// What Windows-1252 holds stays; a letter with a mark it lacks becomes its base letter;
// everything else is left out and named, once, in the order met.
TEST(TextFitting, BaseLettersForMarkedLettersNothingForTheRest) {
    struct Case {
        std::string utf8;
        std::string fitted;  // as UTF-8, to read
        std::string leftOut;
    };
    const Case cases[] = {
        {"Kieślowski", "Kieslowski", ""},
        {"Łódź", "Lódz", ""},
        {"Ōkami łąka Đakovo ıi ħŧ", "Okami laka Dakovo ii ht", ""},
        {"Ǣ ǿ Ẁ ỹ K", "Æ ø W y K", ""},  // base letters beyond ASCII; the Kelvin sign
        {"Größe € „Zitat“ œ Š ÿ ?", "Größe € „Zitat“ œ Š ÿ ?", ""},
        {"a→b→c", "abc", "→"},
        {"Ω 😀 ✓ Ω", "   ", "Ω😀✓"},
        {"ǅ", "", "ǅ"},                    // no single base letter
        {"s\xCC\x81", "s", "\xCC\x81"},    // a mark of its own
        {"a\377b", "ab", "\xEF\xBF\xBD"},  // malformed UTF-8
        {std::string("a\0b", 3), std::string("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string leftOut;
        EXPECT_EQ(Cp1252ToUtf8(FitUtf8ToCp1252(c.utf8, leftOut)), c.fitted);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

TEST(TextFitting, LeftOutCharactersAreNamedOnceAcrossTexts) {
    std::string leftOut = "✓";
    FitUtf8ToCp1252("✓ → ✓", leftOut);
    NoteLeftOut(leftOut, "→😀✓");
    EXPECT_EQ(leftOut, "✓→😀");
    EXPECT_EQ(LeftOutCharactersMessage(leftOut),
              "Nicht übernommen: „✓→😀“ – die Datei kann nur Zeichen aus Windows-1252 speichern.");
}

// Every character the rule keeps is one a record can hold.
TEST(TextFitting, WhatItKeepsWindows1252Holds) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto fitted = FittedCodePoint(c);
        ASSERT_TRUE(!fitted || Cp1252Byte(*fitted)) << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
}

}  // namespace
