/*
 * Turns edits of record and line lists into compact byte strings and plays them back, possibly
 * against lists that have moved on since. ChangeWriter puts an operation byte and a list byte
 * first, then the contents before and after, so a change can be checked, located and reversed from
 * its own bytes. ChangeReplay reads them through Reader, finds items by content rather than by
 * place alone, and keeps a memory per list of what it removed, skipped or found displaced; later
 * changes in the same replay depend on that memory. InverseChange, OutlineOf and LineEditsOf work
 * on the bytes alone, without any list.
 */
#include "collection_change.h"

#include <algorithm>
#include <array>
#include <optional>

#include "record_kind.h"

namespace {

// The operations are kept as plain bytes because a read byte may match no ChangeOp at all;
// switches over the byte then fall to their default and refuse it.
constexpr std::uint8_t Code(ChangeOp op) { return static_cast<std::uint8_t>(op); }
constexpr std::uint8_t kAppend = Code(ChangeOp::Append);
constexpr std::uint8_t kRemoveLast = Code(ChangeOp::RemoveLast);
constexpr std::uint8_t kSet = Code(ChangeOp::Set);
constexpr std::uint8_t kInsert = Code(ChangeOp::Insert);
constexpr std::uint8_t kRemove = Code(ChangeOp::Remove);
constexpr std::uint8_t kSwap = Code(ChangeOp::Swap);
constexpr std::uint8_t kReorder = Code(ChangeOp::Reorder);
constexpr std::uint8_t kInsertLine = Code(ChangeOp::InsertLine);
constexpr std::uint8_t kRemoveLine = Code(ChangeOp::RemoveLine);
constexpr std::uint8_t kTogether = Code(ChangeOp::Together);
constexpr std::uint8_t kSetSeveral = Code(ChangeOp::SetSeveral);
constexpr std::uint8_t kLoanDates = Code(ChangeOp::LoanDates);

// Relies on the numbering of ChangeOp: whatever lies below InsertLine counts as a record
// operation, and SetSeveral is named apart. A new operation has to be placed with this test in
// mind.
bool IsRecordOp(std::uint8_t op) { return op < kInsertLine || op == kSetSeveral; }

// Tells the two lists of records from the lists of text lines.
bool IsRecordList(CollectionList list) { return list == CollectionList::Filme || list == CollectionList::Spiele; }

// The list byte of a change that spans two lists.
constexpr std::uint8_t kNoList = 0xFF;

// The days of a loan in the order a change writes them.
constexpr std::array<std::optional<LoanDay> Loan::*, 3> kLoanDayFields{&Loan::lentOn, &Loan::dueBy, &Loan::returnedOn};

// Reads what ChangeWriter wrote; every read checks the bytes left, so a damaged
// description ends in a refusal, never in a read past the end.
class Reader {
public:
    // Holds a view, not a copy: the bytes must outlive the reader and whatever text() hands out.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // The byte goes through uint8_t, since a plain char may be signed and 0xFF would otherwise
    // turn into -1.
    std::optional<std::uint8_t> u8() {
        if (bytes_.empty()) return std::nullopt;
        const auto value = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return value;
    }
    // Lowest byte first, as ChangeWriter::u32 writes it, so the loop starts at the last byte. The
    // bytes 02 01 00 00 give 0, 0, 1 and then (1 << 8) | 2 = 258.
    std::optional<std::uint32_t> u32() {
        if (bytes_.size() < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[static_cast<std::size_t>(i)]);
        bytes_.remove_prefix(4);
        return value;
    }
    // The result points into the change's bytes. A length of 0 gives an empty text, not a refusal.
    std::optional<std::string_view> text(std::size_t length) {
        if (bytes_.size() < length) return std::nullopt;
        const std::string_view text = bytes_.substr(0, length);
        bytes_.remove_prefix(length);
        return text;
    }
    // Reads one length byte and that many characters per field, in the order Fields() gives.
    // ChangeWriter::record walks the same order, so changing that order or the number of fields
    // makes bytes written earlier unreadable. After a refusal the reader stands in the middle of a
    // record and is of no further use.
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
    // The days ChangeWriter::loanDays wrote, into loan.
    bool loanDays(Loan& loan) {
        // Bit i stands for field i of kLoanDayFields. A value of 5 (binary 101) means lentOn and
        // returnedOn follow as two numbers, and dueBy is absent.
        const auto present = u8();
        if (!present) return false;
        for (std::size_t i = 0; i < kLoanDayFields.size(); ++i) {
            std::optional<LoanDay>& day = loan.*kLoanDayFields[i];
            // Clears the day first, so that an absent bit leaves no day from before in the loan.
            day.reset();
            if ((*present & (1u << i)) == 0) continue;
            const auto days = u32();
            if (!days) return false;
            // Back through int32_t, so that days before the epoch keep their sign: 0xFFFFFFFF
            // becomes -1, the day before it.
            day = LoanDay(std::chrono::days(static_cast<std::int32_t>(*days)));
        }
        return true;
    }
    // Used in two ways: to refuse bytes left over after a change, and to bound a count before
    // memory is set aside for it.
    std::size_t left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// A record list and a line list seen alike: places counted from 0.
template <typename Record>
class RecordItems {
public:
    explicit RecordItems(RecordList<Record>& list) : list_(list) {}
    const auto& all() const { return list_.all(); }
    void set(std::size_t at, const Record& record) { list_.set(Position(at), record); }
    void insert(std::size_t at, const Record& record) { list_.insert(Position(at), record); }
    void remove(std::size_t at) { list_.remove(Position(at)); }
    // For what a line list has no counterpart to: appending records, reserving room and
    // reordering.
    RecordList<Record>& list() { return list_; }

private:
    // RecordList counts from 1, the rest of the replay from 0: place 0 is position 1.
    static int Position(std::size_t at) { return static_cast<int>(at) + 1; }
    RecordList<Record>& list_;
};

// The lending list carries its loans along: a line comes with an undated loan and goes
// with its own; the days come from a change of their own.
class LineItems {
public:
    // The loans are matched to the lines before any edit, because insert and remove then use one
    // index for both. Lists other than the lending list pass no loan book.
    explicit LineItems(std::vector<std::string>& lines, LoanBook* loans = nullptr) : lines_(lines), loans_(loans) {
        if (loans_) loans_->fitTo(lines_);
    }
    const std::vector<std::string>& all() const { return lines_; }
    // A place equal to the number of lines appends. Lines and loans change in the same call, so
    // that index i keeps meaning the same entry in both.
    void insert(std::size_t at, const std::string& line) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
        if (loans_) loans_->insertLine(at, line);
    }
    // The place must exist: erasing at the end is undefined. Remove() only passes places that
    // Find() returned.
    void remove(std::size_t at) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
        if (loans_) loans_->removeLine(at);
    }

private:
    std::vector<std::string>& lines_;
    LoanBook* loans_;
};

