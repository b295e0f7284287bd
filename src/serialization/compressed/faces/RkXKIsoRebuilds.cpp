// The exact surfaces of iso cylinder, sphere, cone and torus faces, made
// from the first two sides of the face's loop, which are iso-parametric
// curves of the surface: circles and rulings. Where the two sides show no
// usable circle the face falls back to an iso plane (a torus beside a
// ruling to an iso cone). A false answer leaves the face without surface.

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/faces/RkXKRebuildSupport.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"

using palvex::detail::kXKAxialBound;
using palvex::detail::XKBoundTorusSide;
using palvex::detail::XKKeepTorusPart;
using palvex::detail::XKMakeConeOrCylinder;
using palvex::detail::XKTorusBandOf;
using palvex::detail::XKVertexPoint;
using palvex::detail::XKWidenAxialBound;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
constexpr double kCurveInversionTolerance = 1e-12;

// The first two sides of the face: their edges, curves and vertex points.
struct IsoSides {
    RkgCountedPtr<RkEdge> edge[2];
    RkgCountedPtr<RkgCurve> curve[2];
    Point3 start[2];
    Point3 end[2];

    bool IsCircle(int k) const { return curve[k]->IsOfType(RkgTypeCircle); }
    bool IsLine(int k) const { return curve[k]->IsOfType(RkgTypeLine); }
    const RkgCircle& Circle(int k) const { return static_cast<const RkgCircle&>(*curve[k]); }
};

// Common step 1. False for a face whose loop ends before its second side,
// a side without edge, curve or vertices: file content decides all of
// them, so none of them raises.
bool CollectIsoSides(const RkFace& face, IsoSides& sides) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    if (coedges.size < 2) {
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        if (coedges.data[k].IsNull()) {
            return false;
        }
        sides.edge[k] = coedges.data[k]->Edge();
        if (sides.edge[k].IsNull()) {
            return false;
        }
        sides.curve[k] = sides.edge[k]->Curve();
        if (sides.curve[k].IsNull() || !XKVertexPoint(sides.edge[k]->StartVertex(), sides.start[k]) ||
            !XKVertexPoint(sides.edge[k]->EndVertex(), sides.end[k])) {
            return false;
        }
    }
    return true;
}

// Common step 2: the face as an iso plane, whose normal comes from the two
// sides.
bool RebuildAsIsoPlane(RkFace& face) {
    RkXKIsoPlane plane;
    return plane.RebuildSurface(face);
}

bool RebuildAsIsoCone(RkFace& face) {
    RkXKIsoCone cone;
    return cone.RebuildSurface(face);
}

// The axial bound that holds the vertices of both sides along the unit axis.
bool SidesAxialBound(const IsoSides& sides, const Point3& origin, const Point3& axis, double& bound) {
    bound = kXKAxialBound;
    for (int k = 0; k < 2; ++k) {
        if (!XKWidenAxialBound(sides.start[k], origin, axis, bound) ||
            !XKWidenAxialBound(sides.end[k], origin, axis, bound)) {
            return false;
        }
    }
    return true;
}

// The distance of the chord's midpoint from the circle: 0 for a closed
// circle, and the bulge of an arc. -1 when no foot is found.
double MidpointDistance(const IsoSides& sides, int k) {
    const Point3 middle = Vector3Scale(Vector3Add(sides.start[k], sides.end[k]), 0.5);
    RkgArray<CurveProjectionResult> feet;
    const RkgCurve& curve = *sides.curve[k];
    if (curve.ProjectPoint(curve.GetInterval(), middle, 0, nullptr, &kCurveInversionTolerance, 0, feet) != 0 ||
        feet.size == 0) {
        return -1.0;
    }
    return feet.data[0].distance;
}

Point3 CurvePoint(const RkgCurve& curve, double t, const double* tolerance, bool& evaluated) {
    Point3 p(0, 0, 0);
    if (curve.Evaluate(t, 0, tolerance, 1, &p) != 0) {
        evaluated = false;
    }
    return p;
}

// How much a circle bulges: the distance of its quarter point from the
// line through its start towards its mid-parameter point.
double Bulge(const RkgCurve& circle, const double* tolerance, bool& evaluated) {
    Interval range;
    circle.GetInterval(range);
    const double length = range.max - range.min;
    const Point3 q0 = CurvePoint(circle, range.min, tolerance, evaluated);
    const Point3 q1 = CurvePoint(circle, range.min + length * 1.0 / 4.0, tolerance, evaluated);
    const Point3 q2 = CurvePoint(circle, range.min + length * 2.0 / 4.0, tolerance, evaluated);
    Point3 n = Vector3Difference(q2, q0);
    Vector3Normalize(n);
    const Point3 along = Vector3Add(q0, Vector3Scale(n, Vector3Dot(Vector3Difference(q1, q0), n)));
    return Point3Distance(q1, along);
}

double DistanceFromAxis(const Point3& p, const Point3& origin, const Point3& axis) {
    return Point3Distance(p, Vector3Add(origin, Vector3Scale(axis, Vector3Dot(Vector3Difference(p, origin), axis))));
}

