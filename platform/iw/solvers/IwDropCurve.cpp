// The general projection of a 3D curve onto a surface: the first point, the
// march with its next-point step, the fit of the UV curves and their split
// at seams. Choices of this toolkit where the step leaves them open:
// - the first step is an eighth of the interval, or of the span between two
//   breaks of the curve; an accepted step grows by at most 2×, up to a
//   quarter of the interval, and never so far that the predicted UV chord
//   reaches a quarter of the domain in either direction;
// - a step whose foot lies farther from (or nearer to) the curve point than
//   the last foot did, by more than the curve moved, is rejected (1021): it
//   jumped to another branch of the distance;
// - a rejected step (1020, 1021, a failing call) halves; more than 6
//   failures in a row end the march, and so does 1022;
// - the march points with their UV tangents are joined by cubic Hermite
//   pieces: a C1 cubic B-spline with double interior knots;
// - the deviation is measured at the march points and half-way between
//   them; a curve above the tolerance is marched again with the largest step
//   halved, at most 4 times; one still above 10 × the tolerance gives 1001,
//   one in between is kept and its deviation reported;
// - a step that the seam test rejects in a closed direction ends the current
//   UV curve on the domain boundary (the crossing found by bisection) and
//   starts the next one on the other side.
// Everything the march makes for itself is owned and released on every exit.

#include "iw/solvers/IwDropCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"