// Where expected stands now: at its former place if it is still there, else at the one
// place that holds it; nothing when no place or several do.
template <typename All, typename Item>
std::optional<std::size_t> Locate(const All& all, std::size_t former, const Item& expected) {
    // With A, B, C, B: B formerly at 1 is found at 1; C formerly at 0 is found at 2; B formerly at
    // 0 gives nothing, since 1 and 3 both hold it and a guess could change the wrong one.
    if (former < all.size() && all[former] == expected) return former;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!(all[i] == expected)) continue;
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

// The place of expected, noting in memory when it is not where it was.
template <typename All, typename Item>
std::optional<std::size_t> Find(const All& all, std::size_t former, const Item& expected, ReplayedList<Item>& memory) {
    const auto at = Locate(all, former, expected);
    // An empty result also differs from former, so an item that is not found clears placesHold
    // too. The flag is not set again by later finds; ApplyReorder depends on it.
    if (at != former) memory.placesHold = false;
    return at;
}

// An item that cannot be located is remembered in notRemoved, so that a later PutBack of it is
// skipped. One that is removed is remembered with the place it really had, which may differ from
// former.
template <typename Items, typename Item>
bool Remove(Items& items, ReplayedList<Item>& memory, std::size_t former, const Item& item) {
    const auto at = Find(items.all(), former, item, memory);
    if (!at) {
        memory.notRemoved.push_back(item);
        return false;
    }
    items.remove(*at);
    memory.removed.emplace_back(item, *at);
    return true;
}

// A removed item comes back where its removal took it from; one whose removal was left
// out stays away, or it would stand there twice.
template <typename Items, typename Item>
bool PutBack(Items& items, ReplayedList<Item>& memory, std::size_t former, const Item& item) {
    // One entry is used up per call: if two equal items were left out, two insertions are skipped
    // and a third goes through.
    if (const auto left = std::find(memory.notRemoved.begin(), memory.notRemoved.end(), item);
        left != memory.notRemoved.end()) {
        memory.notRemoved.erase(left);
        return false;
    }
    std::size_t at = former;
    // Searched from the back, so that of several removals of equal items the latest is taken back
    // first.
    const auto done = std::find_if(memory.removed.rbegin(), memory.removed.rend(),
                                   [&](const auto& removal) { return removal.first == item; });
    if (done != memory.removed.rend()) {
        at = done->second;
        // A reverse iterator's base() lies one element further on, so the next one's base() is the
        // very element that done refers to.
        memory.removed.erase(std::next(done).base());
    }
    // The list may have become shorter: place 7 in a list of 5 items becomes 5, the end. Inserting
    // beyond the end would be undefined.
    at = std::min(at, items.all().size());
    if (at != former) memory.placesHold = false;
    items.insert(at, item);
    return true;
}

// A 1-based position as a place; nothing for 0, which no change writes.
std::optional<std::size_t> Place(std::optional<std::uint32_t> position) {
    // Refusing 0 here also keeps the subtraction below from wrapping around to a huge place.
    if (!position || *position < 1) return std::nullopt;
    return std::size_t{*position} - 1;
}

// Leaves bytes after the records unread; the caller decides whether they are allowed.
template <typename Record>
std::optional<std::vector<Record>> ReadRecords(Reader& in) {
    const auto n = in.u32();
    // Checked before reserve(), so that a damaged count cannot ask for far more memory than the
    // change itself could fill.
    if (!n || *n > in.left()) return std::nullopt;  // every record takes at least one byte per field
    std::vector<Record> records;
    records.reserve(*n);
    for (std::uint32_t i = 0; i < *n; ++i) {
        auto record = in.record<Record>();
        if (!record) return std::nullopt;
        records.push_back(*record);
    }
    return records;
}

