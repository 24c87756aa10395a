/*
 * Keeps named filters in one section of the settings file as triples of keys numbered from 1.
 * Reading walks the numbers upward until a name is missing; saving and deleting read the whole
 * list, change it in memory and write the whole section anew. So the numbers on disk run without a
 * gap after each write, and a filter's place in the list is its number less one.
 */
#include "data/saved_filters.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "data/records.h"
#include "data/settings_file.h"

namespace {

const std::string kSection = "Gespeicherte Filter";

// Each filter takes three numbered keys, Name1, Liste1, Text1, then Name2 …
std::string Numbered(const char* key, std::size_t index) { return key + std::to_string(index + 1); }

std::string ListName(CollectionList list) { return list == CollectionList::Spiele ? "Spiele" : "Filme"; }

// Folds ASCII letters only, so "Action" and "ACTION" are one name while "Ä" and "ä" stay
// different.
bool SameName(const std::string& a, const std::string& b) {
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

void WriteSavedFilters(IniFile& settings, const std::vector<SavedFilter>& filters) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        keys.emplace_back(Numbered("Name", i), filters[i].name);
        keys.emplace_back(Numbered("Liste", i), ListName(filters[i].list));
        keys.emplace_back(Numbered("Text", i), filters[i].text);
    }
    // Replacing the whole section also drops the last triple of a list that has become shorter.
    settings.ReplaceSection(kSection, keys);
}

// The list a saved filter names, case ignored; nothing for any other.
std::optional<CollectionList> ListNamed(const std::string& name) {
    for (const CollectionList list : {CollectionList::Filme, CollectionList::Spiele}) {
        if (SameName(name, ListName(list))) return list;
    }
    return std::nullopt;
}

}  // namespace

std::vector<SavedFilter> ReadSavedFilters(const IniFile& settings) {
    std::vector<SavedFilter> filters;
    for (std::size_t i = 0;; ++i) {
        std::string name = settings.ReadString(kSection, Numbered("Name", i), "");
        // The first missing or empty name ends the list: without Name2, a Name3 is not reached.
        if (name.empty()) return filters;
        const auto list = ListNamed(settings.ReadString(kSection, Numbered("Liste", i), ""));
        std::string text = settings.ReadString(kSection, Numbered("Text", i), "");
        // An incomplete entry is skipped but the walk goes on, so the next write closes the gap:
        // if Text2 is missing, the third filter becomes number 2.
        if (list && !text.empty()) filters.push_back({std::move(name), *list, std::move(text)});
    }
}

void SaveFilter(IniFile& settings, const SavedFilter& filter) {
    std::vector<SavedFilter> filters = ReadSavedFilters(settings);
    const auto same =
        std::ranges::find_if(filters, [&](const SavedFilter& f) { return SameName(f.name, filter.name); });
    if (same != filters.end()) {
        *same = filter;
    } else {
        filters.push_back(filter);
    }
    WriteSavedFilters(settings, filters);
}

void DeleteSavedFilter(IniFile& settings, const std::string& name) {
    std::vector<SavedFilter> filters = ReadSavedFilters(settings);
    // Removes every entry of that name, whereas SaveFilter replaces the first one only.
    std::erase_if(filters, [&](const SavedFilter& f) { return SameName(f.name, name); });
    WriteSavedFilters(settings, filters);
}
