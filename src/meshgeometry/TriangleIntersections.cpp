/*
 * Computes where lines, planes and triangles meet, with everything resting on IntersectLinePlane.
 * The line-triangle tests take its hit on the triangle's plane and then decide whether that point
 * is inside. IntersectTrianglePlane applies it to the edges to get a segment, and
 * IntersectTriangles overlaps two such segments, one from each triangle. No state is kept between
 * calls, but output points may be written even when the answer is false.
 */
#include "meshgeometry/TriangleIntersections.h"

#include <cmath>
#include <limits>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// sin^2 of the angle below which a point counts as on an edge's line.
constexpr double kOnEdgeLine = 1e-6;

Point3 Normalized(Point3 v) {
    Vector3Normalize(v);
    return v;
}

Point3 TriangleNormal(const Point3& v0, const Point3& v1, const Point3& v2) {
    return Normalized(Vector3Cross(Vector3Difference(v1, v0), Vector3Difference(v2, v0)));
}

// A dot product of exactly 0 passes. All three pairs are compared because a zero vector among them
// agrees with both others, and only the remaining pair can then show opposite sides.
bool SameSide(const Point3& c1, const Point3& c2, const Point3& c3) {
    return !(Vector3Dot(c1, c2) < 0.0 || Vector3Dot(c1, c3) < 0.0 || Vector3Dot(c2, c3) < 0.0);
}

// The edge from a to b hits the plane within the ball around its midpoint
// that reaches its ends, widened by the tolerance.
bool EdgeHit(const Point3& a, const Point3& b, const Point3& planePoint, const Point3& planeNormal,
             double parallelTolerance, double tolerance2, Point3& hit) {
    const Point3 edge = Vector3Difference(b, a);
    if (!IntersectLinePlane(a, edge, planePoint, planeNormal, parallelTolerance, hit)) {
        return false;
    }
    const Point3 middle = Vector3Add(a, Vector3Scale(edge, 0.5));
    // The hit lies on the edge's line, so being in the ball means being between the ends. The
    // tolerance is added to squared lengths: with a half length of 5 and a tolerance of 0.1 the
    // limit is 25.01, about 0.001 beyond each end.
    return Point3SquaredDistance(middle, a) + tolerance2 >= Point3SquaredDistance(hit, middle);
}

}  // namespace

namespace palvex::detail {

bool IsPointInTriangle(const Point3& v0, const Point3& v1, const Point3& v2, const Point3& p) {
    const Point3 edges[3] = {Vector3Difference(v1, v0), Vector3Difference(v2, v1), Vector3Difference(v0, v2)};
    const Point3 offsets[3] = {Vector3Difference(p, v0), Vector3Difference(p, v1), Vector3Difference(p, v2)};
    Point3 crosses[3];
    for (int k = 0; k < 3; ++k) {
        const Point3& e = edges[k];
        const Point3& q = offsets[k];
        crosses[k] = Vector3Cross(e, q);
        const double ee = Vector3Dot(e, e);
        // The squared cross product is ee * qq * sin^2, so this compares the angle alone. A point
        // on the edge's first vertex has qq = 0 and also enters here.
        const double qq = Vector3Dot(q, q);
        // Relative, so that a small triangle is judged as a large one.
        if (Vector3Dot(crosses[k], crosses[k]) <= kOnEdgeLine * ee * qq) {
            // On an edge's line the point is in the triangle only between the ends, so this
            // settles the answer. For an edge from (0,0) to (4,0) and a point at (5,0), qq = 25
            // exceeds ee = 16: outside.
            return Vector3Dot(e, q) >= 0.0 && qq <= ee;
        }
        Vector3Normalize(crosses[k]);
    }
    return SameSide(crosses[0], crosses[1], crosses[2]);
}

// Compares a box, not a distance: points 0.9 apart on each axis are equal within 1, though about
// 1.56 apart.
bool ArePointsEqualWithin(double tolerance, const Point3& a, const Point3& b) {
    return b.x >= a.x - tolerance && a.x + tolerance >= b.x && b.y >= a.y - tolerance && a.y + tolerance >= b.y &&
           b.z >= a.z - tolerance && a.z + tolerance >= b.z;
}

}  // namespace palvex::detail

bool IntersectLinePlane(const Point3& linePoint, const Point3& lineDirection, const Point3& planePoint,
                        const Point3& planeNormal, double parallelTolerance, Point3& out) {
    // With both vectors at unit length, c is the cosine the tolerance is meant for and t below is
    // a length along the line.
    const Point3 d = Normalized(lineDirection);
    const Point3 n = Normalized(planeNormal);
    const double c = Vector3Dot(d, n);
    // Also refuses c = 0 under a tolerance of 0 or below, and NaN.
    if (!(std::fabs(c) > parallelTolerance) || c == 0.0) {
        return false;
    }
    // Signed, so hits behind the line point count too. From (0,0,5) along (0,0,-2) to the plane z
    // = 0: c = -1, t = -5 / -1 = 5, hit at the origin.
    const double t = Vector3Dot(Vector3Difference(planePoint, linePoint), n) / c;
    out = Vector3Add(linePoint, Vector3Scale(d, t));
    return true;
}

