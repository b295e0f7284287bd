#pragma once
// How the stored tessellations hand whole arrays over: moved (the giver is
// left empty), lent (both point at one block; the borrower must detach it),
// copied, or pointed into a mapped view. Every hand-over goes through
// RkgArray::Detach and MoveStorage, never through writes to the fields.

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "rkgeom/core/RkgArray.h"

namespace palvex::detail {

// The one storage move: `to` takes `block` (count elements, slots slots) and
// frees what it held, or lets it go unfreed when its storage is not its own.
template <class T>
void MoveStorage(RkgArray<T>& to, T* block, std::uint32_t count, std::uint32_t slots, bool toOwnsStorage) noexcept {
    if (!toOwnsStorage) {
        (void)to.Detach();
    }
    to.Adopt(block, count, slots);
}

// from's storage moves into to; from is left null with size and capacity 0.
template <class T>
void MoveArray(RkgArray<T>& from, RkgArray<T>& to, bool toOwnsStorage = true) noexcept {
    if (&from == &to) {
        return;
    }
    const std::uint32_t count = from.size;
    const std::uint32_t slots = from.capacity;
    MoveStorage(to, from.Detach(), count, slots, toOwnsStorage);
}

// to points at from's storage (size and capacity = from's count); from keeps it.
template <class T>
void LendArray(const RkgArray<T>& from, RkgArray<T>& to, bool toOwnsStorage = true) noexcept {
    MoveStorage(to, from.data, from.size, from.size, toOwnsStorage);
}

// to gets its own copy of from's elements.
template <class T>
void CopyArray(const RkgArray<T>& from, RkgArray<T>& to, bool toOwnsStorage = true) {
    RkgArray<T> copy(from.size, from.data);
    MoveArray(copy, to, toOwnsStorage);
}

// A copy when from's storage is not its own to give (mapped), else a move.
template <class T>
void MoveOrCopyArray(RkgArray<T>& from, RkgArray<T>& to, bool fromIsMapped, bool toOwnsStorage = true) {
    if (fromIsMapped) {
        CopyArray(from, to, toOwnsStorage);
    } else {
        MoveArray(from, to, toOwnsStorage);
    }
}

// Swap files: each array as its raw bytes (4 per element), in the order
// given; an empty array writes nothing. The bytes all the arrays take.
template <class... Arrays>
std::uint64_t SwapBytes(const Arrays&... arrays) noexcept {
    return (std::uint64_t{0} + ... + (std::uint64_t{arrays.size} * sizeof(*arrays.data)));
}

// Writes the arrays in turn; *total grows by each array completed. False at
// the first short write.
template <class... Arrays>
bool WriteSwapArrays(std::FILE* file, std::uint32_t* total, const Arrays&... arrays) {
    const auto one = [&](const auto& array) {
        if (array.size == 0) {
            return true;
        }
        if (std::fwrite(array.data, sizeof(*array.data), array.size, file) != array.size) {
            return false;
        }
        if (total != nullptr) {
            *total += static_cast<std::uint32_t>(array.size * sizeof(*array.data));
        }
        return true;
    };
    return (one(arrays) && ...);
}

// Points each non-empty array, in turn, at view + running offset (its own
// storage freed first; size and capacity its count): the final offset.
template <class... Arrays>
std::uint32_t MapSwapArrays(const std::uint8_t* view, Arrays&... arrays) noexcept {
    std::uint32_t running = 0;
    const auto one = [&](auto& array) {
        using Element = std::remove_reference_t<decltype(*array.data)>;
        const std::uint32_t count = array.size;
        if (count == 0) {
            return;
        }
        // The view is read-only: a write through these arrays faults.
        Element* const at = reinterpret_cast<Element*>(const_cast<std::uint8_t*>(view + running));
        MoveStorage(array, at, count, count, true);
        running += static_cast<std::uint32_t>(count * sizeof(Element));
    };
    (one(arrays), ...);
    return running;
}

}  // namespace palvex::detail