namespace {

constexpr double kDomainEdge = 1e-6;
constexpr int kNewtonSteps = 20;
constexpr int kMaxFailures = 6;
constexpr int kMaxRefits = 4;
constexpr int kMaxSeamCrossings = 64;
constexpr double kSolveTolerance = 5e-9;

struct Destroyer {
    void operator()(IwObject* object) const {
        if (object != nullptr) object->Destroy(1);
    }
};
template <class T>
using Owner = std::unique_ptr<T, Destroyer>;

// Releases every curve of the list unless handed over.
struct CurveList {
    std::vector<IwCurve*> curves;
    CurveList() = default;
    CurveList(const CurveList&) = delete;
    CurveList& operator=(const CurveList&) = delete;
    ~CurveList() {
        for (IwCurve* c : curves)
            if (c != nullptr) c->Destroy(1);
    }
};

bool Finite(const IwVector2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

IwVector2d Clamp(const IwVector2d& p, const IwExtent2d& box) {
    return {std::clamp(p.x, box.u.min, box.u.max), std::clamp(p.y, box.v.min, box.v.max)};
}

bool NearOrOutside(const IwVector2d& p, const IwExtent2d& box) {
    return !(p.x > box.u.min + kDomainEdge && p.x < box.u.max - kDomainEdge && p.y > box.v.min + kDomainEdge &&
             p.y < box.v.max - kDomainEdge);
}

double Width(const IwExtent2d& box, std::uint32_t direction) {
    return direction == 0 ? box.u.GetLength() : box.v.GetLength();
}

double Along(const IwVector2d& p, std::uint32_t direction) { return direction == 0 ? p.x : p.y; }
double& Along(IwVector2d& p, std::uint32_t direction) { return direction == 0 ? p.x : p.y; }

// The tangent in the direction that does not collapse at a degenerate
// point: the free component stays 0 there.
std::uint32_t OneSidedTangent(const IwSurface& surface, const IwVector2d& uv, std::uint32_t collapsed,
                              const IwVector3d& dx, IwVector2d& tangent) {
    IwTA<IwVector3d> d;
    const std::uint32_t status = surface.Evaluate(uv, 1, 1, true, true, d);
    if (status != 1000) return status;
    // Entry 1 is ∂/∂v, entry 2 ∂/∂u; the collapsed iso-curve runs along
    // `collapsed`, so the other partial carries the motion.
    const IwVector3d& along = collapsed == 0 ? d[1] : d[2];
    const double n2 = along.Dot(along);
    if (!(n2 > 1e-300)) return 1007;
    tangent = {0, 0};
    Along(tangent, 1 - collapsed) = dx.Dot(along) / n2;
    return 1000;
}

struct Solve {
    bool found = false;
    IwVector2d uv{0, 0};
};

// One local solve of the step's pair: extended when extrapolating (or with
// the caller's tolerance on an adapter), else, or when that fails, the
// short form.
Solve LocalSolve(const IwSurface& surface, const IwExtent2d& domain, std::uint32_t kind, const IwVector3d& x,
                 const IwVector2d& guess, bool extrapolate, const double* adapterTolerance) {
    Solve out;
    std::uint32_t found = 0;
    IwSolution solution{};
    if (adapterTolerance != nullptr) {
        if (surface.LocalPointSolveExtended(domain, kind, x, &guess, *adapterTolerance, true, found, solution, true) ==
                1000 &&
            found != 0) {
            out.found = true;
            out.uv = Clamp({solution.parameters[0], solution.parameters[1]}, surface.GetUVDomain());
        }
        return out;
    }
    if (extrapolate && surface.LocalPointSolveExtended(domain, kind, x, &guess, kSolveTolerance, true, found,
                                                       solution, true) == 1000) {
        out.found = found != 0;
        out.uv = {solution.parameters[0], solution.parameters[1]};
        return out;
    }
    found = 0;
    if (surface.LocalPointSolve(domain, kind, x, &guess, found, solution) == 1000 && found != 0) {
        out.found = true;
        out.uv = {solution.parameters[0], solution.parameters[1]};
    }
    return out;
}

// The foot of x on the plane, when it lies inside the domain clear of its
// boundary, where no clamp or boundary test of the general step applies. A
// zero coordinate is +0, as the Newton step's last sum leaves it.
bool AxisPlaneFoot(const IwAxisPlane& plane, const IwExtent2d& domain, const IwVector3d& x, IwVector2d& uv) {
    const double c[3] = {x.x, x.y, x.z};
    uv = {plane.sign[0] * c[plane.axis[0]] + 0.0, plane.sign[1] * c[plane.axis[1]] + 0.0};
    return Finite(uv) && !NearOrOutside(uv, domain);
}

// A march on an axis plane met a point whose foot it cannot read off (not a
// toolkit status): the march starts again through the solves.
constexpr std::uint32_t kLeftAxisPlane = 1;

}  // namespace

std::uint32_t IwRefineFootPoint(const IwSurface& surface, const IwOffsetSurface& offset, const IwExtent2d& domain,
                                const IwVector2d& start, const IwVector3d& x, const IwVector3d&, double tolerance,
                                bool extrapolate, IwVector2d& uv, bool& within, std::uint32_t& inner,
                                double& squaredDistance) {
    within = false;
    inner = 1021;
    squaredDistance = 0.0;
    uv = start;
    IwTA<IwVector3d> d;
    const double scale = 1.0 + std::fabs(start.x) + std::fabs(start.y);
    // At offset 0 the offset surface is the target itself, which also
    // evaluates where its normal does not exist (a collapsed edge).
    const IwSurface& onto = offset.GetOffsetDistance() == 0.0 ? surface : static_cast<const IwSurface&>(offset);
    // The Gauss-Newton step at uv towards the foot of X, and the length of
    // its image: the part of X - O(uv) along the surface.
    const auto stepAt = [&](const IwVector2d& at, IwVector2d& step, double& along) -> std::uint32_t {
        const std::uint32_t status =
            onto.EvaluateExtended(at, 1, 1, false, false, 0, kSolveTolerance, extrapolate ? 1 : 0, d);
        if (status != 1000) return status;
        const IwVector3d r = x - d[0];
        const IwVector3d& su = d[2];
        const IwVector3d& sv = d[1];
        const double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv);
        const double det = a * c - b * b;
        step = {0, 0};
        if (std::fabs(det) > 1e-24 * (a * c + 1e-300)) {
            const double ru = su.Dot(r), rv = sv.Dot(r);
            step = {(c * ru - b * rv) / det, (a * rv - b * ru) / det};
        } else if (a >= c && a > 0) {
            step = {su.Dot(r) / a, 0};
        } else if (c > 0) {
            step = {0, sv.Dot(r) / c};
        }
        along = (su * step.x + sv * step.y).Length();
        return Finite(step) ? 1000 : 1001;
    };
    IwVector2d step{};
    double along = HUGE_VAL;
    // Whether the last step left uv at its very bits: the step and its image
    // length there are then already known.
    bool settled = false;
    for (int k = 0; k < kNewtonSteps; ++k) {
        const std::uint32_t status = stepAt(uv, step, along);
        if (status != 1000) return status;
        IwVector2d moved = uv + step;
        if (!extrapolate) moved = Clamp(moved, domain);
        const double change = (moved - uv).Length();
        settled = std::memcmp(&moved, &uv, sizeof uv) == 0;
        uv = moved;
        if (change <= 1e-15 * scale) break;
    }
    std::uint32_t status = settled ? 1000 : stepAt(uv, step, along);
    IwVector3d s{};
    if (status == 1000) status = surface.EvaluatePointExtended(uv, kSolveTolerance, extrapolate ? 1 : 0, s);
    if (status != 1000) return status;
    // The foot is reached when what is left of X - O(uv) stands normal to
    // the surface within the tolerance; a clamped iteration leaves more.
    if (along <= tolerance) {
        within = true;
        inner = 1000;
        squaredDistance = (s - x).Dot(s - x);
        return 1000;
    }
    inner = NearOrOutside(uv, domain) ? 1020 : 1021;
    return 1000;
}

