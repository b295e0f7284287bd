/*
 * Lets OpenCASCADE use toolkit curves and surfaces, either through adaptors that evaluate the
 * toolkit object in place or through Geom handles that are native geometry or wrappers around a
 * copy. Both first ask for a native form; status 1000 with a null result means there is none and
 * the toolkit goes on evaluating. Adaptors and forms keep a plain pointer to their source, which
 * has to outlive them. Evaluations hand out a pointer into a buffer that the next evaluation
 * overwrites. Adaptor and Geom methods report failure by throwing, while the handover functions
 * return a status.
 */
#include "iw/occt/detail/IwOcctBridges.hxx"

// The bridges of the toolkit's curves and surfaces to OpenCASCADE; see the
// header for what they promise.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <Standard_DomainError.hxx>
#include <Standard_NoSuchObject.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Mat.hxx>
#include <gp_Mat2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_Trsf2d.hxx>

#include "iw/core/IwAxis2Placement.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlane.h"

// Callers read the evaluated data right after their checks, so they count on this function not
// returning. The text fits the buffer: 31 characters of message, at most 10 digits for a 32-bit
// status and the terminating zero make 42 of 64.
void IwOcctRaiseEvaluationFailure(std::uint32_t status) {
    char text[64];
    std::snprintf(text, sizeof text, "toolkit evaluation failed with %u", static_cast<unsigned>(status));
    throw Standard_Failure(text);
}

namespace {

// One NaN or infinite component is enough to reject the vector; the evaluators use this to stop
// such values before they reach OpenCASCADE.
bool Finite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The order of continuity a GeomAbs_Shape asks for.
int OrderOf(GeomAbs_Shape shape) {
    switch (shape) {
        case GeomAbs_C0: return 0;
        // Geometric continuity is treated as the parametric one of the same order, so a request
        // for G1 splits a curve at the same knots as one for C1.
        case GeomAbs_G1:
        case GeomAbs_C1: return 1;
        case GeomAbs_G2:
        case GeomAbs_C2: return 2;
        case GeomAbs_C3: return 3;
        case GeomAbs_CN: break;
    }
    // CN becomes an order above any real degree. In the interval functions, where a knot splits if
    // degree - multiplicity < order, that makes each interior knot of a native B-spline an
    // interval end.
    return 1 << 20;
}

// The inverse of OrderOf for an order found as degree - multiplicity. A cubic with a simple
// interior knot has order 3 - 1 = 2 and gives C2; with a double knot it gives C1. The start value
// 1 << 20 of the searches, left when no knot lies inside the range, comes out as CN.
GeomAbs_Shape ShapeOf(int order) {
    switch (order) {
        case 0: return GeomAbs_C0;
        case 1: return GeomAbs_C1;
        case 2: return GeomAbs_C2;
        case 3: return GeomAbs_C3;
        default: break;
    }
    // GeomAbs_Shape has no value between C3 and CN, so orders from 4 up end here as CN, and a
    // negative order falls back to C0.
    return order < 0 ? GeomAbs_C0 : GeomAbs_CN;
}

// ---------------------------------------------------------------------------
// Native handover of B-spline curves.

// OpenCASCADE takes interior multiplicities up to the degree and end ones up
// to degree + 1; a curve with a jump inside stays ours.
bool AcceptedByOcct(const IwBSplineCurveDefinition& d) {
    const std::uint32_t k = d.knots.GetSize();
    for (std::uint32_t i = 0; i < k; ++i) {
        // For a cubic the first and last knot may have multiplicity 4 and those between them 3. An
        // interior multiplicity of 4 would let the curve jump there, which the Geom B-splines
        // can't represent.
        const std::uint32_t limit = i == 0 || i + 1 == k ? d.degree + 1 : d.degree;
        if (d.multiplicities[i] > limit) return false;
    }
    return true;
}

// The definition reparametrised by kit = (own - o) / s: knots mapped, and
// for s < 0 every sequence reversed. The ends are held to the natural
// interval against rounding.
IwBSplineCurveDefinition MappedDefinition(const IwBSplineCurveDefinition& d, double s, double o,
                                          const IwExtent1d& natural) {
    IwBSplineCurveDefinition m;
    m.degree = d.degree;
    const std::uint32_t n = d.poles.GetSize(), k = d.knots.GetSize();
    const bool reversed = s < 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Reversing needs poles, weights, knots and multiplicities all turned round together; with
        // 4 poles, target 0 reads source 3. Dividing the knots by a negative s also flips their
        // order, so reading them backwards makes them ascend again.
        const std::uint32_t j = reversed ? n - 1 - i : i;
        m.poles.Add(d.poles[j]);
        if (d.weights.GetSize() != 0) m.weights.Add(d.weights[j]);
    }
    for (std::uint32_t i = 0; i < k; ++i) {
        const std::uint32_t j = reversed ? k - 1 - i : i;
        // Example with own range [0, 1], natural interval [2, 6], s = -0.25 and o = 1.5: own knot
        // 1 goes to (1 - 1.5) / -0.25 = 2 and own knot 0 to (0 - 1.5) / -0.25 = 6.
        m.knots.Add((d.knots[j] - o) / s);
        m.multiplicities.Add(d.multiplicities[j]);
    }
    // Rounding could leave the first knot a hair above natural.min or the last a hair below
    // natural.max, and the native curve would then stop short of the interval. Taking min and max
    // only widens, so the outer knots of an unclamped curve, which lie beyond the interval, stay
    // where they are.
    m.knots[0] = std::min(m.knots[0], natural.min);
    m.knots[k - 1] = std::max(m.knots[k - 1], natural.max);
    return m;
}

// Copies the zero-based toolkit sequences into arrays that MakeNative creates with lower bound 1,
// hence the + 1 on each index. The point conversion is passed in, so one body serves the 3D and
// the 2D curve. Without weights the weight array is filled with 1.0, though MakeNative then
// doesn't use it.
template <class Poles, class Point>
void FillArrays(const IwBSplineCurveDefinition& d, Poles& poles, TColStd_Array1OfReal& weights,
                TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults, Point (*toPoint)(const IwVector3d&)) {
    for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i) {
        poles(static_cast<int>(i) + 1) = toPoint(d.poles[i]);
        weights(static_cast<int>(i) + 1) = d.weights.GetSize() != 0 ? d.weights[i] : 1.0;
    }
    for (std::uint32_t i = 0; i < d.knots.GetSize(); ++i) {
        knots(static_cast<int>(i) + 1) = d.knots[i];
        mults(static_cast<int>(i) + 1) = static_cast<int>(d.multiplicities[i]);
    }
}

// Builds the OpenCASCADE curve from a definition that is already in kit parameters. The
// constructor with weights is used only when the definition has some, so a polynomial curve stays
// polynomial. OpenCASCADE's constructors throw on data they refuse; Make catches that, while
// Curve3d and Curve2d let it pass to their caller.
template <class Native, class Poles, class Point>
Handle(Native) MakeNative(const IwBSplineCurveDefinition& d, Point (*toPoint)(const IwVector3d&)) {
    const int n = static_cast<int>(d.poles.GetSize()), k = static_cast<int>(d.knots.GetSize());
    Poles poles(1, n);
    TColStd_Array1OfReal weights(1, n), knots(1, k);
    TColStd_Array1OfInteger mults(1, k);
    FillArrays(d, poles, weights, knots, mults, toPoint);
    if (d.weights.GetSize() != 0) return new Native(poles, weights, knots, mults, static_cast<int>(d.degree));
    return new Native(poles, knots, mults, static_cast<int>(d.degree));
}

// The two overloads let SameCurve compare a 3D and a 2D native curve with the same code. The 2D
// one sets z to 0, so a planar toolkit curve has to evaluate with z = 0 as well to match.
IwVector3d PointOf(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
IwVector3d PointOf(const gp_Pnt2d& p) { return {p.X(), p.Y(), 0.0}; }

// Whether the native curve is the toolkit curve at a few parameters spread
// inside the natural interval.
template <class Native>
bool SameCurve(const IwCurve& curve, const Native& native, const IwExtent1d& natural) {
    for (double f : {0.1372, 0.5, 0.8613}) {
        const double t = natural.min + f * (natural.max - natural.min);
        IwVector3d ours{};
        // A toolkit evaluation that fails counts as a mismatch, not as an error; the caller
        // decides whether that means trying another orientation or throwing.
        if (curve.EvaluatePointExtended(t, IwCurve::kDefaultTolerance, 0, ours) != 1000) return false;
        const IwVector3d theirs = PointOf(native.Value(t));
        // The tolerance is relative for points far from the origin and absolute near it: at
        // distance 500 a gap of 5e-8 passes, at distance 0.01 the limit stays 1e-10.
        if ((ours - theirs).Length() > 1e-10 * std::max(1.0, ours.Length())) return false;
    }
    return true;
}

// The orientation of the kit map of a B-spline clamped at both ends, from
// where the curve starts in kit parameters: +1 at its first pole, -1 at
// its last, the first derivative against the end legs of the polygon when
// both poles coincide; 0 when that does not tell.
int OrientationOfClamped(const IwCurve& curve, const IwBSplineCurveDefinition& d, const IwExtent1d& natural) {
    const std::uint32_t k = d.multiplicities.GetSize(), n = d.poles.GetSize();
    // Full multiplicity at both ends is what makes the curve begin and end exactly at its outer
    // poles; without it the comparison with those poles says nothing. Make then falls back to
    // comparing evaluated points.
    if (d.multiplicities[0] != d.degree + 1 || d.multiplicities[k - 1] != d.degree + 1 || n < 2) return 0;
    IwTA<IwVector3d> v;
    // Asks for point and first derivative at the start of the natural interval, so v[0] is the
    // start point and v[1] the tangent used for closed curves.
    if (curve.EvaluateExtended(natural.min, 1, false, IwCurve::kDefaultTolerance, 0, v) != 1000) return 0;
    const IwVector3d& first = d.poles[0];
    const IwVector3d& last = d.poles[n - 1];
    const double tolerance = 1e-10 * std::max({1.0, first.Length(), last.Length()});
    const bool atFirst = (v[0] - first).Length() <= tolerance, atLast = (v[0] - last).Length() <= tolerance;
    // If the start matches exactly one end pole the question is settled. If it matches both, the
    // curve is closed and the tangent has to decide; if it matches neither, the next line gives
    // up.
    if (atFirst != atLast) return atFirst ? 1 : -1;
    if (!atFirst) return 0;
    // Closed: the curve leaves its start along the first leg (forward) or
    // back along the last one (reversed).
    const IwVector3d forward = d.poles[1] - first, backward = d.poles[n - 2] - last;
    const double speed = v[1].Length();
    // Written as !(x > 0) so that a NaN length is turned away together with zero. Either would
    // make the divisions below meaningless.
    if (!(speed > 0) || !(forward.Length() > 0) || !(backward.Length() > 0)) return 0;
    // f and b are cosines of the angle between the start tangent and each end leg. A curve running
    // forward has its tangent along the first leg, so f is near 1 there. When the two differ by no
    // more than 1e-9, as when both legs point the same way, the answer stays 0.
    const double f = v[1].Dot(forward) / (speed * forward.Length());
    const double b = v[1].Dot(backward) / (speed * backward.Length());
    if (f > b + 1e-9) return 1;
    if (b > f + 1e-9) return -1;
    return 0;
}

}  // namespace