// Reads the list that ChangeWriter::setRecords wrote, to the last byte. A position of 0 passes
// here and is refused in ApplyUpdates, where it becomes a place.
template <typename Record>
std::optional<std::vector<RecordUpdate<Record>>> ReadUpdates(Reader& in) {
    const auto n = in.u32();
    if (!n || *n > in.left()) return std::nullopt;
    std::vector<RecordUpdate<Record>> updates;
    updates.reserve(*n);
    for (std::uint32_t i = 0; i < *n; ++i) {
        const auto position = in.u32();
        auto before = in.record<Record>();
        auto after = in.record<Record>();
        if (!position || !before || !after) return std::nullopt;
        updates.push_back({static_cast<int>(*position), std::move(*before), std::move(*after)});
    }
    if (in.left() != 0) return std::nullopt;
    return updates;
}

// Every record is found before any is set, so that the change is done whole or not at all.
template <typename Record>
bool ApplyUpdates(Reader& in, RecordItems<Record> items, ReplayedList<Record>& memory) {
    // The bytes are read completely before any search, so damaged ones touch neither the records
    // nor the memory.
    const auto updates = ReadUpdates<Record>(in);
    if (!updates) return false;
    std::vector<std::size_t> places;
    for (const RecordUpdate<Record>& update : *updates) {
        const auto at = Place(static_cast<std::uint32_t>(update.position));
        const auto found = at ? Find(items.all(), *at, update.before, memory) : std::nullopt;
        // Two updates that lead to the same place refuse the change: the second would overwrite
        // the first, and one record would be lost from sight. This can happen when a record has
        // moved and its equal is found in its stead.
        if (!found || std::find(places.begin(), places.end(), *found) != places.end()) return false;
        places.push_back(*found);
    }
    for (std::size_t i = 0; i < places.size(); ++i) items.set(places[i], (*updates)[i].after);
    return true;
}

// The sizes are compared first, since stepping back further than the list is long would be
// undefined. An empty set of records matches any list.
template <typename Record>
bool EndsWith(const typename RecordList<Record>::Records& all, const std::vector<Record>& records) {
    return records.size() <= all.size() && std::equal(records.begin(), records.end(), all.end() - records.size());
}

// Sorts the list by a stored order of places. Unlike the other record changes it carries no
// contents to search by, so it needs a list of the same length whose places still hold.
template <typename Record>
bool ApplyReorder(Reader& in, RecordList<Record>& list, const ReplayedList<Record>& memory) {
    const auto count = static_cast<std::uint32_t>(list.count());
    const auto inverse = in.u8();
    const auto n = in.u32();
    // The exact length is settled here, which is why the numbers in the loop below are used
    // without a test of their own.
    if (!inverse || !n || *n != count || in.left() != std::size_t{*n} * 4) return false;
    std::vector<std::uint32_t> order(*n);
    std::vector<bool> seen(*n, false);
    for (std::uint32_t i = 0; i < *n; ++i) {
        const auto from = in.u32();
        // With n values below n and none twice, each place occurs exactly once, so no record is
        // dropped or doubled.
        if (*from >= *n || seen[*from]) return false;  // not a permutation
        seen[*from] = true;
        order[i] = *from;
    }
    // After a displaced or missing item the numbers would move other records than they did then,
    // even if the count happens to agree.
    if (!memory.placesHold) return false;
    if (*inverse != 0) {
        std::vector<std::uint32_t> undo(*n);
        // If place i took the record from order[i], the way back takes place order[i] from i. The
        // order 2, 0, 1 turns into 1, 2, 0.
        for (std::uint32_t i = 0; i < *n; ++i) undo[order[i]] = i;
        order.swap(undo);
    }
    list.reorder(order);
    return true;
}

// Returns true when the change was done. False means damaged bytes or a change that no longer
// fits; the records are then untouched, though the memory may have noted why.
template <typename Record>
bool ApplyRecordChange(std::uint8_t op, Reader& in, RecordItems<Record> items, ReplayedList<Record>& memory) {
    switch (op) {
        case kAppend:
        case kRemoveLast: {
            const auto records = ReadRecords<Record>(in);
            if (!records || in.left() != 0) return false;
            if (op == kAppend) {
                items.list().reserve(items.all().size() + records->size());
                for (const Record& record : *records) items.list().add(record);
                return true;
            }
            // Appended records are taken back only from the very end and only when all of them
            // match there in order. If others have been added behind them, the change is left out
            // rather than searched for.
            if (!EndsWith<Record>(items.all(), *records)) {
                memory.placesHold = false;
                return false;
            }
            // Always the last one, as often as records were appended, so no other record changes
            // its place.
            for (std::size_t i = 0; i < records->size(); ++i) items.remove(items.all().size() - 1);
            return true;
        }
        case kSet: {
            const auto at = Place(in.u32());
            const auto before = in.record<Record>();
            const auto after = in.record<Record>();
            if (!at || !before || !after || in.left() != 0) return false;
            // The record is recognised by its old content, so one that was edited since is not
            // overwritten.
            const auto found = Find(items.all(), *at, *before, memory);
            if (!found) return false;
            items.set(*found, *after);
            return true;
        }
        case kInsert:
        case kRemove: {
            const auto at = Place(in.u32());
            const auto record = in.record<Record>();
            if (!at || !record || in.left() != 0) return false;
            return op == kInsert ? PutBack(items, memory, *at, *record) : Remove(items, memory, *at, *record);
        }
        case kSwap: {
            const auto first = Place(in.u32());
            const auto atFirst = in.record<Record>();
            const auto second = Place(in.u32());
            const auto atSecond = in.record<Record>();
            if (!first || !atFirst || !second || !atSecond || in.left() != 0) return false;
            // Both are looked up before either is set: after the first write, a search for the
            // second could hit the record just written.
            const auto foundFirst = Find(items.all(), *first, *atFirst, memory);
            const auto foundSecond = Find(items.all(), *second, *atSecond, memory);
            if (!foundFirst || !foundSecond) return false;
            items.set(*foundFirst, *atSecond);
            items.set(*foundSecond, *atFirst);
            return true;
        }
        case kReorder:
            return ApplyReorder(in, items.list(), memory);
        case kSetSeveral:
            return ApplyUpdates(in, items, memory);
        default:
            return false;
    }
}

