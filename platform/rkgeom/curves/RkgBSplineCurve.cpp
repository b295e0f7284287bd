/*
 * Evaluates, edits and builds B-spline curves held as control points, optional weights and a full
 * knot vector, where a knot of multiplicity m stands m times. Evaluation finds a knot span,
 * computes the basis functions on it, sums the control points and, with weights, divides. Edits
 * must change the arrays together, since the knot count has to stay points + degree + 1;
 * SetInterval, SetParameterInterval, Reverse and Append then call ResetParam so that the
 * parametrization follows the knots. MakeBSplineCurve checks its input before constructing, and
 * the methods index the arrays on that footing.
 */
#include "rkgeom/curves/RkgBSplineCurve.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/occt/RkgOcctBridge.h"

namespace palvex::detail {

// On a knot, left picks the span that ends there, otherwise the one that starts there is taken.
// With degree 2 and knots 0 0 0 1 2 2 2, t = 1 gives span 3, or 2 from the left; t = 5 is held at
// 3.
std::uint32_t FindKnotSpan(const double* knots, std::uint32_t pointCount, std::uint32_t degree, double t, bool left) {
    // The first and last non-empty spans bound the answer, so that the end
    // spans extend the curve.
    std::uint32_t lo = degree;
    std::uint32_t hi = pointCount - 1;
    // An empty span would make the basis recurrence divide by zero, so repeated knots at both ends
    // are stepped over.
    while (hi > lo && knots[hi] == knots[hi + 1]) {
        --hi;
    }
    while (lo < hi && knots[lo] == knots[lo + 1]) {
        ++lo;
    }
    const double* first = knots + lo;
    const double* last = knots + hi + 1;
    // upper_bound goes past knots equal to t, lower_bound stops before them; one step back from
    // either is the span index. A t below the first knot gives lo - 1, which the clamp lifts to
    // lo.
    const double* found = left ? std::lower_bound(first, last, t) : std::upper_bound(first, last, t);
    const std::int64_t index = static_cast<std::int64_t>(found - knots) - 1;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, lo, hi));
}

