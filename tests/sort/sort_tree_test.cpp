/*
 * Runs the record sorts on small stores and compares the resulting store order with fixed lists
 * and with a reference order built by an unbalanced search tree. Films are added in a known order,
 * sorted in place and read back, so a test sees only what the sort left in the store. Later tests
 * check the German text key and the column order, which returns row numbers instead of moving
 * records. The two orders treat ties differently: a descending record sort reverses equal keys,
 * while a descending column keeps them as they stood.
 */
#include "sort/sort_tree.h"
#include "sort/table_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/cp1252.h"

namespace {

// The order by its definition: insert each record, in store order, into an unbalanced
// search tree (ascending: a node whose key is greater sends the new record left, otherwise
// right; descending the other way round) and walk it in order. Written out plainly to check the sort.
std::vector<std::string> TreeOrder(const std::vector<std::string>& keys, bool ascending) {
    struct Node {
        std::size_t record;
        int left = -1;
        int right = -1;
    };
    // Links are indexes into this vector, with -1 for no child, because push_back may move the
    // nodes and would leave pointers dangling.
    std::vector<Node> nodes;
    for (std::size_t r = 0; r < keys.size(); ++r) {
        int parent = -1;
        bool left = false;
        int current = nodes.empty() ? -1 : 0;
        while (current != -1) {
            // An equal key counts as not greater, so it goes right when ascending and left when
            // descending. For "a" then "A" this yields a, A ascending and A, a descending.
            const bool nodeGreater = CompareSortKeys(keys[nodes[current].record], keys[r]) > 0;
            left = ascending ? nodeGreater : !nodeGreater;
            parent = current;
            current = left ? nodes[current].left : nodes[current].right;
        }
        nodes.push_back({r});
        const int added = static_cast<int>(nodes.size() - 1);
        if (parent != -1) (left ? nodes[parent].left : nodes[parent].right) = added;
    }
    std::vector<std::string> out;
    std::vector<int> stack;
    int current = nodes.empty() ? -1 : 0;
    // In-order walk with its own stack: go left as far as possible, emit the node, then turn to
    // its right subtree. Both conditions are needed, since the stack is empty while the root's
    // right subtree is still to be visited.
    while (current != -1 || !stack.empty()) {
        while (current != -1) {
            stack.push_back(current);
            current = nodes[current].left;
        }
        current = stack.back();
        stack.pop_back();
        out.push_back(keys[nodes[current].record]);
        current = nodes[current].right;
    }
    return out;
}

// Sorts films by name whose Kommentar carries their store position, so ties are
// visible; returns field number `field` of each film in the new order.
std::vector<std::string> SortedField(const std::vector<std::string>& names, bool ascending, std::size_t field) {
    // Each call fills a fresh store, so no earlier sort can influence how ties fall.
    TDatBas store;
    for (std::size_t i = 0; i < names.size(); ++i) store.FilmAdd(TFilm{names[i], "", "", "", std::to_string(i)});
    TDBSortTreeF(store).Sort(1, ascending);
    std::vector<std::string> out;
    for (const auto& f : store.films().all()) out.push_back(Fields(f)[field]->str());
    return out;
}

std::vector<std::string> SortedNames(const std::vector<std::string>& names, bool ascending) {
    return SortedField(names, ascending, 0);
}

// Field 4 is the Kommentar, which holds the original index; it tells apart films whose names are
// equal.
std::vector<std::string> SortedPositions(const std::vector<std::string>& names, bool ascending) {
    return SortedField(names, ascending, 4);
}

TEST(SortOrder, Cases) {
    using V = std::vector<std::string>;
    // In Windows-1252 Ä is 0xC4 and ä is 0xE4, both above z at 0x7A, so the expected order needs
    // bytes compared as unsigned values.
    const std::string ae = Utf8ToCp1252("ä"), AE = Utf8ToCp1252("Ä");
    struct Case {
        const char* name;
        V input;
        V ascending;
    };
    const Case cases[] = {
        {"counts as text", {"1", "10", "2", "9"}, {"1", "10", "2", "9"}},
        {"leading blank first", {"9", " 7", "10"}, {" 7", "10", "9"}},
        {"empty key first", {"b", "", "a"}, {"", "a", "b"}},
        {"umlauts after z, Ä before ä",
         {ae + "pfel", "zebra", AE + "rger", "Apfel"},
         {"Apfel", "zebra", AE + "rger", ae + "pfel"}},
        {"prefix first", {"abc", "ab", "a"}, {"a", "ab", "abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SortedNames(c.input, true), c.ascending);
        // A plain reversal is the right expectation because descending order mirrors ascending
        // order, ties included.
        V descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(SortedNames(c.input, false), descending);
    }
}

TEST(SortOrder, CaseOnlyTiesKeepStoreOrderAscendingAndReverseDescending) {
    const std::vector<std::string> names = {"ALIEN", "alien", "Alien", "beta"};
    EXPECT_EQ(SortedPositions(names, true), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(SortedPositions(names, false), (std::vector<std::string>{"3", "2", "1", "0"}));
}

TEST(SortOrder, MatchesTheTreeOverRandomAndAdversarialInput) {
    // The fixed seed and the direct use of modulo repeat the same keys on every run and standard
    // library, so a reported round can be reproduced.
    std::mt19937 random(20261215);
    const std::string alphabet = std::string("aAbB ") + Utf8ToCp1252("äÄß") + "1\x80\xFF";
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> keys;
        const int n = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i) {
            std::string key;
            // Lengths of 0 to 3 over eleven characters make empty keys, duplicates, prefixes and
            // case-only ties frequent among up to 60 keys.
            const int length = static_cast<int>(random() % 4);
            for (int j = 0; j < length; ++j) key += alphabet[random() % alphabet.size()];
            keys.push_back(key);
        }
        if (round % 3 == 0) std::sort(keys.begin(), keys.end());  // already ordered: the tree's worst case
        for (const bool ascending : {true, false}) {
            // Comparing the original spellings also checks tie order, as "a" and "A" tie but
            // differ in the output.
            ASSERT_EQ(SortedNames(keys, ascending), TreeOrder(keys, ascending)) << "round " << round;
        }
    }
}

// Within each key tested here the two records have different values, so the expected first record
// doesn't depend on the order left by the preceding sort.
TEST(SortOrder, EveryKeyOfBothRecordKinds) {
    TDatBas store;
    store.SpielAdd(TSpiel{"b", "2", "Sport", "z"});
    store.SpielAdd(TSpiel{"a", "10", "Action", "y"});
    store.FilmAdd(TFilm{"b", "2", "VCD", "Drama", "x"});
    store.FilmAdd(TFilm{"a", "1", "AVI", "Horror", "y"});
    const auto firstSpiel = [&](int key) {
        TDBSortTreeS(store).Sort(key, true);
        return store.spiele().all().front().Name.str();
    };
    EXPECT_EQ(firstSpiel(1), "a");
    EXPECT_EQ(firstSpiel(2), "a");                           // "10" before "2"
    EXPECT_EQ(firstSpiel(3), "a");                           // Action
    EXPECT_EQ(firstSpiel(4), "a");                           // y before z
    EXPECT_EQ(store.films().all().front().Name.str(), "b");  // games sorting leaves films alone
    for (const auto& [key, first] : std::vector<std::pair<int, std::string>>{{3, "a"}, {4, "b"}, {5, "b"}}) {
        TDBSortTreeF(store).Sort(key, true);
        EXPECT_EQ(store.films().all().front().Name.str(), first) << key;
    }
    // An empty store must pass through the sort and stay empty.
    TDatBas empty;
    TDBSortTreeF(empty).Sort(1, true);
    EXPECT_EQ(empty.FilmCount(), 0);
}

}  // namespace

// German dictionary order for the table overview's text columns.
TEST(GermanSortKey, UmlautsAsTheirLetterSharpSAsSsCaseIgnored) {
    struct Case {
        const char* before;
        const char* after;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xdfen"
    // would read the e as part of the escape.
    const Case cases[] = {
        {"\xc4pfel", "Apfelsaft"},  // Äpfel as apfel
        {"apfel", "\xc4rger"},      // ärger as arger
        {"Masse",
         "Ma\xdf"
         "en"},  // Maße as masse...
        {"Ma\xdf"
         "e",
         "Mast"},  // ...before mast
        {"\xe9"
         "clair",
         "Eis"},  // é as e
        {"\x8a"
         "vejk",
         "Tanz"},  // Š as s
        {"\xd8"
         "resund",
         "Paris"},  // Ø as o
        {"zebra", "Zorro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " / " << c.after);
        EXPECT_LT(GermanSortKey(c.before), GermanSortKey(c.after));
    }
    // The keys must be equal, not merely adjacent: ß expands to two letters and case leaves no
    // trace.
    EXPECT_EQ(GermanSortKey("Stra\xdf"
                            "e"),
              GermanSortKey("STRASSE"));
}

// Number columns sort by value with non-numbers last in both directions; equal cells
// keep their order either way.
TEST(TableColumnOrder, NumbersByValueTextInGermanOrderEqualCellsStay) {
    const std::vector<std::string_view> counts{"10", "2", "", "1", "2", "x"};
    // The results are row indexes. Ascending gives 1, 2, 2, 10, then the empty cell and "x";
    // descending is no mirror image, since rows 1 and 4 keep their order and rows 2 and 5 stay
    // last.
    EXPECT_EQ(TableColumnOrder(counts, true, true), (std::vector<std::size_t>{3, 1, 4, 0, 2, 5}));
    EXPECT_EQ(TableColumnOrder(counts, true, false), (std::vector<std::size_t>{0, 1, 4, 3, 2, 5}));
    const std::vector<std::string_view> names{"Zorro",
                                              "\xfc"
                                              "ber",
                                              "Ufo", "ufo", "Alien"};
    // "über" sorts as "uber" and so precedes "Ufo"; rows 2 and 3 differ only in case and stay in
    // that order in both directions.
    EXPECT_EQ(TableColumnOrder(names, false, true), (std::vector<std::size_t>{4, 1, 2, 3, 0}));
    EXPECT_EQ(TableColumnOrder(names, false, false), (std::vector<std::size_t>{0, 2, 3, 1, 4}));
}
