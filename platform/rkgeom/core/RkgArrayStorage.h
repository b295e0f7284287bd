#pragma once
// How RkgArray stores each element kind: the one place where element types
// choose their storage and their element copy. Later element types add their
// specialization here.

#include <cstdint>
#include <type_traits>

#include "rkgeom/core/RkgMemory.h"

template <class T> class RkgArray;
template <class T> class RkgCountedPtr;
template <class T> class RkgOwnedPtr;
struct Box2;
struct Box3;

enum class RkgArrayStorageKind : std::uint8_t {
    // Uninitialised bytes from AllocAligned; elements move as bytes.
    RawAligned,
    // The same from the ordinary array allocation (opt-in per element type).
    RawOrdinary,
    // Constructed elements in a block from AllocAligned (counted pointers).
    ElementAligned,
    // Constructed elements from RKGEOM's class array new (RkgMemoryObject kinds).
    ElementClassArray,
    // Constructed elements from the ordinary array new.
    ElementOrdinary,
};

namespace palvex::detail {

template <class T>
constexpr RkgArrayStorageKind DefaultArrayStorageKind() {
    if constexpr (std::is_base_of_v<RkgMemoryObject, T>) {
        return RkgArrayStorageKind::ElementClassArray;
    } else if constexpr (std::is_trivially_copyable_v<T>) {
        return RkgArrayStorageKind::RawAligned;
    } else {
        return RkgArrayStorageKind::ElementOrdinary;
    }
}

// Element kinds copy with their own assignment, and storage replacement and
// in-place shifts copy the same way (the old slot is destroyed or overwritten
// afterwards).
template <class T>
struct ArrayAssignment {
    static void Copy(T& target, const T& source) { target = source; }
    static void Relocate(T& target, T& source) { target = source; }
};

// Empties a slot that left the array's size, so that it holds nothing the
// array no longer lists.
template <class T>
void VacateArraySlot(T& slot) {
    slot = T();
}
template <class T>
void VacateArraySlot(RkgOwnedPtr<T>& slot) {
    slot = nullptr;
}

}  // namespace palvex::detail

// kind: the storage of the element type.
// countsInsertedElement: InsertAt on a full array grows from size + 1 instead
// of size (counted pointers only).
// Copy: one element copied in (constructor from a source, copy, assignment,
// Append, InsertAt, AppendArray); Relocate: one element moved to another slot
// (storage replacement, Remove, RemoveAt, InsertAt shifts). Raw kinds use
// memcpy and memmove instead. An optional MoveToFresh moves an element into
// an empty slot of a new block, leaving the old slot empty.
template <class T>
struct RkgArrayStorage : palvex::detail::ArrayAssignment<T> {
    static constexpr RkgArrayStorageKind kind = palvex::detail::DefaultArrayStorageKind<T>();
    static constexpr bool countsInsertedElement = false;
};

// A new block takes the references over from the old one: no count is
// touched, so growth never reaches the pointed objects.
template <class T>
struct RkgArrayStorage<RkgCountedPtr<T>> : palvex::detail::ArrayAssignment<RkgCountedPtr<T>> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementAligned;
    static constexpr bool countsInsertedElement = true;
    static void MoveToFresh(RkgCountedPtr<T>& target, RkgCountedPtr<T>& source) noexcept { target.TakeFrom(source); }
};

// Owned pointers are never copied: a copied-in slot ends empty (deleting what
// it held), and a relocated object changes slot without being copied.
template <class T>
struct RkgArrayStorage<RkgOwnedPtr<T>> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementOrdinary;
    static constexpr bool countsInsertedElement = false;
    static void Copy(RkgOwnedPtr<T>& target, const RkgOwnedPtr<T>&) { target = nullptr; }
    static void Relocate(RkgOwnedPtr<T>& target, RkgOwnedPtr<T>& source) { target = source.Detach(); }
};

// Nested arrays copy deeply through their own assignment.
template <class T>
struct RkgArrayStorage<RkgArray<T>> : palvex::detail::ArrayAssignment<RkgArray<T>> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementOrdinary;
    static constexpr bool countsInsertedElement = false;
};

// Boxes are plain values, but a fresh slot must hold the empty box that their
// default constructor makes.
template <>
struct RkgArrayStorage<Box2> : palvex::detail::ArrayAssignment<Box2> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementOrdinary;
    static constexpr bool countsInsertedElement = false;
};

template <>
struct RkgArrayStorage<Box3> : palvex::detail::ArrayAssignment<Box3> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementOrdinary;
    static constexpr bool countsInsertedElement = false;
};
