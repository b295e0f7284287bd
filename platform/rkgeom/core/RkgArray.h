#pragma once
// The one dynamic array of the system. Fields are public: callers read `size`
// and walk `data` directly; operator[] is the checked access.

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArrayStorage.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgMemory.h"

// The capacity of a full array after growth: 5 below 5 elements, size + 5
// below 50, else capacity + capacity / 10 (saturating at 0xFFFFFFFF).
PALVEX_API std::uint32_t NextArrayCapacity(std::uint32_t size, std::uint32_t capacity);

template <class T>
class RkgArray {
public:
    T* data;
    std::uint32_t size;
    std::uint32_t capacity;

    RkgArray() noexcept : data(nullptr), size(0), capacity(0) {}
    // `count` slots in use; the first `count` elements of `source` copied in,
    // or zeroed raw slots (fresh elements) without a source.
    explicit RkgArray(std::uint32_t count, const T* source = nullptr);
    RkgArray(const RkgArray& other);
    RkgArray& operator=(const RkgArray& other);
    ~RkgArray() { Clear(); }

    void Clear() noexcept;
    // Grows to exactly n slots; never shrinks.
    void Reserve(std::uint32_t n);
    // Exactly n slots; size is cut to n; 0 frees the storage.
    void SetCapacity(std::uint32_t n);

    // Index of the new element.
    std::uint32_t Append(const T& element);
    // Index of the new element, or 0xFFFFFFFF (nothing added) when an equal
    // element is present.
    std::uint32_t AppendUnique(const T& element);
    // Index of the first equal element, -1 when none.
    std::int32_t Find(const T& element) const;
    // Removes the first equal element: the index it had, or 0xFFFFFFFF.
    std::uint32_t Remove(const T& element);
    void RemoveAt(std::uint32_t index);
    void InsertAt(std::uint32_t index, const T& element);
    void AppendArray(const RkgArray& other);
    // Reverses the elements in [first, last) in place; nothing when first is
    // not below size or last is above it.
    void Reverse(std::uint32_t first, std::uint32_t last);

    // Whole-storage hand-overs between arrays (moves, lends, mapped views).
    // Detach lets go of the storage without freeing it and answers it: the
    // array is empty, and the block belongs to whoever takes it.
    T* Detach() noexcept;
    // Takes `block` as the storage with `count` elements in use and `slots`
    // slots, after freeing the array's own storage (unless it is the same
    // block). Storage that is only lent or mapped must be detached, never
    // freed, by its borrower.
    void Adopt(T* block, std::uint32_t count, std::uint32_t slots) noexcept;

    // Index below 0 or above size - 1 raises RkStrongAssertFailed.
    T& operator[](std::int32_t index);
    const T& operator[](std::int32_t index) const;

private:
    using Storage = RkgArrayStorage<T>;
    static constexpr RkgArrayStorageKind kKind = Storage::kind;
    static constexpr bool kRaw =
        kKind == RkgArrayStorageKind::RawAligned || kKind == RkgArrayStorageKind::RawOrdinary;
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

    // Frees a block that never became the array's storage (a copy that raised).
    class PendingBlock {
    public:
        PendingBlock(T* pending, std::uint32_t slotCount) noexcept : block(pending), slots(slotCount) {}
        PendingBlock(const PendingBlock&) = delete;
        PendingBlock& operator=(const PendingBlock&) = delete;
        ~PendingBlock() { FreeStorage(block, slots); }
        T* Get() const noexcept { return block; }
        T* Release() noexcept {
            T* kept = block;
            block = nullptr;
            return kept;
        }

    private:
        T* block;
        std::uint32_t slots;
    };

    static T* AllocateStorage(std::uint32_t slots);
    static void FreeStorage(T* block, std::uint32_t slots) noexcept;
    static void CopyElements(T* target, const T* source, std::uint32_t count);
    static void CopyElement(T& target, const T& source);
    static void RelocateElements(T* target, T* source, std::uint32_t count);
    static void ZeroRawSlots(T* first, std::uint32_t count);

    void CheckIndex(std::int32_t index) const;
    std::uint32_t GrownCapacity(std::uint32_t countedSize) const;
    // Index of the slot of this array's storage that holds `element`, or kAbsent.
    std::uint32_t SlotOf(const T& element) const noexcept;
    // Takes `block` (of `slots` slots) as the storage, then frees the old one.
    void AdoptStorage(PendingBlock& block, std::uint32_t slots) noexcept;
    void ReplaceStorage(std::uint32_t slots, std::uint32_t kept);
};

