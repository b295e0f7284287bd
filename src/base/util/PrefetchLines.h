#pragma once
// Asks for the cache lines an object's bytes touch, up to a kilobyte's
// worth: past that the reads that follow run in order and the hardware's own
// look-ahead serves. A walk over a large model calls it a few records ahead
// of the one it works on.

#include <cstddef>
#include <cstdint>

namespace palvex::detail {

inline void PrefetchLines(const void* object, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    constexpr std::size_t kMostBytes = 1024;
    const auto first = reinterpret_cast<std::uintptr_t>(object) & ~(kLine - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(object) + (bytes < kMostBytes ? bytes : kMostBytes);
    for (std::uintptr_t line = first; line < end; line += kLine) {
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
}

}  // namespace palvex::detail