namespace {

// The body of BasisDerivatives; Fixed, when not 0, is the degree, so that the
// common low degrees run with every loop bound known (the same operations in
// the same order as the general form).
// Order, when not -1, is the order asked, with the same effect.
template <std::uint32_t Fixed, int Order = -1>
void BasisDerivativesOf(const double* U, std::uint32_t span, std::uint32_t degree, double t, std::uint32_t asked,
                        double* ders) {
    // The work arrays are sized by the fixed degree, or by the largest allowed one in the general
    // form, so degree must not exceed kMaxBSplineDegree.
    constexpr std::uint32_t M = Fixed != 0 ? Fixed + 1 : kMaxBSplineDegree + 1;
    const std::uint32_t p = Fixed != 0 ? Fixed : degree;
    const std::uint32_t order = Order >= 0 ? static_cast<std::uint32_t>(Order) : asked;
    double ndu[M][M];
    double left[M];
    double right[M];
    double a[2][M];
    ndu[0][0] = 1.0;
    // Raises the basis one degree at a time. On and above the diagonal ndu[r][j] is function r of
    // degree j; below it ndu[j][r] keeps the knot difference divided by, which the derivatives
    // need again. With degree 1, knots 0 0 1 1, span 1 and t = 0.25, left[1] is 0.25 and right[1]
    // is 0.75, so the values are 0.75 and 0.25.
    for (std::uint32_t j = 1; j <= p; ++j) {
        left[j] = t - U[span + 1 - j];
        right[j] = U[span + j] - t;
        double saved = 0.0;
        for (std::uint32_t r = 0; r < j; ++r) {
            // This equals U[span + r + 1] - U[span + 1 - j + r], two knots on either side of the
            // span, so it is positive whenever the span is not empty.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    const std::uint32_t n = p + 1;
    // Row 0 takes the values. The other rows start at zero, and those above p stay there, since a
    // polynomial of degree p has no further derivatives.
    for (std::uint32_t k = 0; k <= order; ++k) {
        for (std::uint32_t j = 0; j <= p; ++j) {
            ders[k * n + j] = k == 0 ? ndu[j][p] : 0.0;
        }
    }
    const std::uint32_t top = std::min(order, p);
    // Derivative k of function r is a combination of the functions of degree p - k. Its
    // coefficients need only those of step k - 1, so two rows of a are enough, with s1 and s2
    // changing roles after each step.
    for (std::uint32_t r = 0; r <= p; ++r) {
        std::uint32_t s1 = 0;
        std::uint32_t s2 = 1;
        a[0][0] = 1.0;
        for (std::uint32_t k = 1; k <= top; ++k) {
            double d = 0.0;
            const int rk = static_cast<int>(r) - static_cast<int>(k);
            const int pk = static_cast<int>(p) - static_cast<int>(k);
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // j1 and j2 keep rk + j between 0 and pk, the functions of degree pk that live on this
            // span. For p = 3, r = 0, k = 3, rk is -3, so j1 = 3 and j2 = 2 and the loop does not
            // run.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = static_cast<int>(r) - 1 <= pk ? static_cast<int>(k) - 1 : static_cast<int>(p) - static_cast<int>(r);
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (static_cast<int>(r) <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k * n + r] = d;
            std::swap(s1, s2);
        }
    }
    // The combinations above leave out the factor p (p - 1) ... (p - k + 1). For p = 3 it takes
    // the values 3, 6, 6.
    double factor = static_cast<double>(p);
    for (std::uint32_t k = 1; k <= top; ++k) {
        for (std::uint32_t j = 0; j <= p; ++j) {
            ders[k * n + j] *= factor;
        }
        factor *= static_cast<double>(p - k);
    }
}

}  // namespace

// Writes order + 1 rows of p + 1 values: ders[k * (p + 1) + j] is derivative k of the function
// that weighs control point span - p + j. The span must not be empty, and ders must have room for
// all rows, those above the degree included.
void BasisDerivatives(const double* U, std::uint32_t span, std::uint32_t p, double t, std::uint32_t order,
                      double* ders) {
    switch (p) {
        case 1: return BasisDerivativesOf<1>(U, span, p, t, order, ders);
        case 2: return BasisDerivativesOf<2>(U, span, p, t, order, ders);
        case 3:
            // The bicubic surface's evaluations: points, and the first and
            // second derivatives of the foot searches.
            switch (order) {
                case 0: return BasisDerivativesOf<3, 0>(U, span, p, t, order, ders);
                case 1: return BasisDerivativesOf<3, 1>(U, span, p, t, order, ders);
                case 2: return BasisDerivativesOf<3, 2>(U, span, p, t, order, ders);
                default: return BasisDerivativesOf<3>(U, span, p, t, order, ders);
            }
        default: return BasisDerivativesOf<0>(U, span, p, t, order, ders);
    }
}

std::int32_t CopyWeights(const RkgArray<double>* weights, std::uint32_t pointCount, RkgArray<double>& out) {
    // Cleared first, so a failure leaves out empty, which is also how a curve without weights is
    // stored. weights must not be the same array as out, or it would be emptied before it is read.
    out = RkgArray<double>();
    if (weights == nullptr) {
        return RkgStatusSuccess;
    }
    if (weights->size != pointCount) {
        return RkgStatusBadBSpline;
    }
    for (std::uint32_t i = 0; i < weights->size; ++i) {
        // The negated test refuses NaN as well as zero and negative weights. Positive weights keep
        // the rational denominator above zero over the natural range, and the curve inside the
        // hull of its control points.
        if (!(weights->data[i] > 0.0) || !std::isfinite(weights->data[i])) {
            return RkgStatusBadBSpline;
        }
    }
    out = *weights;
    return RkgStatusSuccess;
}

std::int32_t BuildFullKnots(const RkgArray<double>& distinct, const RkgArray<std::uint32_t>& multiplicities,
                            std::uint32_t pointCount, std::uint32_t degree, RkgArray<double>& full) {
    // Emptied before the checks, so a refused definition leaves no knots behind.
    full.size = 0;
    if (degree < 1 || degree > kMaxBSplineDegree || distinct.size != multiplicities.size || distinct.size < 2 ||
        pointCount < degree + 1) {
        return RkgStatusBadBSpline;
    }
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < distinct.size; ++i) {
        const std::uint32_t m = multiplicities.data[i];
        // An inner knot may repeat up to degree times, which still leaves the curve connected
        // there; only the two ends may reach degree + 1.
        const bool end = i == 0 || i + 1 == distinct.size;
        if (!std::isfinite(distinct.data[i]) || m == 0 || m > (end ? degree + 1 : degree) ||
            (i > 0 && !(distinct.data[i] > distinct.data[i - 1]))) {
            return RkgStatusBadBSpline;
        }
        total += m;
    }
    // Degree 3 with 5 points needs 9 knots, for example multiplicities 4, 1, 4. The sum is 64 bits
    // wide so that huge multiplicities cannot wrap round into a match.
    if (total != std::uint64_t{pointCount} + degree + 1) {
        return RkgStatusBadBSpline;
    }
    full.Reserve(static_cast<std::uint32_t>(total));
    for (std::uint32_t i = 0; i < distinct.size; ++i) {
        for (std::uint32_t m = 0; m < multiplicities.data[i]; ++m) {
            full.Append(distinct.data[i]);
        }
    }
    return RkgStatusSuccess;
}

// The inverse of BuildFullKnots: 0 0 0 1 2 2 2 gives knots 0 1 2 with multiplicities 3 1 3.
// Neighbours are compared exactly, so knots that differ by rounding count as two.
void SplitKnots(const RkgArray<double>& full, RkgArray<double>& distinct, RkgArray<std::uint32_t>& multiplicities) {
    distinct.size = 0;
    multiplicities.size = 0;
    for (std::uint32_t i = 0; i < full.size; ++i) {
        if (distinct.size > 0 && full.data[i] == distinct.data[distinct.size - 1]) {
            ++multiplicities.data[multiplicities.size - 1];
        } else {
            distinct.Append(full.data[i]);
            multiplicities.Append(1);
        }
    }
}

}  // namespace palvex::detail