// Prepares the B-spline data of a curve in the parameters the toolkit shows to callers. The form
// is null on entry and is set only on success, so status 1000 with a null form reads as "no native
// form, evaluate with the toolkit". Status 1007 means the data themselves are refused, which the
// adaptors turn into an exception.
std::uint32_t IwNativeCurveForm::Make(const IwCurve& curve, Handle(IwNativeCurveForm)& form) {
    form.Nullify();
    // Only the plain B-spline is its data: kinds derived from it (hyperbolas,
    // the adapters' curves) evaluate by a definition of their own.
    if (curve.GetTypeId() != IwTypeIds::BSplineCurve) return 1000;
    const auto& bspline = static_cast<const IwBSplineCurve&>(curve);
    if (!bspline.HasControlData()) return 1000;
    IwBSplineCurveDefinition d;
    if (bspline.GetDefinition(d) != 1000) return 1000;
    // Validation comes before anything is computed from the knots and poles, since the steps after
    // it index those lists by counts they take to agree.
    if (IwBSplineCurve::Validate(curve.GetDimension(), d) != 1000) return 1007;
    if (!AcceptedByOcct(d)) return 1000;
    // The own interval runs from the knot of flat index degree to that of
    // the pole count.
    double a = 0, b = 0;
    {
        std::uint32_t flat = 0;
        for (std::uint32_t i = 0; i < d.knots.GetSize(); ++i) {
            const std::uint32_t next = flat + d.multiplicities[i];
            // Finds the knot that covers a given flat index, counting repeats. A cubic with knots
            // {0, 1}, multiplicities {4, 4} and 4 poles gives a = 0, as flat index 3 lies in 0..3,
            // and b = 1, as index 4 lies in 4..7. With simple knots 0 to 7 and 4 poles the range
            // is [3, 4].
            if (flat <= d.degree && d.degree < next) a = d.knots[i];
            if (flat <= d.poles.GetSize() && d.poles.GetSize() < next) b = d.knots[i];
            flat = next;
        }
    }
    // Data without a parameter range are bad data: there is no span to
    // evaluate in.
    if (!(b > a)) return 1007;
    const IwExtent1d natural = curve.GetNaturalInterval();
    // The length of the natural interval is the divisor of the scale below; an empty interval
    // leaves the curve without a native form.
    if (!(natural.max > natural.min)) return 1000;
    // own = s · kit + o, with a at natural.min (s > 0) or at natural.max.
    const double magnitude = (b - a) / (natural.max - natural.min);
    // Places own parameter a at the matching end. With own [0, 1] and natural [2, 6] the magnitude
    // is 0.25; forward gives o = 0 - 0.25 * 2 = -0.5, reversed gives o = 0 + 0.25 * 6 = 1.5, so
    // that kit 6 maps to own 0.
    const auto offsetOf = [&](double s) { return s > 0 ? a - s * natural.min : a - s * natural.max; };
    const Handle(IwNativeCurveForm) made = new IwNativeCurveForm();
    // The form keeps the address of the curve for the later comparison in Curve3d and Curve2d, so
    // the curve must still exist when those are first called.
    made->curve = &curve;
    const int orientation = OrientationOfClamped(curve, d, natural);
    // When the end poles settle the direction, no OpenCASCADE curve is built yet. The comparison
    // with the toolkit curve is put off until Curve3d or Curve2d is asked for, so an adaptor that
    // is only evaluated doesn't pay for it.
    if (orientation != 0) {
        const double s = orientation * magnitude;
        made->kit = MappedDefinition(d, s, offsetOf(s), natural);
        // The mapping can spoil data that were valid before, for example when two close knots fall
        // together after rounding. The curve is then left without a native form instead of being
        // reported as bad.
        if (IwBSplineCurve::Validate(curve.GetDimension(), made->kit) != 1000) return 1000;
        form = made;
        return 1000;
    }
    // Otherwise the orientation whose native curve evaluates as ours.
    for (const double s : {magnitude, -magnitude}) {
        IwBSplineCurveDefinition mapped = MappedDefinition(d, s, offsetOf(s), natural);
        if (IwBSplineCurve::Validate(curve.GetDimension(), mapped) != 1000) continue;
        Handle(Geom_BSplineCurve) candidate;
        try {
            candidate = MakeNative<Geom_BSplineCurve, TColgp_Array1OfPnt, gp_Pnt>(mapped, &IwToPnt);
        } catch (const Standard_Failure&) {
            return 1000;
        }
        if (SameCurve(curve, *candidate, natural)) {
            made->kit = mapped;
            // The candidate has already passed SameCurve, so it is stored and Curve3d returns it
            // without building or comparing again.
            made->curve3d = candidate;
            form = made;
            return 1000;
        }
    }
    return 1000;
}

// Builds the 3D native curve on first use and keeps it in the form. Adaptor copies and trims share
// the form through its handle, so they also share this curve. The result is stored only after it
// has matched the toolkit curve; a mismatch throws and leaves the cache empty, so a later call
// tries again.
const Handle(Geom_BSplineCurve)& IwNativeCurveForm::Curve3d() const {
    if (curve3d.IsNull()) {
        const Handle(Geom_BSplineCurve) made = MakeNative<Geom_BSplineCurve, TColgp_Array1OfPnt, gp_Pnt>(kit, &IwToPnt);
        if (!SameCurve(*curve, *made, curve->GetNaturalInterval()))
            throw Standard_Failure("native form differs from the toolkit curve");
        curve3d = made;
    }
    return curve3d;
}

// Works like Curve3d, with a cache of its own, and needs a curve of dimension 2. The dimension is
// checked before the poles are reduced to two coordinates.
const Handle(Geom2d_BSplineCurve)& IwNativeCurveForm::Curve2d() const {
    if (curve2d.IsNull()) {
        if (curve->GetDimension() != 2) throw Standard_ConstructionError("a 2D form of a 3D curve");
        const Handle(Geom2d_BSplineCurve) made =
            MakeNative<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d, gp_Pnt2d>(kit, &IwToPnt2d);
        if (!SameCurve(*curve, *made, curve->GetNaturalInterval()))
            throw Standard_Failure("native form differs from the toolkit curve");
        curve2d = made;
    }
    return curve2d;
}

// The handover functions answer statuses wherever they are called from.
std::uint32_t IwNativeBSplineCurve(const IwCurve& curve, Handle(Geom_BSplineCurve)& native) {
    // Cleared before anything can fail, so that a caller who reuses a handle can't take an earlier
    // curve for the result of this call.
    native.Nullify();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(IwNativeCurveForm) form;
        const std::uint32_t status = IwNativeCurveForm::Make(curve, form);
        // Curve3d can throw when the native curve doesn't match, which is why it is called inside
        // IwOcctBoundary. A null form leaves native null with status 1000, the case in which
        // IwMakeGeomCurve goes on to wrap a copy.
        if (status == 1000 && !form.IsNull()) native = form->Curve3d();
        return status;
    });
}

std::uint32_t IwNativeBSplineCurve2d(const IwCurve& curve, Handle(Geom2d_BSplineCurve)& native) {
    native.Nullify();
    // A curve that isn't planar has no 2D native form, which is answered like other curves without
    // one: status 1000 and a null handle. Going on would reach the exception in Curve2d.
    if (curve.GetDimension() != 2) return 1000;
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(IwNativeCurveForm) form;
        const std::uint32_t status = IwNativeCurveForm::Make(curve, form);
        if (status == 1000 && !form.IsNull()) native = form->Curve2d();
        return status;
    });
}

// ---------------------------------------------------------------------------
// Shared curve evaluation.

IwCurveBridgeEvaluator::IwCurveBridgeEvaluator(const IwCurve& source, double lo, double hi, double tol)
    : curve(&source), first(lo), last(hi), tolerance(tol) {
    // The checks are made once here, so Evaluate can rely on finite bounds in order. A range of a
    // single point, lo == hi, is allowed; a negative or non-finite tolerance is not.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi || !std::isfinite(tol) || tol < 0)
        throw Standard_ConstructionError("toolkit curve bridge over an unusable range");
    IwTA<double> all;
    const std::uint32_t status = source.GetBreakParameters(all);
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
    // Breaks at the ends of the range are dropped, because the first and last parameter are added
    // separately wherever pieces are formed. The order is kept as the source gives it, and
    // LargestSpeed and IntervalEndsOf need it ascending.
    for (std::uint32_t i = 0; i < all.GetSize(); ++i)
        if (all[i] > lo && all[i] < hi) breaks.push_back(all[i]);
}

// Returns n + 1 vectors, the point at index 0 and the k-th derivative at index k. They live in the
// evaluator's shared buffer, so a second call on the same evaluator overwrites them; callers that
// need two results copy the first. Failing, short or non-finite results throw and don't reach the
// caller.
const IwVector3d* IwCurveBridgeEvaluator::Evaluate(double t, std::uint32_t n) const {
    // At the end of the range the piece inside it answers.
    const bool fromLeft = t >= last && last > first;
    const std::uint32_t status = curve->EvaluateExtended(t, n, fromLeft, tolerance, 0, values);
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
    if (values.GetSize() != n + 1) IwOcctRaiseEvaluationFailure(1001);
    // The size is checked: the data needs no bounds check per entry.
    const IwVector3d* const data = values.GetData();
    for (std::uint32_t k = 0; k <= n; ++k)
        if (!Finite(data[k])) IwOcctRaiseEvaluationFailure(1001);
    return data;
}

// Gives the largest first derivative length found at sample points, the divisor in Resolution. A
// negative speed marks it as not computed yet; afterwards the stored value is returned. The
// sampling goes through Evaluate and so overwrites the shared buffer.
double IwCurveBridgeEvaluator::LargestSpeed() const {
    if (speed >= 0) return speed;
    std::vector<double> ends{first};
    ends.insert(ends.end(), breaks.begin(), breaks.end());
    ends.push_back(last);
    const std::size_t pieces = ends.size() - 1;
    // Samples per piece, fewer for curves of many pieces.
    const std::size_t perPiece = std::clamp<std::size_t>(512 / std::max<std::size_t>(pieces, 1), 2, 8);
    double largest = 0.0;
    for (std::size_t p = 0; p < pieces; ++p)
        for (std::size_t i = 0; i <= perPiece; ++i) {
            const double t = ends[p] + (ends[p + 1] - ends[p]) * static_cast<double>(i) / perPiece;
            largest = std::max(largest, Evaluate(t, 1)[1].Length());
        }
    // A curve that has shrunk to a point has speed 0 at each sample. Using 1.0 in its place keeps
    // Resolution from dividing by zero.
    speed = largest > 0.0 ? largest : 1.0;
    return speed;
}

