#pragma once
// The per-thread error block: each thread that touches the library gets its
// own, reached through one thread-local slot. Plug-in modules raise it as a
// pointer; hosts and modules mark it through the flag.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// No virtual table and no base: the block is thrown by address and read in
// place by the catcher.
class PALVEX_API PalvexException {
public:
    std::uint32_t code;
    std::uint32_t detail;
    std::uint8_t flag;

    PalvexException() noexcept;
    PalvexException(std::uint32_t code, std::uint32_t detail) noexcept;
    ~PalvexException();

    std::uint32_t GetDetail() const;

    // The flag of the calling thread's block, created first when missing; 0
    // when no block can be had.
    static std::uint8_t IsFlagSet();
    // Marks the calling thread's block, created first when missing; ignored
    // when no block can be had.
    static void SetFlag(std::uint8_t value);
};

// The calling thread's block, created on first use (a thread that ran before
// the library was loaded gets it here). Null when it cannot be allocated or
// while the library is not attached.
PALVEX_API PalvexException* GetThreadErrorState();

// Stores code and detail in the calling thread's block and throws its address
// (type PalvexException*). Returns normally only when there is no block. The
// library itself never raises it: plug-in modules do.
PALVEX_API void RaisePalvexException(std::uint32_t code, std::uint32_t detail);
