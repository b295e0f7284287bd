#pragma once
// Flat tables (open addressing, linear probing, at most half full) for the
// lists that take one pointer per item of a build or a write and must tell
// at once whether a pointer is listed:
// - PositionIndex finds a pointer's position in the owner's own array of
//   them, holding 4 bytes per slot: the position and a few bits of its key;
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
#include <bit>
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

// How far HomeSlotOf shifts the mixed page number for a table of
// `mask + 1` slots (a power of two): it keeps as many top bits as the table
// has slots. Kept by each table beside its size.
inline int HomeShiftOf(std::size_t mask) noexcept {
    return std::countl_zero(static_cast<std::uint64_t>(mask)) & 63;
}

// `mask`: the table's size less one; `shift`: HomeShiftOf(mask).
inline std::size_t HomeSlotOf(const void* key, std::size_t mask, int shift) noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    const auto page = static_cast<std::uint64_t>(bits >> 12);
    // The top bits of the product: pages one after another then land as
    // evenly apart as the golden ratio spreads them, at every table size, so
    // their runs of slots barely overlap. A fixed middle range of bits
    // spreads some runs of pages unevenly: their runs piled up, and past a
    // million keys an insertion probed tens of slots.
    const auto mixed = static_cast<std::size_t>((page * 0x9E3779B97F4A7C15ull) >> shift);
    // 32-byte steps within the page: objects are at least 16-byte aligned,
    // and most are larger than 32 bytes.
    return (mixed + static_cast<std::size_t>((bits >> 5) & 127)) & mask;
}

// The home slot of PositionIndex: as HomeSlotOf, with one slot for each
// 16-byte step of the page. Objects at least 32 bytes apart (as allocators
// hand them out) then fill at most half of their page's slots, so that the
// pages of several allocation regions listed in turn, whose slots the page
// mix may lay over one another, still find free slots next to their homes:
// at 32-byte steps, keys from a few heaps listed in turn probed a hundred
// slots and more.
inline std::size_t PositionHomeOf(const void* key, std::size_t mask, int shift) noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    const auto page = static_cast<std::uint64_t>(bits >> 12);
    const auto mixed = static_cast<std::size_t>((page * 0x9E3779B97F4A7C15ull) >> shift);
    return (mixed + static_cast<std::size_t>((bits >> 4) & 255)) & mask;
}

// The bits a slot of PositionIndex keeps of its key beside the position: a
// mix of the whole address, apart from the home slot's.
inline std::uint64_t TagBitsOf(const void* key) noexcept {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return (bits * 0xC2B2AE3D27D4EB4Full) >> 32;
}

// The positions of an array of pointers (null included), each listed once.
// Every call names the array as it is now (`keys`, `keys[p]` the pointer at
// position p); the index holds positions only, so it follows the array when
// the array moves.
//
// A slot holds the position plus one in its low bits and, in the bits the
// position leaves free, a tag of its key: a probe passes a slot whose tag
// differs without reading the key, which lies elsewhere in `keys` (keys of
// one run of slots come from many pages, so from far-apart positions).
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
        const std::uint32_t tag = TagOf(key);
        for (std::size_t i = PositionHomeOf(key, mask, shift);; i = (i + 1) & mask) {
            const std::uint32_t slot = slots[i];
            if (slot == kEmpty) {
                return kAbsent;
            }
            if ((slot & ~positionMask) == tag && keys[(slot & positionMask) - 1] == key) {
                return (slot & positionMask) - 1;
            }
        }
    }
    // Indexes `keys[position]` unless the key is indexed already; the key's
    // position either way, with true when it was added. Every key indexed
    // so far must still be at its position in `keys`.
    template <class T>
    std::pair<std::uint32_t, bool> Add(std::uint32_t position, const T* const* keys) {
        if (2 * (count + 1) > slots.size() || position >= positionMask) {
            const std::size_t size = slots.empty() ? kFirstSize : slots.size();
            Rehash(2 * (count + 1) > size ? 2 * size : size, position, keys);
        }
        const void* const key = keys[position];
        const std::size_t mask = slots.size() - 1;
        const std::uint32_t tag = TagOf(key);
        for (std::size_t i = PositionHomeOf(key, mask, shift);; i = (i + 1) & mask) {
            const std::uint32_t slot = slots[i];
            if (slot == kEmpty) {
                slots[i] = tag | (position + 1);
                inOrder = inOrder && position == count;
                ++count;
                return {position, true};
            }
            if ((slot & ~positionMask) == tag && keys[(slot & positionMask) - 1] == key) {
                return {(slot & positionMask) - 1, false};
            }
        }
    }
    // Empties the index; the table is kept for the next filling.
    void Clear() noexcept {
        if (count != 0) {
            std::fill(slots.begin(), slots.end(), kEmpty);
            count = 0;
            inOrder = true;
        }
    }
    // The most slots a lookup of an indexed key reads (0 when empty).
    template <class T>
    std::size_t LongestProbe(const T* const* keys) const {
        std::size_t longest = 0;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] != kEmpty) {
                const void* const key = keys[(slots[i] & positionMask) - 1];
                longest = std::max(longest, ((i - PositionHomeOf(key, mask, shift)) & mask) + 1);
            }
        }
        return longest;
    }

private:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::size_t kFirstSize = 64;

    // The key's tag, in the bits above the positions; 0 when the positions
    // take every bit.
    std::uint32_t TagOf(const void* key) const noexcept {
        return static_cast<std::uint32_t>(TagBitsOf(key)) & ~positionMask;
    }

    // The position bits only ever widen: to what a table of `size` takes (at
    // most half full, so every position of a list indexed in order fits)
    // and to `position`, so that the tags change only when the table grows.
    //
    // When the positions are 0 to count - 1, the keys are placed in position
    // order: the array is read in sequence, and keys listed in allocation
    // order write the new table nearly in sequence too, where placing them
    // in slot order reads the array and writes the new table at random.
    template <class T>
    void Rehash(std::size_t size, std::uint32_t position, const T* const* keys) {
        const std::uint32_t oldMask = positionMask;
        const int wanted = std::max({positionBits, std::countr_zero(size),
                                     static_cast<int>(std::bit_width(std::uint64_t{position} + 1))});
        positionBits = std::min(wanted, 32);
        positionMask = positionBits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << positionBits) - 1;
        std::vector<std::uint32_t> larger(size, kEmpty);
        const std::size_t mask = size - 1;
        const int largerShift = HomeShiftOf(mask);
        const auto place = [&](std::uint32_t listed) {
            const void* const key = keys[listed - 1];
            std::size_t i = PositionHomeOf(key, mask, largerShift);
            while (larger[i] != kEmpty) {
                i = (i + 1) & mask;
            }
            larger[i] = TagOf(key) | listed;
        };
        if (inOrder) {
            for (std::uint32_t listed = 1; listed <= count; ++listed) {
                place(listed);
            }
        } else {
            for (const std::uint32_t slot : slots) {
                if (slot != kEmpty) {
                    place(slot & oldMask);
                }
            }
        }
        slots.swap(larger);
        shift = largerShift;
    }

    std::vector<std::uint32_t> slots;
    std::size_t count = 0;
    // Whether the indexed positions are 0 to count - 1, each listed in turn.
    bool inOrder = true;
    int shift = 0;
    // Each slot: the tag above, the position plus one in these bits.
    int positionBits = 0;
    std::uint32_t positionMask = 0;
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
        for (std::size_t i = HomeSlotOf(key, mask, shift); slots[i] != nullptr; i = (i + 1) & mask) {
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
        Place(slots, shift, key);
        ++count;
    }
    // One listing when the key has none yet (Contains, then Add, in one
    // probe): true when it was added. Null is never held.
    bool AddIfAbsent(const void* key) {
        if (key == nullptr) {
            return false;
        }
        if (2 * (count + 1) > slots.size()) {
            Rehash(slots.empty() ? kFirstSize : 2 * slots.size());
        }
        const std::size_t mask = slots.size() - 1;
        std::size_t i = HomeSlotOf(key, mask, shift);
        for (; slots[i] != nullptr; i = (i + 1) & mask) {
            if (slots[i] == key) {
                return false;
            }
        }
        slots[i] = key;
        ++count;
        return true;
    }
    // One listing less: false when the key is not listed. The later keys of
    // the run move back into the freed slot, so that no search stops early
    // at it.
    bool Remove(const void* key) {
        if (key == nullptr || count == 0) {
            return false;
        }
        const std::size_t mask = slots.size() - 1;
        std::size_t hole = HomeSlotOf(key, mask, shift);
        while (slots[hole] != key) {
            if (slots[hole] == nullptr) {
                return false;
            }
            hole = (hole + 1) & mask;
        }
        for (std::size_t i = (hole + 1) & mask; slots[i] != nullptr; i = (i + 1) & mask) {
            // A key may fill the hole unless its home lies after the hole on
            // its way to its slot.
            const std::size_t home = HomeSlotOf(slots[i], mask, shift);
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
    // The most slots a lookup of a listed key reads (0 when empty).
    std::size_t LongestProbe() const {
        std::size_t longest = 0;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] != nullptr) {
                longest = std::max(longest, ((i - HomeSlotOf(slots[i], mask, shift)) & mask) + 1);
            }
        }
        return longest;
    }

private:
    static constexpr std::size_t kFirstSize = 64;

    static void Place(std::vector<const void*>& table, int tableShift, const void* key) {
        const std::size_t mask = table.size() - 1;
        std::size_t i = HomeSlotOf(key, mask, tableShift);
        while (table[i] != nullptr) {
            i = (i + 1) & mask;
        }
        table[i] = key;
    }
    void Rehash(std::size_t size) {
        std::vector<const void*> larger(size, nullptr);
        const int largerShift = HomeShiftOf(size - 1);
        for (const void* key : slots) {
            if (key != nullptr) {
                Place(larger, largerShift, key);
            }
        }
        slots.swap(larger);
        shift = largerShift;
    }

    std::vector<const void*> slots;
    std::size_t count = 0;
    int shift = 0;
};

}  // namespace palvex::detail
