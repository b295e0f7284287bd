#pragma once
// The canonical kinds found in B-splines.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkgCurve;

// The simplest exact kind a B-spline is over the range within the
// tolerance: a line from its start to its end when every sample lies within
// the tolerance of that segment and they advance along it; else a circle arc
// through its start, middle and end (the full circle when it closes) when
// every sample lies within the tolerance of that circle and the curve turns
// one way round it. Samples: eight per non-empty knot span and the range's
// end. 0 with out set, -1 with out untouched when neither fits or the curve
// is no B-spline.
PALVEX_API std::int32_t RecogniseCanonicalCurve(const RkgCurve& curve, const Interval& range, double tolerance,
                                                RkgCountedPtr<RkgCurve>& out);

namespace palvex::detail {

// The circle through three points: centre, unit normal (the turn a -> b ->
// c counter-clockwise about it) and radius; false for points on one line.
PALVEX_API bool CircleThroughPoints(const Point3& a, const Point3& b, const Point3& c, Point3& centre,
                                    Point3& normal, double& radius);

// A curve's point at a parameter; false where it has none.
using CurvePointAt = std::function<bool(double, Point3&)>;

// The same recognition over any curve given by its points: samples eight
// per non-empty span between the breaks (ascending; those outside the range
// are skipped) and the range's end.
PALVEX_API std::int32_t RecogniseCanonicalPoints(const CurvePointAt& at, const Interval& range,
                                                 const RkgArray<double>& breaks, double tolerance,
                                                 RkgCountedPtr<RkgCurve>& out);

}  // namespace palvex::detail
