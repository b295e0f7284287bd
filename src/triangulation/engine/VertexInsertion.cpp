/*
 * Adds a vertex to the triangulation by walking to its place, splitting what it lands in and
 * flipping edges until the in-circle test accepts the result. InsertVertex drives this:
 * LocatePoint finds the triangle or edge, InsertInTriangle or InsertOnEdge splits it, and
 * RestoreDelaunay tests the edges facing the new vertex. LocatePoint relies on a start edge with
 * the target on it or to its left, which ChooseLocateStart provides. Corner tags are valid only
 * within their own triangle, so shifts are carried across an edge by tag differences. The engine
 * state keeps the last triangle reached as a later start.
 */
#include "triangulation/engine/VertexInsertion.h"

#include <algorithm>
#include <cmath>

#include "triangulation/engine/CornerPlace.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/engine/TriangleFlip.h"

namespace {

using namespace palvex::detail;

Shift Plus(Shift a, Shift b, Shift c) { return {a.u + b.u - c.u, a.v + b.v - c.v}; }

bool SameUV(const double* p, const MeshVertex* v) { return p[0] == v->u && p[1] == v->v; }

double Orient(const Pos& a, const Pos& b, const double* c) { return OrientTest(&a.u, &b.u, c); }

bool OutsideRange(double x, double a, double b, double c) {
    return x < std::min({a, b, c}) || x > std::max({a, b, c});
}

// Moves the subsegment on `from` to `to` (meshBuilt only).
void MoveSubsegment(const TriangleHandle& from, const TriangleHandle& to) {
    const SubsegmentHandle s = SubsegmentAt(from);
    if (IsOuterSubsegment(s)) {
        SetSubsegmentAt(to, s);
        return;
    }
    // The old edge becomes an edge to the new vertex, so it must lose the subsegment, or an inner
    // edge would count as constrained.
    SetSubsegmentAt(from, {delaunayEngine.outerSubsegment, 0});
    BondSubsegment(to, s);
}

// The old triangle keeps its edge r to l, while n1 takes l to b and n2 takes b to r. All three
// have v as apex, the form in which RestoreDelaunay expects its start edge.
void InsertInTriangle(MeshVertex* v, TriangleHandle& t) {
    const DelaunayEngineState& e = delaunayEngine;
    const MeshSlot r = OriginSlot(t);
    const MeshSlot l = DestinationSlot(t);
    const MeshSlot b = ApexSlot(t);
    // The vertex is tagged when its own coordinate does not fit between the placed corners. With a
    // period of 1 and corners at u 0.9, 1.1 and 1.2, a vertex at 0.05 is out of range and gets the
    // u bit, which places it at 1.05.
    std::uint32_t tag = 0;
    if (e.uPeriodic) {
        tag |= OutsideRange(v->u, CornerPos(r).u, CornerPos(l).u, CornerPos(b).u) ? 1u : 0u;
    }
    if (e.vPeriodic) {
        tag |= OutsideRange(v->v, CornerPos(r).v, CornerPos(l).v, CornerPos(b).v) ? 2u : 0u;
    }
    const MeshSlot vc = TaggedCorner(v, tag);
    TriangleHandle n1;
    TriangleHandle n2;
    MakeTriangle(n1);
    MakeTriangle(n2);
    SetCorners(n1, l, b, vc);
    SetCorners(n2, b, r, vc);
    ApexSlot(t) = vc;
    if (IsInfected(t.tri)) {
        CopyTriangleMarks(t.tri, n1.tri);
        CopyTriangleMarks(t.tri, n2.tri);
    }
    const TriangleHandle lb = NextEdge(t);
    const TriangleHandle br = PrevEdge(t);
    if (e.meshBuilt) {
        MoveSubsegment(lb, n1);
        MoveSubsegment(br, n2);
    }
    // Both outer neighbours are fetched before the inner bonds overwrite the slots of t that lead
    // to them.
    const TriangleHandle outerLB = Opposite(lb);
    const TriangleHandle outerBR = Opposite(br);
    Bond(n1, outerLB);
    Bond(n2, outerBR);
    Bond(NextEdge(t), PrevEdge(n1));
    Bond(PrevEdge(t), NextEdge(n2));
    Bond(NextEdge(n1), PrevEdge(n2));
    // Replacing a corner can leave one bit on all three: u tags 1, 1, 0 with the last corner
    // replaced by a v tagged 1 become 1, 1, 1, which is cleared to 0, 0, 0.
    NormalizeTags(t.tri);
    NormalizeTags(n1.tri);
    NormalizeTags(n2.tri);
}

// The edge rule for one side: the ends' common bit, else whether v lies
// outside the range of the ends' positions.
std::uint32_t EdgeTag(const MeshVertex* v, MeshSlot end1, MeshSlot end2, const Pos& p1, const Pos& p2) {
    const DelaunayEngineState& e = delaunayEngine;
    std::uint32_t tag = 0;
    const std::uint32_t t1 = CornerTag(end1);
    const std::uint32_t t2 = CornerTag(end2);
    for (std::uint32_t bit = 1; bit <= 2; bit <<= 1) {
        const bool periodic = bit == 1 ? e.uPeriodic != 0 : e.vPeriodic != 0;
        if (!periodic) {
            continue;
        }
        // Ends with equal bits pass theirs on. Otherwise the range decides: with a period of 1,
        // ends placed at 0.9 (bit clear) and 1.1 (bit set) leave a vertex at 0.95 untagged and tag
        // one at 0.05.
        if ((t1 & bit) == (t2 & bit)) {
            tag |= t1 & bit;
            continue;
        }
        const double x = bit == 1 ? v->u : v->v;
        const double a = bit == 1 ? p1.u : p1.v;
        const double b = bit == 1 ? p2.u : p2.v;
        if (x < std::min(a, b) || x > std::max(a, b)) {
            tag |= bit;
        }
    }
    return tag;
}

// The new triangle (org, dest, apex) of an edge split that takes side's place:
// it gets side's triangle marks, its subsegment and its outer neighbour.
TriangleHandle SplitOffSide(MeshSlot org, MeshSlot dest, MeshSlot apex, const TriangleHandle& side) {
    const TriangleHandle beyond = Opposite(side);
    TriangleHandle n;
    MakeTriangle(n);
    SetCorners(n, org, dest, apex);
    CopyTriangleMarks(side.tri, n.tri);
    if (delaunayEngine.meshBuilt) {
        MoveSubsegment(side, n);
    }
    // This redirects only the outer neighbour; side still points at it until the caller bonds side
    // to the new triangle.
    Bond(n, beyond);
    return n;
}

// The edge r to l is cut at v: t keeps the half at l and nb takes the half at r. A triangle across
// the edge is cut likewise into tt and nt, and the halves at l stay bonded to each other as they
// were.
void InsertOnEdge(MeshVertex* v, TriangleHandle& t, const SubsegmentHandle* split) {
    DelaunayEngineState& e = delaunayEngine;
    const MeshSlot r = OriginSlot(t);
    const MeshSlot l = DestinationSlot(t);
    const MeshSlot b = ApexSlot(t);
    const Pos rp = CornerPos(r);
    const Pos lp = CornerPos(l);
    const TriangleHandle outerT = Opposite(t);
    const MeshSlot vt = TaggedCorner(v, EdgeTag(v, r, l, rp, lp));
    const TriangleHandle nb = SplitOffSide(b, r, vt, PrevEdge(t));
    OriginSlot(t) = vt;
    Bond(PrevEdge(t), PrevEdge(nb));
    if (IsOuter(outerT)) {
        // A hull edge has no second triangle to split, but it now counts as two hull edges.
        e.hullSize += 1;
    } else {
        const TriangleHandle tt = outerT;
        const TriangleHandle tp = NextEdge(tt);
        const MeshSlot rInT = OriginSlot(tp);
        const MeshSlot lInT = OriginSlot(tt);
        const MeshSlot p = DestinationSlot(tp);
        // The positions from t's frame serve here too. They are used only where the ends' bits
        // differ, and then one end has 0 and the other 1 on both sides of the edge.
        const MeshSlot vT = TaggedCorner(v, EdgeTag(v, rInT, lInT, rp, lp));
        const TriangleHandle nt = SplitOffSide(rInT, p, vT, tp);
        DestinationSlot(tt) = vT;
        Bond(NextEdge(nt), NextEdge(tt));
        Bond(NextEdge(nb), PrevEdge(nt));
        NormalizeTags(tt.tri);
        NormalizeTags(nt.tri);
    }
    NormalizeTags(t.tri);
    NormalizeTags(nb.tri);
    if (split != nullptr) {
        SplitSubsegmentAtVertex(*split, v, nb);
    }
}

// Walks counterclockwise around v, with h always the edge from right to left facing it. The edges
// that meet at v are not themselves tested. On return v is the origin of h.
void RestoreDelaunay(MeshVertex* v, TriangleHandle& h) {
    const DelaunayEngineState& e = delaunayEngine;
    MeshVertex* first = Origin(h);
    MeshVertex* right = first;
    MeshVertex* left = Destination(h);
    std::int64_t tests = 0;
    const std::int64_t limit = RestorationTestLimit();
    for (;;) {
        // Once the mesh is built, an edge that carries a subsegment is never flipped, whatever the
        // in-circle test would say.
        bool flip = !(e.meshBuilt && !IsOuterSubsegment(SubsegmentAt(h)));
        TriangleHandle top;
        if (flip) {
            top = Opposite(h);
            flip = !IsOuter(top);
        }
        if (flip) {
            // Frames: h's corners by their tags; far brought over from left.
            const Shift sl = TagShift(DestinationSlot(h));
            const Shift sr = TagShift(OriginSlot(h));
            const Shift sv = TagShift(ApexSlot(h));
            const Shift farTop = TagShift(ApexSlot(top));
            const Shift leftTop = TagShift(OriginSlot(top));
            const Shift rightTop = TagShift(DestinationSlot(top));
            MeshVertex* far = Apex(top);
            // The far corner is moved into h's frame through the shared corner left. If left has u
            // shift 1 in h but 0 in top, a far corner with shift 0 in top gets shift 1 here.
            const Shift sf = Plus(sl, farTop, leftTop);
            const Pos lp = Place(left, sl);
            const Pos vp = Place(v, sv);
            const Pos rp = Place(right, sr);
            const Pos fp = Place(far, sf);
            if (++tests > limit) {
                throw RkDelaunayException();
            }
            flip = IncircleTest(&lp.u, &vp.u, &rp.u, &fp.u) > 0.0;
            // Shifts relative to left and to right.
            const Shift vL{sv.u - sl.u, sv.v - sl.v};
            const Shift fL{farTop.u - leftTop.u, farTop.v - leftTop.v};
            const Shift vR{sv.u - sr.u, sv.v - sr.v};
            const Shift fR{farTop.u - rightTop.u, farTop.v - rightTop.v};
            // One bit per direction cannot record corners two periods apart, so such a flip is
            // refused even though the circle test asks for it.
            if (flip && (!WithinOnePeriod(vL, fL) || !WithinOnePeriod(vR, fR))) {
                flip = false;
            }
            if (flip) {
                const TriangleHandle oldEdges[4] = {NextEdge(h), PrevEdge(h), NextEdge(top), PrevEdge(top)};
                TagFromShifts(top, v, vL, far, fL, left, Shift{});
                TagFromShifts(h, far, fR, v, vR, right, Shift{});
                const TriangleHandle newEdges[4] = {PrevEdge(top), NextEdge(h), PrevEdge(h), NextEdge(top)};
                RelinkFlip(oldEdges, newEdges);
                // The flip puts far between right and left, so the edge from right to far is
                // tested next; the one from far to left follows later in the walk.
                h = PrevEdge(h);
                left = far;
                continue;
            }
        }
        h = NextEdge(h);
        const TriangleHandle test = Opposite(h);
        // The walk ends back at its first vertex or at the hull. For a v on the hull, InsertVertex
        // starts at the hull end from which this direction passes all triangles around v.
        if (left == first || IsOuter(test)) {
            h = NextEdge(h);
            return;
        }
        h = NextEdge(test);
        right = left;
        left = Destination(h);
    }
}

}  // namespace

