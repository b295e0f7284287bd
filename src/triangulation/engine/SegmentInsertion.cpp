/*
 * Forces a straight segment between two existing vertices into the triangulation as a chain of
 * edges that carry subsegments. The mesh is scouted from the first vertex towards the second and,
 * if an unconstrained edge blocks the way, back from the other end. The gap that remains is split
 * at a new midpoint vertex and both halves are treated the same way, recursively. Handles carry
 * the progress: a blocked scout leaves its handle's origin at the vertex it reached. The step and
 * search counters in delaunayEngine are shared state that the callers reset.
 */
#include "triangulation/engine/SegmentInsertion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/CornerPlace.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/VertexInsertion.h"

namespace {

using namespace palvex::detail;

// The copy of x, by one period, nearest to the reference.
double NearestCopy(double x, double reference, double period) {
    // With period 10, x = 1 and reference 9 the difference 8 exceeds 5, so the result is 11. At
    // exactly half a period x stays, and at most one period is ever added or taken off.
    if (reference - x > period / 2) {
        return x + period;
    }
    if (reference - x < -period / 2) {
        return x - period;
    }
    return x;
}

Pos NearestPeriodicCopy(Pos p, const Pos& reference) {
    const DelaunayEngineState& e = delaunayEngine;
    if (e.uPeriodic) {
        p.u = NearestCopy(p.u, reference.u, e.uPeriod);
    }
    if (e.vPeriodic) {
        p.v = NearestCopy(p.v, reference.v, e.vPeriod);
    }
    return p;
}

// Wraps once into the periodic domain in each periodic direction.
Pos WrapIntoDomain(Pos p) {
    // The upper end is exclusive: in a domain from 0 to 10 with period 10, u = 10 becomes 0, so
    // the two sides of a seam share one value.
    const DelaunayEngineState& e = delaunayEngine;
    if (e.uPeriodic) {
        if (p.u < e.periodicDomain.min.x) {
            p.u += e.uPeriod;
        } else if (p.u >= e.periodicDomain.max.x) {
            p.u -= e.uPeriod;
        }
    }
    if (e.vPeriodic) {
        if (p.v < e.periodicDomain.min.y) {
            p.v += e.vPeriod;
        } else if (p.v >= e.periodicDomain.max.y) {
            p.v -= e.vPeriod;
        }
    }
    return p;
}

// Makes the vertex record and appends the same position, as floats, to the point pool; pointIndex
// ties the two together. The number stored here is the mark the caller passes, not the record's
// position in the vertex pool.
MeshVertex* NewVertex(const Pos& uv, double x, double y, double z, std::int32_t number, RkPoolOfPoints* pool) {
    if (pool == nullptr) {
        RaiseStrongAssert();
    }
    auto* w = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
    w->u = uv.u;
    w->v = uv.v;
    w->x = x;
    w->y = y;
    w->z = z;
    ClearVertexAuxIndex(w);
    if (delaunayEngine.vertexDoubles == 8) {
        RefineData(w)[0] = 0;
        RefineData(w)[1] = 0;
    }
    w->number = number;
    w->pointIndex = static_cast<std::int32_t>(
        pool->AddPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
    palvex::detail::IndexVertex(w);
    return w;
}

// Ends a walk whose accumulated shift has passed 100 in either direction.
void CheckShift(const Shift& s) {
    if (std::abs(s.u) > 100 || std::abs(s.v) > 100) {
        throw RkDelaunayException();
    }
}

}  // namespace

// The bound grows with the mesh, so a long segment is not cut off, while the floor of 500 serves
// small meshes.
std::int64_t ScoutStepLimit() {
    const DelaunayEngineState& e = delaunayEngine;
    return std::max<std::int64_t>(500, std::int64_t{e.vertexPool.liveItems} + e.subsegmentPool.liveItems + 1);
}

std::int64_t DirectionTurnLimit() {
    return std::max<std::int64_t>(1001, std::int64_t{delaunayEngine.trianglePool.liveItems} + 1);
}

// Grows with the square of the searches made since the last reset: 1e-10 at the first, 1e-8 at the
// tenth, and 2.5e-5 from the 500th on. A walk that takes many turns thus accepts nearly collinear
// vertices more readily.
double DirectionTolerance(std::int32_t count) {
    const std::int64_t c = std::min<std::int64_t>(count, 500);
    return 1e-10 * static_cast<double>(c * c);
}

// Finds a record by its 1-based position in the pool, not by its number field. With 100 items per
// block, 250 moves firstNumber from 1 to 101 to 201 and picks index 49 of the third block.
MeshVertex* GetVertexByNumber(std::int32_t number) {
    const ItemPool& pool = delaunayEngine.vertexPool;
    if (number <= 0 || number > pool.maxItems) {
        RaiseStrongAssert();
    }
    void* block = pool.firstBlock;
    std::int32_t firstNumber = 1;
    while (number >= firstNumber + pool.itemsPerBlock) {
        block = *static_cast<void**>(block);
        firstNumber += pool.itemsPerBlock;
    }
    // Skips the 8 bytes at the block's start, which hold the link to the next block, then aligns.
    // An address that is already aligned still moves on by a full alignBytes: with 8, both 64 and
    // 68 give 72. This must agree with the pool's own layout.
    const auto p = reinterpret_cast<std::uintptr_t>(block) + 8;
    const auto align = static_cast<std::uintptr_t>(pool.alignBytes);
    char* first = reinterpret_cast<char*>(p + align - p % align);
    return reinterpret_cast<MeshVertex*>(first + static_cast<std::size_t>(number - firstNumber) *
                                                    static_cast<std::size_t>(pool.itemBytes));
}

void MakeSubsegment(SubsegmentHandle& out) {
    const DelaunayEngineState& e = delaunayEngine;
    auto* s = static_cast<MeshSubsegment*>(AllocPoolItem(delaunayEngine.subsegmentPool));
    // Unset links point at the shared outer records rather than null, so a neighbour can be
    // decoded and tested without a special case.
    const MeshSlot outerSub = EncodeSubsegment({e.outerSubsegment, 0});
    const MeshSlot outerTri = EncodeTriangle({e.outerTriangle, 0});
    s->adjacentSubsegment[0] = outerSub;
    s->adjacentSubsegment[1] = outerSub;
    s->endpoint[0] = nullptr;
    s->endpoint[1] = nullptr;
    s->adjacentTriangle[0] = outerTri;
    s->adjacentTriangle[1] = outerTri;
    s->marker = 0;
    out = {s, 0};
}

void InsertSubsegment(const TriangleHandle& h, std::uint32_t mark, bool forward) {
    // Endpoints that have no number yet take the mark; a nonzero number is kept.
    for (MeshVertex* v : {Origin(h), Destination(h)}) {
        if (v->number == 0) {
            v->number = static_cast<std::int32_t>(mark);
        }
    }
    SubsegmentHandle s = SubsegmentAt(h);
    if (IsOuterSubsegment(s)) {
        MakeSubsegment(s);
        s.ss->endpoint[0] = Destination(h);
        s.ss->endpoint[1] = Origin(h);
        BondSubsegment(h, s);
        const TriangleHandle across = Opposite(h);
        if (IsOuter(across)) {
            // On the border just this subsegment records its far side; nothing is written to the
            // shared outer triangle.
            s.ss->adjacentTriangle[1] = EncodeTriangle({across.tri, 0});
        } else {
            BondSubsegment(across, {s.ss, 1});
        }
    }
    // The marker records the direction of use: 2 for a first forward insertion, 1 for a first
    // backward one, and 3 once the edge is inserted again, whatever the direction.
    s.ss->marker = s.ss->marker == 0 ? (forward ? 2 : 1) : 3;
}

// Shortens the existing subsegment so that it ends at v and creates a second one for the rest,
// from v to the former end R.
void SplitSubsegmentAtVertex(const SubsegmentHandle& split, MeshVertex* v, const TriangleHandle& nb) {
    const DelaunayEngineState& e = delaunayEngine;
    MeshSubsegment* old = split.ss;
    const int rEnd = 1 - split.orient;
    const std::int32_t marker = old->marker;
    // Read before the links are rewritten below, as this slot is about to point at the new piece.
    const MeshSlot formerNeighbour = old->adjacentSubsegment[rEnd];
    old->endpoint[rEnd] = v;
    // With orient 0 the old and the new piece run the same way and the new one keeps a marker of 1
    // or 2. With orient 1 they run in opposite directions, so 2 becomes 1 and 1 becomes 2.
    const bool forward = split.orient == 0 ? marker == 2 : marker != 2;
    const TriangleHandle piece = NextEdge(nb);
    InsertSubsegment(piece, static_cast<std::uint32_t>(marker), forward);
    MeshSubsegment* fresh = SubsegmentAt(piece).ss;
    // fresh runs v (endpoint 0) to R (endpoint 1).
    old->adjacentSubsegment[rEnd] = EncodeSubsegment({fresh, 0});
    fresh->adjacentSubsegment[0] = EncodeSubsegment({old, rEnd});
    fresh->adjacentSubsegment[1] = formerNeighbour;
    const SubsegmentHandle neighbour = DecodeSubsegment(formerNeighbour);
    // The subsegment beyond R still names the old piece and must now name end 1 of the new one.
    // The outer subsegment is skipped because it is shared.
    if (neighbour.ss != e.outerSubsegment) {
        for (MeshSlot& slot : neighbour.ss->adjacentSubsegment) {
            if (DecodeSubsegment(slot).ss == old) {
                slot = EncodeSubsegment({fresh, 1});
            }
        }
    }
}

// Turns h about its origin until the direction to the target falls between the edges to its
// destination (right) and its apex (left). The result says whether the target lies along one of
// these edges, within the tolerance, or strictly between them.
std::int32_t FindDirection(TriangleHandle& h, const double* targetUV) {
    DelaunayEngineState& e = delaunayEngine;
    e.directionSearchCount += 1;
    const double tolerance = DirectionTolerance(e.directionSearchCount);
    const Shift startShift = TagShift(OriginSlot(h));
    const Pos start = CornerPos(OriginSlot(h));
    Pos right = CornerPos(DestinationSlot(h));
    Pos left = CornerPos(ApexSlot(h));
    Pos target{targetUV[0], targetUV[1]};
    if (e.periodicInsertion) {
        target = NearestPeriodicCopy(target, start);
    }
    double leftValue = OrientTest(&target.u, &start.u, &left.u);
    double rightValue = OrientTest(&start.u, &target.u, &right.u);
    bool leftTurn = leftValue > 0.0;
    bool rightTurn = rightValue > 0.0;
    // Both tests hold when the target lies behind the triangle, and either turn would get there.
    // The left turn is given up if it would leave the mesh at once.
    if (leftTurn && rightTurn) {
        if (IsOuter(Opposite(PrevEdge(h)))) {
            leftTurn = false;
        } else {
            rightTurn = false;
        }
    }
    const std::int64_t limit = DirectionTurnLimit();
    std::int64_t turns = 0;
    // Corner shifts relative to the start's frame in the first triangle.
    auto tracked = [&](std::uintptr_t corner) {
        const Shift own = TagShift(corner);
        const Shift origin = TagShift(OriginSlot(h));
        // Each triangle tags its corners in its own frame, so the origin's tag is taken off and
        // the start's added. With a start shift of 0, an origin tagged 1 and a corner tagged 2,
        // the corner is placed at shift 1.
        const Shift s{startShift.u + own.u - origin.u, startShift.v + own.v - origin.v};
        CheckShift(s);
        return Place(CornerVertex(corner), s);
    };
    while (leftTurn) {
        h = Opposite(PrevEdge(h));
        if (IsOuter(h) || ++turns > limit) {
            throw RkDelaunayException();
        }
        left = tracked(ApexSlot(h));
        // The old left edge is now the right one. Its value would have the opposite sign there,
        // but only its size is used below.
        rightValue = leftValue;
        leftValue = OrientTest(&target.u, &start.u, &left.u);
        leftTurn = leftValue > 0.0;
    }
    while (rightTurn) {
        h = NextEdge(Opposite(h));
        if (IsOuter(h) || ++turns > limit) {
            throw RkDelaunayException();
        }
        right = tracked(DestinationSlot(h));
        leftValue = rightValue;
        rightValue = OrientTest(&start.u, &target.u, &right.u);
        rightTurn = rightValue > 0.0;
    }
    // Left is tested first, so it wins when both values are within the tolerance.
    if (-tolerance <= leftValue && leftValue <= tolerance) {
        return LeftCollinear;
    }
    if (-tolerance <= rightValue && rightValue <= tolerance) {
        return RightCollinear;
    }
    return Within;
}

// Moves v to its foot on the 3D line through the chord's ends and leaves its u and v alone. For a
// chord from (0,0,0) to (10,0,0) and v at (3,4,0), t is 30/100 and v goes to (3,0,0).
void SnapVertexToChord(MeshVertex* v, RkPoolOfPoints* pool) {
    const DelaunayEngineState& e = delaunayEngine;
    const MeshVertex* a = e.snapSegmentStart;
    const MeshVertex* b = e.snapSegmentEnd;
    if (a == nullptr || b == nullptr) {
        return;
    }
    const double dx = b->x - a->x;
    const double dy = b->y - a->y;
    const double dz = b->z - a->z;
    // A chord without length has no direction and would make the division below 0/0.
    if (std::fabs(dx) < 1e-12 && std::fabs(dy) < 1e-12 && std::fabs(dz) < 1e-12) {
        return;
    }
    const double t = ((v->x - a->x) * dx + (v->y - a->y) * dy + (v->z - a->z) * dz) / (dx * dx + dy * dy + dz * dz);
    const double qx = a->x + dx * t;
    const double qy = a->y + dy * t;
    const double qz = a->z + dz * t;
    if (pool == nullptr || v->pointIndex < 0 ||
        static_cast<std::uint64_t>(v->pointIndex) + 2 >= pool->Coordinates.size) {
        RaiseStrongAssert();
    }
    // pointIndex names the first of three consecutive floats; pool and vertex are written together
    // so that they stay in step.
    pool->Coordinates[v->pointIndex] = static_cast<float>(qx);
    pool->Coordinates[v->pointIndex + 1] = static_cast<float>(qy);
    pool->Coordinates[v->pointIndex + 2] = static_cast<float>(qz);
    v->x = qx;
    v->y = qy;
    v->z = qz;
}

// On entry h is the crossed edge with the scout's current vertex as apex. On return h runs from
// the new crossing vertex back to that apex.
void SplitCrossingSegment(TriangleHandle& h, SubsegmentHandle crossing, MeshVertex* end, RkPoolOfPoints* pool) {
    DelaunayEngineState& e = delaunayEngine;
    const Pos o = CornerPos(OriginSlot(h));
    const Pos d = CornerPos(DestinationSlot(h));
    const Pos s = CornerPos(ApexSlot(h));
    MeshVertex* sv = Apex(h);
    const MeshVertex* ov = Origin(h);
    const MeshVertex* dv = Destination(h);
    Pos endPos{end->u, end->v};
    // The corners are read in the triangle's frame, so the end must be brought to the copy nearest
    // the apex before the lines are intersected.
    if (e.uPeriodic || e.vPeriodic) {
        endPos = NearestPeriodicCopy(endPos, s);
    }
    const Pos t{d.u - o.u, d.v - o.v};
    const Pos q{endPos.u - s.u, endPos.v - s.v};
    const double denominator = t.v * q.u - t.u * q.v;
    if (denominator == 0.0) {
        throw RkDelaunayException();
    }
    // Fraction along the crossed edge from o to d. For o (4,0), d (0,0), s (1,-2) and end (1,2)
    // the denominator is 16 and split is 12/16, which gives the point (1,0). The 3D position uses
    // the same fraction.
    const double split = (q.v * (o.u - endPos.u) - q.u * (o.v - endPos.v)) / denominator;
    const Pos uv = WrapIntoDomain({(1 - split) * o.u + split * d.u, (1 - split) * o.v + split * d.v});
    MeshVertex* w = NewVertex(uv, (1 - split) * ov->x + split * dv->x, (1 - split) * ov->y + split * dv->y,
                              (1 - split) * ov->z + split * dv->z, crossing.ss->marker, pool);
    e.loopsCrossed = 1;
    if (InsertVertex(w, h, &crossing) != SuccessfulVertex) {
        throw RkDelaunayException();
    }
    const double sUV[2] = {sv->u, sv->v};
    // The insertion changed the triangles around the new vertex, so the edge back to the former
    // apex has to be searched for again.
    FindDirection(h, sUV);
    if (Apex(h) == sv) {
        h = Opposite(PrevEdge(h));
    } else if (Destination(h) != sv) {
        throw RkDelaunayException();
    }
}

// Follows the segment from h's origin towards end, marking each edge it covers. True means end was
// reached; false means an edge without a subsegment blocks the way, with h's origin at the last
// vertex reached. along tells whether the walk runs in the segment's own direction.
bool ScoutSegment(TriangleHandle& h, MeshVertex* end, std::uint32_t mark, RkPoolOfPoints* pool, bool along) {
    DelaunayEngineState& e = delaunayEngine;
    const std::int64_t limit = ScoutStepLimit();
    for (;;) {
        const double target[2] = {end->u, end->v};
        const std::int32_t dir = FindDirection(h, target);
        MeshVertex* right = Destination(h);
        MeshVertex* left = Apex(h);
        if (e.scoutStepCount > limit) {
            // Cleared before the throw so that the count does not carry over into later work.
            e.scoutStepCount = 0;
            throw RkDelaunayException();
        }
        e.scoutStepCount += 1;
        bool leftIsEnd = left == end;
        bool rightIsEnd = right == end;
        if (!leftIsEnd && !rightIsEnd) {
            if (dir == LeftCollinear) {
                // PrevEdge runs from the left vertex back to the current one, hence the inverted
                // direction. Its origin is the left vertex, from which the next round goes on.
                h = PrevEdge(h);
                InsertSubsegment(h, mark, !along);
                if (e.snapToChord) {
                    SnapVertexToChord(left, pool);
                }
            } else if (dir == RightCollinear) {
                InsertSubsegment(h, mark, along);
                h = NextEdge(h);
                if (e.snapToChord) {
                    SnapVertexToChord(right, pool);
                }
            } else {
                const TriangleHandle crossed = NextEdge(h);
                const SubsegmentHandle s = SubsegmentAt(crossed);
                if (IsOuterSubsegment(s)) {
                    return false;
                }
                h = crossed;
                SplitCrossingSegment(h, s, end, pool);
                InsertSubsegment(h, mark, !along);
            }
            continue;
        }
        // Both corners can be the same vertex in different periodic copies; the collinear side
        // then decides which edge is meant.
        if (leftIsEnd && rightIsEnd) {
            if (dir == LeftCollinear) {
                rightIsEnd = false;
            } else if (dir == RightCollinear) {
                leftIsEnd = false;
            }
        }
        bool forward = along;
        if (leftIsEnd && !rightIsEnd) {
            h = PrevEdge(h);
            forward = !along;
        }
        InsertSubsegment(h, mark, forward);
        return true;
    }
}

// Adds the midpoint of a and b as a vertex, scouts from it to both ends and recurses on whatever
// gap either scout leaves. The depth limit stops pieces that never become edges.
void ConformSegment(MeshVertex* a, MeshVertex* b, std::uint32_t mark, std::uint32_t depth, RkPoolOfPoints* pool) {
    DelaunayEngineState& e = delaunayEngine;
    if (depth > 500) {
        throw RkDelaunayException();
    }
    e.scoutStepCount = 0;
    const Pos pa{a->u, a->v};
    Pos pb{b->u, b->v};
    Pos mid{(pa.u + pb.u) / 2, (pa.v + pb.v) / 2};
    if (e.periodicInsertion) {
        // The midpoint is taken on the short way round: with period 10 and u of 2 and 9, b moves
        // to -1 and the middle is 0.5, not 5.5.
        pb = NearestPeriodicCopy(pb, pa);
        mid = WrapIntoDomain({(pa.u + pb.u) / 2, (pa.v + pb.v) / 2});
    }
    MeshVertex* m = NewVertex(mid, (a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2,
                              static_cast<std::int32_t>(mark), pool);
    TriangleHandle h1;
    ChooseLocateStart(&m->u, h1, nullptr);
    const std::int32_t r = InsertVertex(m, h1, nullptr);
    // A vertex already sits at the midpoint, so it takes over and the new record is released. If
    // the point falls on a subsegment instead, a second insertion is told to split it.
    if (r == DuplicateVertex) {
        FreeVertex(m);
        m = Origin(h1);
    } else if (r == ViolatingVertex) {
        const SubsegmentHandle s = SubsegmentAt(h1);
        if (InsertVertex(m, h1, &s) != SuccessfulVertex) {
            throw RkDelaunayException();
        }
    }
    e.directionSearchCount = 0;
    const bool s1 = ScoutSegment(h1, a, mark, pool, false);
    TriangleHandle h2;
    // The first scout moved h1 away from m, so m is located afresh, with h1 as a hint.
    ChooseLocateStart(&m->u, h2, &h1);
    if (LocatePoint(&m->u, h2, nullptr, nullptr) != OnVertex) {
        throw RkDelaunayException();
    }
    e.directionSearchCount = 0;
    const bool s2 = ScoutSegment(h2, b, mark, pool, true);
    if (!s1) {
        MeshVertex* reached = Origin(h1);
        // If the scout got to b, the recursive call would repeat the very pair being handled.
        if (reached != b) {
            ConformSegment(a, reached, mark, depth + 1, pool);
        }
    }
    if (!s2) {
        MeshVertex* reached = Origin(h2);
        if (reached != a) {
            ConformSegment(reached, b, mark, depth + 1, pool);
        }
    }
}

void InsertSegmentBetweenVertices(MeshVertex* a, MeshVertex* b, std::uint32_t mark, RkPoolOfPoints* pool) {
    DelaunayEngineState& e = delaunayEngine;
    // The full segment's ends stay set through the recursion, so vertices met on any piece are
    // projected onto the one original chord.
    if (e.snapToChord) {
        e.snapSegmentStart = a;
        e.snapSegmentEnd = b;
    }
    TriangleHandle h1;
    ChooseLocateStart(&a->u, h1, nullptr);
    if (LocatePoint(&a->u, h1, nullptr, nullptr) != OnVertex) {
        throw RkDelaunayException();
    }
    e.directionSearchCount = 0;
    e.scoutStepCount = 0;
    if (ScoutSegment(h1, b, mark, pool, true)) {
        return;
    }
    MeshVertex* reachedA = Origin(h1);
    TriangleHandle h2;
    ChooseLocateStart(&b->u, h2, &h1);
    if (LocatePoint(&b->u, h2, nullptr, nullptr) != OnVertex) {
        throw RkDelaunayException();
    }
    e.directionSearchCount = 0;
    e.scoutStepCount = 0;
    // The second scout aims at the vertex the first one reached, not at a, since the stretch from
    // a to there is already marked.
    if (ScoutSegment(h2, reachedA, mark, pool, false)) {
        return;
    }
    ConformSegment(reachedA, Origin(h2), mark, 0, pool);
}

// Returns -1 for a zero number, and 0 without touching the mesh when both numbers are equal. Other
// failures leave as exceptions or assertions, not as a return value.
std::int32_t InsertSegment(std::uint32_t first, std::uint32_t second, RkPoolOfPoints* pool,
                           const std::uint32_t* mark) {
    if (first == 0 || second == 0) {
        return -1;
    }
    if (first == second) {
        return 0;
    }
    const std::uint32_t m = mark != nullptr ? *mark : 0;
    MeshVertex* a = GetVertexByNumber(static_cast<std::int32_t>(first));
    MeshVertex* b = GetVertexByNumber(static_cast<std::int32_t>(second));
    InsertSegmentBetweenVertices(a, b, m, pool);
    return 0;
}