using palvex::detail::kMaxBSplineDegree;

namespace {

// Multiplying and dividing in turn makes each intermediate a binomial coefficient itself, so small
// ones stay exact: binom(4, 2) goes through 3 to 6.
double Binomial(std::uint32_t n, std::uint32_t k) {
    double result = 1.0;
    for (std::uint32_t i = 1; i <= k; ++i) {
        result = result * static_cast<double>(n - k + i) / static_cast<double>(i);
    }
    return result;
}

}  // namespace

// Takes the arrays as they are, without checks. The knots must already be the full vector, because
// ResetParam reads knots[degree] and knots[points.size] at once.
RkgBSplineCurve::RkgBSplineCurve(const RkgArray<Point3>& controlPoints, const RkgArray<double>& controlWeights,
                                 const RkgArray<double>& fullKnots, std::uint32_t curveDegree, std::uint32_t dimension)
    : RkgCurve(dimension), points(controlPoints), weights(controlWeights), knots(fullKnots), degree(curveDegree),
      knotType(1), curveForm(0) {
    ResetParam();
}

RkgBSplineCurve::~RkgBSplineCurve() = default;

void RkgBSplineCurve::ResetParam() {
    SetParametrization(RkgParam1d(GetNaturalRange()));
}

Interval RkgBSplineCurve::GetNaturalRange() const {
    // Between these two knots the full set of degree + 1 basis functions is present. A clamped
    // curve gets its end knots; degree 2 with 4 points and knots 0 1 2 3 4 5 6 gets [2, 4].
    return Interval(knots.data[degree], knots.data[points.size]);
}

// Fills out with order + 1 entries, the point and then its derivatives by s. An s outside the span
// is accepted: the polynomial of that span is simply carried on.
std::int32_t palvex::detail::EvaluateInSpan(const double* knotData, const Point3* pointData,
                                            const double* weightData, std::uint32_t p, std::uint32_t span, double s,
                                            std::uint32_t order, Point3* out) {
    constexpr std::uint32_t M = kMaxBSplineDegree + 1;
    // ders and w have room up to the degree only. Above it the plain sums are zero, but a rational
    // curve still has such derivatives, and the division below produces them from the lower ones.
    const std::uint32_t top = std::min(order, p);
    double ders[M * M];
    palvex::detail::BasisDerivatives(knotData, span, p, s, top, ders);
    const bool rational = weightData != nullptr;
    double w[M] = {};
    for (std::uint32_t k = 0; k <= order; ++k) {
        Point3 sum;
        if (k <= top) {
            for (std::uint32_t j = 0; j <= p; ++j) {
                const std::uint32_t index = span - p + j;
                const double n = ders[k * (p + 1) + j];
                const double weight = rational ? weightData[index] : 1.0;
                sum = Vector3Add(sum, Vector3Scale(pointData[index], n * weight));
                if (rational) {
                    w[k] += n * weight;
                }
            }
        }
        out[k] = sum;
    }
    if (!rational) {
        return RkgStatusSuccess;
    }
    // Outside the natural range basis functions can turn negative, so even positive weights may
    // sum to zero or less. On this return out holds the undivided sums, not points.
    if (!(w[0] > 0.0)) {
        return RkgStatusUndefined;
    }
    // C(k) = (A(k) - sum_{i=1..k} binom(k, i) w(i) C(k - i)) / w, in place.
    for (std::uint32_t k = 0; k <= order; ++k) {
        Point3 value = out[k];
        // For k = 2 this takes off 2 w(1) C(1) and w(2) C(0). k must ascend, as the entries below
        // k have to be divided already while out[k] is still A(k). Terms past top are left out
        // because their w(i) is zero.
        for (std::uint32_t i = 1; i <= std::min(k, top); ++i) {
            value = Vector3Difference(value, Vector3Scale(out[k - i], Binomial(k, i) * w[i]));
        }
        out[k] = Vector3Divide(value, w[0]);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgBSplineCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide,
                                               Point3* out) const {
    // The side matters on an inner knot, where derivatives may differ: a non-zero leftSide takes
    // the span that ends at s.
    const std::uint32_t span = palvex::detail::FindKnotSpan(knots.data, points.size, degree, s, leftSide != 0);
    return palvex::detail::EvaluateInSpan(knots.data, points.data, IsRational() ? weights.data : nullptr, degree,
                                          span, s, order, out);
}

RkgCurve* RkgBSplineCurve::CreateCopy() const {
    return new RkgBSplineCurve(*this);
}

// Answers the knots in the distinct form that MakeBSplineCurve takes, rebuilt from the full vector
// at each call. The three pointer outputs may be null and are then skipped.
std::int32_t RkgBSplineCurve::GetDefinition(RkgArray<Point3>& controlPoints, RkgArray<double>& weightsOut,
                                            RkgArray<double>& distinctKnots, RkgArray<std::uint32_t>& multiplicities,
                                            std::uint32_t* degreeOut, std::uint32_t* dimensionOut,
                                            std::uint8_t* flag) const {
    controlPoints = points;
    weightsOut = weights;
    palvex::detail::SplitKnots(knots, distinctKnots, multiplicities);
    if (degreeOut != nullptr) {
        *degreeOut = degree;
    }
    if (dimensionOut != nullptr) {
        *dimensionOut = GetDimension();
    }
    if (flag != nullptr) {
        *flag = IsRational() ? 1 : 0;
    }
    return RkgStatusSuccess;
}

void RkgBSplineCurve::GetMultiplicities(RkgArray<double>& distinctKnots,
                                        RkgArray<std::uint32_t>& multiplicities) const {
    palvex::detail::SplitKnots(knots, distinctKnots, multiplicities);
}

// Compares exactly, which suits SetInterval: InsertKnot stores the very value it is given, so the
// copies it adds are counted. A t that is no knot gives 0.
std::uint32_t RkgBSplineCurve::Multiplicity(double t) const {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        count += knots.data[i] == t ? 1 : 0;
    }
    return count;
}

