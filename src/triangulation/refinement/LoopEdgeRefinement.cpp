/*
 * Splits the boundary edges of a face's mesh until nothing encroaches on them, then flags the
 * triangles beyond the loops as outside. RefineLoopEdges walks the loops and hands edges to
 * SplitLoopEdge, which finds the edge in the mesh, tests it against its apex or a planned point,
 * inserts a vertex and links it into the loop. MarkOutsideTriangles floods from the far side of
 * the loop edges and stops where a mesh edge joins two loop neighbours, so it relies on loops that
 * refinement has already made into mesh edges. The work goes through the global engine state and
 * the loop links kept on the vertices.
 */
#include "triangulation/refinement/LoopEdgeRefinement.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/engine/VertexInsertion.h"
#include "triangulation/face/BoundaryEdgeUpdate.h"
#include "triangulation/refinement/EdgeFlip3D.h"
#include "triangulation/refinement/FaceBoundaryLoading.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"
#include "triangulation/refinement/SurfaceMeshInsertion.h"

using palvex::detail::PeriodicMidpoint;
using palvex::detail::SurfaceWalkLimit;

namespace {

const DelaunayEngineState& E() { return delaunayEngine; }

Point3 Mid(const MeshVertex* p, const MeshVertex* q) {
    return Point3((p->x + q->x) / 2, (p->y + q->y) / 2, (p->z + q->z) / 2);
}

// Tests a against the sphere that has the edge as its diameter, with m as its centre and p on its
// surface. For p = (0,0,0) and q = (2,0,0), a = (1,0.5,0) gives 0.25 < 1 and encroaches, while a =
// (1,1,0) gives 1 < 1 and does not.
bool Encroaches(const Point3& a, const MeshVertex* p, const Point3& m) {
    return Point3SquaredDistance(a, m) < Point3SquaredDistance(SpacePoint(p), m);
}

// The scaled UV of the point the quality loop plans, while it tests
// encroachment in the scaled parameter plane; null otherwise.
const Point2* planeTarget = nullptr;

// Whether c lies inside the diametral circle of p - q in the scaled plane.
bool EncroachesInPlane(const Point2& c, const MeshVertex* p, const MeshVertex* q) {
    const DelaunayEngineState& e = E();
    const bool pu = e.uPeriodic != 0;
    const bool pv = e.vPeriodic != 0;
    // q is unrolled next to p first, then c next to the midpoint, so an edge across the seam keeps
    // its short length. With period 10, p at 9.5 and q at 0.5, q becomes 10.5 and the midpoint 10,
    // where a plain mean would give 5.
    const double qu = NearestPeriodicImage(q->u, p->u, pu, e.uPeriod);
    const double qv = NearestPeriodicImage(q->v, p->v, pv, e.vPeriod);
    const double mu = (p->u + qu) / 2;
    const double mv = (p->v + qv) / 2;
    const double cu = NearestPeriodicImage(c.x, mu, pu, e.uPeriod) - mu;
    const double cv = NearestPeriodicImage(c.y, mv, pv, e.vPeriod) - mv;
    const double ru = p->u - mu;
    const double rv = p->v - mv;
    return cu * cu + cv * cv < ru * ru + rv * rv;
}

// The test for the apex or planned point a against the loop edge p - q of
// 3D midpoint m.
bool Encroaches(const Point3& a, const Point3* target, const MeshVertex* p, const MeshVertex* q, const Point3& m) {
    // The plane test replaces the 3D one only for a planned point, and a is then ignored. Apex
    // tests pass a null target and stay in space.
    if (target != nullptr && planeTarget != nullptr) {
        return EncroachesInPlane(*planeTarget, p, q);
    }
    return Encroaches(a, p, m);
}

// True when the ends differ by at least l along some axis. Such an edge is also at least l long,
// so it passes the length guard at the top of SplitLoopEdge.
bool Considered(const MeshVertex* p, const MeshVertex* q, double l) {
    return std::fabs(p->x - q->x) >= l || std::fabs(p->y - q->y) >= l || std::fabs(p->z - q->z) >= l;
}

// The handle holds p -> q for a loop running with the face on its left,
// q -> p otherwise.
bool HoldsFaceSide(const TriangleHandle& h, const MeshVertex* p, const MeshVertex* q, std::uint8_t loopSense) {
    return loopSense != 0 ? (Origin(h) == p && Destination(h) == q) : (Origin(h) == q && Destination(h) == p);
}

// The face-side handle of the mesh edge p - q, when the mesh has it.
bool FindFaceSideEdge(MeshVertex* p, MeshVertex* q, std::uint8_t loopSense, double l, TriangleHandle& h,
                      LoopEdgeCache* cache) {
    bool located = false;
    // The cached handle is good only if it starts at p, which holds when the previous edge of the
    // same walk ended there.
    if (cache != nullptr && cache->valid && Origin(cache->handle) == p) {
        h = cache->handle;
        located = true;
    } else {
        if (cache != nullptr) {
            cache->valid = false;
        }
        ChooseLocateStart(&p->u, h, nullptr);
        std::int32_t r = LocatePoint(&p->u, h, nullptr, nullptr);
        // When the search in UV does not end on a vertex, the point is looked for again in space.
        // Landing on a vertex other than p counts as not found.
        if (r != OnVertex) {
            r = LocatePointOnSurfaceMesh(*p, h, l);
        }
        located = r == OnVertex && Origin(h) == p;
    }
    if (!located || !FindEdgeToVertex(q, h)) {
        return false;
    }
    // FindEdgeToVertex may leave the handle on either side of the edge. The other side is taken
    // only if it is a real triangle, since the outer one has no apex to test.
    if (!HoldsFaceSide(h, p, q, loopSense)) {
        const TriangleHandle other = Opposite(h);
        if (IsOuter(other)) {
            return false;
        }
        h = other;
    }
    return HoldsFaceSide(h, p, q, loopSense);
}

// Where the loop's neighbour of an end lies on p - q: as far from that end
// as the neighbour is.
bool NeighbourSplitPoint(MeshVertex* p, MeshVertex* q, MeshVertex* a, Point3& out) {
    const Point3 pp = SpacePoint(p);
    const Point3 pq = SpacePoint(q);
    const Point3 pa = SpacePoint(a);
    const double length = Point3Distance(pp, pq);
    if (length == 0.0) {
        return false;
    }
    // The successor of q is tested before the predecessor of p, so in a loop of three vertices the
    // split is measured from q. With p = (0,0,0), q = (10,0,0) and a 4 away from q, s is 0.4 and
    // the split lies at (6,0,0). SplitLoopEdge calls this only for an apex inside the sphere on p
    // - q, which keeps s below 1.
    if (IsOnLoop(q) && LoopNext(q) == a) {
        const double s = Point3Distance(pq, pa) / length;
        out = Point3(pq.x + (pp.x - pq.x) * s, pq.y + (pp.y - pq.y) * s, pq.z + (pp.z - pq.z) * s);
        return true;
    }
    if (IsOnLoop(a) && LoopNext(a) == p) {
        const double s = Point3Distance(pp, pa) / length;
        out = Point3(pp.x + (pq.x - pp.x) * s, pp.y + (pq.y - pp.y) * s, pp.z + (pq.z - pp.z) * s);
        return true;
    }
    return false;
}

void AppendToQueue(MeshTriangle* t, MeshTriangle*& head, MeshTriangle*& tail) {
    // The flag is set on entry to the queue, not on removal, so no triangle is queued twice. The
    // link lives in the triangle's quality record, which therefore cannot serve another list
    // meanwhile.
    RefineFlags(t) |= kOutsideFlag;
    QualityOf(t)->next = nullptr;
    if (tail == nullptr) {
        head = t;
    } else {
        QualityOf(tail)->next = t;
    }
    tail = t;
}

bool IsLoopEdge(MeshVertex* a, MeshVertex* b) {
    return IsOnLoop(a) && IsOnLoop(b) && (LoopNext(a) == b || LoopNext(b) == a);
}

}  // namespace