// The side whose circle the surface is built on; -1 when neither side is a
// circle. Of two circles the one that measures more wins, and measures
// within the quantisation step are a tie that goes to the second.
template <typename Measure>
int CircleSide(const IsoSides& sides, Measure measure) {
    if (sides.IsCircle(0) && sides.IsCircle(1)) {
        const double first = measure(0);
        const double second = measure(1);
        return first > second + *GetXKQuantizationStep() ? 0 : 1;
    }
    if (sides.IsCircle(0)) {
        return 0;
    }
    return sides.IsCircle(1) ? 1 : -1;
}

// Domain and parameter range, or the surface is dropped.
bool Bound(RkgSurface& surface, const Box2& domain, const Box2* parameters) {
    if (surface.SetDomain(domain) != 0) {
        return false;
    }
    return parameters == nullptr || surface.SetParameterDomain(*parameters) == 0;
}

}  // namespace

bool RkXKIsoCylinder::RebuildSurface(RkFace& face) {
    IsoSides sides;
    if (!CollectIsoSides(face, sides)) {
        return false;
    }
    // The circle nearer its chord is the other edge: a closed circle's chord
    // is zero and its normal is the axis. Distances within the quantisation
    // step are a tie (rounding alone separates two closed circles).
    const int reference = CircleSide(sides, [&](int k) { return MidpointDistance(sides, k); });
    if (reference < 0) {
        return RebuildAsIsoPlane(face);
    }
    const int other = 1 - reference;
    RkgAxis2Placement circleFrame;
    double radius = 0.0;
    if (sides.Circle(reference).GetDefinition(circleFrame, radius) != 0) {
        return false;
    }
    Point3 axis = Vector3Difference(sides.end[other], sides.start[other]);
    if (Vector3Normalize(axis) != 0) {
        axis = circleFrame.GetZDirection();
        Vector3Normalize(axis);
    }
    if (Vector3Dot(axis, circleFrame.GetZDirection()) < 0.0) {
        axis = Vector3Negate(axis);
    }
    RkgAxis2Placement placement;
    if (placement.Initialize(circleFrame.GetOrigin(), circleFrame.GetXDirection(), axis, 1) != 0) {
        return false;
    }
    double bound = kXKAxialBound;
    if (!SidesAxialBound(sides, placement.GetOrigin(), placement.GetZDirection(), bound)) {
        return false;
    }
    RkgCountedPtr<RkgSurface> cylinder;
    if (MakeCylinder(placement, radius, cylinder) != 0 || cylinder.IsNull()) {
        return false;
    }
    const Box2 parameters(Point2(0.0, -bound), Point2(2.0 * kPi * radius, bound));
    if (!Bound(*cylinder, Box2(Point2(0.0, -bound), Point2(360.0, bound)), &parameters)) {
        return false;
    }
    face.SetSurface(cylinder);
    return true;
}

bool RkXKIsoSphere::RebuildSurface(RkFace& face) {
    IsoSides sides;
    if (!CollectIsoSides(face, sides)) {
        return false;
    }
    if (!sides.IsCircle(0) || !sides.IsCircle(1)) {
        return RebuildAsIsoPlane(face);
    }
    RkgAxis2Placement a;
    RkgAxis2Placement b;
    double ra = 0.0;
    double rb = 0.0;
    if (sides.Circle(0).GetDefinition(a, ra) != 0 || sides.Circle(1).GetDefinition(b, rb) != 0) {
        return false;
    }
    // The larger circle is a great circle.
    const RkgAxis2Placement& placement = ra > rb ? a : b;
    const double radius = ra > rb ? ra : rb;
    RkgCountedPtr<RkgSurface> sphere;
    if (MakeSphere(placement, radius, sphere) != 0 || sphere.IsNull()) {
        return false;
    }
    const double h = kPi * radius;
    const Box2 parameters(Point2(0.0, -h / 2.0), Point2(2.0 * h, h / 2.0));
    if (!Bound(*sphere, Box2(Point2(0.0, -90.0), Point2(360.0, 90.0)), &parameters)) {
        return false;
    }
    face.SetSurface(sphere);
    return true;
}

