#pragma once
// What the surface rebuilds of compressed faces share: vertex points that
// file content may leave missing, the widened axial bound of cylinders and
// cones, and the parts of a torus whose tube crosses its axis.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"

namespace palvex::detail {

// The bound a cylinder or cone keeps along its axis unless the face reaches
// farther.
constexpr double kXKAxialBound = 12345.0;

// The point of a vertex; false for none. A placeholder edge that no record
// defined has no vertices, so a missing one fails the rebuild instead of
// raising.
inline bool XKVertexPoint(const RkgCountedPtr<RkVertex>& vertex, Point3& out) {
    if (vertex.IsNull()) {
        return false;
    }
    vertex->Point(out);
    return true;
}

// The coedge's own start: its edge's start when it runs along the edge.
inline RkgCountedPtr<RkVertex> XKOwnStart(const RkCoEdge& coedge) {
    return coedge.GetOrientationWithLoop() == 1 ? coedge.StartVertex() : coedge.EndVertex();
}

// P moved along the unit `direction` onto the plane through `origin`
// perpendicular to it.
inline Point3 XKProjectAlong(const Point3& p, const Point3& origin, const Point3& direction) {
    return Vector3Difference(p, Vector3Scale(direction, Vector3Dot(Vector3Difference(p, origin), direction)));
}

// Subtracts the unit direction from `origin` to `p` (nothing when too
// close): the seam goes opposite the face.
inline void XKSubtractDirection(const Point3& p, const Point3& origin, Point3& sum) {
    const Point3 v = Vector3Difference(p, origin);
    const double squared = Vector3Dot(v, v);
    if (squared > 1e-24) {
        sum = Vector3Difference(sum, Vector3Scale(v, 1.0 / std::sqrt(squared)));
    }
}

// A plane at `origin` with the main direction (1, 0, 0), without domain.
inline bool XKAttachFallbackPlane(RkFace& face, const Point3& origin) {
    RkgAxis2Placement placement;
    Axis2PlacementFromAxis(placement, origin, Point3(1, 0, 0));
    RkgCountedPtr<RkgSurface> plane;
    if (MakePlane(placement, plane) != 0 || plane.IsNull()) {
        return false;
    }
    face.SetSurface(plane);
    return true;
}

// Grows `bound` to the smallest multiple of the axial bound that holds the
// point along the unit axis from `origin`. False for a point too far to
// bound (not finite).
inline bool XKWidenAxialBound(const Point3& point, const Point3& origin, const Point3& axis, double& bound) {
    const double reach = std::fabs(Vector3Dot(Vector3Difference(point, origin), axis));
    if (!std::isfinite(reach)) {
        return false;
    }
    if (reach > bound) {
        bound = std::ceil(reach / kXKAxialBound) * kXKAxialBound;
    }
    return std::isfinite(bound);
}

// Whether the torus point at the parameters lies in the band around the
// inner equator where the tube has crossed the axis: |R| + |r| cos v < 0,
// the band of half-width acos(|R| / |r|) about v = 180 degrees. (A torus
// whose tube does not cross its axis has no such band.)
inline bool XKIsOnTorusInnerBand(const RkgTorus& torus, const Point2& uv) {
    const double v = torus.GetParametrization().Map(uv).y;
    return std::fabs(torus.GetMajorRadius()) + std::fabs(torus.GetMinorRadius()) * std::cos(v) < 0.0;
}

// The band answer for a point: its nearest foot on the torus. False when
// the point does not invert.
inline bool XKTorusBandOf(const RkgTorus& torus, const Point3& point, bool& inner) {
    static constexpr double kTolerance = 1e-8;
    RkgArray<SurfaceProjectionResult> feet;
    if (torus.InvertPoint(point, &kTolerance, nullptr, feet) != 0 || feet.size == 0) {
        return false;
    }
    inner = XKIsOnTorusInnerBand(torus, feet.data[0].uv);
    return true;
}

// A cylinder for a zero half-angle, else a cone, with the axial range
// [low, high] it keeps within `bound`. A cone ends at its apex, so the face
// lies on one nappe; a cylinder has no apex and keeps the whole range.
// False when the surface cannot be made.
inline bool XKMakeConeOrCylinder(const RkgAxis2Placement& placement, double radius, double alpha, double bound,
                                 RkgCountedPtr<RkgSurface>& surface, double& low, double& high) {
    const bool cylinder = std::fabs(alpha) < 1e-12;
    const std::int32_t made =
        cylinder ? MakeCylinder(placement, radius, surface) : MakeCone(placement, radius, alpha, surface);
    if (made != 0 || surface.IsNull()) {
        return false;
    }
    low = -bound;
    high = bound;
    if (!cylinder) {
        double apex = 0.0;
        std::uint8_t found = 0;
        if (static_cast<const RkgCone&>(*surface).GetApexParameter(apex, found) == 0 && found == 1) {
            if (apex > 0.0 && apex < bound) {
                high = apex;
            } else if (apex > -bound && apex <= 0.0) {
                low = apex;
            }
        }
    }
    return true;
}

// The side of the tube a torus face lies on: the outer half moves the
// domain by half a turn. Sets the parameter domain to match, and gives the
// parameter length of a turn about the axis. False when the surface refuses.
inline bool XKBoundTorusSide(RkgSurface& torus, double major, double minor, bool outer, double& uLength) {
    constexpr double kPi = std::numbers::pi;
    if (outer && torus.SetDomain(Box2(Point2(0.0, 180.0), Point2(360.0, 540.0))) != 0) {
        return false;
    }
    uLength = 2.0 * kPi * (major + minor);
    const Box2 parameters = outer ? Box2(Point2(0.0, kPi * minor), Point2(uLength, 3.0 * kPi * minor))
                                  : Box2(Point2(0.0, 0.0), Point2(uLength, 2.0 * kPi * minor));
    return torus.SetParameterDomain(parameters) == 0;
}

// Keeps the part of a torus whose tube crosses its axis that the face lies
// on: the inner band of half-width `alpha` (radians) about v = 180 degrees,
// or the rest of the tube.
inline bool XKKeepTorusPart(RkgSurface& torus, double minor, double alpha, double uLength, bool inner) {
    constexpr double kPi = std::numbers::pi;
    const double low = (inner ? kPi - alpha : kPi + alpha) * minor;
    const double high = (inner ? kPi + alpha : 3.0 * kPi - alpha) * minor;
    return torus.SetDomain(Box2(Point2(0.0, low), Point2(uLength, high))) == 0;
}

}  // namespace palvex::detail
