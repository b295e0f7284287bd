#pragma once
// Inner steps of the manifold repair, open to its tests.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkBrepData;

namespace palvex::detail {

// The angle from a to b seen around the axis, in [-pi, pi], positive when
// turning a towards b goes counter-clockwise about the axis: 0.0 when either
// has no part square to the axis. 0, or Vector3Angle's failure.
PALVEX_API std::int32_t SignedAngleAroundAxis(const Point3& axis, const Point3& a, const Point3& b, double& angle);

// RkBrepHealer::MakeManifold with the side indexes serving from the given
// flagged-list size on (0: always; above any size: the plain searches).
PALVEX_API std::int32_t MakeManifoldIndexedFrom(RkBrepData& data, std::uint32_t indexFrom);

}  // namespace palvex::detail