namespace {

// The completion of an accepted step at uv: the offset through the curve
// point, the UV tangent and the state for the next step.
std::uint32_t CompleteStep(const IwSurface& surface, const IwVector3d& dx, const IwVector3d& x, bool extrapolate,
                           IwVector2d uv, const IwMarchPoint& previous, IwMarchState& state, IwMarchPoint& next,
                           IwNextPointReport& out) {
    const std::uint32_t flag = extrapolate ? 1 : 0;
    IwVector3d s{}, n{};
    std::uint32_t status = surface.EvaluatePointExtended(uv, kSolveTolerance, flag, s);
    if (status != 1000) return status;
    const IwVector3d d = x - s;
    status = surface.EvaluateNormalExtended(uv, true, true, kSolveTolerance, flag, n);
    if (status != 1000 && extrapolate) status = surface.EvaluateNormalExtended(uv, true, true, kSolveTolerance, 0, n);
    if (status != 1000) return status;
    // The offset surface is S + distance · N: on the side of N the distance
    // is positive, so that it passes through X.
    const double signedDistance = n.Dot(d) < 0.0 ? -d.Length() : d.Length();
    status = state.offset->SetOffsetDistance(state.baseOffset + signedDistance);
    if (status != 1000) return status;
    if (!extrapolate) uv = Clamp(uv, state.offset->GetUVDomain());
    IwVector2d tangent{};
    status = state.offset->GetOffsetDistance() == 0.0
                 ? 1001
                 : state.offset->ComputeUVTangentExtended(uv, true, true, 1, dx, kSolveTolerance, flag, tangent);
    if (status != 1000) status = surface.ComputeUVTangent(uv, true, true, 1, dx, tangent);
    if (status != 1000 && out.degenerate) status = OneSidedTangent(surface, uv, out.degenerateDirection, dx, tangent);
    if (status != 1000) return status;
    if (out.degenerate) Along(tangent, out.degenerateDirection) = Along(uv, out.degenerateDirection) -
                                                                 Along(previous.uv, out.degenerateDirection);
    state.referenceNormal = n;
    next.uv = uv;
    next.tangent = tangent;
    const IwVector2d moved = uv - previous.uv;
    if (moved.Dot(moved) < 1e-24) return 1022;
    return 1000;
}

// The next-point step on an axis plane (its foot read off the curve point,
// the completion the general step's): what my_get_next_point gives there,
// or kLeftAxisPlane where the foot is outside the domain or too near its
// boundary for that to be known.
std::uint32_t NextPointOnAxisPlane(const IwSurface& surface, const IwAxisPlane& plane, const IwExtent2d& domain,
                                   const IwCurve& curve, const IwMarchPoint& previous, double newT,
                                   IwMarchState& state, IwMarchPoint& next, double& squaredDistance,
                                   IwNextPointReport& out) {
    out = IwNextPointReport{};
    squaredDistance = 0.0;
    if (state.offset == nullptr) return 1006;
    IwTA<IwVector3d> cx;
    std::uint32_t status = curve.Evaluate(newT, 1, true, cx);
    if (status != 1000) return status;
    const IwVector3d x = cx[0], dx = cx[1];
    IwVector2d uv{};
    if (!AxisPlaneFoot(plane, domain, x, uv)) return kLeftAxisPlane;
    // The refinement's distance at the foot it accepted.
    IwVector3d s{};
    status = surface.EvaluatePointExtended(uv, kSolveTolerance, 0, s);
    if (status != 1000) return status;
    squaredDistance = (s - x).Dot(s - x);
    return CompleteStep(surface, dx, x, false, uv, previous, state, next, out);
}

}  // namespace

