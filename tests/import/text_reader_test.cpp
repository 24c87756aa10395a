/*
 * Feeds byte strings to ReadTextTable and checks the table together with what was found out about
 * the bytes: separator, character set, lines read as Windows-1252 and a cut last byte. Empty
 * options leave separator and character set to detection, filled ones replace it. Input that is no
 * text, and a progress callback that returns false, end in exceptions. Where a test runs a list of
 * inputs, SCOPED_TRACE puts the case's name into a failure message.
 */
#include "import/text_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(TextReader, TellsSeparatorAndCharacterSet) {
    const struct {
        const char* name;
        std::string input;
        char separator;
        Charset charset;
        // Line numbers count from 1 and include blank lines: stray bytes on the second and fourth
        // line around a blank third give {2, 4}. A file that is Windows-1252 throughout names no
        // lines.
        std::vector<std::size_t> windows1252Lines;
    } cases[] = {
        {"semicolons beat commas inside titles", "Alien, Teil 2;1;DVD\nHeat;1;VCD\n", ';', Charset::Utf8, {}},
        {"commas", "a,b,c\nd,e,f\n", ',', Charset::Utf8, {}},
        {"tabs", "a\tb\nc\td\n", '\t', Charset::Utf8, {}},
        {"bars", "a|b\nc|d\n", '|', Charset::Utf8, {}},
        {"one odd line does not decide", "\"a,b;c,d\ne,f\ng,h\n", ',', Charset::Utf8, {}},
        {"empty cells at the end count", "a;b;;\nc\td;;;\ne\tf;;;\n", ';', Charset::Utf8, {}},
        {"a single column", "Alien\nHeat\n", ';', Charset::Utf8, {}},
        {"Windows-1252 throughout", "K\xE4se;1\nM\xFCnchen;2\n", ';', Charset::Windows1252, {}},
        {"UTF-8 with Windows-1252 lines named", "Käse;1\nM\xFCnchen;2\n\nGr\xFC\xDF;3\n", ';', Charset::Utf8, {2, 4}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBFK\xC3\xA4se;1\n", ';', Charset::Utf8, {}},
        {"UTF-16 without byte-order mark", std::string("a\0;\0b\0\n\0", 8), ';', Charset::Utf16, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextTable text = ReadTextTable(c.input, {});
        EXPECT_EQ(text.separator, c.separator);
        EXPECT_EQ(text.charset, c.charset);
        EXPECT_EQ(text.windows1252Lines, c.windows1252Lines);
        EXPECT_EQ(text.windows1252LineCount, c.windows1252Lines.size());
    }
}

TEST(TextReader, AChosenSeparatorAndCharacterSetAreUsed) {
    // The choice wins over the bytes: C3 A4, one ä in UTF-8, becomes two characters, and the
    // semicolon stays inside the second cell.
    const TextTable text = ReadTextTable("K\xC3\xA4se,1;2\n", {',', Charset::Windows1252});
    ASSERT_EQ(text.table.rows(), 1u);
    EXPECT_EQ(text.table.cell(0, 0), "KÃ¤se");
    EXPECT_EQ(text.table.cell(0, 1), "1;2");
}

TEST(TextReader, RowsAreTheSameHoweverTheBytesArrive) {
    // Line ends and multi-byte characters cut by the pieces the file is read in.
    std::string text;
    for (int i = 0; i < 60000; ++i) text += "Käse " + std::to_string(i) + ";\"zwei\r\nZeilen\"\r\n";
    const TextTable table = ReadTextTable(text, {});
    ASSERT_EQ(table.table.rows(), 60000u);
    EXPECT_EQ(table.table.cell(59999, 0), "Käse 59999");
    EXPECT_EQ(table.table.cell(59999, 1), "zwei Zeilen");
    // The quoted line break makes each row two lines long, and a row carries the number of its
    // first: 2 * 59999 + 1 = 119999.
    EXPECT_EQ(table.table.line(59999), 119999u);
}

// Half a UTF-16 character at the end of the file is a reading error to tell, not a row
// or a character of its own.
TEST(TextReader, AnOddLastByteOfUtf16IsAReadingErrorNotARow) {
    const struct {
        const char* name;
        // The explicit lengths keep the zero bytes, which would otherwise end the string early.
        std::string input;
        std::vector<std::string> titles;
        bool oddLastByte;
    } cases[] = {
        // Bytes in octal: FF FE and FE FF are the byte-order marks.
        {"after the last line end", std::string("\377\376a\0\r\0\n\0b\0\n\0c", 13), {"a", "b"}, true},
        {"at the end of the last line", std::string("\377\376a\0\n\0b\0c", 9), {"a", "b"}, true},
        {"big-endian", std::string("\376\377\0a\0\n\0b\0", 9), {"a", "b"}, true},
        {"without byte-order mark", std::string("a\0\n\0b\0\n\0x", 9), {"a", "b"}, true},
        {"whole characters", std::string("\377\376a\0\n\0b\0", 8), {"a", "b"}, false},
        {"UTF-8 of an odd length", "a\nb\nc", {"a", "b", "c"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextTable text = ReadTextTable(c.input, {});
        std::vector<std::string> titles;
        for (std::size_t row = 0; row < text.table.rows(); ++row) titles.emplace_back(text.table.cell(row, 0));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(text.oddLastByte, c.oddLastByte);
    }
}

TEST(TextReader, RefusesWhatIsNoTextAndStopsWhenAsked) {
    // The last literal is split after FE because the letter a would otherwise be read as another
    // hex digit.
    for (const std::string& input : {std::string(), std::string("PK\x03\x04\0\0\x14\0", 8),
                                     std::string("\xFF\xFE" "a\0\0\0b\0", 8)}) {
        EXPECT_THROW(ReadTextTable(input, {}), ImportError);
    }
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "Film " + std::to_string(i) + ";1\n";
    // The first report already returns false, since 1 < 1 does not hold.
    int reports = 0;
    EXPECT_THROW(ReadTextTable(text, {}, [&](std::size_t, std::size_t) { return ++reports < 1; }), ImportCancelled);
}

}  // namespace
