// The coedge check with its repairs, the merge of a closed edge's vertices
// and the widening of vertices to the curve ends.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkCoEdgeRing.h"
#include "topology/checks/RkTopoCheckRecord.h"
#include "topology/RkTopoContext.h"

namespace {

// With this bit the coedge check ends after the topological tests: it evaluates no curve and
// repairs nothing.
constexpr std::uint8_t kReportOnly = 0x01;
// With this bit a missing start or end vertex is no failure; without it the check answers 1.
constexpr std::uint8_t kVerticesOptional = 0x02;
constexpr std::uint8_t kRepair = RkTopoCheckFlags::kRepair;
constexpr std::uint8_t kNeighbourTest = RkTopoCheckFlags::kInShell;
constexpr std::uint8_t kClosedShell = RkTopoCheckFlags::kClosedShell;
constexpr double kEvaluationTolerance = 5e-9;
constexpr double kNoVertex = std::numeric_limits<double>::max();

double ContextTolerance(const RkTopoContext* context) { return context != nullptr ? context->GetTolerance() : 0.0; }

// A vertex's tolerance bounded below; the largest double without vertex.
double BoundedTolerance(const RkVertex* vertex, double minimum) {
    return vertex != nullptr ? std::max(vertex->Tolerance(), minimum) : kNoVertex;
}

Point3 PointOf(const RkVertex& vertex) {
    Point3 out;
    return vertex.Point(out);
}

// The index of the coedge's face in the shell: by the map when it knows the
// coedge, else by the shell's item search.
std::int32_t FaceIndexInShell(RkShell& shell, const RkMapPtrToPtr* faceIndices, const RkCoEdge& coedge,
                              std::uint32_t& index) {
    std::uintptr_t mapped = 0;
    // A coedge missing from the map is no error yet; it falls through to the search. The map holds
    // the face index itself as its value, not a pointer.
    if (faceIndices != nullptr && faceIndices->Lookup(reinterpret_cast<std::uintptr_t>(&coedge), mapped)) {
        index = static_cast<std::uint32_t>(mapped);
        return 0;
    }
    RkTopoItem* found = nullptr;
    RkgArray<std::uint32_t> path;
    const std::int32_t status = shell.FindTopoItem(kRkFaceType, &coedge, found, &path);
    if (status != 0) {
        return status;
    }
    if (found == nullptr || path.size == 0) {
        return -1;
    }
    // The path leads down from the shell, so its first entry is the index in the shell's face
    // list.
    index = path.data[0];
    return 0;
}

// The end of the UV curve that meets the edge's start (atStart) or end: its
// interval minimum when both orientations agree, else its maximum (and the
// other way round for the end). The point on the surface; false when an
// evaluation fails.
bool UVEndOnSurface(const RkCoEdge& coedge, bool atStart, double surfaceTolerance, Point3& out) {
    const RkgCurve& curve = *coedge.CurveUV();
    const RkgSurface* const surface = coedge.GetLoop()->GetSurface();
    if (surface == nullptr) {
        return false;
    }
    const Interval range = curve.GetInterval();
    // With both bytes 1 the start lies at range.min. With UV byte 0 and loop byte 1 the curve runs
    // against the edge, so the start lies at range.max and the end at range.min.
    const bool same = coedge.GetOrientationUV() == coedge.GetOrientationWithLoop();
    const double t = same == atStart ? range.min : range.max;
    Point3 uv;
    if (curve.Evaluate(t, 0, &kEvaluationTolerance, 0, &uv) != 0) {
        return false;
    }
    return surface->Evaluate(Point2(uv.x, uv.y), 0, &surfaceTolerance, 0, &out) == 0;
}

// The 3D curve runs with its edge, so no orientation byte is needed: the start is at the interval
// minimum and the end at the maximum.
bool Curve3dEnd(const RkEdge& edge, bool atStart, double tolerance, Point3& out) {
    Interval range;
    edge.GetInterval(range);
    return edge.Curve()->Evaluate(atStart ? range.min : range.max, 0, &tolerance, 0, &out) == 0;
}

// Whether the curve end lies within the tolerance of the vertex (true
// without vertex); a failed evaluation is a miss.
template <typename EvaluateEnd>
bool EndMeets(const RkVertex* vertex, double tolerance, EvaluateEnd&& evaluate) {
    if (vertex == nullptr) {
        return true;
    }
    Point3 end;
    // The comparison is strict, so with a tolerance of 0 even a coinciding end is a miss.
    return evaluate(end) && Point3Distance(PointOf(*vertex), end) < tolerance;
}

}  // namespace