namespace {

// Intervals of continuity of a curve: a native B-spline breaks where its
// knots lose the order asked for; for any other curve every break counts
// above C0.
std::vector<double> IntervalEndsOf(const IwCurveBridgeEvaluator& e, const IwNativeCurveForm* native,
                                   GeomAbs_Shape shape) {
    std::vector<double> ends{e.First()};
    const int order = OrderOf(shape);
    if (native != nullptr) {
        const IwBSplineCurveDefinition& d = native->Definition();
        for (std::uint32_t i = 0; i < d.knots.GetSize(); ++i) {
            const double k = d.knots[i];
            // Example for degree 3: a double knot has order 3 - 2 = 1, so it ends an interval when
            // C2 is asked for (1 < 2) but not for C1. Knots at or outside the range ends are left
            // out, as those ends are added on their own.
            if (k > e.First() && k < e.Last() &&
                static_cast<int>(d.degree) - static_cast<int>(d.multiplicities[i]) < order)
                ends.push_back(k);
        }
    } else if (order > 0) {
        ends.insert(ends.end(), e.Breaks().begin(), e.Breaks().end());
    }
    ends.push_back(e.Last());
    return ends;
}

// The lowest continuity inside the range.
GeomAbs_Shape ContinuityOfCurve(const IwCurveBridgeEvaluator& e, const IwNativeCurveForm* native) {
    // Without knot multiplicities to read, the answer has two values: C0 when there is a break
    // inside the range, CN when there is none.
    if (native == nullptr) return e.Breaks().empty() ? GeomAbs_CN : GeomAbs_C0;
    const IwBSplineCurveDefinition& d = native->Definition();
    int lowest = 1 << 20;
    for (std::uint32_t i = 0; i < d.knots.GetSize(); ++i)
        if (d.knots[i] > e.First() && d.knots[i] < e.Last())
            lowest = std::min(lowest, static_cast<int>(d.degree) - static_cast<int>(d.multiplicities[i]));
    return ShapeOf(lowest);
}

// Writes from the array's own lower bound, so it needn't start at 1. The array needs one more
// entry than the number of intervals; a longer one is accepted and its remaining entries are left
// as they were.
void CopyEnds(const std::vector<double>& ends, TColStd_Array1OfReal& out) {
    if (out.Length() < static_cast<int>(ends.size())) throw Standard_ConstructionError("interval array too short");
    for (std::size_t i = 0; i < ends.size(); ++i) out(out.Lower() + static_cast<int>(i)) = ends[i];
}

// Both points are copied out of the buffer, since the second evaluation overwrites the first. The
// floor of 1e-12 keeps a tolerance of 0 from demanding bit-equal ends.
bool EndsMeet(const IwCurveBridgeEvaluator& e) {
    const IwVector3d a = e.Evaluate(e.First(), 0)[0];
    const IwVector3d b = e.Evaluate(e.Last(), 0)[0];
    return (a - b).Length() <= std::max(e.Tolerance(), 1e-12);
}

// The check has to come before the cast: as an unsigned number -1 would turn into 4294967295 and
// be taken for a huge derivative order.
std::uint32_t DerivativeOrder(Standard_Integer n) {
    if (n < 1) throw Standard_ConstructionError("derivative order below 1");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// IwCurveAdaptor3d and IwCurveAdaptor2d

namespace {
// Passes the curve through unchanged, so it can stand inside a constructor's initialiser and
// refuse a 3D curve before an evaluator or a copy is made from it.
const IwCurve& Planar(const IwCurve& curve) {
    if (curve.GetDimension() != 2) throw Standard_ConstructionError("a 2D bridge over a 3D curve");
    return curve;
}
}  // namespace

// These specialisations hold what differs between the 3D and the 2D adaptor: point and vector
// types, the curves admitted and the native curve. They have to be declared before the explicit
// instantiations further down, which use them.
template <>
gp_Pnt IwCurveAdaptorSpace3d::ToPoint(const IwVector3d& p) { return IwToPnt(p); }
template <>
gp_Vec IwCurveAdaptorSpace3d::ToVector(const IwVector3d& v) { return IwToVec(v); }
// The 3D adaptor takes a curve of either dimension; only its 2D counterpart checks.
template <>
const IwCurve& IwCurveAdaptorSpace3d::Admit(const IwCurve& curve) { return curve; }
template <>
const Handle(Geom_BSplineCurve)& IwCurveAdaptorSpace3d::Native(const IwNativeCurveForm& form) { return form.Curve3d(); }

template <>
gp_Pnt2d IwCurveAdaptorSpace2d::ToPoint(const IwVector3d& p) { return IwToPnt2d(p); }
template <>
gp_Vec2d IwCurveAdaptorSpace2d::ToVector(const IwVector3d& v) { return IwToVec2d(v); }
template <>
const IwCurve& IwCurveAdaptorSpace2d::Admit(const IwCurve& curve) { return Planar(curve); }
template <>
const Handle(Geom2d_BSplineCurve)& IwCurveAdaptorSpace2d::Native(const IwNativeCurveForm& form) {
    return form.Curve2d();
}

template <class Adaptor, class Space>
IwCurveAdaptorOf<Adaptor, Space>::IwCurveAdaptorOf(const IwCurve& curve, double tolerance)
    : IwCurveAdaptorOf(curve, curve.GetInterval().min, curve.GetInterval().max, tolerance) {}

// The evaluator is built first, so an unusable range or a curve of the wrong dimension throws
// before the native form is tried. Status 1007 from Make is the one that stops construction;
// otherwise a null form makes the adaptor report GeomAbs_OtherCurve.
template <class Adaptor, class Space>
IwCurveAdaptorOf<Adaptor, Space>::IwCurveAdaptorOf(const IwCurve& curve, double first, double last, double tolerance)
    : evaluator(Space::Admit(curve), first, last, tolerance) {
    if (IwNativeCurveForm::Make(curve, native) == 1007) throw Standard_ConstructionError("toolkit B-spline data refused");
}

// Used by ShallowCopy and Trim to pass on the form already made, so the B-spline data aren't read
// and validated again for each copy.
template <class Adaptor, class Space>
IwCurveAdaptorOf<Adaptor, Space>::IwCurveAdaptorOf(const IwCurveBridgeEvaluator& e, const Handle(IwNativeCurveForm)& n)
    : evaluator(e), native(n) {}

template <class Adaptor, class Space>
Handle(typename Space::Adaptor) IwCurveAdaptorOf<Adaptor, Space>::ShallowCopy() const {
    return new Adaptor(evaluator, native);
}

template <class Adaptor, class Space>
Standard_Real IwCurveAdaptorOf<Adaptor, Space>::FirstParameter() const {
    return evaluator.First();
}

template <class Adaptor, class Space>
Standard_Real IwCurveAdaptorOf<Adaptor, Space>::LastParameter() const {
    return evaluator.Last();
}

template <class Adaptor, class Space>
GeomAbs_Shape IwCurveAdaptorOf<Adaptor, Space>::Continuity() const {
    return ContinuityOfCurve(evaluator, native.get());
}

// The interval ends include both ends of the range, so there is one interval fewer than ends: a
// range with two splitting knots has 4 ends and 3 intervals. Callers size the array for Intervals
// as this count plus one.
template <class Adaptor, class Space>
Standard_Integer IwCurveAdaptorOf<Adaptor, Space>::NbIntervals(const GeomAbs_Shape shape) const {
    return static_cast<Standard_Integer>(IntervalEndsOf(evaluator, native.get(), shape).size()) - 1;
}

template <class Adaptor, class Space>
void IwCurveAdaptorOf<Adaptor, Space>::Intervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const {
    CopyEnds(IntervalEndsOf(evaluator, native.get(), shape), out);
}

// The new evaluator picks the breaks for the new range from the curve again and measures its own
// speed, while the native form is shared. Poles and knots of a trimmed adaptor are therefore those
// of the whole curve. The unnamed last argument isn't used; the adaptor's own tolerance is kept.
// Ends in the wrong order throw in the evaluator.
template <class Adaptor, class Space>
Handle(typename Space::Adaptor) IwCurveAdaptorOf<Adaptor, Space>::Trim(const Standard_Real first,
                                                                       const Standard_Real last,
                                                                       const Standard_Real) const {
    return new Adaptor(IwCurveBridgeEvaluator(evaluator.Curve(), first, last, evaluator.Tolerance()), native);
}

template <class Adaptor, class Space>
Standard_Boolean IwCurveAdaptorOf<Adaptor, Space>::IsClosed() const {
    return EndsMeet(evaluator);
}

template <class Adaptor, class Space>
Standard_Boolean IwCurveAdaptorOf<Adaptor, Space>::IsPeriodic() const {
    return Standard_False;
}

// Values come from the toolkit curve even when a native form exists and GetType reports a
// B-spline; the form supplies the data for B-spline queries.
template <class Adaptor, class Space>
typename Space::Point IwCurveAdaptorOf<Adaptor, Space>::Value(const Standard_Real t) const {
    return Space::ToPoint(evaluator.Evaluate(t, 0)[0]);
}

template <class Adaptor, class Space>
void IwCurveAdaptorOf<Adaptor, Space>::D0(const Standard_Real t, Point& p) const {
    p = Space::ToPoint(evaluator.Evaluate(t, 0)[0]);
}

// One evaluation of order 1 gives point and tangent together. The pointer stays valid while both
// are converted, because no other evaluation comes between.
template <class Adaptor, class Space>
void IwCurveAdaptorOf<Adaptor, Space>::D1(const Standard_Real t, Point& p, Vector& d1) const {
    const IwVector3d* v = evaluator.Evaluate(t, 1);
    p = Space::ToPoint(v[0]);
    d1 = Space::ToVector(v[1]);
}

template <class Adaptor, class Space>
void IwCurveAdaptorOf<Adaptor, Space>::D2(const Standard_Real t, Point& p, Vector& d1, Vector& d2) const {
    const IwVector3d* v = evaluator.Evaluate(t, 2);
    p = Space::ToPoint(v[0]);
    d1 = Space::ToVector(v[1]);
    d2 = Space::ToVector(v[2]);
}

template <class Adaptor, class Space>
void IwCurveAdaptorOf<Adaptor, Space>::D3(const Standard_Real t, Point& p, Vector& d1, Vector& d2, Vector& d3) const {
    const IwVector3d* v = evaluator.Evaluate(t, 3);
    p = Space::ToPoint(v[0]);
    d1 = Space::ToVector(v[1]);
    d2 = Space::ToVector(v[2]);
    d3 = Space::ToVector(v[3]);
}

// Evaluating up to order n yields all lower derivatives as well; the wanted one is the last entry,
// at index n. Order 0 is refused, as that would be the point.
template <class Adaptor, class Space>
typename Space::Vector IwCurveAdaptorOf<Adaptor, Space>::DN(const Standard_Real t, const Standard_Integer n) const {
    const std::uint32_t order = DerivativeOrder(n);
    return Space::ToVector(evaluator.Evaluate(t, order)[order]);
}

// Turns a distance in space into a parameter step by dividing by the largest sampled speed: with
// speed 4, a distance of 0.01 gives 0.0025. The divisor is above zero because of the fallback in
// LargestSpeed.
template <class Adaptor, class Space>
Standard_Real IwCurveAdaptorOf<Adaptor, Space>::Resolution(const Standard_Real r3d) const {
    return r3d / evaluator.LargestSpeed();
}

template <class Adaptor, class Space>
GeomAbs_CurveType IwCurveAdaptorOf<Adaptor, Space>::GetType() const {
    return native.IsNull() ? GeomAbs_OtherCurve : GeomAbs_BSplineCurve;
}

// Read from the form when there is one, else asked of the toolkit curve, so unlike NbPoles and
// NbKnots it answers for curves without a native form too.
template <class Adaptor, class Space>
Standard_Integer IwCurveAdaptorOf<Adaptor, Space>::Degree() const {
    return static_cast<Standard_Integer>(!native.IsNull() ? native->Definition().degree : evaluator.Curve().GetDegree());
}

template <class Adaptor, class Space>
Standard_Boolean IwCurveAdaptorOf<Adaptor, Space>::IsRational() const {
    return evaluator.Curve().IsRational();
}

template <class Adaptor, class Space>
Standard_Integer IwCurveAdaptorOf<Adaptor, Space>::NbPoles() const {
    if (native.IsNull()) throw Standard_NoSuchObject("no poles: not a native B-spline");
    return static_cast<Standard_Integer>(native->Definition().poles.GetSize());
}

template <class Adaptor, class Space>
Standard_Integer IwCurveAdaptorOf<Adaptor, Space>::NbKnots() const {
    if (native.IsNull()) throw Standard_NoSuchObject("no knots: not a native B-spline");
    return static_cast<Standard_Integer>(native->Definition().knots.GetSize());
}

// The first call may build the native curve and compare it with the toolkit curve, so it can throw
// for a mismatch even though GetType already reports a B-spline.
template <class Adaptor, class Space>
Handle(typename Space::NativeCurve) IwCurveAdaptorOf<Adaptor, Space>::BSpline() const {
    if (native.IsNull()) throw Standard_NoSuchObject("not a native B-spline");
    return Space::Native(*native);
}

// The member templates are defined in this source file, so other translation units can link only
// against the two adaptors instantiated here. Another adaptor needs its own line and its own set
// of Space specialisations.
template class IwCurveAdaptorOf<IwCurveAdaptor3d, IwCurveAdaptorSpace3d>;
template class IwCurveAdaptorOf<IwCurveAdaptor2d, IwCurveAdaptorSpace2d>;

Standard_Integer IwCurveAdaptor2d::NbSamples() const {
    // Enough samples that every piece of a many-piece curve is seen.
    return std::max<Standard_Integer>(20, 3 * (static_cast<Standard_Integer>(evaluator.Breaks().size()) + 1));
}

// ---------------------------------------------------------------------------
// Geom handles

namespace {

// The Geom handles work on a copy, so reversing or transforming a handle leaves the caller's curve
// as it was, and the handle doesn't depend on that curve's lifetime. A null copy is treated as a
// failure even when the status is 1000.
IwCurve* CopyOf(const IwCurve& curve) {
    IwCurve* copy = nullptr;
    if (curve.Copy(curve.GetContext(), copy) != 1000 || copy == nullptr)
        throw Standard_ConstructionError("no toolkit copy of the curve");
    return copy;
}

// The counterpart of IwCurveBridgeEvaluator::Evaluate for the Geom handles: it reads the range
// from the curve itself, uses the default tolerance and fills a buffer given by the caller. The
// returned pointer leads into that buffer and lasts until it is filled again.
const IwVector3d* EvaluateCopy(const IwCurve& curve, double t, std::uint32_t n, IwTA<IwVector3d>& values) {
    const IwExtent1d& interval = curve.GetInterval();
    const bool fromLeft = t >= interval.max && interval.max > interval.min;
    const std::uint32_t status = curve.EvaluateExtended(t, n, fromLeft, IwCurve::kDefaultTolerance, 0, values);
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
    if (values.GetSize() != n + 1) IwOcctRaiseEvaluationFailure(1001);
    // The size is checked: the data needs no bounds check per entry.
    const IwVector3d* const data = values.GetData();
    for (std::uint32_t k = 0; k <= n; ++k)
        if (!Finite(data[k])) IwOcctRaiseEvaluationFailure(1001);
    return data;
}

bool HasInnerBreaks(const IwCurve& curve) {
    IwTA<double> breaks;
    // If the breaks can't be read the answer is true, so the handles report C0 and not a
    // smoothness nobody has confirmed.
    if (curve.GetBreakParameters(breaks) != 1000) return true;
    // Both ends of the range count among the breaks, so a curve of one piece has two entries and a
    // third one means a break inside.
    return breaks.GetSize() > 2;
}

bool CopyEndsMeet(const IwCurve& curve) {
    IwTA<IwVector3d> values;
    // Stored by value, because the next evaluation writes into the same buffer.
    const IwVector3d a = EvaluateCopy(curve, curve.GetInterval().min, 0, values)[0];
    const IwVector3d b = EvaluateCopy(curve, curve.GetInterval().max, 0, values)[0];
    // The limit grows with the distance of the start point from the origin: 1e-12 up to distance
    // 1, and 1e-9 at distance 1000.
    return (a - b).Length() <= 1e-12 * std::max(1.0, a.Length());
}

// The toolkit's form of an OpenCASCADE transformation p -> A p + t, A an
// orthogonal matrix times a scale: a right-handed placement after scaling
// the coordinates by (a, a, a), or (a, a, -a) when A mirrors.
template <class Geometry>
void ApplyTransformation(Geometry& curve, const gp_Mat& a, const gp_XYZ& translation) {
    const double det = a.Determinant();
    // A zero determinant would mean dividing by a zero scale when the columns are normalised, and
    // a non-finite one would spread through the whole placement, so both are refused before the
    // geometry is touched.
    if (!std::isfinite(det) || det == 0.0) throw Standard_ConstructionError("degenerate transformation");
    // The determinant of a uniform scale times an orthogonal matrix is the cube of that scale, up
    // to sign. Scaling by 2 gives determinant 8 and a cube root of 2, and dividing the columns by
    // it leaves unit axes.
    const double scale = std::cbrt(std::fabs(det));
    IwVector3d columns[3];
    for (int c = 0; c < 3; ++c) columns[c] = {a(1, c + 1) / scale, a(2, c + 1) / scale, a(3, c + 1) / scale};
    IwVector3d factors{scale, scale, scale};
    // A placement is right-handed and can't mirror, so the mirror goes into the z factor. For A =
    // diag(2, 2, -2) the determinant is -8 and the scale 2; the axes x and y stay, the factors are
    // (2, 2, -2), and the point (0, 0, 1) goes to (0, 0, -2) as A asks.
    if (det < 0) {
        columns[2] = columns[2] * -1.0;
        factors.z = -scale;
    }
    IwAxis2Placement placement;
    if (placement.Set(IwFromXYZ(translation), columns[0], columns[1]) != 1000)
        throw Standard_ConstructionError("degenerate transformation");
    // A refusal with status 1007 becomes a construction error, like the degenerate cases above;
    // other failures are raised with their status number.
    const std::uint32_t status = curve.Transform(placement, &factors);
    if (status == 1007) throw Standard_ConstructionError("transformation refused by the toolkit geometry");
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
}

}  // namespace

IwGeomCurve::IwGeomCurve(const IwCurve& curve) : copy(CopyOf(curve)) {}

// Uses the handle's own buffer, so results of one IwGeomCurve last until it is next evaluated,
// whichever method does that.
const IwVector3d* IwGeomCurve::Evaluate(double t, std::uint32_t n) const { return EvaluateCopy(*copy, t, n, values); }

// Changes the handle's private copy in place. Handles made earlier with Copy hold copies of their
// own and keep their direction.
void IwGeomCurve::Reverse() {
    const std::uint32_t status = copy->ReverseParameter();
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
}

// Mirrors t about the middle of the interval: on [2, 6] the parameter 3 becomes 5, and both ends
// trade places.
Standard_Real IwGeomCurve::ReversedParameter(const Standard_Real t) const {
    return copy->GetInterval().min + copy->GetInterval().max - t;
}

Standard_Real IwGeomCurve::FirstParameter() const { return copy->GetInterval().min; }
Standard_Real IwGeomCurve::LastParameter() const { return copy->GetInterval().max; }
Standard_Boolean IwGeomCurve::IsClosed() const { return CopyEndsMeet(*copy); }
Standard_Boolean IwGeomCurve::IsPeriodic() const { return Standard_False; }
// Continuity has two answers here, C0 with a break inside the interval and CN without one. IsCN
// follows the same test, so the two agree with each other.
GeomAbs_Shape IwGeomCurve::Continuity() const { return HasInnerBreaks(*copy) ? GeomAbs_C0 : GeomAbs_CN; }
Standard_Boolean IwGeomCurve::IsCN(const Standard_Integer n) const { return n <= 0 || !HasInnerBreaks(*copy); }

void IwGeomCurve::D0(const Standard_Real t, gp_Pnt& p) const { p = IwToPnt(Evaluate(t, 0)[0]); }

void IwGeomCurve::D1(const Standard_Real t, gp_Pnt& p, gp_Vec& d1) const {
    const IwVector3d* v = Evaluate(t, 1);
    p = IwToPnt(v[0]);
    d1 = IwToVec(v[1]);
}

void IwGeomCurve::D2(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2) const {
    const IwVector3d* v = Evaluate(t, 2);
    p = IwToPnt(v[0]);
    d1 = IwToVec(v[1]);
    d2 = IwToVec(v[2]);
}

void IwGeomCurve::D3(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2, gp_Vec& d3) const {
    const IwVector3d* v = Evaluate(t, 3);
    p = IwToPnt(v[0]);
    d1 = IwToVec(v[1]);
    d2 = IwToVec(v[2]);
    d3 = IwToVec(v[3]);
}

gp_Vec IwGeomCurve::DN(const Standard_Real t, const Standard_Integer n) const {
    const std::uint32_t order = DerivativeOrder(n);
    return IwToVec(Evaluate(t, order)[order]);
}

void IwGeomCurve::Transform(const gp_Trsf& transformation) {
    ApplyTransformation(*copy, transformation.VectorialPart(), transformation.TranslationPart());
}

// Goes through the constructor and so through CopyOf, which gives the new handle a toolkit curve
// of its own; a copy that can't be made throws.
Handle(Geom_Geometry) IwGeomCurve::Copy() const { return new IwGeomCurve(*copy); }

// Planar runs before CopyOf, so a 3D curve throws without a copy having been made.
IwGeom2dCurve::IwGeom2dCurve(const IwCurve& curve) : copy(CopyOf(Planar(curve))) {}

const IwVector3d* IwGeom2dCurve::Evaluate(double t, std::uint32_t n) const {
    return EvaluateCopy(*copy, t, n, values);
}

void IwGeom2dCurve::Reverse() {
    const std::uint32_t status = copy->ReverseParameter();
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
}

Standard_Real IwGeom2dCurve::ReversedParameter(const Standard_Real t) const {
    return copy->GetInterval().min + copy->GetInterval().max - t;
}

Standard_Real IwGeom2dCurve::FirstParameter() const { return copy->GetInterval().min; }
Standard_Real IwGeom2dCurve::LastParameter() const { return copy->GetInterval().max; }
Standard_Boolean IwGeom2dCurve::IsClosed() const { return CopyEndsMeet(*copy); }
Standard_Boolean IwGeom2dCurve::IsPeriodic() const { return Standard_False; }
GeomAbs_Shape IwGeom2dCurve::Continuity() const { return HasInnerBreaks(*copy) ? GeomAbs_C0 : GeomAbs_CN; }
Standard_Boolean IwGeom2dCurve::IsCN(const Standard_Integer n) const { return n <= 0 || !HasInnerBreaks(*copy); }

void IwGeom2dCurve::D0(const Standard_Real t, gp_Pnt2d& p) const { p = IwToPnt2d(Evaluate(t, 0)[0]); }

void IwGeom2dCurve::D1(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1) const {
    const IwVector3d* v = Evaluate(t, 1);
    p = IwToPnt2d(v[0]);
    d1 = IwToVec2d(v[1]);
}

void IwGeom2dCurve::D2(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1, gp_Vec2d& d2) const {
    const IwVector3d* v = Evaluate(t, 2);
    p = IwToPnt2d(v[0]);
    d1 = IwToVec2d(v[1]);
    d2 = IwToVec2d(v[2]);
}

void IwGeom2dCurve::D3(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1, gp_Vec2d& d2, gp_Vec2d& d3) const {
    const IwVector3d* v = Evaluate(t, 3);
    p = IwToPnt2d(v[0]);
    d1 = IwToVec2d(v[1]);
    d2 = IwToVec2d(v[2]);
    d3 = IwToVec2d(v[3]);
}

gp_Vec2d IwGeom2dCurve::DN(const Standard_Real t, const Standard_Integer n) const {
    const std::uint32_t order = DerivativeOrder(n);
    return IwToVec2d(Evaluate(t, order)[order]);
}

void IwGeom2dCurve::Transform(const gp_Trsf2d& transformation) {
    // The plane's transformation in space, z left alone.
    const gp_Mat2d m = transformation.VectorialPart();
    // The third diagonal entry is the plane's own scale, which keeps the matrix a uniform scale
    // times an orthogonal one, as ApplyTransformation needs. Scaling by 3 has a 2D determinant of
    // 9, so the entry is 3, the 3D determinant 27 and its cube root 3 again. Leaving 1 there would
    // give the cube root of 9. A mirror keeps its negative determinant, and points with z = 0 stay
    // in the plane.
    const gp_Mat a(m(1, 1), m(1, 2), 0.0, m(2, 1), m(2, 2), 0.0, 0.0, 0.0,
                   std::sqrt(std::fabs(m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1))));
    const gp_XY t = transformation.TranslationPart();
    ApplyTransformation(*copy, a, gp_XYZ(t.X(), t.Y(), 0.0));
}

Handle(Geom2d_Geometry) IwGeom2dCurve::Copy() const { return new IwGeom2dCurve(*copy); }

// Chooses between three results: the native B-spline, that curve trimmed, or a wrapper around a
// copy when there is no native form. On a status other than 1000 from the native attempt out stays
// null.
std::uint32_t IwMakeGeomCurve(const IwCurve& curve, Handle(Geom_Curve)& out) {
    out.Nullify();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_BSplineCurve) native;
        const std::uint32_t status = IwNativeBSplineCurve(curve, native);
        if (status != 1000) return status;
        if (native.IsNull()) {
            out = new IwGeomCurve(curve);
            return 1000;
        }
        const IwExtent1d& interval = curve.GetInterval();
        // The native curve covers the natural interval, but the curve's own interval may be
        // shorter. With a native range [0, 10] and an interval [2, 10] the result is trimmed; when
        // the interval reaches both ends the B-spline is handed over untrimmed.
        if (interval.min > native->FirstParameter() || interval.max < native->LastParameter())
            out = new Geom_TrimmedCurve(native, interval.min, interval.max);
        else
            out = native;
        return 1000;
    });
}

