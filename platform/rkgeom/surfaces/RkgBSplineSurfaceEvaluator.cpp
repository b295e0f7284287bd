/*
 * Evaluates points and derivatives of a surface, reusing one polynomial patch between calls when
 * the surface is a plain B-spline net. Evaluate finds the knot spans of a parameter, Load turns
 * that patch into Taylor coefficients from the surface's own derivatives at its centre, and later
 * calls inside the patch sum them along v and then along u. Calls the cache does not take go to
 * the surface or to the net's span evaluation. The cached spans, coefficients and counters change
 * from call to call.
 */
#include "rkgeom/surfaces/RkgBSplineSurfaceEvaluator.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

using palvex::detail::RawPoint;

RkgBSplineSurfaceEvaluator::RkgBSplineSurfaceEvaluator(const RkgSurface& evaluated) noexcept
    : surface(evaluated), net(nullptr), domain(evaluated.GetDomain()), loaded(false) {
    // Only the class's own evaluation is a polynomial per patch; a subclass
    // may evaluate otherwise.
    if (typeid(evaluated) == typeid(RkgBSplineSurface)) {
        const auto& candidate = static_cast<const RkgBSplineSurface&>(evaluated);
        if (!candidate.IsRational() && !candidate.IsUVSwapped() &&
            candidate.uDegree <= palvex::detail::kMaxBSplineDegree &&
            candidate.vDegree <= palvex::detail::kMaxBSplineDegree) {
            net = &candidate;
            uOuter.Find(candidate.uKnots.data, candidate.uCount, candidate.uDegree);
            vOuter.Find(candidate.vKnots.data, candidate.vCount, candidate.vDegree);
        }
    }
}

void RkgBSplineSurfaceEvaluator::TakeCoefficients(const Point3* grid, std::uint32_t n) {
    // a_ij = S_(i, j)(centre) hu^i hv^j / (i! j!).
    const std::uint32_t p = net->uDegree;
    const std::uint32_t q = net->vDegree;
    // uFactor builds half^i / i! by one division per step: with half 0.5, inverseHalf is 2, so i =
    // 1 gives 0.5 and i = 2 gives 0.5 / 4 = 0.125, which is 0.25 / 2!.
    double uFactor = 1.0;
    for (std::uint32_t i = 0; i <= p; ++i) {
        if (i > 0) {
            uFactor /= uSpan.inverseHalf * i;
        }
        double factor = uFactor;
        for (std::uint32_t j = 0; j <= q; ++j) {
            if (j > 0) {
                factor /= vSpan.inverseHalf * j;
            }
            // The grid's side follows the larger degree while the coefficients are packed by q +
            // 1: degrees 3 and 1 read grid[4i + j] and write entry 2i + j.
            const Point3& d = grid[i * n + j];
            coefficients[i * (q + 1) + j] = RawPoint{d.x * factor, d.y * factor, d.z * factor};
        }
    }
}

std::int32_t RkgBSplineSurfaceEvaluator::Load(std::uint32_t uIndex, std::uint32_t vIndex, bool uLeft, bool vLeft) {
    uSpan.Take(net->uKnots.data, uOuter, uIndex, uLeft);
    vSpan.Take(net->vKnots.data, vOuter, vIndex, vLeft);
    // One order serves both directions, so it must reach the larger degree; a polynomial is fixed
    // by its derivatives up to its degree at one point.
    const std::uint32_t n = std::max(net->uDegree, net->vDegree) + 1;
    const Point2 centre(uSpan.centre, vSpan.centre);
    // A grid sized for the common degrees keeps the clearing short.
    constexpr std::uint32_t kSmall = 8;
    std::int32_t status = RkgStatusSuccess;
    if (n <= kSmall) {
        Point3 grid[kSmall * kSmall];
        status = surface.Evaluate(centre, n - 1, nullptr, 1, grid);
        if (status == RkgStatusSuccess) {
            TakeCoefficients(grid, n);
        }
    } else {
        Point3 grid[kSide * kSide];
        status = surface.Evaluate(centre, n - 1, nullptr, 1, grid);
        if (status == RkgStatusSuccess) {
            TakeCoefficients(grid, n);
        }
    }
    // The spans were already replaced above, so after a failure they describe the new patch while
    // the coefficients are still the old ones. A false flag keeps the next call from mixing them.
    loaded = status == RkgStatusSuccess;
    return status;
}

