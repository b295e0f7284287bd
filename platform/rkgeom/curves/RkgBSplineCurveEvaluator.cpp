/*
 * Evaluates a curve repeatedly by rewriting a knot span as a polynomial in a local variable that
 * runs from -1 to 1. The constructor decides whether the curve qualifies; one that doesn't has
 * every call forwarded to its own evaluation. For the rest, a call reuses the loaded span if it
 * covers the parameter, or else finds the span and either evaluates there directly or loads its
 * coefficients first. The loaded span, its coefficients and the lookup table are state carried
 * between calls, so evaluating changes the evaluator.
 */
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace palvex::detail {

// Infinite parameters make the search clamp, which yields the first and last spans it can answer.
void OuterSpans::Find(const double* knots, std::uint32_t pointCount, std::uint32_t degree) {
    first = FindKnotSpan(knots, pointCount, degree, -HUGE_VAL, false);
    last = FindKnotSpan(knots, pointCount, degree, HUGE_VAL, false);
}

// count is set at the very end, so each early return leaves it at 0 and the table unfilled. For
// example, 10 points of degree 3 with simple inner knots and clamped ends give spans 3 to 9, which
// is 7 spans and 56 buckets.
void SpanLookup::Build(const double* knots, std::uint32_t pointCount, std::uint32_t degree) {
    count = 0;
    OuterSpans outer;
    outer.Find(knots, pointCount, degree);
    const double first = knots[outer.first];
    const double last = knots[outer.last + 1];
    const std::uint64_t spanCount = outer.last - outer.first + 1;
    // About eight buckets a span keeps most of them free of knots.
    const std::uint64_t wanted = spanCount * 8;
    // The negated comparison also rejects NaN knots. Span indices must stay below kAmbiguous,
    // since they share the 16-bit entries with that marker.
    if (!(last > first) || outer.last + 1 >= kAmbiguous || wanted > kBuckets) {
        return;
    }
    width = (last - first) / static_cast<double>(wanted);
    inverseWidth = 1.0 / width;
    // A tiny knot range can make the width underflow to 0 or its inverse overflow.
    if (!(width > 0.0) || !std::isfinite(inverseWidth)) {
        return;
    }
    lo = first;
    // FindKnotSpan's right side at each bucket end, in one walk: the first
    // knot above t among those of the outer spans, clamped to them.
    const double* const begin = knots + outer.first;
    const double* const end = knots + outer.last + 1;
    const double* above = begin;
    // The pointer only moves forward, so calls must come with ascending t. Knots equal to t are
    // passed over, repeated ones included, which puts t in the span that starts there. The last
    // knot lies outside the walk, so a t at or past it stays in the last span.
    auto spanAt = [&](double t) {
        while (above != end && !(t < *above)) {
            ++above;
        }
        const std::int64_t index = static_cast<std::int64_t>(above - knots) - 1;
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, outer.first, outer.last));
    };
    std::uint32_t below = spanAt(lo);
    for (std::uint32_t b = 0; b < wanted; ++b) {
        const std::uint32_t next = spanAt(lo + (b + 1) * width);
        // Spans never decrease along t, so equal ends mean one span for the whole bucket. With
        // degree 1 and knots 0, 0, 1, 2, 2 there are 16 buckets of 0.125: bucket 7 ends on the
        // knot 1 and becomes ambiguous, bucket 8 starts there and holds span 2.
        spans[b] = below == next ? static_cast<std::uint16_t>(below) : kAmbiguous;
        below = next;
    }
    count = static_cast<std::uint32_t>(wanted);
}

void CachedSpan::Find(const double* knots, std::uint32_t pointCount, std::uint32_t degree, const OuterSpans& outer,
                      double t, bool leftSide) {
    Take(knots, outer, FindKnotSpan(knots, pointCount, degree, t, leftSide), leftSide);
}

