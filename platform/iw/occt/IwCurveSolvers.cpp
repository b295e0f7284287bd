#include "iw/occt/detail/IwOcctBridges.hxx"

// The point solves, plane intersection and box of the toolkit's
// curves: OpenCASCADE finds the candidates over the bridges, the toolkit's
// rules (solvers/) choose and record them.

#include <algorithm>
#include <cmath>
#include <vector>

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_LocateExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <math_FunctionAllRoots.hxx>
#include <math_FunctionSample.hxx>
#include <math_FunctionWithDerivative.hxx>

#include "iw/core/IwAxis2Placement.h"
#include "iw/solvers/IwCurveSolutions.h"

using palvex::detail::IwCurvePointCandidate;

namespace {

// The parameter precision OpenCASCADE iterates to.
constexpr double kParameterPrecision = 1e-12;
// How far past an end a solve without clamping follows the curve, in
// lengths of the searched interval (at least one parameter unit).
constexpr double kExtensionReach = 10.0;

bool Finite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Usable(const IwExtent1d& e) { return std::isfinite(e.min) && std::isfinite(e.max) && e.min <= e.max; }
bool UsableTolerance(double t) { return std::isfinite(t) && t >= 0.0; }

double ParameterStep(const IwExtent1d& e) { return kParameterPrecision * (1.0 + std::fabs(e.min) + std::fabs(e.max)); }

// Sample parameters over an interval: every break and points between them,
// more for higher degrees, at least 32 in all.
std::vector<double> Samples(const IwCurve& curve, const IwExtent1d& over) {
    std::vector<double> ends{over.min};
    IwTA<double> breaks;
    if (curve.GetBreakParameters(breaks) == 1000)
        for (std::uint32_t i = 0; i < breaks.GetSize(); ++i)
            if (breaks[i] > over.min && breaks[i] < over.max) ends.push_back(breaks[i]);
    ends.push_back(over.max);
    const std::uint32_t pieces = static_cast<std::uint32_t>(ends.size()) - 1;
    const std::uint32_t perPiece = std::max<std::uint32_t>(4 * (curve.GetDegree() + 1), (32 + pieces - 1) / pieces);
    std::vector<double> samples;
    for (std::uint32_t p = 0; p < pieces; ++p)
        for (std::uint32_t i = 0; i < perPiece; ++i) samples.push_back(ends[p] + (ends[p + 1] - ends[p]) * i / perPiece);
    samples.push_back(over.max);
    return samples;
}

// An end of the searched interval as a candidate: a minimum when the
// distance grows going inwards, a foot when it is stationary there.
IwCurvePointCandidate EndCandidate(const IwCurveAdaptor3d& curve, double t, bool atStart, const gp_Pnt& point) {
    gp_Pnt c;
    gp_Vec d1;
    curve.D1(t, c, d1);
    const gp_Vec away(point, c);
    const double slope = away.Dot(d1);  // half the derivative of the squared distance
    const double scale = away.Magnitude() * d1.Magnitude();
    const bool stationary = std::fabs(slope) <= 1e-12 * scale;
    const bool minimum = stationary || (atStart ? slope > 0 : slope < 0);
    return {t, away.Magnitude(), minimum, stationary};
}

// Where the curve's extension beyond an end carries the nearest point: the
// foot the local iteration reaches from the end, or nothing.
bool FootBeyond(const IwCurve& curve, const gp_Pnt& point, const IwExtent1d& over, bool atStart, double tolerance,
                IwCurvePointCandidate& foot) {
    const double reach = kExtensionReach * std::max(1.0, over.GetLength());
    const double lo = atStart ? over.min - reach : over.max, hi = atStart ? over.min : over.max + reach;
    IwCurveAdaptor3d extension(curve, lo, hi, tolerance);
    Extrema_LocateExtPC locate(point, extension, atStart ? over.min : over.max, lo, hi,
                               ParameterStep({lo, hi}));
    if (!locate.IsDone() || !locate.IsMin()) return false;
    const double t = locate.Point().Parameter();
    const IwCurvePointCandidate there = EndCandidate(extension, t, atStart, point);
    if (!there.perpendicular) return false;
    foot = there;
    return true;
}

// The signed distance of the curve from a plane, for the root finder.
class PlaneDistance : public math_FunctionWithDerivative {
public:
    PlaneDistance(const IwCurveAdaptor3d& curve, const gp_Pnt& origin, const gp_Dir& normal)
        : curve(curve), origin(origin), normal(normal) {}
    Standard_Boolean Value(const Standard_Real t, Standard_Real& f) override {
        f = gp_Vec(origin, curve.Value(t)).Dot(normal);
        return Standard_True;
    }
    Standard_Boolean Derivative(const Standard_Real t, Standard_Real& d) override {
        gp_Pnt p;
        gp_Vec d1;
        curve.D1(t, p, d1);
        d = d1.Dot(normal);
        return Standard_True;
    }
    Standard_Boolean Values(const Standard_Real t, Standard_Real& f, Standard_Real& d) override {
        gp_Pnt p;
        gp_Vec d1;
        curve.D1(t, p, d1);
        f = gp_Vec(origin, p).Dot(normal);
        d = d1.Dot(normal);
        return Standard_True;
    }

private:
    const IwCurveAdaptor3d& curve;
    gp_Pnt origin;
    gp_Dir normal;
};

IwSolution CurveRecord(double t, double distance) {
    IwSolution s{};
    s.kind = IW_SK_POINT;
    s.parameterCount = 1;
    s.distance = distance;
    s.parameters[0] = t;
    return s;
}

// The extent of the curve over an interval along three axes (world ones
// when the placement is the identity), through BndLib on a copy moved
// into the placement's frame.
std::uint32_t FrameExtents(const IwCurve& curve, const IwExtent1d& over, const IwAxis2Placement* frame,
                           IwExtent1d extents[3]) {
    IwCurve* moved = nullptr;
    const IwCurve* source = &curve;
    if (frame != nullptr) {
        std::uint32_t status = curve.Copy(curve.GetContext(), moved);
        if (status != 1000) return status;
        status = moved->Transform(frame->Inverse());
        if (status != 1000) {
            moved->Destroy(1);
            return status;
        }
        source = moved;
    }
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        IwCurveAdaptor3d adaptor(*source, over.min, over.max, IwCurve::kDefaultTolerance);
        Bnd_Box box;
        BndLib_Add3dCurve::AddOptimal(adaptor, over.min, over.max, 0.0, box);
        if (box.IsVoid()) return 1001;
        // The extent of the curve itself, without OpenCASCADE's margin.
        box.SetGap(0.0);
        double lo[3], hi[3];
        box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        for (int i = 0; i < 3; ++i) extents[i] = {lo[i], hi[i]};
        return 1000;
    });
    if (moved != nullptr) moved->Destroy(1);
    return status;
}

}  // namespace