std::int64_t LocateStepLimit() {
    return std::max<std::int64_t>(20000, std::int64_t{delaunayEngine.trianglePool.liveItems} + 1);
}

std::int64_t RestorationTestLimit() {
    // Widening before the multiplication keeps the product in 64 bits. Up to 2500 vertices the
    // limit is 10000; 5000 vertices give 20000.
    return std::max<std::int64_t>(10000, 4 * std::int64_t{delaunayEngine.vertexPool.liveItems});
}

void ChooseLocateStart(const double* p, TriangleHandle& h, const TriangleHandle* hint) {
    DelaunayEngineState& e = delaunayEngine;
    if (hint != nullptr) {
        h = *hint;
    } else {
        if (e.recentTriangle != nullptr) {
            h = {e.recentTriangle, 0};
            // A triangle lacking a corner cannot start a walk, so it is forgotten and the first
            // live triangle of the pool is used. An empty pool raises an exception.
            if (CornerVertex(h.tri->corner[0]) == nullptr || CornerVertex(h.tri->corner[1]) == nullptr ||
                CornerVertex(h.tri->corner[2]) == nullptr) {
                e.recentTriangle = nullptr;
            }
        }
        if (e.recentTriangle == nullptr) {
            BeginPoolWalk(e.trianglePool);
            MeshTriangle* t = NextLiveTriangle();
            if (t == nullptr) {
                throw RkDelaunayException();
            }
            h = {t, 0};
        }
    }
    // A point cannot lie strictly to the right of all three edges of a counterclockwise triangle,
    // so one of the turns finds a suitable edge.
    for (int i = 0; i < 3; ++i) {
        if (Orient(CornerPos(OriginSlot(h)), CornerPos(DestinationSlot(h)), p) >= 0.0) {
            return;
        }
        h = NextEdge(h);
    }
}

