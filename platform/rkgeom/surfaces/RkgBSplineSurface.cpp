/*
 * Holds a tensor-product B-spline surface, evaluates it with its derivatives, edits its
 * parametrisation and finds starting parameters for nearest-point searches on it. Poles lie row by
 * row, pole (i, j) at i * vCount + j, next to full knot vectors of count + degree + 1 knots per
 * direction. Exchanging u and v only flips a flag: poles, knots and the stored domain stay in the
 * net's own directions, and methods taking or giving caller parameters translate at their border.
 * Evaluation goes from clamping through the knot spans and basis derivatives to the pole sums,
 * then the quotient rule for rational nets. The seed search bounds each span by its poles, samples
 * the promising ones and descends from the best samples.
 */
#include "rkgeom/surfaces/RkgBSplineSurface.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::kMaxBSplineDegree;

namespace {

// With the order at most the largest degree, order + 1 is at most that degree + 1, which is the
// side the fixed-size arrays of the evaluation are built for.
constexpr std::uint32_t kMaxOrder = kMaxBSplineDegree;

// After step i the result is itself the binomial of n - k + i over i, so each division comes out
// whole while the products fit a double. For n = 4 and k = 2 it goes 1, 3, 3 * 4 / 2 = 6. With k =
// 0 it is 1.
double Binomial(std::uint32_t n, std::uint32_t k) {
    double result = 1.0;
    for (std::uint32_t i = 1; i <= k; ++i) {
        result = result * static_cast<double>(n - k + i) / static_cast<double>(i);
    }
    return result;
}

std::uint32_t MultiplicitySum(const RkgArray<std::uint32_t>& multiplicities) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < multiplicities.size; ++i) {
        sum += multiplicities.data[i];
    }
    return sum;
}

// Maps the knots linearly so that the ends of the usable range, knots[degree] and knots[count],
// land on lo and hi; knots outside that range are carried along in proportion. With the ends at 0
// and 4, lo = 10 and hi = 12, the knot 1 becomes 10.5. The ends must differ, as their difference
// divides.
void MapKnots(RkgArray<double>& knots, std::uint32_t degree, std::uint32_t count, double lo, double hi) {
    // Both ends are copied first because the loop overwrites them while later knots still need the
    // old values.
    const double a = knots.data[degree];
    const double b = knots.data[count];
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        knots.data[i] = lo + (knots.data[i] - a) * (hi - lo) / (b - a);
    }
    // Set outright, so that rounding in the formula cannot shift the range KnotRange reports.
    knots.data[degree] = lo;
    knots.data[count] = hi;
}

// Mirrors the knots about the middle of the usable range: the order is turned round and each knot
// t becomes a + b - t, which keeps the vector ascending. For degree 1 and count 3, the knots 0 0 1
// 3 3 become 0 0 2 3 3. The range ends swap places and so keep their values, up to rounding.
void ReverseKnots(RkgArray<double>& knots, std::uint32_t degree, std::uint32_t count) {
    const double sum = knots.data[degree] + knots.data[count];
    std::reverse(knots.data, knots.data + knots.size);
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        knots.data[i] = sum - knots.data[i];
    }
}

// The poles and weights of the span a point falls in.
struct SpanNet {
    const Point3* points;
    // Null for a polynomial net.
    const double* weights;
    std::uint32_t vCount;
    // Index of the knot that opens the span; the poles that count there are uSpan - uDegree to
    // uSpan, and likewise in v.
    std::uint32_t uSpan;
    std::uint32_t vSpan;
    std::uint32_t uDegree;
    std::uint32_t vDegree;
};

