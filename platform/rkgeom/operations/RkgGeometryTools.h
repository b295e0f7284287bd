#pragma once
// Free geometry tools on points, segments and curves: segment crossings,
// the least-squares line of a point set, the Frenet frame of a curve, the
// combination of check statuses and the unsharing of geometry slots.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgPoint.h"

// The points where segment p1-p2 meets segment q1-q2 within the tolerance:
// none, the point on p1-p2 nearest the other segment, or both ends of the
// overlap of collinear segments (one when it shrinks to a point). The array
// is emptied first; 9001 for non-finite points or a negative tolerance.
PALVEX_API std::int32_t RkgIntersectSegments(const Point3& p1, const Point3& p2, const Point3& q1, const Point3& q2,
                                             double tolerance, RkgArray<Point3>& out);

// The least-squares line through the points: their centroid, the unit
// direction of largest spread and, when asked, the largest distance of a
// point from the line. 9001 for fewer than two points or non-finite ones;
// 9004 when no direction stands out (coincident points, or a spread equal
// in two directions).
PALVEX_API std::int32_t RkgFitLine(const RkgArray<Point3>& points, Point3& origin, Point3& direction,
                                   double* maxDistance);

// Point, unit tangent, principal normal, binormal and curvature at t (side 1
// takes the left limit). On a straight piece the normal and binormal are
// zero with curvature 0; 9004 where the first derivative vanishes.
PALVEX_API std::int32_t RkgCurveFrenetFrame(const RkgCurve& curve, double t, const double* tolerance,
                                            std::uint8_t side, Point3& point, Point3& tangent, Point3& normal,
                                            Point3& binormal, double& curvature);

// Combines check statuses: 0 only when both are 0; the acceptable status 6
// gives way to any other failure; otherwise the first failure stays.
PALVEX_API std::int32_t MergeCheckStatus(std::int32_t previous, std::int32_t status) noexcept;

// Makes the geometries of the listed slots private to them before they are
// changed in place: a geometry held by more references than the listed slots
// that hold it is cloned once and the clone put in each of those slots, so
// holders outside the list keep the original. A slot listed twice counts
// once; empty slots are skipped. out gets each distinct resulting geometry
// once, in the order of first listing. Every clone is made before any slot
// changes: a failed clone answers its status with the slots as they were and
// out empty. 9001 for a null slot address.
PALVEX_API std::int32_t MakeGeometriesUnique(const RkgArray<RkgCountedPtr<RkgSurface>*>& slots,
                                             RkgArray<RkgSurface*>& out);
PALVEX_API std::int32_t MakeGeometriesUnique(const RkgArray<RkgCountedPtr<RkgCurve>*>& slots,
                                             RkgArray<RkgCurve*>& out);

// The one-slot form: out is the slot's geometry, cloned into the slot first
// when another holder shares it; null for an empty slot. A failed clone
// answers its status with the slot unchanged and out null.
PALVEX_API std::int32_t MakeGeometryUnique(RkgCountedPtr<RkgSurface>& slot, RkgSurface*& out);
PALVEX_API std::int32_t MakeGeometryUnique(RkgCountedPtr<RkgCurve>& slot, RkgCurve*& out);
