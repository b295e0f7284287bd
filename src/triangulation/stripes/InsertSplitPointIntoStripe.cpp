/*
 * Finds the place of a split point in an existing stripe and gives it a UV there. The search goes
 * from the surest match to the weakest: a neighbouring pair with both pool indices, then the two
 * end pairs, then the inner pairs, where one entry matches by index and the other by distance. The
 * matched pair's UVs are interpolated, and a surface, when given, refines the result by
 * projection. Both stripe arrays are written only in the last step, so each early return leaves
 * them as they were.
 */
#include "triangulation/stripes/InsertSplitPointIntoStripe.h"

#include <cmath>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace palvex::detail {

double UnwrapTowards(double x, double reference, double period) noexcept {
    if (!std::isfinite(x) || !std::isfinite(reference) || !std::isfinite(period) || !(period > 0.0)) {
        return x;
    }
    const double d = reference - x;
    // With x = 0.2, reference = 2.9 and period = 1, d is 2.7 and ceil(2.2) = 3 periods are added,
    // giving 3.2, which is 0.3 from the reference.
    if (d > 0.5 * period) {
        // The fewest whole periods n with d - n * period <= period / 2.
        return x + period * std::ceil(d / period - 0.5);
    }
    if (d < -0.5 * period) {
        return x - period * std::ceil(-d / period - 0.5);
    }
    return x;
}

}  // namespace palvex::detail

namespace {

// The index is the position of the point's x in the flat coordinate array, not a point number:
// with 9 floats, 6 is the last valid one. The sum is taken in 64 bits because an index near the
// 32-bit maximum would wrap and pass the check.
bool PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index, Point3& out) {
    const RkgArray<float>& xyz = pool.Coordinates;
    if (static_cast<std::uint64_t>(index) + 2 >= xyz.size) {
        return false;
    }
    out = Point3(xyz.data[index], xyz.data[index + 1], xyz.data[index + 2]);
    return true;
}

}  // namespace