std::uint32_t IwCurve::GlobalPointSolve(const IwExtent1d& over, std::uint32_t kind, const IwVector3d& point,
                                        double tolerance, const double* maxDistance, std::uint32_t mode,
                                        IwSolutionArray& solutions) const {
    return GlobalPointSolveExtended(over, kind, point, tolerance, maxDistance, mode, false, solutions);
}

std::uint32_t IwCurve::GlobalPointSolveExtended(const IwExtent1d& over, std::uint32_t kind, const IwVector3d& point,
                                                double tolerance, const double* maxDistance, std::uint32_t mode,
                                                bool noClamp, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (!palvex::detail::IsPointSolveKind(kind) || mode > 1) return 1001;
    if (!Usable(over) || !UsableTolerance(tolerance) || !Finite(point)) return 1007;
    if (maxDistance != nullptr && !UsableTolerance(*maxDistance)) return 1007;
    IwSolutionArray found;
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        IwCurveAdaptor3d curve(*this, over.min, over.max, tolerance);
        const gp_Pnt p = IwToPnt(point);
        // One distance all along (a point at the centre of an arc): a range.
        // The samples stop at the first that shows otherwise; rounding alone
        // does not tell a zero tolerance otherwise.
        double nearest = 1e300, farthest = 0.0;
        auto spread = [&] { return std::max(tolerance, 1e-12 * (1.0 + farthest)); };
        for (double t : Samples(*this, over)) {
            const double d = p.Distance(curve.Value(t));
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            if (farthest - nearest > spread()) break;
        }
        if (farthest - nearest <= spread() && over.max > over.min) {
            palvex::detail::IwFillPointSolutions(kind, mode, tolerance, maxDistance, {}, &over, nearest, found);
            return 1000;
        }
        std::vector<IwCurvePointCandidate> candidates;
        if (over.max > over.min) {
            // A plain B-spline is searched in its native form, in the same
            // parameter, when the interval lies within its knots.
            const IwExtent1d natural = GetNaturalInterval();
            const bool native = curve.GetType() == GeomAbs_BSplineCurve && over.min >= natural.min &&
                                over.max <= natural.max;
            GeomAdaptor_Curve fast;
            if (native) fast.Load(curve.BSpline(), over.min, over.max);
            const Adaptor3d_Curve& searched = native ? static_cast<const Adaptor3d_Curve&>(fast) : curve;
            Extrema_ExtPC extrema(p, searched, over.min, over.max, ParameterStep(over));
            if (!extrema.IsDone()) return 1001;
            for (int i = 1; i <= extrema.NbExt(); ++i)
                candidates.push_back({extrema.Point(i).Parameter(), std::sqrt(extrema.SquareDistance(i)),
                                      static_cast<bool>(extrema.IsMin(i)), true});
        }
        IwCurvePointCandidate ends[2] = {EndCandidate(curve, over.min, true, p),
                                         EndCandidate(curve, over.max, false, p)};
        // Where the interval closes the curve its ends are one point, a
        // minimum only when the distance grows away from it on both sides;
        // it is then answered at both parameters.
        const gp_Pnt first = curve.Value(over.min), last = curve.Value(over.max);
        if (over.max > over.min && first.Distance(last) <= std::max(tolerance, 1e-12 * (1.0 + first.XYZ().Modulus()))) {
            const bool minimum = ends[0].minimum && ends[1].minimum;
            const bool perpendicular = ends[0].perpendicular && ends[1].perpendicular;
            for (IwCurvePointCandidate& end : ends) {
                end.minimum = minimum;
                end.perpendicular = perpendicular;
            }
        }
        for (int i = 0; i < 2; ++i) {
            IwCurvePointCandidate foot{};
            if (noClamp && ends[i].minimum && !ends[i].perpendicular &&
                FootBeyond(*this, p, over, i == 0, tolerance, foot))
                ends[i] = foot;
            candidates.push_back(ends[i]);
        }
        palvex::detail::IwFillPointSolutions(kind, mode, tolerance, maxDistance, std::move(candidates), nullptr, 0.0,
                                             found);
        return 1000;
    });
    if (status == 1000)
        for (std::uint32_t i = 0; i < found.GetSize(); ++i) solutions.Add(found[i]);
    return status;
}

