#pragma once
// The solves RKGEOM hands to OpenCASCADE beyond point inversion and
// approximation. No OpenCASCADE type crosses this header.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgPoint.h"

namespace palvex::detail {

// The section of a B-spline surface (15002) by the plane through the point
// with the unit normal: 3D B-spline curves within the tolerance of it, and
// the points where the surface only touches the plane.
std::int32_t OcctPlaneSection(const RkgSurface& bspline, const Point3& planePoint, const Point3& planeNormal,
                              double tolerance, RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<Point3>& points);

}  // namespace palvex::detail
