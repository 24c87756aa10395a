#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collection_lines.h"
#include "datbas.h"

// What a change does; the first byte of its bytes.
enum class ChangeOp : std::uint8_t {
    Append = 1,
    RemoveLast,
    Set,
    Insert,
    Remove,
    Swap,
    Reorder,
    InsertLine,
    RemoveLine,
    Together,
    SetSeveral,
    LoanDates,
};

// The days of one loan before and after a change of them: the loan of the lending line
// at index (Current), one in the history (Returned), or none. before and after both
// hold the line.
struct LoanMove {
    enum class Where : std::uint8_t { None, Current, Returned };
    int index = 0;
    Loan before;
    Where from = Where::None;
    Loan after;
    Where to = Where::None;
};

// A line that a change adds to a line list (not one put back) or removes from it.
struct LineEdit {
    bool added = false;
    int index = 0;
    std::string line;
};

// A record of a list, at its 1-based position, that holds before and becomes after.
template <typename Record>
struct RecordUpdate {
    int position = 0;
    Record before;
    Record after;
};

// One change of a collection written down as bytes: what an undo step does, in the
// terms of the store and the line lists; the step keeps it, and the recovery journal
// keeps a sequence of these on top of a file, so that another run can do them again. A
// change that acts on records or lines already there carries them as they were, so
// that it can find them again where the file has changed since.
// Numbers are little-endian; a record is its fields, each one length byte and text.
class ChangeWriter {
public:
    template <typename Record>
    void appendRecords(const std::vector<Record>& records);
    // The record at position, which holds before, becomes after.
    template <typename Record>
    void setRecord(int position, const Record& before, const Record& after);
    // Several records changed at once: all of them, or none when one is not found.
    template <typename Record>
    void setRecords(const std::vector<RecordUpdate<Record>>& updates);
    // A removed record put back at position.
    template <typename Record>
    void insertRecord(int position, const Record& record);
    template <typename Record>
    void removeRecord(int position, const Record& record);
    template <typename Record>
    void swapRecords(int first, const Record& atFirst, int second, const Record& atSecond);
    // Record i becomes the one at order[i].
    void reorder(CollectionList list, const std::vector<std::uint32_t>& order);
    // putBack: the line had been removed at index, and comes back.
    void insertLine(CollectionList list, int index, const std::string& line, bool putBack);
    void removeLine(CollectionList list, int index, const std::string& line);
    // The days of loans change. Written after a change of the lending list as
    // together(change, loanDates), the days ride along with it: done after it, taken back
    // after it is taken back, and never a reason to refuse it.
    void loanDates(const std::vector<LoanMove>& moves);
    // Two changes done as one, in this order; both may touch records only of the same
    // list (an import's additions and the entries it filled in), and when the second is
    // refused the first is taken back, so that the pair is refused as a whole.
    void together(const std::string& first, const std::string& second);

    const std::string& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    void start(std::uint8_t op, CollectionList list);
    void u32(std::uint32_t value);
    void text(const std::string& line);
    void loanDays(const Loan& loan);
    template <typename Record>
    void record(const Record& record);

    std::string bytes_;
};

// The change that takes change back, as written for an undo. Damaged bytes give a
// change that is refused as well.
std::string InverseChange(std::string_view change);

// Does a change on the collection it was made on: undo and redo within a session.
bool ApplyChange(TDatBas& store, CollectionLines& lines, std::string_view change);

// The lines change adds to or removes from list, in the order it does so.
std::vector<LineEdit> LineEditsOf(std::string_view change, CollectionList list);

// What a change acts on, for naming it where nothing but its bytes is known.
struct ChangeOutline {
    ChangeOp op = ChangeOp::Append;
    // For two changes as one: the list of the part on films or games, else of the first.
    CollectionList list = CollectionList::Filme;
    std::optional<CollectionList> alsoChanged;  // two changes as one: the other part's list
    std::size_t count = 0;                      // records appended, taken off the end or set
    int place = -1;                             // 0-based place acted on; a swap's first
    int otherPlace = -1;                        // a swap's second place
};
std::optional<ChangeOutline> OutlineOf(std::string_view change);

// What a replay knows about one list of the collection.
template <typename Item>
struct ReplayedList {
    // The list's places are still those the changes were made on: an order given by
    // places alone (a sort) still means the same records.
    bool placesHold = true;
    std::vector<std::pair<Item, std::size_t>> removed;  // removals done: what, and from where
    std::vector<Item> notRemoved;                       // removals left out
};

// Does changes written by ChangeWriter again, in order, on a collection that may
// differ from the one they were made on (its file changed since). A change that acts
// on a record or line already there is done where that record or line is found: at
// its former place if it is still there, else at the one place that holds it. Where
// none or several do, the change is left out, as is a sort once the places no longer
// hold and a put-back whose removal was left out. A change left out, or damaged,
// changes nothing. It is the one implementation of every change: undo and redo in a
// session use it as well (ApplyChange), on the collection the change was made on.
class ChangeReplay {
public:
    // sameBase: the collection is the one the changes were made on.
    ChangeReplay(TDatBas& store, CollectionLines& lines, bool sameBase);

    // Does the change; false when it is left out.
    bool apply(std::string_view bytes);

private:
    struct Memory {
        ReplayedList<TFilm> films;
        ReplayedList<TSpiel> spiele;
        ReplayedList<std::string> verleih;
        ReplayedList<std::string> filmWuensche;
        ReplayedList<std::string> spielWuensche;
    };
    bool applySingle(std::string_view bytes);
    bool applyDated(std::string_view change, std::string_view loanDates);
    bool applyTogether(std::string_view first, std::string_view second);

    TDatBas& store_;
    CollectionLines& lines_;
    Memory memory_;
};