std::uint32_t IwMakeGeom2dCurve(const IwCurve& curve, Handle(Geom2d_Curve)& out) {
    out.Nullify();
    return IwOcctBoundary([&]() -> std::uint32_t {
        // Needed ahead of the native attempt, which answers 1000 and a null handle for a 3D curve.
        // That would lead on to IwGeom2dCurve, whose constructor throws, so the case is answered
        // here with a plain status.
        if (curve.GetDimension() != 2) return 1007;
        Handle(Geom2d_BSplineCurve) native;
        const std::uint32_t status = IwNativeBSplineCurve2d(curve, native);
        if (status != 1000) return status;
        if (native.IsNull()) {
            out = new IwGeom2dCurve(curve);
            return 1000;
        }
        const IwExtent1d& interval = curve.GetInterval();
        if (interval.min > native->FirstParameter() || interval.max < native->LastParameter())
            out = new Geom2d_TrimmedCurve(native, interval.min, interval.max);
        else
            out = native;
        return 1000;
    });
}

// ---------------------------------------------------------------------------
// Surfaces

namespace {

// Throughout the surface code direction 0 is u and direction 1 is v; here any value other than 0
// reads as v.
IwExtent1d Along(const IwExtent2d& box, int direction) { return direction == 0 ? box.u : box.v; }

// Where each of the two directions reads from the left: at the upper end of
// the box, the patch inside it.
void SidesAt(const IwExtent2d& box, double u, double v, bool& leftU, bool& leftV) {
    // Decided separately for each direction, so a point on the edge u = max with v in the middle
    // is read from the left along u only. A direction whose range is a single value has no patch
    // inside and isn't read from the left.
    leftU = u >= box.u.max && box.u.max > box.u.min;
    leftV = v >= box.v.max && box.v.max > box.v.min;
}

// The common evaluation behind the surface adaptor and the Geom surface handle. It returns (orderU
// + 1) * (orderV + 1) vectors in the caller's buffer, with the derivative i times along u and j
// times along v at i * (orderV + 1) + j. A failed status, a wrong count or a non-finite entry
// throws.
const IwVector3d* CheckedSurfaceValues(const IwSurface& surface, const IwExtent2d& box, double u, double v,
                                       std::uint32_t orderU, std::uint32_t orderV, double tolerance,
                                       IwTA<IwVector3d>& values) {
    bool leftU = false, leftV = false;
    SidesAt(box, u, v, leftU, leftV);
    const std::uint32_t status =
        surface.EvaluateExtended({u, v}, orderU, orderV, leftU, leftV, 0, tolerance, 0, values);
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
    const std::uint32_t count = (orderU + 1) * (orderV + 1);
    if (values.GetSize() != count) IwOcctRaiseEvaluationFailure(1001);
    const IwVector3d* const data = values.GetData();
    for (std::uint32_t k = 0; k < count; ++k)
        if (!Finite(data[k])) IwOcctRaiseEvaluationFailure(1001);
    return data;
}

// Samples of a range: every piece between the breaks at its ends and evenly
// inside (its middle among them), at most about `limit` in all.
std::vector<double> Samples(const IwExtent1d& range, const std::vector<double>& breaks, std::size_t limit) {
    std::vector<double> ends{range.min};
    ends.insert(ends.end(), breaks.begin(), breaks.end());
    ends.push_back(range.max);
    const std::size_t pieces = ends.size() - 1;
    // With limit 17 one piece gets 8 steps and 9 samples in all. Nine pieces would get 17 / 9 = 1
    // step, raised to 2 so that each piece still has its middle; that makes 19 samples and goes
    // over the limit.
    const std::size_t perPiece = std::clamp<std::size_t>(limit / std::max<std::size_t>(pieces, 1), 2, 8);
    std::vector<double> all;
    for (std::size_t p = 0; p < pieces; ++p)
        for (std::size_t i = 0; i < perPiece; ++i)
            all.push_back(ends[p] + (ends[p + 1] - ends[p]) * static_cast<double>(i) / perPiece);
    all.push_back(range.max);
    if (all.size() <= limit) return all;
    std::vector<double> fewer;
    // Thins the list by picking evenly spaced indices. For 19 samples and limit 17 the index is i
    // * 18 / 16, which starts at 0 and skips a sample now and then; the upper end of the range is
    // then added so that it is kept exactly.
    for (std::size_t i = 0; i + 1 < limit; ++i) fewer.push_back(all[i * (all.size() - 1) / (limit - 1)]);
    fewer.push_back(range.max);
    return fewer;
}

// A box may be a single value along a direction, but unbounded, NaN or reversed ranges are
// refused, since Samples and SidesAt work with the bounds as they are.
void CheckBox(const IwExtent2d& box) {
    for (const IwExtent1d& r : {box.u, box.v})
        if (!std::isfinite(r.min) || !std::isfinite(r.max) || r.min > r.max)
            throw Standard_ConstructionError("toolkit surface bridge over an unusable box");
}

}  // namespace

