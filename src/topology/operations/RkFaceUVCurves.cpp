// The UV curves and 3D curves of one face made to agree: missing 3D curves
// from UV curves, missing UV curves from 3D curves, UV curves that leave a
// periodic surface's domain dropped or moved back, and 3D curves of UV curves
// that cross seams built piecewise.

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

Box2 Part2d(const Box3& box) { return Box2(Point2(box.min.x, box.min.y), Point2(box.max.x, box.max.y)); }

// The 2D box of the coedge's UV curve over its interval.
std::int32_t UVCurveBox(const RkCoEdge& coedge, Box2& out) {
    Box3 box;
    const std::int32_t status = coedge.CurveUV()->GetBoundingBox(coedge.CurveUV()->GetInterval(), box);
    out = Part2d(box);
    return status;
}

// A translated clone of the curve by (du, dv) in its parameter plane.
std::int32_t Translated(const RkgCurve& curve, double du, double dv, RkgCountedPtr<RkgCurve>& out) {
    std::int32_t status = curve.Clone(out);
    if (status != 0 || out.IsNull()) {
        return status != 0 ? status : -1;
    }
    RkgAxis2Placement move;
    status = move.Initialize(Point3(du, dv, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return status != 0 ? status : out->Transform(move, nullptr);
}

// The parameter's period count: truncation, one less below 0, each side
// nudged by the slack.
int PeriodIndex(double k, double slack) {
    return k >= 0.0 ? static_cast<int>(k - slack) : static_cast<int>(k + slack) - 1;
}

// The seam strips of a periodic direction: a fiftieth of the period to
// either side of both domain ends, a hundredth beyond the other direction.
void AddSeamStrips(const Box2& domain, bool inU, RkgArray<Box2>& strips) {
    const double widthU = domain.max.x - domain.min.x, widthV = domain.max.y - domain.min.y;
    if (inU) {
        for (const double at : {domain.min.x, domain.max.x}) {
            strips.Append(Box2(Point2(at - 0.02 * widthU, domain.min.y - 0.01 * widthV),
                               Point2(at + 0.02 * widthU, domain.max.y + 0.01 * widthV)));
        }
    } else {
        for (const double at : {domain.min.y, domain.max.y}) {
            strips.Append(Box2(Point2(domain.min.x - 0.01 * widthU, at - 0.02 * widthV),
                               Point2(domain.max.x + 0.01 * widthU, at + 0.02 * widthV)));
        }
    }
}

// The coedge's 3D curve from its UV curve on the surface, turned to the
// coedge's sense: the status of the space curve, or -1 when the turn fails.
std::int32_t SpaceCurveOf(const RkgSurface& surface, const RkCoEdge& coedge, double& tolerance,
                          RkgCountedPtr<RkgCurve>& out) {
    const std::int32_t status =
        surface.MakeSpaceCurve(*coedge.CurveUV(), coedge.CurveUV()->GetInterval(), &tolerance, out);
    if (status != 0 || out.IsNull()) {
        return status;
    }
    if (coedge.GetOrientationWithLoop() != coedge.GetOrientationUV() && out->Reverse() != 0) {
        out = nullptr;
        return -1;
    }
    return 0;
}

// How far beyond the domain, in periods, a projected curve may reach and
// still count as inside: the projection's own rounding.
constexpr double kPeriodSlack = 1e-6;

// The whole periods that move a curve spanning [low, high] in one periodic
// direction into [min, max]. A curve on the seam fits at both ends; highEnd
// picks between them. A curve that fits nowhere (wider than the domain, or
// across its end) has its middle brought into the domain's period.
double PeriodShift(double low, double high, double min, double max, double period, bool highEnd) {
    if (!(std::isfinite(period) && period > 0.0 && std::isfinite(low) && std::isfinite(high))) {
        return 0.0;
    }
    const double slack = kPeriodSlack * period;
    const double first = std::ceil((min - slack - low) / period);
    const double last = std::floor((max + slack - high) / period);
    if (first > last) {
        return -std::floor((0.5 * (low + high) - min) / period);
    }
    return highEnd ? last : first;
}

// The projected UV curve of a coedge moved by whole periods into the face's
// domain. The face lies to the left of its coedges in the parameter plane
// (to the right in a loop against the surface): a coedge running up a u
// seam sits at its high end, one running along a v seam in +u at its low
// end.
std::int32_t MoveIntoDomain(const Box2& domain, const bool periodic[2], const double period[2], bool forward,
                            bool loopReversed, RkgCountedPtr<RkgCurve>& uv) {
    if (!periodic[0] && !periodic[1]) {
        return 0;
    }
    Box3 box;
    Point3 start, end;
    std::int32_t status = uv->GetBoundingBox(uv->GetInterval(), box);
    if (status == 0) {
        status = uv->GetEndPoints(start, end);
    }
    if (status != 0) {
        return status;
    }
    const double alongU = forward ? end.x - start.x : start.x - end.x;
    const double alongV = forward ? end.y - start.y : start.y - end.y;
    const double ku = periodic[0] ? PeriodShift(box.min.x, box.max.x, domain.min.x, domain.max.x, period[0],
                                                (alongV > 0.0) != loopReversed)
                                  : 0.0;
    const double kv = periodic[1] ? PeriodShift(box.min.y, box.max.y, domain.min.y, domain.max.y, period[1],
                                                (alongU > 0.0) == loopReversed)
                                  : 0.0;
    if (ku == 0.0 && kv == 0.0) {
        return 0;
    }
    RkgCountedPtr<RkgCurve> moved;
    status = Translated(*uv, ku * period[0], kv * period[1], moved);
    if (status != 0) {
        return status;
    }
    uv = moved;
    return 0;
}

}  // namespace

int CompareDoubles(const void* a, const void* b) {
    const double x = *static_cast<const double*>(a);
    const double y = *static_cast<const double*>(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

std::int32_t ComputeSpaceCurveAcrossSeams(const RkgSurface& surface, bool periodicU, bool periodicV,
                                          const RkgCurve& uvCurve, double tolerance, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    Box2 domain;
    surface.GetDomain(domain);
    const bool periodic[2] = {periodicU, periodicV};
    const double dmin[2] = {domain.min.x, domain.min.y};
    const double dmax[2] = {domain.max.x, domain.max.y};
    double period[2];
    for (int d = 0; d < 2; ++d) {
        period[d] = dmax[d] - dmin[d];
        if (periodic[d] && !(std::isfinite(period[d]) && period[d] > 0.0)) {
            return -1;
        }
    }
    const Interval range = uvCurve.GetInterval();
    Box3 box3;
    std::int32_t status = uvCurve.GetBoundingBox(range, box3);
    if (status != 0) {
        return status;
    }
    const double cmin[2] = {box3.min.x, box3.min.y};
    const double cmax[2] = {box3.max.x, box3.max.y};

    // 1. Where the curve crosses the seam lines.
    RkgArray<double> splits;
    const auto listOnce = [&splits](double value) {
        for (std::uint32_t i = 0; i < splits.size; ++i) {
            if (splits.data[i] == value) {
                return;
            }
        }
        splits.Append(value);
    };
    for (int d = 0; d < 2; ++d) {
        const double step = period[d];
        if (!(std::isfinite(step) && step > 0.0)) {
            continue;
        }
        double s = dmin[d];
        if (s > cmin[d]) {
            s -= std::ceil((s - cmin[d]) / step) * step;
        }
        s += step;
        const double m = std::fabs(cmin[d] - cmax[d]) / 10.0;
        // At most the seams the box spans, plus two.
        const double spanned = std::floor((cmax[d] - s) / step) + 2.0;
        const int steps = periodic[d] ? static_cast<int>(std::fmin(std::fmax(spanned, 1.0), 1e6)) : 1;
        double at = s;
        for (int k = 0; k < steps && at < cmax[d]; ++k, at += step) {
            const Point3 from = d == 0 ? Point3(at, cmin[1] - m, 0) : Point3(cmin[0] - m, at, 0);
            const Point3 to = d == 0 ? Point3(at, cmax[1] + m, 0) : Point3(cmax[0] + m, at, 0);
            RkgCountedPtr<RkgCurve> line;
            status = MakeLineSegment(from, to, 2, line);
            if (status != 0) {
                return status;
            }
            RkgArray<RkSolverSolution> solutions;
            status = palvex::detail::BrepServices().intersectCurves(uvCurve, range, *line, line->GetInterval(),
                                                                    &tolerance, solutions);
            if (status != 0) {
                return status;
            }
            for (std::uint32_t i = 0; i < solutions.size; ++i) {
                listOnce(solutions.data[i].points[0].parameter);
            }
        }
    }
    // 2. With the ends, sorted, neighbours closer than 1e-12 merged.
    listOnce(range.min);
    listOnce(range.max);
    const auto ascending = [](double a, double b) { return CompareDoubles(&a, &b) < 0; };
    std::sort(splits.data, splits.data + splits.size, ascending);
    RkgArray<double> parameters;
    for (std::uint32_t i = 0; i < splits.size; ++i) {
        if (parameters.size == 0 || splits.data[i] - parameters.data[parameters.size - 1] >= 1e-12) {
            parameters.Append(splits.data[i]);
        }
    }
    const double precision = tolerance / 10.0;
    const auto indexOf = [&](const Point3& q, int d, double slack, bool rounded) {
        if (!(std::isfinite(period[d]) && period[d] > 0.0)) {
            return 0;
        }
        const double k = (d == 0 ? q.x - dmin[0] : q.y - dmin[1]) / period[d];
        return rounded ? PeriodIndex(k, slack) : (k >= 0.0 ? static_cast<int>(k) : static_cast<int>(k) - 1);
    };

    // 3. Whether some piece needs rebuilding.
    bool rebuild = false;
    for (std::uint32_t i = 0; i + 1 < parameters.size && !rebuild; ++i) {
        const double a = parameters.data[i], b = parameters.data[i + 1];
        Point3 q;
        status = uvCurve.EvaluatePoint(0.5 * (a + b), &precision, 0, q);
        if (status != 0) {
            return status;
        }
        const int ku = indexOf(q, 0, 0.0, false), kv = indexOf(q, 1, 0.0, false);
        if (ku == 0 && kv == 0) {
            continue;
        }
        int d;
        int k;
        if (ku == -1 || ku == 1) {
            d = 0;
            k = ku;
        } else if (kv == -1 || kv == 1) {
            d = 1;
            k = kv;
        } else {
            rebuild = true;
            break;
        }
        // A line of constant d beyond the domain's end on the piece's side.
        const double at = periodic[d] ? (k < 0 ? dmin[d] - period[d] / 2.0 : dmax[d] + period[d] / 2.0)
                                      : (k < 0 ? dmin[d] : dmax[d]);
        const int o = 1 - d;
        const Point3 from = d == 0 ? Point3(at, dmin[1], 0) : Point3(dmin[0], at, 0);
        const Point3 to = d == 0 ? Point3(at, dmax[1], 0) : Point3(dmax[0], at, 0);
        RkgCountedPtr<RkgCurve> line;
        status = MakeLineSegment(from, to, 2, line);
        if (status != 0) {
            return status;
        }
        Point3 pa, pb;
        status = uvCurve.EvaluatePoint(a, &precision, 0, pa);
        if (status == 0) {
            status = uvCurve.EvaluatePoint(b, &precision, 0, pb);
        }
        if (status != 0) {
            return status;
        }
        // The segment runs from the domain's start along the other direction.
        const double ca = (o == 0 ? pa.x : pa.y) - dmin[o];
        const double cb = (o == 0 ? pb.x : pb.y) - dmin[o];
        RkgArray<RkSolverSolution> solutions;
        status = palvex::detail::BrepServices().solveCurveCurve(uvCurve, Interval(a, b), *line,
                                                                Interval(std::fmin(ca, cb), std::fmax(ca, cb)),
                                                                &precision, !periodic[d], solutions, nullptr);
        if (status != 0) {
            return status;
        }
        if (solutions.size == 0) {
            rebuild = true;
            break;
        }
        Point3 crossing;
        status = uvCurve.EvaluatePoint(solutions.data[0].points[0].parameter, &precision, 0, crossing);
        if (status != 0) {
            return status;
        }
        const Point2 uv(crossing.x, crossing.y);
        Point3 s1, s2;
        status = surface.Evaluate(uv, 0, &precision, 1, &s1);
        if (status == 0) {
            status = surface.Evaluate(Box2ClampPoint(domain, uv), 0, &precision, 0, &s2);
        }
        if (status != 0) {
            return status;
        }
        const double dx = s1.x - s2.x, dy = s1.y - s2.y, dz = s1.z - s2.z;
        rebuild = std::sqrt(dx * dx + dy * dy + dz * dz) > tolerance / 2.0;
    }
    if (!rebuild) {
        return 0;
    }

    // 4. Piece by piece, each moved back into the domain.
    RkgApproximationParameters approximation;
    approximation.tolerance = tolerance;
    const double n = static_cast<double>(parameters.size);
    RkgCountedPtr<RkgCurve> result;
    for (std::uint32_t i = 0; i + 1 < parameters.size; ++i) {
        const double a = parameters.data[i], b = parameters.data[i + 1];
        Point3 q;
        status = uvCurve.EvaluatePoint(0.5 * (a + b), &precision, 0, q);
        if (status != 0) {
            return status;
        }
        int ku = indexOf(q, 0, 1e-12, true), kv = indexOf(q, 1, 1e-12, true);
        RkgCountedPtr<RkgCurve> piece;
        status = uvCurve.Clone(piece);
        if (status != 0) {
            return status;
        }
        if (piece.IsNull() || piece->TrimToInterval(Interval(a, b)) != 0) {
            continue;
        }
        if ((ku != 0 && periodicU) || (kv != 0 && periodicV)) {
            RkgCountedPtr<RkgCurve> moved;
            status = Translated(*piece, periodicU ? -period[0] * ku : 0.0, periodicV ? -period[1] * kv : 0.0, moved);
            if (status != 0) {
                return status;
            }
            piece = moved;
            ku = periodicU ? 0 : ku;
            kv = periodicV ? 0 : kv;
        }
        double pieceTolerance = tolerance;
        RkgCountedPtr<RkgCurve> space;
        if (ku != 0 || kv != 0) {
            // Beyond a bounded direction: a copy of the surface widened to the curve.
            RkgCountedPtr<RkgSurface> widened;
            status = surface.Clone(widened);
            if (status != 0) {
                return status;
            }
            if (!widened.IsNull() && widened->SetDomain(Part2d(box3)) == 0) {
                status = widened->MakeSpaceCurve(*piece, Interval(a, b), &pieceTolerance, space);
            } else {
                status = surface.MakeSpaceCurve(*piece, Interval(a, b), &pieceTolerance, space);
            }
        } else {
            status = surface.MakeSpaceCurve(*piece, Interval(a, b), &pieceTolerance, space);
        }
        if (status != 0) {
            return status;
        }
        if (space.IsNull()) {
            continue;
        }
        RkgCountedPtr<RkgCurve> spline;
        status = space->ConvertToBSpline(nullptr, approximation, nullptr, spline);
        if (status != 0) {
            return status;
        }
        if (spline.IsNull()) {
            continue;
        }
        if (result.IsNull()) {
            result = spline;
            continue;
        }
        double length = 0.0;
        status = spline->GetLength(spline->GetInterval(), &precision, length);
        if (status != 0) {
            return status;
        }
        if (length > precision / n) {
            status = result->Append(*spline, std::fmin(precision / n, length / 10.0));
            if (status != 0) {
                return status;
            }
        }
    }
    if (result.IsNull()) {
        return -1;
    }
    // 5. Over the UV curve's interval.
    status = result->SetInterval(range);
    if (status != 0) {
        return status;
    }
    out = result;
    return 0;
}

std::int32_t RkFace::RepairPeriodicUVCurves(RkTopoContext& context) {
    const RkgSurface& surfaceRef = palvex::detail::NonNull(surface.GetPointer());
    const bool periodicU = surfaceRef.IsPeriodic(1);
    const bool periodicV = surfaceRef.IsPeriodic(0);
    if (!periodicU && !periodicV) {
        return 0;
    }
    Box2 domain;
    surfaceRef.GetDomain(domain);
    const double periodU = domain.max.x - domain.min.x;
    const double periodV = domain.max.y - domain.min.y;
    double t = std::fmax(context.GetTolerance(), tolerance);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    GetCoEdges(coedges);

    // Curves leaving the domain.
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
        Box2 b;
        if (coedge.CurveUV().IsNull()) {
            continue;
        }
        if (UVCurveBox(coedge, b) != 0) {
            return -1;
        }
        if (Box2Contains(domain, b, false)) {
            continue;
        }
        RkEdge& edge = palvex::detail::NonNull(coedge.Edge().GetPointer());
        if (!edge.Curve().IsNull()) {
            coedge.SetCurveUV(nullptr);
            continue;
        }
        RkgCountedPtr<RkgCurve> rebuilt;
        if (ComputeSpaceCurveAcrossSeams(surfaceRef, periodicU, periodicV, *coedge.CurveUV(), t, rebuilt) != 0) {
            return -1;
        }
        if (!rebuilt.IsNull()) {
            if (coedge.GetOrientationWithLoop() != coedge.GetOrientationUV() && rebuilt->Reverse() != 0) {
                return -1;
            }
            coedge.SetCurveUV(nullptr);
            edge.SetCurve(rebuilt.GetPointer());
            edge.SetTolerance(std::fmax(edge.GetTolerance(), context.GetTolerance()));
            continue;
        }
        // Whole periods away: moved back.
        const double cu = 0.5 * (b.min.x + b.max.x), cv = 0.5 * (b.min.y + b.max.y);
        const double ku = periodicU ? -std::floor((cu - domain.min.x) / periodU) : 0.0;
        const double kv = periodicV ? -std::floor((cv - domain.min.y) / periodV) : 0.0;
        if (std::fabs(ku) > 1e-12 || std::fabs(kv) > 1e-12) {
            RkgCountedPtr<RkgCurve> moved;
            if (Translated(*coedge.CurveUV(), ku * periodU, kv * periodV, moved) == 0) {
                coedge.SetCurveUV(moved.GetPointer());
            }
        }
    }

    RkgArray<Box2> strips;
    if (periodicU) {
        AddSeamStrips(domain, true, strips);
    }
    if (periodicV) {
        AddSeamStrips(domain, false, strips);
    }
    if (coedges.size == 1) {
        return 0;
    }
    // Curves in a seam strip that jump from their neighbours in the loop.
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& coedge = *coedges.data[i];
        Box2 b;
        if (coedge.CurveUV().IsNull()) {
            continue;
        }
        if (UVCurveBox(coedge, b) != 0) {
            return -1;
        }
        bool inStrip = false;
        for (std::uint32_t s = 0; s < strips.size && !inStrip; ++s) {
            inStrip = Box2Contains(strips.data[s], b, false);
        }
        if (!inStrip) {
            continue;
        }
        const RkCoEdge* previous = coedge.GetPreviousInLoop();
        const RkCoEdge* next = coedge.GetNextInLoop();
        const bool previousUV = previous != nullptr && !previous->CurveUV().IsNull();
        const bool nextUV = next != nullptr && !next->CurveUV().IsNull();
        bool discontinuous = !previousUV && !nextUV;
        if (!discontinuous) {
            Point2 start, end, previousEnd, nextStart;
            if (coedge.EvaluateStartPoint(start) != 0 || coedge.EvaluateEndPoint(end) != 0 ||
                (previousUV && previous->EvaluateEndPoint(previousEnd) != 0) ||
                (nextUV && next->EvaluateStartPoint(nextStart) != 0)) {
                return -1;
            }
            const auto jumps = [&](double period, double Point2::*axis) {
                return (previousUV && period / 10.0 < std::fabs(start.*axis - previousEnd.*axis)) ||
                       (nextUV && period / 10.0 < std::fabs(end.*axis - nextStart.*axis));
            };
            discontinuous = (periodicU && jumps(periodU, &Point2::x)) || (periodicV && jumps(periodV, &Point2::y));
        }
        if (!discontinuous) {
            continue;
        }
        RkEdge& edge = palvex::detail::NonNull(coedge.Edge().GetPointer());
        if (!edge.Curve().IsNull()) {
            coedge.SetCurveUV(nullptr);
            continue;
        }
        const double saved = t;
        RkgCountedPtr<RkgCurve> made;
        const std::int32_t status = SpaceCurveOf(surfaceRef, coedge, t, made);
        if (status != 0) {
            return status;
        }
        if (!made.IsNull()) {
            coedge.SetCurveUV(nullptr);
            edge.SetCurve(made.GetPointer());
            edge.SetTolerance(saved);
        }
    }
    return 0;
}

std::int32_t RkFace::ComputeUVCurves(RkTopoContext& context) {
    if (context.IsBehaviourBit1Set()) {
        const std::int32_t status = RepairPeriodicUVCurves(context);
        if (status != 0) {
            return status;
        }
    }
    if (surface.IsNull()) {
        return 200;
    }
    double t = std::fmax(context.GetTolerance(), tolerance);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    GetCoEdges(coedges);
    std::uint32_t failed = 0;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
        if (!coedge.Curve3d().IsNull()) {
            continue;
        }
        if (coedge.CurveUV().IsNull()) {
            return 200;
        }
        RkgCountedPtr<RkgCurve> made;
        if (SpaceCurveOf(*surface, coedge, t, made) != 0 || made.IsNull()) {
            ++failed;
            continue;
        }
        RkEdge& edge = palvex::detail::NonNull(coedge.Edge().GetPointer());
        edge.SetCurve(made.GetPointer());
        if (edge.GetTolerance() > t) {
            edge.SetTolerance(t);
        }
    }
    if (failed == 0) {
        return 0;
    }
    return HasCurves3d() ? 0 : -1;
}

