/*
 * Answers point and line queries on triangles, fans, strips and poly faces by reducing each to the
 * same two tests on three pool points: containment, and the plane hit followed by containment.
 * Line queries on an entity first unfold it with GetTriangles and keep the nearest hit. Point
 * queries on fans and strips skip the unfolding and build one candidate triangle at a time in the
 * caller's record. Small overloads hide whether a corner is a bare point offset or a point and
 * normal pair, so the templates serve both families.
 */
#include "tessellation/polybrep/PolyBrepEntityPicking.h"

#include <cmath>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

namespace {

using palvex::detail::ReadPoolPoint;
using palvex::detail::VerticesOf;

// sin^2 of the angle below which a point counts as on an edge's line. The
// bound is relative: an absolute one in model units would judge every point
// of a triangle smaller than about 1e-3 by the edge-line test alone.
constexpr double kOnEdgeLine = 1e-6;

// For each edge the cross product with the offset from the edge's start to p tells on which side p
// lies. The point is inside when the three sides agree, whichever way the triangle winds. An edge
// whose line passes through p settles the answer at once, without looking at the remaining edges.
bool Contains(const Point3& t0, const Point3& t1, const Point3& t2, const Point3& p) {
    const Point3 edges[3] = {Vector3Difference(t1, t0), Vector3Difference(t2, t1), Vector3Difference(t0, t2)};
    const Point3 offsets[3] = {Vector3Difference(p, t0), Vector3Difference(p, t1), Vector3Difference(p, t2)};
    Point3 sides[3];
    for (int k = 0; k < 3; ++k) {
        const Point3& e = edges[k];
        const Point3& q = offsets[k];
        sides[k] = Vector3Cross(e, q);
        const double ee = Vector3Dot(e, e);
        const double qq = Vector3Dot(q, q);
        // On the edge's line the sign of the cross product is rounding
        // noise: the segment alone decides.
        if (Vector3Dot(sides[k], sides[k]) <= kOnEdgeLine * ee * qq) {
            // The dot product rejects points before the edge's start and the length test those
            // past its end. For e = (2,0,0), q = (1,0,0) passes with 1 <= 4, while q = (3,0,0)
            // fails with 9 > 4. A point equal to the start corner has q = 0 and counts as inside.
            return Vector3Dot(e, q) >= 0.0 && qq <= ee;
        }
        Vector3Normalize(sides[k]);
    }
    // Corners (0,0), (4,0), (0,4) with p = (1,1) give z values 4, 8 and 4, all of one sign, so p
    // is inside. With p = (5,5) the first two are 20 and -24, their product is negative and p is
    // outside.
    return !(Vector3Dot(sides[0], sides[1]) < 0.0 || Vector3Dot(sides[0], sides[2]) < 0.0 ||
             Vector3Dot(sides[1], sides[2]) < 0.0);
}

bool CornersContain(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                    const Point3& p) {
    const RkPoolOfPoints& pool = *points;
    return Contains(ReadPoolPoint(pool, a), ReadPoolPoint(pool, b), ReadPoolPoint(pool, c), p);
}

bool CornersIntersect(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b,
                      std::uint32_t c, const Point3& linePoint, const Point3& lineDirection, double tolerance,
                      Point3& hit) {
    const RkPoolOfPoints& pool = *points;
    const Point3 t0 = ReadPoolPoint(pool, a);
    const Point3 t1 = ReadPoolPoint(pool, b);
    const Point3 t2 = ReadPoolPoint(pool, c);
    Point3 n = Vector3Cross(Vector3Difference(t1, t0), Vector3Difference(t2, t0));
    Vector3Normalize(n);
    Point3 d = lineDirection;
    // With both vectors at unit length the dot product is a true cosine, comparable with the
    // tolerance, and t below is a distance in model units whatever the length of lineDirection.
    Vector3Normalize(d);
    const double cosine = Vector3Dot(d, n);
    // c = 0 is refused before the division also under a tolerance of 0;
    // NaN is refused too.
    if (!(std::fabs(cosine) >= tolerance) || cosine == 0.0) {
        return false;
    }
    // For the plane z = 0 with normal (0,0,1) and a line from (0,0,5) along (0,0,-2), d is
    // (0,0,-1), the cosine is -1 and t = -5 / -1 = 5, so the hit is the origin. A negative t is a
    // hit behind the line point and is accepted as well.
    const double t = Vector3Dot(Vector3Difference(t0, linePoint), n) / cosine;
    // Written before the containment test, so hit also changes when the plane is met outside the
    // triangle. A caller that must keep an earlier hit has to pass a temporary.
    hit = Vector3Add(linePoint, Vector3Scale(d, t));
    return Contains(t0, t1, t2, hit);
}

bool TriangleHit(const TriangleIndices& t, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& linePoint,
                 const Point3& lineDirection, double tolerance, Point3& hit) {
    return CornersIntersect(points, t.corners[0].point, t.corners[1].point, t.corners[2].point, linePoint,
                            lineDirection, tolerance, hit);
}

bool TriangleHit(const TriangleOneNormal& t, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& linePoint,
                 const Point3& lineDirection, double tolerance, Point3& hit) {
    return CornersIntersect(points, t.points[0], t.points[1], t.points[2], linePoint, lineDirection, tolerance, hit);
}

// The entity's triangles, then the strictly nearest hit to the line point.
template <class Entity, class Triangle>
bool NearestHit(Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& linePoint,
                const Point3& lineDirection, double tolerance, Point3& hit) {
    // Starts empty because GetTriangles appends for a poly face but replaces the content for a fan
    // or strip; from an empty array both give just this entity's triangles.
    RkgArray<Triangle> triangles;
    if (GetTriangles(entity, points, triangles) != 0) {
        return false;
    }
    double best = 9e99;
    bool found = false;
    for (std::uint32_t i = 0; i < triangles.size; ++i) {
        // A local receives each plane hit, since a miss can write it too; the caller's hit changes
        // only when a nearer one is accepted.
        Point3 x;
        if (!TriangleHit(triangles.data[i], points, linePoint, lineDirection, tolerance, x)) {
            continue;
        }
        const double distance = Point3Distance(x, linePoint);
        // The strict comparison keeps the earlier triangle on a tie, such as a line through an
        // edge shared by two triangles.
        if (distance < best) {
            best = distance;
            hit = x;
            found = true;
        }
    }
    return found;
}

// Positions in the entity of candidate k's corners.
void FanCandidate(std::uint32_t k, std::uint32_t at[3]) {
    // Here k starts at 1, so callers must pass first = 1. Five vertices give (0,1,2), (0,2,3) and
    // (0,3,4) for k = 1 to 3; starting at 0 would yield the degenerate (0,0,1).
    at[0] = 0;
    at[1] = k;
    at[2] = k + 1;
}

// Here k starts at 0. Odd candidates swap their ends to keep one winding along the strip: k = 1
// gives positions 3, 2, 1.
void StripCandidate(std::uint32_t k, std::uint32_t at[3]) {
    const bool even = k % 2 == 0;
    at[0] = even ? k : k + 2;
    at[1] = k + 1;
    at[2] = even ? k + 2 : k;
}

// For TriangleIndices the whole pair is copied, so the normal offset travels with the point. The
// one-normal form sets the point offset alone and leaves the record's normal as it was.
void SetCorner(TriangleIndices& triangle, int c, const PointNormalIndex& vertex) { triangle.corners[c] = vertex; }
void SetCorner(TriangleOneNormal& triangle, int c, std::uint32_t vertex) { triangle.points[c] = vertex; }

std::uint32_t CornerPoint(const TriangleIndices& triangle, int c) { return triangle.corners[c].point; }
std::uint32_t CornerPoint(const TriangleOneNormal& triangle, int c) { return triangle.points[c]; }

// Candidates first .. last (inclusive) in order; the first holding the
// point wins.
template <class Entity, class Triangle, class Candidate>
std::int32_t FindCandidate(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& point,
                           std::uint32_t first, Candidate candidate, Triangle& triangle) {
    const auto& vertices = VerticesOf(entity);
    const std::uint32_t n = vertices.size;
    // Must precede the subtraction: with one vertex, n - 2 would wrap to 4294967295 candidates.
    if (n < 3) {
        return -1;
    }
    const std::uint32_t count = n - 2;
    for (std::uint32_t k = first; k < first + count; ++k) {
        std::uint32_t at[3];
        candidate(k, at);
        for (int c = 0; c < 3; ++c) {
            // The candidate is built directly in the caller's record, so its previous corners are
            // lost even when the search fails.
            SetCorner(triangle, c, vertices[static_cast<std::int32_t>(at[c])]);
        }
        if (CornersContain(points, CornerPoint(triangle, 0), CornerPoint(triangle, 1), CornerPoint(triangle, 2),
                           point)) {
            return 0;
        }
    }
    return -1;
}

}  // namespace

