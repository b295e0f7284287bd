/*
 * Finds where a point lies on a triangulated surface in space and splits the triangle or edge
 * there with a new vertex. An insertion folds the uv pair into the periodic box, locates it, first
 * in uv and then usually by a walk from triangle plane to triangle plane, rewires the one or two
 * triangles hit and passes them as a linked list to the flip pass. All of it works on the one
 * global engine state. A location is only meaningful together with its handle, whose Origin is the
 * vertex hit or whose edge is the edge hit.
 */
#include "triangulation/refinement/SurfaceMeshInsertion.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/engine/TriangleFlip.h"
#include "triangulation/engine/VertexInsertion.h"
#include "triangulation/refinement/EdgeFlip3D.h"
#include "triangulation/refinement/RefinementArena.h"
#include "triangulation/refinement/RefinementWords.h"

using palvex::detail::SurfaceWalkLimit;

namespace {

DelaunayEngineState& E() { return delaunayEngine; }

Point3 Minus(const Point3& a, const Point3& b) { return Point3(a.x - b.x, a.y - b.y, a.z - b.z); }

double SegmentDistance(const Point3& a, const Point3& b, const Point3& p) {
    double d = 0.0;
    RkgDistancePointSegment(a, b, p, d);
    return d;
}

double EdgeDistance(const TriangleHandle& h, const Point3& p) {
    return SegmentDistance(SpacePoint(Origin(h)), SpacePoint(Destination(h)), p);
}

// The outcome of the walk's latest plane test. The three flags are relative to `orient`, so they
// can only be matched to edges through the handle {tri, orient}, not through a handle that has
// been turned since.
struct PlaneTest {
    MeshTriangle* tri = nullptr;
    bool in[3] = {false, false, false};  // O->D, D->A, A->O of `orient`
    std::int32_t orient = 0;
    Point3 foot;
};

// The handle whose Origin is c among the three of h's triangle.
TriangleHandle TurnTo(const TriangleHandle& h, const MeshVertex* c) {
    if (Destination(h) == c) {
        return NextEdge(h);
    }
    if (Apex(h) == c) {
        return PrevEdge(h);
    }
    return h;
}

// The fan around the handle's Origin: the handle whose directions from it
// come closest to p.
TriangleHandle FanSearch(TriangleHandle h, const Point3& p) {
    // The corner is fixed for the whole search: each step below yields a handle with the same
    // Origin, so the triangles visited are those around this vertex.
    const MeshVertex* cv = Origin(h);
    const Point3 c = SpacePoint(cv);
    Point3 d = Minus(p, c);
    Vector3Normalize(d);
    TriangleHandle best = h;
    double bestAngle = 1000.0;
    auto score = [&](const TriangleHandle& x) {
        const Point3 pa = SpacePoint(Apex(x));
        const Point3 pd = SpacePoint(Destination(x));
        Point3 mid((pa.x + pd.x) / 2 - c.x, (pa.y + pd.y) / 2 - c.y, (pa.z + pd.z) / 2 - c.z);
        Vector3Normalize(mid);
        // Three directions are scored per triangle, the middle of the far edge and both sides, so
        // a wide triangle is not missed because its middle points away from p. A direction whose
        // angle cannot be computed is passed over, and if none can be, the starting handle is
        // returned.
        for (const Point3& dir : {mid, Minus(pd, c), Minus(pa, c)}) {
            double angle = 0.0;
            if (Vector3Angle(dir, d, angle) == 0 && angle < bestAngle) {
                bestAngle = angle;
                best = x;
            }
        }
    };
    const std::int64_t limit = SurfaceWalkLimit(1000);
    std::int64_t visits = 0;
    auto count = [&]() {
        if (++visits > limit) {
            throw RkDelaunayException();
        }
    };
    const TriangleHandle start = h;
    TriangleHandle x = h;
    bool hitBoundary = false;
    while (true) {
        count();
        score(x);
        const TriangleHandle o = Opposite(x);
        if (IsOuter(o)) {
            hitBoundary = true;
            break;
        }
        // Crossing the Origin-Destination edge gives a handle that starts at Destination; its next
        // edge starts at the fan's corner again, which keeps the turn going one way round.
        x = NextEdge(o);
        if (x.tri == start.tri) {
            break;
        }
    }
    // An open fan has been seen only on one side of the start, so the search goes back to the
    // start and turns the other way until it meets the boundary there. The start itself is already
    // scored.
    if (hitBoundary) {
        x = start;
        while (true) {
            const TriangleHandle o = Opposite(PrevEdge(x));
            if (IsOuter(o)) {
                break;
            }
            x = o;
            count();
            score(x);
        }
    }
    return best;
}

// Classification on the final handle (step 8 of the walk).
std::int32_t Classify(TriangleHandle& h, const Point3& p, double t, const PlaneTest& last) {
    // Distances are taken to the three edges as segments in space. Being near two edges means
    // being near the corner they share, so the pairs are tested before the single edges; otherwise
    // a point on a vertex would be reported as lying on an edge and split it beside an existing
    // corner.
    const bool n1 = EdgeDistance(h, p) < t;
    const bool n2 = EdgeDistance(NextEdge(h), p) < t;
    const bool n3 = EdgeDistance(PrevEdge(h), p) < t;
    if (n1 && n2) {
        // Edges O-D and D-A share D, and the next edge starts there. The caller reads the vertex
        // hit from Origin, so each vertex case turns the handle to that corner; for O it already
        // fits.
        h = NextEdge(h);
        return OnVertex;
    }
    if (n1 && n3) {
        return OnVertex;
    }
    if (n2 && n3) {
        h = PrevEdge(h);
        return OnVertex;
    }
    if (n1) {
        return OnEdge;
    }
    if (n2) {
        h = NextEdge(h);
        return OnEdge;
    }
    if (n3) {
        h = PrevEdge(h);
        return OnEdge;
    }
    // The plane flags count only if they were measured on this very triangle. The walk may have
    // crossed into another one since, and then the handle is treated as an edge location.
    if (last.tri == h.tri && last.in[0] && last.in[1] && last.in[2]) {
        return InTriangle;
    }
    if (last.tri == h.tri) {
        int failing = -1;
        int failures = 0;
        for (int i = 0; i < 3; ++i) {
            if (!last.in[i]) {
                failing = i;
                failures += 1;
            }
        }
        // With exactly one failing edge, the handle is turned to it, so that the edge reported is
        // the one p lies beyond.
        if (failures == 1) {
            TriangleHandle base{last.tri, last.orient};
            h = failing == 0 ? base : (failing == 1 ? NextEdge(base) : PrevEdge(base));
        }
    }
    // Slide along the boundary toward p while the distance falls.
    const std::int64_t limit = SurfaceWalkLimit(10000);
    std::int64_t slides = 0;
    // The slide applies only to an edge on the boundary; an interior edge is returned as it is.
    // Each move needs a strictly smaller distance, so the slide cannot go back and forth between
    // two edges, and the limit is a further stop.
    while (IsOuter(Opposite(h))) {
        if (++slides > limit) {
            throw RkDelaunayException();
        }
        const double dc = EdgeDistance(h, p);
        TriangleHandle next = NextEdge(h);
        std::int64_t turns = 0;
        // The next boundary edge is found by turning around Destination through the triangles
        // there until one has the outer triangle beyond; the loop for `prev` does the same around
        // Origin.
        while (!IsOuter(Opposite(next))) {
            if (++turns > limit) {
                throw RkDelaunayException();
            }
            next = NextEdge(Opposite(next));
        }
        TriangleHandle prev = PrevEdge(h);
        turns = 0;
        while (!IsOuter(Opposite(prev))) {
            if (++turns > limit) {
                throw RkDelaunayException();
            }
            prev = PrevEdge(Opposite(prev));
        }
        const double dn = EdgeDistance(next, p);
        const double dp = EdgeDistance(prev, p);
        if (dn < dc && dn < dp) {
            h = next;
        } else if (dp < dc && dp <= dn) {
            h = prev;
        } else {
            break;
        }
    }
    return OnEdge;
}

std::uint32_t FoldAndTagInTriangle(MeshVertex* w, bool anyU, bool anyV) {
    DelaunayEngineState& e = E();
    const Box2& d = e.periodicDomain;
    // Bit 0 of the tag stands for u and bit 1 for v. A direction in which no corner is tagged
    // leaves its bit 0 and the coordinate unfolded. Where a corner is tagged, a w in the lower
    // half of the domain gets the bit: with u from 0 to 6, 0.5 is tagged and 5.5 is not.
    std::uint32_t tag = 0;
    if (anyU) {
        if (w->u < d.min.x) {
            w->u += e.uPeriod;
        } else if (w->u >= d.max.x) {
            w->u -= e.uPeriod;
        }
        tag |= w->u < (d.min.x + d.max.x) / 2 ? 1u : 0u;
    }
    if (anyV) {
        if (w->v < d.min.y) {
            w->v += e.vPeriod;
        } else if (w->v >= d.max.y) {
            w->v -= e.vPeriod;
        }
        tag |= w->v < (d.min.y + d.max.y) / 2 ? 2u : 0u;
    }
    return tag;
}

// w's tag on an edge split, relative to the origin corner on that side.
std::uint32_t TagBesideOrigin(const MeshVertex* w, const MeshVertex* o, MeshSlot originCorner) {
    const DelaunayEngineState& e = E();
    // A gap of more than half the upper bound means that w and o lie on opposite sides of the
    // seam, so w takes the opposite of o's tag; otherwise it takes the same. With uMax 6, o at 0.5
    // and w at 5.8 differ by 5.3, so an o tagged 1 gives w the tag 0.
    std::uint32_t u = (e.uPeriodic && std::fabs(w->u - o->u) > e.uMax / 2) ? 1u : 0u;
    std::uint32_t v = (e.vPeriodic && std::fabs(w->v - o->v) > e.vMax / 2) ? 1u : 0u;
    u ^= CornerTag(originCorner) & 1u;
    v ^= (CornerTag(originCorner) >> 1) & 1u;
    return u | (v << 1);
}

void Corners(const TriangleHandle& h, MeshSlot origin, MeshSlot destination, MeshSlot apex) {
    OriginSlot(h) = origin;
    DestinationSlot(h) = destination;
    ApexSlot(h) = apex;
}

MeshTriangle* NewTriangle(RefinementArena& arena, const MeshTriangle* like, TriangleHandle& out) {
    MakeTriangle(out);
    // Only the outside mark is passed on from the triangle being split. The small mark is not, so
    // the caller has to work it out for the pieces. The record attached here is the one Queue
    // insists on.
    palvex::detail::AttachNewQuality(out.tri, arena, HasRefineFlag(const_cast<MeshTriangle*>(like), kOutsideFlag) ? kOutsideFlag : 0);
    return out.tri;
}

void Queue(MeshTriangle* const* tris, int n, MeshTriangle*& head) {
    head = nullptr;
    // Going from the last to the first makes the list run in array order, with tris[0] at its
    // head.
    for (int i = n - 1; i >= 0; --i) {
        MeshTriangle* t = tris[i];
        TriangleQuality* q = QualityOf(t);
        if (q == nullptr) {
            RaiseStrongAssert();
        }
        q->next = head;
        // The corners have just changed, so both cached measures and the three edge-checked bits
        // are void; leaving them would let a later pass judge the triangle by its former shape.
        q->squaredDeviation = -1.0;
        q->radiusEdgeRatio = -1.0;
        palvex::detail::NoteQualityReset(t);
        RefineFlags(t) = (RefineFlags(t) | kInDirtyList) & ~kEdgeCheckedAll;
        head = t;
    }
}

MeshVertex* NewVertex(const Point2& uv, const Point3& point, RkPoolOfPoints& pool) {
    DelaunayEngineState& e = E();
    if (e.vertexDoubles != 8) {
        RaiseStrongAssert();
    }
    auto* w = static_cast<MeshVertex*>(AllocPoolItem(e.vertexPool));
    w->u = uv.x;
    w->v = uv.y;
    w->x = point.x;
    w->y = point.y;
    w->z = point.z;
    ClearVertexAuxIndex(w);
    w->pointIndex = static_cast<std::int32_t>(pool.AddPoint3d(point));
    // Both words start at zero: the vertex is on no loop, is not singular and has no coedge until
    // someone sets them.
    RefineData(w)[0] = 0;
    RefineData(w)[1] = 0;
    e.vertexCount += 1;
    w->number = e.vertexCount;
    palvex::detail::IndexVertex(w);
    return w;
}

void FoldIntoBox(MeshVertex* w) {
    const DelaunayEngineState& e = E();
    if (e.uPeriodic) {
        FoldIntoPeriod(w->u, e.uMin, e.uMax, e.uPeriod);
    }
    if (e.vPeriodic) {
        FoldIntoPeriod(w->v, e.vMin, e.vMax, e.vPeriod);
    }
}

}  // namespace