std::uint32_t my_get_next_point(const IwSurface& surface, const IwExtent2d& domain, const IwCurve& curve,
                                double previousT, const IwMarchPoint& previous, double newT, double tolerance,
                                bool extrapolate, const double* degeneracyTolerance, IwMarchState& state,
                                IwMarchPoint& next, double& squaredDistance, IwNextPointReport* report) {
    IwNextPointReport local;
    IwNextPointReport& out = report != nullptr ? *report : local;
    out = IwNextPointReport{};
    squaredDistance = 0.0;
    if (state.offset == nullptr) return 1006;
    const IwOffsetSurface& offset = *state.offset;

    // 1. Prediction along the previous tangent.
    IwVector2d guess = previous.uv + previous.tangent * (newT - previousT);
    if (!extrapolate) guess = Clamp(guess, domain);
    if (!Finite(guess)) guess = previous.uv;

    // 2. A guess on the far side of a fold goes back to the previous point.
    {
        IwVector3d n{};
        if (surface.EvaluateNormalExtended(guess, true, true, 1e-12, 1, n) == 1000 &&
            n.Dot(state.referenceNormal) < 0.0)
            guess = previous.uv;
    }
    out.guess = guess;

    // 3. The curve point and its derivative, from the left.
    IwTA<IwVector3d> cx;
    std::uint32_t status = curve.Evaluate(newT, 1, true, cx);
    if (status != 1000) return status;
    const IwVector3d x = cx[0], dx = cx[1];

    // 4. Refinement from the guess.
    IwVector2d refined{};
    bool within = false;
    std::uint32_t inner = 1000;
    status = IwRefineFootPoint(surface, offset, domain, guess, x, dx, tolerance, extrapolate, refined, within, inner,
                               squaredDistance);
    if (status != 1000) return status;

    // 5. Local solves: kind 5 (the foot nearest the guess), then kind 0.
    const bool adapter = surface.IsKindOf(IwTypeIds::RkSurface);
    Solve solve = LocalSolve(surface, domain, 5, x, guess, extrapolate, adapter ? &tolerance : nullptr);
    if (!solve.found) solve = LocalSolve(surface, domain, 0, x, guess, extrapolate, nullptr);

    // 6. At a degenerate point the free parameter comes from the guess.
    std::uint32_t collapsed = 0;
    if (solve.found && surface.IsPointDegenerate(solve.uv, collapsed, degeneracyTolerance)) {
        out.degenerate = true;
        out.degenerateDirection = collapsed;
        Along(solve.uv, collapsed) = Along(guess, collapsed);
    }

    // 7. Acceptance, in at most two passes.
    status = 1000;
    bool globalUsed = false;
    std::uint32_t globalCount = 0;
    IwVector2d uv = previous.uv;
    for (int pass = 0; pass < 2; ++pass) {
        if (!solve.found) {
            IwSolutionArray all;
            std::uint32_t s = surface.GlobalPointSolveExtended(domain, 3, x, 1e-12, nullptr, 1, extrapolate, all);
            if (s != 1000) s = surface.GlobalPointSolveExtended(domain, 3, x, 1e-12, nullptr, 1, false, all);
            if (s != 1000) return s;
            globalUsed = true;
            globalCount = std::min<std::uint32_t>(all.GetSize(), 64);
            out.usedGlobalSolve = true;
            out.globalSolutions = globalCount;
            if (globalCount == 0) return 1021;
            double best = HUGE_VAL;
            for (std::uint32_t i = 0; i < globalCount; ++i) {
                const IwVector2d candidate{all[i].parameters[0], all[i].parameters[1]};
                const double cost = std::fabs(candidate.x - guess.x) + std::fabs(candidate.y - guess.y);
                if (cost < best) {
                    best = cost;
                    solve.uv = candidate;
                }
            }
            solve.found = true;
        }
        // The seam test.
        const IwVector2d d1 = solve.uv - previous.uv, d2 = solve.uv - guess;
        for (std::uint32_t dir = 0; dir < 2 && status == 1000; ++dir) {
            const double limit = Width(domain, dir) / 1.5;
            if (std::fabs(Along(d1, dir)) > limit && std::fabs(Along(d2, dir)) > limit &&
                (surface.IsClosedInDomain(domain, dir, degeneracyTolerance) || (pass == 1 && globalCount > 1))) {
                status = 1020;
                out.seamDirection = static_cast<int>(dir);
            }
        }
        if (status == 1000) {
            status = IwRefineFootPoint(surface, offset, domain, solve.uv, x, dx, tolerance, extrapolate, uv, within,
                                       inner, squaredDistance);
            if (status != 1000) return status;
            if (!within) status = inner;
        }
        if (status != 1000 && !globalUsed) {
            solve.found = false;
            status = 1000;
            out.seamDirection = -1;
            continue;
        }
        break;
    }
    if (status != 1000) return status;

    // 8. Completion.
    // The distance from the curve to a foot that follows it changes by no
    // more than the curve moves. A foot beyond that belongs to another
    // branch of the distance (on a tube, the point across it stands normal
    // to the curve point too): the step is rejected, and a shorter one
    // keeps to the branch the march is on.
    {
        const std::uint32_t flag = extrapolate ? 1 : 0;
        IwVector3d s{}, xPrevious{}, sPrevious{};
        status = surface.EvaluatePointExtended(uv, kSolveTolerance, flag, s);
        if (status == 1000) status = curve.EvaluatePoint(previousT, xPrevious);
        if (status == 1000) status = surface.EvaluatePointExtended(previous.uv, kSolveTolerance, flag, sPrevious);
        if (status != 1000) return status;
        const double change = std::fabs((x - s).Length() - (xPrevious - sPrevious).Length());
        const double slack = tolerance + 1e-12 * (1.0 + x.Length());
        if (change > (x - xPrevious).Length() + slack) return 1021;
    }
    return CompleteStep(surface, dx, x, extrapolate, uv, previous, state, next, out);
}

namespace {

struct Sample {
    double t;
    IwMarchPoint point;
};

// The UV curve through the march points: cubic Hermite pieces as one C1
// B-spline over the curve parameter. With double interior knots the joint
// of two pieces is not a pole: it divides the poles beside it in the ratio
// of the piece lengths, which the Hermite poles do when the tangents agree.
std::uint32_t FitUVCurve(IwContext* context, const std::vector<Sample>& points, IwCurve*& out) {
    out = nullptr;
    if (points.size() < 2) return 1001;
    IwBSplineCurveDefinition d;
    d.degree = 3;
    const std::size_t pieces = points.size() - 1;
    const auto pole = [](const IwVector2d& p) { return IwVector3d{p.x, p.y, 0}; };
    d.poles.Add(pole(points[0].point.uv));
    for (std::size_t i = 0; i < pieces; ++i) {
        const Sample& a = points[i];
        const Sample& b = points[i + 1];
        const double h = b.t - a.t;
        d.poles.Add(pole(a.point.uv + a.point.tangent * (h / 3.0)));
        d.poles.Add(pole(b.point.uv - b.point.tangent * (h / 3.0)));
    }
    d.poles.Add(pole(points.back().point.uv));
    for (std::size_t i = 0; i <= pieces; ++i) {
        d.knots.Add(points[i].t);
        d.multiplicities.Add(i == 0 || i == pieces ? 4U : 2U);
    }
    IwBSplineCurve* curve = nullptr;
    const std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, 2, d, curve);
    out = curve;
    return status;
}

