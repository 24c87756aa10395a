#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "collection_document.h"
#include "collection_lines.h"
#include "datbas.h"
#include "records.h"
#include "search_match.h"

// One bar or slice of a chart: its name (Windows-1252) and how many entries it counts.
struct FigureRow {
    enum class Kind {
        Value,  // a genre or format as typed (in the spelling used most)
        Empty,  // kWithoutValue: the field is empty
        Other,  // a summary row ("andere", "ungültig", "verliehen" …) that names no field value
    };
    std::string name;
    long long count = 0;
    Kind kind = Kind::Value;

    friend bool operator==(const FigureRow&, const FigureRow&) = default;
};

// The rows of one chart, in the order they are shown.
struct Figure {
    std::vector<FigureRow> rows;
    long long total() const;
};

inline constexpr std::string_view kOthers = "andere";
inline constexpr std::string_view kInvalidCount = "ung\xFCltig";
inline constexpr std::size_t kLargestGroups = 12;

// Texts grouped as a person means them: case and blanks at either end do not count,
// each group is named in its spelling used most (the first one seen on a tie), and
// empty texts form "ohne Angabe". Rows come largest first (equal ones by their folded
// name, "ohne Angabe" before all); past the
// twelve largest the rest add up to "andere".
class TextGroups {
public:
    void add(std::string_view text);
    Figure ranked() const;

private:
    struct Group {
        long long count = 0;
        std::vector<std::pair<std::string, long long>> spellings;  // in the order first seen
    };
    std::map<std::string, Group> groups_;  // by TitleKey; "" for the empty ones
};

// The lending lines as the statistics read them: an entry is lent when a line is its
// entry text, or ends in " - " and its entry text. The lines must outlive the index.
class LendingIndex {
public:
    explicit LendingIndex(const std::vector<std::string>& lines);
    bool lends(std::string_view entryText) const { return lent_.contains(entryText); }

private:
    std::unordered_set<std::string_view> lent_;
};

// The figures of the film or the game list, kept apart so that a change to one list
// recomputes only that one.
struct ListFigures {
    Figure genres;
    Figure formats;                                 // films only
    std::map<std::int32_t, long long> cdsPerEntry;  // CD count as the statistics read it → entries
    long long invalidCDs = 0;                       // entries whose CD count is no number
    long long lent = 0;
    long long entries = 0;
};

// The charts of the statistics window.
enum class Chart { FilmGenres, SpielGenres, FilmFormats, CDsPerEntry, Lending };
inline constexpr std::size_t kChartCount = 5;

// The figures of a whole collection, kept up to date change by change: a change to the
// films recomputes the films' figures, one to the lending list only who is lent.
class CollectionFigures {
public:
    void takeAll(const TDatBas& store, const CollectionLines& lines);
    // What a document step changed; the store and lines are the document's after the step.
    void follow(const DocumentChange& change, const TDatBas& store, const CollectionLines& lines);

    Figure figure(Chart chart) const;
    const ListFigures& films() const { return films_; }
    const ListFigures& spiele() const { return spiele_; }

private:
    void takeList(CollectionList list, const TDatBas& store, const CollectionLines& lines);
    void takeLending(const TDatBas& store, const CollectionLines& lines);

    ListFigures films_;
    ListFigures spiele_;
};
