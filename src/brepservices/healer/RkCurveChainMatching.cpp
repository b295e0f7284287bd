/*
 * Decides how curve ends join by measuring the distance of each possible pairing and taking the
 * smallest. For a face's boundary, StartCurveChain orients the first two UV curves and yields the
 * free ends; ExtendCurveChain then takes the chain end along, one curve per call. Both measure in
 * the parameter plane first and turn to the surface's 3D points only when the best UV gap is too
 * wide. No state is kept between calls except the end point the caller passes back in. The segment
 * functions make the same choice on bare points, against a tolerance.
 */
#include "brepservices/healer/RkCurveChainMatching.h"

#include <cmath>
#include <limits>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr double kAccuracy = 5e-9;
constexpr double kLargest = std::numeric_limits<double>::max();

// A point that failed to evaluate stays NaN, so that no joint is chosen
// through it.
Point3 Unknown() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return Point3(nan, nan, nan);
}

Point3 CurvePoint(const RkgCurve& curve, double t) {
    Point3 p = Unknown();
    // A fresh unknown point is returned instead of p, since a failed evaluation may have written
    // part of it.
    if (curve.EvaluatePoint(t, &kAccuracy, 0, p) != 0) {
        return Unknown();
    }
    return p;
}

// The surface's point at the (u, v) of a UV curve's point.
Point3 Image(const RkgSurface& surface, const Point3& uv) {
    Point3 p = Unknown();
    if (surface.Evaluate(Point2(uv.x, uv.y), 0, nullptr, 0, &p) != 0) {
        return Unknown();
    }
    return p;
}

void WarnOpenFace(double precision, double gap) {
    GetOutputFunctions().reportWarning(
        nullptr, GetMsgFormat(u"STEP:200", u"Open face towards %g precision (mini %g)\n"), precision, gap);
}

// The chosen gap over the smallest of the others: near 0 a clear choice,
// near 1 an ambiguous one.
double Ratio(const double gaps[4], std::int32_t chosen) {
    // With gaps 0.001, 2, 2 and 4 and the first chosen, the ratio is 0.001 / 2 = 0.0005. NaN gaps
    // never pass the comparison, so if no other gap can be measured the divisor stays at the
    // largest double and the ratio is practically 0.
    double next = kLargest;
    for (std::int32_t i = 0; i < 4; ++i) {
        if (i != chosen && gaps[i] < next) {
            next = gaps[i];
        }
    }
    // The chosen gap is the smallest, so when the next one is 0 it is 0 as well; the test keeps 0
    // / 0 out.
    return next == 0.0 ? 1.0 : gaps[chosen] / next;
}

}  // namespace

std::int32_t IndexOfSmallest(std::uint32_t count, const double* values) {
    double best = kLargest;
    std::int32_t index = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The strict comparison settles both edge cases: on a tie the earlier index stays, as in
        // {3, 1, 1} giving 1, and NaN compares false and is never taken.
        if (values[i] < best) {
            best = values[i];
            index = static_cast<std::int32_t>(i);
        }
    }
    return index;
}

std::int32_t ExtendCurveChain(const RkgCurve& curve, const RkgSurface& surface, double uvPrecision, double precision,
                              Point3& chainEnd) {
    const Interval range = curve.GetInterval();
    const Point3 start = CurvePoint(curve, range.min);
    const Point3 end = CurvePoint(curve, range.max);
    // Traced for a chain end at (1, 0) and a curve from (1, 0) to (1, 1): the gaps are 0 and 1, so
    // index 0 wins, the chain end moves to (1, 1) and the result is 1.
    const double gaps[2] = {Point3Distance(chainEnd, start), Point3Distance(chainEnd, end)};
    std::int32_t k = IndexOfSmallest(2, gaps);
    if (k < 0) {
        return -1;
    }
    // A wide UV gap need not be a gap in space: on a periodic surface the two sides of the seam
    // are far apart in UV but map to the same points. The choice is therefore made again between
    // the images, and may fall on the other end.
    if (gaps[k] > uvPrecision) {
        const Point3 at = Image(surface, chainEnd);
        const Point3 images[2] = {Image(surface, start), Image(surface, end)};
        const double spaced[2] = {Point3Distance(at, images[0]), Point3Distance(at, images[1])};
        k = IndexOfSmallest(2, spaced);
        if (k < 0) {
            return -1;
        }
        // The warning does not stop the join; the chain end still moves on.
        if (spaced[k] > precision) {
            WarnOpenFace(precision, spaced[k]);
        }
    }
    // The chain end stays a UV point even when the joint was chosen in space, because the next
    // call measures in UV again.
    if (k == 0) {
        chainEnd = end;
        return 1;
    }
    chainEnd = start;
    return 0;
}