std::int32_t LocatePoint(const double* p, TriangleHandle& h, std::int32_t* count, const double* tolerance3d) {
    DelaunayEngineState& e = delaunayEngine;
    if (count != nullptr) {
        *count = 0;
    }
    MeshVertex* org = Origin(h);
    MeshVertex* dest = Destination(h);
    MeshVertex* apex = Apex(h);
    if (org == nullptr || dest == nullptr || apex == nullptr) {
        throw RkDelaunayException();
    }
    Shift so = TagShift(OriginSlot(h));
    Shift sd = TagShift(DestinationSlot(h));
    Shift sa = TagShift(ApexSlot(h));
    if (SameUV(p, org)) {
        return OnVertex;
    }
    if (SameUV(p, dest)) {
        h = NextEdge(h);
        return OnVertex;
    }
    Pos op = Place(org, so);
    Pos dp = Place(dest, sd);
    Pos ap = Place(apex, sa);
    // The walk aims along the line from this centre of the start triangle to p, and the centre
    // stays fixed throughout.
    const Pos c{(op.u + dp.u + ap.u) / 3, (op.v + dp.v + ap.v) / 3};
    const std::int64_t limit = LocateStepLimit();
    for (std::int64_t step = 0; step < limit; ++step) {
        // With count given, the walk also stops at an infected triangle and answers Outside,
        // keeping the number of subsegments crossed so far.
        if (count != nullptr && IsInfected(h.tri)) {
            break;
        }
        if (SameUV(p, apex)) {
            e.recentTriangle = h.tri;
            h = PrevEdge(h);
            return OnVertex;
        }
        const double a = Orient(op, ap, p);
        const double b = Orient(ap, dp, p);
        bool left = false;
        if (a > 0.0) {
            // When p is beyond both edges at the apex, the aiming line decides. An apex to the
            // left of it means the line passes on the right, so the edge from apex to dest is
            // crossed.
            left = !(b > 0.0 && OrientTest(&c.u, p, &ap.u) > 0.0);
        } else if (b > 0.0) {
            left = false;
        } else {
            e.recentTriangle = h.tri;
            if (a == 0.0) {
                h = PrevEdge(h);
                return OnEdge;
            }
            if (b == 0.0) {
                h = NextEdge(h);
                return OnEdge;
            }
            return InTriangle;
        }
        TriangleHandle back;
        MeshVertex* crossedA = nullptr;
        MeshVertex* crossedB = nullptr;
        if (left) {
            back = PrevEdge(h);
            crossedA = org;
            crossedB = apex;
            dest = apex;
            sd = sa;
            dp = ap;
        } else {
            back = NextEdge(h);
            crossedA = apex;
            crossedB = dest;
            org = apex;
            so = sa;
            op = ap;
        }
        h = Opposite(back);
        if (count != nullptr) {
            // An edge whose ends nearly coincide in space makes the count meaningless, reported as
            // -1. An edge from a vertex to its own copy is exempt, as its ends have equal x, y and
            // z.
            if (tolerance3d != nullptr && crossedA != crossedB &&
                std::fabs(crossedA->x - crossedB->x) < *tolerance3d &&
                std::fabs(crossedA->y - crossedB->y) < *tolerance3d &&
                std::fabs(crossedA->z - crossedB->z) < *tolerance3d) {
                *count = -1;
                return Outside;
            }
            const SubsegmentHandle s = SubsegmentAt(back);
            if (!IsOuterSubsegment(s) && s.ss->marker != 3) {
                *count += 1;
            }
        }
        if (!IsOuter(h)) {
            apex = Apex(h);
            // Shifts add up along the walk and may exceed one period: an origin at shift 1, tagged
            // 0 in the new triangle whose apex is tagged 1, puts that apex at shift 2.
            sa = Plus(so, TagShift(ApexSlot(h)), TagShift(OriginSlot(h)));
            ap = Place(apex, sa);
            continue;
        }
        // Beyond the hull there is no triangle, so h returns to the hull edge, which runs opposite
        // to the stored corners; hence the swaps. If p is strictly inside the other two edges,
        // this hull edge is the answer, otherwise the walk goes on through one of them.
        h = back;
        if (count != nullptr) {
            break;
        }
        std::swap(org, dest);
        std::swap(so, sd);
        std::swap(op, dp);
        apex = Apex(h);
        sa = Plus(so, TagShift(ApexSlot(h)), TagShift(OriginSlot(h)));
        ap = Place(apex, sa);
        if (Orient(op, ap, p) < 0.0 && Orient(ap, dp, p) < 0.0) {
            break;
        }
    }
    e.recentTriangle = h.tri;
    return Outside;
}

