#pragma once
// A map from non-null pointers to small values in one flat table (open
// addressing, linear probing, at most half full): the writer's item
// numbering, the topology copier and the walks that mark what they met look
// up one pointer per item, and a chained map costs two cache misses there
// (bucket, then node) and an allocation per entry where this costs one miss.
// No iteration: its order would depend on the addresses.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace palvex::detail {

template <typename V>
class PointerTable {
public:
    // The value of the key, value-initialised when absent. The reference holds
    // until the next insertion. Null is never held: the caller checks.
    V& operator[](const void* key) {
        if (2 * (count + 1) > slots.size()) {
            Grow();
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.key == key) {
                return slot.value;
            }
            if (slot.key == nullptr) {
                slot.key = key;
                slot.value = V{};
                ++count;
                return slot.value;
            }
        }
    }
    // The key's value where it is held, else null.
    V* Find(const void* key) {
        return const_cast<V*>(static_cast<const PointerTable*>(this)->FindValue(key));
    }
    // True and the value when present; false with `value` untouched.
    bool Lookup(const void* key, V& value) const {
        const V* found = FindValue(key);
        if (found == nullptr) {
            return false;
        }
        value = *found;
        return true;
    }
    // The value, or a value-initialised one when absent.
    V GetValue(const void* key) const {
        const V* found = FindValue(key);
        return found != nullptr ? *found : V{};
    }
    std::size_t Size() const noexcept { return count; }
    // Room for n entries without growing.
    void Reserve(std::size_t n) {
        std::size_t wanted = slots.empty() ? 64 : slots.size();
        while (wanted < 2 * n) {
            wanted *= 2;
        }
        if (wanted != slots.size()) {
            Rehash(wanted);
        }
    }
    // Frees the table.
    void Clear() {
        std::vector<Slot>().swap(slots);
        count = 0;
    }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };

    const V* FindValue(const void* key) const {
        if (key == nullptr || slots.empty()) {
            return nullptr;
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.key == key) {
                return &slot.value;
            }
            if (slot.key == nullptr) {
                return nullptr;
            }
        }
    }

    static std::size_t SlotOf(const void* key, std::size_t mask) noexcept {
        // Objects are at least 16-byte aligned: the low bits carry nothing.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 4);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    void Grow() { Rehash(slots.empty() ? 64 : 2 * slots.size()); }
    // Moves the entries into a table of the given size (a power of 2).
    void Rehash(std::size_t size) {
        std::vector<Slot> larger(size);
        const std::size_t mask = size - 1;
        for (const Slot& slot : slots) {
            if (slot.key == nullptr) {
                continue;
            }
            std::size_t i = SlotOf(slot.key, mask);
            while (larger[i].key != nullptr) {
                i = (i + 1) & mask;
            }
            larger[i] = slot;
        }
        slots.swap(larger);
    }

    std::vector<Slot> slots;
    std::size_t count = 0;
};

using PointerMap = PointerTable<std::uintptr_t>;

}  // namespace palvex::detail