std::int32_t palvex::detail::ProjectToOneUVCurve(const RkgSurface& surface, const RkgCurve& curve,
                                                 const Interval& interval, const double* tolerance,
                                                 RkgCountedPtr<RkgCurve>& out) {
    RkgArray<RkgCurve*> pieces;
    double reached = 0.0;
    const std::int32_t status =
        BrepServices().uvCurvesOnSurface(surface, curve, interval, tolerance, reached, pieces, 0);
    // The new curves are ours to adopt, the extra pieces to free.
    std::vector<RkgCountedPtr<RkgCurve>> adopted;
    for (std::uint32_t k = 0; k < pieces.size; ++k) {
        adopted.emplace_back(pieces.data[k]);
    }
    if (status != 0 || adopted.size() != 1 || adopted[0].IsNull()) {
        return -1;
    }
    out = adopted[0];
    return 0;
}

std::int32_t RkFace::ComputeMissingUVCurves(RkTopoContext& context) {
    if (surface.IsNull()) {
        return 200;
    }
    const RkgSurface& surfaceRef = *surface;
    const double t = std::fmax(context.GetTolerance(), tolerance);
    Box2 surfaceDomain;
    surfaceRef.GetDomain(surfaceDomain);
    Box2 domain;
    GetUVDomain(domain);
    const bool periodic[2] = {surfaceRef.IsPeriodic(1), surfaceRef.IsPeriodic(0)};
    const double period[2] = {surfaceDomain.max.x - surfaceDomain.min.x, surfaceDomain.max.y - surfaceDomain.min.y};
    // A coedge that cannot be given its curve does not stop the others: the
    // face keeps what could be made and answers the last failure.
    std::int32_t status = 0;
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& loop = palvex::detail::NonNull(loops.data[l].GetPointer());
        const bool loopReversed = loop.GetOrientationWithSurface() == 0;
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[c].GetPointer());
            if (!coedge.CurveUV().IsNull()) {
                continue;
            }
            const RkEdge* edge = coedge.Edge().GetPointer();
            if (edge == nullptr || edge->Curve().IsNull()) {
                // A collapsed boundary needs no curve; any other coedge is
                // left without geometry in the parameter plane.
                if (!loop.IsSingular()) {
                    status = 200;
                }
                continue;
            }
            Interval range;
            edge->GetInterval(range);
            RkgCountedPtr<RkgCurve> uv;
            const std::uint8_t sense = coedge.GetOrientationWithLoop();
            if (palvex::detail::ProjectToOneUVCurve(surfaceRef, *edge->Curve(), range, &t, uv) != 0 ||
                MoveIntoDomain(domain, periodic, period, sense != 0, loopReversed, uv) != 0) {
                status = -1;
                continue;
            }
            // The projection runs with the edge's curve, so the UV curve
            // takes the coedge's sense with the loop.
            (void)coedge.SetCurveUVAndOrientation(uv.GetPointer(), sense);
        }
    }
    return status;
}