// The largest distance between C(t) and S(uv(t)) at the march points and
// half-way between them.
std::uint32_t Deviation(const IwSurface& surface, const IwCurve& curve, const IwCurve& uvCurve,
                        const std::vector<Sample>& points, bool extrapolate, double& worst) {
    worst = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int half = 0; half < 2; ++half) {
            if (half == 1 && i + 1 == points.size()) break;
            const double t = half == 0 ? points[i].t : 0.5 * (points[i].t + points[i + 1].t);
            IwVector3d p{}, q{}, s{};
            std::uint32_t status = curve.EvaluatePoint(t, p);
            if (status == 1000) status = uvCurve.EvaluatePoint(t, q);
            if (status == 1000) status = surface.EvaluatePointExtended({q.x, q.y}, kSolveTolerance, extrapolate, s);
            if (status != 1000) return status;
            worst = std::max(worst, (p - s).Length());
        }
    }
    return 1000;
}

struct MarchResult {
    std::vector<std::vector<Sample>> runs;
    double marchDistance2 = 0.0;
};

struct Projection {
    const IwSurface& surface;
    const IwExtent2d& domain;
    const IwCurve& curve;
    IwExtent1d interval;
    double tolerance;
    bool extrapolate;
    const double* degeneracyTolerance;
    std::vector<double> breaks;
    // Set when the surface is an axis plane and the march reads its feet
    // off the curve's points.
    const IwAxisPlane* axisPlane = nullptr;

    // The first point, re-derived at a degenerate place or where the solve
    // gives several points.
    std::uint32_t FirstPoint(IwMarchState& state, Sample& first) const {
        const double t0 = interval.min, length = interval.GetLength();
        const auto solveAt = [&](double t, double tol, std::vector<IwVector2d>& found) -> std::uint32_t {
            found.clear();
            IwVector3d x{};
            std::uint32_t status = curve.EvaluatePoint(t, x);
            if (status != 1000) return status;
            IwSolutionArray all;
            status = surface.GlobalPointSolveExtended(domain, 3, x, tol, nullptr, 1, extrapolate, all);
            if (status != 1000 && extrapolate)
                status = surface.GlobalPointSolveExtended(domain, 3, x, tol, nullptr, 1, false, all);
            if (status != 1000) return status;
            const double du = 0.001 * (1.0 + domain.u.GetLength()), dv = 0.001 * (1.0 + domain.v.GetLength());
            for (std::uint32_t i = 0; i < all.GetSize() && i < 10; ++i) {
                const IwVector2d uv{all[i].parameters[0], all[i].parameters[1]};
                bool same = false;
                for (const IwVector2d& kept : found)
                    same = same || (std::fabs(kept.x - uv.x) < du && std::fabs(kept.y - uv.y) < dv);
                if (!same) found.push_back(uv);
            }
            return found.empty() ? 1001 : 1000;
        };
        IwVector2d uv{};
        bool degenerate = false;
        std::uint32_t collapsed = 0;
        std::vector<IwVector2d> at0;
        std::uint32_t status = 1000;
        if (axisPlane != nullptr) {
            // The global solve's one answer there is the foot itself.
            IwVector3d x{};
            status = curve.EvaluatePoint(t0, x);
            if (status != 1000) return status;
            if (!AxisPlaneFoot(*axisPlane, domain, x, uv)) return kLeftAxisPlane;
        } else {
            status = solveAt(t0, tolerance, at0);
            if (status != 1000) return status;
            uv = at0.front();
            degenerate = surface.IsPointDegenerate(uv, collapsed, degeneracyTolerance);
        }
        IwVector2d derived = uv;
        double derivedAt = t0;
        if (degenerate || at0.size() > 1) {
            for (const double part : {0.0095, 0.095}) {
                std::vector<IwVector2d> later;
                status = solveAt(t0 + part * length, tolerance / 10.0, later);
                if (status != 1000) return status;
                if (degenerate) {
                    // Beside the global answers, the foot reached from the
                    // direction in which the curve leaves the collapsed
                    // place: grids see little so close to it.
                    IwVector2d fromDirection{};
                    if (LeavingGuess(uv, collapsed, t0, t0 + part * length, fromDirection) == 1000)
                        later.assign(1, fromDirection);
                }
                derived = later.front();
                derivedAt = t0 + part * length;
                if (later.size() == 1) break;
            }
            if (degenerate) {
                Along(uv, collapsed) = Along(derived, collapsed);
            } else {
                double best = HUGE_VAL;
                for (const IwVector2d& candidate : at0) {
                    const double cost = std::fabs(candidate.x - derived.x) + std::fabs(candidate.y - derived.y);
                    if (cost < best) {
                        best = cost;
                        uv = candidate;
                    }
                }
            }
        }
        // Completion of the first point: offset, normal and tangent.
        IwTA<IwVector3d> cx;
        status = curve.Evaluate(t0, 1, false, cx);
        if (status != 1000) return status;
        IwVector3d s{}, n{};
        status = surface.EvaluatePointExtended(uv, kSolveTolerance, extrapolate, s);
        if (status != 1000) return status;
        IwVector2d tangent{0, 0};
        if (degenerate) {
            // No normal at the collapsed point: the offset starts at the
            // distance and the tangent points to the re-derived point.
            state.referenceNormal = {0, 0, 0};
            status = state.offset->SetOffsetDistance(state.baseOffset);
            tangent = (derived - uv) * (1.0 / (derivedAt - t0));
        } else {
            status = surface.EvaluateNormalExtended(uv, true, true, kSolveTolerance, extrapolate, n);
            if (status != 1000) return status;
            const IwVector3d d = cx[0] - s;
            state.referenceNormal = n;
            status = state.offset->SetOffsetDistance(state.baseOffset + (n.Dot(d) < 0 ? -d.Length() : d.Length()));
            if (status != 1000) return status;
            status = state.offset->ComputeUVTangentExtended(uv, true, true, 1, cx[1], kSolveTolerance, extrapolate,
                                                            tangent);
            if (status != 1000) status = surface.ComputeUVTangent(uv, true, true, 1, cx[1], tangent);
        }
        if (status != 1000) return status;
        first = {t0, {uv, tangent}};
        return 1000;
    }

