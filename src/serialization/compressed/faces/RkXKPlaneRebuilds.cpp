// The exact plane of a compressed plane face: its stored unit normal (or,
// for an iso plane, one taken from the first two sides) through a vertex of
// its boundary. The geometry library chooses the parameterisation.

#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

constexpr double kStoredNormal = 1e-24;

// The vertex's point; false for none. File content decides whether a vertex
// exists, so a missing one fails the rebuild instead of raising.
bool PointOf(const RkgCountedPtr<RkVertex>& vertex, Point3& out) {
    if (vertex.IsNull()) {
        return false;
    }
    vertex->Point(out);
    return true;
}

// The ends of the coedge in the direction of its loop.
bool LoopEnds(const RkCoEdge& coedge, Point3& start, Point3& end) {
    const bool along = coedge.GetOrientationWithLoop() == 1;
    return PointOf(along ? coedge.StartVertex() : coedge.EndVertex(), start) &&
           PointOf(along ? coedge.EndVertex() : coedge.StartVertex(), end);
}

// Steps 5 and 6 of both planes. The frame keeps the normal as its Z axis
// and takes X from (1, 0, 0) made orthogonal to it (any X about the normal
// when the normal lies along (1, 0, 0)). A normal that gives no frame (zero,
// or not a number) fails: the world frame would be the wrong plane.
bool AttachPlane(RkFace& face, const Point3& origin, const Point3& normal) {
    RkgAxis2Placement placement;
    Point3 z = normal;
    if (!std::isfinite(Vector3Dot(z, z)) || Vector3Normalize(z) != 0) {
        return false;
    }
    const Point3 x = Vector3Difference(Point3(1, 0, 0), Vector3Scale(z, z.x));
    if (placement.Initialize(origin, x, z, 1) != 0 && placement.InitializeFromAxis(origin, z) != 0) {
        return false;
    }
    RkgCountedPtr<RkgSurface> plane;
    if (MakePlane(placement, plane) != 0 || plane.IsNull()) {
        return false;
    }
    face.SetSurface(plane);
    return true;
}

// Sides that span no plane (a side of no length, as where a torus or cone
// band closes to a point beside its circle): the plane is the circle's, its
// axis turned as the coedge runs. Zero without a circle.
Point3 CircleNormal(const RkCoEdge& a, const RkCoEdge& b) {
    for (const RkCoEdge* coedge : {&a, &b}) {
        const RkgCountedPtr<RkgCurve> curve = coedge->Curve3d();
        RkgAxis2Placement frame;
        double radius = 0.0;
        if (curve.IsNull() || !curve->IsOfType(RkgTypeCircle) ||
            static_cast<const RkgCircle&>(*curve).GetDefinition(frame, radius) != 0) {
            continue;
        }
        const Point3 axis = frame.GetZDirection();
        return coedge->GetOrientationWithLoop() == 0 ? Vector3Negate(axis) : axis;
    }
    return Point3(0, 0, 0);
}

}  // namespace

bool RkXKIsoPlane::RebuildSurface(RkFace& face) {
    // The first two sides alone, without a counted list of every coedge.
    RkCoEdge* sides[2];
    const std::uint32_t count = palvex::detail::XKFirstTwoCoEdges(face, sides);
    if (count == 0 || sides[0] == nullptr) {
        return false;
    }
    const RkCoEdge& first = *sides[0];
    if (Vector3Dot(normal, normal) > kStoredNormal) {
        Point3 origin;
        return PointOf(first.StartVertex(), origin) && AttachPlane(face, origin, normal);
    }
    if (count < 2 || sides[1] == nullptr) {
        return false;
    }
    Point3 p0;
    Point3 p1;
    Point3 ignored;
    Point3 p2;
    if (!LoopEnds(first, p0, p1) || !LoopEnds(*sides[1], ignored, p2)) {
        return false;
    }
    Point3 u = Vector3Difference(p1, p0);
    Point3 v = Vector3Difference(p2, p0);
    (void)Vector3Normalize(u);
    (void)Vector3Normalize(v);
    normal = Vector3Cross(u, v);
    if (!(Vector3Dot(normal, normal) > kStoredNormal)) {
        normal = CircleNormal(first, *sides[1]);
    }
    const RkFace::LoopList& loops = face.Loops();
    if (loops.size != 0 && !loops.data[0].IsNull() && loops.data[0]->GetOrientationWithSurface() == 0) {
        normal = Vector3Negate(normal);
    }
    return AttachPlane(face, p0, normal);
}

bool RkXKAnaPlane::RebuildSurface(RkFace& face) {
    const RkFace::LoopList& loops = face.Loops();
    if (loops.size == 0 || loops.data[0].IsNull() || loops.data[0]->CoEdges().size == 0 ||
        loops.data[0]->CoEdges().data[0].IsNull()) {
        return false;
    }
    Point3 origin;
    return PointOf(loops.data[0]->CoEdges().data[0]->StartVertex(), origin) && AttachPlane(face, origin, normal);
}
