/*
 * Turns a B-spline curve's stored data into the data of just its current interval, and builds a
 * new B-spline that runs like a given curve. The first function maps the interval from toolkit
 * parameters into knot parameters, lets an RKGEOM copy of the curve do the cut and reads the
 * result back. The second takes such data and puts sense and interval on top of it. Toolkit calls
 * answer 1000 for success, RKGEOM calls 0, and both conventions meet here.
 */
#include "iw/solvers/IwBSplineCurveRunData.h"

#include <algorithm>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"

std::uint32_t IwGetBSplineCurveRunData(const IwBSplineCurve& curve, IwBSplineCurveDefinition& definition,
                                     IwExtent1d* ownRange) {
    IwBSplineCurveDefinition data;
    if (curve.GetDefinition(data) != 1000 || data.knots.GetSize() < 2) return 1001;
    // The knot list holds distinct values with their multiplicities beside it, so its ends are the
    // ends of the knot range.
    const double k0 = data.knots[0], k1 = data.knots[data.knots.GetSize() - 1];
    const IwExtent1d current = curve.GetInterval(), natural = curve.GetNaturalInterval();
    if (current == natural) {
        definition = data;
        if (ownRange != nullptr) *ownRange = IwExtent1d{k0, k1};
        return 1000;
    }
    // Guards the division in the mapping below; written negated so that a NaN bound is refused
    // too.
    if (!(natural.max > natural.min)) return 1007;
    // own = scale · kit + offset maps the natural interval onto [k0, k1],
    // backwards for a reversed parameter.
    const auto own = [&](double t) {
        const double f = (t - natural.min) / (natural.max - natural.min);
        return curve.IsParameterReversed() ? k1 - f * (k1 - k0) : k0 + f * (k1 - k0);
    };
    // A reversed parameter swaps the ends, so they are put in order again. With knots 0 to 4, a
    // natural interval [0, 1] and a current one [0.25, 0.5], the reversed ends map to 3 and 2,
    // giving a = 2 and b = 3.
    const double a = std::min(own(current.min), own(current.max));
    const double b = std::max(own(current.min), own(current.max));
    RkgArray<Point3> points;
    for (std::uint32_t i = 0; i < data.poles.GetSize(); ++i)
        points.Append(Point3(data.poles[i].x, data.poles[i].y, data.poles[i].z));
    RkgArray<double> weights, knots;
    RkgArray<std::uint32_t> multiplicities;
    for (std::uint32_t i = 0; i < data.weights.GetSize(); ++i) weights.Append(data.weights[i]);
    for (std::uint32_t i = 0; i < data.knots.GetSize(); ++i) knots.Append(data.knots[i]);
    for (std::uint32_t i = 0; i < data.multiplicities.GetSize(); ++i) multiplicities.Append(data.multiplicities[i]);
    // RKGEOM's B-spline parameter is its knot parameter, and its trim cuts
    // the data.
    RkgCountedPtr<RkgCurve> cut;
    if (MakeBSplineCurve(points, weights.size != 0 ? &weights : nullptr, knots, multiplicities, data.degree,
                         curve.GetDimension(), 0, cut) != 0 ||
        cut.IsNull() || cut->GetType() != RkgTypeBSplineCurve || cut->SetInterval(Interval(a, b)) != 0)
        return 1007;
    RkgArray<double> cutWeights, cutKnots;
    RkgArray<std::uint32_t> cutMultiplicities;
    std::uint32_t degree = 0;
    points.Clear();
    if (static_cast<const RkgBSplineCurve&>(*cut).GetDefinition(points, cutWeights, cutKnots, cutMultiplicities,
                                                                 &degree, nullptr, nullptr) != 0)
        return 1007;
    // The caller's definition is written only now that every step has succeeded; a failure above
    // leaves it as it was. Copying the source data first carries over the fields that the cut does
    // not replace.
    definition = data;
    definition.degree = degree;
    definition.poles.RemoveAll();
    definition.weights.RemoveAll();
    definition.knots.RemoveAll();
    definition.multiplicities.RemoveAll();
    for (std::uint32_t i = 0; i < points.size; ++i)
        definition.poles.Add(IwVector3d{points.data[i].x, points.data[i].y, points.data[i].z});
    for (std::uint32_t i = 0; i < cutWeights.size; ++i) definition.weights.Add(cutWeights.data[i]);
    for (std::uint32_t i = 0; i < cutKnots.size; ++i) definition.knots.Add(cutKnots.data[i]);
    for (std::uint32_t i = 0; i < cutMultiplicities.size; ++i) definition.multiplicities.Add(cutMultiplicities.data[i]);
    if (ownRange != nullptr) *ownRange = IwExtent1d{a, b};
    return 1000;
}

std::uint32_t IwMakeBSplineCurveLike(const IwCurve& like, const IwBSplineCurveDefinition& definition,
                                     IwBSplineCurve*& made) {
    made = nullptr;
    IwBSplineCurve* curve = nullptr;
    std::uint32_t s = IwBSplineCurve::CreateFromKnots(like.GetContext(), like.GetDimension(), definition, curve);
    if (s != 1000 || curve == nullptr) return s != 1000 ? s : 1006;
    // The sense is set before the intervals are compared, so that the comparison and the
    // reparametrisation see the curve in its final sense.
    if (like.IsParameterReversed()) s = curve->ReverseParameter();
    if (s == 1000 && !(curve->GetInterval() == like.GetInterval()))
        s = curve->ReparametrizeWithInterval(like.GetInterval());
    // The half-made curve is still owned here: it is destroyed and made stays null.
    if (s != 1000) {
        curve->Destroy(1);
        return s;
    }
    made = curve;
    return 1000;
}
