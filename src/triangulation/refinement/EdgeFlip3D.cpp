/*
 * Flips shared edges of a triangle mesh wherever this enlarges the smallest angle of the two
 * triangles. Triangles wait in a list linked through their quality records, so
 * AttachTriangleQuality must come before ImproveByEdgeFlips, which fills the list and hands it to
 * RunFlipPass. The pass works on the list head: it tests the edges not yet marked as checked, in
 * the UV plane where possible and otherwise in space. A flip rewrites the two triangles in place
 * and queues their neighbours, until the list is empty or the visit limit is passed. The mesh and
 * its periods come from the shared engine state.
 */
#include "triangulation/refinement/EdgeFlip3D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"

using palvex::detail::FlipVisitLimit;

namespace {

DelaunayEngineState& E() { return delaunayEngine; }

// A triangle without a quality record ends in the strong assert, so queueing or resetting a
// triangle needs its record attached first.
TriangleQuality& Quality(MeshTriangle* t) {
    TriangleQuality* q = QualityOf(t);
    if (q == nullptr) {
        RaiseStrongAssert();
    }
    return *q;
}

bool IsOuterTri(const MeshTriangle* t) { return t == E().outerTriangle; }

// Bonds two edges, or leaves the one that faces nothing on the outer side.
void Link(const TriangleHandle& a, const TriangleHandle& b) {
    const bool ao = IsOuter(a);
    const bool bo = IsOuter(b);
    if (ao && bo) {
        return;
    }
    if (ao) {
        Dissolve(b);
    } else if (bo) {
        Dissolve(a);
    } else {
        Bond(a, b);
    }
}

// Vector3Normalize's arithmetic inline (a vector of squared length up to
// 1e-24 becomes zero): the flip tests normalise a few million vectors a
// face, and the call into the geometry library cost as much as the sums.
inline void Normalize(Point3& v) {
    const double squared = Vector3Dot(v, v);
    // The limit is a length of 1e-12; below it the direction would be mostly rounding noise, and a
    // zero vector would divide by zero.
    if (squared > 1e-24) {
        v = Vector3Scale(v, 1.0 / std::sqrt(squared));
    } else {
        v = Point3();
    }
}

double SquaredDistance(const MeshVertex* a, const MeshVertex* b) {
    return Point3SquaredDistance(SpacePoint(a), SpacePoint(b));
}

// Bit 0 of a corner's tag shifts it by one u period and bit 1 by one v period, so tag 3 means
// shifted in both.
std::uint32_t TagU(MeshSlot corner) { return CornerTag(corner) & 1u; }
std::uint32_t TagV(MeshSlot corner) { return (CornerTag(corner) >> 1) & 1u; }

// The tags of a flipped triangle relative to its pivot corner: the pivot
// gets a bit when either other corner lies a period below it.
struct FlipTags {
    std::uint32_t first;
    std::uint32_t second;
    std::uint32_t pivot;
};

// The new triangle takes corners from two old ones, each with its own periodic frame, so tags
// cannot be copied across. Each corner is compared with the pivot as tagged in the same old
// triangle, which gives offsets that agree in both frames.
FlipTags TagsAround(MeshSlot firstCorner, MeshSlot pivotBesideFirst, MeshSlot secondCorner,
                    MeshSlot pivotBesideSecond) {
    int du1 = static_cast<int>(TagU(firstCorner)) - static_cast<int>(TagU(pivotBesideFirst));
    int du2 = static_cast<int>(TagU(secondCorner)) - static_cast<int>(TagU(pivotBesideSecond));
    int dv1 = static_cast<int>(TagV(firstCorner)) - static_cast<int>(TagV(pivotBesideFirst));
    int dv2 = static_cast<int>(TagV(secondCorner)) - static_cast<int>(TagV(pivotBesideSecond));
    std::uint32_t pu = 0;
    std::uint32_t pv = 0;
    // Tags cannot be negative, so the whole triangle moves up a period instead. With u bits 0
    // against pivot 1, and 1 against pivot 1, the differences are -1 and 0; they become 0 and 1,
    // and the pivot gets 1.
    if (du1 < 0 || du2 < 0) {
        pu = 1;
        du1 += 1;
        du2 += 1;
    }
    if (dv1 < 0 || dv2 < 0) {
        pv = 1;
        dv1 += 1;
        dv2 += 1;
    }
    return {static_cast<std::uint32_t>((du1 != 0) + 2 * (dv1 != 0)),
            static_cast<std::uint32_t>((du2 != 0) + 2 * (dv2 != 0)), pu + 2 * pv};
}

void Push(MeshTriangle* q, MeshTriangle*& head) {
    // Linking a queued triangle a second time would overwrite its next pointer, losing the rest of
    // the list and closing a cycle.
    if (IsOuterTri(q) || HasRefineFlag(q, kInDirtyList)) {
        return;
    }
    Quality(q).next = head;
    // Clearing the three checked bits makes the pass test all edges of the newly queued triangle,
    // since what it faces has changed.
    RefineFlags(q) = (RefineFlags(q) | kInDirtyList) & ~kEdgeCheckedAll;
    head = q;
}

void ResetMeasures(MeshTriangle* t) {
    TriangleQuality& q = Quality(t);
    // A squared deviation cannot be negative, so -1 cannot be mistaken for a measured value.
    q.squaredDeviation = -1.0;
    q.radiusEdgeRatio = -1.0;
    palvex::detail::NoteQualityReset(t);
}

// The flip tests that said no, per triangle record and edge: the pass
// tests all three edges of every triangle it queues, and a flip queues four
// neighbours two of whose edges each still face what they faced when last
// tested.
struct FlipRefusal {
    // A refusal counts only while both stamps, the neighbour and the outside flags all equal the
    // current ones.
    std::uint64_t ownStamp;    // 0: none remembered
    std::uint64_t otherStamp;
    MeshSlot other;            // the neighbour's record handle
    std::uint32_t outside;     // the two outside flags then
};

std::vector<FlipRefusal> flipRefusals;
bool rememberFlipTests = false;

// Where the pair may be remembered at all: a record on both sides, no
// outer triangle, neither small (small mode reads beyond the pair).
bool Rememberable(const TriangleHandle& h, const TriangleHandle& n) {
    // The handle without its two low bits is the record number. Zero means no record and must be
    // kept out, because RefusalSlot subtracts one from it.
    return !IsOuter(n) && !IsOuter(h) && !HasRefineFlag(h.tri, kSmallFlag) && !HasRefineFlag(n.tri, kSmallFlag) &&
           (h.tri->subsegment[0] >> 2) != 0 && (n.tri->subsegment[0] >> 2) != 0;
}

std::uint32_t OutsideFlags(const TriangleHandle& h, const TriangleHandle& n) {
    // Bit 0 belongs to the first handle and bit 1 to the second, so a lookup from the other side
    // must swap the arguments too.
    return (HasRefineFlag(h.tri, kOutsideFlag) ? 1u : 0u) | (HasRefineFlag(n.tri, kOutsideFlag) ? 2u : 0u);
}

FlipRefusal* RefusalSlot(const TriangleHandle& h, bool grow) {
    // Three entries per record, one per edge: handle 20 is record 5, and its edge 2 lands at 3 * 4
    // + 2 = 14.
    const std::size_t at = 3 * ((h.tri->subsegment[0] >> 2) - 1) + static_cast<std::size_t>(h.orient);
    if (at >= flipRefusals.size()) {
        if (!grow) {
            return nullptr;
        }
        // Doubling keeps repeated growth cheap, and new entries get stamp 0, which reads as empty.
        // Growth may move the array, so a pointer from an earlier call must not be kept across it.
        flipRefusals.resize(std::max(2 * flipRefusals.size(), at + 1), FlipRefusal{0, 0, 0, 0});
    }
    return &flipRefusals[at];
}

// IsFlipBetterInPlane, or its earlier no for the same pair.
bool IsFlipBetterRemembered(const TriangleHandle& h, double tolerance, bool& smallMode) {
    if (!rememberFlipTests) {
        return IsFlipBetterInPlane(h, tolerance, smallMode);
    }
    const TriangleHandle n = Opposite(h);
    if (!Rememberable(h, n)) {
        return IsFlipBetterInPlane(h, tolerance, smallMode);
    }
    const std::uint64_t own = palvex::detail::QualityStamp(h.tri);
    const std::uint64_t other = palvex::detail::QualityStamp(n.tri);
    const std::uint32_t outside = OutsideFlags(h, n);
    // The lookup does not grow the table. The test for stamp 0 keeps an empty entry from matching
    // a triangle whose own stamp is 0.
    if (const FlipRefusal* known = RefusalSlot(h, false);
        known != nullptr && known->ownStamp != 0 && known->ownStamp == own && known->otherStamp == other &&
        known->other == n.tri->subsegment[0] && known->outside == outside) {
        return false;
    }
    // The same pair refused from its other side: the same quadrilateral and
    // the same flip, only measured in the mean plane through the other end
    // of the edge. Testing it again would at most flip a near tie.
    if (const FlipRefusal* known = RefusalSlot(n, false);
        known != nullptr && known->ownStamp != 0 && known->ownStamp == other && known->otherStamp == own &&
        known->other == h.tri->subsegment[0] && known->outside == OutsideFlags(n, h)) {
        return false;
    }
    const bool better = IsFlipBetterInPlane(h, tolerance, smallMode);
    // Only refusals are stored: after a yes the caller flips the pair, and the answer would
    // describe triangles that are gone.
    if (!better && !smallMode && own != 0 && other != 0) {
        *RefusalSlot(h, true) = FlipRefusal{own, other, n.tri->subsegment[0], outside};
    }
    return better;
}

}  // namespace

