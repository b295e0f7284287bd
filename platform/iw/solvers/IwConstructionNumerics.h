#pragma once
// The approximations under the toolkit's curve and surface construction.
// They run on OpenCASCADE in platform/iw/occt over the bridges; which path
// a construction takes stays in the solvers room. Every entry answers a
// toolkit status and throws nothing; on failure nothing is left in out.

#include <cstdint>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

// A B-spline curve of the curve's dimension over the interval, at the
// curve's own parameter, within the tolerance where the limits allow it;
// achieved is the largest error the approximation reports.
std::uint32_t IwApproximateCurveNumerics(IwContext* context, const IwCurve& curve, const IwExtent1d& interval,
                                         double tolerance, std::uint32_t maxDegree, std::uint32_t maxSegments,
                                         IwBSplineCurve*& out, double& achieved);

// A B-spline surface over the box in toolkit parameters, likewise.
std::uint32_t IwApproximateSurfaceNumerics(IwContext* context, const IwSurface& surface, const IwExtent2d& box,
                                           const IwSurfaceApproximationSettings& settings, IwBSplineSurface*& out,
                                           double& achieved);

// A plain B-spline surface cut exactly to the box (inside its knots).
std::uint32_t IwSegmentBSplineSurface(IwContext* context, const IwBSplineSurface& surface, const IwExtent2d& box,
                                      IwBSplineSurface*& out);
