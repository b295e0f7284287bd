#pragma once
// The block scrambler of message files (and of PRC serialization): latin
// squares built from a permutation of the byte values, and a chained
// substitution over each block whose first byte stays in the clear.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Square entry (r, c) = key[(r + c) mod n].
PALVEX_API void EncodeSquare(std::uint8_t* square, const std::uint8_t* key, int n);
// The inverse: entry (key[(r + c) mod n], r) = c.
PALVEX_API void DecodeSquare(std::uint8_t* square, const std::uint8_t* key, int n);
// New n x n squares (malloc, owned by the caller); null when out of memory.
PALVEX_API std::uint8_t* NewEncodeSquare(const std::uint8_t* key, int n);
PALVEX_API std::uint8_t* NewDecodeSquare(const std::uint8_t* key, int n);
// (Re)build the process-wide square; it is reallocated when n changes.
PALVEX_API void SetEncodeSquare(const std::uint8_t* key, int n);
PALVEX_API void SetDecodeSquare(const std::uint8_t* key, int n);
// Frees the process-wide square.
PALVEX_API void FreeGlobalSquare();
// Frees a caller's square; forgets the process-wide one only when it is that
// square, so that no other square leaks.
PALVEX_API void FreeGlobalSquare(std::uint8_t* square);

// The block scrambled (unscrambled) into `output`, which may be `input`;
// nothing for a null square.
PALVEX_API void ScrambleBlock(const std::uint8_t* input, int length, const std::uint8_t* square, int n,
                              std::uint8_t* output);
PALVEX_API void UnscrambleBlock(const std::uint8_t* input, int length, const std::uint8_t* square, int n,
                                std::uint8_t* output);
PALVEX_API void ScrambleWithGlobalSquare(const std::uint8_t* input, int length, std::uint8_t* output);
PALVEX_API void UnscrambleWithGlobalSquare(const std::uint8_t* input, int length, std::uint8_t* output);

namespace palvex::detail {

// The key sequence of every message file: a fixed permutation of 0..255,
// built from two constants (an odd multiplier and a mask) rather than stored.
// Inline so that tools and tests writing message files use the same one.
inline void MessageFileKeySequence(std::uint8_t key[256]) {
    constexpr unsigned kMultiplier = 167;
    constexpr unsigned kOffset = 89;
    constexpr unsigned kMask = 0x5A;
    for (unsigned i = 0; i < 256; ++i) {
        key[i] = static_cast<std::uint8_t>(((i * kMultiplier + kOffset) & 0xFFu) ^ kMask);
    }
}

}  // namespace palvex::detail