void palvex::detail::RememberFlipTests(bool on) {
    // Cleared when switching on as well as off, so that no refusal outlives the mesh it was
    // measured on.
    flipRefusals.clear();
    // Clearing keeps the memory for the next run; only above 4,194,304 entries is the vector asked
    // to give it back.
    if (flipRefusals.capacity() > (std::size_t{1} << 22)) {
        flipRefusals.shrink_to_fit();
    }
    rememberFlipTests = on;
}

std::int64_t palvex::detail::FlipVisitLimit(std::int64_t queued, std::int64_t liveTriangles) {
    // Computed in double because the squared count could overflow an integer. With 100 queued and
    // 100 live triangles the bound is 300 + 130000 = 130300; with 10 and 10 it is 1330, and the
    // floor of 10000 applies.
    const double bound = 3.0 * static_cast<double>(queued) +
                         13.0 * static_cast<double>(liveTriangles) * static_cast<double>(liveTriangles);
    // Stays below the largest 64-bit integer, about 9.22e18, so the cast further down is always in
    // range.
    if (bound >= 9.0e18) {
        return INT64_MAX;
    }
    return std::max<std::int64_t>(10000, static_cast<std::int64_t>(bound));
}

// Removes triangles that have the same vertex at both ends of an edge. The two remaining edges
// then join the same pair of vertices, so the neighbours across them can be linked directly to
// each other.
void RemoveCollapsedTriangles() {
    DelaunayEngineState& e = E();
    bool restart = true;
    while (restart) {
        restart = false;
        BeginPoolWalk(e.trianglePool);
        for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
            if (IsOuterTri(t)) {
                continue;
            }
            int o = -1;
            for (int i = 0; i < 3; ++i) {
                const TriangleHandle h{t, i};
                if (Origin(h) == Destination(h)) {
                    o = i;
                    break;
                }
            }
            if (o < 0) {
                continue;
            }
            const TriangleHandle h{t, o};
            // All three neighbours are read before linking and freeing, while the triangle still
            // knows them.
            const TriangleHandle c0 = Opposite(h);
            const TriangleHandle c1 = Opposite(NextEdge(h));
            const TriangleHandle c2 = Opposite(PrevEdge(h));
            Link(c1, c2);
            // The neighbour across the collapsed edge gets no new partner; its side is left facing
            // the outer triangle.
            if (!IsOuter(c0)) {
                Dissolve(c0);
            }
            FreeTriangle(t);
            // Freeing changes the pool being walked, so the walk starts again from the beginning.
            // Each restart has removed one triangle, which is why the loop ends.
            restart = true;
            break;
        }
    }
}

