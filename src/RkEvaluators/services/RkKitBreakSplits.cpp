/*
 * Cuts one edge, with its one or two coedges, where their UV curves turn. The breaks of each curve
 * are gathered and carried over to the partner curve, then both cut lists are sorted and freed of
 * duplicates so that they correspond by index. All curve pieces are made next, and only then is
 * the topology changed: piece 0 stays on the original edge and coedges, and each later piece gets
 * new ones inserted into the loops.
 */
#include "RkEvaluators/services/RkKitBreakSplits.h"

#include <algorithm>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgCurveBreaks.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

using CurvePtr = RkgCountedPtr<RkgCurve>;
using CoEdgePtr = RkgCountedPtr<RkCoEdge>;

// How far (radians) a UV curve must turn at a joint for the joint to cut it.
constexpr double kBreakTolerance = 0.01;

// One side of the edge: its coedge, UV curve and the surface of its face.
struct Side {
    // A plain pointer: the coedge array in SplitEdgeAtUVBreaks holds the reference, so a Side must
    // not outlive that array.
    RkCoEdge* coedge = nullptr;
    CurvePtr curve;
    const RkgSurface* surface = nullptr;
};

Side SideOf(const CoEdgePtr& coedge) {
    Side side;
    side.coedge = coedge.GetPointer();
    side.curve = coedge->CurveUV();
    // Without a loop the surface stays null, and MapParameterToPartnerCurve then refuses any break
    // that starts from this side.
    if (RkLoop* loop = coedge->GetLoop()) side.surface = loop->GetSurface();
    return side;
}

// Equal neighbours of a sorted list removed, one of each run kept.
void RemoveEqualNeighbours(RkgArray<double>& values) {
    std::uint32_t k = 1;
    while (k < values.size) {
        // The comparison is exact, so values that differ only by rounding both stay. After a
        // removal k stands still, because the next value has moved into its place: 1, 1, 1, 2
        // becomes 1, 2.
        if (values.data[k] == values.data[k - 1])
            values.RemoveAt(k);
        else
            ++k;
    }
}

// The n + 1 pieces of the curve between the cuts, in the order the coedge
// runs along its edge. 0, or the status of the clone or trim that failed.
std::int32_t CutPieces(const Side& side, const RkgArray<double>& cuts, RkgArray<CurvePtr>& pieces) {
    const Interval whole = side.curve->GetInterval();
    // The curve runs the way the edge order needs only when both orientations agree. Otherwise
    // each piece is put in front of the earlier ones, which reverses the list: interval 0 to 10
    // with cuts 3 and 7 gives [7, 10], [3, 7], [0, 3].
    const bool along = side.coedge->GetOrientationUV() == side.coedge->GetOrientationWithLoop();
    for (std::uint32_t k = 0; k <= cuts.size; ++k) {
        const double a = k == 0 ? whole.min : cuts.data[k - 1];
        const double b = k == cuts.size ? whole.max : cuts.data[k];
        CurvePtr piece;
        // Each piece is trimmed from a fresh clone, so the coedge's own curve stays whole if a
        // later piece fails.
        std::int32_t status = side.curve->Clone(piece);
        if (status != 0) return status;
        if (piece.IsNull()) return -1;
        status = piece->SetInterval(Interval(a, b));
        if (status != 0) return status;
        if (along)
            pieces.Append(piece);
        else
            pieces.InsertAt(0, piece);
    }
    return 0;
}

// The answer 0 means either the first place or no place found, so the caller checks for a loop
// again before it inserts.
std::uint32_t PositionInLoop(const CoEdgePtr& coedge) {
    std::uint32_t at = 0;
    if (coedge.IsNull() || coedge->GetLoop() == nullptr || !coedge->GetLoop()->GetCoEdgeIndex(coedge, at)) return 0;
    return at;
}

}  // namespace

