#pragma once

#include <string>
#include <vector>

#include "collection_lines.h"

class IniFile;

// A filter kept under a name: which list it narrows and the text typed (UTF-8, as the
// settings file holds it). The filters have a section of their own in setup.ini, which
// readers that do not know it pass over like any unknown section.
struct SavedFilter {
    std::string name;
    CollectionList list = CollectionList::Filme;
    std::string text;
};

// The saved filters in their order; entries the file holds incomplete are left out.
std::vector<SavedFilter> ReadSavedFilters(const IniFile& settings);
// A filter of the same name (case ignored) is replaced in its place, others go last.
// Throws FileError naming the settings file when it cannot be written.
void SaveFilter(IniFile& settings, const SavedFilter& filter);
void DeleteSavedFilter(IniFile& settings, const std::string& name);
