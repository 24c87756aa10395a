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

// The field-th part of fields joined with '\n' after each, as Key holds them.
std::string_view FieldOf(std::string_view joined, std::size_t field) {
    for (; field > 0; --field) joined.remove_prefix(joined.find('\n') + 1);
    return TrimmedOf(joined.substr(0, joined.find('\n')), " ");
}

std::string FoldedTrimmed(std::string_view text, UmlautSpelling umlauts) {
    return std::string(TrimmedOf(FilterKey(text, umlauts), " "));
}

}  // namespace

RecordFilter::Key::Key(std::string_view joinedFields)
    : text(FilterKey(joinedFields, UmlautSpelling::Plain)), plainLength(text.size()) {
    const std::string spelt = FilterKey(joinedFields, UmlautSpelling::TwoLetters);
    if (spelt != text) text += spelt;
}

std::vector<int> RecordFilter::matching(std::string_view text) const {
    if (const auto filter = fieldFilter(text)) return matchingField(*filter);
    return matchingAnywhere(text);
}

// A caption is the one the panel shows or its last word ("Format" for "CD-Format").
std::optional<RecordFilter::FieldFilter> RecordFilter::fieldFilter(std::string_view text) const {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string typed = FoldedTrimmed(text.substr(0, colon), UmlautSpelling::Plain);
    if (typed.empty()) return std::nullopt;
    for (std::size_t field = 0; field < captions_.size(); ++field) {
        const std::string caption = FilterKey(captions_[field], UmlautSpelling::Plain);
        if (caption == typed || caption.ends_with(" " + typed)) return FieldFilter{field, text.substr(colon + 1)};
    }
    return std::nullopt;
}

std::vector<int> RecordFilter::matchingField(const FieldFilter& filter) const {
    const std::string plain = FoldedTrimmed(filter.value, UmlautSpelling::Plain);
    const std::string spelt = FoldedTrimmed(filter.value, UmlautSpelling::TwoLetters);
    const bool findsEmpty = plain.empty() || plain == FoldedTrimmed(kWithoutValue, UmlautSpelling::Plain);
    std::vector<int> rows;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::string_view key(keys_[i].text);
        const std::string_view plainField = FieldOf(key.substr(0, keys_[i].plainLength), filter.field);
        const std::string_view speltKey = key.substr(keys_[i].plainLength);
        const std::string_view speltField = speltKey.empty() ? plainField : FieldOf(speltKey, filter.field);
        if (plainField == plain || speltField == spelt || (findsEmpty && plainField.empty())) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

std::vector<int> RecordFilter::matchingAnywhere(std::string_view text) const {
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