// On success h starts at v; for a duplicate it starts at the vertex already there, and for a
// violation it is the constrained edge, with the mesh unchanged in both cases. A given split skips
// the search, so h must then already be the edge that v divides.
std::int32_t InsertVertex(MeshVertex* v, TriangleHandle& h, const SubsegmentHandle* split) {
    const DelaunayEngineState& e = delaunayEngine;
    TriangleHandle t = h;
    std::int32_t located = OnEdge;
    if (split == nullptr) {
        located = LocatePoint(&v->u, t, nullptr, nullptr);
    }
    if (located == OnVertex) {
        h = t;
        return DuplicateVertex;
    }
    if (located == InTriangle) {
        InsertInTriangle(v, t);
        h = t;
    } else {
        // An Outside answer is usable only at a hull edge, which is then split at v; a walk that
        // ran out of steps elsewhere raises an exception.
        if (located == Outside && !IsOuter(Opposite(t))) {
            throw RkDelaunayException();
        }
        if (split == nullptr && e.meshBuilt && !IsOuterSubsegment(SubsegmentAt(t))) {
            h = t;
            return ViolatingVertex;
        }
        InsertOnEdge(v, t, split);
        h = NextEdge(t);
    }
    RestoreDelaunay(v, h);
    return SuccessfulVertex;
}
