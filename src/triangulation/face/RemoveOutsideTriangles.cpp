/*
 * Finds the triangles outside a face's loops by spreading a mark from loop subsegments over the
 * mesh until constrained edges stop it. With oriented loops the side comes from the subsegment's
 * marker; the outcome is then checked, and on failure the marks are cleared and ray casting, then
 * a two-sided classification, are tried. Triangles are only marked here, not deleted. The marks
 * are bits in the triangles' own subsegment words, and the mesh is the global delaunayEngine, so
 * one classification must finish before another starts.
 */
#include "triangulation/face/RemoveOutsideTriangles.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/VertexInsertion.h"

namespace {

// Created on first use and kept between calls until ReleaseOutsideSeedList;
// CollectSubsegmentsByLength empties it before each refill.
RkgArray<SubsegmentLength>* seedList = nullptr;

// The mark shares subsegment[0] with the stored link, as the side bit does subsegment[1], so these
// helpers change that one bit and leave the rest.
void Mark(MeshTriangle* t) { t->subsegment[0] |= TriangleMarkBit; }
void Unmark(MeshTriangle* t) { t->subsegment[0] &= ~TriangleMarkBit; }
void SetSide(MeshTriangle* t, bool on) {
    t->subsegment[1] = on ? (t->subsegment[1] | TriangleMarkBit) : (t->subsegment[1] & ~TriangleMarkBit);
}

// Marks t as reached, with its side bit and map entry as InfectRegion says.
void Reach(MeshTriangle* t, const std::uint8_t* sideFlag, RkMapPtrToPtr* map, const std::uint64_t* value) {
    Mark(t);
    if (sideFlag == nullptr) {
        return;
    }
    // A flag of 0 sets the side bit, which therefore stands for outside; a nonzero flag clears it.
    SetSide(t, *sideFlag == 0);
    if (map != nullptr && value != nullptr && *sideFlag != 0) {
        (*map)[reinterpret_cast<std::uintptr_t>(t)] = static_cast<std::uintptr_t>(*value);
    }
}

struct UV {
    double u;
    double v;
};

// Tag bit 1 adds the u period and bit 2 the v period, so a triangle across the seam gets connected
// coordinates: a corner at u = 0.1 with period 6 counts as 6.1.
UV TaggedPosition(MeshSlot corner) {
    const DelaunayEngineState& e = delaunayEngine;
    const MeshVertex* v = CornerVertex(corner);
    return {v->u + ((CornerTag(corner) & 1) ? e.uPeriod : 0.0), v->v + ((CornerTag(corner) & 2) ? e.vPeriod : 0.0)};
}

// Zero gives -1, not 0, so a ray target still gets its step when the distance is zero.
double Sign(double x) { return x > 0 ? 1.0 : -1.0; }

double MaxCoordinateGap(const MeshVertex* a, const MeshVertex* b) {
    return std::max({std::fabs(a->x - b->x), std::fabs(a->y - b->y), std::fabs(a->z - b->z)});
}

// Gathers the pointers first, so the work done per subsegment does not run in the middle of a pool
// walk.
std::vector<MeshSubsegment*> LiveSubsegments() {
    std::vector<MeshSubsegment*> all;
    BeginPoolWalk(delaunayEngine.subsegmentPool);
    for (MeshSubsegment* s = NextSubsegment(); s != nullptr; s = NextSubsegment()) {
        all.push_back(s);
    }
    return all;
}

bool MarkedOrOuter(const TriangleHandle& t) { return IsOuter(t) || IsInfected(t.tri); }

}  // namespace

RkgArray<SubsegmentLength>& OutsideSeedList() {
    if (seedList == nullptr) {
        seedList = new RkgArray<SubsegmentLength>();
    }
    return *seedList;
}

void ReleaseOutsideSeedList() {
    delete seedList;
    seedList = nullptr;
}

MeshSubsegment* NextSubsegment() {
    for (;;) {
        auto* s = static_cast<MeshSubsegment*>(NextPoolItem(delaunayEngine.subsegmentPool));
        if (s == nullptr || s->endpoint[0] != nullptr) {
            return s;
        }
    }
}