bool RkXKIsoCone::RebuildSurface(RkFace& face) {
    IsoSides sides;
    if (!CollectIsoSides(face, sides)) {
        return false;
    }
    const double* fine = GetXKFineTolerance();
    bool evaluated = true;
    // The circle that bulges more carries the surface.
    const int reference = CircleSide(sides, [&](int k) { return Bulge(*sides.curve[k], fine, evaluated); });
    if (reference < 0) {
        return RebuildAsIsoPlane(face);
    }
    const RkgCurve& ruling = *sides.curve[1 - reference];
    RkgAxis2Placement placement;
    double radius = 0.0;
    if (sides.Circle(reference).GetDefinition(placement, radius) != 0) {
        return false;
    }
    const Point3 origin = placement.GetOrigin();
    const Point3 z = placement.GetZDirection();
    Interval range;
    ruling.GetInterval(range);
    const Point3 s = CurvePoint(ruling, range.min, fine, evaluated);
    const Point3 e = CurvePoint(ruling, range.max, fine, evaluated);
    // A cone from points that were never evaluated would be a guess.
    if (!evaluated) {
        return false;
    }
    const Point3 a = Vector3Difference(e, s);
    double alpha = 0.0;
    if (Vector3Angle(z, a, alpha) != 0) {
        alpha = 0.0;
    }
    alpha *= kDegrees;
    if (alpha > 90.0) {
        alpha -= 180.0;
    }
    alpha = std::fabs(alpha);
    const double sign = Vector3Dot(z, a) < 0.0 ? -1.0 : 1.0;
    const double ds = DistanceFromAxis(s, origin, z);
    const double de = DistanceFromAxis(e, origin, z);
    const Point3 foot = std::fabs(ds - radius) > std::fabs(de - radius) ? e : s;
    const Point3 q = Vector3Add(foot, Vector3Scale(a, sign));
    const Point3 k = Vector3Add(origin, Vector3Scale(z, Vector3Dot(Vector3Difference(q, origin), z)));
    const bool inward = Vector3Dot(Vector3Difference(q, k), Vector3Difference(foot, origin)) < 0.0;
    const double rq = Point3Distance(k, q);
    if (radius > rq || inward) {
        alpha = -alpha;
    }
    double bound = kXKAxialBound;
    if (!SidesAxialBound(sides, origin, z, bound)) {
        return false;
    }
    RkgCountedPtr<RkgSurface> surface;
    double low = 0.0;
    double high = 0.0;
    if (!XKMakeConeOrCylinder(placement, radius, alpha, bound, surface, low, high)) {
        return false;
    }
    if (!Bound(*surface, Box2(Point2(0.0, low), Point2(360.0, high)), nullptr)) {
        return false;
    }
    face.SetSurface(surface);
    return true;
}

bool RkXKIsoTorus::RebuildSurface(RkFace& face) {
    IsoSides sides;
    if (!CollectIsoSides(face, sides)) {
        return false;
    }
    // A ruling beside a circle makes the face a cone; a ruling that is a
    // point, or no circle at all, a plane.
    const auto ruling = [&](int k) {
        Point3 start;
        Point3 end;
        return sides.IsLine(k) && sides.curve[k]->GetEndPoints(start, end) == 0 &&
               Point3Distance(start, end) > 1e-12;
    };
    if (!sides.IsCircle(0)) {
        return sides.IsCircle(1) && ruling(0) ? RebuildAsIsoCone(face) : RebuildAsIsoPlane(face);
    }
    if (!sides.IsCircle(1)) {
        return ruling(1) ? RebuildAsIsoCone(face) : RebuildAsIsoPlane(face);
    }
    const int parallel = torusFlag != 0 ? 0 : 1;
    RkgAxis2Placement pa;
    RkgAxis2Placement pb;
    double ra = 0.0;
    double minor = 0.0;
    if (sides.Circle(parallel).GetDefinition(pa, ra) != 0 || sides.Circle(1 - parallel).GetDefinition(pb, minor) != 0) {
        return false;
    }
    const Point3 za = pa.GetZDirection();
    const Point3 centre = Vector3Add(
        pa.GetOrigin(), Vector3Scale(za, Vector3Dot(Vector3Difference(pb.GetOrigin(), pa.GetOrigin()), za)));
    RkgAxis2Placement placement;
    if (placement.Initialize(centre, pa.GetXDirection(), pa.GetYDirection(), 0) != 0) {
        return false;
    }
    const double major = Point3Distance(centre, pb.GetOrigin());
    RkgCountedPtr<RkgSurface> surface;
    if (MakeTorus(placement, major, minor, surface) != 0 || surface.IsNull()) {
        return false;
    }
    const Point3 corners[3] = {sides.start[0], sides.end[0], sides.end[1]};
    double mean = 0.0;
    for (const Point3& p : corners) {
        mean += DistanceFromAxis(p, centre, za);
    }
    mean /= 3.0;
    double uLength = 0.0;
    if (!XKBoundTorusSide(*surface, major, minor, mean > major, uLength)) {
        return false;
    }
    if (std::fabs(minor) > std::fabs(major)) {
        // The tube crosses the axis: keep the part the face lies on.
        const double alpha = std::acos(std::fabs(major) / std::fabs(minor));
        const RkgTorus& torus = static_cast<const RkgTorus&>(*surface);
        bool s0 = false;
        bool s1 = false;
        if (!XKTorusBandOf(torus, corners[0], s0) || !XKTorusBandOf(torus, corners[1], s1)) {
            return false;
        }
        bool inner = s0;
        if (s0 != s1 && !XKTorusBandOf(torus, corners[2], inner)) {
            return false;
        }
        if (!XKKeepTorusPart(*surface, minor, alpha, uLength, inner)) {
            return false;
        }
    }
    face.SetSurface(surface);
    return true;
}