// Works in the engine's scaled UV. On a periodic axis the midpoint is taken along the shorter way
// round and brought back into the periodic domain.
Point2 palvex::detail::PeriodicMidpoint(const MeshVertex& p, const MeshVertex& q) {
    const DelaunayEngineState& e = E();
    auto mid = [](double a, double b, bool periodic, double period, double lo, double hi) {
        double m = (a + b) / 2;
        if (!periodic) {
            return m;
        }
        // With period 10 and domain 0 to 10, a = 9.5 and b = 0.5 differ by 9 > 5, so m = (9.5 +
        // 0.5 + 10) / 2 = 10, which the range step below turns into 0.
        if (a - b > period / 2) {
            m = (a + b + period) / 2;
        } else if (a - b < -period / 2) {
            m = (a + b - period) / 2;
        }
        if (m < lo) {
            m += period;
        } else if (m >= hi) {
            m -= period;
        }
        return m;
    };
    return Point2(mid(p.u, q.u, e.uPeriodic != 0, e.uPeriod, e.periodicDomain.min.x, e.periodicDomain.max.x),
                  mid(p.v, q.v, e.vPeriodic != 0, e.vPeriod, e.periodicDomain.min.y, e.periodicDomain.max.y));
}

// Turns h about its origin until a triangle has q as a corner. On success the edge normally runs
// from the origin to q, but on the mesh border it may run from q to the origin, so callers must
// check the direction. On failure h is the edge of the triangle that points most nearly towards q.
bool FindEdgeToVertex(MeshVertex* q, TriangleHandle& h) {
    const Point3 c = SpacePoint(Origin(h));
    Point3 d(q->x - c.x, q->y - c.y, q->z - c.z);
    Vector3Normalize(d);
    TriangleHandle best = h;
    double bestAngle = 1000.0;
    const TriangleHandle start = h;
    bool mark = false;
    const std::int64_t limit = SurfaceWalkLimit(1000);
    for (std::int64_t steps = 1;; ++steps) {
        if (steps > limit) {
            throw RkDelaunayException();
        }
        if (Destination(h) == q) {
            return true;
        }
        if (Apex(h) == q) {
            h = PrevEdge(h);
            if (!IsOuter(Opposite(h))) {
                h = Opposite(h);
            }
            return true;
        }
        const Point3 pa = SpacePoint(Apex(h));
        const Point3 pd = SpacePoint(Destination(h));
        Point3 midDir((pa.x + pd.x) / 2 - c.x, (pa.y + pd.y) / 2 - c.y, (pa.z + pd.z) / 2 - c.z);
        Vector3Normalize(midDir);
        // Each triangle is rated by its median and both its sides, and the smallest angle to the
        // direction of q wins. A direction for which no angle can be computed is passed over.
        for (const Point3& dir :
             {midDir, Point3(pd.x - c.x, pd.y - c.y, pd.z - c.z), Point3(pa.x - c.x, pa.y - c.y, pa.z - c.z)}) {
            double angle = 0.0;
            if (Vector3Angle(dir, d, angle) == 0 && angle < bestAngle) {
                bestAngle = angle;
                best = h;
            }
        }
        // The first sweep turns one way. If it meets the outer triangle, it goes back to the start
        // and turns the other way until the border there; around an inner vertex it ends on coming
        // back to the start triangle.
        if (!mark) {
            const TriangleHandle o = Opposite(h);
            if (IsOuter(o)) {
                mark = true;
                h = start;
            } else if (o.tri == start.tri) {
                break;
            } else {
                h = NextEdge(o);
            }
        } else {
            const TriangleHandle o = Opposite(PrevEdge(h));
            if (IsOuter(o)) {
                break;
            }
            h = o;
        }
    }
    h = best;
    return false;
}

