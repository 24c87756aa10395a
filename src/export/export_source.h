#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/collection_lines.h"
#include "data/datbas.h"

// Where an export takes the collection's entries from, one list at a time, so that the
// export can write each entry as it comes instead of holding the list a second time.
class ExportSource {
public:
    // The texts of one entry in Windows-1252: a film's or a game's fields in their
    // stored order, or a line of the lending or a wish list alone. Valid during the call.
    using Visit = std::function<void(std::span<const std::string_view> texts)>;
    // The same with the entry's number in its list, counted from 1.
    using NumberedVisit = std::function<void(std::size_t number, std::span<const std::string_view> texts)>;

    virtual ~ExportSource() = default;
    // Calls visit with each entry of list, in order.
    virtual void forEach(CollectionList list, const Visit& visit) const = 0;
    virtual void forEachNumbered(CollectionList list, const NumberedVisit& visit) const;
    // The text (Windows-1252) of the filter that narrows list; none when it is whole.
    virtual const std::string* filterOf(CollectionList /*list*/) const { return nullptr; }
    std::size_t count(CollectionList list) const;
};

// The entries of one list that a filter shows: their positions in the list (from 0,
// ascending) and the filter's text in Windows-1252.
struct ListSelection {
    CollectionList list = CollectionList::Filme;
    std::vector<int> positions;
    std::string filter;
};

// The entries of the film or game list in store that contain filter (Windows-1252),
// found as the main window's filter finds them.
ListSelection FilterSelection(const TDatBas& store, CollectionList list, std::string filter);

// Another source with one list narrowed to the selected entries, each keeping its
// number in the whole list; the other lists stay whole.
class SelectedSource : public ExportSource {
public:
    SelectedSource(const ExportSource& whole, const ListSelection& selection) : whole_(whole), selection_(selection) {}
    void forEach(CollectionList list, const Visit& visit) const override;
    void forEachNumbered(CollectionList list, const NumberedVisit& visit) const override;
    const std::string* filterOf(CollectionList list) const override;

private:
    const ExportSource& whole_;
    const ListSelection& selection_;
};

// The collection open in the window; without lines, its films and games alone.
class StoreSource : public ExportSource {
public:
    explicit StoreSource(const TDatBas& store);
    StoreSource(const TDatBas& store, const CollectionLines& lines) : store_(store), lines_(lines) {}
    void forEach(CollectionList list, const Visit& visit) const override;

private:
    const TDatBas& store_;
    const CollectionLines& lines_;
};

// A collection file, read row by row once for every list asked for: an export of it
// holds a block of rows at a time, never the collection. Throws FileError as the
// reading of the collection does.
class CollectionFileSource : public ExportSource {
public:
    explicit CollectionFileSource(std::string path) : path_(std::move(path)) {}
    void forEach(CollectionList list, const Visit& visit) const override;

private:
    std::string path_;
};