// Needs a span of nonzero length, as inverseHalf divides by it. For a span from 2 to 6 the centre
// is 4 and inverseHalf 0.5, so t = 5 maps to (5 - 4) * 0.5 = 0.5.
void CachedSpan::Take(const double* knots, const OuterSpans& outer, std::uint32_t spanIndex, bool leftSide) {
    index = spanIndex;
    lo = knots[index];
    hi = knots[index + 1];
    first = index == outer.first;
    last = index == outer.last;
    left = leftSide;
    centre = 0.5 * (lo + hi);
    inverseHalf = 2.0 / (hi - lo);
}

}  // namespace palvex::detail

namespace {

// out[k] = d^k/dx^k of sum_j a[j] x^j at x, k up to order.
// As PolynomialDerivativesOf for one coordinate; Degree, when not 0, is the
// degree known at compile time (the same operations in the same order).
template <std::uint32_t Degree>
[[gnu::always_inline]] inline void ScalarPolynomialDerivativesOf(const double* a, std::uint32_t runtimeDegree, double x,
                                                                 std::uint32_t order, double* out) {
    const std::uint32_t degree = Degree != 0 ? Degree : runtimeDegree;
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = 0.0;
    }
    const std::uint32_t top = std::min(order, degree);
    for (std::uint32_t j = degree + 1; j-- > 0;) {
        // k runs downwards because out[k] needs out[k - 1] from before this step. The loop leaves
        // the k-th derivative divided by k!, which the factorials below restore. For 1 + 2x + 3x^2
        // at x = 2 it leaves 17, 14, 3, and the last becomes 6.
        for (std::uint32_t k = top; k >= 1; --k) {
            out[k] = out[k] * x + out[k - 1];
        }
        out[0] = out[0] * x + a[j];
    }
    double factorial = 1.0;
    for (std::uint32_t k = 2; k <= top; ++k) {
        factorial *= k;
        out[k] *= factorial;
    }
}

void ScalarPolynomialDerivatives(const double* a, std::uint32_t degree, double x, std::uint32_t order, double* out) {
    switch (degree) {
        case 1: ScalarPolynomialDerivativesOf<1>(a, degree, x, order, out); break;
        case 2: ScalarPolynomialDerivativesOf<2>(a, degree, x, order, out); break;
        case 3: ScalarPolynomialDerivativesOf<3>(a, degree, x, order, out); break;
        default: ScalarPolynomialDerivativesOf<0>(a, degree, x, order, out); break;
    }
}

// binom(k, i) for k up to the highest degree, as the running product
// b * (k - i + 1) / i gives it (exact: every step is an integer).
struct BinomialTable {
    static constexpr std::uint32_t kSide = palvex::detail::kMaxBSplineDegree + 1;
    double values[kSide][kSide] = {};
    constexpr BinomialTable() {
        for (std::uint32_t k = 0; k < kSide; ++k) {
            double b = 1.0;
            values[k][0] = 1.0;
            for (std::uint32_t i = 1; i <= k; ++i) {
                // Multiplying before dividing keeps each step whole: in row 4, 6 * 2 / 3 is
                // exactly 4, while 2 / 3 alone would be rounded.
                b = b * static_cast<double>(k - i + 1) / static_cast<double>(i);
                values[k][i] = b;
            }
        }
    }
};
constexpr BinomialTable kBinomials;

}  // namespace

// Keeps pointers into the curve and copies its range and outer spans once, so the curve must
// outlive the evaluator and stay unchanged while it is used.
RkgBSplineCurveEvaluator::RkgBSplineCurveEvaluator(const RkgCurve& evaluated) noexcept
    : curve(evaluated), spline(nullptr), weights(nullptr), range(evaluated.GetInterval()),
      planar(evaluated.GetDimension() == 2), loaded(false), directCalls(0) {
    // Only the class's own evaluation is a polynomial (or a quotient of two)
    // per span in the caller's parameter; a subclass may evaluate otherwise.
    if (typeid(evaluated) == typeid(RkgBSplineCurve)) {
        const auto& candidate = static_cast<const RkgBSplineCurve&>(evaluated);
        if (!candidate.HasParameterMapping() && candidate.GetTransformationData() == nullptr &&
            candidate.GetDegree() <= palvex::detail::kMaxBSplineDegree) {
            spline = &candidate;
            weights = candidate.IsRational() ? candidate.GetWeights().data : nullptr;
            outer.Find(candidate.GetKnots().data, candidate.GetControlPoints().size, candidate.GetDegree());
        }
    }
}