// What a line's insertion or removal holds after its list; nothing for damaged bytes.
struct LineChange {
    // Counted from 0, unlike the positions of records, and therefore used without Place().
    std::uint32_t index;
    bool putBack;  // an insertion that takes back a removal
    std::string line;
};

// Only an insertion carries the byte for putBack. For a removal a 0 stands in, so that the same
// test covers both forms.
std::optional<LineChange> ReadLineChange(std::uint8_t op, Reader& in) {
    const auto index = in.u32();
    const auto putBack = op == kInsertLine ? in.u8() : std::optional<std::uint8_t>(0);
    const auto length = in.u32();
    if (!index || !putBack || !length) return std::nullopt;
    const auto text = in.text(*length);
    if (!text || in.left() != 0) return std::nullopt;
    return LineChange{*index, *putBack != 0, std::string(*text)};
}

// A removal and a line put back go through the replay's memory; a new line is inserted without it.
bool ApplyLineChange(std::uint8_t op, Reader& in, LineItems items, ReplayedList<std::string>& memory) {
    const auto change = ReadLineChange(op, in);
    if (!change) return false;
    if (op == kRemoveLine) return Remove(items, memory, change->index, change->line);
    if (op != kInsertLine) return false;
    if (change->putBack) return PutBack(items, memory, change->index, change->line);
    // A new line goes where it went then, or at the end of a list that is shorter now.
    const std::size_t at = std::min<std::size_t>(change->index, items.all().size());
    // For a new line at 9 in a list of 6 lines, at becomes 6, and places in this list no longer
    // count as reliable.
    if (at != change->index) memory.placesHold = false;
    items.insert(at, change->line);
    return true;
}

// Checks all moves before returning any, so that the caller never applies half a list of days.
std::optional<std::vector<LoanMove>> ReadLoanMoves(Reader& in) {
    const auto n = in.u32();
    if (!n || *n > in.left()) return std::nullopt;
    std::vector<LoanMove> moves(*n);
    for (LoanMove& move : moves) {
        const auto index = in.u32();
        const auto length = in.u32();
        if (!index || !length) return std::nullopt;
        const auto line = in.text(*length);
        const auto from = in.u8();
        if (!line || !from || !in.loanDays(move.before)) return std::nullopt;
        const auto to = in.u8();
        if (!to || !in.loanDays(move.after)) return std::nullopt;
        // The numbers are checked before the casts below, so that only 0, 1 and 2 become a Where.
        if (*from > 2 || *to > 2) return std::nullopt;
        move.index = static_cast<int>(*index);
        // The line is stored once per move and belongs to both states of the loan; only the days
        // and the whereabouts differ.
        move.before.line = move.after.line = std::string(*line);
        move.from = static_cast<LoanMove::Where>(*from);
        move.to = static_cast<LoanMove::Where>(*to);
    }
    if (in.left() != 0) return std::nullopt;
    return moves;
}

// A loan whose line is not found (the file changed since) keeps no days: they are
// left out, never the change they ride along with.
void ApplyLoanMoves(const std::vector<LoanMove>& moves, CollectionLines& lines) {
    // The loans must run alongside the lines, since the place found for a line is used below as
    // the index of its loan.
    lines.loans.fitTo(lines.verleih);
    for (const LoanMove& move : moves) {
        // The old entry is taken from the returned loans before the new one is added, so a move
        // that only changes the days of a returned loan replaces it.
        if (move.from == LoanMove::Where::Returned) lines.loans.takeReturned(move.before);
        if (move.to == LoanMove::Where::Returned) lines.loans.addReturned(move.after);
        if (move.to != LoanMove::Where::Current) continue;
        // Uses Locate() rather than Find(): days that find no line do not make the places of the
        // list unreliable.
        if (const auto at = Locate(lines.verleih, static_cast<std::size_t>(move.index), move.after.line))
            lines.loans.at(*at) = move.after;
    }
}

bool IsLoanDates(std::string_view change) {
    return !change.empty() && static_cast<std::uint8_t>(change[0]) == kLoanDates;
}

}  // namespace

// Starts afresh, so one writer can be used for several changes in turn, but bytes() must be
// fetched before the next begins. The operation stands at byte 0 and the list at byte 1 for
// InverseChange and TouchesRecords, which look there directly.
void ChangeWriter::start(std::uint8_t op, CollectionList list) {
    bytes_.clear();
    bytes_.push_back(static_cast<char>(op));
    bytes_.push_back(static_cast<char>(list));
}

