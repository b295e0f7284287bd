#pragma once
// The chained byte arena of the refinement mesh: small records (sample lists,
// face records, boundary loops, triangle quality records) live until the mesh
// ends and are never freed one by one.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RefinementArena {
public:
    // Every block starts on this boundary, so that Point2, double and pointer
    // arrays taken from the arena are aligned.
    static constexpr std::uint64_t kBlockAlignment = 16;

    // A buffer of the chunk size (at least one alignment unit) is allocated;
    // when that fails the arena holds none and its first request moves on.
    explicit RefinementArena(std::uint64_t chunkSize);
    RefinementArena(const RefinementArena&) = delete;
    RefinementArena& operator=(const RefinementArena&) = delete;
    ~RefinementArena();

    // n bytes, 16-byte aligned, or null when a further arena cannot be made.
    // Every request starts at this arena and goes down the chain, making the
    // next arena (twice the chunk size, or more for a larger request) on
    // first need.
    void* Allocate(std::uint64_t n);
    // Every arena of the chain is empty again; the buffers are kept.
    void Reset() noexcept;
    // Frees every buffer and every chained arena.
    void Release() noexcept;

    template <class T>
    T* AllocateArray(std::uint64_t count) {
        if (count > UINT64_MAX / sizeof(T)) {
            return nullptr;
        }
        return static_cast<T*>(Allocate(count * sizeof(T)));
    }

    char* buffer = nullptr;
    std::uint64_t chunkSize = 0;
    std::uint64_t used = 0;
    void* last = nullptr;
    RefinementArena* next = nullptr;
};

namespace palvex::detail {
// The chunk size of the arena that follows one of `current` bytes when a
// request of n bytes did not fit: doubled until n fits, saturating instead of
// wrapping; 0 when no size can hold n.
PALVEX_API std::uint64_t NextArenaChunkSize(std::uint64_t current, std::uint64_t n) noexcept;
}  // namespace palvex::detail
