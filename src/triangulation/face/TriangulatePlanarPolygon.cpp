/*
 * Triangulates a planar polygon with extra segments inside it, using the shared Delaunay engine.
 * Points are projected to a 2D frame in the polygon's plane, matched to pool points or appended,
 * and given to the engine as vertices. The mesh is then built, the segments are forced into it,
 * and the triangles that pass the flatness, inside and chain tests are written as pool indices.
 * Pool indices tie the steps together: they show which points coincide and which triangle corners
 * belong to the polygon. The engine's state is global, so the start, vertex, build, segment and
 * numbering steps must keep their order.
 */
#include "triangulation/face/TriangulatePlanarPolygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgProjectPointTo2D.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/SegmentInsertion.h"

namespace {

// Marks a search without a match; 0 cannot serve, being the offset of the first pool point.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

bool Matches(const float* q, const Point3& p, double tolerance) {
    const double dx = static_cast<double>(q[0]) - static_cast<float>(p.x);
    const double dy = static_cast<double>(q[1]) - static_cast<float>(p.y);
    const double dz = static_cast<double>(q[2]) - static_cast<float>(p.z);
    if (std::fabs(dx) > tolerance || std::fabs(dy) > tolerance || std::fabs(dz) > tolerance) {
        return false;
    }
    return dx * dx + dy * dy + dz * dz < tolerance * tolerance;
}

// Offset of the first pool point in [from, to) (point counts) matching p.
std::uint32_t FindPoolPoint(const RkPoolOfPoints& pool, const Point3& p, double tolerance, std::uint32_t from,
                            std::uint32_t to) {
    // The bounds count points while the answer is an offset into the coordinates: a match at k = 2
    // answers 6.
    for (std::uint32_t k = from; k < to; ++k) {
        if (Matches(pool.Coordinates.data + 3 * k, p, tolerance)) {
            return 3 * k;
        }
    }
    return kNoIndex;
}

std::uint32_t AppendPoint(RkPoolOfPoints& pool, const Point3& p) {
    return pool.AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

DelaunayInputPoint EngineInput(const Point2& uv, const Point3& p, std::uint32_t index) {
    return {static_cast<float>(uv.x), static_cast<float>(uv.y), static_cast<float>(p.x),
            static_cast<float>(p.y),  static_cast<float>(p.z),  index};
}

// Half-open ray rule: an edge counts when one end is strictly above the ray's
// line and the other at or below it, and its crossing lies strictly right.
bool InsidePolygon(const std::vector<Point2>& ring, const Point2& c) {
    bool inside = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2& b = ring[i];
        const Point2& a = ring[(i + 1) % n];
        // A corner lying exactly on the ray's line counts as below it, so a chain rising through
        // that corner is crossed once, not twice.
        if ((b.y > c.y) == (a.y > c.y)) {
            continue;
        }
        const double num = (c.y - a.y) * (a.x - b.x);
        const double den = a.y - b.y;
        // The divisor is not zero here, since the ends lie on different sides; an edge whose
        // quotient would overflow or underflow is left out of the count.
        if (IsQuotientOutOfRange(num, den)) {
            continue;
        }
        // With a = (4,4), b = (2,0) and c = (1,2), num is -4 and den is 4, so the crossing is at x
        // = 3, right of c, and the answer flips.
        if (a.x + num / den > c.x) {
            inside = !inside;
        }
    }
    return inside;
}

// Smallest squared distance of a corner to the line through the other two
// (zero when those two coincide).
double SmallestSquaredHeight(const Point2 (&p)[3]) {
    double smallest = 1e300;
    for (int i = 0; i < 3; ++i) {
        const Point2& apex = p[i];
        const Point2& b = p[(i + 1) % 3];
        const Point2& c = p[(i + 2) % 3];
        Point2 dir(c.x - b.x, c.y - b.y);
        // With a unit direction the cross product is the distance to the line itself. Corners
        // (0,0), (4,0), (0,3) have heights 3, 4 and 2.4, so the result is 5.76.
        Vector2Normalize(dir);
        const double cross = (apex.x - b.x) * dir.y - (apex.y - b.y) * dir.x;
        smallest = std::min(smallest, cross * cross);
    }
    return smallest;
}

bool InRange(std::int32_t x, std::int32_t low, std::int32_t high) { return x >= low && x <= high; }

}  // namespace

// Compares logarithms so that the test cannot itself overflow: 1e200 / 1e-200 is caught because
// 460.5 exceeds -460.5 + 709.8. A zero divisor is out of range even for 0/0, while a zero dividend
// over anything else is in range.
bool IsQuotientOutOfRange(double a, double b) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (b == 0.0) {
        return true;
    }
    if (a == 0.0) {
        return false;
    }
    const double la = std::log(a);
    const double lb = std::log(b);
    return la >= lb + std::log(1.7976931348623157e308) || lb + std::log(2.2250738585072014e-308) >= la;
}

