#pragma once

#include <string>
#include <vector>

#include "loans.h"

// The five lists of a collection; an edit names the one it changes.
enum class CollectionList { Filme, Spiele, Verleih, FilmWuensche, SpielWuensche };

// The three free-text lists of a collection, as Windows-1252 lines. The store does
// not hold them; the collection file, the exports and the edits read them here.
struct CollectionLines {
    std::vector<std::string> verleih;
    std::vector<std::string> filmWunsch;
    std::vector<std::string> spielWunsch;
    // The days of the lending lines, kept in step with verleih by the edits.
    LoanBook loans;

    bool empty() const { return verleih.empty() && filmWunsch.empty() && spielWunsch.empty(); }

    // The lines of one of the three line lists (Verleih, FilmWuensche, SpielWuensche).
    std::vector<std::string>& of(CollectionList list) {
        switch (list) {
            case CollectionList::FilmWuensche:
                return filmWunsch;
            case CollectionList::SpielWuensche:
                return spielWunsch;
            default:
                return verleih;
        }
    }
    const std::vector<std::string>& of(CollectionList list) const {
        return const_cast<CollectionLines&>(*this).of(list);
    }
};
