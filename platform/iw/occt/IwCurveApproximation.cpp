// Curve approximation and B-spline joins of the toolkit on OpenCASCADE:
// AdvApprox (3D) and Approx_Curve2d (2D) fit the pieces between the cuts,
// GeomConvert_CompCurveToBSplineCurve joins them. The cutting rules, the
// error measure and the parameters of the results are ours.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <AdvApprox_ApproxAFunction.hxx>
#include <AdvApprox_EvaluatorFunction.hxx>
#include <AdvApprox_PrefAndRec.hxx>
#include <Approx_Curve2d.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray2OfPnt.hxx>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/occt/detail/IwOcctBridges.hxx"

namespace {
// Samples per fitted piece for the measured error, beside the fit's own.
constexpr int kErrorSamples = 64;

// Holds a raw curve pointer and destroys the curve when the scope ends, so the early returns of
// ConvertCompositeToBSpline need no cleanup of their own. It must not be copied, since two owners
// would each destroy the same curve.
struct CurveOwner {
    IwCurve* curve = nullptr;
    ~CurveOwner() {
        if (curve != nullptr) curve->Destroy(1);
    }
    // Hands the curve to the caller and leaves null behind, which the destructor skips.
    IwCurve* Release() noexcept { return std::exchange(curve, nullptr); }
};

bool Finite(double x) { return std::isfinite(x); }

// The B-spline's data over the toolkit parameter as a 3D Geom curve (a 2D
// curve in z = 0); null for a curve without usable control data.
Handle(Geom_BSplineCurve) FromDefinition(const IwBSplineCurveDefinition& d) {
    const int n = static_cast<int>(d.poles.GetSize());
    TColgp_Array1OfPnt poles(1, n);
    // Toolkit arrays count from 0 and OpenCASCADE arrays from 1, hence the shift by one here and
    // in the loops below.
    for (int i = 0; i < n; ++i) poles(i + 1) = IwToPnt(d.poles[static_cast<std::uint32_t>(i)]);
    const int k = static_cast<int>(d.knots.GetSize());
    TColStd_Array1OfReal knots(1, k);
    TColStd_Array1OfInteger mults(1, k);
    // Knots are stored once each with a multiplicity beside them. For a non-periodic curve the
    // multiplicities must add up to poles + degree + 1: a cubic with 4 poles and knots 0 and 1 has
    // 4 + 4 = 4 + 3 + 1. The Geom_BSplineCurve constructor throws when they do not, so callers run
    // this inside IwOcctBoundary.
    for (int i = 0; i < k; ++i) {
        knots(i + 1) = d.knots[static_cast<std::uint32_t>(i)];
        mults(i + 1) = static_cast<int>(d.multiplicities[static_cast<std::uint32_t>(i)]);
    }
    // Weights count only when there is one for each pole; otherwise the curve is built as a
    // polynomial one.
    if (d.weights.GetSize() == d.poles.GetSize() && n > 0) {
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i) weights(i + 1) = d.weights[static_cast<std::uint32_t>(i)];
        return new Geom_BSplineCurve(poles, weights, knots, mults, static_cast<int>(d.degree));
    }
    return new Geom_BSplineCurve(poles, knots, mults, static_cast<int>(d.degree));
}

// The inverse of FromDefinition. A polynomial curve leaves the weights empty, which FromDefinition
// reads back as polynomial. For a 2D curve z is set to exactly 0, so no rounding from the 3D work
// gets into the definition.
IwBSplineCurveDefinition ToDefinition(const Geom_BSplineCurve& c, std::uint32_t dimension) {
    IwBSplineCurveDefinition d;
    d.degree = static_cast<std::uint32_t>(c.Degree());
    const bool rational = c.IsRational();
    for (int i = 1; i <= c.NbPoles(); ++i) {
        IwVector3d p = IwFromXYZ(c.Pole(i).XYZ());
        if (dimension == 2) p.z = 0.0;
        d.poles.Add(p);
        if (rational) d.weights.Add(c.Weight(i));
    }
    for (int i = 1; i <= c.NbKnots(); ++i) {
        d.knots.Add(c.Knot(i));
        d.multiplicities.Add(static_cast<std::uint32_t>(c.Multiplicity(i)));
    }
    return d;
}

