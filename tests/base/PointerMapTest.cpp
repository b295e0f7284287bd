#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/util/PointerMap.h"

namespace {

using palvex::detail::PointerMap;

const void* Address(std::uintptr_t value) { return reinterpret_cast<const void*>(value); }

// Every key's value and every absent key's absence, against a reference map.
void ExpectSameEntries(const PointerMap& map, const std::unordered_map<std::uintptr_t, std::uintptr_t>& reference,
                       const std::vector<std::uintptr_t>& absent) {
    EXPECT_EQ(map.Size(), reference.size());
    for (const auto& [key, value] : reference) {
        std::uintptr_t got = ~std::uintptr_t{0};
        ASSERT_TRUE(map.Lookup(Address(key), got)) << key;
        EXPECT_EQ(got, value) << key;
        EXPECT_EQ(map.GetValue(Address(key)), value) << key;
    }
    for (const std::uintptr_t key : absent) {
        std::uintptr_t untouched = 7;
        EXPECT_FALSE(map.Lookup(Address(key), untouched)) << key;
        EXPECT_EQ(untouched, 7u);
        EXPECT_EQ(map.GetValue(Address(key)), 0u) << key;
    }
}

TEST(PointerMap, KeysKeepTheirValuesThroughGrowthAndCollidingRuns) {
    struct Case {
        const char* name;
        std::uintptr_t stride;
        std::size_t count;
        std::size_t reserved;
    };
    // Dense 16-byte neighbours, sparse large strides (which share low hash
    // bits), and a reservation too small for what follows.
    const Case cases[] = {
        {"neighbours", 16, 5000, 0},
        {"wide stride", std::uintptr_t{1} << 24, 3000, 0},
        {"reserved short", 48, 20000, 100},
        {"reserved whole", 112, 20000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerMap map;
        map.Reserve(c.reserved);
        std::unordered_map<std::uintptr_t, std::uintptr_t> reference;
        std::vector<std::uintptr_t> absent;
        for (std::size_t i = 0; i < c.count; ++i) {
            const std::uintptr_t key = 0x10000 + c.stride * (2 * i);
            // A new key reads 0; the reference it gives is where the value goes.
            std::uintptr_t& slot = map[Address(key)];
            ASSERT_EQ(slot, 0u) << i;
            slot = i + 1;
            reference[key] = i + 1;
            absent.push_back(0x10000 + c.stride * (2 * i + 1));
        }
        // A present key gives its own value back, and nothing is added.
        for (std::size_t i = 0; i < c.count; i += 97) {
            const std::uintptr_t key = 0x10000 + c.stride * (2 * i);
            EXPECT_EQ(map[Address(key)], i + 1);
            map[Address(key)] = 3 * (i + 1);
            reference[key] = 3 * (i + 1);
        }
        ExpectSameEntries(map, reference, absent);
        // Reserving afterwards rehashes the entries without losing any.
        map.Reserve(4 * c.count);
        ExpectSameEntries(map, reference, absent);
    }
}

TEST(PointerMap, ClearAndEmptyMapsFindNothing) {
    PointerMap map;
    std::uintptr_t value = 5;
    EXPECT_FALSE(map.Lookup(Address(0x40), value));
    EXPECT_FALSE(map.Lookup(nullptr, value));
    EXPECT_EQ(value, 5u);
    map[Address(0x40)] = 9;
    map[Address(0x80)] = 10;
    EXPECT_EQ(map.Size(), 2u);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_FALSE(map.Lookup(Address(0x40), value));
    // Filled again after the clear, only the new entry is there.
    map[Address(0x80)] = 11;
    EXPECT_EQ(map.GetValue(Address(0x80)), 11u);
    EXPECT_EQ(map.GetValue(Address(0x40)), 0u);
    EXPECT_EQ(map.Size(), 1u);
}

}  // namespace
