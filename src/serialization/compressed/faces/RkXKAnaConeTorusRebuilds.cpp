// The exact surfaces of analytic cone and torus faces, made from their
// stored points and the finished boundary of the face. A false answer
// leaves the face without surface; nothing in the face's content raises.

#include <cmath>
#include <numbers>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/faces/RkXKRebuildSupport.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"

using palvex::detail::kXKAxialBound;
using palvex::detail::XKAttachFallbackPlane;
using palvex::detail::XKBoundTorusSide;
using palvex::detail::XKKeepTorusPart;
using palvex::detail::XKMakeConeOrCylinder;
using palvex::detail::XKOwnStart;
using palvex::detail::XKProjectAlong;
using palvex::detail::XKSubtractDirection;
using palvex::detail::XKTorusBandOf;
using palvex::detail::XKVertexPoint;
using palvex::detail::XKWidenAxialBound;

namespace {

using CoEdges = RkgArray<RkgCountedPtr<RkCoEdge>>;

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
// Compared with a squared length, so a sum of directions shorter than 1e-12 counts as cancelled
// out.
constexpr double kSquaredLengthTolerance = 1e-24;
constexpr double kEvaluationTolerance = 1e-8;

// The own start point of every coedge; false for a coedge, edge or vertex
// missing (a placeholder edge no record defined).
bool OwnStartPoints(const CoEdges& coedges, RkgArray<Point3>& points) {
    // On a false answer the points gathered so far stay in the array, so callers must give it up.
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        Point3 p;
        if (coedges.data[k].IsNull() || coedges.data[k]->Edge().IsNull() ||
            !XKVertexPoint(XKOwnStart(*coedges.data[k]), p)) {
            return false;
        }
        points.Append(p);
    }
    return true;
}

// The point of a curve at the fraction of its own interval.
std::int32_t PointAlong(const RkgCurve& curve, double fraction, std::uint8_t extend, Point3& out) {
    Interval range;
    curve.GetInterval(range);
    // A linear blend of the interval's ends: fraction 0.25 on [2, 6] gives 0.75 * 2 + 0.25 * 6 =
    // 3.
    const double t = (1.0 - fraction) * range.min + fraction * range.max;
    return curve.Evaluate(t, 0, &kEvaluationTolerance, extend, &out);
}

}  // namespace

// point2 is the apex and point1 gives only the axis direction. The size comes from the boundary:
// the vertex farthest along the axis fixes a section, and its distances from the axis and the apex
// give radius and half angle. The coedges must therefore have their edges and vertices before this
// runs.
bool RkXKAnaCone::RebuildSurface(RkFace& face) {
    CoEdges coedges;
    face.GetCoEdges(coedges);
    if (coedges.size == 0) {
        return false;
    }
    Point3 d = Vector3Difference(point2, point1);
    // Coinciding points leave no axis, so the face gets the fallback plane at point1 and that
    // call's answer is returned.
    if (Vector3Normalize(d) != 0) {
        return XKAttachFallbackPlane(face, point1);
    }
    RkgArray<Point3> starts;
    if (!OwnStartPoints(coedges, starts)) {
        return false;
    }
    // The section through the vertex farthest from the apex.
    double farthest = 0.0;
    Point3 foot = point1;
    Point3 q(0, 0, 0);
    bool found = false;
    for (std::uint32_t k = 0; k < starts.size; ++k) {
        double t = 0.0;
        // The strict comparison from 0 leaves out vertices level with the apex, and of equally far
        // ones the first wins. The absolute value lets a vertex beyond the apex count too.
        if (RkgProjectPointOnLine(point2, d, starts.data[k], t) == 0 && std::fabs(t) > farthest) {
            farthest = std::fabs(t);
            q = starts.data[k];
            foot = Vector3Add(point2, Vector3Scale(d, t));
            found = true;
        }
    }
    // The stored record itself changes here: point1 moves along the axis to the section's centre
    // and stays there even if a later step answers false.
    point1 = foot;
    // Without a vertex off the apex there is no section to size the cone by.
    if (!found) {
        return false;
    }
    const double radius = Point3Distance(q, foot);
    const double height = Point3Distance(point2, foot);
    // Written as a negation so that a NaN height is refused as well, before the division.
    if (!(height > 0.0)) {
        return false;
    }
    // The half angle in degrees: radius 3 at height 4 gives atan(0.75), about 36.87.
    const double alpha = std::atan(radius / height) * kDegrees;
    // The x axis, where the seam lies, is turned away from the face: unit directions from the axis
    // to the vertices are summed, then negated. Vertices at 80 and 100 degrees around the axis put
    // the seam at 270.
    Point3 away(0, 0, 0);
    for (std::uint32_t k = 0; k < starts.size; ++k) {
        Point3 v = Vector3Difference(XKProjectAlong(starts.data[k], foot, d), foot);
        Vector3Normalize(v);
        away = Vector3Add(away, v);
    }
    away = Vector3Negate(away);
    RkgAxis2Placement placement;
    const Point3 z = Vector3Negate(d);
    // Evenly spread vertices can cancel to no direction at all; the fixed x direction then stands
    // in. If the placement refuses the direction, for instance one along z, a frame is made from
    // the axis alone.
    if (placement.Initialize(foot, Vector3Normalize(away) == 0 ? away : Point3(1, 0, 0), z, 1) != 0 &&
        Axis2PlacementFromAxis(placement, foot, z) != 0) {
        return false;
    }
    RkgCountedPtr<RkgSurface> surface;
    double low = 0.0;
    double high = 0.0;
    // One bound is carried through all vertices, so the surface made below is sized for the whole
    // boundary and not just the farthest vertex.
    double bound = kXKAxialBound;
    for (std::uint32_t k = 0; k < starts.size; ++k) {
        if (!XKWidenAxialBound(starts.data[k], foot, z, bound)) {
            return false;
        }
    }
    if (!XKMakeConeOrCylinder(placement, radius, alpha, bound, surface, low, high)) {
        return false;
    }
    // u runs the full turn in degrees; low and high are the axial limits answered by the surface's
    // construction.
    if (surface->SetDomain(Box2(Point2(0.0, low), Point2(360.0, high))) != 0) {
        return false;
    }
    face.SetSurface(surface);
    return true;
}

