#include "collection_change.h"

#include <algorithm>
#include <optional>

#include "record_kind.h"

namespace {

enum Op : std::uint8_t {
    kAppend = 1,
    kRemoveLast,
    kSet,
    kInsert,
    kRemove,
    kSwap,
    kReorder,
    kInsertLine,
    kRemoveLine,
    kTogether,
};

// The list byte of a change that spans two lists.
constexpr std::uint8_t kNoList = 0xFF;

bool IsLineList(CollectionList list) {
    return list == CollectionList::Verleih || list == CollectionList::FilmWuensche ||
           list == CollectionList::SpielWuensche;
}

// Reads what ChangeWriter wrote; every read checks the bytes left, so a damaged
// description ends in a refusal, never in a read past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::uint8_t> u8() {
        if (bytes_.empty()) return std::nullopt;
        const auto value = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return value;
    }
    std::optional<std::uint32_t> u32() {
        if (bytes_.size() < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[static_cast<std::size_t>(i)]);
        bytes_.remove_prefix(4);
        return value;
    }
    std::optional<std::string_view> text(std::size_t length) {
        if (bytes_.size() < length) return std::nullopt;
        const std::string_view text = bytes_.substr(0, length);
        bytes_.remove_prefix(length);
        return text;
    }
    template <typename Record>
    std::optional<Record> record() {
        Record record;
        for (ShortStr* field : Fields(record)) {
            const auto length = u8();
            if (!length) return std::nullopt;
            const auto chars = text(*length);
            if (!chars) return std::nullopt;
            *field = ShortStr(*chars);
        }
        return record;
    }
    std::size_t left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

template <typename Record>
bool ApplyRecordChange(std::uint8_t op, Reader& in, RecordList<Record>& list) {
    const auto count = static_cast<std::uint32_t>(list.count());
    switch (op) {
        case kAppend: {
            const auto n = in.u32();
            if (!n || *n > in.left()) return false;  // every record takes at least one byte per field
            std::vector<Record> records;
            records.reserve(*n);
            for (std::uint32_t i = 0; i < *n; ++i) {
                auto record = in.record<Record>();
                if (!record) return false;
                records.push_back(*record);
            }
            if (in.left() != 0) return false;
            list.reserve(list.all().size() + records.size());
            for (const Record& record : records) list.add(record);
            return true;
        }
        case kRemoveLast: {
            const auto n = in.u32();
            if (!n || *n > count || in.left() != 0) return false;
            for (std::uint32_t i = 0; i < *n; ++i) list.remove(list.count());
            return true;
        }
        case kSet:
        case kInsert: {
            const auto position = in.u32();
            auto record = in.record<Record>();
            if (!position || !record || in.left() != 0 || *position < 1) return false;
            if (op == kSet) {
                if (*position > count) return false;
                list.set(static_cast<int>(*position), *record);
            } else {
                if (*position > count + 1) return false;
                list.insert(static_cast<int>(*position), *record);
            }
            return true;
        }
        case kRemove: {
            const auto position = in.u32();
            if (!position || in.left() != 0 || *position < 1 || *position > count) return false;
            list.remove(static_cast<int>(*position));
            return true;
        }
        case kSwap: {
            const auto first = in.u32();
            const auto second = in.u32();
            if (!first || !second || in.left() != 0) return false;
            if (*first < 1 || *first > count || *second < 1 || *second > count) return false;
            Record a;
            Record b;
            list.get(static_cast<int>(*first), a);
            list.get(static_cast<int>(*second), b);
            list.set(static_cast<int>(*first), b);
            list.set(static_cast<int>(*second), a);
            return true;
        }
        case kReorder: {
            const auto inverse = in.u8();
            const auto n = in.u32();
            if (!inverse || !n || *n != count || in.left() != std::size_t{*n} * 4) return false;
            std::vector<std::uint32_t> order(*n);
            std::vector<bool> seen(*n, false);
            for (std::uint32_t i = 0; i < *n; ++i) {
                const auto from = in.u32();
                if (*from >= *n || seen[*from]) return false;  // not a permutation
                seen[*from] = true;
                order[i] = *from;
            }
            if (*inverse != 0) {
                std::vector<std::uint32_t> undo(*n);
                for (std::uint32_t i = 0; i < *n; ++i) undo[order[i]] = i;
                order.swap(undo);
            }
            list.reorder(order);
            return true;
        }
        default:
            return false;
    }
}

bool ApplyLineChange(std::uint8_t op, Reader& in, std::vector<std::string>& lines) {
    const auto index = in.u32();
    if (!index) return false;
    if (op == kInsertLine) {
        const auto length = in.u32();
        if (!length) return false;
        const auto text = in.text(*length);
        if (!text || in.left() != 0 || *index > lines.size()) return false;
        lines.insert(lines.begin() + *index, std::string(*text));
        return true;
    }
    if (op != kRemoveLine || in.left() != 0 || *index >= lines.size()) return false;
    lines.erase(lines.begin() + *index);
    return true;
}

}  // namespace

void ChangeWriter::start(std::uint8_t op, CollectionList list) {
    bytes_.clear();
    bytes_.push_back(static_cast<char>(op));
    bytes_.push_back(static_cast<char>(list));
}

