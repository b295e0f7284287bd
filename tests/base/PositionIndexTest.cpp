#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/util/PositionIndex.h"

namespace {

using palvex::detail::HomeShiftOf;
using palvex::detail::PointerCounts;
using palvex::detail::PositionHomeOf;
using palvex::detail::PositionIndex;
using palvex::detail::TagBitsOf;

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

// A slot keeps a few bits of its key beside the position: keys that share
// both their home slot and those bits must still be told apart by the key.
// Pairs of such keys are searched among random 16-byte aligned addresses,
// for a table of 2^14 slots (5000 keys and more), whose slots keep the top
// 18 of the 32 tag bits.
TEST(PositionIndex, KeysSharingHomeAndTagAreToldApartByTheKey) {
    constexpr std::size_t kSlots = std::size_t{1} << 14;
    constexpr int kPositionBits = 14;
    const int shift = HomeShiftOf(kSlots - 1);
    std::unordered_map<std::uint64_t, std::uintptr_t> seen;
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> twins;
    std::mt19937_64 random(11);
    for (std::uint32_t n = 0; n < (1u << 21) && twins.size() < 24; ++n) {
        const std::uintptr_t address = 0x7e0000000000 + ((random() & 0xFFFFFFFFFFull) << 4);
        const void* const key = Address(address);
        const std::uint64_t bucket =
            (std::uint64_t{PositionHomeOf(key, kSlots - 1, shift)} << 32) | (TagBitsOf(key) >> kPositionBits);
        const auto [at, added] = seen.emplace(bucket, address);
        if (!added) {
            twins.emplace_back(at->second, address);
        }
    }
    ASSERT_GE(twins.size(), 8u) << "the search finds keys sharing home and tag";

    std::vector<const void*> keys;
    PositionIndex index;
    // Fillers far from the twins bring the table to its size.
    for (std::uint32_t i = 0; i < 5000; ++i) {
        keys.push_back(Address(0x100000000000 + 96 * std::uintptr_t{i}));
        ASSERT_TRUE(index.Add(i, keys.data()).second);
    }
    std::vector<std::uint32_t> firstAt;
    for (const auto& twin : twins) {
        keys.push_back(Address(twin.first));
        firstAt.push_back(static_cast<std::uint32_t>(keys.size() - 1));
        ASSERT_TRUE(index.Add(firstAt.back(), keys.data()).second);
    }
    for (std::size_t t = 0; t < twins.size(); ++t) {
        const void* const second = Address(twins[t].second);
        EXPECT_EQ(index.Find(second, keys.data()), PositionIndex::kAbsent) << "twin " << t << " is not listed";
        keys.push_back(second);
        const auto position = static_cast<std::uint32_t>(keys.size() - 1);
        EXPECT_EQ(index.Add(position, keys.data()), std::make_pair(position, true)) << t;
        EXPECT_EQ(index.Find(Address(twins[t].first), keys.data()), firstAt[t]) << t;
        EXPECT_EQ(index.Find(second, keys.data()), position) << t;
    }
    EXPECT_GT(index.LongestProbe(keys.data()), 1u) << "the twins share runs of slots";
}

// Positions come in any order and any size: the slot keeps fewer tag bits
// when a position needs more bits than the table's size gives, and every key
// stays found through that and through the growth that follows.
TEST(PositionIndex, PositionsOfAnySizeAndOrderStayFound) {
    struct Order {
        const char* name;
        std::uint32_t (*position)(std::uint32_t i, std::uint32_t count);
    };
    constexpr std::uint32_t kCount = 3000;
    const Order orders[] = {
        {"in order", [](std::uint32_t i, std::uint32_t) { return i; }},
        {"sparse, rising", [](std::uint32_t i, std::uint32_t) { return 977 * i; }},
        {"largest first", [](std::uint32_t i, std::uint32_t count) { return 977 * (count - 1 - i); }},
        {"one far position first", [](std::uint32_t i, std::uint32_t) { return i == 0 ? 977 * kCount : i; }},
        {"in order, then one far position",
         [](std::uint32_t i, std::uint32_t count) {
             return i < count / 3 ? i : (i == count / 3 ? 977 * kCount : i - 1);
         }},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        std::vector<const void*> keys(977 * kCount + 1, nullptr);
        std::vector<std::uint32_t> positions;
        PositionIndex index;
        for (std::uint32_t i = 0; i < kCount; ++i) {
            const std::uint32_t position = order.position(i, kCount);
            keys[position] = Address(0x7f0000000000 + 80 * std::uintptr_t{i + 1});
            positions.push_back(position);
            ASSERT_EQ(index.Add(position, keys.data()), std::make_pair(position, true)) << i;
            // The key just listed and the first one, across every change of
            // the slots' layout.
            ASSERT_EQ(index.Find(keys[positions.front()], keys.data()), positions.front()) << i;
        }
        for (std::uint32_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(index.Find(keys[positions[i]], keys.data()), positions[i]) << i;
            EXPECT_EQ(index.Find(Address(0x7f0000000000 + 80 * std::uintptr_t{i + 1} + 16), keys.data()),
                      PositionIndex::kAbsent)
                << i;
        }
        index.Clear();
        keys[5] = Address(0x7f0000000000 + 80);
        EXPECT_EQ(index.Add(5, keys.data()), std::make_pair(5u, true)) << "listed anew after the clear";
        EXPECT_EQ(index.Find(keys[5], keys.data()), 5u);
    }
}

// Objects made one after another, a million and more, leave only short runs
// of slots: the pages' runs must not pile up as the table grows (they did,
// to runs of a hundred slots and more, with a hash that took a fixed middle
// range of bits of the page).
TEST(PositionIndex, ObjectsMadeOneAfterAnotherLeaveShortRuns) {
    for (const std::uintptr_t objectSize : {48u, 64u, 96u, 144u}) {
        for (const std::uint32_t count : {1000000u, 1500000u}) {
            SCOPED_TRACE(testing::Message() << objectSize << "-byte objects, " << count);
            std::vector<const void*> keys(count);
            PositionIndex index;
            PointerCounts counts;
            for (std::uint32_t i = 0; i < count; ++i) {
                keys[i] = Address(0x7f0000000000 + objectSize * std::uintptr_t{i});
                index.Add(i, keys.data());
                counts.Add(keys[i]);
            }
            EXPECT_LE(index.LongestProbe(keys.data()), 32u);
            EXPECT_LE(counts.LongestProbe(), 32u);
            EXPECT_EQ(index.Find(keys[count / 2], keys.data()), count / 2);
            EXPECT_TRUE(counts.Contains(keys[count - 1]));
        }
    }
}

// Keys as allocators hand them out, from one region or from several listed
// in turn, each against a reference map: every key finds its position, a
// key listed again is refused with its first position, an address between
// keys is absent, and no key is more than a short run of slots from its
// home. Regions a power of two apart (the heaps of several threads, the size
// classes of a sanitizer's allocator) are the patterns a hash on the low
// address bits piles onto the same slots; with one slot per 32 bytes of a
// page, regions listed in turn probed over a hundred slots.
TEST(PositionIndex, KeysOfEveryAllocationPatternKeepTheirAnswersAndShortRuns) {
    using Keys = std::vector<const void*>;
    struct Distribution {
        const char* name;
        Keys (*make)(std::uint32_t count);
    };
    // `regions` regions `apart` bytes apart, each of objects `stride` bytes
    // apart, listed in turn.
    static constexpr auto inTurn = [](std::uint32_t count, std::uint32_t regions, std::uintptr_t apart,
                                      std::uintptr_t stride) {
        Keys keys;
        for (std::uint32_t i = 0; i < count; ++i) {
            keys.push_back(Address(0x600000000000 + apart * (i % regions) + stride * (i / regions)));
        }
        return keys;
    };
    static constexpr auto oneAfterAnother = [](std::uint32_t count, std::uintptr_t stride) {
        return inTurn(count, 1, 0, stride);
    };
    const Distribution distributions[] = {
        {"16-byte neighbours", [](std::uint32_t n) { return oneAfterAnother(n, 16); }},
        {"48-byte objects", [](std::uint32_t n) { return oneAfterAnother(n, 48); }},
        {"64-byte objects", [](std::uint32_t n) { return oneAfterAnother(n, 64); }},
        {"144-byte objects", [](std::uint32_t n) { return oneAfterAnother(n, 144); }},
        {"one per page", [](std::uint32_t n) { return oneAfterAnother(n, 4096); }},
        {"a page and 16 bytes apart", [](std::uint32_t n) { return oneAfterAnother(n, 4112); }},
        {"16 MiB apart", [](std::uint32_t n) { return oneAfterAnother(n, std::uintptr_t{1} << 24); }},
        {"random",
         [](std::uint32_t n) {
             std::mt19937_64 random(5);
             Keys keys;
             for (std::uint32_t i = 0; i < n; ++i) {
                 keys.push_back(Address(0x7e0000000000 + ((random() & 0xFFFFFFFFFFull) << 4)));
             }
             return keys;
         }},
        {"freed and reused between objects",
         [](std::uint32_t n) {
             std::mt19937 random(9);
             Keys keys;
             std::uintptr_t at = 0x55aa00000000;
             for (std::uint32_t i = 0; i < n; ++i) {
                 at += 16 * (2 + random() % 12);
                 keys.push_back(Address(at));
             }
             return keys;
         }},
        {"two regions 1 GiB apart, 48-byte objects",
         [](std::uint32_t n) { return inTurn(n, 2, std::uintptr_t{1} << 30, 48); }},
        {"four heaps 64 MiB apart", [](std::uint32_t n) { return inTurn(n, 4, std::uintptr_t{1} << 26, 64); }},
        {"eight regions 4 GiB apart", [](std::uint32_t n) { return inTurn(n, 8, std::uintptr_t{1} << 32, 64); }},
        {"size classes 64 GiB apart, mixed",
         [](std::uint32_t n) {
             constexpr std::uintptr_t kClassSizes[] = {64, 96, 128, 176, 256};
             std::uintptr_t next[5] = {};
             std::mt19937 random(3);
             Keys keys;
             for (std::uint32_t i = 0; i < n; ++i) {
                 const std::uintptr_t c = random() % 5;
                 keys.push_back(Address(0x602000000000 + (c << 36) + next[c]));
                 next[c] += kClassSizes[c];
             }
             return keys;
         }},
    };
    // Each pattern is made once at the largest size; the smaller sizes list
    // its first keys.
    constexpr std::uint32_t kSizes[] = {1000, 60000, 1000000, 1500000};
    for (const Distribution& distribution : distributions) {
        // One key more, the place of a key listed again.
        Keys keys = distribution.make(kSizes[3] + 1);
        std::unordered_map<const void*, std::uint32_t> reference;
        reference.reserve(keys.size());
        for (std::uint32_t i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(reference.emplace(keys[i], i).second) << distribution.name << ": the keys are distinct";
        }
        for (const std::uint32_t count : kSizes) {
            SCOPED_TRACE(testing::Message() << distribution.name << ", " << count);
            PositionIndex index;
            for (std::uint32_t i = 0; i < count; ++i) {
                ASSERT_EQ(index.Add(i, keys.data()), std::make_pair(i, true)) << i;
            }
            // Listed again at the next position: refused with the first one.
            const void* const atCount = keys[count];
            for (std::uint32_t i = 0; i < count; i += 7) {
                keys[count] = keys[i];
                ASSERT_EQ(index.Add(count, keys.data()), std::make_pair(i, false)) << i;
            }
            keys[count] = atCount;
            for (std::uint32_t i = 0; i < count; ++i) {
                ASSERT_EQ(index.Find(keys[i], keys.data()), i) << i;
                // Every key is 16-byte aligned: 8 bytes on is never listed.
                const auto at = reinterpret_cast<std::uintptr_t>(keys[i]);
                ASSERT_EQ(index.Find(Address(at + 8), keys.data()), PositionIndex::kAbsent) << i;
                const auto next = reference.find(Address(at + 16));
                const bool listed = next != reference.end() && next->second < count;
                ASSERT_EQ(index.Find(Address(at + 16), keys.data()), listed ? next->second : PositionIndex::kAbsent)
                    << i;
            }
            EXPECT_LE(index.LongestProbe(keys.data()), 64u);
        }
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
            const std::uint32_t choice = random() % 7;
            if (choice < 3) {
                counts.Add(Address(key));
                ++reference[key];
            } else if (choice < 5) {
                // Listed once more only when not listed at all.
                const bool absent = reference[key] == 0;
                ASSERT_EQ(counts.AddIfAbsent(Address(key)), absent) << step;
                if (absent) {
                    reference[key] = 1;
                }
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
    EXPECT_FALSE(none.AddIfAbsent(nullptr));
    EXPECT_FALSE(none.Contains(nullptr)) << "null is never held";
    EXPECT_FALSE(none.Remove(nullptr));
}

}  // namespace
