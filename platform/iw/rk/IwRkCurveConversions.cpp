// The curve conversions between RKGEOM and the toolkit (source "iwconvrkg").

#include <cmath>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkConversionChecks.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkgCurve.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgNumericHelpers.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgBSplineCurve.h"

namespace {

using iwrkconv::ConversionFailed;
using iwrkconv::EndsAgree;

// The exact toolkit curve of the definition. The caller's parameter of a
// B-spline that carries a map of its own is given to the toolkit curve too.
std::int32_t BSplineToKit(const RkgBSplineCurve& curve, bool trimDegenerateEnds, IwCurve** out) {
    RkgArray<Point3> points;
    RkgArray<double> weights, knots;
    RkgArray<std::uint32_t> multiplicities;
    std::uint32_t degree = 0, dimension = 0;
    std::uint8_t flag = 0;
    // Success is reported differently on the two sides: RKGEOM calls return 0 and toolkit calls
    // return 1000. An RKGEOM failure is passed on as it is, while a toolkit failure goes through
    // ConversionFailed first.
    if (const std::int32_t status =
            curve.GetDefinition(points, weights, knots, multiplicities, &degree, &dimension, &flag);
        status != 0)
        return status;
    const std::uint32_t n = knots.size;
    // An end span no longer than rounding noise is cut off before the conversion. With knots 0,
    // 5e-13, 1 the limit at the start is (0 + 1) * 1e-12, so the start moves to 5e-13. Two knots
    // make a single span, and moving both ends across it would swap them, hence n > 2.
    if (trimDegenerateEnds && n > 2) {
        double start = knots[0], end = knots[static_cast<std::int32_t>(n - 1)];
        if (std::fabs(knots[0] - knots[1]) < (std::fabs(knots[0]) + 1.0) * 1e-12) start = knots[1];
        const double beforeLast = knots[static_cast<std::int32_t>(n - 2)];
        if (std::fabs(beforeLast - end) < (std::fabs(beforeLast) + 1.0) * 1e-12) end = beforeLast;
        // Exactly equal end knots pass the tests above too, but they leave start and end with the
        // same values, so a clone is made only for a real change. The cut goes into a clone
        // because the caller's curve is const.
        if (start != knots[0] || end != knots[static_cast<std::int32_t>(n - 1)]) {
            RkgCountedPtr<RkgCurve> clone;
            if (const std::int32_t status = curve.Clone(clone); status != 0) return status;
            if (const std::int32_t status = clone->SetInterval(Interval(start, end)); status != 0) return status;
            // The clone is converted without the test again, so this ends
            // whatever knots the trimming left.
            return BSplineToKit(static_cast<const RkgBSplineCurve&>(*clone), false, out);
        }
    }
    IwTA<IwVector3d> poles;
    IwTA<double> kitKnots, kitWeights;
    IwTA<std::uint32_t> kitMultiplicities;
    for (std::uint32_t i = 0; i < points.size; ++i) poles.Add(IwVector3d{points.data[i].x, points.data[i].y, points.data[i].z});
    for (std::uint32_t i = 0; i < n; ++i) {
        kitKnots.Add(knots.data[i]);
        kitMultiplicities.Add(multiplicities.data[i]);
    }
    for (std::uint32_t i = 0; i < weights.size; ++i) kitWeights.Add(weights.data[i]);
    IwBSplineCurve* made = nullptr;
    // An empty weight list stands for a curve without weights and is passed as null, not as an
    // empty array.
    if (const std::uint32_t status =
            IwBSplineCurve::CreateFromKnots(IwRkGetKitContext(), dimension, degree, poles, 5, kitMultiplicities,
                                            kitKnots, 1, weights.size != 0 ? &kitWeights : nullptr, made);
        status != 1000)
        return ConversionFailed(status, __LINE__);
    const RkgParam1d& param = curve.GetParametrization();
    // Without this step a mapped curve would reach the toolkit with the parameter of its bare
    // knots. A negative coefficient runs against the knots, so the direction is turned first and
    // the caller's interval is laid over the turned curve.
    if (param.HasParameterMapping()) {
        // Kit parameters are the caller's: implicit = a·t + b over the interval.
        std::uint32_t status = param.GetCoefficient() < 0.0 ? made->ReverseParameter() : 1000;
        IwExtent1d interval;
        KitExtent1dFromInterval(interval, curve.GetInterval());
        if (status == 1000) status = made->ReparametrizeWithInterval(interval);
        // The new curve belongs to this function until it is stored in out. On failure it is
        // destroyed here, and out keeps the null that ConvertRkgBSplineCurveToKit put there.
        if (status != 1000) {
            made->Destroy(1);
            return ConversionFailed(status, __LINE__);
        }
    }
    *out = made;
    return 0;
}

// The frame that places as the transformation does, its axes carrying the
// scale (a rigid GetPlacement alone would drop it).
RkgAxis2Placement FrameOf(const RkgTransformation& transformation) {
    double m[9];
    Point3 translation;
    transformation.GetAffine(m, translation);
    RkgAxis2Placement frame;
    // The matrix is held by rows, so each axis is one of its columns: entries 0, 3 and 6 are the
    // image of x. A plain scale of 2 gives (2, 0, 0) as the first axis.
    frame.SetFrame(translation, Point3(m[0], m[3], m[6]), Point3(m[1], m[4], m[7]), Point3(m[2], m[5], m[8]));
    return frame;
}

// Places the clone by the adapter's placement after its own.
std::int32_t PlaceClone(RkgCurve& clone, const IwRkScaledPlacement& placement) {
    RkgAxis2Placement further;
    RkgAxis2PlacementFromKit(further, placement.GetPlacement());
    Point3 scale;
    Point3FromKitVector3d(scale, placement.GetScale());
    // B-splines keep no transformation: the map goes into their poles, which
    // leaves the parameter as it is.
    if (clone.IsOfType(RkgTypeBSplineCurve)) return clone.Transform(further, &scale);
    // SetPlacement gets one frame for the whole map. A transformation the clone already has is
    // therefore the starting frame, and the adapter's placement is composed onto it with its
    // scale.
    RkgAxis2Placement placed;
    if (const RkgTransformation* own = clone.GetTransformationData(); own != nullptr) {
        placed = FrameOf(*own);
        if (const std::int32_t status = ComposePlacement(placed, further, &scale); status != 0) return status;
    } else if (const std::int32_t status = MakeScaledPlacement(placed, further, scale); status != 0) {
        return status;
    }
    return clone.SetPlacement(&placed);
}

}  // namespace