// ---------------------------------------------------------------------------
// Storage

template <class T>
T* RkgArray<T>::AllocateStorage(std::uint32_t slots) {
    if (slots == 0) {
        return nullptr;
    }
    // Counts come from files: a block whose byte size passes 32 bits is refused
    // before anything is allocated, whatever the storage kind.
    if (slots > 0xFFFFFFFFu / sizeof(T)) {
        RaiseStrongAssert();
    }
    const std::size_t bytes = std::size_t{slots} * sizeof(T);
    constexpr std::uint32_t alignMask = alignof(T) > 16 ? alignof(T) - 1 : 15;
    T* block = nullptr;
    if constexpr (kKind == RkgArrayStorageKind::RawAligned) {
        block = static_cast<T*>(AllocAligned(bytes, alignMask));
    } else if constexpr (kKind == RkgArrayStorageKind::RawOrdinary) {
        block = static_cast<T*>(::operator new[](bytes, std::nothrow));
    } else if constexpr (kKind == RkgArrayStorageKind::ElementAligned) {
        void* raw = AllocAligned(bytes, alignMask);
        if (raw != nullptr) {
            block = static_cast<T*>(raw);
            for (std::uint32_t i = 0; i < slots; ++i) {
                ::new (static_cast<void*>(block + i)) T();
            }
        }
    } else if constexpr (kKind == RkgArrayStorageKind::ElementClassArray) {
        block = new T[slots];
    } else {
        block = new (std::nothrow) T[slots];
    }
    if (block == nullptr) {
        RaiseStrongAssert();
    }
    return block;
}

template <class T>
void RkgArray<T>::FreeStorage(T* block, std::uint32_t slots) noexcept {
    if (block == nullptr) {
        return;
    }
    if constexpr (kKind == RkgArrayStorageKind::RawAligned) {
        FreeAligned(block);
    } else if constexpr (kKind == RkgArrayStorageKind::RawOrdinary) {
        ::operator delete[](static_cast<void*>(block));
    } else if constexpr (kKind == RkgArrayStorageKind::ElementAligned) {
        for (std::uint32_t i = 0; i < slots; ++i) {
            block[i].~T();
        }
        FreeAligned(block);
    } else {
        delete[] block;
    }
}

template <class T>
void RkgArray<T>::CopyElements(T* target, const T* source, std::uint32_t count) {
    if constexpr (kRaw) {
        if (count != 0) {
            std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), std::size_t{count} * sizeof(T));
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            Storage::Copy(target[i], source[i]);
        }
    }
}

template <class T>
void RkgArray<T>::CopyElement(T& target, const T& source) {
    if constexpr (kRaw) {
        // A slot copied onto itself (an element given from beyond `size`).
        if (&target != &source) {
            std::memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), sizeof(T));
        }
    } else {
        Storage::Copy(target, source);
    }
}

template <class T>
void RkgArray<T>::RelocateElements(T* target, T* source, std::uint32_t count) {
    if constexpr (kRaw) {
        CopyElements(target, source, count);
    } else if constexpr (requires(T& a, T& b) { Storage::MoveToFresh(a, b); }) {
        for (std::uint32_t i = 0; i < count; ++i) {
            Storage::MoveToFresh(target[i], source[i]);
        }
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            Storage::Relocate(target[i], source[i]);
        }
    }
}

template <class T>
void RkgArray<T>::ZeroRawSlots(T* first, std::uint32_t count) {
    // Raw slots that become contents without a written value would expose
    // stale heap bytes (which can reach written files).
    if constexpr (kRaw) {
        if (count != 0) {
            std::memset(static_cast<void*>(first), 0, std::size_t{count} * sizeof(T));
        }
    }
}

template <class T>
void RkgArray<T>::AdoptStorage(PendingBlock& block, std::uint32_t slots) noexcept {
    T* const old = data;
    const std::uint32_t oldSlots = capacity;
    data = block.Release();
    capacity = slots;
    FreeStorage(old, oldSlots);
}