void ChangeWriter::u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <typename Record>
void ChangeWriter::record(const Record& record) {
    for (const ShortStr* field : Fields(record)) {
        bytes_.push_back(static_cast<char>(field->length));
        bytes_.append(field->view());
    }
}

template <typename Record>
void ChangeWriter::appendRecords(const std::vector<Record>& records) {
    start(kAppend, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(records.size()));
    for (const Record& r : records) record(r);
}

void ChangeWriter::removeLastRecords(CollectionList list, std::size_t count) {
    start(kRemoveLast, list);
    u32(static_cast<std::uint32_t>(count));
}

template <typename Record>
void ChangeWriter::setRecord(int position, const Record& r) {
    start(kSet, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(position));
    record(r);
}

template <typename Record>
void ChangeWriter::insertRecord(int position, const Record& r) {
    start(kInsert, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(position));
    record(r);
}

void ChangeWriter::removeRecord(CollectionList list, int position) {
    start(kRemove, list);
    u32(static_cast<std::uint32_t>(position));
}

void ChangeWriter::swapRecords(CollectionList list, int first, int second) {
    start(kSwap, list);
    u32(static_cast<std::uint32_t>(first));
    u32(static_cast<std::uint32_t>(second));
}

void ChangeWriter::reorder(CollectionList list, const std::vector<std::uint32_t>& order, bool inverse) {
    start(kReorder, list);
    bytes_.push_back(inverse ? 1 : 0);
    u32(static_cast<std::uint32_t>(order.size()));
    const std::size_t at = bytes_.size();
    bytes_.resize(at + order.size() * 4);
    char* out = bytes_.data() + at;
    for (const std::uint32_t value : order) {
        for (int i = 0; i < 4; ++i) *out++ = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void ChangeWriter::insertLine(CollectionList list, int index, const std::string& line) {
    start(kInsertLine, list);
    u32(static_cast<std::uint32_t>(index));
    u32(static_cast<std::uint32_t>(line.size()));
    bytes_.append(line);
}

void ChangeWriter::removeLine(CollectionList list, int index) {
    start(kRemoveLine, list);
    u32(static_cast<std::uint32_t>(index));
}

void ChangeWriter::together(const std::string& first, const std::string& second) {
    bytes_.clear();
    bytes_.push_back(static_cast<char>(kTogether));
    bytes_.push_back(static_cast<char>(kNoList));
    u32(static_cast<std::uint32_t>(first.size()));
    bytes_.append(first);
    bytes_.append(second);
}

#define TESSARIN_RECORD_CHANGES(Record)                                            \
    template void ChangeWriter::appendRecords<Record>(const std::vector<Record>&); \
    template void ChangeWriter::setRecord<Record>(int, const Record&);             \
    template void ChangeWriter::insertRecord<Record>(int, const Record&);
TESSARIN_RECORD_CHANGES(TFilm)
TESSARIN_RECORD_CHANGES(TSpiel)
#undef TESSARIN_RECORD_CHANGES

namespace {

bool ApplySingleChange(std::string_view bytes, TDatBas& store, CollectionLines& lines);

bool TouchesRecords(std::string_view change) {
    if (change.size() < 2) return false;
    const auto list = static_cast<CollectionList>(static_cast<std::uint8_t>(change[1]));
    return list == CollectionList::Filme || list == CollectionList::Spiele;
}

// The line lists are small, so they are changed on a copy; the one record change comes
// last and is the only thing that can still be refused once the copy is changed.
bool ApplyTogether(Reader& in, TDatBas& store, CollectionLines& lines) {
    const auto length = in.u32();
    if (!length) return false;
    const auto first = in.text(*length);
    if (!first) return false;
    const std::string_view second = *in.text(in.left());
    const bool firstRecords = TouchesRecords(*first);
    const bool secondRecords = TouchesRecords(second);
    if (firstRecords && secondRecords) return false;
    CollectionLines changed = lines;
    // Different lists do not depend on each other's order; two line changes keep theirs.
    for (const std::string_view part : {*first, second}) {
        if (!TouchesRecords(part) && !ApplySingleChange(part, store, changed)) return false;
    }
    for (const std::string_view part : {*first, second}) {
        if (TouchesRecords(part) && !ApplySingleChange(part, store, changed)) return false;
    }
    lines = std::move(changed);
    return true;
}

}  // namespace

bool ApplyChange(std::string_view bytes, TDatBas& store, CollectionLines& lines) {
    Reader in(bytes);
    const auto op = in.u8();
    const auto list = in.u8();
    if (!op || !list) return false;
    if (*op == kTogether) return *list == kNoList && ApplyTogether(in, store, lines);
    return ApplySingleChange(bytes, store, lines);
}

namespace {

bool ApplySingleChange(std::string_view bytes, TDatBas& store, CollectionLines& lines) {
    Reader in(bytes);
    const auto op = in.u8();
    const auto list = in.u8();
    if (!op || !list) return false;
    switch (static_cast<CollectionList>(*list)) {
        case CollectionList::Filme:
            return *op < kInsertLine && ApplyRecordChange(*op, in, store.films());
        case CollectionList::Spiele:
            return *op < kInsertLine && ApplyRecordChange(*op, in, store.spiele());
        default:
            if (!IsLineList(static_cast<CollectionList>(*list))) return false;
            return ApplyLineChange(*op, in, lines.of(static_cast<CollectionList>(*list)));
    }
}

}  // namespace
