#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/collection_lines.h"
#include "data/datbas.h"

// Where an export takes the collection's entries from, one list at a time, so that the
// export can write each entry as it comes instead of holding the list a second time.
class ExportSource {
public:
    // The texts of one entry in Windows-1252: a film's or a game's fields in their
    // stored order, or a line of the lending or a wish list alone. Valid during the call.
    using Visit = std::function<void(std::span<const std::string_view> texts)>;

    virtual ~ExportSource() = default;
    // Calls visit with each entry of list, in order.
    virtual void forEach(CollectionList list, const Visit& visit) const = 0;
    std::size_t count(CollectionList list) const;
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