template <class T>
void RkgArray<T>::ReplaceStorage(std::uint32_t slots, std::uint32_t kept) {
    PendingBlock block(AllocateStorage(slots), slots);
    RelocateElements(block.Get(), data, kept);
    size = kept;
    AdoptStorage(block, slots);
}

template <class T>
std::uint32_t RkgArray<T>::GrownCapacity(std::uint32_t countedSize) const {
    const std::uint32_t grown = NextArrayCapacity(countedSize, countedSize);
    if (grown <= size) {
        RaiseStrongAssert();
    }
    return grown;
}

template <class T>
std::uint32_t RkgArray<T>::SlotOf(const T& element) const noexcept {
    const std::less<const T*> before;
    const T* const address = &element;
    // Tested on the capacity, not on a null `data`: storage without slots is
    // the only null storage, and a null test here would hand the compiler's
    // flow analysis a null path into the callers' copies.
    if (capacity == 0 || before(address, data) || !before(address, data + capacity)) {
        return kAbsent;
    }
    return static_cast<std::uint32_t>(address - data);
}

template <class T>
void RkgArray<T>::CheckIndex(std::int32_t index) const {
    if (index < 0 || static_cast<std::int64_t>(index) >= static_cast<std::int64_t>(size)) {
        RaiseStrongAssert();
    }
}

// ---------------------------------------------------------------------------
// Construction, copy, assignment

template <class T>
RkgArray<T>::RkgArray(std::uint32_t count, const T* source) : data(nullptr), size(0), capacity(0) {
    data = AllocateStorage(count);
    capacity = count;
    if (source != nullptr) {
        PendingBlock guard(data, count);
        CopyElements(data, source, count);
        guard.Release();
    } else {
        ZeroRawSlots(data, count);
    }
    size = count;
}

template <class T>
RkgArray<T>::RkgArray(const RkgArray& other) : data(nullptr), size(0), capacity(0) {
    PendingBlock block(AllocateStorage(other.capacity), other.capacity);
    CopyElements(block.Get(), other.data, other.size);
    data = block.Release();
    capacity = other.capacity;
    size = other.size;
}

template <class T>
RkgArray<T>& RkgArray<T>::operator=(const RkgArray& other) {
    if (this == &other) {
        return *this;
    }
    if (other.data == nullptr) {
        Clear();
        return *this;
    }
    if (capacity < other.size) {
        // Copy into the new block before the old one goes: other's elements may
        // be reachable only through this array's elements.
        PendingBlock block(AllocateStorage(other.size), other.size);
        CopyElements(block.Get(), other.data, other.size);
        size = other.size;
        AdoptStorage(block, other.size);
        return *this;
    }
    CopyElements(data, other.data, other.size);
    size = other.size;
    return *this;
}

template <class T>
void RkgArray<T>::Clear() noexcept {
    // The fields are reset first: destroying elements may reach this array.
    T* const old = data;
    const std::uint32_t oldSlots = capacity;
    data = nullptr;
    size = 0;
    capacity = 0;
    FreeStorage(old, oldSlots);
}

template <class T>
void RkgArray<T>::Reserve(std::uint32_t n) {
    if (n <= capacity) {
        return;
    }
    ReplaceStorage(n, size);
}

template <class T>
void RkgArray<T>::SetCapacity(std::uint32_t n) {
    if (n == capacity) {
        return;
    }
    if (n == 0) {
        Clear();
        return;
    }
    ReplaceStorage(n, size < n ? size : n);
}

// ---------------------------------------------------------------------------
// Adding and removing

template <class T>
std::uint32_t RkgArray<T>::Append(const T& element) {
    if (size < capacity) {
        CopyElement(data[size], element);
        return size++;
    }
    // The element is copied into the new block before the old block, where
    // it may live, gives its elements up.
    const std::uint32_t slots = GrownCapacity(size);
    PendingBlock block(AllocateStorage(slots), slots);
    CopyElement(block.Get()[size], element);
    RelocateElements(block.Get(), data, size);
    AdoptStorage(block, slots);
    return size++;
}

template <class T>
std::uint32_t RkgArray<T>::AppendUnique(const T& element) {
    if (Find(element) >= 0) {
        return kAbsent;
    }
    return Append(element);
}

