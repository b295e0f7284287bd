#pragma once
// Tighter UV domains for faces whose coedges do not all carry UV curves, on
// the surface kinds whose own domain fits such faces badly: offsets of
// B-spline surfaces, two-surface blends and revolutions far from their axis.
// Each answers 7 with the refined domain in out, 0 when it has none (the
// caller's general computation applies), 200 for a face without a surface
// of its kind; other values are statuses of the calls they make. The out box
// may be written before the result is known and counts only with 7.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkFace;
class RkTopoContext;
class RkgSurface;

// Offset surfaces over B-spline surfaces: the box of the UV curves the face
// has and of those computed (and dropped again) for its 3D-only edges,
// widened by 1 % and clipped to the face's domain. -1 for another basis, an
// edge whose UV curve cannot be computed, or curves leaving the face's
// domain. Skipped (0) for faces larger than a hundredth of the surface
// unless the basis net has more than 40000 points.
PALVEX_API std::int32_t ComputeOffsetSurfaceFaceUVDomain(RkTopoContext& context, const RkFace& face, Box2& out);

// Two-surface blends: u from the edges (UV boxes, or the midpoints of spine
// edges projected with a margin) unless the blend is periodic in u, v from
// the vertices and edge ends. A face reaching beyond v 0 or 1 widens the
// blend's domain there (by a tenth of its v extent more), keeping every
// parameter's point, so other faces' UV curves stay valid.
PALVEX_API std::int32_t ComputeBlendSurfaceFaceUVDomain(RkTopoContext& context, const RkFace& face, Box2& out);

// Widens D's v range to the point's foot on the surface when that foot lies
// beyond it and the point really is farther than tolerance + foot distance
// from the boundary there (boundaries more than ten tolerances apart).
PALVEX_API void ExtendUVDomainToPoint(const RkgSurface& surface, const Point3& point, double tolerance, Box2& domain);

// Revolutions whose profile lies at least 1000 of its half-diagonals from
// the axis: the surface's domain with the angular parameter restricted to
// the face's range (at most 30 degrees, at least 1 degree wide).
PALVEX_API std::int32_t ComputeRevolutionSurfaceFaceUVDomain(RkTopoContext& context, const RkFace& face, Box2& out);
