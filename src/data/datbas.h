#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "large_block_allocator.h"
#include "records.h"

// One ordered list of record copies with 1-based positions. Positions outside
// 1..count are ignored by every operation, so a caller's record stays as it was.
// The records lie in one contiguous block: access by position is constant time,
// which keeps loading, saving, exporting and sorting linear in the collection size.
// Records are moved, never copied, when the list itself rearranges them.
template <typename Record>
class RecordList {
public:
    int count() const { return static_cast<int>(items_.size()); }
    bool contains(int n) const { return n >= 1 && n <= count(); }

    void get(int n, Record& out) const {
        if (contains(n)) out = items_[n - 1];
    }
    void add(const Record& record) { items_.push_back(record); }
    void add(Record&& record) { items_.push_back(std::move(record)); }
    // Puts a copy at position n (1..count+1); the records from n on move down one place.
    void insert(int n, const Record& record) {
        if (n >= 1 && n <= count() + 1) items_.insert(items_.begin() + (n - 1), record);
    }
    void set(int n, const Record& record) {
        if (contains(n)) items_[n - 1] = record;
    }
    void remove(int n) {
        if (contains(n)) items_.erase(items_.begin() + (n - 1));
    }
    void clear() {
        items_.clear();
        items_.shrink_to_fit();
    }
    void reserve(std::size_t n) { items_.reserve(n); }

    // Read-only view for readers that walk the whole list (file writer, exports, search).
    using Records = std::vector<Record, LargeBlockAllocator<Record>>;
    const Records& all() const { return items_; }
    // Puts the records in a new order: record i becomes the one that stood at
    // order[i]. Done in place, one cycle of the permutation after the other, so a
    // large list needs no second copy.
    void reorder(const std::vector<std::uint32_t>& order) {
        std::vector<bool> placed(order.size(), false);
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (placed[start]) continue;
            Record first = std::move(items_[start]);
            std::size_t i = start;
            while (order[i] != start) {
                items_[i] = std::move(items_[order[i]]);
                placed[i] = true;
                i = order[i];
            }
            items_[i] = std::move(first);
            placed[i] = true;
        }
    }

private:
    Records items_;
};

template <typename Record>
class TDBSortTree;
class StoreAccess;

// The collection store: the films and the games of the open collection.
class TDatBas {
public:
    void FilmGet(int n, TFilm& out) const { films_.get(n, out); }
    void FilmAdd(const TFilm& film) { films_.add(film); }
    void FilmAdd(TFilm&& film) { films_.add(std::move(film)); }
    void FilmSet(int n, const TFilm& film) { films_.set(n, film); }
    void FilmDelete(int n) { films_.remove(n); }
    int FilmCount() const { return films_.count(); }
    void FilmClear() { films_.clear(); }

    void SpielGet(int n, TSpiel& out) const { spiele_.get(n, out); }
    void SpielAdd(const TSpiel& spiel) { spiele_.add(spiel); }
    void SpielAdd(TSpiel&& spiel) { spiele_.add(std::move(spiel)); }
    void SpielSet(int n, const TSpiel& spiel) { spiele_.set(n, spiel); }
    void SpielDelete(int n) { spiele_.remove(n); }
    int SpielCount() const { return spiele_.count(); }
    void SpielClear() { spiele_.clear(); }

    // Room for this many films and games in all, so that a large read does not grow
    // the lists step by step.
    void reserve(std::size_t films, std::size_t spiele) {
        films_.reserve(films);
        spiele_.reserve(spiele);
    }

    // The list of films (TFilm) or of games (TSpiel), for code written once for both.
    template <typename Record>
    const RecordList<Record>& records() const {
        return ListOf<Record>(*this);
    }
    const RecordList<TFilm>& films() const { return films_; }
    const RecordList<TSpiel>& spiele() const { return spiele_; }

private:
    friend class StoreAccess;
    template <typename Record, typename Store>
    static auto& ListOf(Store& store) {
        if constexpr (std::is_same_v<Record, TFilm>)
            return store.films_;
        else
            return store.spiele_;
    }

    RecordList<TFilm> films_;
    RecordList<TSpiel> spiele_;
};

// A whole list of the store to change in place: for the change interpreter, which does
// the edits, their undo and redo and the restored changes, and for the sort. Other
// code reads the lists, and changes the collection through its edits.
class StoreAccess {
    template <typename Record>
    static RecordList<Record>& records(TDatBas& store) {
        return TDatBas::ListOf<Record>(store);
    }
    friend class ChangeReplay;
    template <typename Record>
    friend class TDBSortTree;
};
