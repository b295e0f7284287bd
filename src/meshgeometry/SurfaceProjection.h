#pragma once
// Point projection on RKGEOM surfaces; with it the small adjustments of
// RKGEOM geometry that tessellators, extraction and plug-in modules share.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/operations/RkgToleranceConversion.h"

class RkgCurve;
class RkgSurface;

// The (u, v) of the point on the surface into out, whose earlier content is
// dropped. Without a guess every solution of the global search that lies as
// near the point as the nearest one (within the tolerance), in RKGEOM's
// order. With one the local solution next to it (a retry at ten times the
// tolerance, the global search as fall-back when the local one is far off or
// sits on a singular point); the option byte goes to the local search. 0 with
// at least one point, -1 with none.
PALVEX_API std::int32_t ProjectPointOnSurface(const RkgSurface& surface, const Point3& point, double tolerance,
                                              const Point2* guess, RkgArray<Point2>& out, std::uint8_t option);

namespace palvex::detail {

// The foot of a point of a walk along a face closed in u or v by Newton from
// the guess (the walk's previous foot) alone; found 1 only where it is the
// foot ProjectPointOnSurface gives with that guess, to rounding: within the
// tolerance, its closed coordinates farther than seamTolerance from the
// bounds of the box (no second image competes). Newton runs within the
// surface's domain as the local search does, then, when it leaves it (a
// point on a bound of the domain: the first steps overshoot), within the
// domain widened by a hundredth, its foot back within the domain's rounding.
// found 0 when the answer is doubtful: the caller projects as before. 0
// unless an evaluation fails.
PALVEX_API std::int32_t ProjectWalkFootOnClosedSurface(const RkgSurface& surface, const Point3& point,
                                                       double tolerance, const Point2& guess, const Box2& box,
                                                       std::uint8_t closedU, std::uint8_t closedV,
                                                       double seamTolerance, std::uint8_t& found, Point2& foot);

}  // namespace palvex::detail