// Lowest byte first whatever the machine's own order: 258 is written as 02 01 00 00.
void ChangeWriter::u32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A single length byte per field holds up to 255, which is enough only for short strings; lines of
// text go through text() instead.
template <typename Record>
void ChangeWriter::record(const Record& record) {
    for (const ShortStr* field : Fields(record)) {
        bytes_.push_back(static_cast<char>(field->size()));
        bytes_.append(field->view());
    }
}

// Four bytes for the length, as a line may be longer than the 255 that one byte can tell.
void ChangeWriter::text(const std::string& line) {
    u32(static_cast<std::uint32_t>(line.size()));
    bytes_.append(line);
}

// The records are written in full although appending needs no search: taking them back compares
// them with the end of the list.
template <typename Record>
void ChangeWriter::appendRecords(const std::vector<Record>& records) {
    start(kAppend, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(records.size()));
    for (const Record& r : records) record(r);
}

// Both contents are kept: before finds the record in a replay, and after is what the inverse looks
// for.
template <typename Record>
void ChangeWriter::setRecord(int position, const Record& before, const Record& after) {
    start(kSet, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(position));
    record(before);
    record(after);
}

// The same three parts per record as setRecord, under one count, so that a replay sets all of them
// or none.
template <typename Record>
void ChangeWriter::setRecords(const std::vector<RecordUpdate<Record>>& updates) {
    start(kSetSeveral, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(updates.size()));
    for (const RecordUpdate<Record>& update : updates) {
        u32(static_cast<std::uint32_t>(update.position));
        record(update.before);
        record(update.after);
    }
}

template <typename Record>
void ChangeWriter::insertRecord(int position, const Record& r) {
    start(kInsert, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(position));
    record(r);
}

// The whole record is written, not just its position, because the inverse has to bring it back
// from these bytes.
template <typename Record>
void ChangeWriter::removeRecord(int position, const Record& r) {
    start(kRemove, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(position));
    record(r);
}

// Each position is followed by the record that stood there before the swap.
template <typename Record>
void ChangeWriter::swapRecords(int first, const Record& atFirst, int second, const Record& atSecond) {
    start(kSwap, RecordKind<Record>::list);
    u32(static_cast<std::uint32_t>(first));
    record(atFirst);
    u32(static_cast<std::uint32_t>(second));
    record(atSecond);
}

void ChangeWriter::reorder(CollectionList list, const std::vector<std::uint32_t>& order) {
    start(kReorder, list);
    // Stands at byte 2, where InverseChange flips it instead of computing a new order.
    bytes_.push_back(0);  // 1: the order that takes this one back
    u32(static_cast<std::uint32_t>(order.size()));
    const std::size_t at = bytes_.size();
    // Room for all numbers is made at once and filled through a pointer, which spares a long sort
    // one push_back per byte. The pointer is taken after the resize, as resizing may move the
    // bytes.
    bytes_.resize(at + order.size() * 4);
    char* out = bytes_.data() + at;
    for (const std::uint32_t value : order) {
        for (int i = 0; i < 4; ++i) *out++ = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// putBack tells a replay that this line returns from a removal: it then goes where that removal
// found it, or stays away if the removal was left out.
void ChangeWriter::insertLine(CollectionList list, int index, const std::string& line, bool putBack) {
    start(kInsertLine, list);
    u32(static_cast<std::uint32_t>(index));
    bytes_.push_back(putBack ? 1 : 0);
    text(line);
}

void ChangeWriter::removeLine(CollectionList list, int index, const std::string& line) {
    start(kRemoveLine, list);
    u32(static_cast<std::uint32_t>(index));
    text(line);
}

// One byte tells which days exist, and only those follow. A loan without days takes a single 0
// byte.
void ChangeWriter::loanDays(const Loan& loan) {
    std::uint8_t present = 0;
    for (std::size_t i = 0; i < kLoanDayFields.size(); ++i) {
        if (loan.*kLoanDayFields[i]) present |= static_cast<std::uint8_t>(1u << i);
    }
    bytes_.push_back(static_cast<char>(present));
    for (const auto field : kLoanDayFields) {
        if (const auto& day = loan.*field)
            u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(day->time_since_epoch().count())));
    }
}

// Line, whereabouts and days of both states are written, so the inverse only has to exchange the
// two sides.
void ChangeWriter::loanDates(const std::vector<LoanMove>& moves) {
    start(kLoanDates, CollectionList::Verleih);
    u32(static_cast<std::uint32_t>(moves.size()));
    for (const LoanMove& move : moves) {
        u32(static_cast<std::uint32_t>(move.index));
        text(move.before.line);
        bytes_.push_back(static_cast<char>(move.from));
        loanDays(move.before);
        bytes_.push_back(static_cast<char>(move.to));
        loanDays(move.after);
    }
}

// Only the first part needs a length; the second runs to the end of the bytes. The order counts: a
// part with loan dates is recognised as such only in second place.
void ChangeWriter::together(const std::string& first, const std::string& second) {
    bytes_.clear();
    bytes_.push_back(static_cast<char>(kTogether));
    bytes_.push_back(static_cast<char>(kNoList));
    u32(static_cast<std::uint32_t>(first.size()));
    bytes_.append(first);
    bytes_.append(second);
}