// The stated bound is raised for large meshes, because a proper walk may visit every triangle
// once: with 5000 live triangles a bound of 1000 becomes 5001, while with 200 it stays 1000.
std::int64_t palvex::detail::SurfaceWalkLimit(std::int64_t statedBound) {
    return std::max<std::int64_t>(statedBound, static_cast<std::int64_t>(E().trianglePool.liveItems) + 1);
}

std::int32_t LocatePointOnSurfaceMesh(const MeshVertex& point, TriangleHandle& h, double t) {
    const Point3 p(point.x, point.y, point.z);
    const double t2 = t * t;
    MeshTriangle* prev1 = nullptr;
    MeshTriangle* prev2 = nullptr;
    TriangleHandle prevHandle = h;
    PlaneTest last;
    const std::int64_t limit = SurfaceWalkLimit(10000);
    std::int64_t steps = 0;
    std::int32_t result = InTriangle;
    auto finish = [&](TriangleHandle& at) {
        result = Classify(at, p, t, last);
        E().recentTriangle = at.tri;
        return result;
    };
    // Steps into the triangle beyond edge e, turning away from an apex that
    // lies on one of its ends; false with h on the boundary edge when the
    // outer triangle lies beyond.
    auto cross = [&](TriangleHandle e) -> bool {
        // When the triangle beyond has its apex within t of one end of the crossed edge, it is a
        // sliver with no usable plane. The walk then leaves it at once through the side that
        // nearly coincides with the edge it came in by.
        TriangleHandle beyond = Opposite(e);
        if (IsOuter(beyond)) {
            h = e;
            return false;
        }
        h = beyond;
        const Point3 a = SpacePoint(Apex(h));
        TriangleHandle turned = h;
        if (Point3SquaredDistance(a, SpacePoint(Origin(h))) < t2) {
            turned = NextEdge(h);
        } else if (Point3SquaredDistance(a, SpacePoint(Destination(h))) < t2) {
            turned = PrevEdge(h);
        } else {
            return true;
        }
        beyond = Opposite(turned);
        if (IsOuter(beyond)) {
            h = turned;
            return false;
        }
        h = beyond;
        return true;
    };
    while (true) {
        if (++steps > limit) {
            throw RkDelaunayException();
        }
        // Coming back to one of the last two triangles means the walk is going in a circle, as it
        // can over a fold where each plane sends p to the other side. It settles for the previous
        // handle, whose flags are still those in `last`. This also ends a fan search that returns
        // the triangle it started from.
        if (h.tri == prev1 || h.tri == prev2) {
            h = prevHandle;
            return finish(h);
        }
        const Point3 o = SpacePoint(Origin(h));
        const Point3 d = SpacePoint(Destination(h));
        const Point3 a = SpacePoint(Apex(h));
        Point3 n = Vector3Cross(Minus(o, a), Minus(d, a));
        Vector3Normalize(n);
        Point3 foot;
        ProjectOntoPlane(p, o, n, foot);
        last.tri = h.tri;
        last.orient = h.orient;
        last.foot = foot;
        last.in[0] = IsCounterClockwiseAround(foot, o, d, n);
        last.in[1] = IsCounterClockwiseAround(foot, d, a, n);
        last.in[2] = IsCounterClockwiseAround(foot, a, o, n);
        const int failures = (!last.in[0]) + (!last.in[1]) + (!last.in[2]);
        if (failures == 0) {
            return finish(h);
        }
        // A point in the plane of a proper triangle can lie beyond two of its edges at most, so
        // three failures mean a triangle without a usable plane.
        if (failures == 3) {
            throw RkDelaunayException();
        }
        prev2 = prev1;
        prev1 = h.tri;
        prevHandle = h;
        const TriangleHandle here = h;
        if (failures == 1) {
            const TriangleHandle edge = !last.in[0] ? here : (!last.in[1] ? NextEdge(here) : PrevEdge(here));
            if (cross(edge)) {
                continue;
            }
        } else {
            // Beyond the corner the two failing edges share.
            const MeshVertex* corner = !last.in[2] ? (!last.in[0] ? Origin(here) : Apex(here)) : Destination(here);
            h = FanSearch(TurnTo(here, corner), p);
            continue;
        }
        // h holds a boundary edge with the outer triangle beyond.
        const Point3 bo = SpacePoint(Origin(h));
        const Point3 bd = SpacePoint(Destination(h));
        double s = 0.0;
        // s runs from 0 at the edge's Origin to 1 at its Destination. Within that range p is
        // opposite this boundary edge and the walk ends; outside it, the search goes on in the fan
        // around the nearer end.
        RkgProjectPointOnLine(bo, Minus(bd, bo), foot, s);
        if (s >= 0.0 && s <= 1.0) {
            return finish(h);
        }
        h = FanSearch(s < 0.0 ? h : NextEdge(h), p);
    }
}

