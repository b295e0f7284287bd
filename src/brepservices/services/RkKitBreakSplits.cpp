#include "brepservices/services/RkKitBreakSplits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "iw/geometry/IwSegmentCurve.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/rk/IwRkgSurface.h"
#include "iw/solvers/IwBSplineCurveRunData.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTrimCurves.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgCurveBreaks.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using CurvePtr = RkgCountedPtr<RkgCurve>;
using CoEdgePtr = RkgCountedPtr<RkCoEdge>;

// How far (radians) a UV curve must turn at a joint for the joint to cut it.
constexpr double kBreakTolerance = 0.01;

// One side of the edge: its coedge, UV curve and the surface of its face.
struct Side {
    RkCoEdge* coedge = nullptr;
    CurvePtr curve;
    const RkgSurface* surface = nullptr;
};

// Whether the coedge's UV curve runs along its edge: its UV sense and its
// edge's sense with the loop agree.
bool RunsAlongEdge(const RkCoEdge& coedge) { return coedge.GetOrientationUV() == coedge.GetOrientationWithLoop(); }

// The parameter at the other end of the curve's interval: the same place
// along the edge for a curve that runs the other way.
double Mirrored(double t, const RkgCurve& curve) {
    const Interval range = curve.GetInterval();
    return range.min + range.max - t;
}

Side SideOf(const CoEdgePtr& coedge) {
    Side side;
    side.coedge = coedge.GetPointer();
    side.curve = coedge->CurveUV();
    if (RkLoop* loop = coedge->GetLoop()) side.surface = loop->GetSurface();
    return side;
}