// Breadth-first spread. The start triangle is marked without a test, so the caller must rule out
// the outer triangle and one already marked.
void InfectRegion(TriangleHandle t, const std::uint8_t* sideFlag, RkMapPtrToPtr* map, const std::uint64_t* value) {
    Reach(t.tri, sideFlag, map, value);
    std::deque<MeshTriangle*> queue{t.tri};
    while (!queue.empty()) {
        MeshTriangle* current = queue.front();
        queue.pop_front();
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{current, i};
            // A real subsegment on this edge is a wall; the spread crosses unconstrained edges
            // only.
            if (!IsOuterSubsegment(SubsegmentAt(h))) {
                continue;
            }
            const TriangleHandle n = Opposite(h);
            if (IsOuter(n) || IsInfected(n.tri)) {
                continue;
            }
            // Marking on entry to the queue, not on removal, keeps a triangle with two reached
            // neighbours from being queued twice.
            Reach(n.tri, sideFlag, map, value);
            queue.push_back(n.tri);
        }
    }
}

// Walks from the triangle's centroid to a far target and judges by the parity of the count from
// LocatePoint. The return value means something only when decided is true.
bool IsOutsideByRayCast(TriangleHandle& t, double tolerance, bool* decided) {
    const DelaunayEngineState& e = delaunayEngine;
    *decided = false;
    const bool bothPeriodic = e.uPeriodic && e.vPeriodic && e.loopsCrossed;
    const double w = e.periodicDomain.max.x - e.periodicDomain.min.x;
    const double h = e.periodicDomain.max.y - e.periodicDomain.min.y;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const UV a = TaggedPosition(t.tri->corner[0]);
        const UV b = TaggedPosition(t.tri->corner[1]);
        const UV c = TaggedPosition(t.tri->corner[2]);
        const UV g{(a.u + b.u + c.u) * 0.3333333333333333, (a.v + b.v + c.v) * 0.3333333333333333};
        double du = g.u - e.periodicDomain.min.x;
        double dv = g.v - e.periodicDomain.min.y;
        // The first attempt heads for the nearer end of the domain, the second for the farther
        // one. For a domain 0 to 10 and g.u = 3, du = 3 puts the target at 3 - 3 - 2 = -2; then du
        // = -7 puts it at 3 + 7 + 2 = 12.
        if (attempt == 0 ? du > w / 2 : du <= w / 2) {
            du = g.u - e.periodicDomain.max.x;
        }
        if (attempt == 0 ? dv > h / 2 : dv <= h / 2) {
            dv = g.v - e.periodicDomain.max.y;
        }
        double target[2];
        if (bothPeriodic) {
            target[0] = g.u - Sign(du) * w;
            target[1] = g.v - Sign(dv) * h;
        } else {
            target[0] = g.u - du - 0.2 * Sign(du) * w;
            target[1] = g.v - dv - 0.2 * Sign(dv) * h;
        }
        // The ray runs along one axis: v when u is periodic, u when only v is, otherwise the axis
        // with the shorter way out.
        if (e.uPeriodic) {
            target[0] = g.u;
        } else if (e.vPeriodic) {
            target[1] = g.v;
        } else if (std::fabs(dv) >= std::fabs(du)) {
            target[1] = g.v;
        } else {
            target[0] = g.u;
        }
        // Turns t to the first edge whose test is not negative and starts the walk there. t is a
        // reference, so the caller's handle turns too.
        for (int turn = 0; turn < 3; ++turn) {
            const UV o = TaggedPosition(OriginSlot(t));
            const UV d = TaggedPosition(DestinationSlot(t));
            if (OrientTest(&o.u, &d.u, target) >= 0.0) {
                break;
            }
            t = NextEdge(t);
        }
        std::int32_t count = 0;
        TriangleHandle walk = t;
        const std::int32_t r = LocatePoint(target, walk, &count, tolerance >= 0 ? &tolerance : nullptr);
        // Normally the target must lie off the mesh with a nonnegative count. With both directions
        // periodic it is one period away, so it must be found on the mesh instead. An even count,
        // 0 included, means outside.
        if ((r == Outside && count >= 0) || (r != Outside && bothPeriodic)) {
            *decided = true;
            return count % 2 == 0;
        }
    }
    return false;
}

