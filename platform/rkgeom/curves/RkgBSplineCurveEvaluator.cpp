#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace palvex::detail {

void OuterSpans::Find(const double* knots, std::uint32_t pointCount, std::uint32_t degree) {
    first = FindKnotSpan(knots, pointCount, degree, -HUGE_VAL, false);
    last = FindKnotSpan(knots, pointCount, degree, HUGE_VAL, false);
}

void CachedSpan::Find(const double* knots, std::uint32_t pointCount, std::uint32_t degree, const OuterSpans& outer,
                      double t, bool leftSide) {
    index = FindKnotSpan(knots, pointCount, degree, t, leftSide);
    lo = knots[index];
    hi = knots[index + 1];
    first = index == outer.first;
    last = index == outer.last;
    left = leftSide;
    centre = 0.5 * (lo + hi);
    inverseHalf = 2.0 / (hi - lo);
}

}  // namespace palvex::detail

RkgBSplineCurveEvaluator::RkgBSplineCurveEvaluator(const RkgCurve& evaluated) noexcept
    : curve(evaluated), spline(nullptr), range(evaluated.GetInterval()), planar(evaluated.GetDimension() == 2),
      loaded(false) {
    // Only the class's own evaluation is a polynomial per span in the
    // caller's parameter; a subclass may evaluate otherwise.
    if (typeid(evaluated) == typeid(RkgBSplineCurve)) {
        const auto& candidate = static_cast<const RkgBSplineCurve&>(evaluated);
        if (!candidate.IsRational() && !candidate.HasParameterMapping() &&
            candidate.GetTransformationData() == nullptr &&
            candidate.GetDegree() <= palvex::detail::kMaxBSplineDegree) {
            spline = &candidate;
            outer.Find(candidate.GetKnots().data, candidate.GetControlPoints().size, candidate.GetDegree());
        }
    }
}

std::int32_t RkgBSplineCurveEvaluator::Load(double t, bool left) {
    const std::uint32_t degree = spline->GetDegree();
    span.Find(spline->GetKnots().data, spline->GetControlPoints().size, degree, outer, t, left);
    Point3 derivatives[palvex::detail::kMaxBSplineDegree + 1];
    const std::int32_t status = curve.Evaluate(span.centre, degree, nullptr, 1, derivatives);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // a_j = C^(j)(centre) half^j / j!.
    const double half = 1.0 / span.inverseHalf;
    double factor = 1.0;
    for (std::uint32_t j = 0; j <= degree; ++j) {
        if (j > 0) {
            factor *= half / j;
        }
        const Point3& d = derivatives[j];
        coefficients[j] = palvex::detail::RawPoint{d.x * factor, d.y * factor, d.z * factor};
    }
    loaded = true;
    return RkgStatusSuccess;
}

std::int32_t RkgBSplineCurveEvaluator::Evaluate(double t, std::uint32_t order, std::uint8_t extend, Point3* out,
                                                std::uint8_t leftSide) {
    if (spline == nullptr || out == nullptr || !std::isfinite(t)) {
        return curve.Evaluate(t, order, nullptr, extend, out, leftSide);
    }
    const double at = extend != 0 ? t : std::min(std::max(t, range.min), range.max);
    const bool left = leftSide != 0;
    if (!loaded || !span.Covers(at, left)) {
        loaded = false;
        if (Load(at, left) != RkgStatusSuccess) {
            return curve.Evaluate(t, order, nullptr, extend, out, leftSide);
        }
    }
    const double x = (at - span.centre) * span.inverseHalf;
    palvex::detail::PolynomialDerivatives(coefficients, spline->GetDegree(), x, order, out);
    double scale = 1.0;
    for (std::uint32_t k = 1; k <= order; ++k) {
        scale *= span.inverseHalf;
        out[k] = Point3(out[k].x * scale, out[k].y * scale, out[k].z * scale);
    }
    if (planar) {
        for (std::uint32_t k = 0; k <= order; ++k) {
            out[k].z = 0.0;
        }
    }
    return RkgStatusSuccess;
}