// Splits p - q if the target, or without one the apex on the face side, encroaches on it. With
// recurse set, both halves are treated the same way. The depth and length limits turn an endless
// subdivision into an exception.
void SplitLoopEdge(RefinementFaceRecord& face, MeshVertex* p, MeshVertex* q, RkPoolOfPoints* pool,
                   const Point3* target, bool& splitFlag, bool recurse, LoopEdgeCache& cache, std::uint8_t loopSense,
                   std::uint32_t depth) {
    const DelaunayEngineState& e = E();
    const double l = face.tolerance * face.scale;
    if (depth > 100 || Point3SquaredDistance(SpacePoint(p), SpacePoint(q)) < l * l) {
        throw RkDelaunayException();
    }
    const Point3 m = Mid(p, q);
    TriangleHandle h;
    std::int32_t r = -1;
    if (FindFaceSideEdge(p, q, loopSense, l, h, &cache)) {
        const Point3 a = target != nullptr ? *target : SpacePoint(Apex(h));
        if (!Encroaches(a, target, p, q, m)) {
            // Both choices start at q: the edge after p -> q in one case, q -> p itself in the
            // other. The next loop edge begins at q, so its search can start from here.
            cache.handle = loopSense != 0 ? NextEdge(h) : h;
            cache.valid = true;
            return;
        }
        r = OnEdge;
    }
    // Inserting a vertex changes the triangles around the edge, so a kept handle could no longer
    // be relied on.
    cache.valid = false;
    const Point2 uvMid = PeriodicMidpoint(*p, *q);
    // The edge was not found from p, so its midpoint is located instead, first in UV and then in
    // space, unless the triangle found carries kSmallFlag.
    if (r != OnEdge) {
        ChooseLocateStart(&uvMid.x, h, nullptr);
        r = LocatePoint(&uvMid.x, h, nullptr, nullptr);
        if (!HasRefineFlag(h.tri, kSmallFlag)) {
            MeshVertex probe{};
            probe.x = m.x;
            probe.y = m.y;
            probe.z = m.z;
            r = LocatePointOnSurfaceMesh(probe, h, l);
        }
    }
    bool isPQ = false;
    if (r == OnEdge) {
        isPQ = (Origin(h) == p && Destination(h) == q) || (Origin(h) == q && Destination(h) == p);
        if (!isPQ && target != nullptr) {
            throw RkDelaunayException();
        }
        // Only an edge present in the mesh can be spared by the encroachment test. When p - q is
        // missing, the code goes on to split it, so that shorter pieces can become mesh edges.
        if (isPQ) {
            const Point3 a = target != nullptr ? *target : SpacePoint(Apex(h));
            if (!Encroaches(a, target, p, q, m)) {
                return;
            }
        }
    }
    Point3 split;
    bool hasSplit = false;
    if (isPQ && target == nullptr) {
        hasSplit = NeighbourSplitPoint(p, q, Apex(h), split);
    }
    const RkCoEdge* coedge = LoopCoedge(p);
    if (coedge == nullptr) {
        RaiseStrongAssert();
    }
    // The surface side works in unscaled parameters and the engine in scaled ones, so uv is
    // divided here and multiplied again before the insertion. With uScale 2, a scaled 3 becomes
    // 1.5.
    Point2 uv(uvMid.x / e.uScale, uvMid.y / e.vScale);
    Point3 point = m;
    ComputeLoopEdgeSplitPoint(*coedge, *p, *q, face, uv, point, hasSplit ? &split : nullptr);
    // On a closed curve, an edge p - q whose ends sit at the two ends of the
    // curve's parameters (the last piece of a rim that is not its loop's
    // only coedge) gets the parameter midpoint on the far side of the curve:
    // farther from the chord's midpoint than the chord is long. The foot of
    // the chord's midpoint lies on the piece itself.
    if (!hasSplit && Point3SquaredDistance(point, m) > Point3SquaredDistance(SpacePoint(p), SpacePoint(q))) {
        uv = Point2(uvMid.x / e.uScale, uvMid.y / e.vScale);
        point = m;
        ComputeLoopEdgeSplitPoint(*coedge, *p, *q, face, uv, point, &m);
    }
    uv = Point2(uv.x * e.uScale, uv.y * e.vScale);
    bool ok = false;
    MeshVertex* w = r == OnEdge ? InsertSurfaceVertex(*face.arena, uv, point, ok, pool, l, &h, OnEdge)
                                : InsertSurfaceVertex(*face.arena, uv, point, ok, pool, l);
    splitFlag = true;
    if (!ok && IsOnLoop(w)) {
        // Already on a loop: left alone.
        return;
    }
    // The loop now runs p, w, q. The new vertex takes over the coedge of p, which a later split of
    // w - q will look up.
    SetLoopNext(p, w);
    SetLoopNext(w, q);
    SetLoopCoedge(w, coedge);
    if (recurse && w != p && w != q) {
        SplitLoopEdge(face, p, w, pool, target, splitFlag, recurse, cache, loopSense, depth + 1);
        SplitLoopEdge(face, w, q, pool, target, splitFlag, recurse, cache, loopSense, depth + 1);
    }
}