// Uses one loop subsegment as a seed: picks the triangle on its outside and infects that region,
// and with bothSides the region across it as well.
void ClassifyFromSubsegment(SubsegmentHandle s, bool oriented, bool keepShort, double tolerance, bool bothSides) {
    TriangleHandle t = DecodeTriangle(s.ss->adjacentTriangle[s.orient]);
    const TriangleHandle n = Opposite(t);
    bool use = s.ss->marker == 1 || s.ss->marker == 2;
    // Unless keepShort is set, a subsegment whose ends differ by less than the tolerance in x, y
    // and z gives no seed.
    if (use && !keepShort && MaxCoordinateGap(s.ss->endpoint[s.orient], s.ss->endpoint[1 - s.orient]) < tolerance) {
        use = false;
    }
    if (use) {
        // The outer triangle never carries the mark.
        const bool tMarked = IsInfected(t.tri);
        const bool nMarked = IsInfected(n.tri);
        // One-sided, a mark on either side settles the subsegment; two-sided, one unmarked side is
        // enough to go on.
        use = bothSides ? !(tMarked && nMarked) : !(tMarked || nMarked);
    }
    if (use) {
        if (oriented) {
            // The face lies left of its loops: the right side is outside.
            if (s.ss->marker == 2) {
                t = n;
            }
        } else if (!IsOuter(t)) {
            // The cast may turn its handle inside the triangle; the other
            // side is the one across the subsegment.
            bool decided = false;
            TriangleHandle probe = t;
            if (!IsOutsideByRayCast(probe, tolerance, &decided)) {
                t = n;
            }
            // An undecided cast drops this seed, leaving the region to another subsegment.
            use = decided;
        } else {
            use = false;
        }
    }
    if (!use || IsOuter(t) || IsInfected(t.tri)) {
        return;
    }
    if (!bothSides) {
        InfectRegion(t, nullptr, nullptr, nullptr);
        return;
    }
    const std::uint8_t outside = 0;
    const std::uint8_t inside = 1;
    InfectRegion(t, &outside, nullptr, nullptr);
    // Outside goes first: if its spread has already come round to this triangle, the triangle
    // stays outside and is not infected again.
    const TriangleHandle across = Opposite(t);
    if (!IsOuter(across) && !IsInfected(across.tri)) {
        InfectRegion(across, &inside, nullptr, nullptr);
    }
}

bool ClassificationFailed(double* tolerance) {
    const DelaunayEngineState& e = delaunayEngine;
    for (MeshSubsegment* s : LiveSubsegments()) {
        const TriangleHandle t0 = DecodeTriangle(s->adjacentTriangle[0]);
        const TriangleHandle t1 = DecodeTriangle(s->adjacentTriangle[1]);
        // A loop edge with no unmarked triangle on either side bounds no face. Short ones are let
        // through: with tolerance 0.01 the ends must differ by more than 0.1 in some coordinate.
        if (MarkedOrOuter(t0) && MarkedOrOuter(t1) &&
            MaxCoordinateGap(s->endpoint[0], s->endpoint[1]) > 10 * *tolerance) {
            return true;
        }
    }
    // The remaining tests look at the mesh's outer border and are skipped for periodic domains.
    if (e.uPeriodic || e.vPeriodic) {
        return false;
    }
    bool allMarked = true;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        if (IsInfected(t)) {
            continue;
        }
        allMarked = false;
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            // An unmarked triangle open to the outer triangle, with no loop edge between, means
            // the outside was not fully reached.
            if (IsOuterSubsegment(SubsegmentAt(h)) && IsOuter(Opposite(h))) {
                return true;
            }
        }
    }
    // Nothing left unmarked is a failure too, as is a mesh without live triangles.
    return allMarked;
}