// point1 is the centre, the length of point2 the major radius and that of point3 the minor one.
// The boundary decides what these leave open: the side of the tube, the part kept when the tube
// crosses the axis and, for older data, the seam.
bool RkXKAnaTorus::RebuildSurface(RkFace& face) {
    const Point3& origin = point1;
    Point3 n = point2;
    if (Vector3Normalize(n) != 0) {
        // No major radius: the face is a sphere of radius |W|.
        RkgAxis2Placement around;
        // This frame only lends its Y direction, which the sphere's own placement needs beside
        // point3. The coedges are not consulted for a sphere.
        if (Axis2PlacementFromAxis(around, origin, point3) != 0) {
            return false;
        }
        RkgAxis2Placement placement;
        if (placement.Initialize(origin, around.GetYDirection(), point3, 0) != 0) {
            return false;
        }
        RkgCountedPtr<RkgSurface> sphere;
        if (MakeSphere(placement, std::sqrt(Vector3Dot(point3, point3)), sphere) != 0 || sphere.IsNull()) {
            return false;
        }
        face.SetSurface(sphere);
        return true;
    }
    Point3 w = point3;
    if (Vector3Normalize(w) != 0) {
        return false;
    }
    // The torus axis. The projections below use it as a unit vector, which holds when point2 and
    // point3 are at right angles.
    const Point3 b = Vector3Cross(n, w);
    CoEdges coedges;
    face.GetCoEdges(coedges);
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        if (coedges.data[k].IsNull() || coedges.data[k]->Edge().IsNull()) {
            return false;
        }
    }
    // Newer data keeps the stored major direction as the seam; for older data it is only the
    // starting value of the sum.
    Point3 x = n;
    if (static_cast<std::int32_t>(streamVersion) < 5298) {
        // Older data: the seam goes opposite the face, from the edges'
        // starts and a point inside each edge.
        if (coedges.size == 0) {
            return false;
        }
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            const RkCoEdge& coedge = *coedges.data[k];
            const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
            // An edge without a curve adds nothing to the sum, but when it is the only edge
            // nothing would be left to place the seam by.
            if (curve.IsNull()) {
                if (coedges.size == 1) {
                    return false;
                }
                continue;
            }
            Point3 p;
            if (!XKVertexPoint(coedge.StartVertex(), p)) {
                return false;
            }
            XKSubtractDirection(XKProjectAlong(p, origin, b), origin, x);
            const double tolerance = coedge.GetTolerance() / 100.0;
            Interval range;
            // The edge's interval is used, not the curve's, since the middle must lie on the part
            // the edge covers.
            coedge.Edge()->GetInterval(range);
            const double t = (1.0 - 0.5) * range.min + 0.5 * range.max;
            // A failed evaluation is tolerated: the edge then counts by its start alone.
            if (curve->Evaluate(t, 0, &tolerance, 1, &p) == 0) {
                XKSubtractDirection(XKProjectAlong(p, origin, b), origin, x);
            }
        }
        // Directions that add up to the starting one cancel it, and the stored major direction is
        // taken again.
        if (Vector3Dot(x, x) < kSquaredLengthTolerance) {
            x = point2;
        }
    }
    Vector3Normalize(x);
    Point3 y = Vector3Cross(b, x);
    Vector3Normalize(y);
    RkgAxis2Placement placement;
    if (placement.Initialize(origin, x, y, 0) != 0) {
        return false;
    }
    const double major = std::sqrt(Vector3Dot(point2, point2));
    const double minor = std::sqrt(Vector3Dot(point3, point3));
    // The side of the tube: without coedges there is no mean distance.
    RkgArray<Point3> starts;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        Point3 p;
        if (!XKVertexPoint(coedges.data[k]->StartVertex(), p)) {
            return false;
        }
        starts.Append(p);
    }
    if (starts.size == 0) {
        return false;
    }
    RkgCountedPtr<RkgSurface> surface;
    if (MakeTorus(placement, major, minor, surface) != 0 || surface.IsNull()) {
        return false;
    }
    double mean = 0.0;
    for (std::uint32_t k = 0; k < starts.size; ++k) {
        const Point3& p = starts.data[k];
        // Taking off the component along b leaves the distance from the axis. With major radius
        // 10, starts at 11 and 12 give a mean of 11.5, hence the outer side; a mean equal to the
        // major radius counts as inner.
        mean += Point3Distance(p, Vector3Add(origin, Vector3Scale(b, Vector3Dot(Vector3Difference(p, origin), b))));
    }
    mean /= static_cast<double>(starts.size);
    double uLength = 0.0;
    if (!XKBoundTorusSide(*surface, major, minor, mean > major, uLength)) {
        return false;
    }
    if (minor > major) {
        // The tube crosses the axis: keep the part the face lies on.
        const double alpha = std::acos(major / minor);
        const RkgTorus& torus = static_cast<const RkgTorus&>(*surface);
        bool s0 = false;
        if (!XKTorusBandOf(torus, starts.data[0], s0)) {
            return false;
        }
        RkgCountedPtr<RkgCurve> c1;
        for (std::uint32_t k = 0; k < coedges.size && c1.IsNull(); ++k) {
            c1 = coedges.data[k]->Curve3d();
        }
        Point3 q1;
        if (!c1.IsNull()) {
            if (PointAlong(*c1, 0.5, 0, q1) != 0) {
                return false;
            }
        } else if (hasDegeneratePoint != 0) {
            q1 = degeneratePoint;
        } else {
            return false;
        }
        bool s1 = false;
        if (!XKTorusBandOf(torus, q1, s1)) {
            return false;
        }
        // With a degenerate point the first start has no say. This also guards the third point
        // below: c1 can be null here only when there is a degenerate point, and equal answers then
        // skip the branch that dereferences it.
        if (hasDegeneratePoint != 0) {
            s0 = s1;
        }
        bool inner = s0;
        if (s0 != s1) {
            // A third point decides: the middle of the next side that has a
            // curve, else the quarter point of the first curve.
            RkgCountedPtr<RkgCurve> next;
            for (std::uint32_t k = 1; coedges.size > 2 && k < coedges.size && next.IsNull(); ++k) {
                next = coedges.data[k]->Curve3d();
            }
            Point3 q2;
            const std::int32_t status = !next.IsNull() ? PointAlong(*next, 0.5, 1, q2) : PointAlong(*c1, 0.25, 1, q2);
            // The first two answers differ, so the third, written straight into inner, makes the
            // majority.
            if (status != 0 || !XKTorusBandOf(torus, q2, inner)) {
                return false;
            }
        }
        if (!XKKeepTorusPart(*surface, minor, alpha, uLength, inner)) {
            return false;
        }
    }
    // Set only after every step has succeeded, so a false answer never leaves a half-bounded torus
    // on the face.
    face.SetSurface(surface);
    return true;
}