// Adds one knot and one control point while the curve keeps its shape and parameters. Only the
// points whose functions reach across t are blended; those before are kept and those after move up
// by one. SetInterval repeats this until a cut has multiplicity degree.
void RkgBSplineCurve::InsertKnot(double t) {
    const std::uint32_t p = degree;
    const std::uint32_t n = points.size;
    const std::uint32_t k = palvex::detail::FindKnotSpan(knots.data, n, p, t, false);
    const bool rational = IsRational();
    RkgArray<Point3> newPoints;
    RkgArray<double> newWeights;
    newPoints.Reserve(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) {
        double w = 1.0;
        Point3 q;
        // Points are stored divided by their weight. Blending is linear only on the multiplied
        // form, so each point is multiplied here and divided again when appended.
        auto homogeneous = [&](std::uint32_t index, double& weight) {
            weight = rational ? weights.data[index] : 1.0;
            return Vector3Scale(points.data[index], weight);
        };
        if (i + p <= k) {
            q = homogeneous(i, w);
        } else if (i > k) {
            q = homogeneous(i - 1, w);
        } else {
            // Here i <= k < i + p, so the two knots enclose the non-empty span k and the divisor
            // is positive. With degree 2, knots 0 0 0 1 1 1 and t = 0.5, k is 2 and points 1 and 2
            // both get alpha 0.5, turning 3 points into 4.
            const double alpha = (t - knots.data[i]) / (knots.data[i + p] - knots.data[i]);
            double w0 = 1.0;
            double w1 = 1.0;
            const Point3 a = homogeneous(i - 1, w0);
            const Point3 b = homogeneous(i, w1);
            q = Vector3Add(Vector3Scale(a, 1.0 - alpha), Vector3Scale(b, alpha));
            w = (1.0 - alpha) * w0 + alpha * w1;
        }
        newPoints.Append(Vector3Divide(q, w));
        if (rational) {
            newWeights.Append(w);
        }
    }
    // The knot goes in only after the loop, which reads the old vector. Position k + 1 keeps the
    // order ascending, as t is below the old knot there.
    knots.InsertAt(k + 1, t);
    points = newPoints;
    weights = newWeights;
}

