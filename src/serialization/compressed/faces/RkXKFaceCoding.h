#pragma once
// What the face preparation and the face records share: the coded curve of
// a coedge's edge and the XK edge of an edge.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkCoEdge;
class RkEdge;
class RkFace;
class RkXKCurve;
class RkXKEdge;
class RkgSurface;

namespace palvex::detail {

// The coded curve of the coedge's edge (a reference object carrying the
// edge's index when another coedge owns the edge), reversed when asked.
// False, `out` null, when no curve can be coded.
bool CodeXKEdgeCurve(RkFace* face, const RkgCountedPtr<RkCoEdge>& coedge, std::uint8_t reverse,
                     std::uint8_t firstCoEdge, RkgCountedPtr<RkXKCurve>& out);
// The edge's attachment when it is an RkXKEdge; null otherwise.
RkXKEdge* XKEdgeOf(const RkEdge* edge);
// Where a plane face's normal is taken when none is stored: the surface's
// lower domain corner without loops, else the first foot (within 1e-6) of
// the first coedge's start vertex, or that corner when there is none.
Point2 XKNormalParameters(const RkFace& face, const RkgSurface& surface);

}  // namespace palvex::detail
