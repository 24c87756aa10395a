/*
 * The film search address keeps its fixed parts whatever title is typed; the title fills the wort
 * parameter alone, percent-encoded as UTF-8.
 */
#include "export/aux_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(FilmLookup, TheTypedTitleCannotChangeTheAddress) {
    Credits credits = TessarinCredits();
    credits.filmSiteAddress = "https://kino.example";
    credits.filmSiteSessionToken = "0123456789abcdef0123456789abcdef";
    const std::string start = "https://kino.example/megasuche.php4?PHPSESSID=0123456789abcdef0123456789abcdef&wort=";
    EXPECT_EQ(FilmSearchAddress(credits, ""), start + "&x=0&y=0");
    EXPECT_EQ(FilmSearchAddress(credits, "Star Wars"), start + "Star%20Wars&x=0&y=0");
    // Left bare, & would start another parameter and # would cut off everything after it.
    EXPECT_EQ(FilmSearchAddress(credits, "Tom & Jerry?#1"), start + "Tom%20%26%20Jerry%3F%231&x=0&y=0");
    EXPECT_EQ(FilmSearchAddress(credits, "Brücke"), start + "Br%C3%BCcke&x=0&y=0");
}

}  // namespace
