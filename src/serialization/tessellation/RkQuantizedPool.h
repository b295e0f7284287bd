#pragma once
// The quantised form of a tessellation stream's shared pool in part 0: the
// bit count, the coordinate count, then each coordinate as that many bits
// within the model box. Normals are not carried.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkPoolOfPoints;
class RkSerialization;

// Bits per coordinate for the tolerance within the box: 10 for a tolerance
// of 0.0; else 1 plus the doublings of 1.0 needed to reach half the box
// diagonal over the tolerance, at most 32 (a finer tolerance would overflow
// the codes).
PALVEX_API std::uint32_t ComputeQuantizationBits(double tolerance, const Box3& box);
// Integer b (from the stream's coordinate tolerance), Integer n (the pool's
// first-part count, 0 for an empty pool), then the first n coordinates in b
// bits each. A first-part count past the coordinates raises
// RkStrongAssertFailed. 1.
PALVEX_API std::uint32_t WriteQuantizedPool(RkSerialization& stream, const RkPoolOfPoints& pool, const Box3& box);
// The reverse into the pool, whose coordinates become the n read (and its
// first-part count n when n is not 0). Fails with status 1, the pool
// untouched, for b above 32, b = 0 with values, a count past the data, or a
// read outside part 0. 1 or 0.
PALVEX_API std::uint32_t ReadQuantizedPool(RkDeserialization& stream, RkPoolOfPoints& pool, const Box3& box);