void InsertSplitPointIntoStripe(std::uint32_t a, std::uint32_t b, std::uint32_t c, RkStripe& stripe,
                                const RkPoolOfPoints& pool, double squaredTolerance, const RkgSurface* surface) {
    // Two entries are the least that form a pair; the reads of idx[1] and idx[n - 2] below rely on
    // this.
    const std::uint32_t n = stripe.pointIndices.size;
    if (n < 2 || stripe.uvs.size != n) {
        return;
    }
    Point3 pa;
    Point3 pb;
    Point3 pc;
    if (!PoolPoint(pool, a, pa) || !PoolPoint(pool, b, pb) || !PoolPoint(pool, c, pc)) {
        return;
    }
    const std::uint32_t* const idx = stripe.pointIndices.data;
    const auto isEnd = [&](std::uint32_t index) { return index == b || index == c; };
    // The point of the segment's other end, seen from an entry that is b or c.
    const auto otherEnd = [&](std::uint32_t index) -> const Point3& { return index == b ? pc : pb; };
    // The comparison is strict, so a zero tolerance matches nothing by distance. An index outside
    // the pool counts as not near.
    const auto near = [&](std::uint32_t index, const Point3& p) {
        Point3 q;
        return PoolPoint(pool, index, q) && Point3SquaredDistance(q, p) < squaredTolerance;
    };

    // i0 holds b's side of the segment and i1 c's, so that the parameter on
    // b-c interpolates from the right end whichever end the stripe matched
    // by index.
    std::uint32_t i0 = 0;
    std::uint32_t i1 = 0;
    std::uint32_t k = 0;
    bool found = false;
    const auto place = [&](std::uint32_t matched, std::uint32_t close, std::uint32_t at) {
        if (idx[matched] == b) {
            i0 = matched;
            i1 = close;
        } else {
            i0 = close;
            i1 = matched;
        }
        k = at;
        found = true;
    };

    // k is the later position of the pair in either direction, while i0 stays on b's entry: for
    // (c, b) at positions 3 and 4, i0 = 4, i1 = 3 and k = 4.
    for (std::uint32_t j = 1; j < n && !found; ++j) {
        if (idx[j - 1] == b && idx[j] == c) {
            i0 = j - 1;
            i1 = j;
            k = j;
            found = true;
        } else if (idx[j - 1] == c && idx[j] == b) {
            i0 = j;
            i1 = j - 1;
            k = j;
            found = true;
        }
    }
    if (!found && isEnd(idx[1]) && near(idx[0], otherEnd(idx[1]))) {
        place(1, 0, 1);
    }
    if (!found && isEnd(idx[n - 2]) && near(idx[n - 1], otherEnd(idx[n - 2]))) {
        place(n - 2, n - 1, n - 1);
    }
    // Covers the pairs the end tests left: for n = 5, j is 2 and 3, giving pairs (1, 2) and (2,
    // 3). Without the tests against a, a stripe that already holds b, a, c with a close to c could
    // match b and a, and take a twice.
    for (std::uint32_t j = 2; j + 1 < n && !found; ++j) {
        if (idx[j - 1] != a && isEnd(idx[j]) && near(idx[j - 1], otherEnd(idx[j]))) {
            place(j, j - 1, j);
        } else if (idx[j] != a && isEnd(idx[j - 1]) && near(idx[j], otherEnd(idx[j - 1]))) {
            place(j - 1, j, j);
        }
    }
    if (!found) {
        return;
    }

    // t is used as the fraction of the way from b to c and is not clamped: t = 0.25 between u = 2
    // and u = 6 gives 3.
    double t = 0.0;
    if (RkgProjectPointOnLine(pb, Vector3Difference(pc, pb), pa, t) != 0 || !std::isfinite(t)) {
        return;
    }
    const UVFloatPair& from = stripe.uvs.data[i0];
    const UVFloatPair& to = stripe.uvs.data[i1];
    const double u = from.u + t * (static_cast<double>(to.u) - from.u);
    const double v = from.v + t * (static_cast<double>(to.v) - from.v);
    UVFloatPair uv{static_cast<float>(u), static_cast<float>(v)};
    // Checked after narrowing, since a finite double can still overflow to infinity as a float.
    if (!std::isfinite(uv.u) || !std::isfinite(uv.v)) {
        return;
    }

    if (surface != nullptr) {
        Box2 domain;
        surface->GetUVDomain(domain);
        const double tolerance = std::sqrt(squaredTolerance);
        const Point2 guess(uv.u, uv.v);
        std::uint8_t projected = 0;
        SurfaceProjectionResult result{};
        if (surface->ProjectPointNear(domain, pa, guess, &tolerance, 1, projected, result) == 0 && projected != 0) {
            double ru = result.uv.x;
            double rv = result.uv.y;
            // Direction 1 is u and 0 is v. With a u domain of 0 to 6.28, a guess of 6.2 and a
            // projected 0.1, u becomes 6.38, which keeps the stripe from jumping back across the
            // seam.
            if (surface->IsPeriodic(1)) {
                ru = palvex::detail::UnwrapTowards(ru, guess.x, domain.max.x - domain.min.x);
            }
            if (surface->IsPeriodic(0)) {
                rv = palvex::detail::UnwrapTowards(rv, guess.y, domain.max.y - domain.min.y);
            }
            const UVFloatPair refined{static_cast<float>(ru), static_cast<float>(rv)};
            // A result that is not a finite UV keeps the interpolated one.
            if (std::isfinite(refined.u) && std::isfinite(refined.v)) {
                uv = refined;
            }
        }
    }
    // k lies between 1 and n - 1, so the stripe's first and last entries stay in place. Both
    // arrays take the entry at the same k to remain parallel. idx, from and to point into these
    // arrays and must not be read after the insertion.
    stripe.pointIndices.InsertAt(k, a);
    stripe.uvs.InsertAt(k, uv);
}