void AttachTriangleQuality(RefinementFaceRecord& face) {
    // Checked before the old records are cleared, so a face without an arena leaves them as they
    // were.
    if (face.arena == nullptr) {
        RaiseStrongAssert();
    }
    palvex::detail::ClearTriangleQualities();
    DelaunayEngineState& e = E();
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        if (!IsOuterTri(t)) {
            palvex::detail::AttachNewQuality(t, *face.arena, 0);
        }
    }
}

void UpdateSmallFlag(const TriangleHandle& h, double tolerance) {
    const double t2 = tolerance * tolerance;
    MeshVertex* a = Apex(h);
    MeshVertex* o = Origin(h);
    MeshVertex* d = Destination(h);
    // Strictly below: an edge exactly as long as the tolerance is not small, and a tolerance of 0
    // flags nothing. All three sides are measured, so any edge of the triangle may be passed.
    if (SquaredDistance(a, o) < t2 || SquaredDistance(a, d) < t2 || SquaredDistance(o, d) < t2) {
        RefineFlags(h.tri) |= kSmallFlag;
    } else {
        RefineFlags(h.tri) &= ~kSmallFlag;
    }
}

void ImproveByEdgeFlips(void* userData, RkPoolOfPoints* pool, double tolerance) {
    DelaunayEngineState& e = E();
    MeshTriangle* head = nullptr;
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        if (IsOuterTri(t)) {
            continue;
        }
        Quality(t).next = head;
        // A plain assignment that also drops checked bits left from an earlier pass. The small
        // flag is dropped with them, so UpdateSmallFlag has to come after this line.
        RefineFlags(t) = kInDirtyList;
        head = t;
        UpdateSmallFlag({t, 0}, tolerance);
    }
    RunFlipPass(head, userData, pool, tolerance);
}

