#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "base/util/PositionIndex.h"

namespace {

using palvex::detail::PointerCounts;
using palvex::detail::PositionIndex;

const void* Address(std::uintptr_t value) { return reinterpret_cast<const void*>(value); }

// Address patterns that crowd the table differently: the home slot keeps the
// place within a 4 KiB page, so dense neighbours fill one run of slots, and
// page-sized strides spread over the whole table.
struct Pattern {
    const char* name;
    std::uintptr_t stride;
};
constexpr Pattern kPatterns[] = {
    {"16-byte neighbours", 16},
    {"32-byte neighbours", 32},
    {"objects of 144 bytes", 144},
    {"one per page", 4096},
    {"far apart", std::uintptr_t{1} << 24},
};

TEST(PositionIndex, EveryKeyFindsItsPositionThroughGrowthAndOnlyOnce) {
    for (const Pattern& p : kPatterns) {
        SCOPED_TRACE(p.name);
        std::vector<const void*> keys;
        PositionIndex index;
        // The null pointer is a key like any other.
        keys.push_back(nullptr);
        ASSERT_EQ(index.Add(0, keys.data()), std::make_pair(0u, true));
        constexpr std::uint32_t kCount = 6000;
        for (std::uint32_t i = 1; i < kCount; ++i) {
            keys.push_back(Address(0x7f0000000000 + p.stride * (2 * i)));
            ASSERT_EQ(index.Add(i, keys.data()), std::make_pair(i, true)) << i;
        }
        // A key listed again answers its first position and is not added.
        for (std::uint32_t i = 0; i < kCount; i += 61) {
            keys.push_back(keys[i]);
            EXPECT_EQ(index.Add(kCount, keys.data()), std::make_pair(i, false)) << i;
            keys.pop_back();
        }
        for (std::uint32_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(index.Find(keys[i], keys.data()), i) << i;
            // The addresses between the keys are not listed.
            EXPECT_EQ(index.Find(Address(0x7f0000000000 + p.stride * (2 * i + 1)), keys.data()),
                      PositionIndex::kAbsent)
                << i;
        }
        index.Clear();
        EXPECT_EQ(index.Find(keys[7], keys.data()), PositionIndex::kAbsent);
        EXPECT_EQ(index.Find(nullptr, keys.data()), PositionIndex::kAbsent);
        EXPECT_EQ(index.Add(7, keys.data()), std::make_pair(7u, true)) << "listed anew after the clear";
        EXPECT_EQ(index.Find(keys[7], keys.data()), 7u);
    }
}

TEST(PointerCounts, ListingsAndRemovalsInAnyOrderKeepEveryCount) {
    for (const Pattern& p : kPatterns) {
        SCOPED_TRACE(p.name);
        // Few distinct keys added and removed at random, some many times over,
        // so that runs of slots fill, wrap and empty again.
        std::vector<std::uintptr_t> keys;
        for (std::uintptr_t i = 0; i < 700; ++i) {
            keys.push_back(0x7f0000000000 + p.stride * i);
        }
        std::mt19937 random(7);
        PointerCounts counts;
        std::unordered_map<std::uintptr_t, int> reference;
        for (int step = 0; step < 40000; ++step) {
            const std::uintptr_t key = keys[random() % keys.size()];
            if (random() % 5 < 3) {
                counts.Add(Address(key));
                ++reference[key];
            } else {
                const bool listed = reference[key] > 0;
                ASSERT_EQ(counts.Remove(Address(key)), listed) << step;
                if (listed) {
                    --reference[key];
                }
            }
            if (step % 1000 == 0) {
                for (const std::uintptr_t k : keys) {
                    ASSERT_EQ(counts.Contains(Address(k)), reference[k] > 0) << step << " " << k;
                }
            }
        }
        // Emptied one listing at a time, each key stays until its last goes.
        for (const std::uintptr_t k : keys) {
            for (int n = reference[k]; n > 0; --n) {
                ASSERT_TRUE(counts.Contains(Address(k)));
                ASSERT_TRUE(counts.Remove(Address(k)));
            }
            EXPECT_FALSE(counts.Contains(Address(k)));
            EXPECT_FALSE(counts.Remove(Address(k)));
        }
    }
    PointerCounts none;
    none.Add(nullptr);
    EXPECT_FALSE(none.Contains(nullptr)) << "null is never held";
    EXPECT_FALSE(none.Remove(nullptr));
}

}  // namespace