std::uint32_t IwCurve::FindClosestPoint(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                        std::uint32_t& found, double& parameter, double& distance) const {
    found = 0;
    IwSolutionArray solutions;
    const std::uint32_t status = GlobalPointSolveExtended(over, 3, point, tolerance, nullptr, 0, false, solutions);
    if (status != 1000) return status;
    if (solutions.GetSize() != 1 || solutions[0].kind != IW_SK_POINT) return 1001;
    parameter = solutions[0].parameters[0];
    distance = solutions[0].distance;
    found = 1;
    return 1000;
}

std::uint32_t IwCurve::LocalPointSolveFromParameter(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                                    double start, std::uint32_t& found, IwSolution& solution) const {
    found = 0;
    solution = IwSolution{};
    if (!Usable(over) || !UsableTolerance(tolerance) || !Finite(point) || !std::isfinite(start)) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        IwCurveAdaptor3d curve(*this, over.min, over.max, tolerance);
        const gp_Pnt p = IwToPnt(point);
        Extrema_LocateExtPC locate(p, curve, std::clamp(start, over.min, over.max), over.min, over.max,
                                   ParameterStep(over));
        if (!locate.IsDone()) return 1000;
        const double t = locate.Point().Parameter();
        if (!EndCandidate(curve, t, true, p).perpendicular) return 1000;
        solution = CurveRecord(t, std::sqrt(locate.SquareDistance()));
        found = 1;
        return 1000;
    });
}

