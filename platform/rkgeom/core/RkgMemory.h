#pragma once
// RKGEOM's allocator: aligned raw blocks for array storage, and the class-level
// operators of every object of the class trunk.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// A block of `bytes` bytes aligned to alignMask + 1 (at least 16; the mask is
// rounded up to a power of two minus one). Null for 0 bytes or on failure.
PALVEX_API void* AllocAligned(std::size_t bytes, std::uint32_t alignMask = 15);

// Frees a block of AllocAligned (an arena's too); null does nothing.
PALVEX_API void FreeAligned(void* block);

namespace palvex::detail {
// Sees the byte count of every AllocAligned request before it is served, so
// that tests can bound the blocks a damaged input makes the library ask for.
// Null (the default) observes nothing.
using AllocAlignedObserver = void (*)(std::size_t bytes);
PALVEX_API void SetAllocAlignedObserver(AllocAlignedObserver observer) noexcept;

// Blocks of the class allocator cut one after the other from large chunks,
// for the objects a read makes: they cost no heap call each and lie in the
// order they were made. Each chunk counts its live blocks and goes back when
// the last of them is freed and its arena no longer cuts from it, in either
// order: objects may be freed one by one before or after the arena's owner
// lets it go. Freed blocks are not reused before their chunk goes back.
// Sanitizer builds have no arenas, so that every object is a heap block the
// sanitizer watches.
class ObjectArena;

// Whether this build and process serve arenas at all.
PALVEX_API bool ObjectArenasServed() noexcept;
// A new arena held by the caller; null when arenas are not served.
PALVEX_API ObjectArena* NewObjectArena() noexcept;
// Lets the arena go: it cuts no more blocks; live blocks stay valid.
PALVEX_API void ReleaseObjectArena(ObjectArena* arena) noexcept;
// Whether the block came from an arena (false for null).
PALVEX_API bool IsObjectArenaBlock(const void* block) noexcept;
// The chunks of every arena of the process that are not back in the pool:
// those with a live block and those arenas still cut from.
PALVEX_API std::uint64_t ObjectArenaChunksInUse() noexcept;
// The bytes of one chunk.
inline constexpr std::size_t kObjectArenaChunkBytes = std::size_t{1} << 18;

// While it lives, the class allocator of this thread serves from the arena
// (none when null); the previous arena serves again after it.
class PALVEX_API ObjectArenaScope {
public:
    explicit ObjectArenaScope(ObjectArena* arena) noexcept;
    ~ObjectArenaScope();
    ObjectArenaScope(const ObjectArenaScope&) = delete;
    ObjectArenaScope& operator=(const ObjectArenaScope&) = delete;

private:
    ObjectArena* previous;
};

// The arena the class allocator of this thread serves from; null for none.
PALVEX_API ObjectArena* ServingObjectArena() noexcept;

// While it lives, AllocAligned of this thread also serves from the arena
// (none when null), for the arrays of objects cut from it: a read's bodies,
// a request's edge records. FreeAligned gives such a block back to its
// chunk. The previous arena serves again after it.
class PALVEX_API ArrayArenaScope {
public:
    explicit ArrayArenaScope(ObjectArena* arena) noexcept;
    ~ArrayArenaScope();
    ArrayArenaScope(const ArrayArenaScope&) = delete;
    ArrayArenaScope& operator=(const ArrayArenaScope&) = delete;

private:
    ObjectArena* previous;
};

// An arena of its holder's own, let go on every exit of its scope (the
// blocks cut from it stay valid until freed); null when not wanted or not
// served.
class OwnedObjectArena {
public:
    explicit OwnedObjectArena(bool wanted = true) noexcept : arena(wanted ? NewObjectArena() : nullptr) {}
    ~OwnedObjectArena() { ReleaseObjectArena(arena); }
    OwnedObjectArena(const OwnedObjectArena&) = delete;
    OwnedObjectArena& operator=(const OwnedObjectArena&) = delete;
    ObjectArena* Get() const noexcept { return arena; }

private:
    ObjectArena* const arena;
};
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