// Trims the curve to a part of its natural range, whose parameters keep their values. The argument
// checks come before the first change, so a refused range leaves the curve as it was.
std::int32_t RkgBSplineCurve::SetInterval(const Interval& range) {
    if (!std::isfinite(range.min) || !std::isfinite(range.max)) {
        return RkgStatusBadArgument;
    }
    if (!(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    const Interval natural = GetNaturalRange();
    // A range may overstep the natural one by rounding, with slack relative to the size of its
    // ends; the overstep is then cut off below.
    const double tol = 1e-12 * (1.0 + std::fabs(natural.min) + std::fabs(natural.max));
    if (range.min < natural.min - tol || range.max > natural.max + tol) {
        return RkgStatusEmptyInterval;
    }
    const double lo = std::max(range.min, natural.min);
    const double hi = std::min(range.max, natural.max);
    const std::uint32_t p = degree;
    // Right end first: clamp at hi and drop what follows.
    if (hi < natural.max) {
        // At multiplicity p the curve passes through a control point at hi, so the arrays can be
        // cut there without altering what remains.
        for (std::uint32_t m = Multiplicity(hi); m < p; ++m) {
            InsertKnot(hi);
        }
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; i < knots.size; ++i) {
            last = knots.data[i] == hi ? i : last;
        }
        // One more copy of hi makes the end clamped. last + 2 knots belong to last + 1 - p points:
        // degree 2 on 0 0 0 1 1 1 cut at 0.5 has become 0 0 0 0.5 0.5 1 1 1, last is 4, and 0 0 0
        // 0.5 0.5 0.5 with 3 points remains.
        knots.data[last + 1] = hi;
        knots.SetCapacity(last + 2);
        points.SetCapacity(last + 1 - p);
        if (IsRational()) {
            weights.SetCapacity(last + 1 - p);
        }
    }
    if (lo > natural.min) {
        for (std::uint32_t m = Multiplicity(lo); m < p; ++m) {
            InsertKnot(lo);
        }
        std::uint32_t first = 0;
        while (knots.data[first] != lo) {
            ++first;
        }
        // The knot before the first lo becomes the extra copy that clamps the start, and what
        // precedes it goes, one point for each knot. Cutting 0 0 0 0.5 0.5 1 1 1 at 0.5 finds
        // first = 3 and drops 2, leaving 0.5 0.5 0.5 1 1 1.
        const std::uint32_t drop = first - 1;
        knots.data[first - 1] = lo;
        for (std::uint32_t i = 0; i < drop; ++i) {
            knots.RemoveAt(0);
            points.RemoveAt(0);
            if (IsRational()) {
                weights.RemoveAt(0);
            }
        }
    }
    ResetParam();
    return RkgStatusSuccess;
}

// Relabels the parameter by a linear map of the knots; points and weights stay, so the shape does
// too while derivatives scale by 1 / k. Going from [0, 2] to [10, 14], k is 2 and a knot at 1
// moves to 12.
std::int32_t RkgBSplineCurve::SetParameterInterval(const Interval& range) {
    if (!std::isfinite(range.min) || !std::isfinite(range.max)) {
        return RkgStatusBadArgument;
    }
    if (!(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    const Interval natural = GetNaturalRange();
    const double k = (range.max - range.min) / (natural.max - natural.min);
    // Knots on the range's ends land exactly on the new ends, so that
    // clamped ends keep their multiplicity through rounding.
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        const double knot = knots.data[i];
        knots.data[i] = knot == natural.min   ? range.min
                        : knot == natural.max ? range.max
                                              : range.min + (knot - natural.min) * k;
    }
    knots.data[degree] = range.min;
    knots.data[points.size] = range.max;
    ResetParam();
    return RkgStatusSuccess;
}

std::int32_t RkgBSplineCurve::Reverse() {
    const Interval natural = GetNaturalRange();
    // Mirroring a knot u to sum - u maps the natural range onto itself. Reversing the array first
    // keeps it ascending: 0 0 1 3 3 becomes 3 3 1 0 0 and then 0 0 2 3 3. The point formerly at s
    // is now found at sum - s.
    const double sum = natural.min + natural.max;
    std::reverse(knots.data, knots.data + knots.size);
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        knots.data[i] = sum - knots.data[i];
    }
    std::reverse(points.data, points.data + points.size);
    std::reverse(weights.data, weights.data + weights.size);
    ToggleReversed();
    ResetParam();
    return RkgStatusSuccess;
}

namespace {

// Whether the full knot vector repeats its end knots degree + 1 times.
bool IsClamped(const RkgArray<double>& knots, std::uint32_t degree) {
    const std::uint32_t n = knots.size;
    // Knots ascend, so comparing the outer two of each group of degree + 1 is enough. The size
    // test keeps the two groups from overlapping.
    return n >= 2 * (degree + 1) && knots.data[0] == knots.data[degree] && knots.data[n - 1] == knots.data[n - 1 - degree];
}

}  // namespace

// Joins next to the end of this curve as one B-spline. The result is assembled in separate arrays
// from copies at a common degree and assigned last, so a failure on the way leaves this curve
// unchanged. The type test must precede the cast to RkgBSplineCurve.
std::int32_t RkgBSplineCurve::Append(const RkgCurve& next, double tolerance) {
    if (next.GetType() != RkgTypeBSplineCurve || next.GetDimension() != GetDimension()) {
        return RkgStatusNotOffered;
    }
    if (!(tolerance >= 0.0)) {
        return RkgStatusBadArgument;
    }
    const RkgBSplineCurve& other = static_cast<const RkgBSplineCurve&>(next);
    // Clamped ends are what make the first and last control points the curve's own end points, on
    // which the gap test and the knot join below depend.
    if (!IsClamped(knots, degree) || !IsClamped(other.knots, other.degree)) {
        return RkgStatusNotOffered;
    }
    if (Point3Distance(points.data[points.size - 1], other.points.data[0]) > tolerance) {
        return RkgStatusNoConvergence;
    }
    // Both at the larger degree; the raised copies keep their curves.
    const std::uint32_t target = std::max(degree, other.degree);
    RkgCountedPtr<RkgCurve> raisedThis;
    RkgCountedPtr<RkgCurve> raisedNext;
    std::int32_t status = degree < target ? palvex::detail::OcctRaiseDegree(*this, target, raisedThis) : Clone(raisedThis);
    if (status == RkgStatusSuccess) {
        status = other.degree < target ? palvex::detail::OcctRaiseDegree(other, target, raisedNext) : other.Clone(raisedNext);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const RkgBSplineCurve& a = static_cast<const RkgBSplineCurve&>(*raisedThis);
    const RkgBSplineCurve& b = static_cast<const RkgBSplineCurve&>(*raisedNext);
    const bool rational = a.IsRational() || b.IsRational();
    // A rational curve is unchanged by scaling all its weights: scale the
    // next one's so that the joint's two weights agree.
    const double wa = a.IsRational() ? a.weights.data[a.points.size - 1] : 1.0;
    const double wb = b.IsRational() ? b.weights.data[0] : 1.0;
    RkgArray<Point3> joinedPoints = a.points;
    RkgArray<double> joinedWeights;
    for (std::uint32_t i = 0; rational && i < a.points.size; ++i) {
        joinedWeights.Append(a.IsRational() ? a.weights.data[i] : 1.0);
    }
    // The two end points may differ within the tolerance. One midpoint stands for both, so the
    // first point of the next curve is skipped in the loop below.
    const Point3 joint = Vector3Scale(Vector3Add(a.points.data[a.points.size - 1], b.points.data[0]), 0.5);
    joinedPoints.data[joinedPoints.size - 1] = joint;
    for (std::uint32_t i = 1; i < b.points.size; ++i) {
        joinedPoints.Append(b.points.data[i]);
        if (rational) {
            // With wa = 2 and wb = 0.5 the next curve's weights grow fourfold, and its first one
            // would become 2, the weight already stored at the joint.
            joinedWeights.Append((b.IsRational() ? b.weights.data[i] : 1.0) * wa / wb);
        }
    }
    RkgArray<double> joinedKnots;
    // The last knot is left out so that the joint has multiplicity target instead of target + 1,
    // as an inner knot must.
    for (std::uint32_t i = 0; i + 1 < a.knots.size; ++i) {
        joinedKnots.Append(a.knots.data[i]);
    }
    // Moves the next curve's parameters to start where this one ends, keeping its knot spacing. At
    // degree 1, 0 0 1 1 and 5 5 7 7 give a shift of -4 and 0 0 1 3 3, five knots for three points.
    const double shift = a.knots.data[a.knots.size - 1] - b.knots.data[0];
    for (std::uint32_t i = target + 1; i < b.knots.size; ++i) {
        joinedKnots.Append(b.knots.data[i] + shift);
    }
    points = joinedPoints;
    weights = joinedWeights;
    knots = joinedKnots;
    degree = target;
    ResetParam();
    return RkgStatusSuccess;
}

std::int32_t RkgBSplineCurve::SetPlacement(const RkgAxis2Placement*) {
    return RkgStatusNotOffered;
}

// Looks at the first and last control points only, with a slack relative to the first one's
// coordinates; tangents at the two ends are not compared.
bool RkgBSplineCurve::IsPeriodic() const {
    const Point3& a = points.data[0];
    const Point3& b = points.data[points.size - 1];
    const double size = 1.0 + std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z);
    return Point3Distance(a, b) <= 1e-12 * size;
}

double RkgBSplineCurve::GetPeriod() const {
    const Interval natural = GetNaturalRange();
    return IsPeriodic() ? natural.max - natural.min : 0.0;
}

// range is checked but does not narrow the answer: the box covers all control points, and so may
// be larger than the part of the curve asked for. An interval of a single parameter is accepted, a
// NaN end is not.
std::int32_t RkgBSplineCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3();
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    for (std::uint32_t i = 0; i < points.size; ++i) {
        Box3AddPoint(out, points.data[i], i != 0);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgBSplineCurve::ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) {
    // Affine maps act on the control points exactly, rational or not.
    double m[9];
    Point3 t;
    PlacementScaleAffine(placement, scale, m, t);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i] = Vector3Add(AffineApply(m, points.data[i]), t);
        // Keeps a 2D curve in the plane z = 0 even when the placement would lift it out.
        if (GetDimension() == 2) {
            points.data[i].z = 0.0;
        }
    }
    return RkgStatusSuccess;
}

