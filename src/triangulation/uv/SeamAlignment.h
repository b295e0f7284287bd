#pragma once
// After a coedge's samples have their UV points: samples on a seam moved to
// the side that keeps the loop's UV polygon continuous, and the correction
// of UV points that came with an intersection curve into the face's period.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/face/RkTessAlloc.h"

class RkCoEdge;
class RkgSurface;

// Leading and trailing seam samples take the bound nearer their neighbour; a
// coedge wholly on a seam goes to the side its travel gives, when the
// previous end (or else the next coedge's start) agrees. 0; -1 for a
// non-finite UV or a period that is not positive (nothing changed).
PALVEX_API std::int32_t AlignCoEdgeUVPointsToSeams(const RkCoEdge& coEdge, std::uint8_t coEdgeDirection,
                                                   std::uint8_t loopOrientation, double tolerance,
                                                   const RkgSurface& surface, const Box2& domain,
                                                   std::uint8_t closedU, std::uint8_t closedV, std::uint8_t enabled,
                                                   const Point2* previousEnd, RkgArray<RkTessSamplePoint>& samples);

// Strictly within the tolerance of a bound of a flagged direction.
PALVEX_API bool IsNearClosedBoundary(const Point2& uv, std::uint8_t u, std::uint8_t v, const Box2& domain,
                                     double tolerance);

// The tolerance scaled by the samples' UV extent against the surface's
// domain, unless that ratio is small.
PALVEX_API double ComputeSeamTolerance(const RkgSurface& surface, double tolerance, std::uint8_t closedU,
                                       std::uint8_t closedV, const RkgArray<RkTessSamplePoint>& samples);

namespace palvex::detail {

// UV points that an intersection curve gave, brought into the face's domain
// B (periodic parametrisations normalised, each closed direction's period
// folded in one step) and end samples on a seam settled next to their
// neighbours. 0; -1 for a non-finite UV or a period that is not positive.
PALVEX_API std::int32_t CorrectCurveGivenUVs(RkgArray<RkTessSamplePoint>& samples, const RkgSurface& surface,
                                             const Box2& domain, std::uint8_t closedU, std::uint8_t closedV,
                                             double tolerance);

// value brought into [low, low + period] in one step (floor arithmetic);
// non-finite values and periods that are not positive come back unchanged.
PALVEX_API double FoldIntoPeriod(double value, double low, double period);

}  // namespace palvex::detail
