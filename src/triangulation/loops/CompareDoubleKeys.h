#pragma once
// Ordering of the loop code's records by the double that leads each record.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Comparator over two records that each begin with a double key: -1 when the
// first key is smaller, else 1, so equal keys answer 1 in either order. That
// is no strict weak order: sort with SortByDoubleKey, never with this.
PALVEX_API std::int32_t CompareDoubleKeys(const void* first, const void* second);

namespace palvex::detail {

template <class Record>
double LeadingDoubleKey(const Record& record) noexcept {
    static_assert(std::is_standard_layout_v<Record>, "the key is the record's first member");
    double key;
    std::memcpy(&key, &record, sizeof key);
    return key;
}

// Ascending by the leading double; equal keys keep their order of arrival.
template <class Record>
void SortByDoubleKey(RkgArray<Record>& records) {
    if (records.size < 2) {
        return;
    }
    std::stable_sort(records.data, records.data + records.size, [](const Record& a, const Record& b) {
        return LeadingDoubleKey(a) < LeadingDoubleKey(b);
    });
}

}  // namespace palvex::detail