// Builds the toolkit curve from the Geom curve's data. The local pointer is needed because a
// reference to IwCurve* cannot bind to an IwBSplineCurve*. The caller owns what comes out.
std::uint32_t MakeCurve(IwContext* context, std::uint32_t dimension, const Geom_BSplineCurve& c, IwCurve*& out) {
    IwBSplineCurve* made = nullptr;
    const std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, dimension, ToDefinition(c, dimension), made);
    out = made;
    return status;
}

// A plain B-spline over its current interval, clamped, in the toolkit
// parameter; 1007 for any other curve or one without control data.
std::uint32_t NativeOverInterval(const IwCurve& curve, Handle(Geom_BSplineCurve)& out) {
    Handle(IwNativeCurveForm) form;
    const std::uint32_t status = IwNativeCurveForm::Make(curve, form);
    if (status != 1000) return status;
    if (form.IsNull()) return 1007;
    out = FromDefinition(form->Definition());
    // The curve is cut only where the interval lies inside the knot range, so an untrimmed curve
    // keeps its poles and knots exactly. With knots over 0..10 and an interval 2..10 it is
    // segmented to 2..10; with 0..10 it is left alone. An interval without length cannot be
    // segmented and gives 1007.
    const IwExtent1d& over = curve.GetInterval();
    if (over.min > out->FirstParameter() || over.max < out->LastParameter()) {
        if (!(over.max > over.min)) return 1007;
        out->Segment(over.min, over.max);
    }
    return 1000;
}

// The curve's derivatives for AdvApprox, one order per call.
class CurveFunction : public AdvApprox_EvaluatorFunction {
public:
    // Keeps a reference, so the curve must outlive this object; in FitPiece both last for the
    // whole fit.
    explicit CurveFunction(const IwCurve& curve) : curve(curve) {}
    void Evaluate(Standard_Integer* dimension, Standard_Real startEnd[2], Standard_Real* parameter,
                  Standard_Integer* order, Standard_Real* result, Standard_Integer* error) override {
        const double t = *parameter;
        const std::uint32_t n = static_cast<std::uint32_t>(std::max(0, *order));
        // At the end of the piece the piece itself answers.
        const bool fromLeft = t >= startEnd[1];
        // Asking for n derivatives must yield n + 1 vectors, the point at index 0 and the wanted
        // order at index n. A nonzero error code tells AdvApprox that the evaluation failed; a
        // vector that is not finite is reported the same way below.
        if (curve.EvaluateExtended(t, n, fromLeft, IwCurve::kDefaultTolerance, 0, values) != 1000 ||
            values.GetSize() <= n) {
            *error = 1;
            return;
        }
        const IwVector3d& v = values[n];
        const double xyz[3] = {v.x, v.y, v.z};
        for (int i = 0; i < *dimension && i < 3; ++i) result[i] = xyz[i];
        *error = Finite(v.x) && Finite(v.y) && Finite(v.z) ? 0 : 1;
    }

private:
    const IwCurve& curve;
    // A member rather than a local, so that the many calls of one fit reuse the array.
    IwTA<IwVector3d> values;
};

// The highest continuity order the degree limit allows, capped at C2. For a limit of 4, order 1
// needs degree 3 and order 2 needs degree 5, so the answer is C1.
GeomAbs_Shape ContinuityFor(std::uint32_t degree) {
    // AdvApprox needs degree 2k + 1 for continuity order k.
    if (degree >= 5) return GeomAbs_C2;
    if (degree >= 3) return GeomAbs_C1;
    return GeomAbs_C0;
}

// The caps on a fit. In Approximate maxSegments is the budget for the whole curve; in FitPiece it
// is the share left for one piece. maxDegree also decides the continuity asked for, through
// ContinuityFor.
struct Limits {
    std::uint32_t maxDegree;
    std::uint32_t maxSegments;
};

