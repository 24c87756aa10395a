#pragma once

#include "data/collection_lines.h"
#include "data/datbas.h"

// A whole collection as a file holds it: the store and the three line lists, compared
// and copied as one.
struct WholeCollection {
    TDatBas store;
    CollectionLines lines;

    bool operator==(const WholeCollection& other) const {
        return store.films().all() == other.store.films().all() && store.spiele().all() == other.store.spiele().all() &&
               lines.verleih == other.lines.verleih && lines.filmWunsch == other.lines.filmWunsch &&
               lines.spielWunsch == other.lines.spielWunsch;
    }
    void copyFrom(const WholeCollection& other) {
        store = TDatBas();
        for (const auto& f : other.store.films().all()) store.FilmAdd(f);
        for (const auto& s : other.store.spiele().all()) store.SpielAdd(s);
        lines = other.lines;
    }
};