template <class T>
std::int32_t RkgArray<T>::Find(const T& element) const {
    for (std::uint32_t i = 0; i < size; ++i) {
        if (data[i] == element) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

template <class T>
std::uint32_t RkgArray<T>::Remove(const T& element) {
    const std::int32_t found = Find(element);
    if (found < 0) {
        return kAbsent;
    }
    RemoveAt(static_cast<std::uint32_t>(found));
    return static_cast<std::uint32_t>(found);
}

template <class T>
void RkgArray<T>::RemoveAt(std::uint32_t index) {
    if (index >= size) {
        return;
    }
    const std::uint32_t after = size - index - 1;
    if constexpr (kRaw) {
        if (after != 0) {
            std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                         std::size_t{after} * sizeof(T));
        }
    } else {
        for (std::uint32_t i = index; i + 1 < size; ++i) {
            Storage::Relocate(data[i], data[i + 1]);
        }
        // The vacated last slot lets its element go: a counted element held
        // there would keep the removed (or the moved) object alive.
        palvex::detail::VacateArraySlot(data[size - 1]);
    }
    --size;
}

template <class T>
void RkgArray<T>::InsertAt(std::uint32_t index, const T& element) {
    if (index >= size) {
        if (index == 0xFFFFFFFFu) {
            RaiseStrongAssert();
        }
        // Storage replacement keeps each element at its index.
        const std::uint32_t alias = SlotOf(element);
        Reserve(index + 1);
        ZeroRawSlots(data + size, index - size);
        size = index + 1;
        CopyElement(data[index], alias == kAbsent ? element : data[alias]);
        return;
    }
    if (size < capacity) {
        // An element of this array moves up with the others when it lies at or
        // after the insertion point.
        std::uint32_t alias = SlotOf(element);
        if constexpr (kRaw) {
            std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                         std::size_t{size - index} * sizeof(T));
        } else {
            for (std::uint32_t i = size; i > index; --i) {
                Storage::Relocate(data[i], data[i - 1]);
            }
        }
        if (alias != kAbsent && alias >= index && alias < size) {
            ++alias;
        }
        ++size;
        CopyElement(data[index], alias == kAbsent ? element : data[alias]);
        return;
    }
    const std::uint32_t slots = GrownCapacity(Storage::countsInsertedElement ? size + 1 : size);
    PendingBlock block(AllocateStorage(slots), slots);
    CopyElement(block.Get()[index], element);
    RelocateElements(block.Get(), data, index);
    RelocateElements(block.Get() + index + 1, data + index, size - index);
    AdoptStorage(block, slots);
    ++size;
}

template <class T>
void RkgArray<T>::AppendArray(const RkgArray& other) {
    const std::uint32_t count = other.size;
    if (count > 0xFFFFFFFFu - size) {
        RaiseStrongAssert();
    }
    Reserve(size + count);
    CopyElements(data + size, other.data, count);
    size += count;
}

template <class T>
void RkgArray<T>::Reverse(std::uint32_t first, std::uint32_t last) {
    if (first >= size || last > size) {
        return;
    }
    while (first + 1 < last) {
        --last;
        if constexpr (requires(T& a, T& b) { Storage::MoveToFresh(a, b); }) {
            // Holders trade what they hold through an empty one: no count is
            // touched, so no object can go on the way.
            T kept;
            Storage::MoveToFresh(kept, data[first]);
            Storage::MoveToFresh(data[first], data[last]);
            Storage::MoveToFresh(data[last], kept);
        } else {
            T kept = static_cast<T&&>(data[first]);
            data[first] = static_cast<T&&>(data[last]);
            data[last] = static_cast<T&&>(kept);
        }
        ++first;
    }
}

template <class T>
T* RkgArray<T>::Detach() noexcept {
    T* const block = data;
    data = nullptr;
    size = 0;
    capacity = 0;
    return block;
}

template <class T>
void RkgArray<T>::Adopt(T* block, std::uint32_t count, std::uint32_t slots) noexcept {
    T* const old = data;
    const std::uint32_t oldSlots = capacity;
    data = block;
    size = block == nullptr ? 0 : count;
    capacity = block == nullptr ? 0 : slots;
    if (old != block) {
        FreeStorage(old, oldSlots);
    }
}

// ---------------------------------------------------------------------------
// Checked access

template <class T>
T& RkgArray<T>::operator[](std::int32_t index) {
    CheckIndex(index);
    return data[index];
}

template <class T>
const T& RkgArray<T>::operator[](std::int32_t index) const {
    CheckIndex(index);
    return data[index];
}
