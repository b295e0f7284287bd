#pragma once
// The collection of the geometry a topology refers to, for its writer.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkgGeometry;

// Appends the geometry (null is skipped); a geometry handed over at each of
// its uses is listed at each. 0.
PALVEX_API std::int32_t RegisterGeometry(RkgGeometry* geometry, RkgArray<RkgGeometry*>& collector);