// Equal neighbours of a sorted list removed, one of each run kept.
void RemoveEqualNeighbours(RkgArray<double>& values) {
    std::uint32_t k = 1;
    while (k < values.size) {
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
    const bool along = RunsAlongEdge(*side.coedge);
    for (std::uint32_t k = 0; k <= cuts.size; ++k) {
        const double a = k == 0 ? whole.min : cuts.data[k - 1];
        const double b = k == cuts.size ? whole.max : cuts.data[k];
        CurvePtr piece;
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

// Puts the piece's coedge into the loop of the coedge of the piece before
// it: right after that one when the loop follows the edge, right before it
// otherwise. The position is looked up afresh, since a loop that uses the
// edge twice has grown by the other side's pieces too.
void PlaceAfter(const CoEdgePtr& previous, const CoEdgePtr& piece) {
    RkLoop* loop = previous->GetLoop();
    std::uint32_t at = 0;
    if (loop == nullptr || !loop->GetCoEdgeIndex(previous, at)) return;
    (void)loop->InsertCoEdge(previous->GetOrientationWithLoop() == 1 ? at + 1 : at, piece);
}

}  // namespace

void AppendCurveBreakParameters(const RkgCurve* curve, RkgArray<double>& parameters, const Interval&) {
    if (curve == nullptr || curve->GetType() != RkgTypeBSplineCurve) return;
    RkgArray<double> breaks;
    if (GetCurveBreakParameters(*curve, kBreakTolerance, breaks) != 0) return;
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
    if (!(a.max > a.min)) return -1;
    const double s = (t - a.min) / (a.max - a.min);
    out = (1.0 - s) * b.min + s * b.max;
    return 0;
}

namespace {

// SplitEdgeAtUVBreaks on the coedges of the edge in the context, in the
// context's order.
std::int32_t SplitEdgeUsedBy(const RkTopoContext* context, RkEdge* edge, const RkgArray<CoEdgePtr>& coedges) {
    if (coedges.size == 0 || coedges.size > 2) return -1;
    const Side first = SideOf(coedges[0]);
    const Side second = coedges.size == 2 ? SideOf(coedges[1]) : Side();
    const bool paired = second.coedge != nullptr;

    RkgArray<double> breaks1;
    RkgArray<double> breaks2;
    if (!first.curve.IsNull()) AppendCurveBreakParameters(first.curve.GetPointer(), breaks1, Interval());
    if (!second.curve.IsNull()) AppendCurveBreakParameters(second.curve.GetPointer(), breaks2, Interval());
    if (breaks1.size == 0 && breaks2.size == 0) return 0;

    // Every side that is cut needs a B-spline UV curve, so that its pieces
    // stay UV curves of the same kind, and known senses to lay them out.
    const auto usable = [](const Side& side) {
        const auto known = [](std::uint8_t sense) { return sense == 0 || sense == 1; };
        return !side.curve.IsNull() && side.curve->GetType() == RkgTypeBSplineCurve &&
               known(side.coedge->GetOrientationUV()) && known(side.coedge->GetOrientationWithLoop());
    };
    if (!usable(first) || (paired && !usable(second))) return -1;

    const double tolerance = context->GetTolerance();
    // The carried break is the same place along the edge: a curve that runs
    // against its edge measures the proportion from its other end.
    const bool along1 = RunsAlongEdge(*first.coedge);
    const bool opposed = paired && along1 != RunsAlongEdge(*second.coedge);
    RkgArray<double> cuts1;
    RkgArray<double> cuts2;
    for (std::uint32_t k = 0; k < breaks1.size; ++k) {
        const double b = breaks1.data[k];
        cuts1.Append(b);
        if (!paired) continue;
        double mapped = 0.0;
        if (MapParameterToPartnerCurve(b, *first.curve, *second.curve, first.surface, second.surface, tolerance,
                                       mapped) != 0)
            return -1;
        cuts2.Append(opposed ? Mirrored(mapped, *second.curve) : mapped);
    }
    for (std::uint32_t k = 0; k < breaks2.size; ++k) {
        const double b = breaks2.data[k];
        cuts2.Append(b);
        double mapped = 0.0;
        if (MapParameterToPartnerCurve(b, *second.curve, *first.curve, second.surface, first.surface, tolerance,
                                       mapped) != 0)
            return -1;
        cuts1.Append(opposed ? Mirrored(mapped, *first.curve) : mapped);
    }
    SortParameters(cuts1, cuts1.size);
    SortParameters(cuts2, cuts2.size);
    RemoveEqualNeighbours(cuts1);
    RemoveEqualNeighbours(cuts2);
    if (paired && cuts1.size != cuts2.size) return -1;

    // Every piece is made before anything changes, so that a failure leaves
    // the edge as it was.
    RkgArray<CurvePtr> pieces1;
    RkgArray<CurvePtr> pieces2;
    if (CutPieces(first, cuts1, pieces1) != 0) return -1;
    if (paired && CutPieces(second, cuts2, pieces2) != 0) return -1;
    // The edge's parameter interval of each piece: that of the first side's
    // UV piece, read from the other end when that curve runs against it.
    std::vector<Interval> spans;
    for (std::uint32_t k = 0; k < pieces1.size; ++k) {
        Interval span = pieces1[static_cast<std::int32_t>(k)]->GetInterval();
        if (!along1) span = Interval(Mirrored(span.max, *first.curve), Mirrored(span.min, *first.curve));
        spans.push_back(span);
    }
    // Consecutive pieces meet at a vertex where the first side's UV curve
    // breaks, on its surface (on the edge's curve without one).
    const RkgCountedPtr<RkgCurve> curve3d = edge->Curve();
    std::vector<Point3> corners;
    for (std::uint32_t k = 1; k < pieces1.size; ++k) {
        const RkgCurve& piece = *pieces1[static_cast<std::int32_t>(k)];
        const double t = along1 ? piece.GetInterval().min : piece.GetInterval().max;
        Point3 at;
        std::int32_t status = -1;
        if (first.surface != nullptr) {
            Point3 uv;
            status = first.curve->Evaluate(t, 0, &tolerance, 0, &uv);
            if (status == 0) status = first.surface->EvaluateWithTolerance(Point2(uv.x, uv.y), 0, &tolerance, 1, &at);
        } else if (!curve3d.IsNull()) {
            status = curve3d->Evaluate(spans[k].min, 0, &tolerance, 0, &at);
        }
        if (status != 0) return -1;
        corners.push_back(at);
    }

    CoEdgePtr previous1 = coedges[0];
    CoEdgePtr previous2 = paired ? coedges[1] : CoEdgePtr();
    const RkgCountedPtr<RkEdge> kept(edge);
    const RkgCountedPtr<RkVertex> lastVertex = edge->EndVertex();
    // A piece shares the edge's curve when its interval lies on it.
    const Interval curveRange = curve3d.IsNull() ? Interval() : curve3d->GetInterval();
    RkgCountedPtr<RkVertex> previousCorner;
    for (std::uint32_t k = 0; k < pieces1.size; ++k) {
        RkgCountedPtr<RkEdge> pieceEdge = kept;
        CoEdgePtr side1 = coedges[0];
        CoEdgePtr side2 = paired ? coedges[1] : CoEdgePtr();
        const bool last = k + 1 == pieces1.size;
        const RkgCountedPtr<RkVertex> corner =
            last ? lastVertex : RkgCountedPtr<RkVertex>(new RkUniqueVertex(corners[k], edge->GetTolerance()));
        if (k > 0) {
            const bool onCurve = !curve3d.IsNull() && spans[k].min >= curveRange.min && spans[k].max <= curveRange.max;
            pieceEdge = RkgCountedPtr<RkEdge>(new RkEdge(previousCorner, corner,
                                                         onCurve ? curve3d.GetPointer() : nullptr, Interval(),
                                                         edge->GetTolerance()));
            CoEdgePtr made1(new RkCoEdge(first.coedge->GetOrientationWithLoop(), nullptr, nullptr,
                                         first.coedge->GetOrientationUV(), pieceEdge));
            CoEdgePtr made2;
            if (paired) {
                made2 = CoEdgePtr(new RkCoEdge(second.coedge->GetOrientationWithLoop(), nullptr, nullptr,
                                               second.coedge->GetOrientationUV(), pieceEdge));
                made1->AddNeighbour(made2.GetPointer());
                made2->AddNeighbour(made1.GetPointer());
            }
            // The pieces run along the edge: after the earlier ones in a loop
            // that follows the edge, before them in one that runs against it.
            PlaceAfter(previous1, made1);
            if (paired) PlaceAfter(previous2, made2);
            side1 = made1;
            side2 = made2;
        } else {
            kept->SetEndVertex(corner);
        }
        previousCorner = corner;
        previous1 = side1;
        previous2 = side2;
        pieceEdge->SetInterval(spans[k]);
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

}  // namespace

std::int32_t SplitEdgeAtUVBreaks(RkTopoContext* context, RkEdge* edge) {
    if (context == nullptr || edge == nullptr) return -1;
    RkgArray<CoEdgePtr> coedges;
    if (context->GetEdgeCoEdges(edge, coedges) != 0) return -1;
    return SplitEdgeUsedBy(context, edge, coedges);
}

// ---------------------------------------------------------------------------
// Faces cut at the breaks of their surfaces, on the kit B-rep

namespace {

// Nobody else owns the kit B-rep the split works on: it goes on every way out.
// Sets kit B-rep switches to 1 for a scope and gives them back their values.
class KitSwitches {
public:
    KitSwitches(IwBrep* brep, bool both) noexcept
        : brep(brep), both(both), first(brep->GetSwitch(0)), second(brep->GetSwitch(1)) {
        brep->SetSwitch(0, 1);
        if (both) brep->SetSwitch(1, 1);
    }
    KitSwitches(const KitSwitches&) = delete;
    KitSwitches& operator=(const KitSwitches&) = delete;
    ~KitSwitches() {
        brep->SetSwitch(0, first);
        if (both) brep->SetSwitch(1, second);
    }

private:
    IwBrep* brep;
    bool both;
    std::uint32_t first, second;
};

// An iso-line of a face's surface as the merge takes it: the UV segment and
// the curve on the surface over it, which borrows it.
struct IsoCurve {
    IwBSplineCurve* uv = nullptr;
    IwCrvOnSurf* curve = nullptr;
};

// The iso-curves made for one cut; destroyed on every way out.
class IsoCurves {
public:
    IsoCurves() = default;
    IsoCurves(const IsoCurves&) = delete;
    IsoCurves& operator=(const IsoCurves&) = delete;
    ~IsoCurves() {
        for (IsoCurve& c : made) {
            if (c.curve != nullptr) c.curve->Destroy(1);
            if (c.uv != nullptr) c.uv->Destroy(1);
        }
    }
    // The curve of constant parameter `value` in the direction (0: u) across
    // the face's domain box, so that a face filling its box is crossed from
    // boundary to boundary (the classification cannot tell pieces past the
    // surface's trimmed domain from the face). Nothing is added when it
    // cannot be made: that cut is skipped.
    void Add(IwContext* context, const IwSurface& surface, const IwExtent2d& domain, std::uint32_t direction,
             double value) {
        const IwExtent2d natural = surface.GetNaturalUVDomain();
        const IwExtent1d& acrossFace = direction == 0 ? domain.v : domain.u;
        const IwExtent1d& acrossSurface = direction == 0 ? natural.v : natural.u;
        const double from = std::max(acrossFace.min, acrossSurface.min);
        const double to = std::min(acrossFace.max, acrossSurface.max);
        if (!(from < to)) return;
        IsoCurve c;
        if (CreateIwUVIsoLine(context, direction, value, IwExtent1d{from, to}, c.uv) != 1000 || c.uv == nullptr) return;
        if (IwCrvOnSurf::CreateCrvOnSurf(context, c.uv, &surface, natural, c.curve) != 1000 || c.curve == nullptr) {
            c.uv->Destroy(1);
            return;
        }
        made.push_back(c);
    }
    void Collect(IwTA<IwCurve*>& curves) const {
        for (const IsoCurve& c : made) curves.Add(c.curve);
    }

private:
    std::vector<IsoCurve> made;
};

void ReportKit(std::uint32_t status, std::int32_t line) { palvex::ReportKitStatus(status, "__FILE__", line, nullptr); }

double Clamped(double t, const IwExtent1d& range) { return std::min(std::max(t, range.min), range.max); }

// The parameters of the curve's interval at 0, 1/2 and 1 of its length.
void SampleParameters(const IwExtent1d& range, double out[3]) {
    const double fractions[3] = {0.0, 0.5, 1.0};
    for (int k = 0; k < 3; ++k) out[k] = Clamped(range.min + (range.max - range.min) * fractions[k], range);
}

// The breaks of a generating curve carried into the adapter's kit
// parameters: t is the kind's first implicit parameter for an extrusion, the
// second for a revolution; each lands in the kit direction that it moves.
void AppendGeneratorBreaks(const IwRkgSurface& adapter, const RkgParamSurface& surface, const RkgCurve* curve,
                           bool firstImplicit, const IwExtent2d& domain, RkgArray<double>& u, RkgArray<double>& v) {
    RkgArray<double> breaks;
    AppendCurveBreakParameters(curve, breaks, Interval(domain.u.min, domain.u.max));
    const auto toKit = [&](double t, double other, double kit[2]) {
        const Point2 implicit = firstImplicit ? Point2(t, other) : Point2(other, t);
        const Point2 caller = surface.GetParametrization().Unmap(implicit);
        const double native[2] = {caller.x, caller.y};
        return adapter.NativeToKit(kit, native, true) == 1000;
    };
    for (std::uint32_t k = 0; k < breaks.size; ++k) {
        const double t = breaks.data[k];
        double a[2], b[2];
        if (!toKit(t, 0.0, a) || !toKit(t, 1.0, b)) continue;
        // The kit coordinate that stays when only the other implicit
        // parameter moves is the one the break fixes.
        if (a[0] == b[0]) {
            if (domain.u.min < a[0] && a[0] < domain.u.max) u.Append(a[0]);
        } else if (a[1] == b[1]) {
            if (domain.v.min < a[1] && a[1] < domain.v.max) v.Append(a[1]);
        }
    }
}

}  // namespace

void GetSurfaceBreakParameters(const IwSurface* surface, RkgArray<double>& u, RkgArray<double>& v,
                               const IwExtent2d& domain) {
    if (surface == nullptr) return;
    if (surface->IsKindOf(IwBSplineSurface::kTypeId)) {
        IwBSplineSurfaceDefinition definition;
        if (static_cast<const IwBSplineSurface*>(surface)->GetDefinition(definition) != 1000) return;
        const auto append = [](const IwTA<double>& knots, const IwTA<std::uint32_t>& multiplicities,
                               std::uint32_t degree, const IwExtent1d& range, RkgArray<double>& out) {
            const std::uint32_t n = knots.GetSize();
            for (std::uint32_t i = 1; i + 1 < n; ++i)
                if (range.min < knots[i] && knots[i] < range.max && multiplicities[i] >= degree) out.Append(knots[i]);
        };
        append(definition.knotsU, definition.multiplicitiesU, definition.degreeU, domain.u, u);
        append(definition.knotsV, definition.multiplicitiesV, definition.degreeV, domain.v, v);
        return;
    }
    const RkgSurface* library = GetAdapterSurface(surface);
    if (library == nullptr) return;
    const IwRkgSurface& adapter = *static_cast<const IwRkgSurface*>(surface);
    if (library->GetType() == RkgTypeSurfOfExtrusion) {
        const auto& extrusion = *static_cast<const RkgSurfOfExtrusion*>(library);
        AppendGeneratorBreaks(adapter, extrusion, extrusion.GetBaseCurve(), true, domain, u, v);
    } else if (library->GetType() == RkgTypeSurfOfRevolution) {
        const auto& revolution = *static_cast<const RkgSurfOfRevolution*>(library);
        AppendGeneratorBreaks(adapter, revolution, revolution.GetProfileCurve(), false, domain, u, v);
    }
}

namespace {

// Whether the two curves pass the same points at the ends and the middle of
// the first one's interval.
bool RunAlike(const IwCurve& a, const IwCurve& b) {
    const IwExtent1d& range = a.GetInterval();
    for (const double t : {range.min, range.GetMid(), range.max}) {
        IwVector3d p{}, q{};
        if (a.EvaluatePoint(t, p) != 1000 || b.EvaluatePoint(t, q) != 1000) return false;
        if ((p - q).Length() > 1e-9 * (1.0 + p.Length())) return false;
    }
    return true;
}

}  // namespace

void ClampUVCurveInDomain(const IwCurve* curve, const IwExtent2d& domain, IwCurve*& out) {
    out = nullptr;
    if (curve == nullptr || !curve->IsKindOf(IwBSplineCurve::kTypeId)) return;
    const IwBSplineCurve& bspline = *static_cast<const IwBSplineCurve*>(curve);
    IwBSplineCurveDefinition definition;
    // The data of the part the curve runs over: a trimmed curve (a piece of a
    // split edge) keeps all of its data, and the control points beyond that
    // part shape it, so clamping them would move it.
    if (IwGetBSplineCurveRunData(bspline, definition) != 1000) return;
    IwBSplineCurveDefinition clamped = definition;
    bool moved = false;
    for (std::uint32_t i = 0; i < clamped.poles.GetSize(); ++i) {
        IwVector3d& p = clamped.poles[i];
        const IwVector3d was = p;
        p.x = Clamped(p.x, domain.u);
        p.y = Clamped(p.y, domain.v);
        moved = moved || p.x != was.x || p.y != was.y;
    }
    if (!moved) return;
    // The unclamped data made the same way must give the curve back, or the
    // parameters of the clamped one could not be trusted.
    IwBSplineCurve* check = nullptr;
    if (IwMakeBSplineCurveLike(*curve, definition, check) != 1000) return;
    const bool alike = RunAlike(*curve, *check);
    check->Destroy(1);
    if (!alike) return;
    IwBSplineCurve* made = nullptr;
    if (IwMakeBSplineCurveLike(*curve, clamped, made) != 1000) return;
    out = made;
}

void ClampFaceDomainToBreaks(IwFace* face, const RkgArray<double>& u, const RkgArray<double>& v) {
    if (face == nullptr) return;
    const IwExtent2d d = face->GetUVDomain();
    if (d.IsEmpty()) return;
    const auto shrink = [](const IwExtent1d& range, const RkgArray<double>& breaks, IwExtent1d& bounds) {
        const double margin = 0.01 * range.GetLength();
        const double lo = range.min - margin, hi = range.max + margin;
        for (std::uint32_t k = 0; k < breaks.size; ++k) {
            const double b = breaks.data[k];
            if (!(lo < b && b < hi)) continue;
            if (hi - b <= b - lo)
                bounds.max = b;
            else
                bounds.min = b;
        }
    };
    IwExtent2d bounds = d;
    shrink(d.u, u, bounds.u);
    shrink(d.v, v, bounds.v);
    if (const IwSurface* surface = face->GetSurface()) {
        const IwExtent2d natural = surface->GetNaturalUVDomain();
        bounds.u.min = std::max(bounds.u.min, natural.u.min);
        bounds.u.max = std::min(bounds.u.max, natural.u.max);
        bounds.v.min = std::max(bounds.v.min, natural.v.min);
        bounds.v.max = std::min(bounds.v.max, natural.v.max);
    }
    face->SetUVDomain(bounds);
    for (std::uint32_t l = 0; l < face->GetLoops().GetSize(); ++l) {
        const IwLoop* loop = face->GetLoops()[l];
        if (loop->IsVertexLoop() || loop->GetLoopuse(0) == nullptr) continue;
        IwTA<IwEdgeuse*> uses;
        loop->GetLoopuse(0)->GetEdgeuses(uses);
        for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
            IwEdgeuse* use = uses[i];
            IwEdgeuse* holder = use->GetTrimCurve() != nullptr ? use : use->GetMate();
            if (holder == nullptr || holder->GetTrimCurve() == nullptr) continue;
            IwCurve* clamped = nullptr;
            ClampUVCurveInDomain(holder->GetTrimCurve(), bounds, clamped);
            if (clamped != nullptr) holder->SetTrimCurve(clamped, 0.0);
        }
    }
}

std::uint32_t SplitKitFaceAtBreaks(IwBrep* brep, IwFace* face, std::uint8_t* changed) {
    if (brep == nullptr || face == nullptr) return 1007;
    IwSurface* surface = face->GetSurface();
    if (surface == nullptr) return 1000;
    const IwExtent2d domain = face->GetUVDomain();
    RkgArray<double> u;
    RkgArray<double> v;
    GetSurfaceBreakParameters(surface, u, v, domain);
    bool again = false;
    if (u.size != 0 && v.size != 0) {
        v.Clear();
        again = true;
    }
    if (u.size == 0 && v.size == 0) return 1000;
    if (changed != nullptr) *changed = 1;

    IsoCurves iso;
    IwContext* context = face->GetContext();
    for (std::uint32_t k = 0; k < u.size; ++k) iso.Add(context, *surface, domain, 0, u.data[k]);
    for (std::uint32_t k = 0; k < v.size; ++k) iso.Add(context, *surface, domain, 1, v.data[k]);
    IwTA<IwCurve*> curves;
    iso.Collect(curves);
    IwTA<IwFace*> newFaces;
    {
        const KitSwitches switches(brep, true);
        IwTA<IwEdge*> newEdges;
        // The merge classifies the iso-lines against the face's trim curves:
        // edge-uses the conversion left without one get theirs first.
        if (const std::uint32_t s = CreateIwBrepTrimCurves(brep, 0); s != 1000) return s;
        if (const std::uint32_t s = brep->MergeCurvesOnSurface(surface, face->GetTolerance(), curves, 0, newFaces,
                                                               newEdges, nullptr, nullptr);
            s != 1000)
            return s;
        if (const std::uint32_t s = CreateIwBrepTrimCurves(brep, 0); s != 1000) return s;
        if (const std::uint32_t s = brep->UpdateSurfaceDomains(); s != 1000) return s;
    }
    ClampFaceDomainToBreaks(face, u, v);
    for (std::uint32_t k = 0; k < newFaces.GetSize(); ++k) ClampFaceDomainToBreaks(newFaces[k], u, v);
    if (again) {
        if (const std::uint32_t s = SplitKitFaceAtBreaks(brep, face, changed); s != 1000) return s;
        for (std::uint32_t k = 0; k < newFaces.GetSize(); ++k)
            if (const std::uint32_t s = SplitKitFaceAtBreaks(brep, newFaces[k], changed); s != 1000) return s;
    }
    return 1000;
}

namespace {

// Collapses the edge when its three samples lie within twice the B-rep's
// tolerance of its start: on the surface through the first trim curve held
// by one of its uses, else on its 3D curve (an edge with neither stays).
// 1000 with collapsed telling whether it went; -1 after a reported failure.
std::int32_t CollapseIfDegenerate(IwBrep& brep, IwEdge* edge, bool& collapsed) {
    collapsed = false;
    const IwTA<IwEdgeuse*>& uses = edge->GetEdgeuses();
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i)
        if (IwCurve* trim = uses[i]->GetTrimCurve()) (void)trim->ReparametrizeWithInterval(edge->GetInterval());
    const IwEdgeuse* carrier = nullptr;
    for (std::uint32_t i = 0; i < uses.GetSize() && carrier == nullptr; ++i)
        if (uses[i]->GetTrimCurve() != nullptr) carrier = uses[i];
    const IwSurface* surface = carrier != nullptr && carrier->GetFace() != nullptr ? carrier->GetFace()->GetSurface()
                                                                                    : nullptr;
    IwVector3d points[3];
    if (carrier != nullptr && surface != nullptr) {
        const IwCurve& trim = *carrier->GetTrimCurve();
        double t[3];
        SampleParameters(trim.GetNaturalInterval(), t);
        const std::int32_t lines[3][2] = {{949, 950}, {952, 953}, {955, 956}};
        for (int k = 0; k < 3; ++k) {
            IwVector3d uv{};
            std::uint32_t s = trim.EvaluatePoint(t[k], uv);
            if (s != 1000) {
                ReportKit(s, lines[k][0]);
                return -1;
            }
            s = surface->EvaluatePoint(IwVector2d{uv.x, uv.y}, points[k]);
            if (s != 1000) {
                ReportKit(s, lines[k][1]);
                return -1;
            }
        }
    } else if (const IwCurve* curve = edge->GetCurve()) {
        double t[3];
        SampleParameters(edge->GetInterval(), t);
        const std::int32_t lines[3] = {964, 966, 968};
        for (int k = 0; k < 3; ++k)
            if (const std::uint32_t s = curve->EvaluatePoint(t[k], points[k]); s != 1000) {
                ReportKit(s, lines[k]);
                return -1;
            }
    } else {
        return 1000;
    }
    const double reach = 2.0 * brep.GetTolerance();
    if (!((points[1] - points[0]).Length() < reach && (points[2] - points[0]).Length() < reach)) return 1000;
    std::uint32_t s = 1000;
    {
        const KitSwitches switches(&brep, false);
        IwVertex* kept = nullptr;
        s = brep.CollapseEdge(edge, kept);
    }
    if (s != 1000) {
        ReportKit(s, 988);
        return -1;
    }
    collapsed = true;
    return 1000;
}

}  // namespace

std::int32_t SplitAtSurfaceBreaks(RkBrepData* data, RkBrepData*& out) {
    out = nullptr;
    if (data == nullptr) return -1;
    IwBrep* converted = nullptr;
    if (ConvertBrepDataToIwBrep(data, false, &converted, false, nullptr) != 0 || converted == nullptr) return -1;
    const KitBrepHolder brep(converted);

    // Two passes; the second reads the face list again, so faces the first
    // made are visited too.
    const std::int32_t passLines[2] = {886, 893};
    std::uint8_t changed = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const IwTA<IwFace*> faces = brep->GetFaces();
        for (std::uint32_t i = 0; i < faces.GetSize(); ++i)
            if (const std::uint32_t s = SplitKitFaceAtBreaks(brep.get(), faces[i], &changed); s != 1000) {
                ReportKit(s, passLines[pass]);
                return -1;
            }
    }

    // Collapses take edges out of the list as it is walked.
    for (std::uint32_t i = 0; i < brep->GetEdges().GetSize();) {
        bool collapsed = false;
        if (CollapseIfDegenerate(*brep, brep->GetEdges()[i], collapsed) != 1000) return -1;
        if (collapsed)
            changed = 1;
        else
            ++i;
    }

    RkgCountedPtr<RkBrepData> result;
    if (changed != 0) {
        (void)brep->UpdateVertexTolerances();
        RkgCountedPtr<RkTopoContext> context;
        if (const std::int32_t s = RkTopoContext::CreateTopoContext(data->TopoContext(), context); s != 0) return s;
        if (context.IsNull()) return -1;
        context->SetBehaviourBit0(true);
        RkBrepData* made = nullptr;
        if (const std::int32_t s = RkBrepData::CreateEmpty(context.GetPointer(), context->Behaviour(), made); s != 0)
            return s;
        result = made;
        if (const std::int32_t s = BuildTopologyFromIwBrep(result.GetPointer(), brep.get(), 1); s != 0) return s;
    } else {
        RkBrepData* copy = nullptr;
        if (const std::int32_t s = data->CopyTopology(copy); s != 0) return s;
        result = copy;
    }

    // Every edge split at its UV breaks. The coedges of each edge are
    // gathered once (the result is its context's only body): a split adds
    // coedges to its new edges only, so the lists of the edges still to come
    // stay as they are.
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    (void)result->GetEdges(edges);
    RkgArray<CoEdgePtr> all;
    (void)result->GetCoEdges(all);
    std::unordered_map<const RkEdge*, RkgArray<CoEdgePtr>> users;
    for (std::uint32_t i = 0; i < all.size; ++i) users[all.data[i]->Edge().GetPointer()].Append(all.data[i]);
    const RkTopoContext* context = result->TopoContext().GetPointer();
    for (std::uint32_t i = 0; i < edges.size && context != nullptr; ++i) {
        RkEdge* edge = edges.data[i].GetPointer();
        const auto found = users.find(edge);
        if (found != users.end()) (void)SplitEdgeUsedBy(context, edge, found->second);
    }
    (void)RkBrepHealer::RemoveDegenerateEdges(*result);
    out = result.Detach();
    return 0;
}
