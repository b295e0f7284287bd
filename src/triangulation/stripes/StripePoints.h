#pragma once
// Appending samples to a stripe: every entry is a pool point and its UV. A
// sample adds its point to the pool on first use only, so every later use
// (the neighbouring face, the next stripe at a shared end) appends the same
// index and the joints agree exactly.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"

class RkPoolOfPoints;

// Appends the sample (its pool index and its UV as floats), adding its point
// to the pool first when it has no index yet; the sample keeps the index.
// Answers the index.
PALVEX_API std::uint32_t AddSamplePointToStripe(RkTessSamplePoint& sample, RkStripe& stripe, RkPoolOfPoints& pool);
// Adds the point to the pool and appends its index and the UV. Answers the
// index.
PALVEX_API std::uint32_t AddNewPointToStripe(RkStripe& stripe, const Point3& point, const UVFloatPair& uv,
                                             RkPoolOfPoints& pool);
// Appends the given index with the sample's UV as floats and stores the index
// in the sample. Answers it.
PALVEX_API std::uint32_t AddIndexedPointToStripe(RkTessSamplePoint& sample, RkStripe& stripe, std::uint32_t index);
// Both coordinates narrowed to f32.
PALVEX_API void Point2ToFloatPair(UVFloatPair& out, const Point2& uv);