// The sums of EvaluateInSpans over the span's poles: the homogeneous points
// and weights of each derivative. P and Q, when not 0, are the degrees, so
// that the bicubic net runs with its loop bounds known; the operations and
// their order are the general form's, so the bits are too.
// Order, when not -1, is the order evaluated (n = Order + 1, both tops
// Order, which the degrees must not be below).
template <std::uint32_t P, std::uint32_t Q, bool Rational, int Order = -1>
void SumSpanNet(const SpanNet& net, std::uint32_t uTopAsked, std::uint32_t vTopAsked, std::uint32_t nAsked,
                const double* nu, const double* nv, Point3* grid, double* w) {
    // Bounds partial: at most M pole rows, at most M v derivatives for each, and four doubles (x,
    // y, z and weight) per entry.
    constexpr std::uint32_t M = kMaxBSplineDegree + 1;
    const std::uint32_t uTop = Order >= 0 ? static_cast<std::uint32_t>(Order) : uTopAsked;
    const std::uint32_t vTop = Order >= 0 ? static_cast<std::uint32_t>(Order) : vTopAsked;
    const std::uint32_t n = Order >= 0 ? static_cast<std::uint32_t>(Order) + 1 : nAsked;
    const std::uint32_t uDegree = P != 0 ? P : net.uDegree;
    const std::uint32_t vDegree = Q != 0 ? Q : net.vDegree;
    // The net's v direction first, row by row of the span's poles, then u:
    // (p + 1)(q + 1)(top_v + 1) + (p + 1)(top_u + 1)(top_v + 1) products in
    // place of (p + 1)(q + 1)(top_u + 1)(top_v + 1).
    // Uninitialised: every entry read is written first.
    double partial[M * M * 4];
    const std::uint32_t columns = vTop + 1;
    for (std::uint32_t a = 0; a <= uDegree; ++a) {
        // Index of the first pole of the span in row a of its block; the inner loop then walks
        // vDegree + 1 neighbouring poles.
        const std::uint32_t row = (net.uSpan - uDegree + a) * net.vCount + (net.vSpan - vDegree);
        for (std::uint32_t l = 0; l <= vTop; ++l) {
            Point3 sum;
            double weightSum = 0.0;
            for (std::uint32_t b = 0; b <= vDegree; ++b) {
                // Poles are stored without their weight, so the weight is multiplied in here and
                // the sums come out homogeneous. In a polynomial net the factor is 1 and
                // net.weights, which is null, is not touched.
                const double weight = Rational ? net.weights[row + b] : 1.0;
                // Row l of the table holds the l-th derivatives of the vDegree + 1 basis functions
                // that are not zero on the span.
                const double basis = nv[l * (vDegree + 1) + b] * weight;
                sum = Vector3Add(sum, Vector3Scale(net.points[row + b], basis));
                weightSum += basis;
            }
            double* entry = partial + 4 * (a * columns + l);
            entry[0] = sum.x;
            entry[1] = sum.y;
            entry[2] = sum.z;
            entry[3] = weightSum;
        }
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        for (std::uint32_t l = 0; l < n; ++l) {
            Point3 sum;
            double weightSum = 0.0;
            // Derivatives of an order above the degree are zero for the homogeneous sums. They are
            // not in the basis tables, so the zero sums are stored for them instead of reading
            // past the rows that were filled.
            if (k <= uTop && l <= vTop) {
                for (std::uint32_t a = 0; a <= uDegree; ++a) {
                    const double bu = nu[k * (uDegree + 1) + a];
                    const double* entry = partial + 4 * (a * columns + l);
                    sum = Vector3Add(sum, Vector3Scale(Point3(entry[0], entry[1], entry[2]), bu));
                    weightSum += bu * entry[3];
                }
            }
            // Entry k * n + l is the k-th derivative in u and the l-th in v, in the net's own
            // directions.
            grid[k * n + l] = sum;
            w[k * n + l] = weightSum;
        }
    }
}

}  // namespace

// Takes the arrays as they are, without checks; MakeBSplineSurface does the checking. The domain
// is set in the body because KnotRange needs the knots and degrees in place. It starts as the full
// knot range.
RkgBSplineSurface::RkgBSplineSurface(const RkgArray<Point3>& net, const RkgArray<double>& netWeights,
                                     std::uint32_t countU, std::uint32_t countV, const RkgArray<double>& knotsU,
                                     const RkgArray<double>& knotsV, std::uint32_t degreeU, std::uint32_t degreeV)
    : points(net), weights(netWeights), uKnots(knotsU), vKnots(knotsV), uCount(countU), vCount(countV),
      uDegree(degreeU), vDegree(degreeV), domain(), swapped(false) {
    domain = KnotRange();
}

// Leaves the net empty with zero counts. KnotRange and the evaluation index into the arrays, so
// these have to be filled, and the domain set, before either is used.
RkgBSplineSurface::RkgBSplineSurface(Unfilled) noexcept
    : uCount(0), vCount(0), uDegree(0), vDegree(0), domain(), swapped(false) {}

RkgBSplineSurface::~RkgBSplineSurface() = default;

// The range where a full set of degree + 1 basis functions exists, in the net's own directions. It
// is not narrowed by SetDomain, which changes only the stored domain.
Box2 RkgBSplineSurface::KnotRange() const {
    return Box2(Point2(uKnots.data[uDegree], vKnots.data[vDegree]), Point2(uKnots.data[uCount], vKnots.data[vCount]));
}