    // At a collapsed place uv of the surface (its iso-curve along
    // `collapsed` is a point), the free parameter along which the surface
    // leaves in the curve's direction at t0, and the foot of the curve point
    // at t1 found from there; 1001 when none is found.
    std::uint32_t LeavingGuess(const IwVector2d& uv, std::uint32_t collapsed, double t0, double t1,
                               IwVector2d& foot) const {
        IwTA<IwVector3d> cx;
        std::uint32_t status = curve.Evaluate(t0, 1, false, cx);
        if (status != 1000) return status;
        const IwVector3d dx = cx[1];
        const IwExtent1d& free = collapsed == 0 ? domain.u : domain.v;
        const IwExtent1d& running = collapsed == 0 ? domain.v : domain.u;
        const double at = Along(uv, 1 - collapsed);
        // Leaving a place at the top of the running range goes downwards.
        const double sense = running.max - at < at - running.min ? -1.0 : 1.0;
        const auto score = [&](double f, double& value) -> std::uint32_t {
            IwVector2d p = uv;
            Along(p, collapsed) = f;
            IwTA<IwVector3d> d;
            const std::uint32_t s = surface.Evaluate(p, 1, 1, sense < 0, sense < 0, d);
            if (s != 1000) return s;
            const IwVector3d& partial = collapsed == 0 ? d[1] : d[2];
            const double n = partial.Length() * dx.Length();
            value = n > 0 ? sense * partial.Dot(dx) / n : -2.0;
            return 1000;
        };
        constexpr int kSamples = 72;
        double best = -HUGE_VAL, bestF = free.min, h = free.GetLength() / kSamples;
        for (int i = 0; i <= kSamples; ++i) {
            const double f = free.min + h * i;
            double value = 0;
            if (score(f, value) == 1000 && value > best) {
                best = value;
                bestF = f;
            }
        }
        for (int k = 0; k < 60 && h > 1e-13 * (1.0 + free.GetLength()); ++k) {
            h *= 0.5;
            for (const double f : {bestF - h, bestF + h}) {
                double value = 0;
                if (f >= free.min && f <= free.max && score(f, value) == 1000 && value > best) {
                    best = value;
                    bestF = f;
                }
            }
        }
        if (!(best > 0.5)) return 1001;
        IwVector3d x1{};
        status = curve.EvaluatePoint(t1, x1);
        if (status != 1000) return status;
        IwVector2d guess = uv;
        Along(guess, collapsed) = bestF;
        Along(guess, 1 - collapsed) = at + sense * 1e-3 * running.GetLength();
        std::uint32_t found = 0;
        IwSolution solution{};
        status = surface.LocalPointSolve(domain, 3, x1, &guess, found, solution);
        if (status != 1000) return status;
        if (found == 0) return 1001;
        foot = {solution.parameters[0], solution.parameters[1]};
        return 1000;
    }

    double NextBreakAfter(double t) const {
        for (const double b : breaks)
            if (b > t + 1e-12 * (1.0 + std::fabs(t))) return b;
        return interval.max;
    }

