/*
 * Keys are hashed into buckets of singly linked associations, which come from a free list that
 * blocks refill. An insertion creates the table if there is none, or grows it if it is full,
 * before it picks a bucket, because the bucket depends on the table size. Growth relinks
 * associations without moving them in memory, so a reference to a value holds until its key is
 * removed or the map is emptied. A walk uses the address of the next association as its position.
 */
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/PrefetchLines.h"

namespace {

// All bits set cannot be the address of an aligned association, and it differs from the null that
// ends a walk.
constexpr std::uintptr_t kStartPosition = ~std::uintptr_t{0};
// No table grows past this many buckets; beyond it the chains lengthen.
constexpr std::uint32_t kLargestTable = 0x7FFFFFFF;

// The low four bits are dropped, so 0x1000 and 0x1008 both go to bucket 256 of 4099; Find tells
// them apart by the whole key. The table size must not be 0.
std::uint32_t BucketIn(std::uintptr_t key, std::uint32_t tableSize) noexcept {
    return static_cast<std::uint32_t>(key >> 4) % tableSize;
}

}  // namespace

RkMapPtrToPtr::RkMapPtrToPtr(std::intptr_t blockSize)
    : hashTable(nullptr),
      hashTableSize(kDefaultTableSize),
      count(0),
      freeList(nullptr),
      blocks(nullptr),
      blockSize(static_cast<std::uintptr_t>(blockSize < 1 ? kDefaultBlockSize : blockSize)) {}

RkMapPtrToPtr::~RkMapPtrToPtr() { RemoveAll(); }

void RkMapPtrToPtr::InitHashTable(std::uint32_t tableSize, bool allocate) {
    const std::uint32_t size = tableSize == 0 ? kDefaultTableSize : tableSize;
    // Allocated before the old table is deleted, so a throwing new leaves the map as it was. The
    // zeroing matters because a null ends each chain.
    Association** const table = allocate ? new Association*[size]() : nullptr;
    delete[] hashTable;
    hashTable = table;
    hashTableSize = size;
}

std::uint32_t RkMapPtrToPtr::BucketOf(std::uintptr_t key) const noexcept { return BucketIn(key, hashTableSize); }

void RkMapPtrToPtr::Grow() {
    // At the largest size let through, 0x3FFFFFFF, doubling plus one gives 0x7FFFFFFF, so the
    // 32-bit arithmetic below cannot wrap.
    if (hashTableSize > kLargestTable / 2) {
        return;
    }
    // From 4099 this asks for 8199 and gets 8209, the next prime.
    const std::uint32_t size = palvex::detail::PrimeAtLeast(2 * hashTableSize + 1);
    Association** const table = new Association*[size]();
    // Old buckets from the last, each chain from its oldest, each pushed at
    // the head of its new bucket: the keys of one old bucket stay newest
    // first, and lower old buckets come first.
    for (std::uint32_t bucket = hashTableSize; bucket-- > 0;) {
        // Two reversals cancel out: a chain C, B, A becomes A, B, C here, and pushing at the head
        // below restores C before B before A.
        Association* oldestFirst = nullptr;
        for (Association* assoc = hashTable[bucket]; assoc != nullptr;) {
            Association* const next = assoc->next;
            assoc->next = oldestFirst;
            oldestFirst = assoc;
            assoc = next;
        }
        for (Association* assoc = oldestFirst; assoc != nullptr;) {
            Association* const next = assoc->next;
            Association*& head = table[BucketIn(assoc->key, size)];
            assoc->next = head;
            head = assoc;
            assoc = next;
        }
    }
    delete[] hashTable;
    hashTable = table;
    hashTableSize = size;
}

RkMapPtrToPtr::Association* RkMapPtrToPtr::Find(std::uintptr_t key) const noexcept {
    if (hashTable == nullptr) {
        return nullptr;
    }
    for (Association* assoc = hashTable[BucketOf(key)]; assoc != nullptr; assoc = assoc->next) {
        if (assoc->key == key) {
            return assoc;
        }
    }
    return nullptr;
}