// Checks the request, turns it into the net's directions and finds the spans; EvaluateInSpans does
// the arithmetic. The grid must have room for (order + 1) squared points, with the k-th u and l-th
// v derivative, in the caller's directions, at k * (order + 1) + l.
std::int32_t RkgBSplineSurface::Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t extend,
                                         Point3* grid, std::uint8_t uLeftSide, std::uint8_t vLeftSide) const {
    if (grid == nullptr || !std::isfinite(uv.x) || !std::isfinite(uv.y)) {
        return RkgStatusBadArgument;
    }
    if (order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    // The net's own (u, v): the caller's pair exchanged when swapped.
    const Point2 own = swapped ? Point2(uv.y, uv.x) : uv;
    // The side flags choose which of two spans meeting at a knot is used, so they must change
    // places together with the parameters.
    const bool ownULeft = (swapped ? vLeftSide : uLeftSide) != 0;
    const bool ownVLeft = (swapped ? uLeftSide : vLeftSide) != 0;
    // Without extend a parameter is pulled back to the current domain, which may be narrower than
    // the knot range. With extend it goes on unclamped, and a parameter beyond the knots is
    // evaluated on the polynomial of the span found for it.
    const Point2 at = extend != 0 ? own : Box2ClampPoint(domain, own);
    const std::uint32_t uSpan = palvex::detail::FindKnotSpan(uKnots.data, uCount, uDegree, at.x, ownULeft);
    const std::uint32_t vSpan = palvex::detail::FindKnotSpan(vKnots.data, vCount, vDegree, at.y, ownVLeft);
    return EvaluateInSpans(at, uSpan, vSpan, order, grid);
}

// Expects the point and spans in the net's own directions, and hands back the grid in the
// caller's. Anyone calling it directly has to exchange a swapped pair first, as Evaluate does.
std::int32_t RkgBSplineSurface::EvaluateInSpans(const Point2& at, std::uint32_t uSpan, std::uint32_t vSpan,
                                                std::uint32_t order, Point3* grid) const {
    // Evaluate has refused these already; the evaluator's orders are lower.
    if (order > kMaxOrder) [[unlikely]] {
        return RkgStatusUndefined;
    }
    constexpr std::uint32_t M = kMaxBSplineDegree + 1;
    // Basis derivatives are asked for only up to the degree; SumSpanNet fills the higher ones with
    // zeros.
    const std::uint32_t uTop = std::min(order, uDegree);
    const std::uint32_t vTop = std::min(order, vDegree);
    double nu[M * M];
    double nv[M * M];
    palvex::detail::BasisDerivatives(uKnots.data, uSpan, uDegree, at.x, uTop, nu);
    palvex::detail::BasisDerivatives(vKnots.data, vSpan, vDegree, at.y, vTop, nv);
    const bool rational = IsRational();
    const std::uint32_t n = order + 1;
    // Every one of the n * n entries is written below.
    double w[M * M];
    const SpanNet net{points.data, rational ? weights.data : nullptr, vCount, uSpan, vSpan, uDegree, vDegree};
    // The bicubic polynomial net up to second order gets its loop bounds at compile time. The
    // fixed orders ignore the tops passed in, which is correct only because an order of at most 2
    // is below the degree 3; a fixed order above the degree would read rows nobody filled.
    if (uDegree == 3 && vDegree == 3 && !rational && order <= 2) {
        switch (order) {
            case 0: SumSpanNet<3, 3, false, 0>(net, uTop, vTop, n, nu, nv, grid, w); break;
            case 1: SumSpanNet<3, 3, false, 1>(net, uTop, vTop, n, nu, nv, grid, w); break;
            default: SumSpanNet<3, 3, false, 2>(net, uTop, vTop, n, nu, nv, grid, w); break;
        }
    } else if (uDegree == 3 && vDegree == 3) {
        if (rational) {
            SumSpanNet<3, 3, true>(net, uTop, vTop, n, nu, nv, grid, w);
        } else {
            SumSpanNet<3, 3, false>(net, uTop, vTop, n, nu, nv, grid, w);
        }
    } else if (rational) {
        SumSpanNet<0, 0, true>(net, uTop, vTop, n, nu, nv, grid, w);
    } else {
        SumSpanNet<0, 0, false>(net, uTop, vTop, n, nu, nv, grid, w);
    }
    if (rational) {
        // The quotient rule divides by the weight at the point. The negated comparison refuses a
        // NaN as well as 0 and negative weights. The grid already holds homogeneous sums by now,
        // so its contents mean nothing on this status.
        if (!(w[0] > 0.0)) {
            return RkgStatusUndefined;
        }
        // Turns the homogeneous derivatives into those of the surface, in place. Each entry
        // subtracts the products of weight derivatives with surface derivatives of lower order,
        // then divides by the weight. Running k and l upwards matters: the entries read have been
        // converted already, while later ones are still homogeneous. For k = 0, l = 2 this gives
        // (A_vv - 2 w_v S_v - w_vv S) / w, with A the homogeneous sum and S the surface.
        for (std::uint32_t k = 0; k < n; ++k) {
            for (std::uint32_t l = 0; l < n; ++l) {
                Point3 value = grid[k * n + l];
                for (std::uint32_t j = 1; j <= l; ++j) {
                    value = Vector3Difference(value, Vector3Scale(grid[k * n + l - j], Binomial(l, j) * w[j]));
                }
                for (std::uint32_t i = 1; i <= k; ++i) {
                    value = Vector3Difference(value, Vector3Scale(grid[(k - i) * n + l], Binomial(k, i) * w[i * n]));
                    Point3 inner;
                    for (std::uint32_t j = 1; j <= l; ++j) {
                        inner = Vector3Add(inner, Vector3Scale(grid[(k - i) * n + l - j], Binomial(l, j) * w[i * n + j]));
                    }
                    value = Vector3Difference(value, Vector3Scale(inner, Binomial(k, i)));
                }
                grid[k * n + l] = Vector3Divide(value, w[0]);
            }
        }
    }
    // Derivatives in the net's u are the caller's in v when swapped, so the square grid is
    // transposed. For order 1 this exchanges entries 1 and 2.
    if (swapped) {
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = i + 1; j < n; ++j) {
                std::swap(grid[i * n + j], grid[j * n + i]);
            }
        }
    }
    return RkgStatusSuccess;
}

// The comparisons also fail on a NaN bound. A domain of zero width passes here, although SetDomain
// would not accept one.
bool RkgBSplineSurface::IsUsable() const {
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3& point = points.data[i];
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
            return false;
        }
    }
    Box2 own;
    GetDomain(own);
    return own.min.x <= own.max.x && own.min.y <= own.max.y;
}

void RkgBSplineSurface::GetDomain(Box2& out) const {
    out = swapped ? Box2(Point2(domain.min.y, domain.min.x), Point2(domain.max.y, domain.max.x)) : domain;
}