// Keeps the address of the surface, not a copy, and reads its breaks once. They go into a list
// behind a handle, which trimmed evaluators share instead of asking the surface again.
IwSurfaceBridgeEvaluator::IwSurfaceBridgeEvaluator(const IwSurface& source, const IwExtent2d& domain, double tol)
    : surface(&source), box(domain), tolerance(tol) {
    CheckBox(domain);
    if (!std::isfinite(tol) || tol < 0) throw Standard_ConstructionError("unusable tolerance");
    // Asked for straight into the shared lists: no copies of them.
    const Handle(SurfaceBreaks) given = new SurfaceBreaks();
    for (int d = 0; d < 2; ++d) {
        const std::uint32_t status = source.GetBreakParameters(static_cast<std::uint32_t>(d), given->perDirection[d]);
        if (status != 1000) IwOcctRaiseEvaluationFailure(status);
    }
    surfaceBreaks = given;
    KeepBreaksInside();
}

// Makes an evaluator for another box of the same surface. It starts from the full shared list and
// not from the breaks already filtered for the old box, so a box that is wider than the old one
// gets its breaks back.
IwSurfaceBridgeEvaluator::IwSurfaceBridgeEvaluator(const IwSurfaceBridgeEvaluator& from, const IwExtent2d& domain)
    : surface(from.surface), box(domain), tolerance(from.tolerance),
      surfaceBreaks(from.surfaceBreaks) {
    CheckBox(domain);
    KeepBreaksInside();
}

void IwSurfaceBridgeEvaluator::KeepBreaksInside() {
    for (int d = 0; d < 2; ++d) {
        const IwExtent1d range = Along(box, d);
        breaks[d].clear();
        const IwTA<double>& all = surfaceBreaks->perDirection[d];
        for (std::uint32_t i = 0; i < all.GetSize(); ++i) {
            const double t = all.GetData()[i];
            // Strictly inside, as the ends of the box are added separately by Samples and
            // SurfaceIntervalEnds.
            if (t > range.min && t < range.max) breaks[d].push_back(t);
        }
        // Sorting comes first because std::unique removes only neighbours that are equal. Repeated
        // breaks would otherwise form pieces of zero length, which take up samples and appear as
        // empty intervals.
        std::sort(breaks[d].begin(), breaks[d].end());
        breaks[d].erase(std::unique(breaks[d].begin(), breaks[d].end()), breaks[d].end());
    }
}

const IwVector3d* IwSurfaceBridgeEvaluator::Evaluate(double u, double v, std::uint32_t orderU,
                                                     std::uint32_t orderV) const {
    return CheckedSurfaceValues(*surface, box, u, v, orderU, orderV, tolerance, values);
}

// Samples both directions in one pass, since a single evaluation of order (1, 1) holds both
// derivatives, and stores both results; asking for the other direction later costs nothing. The
// grid has at most 17 by 17 points. A negative entry in speed means not computed.
double IwSurfaceBridgeEvaluator::LargestSpeed(int direction) const {
    if (speed[direction] >= 0) return speed[direction];
    const std::vector<double> us = Samples(box.u, breaks[0], 17), vs = Samples(box.v, breaks[1], 17);
    double largest[2] = {0.0, 0.0};
    for (double u : us)
        for (double v : vs) {
            const IwVector3d* g = Evaluate(u, v, 1, 1);
            // With order 1 in both directions a row has two entries, so index 2 is the derivative
            // along u and index 1 the one along v.
            largest[0] = std::max(largest[0], g[2].Length());
            largest[1] = std::max(largest[1], g[1].Length());
        }
    // A direction in which the surface doesn't move, such as one that has shrunk to a line, gets
    // 1.0 so that UResolution and VResolution can divide by it.
    for (int d = 0; d < 2; ++d) speed[d] = largest[d] > 0.0 ? largest[d] : 1.0;
    return speed[direction];
}

namespace {

// The same limits as AcceptedByOcct for curves, applied to one direction of a surface: degree + 1
// at the two end knots, degree between them.
bool OcctTakesKnots(std::uint32_t degree, const IwTA<std::uint32_t>& mults) {
    const std::uint32_t k = mults.GetSize();
    for (std::uint32_t i = 0; i < k; ++i)
        if (mults[i] > (i == 0 || i + 1 == k ? degree + 1 : degree)) return false;
    return true;
}

// Whether the native surface is the toolkit surface at a few parameters.
bool SameSurface(const IwSurface& surface, const Geom_Surface& native, const IwExtent2d& domain) {
    for (const auto& f : {std::pair{0.1372, 0.7151}, std::pair{0.5, 0.5}, std::pair{0.8613, 0.2417}}) {
        const double u = domain.u.min + f.first * domain.u.GetLength();
        const double v = domain.v.min + f.second * domain.v.GetLength();
        IwVector3d ours{};
        if (surface.EvaluatePointExtended({u, v}, IwSurface::kDefaultTolerance, 0, ours) != 1000) return false;
        const IwVector3d theirs = PointOf(native.Value(u, v));
        // The same measure as for curves: 1e-10 up to distance 1 from the origin and proportional
        // to the distance beyond it.
        if ((ours - theirs).Length() > 1e-10 * std::max(1.0, ours.Length())) return false;
    }
    return true;
}

// Fills one direction's knots and multiplicities side by side, shifting from zero-based to the
// one-based arrays made in Surface.
template <class Mults>
void FillKnots(const IwTA<double>& knots, const IwTA<std::uint32_t>& mults, TColStd_Array1OfReal& k, Mults& m) {
    for (std::uint32_t i = 0; i < knots.GetSize(); ++i) {
        k(static_cast<int>(i) + 1) = knots[i];
        m(static_cast<int>(i) + 1) = static_cast<int>(mults[i]);
    }
}

}  // namespace