// One piece between two cuts, where the curve is at least C2, as a Geom
// curve in z = 0 for a 2D curve; the preferred cuts are the curve's own
// smooth breaks inside it.
std::uint32_t FitPiece(const IwCurve& curve, double a, double b, double tolerance, const Limits& limits,
                       const std::vector<double>& preferred, Handle(Geom_BSplineCurve)& out) {
    const int maxDegree = static_cast<int>(limits.maxDegree);
    const int maxSegments = static_cast<int>(std::max<std::uint32_t>(1, limits.maxSegments));
    if (curve.GetDimension() == 2) {
        Handle(Adaptor2d_Curve2d) adaptor = new IwCurveAdaptor2d(curve, a, b);
        // The 2D fit takes a tolerance for each axis. Dividing by the square root of 2 keeps the
        // combined distance within the tolerance: 0.01 becomes about 0.00707 on each axis, and a
        // deviation of that size on both is 0.01 again.
        const double perAxis = tolerance / std::sqrt(2.0);
        Approx_Curve2d fit(adaptor, a, b, perAxis, perAxis, ContinuityFor(limits.maxDegree), maxDegree, maxSegments);
        // HasResult is also true for a fit that stopped at its segment limit before reaching the
        // tolerance. Such a fit is accepted, and Approximate reports the error it measures itself.
        if (!fit.HasResult()) return 1001;
        const Handle(Geom2d_BSplineCurve) c = fit.Curve();
        // The 2D result is lifted to z = 0 with its knots, multiplicities and weights unchanged.
        // Its parameter and shape stay the same, and the joining code has one curve type to deal
        // with.
        TColgp_Array1OfPnt poles(1, c->NbPoles());
        for (int i = 1; i <= c->NbPoles(); ++i) poles(i) = gp_Pnt(c->Pole(i).X(), c->Pole(i).Y(), 0.0);
        TColStd_Array1OfReal knots(1, c->NbKnots());
        TColStd_Array1OfInteger mults(1, c->NbKnots());
        c->Knots(knots);
        c->Multiplicities(mults);
        if (c->IsRational()) {
            TColStd_Array1OfReal weights(1, c->NbPoles());
            c->Weights(weights);
            out = new Geom_BSplineCurve(poles, weights, knots, mults, c->Degree());
        } else {
            out = new Geom_BSplineCurve(poles, knots, mults, c->Degree());
        }
        return 1000;
    }
    // AdvApprox fits 1D, 2D and 3D parts together. Here there are 0, 0 and 1 of them, so the first
    // two tolerance arrays are null handles and the third holds a single value.
    Handle(TColStd_HArray1OfReal) none;
    Handle(TColStd_HArray1OfReal) tol3d = new TColStd_HArray1OfReal(1, 1);
    tol3d->SetValue(1, tolerance);
    // The arrays hold the piece's ends too, which are never cuts: an empty
    // OpenCASCADE array cannot be made.
    TColStd_Array1OfReal recommended(1, 2);
    recommended(1) = a;
    recommended(2) = b;
    TColStd_Array1OfReal preferredCuts(1, static_cast<int>(preferred.size()) + 2);
    preferredCuts(1) = a;
    // Slot 1 holds a, so the inner cuts start at slot 2. For a = 0, b = 4 and preferred cuts 1 and
    // 3 the array is 0, 1, 3, 4. The order must stay ascending, which the sorted curve breaks from
    // the caller provide.
    for (std::size_t i = 0; i < preferred.size(); ++i) preferredCuts(static_cast<int>(i) + 2) = preferred[i];
    preferredCuts(static_cast<int>(preferred.size()) + 2) = b;
    AdvApprox_PrefAndRec cutting(recommended, preferredCuts);
    CurveFunction function(curve);
    AdvApprox_ApproxAFunction fit(0, 0, 1, none, none, tol3d, a, b, ContinuityFor(limits.maxDegree), maxDegree,
                                  maxSegments, function, cutting);
    if (!fit.HasResult()) return 1001;
    TColgp_Array1OfPnt poles(1, fit.NbPoles());
    fit.Poles(1, poles);
    out = new Geom_BSplineCurve(poles, fit.Knots()->Array1(), fit.Multiplicities()->Array1(), fit.Degree());
    return 1000;
}