// The member templates are defined in this source file, so other translation units can link only
// the instantiations made here. A further kind of record needs its own line below.
#define TESSARIN_RECORD_CHANGES(Record)                                                       \
    template void ChangeWriter::appendRecords<Record>(const std::vector<Record>&);            \
    template void ChangeWriter::setRecord<Record>(int, const Record&, const Record&);         \
    template void ChangeWriter::setRecords<Record>(const std::vector<RecordUpdate<Record>>&); \
    template void ChangeWriter::insertRecord<Record>(int, const Record&);                     \
    template void ChangeWriter::removeRecord<Record>(int, const Record&);                     \
    template void ChangeWriter::swapRecords<Record>(int, const Record&, int, const Record&);
TESSARIN_RECORD_CHANGES(TFilm)
TESSARIN_RECORD_CHANGES(TSpiel)
#undef TESSARIN_RECORD_CHANGES

namespace {

// Looks only at the list byte. A pair of changes has kNoList there and so does not count as
// touching records.
bool TouchesRecords(std::string_view change) {
    if (change.size() < 2) return false;
    return IsRecordList(static_cast<CollectionList>(static_cast<std::uint8_t>(change[1])));
}

}  // namespace

// Places hold at first only if the lists are the same as when the changes were written. With
// sameBase false a reorder is refused from the start, while the other changes still search by
// content.
ChangeReplay::ChangeReplay(TDatBas& store, CollectionLines& lines, bool sameBase) : store_(store), lines_(lines) {
    for (bool* holds : {&memory_.films.placesHold, &memory_.spiele.placesHold, &memory_.verleih.placesHold,
                        &memory_.filmWuensche.placesHold, &memory_.spielWuensche.placesHold}) {
        *holds = sameBase;
    }
}

bool ChangeReplay::apply(std::string_view bytes) {
    Reader in(bytes);
    const auto op = in.u8();
    const auto list = in.u8();
    if (!op || !list) return false;
    if (*op != kTogether) return applySingle(bytes);
    const auto length = in.u32();
    if (*list != kNoList || !length) return false;
    const auto first = in.text(*length);
    if (!first) return false;
    // Asking for exactly the bytes left cannot fail, so the result is used without a test; it may
    // be empty.
    const auto second = *in.text(in.left());
    if (IsLoanDates(second)) return applyDated(*first, second);
    return applyTogether(*first, second);
}

// The change decides; its loans' days follow where their lines are found.
bool ChangeReplay::applyDated(std::string_view change, std::string_view loanDates) {
    Reader in(loanDates.substr(2));
    const auto moves = ReadLoanMoves(in);
    // The days are read before the change is applied, so damaged days refuse the whole pair while
    // nothing has been touched. The change may itself be a pair, since it goes through apply()
    // again.
    if (!moves || !apply(change)) return false;
    ApplyLoanMoves(*moves, lines_);
    return true;
}

// The record parts go last: only they can still be left out once the line part is
// done, and then the lines and what the replay knows go back as they were. A record
// part done before another is left out is taken back by its inverse, which cannot fail
// right after it was done.
bool ChangeReplay::applyTogether(std::string_view first, std::string_view second) {
    // Two parts on different record lists are refused; a pair may hold record parts of one list
    // only.
    if (TouchesRecords(first) && TouchesRecords(second) && first[1] != second[1]) return false;
    const CollectionLines linesBefore = lines_;
    const Memory memoryBefore = memory_;
    // Different lists do not depend on each other's order; two changes of one list keep theirs.
    bool done = true;
    // Line parts first, in their written order; the second is skipped once the first has failed.
    // They are undone by the copy above, while records, which may be many, are not copied.
    for (const std::string_view part : {first, second}) {
        if (done && !TouchesRecords(part)) done = applySingle(part);
    }
    std::optional<std::pair<std::string_view, Memory>> recordsDone;  // and what the replay knew then
    for (const std::string_view part : {first, second}) {
        if (!done || !TouchesRecords(part)) continue;
        done = applySingle(part);
        // The memory is kept as it stood after this part, because it holds where a removal took
        // its record from. With an earlier memory the inverse would put it at the place written in
        // the change.
        if (done) recordsDone.emplace(part, memory_);
    }
    // At most one record part can be done at this point: had both succeeded, done would be true.
    if (!done) {
        if (recordsDone) {
            memory_ = recordsDone->second;  // a removal taken back goes where it was done
            applySingle(InverseChange(recordsDone->first));
        }
        lines_ = linesBefore;
        memory_ = memoryBefore;
    }
    return done;
}

// Takes one change that is not a pair. A list byte that names no list, such as kNoList, matches no
// case and ends in false, so a pair inside a pair is accepted only beside loan dates.
bool ChangeReplay::applySingle(std::string_view bytes) {
    Reader in(bytes);
    const auto op = in.u8();
    const auto list = in.u8();
    if (!op || !list) return false;
    // Operation and list must fit together: a record operation on a line list, or the reverse, is
    // refused before anything is read or changed.
    const bool recordOp = IsRecordOp(*op);
    switch (static_cast<CollectionList>(*list)) {
        case CollectionList::Filme:
            return recordOp &&
                   ApplyRecordChange(*op, in, RecordItems(StoreAccess::records<TFilm>(store_)), memory_.films);
        case CollectionList::Spiele:
            return recordOp &&
                   ApplyRecordChange(*op, in, RecordItems(StoreAccess::records<TSpiel>(store_)), memory_.spiele);
        case CollectionList::Verleih:
            if (*op == kLoanDates) {
                const auto moves = ReadLoanMoves(in);
                // Counts as done whenever the bytes can be read, even if none of the loans finds
                // its line.
                if (moves) ApplyLoanMoves(*moves, lines_);
                return moves.has_value();
            }
            return !recordOp && ApplyLineChange(*op, in, LineItems(lines_.verleih, &lines_.loans), memory_.verleih);
        case CollectionList::FilmWuensche:
            return !recordOp && ApplyLineChange(*op, in, LineItems(lines_.filmWunsch), memory_.filmWuensche);
        case CollectionList::SpielWuensche:
            return !recordOp && ApplyLineChange(*op, in, LineItems(lines_.spielWunsch), memory_.spielWuensche);
    }
    return false;
}

