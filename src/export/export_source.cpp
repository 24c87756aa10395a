/*
 * Hands out a collection's entries list by list, from the open store, from a file, or from another
 * source narrowed to selected positions. Counting and the default numbering are built on forEach,
 * while SelectedSource goes the other way and builds forEach on its numbered visit. The sources
 * keep references to the store, the lines, the selection or the wrapped source, which must outlive
 * them.
 */
#include "export/export_source.h"

#include <array>

#include "data/collection_file.h"
#include "data/record_filter.h"
#include "data/record_kind.h"

namespace {

template <typename Records>
void VisitRecords(const Records& records, const ExportSource::Visit& visit) {
    for (const auto& record : records) {
        const auto fields = Fields(record);
        // The number of fields is known at compile time, so the views need no heap memory. They
        // end with this round of the loop, so a visitor has to copy what it wants to keep.
        std::array<std::string_view, fields.size()> texts;
        for (std::size_t i = 0; i < fields.size(); ++i) texts[i] = fields[i]->view();
        visit(texts);
    }
}

void VisitLine(std::string_view line, const ExportSource::Visit& visit) { visit(std::span(&line, 1)); }

std::string_view LineOf(const CollectionRow& row, CollectionList list) {
    switch (list) {
        case CollectionList::FilmWuensche:
            return row.filmWunsch;
        case CollectionList::SpielWuensche:
            return row.spielWunsch;
        // Stands for the lending list; the caller deals with films and games before it asks for a
        // line.
        default:
            return row.verleih;
    }
}

const CollectionLines& NoLines() {
    // StoreSource keeps a reference to its lines, so the empty set must be a lasting object and
    // not a temporary.
    static const CollectionLines none;
    return none;
}

}  // namespace

std::size_t ExportSource::count(CollectionList list) const {
    std::size_t entries = 0;
    // Costs a full pass over the list, which for a file source means reading the file once more.
    forEach(list, [&entries](std::span<const std::string_view>) { ++entries; });
    return entries;
}

void ExportSource::forEachNumbered(CollectionList list, const NumberedVisit& visit) const {
    std::size_t number = 0;
    forEach(list, [&](std::span<const std::string_view> texts) { visit(++number, texts); });
}

ListSelection FilterSelection(const TDatBas& store, CollectionList list, std::string filter) {
    RecordFilter finder;
    WithRecordType(list, [&]<typename Record> { finder.take(store.records<Record>().all()); });
    // Must run before the filter's text is moved into the result.
    std::vector<int> positions = finder.matching(filter);
    return ListSelection{list, std::move(positions), std::move(filter)};
}

void SelectedSource::forEach(CollectionList list, const Visit& visit) const {
    // The base class numbers entries by calling forEach, so this class has to override both
    // methods; with the inherited one the two would call each other without end.
    forEachNumbered(list, [&visit](std::size_t, std::span<const std::string_view> texts) { visit(texts); });
}

// The whole list is read in order and the selected positions picked out on the way,
// so a source read from a file serves as well as the store.
void SelectedSource::forEachNumbered(CollectionList list, const NumberedVisit& visit) const {
    if (list != selection_.list) {
        whole_.forEachNumbered(list, visit);
        return;
    }
    const std::vector<int>& positions = selection_.positions;
    std::size_t next = 0;
    whole_.forEachNumbered(list, [&](std::size_t number, std::span<const std::string_view> texts) {
        // Positions count from 0 and numbers from 1: positions {1, 4} let numbers 2 and 5 through.
        // They must ascend without repeats, because next waits for its position and would hold
        // back all later ones if that had already passed. With no positions nothing is visited.
        if (next < positions.size() && static_cast<std::size_t>(positions[next]) + 1 == number) {
            ++next;
            visit(number, texts);
        }
    });
}

const std::string* SelectedSource::filterOf(CollectionList list) const {
    return list == selection_.list ? &selection_.filter : whole_.filterOf(list);
}

StoreSource::StoreSource(const TDatBas& store) : StoreSource(store, NoLines()) {}

void StoreSource::forEach(CollectionList list, const Visit& visit) const {
    if (list == CollectionList::Filme || list == CollectionList::Spiele) {
        WithRecordType(list, [&]<typename Record> { VisitRecords(store_.records<Record>().all(), visit); });
        return;
    }
    for (const std::string& line : lines_.of(list)) VisitLine(line, visit);
}

// A slot holding the placeholder is no entry; a film or game slot is told by its name.
void CollectionFileSource::forEach(CollectionList list, const Visit& visit) const {
    // Each call reads the file anew. A row has a slot for every list side by side, and just the
    // slot of the wanted list is looked at.
    ForEachCollectionRow(path_, [&](const CollectionRow& row) {
        if (list == CollectionList::Filme) {
            if (!IsPlaceholderText(row.film[0])) visit(row.film);
        } else if (list == CollectionList::Spiele) {
            if (!IsPlaceholderText(row.spiel[0])) visit(row.spiel);
        } else if (const std::string_view line = LineOf(row, list); !IsPlaceholderText(line)) {
            VisitLine(line, visit);
        }
    });
}
