#pragma once
// Prefetches. Every one of the library goes through PrefetchLine or
// PrefetchLineForWrite: GCC takes a function whose only effect is a
// prefetch for a function without effect and drops calls to it, so the
// empty volatile statement after each prefetch, which takes the address,
// is an effect it keeps. It costs no instruction.

#include <cstddef>
#include <cstdint>

namespace palvex::detail {

// Asks for the cache line holding `p`, to read it.
[[gnu::always_inline]] inline void PrefetchLine(const void* p) noexcept {
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
}

// Asks for the cache line holding `p`, to write it.
[[gnu::always_inline]] inline void PrefetchLineForWrite(const void* p) noexcept {
    __builtin_prefetch(p, 1);
    asm volatile("" : : "r"(p));
}

// Asks for the cache lines an object's bytes touch, up to a kilobyte's
// worth: past that the reads that follow run in order and the hardware's own
// look-ahead serves. A walk over a large model calls it a few records ahead
// of the one it works on.
inline void PrefetchLines(const void* object, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    constexpr std::size_t kMostBytes = 1024;
    const auto first = reinterpret_cast<std::uintptr_t>(object) & ~(kLine - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(object) + (bytes < kMostBytes ? bytes : kMostBytes);
    for (std::uintptr_t line = first; line < end; line += kLine) {
        PrefetchLine(reinterpret_cast<const void*>(line));
    }
}

}  // namespace palvex::detail
