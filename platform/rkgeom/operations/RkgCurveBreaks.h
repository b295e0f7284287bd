#pragma once
// Where a curve stops being smooth: the parameters that bound its smooth
// pieces.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// The curve's interval minimum, then in ascending order every joint,
// polyline vertex or knot of full multiplicity strictly inside the interval
// where the direction turns by more than the tolerance (an angle in radians)
// or where a one-sided tangent vanishes, then the interval maximum. A joint
// whose two sides leave in the same direction bounds no piece: nothing is
// cut there. out is emptied first. 9001 for a tolerance that is negative or
// not finite, or an interval that is not finite; 9002 for an empty interval;
// the status of a failing evaluation (out then empty).
PALVEX_API std::int32_t GetCurveBreakParameters(const RkgCurve& curve, double tolerance, RkgArray<double>& out);