// The largest distance between the curve and the fit over [a, b].
double MeasuredError(const IwCurve& curve, const Geom_BSplineCurve& fit, double a, double b) {
    double worst = 0.0;
    // One array for every sample: each evaluation refills it.
    IwTA<IwVector3d> values;
    for (int i = 0; i <= kErrorSamples; ++i) {
        // The 65 samples include both ends. Curve and fit share one parameter, so they are
        // compared at equal t; for a = 2 and b = 4 sample 32 lies at 3.
        const double t = a + (b - a) * i / kErrorSamples;
        // The last sample asks for the value from the left, because b may be a break and the piece
        // ends there. A failing evaluation counts as an infinite error instead of ending the
        // approximation.
        if (curve.EvaluateExtended(t, 0, i == kErrorSamples, IwCurve::kDefaultTolerance, 0, values) != 1000)
            return HUGE_VAL;
        const gp_Pnt p = fit.Value(t);
        const IwVector3d& q = values[0];
        worst = std::max(worst, std::hypot(p.X() - q.x, p.Y() - q.y, p.Z() - q.z));
    }
    return worst;
}

// Fits the curve over the range of the breaks in four steps: check the input, gather the cuts, fit
// the pieces from left to right, and join them into one B-spline. The breaks must be finite and
// strictly increasing, at least two of them, and lie within the natural interval. On refused input
// result is null and achieved is 0; achieved may be null when the caller does not want the error.
std::uint32_t Approximate(const IwCurve& curve, IwContext* context, const IwTA<double>& breaks, double tolerance,
                          const Limits& limits, double* achieved, IwCurve*& result) {
    result = nullptr;
    if (achieved != nullptr) *achieved = 0.0;
    const std::uint32_t count = breaks.GetSize();
    if (count < 2 || !Finite(tolerance) || tolerance <= 0.0) return 1007;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!Finite(breaks[i]) || (i > 0 && !(breaks[i] > breaks[i - 1]))) return 1007;
    const IwExtent1d natural = curve.GetNaturalInterval();
    // Lets breaks that miss the natural ends by rounding pass. The slack grows with the size of
    // the parameters: for 0..1000 it is about 1e-9.
    const double slack = 1e-12 * (1.0 + std::fabs(natural.min) + std::fabs(natural.max));
    const double first = breaks[0], last = breaks[count - 1];
    if (first < natural.min - slack || last > natural.max + slack) return 1007;

    // The cuts: the given breaks and the curve's own breaks below C2; the
    // curve's smooth breaks are only preferred.
    std::vector<double> cuts(breaks.GetData(), breaks.GetData() + count);
    std::vector<double> smooth;
    {
        IwTA<double> own;
        IwContinuityType lowest = IW_CT_SMOOTH;
        IwTA<IwContinuityType> perBreak;
        std::uint32_t status = curve.GetBreakParameters(own);
        // The continuities run parallel to the break parameters: perBreak[i] belongs to own[i].
        if (status == 1000) status = curve.GetEndContinuity(lowest, perBreak);
        if (status != 1000) return status;
        const double near = 1e-9 * (1.0 + last - first);
        for (std::uint32_t i = 0; i < own.GetSize(); ++i) {
            const double t = own[i];
            // Breaks at or beyond the ends of the range are dropped, as the ends are cuts already.
            // For a range 0..9 near is 1e-8, so a break at 5e-9 is ignored.
            if (!(t > first + near && t < last - near)) continue;
            // A break with no continuity entry counts as smooth and becomes a preferred cut, not a
            // forced one.
            const bool weak = i < perBreak.GetSize() && perBreak[i] < IW_CT_C2;
            (weak ? cuts : smooth).push_back(t);
        }
        // A given break and the curve's own break may be the same place up to rounding. Without
        // the merge a sliver between them would go to FitPiece as a piece of its own. Sorting must
        // come first, since unique compares neighbours and keeps the earlier one.
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end(), [&](double x, double y) { return y - x <= near; }),
                   cuts.end());
    }

    // OpenCASCADE reports many failures by throwing, so the fitting and joining run inside
    // IwOcctBoundary, whose status becomes the answer.
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_BSplineCurve) joined;
        double worst = 0.0;
        std::uint32_t segmentsLeft = limits.maxSegments;
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const double a = cuts[i], b = cuts[i + 1];
            std::vector<double> preferred;
            // Strictly inside the piece, because FitPiece adds the two ends itself and a repeated
            // value would break the ascending order.
            for (const double t : smooth)
                if (t > a && t < b) preferred.push_back(t);
            Handle(Geom_BSplineCurve) piece;
            const Limits local{limits.maxDegree, std::max<std::uint32_t>(1, segmentsLeft)};
            const std::uint32_t status = FitPiece(curve, a, b, tolerance, local, preferred, piece);
            if (status != 1000) return status;
            // A piece with k distinct knots has k - 1 segments. From a budget of 10, a piece with
            // 5 knots uses 4 and leaves 6. When the budget is spent, the remaining pieces still
            // get one segment each, so the forced cuts take precedence over the limit.
            const std::uint32_t used = static_cast<std::uint32_t>(std::max(1, piece->NbKnots() - 1));
            segmentsLeft = segmentsLeft > used ? segmentsLeft - used : 1;
            worst = std::max(worst, MeasuredError(curve, *piece, a, b));
            if (joined.IsNull()) {
                joined = piece;
                continue;
            }
            // Neighbouring pieces share the cut as a parameter, and Add is told not to rescale the
            // speed, so the joined curve keeps the parameter of the source curve. The final 0 lets
            // the knot at the joint be reduced, or removed, where the tolerance permits.
            GeomConvert_CompCurveToBSplineCurve join(joined, Convert_Polynomial);
            // The pieces meet where the curve does; the slack covers the fit.
            if (!join.Add(piece, 2.0 * tolerance + 1e-9, Standard_True, Standard_False, 0)) return 1001;
            joined = join.BSplineCurve();
        }
        // Reached when the merge left a single cut, as for breaks 0 and 1e-10, and there was
        // nothing to fit.
        if (joined.IsNull()) return 1001;
        const std::uint32_t status = MakeCurve(context, curve.GetDimension(), *joined, result);
        if (status != 1000) return status;
        if (achieved != nullptr) *achieved = worst;
        return 1000;
    });
}
}  // namespace

