#include "data/record_filter.h"

#include <algorithm>

namespace {

// Whether a folded typed text holds ae, oe or ue, the only way it can need an umlaut
// spelt out in a field. Without one, a search of the spelt fields would only add false
// finds, such as "e" in the "oe" of "Ödipussi".
bool HoldsTwoLetterUmlaut(std::string_view typed) {
    return std::ranges::any_of(std::string_view("aou"), [typed](char vowel) {
        return typed.find(std::string{vowel, 'e'}) != std::string_view::npos;
    });
}

}  // namespace

RecordFilter::Key::Key(std::string_view joinedFields)
    : text(FilterKey(joinedFields, UmlautSpelling::Plain)), plainLength(text.size()) {
    const std::string spelt = FilterKey(joinedFields, UmlautSpelling::TwoLetters);
    if (spelt != text) text += spelt;
}

std::vector<int> RecordFilter::matching(std::string_view text) const {
    // A blank typed at either end must not hide the entries that the words alone find.
    const std::string plain(TrimmedOf(FilterKey(text, UmlautSpelling::Plain), " "));
    const std::string spelt(TrimmedOf(FilterKey(text, UmlautSpelling::TwoLetters), " "));
    const bool spellingMatters = spelt != plain;
    const bool searchSpeltFields = HoldsTwoLetterUmlaut(spelt);
    std::vector<int> rows;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const Key& key = keys_[i];
        const std::string_view searched =
            searchSpeltFields ? std::string_view(key.text) : std::string_view(key.text).substr(0, key.plainLength);
        if (searched.find(plain) != std::string_view::npos ||
            (spellingMatters && searched.find(spelt) != std::string_view::npos)) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}
