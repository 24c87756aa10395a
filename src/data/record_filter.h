#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_kind.h"
#include "records.h"
#include "search_match.h"

// The entries of a list whose fields contain a text as a person types it: case, marks
// and punctuation aside, ä/ö/ü matching a/o/u and ae/oe/ue, ß matching ss (see FilterKey).
// The fields are folded once when the filter takes the list, so that each keystroke only
// searches. A text of the form "Genre: Action", a field's caption before the colon, is a
// field filter: it finds the entries whose whole field is that value (see FieldFilterText).
class RecordFilter {
public:
    template <typename Records>
    void take(const Records& records) {
        using Record = typename Records::value_type;
        keys_.clear();
        keys_.reserve(records.size());
        std::string joined;
        for (const Record& record : records) {
            joined.clear();
            for (const ShortStr* field : Fields(record)) {
                joined.append(field->view());
                joined.push_back('\n');  // no typed text holds it, so no match spans two fields
            }
            keys_.push_back(Key(joined));
        }
        const auto& captions = RecordKind<Record>::fieldCaptions;
        captions_.assign(captions.begin(), captions.end());
    }

    // Positions (0-based) of the entries that contain text (Windows-1252), in order.
    std::vector<int> matching(std::string_view text) const;

private:
    struct FieldFilter {
        std::size_t field;
        std::string_view value;
    };
    std::optional<FieldFilter> fieldFilter(std::string_view text) const;
    std::vector<int> matchingField(const FieldFilter& filter) const;
    std::vector<int> matchingAnywhere(std::string_view text) const;

    // An entry's fields with ä, ö, ü as a, o, u and then, where the entry has umlauts,
    // once more as ae, oe, ue, so that one search finds either spelling.
    struct Key {
        explicit Key(std::string_view joinedFields);
        std::string text;
        std::size_t plainLength;  // the part with a, o, u
    };

    std::vector<Key> keys_;
    std::vector<std::string_view> captions_;  // of the list's fields, in their order
};