std::uint32_t IwCurve::IntersectPlane(const IwExtent1d& over, std::uint32_t mode, const IwVector3d& planePoint,
                                      const IwVector3d& normal, double tolerance, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    IwVector3d n = normal;
    if (!Usable(over) || !UsableTolerance(tolerance) || !Finite(planePoint) || !Finite(n) || n.Unitize() != 1000)
        return 1007;
    std::vector<IwSolution> records;
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        IwCurveAdaptor3d curve(*this, over.min, over.max, tolerance);
        PlaneDistance distance(curve, IwToPnt(planePoint), gp_Dir(n.x, n.y, n.z));
        const std::vector<double> samples = Samples(*this, over);
        if (over.max == over.min) {
            double f = 0;
            distance.Value(over.min, f);
            if (std::fabs(f) <= tolerance) records.push_back(CurveRecord(over.min, std::fabs(f)));
            return 1000;
        }
        math_FunctionSample sample(over.min, over.max, static_cast<int>(samples.size()));
        math_FunctionAllRoots roots(distance, sample, ParameterStep(over), 1e-3 * tolerance, tolerance);
        if (!roots.IsDone()) return 1001;
        std::vector<std::pair<double, double>> pieces;
        for (int i = 1; i <= roots.NbIntervals(); ++i) {
            double a = 0, b = 0;
            roots.GetInterval(i, a, b);
            pieces.push_back({std::max(a, over.min), std::min(b, over.max)});
        }
        auto onPiece = [&](double t) {
            const double step = 1e-9 * (1.0 + std::fabs(t));
            return std::any_of(pieces.begin(), pieces.end(),
                               [&](const auto& r) { return t >= r.first - step && t <= r.second + step; });
        };
        for (const auto& [a, b] : pieces) {
            if (mode & kPlaneInPlanePieces) {
                IwSolution range = CurveRecord(a, 0.0);
                range.kind = IW_SK_RANGE;
                range.endParameters[0] = b;
                records.push_back(range);
            } else {
                records.push_back(CurveRecord(a, 0.0));
                if (b > a) records.push_back(CurveRecord(b, 0.0));
            }
        }
        for (int i = 1; i <= roots.NbPoints(); ++i) {
            const double t = std::clamp(roots.GetPoint(i), over.min, over.max);
            if (onPiece(t)) continue;
            double f = 0;
            distance.Value(t, f);
            if (std::fabs(f) > tolerance) continue;
            records.push_back(CurveRecord(t, std::fabs(f)));
        }
        // A crossing at an end that the sampling only grazed.
        for (double t : {over.min, over.max}) {
            double f = 0;
            distance.Value(t, f);
            const bool known = onPiece(t) || std::any_of(records.begin(), records.end(), [&](const IwSolution& r) {
                                   return std::fabs(r.parameters[0] - t) <= 1e-9 * (1.0 + std::fabs(t));
                               });
            if (!known && std::fabs(f) <= tolerance) records.push_back(CurveRecord(t, std::fabs(f)));
        }
        std::stable_sort(records.begin(), records.end(),
                         [](const IwSolution& a, const IwSolution& b) { return a.parameters[0] < b.parameters[0]; });
        // Points within the tolerance of one another, the curve between them
        // within the tolerance of the plane, are one touch (a near-tangent
        // plane crosses twice and touches between): the middle one stands
        // for them.
        std::vector<IwSolution> merged;
        std::vector<IwSolution> cluster;
        auto flush = [&] {
            if (cluster.empty()) return;
            const double middle = 0.5 * (cluster.front().parameters[0] + cluster.back().parameters[0]);
            const IwSolution* best = &cluster.front();
            for (const IwSolution& c : cluster)
                if (std::fabs(c.parameters[0] - middle) < std::fabs(best->parameters[0] - middle)) best = &c;
            merged.push_back(*best);
            cluster.clear();
        };
        for (const IwSolution& r : records) {
            if (r.kind != IW_SK_POINT) {
                flush();
                merged.push_back(r);
                continue;
            }
            if (!cluster.empty()) {
                const double a = cluster.back().parameters[0], b = r.parameters[0];
                bool together = curve.Value(a).Distance(curve.Value(b)) <= tolerance;
                for (double f : {0.25, 0.5, 0.75}) {
                    double v = 0;
                    distance.Value(a + f * (b - a), v);
                    together = together && std::fabs(v) <= tolerance;
                }
                if (!together) flush();
            }
            cluster.push_back(r);
        }
        flush();
        records.swap(merged);
        return 1000;
    });
    if (status != 1000) return status;
    for (const IwSolution& r : records) solutions.Add(r);
    return 1000;
}

