#pragma once
// The quality loop of a face refinement: the worst triangle by chord
// deviation, then by circumradius-to-shortest-edge ratio, gets its 3D
// circumcentre projected onto the surface inserted, unless that point would
// encroach a boundary loop edge, which is split instead.

#include "rkgeom/core/RkgDefs.h"

class RkgSurface;
class RkPoolOfPoints;
struct RefinementFaceRecord;

// RkDelaunayException when the loop cannot go on (see the limits).
PALVEX_API void RefineSurfaceTriangles(RefinementFaceRecord& face, const RkgSurface& surface, double tolerance,
                                       double maxDeviationSquared, double minimumAngle, RkPoolOfPoints* pool);

namespace palvex::detail {
// 1 / (2 sin(angle)) for an angle in degrees.
PALVEX_API double RadiusEdgeRatioBound(double minimumAngleDegrees);
}  // namespace palvex::detail