// Overwrites the span and coefficients before it can fail, and sets loaded only on success, so the
// caller must clear loaded first.
std::int32_t RkgBSplineCurveEvaluator::Load(std::uint32_t spanIndex, bool left) {
    const std::uint32_t degree = spline->GetDegree();
    const double* knots = spline->GetKnots().data;
    span.Take(knots, outer, spanIndex, left);
    const double half = 1.0 / span.inverseHalf;
    if (weights == nullptr) {
        Point3 derivatives[palvex::detail::kMaxBSplineDegree + 1];
        // A polynomial is fully given by its derivatives at one point, up to its degree. For t^2
        // on the span from 2 to 6 they are 16, 8, 2 at the centre 4; with half = 2 the
        // coefficients become 16, 16, 4, and x = 0.5 gives 16 + 8 + 1 = 25.
        const std::int32_t status = curve.Evaluate(span.centre, degree, nullptr, 1, derivatives);
        if (status != RkgStatusSuccess) {
            return status;
        }
        // a_j = C^(j)(centre) half^j / j!.
        double factor = 1.0;
        for (std::uint32_t j = 0; j <= degree; ++j) {
            if (j > 0) {
                factor *= half / j;
            }
            const Point3& d = derivatives[j];
            coefficients[j] = palvex::detail::RawPoint{d.x * factor, d.y * factor, d.z * factor};
        }
    } else {
        // The weighted points and the weight are polynomials on the span:
        // their derivatives at the centre from the basis functions' own.
        constexpr std::uint32_t M = palvex::detail::kMaxBSplineDegree + 1;
        double ders[M * M];
        palvex::detail::BasisDerivatives(knots, span.index, degree, span.centre, degree, ders);
        const Point3* points = spline->GetControlPoints().data;
        double factor = 1.0;
        for (std::uint32_t j = 0; j <= degree; ++j) {
            if (j > 0) {
                factor *= half / j;
            }
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            double w = 0.0;
            for (std::uint32_t i = 0; i <= degree; ++i) {
                // Only the degree + 1 points ending at the span's own index affect it.
                const std::uint32_t index = span.index - degree + i;
                const double n = ders[j * (degree + 1) + i] * weights[index];
                x += n * points[index].x;
                y += n * points[index].y;
                z += n * points[index].z;
                w += n;
            }
            coefficients[j] = palvex::detail::RawPoint{x * factor, y * factor, z * factor};
            weightCoefficients[j] = w * factor;
        }
        // The constant term is the weight at the centre. If it is not positive, or is NaN, the
        // span is refused and Evaluate turns to the curve itself.
        if (!(weightCoefficients[0] > 0.0)) {
            return RkgStatusUndefined;
        }
    }
    loaded = true;
    return RkgStatusSuccess;
}

