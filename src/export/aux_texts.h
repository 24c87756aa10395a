#pragma once

#include <string>
#include <vector>

#include "export/credits.h"

// The fixed texts of the version and shortcut windows (UTF-8), and the film lookup's
// search address. Plain functions, so their exact wording is checked without a window.
std::vector<std::string> VersionHistoryLines(const Credits& credits);
std::vector<std::string> ShortcutActionLines();  // each action followed by its run of dots
std::vector<std::string> ShortcutKeyLines();

// The film site's search address for a typed title; the title is percent-encoded so
// that nothing typed can change the address's structure.
std::string FilmSearchAddress(const Credits& credits, const std::string& titleUtf8);