std::int32_t StartCurveChain(const RkgCurve& second, const RkgCurve& first, const RkgSurface& surface,
                             std::uint8_t* flags, double uvPrecision, double precision, Point3& chainStart,
                             Point3& chainEnd, double* ratio) {
    const Interval firstRange = first.GetInterval();
    const Interval secondRange = second.GetInterval();
    const Point3 a0 = CurvePoint(first, firstRange.min);
    const Point3 a1 = CurvePoint(first, firstRange.max);
    const Point3 b0 = CurvePoint(second, secondRange.min);
    const Point3 b1 = CurvePoint(second, secondRange.max);
    // The order of the four pairings is the code for k that the flags below decode: 0 is a1-b0, 1
    // is a1-b1, 2 is a0-b0, 3 is a0-b1. The spatial distances must keep the same order.
    const double gaps[4] = {Point3Distance(a1, b0), Point3Distance(a1, b1), Point3Distance(a0, b0),
                            Point3Distance(a0, b1)};
    std::int32_t k = IndexOfSmallest(4, gaps);
    if (k < 0) {
        return -1;
    }
    // Two curves that close on each other have two gaps of 0: the tie goes to index 0, both
    // forward, with ratio 1.0.
    double chosenRatio = Ratio(gaps, k);
    if (gaps[k] > uvPrecision) {
        const Point3 ia1 = Image(surface, a1);
        const Point3 ia0 = Image(surface, a0);
        const Point3 ib1 = Image(surface, b1);
        const Point3 ib0 = Image(surface, b0);
        const double spaced[4] = {Point3Distance(ia1, ib0), Point3Distance(ia1, ib1), Point3Distance(ia0, ib0),
                                  Point3Distance(ia0, ib1)};
        k = IndexOfSmallest(4, spaced);
        if (k < 0) {
            return -1;
        }
        if (spaced[k] > precision) {
            WarnOpenFace(precision, spaced[k]);
        }
        // The ratio is taken again so that it describes the distances that made the final choice.
        chosenRatio = Ratio(spaced, k);
    }
    // The first curve runs forward when its end a1 is at the joint, the second when its start b0
    // is. For k = 2 the joint is a0-b0, so the flags are 0 and 1, and the free ends are a1 and b1.
    const std::uint8_t firstForward = k == 0 || k == 1 ? 1 : 0;
    const std::uint8_t secondForward = k == 0 || k == 2 ? 1 : 0;
    if (flags != nullptr) {
        flags[0] = firstForward;
        flags[1] = secondForward;
    }
    if (ratio != nullptr) {
        *ratio = chosenRatio;
    }
    chainStart = firstForward != 0 ? a0 : a1;
    chainEnd = secondForward != 0 ? b1 : b0;
    return 0;
}

std::int32_t MatchSegmentEnds(const Point3& p, const Point3& q, const Point3& a, const Point3& b, double tolerance,
                              std::uint8_t* usesQ, std::uint8_t* usesA) {
    // Index 0 is p-a, 1 is p-b, 2 is q-a and 3 is q-b. So k = 1 means that p meets b, and both
    // flags become 0.
    const double squared[4] = {Point3SquaredDistance(p, a), Point3SquaredDistance(p, b), Point3SquaredDistance(q, a),
                               Point3SquaredDistance(q, b)};
    const std::int32_t k = IndexOfSmallest(4, squared);
    if (k < 0) {
        return -1;
    }
    if (usesQ != nullptr) {
        *usesQ = k == 2 || k == 3 ? 1 : 0;
    }
    if (usesA != nullptr) {
        *usesA = k == 0 || k == 2 ? 1 : 0;
    }
    // Squares are compared, which needs no root. The comparison is strict: with a tolerance of 0
    // even coincident ends give -1.
    return tolerance * tolerance > squared[k] ? 0 : -1;
}

std::int32_t MatchPointToSegmentEnds(const Point3& p, const Point3& a, const Point3& b, double tolerance,
                                     std::uint8_t* nearerA) {
    const double squared[2] = {Point3SquaredDistance(p, a), Point3SquaredDistance(p, b)};
    // On equal distances the first index wins, so the point counts as nearer to a.
    const std::int32_t k = IndexOfSmallest(2, squared);
    if (k < 0) {
        return -1;
    }
    if (nearerA != nullptr) {
        *nearerA = k == 0 ? 1 : 0;
    }
    return tolerance * tolerance > squared[k] ? 0 : -1;
}