void RkMapPtrToPtr::AllocateBlock() {
    // One extra association, at index 0, carries the link between blocks and is never handed out:
    // a block size of 10 allocates 11.
    Association* const block = new Association[blockSize + 1];
    block[0].next = blocks;
    blocks = block;
    // Last to first, so that the block's first association is handed out first.
    for (std::uintptr_t i = blockSize; i >= 1; --i) {
        block[i].next = freeList;
        freeList = &block[i];
    }
}

RkMapPtrToPtr::Association* RkMapPtrToPtr::NewAssociation() {
    if (freeList == nullptr) {
        AllocateBlock();
    }
    Association* const assoc = freeList;
    freeList = assoc->next;
    return assoc;
}

std::uintptr_t& RkMapPtrToPtr::operator[](std::uintptr_t key) {
    if (Association* const found = Find(key)) {
        return found->value;
    }
    return Insert(key);
}

// The key must be absent, since no search is made here.
std::uintptr_t& RkMapPtrToPtr::Insert(std::uintptr_t key) {
    if (hashTable == nullptr) {
        InitHashTable(hashTableSize, true);
    } else if (count >= hashTableSize) {
        Grow();
    }
    // Taken before the count changes, so a failed block allocation leaves the count right. Its
    // fields hold leftovers until all three are set below.
    Association* const assoc = NewAssociation();
    ++count;
    Association*& head = hashTable[BucketOf(key)];
    assoc->key = key;
    assoc->value = 0;
    assoc->next = head;
    head = assoc;
    return assoc->value;
}

bool RkMapPtrToPtr::Lookup(std::uintptr_t key, std::uintptr_t& value) const {
    const Association* const found = Find(key);
    if (found == nullptr) {
        return false;
    }
    value = found->value;
    return true;
}

std::uintptr_t RkMapPtrToPtr::GetValue(std::uintptr_t key) const {
    const Association* const found = Find(key);
    return found == nullptr ? 0 : found->value;
}

bool RkMapPtrToPtr::RemoveKey(std::uintptr_t key) {
    if (hashTable == nullptr) {
        return false;
    }
    // The link points at whichever pointer leads to the association, so a bucket's head and a
    // later entry are unlinked the same way.
    for (Association** link = &hashTable[BucketOf(key)]; *link != nullptr; link = &(*link)->next) {
        Association* const assoc = *link;
        if (assoc->key != key) {
            continue;
        }
        *link = assoc->next;
        assoc->next = freeList;
        freeList = assoc;
        if (--count == 0) {
            // This frees the block that holds assoc too, so nothing may touch it afterwards.
            RemoveAll();
        }
        return true;
    }
    return false;
}

// The table size is kept, so the next insertion makes a table as large as the last one. The free
// list has to be dropped because its entries lie inside the blocks deleted here.
void RkMapPtrToPtr::RemoveAll() {
    delete[] hashTable;
    hashTable = nullptr;
    count = 0;
    freeList = nullptr;
    while (blocks != nullptr) {
        // The link is stored in the block itself, so it is read before the block is deleted.
        Association* const previous = blocks[0].next;
        delete[] blocks;
        blocks = previous;
    }
}

std::size_t RkMapPtrToPtr::GetBlockCount() const noexcept {
    std::size_t n = 0;
    for (const Association* block = blocks; block != nullptr; block = block[0].next) {
        ++n;
    }
    return n;
}

RkMapPtrToPtr::Position RkMapPtrToPtr::StartPosition() noexcept {
    return reinterpret_cast<Position>(kStartPosition);
}

RkMapPtrToPtr::Association* RkMapPtrToPtr::FirstInBucketsFrom(std::uint32_t bucket) const noexcept {
    if (hashTable == nullptr) {
        return nullptr;
    }
    // Starting at the table size, as after the last bucket, finds nothing and returns null.
    for (std::uint32_t i = bucket; i < hashTableSize; ++i) {
        if (hashTable[i] != nullptr) {
            return hashTable[i];
        }
    }
    return nullptr;
}