std::int32_t ConvertRkgCurveToKit(const RkgCountedPtr<RkgCurve>& curve, bool exact, IwCurve** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (!curve) return 200;
    // The exact flag matters for B-splines alone. Other curves, and B-splines asked for without
    // it, are wrapped in an adapter.
    if (exact && curve.GetPointer()->IsOfType(RkgTypeBSplineCurve))
        return ConvertRkgBSplineCurveToKit(static_cast<const RkgBSplineCurve*>(curve.GetPointer()), out);
    return MakeRkgCurveAdapter(curve, out);
}

std::int32_t ConvertRkgBSplineCurveToKit(const RkgBSplineCurve* curve, IwCurve** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (curve == nullptr) return 200;
    // The end test is on for this first pass; BSplineToKit switches it off when it calls itself
    // for the trimmed clone.
    return BSplineToKit(*curve, true, out);
}

std::int32_t MakeRkgCurveAdapter(const RkgCountedPtr<RkgCurve>& curve, IwCurve** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (!curve) return 200;
    // Creation goes into a local pointer, so out stays null unless it succeeds.
    IwCurve* made = nullptr;
    if (const std::uint32_t status = IwRkgCurve::Create(IwRkGetKitContext(), curve, made); status != 1000)
        return ConversionFailed(status, __LINE__);
    *out = made;
    return 0;
}

// Adapters and toolkit B-splines are the kinds with a way back; another kind gives 20 and a null
// curve 200. The kind tests must come before the casts, since static_cast checks nothing by
// itself.
std::int32_t ConvertKitCurveToRkg(const IwCurve* curve, RkgCountedPtr<RkgCurve>& out) {
    out.Release();
    if (curve == nullptr) return 200;
    if (curve->IsKindOf(IwTypeIds::RkgCurve)) return ConvertRkgCurveAdapterToRkg(static_cast<const IwRkgCurve*>(curve), out);
    if (curve->IsKindOf(IwTypeIds::BSplineCurve)) return ConvertBSplineCurveToRkg(static_cast<const IwBSplineCurve*>(curve), out);
    return 20;
}