std::int32_t RkgBSplineSurfaceEvaluator::Evaluate(const Point2& uv, std::uint32_t order, std::uint8_t extend,
                                                  Point3* grid, std::uint8_t uLeftSide, std::uint8_t vLeftSide) {
    if (net == nullptr || grid == nullptr || order > kMaxCachedOrder || !std::isfinite(uv.x) ||
        !std::isfinite(uv.y)) {
        return surface.Evaluate(uv, order, nullptr, extend, grid, uLeftSide, vLeftSide);
    }
    Point2 at = uv;
    if (extend == 0) {
        at.x = std::min(std::max(at.x, domain.min.x), domain.max.x);
        at.y = std::min(std::max(at.y, domain.min.y), domain.max.y);
    }
    const bool uLeft = uLeftSide != 0;
    const bool vLeft = vLeftSide != 0;
    if (!loaded || !uSpan.Covers(at.x, uLeft) || !vSpan.Covers(at.y, vLeft)) {
        constexpr std::uint32_t kNoSpan = palvex::detail::SpanLookup::kNoSpan;
        // The lookup's Find takes no side, so a left-sided request goes straight to FindKnotSpan,
        // which does.
        const std::uint32_t uQuick = uLeft ? kNoSpan : uLookup.Find(at.x);
        const std::uint32_t vQuick = vLeft ? kNoSpan : vLookup.Find(at.y);
        const std::uint32_t uIndex =
            uQuick != kNoSpan ? uQuick
                              : palvex::detail::FindKnotSpan(net->uKnots.data, net->uCount, net->uDegree, at.x, uLeft);
        const std::uint32_t vIndex =
            vQuick != kNoSpan ? vQuick
                              : palvex::detail::FindKnotSpan(net->vKnots.data, net->vCount, net->vDegree, at.y, vLeft);
        // The sides are part of the key because the same indices with another side count as
        // another request. Spans 5 and 7 with only vLeft set give 5 << 33 | 7 << 2 | 1.
        const std::uint64_t key = std::uint64_t{uIndex} << 33 | std::uint64_t{vIndex} << 2 |
                                  std::uint64_t{uLeft} << 1 | std::uint64_t{vLeft};
        if (!keeping.Keep(key)) {
            if (++directCalls == kDirectCallsBeforeLookup) {
                uLookup.Build(net->uKnots.data, net->uCount, net->uDegree);
                vLookup.Build(net->vKnots.data, net->vCount, net->vDegree);
            }
            // A jump to another patch: the surface's own evaluation in the
            // spans just found.
            return net->EvaluateInSpans(at, uIndex, vIndex, order, grid);
        }
        if (Load(uIndex, vIndex, uLeft, vLeft) != RkgStatusSuccess) {
            // The caller's unclamped uv is passed on, so the surface applies extend itself and its
            // status is the one returned.
            return surface.Evaluate(uv, order, nullptr, extend, grid, uLeftSide, vLeftSide);
        }
    }
    keeping.Used();
    const std::uint32_t p = net->uDegree;
    const std::uint32_t q = net->vDegree;
    const std::uint32_t n = order + 1;
    const std::uint32_t vTop = std::min(order, q);
    const double x = (at.x - uSpan.centre) * uSpan.inverseHalf;
    const double y = (at.y - vSpan.centre) * vSpan.inverseHalf;
    // Along v for each row of the patch (rows[m][i]: the m-th v derivative of
    // row i), then along u for each v order.
    RawPoint rows[kMaxCachedOrder + 1][kSide];
    // The derivative buffers hold a slot per degree: the evaluation fills no
    // more than its order, but the compiler sees only the degree bound.
    for (std::uint32_t i = 0; i <= p; ++i) {
        RawPoint along[kSide];
        palvex::detail::PolynomialDerivatives(coefficients + i * (q + 1), q, y, vTop, along);
        for (std::uint32_t m = 0; m <= vTop; ++m) {
            rows[m][i] = along[m];
        }
    }
    // The sums differentiate in x and y, so the chain rule multiplies by inverseHalf once per
    // order in each direction. With half 0.5 in u, a second u derivative is 4 times the one in x.
    double vScale = 1.0;
    for (std::uint32_t m = 0; m < n; ++m) {
        if (m > vTop) {
            for (std::uint32_t k = 0; k < n; ++k) {
                grid[k * n + m] = Point3();
            }
            continue;
        }
        RawPoint along[kSide];
        palvex::detail::PolynomialDerivatives(rows[m], p, x, order, along);
        double scale = vScale;
        for (std::uint32_t k = 0; k < n; ++k) {
            grid[k * n + m] = Point3(along[k].x * scale, along[k].y * scale, along[k].z * scale);
            scale *= uSpan.inverseHalf;
        }
        vScale *= vSpan.inverseHalf;
    }
    return RkgStatusSuccess;
}