// Runs from cheap to costly: first the edge, the neighbour's orientation and the vertices, then
// the curve ends against the vertices. A repair may flip this coedge, merge the edge's two
// vertices, or drop whichever of the two curves misses them. Without a shell there is no neighbour
// to compare with.
std::int32_t RkCoEdge::CheckValidity(const RkTopoContext* context, RkShell* shell, const RkMapPtrToPtr* faceIndices,
                                     std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report) {
    if (loop == nullptr) {
        return -1;
    }
    const auto fail = [&](std::int32_t status) { return RkShell::ReportStatus(report, status); };
    RkCoEdge* neighbourInShell = nullptr;
    if (shell != nullptr) {
        std::uint32_t members = 0;
        RkCoEdge* first = nullptr;
        if (faceIndices != nullptr) {
            // Counted in place: no list per coedge.
            members = palvex::detail::RingMembersInShell(*this, *shell, *faceIndices, 0xFFFFFFFFu, first);
        } else {
            RkgArray<RkgCountedPtr<RkCoEdge>> found;
            // A failed face search leaves the members found so far.
            GetNeighboursInShell(*shell, faceIndices, 0, found, nullptr);
            members = found.size;
            first = found.size != 0 ? found.data[0].GetPointer() : nullptr;
        }
        if (members == 1) {
            neighbourInShell = first;
        } else if (members > 1) {
            // With several neighbours on one edge there is no single partner that must run the
            // opposite way, so the test is dropped. This changes the local copy of the flags
            // alone.
            flags = static_cast<std::uint8_t>(flags & ~kNeighbourTest);
        }
    }
    if (edge.IsNull()) {
        // The report gets -1 while the caller gets 200, so the two must not be assumed equal.
        fail(-1);
        return 200;
    }
    RkEdge& ownEdge = *edge;
    // An edge without any curve is accepted as a point only: both ends must be the same vertex,
    // and the coedge must be alone in its loop.
    if (ownEdge.Curve().IsNull() && curveUV.IsNull()) {
        if (ownEdge.StartVertex().GetPointer() != ownEdge.EndVertex().GetPointer()) {
            return fail(-1);
        }
        if (loop->CoEdges().size != 1) {
            return fail(3);
        }
    }
    bool conflict = false;
    // In an open shell a coedge without neighbour is a border and is not tested. In a closed shell
    // it fails, unless its loop is singular.
    if ((flags & kNeighbourTest) != 0 && ((flags & kClosedShell) != 0 || neighbourInShell != nullptr)) {
        if (neighbourInShell == nullptr) {
            if (!loop->IsSingular()) {
                return fail(-1);
            }
        } else {
            const RkLoop* const otherLoop = neighbourInShell->GetLoop();
            if (otherLoop == nullptr) {
                fail(-1);
                return 200;
            }
            std::uint32_t ownFace = 0, otherFace = 0;
            std::int32_t status = FaceIndexInShell(*shell, faceIndices, *this, ownFace);
            if (status == 0) {
                status = FaceIndexInShell(*shell, faceIndices, *neighbourInShell, otherFace);
            }
            if (status != 0) {
                return status;
            }
            const RkgArray<std::uint8_t>& faceBytes = shell->FaceOrientations();
            const bool facesEqual = faceBytes[ownFace] == faceBytes[otherFace];
            const bool loopsEqual = loop->GetOrientationWithSurface() == otherLoop->GetOrientationWithSurface();
            const bool sensesEqual = orientationWithLoop == neighbourInShell->GetOrientationWithLoop();
            // The bytes conflict when both coedges run the same way in the shell. With faces 1 and
            // 1 and loops 1 and 1, senses 1 and 1 conflict, while 1 and 0 agree. If the face bytes
            // are 1 and 0 instead, senses 1 and 0 conflict and 1 and 1 agree.
            conflict = (facesEqual == loopsEqual) == sensesEqual;
        }
    }
    // Outside report-only mode the conflict is held back, because the repair below may still
    // remove it.
    if ((flags & kReportOnly) != 0 && conflict) {
        return fail(2);
    }
    // A byte of 2 means unknown. The UV byte counts only when there is a UV curve for it to
    // describe.
    if ((!curveUV.IsNull() && orientationUV == 2) || orientationWithLoop == 2) {
        return fail(2);
    }
    RkVertex* const start = ownEdge.StartVertex().GetPointer();
    RkVertex* const end = ownEdge.EndVertex().GetPointer();
    if ((start == nullptr || end == nullptr) && (flags & kVerticesOptional) == 0) {
        return fail(1);
    }
    if ((flags & kReportOnly) != 0) {
        return 0;
    }
    const double contextTolerance = ContextTolerance(context);
    const double tolS = BoundedTolerance(start, contextTolerance);
    const double tolE = BoundedTolerance(end, contextTolerance);
    if ((flags & kRepair) != 0 && conflict && start != nullptr && end != nullptr) {
        // Flipping is allowed only on an edge that closes within a vertex tolerance, and either
        // tolerance is enough: with d 0.015, tolS 0.01 and tolE 0.02 the second test holds.
        const double d = Point3Distance(PointOf(*start), PointOf(*end));
        if (d < tolS || d < tolE) {
            orientationWithLoop = orientationWithLoop == 1 ? 0 : 1;
            // An edge that already starts and ends at one vertex needs no merge, just the flipped
            // byte.
            if (start != end && (shell == nullptr || MergeEndVertex(context, *shell) != 0)) {
                return 2;
            }
            conflict = false;
        }
    }
    if (conflict) {
        return fail(2);
    }
    const double tolEdge = std::max(ownEdge.GetTolerance(), contextTolerance);
    // A curve that is absent counts as meeting the vertices, so that the other one decides.
    bool ok3d = true, okUV = true;
    if (!ownEdge.Curve().IsNull()) {
        ok3d = EndMeets(start, tolS, [&](Point3& p) { return Curve3dEnd(ownEdge, true, kEvaluationTolerance, p); }) &&
               EndMeets(end, tolE, [&](Point3& p) { return Curve3dEnd(ownEdge, false, kEvaluationTolerance, p); });
    }
    if (!curveUV.IsNull()) {
        // The surface point is computed ten times finer than the edge tolerance, for example to
        // 0.001 for an edge of 0.01, so that evaluation error weighs little in the comparison with
        // the vertex.
        const double surfaceTolerance = tolEdge / 10.0;
        okUV = EndMeets(start, tolS, [&](Point3& p) { return UVEndOnSurface(*this, true, surfaceTolerance, p); }) &&
               EndMeets(end, tolE, [&](Point3& p) { return UVEndOnSurface(*this, false, surfaceTolerance, p); });
    }
    // The 3D curve misses but the UV curve fits. The edge is shared with the neighbour, so its
    // curve may go only when the neighbour has a UV curve of its own to fall back on; otherwise
    // the answer is 6.
    if (!ok3d && (flags & kRepair) != 0 && !curveUV.IsNull() && okUV) {
        if (neighbourInShell == nullptr || neighbourInShell->CurveUV().IsNull()) {
            return fail(6);
        }
        ownEdge.SetCurve(nullptr);
    }
    if (okUV) {
        return 0;
    }
    // The opposite case: the UV curve misses and the edge's curve fits. Dropping the UV curve
    // touches this coedge alone, so the neighbour does not matter.
    if ((flags & kRepair) != 0 && !ownEdge.Curve().IsNull() && ok3d) {
        SetCurveUV(nullptr);
        return 0;
    }
    return fail(6);
}