namespace {

// One knot span of the curve within a range, its hull's distance bound, and
// once sampled its best parameter and distance.
struct CurveSpanSeed {
    double lo;
    double hi;
    // No point of the span is nearer than this, which lets whole spans be passed over without
    // sampling.
    double bound;
    double t;
    // HUGE_VAL until an evaluation succeeds.
    double distance;
};

// Positive weights keep a span inside the hull of its control points, and the hull lies in their
// box, so this never exceeds the true distance to the span. It is 0 inside the box; with x from 0
// to 2 and p.x = 5, dx is 3. At least one pole is needed.
double DistanceToHullBox(const Point3* poles, std::uint32_t count, const Point3& p) {
    Box3 box(poles[0], poles[0]);
    for (std::uint32_t i = 1; i < count; ++i) {
        box.min = Point3(std::fmin(box.min.x, poles[i].x), std::fmin(box.min.y, poles[i].y),
                         std::fmin(box.min.z, poles[i].z));
        box.max = Point3(std::fmax(box.max.x, poles[i].x), std::fmax(box.max.y, poles[i].y),
                         std::fmax(box.max.z, poles[i].z));
    }
    const double dx = std::fmax(0.0, std::fmax(box.min.x - p.x, p.x - box.max.x));
    const double dy = std::fmax(0.0, std::fmax(box.min.y - p.y, p.y - box.max.y));
    const double dz = std::fmax(0.0, std::fmax(box.min.z - p.z, p.z - box.max.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Appends up to capacity parameters to seeds, nearest first and at most one for each knot span, as
// starts for a closest-point search. Spans are ranked by their hull bound, sampled in that order
// and refined; what seeds already holds is kept.
void palvex::detail::AppendCurveSpanSeeds(const RkgBSplineCurve& curve, const Interval& range, const Point3& point,
                                          std::uint32_t capacity, RkgArray<double>& seeds) {
    const RkgArray<double>& knots = curve.GetKnots();
    const RkgArray<Point3>& poles = curve.GetControlPoints();
    const std::uint32_t p = curve.GetDegree();
    // A capacity of 0 has to leave here, since the stopping test below reads the last entry of
    // best once it is full.
    if (capacity == 0 || !(range.min < range.max) || poles.size <= p) {
        return;
    }
    // A point of a 2D curve is compared in its plane, as the curve answers.
    const Point3 target(point.x, point.y, curve.GetDimension() == 2 ? 0.0 : point.z);
    RkgArray<CurveSpanSeed> spans;
    // Span i is shaped by control points i - p to i. Repeated knots and spans outside the range
    // give lo >= hi and are skipped.
    for (std::uint32_t i = p; i < poles.size; ++i) {
        const double lo = std::fmax(knots.data[i], range.min);
        const double hi = std::fmin(knots.data[i + 1], range.max);
        if (!(lo < hi)) {
            continue;
        }
        spans.Append(CurveSpanSeed{lo, hi, DistanceToHullBox(poles.data + (i - p), p + 1, target), lo, HUGE_VAL});
    }
    std::sort(spans.data, spans.data + spans.size,
              [](const CurveSpanSeed& a, const CurveSpanSeed& b) { return a.bound < b.bound; });
    const auto distanceAt = [&](double t, double& d) {
        Point3 c;
        if (curve.Evaluate(t, 0, nullptr, 1, &c) != RkgStatusSuccess) {
            return false;
        }
        c.z = curve.GetDimension() == 2 ? 0.0 : c.z;
        d = Point3Distance(c, target);
        return true;
    };
    // Spans sampled nearest bound first, until a bound passes the
    // capacity-th best sampled distance.
    const std::uint32_t samples = std::max<std::uint32_t>(4, 2 * p + 2);
    RkgArray<CurveSpanSeed> best;
    for (std::uint32_t k = 0; k < spans.size; ++k) {
        CurveSpanSeed span = spans.data[k];
        // best is sorted, so its last entry is the farthest kept. The bounds ascend, so once one
        // reaches that distance no later span can do better.
        if (best.size == capacity && span.bound >= best.data[best.size - 1].distance) {
            break;
        }
        std::uint32_t at = 0;
        for (std::uint32_t j = 0; j <= samples; ++j) {
            const double t = span.lo + (span.hi - span.lo) * j / samples;
            double d = 0.0;
            if (distanceAt(t, d) && d < span.distance) {
                span.distance = d;
                span.t = t;
                at = j;
            }
        }
        if (!(span.distance < HUGE_VAL)) {
            continue;
        }
        // Golden sections over the best sample's bracket.
        double a = span.lo + (span.hi - span.lo) * (at == 0 ? 0 : at - 1) / samples;
        // The bracket is one step to either side of the best sample: at = 3 of 8 gives 2/8 to 4/8
        // of the span. At a span end it covers one step only.
        double b = span.lo + (span.hi - span.lo) * std::min(at + 1, samples) / samples;
        constexpr double kRatio = 0.6180339887498949;
        // Each pass keeps about 0.618 of the bracket, so 40 passes shrink it by a factor near
        // 4e-9. The span takes a new parameter only when it is nearer, so the result is no worse
        // than the best sample, even if an evaluation fails and ends the loop.
        for (int iteration = 0; iteration < 40 && b - a > 1e-13 * (1.0 + std::fabs(a) + std::fabs(b)); ++iteration) {
            const double x1 = b - kRatio * (b - a);
            const double x2 = a + kRatio * (b - a);
            double d1 = 0.0;
            double d2 = 0.0;
            if (!distanceAt(x1, d1) || !distanceAt(x2, d2)) {
                break;
            }
            if (d1 < d2) {
                b = x2;
                if (d1 < span.distance) {
                    span.distance = d1;
                    span.t = x1;
                }
            } else {
                a = x1;
                if (d2 < span.distance) {
                    span.distance = d2;
                    span.t = x2;
                }
            }
        }
        // The capacity nearest, nearest first.
        std::uint32_t place = best.size < capacity ? best.size : capacity - 1;
        // While there is room the span is added at the end. Once full, it takes the place of the
        // farthest entry if it is nearer, and is dropped otherwise.
        if (best.size < capacity) {
            best.Append(span);
        } else if (span.distance < best.data[place].distance) {
            best.data[place] = span;
        } else {
            continue;
        }
        // The other entries are already in order, so moving the new one forward restores it: 1, 4
        // with 2 added becomes 1, 2, 4.
        for (; place > 0 && best.data[place].distance < best.data[place - 1].distance; --place) {
            std::swap(best.data[place], best.data[place - 1]);
        }
    }
    for (std::uint32_t k = 0; k < best.size; ++k) {
        seeds.Append(best.data[k].t);
    }
}

// Checks the definition and builds the curve from copies, so the caller's arrays are untouched.
// out is null after a refusal. The unnamed argument has no effect.
std::int32_t MakeBSplineCurve(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                              const RkgArray<double>& distinctKnots, const RkgArray<std::uint32_t>& multiplicities,
                              std::uint32_t degree, std::uint32_t dimension, std::uint32_t, RkgCurve*& out) {
    out = nullptr;
    if (dimension != 2 && dimension != 3) {
        return RkgStatusBadArgument;
    }
    RkgArray<double> full;
    std::int32_t status = palvex::detail::BuildFullKnots(distinctKnots, multiplicities, points.size, degree, full);
    if (status != RkgStatusSuccess) {
        return status;
    }
    RkgArray<double> w;
    status = palvex::detail::CopyWeights(weights, points.size, w);
    if (status != RkgStatusSuccess) {
        return status;
    }
    RkgArray<Point3> p = points;
    for (std::uint32_t i = 0; i < p.size; ++i) {
        if (!std::isfinite(p.data[i].x) || !std::isfinite(p.data[i].y) || !std::isfinite(p.data[i].z)) {
            return RkgStatusBadArgument;
        }
        // Evaluation and the distances work in 3D, so a z given with a 2D curve is cleared here
        // rather than carried along.
        if (dimension == 2) {
            p.data[i].z = 0.0;
        }
    }
    out = new RkgBSplineCurve(p, w, full, degree, dimension);
    return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

// The same construction with a counted pointer as the result. A refusal leaves made null, and out
// with it.
std::int32_t MakeBSplineCurve(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                              const RkgArray<double>& distinctKnots, const RkgArray<std::uint32_t>& multiplicities,
                              std::uint32_t degree, std::uint32_t dimension, std::uint32_t reserved,
                              RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    RkgCurve* made = nullptr;
    const std::int32_t status =
        MakeBSplineCurve(points, weights, distinctKnots, multiplicities, degree, dimension, reserved, made);
    out = made;
    return status;
}
