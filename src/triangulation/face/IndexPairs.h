#pragma once
// Lists of vertex-index pairs, and the test whether every pair of a list
// occurs exactly twice: over the boundary edges of all faces of a
// tessellation, each edge as (smaller, larger), it tells whether the faces
// close up.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API IndexPair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

static_assert(sizeof(IndexPair) == 8, "two indices back to back");

// -1, 0 or 1 on the first indices, then on the second ones, both read as
// signed 32-bit values (so 0x80000000 sorts before 1).
PALVEX_API std::int32_t CompareIndexPairs(const IndexPair* a, const IndexPair* b);
// The position of the first pair equal to the key, 0xFFFFFFFF when none.
PALVEX_API std::uint32_t FindIndexPair(const RkgArray<IndexPair>& pairs, const IndexPair& key);
// Sorts the list in place (the caller keeps it sorted), then answers
// whether every distinct pair occurs exactly twice; false for an empty list.
PALVEX_API bool EveryIndexPairTwice(RkgArray<IndexPair>& pairs);
