#pragma once
// A caller's own evaluator of one curve for parameters that come in order
// (a tessellator's walk): a B-spline's current knot span is kept as its
// polynomial, so evaluations within the span are a Horner sum, with neither
// the span search nor the basis recurrences. The curve itself stays const
// and shared; the evaluator is the only state, so each thread keeps its own.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgBSplineCurve.h"

namespace palvex::detail {

// A point without a constructor, for scratch arrays that need no clearing.
struct RawPoint {
    double x;
    double y;
    double z;
};

// out[k] = d^k/dx^k of sum_j a[j] x^j at x for k up to order (0 above the
// degree). Degree, when not 0, is the degree known at compile time.
template <std::uint32_t Degree, class In, class Out>
[[gnu::always_inline]] inline void PolynomialDerivativesOf(const In* a, std::uint32_t runtimeDegree, double x,
                                                           std::uint32_t order, Out* out) {
    const std::uint32_t degree = Degree != 0 ? Degree : runtimeDegree;
    const std::uint32_t top = order < degree ? order : degree;
    for (std::uint32_t k = 1; k <= order; ++k) {
        out[k] = Out{0.0, 0.0, 0.0};
    }
    Out value{a[degree].x, a[degree].y, a[degree].z};
    for (std::uint32_t j = degree; j-- > 0;) {
        const std::uint32_t reach = top < degree - j ? top : degree - j;
        for (std::uint32_t k = reach; k >= 2; --k) {
            out[k] = Out{out[k].x * x + out[k - 1].x, out[k].y * x + out[k - 1].y, out[k].z * x + out[k - 1].z};
        }
        if (reach >= 1) {
            out[1] = Out{out[1].x * x + value.x, out[1].y * x + value.y, out[1].z * x + value.z};
        }
        value = Out{value.x * x + a[j].x, value.y * x + a[j].y, value.z * x + a[j].z};
    }
    out[0] = value;
    double factorial = 1.0;
    for (std::uint32_t k = 2; k <= top; ++k) {
        factorial *= k;
        out[k] = Out{out[k].x * factorial, out[k].y * factorial, out[k].z * factorial};
    }
}

// The same with the common low degrees unrolled.
template <class In, class Out>
[[gnu::always_inline]] inline void PolynomialDerivatives(const In* a, std::uint32_t degree, double x,
                                                         std::uint32_t order, Out* out) {
    switch (degree) {
        case 1: PolynomialDerivativesOf<1>(a, degree, x, order, out); break;
        case 2: PolynomialDerivativesOf<2>(a, degree, x, order, out); break;
        case 3: PolynomialDerivativesOf<3>(a, degree, x, order, out); break;
        default: PolynomialDerivativesOf<0>(a, degree, x, order, out); break;
    }
}

// The first and last spans FindKnotSpan answers at all (the outermost
// non-empty ones, which extend the curve).
struct OuterSpans {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    void Find(const double* knots, std::uint32_t pointCount, std::uint32_t degree);
};

// One knot span of a knot vector, as FindKnotSpan answers it.
struct CachedSpan {
    std::uint32_t index = 0;
    double lo = 0.0;
    double hi = 0.0;
    // The first and last spans extend the curve beyond their ends.
    bool first = false;
    bool last = false;
    bool left = false;
    double centre = 0.0;
    double inverseHalf = 1.0;

    // Whether FindKnotSpan would answer this span for t on that side.
    bool Covers(double t, bool leftSide) const {
        if (leftSide != left) {
            return t > lo && t < hi;
        }
        return leftSide ? (t > lo || first) && (t <= hi || last) : (t >= lo || first) && (t < hi || last);
    }
    // The span FindKnotSpan answers for t, with its ends.
    void Find(const double* knots, std::uint32_t pointCount, std::uint32_t degree, const OuterSpans& outer, double t,
              bool leftSide);
    // The span of that index, found already.
    void Take(const double* knots, const OuterSpans& outer, std::uint32_t spanIndex, bool leftSide);
};

// FindKnotSpan's right-side answer in constant time for the evaluators'
// direct calls: the knot range cut into equal buckets, each holding the span
// when both of its ends have the same one. The answer grows with t, so every
// t between those ends has it too; a bucket holding a knot, a t outside the
// range or a failed bound check answers kNoSpan and the caller searches.
struct PALVEX_API SpanLookup {
    static constexpr std::uint32_t kBuckets = 1024;
    static constexpr std::uint16_t kAmbiguous = 0xffff;
    static constexpr std::uint32_t kNoSpan = ~std::uint32_t{0};