std::uint32_t IwCurve::ComputeBoundingBox(const IwExtent1d& over, IwExtent3d* extent, IwOrientedBox* box) const {
    if (!Usable(over)) return 1007;
    if (extent != nullptr) {
        IwExtent1d world[3];
        const std::uint32_t status = FrameExtents(*this, over, nullptr, world);
        if (status != 1000) return status;
        extent->Unite({world[0].min, world[1].min, world[2].min});
        extent->Unite({world[0].max, world[1].max, world[2].max});
    }
    if (box == nullptr) return 1000;
    // Along the chord, then across it towards the sample farthest from it;
    // a closed or point-like curve keeps the world axes.
    IwVector3d start{}, end{};
    std::uint32_t status = EvaluatePoint(over.min, start);
    if (status == 1000) status = EvaluatePoint(over.max, end);
    if (status != 1000) return status;
    IwVector3d x = end - start;
    IwAxis2Placement frame;
    bool framed = false;
    if (x.Unitize() == 1000 && (end - start).Length() > 1e-12 * std::max(1.0, start.Length())) {
        IwVector3d across{0, 0, 0};
        for (double t : Samples(*this, over)) {
            IwVector3d p{};
            if ((status = EvaluatePoint(t, p)) != 1000) return status;
            const IwVector3d off = (p - start) - x * (p - start).Dot(x);
            if (off.Length() > across.Length()) across = off;
        }
        if (GetDimension() == 2) across = IwVector3d{0, 0, 1}.Cross(x);
        if (across.Length() <= 1e-12 * (end - start).Length()) {
            // Straight: any direction across will do.
            across = std::fabs(x.z) < 0.9 ? IwVector3d{0, 0, 1}.Cross(x) : IwVector3d{1, 0, 0}.Cross(x);
        }
        framed = frame.Set(start, x, across) == 1000;
    }
    IwExtent1d local[3];
    status = FrameExtents(*this, over, framed ? &frame : nullptr, local);
    if (status != 1000 && framed) {
        // A curve that cannot be moved (one on a surface it does not own)
        // is boxed along the world axes.
        framed = false;
        status = FrameExtents(*this, over, nullptr, local);
    }
    if (status != 1000) return status;
    IwOrientedBox result;
    if (framed) result.axes = {frame.GetXAxis(), frame.GetYAxis(), frame.GetZAxis()};
    for (int i = 0; i < 3; ++i) {
        // Local coordinates are measured from the frame's origin.
        const double shift = framed ? frame.GetOrigin().Dot(result.axes[i]) : 0.0;
        result.extents[i] = {local[i].min + shift, local[i].max + shift};
    }
    *box = result;
    return 1000;
}