// Makes the start vertex stand for both ends of the edge: every coedge of the shell at the end
// vertex is moved over first, then the start is enlarged to cover the end's position.
std::int32_t RkCoEdge::MergeEndVertex(const RkTopoContext* context, RkShell& shell) {
    if (edge.IsNull()) {
        RaiseStrongAssert();
    }
    // Counted copies, not references: the loop below takes the end vertex away from its users, yet
    // its points and tolerance are read afterwards.
    const RkgCountedPtr<RkVertex> start = edge->StartVertex();
    const RkgCountedPtr<RkVertex> end = edge->EndVertex();
    if (start.IsNull() || end.IsNull()) {
        RaiseStrongAssert();
    }
    RkgArray<RkCoEdge*> users;
    const std::int32_t status = shell.GetCoEdgesAtVertex(end.GetPointer(), users);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < users.size; ++i) {
        RkCoEdge& user = *users.data[i];
        // The two ends are tested separately, since a user may have the end vertex at both.
        if (user.StartVertex() == end) {
            user.SetStartVertex(start);
        }
        if (user.EndVertex() == end) {
            user.SetEndVertex(start);
        }
    }
    const Point3 s = PointOf(*start);
    const Point3 e = PointOf(*end);
    const double d = Point3Distance(s, e);
    const bool startMultiple = start->IsOfType(kRkMultipleVertexType);
    if (startMultiple && end->IsOfType(kRkMultipleVertexType)) {
        RkgArray<Point3>& points = static_cast<RkMultipleVertex&>(*start).ModifiablePoints();
        // Two multiple vertices are joined by their points alone; no tolerance is widened.
        const RkgArray<Point3> added = end->Points();
        points.AppendArray(added);
        return 0;
    }
    const double tolE = std::max(end->Tolerance(), ContextTolerance(context));
    if (start->IsOfType(kRkUniqueVertexType)) {
        RkUniqueVertex& unique = static_cast<RkUniqueVertex&>(*start);
        // The start's ball has to contain the end's whole ball: with d 0.3 and tolE 0.1 the start
        // needs 0.4. A larger tolerance is left as it is.
        if (std::max(unique.Tolerance(), ContextTolerance(context)) < d + tolE) {
            unique.SetTolerance(d + tolE);
        }
    } else if (startMultiple) {
        // The far side of the end vertex's ball, so the start covers it.
        Point3 direction = Vector3Difference(e, s);
        if (Vector3Normalize(direction) == 0) {
            // For a start at (0, 0, 0), an end at (3, 0, 0) and tolE 0.5 the added point is (3.5,
            // 0, 0).
            static_cast<RkMultipleVertex&>(*start).ModifiablePoints().Append(
                Vector3Add(s, Vector3Scale(direction, d + tolE)));
        }
    }
    return 0;
}

