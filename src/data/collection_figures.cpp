/*
 * Counts what the statistics charts show: genres, formats, CD counts and lent entries, kept
 * separately for films and games. follow() takes a document change and recounts only the lists it
 * names, while takeAll() starts afresh. Texts are grouped and ranked by TextGroups, and lent
 * entries are found through a LendingIndex built for each count. figure() turns the stored counts
 * into rows and never reads the collection, so it shows the state of the last recount.
 */
#include "data/collection_figures.h"

#include <algorithm>
#include <numeric>

#include "data/statistics.h"

long long Figure::total() const {
    // The sum takes the type of its start value, so 0LL keeps it from being added up as int.
    return std::accumulate(rows.begin(), rows.end(), 0LL,
                           [](long long sum, const FigureRow& row) { return sum + row.count; });
}

// Groups by folded key but counts each spelling as well: "Drama", " drama " and "Drama" make one
// group of 3, with "Drama" at 2 and "drama" at 1. New spellings go to the end, which is what lets
// the first one seen win a tie.
void TextGroups::add(std::string_view text) {
    const std::string_view spelling = TrimmedOf(text, " ");
    Group& group = groups_[TitleKey(spelling)];
    ++group.count;
    const auto known = std::ranges::find(group.spellings, spelling, [](const auto& seen) { return seen.first; });
    if (known != group.spellings.end()) {
        ++known->second;
    } else {
        group.spellings.emplace_back(spelling, 1);
    }
}

// Sorts pointers into groups_ rather than copies; they hold because nothing is added meanwhile.
// With 14 groups, twelve get a row and the last two are summed into one; with exactly twelve there
// is no summary row.
Figure TextGroups::ranked() const {
    struct Ranked {
        const std::string* key;
        const Group* group;
    };
    std::vector<Ranked> order;
    order.reserve(groups_.size());
    for (const auto& [key, group] : groups_) order.push_back({&key, &group});
    // groups_ is sorted by key, so a stable sort leaves equal counts in the order of their names.
    std::ranges::stable_sort(order, std::greater{}, [](const Ranked& r) { return r.group->count; });

    Figure figure;
    long long others = 0;
    for (const Ranked& r : order) {
        // Tested before the empty key, so entries without a value also go into the rest when their
        // group ranks too low.
        if (figure.rows.size() == kLargestGroups) {
            others += r.group->count;
            continue;
        }
        if (r.key->empty()) {
            figure.rows.push_back({std::string(kWithoutValue), r.group->count, FigureRow::Kind::Empty});
            continue;
        }
        // The spelling used most; max_element keeps the first of equal ones.
        const auto& most = *std::ranges::max_element(r.group->spellings, std::less{},
                                                     [](const auto& spelling) { return spelling.second; });
        figure.rows.push_back({most.first, r.group->count, FigureRow::Kind::Value});
    }
    if (others > 0) figure.rows.push_back({std::string(kOthers), others, FigureRow::Kind::Other});
    return figure;
}

// Stores the whole line and the text after each separator, as views into the caller's strings.
// "Nachbar - Alien - Teil 2" is found as itself, as "Alien - Teil 2" and as "Teil 2".
LendingIndex::LendingIndex(const std::vector<std::string>& lines) {
    constexpr std::string_view kSeparator = " - ";
    lent_.reserve(lines.size() * 2);
    for (const std::string& line : lines) {
        const std::string_view text(line);
        lent_.insert(text);
        // The note may itself hold " - ", so every place after one may start the entry text.
        for (auto at = text.find(kSeparator); at != std::string_view::npos; at = text.find(kSeparator, at + 1)) {
            lent_.insert(text.substr(at + kSeparator.size()));
        }
    }
}