bool IntersectLineTriangle(const Point3& linePoint, const Point3& lineDirection, const Point3& v0, const Point3& v1,
                           const Point3& v2, double parallelTolerance, Point3& out) {
    if (!IntersectLinePlane(linePoint, lineDirection, v0, TriangleNormal(v0, v1, v2), parallelTolerance, out)) {
        return false;
    }
    // Each cross product tells on which side of an edge the hit lies. Unlike IsPointInTriangle
    // there is no special case near an edge's line.
    const Point3 c1 = Normalized(Vector3Cross(Vector3Difference(v1, v0), Vector3Difference(out, v0)));
    const Point3 c2 = Normalized(Vector3Cross(Vector3Difference(v2, v1), Vector3Difference(out, v1)));
    const Point3 c3 = Normalized(Vector3Cross(Vector3Difference(v0, v2), Vector3Difference(out, v2)));
    return SameSide(c1, c2, c3);
}

bool IntersectLineFloatTriangle(const float v0[3], const float v1[3], const float v2[3], const Point3& linePoint,
                                const Point3& lineDirection, double parallelTolerance, Point3& out) {
    const Point3 w0(v0[0], v0[1], v0[2]);
    const Point3 w1(v1[0], v1[1], v1[2]);
    const Point3 w2(v2[0], v2[1], v2[2]);
    if (!IntersectLinePlane(linePoint, lineDirection, w0, TriangleNormal(w0, w1, w2), parallelTolerance, out)) {
        return false;
    }
    return palvex::detail::IsPointInTriangle(w0, w1, w2, out);
}

bool IntersectTrianglePlane(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& planePoint,
                            const Point3& planeNormal, double parallelTolerance, double distanceTolerance,
                            Point3& first, Point3& second) {
    const double tolerance2 = distanceTolerance * distanceTolerance;
    Point3 hits[3];
    int k = 0;
    if (EdgeHit(p0, p1, planePoint, planeNormal, parallelTolerance, tolerance2, hits[k])) {
        ++k;
    }
    // A second hit at the first one is the same vertex met again.
    if (EdgeHit(p0, p2, planePoint, planeNormal, parallelTolerance, tolerance2, hits[k]) &&
        (k == 0 || Point3SquaredDistance(hits[0], hits[k]) > tolerance2)) {
        ++k;
    }
    // A plane that cuts p1p2 has p0 on one side and so cuts an edge at p0 as well; without a hit
    // there, the third edge is not tried.
    if (k == 0) {
        return false;
    }
    // Needed when the plane misses one edge at p0 or passes through p0 itself. A hit refused above
    // may still lie in hits[1]; it is overwritten here or ignored, since k did not grow.
    if (k == 1 && EdgeHit(p1, p2, planePoint, planeNormal, parallelTolerance, tolerance2, hits[1])) {
        ++k;
    }
    first = hits[0];
    second = k == 2 ? hits[1] : hits[0];
    return true;
}

bool IntersectTriangles(const Point3& a0, const Point3& a1, const Point3& a2, const Point3& b0, const Point3& b1,
                        const Point3& b2, double parallelTolerance, double distanceTolerance, Point3& first,
                        Point3& second) {
    using palvex::detail::ArePointsEqualWithin;
    const Point3 normalA = TriangleNormal(a0, a1, a2);
    const Point3 normalB = TriangleNormal(b0, b1, b2);
    Point3 s1, s2, t1, t2;
    // Both segments lie on the line common to the two planes, so the rest is an overlap of
    // intervals on one line.
    if (!IntersectTrianglePlane(a0, a1, a2, b0, normalB, parallelTolerance, distanceTolerance, s1, s2) ||
        !IntersectTrianglePlane(b0, b1, b2, a0, normalA, parallelTolerance, distanceTolerance, t1, t2)) {
        return false;
    }
    // A value far from real points, so that comparing s1 with first below finds no match while
    // nothing has been found.
    const double lowest = -std::numeric_limits<double>::max();
    first = Point3(lowest, lowest, lowest);
    second = first;
    bool found = false;

    // Ends of t inside the ball of s.
    Point3 middle = Vector3Scale(Vector3Add(s1, s2), 0.5);
    double radius2 = Point3SquaredDistance(middle, s1);
    if (radius2 >= Point3SquaredDistance(middle, t1)) {
        first = t1;
        found = true;
    }
    if (radius2 >= Point3SquaredDistance(middle, t2)) {
        // Both ends of t lie within s, so t is the shared segment: s from 0 to 10 and t from 4 to
        // 6 give 4 to 6.
        if (found) {
            second = t2;
            return true;
        }
        first = t2;
        found = true;
    }

    // Ends of s inside the ball of t.
    middle = Vector3Scale(Vector3Add(t1, t2), 0.5);
    radius2 = Point3SquaredDistance(middle, t1);
    // An end equal to the one already found would give a segment without length, so it is not
    // taken as the second.
    if (radius2 >= Point3SquaredDistance(middle, s1) && !ArePointsEqualWithin(distanceTolerance, s1, first)) {
        if (found) {
            second = s1;
            return true;
        }
        first = s1;
        found = true;
    }
    // s2 can only complete a segment. With s from 0 to 6 and t from 4 to 10, first is 4 and s2
    // gives 6. With s from 0 to 4 and t from 4 to 8, s2 equals first and the answer is false.
    if (radius2 < Point3SquaredDistance(middle, s2) || ArePointsEqualWithin(distanceTolerance, s2, first) || !found) {
        return false;
    }
    second = s2;
    return true;
}