// The list must already be linked, with each member carrying kInDirtyList. On a normal return head
// is null.
void RunFlipPass(MeshTriangle*& head, void* /*userData*/, RkPoolOfPoints* /*pool*/, double tolerance) {
    std::int64_t queued = 0;
    for (MeshTriangle* t = head; t != nullptr; t = Quality(t).next) {
        queued += 1;
    }
    const std::int64_t limit = FlipVisitLimit(queued, E().trianglePool.liveItems);
    std::int64_t visits = 0;
    while (head != nullptr) {
        MeshTriangle* t = head;
        bool ended = false;
        for (int o = 0; o < 3 && !ended; ++o) {
            if (HasRefineFlag(t, kEdgeChecked[o])) {
                continue;
            }
            bool smallMode = false;
            if (IsFlipBetterRemembered({t, o}, tolerance, smallMode)) {
                FlipEdge3D({t, o}, head, tolerance, smallMode);
                // A flip has changed the triangle's corners, so its turn ends here. It stays in
                // the list, behind any neighbours just pushed, and is taken up again later.
                ended = true;
                break;
            }
            RefineFlags(t) |= kEdgeChecked[o];
            if ((RefineFlags(t) & kEdgeCheckedAll) == kEdgeCheckedAll) {
                break;
            }
        }
        // Only the head can be unlinked from a singly linked list, and only once all three edges
        // have been refused.
        if (!ended && (RefineFlags(t) & kEdgeCheckedAll) == kEdgeCheckedAll && head == t) {
            RefineFlags(t) &= ~kInDirtyList;
            head = Quality(t).next;
            Quality(t).next = nullptr;
        }
        visits += 1;
        // Each turn of a list head counts as one visit. The limit stops a sequence of flips that
        // would never settle, and the exception leaves the remaining list queued.
        if (visits > limit) {
            throw RkDelaunayException();
        }
    }
}