// Without a target, passes over all loops repeat until one splits nothing, because a split can
// give edges already visited a new apex. With a target there is a single pass.
void RefineLoopEdges(RefinementFaceRecord& face, RkPoolOfPoints* pool, const Point3* target, bool* changed,
                     bool recurse) {
    if (face.arena == nullptr) {
        RaiseStrongAssert();
    }
    const double l = face.tolerance * face.scale;
    bool splitFlag = false;
    for (std::int32_t restarts = 0;; ++restarts) {
        if (restarts > 1000) {
            throw RkDelaunayException();
        }
        for (BoundaryLoop* loop = face.loops; loop != nullptr; loop = loop->next) {
            LoopEdgeCache cache;
            // A loop gains at most one edge per vertex of the mesh.
            const std::int64_t limit =
                std::max<std::int64_t>(10000, static_cast<std::int64_t>(E().vertexPool.liveItems) + 1);
            std::int64_t edges = 0;
            MeshVertex* p = loop->first;
            while (p != nullptr) {
                MeshVertex* q = LoopNext(p);
                if (q == nullptr) {
                    break;
                }
                if (++edges > limit) {
                    throw RkDelaunayException();
                }
                if (Considered(p, q, l)) {
                    const Point3 m = Mid(p, q);
                    if (target == nullptr || Encroaches(*target, target, p, q, m)) {
                        SplitLoopEdge(face, p, q, pool, target, splitFlag, recurse, cache, loop->loopSense, 0);
                    }
                }
                if (changed != nullptr && splitFlag) {
                    *changed = true;
                }
                // q was read before the split, so the walk steps over any vertex just inserted.
                // The new pieces are seen by the recursion or by the next pass.
                p = q;
                if (p == loop->first) {
                    break;
                }
            }
        }
        if (target != nullptr || !splitFlag) {
            return;
        }
        splitFlag = false;
    }
}