// Restricts the surface to part of its knot range without touching knots or poles, so parameters
// keep their meaning. On refusal the old domain stays.
std::int32_t RkgBSplineSurface::SetDomain(const Box2& box) {
    if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
        !std::isfinite(box.max.y)) {
        return RkgStatusBadArgument;
    }
    if (!(box.min.x < box.max.x) || !(box.min.y < box.max.y)) {
        return RkgStatusEmptyInterval;
    }
    const Box2 own = swapped ? Box2(Point2(box.min.y, box.min.x), Point2(box.max.y, box.max.x)) : box;
    // The test is against the knot range rather than the current domain, so a later call can widen
    // an earlier restriction again.
    if (!Box2Contains(KnotRange(), own, false)) {
        return RkgStatusEmptyInterval;
    }
    domain = own;
    return RkgStatusSuccess;
}

// Renames the parameters and leaves the shape alone: what the current domain covers is afterwards
// covered by the box. With knots from 0 to 10, a domain of 2 to 6 and a box of 0 to 1, the scale
// is 0.25, the knot range becomes -0.5 to 2 and the domain 0 to 1.
std::int32_t RkgBSplineSurface::SetParameterDomain(const Box2& box) {
    if (!(box.min.x < box.max.x) || !(box.min.y < box.max.y)) {
        return RkgStatusEmptyInterval;
    }
    const Box2 own = swapped ? Box2(Point2(box.min.y, box.min.x), Point2(box.max.y, box.max.x)) : box;
    // The restricted domain maps onto the box; the knots follow.
    const Box2 range = KnotRange();
    const double ku = (own.max.x - own.min.x) / (domain.max.x - domain.min.x);
    const double kv = (own.max.y - own.min.y) / (domain.max.y - domain.min.y);
    MapKnots(uKnots, uDegree, uCount, own.min.x + (range.min.x - domain.min.x) * ku,
             own.min.x + (range.max.x - domain.min.x) * ku);
    MapKnots(vKnots, vDegree, vCount, own.min.y + (range.min.y - domain.min.y) * kv,
             own.min.y + (range.max.y - domain.min.y) * kv);
    domain = own;
    return RkgStatusSuccess;
}

// Runs one direction backwards over the same knot range: a parameter t afterwards gives the point
// formerly at min + max - t. Knots, poles, weights and domain have to be mirrored together, or the
// shape changes.
std::int32_t RkgBSplineSurface::Reverse(std::uint8_t direction) {
    // Caller direction 1 is u unless swapped.
    const bool reverseU = (direction != 0) != swapped;
    const Box2 range = KnotRange();
    if (reverseU) {
        ReverseKnots(uKnots, uDegree, uCount);
        // Whole rows change places from the outside in; with an odd count the middle row stays
        // where it is. The weights follow their poles.
        for (std::uint32_t i = 0; i < uCount / 2; ++i) {
            for (std::uint32_t j = 0; j < vCount; ++j) {
                std::swap(points.data[i * vCount + j], points.data[(uCount - 1 - i) * vCount + j]);
                if (IsRational()) {
                    std::swap(weights.data[i * vCount + j], weights.data[(uCount - 1 - i) * vCount + j]);
                }
            }
        }
        // A restricted domain is mirrored within the knot range, which exchanges its ends: in a
        // range of 0 to 10, a domain of 2 to 6 becomes 4 to 8.
        domain = Box2(Point2(range.min.x + range.max.x - domain.max.x, domain.min.y),
                      Point2(range.min.x + range.max.x - domain.min.x, domain.max.y));
    } else {
        ReverseKnots(vKnots, vDegree, vCount);
        for (std::uint32_t i = 0; i < uCount; ++i) {
            // A row of the net is contiguous, so reversing v is a plain reversal inside each row.
            std::reverse(points.data + i * vCount, points.data + (i + 1) * vCount);
            if (IsRational()) {
                std::reverse(weights.data + i * vCount, weights.data + (i + 1) * vCount);
            }
        }
        domain = Box2(Point2(domain.min.x, range.min.y + range.max.y - domain.max.y),
                      Point2(domain.max.x, range.min.y + range.max.y - domain.min.y));
    }
    return RkgStatusSuccess;
}

// No array moves. Two calls restore the first state.
std::int32_t RkgBSplineSurface::SwapUV() {
    swapped = !swapped;
    return RkgStatusSuccess;
}

// Compares the outer poles only: row 0 with row uCount - 1 along u, or the two ends of each row
// along v. Neither smoothness across the seam nor a restricted domain enters into it.
bool RkgBSplineSurface::IsPeriodic(std::uint8_t direction) const {
    // Closed in that direction: the first and last rows meet.
    const bool alongU = (direction != 0) != swapped;
    const std::uint32_t count = alongU ? vCount : uCount;
    for (std::uint32_t k = 0; k < count; ++k) {
        const Point3& a = alongU ? points.data[k] : points.data[k * vCount];
        const Point3& b = alongU ? points.data[(uCount - 1) * vCount + k] : points.data[k * vCount + vCount - 1];
        // The tolerance grows with the size of the coordinates, since their rounding does: a pole
        // at (999, 0, 0) allows a gap of 1e-9.
        const double size = 1.0 + std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z);
        if (Point3Distance(a, b) > 1e-12 * size) {
            return false;
        }
    }
    return true;
}

