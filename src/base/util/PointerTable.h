#pragma once
// Pointer keys to small values in one flat table (open addressing, linear
// probing, at most half full): walks over a whole body enter an item each,
// and a node per entry, as node-based maps make, would cost an allocation
// and a release each.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace palvex::detail {

template <typename V>
class PointerTable {
public:
    // The value under the (non-null) key; null when there is none.
    V* Find(const void* key) {
        if (slots.empty()) {
            return nullptr;
        }
        Slot& slot = SlotFor(slots, key);
        return slot.key != nullptr ? &slot.value : nullptr;
    }
    // Room for n keys without growing (the table stays at most half full).
    void Reserve(std::size_t n) {
        std::size_t wanted = slots.empty() ? 64 : slots.size();
        while (wanted < 2 * n) {
            wanted *= 2;
        }
        if (wanted != slots.size()) {
            Rehash(wanted);
        }
    }
    // The value under the (non-null) key, value-initialised when new.
    V& operator[](const void* key) {
        if (2 * (count + 1) > slots.size()) {
            Rehash(slots.empty() ? 64 : 2 * slots.size());
        }
        Slot& slot = SlotFor(slots, key);
        if (slot.key == nullptr) {
            slot.key = key;
            ++count;
        }
        return slot.value;
    }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };
    // The key's slot, or the empty one where it would go.
    static Slot& SlotFor(std::vector<Slot>& table, const void* key) {
        const std::size_t mask = table.size() - 1;
        // Objects are at least 16-byte aligned: the low bits carry nothing.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 4);
        for (std::size_t i = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask;;
             i = (i + 1) & mask) {
            if (table[i].key == key || table[i].key == nullptr) {
                return table[i];
            }
        }
    }
    void Rehash(std::size_t size) {
        std::vector<Slot> larger(size);
        for (const Slot& slot : slots) {
            if (slot.key != nullptr) {
                SlotFor(larger, slot.key) = slot;
            }
        }
        slots.swap(larger);
    }

    std::vector<Slot> slots;
    std::size_t count = 0;
};

}  // namespace palvex::detail
