#pragma once
// Map from one pointer-sized value to another: old-to-new object maps and sets
// of visited objects. The bucket table starts at the size given (4099 by
// default) and grows to about twice its size whenever an insertion would put
// more entries than buckets in it, so that a lookup stays short however many
// entries a walk records; associations are carved from blocks, so that many
// entries cost one allocation per block. The iteration order (bucket index,
// then newest first within a bucket) is observable: it is that of the table's
// current size. A growth keeps the keys of one former bucket newest first and
// the former buckets in ascending order within each new bucket.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkMapPtrToPtr;

namespace palvex::detail {
// operator[] for a key the caller knows to be absent (a key that names an
// object made since the map was last emptied): the entry goes in without the
// walk of its bucket, whose cache miss is the cost of filling a large map.
// Were the key present after all, the new entry would hide the old one from
// every lookup, as operator[]'s overwrite would.
PALVEX_API std::uintptr_t& EnterAbsentKey(RkMapPtrToPtr& map, std::uintptr_t key);
// Starts loading the bucket that an insertion of the key would take now,
// changing nothing: a caller that knows a key some work before entering it
// lets the cache miss overlap that work.
PALVEX_API void PrefetchBucket(const RkMapPtrToPtr& map, std::uintptr_t key) noexcept;
// Starts loading the newest association of the key's bucket, changing
// nothing: the step after PrefetchBucket, once the bucket had time to come
// in (it reads the bucket).
PALVEX_API void PrefetchBucketHead(const RkMapPtrToPtr& map, std::uintptr_t key) noexcept;
}  // namespace palvex::detail

class PALVEX_API RkMapPtrToPtr {
public:
    // An iteration position: an association, the start position, or null
    // (no more associations).
    using Position = const void*;

    static constexpr std::uint32_t kDefaultTableSize = 4099;
    static constexpr std::intptr_t kDefaultBlockSize = 10;

    // A block size below 1 becomes 10.
    explicit RkMapPtrToPtr(std::intptr_t blockSize = kDefaultBlockSize);
    RkMapPtrToPtr(const RkMapPtrToPtr&) = delete;
    RkMapPtrToPtr& operator=(const RkMapPtrToPtr&) = delete;
    virtual ~RkMapPtrToPtr();

    // For an empty map: a size of 0 means 4099. Deletes the bucket table and,
    // with `allocate`, makes a zeroed one; the size is kept either way (until
    // the entries outnumber it). Associations of a map with entries become
    // unreachable until RemoveAll.
    void InitHashTable(std::uint32_t tableSize, bool allocate = true);

    // The value of the key, inserted as 0 when absent.
    std::uintptr_t& operator[](std::uintptr_t key);
    // True and the value when present; false with `value` untouched.
    bool Lookup(std::uintptr_t key, std::uintptr_t& value) const;
    // The value, or 0 when absent.
    std::uintptr_t GetValue(std::uintptr_t key) const;
    // False when absent. The association goes to the free list; the map frees
    // its table and blocks when its last entry goes.
    bool RemoveKey(std::uintptr_t key);
    void RemoveAll();

    // The position before the first association; start with it only when the
    // count is not 0.
    static Position StartPosition() noexcept;
    // The key and value at `position`, which moves to the next association or
    // to null after the last.
    void GetNextAssoc(Position& position, std::uintptr_t& key, std::uintptr_t& value) const;
    // The keys (values) in iteration order; the array's size is set to 0 first.
    void GetKeys(RkgArray<std::uintptr_t>& keys) const;
    void GetValues(RkgArray<std::uintptr_t>& values) const;

    std::uintptr_t GetCount() const noexcept { return count; }
    std::uint32_t GetHashTableSize() const noexcept { return hashTableSize; }
    bool HasHashTable() const noexcept { return hashTable != nullptr; }
    std::uintptr_t GetBlockSize() const noexcept { return blockSize; }
    // Blocks in the chain (a walk of it).
    std::size_t GetBlockCount() const noexcept;

private:
    friend std::uintptr_t& palvex::detail::EnterAbsentKey(RkMapPtrToPtr& map, std::uintptr_t key);
    friend void palvex::detail::PrefetchBucket(const RkMapPtrToPtr& map, std::uintptr_t key) noexcept;
    friend void palvex::detail::PrefetchBucketHead(const RkMapPtrToPtr& map, std::uintptr_t key) noexcept;

    struct Association {
        Association* next;
        std::uintptr_t key;
        std::uintptr_t value;
    };

    std::uint32_t BucketOf(std::uintptr_t key) const noexcept;
    // A table of about twice the size, the associations moved into it.
    void Grow();
    Association* Find(std::uintptr_t key) const noexcept;
    // Steps 2 to 4 of operator[]: a new association for the key.
    std::uintptr_t& Insert(std::uintptr_t key);
    Association* FirstInBucketsFrom(std::uint32_t bucket) const noexcept;
    Association* NewAssociation();
    void AllocateBlock();
    template <class Field>
    void Collect(RkgArray<std::uintptr_t>& out, Field field) const;

    Association** hashTable;
    std::uint32_t hashTableSize;
    std::uintptr_t count;
    Association* freeList;
    // The newest block; each block is one array whose first association holds
    // (in `next`) the link to the previous block, followed by the block's
    // associations.
    Association* blocks;
    std::uintptr_t blockSize;
};

namespace palvex::detail {

// The smallest prime not below n (2 for n below 2).
std::uint32_t PrimeAtLeast(std::uint32_t n);

// Gives an empty map one bucket per entry it is about to receive, when that is
// more than it has, so that filling it needs no growth; the table is made on
// first insert.
void SizeBucketsFor(RkMapPtrToPtr& map, std::size_t entries);

}  // namespace palvex::detail