// Unlike the curve form this one doesn't reparametrise: the definition is taken as the surface
// gives it, and whether it runs in the surface's own parameters is checked later in Surface. The
// form is set in the last step, so each early return leaves it null.
std::uint32_t IwNativeSurfaceForm::Make(const IwSurface& surface, Handle(IwNativeSurfaceForm)& form) {
    form.Nullify();
    if (surface.GetTypeId() != IwTypeIds::BSplineSurface) return 1000;
    // A plain B-spline surface is its data: data it cannot even read back
    // are bad data.
    const Handle(IwNativeSurfaceForm) made = new IwNativeSurfaceForm();
    try {
        if (static_cast<const IwBSplineSurface&>(surface).GetDefinition(made->kit) != 1000) return 1007;
    } catch (const std::exception&) {
        return 1007;
    }
    const IwBSplineSurfaceDefinition& d = made->kit;
    if (IwBSplineSurface::Validate(d) != 1000) return 1007;
    // Data without a parameter range along a direction are bad data.
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        const std::uint32_t degree = direction == 0 ? d.degreeU : d.degreeV;
        const IwTA<double>& knots = direction == 0 ? d.knotsU : d.knotsV;
        const IwTA<std::uint32_t>& mults = direction == 0 ? d.multiplicitiesU : d.multiplicitiesV;
        const std::uint32_t poles = d.GetPoleCount(direction);
        double lo = 0, hi = 0;
        std::uint32_t flat = 0;
        for (std::uint32_t i = 0; i < knots.GetSize(); ++i) {
            // The same flat-index search as for curves, run per direction. With degree 2, knots
            // {0, 1, 2}, multiplicities {3, 1, 3} and 4 poles, index 2 falls on knot 0 and index 4
            // on knot 2, so the range is [0, 2].
            const std::uint32_t next = flat + mults[i];
            if (flat <= degree && degree < next) lo = knots[i];
            if (flat <= poles && poles < next) hi = knots[i];
            flat = next;
        }
        if (!(hi > lo)) return 1007;
    }
    // Tested after the range checks, so bad data are refused with 1007 even when their knots would
    // also be too much for OpenCASCADE. Sound data with such knots just stay with the toolkit.
    if (!OcctTakesKnots(d.degreeU, d.multiplicitiesU) || !OcctTakesKnots(d.degreeV, d.multiplicitiesV)) return 1000;
    made->surface = &surface;
    form = made;
    return 1000;
}

// Built on first use and kept for adaptors that share the form. It is stored only after it has
// matched the toolkit surface, which must still exist at that moment.
const Handle(Geom_BSplineSurface)& IwNativeSurfaceForm::Surface() const {
    if (!native.IsNull()) return native;
    const IwBSplineSurfaceDefinition& d = kit;
    const int nu = static_cast<int>(d.GetPoleCount(0)), nv = static_cast<int>(d.GetPoleCount(1));
    const int ku = static_cast<int>(d.knotsU.GetSize()), kv = static_cast<int>(d.knotsV.GetSize());
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // Poles are stored with v running fastest. In a net of 3 by 4 poles the zero-based
            // pole (2, 1) is at 2 * 4 + 1 = 9 and goes to poles(3, 2).
            const std::uint32_t at = static_cast<std::uint32_t>(i * nv + j);
            poles(i + 1, j + 1) = IwToPnt(d.poles[at]);
            weights(i + 1, j + 1) = d.weights.GetSize() != 0 ? d.weights[at] : 1.0;
        }
    TColStd_Array1OfReal knotsU(1, ku), knotsV(1, kv);
    TColStd_Array1OfInteger multsU(1, ku), multsV(1, kv);
    FillKnots(d.knotsU, d.multiplicitiesU, knotsU, multsU);
    FillKnots(d.knotsV, d.multiplicitiesV, knotsV, multsV);
    Handle(Geom_BSplineSurface) made;
    // As with curves, the constructor with weights is used only for a definition that has them, so
    // the weights of 1.0 filled in above don't turn a polynomial surface into one built from
    // weights.
    if (d.weights.GetSize() != 0)
        made = new Geom_BSplineSurface(poles, weights, knotsU, knotsV, multsU, multsV, static_cast<int>(d.degreeU),
                                       static_cast<int>(d.degreeV));
    else
        made = new Geom_BSplineSurface(poles, knotsU, knotsV, multsU, multsV, static_cast<int>(d.degreeU),
                                       static_cast<int>(d.degreeV));
    if (!SameSurface(*surface, *made, surface->GetNaturalUVDomain()))
        throw Standard_Failure("native form differs from the toolkit surface");
    native = made;
    return native;
}

namespace {
// Hands over a plane only if its parameters mean the same on both sides. Other surfaces, and
// planes that don't qualify, leave native null with status 1000; a frame with non-finite entries
// gives 1007.
std::uint32_t NativePlaneOf(const IwSurface& surface, Handle(Geom_Plane)& native) {
    if (surface.GetTypeId() != IwTypeIds::Plane) return 1000;
    const auto& plane = static_cast<const IwPlane&>(surface);
    double alongX = 0, alongY = 0;
    plane.GetParameterScale(alongX, alongY);
    // The parameters of a Geom_Plane are lengths along its axes, u along the first and v along the
    // second. A scaled plane or one with u and v exchanged would show other points at the same
    // parameters.
    if (alongX != 1.0 || alongY != 1.0 || plane.IsParametrisationSwapped()) return 1000;
    IwAxis2Placement placement;
    if (plane.GetPlacement(placement) != 1000) return 1000;
    const IwVector3d& o = placement.GetOrigin();
    const IwVector3d& x = placement.GetXAxis();
    const IwVector3d& y = placement.GetYAxis();
    if (!Finite(o) || !Finite(x) || !Finite(y)) return 1007;
    const IwVector3d z = x.Cross(y);
    // Axes that drifted from a unit frame keep the plane ours.
    if (std::fabs(z.Length() - 1.0) > 1e-12 || std::fabs(x.Dot(y)) > 1e-12) return 1000;
    const Handle(Geom_Plane) candidate =
        new Geom_Plane(gp_Ax3(IwToPnt(o), gp_Dir(z.x, z.y, z.z), gp_Dir(x.x, x.y, x.z)));
    // Checked where the plane is, not over its unbounded natural box.
    const IwExtent2d near{{-1.0, 1.0}, {-1.0, 1.0}};
    if (SameSurface(surface, *candidate, near)) native = candidate;
    return 1000;
}
}  // namespace

std::uint32_t IwNativeBSplineSurface(const IwSurface& surface, Handle(Geom_BSplineSurface)& native) {
    native.Nullify();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(IwNativeSurfaceForm) form;
        const std::uint32_t status = IwNativeSurfaceForm::Make(surface, form);
        if (status == 1000 && !form.IsNull()) native = form->Surface();
        return status;
    });
}

std::uint32_t IwNativePlane(const IwSurface& surface, Handle(Geom_Plane)& native) {
    native.Nullify();
    return IwOcctBoundary([&]() { return NativePlaneOf(surface, native); });
}

namespace {

// Lists the ends of the smooth pieces along one direction, both box ends included. A B-spline
// splits at knots whose order is below the one asked for, a plane has a single piece, and other
// surfaces split at their breaks from order 1 up.
std::vector<double> SurfaceIntervalEnds(const IwSurfaceBridgeEvaluator& e, int direction,
                                        const IwNativeSurfaceForm* bspline, bool plane, GeomAbs_Shape shape) {
    const IwExtent1d range = Along(e.Box(), direction);
    std::vector<double> ends{range.min};
    const int order = OrderOf(shape);
    if (bspline != nullptr) {
        const IwBSplineSurfaceDefinition& d = bspline->Definition();
        const IwTA<double>& knots = direction == 0 ? d.knotsU : d.knotsV;
        const IwTA<std::uint32_t>& mults = direction == 0 ? d.multiplicitiesU : d.multiplicitiesV;
        const int degree = static_cast<int>(direction == 0 ? d.degreeU : d.degreeV);
        for (std::uint32_t i = 0; i < knots.GetSize(); ++i)
            if (knots[i] > range.min && knots[i] < range.max && degree - static_cast<int>(mults[i]) < order)
                ends.push_back(knots[i]);
    } else if (!plane && order > 0) {
        ends.insert(ends.end(), e.Breaks(direction).begin(), e.Breaks(direction).end());
    }
    ends.push_back(range.max);
    return ends;
}

// Uses the lowest degree - multiplicity among the knots inside the box. A knot on the border of a
// trimmed box doesn't count, so trimming can raise the continuity. Planes are handled by the
// callers before they come here.
GeomAbs_Shape SurfaceContinuity(const IwSurfaceBridgeEvaluator& e, int direction, const IwNativeSurfaceForm* bspline) {
    if (bspline == nullptr) return e.Breaks(direction).empty() ? GeomAbs_CN : GeomAbs_C0;
    const IwExtent1d range = Along(e.Box(), direction);
    const IwBSplineSurfaceDefinition& d = bspline->Definition();
    const IwTA<double>& knots = direction == 0 ? d.knotsU : d.knotsV;
    const IwTA<std::uint32_t>& mults = direction == 0 ? d.multiplicitiesU : d.multiplicitiesV;
    const int degree = static_cast<int>(direction == 0 ? d.degreeU : d.degreeV);
    int lowest = 1 << 20;
    for (std::uint32_t i = 0; i < knots.GetSize(); ++i)
        if (knots[i] > range.min && knots[i] < range.max) lowest = std::min(lowest, degree - static_cast<int>(mults[i]));
    return ShapeOf(lowest);
}

// Picks the point and the pure derivatives out of a square grid of values; du and dv need room for
// order entries each. For order 2 a row has 3 entries, so du and duu are at 3 and 6, dv and dvv at
// 1 and 2. The mixed derivatives are left to the callers.
void SplitSurfaceValues(const IwVector3d* g, std::uint32_t order, gp_Pnt& p, gp_Vec* du, gp_Vec* dv) {
    // Entry i · (order + 1) + j: i along u, j along v.
    const std::uint32_t w = order + 1;
    p = IwToPnt(g[0]);
    for (std::uint32_t k = 1; k <= order; ++k) {
        du[k - 1] = IwToVec(g[k * w]);
        dv[k - 1] = IwToVec(g[k]);
    }
}

}  // namespace

IwSurfaceAdaptor::IwSurfaceAdaptor(const IwSurface& surface, double tolerance)
    : IwSurfaceAdaptor(surface, surface.GetUVDomain(), tolerance) {}

// The evaluator comes first and refuses a bad box or tolerance. Both native forms are then tried;
// at most one is set, since each belongs to a different type id. Status 1007 from either stops
// construction, and with neither the surface is reported as GeomAbs_OtherSurface.
IwSurfaceAdaptor::IwSurfaceAdaptor(const IwSurface& surface, const IwExtent2d& box, double tolerance)
    : evaluator(surface, box, tolerance) {
    if (IwNativeSurfaceForm::Make(surface, bspline) == 1007 || IwNativePlane(surface, plane) == 1007)
        throw Standard_ConstructionError("toolkit surface data refused");
}

IwSurfaceAdaptor::IwSurfaceAdaptor(IwSurfaceBridgeEvaluator e, const Handle(IwNativeSurfaceForm)& b,
                                   const Handle(Geom_Plane)& p)
    : evaluator(std::move(e)), bspline(b), plane(p) {}