// Fits with the widest limits the settings class allows. The unnamed integer has no influence on
// the result.
std::uint32_t IwCurve::ApproximateCurve(IwContext* context, std::uint32_t, const IwTA<double>& breaks,
                                        double tolerance, double* achieved, IwCurve*& result) const {
    return Approximate(*this, context, breaks, tolerance,
                       {IwApproximationSettings::kMaxDegree, IwApproximationSettings::kMaxSegments}, achieved,
                       result);
}

// A null range means the curve's current interval. The range gives just two breaks, so inner cuts
// come from the curve's own breaks alone. Degree and segment limits are clamped, not refused: 0
// becomes 1, and a value above the maximum becomes the maximum.
std::uint32_t IwCurve::ApproximateWithSettings(IwContext* context, const IwExtent1d* over,
                                               const IwApproximationSettings& settings, double* achieved,
                                               IwCurve*& result) const {
    result = nullptr;
    const IwExtent1d range = over != nullptr ? *over : GetInterval();
    const IwTA<double> breaks{range.min, range.max};
    if (settings.useApproximateCurve == 0)
        return ApproximateCurveAlternative(*this, context, 0, breaks, settings.tolerance, achieved, result);
    const Limits limits{std::clamp<std::uint32_t>(settings.maxDegree, 1, IwApproximationSettings::kMaxDegree),
                        std::clamp<std::uint32_t>(settings.maxSegments, 1, IwApproximationSettings::kMaxSegments)};
    return Approximate(*this, context, breaks, settings.tolerance, limits, achieved, result);
}

std::uint32_t IwCurve::ApproximateCurveAlternative(const IwCurve&, IwContext*, std::uint32_t, const IwTA<double>&,
                                                   double, double* achieved, IwCurve*& result) {
    result = nullptr;
    if (achieved != nullptr) *achieved = 0.0;
    return 1001;
}

