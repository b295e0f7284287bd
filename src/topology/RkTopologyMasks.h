#pragma once
// Small helpers of the topology's callers: a byte mask of surface kinds and
// a point taken through an axis placement.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgAxis2Placement;

// One byte per surface type id from 15001 up to the largest listed id: 1
// for a listed id, 0 otherwise; ids below 15001 are ignored. An empty list
// gives an empty mask.
PALVEX_API void BuildSurfaceTypeMask(const RkgArray<std::uint32_t>& types, RkgArray<std::uint8_t>& mask);
// The point from the placement's local coordinates to global ones; `out`
// may be `point`.
PALVEX_API void MapPointThroughPlacement(const RkgAxis2Placement& placement, const Point3& point, Point3& out);
