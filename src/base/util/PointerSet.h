#pragma once
// A set of non-null pointers in one flat table (open addressing, linear
// probing, at most half full): the walks that collect distinct items insert
// one pointer per item met, and a node per entry, as a node-based set makes,
// would cost an allocation and a cache miss each.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/util/PrefetchLines.h"

namespace palvex::detail {

class PointerSet {
public:
    // True when the pointer was not in the set yet (and is now); null is
    // never held and answers false.
    bool Insert(const void* item) {
        if (item == nullptr) {
            return false;
        }
        if (2 * (count + 1) > slots.size()) {
            Grow();
        }
        if (!Place(slots, item)) {
            return false;
        }
        ++count;
        return true;
    }
    bool Contains(const void* item) const {
        if (item == nullptr || slots.empty()) {
            return false;
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = SlotOf(item, mask);; i = (i + 1) & mask) {
            if (slots[i] == item) {
                return true;
            }
            if (slots[i] == nullptr) {
                return false;
            }
        }
    }
    std::size_t Size() const noexcept { return count; }
    // Room for n pointers without growing (the table stays at most half full).
    void Reserve(std::size_t n) {
        std::size_t wanted = slots.empty() ? 64 : slots.size();
        while (wanted < 2 * n) {
            wanted *= 2;
        }
        if (wanted != slots.size()) {
            Rehash(wanted);
        }
    }
    // Starts loading the slot where the item's search begins, changing
    // nothing: a walk that knows its next items ahead asks for them early, so
    // that the table's cache misses overlap its other work.
    void Prefetch(const void* item) const noexcept {
        if (!slots.empty()) {
            palvex::detail::PrefetchLineForWrite(&slots[SlotOf(item, slots.size() - 1)]);
        }
    }

private:
    static std::size_t SlotOf(const void* item, std::size_t mask) noexcept {
        // Objects are at least 16-byte aligned: the low bits carry nothing.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item) >> 4);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    // False when the table holds it already.
    static bool Place(std::vector<const void*>& table, const void* item) {
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = SlotOf(item, mask);; i = (i + 1) & mask) {
            if (table[i] == item) {
                return false;
            }
            if (table[i] == nullptr) {
                table[i] = item;
                return true;
            }
        }
    }
    void Grow() { Rehash(slots.empty() ? 64 : 2 * slots.size()); }
    // Moves the pointers into a table of the given size (a power of 2).
    void Rehash(std::size_t size) {
        std::vector<const void*> larger(size, nullptr);
        // The new slots are met in no order: each is asked for a few items
        // ahead of its placing.
        constexpr std::size_t kAhead = 16;
        const std::size_t mask = larger.size() - 1;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (i + kAhead < slots.size() && slots[i + kAhead] != nullptr) {
                palvex::detail::PrefetchLineForWrite(&larger[SlotOf(slots[i + kAhead], mask)]);
            }
            if (slots[i] != nullptr) {
                Place(larger, slots[i]);
            }
        }
        slots.swap(larger);
    }

    std::vector<const void*> slots;
    std::size_t count = 0;
};

}  // namespace palvex::detail