// The position moves on before the caller sees the key, so removing the key just returned is
// harmless to the walk. Removing the one the position now names is not, and an insertion that
// grows the table reorders what is left.
void RkMapPtrToPtr::GetNextAssoc(Position& position, std::uintptr_t& key, std::uintptr_t& value) const {
    const Association* current = static_cast<const Association*>(position);
    if (position == StartPosition()) {
        current = FirstInBucketsFrom(0);
    }
    if (current == nullptr) {
        // Key and value stay untouched on this path.
        position = nullptr;
        return;
    }
    const Association* next = current->next;
    if (next == nullptr) {
        next = FirstInBucketsFrom(BucketOf(current->key) + 1);
    }
    position = next;
    key = current->key;
    value = current->value;
}

template <class Field>
void RkMapPtrToPtr::Collect(RkgArray<std::uintptr_t>& out, Field field) const {
    out.size = 0;
    // Without this test an empty map would yield one entry of zeros, as the loop body runs once
    // before the position turns null.
    if (count == 0) {
        return;
    }
    Position position = StartPosition();
    while (position != nullptr) {
        std::uintptr_t key = 0;
        std::uintptr_t value = 0;
        GetNextAssoc(position, key, value);
        out.Append(field(key, value));
    }
}

void RkMapPtrToPtr::GetKeys(RkgArray<std::uintptr_t>& keys) const {
    Collect(keys, [](std::uintptr_t key, std::uintptr_t) { return key; });
}

void RkMapPtrToPtr::GetValues(RkgArray<std::uintptr_t>& values) const {
    Collect(values, [](std::uintptr_t, std::uintptr_t value) { return value; });
}

namespace palvex::detail {

std::uintptr_t& EnterAbsentKey(RkMapPtrToPtr& map, std::uintptr_t key) { return map.Insert(key); }

void PrefetchBucket(const RkMapPtrToPtr& map, std::uintptr_t key) noexcept {
    // A map without a table has nothing to load. The hint goes stale if the table grows before the
    // key is entered.
    if (map.hashTable != nullptr) {
        palvex::detail::PrefetchLineForWrite(&map.hashTable[map.BucketOf(key)]);
    }
}

void PrefetchBucketHead(const RkMapPtrToPtr& map, std::uintptr_t key) noexcept {
    if (map.hashTable != nullptr) {
        if (const RkMapPtrToPtr::Association* const head = map.hashTable[map.BucketOf(key)]; head != nullptr) {
            palvex::detail::PrefetchLine(head);
        }
    }
}

// Trial division up to the square root: 8 fails on 2, 9 on 3, 10 on 2, so 8 gives 11. Callers here
// pass at most 0x7FFFFFFF, itself prime, so neither the search nor d * d overflows.
std::uint32_t PrimeAtLeast(std::uint32_t n) {
    const auto isPrime = [](std::uint32_t v) {
        if (v < 2) {
            return false;
        }
        for (std::uint32_t d = 2; d * d <= v; ++d) {
            if (v % d == 0) {
                return false;
            }
        }
        return true;
    };
    while (!isPrime(n)) {
        ++n;
    }
    return n;
}

void SizeBucketsFor(RkMapPtrToPtr& map, std::size_t entries) {
    // Clamped while still a size_t, so that the cast below loses nothing.
    const std::size_t wanted = entries < kLargestTable ? entries : kLargestTable;
    // Only an empty map qualifies, because InitHashTable discards the chains. For 5000 entries the
    // default 4099 buckets become 5003.
    if (map.GetCount() == 0 && wanted > map.GetHashTableSize()) {
        map.InitHashTable(PrimeAtLeast(static_cast<std::uint32_t>(wanted)), false);
    }
}

}  // namespace palvex::detail
