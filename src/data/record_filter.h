#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records.h"
#include "search_match.h"

// The entries of a list whose fields contain a text, ignoring case (umlauts too) and
// with ß matching "ss". The fields are folded once when the filter takes the list, so
// that each keystroke only searches.
class RecordFilter {
public:
    template <typename Records>
    void take(const Records& records) {
        using Record = typename Records::value_type;
        folded_.clear();
        folded_.reserve(records.size());
        std::string joined;
        for (const Record& record : records) {
            joined.clear();
            for (const ShortStr* field : Fields(record)) {
                joined.append(field->view());
                joined.push_back('\n');  // no typed text holds it, so no match spans two fields
            }
            folded_.push_back(FoldedText(joined));
        }
    }

    // Positions (0-based) of the entries that contain text (Windows-1252), in order.
    std::vector<int> matching(std::string_view text) const {
        const std::string wanted = FoldedText(text);
        std::vector<int> rows;
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            if (folded_[i].find(wanted) != std::string::npos) rows.push_back(static_cast<int>(i));
        }
        return rows;
    }

private:
    std::vector<std::string> folded_;
};
