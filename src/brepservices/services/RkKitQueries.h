#pragma once
// Point, curve and line queries on toolkit B-reps for plug-ins: a
// transformed copy, the points of a B-rep found for a point, a point and a
// direction, a curve, a second B-rep or a line clipped to a box, a library
// curve as a toolkit curve, and the deletion of what these hand out. The
// searches run on the toolkit's topology solver; its solutions become
// library points appended to the caller's array. 0 is success, -1 failure;
// points appended before a failure stay.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class IwBrep;
class IwCurve;
class IwObject;
class IwRootObject;
class RkCartesianTransformation3d;
class RkgCurve;
struct IwSolution;

// A copy of the source placed and scaled by the transformation, in the kit
// context; the copy belongs to the caller. -1 and *out untouched for a
// mirror, a transformation the toolkit refuses (a zero scale factor) or a
// copy that cannot be made. The tolerance is not used.
PALVEX_API std::int32_t CreateTransformedIwBrep(IwBrep* source, const RkCartesianTransformation3d& transformation,
                                                double tolerance, IwBrep** out);
// Appends the B-rep's points nearest to the point, when within the
// tolerance (none is 0 too).
PALVEX_API std::int32_t FindPointsOnIwBrep(const Point3& point, IwBrep* brep, double tolerance,
                                           RkgArray<Point3>& points);
// The first point where the ray from the point along the direction meets
// the B-rep; out is unchanged when it meets none. A direction of no length
// is refused (-1).
PALVEX_API std::int32_t ProjectPointOnIwBrep(const Point3& point, const Point3& direction, IwBrep* brep,
                                             double tolerance, Point3& out);
// For each pair of nearest points of the curve over [start, end] and the
// B-rep within the tolerance: the curve's point, then the B-rep's. end below
// start searches the empty interval (nothing found, 0).
PALVEX_API std::int32_t IntersectIwCurveWithIwBrep(IwCurve* curve, double start, double end, IwBrep* brep,
                                                   double tolerance, RkgArray<Point3>& points);
// For each pair of nearest points of the two B-reps within the tolerance:
// the first's point, then the second's.
PALVEX_API std::int32_t IntersectIwBreps(IwBrep* first, IwBrep* second, double tolerance, RkgArray<Point3>& points);
// The points where the line through start along direction, over the part
// the box's projection on it covers, meets the B-rep, added to the array
// without repeating a point already there (within the tolerance). A hit h
// goes before the first point q of the array with |start - h|² < |h - q|²,
// else at the end. -1 for a direction of no length, an empty box, or fewer
// than one solution.
PALVEX_API std::int32_t IntersectLineWithIwBrep(const Point3& start, const Point3& direction, IwBrep* brep,
                                                const Box3& box, double tolerance, RkgArray<Point3>& points);
// The library curve as a toolkit curve (exact B-spline for a B-spline, else
// an adapter over a copy of it); the toolkit curve belongs to the caller.
PALVEX_API std::int32_t ConvertCurveToIwCurve(const RkgCurve* curve, IwCurve** out);
// Deletes the toolkit object; null does nothing. Always 0. Both forms are
// the same service.
PALVEX_API std::int32_t DeleteIwObject(IwObject* object);
PALVEX_API std::int32_t DeleteIwObject(IwRootObject* object);

// The point of a topology solution on its object i: a vertex's point, an
// edge's curve, a curve or a face's surface evaluated at the object's
// parameters. (0, 0, 0) for another kind, a missing object or parameter, or
// a failed evaluation.
PALVEX_API Point3 GetSolutionPoint(const IwSolution& solution, std::uint32_t index);
// Parameters 0-2 (index 0) or 3-5 (index 1) as a point; (0, 0, 0) when the
// solution has fewer or the index is above 1.
PALVEX_API Point3 GetSolutionParameterPoint(const IwSolution& solution, std::uint32_t index);
