#pragma once
// What the native curve reader does to a legacy polyline whose geometry came
// back from the compressed form as some other kind of curve.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkCurve;

namespace palvex::detail {

// The curve's geometry made a polyline again: a line becomes the polyline
// through its end points, a cubic B-spline the polyline through every third
// control point; any other geometry (or none) stays. 1, or 0 when the
// B-spline is not cubic or no polyline can be made (the curve unchanged).
PALVEX_API std::uint32_t RebuildLegacyPolyline(RkCurve& curve);

}  // namespace palvex::detail