// Side bits stay as they are; Reach rewrites them for the triangles a two-sided pass gets to.
void ClearInfection() {
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        Unmark(t);
    }
}

void CollectSubsegmentsByLength(RkgArray<SubsegmentLength>& list) {
    list.size = 0;
    const std::vector<MeshSubsegment*> all = LiveSubsegments();
    list.Reserve(static_cast<std::uint32_t>(all.size()));
    for (MeshSubsegment* s : all) {
        const MeshVertex* a = s->endpoint[0];
        const MeshVertex* b = s->endpoint[1];
        const double dx = a->x - b->x;
        const double dy = a->y - b->y;
        const double dz = a->z - b->z;
        list.Append({s, dx * dx + dy * dy + dz * dz});
    }
    // Longest first by squared 3D length; the stable sort keeps pool order among equal lengths.
    std::stable_sort(list.data, list.data + list.size,
                     [](const SubsegmentLength& x, const SubsegmentLength& y) { return x.length2 > y.length2; });
}

// After a two-sided pass both regions carry the mark. This takes it off the inside ones, so that a
// mark again means outside, as after a one-sided pass.
void KeepOutsideInfection() {
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        if (IsInfected(t) && !HasSideBit(t)) {
            Unmark(t);
            SetSide(t, true);
        }
    }
}

void ClassifyBothSides(bool oriented, double tolerance) {
    RkgArray<SubsegmentLength> list;
    CollectSubsegmentsByLength(list);
    // In this order a region takes its side from the longest usable subsegment that reaches it.
    for (std::uint32_t i = 0; i < list.size; ++i) {
        ClassifyFromSubsegment({list.data[i].subsegment, 0}, oriented, false, tolerance, true);
    }
    KeepOutsideInfection();
}

void RemoveOutsideTriangles(bool oriented, double tolerance, double crossingTolerance) {
    const DelaunayEngineState& e = delaunayEngine;
    if (!oriented && e.uPeriodic && e.vPeriodic) {
        return;
    }
    bool keepShort = true;
    double tol = tolerance;
    if (oriented && e.loopsCrossed) {
        tol = crossingTolerance;
        double maxExtent = 0.0;
        // With crossed loops short subsegments are skipped, unless all are short. Then the
        // tolerance shrinks to fit: a largest extent of 0.002 gives 0.00002. If every extent is
        // zero, keepShort stays true.
        for (MeshSubsegment* s : LiveSubsegments()) {
            const double extent = MaxCoordinateGap(s->endpoint[0], s->endpoint[1]);
            if (extent > tol) {
                keepShort = false;
                break;
            }
            maxExtent = std::max(maxExtent, extent);
        }
        if (keepShort && maxExtent > 0) {
            tol = maxExtent / 100;
            keepShort = false;
        }
    }
    if (oriented && e.loopsCrossed) {
        RkgArray<SubsegmentLength>& seeds = OutsideSeedList();
        CollectSubsegmentsByLength(seeds);
        for (std::uint32_t i = 0; i < seeds.size; ++i) {
            ClassifyFromSubsegment({seeds.data[i].subsegment, 0}, oriented, keepShort, tol, false);
        }
    } else {
        for (MeshSubsegment* s : LiveSubsegments()) {
            ClassifyFromSubsegment({s, 0}, oriented, keepShort, tol, false);
        }
    }
    // The unoriented pass stops here; its oriented caller does the checking, so the recursion goes
    // one level deep.
    if (!oriented) {
        return;
    }
    if (!ClassificationFailed(&tol)) {
        return;
    }
    // Old marks would block new seeds and stop the spread, so they must go before each retry.
    ClearInfection();
    // Skipped when both directions are periodic, as the unoriented call would return at once
    // without marking anything.
    if (!(e.uPeriodic && e.vPeriodic)) {
        RemoveOutsideTriangles(false, tol, crossingTolerance);
        if (!ClassificationFailed(&tol)) {
            return;
        }
        ClearInfection();
    }
    // The last resort; its result is not checked again.
    ClassifyBothSides(true, tol);
}
