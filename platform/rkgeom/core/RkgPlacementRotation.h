#pragma once
// The rotation of an axis placement about a line, for the compressed
// geometry code and the repair services alike.
//
// Second names (one body each, the other name forwards):
//   RotatePlacement   RotatePlacementAboutAxis

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgAxis2Placement;

// Rotates the placement about the line through `point` along `direction` by
// `angle` radians. 0, or 301 when the direction has no length or the
// geometry library raises (the placement then keeps its frame).
PALVEX_API std::int32_t RotatePlacement(RkgAxis2Placement& placement, const Point3& point, const Point3& direction,
                                        double angle);
inline std::int32_t RotatePlacementAboutAxis(RkgAxis2Placement& placement, const Point3& point,
                                             const Point3& direction, double angle) {
    return RotatePlacement(placement, point, direction, angle);
}