std::uint32_t CountOutputTriangles(std::uint32_t* highest, std::uint32_t* count, const RkPoolOfPoints* pool) {
    *highest = 0;
    *count = 0;
    DelaunayEngineState& e = delaunayEngine;
    if (e.trianglePool.liveItems == 0) {
        return 0;
    }
    std::int32_t top = 0;
    BeginPoolWalk(e.trianglePool);
    // The highest number is taken over every live triangle, but the count leaves out infected
    // triangles and those flat in 3D. Vertices must be numbered beforehand.
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        const MeshVertex* c[3] = {CornerVertex(t->corner[0]), CornerVertex(t->corner[1]),
                                  CornerVertex(t->corner[2])};
        for (const MeshVertex* v : c) {
            top = std::max(top, v->number);
        }
        if (!IsInfected(t) && !IsFlatIn3D(static_cast<std::uint32_t>(c[0]->pointIndex),
                                          static_cast<std::uint32_t>(c[1]->pointIndex),
                                          static_cast<std::uint32_t>(c[2]->pointIndex), pool)) {
            *count += 1;
        }
    }
    *highest = static_cast<std::uint32_t>(top);
    return *highest;
}

std::int32_t TriangulatePlanarPolygon(const RkgCountedPtr<RkPoolOfPoints>& poolPtr, const Point3& normal,
                                      const void* /*unused*/, const std::int32_t* chainBounds,
                                      const double* tolerance, const RkgArray<Point3>& polygon,
                                      const RkgArray<Point3>& segmentPoints, RkgArray<TriangleIndices>& output) {
    const std::uint32_t m = segmentPoints.size;
    // Without segment points the call succeeds at once and leaves the output as it was, not
    // emptied.
    if (m == 0) {
        return 0;
    }
    RkPoolOfPoints* pool = poolPtr.Get();
    const std::uint32_t n = polygon.size;
    // Segment points come in pairs, so an odd number is refused, as are a missing pool and a
    // polygon too short to give the first edge.
    if (pool == nullptr || m % 2 != 0 || n < 2) {
        RaiseStrongAssert();
    }
    StartDelaunayEngine(false);
    const DelaunayEngineGuard guard;
    output.size = 0;
    Point3 d = Vector3Difference(polygon.data[1], polygon.data[0]);
    // The frame's first axis is the first polygon edge, so two coinciding first points end the
    // call with -1.
    if (Vector3Normalize(d) != 0) {
        return -1;
    }
    Point3 s = Vector3Cross(normal, d);
    Vector3Normalize(s);
    RkgAxis2Placement frame;
    frame.Initialize(polygon.data[0], d, s, 0);
    const double tol = *tolerance;
    // Taken before any point is appended, so it separates the pool's older points from those added
    // by this call.
    const std::uint32_t poolPointsAtEntry = pool->Coordinates.size / 3;
    std::vector<std::uint32_t> polyIndex(n);
    std::vector<std::int32_t> polyNumber(n);
    std::vector<Point2> polyUV(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const Point3& p = polygon.data[i];
        polyUV[i] = RkgProjectPointTo2D(frame, p);
        // The whole pool is searched, including points just appended, so coinciding polygon points
        // share one index.
        std::uint32_t index = FindPoolPoint(*pool, p, tol, 0, pool->Coordinates.size / 3);
        if (index == kNoIndex) {
            index = AppendPoint(*pool, p);
        }
        bool same = false;
        polyIndex[i] = index;
        polyNumber[i] = AddVertex(EngineInput(polyUV[i], p, index), &same);
    }
    std::vector<std::uint32_t> segIndex(m);
    std::vector<std::int32_t> segNumber(m);
    for (std::uint32_t j = 0; j < m; ++j) {
        const Point3& q = segmentPoints.data[j];
        const std::uint32_t points = pool->Coordinates.size / 3;
        // Points added by this call are tried before older ones.
        std::uint32_t index = FindPoolPoint(*pool, q, tol, poolPointsAtEntry, points);
        if (index == kNoIndex) {
            index = FindPoolPoint(*pool, q, tol, 0, poolPointsAtEntry);
        }
        std::int32_t number = 0;
        if (index == kNoIndex) {
            index = AppendPoint(*pool, q);
        } else {
            // A point already given to the engine reuses its vertex number, looked up among the
            // polygon points and then the earlier segment points. Number 0 means none was found,
            // and only then is a new vertex added.
            for (std::uint32_t i = 0; i < n && number == 0; ++i) {
                number = polyIndex[i] == index ? polyNumber[i] : 0;
            }
            for (std::uint32_t k = 0; k < j && number == 0; ++k) {
                number = segIndex[k] == index ? segNumber[k] : 0;
            }
        }
        if (number == 0) {
            number = AddVertexUV(EngineInput(RkgProjectPointTo2D(frame, q), q, index));
        }
        segIndex[j] = index;
        segNumber[j] = number;
    }
    DelaunayEngineState& e = delaunayEngine;
    // The plane does not wrap round, so both periodic directions are turned off before the build,
    // and the domain becomes the engine's current bounds.
    e.uPeriodic = e.vPeriodic = 0;
    e.uPeriod = e.vPeriod = 0.0;
    e.periodicDomain = Box2(Point2(e.uMin, e.vMin), Point2(e.uMax, e.vMax));
    e.recentTriangle = nullptr;
    BuildDelaunay();
    auto isPolygonEdge = [&](std::uint32_t a, std::uint32_t b) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t p = polyIndex[i];
            const std::uint32_t q = polyIndex[(i + 1) % n];
            if ((a == p && b == q) || (a == q && b == p)) {
                return true;
            }
        }
        return false;
    };
    if (e.meshBuilt) {
        for (std::uint32_t k = 0; 2 * k + 1 < m; ++k) {
            const std::uint32_t a = segIndex[2 * k];
            const std::uint32_t b = segIndex[2 * k + 1];
            // Segments of no length, and those that repeat a polygon edge in either direction, are
            // not inserted.
            if (a == b || isPolygonEdge(a, b)) {
                continue;
            }
            if (InsertSegment(static_cast<std::uint32_t>(segNumber[2 * k]),
                              static_cast<std::uint32_t>(segNumber[2 * k + 1]), pool, nullptr) != 0) {
                // The output is empty on this return, but points appended to the pool stay there.
                return 1;
            }
        }
    }
    NumberVertices();
    std::uint32_t highest = 0;
    std::uint32_t count = 0;
    CountOutputTriangles(&highest, &count, pool);
    // When the mesh gives nothing to write, a three-point polygon is answered as its own single
    // triangle; a longer one is a failure.
    if (count == 0 || highest <= 2) {
        if (n != 3) {
            return 1;
        }
        TriangleIndices t;
        t.SetPoints(polyIndex[0], polyIndex[1], polyIndex[2]);
        output.Append(t);
        return 0;
    }
    output.Reserve(count);
    auto polygonPosition = [&](std::uint32_t index) {
        std::int32_t found = -1;
        // The loop runs to the end on purpose of its result: where polygon points share an index,
        // the last position wins. A point that is not on the polygon gives -1.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (polyIndex[i] == index) {
                found = static_cast<std::int32_t>(i);
            }
        }
        return found;
    };
    // The bounds are positions in the polygon: one chain runs from r0 to r1, the other from r1 to
    // r2, and both include r1.
    const std::int32_t r0 = chainBounds[0];
    const std::int32_t r1 = chainBounds[1];
    const std::int32_t r2 = chainBounds[2];
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        const TriangleHandle h{t, 0};
        const std::uint32_t idx[3] = {static_cast<std::uint32_t>(Origin(h)->pointIndex),
                                      static_cast<std::uint32_t>(Destination(h)->pointIndex),
                                      static_cast<std::uint32_t>(Apex(h)->pointIndex)};
        if (IsFlatIn3D(idx[0], idx[1], idx[2], pool)) {
            continue;
        }
        Point2 p2[3];
        for (int k = 0; k < 3; ++k) {
            // The index is already an offset into the coordinates, so it is not multiplied by
            // three.
            const float* xyz = pool->Coordinates.data + idx[k];
            p2[k] = RkgProjectPointTo2D(frame, Point3(xyz[0], xyz[1], xyz[2]));
        }
        // The limit is a squared height, so triangles lower than 1e-12 in the plane are dropped.
        if (SmallestSquaredHeight(p2) < 1e-24) {
            continue;
        }
        const std::int32_t pos[3] = {polygonPosition(idx[0]), polygonPosition(idx[1]), polygonPosition(idx[2])};
        const bool allPolygon = pos[0] >= 0 && pos[1] >= 0 && pos[2] >= 0;
        // Only triangles with all three corners on the polygon are tested further; one with a
        // corner at another segment point is written as it is.
        if (allPolygon) {
            // The centroid stands for the triangle in the inside test, which drops triangles
            // filling a hollow of the outline.
            const Point2 c((polyUV[pos[0]].x + polyUV[pos[1]].x + polyUV[pos[2]].x) / 3,
                           (polyUV[pos[0]].y + polyUV[pos[1]].y + polyUV[pos[2]].y) / 3);
            if (!InsidePolygon(polyUV, c)) {
                continue;
            }
            // A kept triangle must join the two chains. With bounds 0, 3, 6, corners 0, 1, 3 lie
            // in the first chain and are dropped, while 1, 3, 5 are kept. Corners 0, 6, 8 have
            // none strictly between 0 and 6 and are dropped too.
            const bool firstChain = InRange(pos[0], r0, r1) && InRange(pos[1], r0, r1) && InRange(pos[2], r0, r1);
            const bool secondChain = InRange(pos[0], r1, r2) && InRange(pos[1], r1, r2) && InRange(pos[2], r1, r2);
            const bool between = (pos[0] > r0 && pos[0] < r2) || (pos[1] > r0 && pos[1] < r2) ||
                                 (pos[2] > r0 && pos[2] < r2);
            if (firstChain || secondChain || !between) {
                continue;
            }
        }
        TriangleIndices record;
        record.SetPoints(idx[0], idx[1], idx[2]);
        output.Append(record);
    }
    return 0;
}
