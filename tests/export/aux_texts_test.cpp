#include "export/aux_texts.h"

#include <gtest/gtest.h>

namespace {

// Characters, not bytes: the dots are counted against the action's visible length.
std::size_t Chars(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(VersionHistory, ThirtyFiveLinesWithTheFilmSite) {
    Credits credits = TessarinCredits();
    credits.filmSiteName = "Kinoseite";
    credits.filmSiteAddress = "https://kino.example";
    const auto lines = VersionHistoryLines(credits);
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[0], "Änderungen in Version 1.0 (Final) (2005-02-26) :");
    EXPECT_EQ(lines[4], "- Link zu Kinoseite erneuert");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Änderungen in Version 0.2 (RC) (2004-10-xx) :");
    EXPECT_EQ(lines[15], "- Link auf https://kino.example gesetzt");
    EXPECT_EQ(lines[23], "");
    EXPECT_EQ(lines[30], "  ( sofern Dateityp-Registrierung existiert )");
    EXPECT_EQ(lines[33], "");
    EXPECT_EQ(lines[34], "Erster Relaese: Version 0.1a (Beta-Version) (2004)");
}

TEST(ShortcutTable, ActionsWithTheirDotsBesideTheKeys) {
    const auto actions = ShortcutActionLines();
    const auto keys = ShortcutKeyLines();
    ASSERT_EQ(actions.size(), 25u);
    ASSERT_EQ(keys.size(), 25u);
    struct Row {
        std::size_t line;
        const char* action;
        std::size_t dots;
        const char* key;
    };
    const Row rows[] = {
        {1, "neue Datei", 49, "[ STRG ] + [ N ]"},
        {2, "Datei öffnen", 47, "[ STRG ] + [ O ]"},
        {3, "Datei speichern", 42, "[ STRG ] + [ S ]"},
        {5, "Export in Textdatei", 37, "[ STRG ] + [ T ]"},
        {6, "Export in HTML-Datei", 32, "[ STRG ] + [ H ]"},
        {8, "Programm beenden", 36, "[ ALT ] + [ F 4 ]"},
        {10, "Film hinzufügen", 43, "[ STRG ] + [ ALT ] + [ F ]"},
        {11, "Spiel hinzufügen", 41, "[ STRG ] + [ ALT ] + [ S ]"},
        {13, "Suche", 57, "[ F 3 ]"},
        {15, "Filme alphabetisch sortieren", 23, "[ F 5 ]  ( Filmliste markiert )"},
        {16, "Filme nach CD-Format sortieren", 18, "[ F 6 ]  ( Filmliste markiert )"},
        {18, "Spiele alphabetisch sortieren", 22, "[ F 5 ]  ( Spieleliste markiert )"},
        {20, "Verleihliste ein- / ausblenden", 22, "[ F 11 ]"},
        {21, "Wunschlisten ein- / ausblenden", 18, "[ F 12 ]"},
        {23, "Optionen", 53, "[ F 10 ]"},
        {25, "Programminfo", 46, "[ F 1 ]"},
    };
    std::size_t filled = 0;
    for (const Row& r : rows) {
        const std::string& line = actions[r.line - 1];
        EXPECT_EQ(line, std::string(r.action) + std::string(r.dots, '.')) << r.line;
        EXPECT_EQ(Chars(line), Chars(r.action) + r.dots);
        EXPECT_EQ(keys[r.line - 1], r.key) << r.line;
        ++filled;
    }
    for (const std::size_t empty : {4, 7, 9, 12, 14, 17, 19, 22, 24}) {
        EXPECT_EQ(actions[empty - 1], "");
        EXPECT_EQ(keys[empty - 1], "");
        ++filled;
    }
    EXPECT_EQ(filled, 25u);
}

TEST(FilmLookup, TheTypedTitleCannotChangeTheAddress) {
    Credits credits = TessarinCredits();
    credits.filmSiteAddress = "https://kino.example";
    credits.filmSiteSessionToken = "0123456789abcdef0123456789abcdef";
    const std::string start = "https://kino.example/megasuche.php4?PHPSESSID=0123456789abcdef0123456789abcdef&wort=";
    EXPECT_EQ(FilmSearchAddress(credits, ""), start + "&x=0&y=0");
    EXPECT_EQ(FilmSearchAddress(credits, "Star Wars"), start + "Star%20Wars&x=0&y=0");
    EXPECT_EQ(FilmSearchAddress(credits, "Tom & Jerry?#1"), start + "Tom%20%26%20Jerry%3F%231&x=0&y=0");
    EXPECT_EQ(FilmSearchAddress(credits, "Brücke"), start + "Br%C3%BCcke&x=0&y=0");
}

}  // namespace