    // The march over the interval; the largest step is maxStep.
    std::uint32_t March(IwMarchState& state, double maxStep, MarchResult& result) const {
        result = MarchResult{};
        const double length = interval.GetLength();
        const double tiny = length / 8000.0;
        Sample prev{};
        std::uint32_t status = FirstPoint(state, prev);
        if (status != 1000) return status;
        result.runs.emplace_back(1, prev);
        {
            IwVector3d x{}, s{};
            if (curve.EvaluatePoint(prev.t, x) == 1000 &&
                surface.EvaluatePointExtended(prev.point.uv, kSolveTolerance, extrapolate, s) == 1000)
                result.marchDistance2 = (x - s).Dot(x - s);
        }
        double span = NextBreakAfter(prev.t) - prev.t;
        double step = std::min(maxStep, (breaks.size() > 2 ? span : length) / 8.0);
        int failures = 0, crossings = 0;
        while (prev.t < interval.max) {
            // The UV chord predicted by the tangent stays below a quarter of
            // the domain.
            for (std::uint32_t dir = 0; dir < 2; ++dir) {
                const double speed = std::fabs(Along(prev.point.tangent, dir));
                const double quarter = 0.25 * Width(domain, dir);
                if (speed * step > quarter && speed > 0) step = quarter / speed;
            }
            const double stop = NextBreakAfter(prev.t);
            double newT = std::min(prev.t + step, stop);
            if (stop - newT < 1e-3 * step) newT = stop;
            IwMarchPoint next{};
            double d2 = 0.0;
            IwNextPointReport report;
            const IwMarchState saved = state;
            const double saveDistance = state.offset->GetOffsetDistance();
            status = axisPlane != nullptr
                         ? NextPointOnAxisPlane(surface, *axisPlane, domain, curve, prev.point, newT, state, next,
                                                d2, report)
                         : my_get_next_point(surface, domain, curve, prev.t, prev.point, newT, tolerance,
                                             extrapolate, degeneracyTolerance, state, next, d2, &report);
            if (status == kLeftAxisPlane) return kLeftAxisPlane;
            if (status == 1022) return 1022;
            if (status == 1020 && report.seamDirection >= 0) {
                // A curve running along a seam would cross it at every step.
                if (++crossings > kMaxSeamCrossings) return 1001;
                state = saved;
                state.offset->SetOffsetDistance(saveDistance);
                status = CrossSeam(state, static_cast<std::uint32_t>(report.seamDirection), prev, newT, result);
                if (status != 1000) return status;
                failures = 0;
                continue;
            }
            const bool shortStep = newT - prev.t < tiny;
            if (status == 1000 || (shortStep && status == 1021)) {
                if (status != 1000) {
                    state = saved;
                    state.offset->SetOffsetDistance(saveDistance);
                    // Too short to test further: the refined guess stands.
                    next.uv = report.guess;
                    next.tangent = prev.point.tangent;
                }
                const IwVector2d moved = next.uv - prev.point.uv;
                if (moved.Dot(moved) < 1e-24) return 1022;
                prev = {newT, next};
                result.runs.back().push_back(prev);
                result.marchDistance2 = std::max(result.marchDistance2, d2);
                failures = 0;
                step = std::min(2.0 * step, maxStep);
                continue;
            }
            state = saved;
            state.offset->SetOffsetDistance(saveDistance);
            if (++failures > kMaxFailures) return 1001;
            step *= 0.5;
        }
        return 1000;
    }

    // The step from prev to newT crosses the seam of the direction: the
    // crossing is bracketed by bisection, the current run ends on the
    // boundary there and the next one starts on the other side.
    std::uint32_t CrossSeam(IwMarchState& state, std::uint32_t dir, Sample& prev, double newT,
                            MarchResult& result) const {
        const IwExtent1d& range = dir == 0 ? domain.u : domain.v;
        const double here = Along(prev.point.uv, dir);
        const bool atMax = range.max - here < here - range.min;
        double lo = prev.t, hi = newT;
        const double eps = 1e-11 * (1.0 + interval.GetLength());
        for (int k = 0; k < 60 && hi - lo > eps; ++k) {
            const double mid = 0.5 * (lo + hi);
            IwMarchPoint next{};
            double d2 = 0.0;
            IwNextPointReport report;
            const IwMarchState saved = state;
            const double saveDistance = state.offset->GetOffsetDistance();
            const std::uint32_t status = my_get_next_point(surface, domain, curve, prev.t, prev.point, mid, tolerance,
                                                           extrapolate, degeneracyTolerance, state, next, d2, &report);
            if (status == 1000) {
                prev = {mid, next};
                result.runs.back().push_back(prev);
                result.marchDistance2 = std::max(result.marchDistance2, d2);
                lo = mid;
            } else {
                state = saved;
                state.offset->SetOffsetDistance(saveDistance);
                hi = mid;
            }
        }
        // The crossing: the run ends on this side's boundary, the next one
        // starts on the other side with the same tangent.
        const double t = hi;
        IwVector2d end = prev.point.uv + prev.point.tangent * (t - prev.t);
        Along(end, dir) = atMax ? range.max : range.min;
        Sample last{t, {end, prev.point.tangent}};
        if (t - prev.t > 1e-14 * (1.0 + std::fabs(t))) {
            result.runs.back().push_back(last);
        } else {
            result.runs.back().back().point.uv = end;
        }
        Sample start = last;
        Along(start.point.uv, dir) = atMax ? range.min : range.max;
        prev = start;
        if (t < interval.max - eps) result.runs.emplace_back(1, start);
        else prev.t = interval.max;
        return 1000;
    }
};

}  // namespace