std::int32_t RkCoEdge::FitVertexTolerances(double minimumTolerance) {
    if (edge.IsNull()) {
        return 0;
    }
    const RkEdge& ownEdge = *edge;
    RkVertex* const start = ownEdge.StartVertex().GetPointer();
    RkVertex* const end = ownEdge.EndVertex().GetPointer();
    // Both limits are read once, before any widening, so a later curve end is still compared with
    // the old value. With a limit of 0.01, a 3D end at 0.05 sets 0.055; a UV end at 0.02 still
    // misses the limit and asks for 0.022, and the maximum taken in widen keeps 0.055.
    const double tolS = BoundedTolerance(start, minimumTolerance);
    const double tolE = BoundedTolerance(end, minimumTolerance);
    std::int32_t status = 0;
    // The point must stay a reference: the calls fill p in another argument of the same call, and
    // a copy could be made before that happens.
    const auto widen = [&](RkVertex* vertex, double tolerance, bool evaluated, const Point3& point) {
        if (vertex == nullptr || !evaluated) {
            return;
        }
        const double d = Point3Distance(PointOf(*vertex), point);
        if (d < tolerance) {
            return;
        }
        if (vertex->IsOfType(kRkUniqueVertexType)) {
            // Never below what an earlier curve end needed.
            RkUniqueVertex& unique = static_cast<RkUniqueVertex&>(*vertex);
            unique.SetTolerance(std::max(unique.Tolerance(), 1.1 * d));
        } else if (vertex->IsOfType(kRkMultipleVertexType)) {
            // A multiple vertex takes in the missed curve end itself as a further point instead of
            // a wider tolerance.
            static_cast<RkMultipleVertex&>(*vertex).ModifiablePoints().Append(point);
        } else {
            // Any other kind of vertex is left alone, and the status does not become 7 for it.
            return;
        }
        status = 7;
    };
    Point3 p;
    if (!ownEdge.Curve().IsNull()) {
        if (start != nullptr) {
            widen(start, tolS, Curve3dEnd(ownEdge, true, tolS / 10.0, p), p);
        }
        if (end != nullptr) {
            widen(end, tolE, Curve3dEnd(ownEdge, false, tolE / 10.0, p), p);
        }
    }
    // UVEndOnSurface takes the surface from the loop without testing it, so a coedge outside a
    // loop must not get there.
    if (!curveUV.IsNull() && loop != nullptr) {
        if (start != nullptr) {
            widen(start, tolS, UVEndOnSurface(*this, true, tolS / 10.0, p), p);
        }
        if (end != nullptr) {
            widen(end, tolE, UVEndOnSurface(*this, false, tolE / 10.0, p), p);
        }
    }
    return status;
}