// The width of the full knot range, whatever the current domain is; 0 stands for not closed.
double RkgBSplineSurface::GetPeriod(std::uint8_t direction) const {
    if (!IsPeriodic(direction)) {
        return 0.0;
    }
    const Box2 range = KnotRange();
    const bool alongU = (direction != 0) != swapped;
    return alongU ? range.max.x - range.min.x : range.max.y - range.min.y;
}

// The box of the poles encloses the surface when the weights are positive, since each point is
// then a weighted mean of poles. The parameter box is only checked for being in order: the result
// covers the whole net and may be larger than the part asked for.
std::int32_t RkgBSplineSurface::ComputeBoundingBox(const Box2& box, Box3& out) const {
    out = Box3();
    if (!(box.min.x <= box.max.x) || !(box.min.y <= box.max.y)) {
        return RkgStatusEmptyInterval;
    }
    for (std::uint32_t i = 0; i < points.size; ++i) {
        Box3AddPoint(out, points.data[i], i != 0);
    }
    return RkgStatusSuccess;
}

// An affine map of the poles maps the surface the same way, so weights, knots and domain stay
// valid. A zero scale factor is refused because it would flatten the surface.
std::int32_t RkgBSplineSurface::Transform(const RkgAxis2Placement& placement, const Point3* scale) {
    if (scale != nullptr && (scale->x == 0.0 || scale->y == 0.0 || scale->z == 0.0)) {
        return RkgStatusBadArgument;
    }
    double m[9];
    Point3 t;
    PlacementScaleAffine(placement, scale, m, t);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i] = Vector3Add(AffineApply(m, points.data[i]), t);
    }
    return RkgStatusSuccess;
}

void RkgBSplineSurface::GetKnots(std::uint8_t direction, RkgArray<double>& distinctKnots,
                                 RkgArray<std::uint32_t>& multiplicities) const {
    palvex::detail::SplitKnots(direction != 0 ? uKnots : vKnots, distinctKnots, multiplicities);
}

