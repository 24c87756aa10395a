#include "sort/sort_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

unsigned char Fold(char c) { return static_cast<unsigned char>(FoldAsciiCase(c)); }

}  // namespace

int CompareSortKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = Fold(a[i]);
        const unsigned char y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// A stable sort of positions, read back in reverse for descending: the same order that
// inserting the records one by one into an unbalanced search tree (equal keys to the
// right when ascending, to the left when descending) and walking it in order gives, but
// in n log n time and without the tree's depth. The folded keys are laid side by side
// first, so the comparisons run over a compact block instead of the large records.
template <typename Record>
std::vector<std::uint32_t> TDBSortTree<Record>::Order(int key, bool ascending) const {
    const auto& records = store_.records<Record>().all();
    const std::size_t field = static_cast<std::size_t>(key - 1);
    if (records.empty() || field >= Fields(records.front()).size()) return {};

    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t record;
    };
    std::string folded;
    std::vector<Entry> entries;
    entries.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view text = Fields(records[i])[field]->view();
        entries.push_back({static_cast<std::uint32_t>(folded.size()), static_cast<std::uint32_t>(text.size()),
                           static_cast<std::uint32_t>(i)});
        for (const char c : text) folded.push_back(static_cast<char>(Fold(c)));
    }
    const char* base = folded.data();
    std::stable_sort(entries.begin(), entries.end(), [base](const Entry& a, const Entry& b) {
        const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
        return c != 0 ? c < 0 : a.length < b.length;
    });
    if (!ascending) std::reverse(entries.begin(), entries.end());

    std::vector<std::uint32_t> order;
    order.reserve(entries.size());
    for (const Entry& e : entries) order.push_back(e.record);
    return order;
}

template <typename Record>
std::vector<std::uint32_t> TDBSortTree<Record>::Sort(int key, bool ascending) {
    std::vector<std::uint32_t> order = Order(key, ascending);
    if (!order.empty()) StoreAccess::records<Record>(store_).reorder(order);
    return order;
}

template class TDBSortTree<TFilm>;
template class TDBSortTree<TSpiel>;
