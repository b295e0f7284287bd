#pragma once
// The B-spline data of the part of a curve it runs over.

#include <cstdint>

#include "iw/geometry/IwBSplineCurve.h"
#include "rkgeom/core/RkgDefs.h"

// The curve's control data cut to its current interval by knot insertion,
// in its own parameter: a trimmed curve keeps all of its data, and the
// control points beyond the part it runs over still shape that part.
// ownRange, when given, receives the own parameters of the part
// (ascending). An untrimmed curve gives its data as it is. 1001 without
// control data, 1007 when the cut fails.
PALVEX_API std::uint32_t IwGetBSplineCurveRunData(const IwBSplineCurve& curve, IwBSplineCurveDefinition& definition,
                                                IwExtent1d* ownRange = nullptr);

// A new B-spline in the curve's context from own data that covers the part
// of `like` it runs over, running like it: the same sense and the same
// parameters over its current interval. The caller owns it.
PALVEX_API std::uint32_t IwMakeBSplineCurveLike(const IwCurve& like, const IwBSplineCurveDefinition& definition,
                                                IwBSplineCurve*& made);