void AppendCurveBreakParameters(const RkgCurve* curve, RkgArray<double>& parameters, const Interval&) {
    if (curve == nullptr || curve->GetType() != RkgTypeBSplineCurve) return;
    RkgArray<double> breaks;
    if (GetCurveBreakParameters(*curve, kBreakTolerance, breaks) != 0) return;
    // Writing the bound as k + 1 keeps an empty list from wrapping the unsigned size. Breaks 0, 4,
    // 10 append only 4.
    for (std::uint32_t k = 1; k + 1 < breaks.size; ++k) parameters.Append(breaks.data[k]);
}

void SortParameters(RkgArray<double>& parameters, std::uint32_t count) {
    const std::uint32_t n = std::min(count, parameters.size);
    std::stable_sort(parameters.data, parameters.data + n);
}

std::int32_t MapParameterToPartnerCurve(double t, const RkgCurve& curveA, const RkgCurve& curveB,
                                        const RkgSurface* surfaceA, const RkgSurface*, double tolerance,
                                        double& out) {
    if (surfaceA == nullptr) return -1;
    Point3 uv;
    std::int32_t status = curveA.Evaluate(t, 0, &tolerance, 0, &uv);
    if (status != 0) return status;
    Point3 point;
    status = surfaceA->EvaluateWithTolerance(Point2(uv.x, uv.y), 0, &tolerance, 1, &point);
    if (status != 0) return status;
    const Interval a = curveA.GetInterval();
    const Interval b = curveB.GetInterval();
    // Guards the division below; an interval with a NaN end is refused too.
    if (!(a.max > a.min)) return -1;
    const double s = (t - a.min) / (a.max - a.min);
    // With A on 0 to 2, B on 10 to 20 and t = 0.5, s is 0.25 and the result is 12.5.
    out = (1.0 - s) * b.min + s * b.max;
    return 0;
}