    double lo = 0.0;
    double width = 0.0;
    double inverseWidth = 0.0;
    std::uint32_t count = 0;
    // Only the first `count` are set.
    std::uint16_t spans[kBuckets];

    // As FindKnotSpan(knots, pointCount, degree, t, false) would answer at
    // each bucket end; no buckets (every Find searching) for more than
    // kBuckets / 8 spans or an empty range.
    void Build(const double* knots, std::uint32_t pointCount, std::uint32_t degree);
    [[gnu::always_inline]] std::uint32_t Find(double t) const {
        const double x = (t - lo) * inverseWidth;
        // Also false for NaN.
        if (!(x >= 0.0 && x < static_cast<double>(count))) {
            return kNoSpan;
        }
        const std::uint32_t b = static_cast<std::uint32_t>(x);
        // The bucket's ends as Build computed them: exact, whatever the
        // rounding of x.
        if (spans[b] == kAmbiguous || !(t >= lo + b * width && t <= lo + (b + 1) * width)) {
            return kNoSpan;
        }
        return spans[b];
    }
};

// When a caller-owned evaluator keeps a span. Parameters that jump between
// spans are evaluated directly; a span is kept once `required` parameters in
// a row fall in it. A kept span left after few uses (parameters in no order
// over few spans) doubles that requirement, one used many times (a walk)
// brings it back down, so unordered parameters rarely pay for keeping.
struct SpanKeeping {
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    static constexpr std::uint32_t kLeast = 2;
    static constexpr std::uint32_t kMost = 64;
    static constexpr std::uint32_t kFewUses = 4;
    static constexpr std::uint32_t kManyUses = 16;

    std::uint64_t key = kNone;
    std::uint32_t run = 0;
    std::uint32_t required = kLeast;
    std::uint32_t uses = 0;
    bool holding = false;

    // A call answered from the kept span.
    void Used() { ++uses; }
    // A parameter outside the kept span, in the span of that key: whether to
    // keep it now.
    bool Keep(std::uint64_t spanKey) {
        if (holding) {
            holding = false;
            if (uses < kFewUses) {
                required = required * 2 < kMost ? required * 2 : kMost;
            } else if (uses >= kManyUses) {
                required = kLeast;
            }
        }
        run = spanKey == key ? run + 1 : 1;
        key = spanKey;
        if (run < required) {
            return false;
        }
        key = kNone;
        run = 0;
        uses = 0;
        holding = true;
        return true;
    }
};

}  // namespace palvex::detail

class PALVEX_API RkgBSplineCurveEvaluator {
public:
    // The curve must outlive the evaluator and stay unchanged while it is
    // used. Any curve is taken: those that are not plain B-splines (rational,
    // mapped, transformed or of another kind) are evaluated by the curve.
    explicit RkgBSplineCurveEvaluator(const RkgCurve& curve) noexcept;
    RkgBSplineCurveEvaluator(const RkgBSplineCurveEvaluator&) = delete;
    RkgBSplineCurveEvaluator& operator=(const RkgBSplineCurveEvaluator&) = delete;

    // As the curve's Evaluate (the same statuses; values within rounding). A
    // parameter in another span than the last one's is evaluated as the curve
    // evaluates it, so unordered parameters cost no more than the curve's own
    // calls.
    std::int32_t Evaluate(double t, std::uint32_t order, std::uint8_t extend, Point3* out,
                          std::uint8_t leftSide = 0);

private:
    std::int32_t Load(std::uint32_t spanIndex, bool left);

    const RkgCurve& curve;
    // Null when the curve evaluates every call itself.
    const RkgBSplineCurve* spline;
    // The spline's weights, null when it is not rational.
    const double* weights;
    Interval range;
    bool planar;
    bool loaded;
    palvex::detail::OuterSpans outer;
    palvex::detail::CachedSpan span;
    palvex::detail::SpanKeeping keeping;
    // Built once parameters have jumped between spans that often: a walk
    // that keeps its spans never pays for it.
    static constexpr std::uint32_t kDirectCallsBeforeLookup = 16;
    std::uint32_t directCalls;
    palvex::detail::SpanLookup lookup;
    // Taylor coefficients of the span in x = (t - centre) / half: of the
    // curve, or of the weighted points when rational, with those of the
    // weight beside them.
    palvex::detail::RawPoint coefficients[palvex::detail::kMaxBSplineDegree + 1];
    double weightCoefficients[palvex::detail::kMaxBSplineDegree + 1];
};