Handle(Adaptor3d_Surface) IwSurfaceAdaptor::ShallowCopy() const {
    return new IwSurfaceAdaptor(evaluator, bspline, plane);
}
Standard_Real IwSurfaceAdaptor::FirstUParameter() const { return evaluator.Box().u.min; }
Standard_Real IwSurfaceAdaptor::LastUParameter() const { return evaluator.Box().u.max; }
Standard_Real IwSurfaceAdaptor::FirstVParameter() const { return evaluator.Box().v.min; }
Standard_Real IwSurfaceAdaptor::LastVParameter() const { return evaluator.Box().v.max; }
GeomAbs_Shape IwSurfaceAdaptor::UContinuity() const {
    // A native plane is smooth without limit, whatever breaks the toolkit lists for it, so it is
    // answered before the breaks are looked at.
    return plane.IsNull() ? SurfaceContinuity(evaluator, 0, bspline.get()) : GeomAbs_CN;
}
GeomAbs_Shape IwSurfaceAdaptor::VContinuity() const {
    return plane.IsNull() ? SurfaceContinuity(evaluator, 1, bspline.get()) : GeomAbs_CN;
}

Standard_Integer IwSurfaceAdaptor::NbUIntervals(const GeomAbs_Shape shape) const {
    return static_cast<Standard_Integer>(SurfaceIntervalEnds(evaluator, 0, bspline.get(), !plane.IsNull(), shape).size()) -
           1;
}
Standard_Integer IwSurfaceAdaptor::NbVIntervals(const GeomAbs_Shape shape) const {
    return static_cast<Standard_Integer>(SurfaceIntervalEnds(evaluator, 1, bspline.get(), !plane.IsNull(), shape).size()) -
           1;
}
void IwSurfaceAdaptor::UIntervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const {
    CopyEnds(SurfaceIntervalEnds(evaluator, 0, bspline.get(), !plane.IsNull(), shape), out);
}
void IwSurfaceAdaptor::VIntervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const {
    CopyEnds(SurfaceIntervalEnds(evaluator, 1, bspline.get(), !plane.IsNull(), shape), out);
}

// Replaces the u range and leaves v alone. The native forms are passed on untrimmed, so poles and
// knots still describe the whole surface. The tolerance argument isn't used, and a range with
// first above last throws when the new evaluator checks its box.
Handle(Adaptor3d_Surface) IwSurfaceAdaptor::UTrim(const Standard_Real first, const Standard_Real last,
                                                  const Standard_Real) const {
    IwExtent2d box = evaluator.Box();
    box.u = {first, last};
    return new IwSurfaceAdaptor(IwSurfaceBridgeEvaluator(evaluator, box), bspline, plane);
}

Handle(Adaptor3d_Surface) IwSurfaceAdaptor::VTrim(const Standard_Real first, const Standard_Real last,
                                                  const Standard_Real) const {
    IwExtent2d box = evaluator.Box();
    box.v = {first, last};
    return new IwSurfaceAdaptor(IwSurfaceBridgeEvaluator(evaluator, box), bspline, plane);
}

Standard_Boolean IwSurfaceAdaptor::IsUClosed() const {
    // The floor of 1e-12 does the same as in EndsMeet. Closedness is asked for the adaptor's box,
    // so trimming a closed surface can change the answer.
    const double tolerance = std::max(evaluator.Tolerance(), 1e-12);
    return evaluator.Surface().IsClosedInDomain(evaluator.Box(), 0, &tolerance);
}
Standard_Boolean IwSurfaceAdaptor::IsVClosed() const {
    const double tolerance = std::max(evaluator.Tolerance(), 1e-12);
    return evaluator.Surface().IsClosedInDomain(evaluator.Box(), 1, &tolerance);
}

Standard_Boolean IwSurfaceAdaptor::IsUPeriodic() const {
    double period = 0;
    // Asked of the surface itself, without regard to the adaptor's box, so unlike closedness the
    // answer stays the same after trimming.
    return evaluator.Surface().IsPeriodic(0, period);
}
Standard_Real IwSurfaceAdaptor::UPeriod() const {
    double period = 0;
    // The period is filled in by the call and has a meaning only when it returns true, so a
    // surface that isn't periodic throws instead of returning 0.
    if (!evaluator.Surface().IsPeriodic(0, period)) throw Standard_DomainError("not periodic along u");
    return period;
}
Standard_Boolean IwSurfaceAdaptor::IsVPeriodic() const {
    double period = 0;
    return evaluator.Surface().IsPeriodic(1, period);
}
Standard_Real IwSurfaceAdaptor::VPeriod() const {
    double period = 0;
    if (!evaluator.Surface().IsPeriodic(1, period)) throw Standard_DomainError("not periodic along v");
    return period;
}

gp_Pnt IwSurfaceAdaptor::Value(const Standard_Real u, const Standard_Real v) const {
    return IwToPnt(evaluator.Evaluate(u, v, 0, 0)[0]);
}

void IwSurfaceAdaptor::D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const {
    p = IwToPnt(evaluator.Evaluate(u, v, 0, 0)[0]);
}

void IwSurfaceAdaptor::D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const {
    // A single vector per direction is enough for order 1, so the addresses of the outputs serve
    // as arrays of length one.
    SplitSurfaceValues(evaluator.Evaluate(u, v, 1, 1), 1, p, &du, &dv);
}

void IwSurfaceAdaptor::D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv,
                          gp_Vec& duu, gp_Vec& dvv, gp_Vec& duv) const {
    const IwVector3d* g = evaluator.Evaluate(u, v, 2, 2);
    gp_Vec us[2], vs[2];
    SplitSurfaceValues(g, 2, p, us, vs);
    du = us[0];
    dv = vs[0];
    duu = us[1];
    dvv = vs[1];
    // Row 1 along u, entry 1 along v, in rows of 3: index 4 of the 9 values.
    duv = IwToVec(g[1 * 3 + 1]);
}

void IwSurfaceAdaptor::D3(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv,
                          gp_Vec& duu, gp_Vec& dvv, gp_Vec& duv, gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv,
                          gp_Vec& duvv) const {
    const IwVector3d* g = evaluator.Evaluate(u, v, 3, 3);
    gp_Vec us[3], vs[3];
    SplitSurfaceValues(g, 3, p, us, vs);
    du = us[0];
    dv = vs[0];
    duu = us[1];
    dvv = vs[1];
    duuu = us[2];
    dvvv = vs[2];
    // Rows have 4 entries at order 3, so duv is at 5, duuv at 9 and duvv at 6. The index along u
    // is the one multiplied by 4.
    duv = IwToVec(g[1 * 4 + 1]);
    duuv = IwToVec(g[2 * 4 + 1]);
    duvv = IwToVec(g[1 * 4 + 2]);
}

gp_Vec IwSurfaceAdaptor::DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
                            const Standard_Integer nv) const {
    // Zero is allowed in one direction, which gives a pure derivative, but not in both, as that
    // would be the point. The signs are checked before the casts to unsigned.
    if (nu < 0 || nv < 0 || nu + nv < 1) throw Standard_ConstructionError("derivative orders");
    const std::uint32_t ou = static_cast<std::uint32_t>(nu), ov = static_cast<std::uint32_t>(nv);
    // The wanted derivative is the last of the values returned. For nu = 2 and nv = 1 that is 2 *
    // 2 + 1 = 5 of 0..5.
    return IwToVec(evaluator.Evaluate(u, v, ou, ov)[ou * (ov + 1) + ov]);
}

Standard_Real IwSurfaceAdaptor::UResolution(const Standard_Real r3d) const { return r3d / evaluator.LargestSpeed(0); }
Standard_Real IwSurfaceAdaptor::VResolution(const Standard_Real r3d) const { return r3d / evaluator.LargestSpeed(1); }

GeomAbs_SurfaceType IwSurfaceAdaptor::GetType() const {
    if (!plane.IsNull()) return GeomAbs_Plane;
    return bspline.IsNull() ? GeomAbs_OtherSurface : GeomAbs_BSplineSurface;
}

gp_Pln IwSurfaceAdaptor::Plane() const {
    if (plane.IsNull()) throw Standard_NoSuchObject("not a native plane");
    return plane->Pln();
}

// The single check behind the pole and knot queries: they throw Standard_NoSuchObject through it
// when there is no native form. The reference leads into the form and lasts as long as that does.
const IwBSplineSurfaceDefinition& IwSurfaceAdaptor::NativeBSpline() const {
    if (bspline.IsNull()) throw Standard_NoSuchObject("not a native B-spline surface");
    return bspline->Definition();
}

Standard_Integer IwSurfaceAdaptor::UDegree() const {
    return static_cast<Standard_Integer>(bspline.IsNull() ? evaluator.Surface().GetDegree(0) : NativeBSpline().degreeU);
}
Standard_Integer IwSurfaceAdaptor::VDegree() const {
    return static_cast<Standard_Integer>(bspline.IsNull() ? evaluator.Surface().GetDegree(1) : NativeBSpline().degreeV);
}
Standard_Integer IwSurfaceAdaptor::NbUPoles() const { return static_cast<Standard_Integer>(NativeBSpline().GetPoleCount(0)); }
Standard_Integer IwSurfaceAdaptor::NbVPoles() const { return static_cast<Standard_Integer>(NativeBSpline().GetPoleCount(1)); }
Standard_Integer IwSurfaceAdaptor::NbUKnots() const { return static_cast<Standard_Integer>(NativeBSpline().knotsU.GetSize()); }
Standard_Integer IwSurfaceAdaptor::NbVKnots() const { return static_cast<Standard_Integer>(NativeBSpline().knotsV.GetSize()); }
Standard_Boolean IwSurfaceAdaptor::IsURational() const {
    // For a native B-spline the question goes to the OpenCASCADE surface, which tells the
    // directions apart, and the first such call builds and compares it. The toolkit has one answer
    // for the whole surface, so without a form u and v get the same.
    return bspline.IsNull() ? evaluator.Surface().IsRational() : bspline->Surface()->IsURational();
}
Standard_Boolean IwSurfaceAdaptor::IsVRational() const {
    return bspline.IsNull() ? evaluator.Surface().IsRational() : bspline->Surface()->IsVRational();
}
Handle(Geom_BSplineSurface) IwSurfaceAdaptor::BSpline() const {
    // Called for its exception alone: it turns a missing form into Standard_NoSuchObject before
    // the null handle would be used on the next line.
    NativeBSpline();
    return bspline->Surface();
}

// ---------------------------------------------------------------------------
// Geom handle of a surface

namespace {

IwSurface* CopyOf(const IwSurface& surface) {
    IwSurface* copy = nullptr;
    if (surface.Copy(surface.GetContext(), copy) != 1000 || copy == nullptr)
        throw Standard_ConstructionError("no toolkit copy of the surface");
    return copy;
}

// The surface version of the curve test: unreadable breaks count as inner ones, and two entries
// are taken to be the ends of the range.
bool HasInnerBreaks(const IwSurface& surface, std::uint32_t direction) {
    IwTA<double> breaks;
    if (surface.GetBreakParameters(direction, breaks) != 1000) return true;
    return breaks.GetSize() > 2;
}

// An iso-curve of a surface handle: u fixed (running along v) or v fixed.
// Edits of the curve replace its surface by an edited copy, so handles
// share surfaces safely.
class IwIsoCurve : public Geom_Curve {
public:
    // runningDirection is the parameter that varies, 0 for u and 1 for v, and fixed is the value
    // of the other one. The range is read once here, so it stays as it was at construction.
    IwIsoCurve(const Handle(IwGeomSurface)& surface, int runningDirection, double fixed)
        : surface(surface), running(runningDirection), fixed(fixed) {
        const IwExtent2d domain = surface->Surface().GetUVDomain();
        range = Along(domain, running);
    }

