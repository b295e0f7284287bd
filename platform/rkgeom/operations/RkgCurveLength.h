#pragma once
// Lengths of curves by integration of the speed |C'(t)|.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"

class RkgBSplineCurve;

namespace palvex::detail {

// A B-spline's length over the caller's range (the curve not homogeneously
// transformed), summed span by span to the relative tolerance.
std::int32_t BSplineLength(const RkgBSplineCurve& curve, const Interval& range, double relative, double& out);

}  // namespace palvex::detail