// Compares both diagonals of the quadrilateral after flattening it into the mean plane of the two
// triangles.
bool IsFlipBetter3D(const TriangleHandle& h, double tolerance, bool& smallMode) {
    const TriangleHandle n = Opposite(h);
    if (IsOuter(n) || IsOuter(h) || HasRefineFlag(n.tri, kOutsideFlag) || HasRefineFlag(h.tri, kOutsideFlag)) {
        return false;
    }
    MeshVertex* a = Apex(h);
    MeshVertex* org = Origin(h);
    MeshVertex* dst = Destination(h);
    MeshVertex* b = Apex(n);
    Point3 pa = SpacePoint(a);
    const Point3 po = SpacePoint(org);
    const Point3 pd = SpacePoint(dst);
    Point3 pb = SpacePoint(b);
    if (!HasRefineFlag(h.tri, kSmallFlag) && !HasRefineFlag(n.tri, kSmallFlag)) {
        smallMode = false;
    } else {
        smallMode = true;
        const double t2 = tolerance * tolerance;
        // Replaces an apex lying almost on an end of the shared edge by the vertex beyond the edge
        // from that apex to the other end. That is the apex the pair will have once FlipEdge3D has
        // made its first flip, so the test judges the final shape. At an outer triangle the point
        // stays.
        auto apexAcross = [](const TriangleHandle& edge, Point3& p) {
            const TriangleHandle across = Opposite(edge);
            if (!IsOuter(across)) {
                p = SpacePoint(Apex(across));
            }
        };
        if (SquaredDistance(a, org) < t2) {
            apexAcross(NextEdge(h), pa);
        } else if (SquaredDistance(a, dst) < t2) {
            apexAcross(PrevEdge(h), pa);
        } else if (SquaredDistance(b, org) < t2) {
            apexAcross(PrevEdge(n), pb);
        } else if (SquaredDistance(b, dst) < t2) {
            apexAcross(NextEdge(n), pb);
        } else {
            // Neither apex is near an end of the shared edge, so there is no first flip to prepare
            // and the pair is left alone.
            return false;
        }
    }
    Point3 n1 = Vector3Cross(Point3(po.x - pa.x, po.y - pa.y, po.z - pa.z), Point3(pd.x - pa.x, pd.y - pa.y, pd.z - pa.z));
    Point3 n2 = Vector3Cross(Point3(pd.x - pb.x, pd.y - pb.y, pd.z - pb.z), Point3(po.x - pb.x, po.y - pb.y, po.z - pb.z));
    // Unit length before adding, so a large triangle does not outweigh a small one in the mean
    // normal.
    Normalize(n1);
    Normalize(n2);
    Point3 normal(n1.x + n2.x, n1.y + n2.y, n1.z + n2.z);
    Normalize(normal);
    // The shared edge needs no projection: both normals are perpendicular to it, so the plane
    // through po contains it. Opposite normals that cancel give a zero normal and 0/0 here; the
    // NaN then fails the next test and the flip is refused.
    ProjectOntoPlane(pa, po, normal, pa);
    ProjectOntoPlane(pb, po, normal, pb);
    // Both triangles after the flip must keep their orientation, which holds only when the
    // flattened quadrilateral is not concave at either end of the shared edge.
    if (!IsCounterClockwiseAround(pb, pa, po, normal) || !IsCounterClockwiseAround(pb, pd, pa, normal)) {
        return false;
    }
    // The smallest angle has the largest cosine, so the maximum stands for the worse triangle of
    // each pair and the lower value wins.
    const double current = std::max(SmallestAngleCosine(pa, po, pd), SmallestAngleCosine(pb, pd, po));
    const double flipped = std::max(SmallestAngleCosine(pa, pb, pd), SmallestAngleCosine(pa, po, pb));
    // The margin keeps ties from flipping back and forth: in a square both diagonals give 0.7071,
    // and the edge stays.
    return current > flipped && current - flipped >= 1e-12;
}