    // Flips a flag and leaves the surface alone, since copies of this curve may share it.
    // Derivatives applies the flag to the parameter and the signs.
    void Reverse() override { reversed = !reversed; }
    Standard_Real ReversedParameter(const Standard_Real t) const override { return range.min + range.max - t; }
    Standard_Real FirstParameter() const override { return range.min; }
    Standard_Real LastParameter() const override { return range.max; }
    Standard_Boolean IsClosed() const override {
        const IwVector3d a = Point(range.min), b = Point(range.max);
        return (a - b).Length() <= 1e-12 * std::max(1.0, a.Length());
    }
    Standard_Boolean IsPeriodic() const override { return Standard_False; }
    GeomAbs_Shape Continuity() const override {
        return HasInnerBreaks(surface->Surface(), static_cast<std::uint32_t>(running)) ? GeomAbs_C0 : GeomAbs_CN;
    }
    Standard_Boolean IsCN(const Standard_Integer n) const override {
        return n <= 0 || !HasInnerBreaks(surface->Surface(), static_cast<std::uint32_t>(running));
    }
    void D0(const Standard_Real t, gp_Pnt& p) const override { p = IwToPnt(Derivatives(t, 0)[0]); }
    void D1(const Standard_Real t, gp_Pnt& p, gp_Vec& d1) const override {
        const std::vector<IwVector3d> v = Derivatives(t, 1);
        p = IwToPnt(v[0]);
        d1 = IwToVec(v[1]);
    }
    void D2(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2) const override {
        const std::vector<IwVector3d> v = Derivatives(t, 2);
        p = IwToPnt(v[0]);
        d1 = IwToVec(v[1]);
        d2 = IwToVec(v[2]);
    }
    void D3(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2, gp_Vec& d3) const override {
        const std::vector<IwVector3d> v = Derivatives(t, 3);
        p = IwToPnt(v[0]);
        d1 = IwToVec(v[1]);
        d2 = IwToVec(v[2]);
        d3 = IwToVec(v[3]);
    }
    gp_Vec DN(const Standard_Real t, const Standard_Integer n) const override {
        const std::uint32_t order = DerivativeOrder(n);
        return IwToVec(Derivatives(t, order)[order]);
    }
    void Transform(const gp_Trsf& transformation) override {
        // The shared surface is copied, the copy is transformed, and only then does this curve
        // switch to it. Other iso-curves on the old surface stay in place, and if the
        // transformation throws this curve is unchanged too.
        Handle(IwGeomSurface) edited = Handle(IwGeomSurface)::DownCast(surface->Copy());
        edited->Transform(transformation);
        surface = edited;
    }
    // Copies the members, so both curves point to the same surface; that works because Reverse and
    // Transform don't alter it.
    Handle(Geom_Geometry) Copy() const override { return new IwIsoCurve(*this); }

private:
    IwVector3d Point(double t) const { return Derivatives(t, 0)[0]; }
    // Returns the point and the first n derivatives along the running direction in a vector of its
    // own. The surface's buffer is shared by the iso-curves on it, so a result left there could be
    // overwritten by another curve's evaluation.
    std::vector<IwVector3d> Derivatives(double t, std::uint32_t n) const {
        // On a reversed curve with range [2, 6], t = 3 is read at 2 + 6 - 3 = 5 on the surface.
        const double s = reversed ? range.min + range.max - t : t;
        const double u = running == 0 ? s : fixed, v = running == 0 ? fixed : s;
        // Derivatives are asked for in the running direction only, so n + 1 values come back and
        // entry k is the k-th derivative whichever direction runs.
        const std::uint32_t ou = running == 0 ? n : 0, ov = running == 0 ? 0 : n;
        const IwVector3d* g = surface->Evaluate(u, v, ou, ov);
        std::vector<IwVector3d> out(n + 1);
        double sign = 1.0;
        for (std::uint32_t k = 0; k <= n; ++k) {
            // Along u the entry is k · (0 + 1); along v it is k.
            out[k] = g[k] * sign;
            // By the chain rule each derivative with respect to the mirrored parameter adds a
            // factor of -1, so point and second derivative keep their sign while the first and
            // third are negated.
            if (reversed) sign = -sign;
        }
        return out;
    }

    Handle(IwGeomSurface) surface;
    int running;
    double fixed;
    IwExtent1d range;
    bool reversed = false;
};

}  // namespace

IwGeomSurface::IwGeomSurface(const IwSurface& surface) : copy(CopyOf(surface)) {}

// Reads the domain from the copy at each call and fills the handle's own buffer, so the pointer
// lasts until this handle is evaluated again, by an iso-curve as well.
const IwVector3d* IwGeomSurface::Evaluate(double u, double v, std::uint32_t orderU, std::uint32_t orderV) const {
    return CheckedSurfaceValues(*copy, copy->GetUVDomain(), u, v, orderU, orderV, IwSurface::kDefaultTolerance,
                                values);
}

// Edits the private copy in place. Iso-curves handed out earlier work on copies of their own and
// don't follow.
void IwGeomSurface::UReverse() {
    const std::uint32_t status = copy->ReverseParameter(0);
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
}
Standard_Real IwGeomSurface::UReversedParameter(const Standard_Real u) const {
    return copy->GetUVDomain().u.min + copy->GetUVDomain().u.max - u;
}
void IwGeomSurface::VReverse() {
    const std::uint32_t status = copy->ReverseParameter(1);
    if (status != 1000) IwOcctRaiseEvaluationFailure(status);
}
Standard_Real IwGeomSurface::VReversedParameter(const Standard_Real v) const {
    return copy->GetUVDomain().v.min + copy->GetUVDomain().v.max - v;
}
void IwGeomSurface::Bounds(Standard_Real& u1, Standard_Real& u2, Standard_Real& v1, Standard_Real& v2) const {
    const IwExtent2d domain = copy->GetUVDomain();
    u1 = domain.u.min;
    u2 = domain.u.max;
    v1 = domain.v.min;
    v2 = domain.v.max;
}
Standard_Boolean IwGeomSurface::IsUClosed() const {
    const double tolerance = 1e-12;
    return copy->IsClosedInDomain(copy->GetUVDomain(), 0, &tolerance);
}
Standard_Boolean IwGeomSurface::IsVClosed() const {
    const double tolerance = 1e-12;
    return copy->IsClosedInDomain(copy->GetUVDomain(), 1, &tolerance);
}
Standard_Boolean IwGeomSurface::IsUPeriodic() const {
    double period = 0;
    return copy->IsPeriodic(0, period);
}
Standard_Real IwGeomSurface::UPeriod() const {
    double period = 0;
    if (!copy->IsPeriodic(0, period)) throw Standard_DomainError("not periodic along u");
    return period;
}
Standard_Boolean IwGeomSurface::IsVPeriodic() const {
    double period = 0;
    return copy->IsPeriodic(1, period);
}
Standard_Real IwGeomSurface::VPeriod() const {
    double period = 0;
    if (!copy->IsPeriodic(1, period)) throw Standard_DomainError("not periodic along v");
    return period;
}
// Fixing u leaves v running, hence direction 1. The iso-curve gets its own copy of the surface, so
// reversing or transforming this handle later doesn't move curves already handed out. Copy returns
// the base handle type, which is why it is cast back down.
Handle(Geom_Curve) IwGeomSurface::UIso(const Standard_Real u) const {
    return new IwIsoCurve(Handle(IwGeomSurface)::DownCast(Copy()), 1, u);
}
Handle(Geom_Curve) IwGeomSurface::VIso(const Standard_Real v) const {
    return new IwIsoCurve(Handle(IwGeomSurface)::DownCast(Copy()), 0, v);
}
GeomAbs_Shape IwGeomSurface::Continuity() const {
    // One inner break in either direction is enough for C0, while IsCNu and IsCNv look at their
    // own direction alone.
    return HasInnerBreaks(*copy, 0) || HasInnerBreaks(*copy, 1) ? GeomAbs_C0 : GeomAbs_CN;
}
Standard_Boolean IwGeomSurface::IsCNu(const Standard_Integer n) const { return n <= 0 || !HasInnerBreaks(*copy, 0); }
Standard_Boolean IwGeomSurface::IsCNv(const Standard_Integer n) const { return n <= 0 || !HasInnerBreaks(*copy, 1); }

void IwGeomSurface::D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const {
    p = IwToPnt(Evaluate(u, v, 0, 0)[0]);
}
void IwGeomSurface::D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const {
    SplitSurfaceValues(Evaluate(u, v, 1, 1), 1, p, &du, &dv);
}
void IwGeomSurface::D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
                       gp_Vec& dvv, gp_Vec& duv) const {
    const IwVector3d* g = Evaluate(u, v, 2, 2);
    gp_Vec us[2], vs[2];
    SplitSurfaceValues(g, 2, p, us, vs);
    du = us[0];
    dv = vs[0];
    duu = us[1];
    dvv = vs[1];
    duv = IwToVec(g[1 * 3 + 1]);
}
void IwGeomSurface::D3(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
                       gp_Vec& dvv, gp_Vec& duv, gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const {
    const IwVector3d* g = Evaluate(u, v, 3, 3);
    gp_Vec us[3], vs[3];
    SplitSurfaceValues(g, 3, p, us, vs);
    du = us[0];
    dv = vs[0];
    duu = us[1];
    dvv = vs[1];
    duuu = us[2];
    dvvv = vs[2];
    duv = IwToVec(g[1 * 4 + 1]);
    duuv = IwToVec(g[2 * 4 + 1]);
    duvv = IwToVec(g[1 * 4 + 2]);
}
gp_Vec IwGeomSurface::DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
                         const Standard_Integer nv) const {
    if (nu < 0 || nv < 0 || nu + nv < 1) throw Standard_ConstructionError("derivative orders");
    const std::uint32_t ou = static_cast<std::uint32_t>(nu), ov = static_cast<std::uint32_t>(nv);
    return IwToVec(Evaluate(u, v, ou, ov)[ou * (ov + 1) + ov]);
}
// Shares the decomposition into placement and scale factors with the curve handles, so a singular
// matrix is refused here in the same way.
void IwGeomSurface::Transform(const gp_Trsf& transformation) {
    ApplyTransformation(*copy, transformation.VectorialPart(), transformation.TranslationPart());
}
Handle(Geom_Geometry) IwGeomSurface::Copy() const { return new IwGeomSurface(*copy); }

// Tries the two native kinds in turn and stops at the first status other than 1000, which leaves
// out null. If neither applies the result wraps a copy of the surface.
std::uint32_t IwMakeGeomSurface(const IwSurface& surface, Handle(Geom_Surface)& out) {
    out.Nullify();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_BSplineSurface) bspline;
        Handle(Geom_Plane) plane;
        std::uint32_t status = IwNativeBSplineSurface(surface, bspline);
        if (status == 1000) status = IwNativePlane(surface, plane);
        if (status != 1000) return status;
        const IwExtent2d domain = surface.GetUVDomain();
        // Compared exactly: a domain that differs from the natural one in the last bit counts as
        // trimmed. That yields a trimmed surface over nearly the same box instead of one that
        // silently ignores the domain.
        const bool whole = domain == surface.GetNaturalUVDomain();
        Handle(Geom_Surface) native;
        // The two handles can't both be set, as they come from different type ids, so the order of
        // these lines doesn't matter.
        if (!bspline.IsNull()) native = bspline;
        if (!plane.IsNull()) native = plane;
        if (native.IsNull())
            out = new IwGeomSurface(surface);
        else if (whole)
            out = native;
        else
            out = new Geom_RectangularTrimmedSurface(native, domain.u.min, domain.u.max, domain.v.min, domain.v.max);
        return 1000;
    });
}
