#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collection_lines.h"
#include "datbas.h"

// One change of a collection written down as bytes, so that it can be done again in
// another run: what a step's redo or undo does, in the terms of the store and the
// line lists. The recovery journal keeps a sequence of these on top of a file.
// Numbers are little-endian; a record is its fields, each one length byte and text.
class ChangeWriter {
public:
    template <typename Record>
    void appendRecords(const std::vector<Record>& records);
    // The last count records of the list go.
    void removeLastRecords(CollectionList list, std::size_t count);
    template <typename Record>
    void setRecord(int position, const Record& record);
    template <typename Record>
    void insertRecord(int position, const Record& record);
    void removeRecord(CollectionList list, int position);
    void swapRecords(CollectionList list, int first, int second);
    // Record i becomes the one at order[i]; inverse: the order that undoes that.
    void reorder(CollectionList list, const std::vector<std::uint32_t>& order, bool inverse);
    void insertLine(CollectionList list, int index, const std::string& line);
    void removeLine(CollectionList list, int index);
    // Two changes done as one, in this order; at most one of them may touch the films
    // or the games, so that the pair can be refused as a whole.
    void together(const std::string& first, const std::string& second);

    const std::string& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    void start(std::uint8_t op, CollectionList list);
    void u32(std::uint32_t value);
    template <typename Record>
    void record(const Record& record);

    std::string bytes_;
};

// Does the change described by bytes. A change that does not fit the collection (a
// position past the end, a damaged description) is refused as a whole: false, and
// nothing is changed.
bool ApplyChange(std::string_view bytes, TDatBas& store, CollectionLines& lines);