std::uint32_t IwDropCurveOnSurface(const IwSurface& surface, const IwAxisPlane* axisPlane, IwContext* context,
                                   const IwExtent2d& domain, const IwCurve* curve, const IwExtent1d& interval,
                                   double tolerance, double* deviation, double* marchDistance,
                                   IwTA<IwCurve*>& uvCurves, bool extrapolate, const double* degeneracyTolerance) {
    uvCurves.RemoveAll();
    if (deviation != nullptr) *deviation = 0.0;
    if (marchDistance != nullptr) *marchDistance = 0.0;
    if (curve == nullptr) return 1006;
    if (curve->GetDimension() != 3 || !std::isfinite(tolerance) || tolerance <= 0.0) return 1007;
    if (!(interval.max > interval.min) || !std::isfinite(interval.min) || !std::isfinite(interval.max) ||
        domain.IsEmpty())
        return 1007;

    // 1. The curve copied and trimmed to the interval.
    IwCurve* copied = nullptr;
    std::uint32_t status = curve->Copy(context, copied);
    if (status != 1000) return status;
    Owner<IwCurve> work(copied);
    status = work->TrimWithInterval(interval);
    if (status != 1000) return status;

    IwOffsetSurface* offsetSurface = nullptr;
    status = IwOffsetSurface::CreateOffsetSurface(context, &surface, 1.0, offsetSurface);
    if (status != 1000) return status;
    Owner<IwOffsetSurface> offset(offsetSurface);

    Projection projection{surface, domain, *work, interval, tolerance, extrapolate, degeneracyTolerance, {}};
    {
        IwTA<double> b;
        status = work->GetBreakParameters(b);
        if (status != 1000) return status;
        projection.breaks.assign(b.GetData(), b.GetData() + b.GetSize());
    }

    // Its feet are read off the curve's points only within the domain.
    if (!extrapolate) projection.axisPlane = axisPlane;

    double bestDeviation = HUGE_VAL;
    CurveList best;
    double bestMarch = 0.0;
    const auto attempts = [&]() -> std::uint32_t {
        double maxStep = interval.GetLength() / 4.0;
        for (int attempt = 0; attempt <= kMaxRefits; ++attempt, maxStep *= 0.5) {
            IwMarchState state;
            state.offset = offset.get();
            state.baseOffset = 0.0;
            MarchResult march;
            std::uint32_t marched = projection.March(state, maxStep, march);
            if (marched == kLeftAxisPlane) return kLeftAxisPlane;
            if (marched != 1000) {
                // A march that stopped short of the end answers for itself
                // only when no earlier attempt reached it.
                if (!best.curves.empty()) break;
                return marched;
            }
            CurveList fitted;
            double worst = 0.0;
            for (const auto& run : march.runs) {
                if (run.size() < 2) continue;
                IwCurve* uv = nullptr;
                marched = FitUVCurve(context, run, uv);
                if (marched != 1000) return marched;
                fitted.curves.push_back(uv);
                double dev = 0.0;
                marched = Deviation(surface, *work, *uv, run, extrapolate, dev);
                if (marched != 1000) return marched;
                worst = std::max(worst, dev);
            }
            if (fitted.curves.empty()) return 1001;
            if (worst < bestDeviation) {
                bestDeviation = worst;
                bestMarch = march.marchDistance2;
                std::swap(best.curves, fitted.curves);
            }
            if (bestDeviation <= tolerance) break;
        }
        return 1000;
    };
    status = attempts();
    if (status == kLeftAxisPlane) {
        // A point the plane's foot does not answer for: the whole march
        // again through the general step.
        projection.axisPlane = nullptr;
        bestDeviation = HUGE_VAL;
        bestMarch = 0.0;
        for (IwCurve*& c : best.curves) {
            if (c != nullptr) c->Destroy(1);
        }
        best.curves.clear();
        status = attempts();
    }
    if (status != 1000) return status;
    if (!(bestDeviation <= 10.0 * tolerance)) return 1001;
    for (IwCurve*& c : best.curves) {
        uvCurves.Add(c);
        c = nullptr;
    }
    if (deviation != nullptr) *deviation = bestDeviation;
    if (marchDistance != nullptr) *marchDistance = std::sqrt(std::max(0.0, bestMarch));
    return 1000;
}

std::uint32_t IwSurface::DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                                   const IwExtent1d& interval, double tolerance, double* deviation,
                                   double* marchDistance, IwTA<IwCurve*>& uvCurves, bool extrapolate,
                                   const double* degeneracyTolerance, bool) const {
    return IwDropCurveOnSurface(*this, nullptr, context, domain, curve, interval, tolerance, deviation,
                                marchDistance, uvCurves, extrapolate, degeneracyTolerance);
}

bool& palvex::detail::DropCurveReadsAxisPlaneFeet() {
    static bool reads = true;
    return reads;
}

std::uint32_t IwSurface::MakeCurveFromUV(IwContext* context, const IwExtent2d& domain, const IwCurve& uvCurve,
                                         const IwExtent1d& interval, double tolerance, double* error,
                                         IwCurve*& curve) const {
    return CreateCurveFromUVCurve(context, domain, uvCurve, interval, tolerance, error, curve, 0);
}