std::int32_t SplitEdgeAtUVBreaks(RkTopoContext* context, RkEdge* edge) {
    if (context == nullptr || edge == nullptr) return -1;
    RkgArray<CoEdgePtr> coedges;
    if (context->GetEdgeCoEdges(edge, coedges) != 0) return -1;
    if (coedges.size == 0 || coedges.size > 2) return -1;
    const Side first = SideOf(coedges[0]);
    // For an edge with one coedge the second side is left default, and its null coedge marks the
    // edge as unpaired from here on.
    const Side second = coedges.size == 2 ? SideOf(coedges[1]) : Side();
    const bool paired = second.coedge != nullptr;

    RkgArray<double> breaks1;
    RkgArray<double> breaks2;
    if (!first.curve.IsNull()) AppendCurveBreakParameters(first.curve.GetPointer(), breaks1, Interval());
    if (!second.curve.IsNull()) AppendCurveBreakParameters(second.curve.GetPointer(), breaks2, Interval());
    // This exit comes before the B-spline check, so an edge with other curve kinds and nothing to
    // cut succeeds.
    if (breaks1.size == 0 && breaks2.size == 0) return 0;

    // Every side that is cut needs a B-spline UV curve, so that its pieces
    // stay UV curves of the same kind.
    const auto usable = [](const Side& side) {
        return !side.curve.IsNull() && side.curve->GetType() == RkgTypeBSplineCurve;
    };
    if (!usable(first) || (paired && !usable(second))) return -1;

    const double tolerance = context->GetTolerance();
    RkgArray<double> cuts1;
    RkgArray<double> cuts2;
    // Both lists receive every break, once as it is and once mapped. If curve 1 on 0 to 1 breaks
    // at 0.5 and curve 2 on 0 to 4 breaks at 1, the sorted lists are 0.25, 0.5 and 1, 2.
    for (std::uint32_t k = 0; k < breaks1.size; ++k) {
        const double b = breaks1.data[k];
        cuts1.Append(b);
        if (!paired) continue;
        double mapped = 0.0;
        if (MapParameterToPartnerCurve(b, *first.curve, *second.curve, first.surface, second.surface, tolerance,
                                       mapped) != 0)
            return -1;
        cuts2.Append(mapped);
    }
    // An unpaired edge has no entries in breaks2, so the null second curve is not dereferenced
    // here.
    for (std::uint32_t k = 0; k < breaks2.size; ++k) {
        const double b = breaks2.data[k];
        cuts2.Append(b);
        double mapped = 0.0;
        if (MapParameterToPartnerCurve(b, *second.curve, *first.curve, second.surface, first.surface, tolerance,
                                       mapped) != 0)
            return -1;
        cuts1.Append(mapped);
    }
    SortParameters(cuts1, cuts1.size);
    SortParameters(cuts2, cuts2.size);
    RemoveEqualNeighbours(cuts1);
    RemoveEqualNeighbours(cuts2);
    // Rounding can merge two cuts on one side and leave them apart on the other. The pieces are
    // paired by index below, so unequal lists have to stop here.
    if (paired && cuts1.size != cuts2.size) return -1;

    // Every piece is made before anything changes, so that a failure leaves
    // the edge as it was.
    RkgArray<CurvePtr> pieces1;
    RkgArray<CurvePtr> pieces2;
    if (CutPieces(first, cuts1, pieces1) != 0) return -1;
    if (paired && CutPieces(second, cuts2, pieces2) != 0) return -1;

    // Both positions are read before the first insertion, and all later insertion places are
    // computed from them.
    const std::uint32_t at1 = PositionInLoop(coedges[0]);
    const std::uint32_t at2 = paired ? PositionInLoop(coedges[1]) : 0;
    const RkgCountedPtr<RkEdge> kept(edge);
    for (std::uint32_t k = 0; k < pieces1.size; ++k) {
        RkgCountedPtr<RkEdge> pieceEdge = kept;
        CoEdgePtr side1 = coedges[0];
        CoEdgePtr side2 = paired ? coedges[1] : CoEdgePtr();
        if (k > 0) {
            pieceEdge = RkgCountedPtr<RkEdge>(new RkEdge);
            CoEdgePtr made1(new RkCoEdge(first.coedge->GetOrientationWithLoop(), nullptr, nullptr,
                                               first.coedge->GetOrientationUV(), pieceEdge));
            CoEdgePtr made2;
            if (paired) {
                made2 = CoEdgePtr(new RkCoEdge(second.coedge->GetOrientationWithLoop(), nullptr, nullptr,
                                               second.coedge->GetOrientationUV(), pieceEdge));
                // The two new coedges are made neighbours in both directions, so each can be
                // reached from the other.
                made1->AddNeighbour(made2.GetPointer());
                made2->AddNeighbour(made1.GetPointer());
            }
            // With UV orientation 1 the new coedges follow the original: at position 2, pieces 1
            // and 2 land at 3 and 4. Otherwise each one is inserted at the same position and
            // pushes the earlier ones back, giving the order piece 2, piece 1, piece 0.
            if (RkLoop* loop = first.coedge->GetLoop())
                loop->InsertCoEdge(first.coedge->GetOrientationUV() == 1 ? at1 + k : at1, made1);
            if (paired)
                if (RkLoop* loop = second.coedge->GetLoop())
                    loop->InsertCoEdge(second.coedge->GetOrientationUV() == 1 ? at2 + k : at2, made2);
            side1 = made1;
            side2 = made2;
        }
        // The first side's piece sets the edge's interval. The second side's piece is then
        // reparametrized to the range read back from the edge, so that both curves run over the
        // same parameters.
        pieceEdge->SetInterval(pieces1[static_cast<std::int32_t>(k)]->GetInterval());
        side1->SetCurveUV(pieces1[static_cast<std::int32_t>(k)].GetPointer());
        if (paired) {
            RkgCurve* piece = pieces2[static_cast<std::int32_t>(k)].GetPointer();
            side2->SetCurveUV(piece);
            Interval range;
            pieceEdge->GetInterval(range);
            piece->Reparametrize(range);
        }
    }
    return 0;
}