namespace {

// Counts entries, not lines: two entries with the same text are both lent through a single line.
template <typename Record>
long long CountLent(const RecordList<Record>& records, const LendingIndex& lending) {
    return std::ranges::count_if(records.all(), [&](const Record& r) { return lending.lends(EntryText(r)); });
}

template <typename Record>
ListFigures FiguresOf(const RecordList<Record>& records, const LendingIndex& lending) {
    ListFigures figures;
    TextGroups genres;
    TextGroups formats;
    for (const Record& record : records.all()) {
        genres.add(record.Genre.view());
        // Compiled for films only; for games the formats stay empty.
        if constexpr (std::is_same_v<Record, TFilm>) formats.add(record.CDFormat.view());
        // Each record lands either under its number or among the invalid ones, never in both.
        if (const auto cds = ParseInteger32(record.CDAnzahl.view())) {
            ++figures.cdsPerEntry[*cds];
        } else {
            ++figures.invalidCDs;
        }
    }
    figures.genres = genres.ranked();
    if constexpr (std::is_same_v<Record, TFilm>) figures.formats = formats.ranked();
    figures.lent = CountLent(records, lending);
    figures.entries = records.count();
    return figures;
}

}  // namespace

void CollectionFigures::takeAll(const TDatBas& store, const CollectionLines& lines) {
    takeList(CollectionList::Filme, store, lines);
    takeList(CollectionList::Spiele, store, lines);
}

// Changes to the wish lists match none of the tests and leave the figures alone. A change to films
// or games recounts its lent entries too, as their texts may have changed.
void CollectionFigures::takeList(CollectionList list, const TDatBas& store, const CollectionLines& lines) {
    const LendingIndex lending(lines.verleih);
    if (list == CollectionList::Filme) films_ = FiguresOf(store.films(), lending);
    if (list == CollectionList::Spiele) spiele_ = FiguresOf(store.spiele(), lending);
    if (list == CollectionList::Verleih) takeLending(store, lines);
}

// Genres, formats and CD counts do not depend on the lending list and stay as they are.
void CollectionFigures::takeLending(const TDatBas& store, const CollectionLines& lines) {
    const LendingIndex lending(lines.verleih);
    films_.lent = CountLent(store.films(), lending);
    spiele_.lent = CountLent(store.spiele(), lending);
}

void CollectionFigures::follow(const DocumentChange& change, const TDatBas& store, const CollectionLines& lines) {
    switch (change.kind) {
        case DocumentChange::Kind::Replaced:
            takeAll(store, lines);
            return;
        case DocumentChange::Kind::Saved:
        case DocumentChange::Kind::Unchanged:
            return;
        default:
            takeList(change.list, store, lines);
            // An import that brings lending lines recounts its own list first and then who is lent
            // in both lists.
            if (change.alsoChanged) takeList(*change.alsoChanged, store, lines);
    }
}

Figure CollectionFigures::figure(Chart chart) const {
    switch (chart) {
        case Chart::FilmGenres:
            return films_.genres;
        case Chart::SpielGenres:
            return spiele_.genres;
        case Chart::FilmFormats:
            return films_.formats;
        case Chart::CDsPerEntry: {
            // Works on a copy, so the films' own figures stay unmixed. A count found only among
            // games starts at 0: films {1: 40} and games {1: 5, 2: 3} give 45 and 3. The map sorts
            // by number, so 2 comes before 10.
            std::map<std::int32_t, long long> groups = films_.cdsPerEntry;
            for (const auto& [cds, entries] : spiele_.cdsPerEntry) groups[cds] += entries;
            Figure figure;
            for (const auto& [cds, entries] : groups) {
                figure.rows.push_back({std::to_string(cds), entries, FigureRow::Kind::Other});
            }
            const long long invalid = films_.invalidCDs + spiele_.invalidCDs;
            if (invalid > 0) figure.rows.push_back({std::string(kInvalidCount), invalid, FigureRow::Kind::Other});
            return figure;
        }
        case Chart::Lending: {
            const long long lent = films_.lent + spiele_.lent;
            const long long entries = films_.entries + spiele_.entries;
            // lent counts entries, so it cannot exceed the total: 8 lent out of 50 leaves 42. Both
            // rows appear even when they are 0.
            return {{{"verliehen", lent, FigureRow::Kind::Other},
                     {"nicht verliehen", entries - lent, FigureRow::Kind::Other}}};
        }
    }
    // Reached only by a value outside the enum, which gets a figure without rows.
    return {};
}