namespace {

// Writes the change that takes back a change on records; false for damaged bytes.
template <typename Record>
bool WriteInverseRecordChange(std::uint8_t op, Reader& in, ChangeWriter& out) {
    switch (op) {
        case kSet: {
            const auto position = in.u32();
            const auto before = in.record<Record>();
            const auto after = in.record<Record>();
            if (!position || !before || !after || in.left() != 0) return false;
            // The contents change sides: the inverse searches for what the change wrote and sets
            // what was there before.
            out.setRecord(static_cast<int>(*position), *after, *before);
            return true;
        }
        case kInsert:
        case kRemove: {
            const auto position = in.u32();
            const auto record = in.record<Record>();
            if (!position || !record || in.left() != 0) return false;
            if (op == kRemove) {
                out.insertRecord(static_cast<int>(*position), *record);
            } else {
                out.removeRecord(static_cast<int>(*position), *record);
            }
            return true;
        }
        // If A stood at 2 and B at 5, they stand the other way round after the change. The inverse
        // therefore says B at 2 and A at 5, which is what a replay will find.
        case kSwap: {
            const auto first = in.u32();
            const auto atFirst = in.record<Record>();
            const auto second = in.u32();
            const auto atSecond = in.record<Record>();
            if (!first || !atFirst || !second || !atSecond || in.left() != 0) return false;
            // Taken back, each record stands where the other stood before.
            out.swapRecords(static_cast<int>(*first), *atSecond, static_cast<int>(*second), *atFirst);
            return true;
        }
        case kSetSeveral: {
            auto updates = ReadUpdates<Record>(in);
            if (!updates) return false;
            // The updates keep their order, which has no effect on the outcome as they concern
            // different places.
            for (RecordUpdate<Record>& update : *updates) std::swap(update.before, update.after);
            out.setRecords(*updates);
            return true;
        }
        // Appending, removing the last and reordering do not come this far: InverseChange answers
        // them from the bytes.
        default:
            return false;
    }
}

bool WriteInverseLineChange(std::uint8_t op, CollectionList list, Reader& in, ChangeWriter& out) {
    if (op == kLoanDates) {
        auto moves = ReadLoanMoves(in);
        if (!moves) return false;
        // With both sides exchanged, a loan that went from current to returned goes from returned
        // to current.
        for (LoanMove& move : *moves) {
            std::swap(move.before, move.after);
            std::swap(move.from, move.to);
        }
        out.loanDates(*moves);
        return true;
    }
    const auto change = ReadLineChange(op, in);
    if (!change) return false;
    // The putBack mark of an insertion is dropped here, as a removal has none. Inverting twice
    // therefore yields an insertion marked putBack, even if the first was a new line.
    if (op == kInsertLine) {
        out.removeLine(list, static_cast<int>(change->index), change->line);
    } else if (op == kRemoveLine) {
        out.insertLine(list, static_cast<int>(change->index), change->line, true);
    } else {
        return false;
    }
    return true;
}

// The two parts of two changes written as one; nothing for damaged bytes.
std::optional<std::pair<std::string_view, std::string_view>> TogetherParts(Reader& in) {
    const auto length = in.u32();
    if (!length) return std::nullopt;
    const auto first = in.text(*length);
    if (!first) return std::nullopt;
    return std::pair{*first, *in.text(in.left())};
}

}  // namespace

// Gives the change that undoes this one, or an empty string if it cannot be read. Nothing is
// compared with the lists; whether the inverse still fits shows when it is applied.
std::string InverseChange(std::string_view change) {
    Reader in(change);
    const auto op = in.u8();
    const auto list = in.u8();
    if (!op || !list) return {};
    // Appended records and a sort, which may be large, are taken back by the same bytes
    // with the opposite operation or direction.
    const auto withByte = [&](std::size_t at, std::uint8_t value) {
        std::string inverse(change);
        inverse[at] = static_cast<char>(value);
        return inverse;
    };
    // The contents are not read on this path, so damage in them shows only when the inverse is
    // applied.
    if (*op == kAppend || *op == kRemoveLast) return withByte(0, *op == kAppend ? kRemoveLast : kAppend);
    // Byte 2 is the direction written by ChangeWriter::reorder. Inverting twice switches it back
    // and restores the same order.
    if (*op == kReorder && change.size() > 2) return withByte(2, change[2] == 0 ? 1 : 0);
    ChangeWriter out;
    bool written = false;
    if (*op == kTogether) {
        const auto parts = TogetherParts(in);
        if (!parts) return {};
        // Taken back in the opposite order; days stay behind the change they ride along with.
        const std::string second = InverseChange(parts->second);
        const std::string first = InverseChange(parts->first);
        if (first.empty() || second.empty()) return {};
        // The days must stay second: a line that is put back comes with an undated loan, and the
        // days can find it only once it is there.
        if (IsLoanDates(second)) {
            out.together(first, second);
        } else {
            out.together(second, first);
        }
        written = true;
    } else {
        switch (static_cast<CollectionList>(*list)) {
            case CollectionList::Filme:
                written = WriteInverseRecordChange<TFilm>(*op, in, out);
                break;
            case CollectionList::Spiele:
                written = WriteInverseRecordChange<TSpiel>(*op, in, out);
                break;
            case CollectionList::Verleih:
            case CollectionList::FilmWuensche:
            case CollectionList::SpielWuensche:
                written = WriteInverseLineChange(*op, static_cast<CollectionList>(*list), in, out);
                break;
        }
    }
    return written ? out.bytes() : std::string();
}

