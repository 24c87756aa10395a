#pragma once

#include "data/collection_document.h"

// A small collection whose figures are known: the spellings of a genre or format that
// count as one, empty fields, CD counts that are no number, lending lines with and
// without a note. Texts are Windows-1252.
inline CollectionContent FiguresFixture() {
    CollectionContent c;
    const TFilm films[] = {
        {"Alien", "1", "DVD", "Horror", ""},    {"Aliens", "2", "dvd ", "horror", ""},
        {"Heat", "abc", "Dvd", " Horror ", ""}, {"Up", "", "VCD", "", ""},
        {"Fargo", " 2", "", "Drama", ""},       {"Amadeus", "$1", "VCD", "Drama", ""},
        {"Ronin", "3", "DVD", "Action", ""},
    };
    for (const TFilm& film : films) c.store.FilmAdd(film);
    const TSpiel spiele[] = {
        {"Doom", "1", "3D-Shooter", ""},
        {"Quake", "3", "3d-shooter", ""},
        {"Tetris", "x", "", ""},
    };
    for (const TSpiel& spiel : spiele) c.store.SpielAdd(spiel);
    c.lines.verleih = {
        "Alien  ( 1 * DVD )",                // the entry text itself
        "Hans - Ronin  ( 3 * DVD )",         // a note before it
        "Eva - Tom - Doom  ( 3D-Shooter )",  // a note that holds " - " itself
        "Heat",                              // no entry text: lends nothing
        "Grete-Quake  ( 3d-shooter )",       // no " - " before it
    };
    return c;
}
