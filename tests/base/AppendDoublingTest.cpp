#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/util/PositionIndex.h"

namespace {

using palvex::detail::AppendDoubling;

// A list that takes an entry per item grows its storage a logarithmic number
// of times, keeps every entry in order, and takes an entry of its own
// storage at the moment that storage moves (read before the move, or a read
// of freed memory under the address sanitizer).
TEST(AppendDoubling, GrowsByDoublingAndTakesItsOwnElementsAcrossTheMove) {
    RkgArray<double> list;
    std::vector<double> reference;
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        // Whenever the storage is about to move, the new entry is one of its own.
        const bool moves = list.size == list.capacity && list.size > 0;
        const double value = moves ? reference[list.size / 2] : static_cast<double>(i);
        const std::uint32_t index = moves ? AppendDoubling(list, list.data[list.size / 2]) : AppendDoubling(list, value);
        reference.push_back(value);
        ASSERT_EQ(index, i);
        if (capacities.empty() || capacities.back() != list.capacity) {
            capacities.push_back(list.capacity);
        }
    }
    ASSERT_EQ(list.size, reference.size());
    for (std::uint32_t i = 0; i < list.size; ++i) {
        ASSERT_EQ(list.data[i], reference[i]) << i;
    }
    // Small lists as before (5, then 5 more a time up to 50, then a tenth);
    // past 64 slots each growth doubles: 20 sizes in all where growth by a
    // tenth takes about 60.
    EXPECT_LE(capacities.size(), 20u);
    EXPECT_GE(capacities.back(), 5000u);
    EXPECT_LT(capacities.back(), 10000u);
    for (std::size_t k = 1; k < capacities.size(); ++k) {
        if (capacities[k - 1] >= 64) {
            EXPECT_EQ(capacities[k], 2 * capacities[k - 1]) << k;
        }
    }
}

}  // namespace