namespace {

// A corner's scaled UV with its periodic shifts, lifted to z = 0.
Point3 PlaneCorner(MeshSlot corner) {
    const DelaunayEngineState& e = E();
    const MeshVertex* v = CornerVertex(corner);
    Point3 p(v->u, v->v, 0.0);
    if (TagU(corner) != 0) {
        p.x += e.uPeriod;
    }
    if (TagV(corner) != 0) {
        p.y += e.vPeriod;
    }
    return p;
}

double CrossZ(const Point3& a, const Point3& b, const Point3& c) {
    // Twice the signed area of the triangle, positive when a, b, c run counter-clockwise.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

// The same test as IsFlipBetter3D made directly in UV, falling back to it whenever the plane
// cannot stand for the pair.
bool IsFlipBetterInPlane(const TriangleHandle& h, double tolerance, bool& smallMode) {
    const TriangleHandle n = Opposite(h);
    if (IsOuter(n) || IsOuter(h) || HasRefineFlag(n.tri, kOutsideFlag) || HasRefineFlag(h.tri, kOutsideFlag)) {
        return false;
    }
    if (!palvex::detail::PlaneMeasures() || HasRefineFlag(h.tri, kSmallFlag) || HasRefineFlag(n.tri, kSmallFlag) ||
        IsSingularVertex(Apex(h)) || IsSingularVertex(Origin(h)) || IsSingularVertex(Destination(h)) ||
        IsSingularVertex(Apex(n))) {
        return IsFlipBetter3D(h, tolerance, smallMode);
    }
    smallMode = false;
    const Point3 pa = PlaneCorner(ApexSlot(h));
    const Point3 po = PlaneCorner(OriginSlot(h));
    const Point3 pd = PlaneCorner(DestinationSlot(h));
    // n holds the edge as dst -> org, in its own periodic frame.
    const Point3 no = PlaneCorner(DestinationSlot(n));
    const Point3 nd = PlaneCorner(OriginSlot(n));
    // Moves the neighbour's frame onto this one by matching the origin. If it lies at u + uPeriod
    // here but at u there, the shift is one uPeriod, and the far apex is moved by the same amount.
    const Point3 shift(po.x - no.x, po.y - no.y, 0.0);
    const double scale = std::fabs(po.x - pd.x) + std::fabs(po.y - pd.y);
    // The other end must now coincide as well; if not, the frames differ by more than a shift and
    // UV distances across the edge mean nothing.
    if (std::fabs(nd.x + shift.x - pd.x) + std::fabs(nd.y + shift.y - pd.y) > 1e-9 * (1.0 + scale)) {
        return IsFlipBetter3D(h, tolerance, smallMode);
    }
    const Point3 nb = PlaneCorner(ApexSlot(n));
    const Point3 pb(nb.x + shift.x, nb.y + shift.y, 0.0);
    const double z1 = CrossZ(pa, po, pd);
    const double z2 = CrossZ(pb, pd, po);
    // Both triangles must turn the same way and have area. Written negated so that a NaN also goes
    // to the test in space.
    if (!(z1 * z2 > 0.0)) {
        return IsFlipBetter3D(h, tolerance, smallMode);
    }
    // Follows the triangles' own orientation, so a mesh running clockwise in UV passes the same
    // convexity test.
    const Point3 normal(0.0, 0.0, z1 > 0.0 ? 1.0 : -1.0);
    if (!IsCounterClockwiseAround(pb, pa, po, normal) || !IsCounterClockwiseAround(pb, pd, pa, normal)) {
        return false;
    }
    const double current = std::max(SmallestAngleCosine(pa, po, pd), SmallestAngleCosine(pb, pd, po));
    const double flipped = std::max(SmallestAngleCosine(pa, pb, pd), SmallestAngleCosine(pa, po, pb));
    return current > flipped && current - flipped >= 1e-12;
}

// Replaces the shared edge org-dst by the edge between the two apexes, reusing both triangle
// records. Outer triangles and repeated vertices make it return without a change.
void FlipEdge3D(const TriangleHandle& h, MeshTriangle*& head, double tolerance, bool smallMode) {
    const TriangleHandle n = Opposite(h);
    if (smallMode) {
        MeshVertex* a = Apex(h);
        MeshVertex* org = Origin(h);
        MeshVertex* dst = Destination(h);
        MeshVertex* b = Apex(n);
        const double t2 = tolerance * tolerance;
        // The first flip removes the edge from the close vertex to the far
        // end of the shared edge; the second flips the shared edge as taken.
        if (SquaredDistance(b, dst) < t2) {
            FlipEdge3D(NextEdge(n), head, tolerance, false);
            // The first flip rewrote the neighbour, not h's triangle, so h still names the shared
            // edge. When the first flip is on h's side, the second starts from n for the same
            // reason.
            FlipEdge3D(h, head, tolerance, false);
        } else if (SquaredDistance(b, org) < t2) {
            FlipEdge3D(PrevEdge(n), head, tolerance, false);
            FlipEdge3D(h, head, tolerance, false);
        } else if (SquaredDistance(a, dst) < t2) {
            FlipEdge3D(PrevEdge(h), head, tolerance, false);
            FlipEdge3D(n, head, tolerance, false);
        } else if (SquaredDistance(a, org) < t2) {
            FlipEdge3D(NextEdge(h), head, tolerance, false);
            FlipEdge3D(n, head, tolerance, false);
        } else {
            throw RkDelaunayException();
        }
        return;
    }
    if (IsOuter(n) || IsOuter(h)) {
        return;
    }
    // Corners are copied with their old tags, and the neighbours below are looked up, before the
    // slots are overwritten.
    const MeshSlot aSlot = ApexSlot(h);
    const MeshSlot orgInT = OriginSlot(h);
    const MeshSlot dstInT = DestinationSlot(h);
    const MeshSlot bSlot = ApexSlot(n);
    const MeshSlot orgInN = DestinationSlot(n);
    const MeshSlot dstInN = OriginSlot(n);
    MeshVertex* a = CornerVertex(aSlot);
    MeshVertex* org = CornerVertex(orgInT);
    MeshVertex* dst = CornerVertex(dstInT);
    MeshVertex* b = CornerVertex(bSlot);
    // With a repeated vertex the flip would produce a triangle that uses one vertex twice.
    if (a == org || a == dst || a == b || org == dst || org == b || dst == b) {
        return;
    }
    const TriangleHandle q1 = Opposite(NextEdge(n));
    const TriangleHandle q2 = Opposite(PrevEdge(n));
    const TriangleHandle q3 = Opposite(PrevEdge(h));
    const TriangleHandle q4 = Opposite(NextEdge(h));
    const bool wasSmall = HasRefineFlag(h.tri, kSmallFlag) || HasRefineFlag(n.tri, kSmallFlag);

    // t around org: (b, a, org); n around dst: (a, b, dst).
    const FlipTags tt = TagsAround(bSlot, orgInN, aSlot, orgInT);
    const FlipTags nt = TagsAround(aSlot, dstInT, bSlot, dstInN);
    // Both handles now name the new edge from opposite sides, so the bond between the two
    // triangles stays valid and only the four outer edges need linking again.
    OriginSlot(h) = TaggedCorner(b, tt.first);
    DestinationSlot(h) = TaggedCorner(a, tt.second);
    ApexSlot(h) = TaggedCorner(org, tt.pivot);
    OriginSlot(n) = TaggedCorner(a, nt.first);
    DestinationSlot(n) = TaggedCorner(b, nt.second);
    ApexSlot(n) = TaggedCorner(dst, nt.pivot);

    // An outer neighbour that was one of the pair's own edges is found at
    // its new place.
    auto place = [&](const TriangleHandle& q) -> TriangleHandle {
        // Each old edge is paired with the slot that now holds it in the same direction:
        // NextEdge(n) ran from org to b, as PrevEdge(h) does now.
        const TriangleHandle old[4] = {NextEdge(n), PrevEdge(n), PrevEdge(h), NextEdge(h)};
        const TriangleHandle now[4] = {PrevEdge(h), NextEdge(n), NextEdge(h), PrevEdge(n)};
        for (int i = 0; i < 4; ++i) {
            if (q == old[i]) {
                return now[i];
            }
        }
        return q;
    };
    const TriangleHandle r1 = place(q1);
    const TriangleHandle r2 = place(q2);
    const TriangleHandle r3 = place(q3);
    const TriangleHandle r4 = place(q4);
    Link(NextEdge(n), r2);
    Link(PrevEdge(n), r4);
    Link(NextEdge(h), r3);
    Link(PrevEdge(h), r1);

    // The edge each neighbour shares with the pair now faces a different apex, so an earlier
    // refusal there no longer settles it.
    for (const TriangleHandle& q : {q1, q2, q3, q4}) {
        if (q.tri != h.tri && q.tri != n.tri) {
            Push(q.tri, head);
        }
    }
    ResetMeasures(h.tri);
    ResetMeasures(n.tri);
    if (wasSmall) {
        // The corners have changed, so a small flag from before the flip may no longer fit.
        UpdateSmallFlag({h.tri, 0}, tolerance);
        UpdateSmallFlag({n.tri, 0}, tolerance);
    }
}

// The smallest angle lies opposite the shortest side, so comparing squared lengths finds its
// corner without trigonometry. For (0,0,0), (3,0,0), (3,4,0) the shortest side is p1-p2, the
// corner is p3, and the result is 16 / sqrt(25 * 16) = 0.8.
double SmallestAngleCosine(const Point3& p1, const Point3& p2, const Point3& p3) {
    const double s12 = Point3SquaredDistance(p1, p2);
    const double s13 = Point3SquaredDistance(p1, p3);
    const double s23 = Point3SquaredDistance(p2, p3);
    const Point3* corner = &p1;
    const Point3* x = &p2;
    const Point3* y = &p3;
    if (s13 <= s12) {
        if (s13 <= s23) {
            corner = &p2;
            x = &p1;
            y = &p3;
        }
    } else if (s12 <= s23) {
        corner = &p3;
        x = &p1;
        y = &p2;
    }
    // The cosine of the two unit vectors from the corner, in one root: a
    // vector of squared length up to 1e-24 counts as zero, as Normalize
    // makes it.
    const Point3 u(x->x - corner->x, x->y - corner->y, x->z - corner->z);
    const Point3 w(y->x - corner->x, y->y - corner->y, y->z - corner->z);
    const double uu = Vector3Dot(u, u);
    const double ww = Vector3Dot(w, w);
    if (!(uu > 1e-24) || !(ww > 1e-24)) {
        return 0.0;
    }
    return Vector3Dot(u, w) / std::sqrt(uu * ww);
}

void ProjectOntoPlane(const Point3& p, const Point3& q, const Point3& n, Point3& out) {
    const double nn = Vector3Dot(n, n);
    // Dividing by the squared length lets the normal have any length but zero. For p.z = 5, q.z =
    // 1 and n = (0, 0, 2), k is (10 - 2) / 4 = 2 and z becomes 1.
    const double k = (Vector3Dot(p, n) - Vector3Dot(q, n)) / nn;
    // The new point is complete before it is assigned, so out may be the same object as p, as in
    // IsFlipBetter3D.
    out = Point3(p.x - k * n.x, p.y - k * n.y, p.z - k * n.z);
}

bool IsCounterClockwiseAround(const Point3& p1, const Point3& p2, const Point3& p3, const Point3& n) {
    const Point3 c = Vector3Cross(Point3(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z),
                                  Point3(p3.x - p1.x, p3.y - p1.y, p3.z - p1.z));
    // Three points in a line give 0 and pass, while a NaN fails.
    return Vector3Dot(c, n) >= 0.0;
}