// Gives the net in its own directions, even when swapped; AppendSpanSeeds shows how a user of it
// exchanges the caller's parameters. The degree and count pointers may be null when not wanted.
std::int32_t RkgBSplineSurface::GetDefinition(RkgArray<Point3>& net, RkgArray<double>& weightsOut,
                                              RkgArray<double>& uKnotsOut, RkgArray<double>& vKnotsOut,
                                              RkgArray<std::uint32_t>& uMultiplicities,
                                              RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t* uDegreeOut,
                                              std::uint32_t* vDegreeOut, std::uint32_t* uCountOut,
                                              std::uint32_t* vCountOut) const {
    net = points;
    weightsOut = weights;
    palvex::detail::SplitKnots(uKnots, uKnotsOut, uMultiplicities);
    palvex::detail::SplitKnots(vKnots, vKnotsOut, vMultiplicities);
    if (uDegreeOut != nullptr) {
        *uDegreeOut = uDegree;
    }
    if (vDegreeOut != nullptr) {
        *vDegreeOut = vDegree;
    }
    if (uCountOut != nullptr) {
        *uCountOut = uCount;
    }
    if (vCountOut != nullptr) {
        *vCountOut = vCount;
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgBSplineSurface::CreateCopy() const {
    return new RkgBSplineSurface(*this);
}

// The pole counts are not passed in but follow from knots = count + degree + 1. Multiplicities 4,
// 1, 4 with degree 3 sum to 9 and give 5 poles. Until the final step out stays null, so a refused
// input leaves no surface behind.
std::int32_t MakeBSplineSurface(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                const RkgArray<std::uint32_t>& uMultiplicities,
                                const RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t uDegree,
                                std::uint32_t vDegree, std::uint32_t, std::uint32_t, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    const std::uint32_t uSum = MultiplicitySum(uMultiplicities);
    const std::uint32_t vSum = MultiplicitySum(vMultiplicities);
    // Must come before the subtractions below, which are unsigned and would wrap round on too few
    // knots.
    if (uSum <= uDegree + 1 || vSum <= vDegree + 1) {
        return RkgStatusBadBSpline;
    }
    const std::uint32_t uCount = uSum - uDegree - 1;
    const std::uint32_t vCount = vSum - vDegree - 1;
    // The product is taken in 64 bits: 65536 by 65536 would be 0 in 32 bits and match an empty
    // net.
    if (std::uint64_t{uCount} * vCount != points.size) {
        return RkgStatusBadBSpline;
    }
    RkgArray<double> uFull;
    RkgArray<double> vFull;
    std::int32_t status = palvex::detail::BuildFullKnots(uKnots, uMultiplicities, uCount, uDegree, uFull);
    if (status == RkgStatusSuccess) {
        status = palvex::detail::BuildFullKnots(vKnots, vMultiplicities, vCount, vDegree, vFull);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    RkgArray<double> w;
    status = palvex::detail::CopyWeights(weights, points.size, w);
    if (status != RkgStatusSuccess) {
        return status;
    }
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3& p = points.data[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return RkgStatusBadArgument;
        }
    }
    out = new RkgBSplineSurface(points, w, uCount, vCount, uFull, vFull, uDegree, vDegree);
    return out ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeBSplineSurface(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                const RkgArray<std::uint32_t>& uMultiplicities,
                                const RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t uDegree,
                                std::uint32_t vDegree, std::uint32_t reserved1, std::uint32_t reserved2,
                                RkgSurface*& out) {
    // The type of held selects the overload above, so the checks live in one place.
    return palvex::detail::MakeUncounted(out, [&](RkgCountedPtr<RkgSurface>& held) {
        return MakeBSplineSurface(points, weights, uKnots, vKnots, uMultiplicities, vMultiplicities, uDegree, vDegree,
                                  reserved1, reserved2, held);
    });
}

namespace palvex::detail {

namespace {

// Distinct spans [lo, hi] of a full knot vector with the index of their last
// knot (the span's poles end there).
struct Span {
    double lo;
    double hi;
    std::uint32_t last;
};

// Lists the spans that overlap [from, to], clipped to it; spans that merely touch an end are
// dropped. The interval has to lie within the usable knot range, which keeps last at or above the
// degree and the users' last - degree from wrapping.
RkgArray<Span> SpansOf(const RkgArray<double>& distinct, const RkgArray<std::uint32_t>& multiplicities,
                       double from, double to) {
    RkgArray<Span> out;
    std::uint32_t index = 0;
    for (std::uint32_t k = 0; k + 1 < distinct.size; ++k) {
        // The running sum counts the knots up to and including k, so index - 1 is the last copy of
        // knot k. Multiplicities 4, 1, 4 give 3 and then 4, and with degree 3 the poles 0 to 3 and
        // 1 to 4.
        index += multiplicities.data[k];
        const double lo = distinct.data[k];
        const double hi = distinct.data[k + 1];
        if (hi > from && lo < to) {
            out.Append(Span{std::fmax(lo, from), std::fmin(hi, to), index - 1});
        }
    }
    return out;
}

// Adds up the gap along each axis, which is 0 where the point lies between the two faces; inside
// the box the distance is 0.
double DistanceToBox(const Box3& box, const Point3& p) {
    const double dx = std::fmax(0.0, std::fmax(box.min.x - p.x, p.x - box.max.x));
    const double dy = std::fmax(0.0, std::fmax(box.min.y - p.y, p.y - box.max.y));
    const double dz = std::fmax(0.0, std::fmax(box.min.z - p.z, p.z - box.max.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct SpanBound {
    // A lower bound on the distance to the span while spans are being ranked, but the true
    // distance of a sampled point in the lists KeepNearest maintains.
    double bound;
    // In the caller's parameters.
    Point2 centre;
    // The span's own parameters (the net's directions).
    Box2 own;
    // The caller's parameter a descent from here first holds: 0 none, 1 u,
    // 2 v.
    int hold = 0;
};

// The relative step at which a descent inside the domain stops.
constexpr double kFreeDescentStep = 1e-8;
// Descents along the boundary: from the nearest edge samples.
constexpr std::uint32_t kEdgeSeeds = 2;

// Descends the squared distance from seed within the domain: Newton steps
// where the Hessian is positive definite, Gauss-Newton steps elsewhere,
// halved until the distance falls. Far from the surface the plain Newton
// step of the foot equations can climb to a saddle; this cannot. On an edge
// of the domain where the descent points outward the edge's parameter is
// held and the other one alone moves, so a nearest point on the boundary
// (no perpendicular foot) is reached along it. With hold (1 u, 2 v) the
// descent first runs along that parameter's line to its nearest point (an
// edge curve's own nearest point), then goes on freely from there.
Point2 Descend(const RkgSurface& surface, const Box2& domain, const Point3& point, Point2 uv, int hold = 0) {
    // Derivatives up to order 2 in rows of three: g[0] is the point, g[1] and g[2] the first and
    // second in v, g[3] and g[6] those in u, g[4] the mixed one. Throughout the loop g belongs to
    // the current uv.
    Point3 g[9];
    if (surface.Evaluate(uv, 2, nullptr, 0, g) != RkgStatusSuccess) {
        return uv;
    }
    for (int iteration = 0; iteration < 60; ++iteration) {
        const Point3 r = Vector3Difference(g[0], point);
        const double f = Vector3Dot(r, r);
        const Point3& su = g[3];
        const Point3& sv = g[1];
        // Half the gradient of the squared distance. A positive gu means the descent lowers u, so
        // at the lower edge it would leave the domain and u is held there; the upper edge is the
        // mirror case.
        const double gu = Vector3Dot(su, r);
        const double gv = Vector3Dot(sv, r);
        const bool holdU = hold == 1 || (uv.x <= domain.min.x && gu > 0.0) || (uv.x >= domain.max.x && gu < 0.0);
        const bool holdV = hold == 2 || (uv.y <= domain.min.y && gv > 0.0) || (uv.y >= domain.max.y && gv < 0.0);
        if (holdU && holdV) {
            // The requested line has been followed to its end. Dropping the hold and going round
            // again with the same g lets the other parameter move; as hold is never set again,
            // this happens once at most.
            if (hold != 0) {
                hold = 0;
                continue;
            }
            return uv;
        }
        // Half the Hessian. The second-derivative terms can make it indefinite when the point is
        // far from the surface, which is what the tests below look for.
        double a = Vector3Dot(su, su) + Vector3Dot(g[6], r);
        double b = Vector3Dot(su, sv) + Vector3Dot(g[4], r);
        double d = Vector3Dot(sv, sv) + Vector3Dot(g[2], r);
        Point2 step;
        if (holdU || holdV) {
            const double curvature = holdU ? (d > 0.0 ? d : Vector3Dot(sv, sv)) : (a > 0.0 ? a : Vector3Dot(su, su));
            if (!(curvature > 0.0)) {
                if (hold != 0) {
                    hold = 0;
                    continue;
                }
                return uv;
            }
            step = holdU ? Point2(0.0, -gv / curvature) : Point2(-gu / curvature, 0.0);
        } else {
            // Without the second-derivative terms the matrix cannot be indefinite, so the step
            // leads downhill. If its determinant is still not positive, the tangents are parallel
            // or vanish and the descent ends where it is.
            if (!(a > 0.0 && a * d - b * b > 0.0)) {
                a = Vector3Dot(su, su);
                b = Vector3Dot(su, sv);
                d = Vector3Dot(sv, sv);
            }
            const double det = a * d - b * b;
            if (!(det > 0.0)) {
                return uv;
            }
            // Solves the two-by-two system for minus the gradient. With a = 4, b = 0, d = 1, gu =
            // 2 and gv = -1 the step is (-0.5, 1).
            step = Point2((b * gv - d * gu) / det, (b * gu - a * gv) / det);
        }
        bool moved = false;
        // Tries the full step, then halves, 20 lengths at most, and accepts only a strictly
        // smaller distance. An accepted point is thus never farther away than the seed.
        for (double t = 1.0; t > 1e-6 && !moved; t *= 0.5) {
            const Point2 next = Box2ClampPoint(domain, Point2(uv.x + t * step.x, uv.y + t * step.y));
            Point3 h[9];
            if (surface.Evaluate(next, 2, nullptr, 0, h) != RkgStatusSuccess) {
                return uv;
            }
            const Point3 q = Vector3Difference(h[0], point);
            if (Vector3Dot(q, q) < f) {
                moved = next.x != uv.x || next.y != uv.y;
                uv = next;
                // Reuses the derivatives of the accepted point for the next round. su and sv refer
                // into g and change with this copy, so they must not be read as the old tangents
                // afterwards.
                for (int k = 0; k < 9; ++k) {
                    g[k] = h[k];
                }
                if (!moved) {
                    return uv;
                }
            }
        }
        // A free descent ends near its minimum: Newton polishes it (inside
        // the domain the foot is perpendicular). Along an edge the end is
        // the answer itself, so it runs to the rounding floor.
        const double settled = holdU || holdV ? 1e-12 : kFreeDescentStep;
        // Looks at the full step, not the halved one, so a heavily shortened move does not pass
        // for convergence. The limit is relative: at a parameter of 99 a free descent stops at
        // 1e-6.
        if (!moved || (std::fabs(step.x) <= settled * (1.0 + std::fabs(uv.x)) &&
                       std::fabs(step.y) <= settled * (1.0 + std::fabs(uv.y)))) {
            if (hold != 0) {
                hold = 0;
                continue;
            }
            return uv;
        }
    }
    return uv;
}

// Keeps the capacity nearest samples in best, nearest first.
void KeepNearest(const SpanBound& sampled, std::uint32_t capacity, RkgArray<SpanBound>& best) {
    // The capacity must not be 0, or capacity - 1 wraps. A new sample takes the free slot or the
    // worst one and moves forward past larger distances: 2 added to a full 1, 4, 9 leaves 1, 2, 4.
    // Equal distances keep the earlier sample in front.
    std::uint32_t at = best.size < capacity ? best.size : capacity - 1;
    if (best.size < capacity) {
        best.Append(sampled);
    } else if (sampled.bound < best.data[at].bound) {
        best.data[at] = sampled;
    } else {
        return;
    }
    for (; at > 0 && best.data[at].bound < best.data[at - 1].bound; --at) {
        std::swap(best.data[at], best.data[at - 1]);
    }
}

}  // namespace

// Appends up to capacity seeds from the span samples and up to kEdgeSeeds more from the boundary,
// in the caller's parameters. Existing seeds stay, and descents that end at the same place are not
// merged.
void AppendSpanSeeds(const RkgBSplineSurface& surface, const Box2& domain, const Point3& point,
                     std::uint32_t capacity, RkgArray<Point2>& seeds) {
    BSplineSurfaceDefinition definition;
    if (capacity == 0 || definition.Read(surface) != RkgStatusSuccess) {
        return;
    }
    const RkgArray<Point3>& net = definition.points;
    const std::uint32_t p = definition.uDegree;
    const std::uint32_t q = definition.vDegree;
    const std::uint32_t vCount = definition.vCount;
    // The net's own directions: the caller's exchanged when swapped.
    const bool swapped = surface.IsUVSwapped();
    const Box2 own = swapped ? Box2(Point2(domain.min.y, domain.min.x), Point2(domain.max.y, domain.max.x)) : domain;
    const RkgArray<Span> uSpans = SpansOf(definition.uKnots, definition.uMultiplicities, own.min.x, own.max.x);
    const RkgArray<Span> vSpans = SpansOf(definition.vKnots, definition.vMultiplicities, own.min.y, own.max.y);
    RkgArray<SpanBound> bounds;
    bounds.Reserve(uSpans.size * vSpans.size);
    for (std::uint32_t a = 0; a < uSpans.size; ++a) {
        for (std::uint32_t b = 0; b < vSpans.size; ++b) {
            const Span& su = uSpans.data[a];
            const Span& sv = vSpans.data[b];
            // Starts from the span's first pole, so no empty box has to be represented. A span
            // clipped by the domain still uses its full set of poles, which makes the bound looser
            // but leaves it a lower bound.
            Box3 box(net.data[(su.last - p) * vCount + sv.last - q], net.data[(su.last - p) * vCount + sv.last - q]);
            for (std::uint32_t i = su.last - p; i <= su.last; ++i) {
                for (std::uint32_t j = sv.last - q; j <= sv.last; ++j) {
                    const Point3& pole = net.data[i * vCount + j];
                    // Poles are finite: plain comparisons, inlined.
                    box.min = Point3(std::min(box.min.x, pole.x), std::min(box.min.y, pole.y), std::min(box.min.z, pole.z));
                    box.max = Point3(std::max(box.max.x, pole.x), std::max(box.max.y, pole.y), std::max(box.max.z, pole.z));
                }
            }
            const Point2 centre(0.5 * (su.lo + su.hi), 0.5 * (sv.lo + sv.hi));
            bounds.Append(SpanBound{DistanceToBox(box, point), swapped ? Point2(centre.y, centre.x) : centre,
                                    Box2(Point2(su.lo, sv.lo), Point2(su.hi, sv.hi))});
        }
    }
    std::sort(bounds.data, bounds.data + bounds.size,
              [](const SpanBound& x, const SpanBound& y) { return x.bound < y.bound; });
    // Sample the centres nearest-bound first; stop once a bound passes the
    // capacity-th best sampled distance.
    RkgArray<SpanBound> best;
    for (std::uint32_t k = 0; k < bounds.size; ++k) {
        // The bounds ascend, so no sample in this or a later span can be nearer than this bound.
        // With capacity 2 and samples at 3 and 5, a next bound of 5 ends the search.
        if (best.size == capacity && bounds.data[k].bound >= best.data[best.size - 1].bound) {
            break;
        }
        Point3 c;
        if (surface.Evaluate(bounds.data[k].centre, 0, nullptr, 0, &c) != RkgStatusSuccess) {
            continue;
        }
        KeepNearest(SpanBound{Point3Distance(c, point), bounds.data[k].centre, bounds.data[k].own}, capacity, best);
    }
    // The nearest point may lie on the domain's boundary, where no foot is
    // perpendicular: the midpoints of the boundary sides (and the corners) of
    // the spans that can hold a point nearer than the best sampled one seed
    // descents along the edges too.
    RkgArray<SpanBound> edges;
    // A span whose bound is not below the best sample cannot improve on it. With no sample at all
    // the reach is infinite.
    const double reach = best.size != 0 ? best.data[0].bound : HUGE_VAL;
    for (std::uint32_t k = 0; k < bounds.size && bounds.data[k].bound < reach; ++k) {
        const Box2& span = bounds.data[k].own;
        const Point2 middle(0.5 * (span.min.x + span.max.x), 0.5 * (span.min.y + span.max.y));
        const bool onEdge[4] = {span.min.x <= own.min.x, span.max.x >= own.max.x, span.min.y <= own.min.y,
                                span.max.y >= own.max.y};
        // The boundary sides' midpoints, then the domain's corners.
        const Point2 sides[8] = {Point2(own.min.x, middle.y), Point2(own.max.x, middle.y),
                                 Point2(middle.x, own.min.y), Point2(middle.x, own.max.y),
                                 own.min,                     Point2(own.min.x, own.max.y),
                                 Point2(own.max.x, own.min.y), own.max};
        // Entries match sides by position; a corner counts only for a span lying on both of its
        // edges.
        const bool used[8] = {onEdge[0], onEdge[1], onEdge[2], onEdge[3], onEdge[0] && onEdge[2],
                              onEdge[0] && onEdge[3], onEdge[1] && onEdge[2], onEdge[1] && onEdge[3]};
        for (int side = 0; side < 8; ++side) {
            if (!used[side]) {
                continue;
            }
            const Point2 uv = swapped ? Point2(sides[side].y, sides[side].x) : sides[side];
            // Along a u edge the own u stays: the caller's v when swapped.
            const int ownHold = side < 2 ? 1 : side < 4 ? 2 : 0;
            // 3 - ownHold exchanges 1 and 2. Corners carry no hold and descend freely from the
            // start.
            const int hold = ownHold == 0 || !swapped ? ownHold : 3 - ownHold;
            Point3 c;
            if (surface.Evaluate(uv, 0, nullptr, 0, &c) == RkgStatusSuccess) {
                KeepNearest(SpanBound{Point3Distance(c, point), uv, span, hold}, kEdgeSeeds, edges);
            }
        }
    }
    for (std::uint32_t k = 0; k < best.size; ++k) {
        seeds.Append(Descend(surface, domain, point, best.data[k].centre));
    }
    for (std::uint32_t k = 0; k < edges.size; ++k) {
        seeds.Append(Descend(surface, domain, point, edges.data[k].centre, edges.data[k].hold));
    }
}

}  // namespace palvex::detail
