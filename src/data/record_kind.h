#pragma once

#include <string_view>

#include "collection_lines.h"
#include "records.h"

// What differs between films and games beyond their fields: the one description that
// code written once for both consults instead of a flag or a caption comparison.
template <typename Record>
struct RecordKind;

template <>
struct RecordKind<TFilm> {
    static constexpr CollectionList list = CollectionList::Filme;
    static constexpr std::string_view one = "Film";    // names the edits of one record
    static constexpr std::string_view many = "Filme";  // names the edits of the whole list
    static constexpr std::string_view listName = "Filmliste";
};

template <>
struct RecordKind<TSpiel> {
    static constexpr CollectionList list = CollectionList::Spiele;
    static constexpr std::string_view one = "Spiel";
    static constexpr std::string_view many = "Spiele";
    static constexpr std::string_view listName = "Spieleliste";
};
