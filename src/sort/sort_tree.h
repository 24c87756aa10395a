#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/datbas.h"

// The collection's sort order for text keys: only A-Z fold to a-z, then unsigned byte
// order, a prefix first. Negative, zero or positive as a sorts before, with or after b.
int CompareSortKeys(std::string_view a, std::string_view b);

// Sorts the films (TFilm) or the games (TSpiel) of a store by one field. Ascending
// keeps records with equal keys in store order; descending is the exact reverse of
// ascending, equal keys included. Key numbers count the record's fields from 1
// (films: 1 Name .. 5 Kommentar; games: 1 Name, 2 CDAnzahl, 3 Genre, 4 Kommentar).
// Order tells the order without applying it: record i would become the one that
// stands at order[i] (empty when there is nothing to sort); Sort applies it and
// returns it.
template <typename Record>
class TDBSortTree {
public:
    explicit TDBSortTree(TDatBas& store) : store_(store) {}
    std::vector<std::uint32_t> Order(int key, bool ascending) const;
    std::vector<std::uint32_t> Sort(int key, bool ascending);

private:
    TDatBas& store_;
};

using TDBSortTreeF = TDBSortTree<TFilm>;
using TDBSortTreeS = TDBSortTree<TSpiel>;

extern template class TDBSortTree<TFilm>;
extern template class TDBSortTree<TSpiel>;
