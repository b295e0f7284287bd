#pragma once
// RKGEOM's allocator: aligned raw blocks for array storage, and the class-level
// operators of every object of the class trunk.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// A block of `bytes` bytes aligned to alignMask + 1 (at least 16; the mask is
// rounded up to a power of two minus one). Null for 0 bytes or on failure.
PALVEX_API void* AllocAligned(std::size_t bytes, std::uint32_t alignMask = 15);

// Frees a block of AllocAligned; null does nothing.
PALVEX_API void FreeAligned(void* block);

namespace palvex::detail {
// Sees the byte count of every AllocAligned request before it is served, so
// that tests can bound the blocks a damaged input makes the library ask for.
// Null (the default) observes nothing.
using AllocAlignedObserver = void (*)(std::size_t bytes);
PALVEX_API void SetAllocAlignedObserver(AllocAlignedObserver observer) noexcept;
}  // namespace palvex::detail

// Root of the allocation rules: no data and no virtual table. The operators are
// noexcept and answer null on failure, so a new-expression of a derived class
// yields null instead of throwing; callers test it. The element count before a
// class array is the C++ ABI's own array cookie.
class PALVEX_API RkgMemoryObject {
public:
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
    static void* operator new[](std::size_t bytes) noexcept;
    static void operator delete[](void* block) noexcept;

    // Placement forms, hidden otherwise by the class operators above.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};