// Extends curve in place by other, joining the chosen ends, where 0 is the start and 1 the end.
// Both take part over their current intervals, so trimmed-off parts do not come back. The two ends
// must lie within the tolerance, otherwise 1001 is returned before anything is built.
std::uint32_t IwCurve::JoinBSplineCurves(IwBSplineCurve& curve, std::uint32_t end, const IwBSplineCurve& other,
                                         std::uint32_t otherEnd, double tolerance) {
    if (end > 1 || otherEnd > 1 || curve.GetDimension() != other.GetDimension() || !Finite(tolerance) ||
        tolerance < 0.0 || &curve == &other)
        return 1007;
    IwVector3d s0, e0, s1, e1;
    std::uint32_t status = curve.GetEndPoints(s0, e0);
    if (status == 1000) status = other.GetEndPoints(s1, e1);
    if (status != 1000) return status;
    const IwVector3d& here = end == 0 ? s0 : e0;
    const IwVector3d& there = otherEnd == 0 ? s1 : e1;
    if ((here - there).Length() > tolerance) return 1001;
    IwBSplineCurveDefinition joinedDefinition;
    status = IwOcctBoundary([&]() -> std::uint32_t {
        // These are fresh copies of the control data, so reversing the added one leaves other as
        // it was. With end 1 and otherEnd 1 the copy is reversed, since its end must become the
        // point where it starts; with end 1 and otherEnd 0 it fits as it is.
        Handle(Geom_BSplineCurve) base, added;
        std::uint32_t s = NativeOverInterval(curve, base);
        if (s == 1000) s = NativeOverInterval(other, added);
        if (s != 1000) return s;
        // Appended after the end, the other must start there; put before
        // the start, it must end there.
        if ((end == 1) == (otherEnd == 1)) added->Reverse();
        // The base keeps its parameters; the added curve is moved to follow
        // (or precede) it at its own speed.
        GeomConvert_CompCurveToBSplineCurve join(base, Convert_Polynomial);
        // The small addition absorbs rounding from the conversion when the caller passes a
        // tolerance of 0.
        if (!join.Add(added, tolerance + 1e-12, end == 1 ? Standard_True : Standard_False, Standard_False, 0))
            return 1001;
        joinedDefinition = ToDefinition(*join.BSplineCurve(), curve.GetDimension());
        return 1000;
    });
    if (status != 1000) return status;
    // The curve is changed here, after the join has succeeded, so a failed join leaves it
    // untouched.
    return curve.SetDefinition(joinedDefinition);
}

