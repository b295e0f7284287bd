#pragma once
// The coding of edge curves as compressed curves: each edge once, through
// the first of its coedges the writer meets (the others get a reference
// that carries the edge's index), by the RKGEOM kind of its curve: lines,
// circles of three kinds, composites member by member, and everything else
// through the general coder, which still tries a line and a circle before
// it fits a Hermite chain. The result is a new compressed curve whose
// rebuild from the two quantised end points reproduces the curve within
// the compressed tolerance t.
//
// Second names (one body each, the other name forwards):
//   MakeXKCurve   BuildXKEdgeCurve

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "serialization/compressed/curves/RkXKCurves.h"

class RkCoEdge;
class RkFace;

using RkXKCurvePtr = RkgCountedPtr<RkXKCurve>;

// Codes a curve. Coedge mode (curve null): the coedge's edge between the
// points of its start and end vertices in the edge's own direction, its 3D
// curve or else the curve its UV curve makes on the loop's surface; the
// edge's compressed edge (raising RkStrongAssertFailed when the edge has
// none or lacks a vertex) then holds the result, and a coedge other than
// its first gets a reference instead. Curve mode: the curve between the
// given points (coedge a pointer to a null pointer, or null). reverse codes
// the curve against its own direction; `unused` has no effect. False for a
// polyline, an edge coded before through the same coedge, or a curve that
// cannot be coded; out then holds what was made (null for a polyline).
PALVEX_API bool MakeXKCurve(RkFace* face, RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse,
                            std::uint8_t unused, RkgCurve* curve, const Point3& start, const Point3& end,
                            RkXKCurvePtr& out);
inline bool BuildXKEdgeCurve(RkFace* face, RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t sense,
                             std::uint8_t firstCoEdge, RkgCurve* curve, const Point3& start, const Point3& end,
                             RkXKCurvePtr& out) {
    return MakeXKCurve(face, coedge, sense, firstCoEdge, curve, start, end, out);
}

// A line between the quantised points. False, out null, when the object
// cannot be allocated.
PALVEX_API bool MakeXKLine(const Point3& start, const Point3& end, RkXKCurvePtr& out);

// An arc of the circle (placement: centre and axis) between the points: a
// full circle when they meet, a classical circle by its centre, or, near a
// half turn or off the circle's plane, a circle through a third point.
// False when the circle cannot be evaluated or the object allocated.
PALVEX_API bool MakeXKCircle(const Point3& start, const Point3& end, std::uint8_t standalone,
                             const RkgAxis2Placement& placement, std::uint8_t reverse, const RkgCurve& circle,
                             RkXKCurvePtr& out);

// The 3D curve of a UV curve on the surface. True on success.
PALVEX_API bool MakeCurveFromUVCurve(const RkgCountedPtr<RkgCurve>& uvCurve, const RkgCountedPtr<RkgSurface>& surface,
                                     RkgCountedPtr<RkgCurve>& out);

// A composite (or, null, the coedge's 3D curve) coded member by member in
// curve mode, each member along the composite's direction (reverse: the
// composite's members last to first, each turned); the members turned are
// copies. In coedge mode the edge's compressed edge holds the result.
PALVEX_API bool BuildXKCompositeCurve(RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse, std::uint8_t unused,
                                      RkgCurve* curve, const Point3& start, const Point3& end, RkXKCurvePtr& out);

// Every curve that is no line, circle, composite or polyline: a line or a
// circle where the curve is one within t (and by the iso-face rule on the
// sides of iso faces), else a Hermite chain, fitted or, for an exact cubic
// of Hermite form in keep-coded mode, read off its poles, then quantised.
PALVEX_API bool MakeXKGeneralCurve(RkFace* face, RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse,
                                   std::uint8_t unused, RkgCurve* curve, const Point3& start, const Point3& end,
                                   RkXKCurvePtr& out);

// The bit width, sign included, of the Hermite field whose largest absolute
// coordinate is `largest` on the step: at least 2; 31 (doubles) beyond 30.
PALVEX_API std::uint32_t XKHermiteFieldWidth(double largest, double step) noexcept;

// The Hermite curve of n points and tangents as the record stores it: the
// chain from the quantised start (end with reverse) to the quantised other
// end, each inner point the previous plus its difference on t / 2, each
// tangent scaled by a third of its larger chord on t / 2, and the widths.
// One point gives a line between the ends. False when the object cannot
// be allocated.
PALVEX_API bool MakeXKHermiteCurve(const Point3& start, const Point3& end, std::uint8_t reverse,
                                   const RkgArray<Point3>& points, const RkgArray<Point3>& tangents,
                                   RkXKCurvePtr& out);