std::int32_t ConvertBSplineCurveToRkg(const IwBSplineCurve* curve, RkgCountedPtr<RkgCurve>& out) {
    out.Release();
    if (curve == nullptr) return 200;
    // Adapters of other kinds (sub-trimmed curves, for one) keep no data: 1001.
    IwBSplineCurveDefinition definition;
    if (const std::uint32_t status = curve->GetDefinition(definition); status != 1000)
        return ConversionFailed(status, __LINE__);
    RkgArray<Point3> points;
    RkgArray<double> knots, weights;
    RkgArray<std::uint32_t> multiplicities;
    for (std::uint32_t i = 0; i < definition.poles.GetSize(); ++i) {
        const IwVector3d& p = definition.poles[i];
        points.Append(Point3(p.x, p.y, p.z));
    }
    for (std::uint32_t i = 0; i < definition.knots.GetSize(); ++i) {
        knots.Append(definition.knots[i]);
        multiplicities.Append(definition.multiplicities[i]);
    }
    for (std::uint32_t i = 0; i < definition.weights.GetSize(); ++i) weights.Append(definition.weights[i]);
    RkgCountedPtr<RkgCurve> made;
    if (const std::int32_t status = MakeBSplineCurve(points, weights.size != 0 ? &weights : nullptr, knots,
                                                     multiplicities, definition.degree, curve->GetDimension(), 0,
                                                     made);
        status != 0)
        return status;
    // The toolkit keeps its parameter as a map over the knots: the RKGEOM
    // curve takes the same kit parameters, then the current interval.
    if (curve->IsParameterReversed())
        if (const std::int32_t status = made->Reverse(); status != 0) return status;
    // Stretching comes before cutting because the current interval is expressed in the parameter
    // of the natural one. A curve built over [0, 1] with natural interval [0, 10] and current
    // interval [2, 5] is first stretched to [0, 10], then cut to [2, 5]. The interval is read
    // after any reversal, so the comparison is with the curve as it now stands.
    IwExtent1d own;
    KitExtent1dFromInterval(own, made->GetInterval());
    const IwExtent1d natural = curve->GetNaturalInterval();
    Interval range;
    if (!EndsAgree(own, natural))
        if (const std::int32_t status = made->Reparametrize(IntervalFromKitExtent1d(range, natural)); status != 0)
            return status;
    if (!EndsAgree(natural, curve->GetInterval()))
        if (const std::int32_t status = made->Trim(IntervalFromKitExtent1d(range, curve->GetInterval())); status != 0)
            return status;
    // The result is handed over last, so a failure in any step above leaves out released.
    out = made;
    return 0;
}

std::int32_t ConvertRkgCurveAdapterToRkg(const IwRkgCurve* adapter, RkgCountedPtr<RkgCurve>& out) {
    out.Release();
    if (adapter == nullptr || adapter->GetRkgCurve() == nullptr) return 200;
    const IwRkParam1d* const mapper = adapter->GetParam();
    if (mapper == nullptr) return ConversionFailed(1006, __LINE__);
    RkgCurve* const own = adapter->GetRkgCurve();
    const bool placed = adapter->HasPlacement();
    // With no placement and no conversion needed, the caller gets the adapter's own native curve,
    // not a copy. A change made through the result is then a change to the curve under the
    // adapter.
    if (!placed && !adapter->NeedsConversion()) {
        out = own;
        return 0;
    }
    // The remaining steps alter the curve, so they work on a clone: first the placement, then the
    // parameter, then the cut to the adapter's interval.
    RkgCountedPtr<RkgCurve> clone;
    if (const std::int32_t status = own->Clone(clone); status != 0) return status;
    if (placed)
        if (const std::int32_t status = PlaceClone(*clone, adapter->GetPlacement()); status != 0) return status;
    // Kit parameter s gives the native a·s + b.
    const double a = mapper->GetScale(), b = mapper->GetOffset();
    const double one = 1.0;
    // A map within these limits of the identity needs no work. Otherwise the ends are taken back
    // through s = (native - b) / a: native [0, 10] with a = 2 and b = 4 gives [-2, 3]. With a = -2
    // they come out as 2 and -3, so the clone is reversed and the ends are swapped to [-3, 2],
    // which keeps the interval ascending.
    if (!(AreDoublesEqual(&a, &one) && std::fabs(b) < 1e-12)) {
        const Interval native = clone->GetInterval();
        double s0 = (native.min - b) / a, s1 = (native.max - b) / a;
        if (a < 0.0) {
            if (const std::int32_t status = clone->Reverse(); status != 0) return status;
            IntervalSwapEnds(s0, s1);
        }
        if (const std::int32_t status = clone->Reparametrize(Interval(s0, s1)); status != 0) return status;
    }
    IwExtent1d cloneInterval;
    KitExtent1dFromInterval(cloneInterval, clone->GetInterval());
    const IwExtent1d kit = adapter->GetNaturalInterval();
    // Both intervals are in kit parameters by now and can be compared directly. The clone still
    // spans the whole native curve, so it is cut where the adapter covers less.
    if (!EndsAgree(cloneInterval, kit)) {
        Interval range;
        if (const std::int32_t status = clone->Trim(IntervalFromKitExtent1d(range, kit)); status != 0) return status;
    }
    out = clone;
    return 0;
}