// Turns the pieces into Geom B-splines, joins them in order, then gives the result the direction,
// parameter range and interval of the composite. The tolerance must be above 0, since it serves
// both for fitting pieces and for closing the joints.
std::uint32_t IwCurve::ConvertCompositeToBSpline(IwContext* context, const IwCompositeCurve& composite,
                                                 double tolerance, IwCurve*& result) {
    result = nullptr;
    if (!Finite(tolerance) || tolerance <= 0.0 || composite.GetPieceCount() == 0) return 1007;
    const std::uint32_t dimension = composite.GetDimension();
    // Each piece as a Geom B-spline over its own interval, exactly where it
    // is a B-spline or a line.
    std::vector<Handle(Geom_BSplineCurve)> pieces;
    std::uint32_t status = 1000;
    for (std::uint32_t i = 0; i < composite.GetPieceCount() && status == 1000; ++i) {
        const IwCurve& piece = *composite.GetPiece(i);
        const IwExtent1d over = piece.GetInterval();
        status = IwOcctBoundary([&]() -> std::uint32_t {
            Handle(Geom_BSplineCurve) native;
            // A B-spline whose conversion returns another status than 1000 is not an error here:
            // it falls through to the fit below.
            if (piece.GetTypeId() == IwTypeIds::BSplineCurve &&
                NativeOverInterval(piece, native) == 1000) {
                pieces.push_back(native);
                return 1000;
            }
            if (piece.IsKindOf(IwTypeIds::Line)) {
                IwVector3d p0, p1;
                const std::uint32_t s = piece.GetEndPoints(p0, p1);
                if (s != 1000) return s;
                // A line becomes a B-spline of degree 1 with two poles. Both knots have
                // multiplicity 2, as 2 + 2 = 2 poles + 1 + 1. Taking the knots from the interval
                // keeps the line's speed, which the join relies on.
                TColgp_Array1OfPnt poles(1, 2);
                poles(1) = IwToPnt(p0);
                poles(2) = IwToPnt(p1);
                TColStd_Array1OfReal knots(1, 2);
                knots(1) = over.min;
                knots(2) = over.max;
                TColStd_Array1OfInteger mults(1, 2);
                mults(1) = mults(2) = 2;
                pieces.push_back(new Geom_BSplineCurve(poles, knots, mults, 1));
                return 1000;
            }
            IwCurve* fitted = nullptr;
            const std::uint32_t s = piece.ApproximateCurve(context, 0, IwTA<double>{over.min, over.max}, tolerance,
                                                           nullptr, fitted);
            if (s != 1000) return s;
            // The fitted curve is temporary. The Geom curve made from it has its own copy of the
            // data, so the owner may destroy the fitted one on return.
            CurveOwner owner{fitted};
            Handle(Geom_BSplineCurve) made;
            const std::uint32_t m = NativeOverInterval(*fitted, made);
            if (m != 1000) return m;
            pieces.push_back(made);
            return 1000;
        });
    }
    if (status != 1000) return status;
    IwCurve* made = nullptr;
    status = IwOcctBoundary([&]() -> std::uint32_t {
        // There is a front piece: an empty composite was refused at the start, and a lambda that
        // answers 1000 has added exactly one piece.
        GeomConvert_CompCurveToBSplineCurve join(pieces.front(), Convert_Polynomial);
        for (std::size_t i = 1; i < pieces.size(); ++i)
            if (!join.Add(pieces[i], tolerance, Standard_True, Standard_False, 0)) return 1001;
        return MakeCurve(context, dimension, *join.BSplineCurve(), made);
    });
    if (status != 1000) return status;
    // From here to Release the early returns destroy the new curve, and result stays null.
    CurveOwner owner{made};
    // The pieces were laid end to end at their own speeds, as the composite
    // lays them in its own parameter; its toolkit parameter is a linear map
    // of that, reversed when its start is the last piece's end.
    const IwExtent1d natural = composite.GetNaturalInterval();
    IwVector3d start, finish;
    status = composite.GetEndPoints(start, finish);
    if (status != 1000) return status;
    IwVector3d madeStart, madeEnd;
    status = made->GetEndPoints(madeStart, madeEnd);
    if (status != 1000) return status;
    // Decide the direction from a point a quarter along, which also tells
    // closed composites apart.
    const IwExtent1d own = made->GetNaturalInterval();
    IwVector3d probe, forward;
    // A quarter and not a half, because at the middle the forward and backward points would be the
    // same. With the composite over 0..8 and the new curve over 0..4, the probe at 2 is compared
    // with the points at 1 and 3. If the one at 3 is nearer, the curve runs the wrong way and is
    // reversed.
    const double quarter = 0.25;
    status = composite.EvaluatePoint(natural.min + quarter * natural.GetLength(), probe);
    if (status == 1000) status = made->EvaluatePoint(own.min + quarter * own.GetLength(), forward);
    if (status != 1000) return status;
    IwVector3d backward;
    status = made->EvaluatePoint(own.max - quarter * own.GetLength(), backward);
    if (status != 1000) return status;
    if ((probe - backward).Length() < (probe - forward).Length()) {
        status = made->ReverseParameter();
        if (status != 1000) return status;
    }
    // The order matters: the composite's interval is given in its own parameter, which the new
    // curve shares only after this mapping. For a natural range 0..8 trimmed to 2..6, the curve is
    // first mapped to 0..8 and then cut to 2..6.
    status = made->ReparametrizeWithInterval(natural);
    if (status == 1000 && !(composite.GetInterval() == natural)) status = made->TrimWithInterval(composite.GetInterval());
    if (status != 1000) return status;
    result = owner.Release();
    return 1000;
}