bool ContainsPoint(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& point) {
    return CornersContain(points, triangle.corners[0].point, triangle.corners[1].point, triangle.corners[2].point,
                          point);
}

bool ContainsPoint(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& point) {
    return CornersContain(points, triangle.points[0], triangle.points[1], triangle.points[2], point);
}

bool IntersectLine(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit) {
    return TriangleHit(triangle, points, linePoint, lineDirection, tolerance, hit);
}

bool IntersectLine(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit) {
    return TriangleHit(triangle, points, linePoint, lineDirection, tolerance, hit);
}

bool IntersectLine(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& linePoint,
                   const Point3& lineDirection, double tolerance, Point3& hit) {
    // The triangle type is named explicitly because it appears in no parameter of NearestHit and
    // cannot be deduced. The face is not const, since the query may have to triangulate it.
    return NearestHit<RkPolyFace, TriangleIndices>(face, points, linePoint, lineDirection, tolerance, hit);
}

bool IntersectLine(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& linePoint,
                   const Point3& lineDirection, double tolerance, Point3& hit) {
    return NearestHit<const RkTriangleFan, TriangleIndices>(fan, points, linePoint, lineDirection, tolerance, hit);
}

bool IntersectLine(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit) {
    return NearestHit<const RkTriangleStripe, TriangleIndices>(strip, points, linePoint, lineDirection, tolerance, hit);
}

