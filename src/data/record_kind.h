#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "collection_lines.h"
#include "records.h"

// What differs between films and games beyond their fields: the one description that
// code written once for both consults instead of a flag or a caption comparison.
template <typename Record>
struct RecordKind;

// Runs body.template operator()<Record>() with the record type of the film or the
// game list, for code that learns at run time which list it works on.
template <typename Body>
void WithRecordType(CollectionList list, Body&& body) {
    if (list == CollectionList::Filme) {
        body.template operator()<TFilm>();
    } else {
        body.template operator()<TSpiel>();
    }
}

template <>
struct RecordKind<TFilm> {
    static constexpr CollectionList list = CollectionList::Filme;
    static constexpr std::string_view one = "Film";    // names the edits of one record
    static constexpr std::string_view many = "Filme";  // names the edits of the whole list
    static constexpr std::string_view listName = "Filmliste";
    static constexpr CollectionList wishList = CollectionList::FilmWuensche;
    static constexpr std::string_view tableCaption = "Tessarin - Tabellansicht: Filme";
    static constexpr std::string_view noneEntered = "Es sind keine Filme eingetragen!";
    // Where the fields the search looks at stand (0-based, as Fields() lists them).
    static constexpr std::size_t genreField = 3;
    static constexpr std::size_t commentField = 4;
    // The fields as the panel labels them, in the order of Fields().
    static constexpr std::array<std::string_view, 5> fieldCaptions{"Film", "CD-Anzahl", "CD-Format", "Genre",
                                                                   "Kommentar"};
    // The table overview, the search results and the workbook: "#", then the fields.
    static constexpr std::array<std::string_view, 6> tableTitles{"#", "Film", "CDs", "CD-Format", "Genre", "Kommentar"};
    static constexpr std::array<int, 6> overviewWidths{28, 305, 43, 110, 120, 240};
    static constexpr std::array<int, 6> searchWidths{28, 285, 43, 110, 120, 220};
    // The DIF file's title row.
    static constexpr std::array<std::string_view, 6> exportTitles{"Nummer",    "Filmname", "CD-Anzahl",
                                                                  "CD-Format", "Genre",    "Kommentar"};
    // The version the DIF file's closing line names; the games' file has always named an older one.
    static constexpr std::string_view difVersion = "v1.0";
};

template <>
struct RecordKind<TSpiel> {
    static constexpr CollectionList list = CollectionList::Spiele;
    static constexpr std::string_view one = "Spiel";
    static constexpr std::string_view many = "Spiele";
    static constexpr std::string_view listName = "Spieleliste";
    static constexpr CollectionList wishList = CollectionList::SpielWuensche;
    static constexpr std::string_view tableCaption = "Tessarin - Tabellansicht: Spiele";
    static constexpr std::string_view noneEntered = "Es sind keine Spiele eingetragen!";
    static constexpr std::size_t genreField = 2;
    static constexpr std::size_t commentField = 3;
    static constexpr std::array<std::string_view, 4> fieldCaptions{"Spiel", "CD-Anzahl", "Genre", "Kommentar"};
    static constexpr std::array<std::string_view, 5> tableTitles{"#", "Spiel", "CDs", "Genre", "Kommentar"};
    static constexpr std::array<int, 5> overviewWidths{28, 338, 50, 180, 250};
    static constexpr std::array<int, 5> searchWidths{28, 328, 50, 180, 220};
    static constexpr std::array<std::string_view, 5> exportTitles{"Nummer", "Spiel", "CD-Anzahl", "Genre", "Kommentar"};
    static constexpr std::string_view difVersion = "v0.2";
};