// Applies one change to lists in the state it was written for. The replay starts with an empty
// memory, so a removed item goes back to the place named in the change.
bool ApplyChange(TDatBas& store, CollectionLines& lines, std::string_view change) {
    return ChangeReplay(store, lines, true).apply(change);
}

namespace {

// Reads only as far as the outline needs and does not check the rest of the bytes. The record type
// matters for a swap alone, where the first record has to be read to reach the second position.
template <typename Record>
std::optional<ChangeOutline> OutlineRecordChange(ChangeOutline outline, Reader& in) {
    if (outline.op == ChangeOp::Append || outline.op == ChangeOp::RemoveLast || outline.op == ChangeOp::SetSeveral) {
        const auto count = in.u32();
        if (!count) return std::nullopt;
        outline.count = *count;
        return outline;
    }
    if (outline.op == ChangeOp::Reorder) return outline;
    // Positions from 1 become places from 0, so that records and lines are outlined with the same
    // counting.
    const auto position = Place(in.u32());
    if (!position) return std::nullopt;
    outline.place = static_cast<int>(*position);
    if (outline.op != ChangeOp::Swap) return outline;
    const auto atFirst = in.record<Record>();
    const auto second = Place(in.u32());
    if (!atFirst || !second) return std::nullopt;
    outline.otherPlace = static_cast<int>(*second);
    return outline;
}

}  // namespace

std::optional<ChangeOutline> OutlineOf(std::string_view change) {
    Reader in(change);
    const auto op = in.u8();
    const auto list = in.u8();
    // Checked before the cast to ChangeOp; relies on Append being the lowest operation and
    // LoanDates the highest.
    if (!op || !list || *op < kAppend || *op > kLoanDates) return std::nullopt;
    ChangeOutline outline;
    outline.op = static_cast<ChangeOp>(*op);
    if (outline.op == ChangeOp::Together) {
        const auto parts = TogetherParts(in);
        if (!parts) return std::nullopt;
        // Days that ride along are not mentioned: the pair is outlined as the change they belong
        // to.
        if (IsLoanDates(parts->second)) return OutlineOf(parts->first);
        const auto first = OutlineOf(parts->first);
        const auto second = OutlineOf(parts->second);
        if (!first || !second) return std::nullopt;
        // The record list is named first, whichever part it came from: a film change with a wish
        // line removed gives the films as list and the wishes as alsoChanged. With two line lists
        // the second part's list comes first.
        const bool recordsFirst = IsRecordList(first->list);
        outline.list = recordsFirst ? first->list : second->list;
        // Both parts on the same records (an import that filled entries in) change one list.
        if (first->list != second->list) outline.alsoChanged = recordsFirst ? second->list : first->list;
        return outline;
    }
    outline.list = static_cast<CollectionList>(*list);
    switch (outline.list) {
        case CollectionList::Filme:
            return OutlineRecordChange<TFilm>(outline, in);
        case CollectionList::Spiele:
            return OutlineRecordChange<TSpiel>(outline, in);
        case CollectionList::Verleih:
        case CollectionList::FilmWuensche:
        case CollectionList::SpielWuensche: {
            // ChangeWriter::loanDates writes the number of moves before the first index, so that
            // number is read past. A change without moves has no first index and gives no outline.
            if (outline.op == ChangeOp::LoanDates && !in.u32()) return std::nullopt;  // the first loan's place
            const auto index = in.u32();
            if (!index) return std::nullopt;
            outline.place = static_cast<int>(*index);
            return outline;
        }
    }
    return std::nullopt;
}

// Collects the new and removed lines of one list, going into both parts of a pair. Changes of
// other lists, records and loan dates add nothing, and damaged bytes give an empty result.
std::vector<LineEdit> LineEditsOf(std::string_view change, CollectionList list) {
    Reader in(change);
    const auto op = in.u8();
    const auto changed = in.u8();
    if (!op || !changed) return {};
    if (*op == kTogether) {
        const auto parts = TogetherParts(in);
        if (!parts) return {};
        std::vector<LineEdit> edits = LineEditsOf(parts->first, list);
        // The second part's edits follow the first's, the order in which a replay applies two
        // changes of one list.
        for (LineEdit& edit : LineEditsOf(parts->second, list)) edits.push_back(std::move(edit));
        return edits;
    }
    if ((*op != kInsertLine && *op != kRemoveLine) || static_cast<CollectionList>(*changed) != list) return {};
    const auto edit = ReadLineChange(*op, in);
    // A line put back is not reported, since it only takes back a removal and is no new entry.
    if (!edit || edit->putBack) return {};
    return {LineEdit{*op == kInsertLine, static_cast<int>(edit->index), edit->line}};
}
