#pragma once
// Flat tables (open addressing, linear probing, at most half full) for the
// lists that take one pointer per item of a build or a write and must tell
// at once whether a pointer is listed:
// - PositionIndex finds a pointer's position in the owner's own array of
//   them, holding 4 bytes per slot: the position;
// - PointerCounts holds how many times each pointer is listed, 8 bytes per
//   slot: one slot per listing.
// Both stay small, so that a large list takes few fresh pages.
//
// The home slot keeps the address's place within its 4 KiB page and mixes
// only the page number. Objects made one after another sit in few pages, so
// their slots fall in one short run of the table: a listing in allocation
// order walks the table nearly in order, where a fully mixed hash pays a
// cache miss for every item once the table outgrows the cache. Pages still
// land at random, so no address pattern piles up more than a page's worth of
// keys. No iteration: its order would depend on the addresses.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgArray.h"

namespace palvex::detail {

// Appends to an array that takes one entry per item of a build or a write:
// past a few dozen slots a full array doubles, where the array's own growth
// by a tenth copies each entry about ten times over into a fresh block each
// time, fresh pages on a large list. Small arrays grow as before, so that
// their storage stays as small. The index of the new element.
template <class T>
std::uint32_t AppendDoubling(RkgArray<T>& array, const T& element) {
    constexpr std::uint32_t kDoublingFrom = 64;
    if (array.size == array.capacity && array.capacity >= kDoublingFrom && array.capacity <= 0x7FFFFFFFu) {
        // The element may lie in the storage that moves.
        const T kept(element);
        array.Reserve(2 * array.capacity);
        return array.Append(kept);
    }
    return array.Append(element);
}

inline std::size_t HomeSlotOf(const void* key, std::size_t mask) noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    const auto page = static_cast<std::uint64_t>(bits >> 12);
    const auto mixed = static_cast<std::size_t>((page * 0x9E3779B97F4A7C15ull) >> 24);
    // 32-byte steps within the page: objects are at least 16-byte aligned,
    // and most are larger than 32 bytes.
    return (mixed + static_cast<std::size_t>((bits >> 5) & 127)) & mask;
}

// The positions of an array of pointers (null included), each listed once.
// Every call names the array as it is now (`keys`, `keys[p]` the pointer at
// position p); the index holds positions only, so it follows the array when
// the array moves.
class PositionIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

    // The key's position, kAbsent when it is not indexed.
    template <class T>
    std::uint32_t Find(const void* key, const T* const* keys) const {
        if (count == 0) {
            return kAbsent;
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = HomeSlotOf(key, mask);; i = (i + 1) & mask) {
            const std::uint32_t slot = slots[i];
            if (slot == kEmpty) {
                return kAbsent;
            }
            if (keys[slot - 1] == key) {
                return slot - 1;
            }
        }
    }
    // Indexes `keys[position]` unless the key is indexed already; the key's
    // position either way, with true when it was added. Every key indexed
    // so far must still be at its position in `keys`.
    template <class T>
    std::pair<std::uint32_t, bool> Add(std::uint32_t position, const T* const* keys) {
        if (2 * (count + 1) > slots.size()) {
            Rehash(slots.empty() ? kFirstSize : 2 * slots.size(), keys);
        }
        const void* const key = keys[position];
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = HomeSlotOf(key, mask);; i = (i + 1) & mask) {
            const std::uint32_t slot = slots[i];
            if (slot == kEmpty) {
                slots[i] = position + 1;
                ++count;
                return {position, true};
            }
            if (keys[slot - 1] == key) {
                return {slot - 1, false};
            }
        }
    }
    // Empties the index; the table is kept for the next filling.
    void Clear() noexcept {
        if (count != 0) {
            std::fill(slots.begin(), slots.end(), kEmpty);
            count = 0;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::size_t kFirstSize = 64;

    template <class T>
    void Rehash(std::size_t size, const T* const* keys) {
        std::vector<std::uint32_t> larger(size, kEmpty);
        const std::size_t mask = size - 1;
        for (const std::uint32_t slot : slots) {
            if (slot == kEmpty) {
                continue;
            }
            std::size_t i = HomeSlotOf(keys[slot - 1], mask);
            while (larger[i] != kEmpty) {
                i = (i + 1) & mask;
            }
            larger[i] = slot;
        }
        slots.swap(larger);
    }

    std::vector<std::uint32_t> slots;
    std::size_t count = 0;
};

// How many times each non-null pointer is listed: a pointer listed n times
// fills n slots, and a list holds a pointer more than once only rarely.
class PointerCounts {
public:
    bool Contains(const void* key) const {
        if (key == nullptr || count == 0) {
            return false;
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = HomeSlotOf(key, mask); slots[i] != nullptr; i = (i + 1) & mask) {
            if (slots[i] == key) {
                return true;
            }
        }
        return false;
    }
    // One listing more; null is never held.
    void Add(const void* key) {
        if (key == nullptr) {
            return;
        }
        if (2 * (count + 1) > slots.size()) {
            Rehash(slots.empty() ? kFirstSize : 2 * slots.size());
        }
        Place(slots, key);
        ++count;
    }
    // One listing less: false when the key is not listed. The later keys of
    // the run move back into the freed slot, so that no search stops early
    // at it.
    bool Remove(const void* key) {
        if (key == nullptr || count == 0) {
            return false;
        }
        const std::size_t mask = slots.size() - 1;
        std::size_t hole = HomeSlotOf(key, mask);
        while (slots[hole] != key) {
            if (slots[hole] == nullptr) {
                return false;
            }
            hole = (hole + 1) & mask;
        }
        for (std::size_t i = (hole + 1) & mask; slots[i] != nullptr; i = (i + 1) & mask) {
            // A key may fill the hole unless its home lies after the hole on
            // its way to its slot.
            const std::size_t home = HomeSlotOf(slots[i], mask);
            if (((i - home) & mask) >= ((i - hole) & mask)) {
                slots[hole] = slots[i];
                hole = i;
            }
        }
        slots[hole] = nullptr;
        --count;
        return true;
    }
    // Room for n listings without growing.
    void Reserve(std::size_t n) {
        std::size_t wanted = slots.empty() ? kFirstSize : slots.size();
        while (wanted < 2 * n) {
            wanted *= 2;
        }
        if (wanted != slots.size()) {
            Rehash(wanted);
        }
    }

private:
    static constexpr std::size_t kFirstSize = 64;

    static void Place(std::vector<const void*>& table, const void* key) {
        const std::size_t mask = table.size() - 1;
        std::size_t i = HomeSlotOf(key, mask);
        while (table[i] != nullptr) {
            i = (i + 1) & mask;
        }
        table[i] = key;
    }
    void Rehash(std::size_t size) {
        std::vector<const void*> larger(size, nullptr);
        for (const void* key : slots) {
            if (key != nullptr) {
                Place(larger, key);
            }
        }
        slots.swap(larger);
    }

    std::vector<const void*> slots;
    std::size_t count = 0;
};

}  // namespace palvex::detail
