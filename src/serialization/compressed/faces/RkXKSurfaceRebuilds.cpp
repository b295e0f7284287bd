// The exact surfaces of the analytic cylinder, sphere, generic and B-spline
// faces, made from their stored values and the finished boundary of the
// face. A false answer leaves the face without surface.

#include <cmath>
#include <numbers>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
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
using palvex::detail::XKOwnStart;
using palvex::detail::XKProjectAlong;
using palvex::detail::XKSubtractDirection;
using palvex::detail::XKVertexPoint;
using palvex::detail::XKWidenAxialBound;

namespace {

using CoEdges = RkgArray<RkgCountedPtr<RkCoEdge>>;

constexpr double kPi = std::numbers::pi;
constexpr double kEvaluationTolerance = 1e-8;

// The smallest multiple of the axial bound that holds every vertex of the
// face along the unit axis from `origin`; the bound itself when all lie
// within it. False for a vertex missing or too far to bound.
bool AxialBound(const CoEdges& coedges, const Point3& origin, const Point3& axis, double& bound) {
    bound = kXKAxialBound;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        if (coedges.data[k].IsNull()) {
            return false;
        }
        for (const RkgCountedPtr<RkVertex>& vertex : {coedges.data[k]->StartVertex(), coedges.data[k]->EndVertex()}) {
            Point3 p;
            if (!XKVertexPoint(vertex, p) || !XKWidenAxialBound(p, origin, axis, bound)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool RkXKAnaCylinder::RebuildSurface(RkFace& face) {
    CoEdges coedges;
    face.GetCoEdges(coedges);
    Point3 axis = point2;
    if (Vector3Normalize(axis) != 0) {
        return false;
    }
    // Without coedges there is no radius to take.
    if (coedges.size == 0) {
        return false;
    }
    double sum = 0.0;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        Point3 p;
        if (coedges.data[k].IsNull() || !XKVertexPoint(XKOwnStart(*coedges.data[k]), p)) {
            return false;
        }
        const Point3 foot = Vector3Add(point1, Vector3Scale(axis, Vector3Dot(Vector3Difference(p, point1), axis)));
        sum += Point3Distance(p, foot);
    }
    const double radius = sum / static_cast<double>(coedges.size);

    // The seam goes opposite the face: minus the sum of the directions from
    // the axis to the edges' starts and to a point inside each edge.
    Point3 away(0, 0, 0);
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        const RkCoEdge& coedge = *coedges.data[k];
        const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
        Point3 p;
        if (curve.IsNull()) {
            if (coedges.size == 1) {
                return XKVertexPoint(coedge.StartVertex(), p) && XKAttachFallbackPlane(face, p);
            }
            continue;
        }
        if (!XKVertexPoint(coedge.StartVertex(), p)) {
            return false;
        }
        // The unit axis: a stored direction that is not quite unit (or not
        // at all) would leave part of the height in the radial direction.
        XKSubtractDirection(XKProjectAlong(p, point1, axis), point1, away);
        const double tolerance = coedge.GetTolerance() / 100.0;
        Interval range;
        coedge.Edge()->GetInterval(range);
        const double t = (1.0 - 0.5) * range.min + 0.5 * range.max;
        if (curve->Evaluate(t, 0, &tolerance, 1, &p) == 0) {
            XKSubtractDirection(XKProjectAlong(p, point1, axis), point1, away);
        }
    }
    RkgAxis2Placement placement;
    const bool seam = Vector3Normalize(away) == 0;
    if (placement.Initialize(point1, seam ? away : Point3(1, 0, 0), point2, 1) != 0 &&
        Axis2PlacementFromAxis(placement, point1, point2) != 0) {
        // An X direction along the axis makes no frame: any frame about the
        // axis does, and without one there is no cylinder.
        return false;
    }
    RkgCountedPtr<RkgSurface> cylinder;
    if (MakeCylinder(placement, radius, cylinder) != 0 || cylinder.IsNull()) {
        return false;
    }
    if (radius == 0.0) {
        face.SetSurface(cylinder);
        return true;
    }
    // v stays a length: the parameter range along the axis is the domain.
    double bound = kXKAxialBound;
    if (!AxialBound(coedges, point1, axis, bound)) {
        return false;
    }
    if (cylinder->SetDomain(Box2(Point2(0.0, -bound), Point2(360.0, bound))) != 0 ||
        cylinder->SetParameterDomain(Box2(Point2(0.0, -bound), Point2(2.0 * kPi * radius, bound))) != 0) {
        return false;
    }
    face.SetSurface(cylinder);
    return true;
}

bool RkXKAnaSphere::RebuildSurface(RkFace& face) {
    CoEdges coedges;
    face.GetCoEdges(coedges);
    if (coedges.size == 0) {
        return false;
    }
    Point3 sum(0, 0, 0);
    Point3 first;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        Point3 p;
        if (coedges.data[k].IsNull() || !XKVertexPoint(coedges.data[k]->StartVertex(), p)) {
            return false;
        }
        if (k == 0) {
            first = p;
        }
        sum = Vector3Add(sum, Vector3Difference(p, point1));
    }
    if (std::sqrt(Vector3Dot(sum, sum)) < 1e-12) {
        sum = Point3(1, 1, 1);
    }
    // From the centre away from the face: the seam and both poles lie
    // away from it.
    Point3 away = Vector3Negate(sum);
    if (Vector3Normalize(away) != 0) {
        return false;
    }
    RkgAxis2Placement around;
    Axis2PlacementFromAxis(around, point1, away);
    RkgAxis2Placement placement;
    if (placement.Initialize(point1, away, around.GetXDirection(), 0) != 0) {
        return false;
    }
    const double radius = Point3Distance(first, point1);
    RkgCountedPtr<RkgSurface> sphere;
    if (MakeSphere(placement, radius, sphere) != 0 || sphere.IsNull()) {
        return false;
    }
    const double half = kPi * radius;
    if (sphere->SetDomain(Box2(Point2(0.0, -90.0), Point2(360.0, 90.0))) != 0 ||
        sphere->SetParameterDomain(Box2(Point2(0.0, -half / 2.0), Point2(2.0 * half, half / 2.0))) != 0) {
        return false;
    }
    // The normal points away from the centre. A point or normal that cannot
    // be evaluated fails the rebuild rather than leave the side unknown.
    Box2 domain;
    sphere->GetDomain(domain);
    Point3 normal;
    Point3 point;
    if (sphere->EvaluateNormal(domain.min, &kEvaluationTolerance, 1, normal) != 0 ||
        sphere->EvaluateDerivatives(domain.min, 0, &kEvaluationTolerance, 1, &point) != 0) {
        return false;
    }
    if (Vector3Dot(Vector3Difference(point, point1), normal) < 0.0 && sphere->SetReversed(true) != 0) {
        return false;
    }
    face.SetSurface(sphere);
    return true;
}

bool RkXKAnaGenericFace::RebuildSurface(RkFace& face) {
    if (!surface.IsNull()) {
        face.SetSurface(surface);
    }
    return true;
}

bool RkXKBSplineSurface::RebuildSurface(RkFace& face) {
    RkgCountedPtr<RkgSurface> made;
    if (MakeBSplineSurface(controlPoints, weights.size != 0 ? &weights : nullptr, knotsU, knotsV, multiplicitiesU,
                           multiplicitiesV, degreeU, degreeV, 0, 0, made) != 0 ||
        made.IsNull()) {
        return false;
    }
    KeepXKNetCodes(*made, pointCodes);
    face.SetSurface(made);
    return true;
}
