#pragma once
// The point of a curve at the start or end of its oriented parameter
// interval, as the coedges and the polygon B-rep builder read them.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgCurve;

// The interval is the given one, or the curve's own when null. The start is
// at its minimum when the orientation is 1 and at its maximum otherwise; the
// end the other way round. The curve is evaluated with accuracy 5e-9; an
// evaluation failure is not reported (0 always).
PALVEX_API std::int32_t EvaluateStartPoint(const RkgCurve& curve, std::uint8_t orientation, Point3& out,
                                           const Interval* interval);
PALVEX_API std::int32_t EvaluateEndPoint(const RkgCurve& curve, std::uint8_t orientation, Point3& out,
                                         const Interval* interval);