bool IntersectLine(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit) {
    return NearestHit<RkPolyFaceNoNormal, TriangleOneNormal>(face, points, linePoint, lineDirection, tolerance, hit);
}

bool IntersectLine(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit) {
    return NearestHit<const RkTriangleFanNoNormal, TriangleOneNormal>(fan, points, linePoint, lineDirection, tolerance,
                                                                 hit);
}

bool IntersectLine(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit) {
    return NearestHit<const RkTriangleStripeNoNormal, TriangleOneNormal>(strip, points, linePoint, lineDirection, tolerance,
                                                                    hit);
}

std::int32_t FindTriangleAtPoint(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                 const Point3& point, TriangleIndices& triangle) {
    return FindCandidate(fan, points, point, 1, FanCandidate, triangle);
}

std::int32_t FindTriangleAtPoint(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                                 const Point3& point, TriangleIndices& triangle) {
    return FindCandidate(strip, points, point, 0, StripCandidate, triangle);
}

std::int32_t FindTriangleAtPoint(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                 const Point3& point, TriangleOneNormal& triangle) {
    // A non-zero normal already in the record survives the ComputeNormal call below. A record
    // reused from an earlier search therefore needs its normal reset to (0, 0, 0) to receive that
    // of the triangle found now.
    if (FindCandidate(fan, points, point, 1, FanCandidate, triangle) != 0) {
        return -1;
    }
    (void)ComputeNormal(triangle, points);
    // The status of ComputeNormal is dropped on purpose: a degenerate triangle that holds the
    // point is still a successful find.
    return 0;
}

std::int32_t FindTriangleAtPoint(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                                 const Point3& point, TriangleOneNormal& triangle) {
    // Only a successful search goes on to the normal; after a failure the record holds the last
    // candidate's corners with its normal untouched.
    if (FindCandidate(strip, points, point, 0, StripCandidate, triangle) != 0) {
        return -1;
    }
    (void)ComputeNormal(triangle, points);
    return 0;
}