MeshVertex* InsertSurfaceVertex(RefinementArena& arena, const Point2& uv, const Point3& point, bool& ok,
                                RkPoolOfPoints* pool, double minimalLength, TriangleHandle* handle,
                                std::int32_t location) {
    if (pool == nullptr) {
        RaiseStrongAssert();
    }
    DelaunayEngineState& e = E();
    ok = true;
    MeshVertex* w = NewVertex(uv, point, *pool);
    // Folding comes before the search, so that the uv location looks for the point inside the box
    // the mesh covers.
    FoldIntoBox(w);
    TriangleHandle h;
    std::int32_t r = location;
    // A caller that already knows the place passes both the handle and a location of 0 or more,
    // which saves the search.
    if (handle != nullptr && location >= 0) {
        h = *handle;
    } else {
        ChooseLocateStart(&w->u, h, nullptr);
        r = LocatePoint(&w->u, h, nullptr, nullptr);
        // On a triangle marked small the uv answer stands; elsewhere the walk in space starts from
        // it and has the last word.
        if (!HasRefineFlag(h.tri, kSmallFlag)) {
            r = LocatePointOnSurfaceMesh(*w, h, minimalLength);
        }
    }
    // A location that split nothing (outside the UV hull on a small
    // triangle) would leave the vertex in no triangle: locate it in space.
    if (r != InTriangle && r != OnEdge && r != OnVertex) {
        r = LocatePointOnSurfaceMesh(*w, h, minimalLength);
    }
    if (r == OnVertex) {
        // No second vertex is made at the same place: the new one is given back, and the caller
        // gets the existing vertex with ok false and a mesh that has not changed.
        MeshVertex* existing = Origin(h);
        FreeVertex(w);
        ok = false;
        return existing;
    }
    MeshTriangle* head = nullptr;
    if (r == InTriangle) {
        const MeshSlot oS = OriginSlot(h);
        const MeshSlot dS = DestinationSlot(h);
        const MeshSlot aS = ApexSlot(h);
        const bool wasSmall = HasRefineFlag(h.tri, kSmallFlag);
        // The outer neighbours and corner slots are read before any slot is rewritten, since
        // afterwards h no longer has the edges D-A and A-O. Its edge O-D stays, and so does the
        // bond across it.
        const TriangleHandle nDA = Opposite(NextEdge(h));
        const TriangleHandle nAO = Opposite(PrevEdge(h));
        const std::uint32_t any = CornerTag(oS) | CornerTag(dS) | CornerTag(aS);
        const MeshSlot wS = TaggedCorner(w, FoldAndTagInTriangle(w, (any & 1u) != 0, (any & 2u) != 0));
        TriangleHandle t1;
        TriangleHandle t2;
        NewTriangle(arena, h.tri, t1);
        NewTriangle(arena, h.tri, t2);
        ApexSlot(h) = wS;
        // The triangle O, D, A becomes (O, D, w), (D, A, w) and (A, O, w), the first in the old
        // record. All keep the old winding and have w as apex.
        Corners(t1, dS, aS, wS);
        Corners(t2, aS, oS, wS);
        auto link = [](const TriangleHandle& a, const TriangleHandle& b) {
            if (IsOuter(b)) {
                Dissolve(a);
            } else {
                Bond(a, b);
            }
        };
        link(t1, nDA);
        link(t2, nAO);
        // These three bonds join the pieces along the spokes D-w, A-w and O-w.
        Bond(NextEdge(h), PrevEdge(t1));
        Bond(NextEdge(t1), PrevEdge(t2));
        Bond(NextEdge(t2), PrevEdge(h));
        MeshTriangle* tris[3] = {h.tri, t1.tri, t2.tri};
        for (MeshTriangle* t : tris) {
            palvex::detail::NormalizeTags(t);
        }
        Queue(tris, 3, head);
        // Pieces are measured again only if the whole was marked small; a triangle without the
        // mark is not given one here.
        if (wasSmall) {
            for (MeshTriangle* t : tris) {
                UpdateSmallFlag({t, 0}, minimalLength);
            }
        }
    } else if (r == OnEdge) {
        const TriangleHandle n = Opposite(h);
        const bool withN = !IsOuter(n);
        const MeshSlot oS = OriginSlot(h);
        const MeshSlot aS = ApexSlot(h);
        const MeshVertex* o = CornerVertex(oS);
        const bool tSmall = HasRefineFlag(h.tri, kSmallFlag);
        // The neighbour across A-O is read now, because that edge moves to the partner triangle
        // and must be bonded anew from there.
        const TriangleHandle x2 = Opposite(PrevEdge(h));
        const MeshSlot wT = TaggedCorner(w, TagBesideOrigin(w, o, oS));
        TriangleHandle tp;
        NewTriangle(arena, h.tri, tp);
        auto link = [](const TriangleHandle& a, const TriangleHandle& b) {
            if (IsOuter(b)) {
                Dissolve(a);
            } else {
                Bond(a, b);
            }
        };
        // T = (w, D, A), its partner (O, w, A).
        OriginSlot(h) = wT;
        Corners(tp, oS, wT, aS);
        link(PrevEdge(tp), x2);
        Bond(PrevEdge(h), NextEdge(tp));
        MeshTriangle* tris[4] = {h.tri, tp.tri, nullptr, nullptr};
        int count = 2;
        bool nSmall = false;
        if (withN) {
            const MeshSlot dN = OriginSlot(n);
            const MeshSlot oN = DestinationSlot(n);
            const MeshSlot bN = ApexSlot(n);
            nSmall = HasRefineFlag(n.tri, kSmallFlag);
            const TriangleHandle y1 = Opposite(NextEdge(n));
            // The far triangle can hold O under a different tag than the near one, so w's tag is
            // worked out again from the slot on this side.
            const MeshSlot wN = TaggedCorner(w, TagBesideOrigin(w, o, oN));
            TriangleHandle np;
            NewTriangle(arena, n.tri, np);
            // N = (D, w, B), its partner (w, O, B).
            DestinationSlot(n) = wN;
            Corners(np, wN, oN, bN);
            link(NextEdge(np), y1);
            Bond(PrevEdge(np), NextEdge(n));
            // The split edge becomes two, w-D between the old triangles and O-w between their
            // partners, and each half is bonded separately.
            Bond(h, n);
            Bond(tp, np);
            tris[2] = n.tri;
            tris[3] = np.tri;
            count = 4;
            (void)dN;
        } else {
            // On the boundary there is no far side, so both halves of the split edge are left open
            // to the outer triangle.
            Dissolve(h);
            Dissolve(tp);
        }
        for (int i = 0; i < count; ++i) {
            palvex::detail::NormalizeTags(tris[i]);
        }
        Queue(tris, count, head);
        if (tSmall) {
            UpdateSmallFlag({tris[0], 0}, minimalLength);
            UpdateSmallFlag({tris[1], 0}, minimalLength);
        }
        if (nSmall) {
            UpdateSmallFlag({tris[2], 0}, minimalLength);
            UpdateSmallFlag({tris[3], 0}, minimalLength);
        }
    } else {
        FreeVertex(w);
        // The vertex is given back first, so the engine does not keep one that belongs to no
        // triangle; the exception then ends the attempt on this mesh.
        throw RkDelaunayException();
    }
    // Set before the flips start, so the next search can begin near the vertex just inserted.
    e.recentTriangle = h.tri;
    RunFlipPass(head, nullptr, pool, minimalLength);
    return w;
}