// Here targetUV must be in scaled UV. The scope object publishes its address for the duration of
// the call and clears it even when the refinement throws. Recursion is off, so an encroached edge
// is split at most once per call.
void RefineLoopEdgesInPlane(RefinementFaceRecord& face, RkPoolOfPoints* pool, const Point2& targetUV,
                            const Point3& target, bool* changed) {
    struct Scope {
        explicit Scope(const Point2& uv) noexcept { planeTarget = &uv; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { planeTarget = nullptr; }
    } scope(targetUV);
    RefineLoopEdges(face, pool, &target, changed, false);
}

void MarkOutsideTriangles(RefinementFaceRecord& face) {
    const double l = face.tolerance * face.scale;
    MeshTriangle* head = nullptr;
    MeshTriangle* tail = nullptr;
    for (BoundaryLoop* loop = face.loops; loop != nullptr; loop = loop->next) {
        ForEachLoopSegment(*loop, [&](MeshVertex* p, MeshVertex* q) {
            if (!Considered(p, q, l)) {
                return;
            }
            TriangleHandle h;
            MeshTriangle* seed = nullptr;
            if (FindFaceSideEdge(p, q, loop->loopSense, l, h, nullptr)) {
                // The handle lies on the face side, so the triangle across the edge is the first
                // one outside.
                seed = Opposite(h).tri;
            } else {
                const Point2 uvMid = PeriodicMidpoint(*p, *q);
                const Point3 m = Mid(p, q);
                ChooseLocateStart(&uvMid.x, h, nullptr);
                LocatePoint(&uvMid.x, h, nullptr, nullptr);
                MeshVertex probe{};
                probe.x = m.x;
                probe.y = m.y;
                probe.z = m.z;
                const std::int32_t r = LocatePointOnSurfaceMesh(probe, h, l);
                // The handle is first turned to run q -> p, whose triangle is outside for a loop
                // with the face on its left. For the other sense it is turned once more.
                if (r == OnEdge) {
                    if (Origin(h) == p && Destination(h) == q) {
                        h = Opposite(h);
                    }
                    if (loop->loopSense == 0 && !IsOuter(h)) {
                        h = Opposite(h);
                    }
                }
                seed = h.tri;
            }
            // Several loop edges can share one outside triangle, so a seed already flagged is not
            // queued again.
            if (seed == nullptr || seed == E().outerTriangle || HasRefineFlag(seed, kOutsideFlag)) {
                return;
            }
            AppendToQueue(seed, head, tail);
        });
    }
    while (head != nullptr) {
        MeshTriangle* t = head;
        // The triangle is unlinked before its neighbours are queued. If it was the last one, tail
        // must become null too, or AppendToQueue would hang the next triangle on it and leave head
        // empty.
        head = QualityOf(t)->next;
        QualityOf(t)->next = nullptr;
        if (head == nullptr) {
            tail = nullptr;
        }
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle side{t, i};
            const TriangleHandle n = Opposite(side);
            // The flood crosses an edge between two loop vertices unless they follow each other on
            // a loop, so a chord between distant loop vertices does not stop it.
            if (IsOuter(n) || HasRefineFlag(n.tri, kOutsideFlag) || IsLoopEdge(Origin(side), Destination(side))) {
                continue;
            }
            AppendToQueue(n.tri, head, tail);
        }
    }
}
