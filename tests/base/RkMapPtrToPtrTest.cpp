/*
 * Exercises a hash map from pointer-sized keys to pointer-sized values, whose entries are chained
 * per bucket and carved out of blocks. The bucket is the key shifted right by 4, cut to 32 bits,
 * modulo the table size, and the tests build colliding keys from that rule. They pin the iteration
 * order, the moments when table and blocks are made or freed, growth, and the addresses of stored
 * values. Most go through the subscript, which inserts a missing key, and read back with GetValue
 * or a full iteration. The last test compares the subscript with a faster entry path that skips
 * the search.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"

namespace {

// Keys one bucket apart from each other (the hash drops the low 4 bits).
std::uintptr_t KeyInBucket(std::uintptr_t bucket) { return bucket << 4; }

// Adding kBuckets * 16 to a key moves it on by a full table, so it lands in the same bucket of a
// default-sized map.
constexpr std::uintptr_t kBuckets = RkMapPtrToPtr::kDefaultTableSize;

// Walks the map from the start position until GetNextAssoc sets the position to null, and returns
// the keys in the order met. The callers here pass maps with at least one entry.
std::vector<std::uintptr_t> IteratedKeys(const RkMapPtrToPtr& map) {
    std::vector<std::uintptr_t> keys;
    RkMapPtrToPtr::Position position = RkMapPtrToPtr::StartPosition();
    while (position != nullptr) {
        std::uintptr_t key = 0;
        std::uintptr_t value = 0;
        map.GetNextAssoc(position, key, value);
        // Checks the walk against the lookup. This holds only while keys are unique: an older
        // duplicate would show its own value here, but the lookup would give the newer one.
        EXPECT_EQ(value, map.GetValue(key));
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::uintptr_t> ToVector(const RkgArray<std::uintptr_t>& array) {
    return std::vector<std::uintptr_t>(array.data, array.data + array.size);
}

}  // namespace

TEST(RkMapPtrToPtr, StartsWithoutTableOrBlocks) {
    const RkMapPtrToPtr map;
    EXPECT_FALSE(map.HasHashTable());
    EXPECT_EQ(map.GetHashTableSize(), 4099u);
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetBlockCount(), 0u);
    EXPECT_EQ(map.GetBlockSize(), 10u);
    // An absent key reads as 0, just like a stored 0. Lookup is the call that tells them apart.
    EXPECT_EQ(map.GetValue(0x1000), 0u);
}

TEST(RkMapPtrToPtr, BlockSizeBelowOneBecomesTen) {
    for (const std::intptr_t given : {std::intptr_t{0}, std::intptr_t{-3}}) {
        RkMapPtrToPtr map(given);
        EXPECT_EQ(map.GetBlockSize(), 10u) << given;
        // Ten keys fill the first block exactly, so the eleventh, added after the loop, needs a
        // second one.
        for (std::uintptr_t i = 0; i < 10; ++i) {
            map[KeyInBucket(i)] = i;
        }
        EXPECT_EQ(map.GetBlockCount(), 1u) << given;
        map[KeyInBucket(10)] = 10;
        EXPECT_EQ(map.GetBlockCount(), 2u) << given;
    }
}

TEST(RkMapPtrToPtr, ElevenKeysTakeTwoBlocksAndRemovingThemAllFreesEverything) {
    RkMapPtrToPtr map(10);
    for (std::uintptr_t i = 0; i < 11; ++i) {
        // Values start at 1, so that a stored value cannot be mistaken for the 0 of an absent key.
        map[KeyInBucket(i) + 0x100000] = i + 1;
    }
    EXPECT_EQ(map.GetCount(), 11u);
    EXPECT_EQ(map.GetBlockCount(), 2u);
    for (std::uintptr_t i = 0; i < 11; ++i) {
        EXPECT_EQ(map.GetValue(KeyInBucket(i) + 0x100000), i + 1);
        EXPECT_TRUE(map.RemoveKey(KeyInBucket(i) + 0x100000));
    }
    EXPECT_EQ(map.GetCount(), 0u);
    // Removing the last entry releases the table and the blocks, but the table size is remembered
    // for the next insertion.
    EXPECT_FALSE(map.HasHashTable());
    EXPECT_EQ(map.GetBlockCount(), 0u);
    EXPECT_EQ(map.GetHashTableSize(), 4099u);
    for (std::uintptr_t i = 0; i < 11; ++i) {
        EXPECT_EQ(map.GetValue(KeyInBucket(i) + 0x100000), 0u);
    }
}

TEST(RkMapPtrToPtr, IteratesByBucketThenNewestFirst) {
    RkMapPtrToPtr map;
    // 0x1000 lies in bucket 256. Adding 4099 * 16 = 65584 gives 256 + 4099 before the modulo,
    // which is bucket 256 again.
    const std::uintptr_t sameBucket = 0x1000 + kBuckets * 16;
    map[0x20] = 1;
    map[0x1000] = 2;
    map[sameBucket] = 3;
    const std::vector<std::uintptr_t> expected = {0x20, 0x1000 + 65584, 0x1000};
    EXPECT_EQ(IteratedKeys(map), expected);

    RkgArray<std::uintptr_t> keys;
    keys.Append(99);  // GetKeys starts the array over
    map.GetKeys(keys);
    EXPECT_EQ(ToVector(keys), expected);
    RkgArray<std::uintptr_t> values;
    map.GetValues(values);
    // Values come in the order of the keys: 1 from bucket 2, then 3 before 2, because the newer
    // entry stands first in bucket 256.
    EXPECT_EQ(ToVector(values), (std::vector<std::uintptr_t>{1, 3, 2}));
}

TEST(RkMapPtrToPtr, IterationCrossesEmptyBucketsToTheLastOne) {
    RkMapPtrToPtr map;
    // The last bucket is filled first, so the expected order can only come from the buckets (0,
    // 2049, 4098) and not from the order of insertion.
    map[KeyInBucket(kBuckets - 1)] = 1;
    map[KeyInBucket(0)] = 2;
    map[KeyInBucket(kBuckets / 2)] = 3;
    EXPECT_EQ(IteratedKeys(map),
              (std::vector<std::uintptr_t>{KeyInBucket(0), KeyInBucket(kBuckets / 2), KeyInBucket(kBuckets - 1)}));
}

TEST(RkMapPtrToPtr, SubscriptInsertsZeroOnceAndReturnsTheStoredValue) {
    RkMapPtrToPtr map;
    // Reading through the subscript already inserts the key with value 0, so the count is 1 from
    // here on.
    EXPECT_EQ(map[0x40], 0u);
    map[0x40] = 77;
    std::uintptr_t& again = map[0x40];
    EXPECT_EQ(again, 77u);
    EXPECT_EQ(map.GetCount(), 1u);
    again = 78;
    EXPECT_EQ(map.GetValue(0x40), 78u);
}

TEST(RkMapPtrToPtr, LookupOfAnAbsentKeyLeavesTheOutValue) {
    RkMapPtrToPtr map;
    std::uintptr_t out = 1234;
    EXPECT_FALSE(map.Lookup(0x50, out));  // no table yet
    map[0x60] = 5;
    EXPECT_FALSE(map.Lookup(0x50, out));
    EXPECT_EQ(out, 1234u);
    EXPECT_TRUE(map.Lookup(0x60, out));
    EXPECT_EQ(out, 5u);
}

TEST(RkMapPtrToPtr, RemoveKeyOfAnAbsentKeyAnswersFalse) {
    RkMapPtrToPtr map;
    EXPECT_FALSE(map.RemoveKey(0x10));  // no table
    map[0x10] = 1;
    map[0x10 + kBuckets * 16] = 2;  // same bucket
    EXPECT_FALSE(map.RemoveKey(0x20));
    // This key shares the bucket with both entries but equals neither, so the search has to
    // compare whole keys down to the end of the chain.
    EXPECT_FALSE(map.RemoveKey(0x10 + 2 * kBuckets * 16));
    EXPECT_EQ(map.GetCount(), 2u);
    // The older entry stands behind the newer one in the chain. Taking it out must leave the newer
    // one reachable.
    EXPECT_TRUE(map.RemoveKey(0x10));
    EXPECT_EQ(map.GetValue(0x10 + kBuckets * 16), 2u);
    EXPECT_EQ(map.GetValue(0x10), 0u);
}

TEST(RkMapPtrToPtr, BlockHandsOutItsAssociationsInOrder) {
    RkMapPtrToPtr map(4);
    const auto* first = reinterpret_cast<const char*>(&map[0x100]);
    const auto* second = reinterpret_cast<const char*>(&map[0x200]);
    // Subscript results are addresses of values, so their distance in bytes is the size of one
    // association: three pointer-sized words.
    EXPECT_EQ(second - first, static_cast<std::ptrdiff_t>(3 * sizeof(void*)));
}

TEST(RkMapPtrToPtr, FreedAssociationIsReusedBeforeANewBlock) {
    // With three associations to a block, 0x100 and 0x200 take two, 0x300 reuses the freed one,
    // 0x400 takes the third, and 0x500 is the first to need another block.
    RkMapPtrToPtr map(3);
    map[0x100] = 1;
    const std::uintptr_t* const freed = &map[0x200];
    ASSERT_TRUE(map.RemoveKey(0x200));
    map[0x300] = 3;  // takes the freed association before the block's third
    EXPECT_EQ(&map[0x300], freed);
    map[0x400] = 4;
    EXPECT_EQ(map.GetBlockCount(), 1u);
    map[0x500] = 5;
    EXPECT_EQ(map.GetBlockCount(), 2u);
}

TEST(RkMapPtrToPtr, RemoveAllKeepsTheTableSizeAndAllowsReuse) {
    RkMapPtrToPtr map;
    map.InitHashTable(17);
    EXPECT_TRUE(map.HasHashTable());
    map[0x10] = 1;
    // 0x10 lies in bucket 1, and 1 + 17 modulo 17 is 1 again.
    map[0x10 + 17 * 16] = 2;  // same bucket of 17
    EXPECT_EQ(IteratedKeys(map), (std::vector<std::uintptr_t>{0x10 + 17 * 16, 0x10}));
    map.RemoveAll();
    EXPECT_FALSE(map.HasHashTable());
    EXPECT_EQ(map.GetBlockCount(), 0u);
    // The size set by hand outlives RemoveAll, and the next insertion makes a table again.
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    map[0x30] = 3;
    EXPECT_EQ(map.GetValue(0x30), 3u);
    EXPECT_EQ(map.GetCount(), 1u);
}

TEST(RkMapPtrToPtr, InitHashTableWithZeroOrWithoutAllocation) {
    RkMapPtrToPtr map;
    // With false only the size is recorded; no table is allocated yet.
    map.InitHashTable(17, false);
    EXPECT_FALSE(map.HasHashTable());
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    // Zero selects the default size and does not keep the 17 set before.
    map.InitHashTable(0);
    EXPECT_TRUE(map.HasHashTable());
    EXPECT_EQ(map.GetHashTableSize(), 4099u);
}

TEST(RkMapPtrToPtr, HashUsesKeyBitsAboveFour) {
    RkMapPtrToPtr map;
    // Keys differing only in the low 4 bits share a bucket: newest first.
    map[0x70] = 1;
    map[0x7F] = 2;
    // A key whose shifted value passes 32 bits is truncated before the modulo.
    const std::uintptr_t wide = (std::uintptr_t{1} << 36) | 0x10;
    // The shifted key is 2^32 + 1. Cut to 32 bits it is 1, so it comes before bucket 7. Without
    // the cut it would fall into bucket 2305 and come last.
    map[wide] = 3;
    EXPECT_EQ(IteratedKeys(map), (std::vector<std::uintptr_t>{wide, 0x7F, 0x70}));
}

// Entries never outnumber buckets: a table of the default size or of one set
// by hand grows as it fills, and every key stays found and iterated once.
TEST(RkMapPtrToPtr, TheTableGrowsToKeepAtMostOneEntryPerBucket) {
    struct Row {
        std::uint32_t initial;  // 0: the default
        std::uintptr_t entries;
    };
    // The rows stand on both sides of the limit: 4099 entries just fill 4099 buckets without
    // growth, and 4100 force one. 50000 entries, or 1000 from a single bucket, need repeated
    // growth or large steps.
    for (const Row row : {Row{0, 4099}, Row{0, 4100}, Row{0, 50000}, Row{17, 18}, Row{1, 1000}}) {
        SCOPED_TRACE(row.entries);
        RkMapPtrToPtr map;
        if (row.initial != 0) {
            map.InitHashTable(row.initial);
        }
        const std::uint32_t start = map.GetHashTableSize();
        for (std::uintptr_t i = 0; i < row.entries; ++i) {
            map[KeyInBucket(i * 7) + 0x100000] = i + 1;
            ASSERT_LE(map.GetCount(), map.GetHashTableSize()) << "after " << i + 1;
        }
        EXPECT_EQ(map.GetHashTableSize() > start, row.entries > start);
        for (std::uintptr_t i = 0; i < row.entries; ++i) {
            ASSERT_EQ(map.GetValue(KeyInBucket(i * 7) + 0x100000), i + 1);
        }
        const std::vector<std::uintptr_t> keys = IteratedKeys(map);
        EXPECT_EQ(keys.size(), row.entries);
        // A set drops duplicates, so equal sizes mean that no key was met twice.
        EXPECT_EQ(std::set<std::uintptr_t>(keys.begin(), keys.end()).size(), row.entries);
    }
}

// After a growth the order is that of the grown table: by bucket, and the keys
// that shared a bucket before keep their newest-first order.
TEST(RkMapPtrToPtr, AGrownTableIteratesByItsOwnBucketsAndKeepsNewestFirst) {
    RkMapPtrToPtr map;
    map.InitHashTable(3);
    // 0 and 3 share bucket 0 of 3, and then bucket 0 of the grown 7 with 21.
    map[KeyInBucket(0)] = 1;
    // 21 modulo 3 is 0, so it joins key 0 and stands before it; 5 goes to bucket 2.
    map[KeyInBucket(21)] = 2;
    map[KeyInBucket(5)] = 3;
    EXPECT_EQ(IteratedKeys(map), (std::vector<std::uintptr_t>{KeyInBucket(21), KeyInBucket(0), KeyInBucket(5)}));
    map[KeyInBucket(1)] = 4;  // the fourth entry: 3 buckets become 7
    ASSERT_EQ(map.GetHashTableSize(), 7u);
    // In 7 buckets 21 and 0 both fall into bucket 0, 1 into bucket 1 and 5 into bucket 5. Moving
    // the entries must not turn the order of 21 and 0 around.
    EXPECT_EQ(IteratedKeys(map), (std::vector<std::uintptr_t>{KeyInBucket(21), KeyInBucket(0), KeyInBucket(1),
                                                              KeyInBucket(5)}));
    EXPECT_TRUE(map.RemoveKey(KeyInBucket(21)));
    EXPECT_EQ(map.GetValue(KeyInBucket(0)), 1u);
    EXPECT_EQ(map.GetValue(KeyInBucket(21)), 0u);
    map.RemoveAll();
    EXPECT_EQ(map.GetHashTableSize(), 7u) << "RemoveAll keeps the size";
}

// An association stays where it was when the table grows: a value reference
// taken before the growth still reaches the stored value.
TEST(RkMapPtrToPtr, ValuesStayInPlaceAcrossAGrowth) {
    RkMapPtrToPtr map;
    map.InitHashTable(2);
    std::uintptr_t& first = map[0x10];
    first = 5;
    for (std::uintptr_t i = 1; i < 40; ++i) {
        map[0x10 + i * 0x10] = i;
    }
    EXPECT_GT(map.GetHashTableSize(), 2u);
    // Compares addresses, not values: growth may relink an association but must not copy it
    // elsewhere, or references held by callers would dangle.
    EXPECT_EQ(&map[0x10], &first);
    EXPECT_EQ(map.GetValue(0x10), 5u);
}

TEST(RkMapPtrToPtr, AbsentKeysEnteredWithoutASearchFillTheMapAsTheSubscriptDoes) {
    // Enough keys for two growths, some sharing buckets, in a scattered order.
    std::vector<std::uintptr_t> keys;
    // The remainder picks the bucket bits and the quotient is added far above them. Remainders
    // stay below 8203, so their shifted values stay below 0x1000000 and the 12297 keys are all
    // different, as entering without a search requires.
    for (std::uintptr_t i = 0; i < 3 * kBuckets; ++i) {
        keys.push_back(KeyInBucket((i * 7919) % (2 * kBuckets + 5)) + ((i * 7919) / (2 * kBuckets + 5)) * 0x1000000);
    }
    RkMapPtrToPtr searched;
    RkMapPtrToPtr entered;
    palvex::detail::PrefetchBucket(entered, keys[0]);
    EXPECT_FALSE(entered.HasHashTable()) << "a prefetch makes no table";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        searched[keys[i]] = i + 1;
        palvex::detail::PrefetchBucket(entered, keys[i]);
        // No search is made for an existing entry, so the caller must know that the key is absent.
        // The returned reference is then assigned like a subscript result.
        palvex::detail::EnterAbsentKey(entered, keys[i]) = i + 1;
    }
    EXPECT_EQ(entered.GetCount(), searched.GetCount());
    EXPECT_EQ(entered.GetHashTableSize(), searched.GetHashTableSize());
    EXPECT_EQ(entered.GetBlockCount(), searched.GetBlockCount());
    // Equal order shows that both paths put new entries at the front of their chains and grow
    // alike.
    EXPECT_EQ(IteratedKeys(entered), IteratedKeys(searched));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(entered.GetValue(keys[i]), i + 1) << i;
    }
    // A key entered again after all: the new entry is the one every lookup
    // finds, as an overwrite would leave it.
    palvex::detail::EnterAbsentKey(entered, keys[5]) = 99;
    std::uintptr_t value = 0;
    ASSERT_TRUE(entered.Lookup(keys[5], value));
    EXPECT_EQ(value, 99u);
    EXPECT_EQ(entered[keys[5]], 99u);
}