std::int32_t RkgBSplineCurveEvaluator::Evaluate(double t, std::uint32_t order, std::uint8_t extend, Point3* out,
                                                std::uint8_t leftSide) {
    // The order limit also protects the weight array and the binomial table below, which end at
    // the highest degree.
    if (spline == nullptr || out == nullptr || !std::isfinite(t) || order > palvex::detail::kMaxBSplineDegree) {
        return curve.Evaluate(t, order, nullptr, extend, out, leftSide);
    }
    const double at = extend != 0 ? t : std::min(std::max(t, range.min), range.max);
    const bool left = leftSide != 0;
    const std::uint32_t degree = spline->GetDegree();
    if (!loaded || !span.Covers(at, left)) {
        const double* knots = spline->GetKnots().data;
        const RkgArray<Point3>& points = spline->GetControlPoints();
        // The table was built for right-side spans, so left-side queries go straight to the
        // search.
        const std::uint32_t quick = left ? palvex::detail::SpanLookup::kNoSpan : lookup.Find(at);
        const std::uint32_t index = quick != palvex::detail::SpanLookup::kNoSpan
                                        ? quick
                                        : palvex::detail::FindKnotSpan(knots, points.size, degree, at, left);
        // The key joins span and side, since the two sides can choose different spans at a knot:
        // span 5 gives 10 from the right and 11 from the left.
        if (!keeping.Keep(std::uint64_t{index} << 1 | std::uint64_t{left})) {
            // Testing for equality builds the table on the call that reaches the count, not again
            // on those that follow.
            if (++directCalls == kDirectCallsBeforeLookup) {
                lookup.Build(knots, points.size, degree);
            }
            // The curve's own evaluation in the span just found, flattened
            // as the curve flattens.
            const std::int32_t status =
                palvex::detail::EvaluateInSpan(knots, points.data, weights, degree, index, at, order, out);
            if (status == RkgStatusSuccess && planar) {
                for (std::uint32_t k = 0; k <= order; ++k) {
                    out[k].z = 0.0;
                }
            }
            return status;
        }
        loaded = false;
        if (Load(index, left) != RkgStatusSuccess) {
            // Passes the original t and extend, leaving the clamping to the curve.
            return curve.Evaluate(t, order, nullptr, extend, out, leftSide);
        }
    }
    keeping.Used();
    const double x = (at - span.centre) * span.inverseHalf;
    palvex::detail::PolynomialDerivatives(coefficients, degree, x, order, out);
    double scale = 1.0;
    // Chain rule: each derivative by x gains one factor of inverseHalf to become a derivative by
    // t. In the t^2 example, 20 at x = 0.5 becomes 10.
    for (std::uint32_t k = 1; k <= order; ++k) {
        scale *= span.inverseHalf;
        out[k] = Point3(out[k].x * scale, out[k].y * scale, out[k].z * scale);
    }
    if (weights != nullptr) {
        // The quotient rule on the weighted point and the weight:
        // C(k) = (A(k) - sum_{i=1..k} binom(k, i) w(i) C(k - i)) / w.
        double w[palvex::detail::kMaxBSplineDegree + 1];
        ScalarPolynomialDerivatives(weightCoefficients, degree, x, order, w);
        scale = 1.0;
        for (std::uint32_t k = 1; k <= order; ++k) {
            scale *= span.inverseHalf;
            w[k] *= scale;
        }
        // Beyond the ends the weight may fall to 0 or below, as the curve
        // finds it.
        if (!(w[0] > 0.0)) {
            return RkgStatusUndefined;
        }
        const double inverseWeight = 1.0 / w[0];
        // k must ascend, because the sum uses lower derivatives already divided by the weight.
        // With A = 6, A' = 5, w = 2 and w' = 1, the point is 3 and the derivative (5 - 1 * 3) / 2
        // = 1.
        for (std::uint32_t k = 0; k <= order; ++k) {
            Point3 value = out[k];
            for (std::uint32_t i = 1; i <= k; ++i) {
                value = Vector3Difference(value, Vector3Scale(out[k - i], kBinomials.values[k][i] * w[i]));
            }
            out[k] = Vector3Scale(value, inverseWeight);
        }
    }
    // Rational coefficients are built from the control points with their z, so a planar curve is
    // flattened here.
    if (planar) {
        for (std::uint32_t k = 0; k <= order; ++k) {
            out[k].z = 0.0;
        }
    }
    return RkgStatusSuccess;
}
