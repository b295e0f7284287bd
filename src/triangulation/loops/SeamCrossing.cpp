/*
 * Splits a UV polygon step that jumps a seam, in two stages that share the LoopPolygonState.
 * FindSeamCrossing cuts the step, in flat UV space, with the seam line and gives the crossing and
 * its fraction. The insertion then expects that crossing in state.seamPointHigh and the fraction
 * as t, and puts two samples into state.points, one on each edge of the domain, with one 3D point
 * and one pool index. For each sample it inserts, a pair goes into the partner UV array first,
 * because InsertPartnerUV reads the neighbours as they stand before the insertion.
 */
#include "triangulation/loops/SeamCrossing.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgGeometryTools.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/loops/LoopPolygonState.h"

namespace {

constexpr double kSamePoint = 1e-12;
constexpr double kFloatEpsilon = 1.1920928955078125e-07;
// Relative tolerance of the chord cut: it exceeds the floor of 1e-6 once a UV coordinate passes
// about 4.2.
constexpr double kTwiceFloatEpsilon = 2.384185791015625e-07;
constexpr double kLeastIntersectionTolerance = 1e-6;
constexpr double kFootTolerance = 5e-9;

// Leaves z out, as the UV points handed in carry z = 0.
double LargerMagnitude(const Point3& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

Point3 Lerp(const Point3& a, const Point3& b, double t) {
    return Point3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// The surface point at uv; the origin when the evaluation fails.
Point3 SurfacePoint(const RkgSurface* surface, const Point2& uv) {
    // A null surface gives the origin too, so without a surface two points compared through this
    // function coincide.
    Point3 grid[1] = {Point3(0.0, 0.0, 0.0)};
    if (surface != nullptr && surface->Evaluate(uv, 0, nullptr, 0, grid) != 0) {
        return Point3(0.0, 0.0, 0.0);
    }
    return grid[0];
}

Point2 Widen(const UVFloatPair& uv) { return Point2(static_cast<double>(uv.u), static_cast<double>(uv.v)); }

UVFloatPair Narrow(double u, double v) { return UVFloatPair{static_cast<float>(u), static_cast<float>(v)}; }

// On a sphere the UV chord across the seam can stray far from the 3D chord:
// the crossing moves to where the 3D chord meets the plane of the seam
// circle. False leaves the caller's crossing.
bool RefineOnSphere(std::uint8_t direction, const RkgSurface& surface, const Point3& x, const float samplePair[4],
                    double tolerance, double chordHeight, UVFloatPair& crossingOut, double& fractionOut) {
    // The samples go in as they are, not lifted by a period: on a closed surface both give the
    // same 3D point.
    const Point3 x3 = SurfacePoint(&surface, Point2(x.x, x.y));
    const Point3 p3 = SurfacePoint(&surface, Point2(samplePair[0], samplePair[1]));
    const Point3 c3 = SurfacePoint(&surface, Point2(samplePair[2], samplePair[3]));
    const Point3 chord(c3.x - p3.x, c3.y - p3.y, c3.z - p3.z);
    double distance = 0.0;
    // The flat crossing stays while it lies within chordHeight of the 3D chord. The negated
    // comparison also turns away a distance that is not a number.
    if (RkgDistancePointToLine(p3, chord, x3, distance) != 0 || !(distance > chordHeight)) {
        return false;
    }
    // For the u seam the curve has constant u and runs in v; for the v seam it is the other way
    // round.
    const double iso = direction == 1 ? x.x : x.y;
    RkgCountedPtr<RkgCurve> circle;
    if (surface.GetIsoCurve(&iso, &tolerance, direction == 1, circle) != 0 || circle.Get() == nullptr ||
        !circle->IsOfType(RkgTypeCircle)) {
        return false;
    }
    const RkgAxis2Placement* const placement = circle->GetPlacement();
    if (placement == nullptr) {
        return false;
    }
    double t = 0.0;
    // The circle's origin and Z direction define the seam plane. The cut has to lie strictly
    // between the samples; one at or beyond an end keeps the flat crossing.
    if (RkgIntersectLinePlane(p3, chord, placement->GetOrigin(), placement->GetZDirection(), t) != 0 ||
        !(t > 0.0 && t < 1.0)) {
        return false;
    }
    // This point is on the chord, not on the sphere, so it is projected onto the seam circle to
    // get a surface parameter.
    const Point3 y = Lerp(p3, c3, t);
    RkgArray<CurveProjectionResult> feet;
    const Interval range = circle->GetInterval();
    if (circle->ProjectPoint(range, y, 0, nullptr, &kFootTolerance, 0, feet) != 0 || feet.size == 0) {
        return false;
    }
    // The circle's parameter is used directly as the free UV coordinate, which requires the iso
    // curve to run in the surface's own parameter.
    const double w = feet.data[0].parameter;
    crossingOut = direction == 1 ? Narrow(x.x, w) : Narrow(w, x.y);
    // Here t already counts from the previous sample, since the chord starts at p3; it needs no
    // flip as the flat fraction does.
    fractionOut = t;
    return true;
}

}  // namespace

// Works in a plane where the lower sample is moved up by one period, so that the jump becomes a
// short chord over the high edge. With u from 0 to 6.28, a step from 6.2 to 0.1 becomes 6.2 to
// 6.38 and crosses at 0.08 / 0.18 = 0.44. The opposite step, 0.1 to 6.2, gives the same chord, and
// its fraction is turned round to 0.56.
std::int32_t FindSeamCrossing(std::uint8_t direction, const Box2& uvDomain, const RkgCurve* seamLine,
                              const float samplePair[4], UVFloatPair& crossingOut, const RkgSurface* surface,
                              double& fractionOut, const double* chordHeight) {
    if (seamLine == nullptr) {
        return -1;
    }
    const bool alongU = direction == 1;
    const int s = alongU ? 0 : 1;
    // A: the sample of larger seam coordinate (the previous one on a tie).
    const bool previousIsA = samplePair[s] >= samplePair[2 + s];
    const float* const a = previousIsA ? samplePair : samplePair + 2;
    const float* const b = previousIsA ? samplePair + 2 : samplePair;
    const float low = static_cast<float>(alongU ? uvDomain.min.x : uvDomain.min.y);
    const float high = static_cast<float>(alongU ? uvDomain.max.x : uvDomain.max.y);
    const float period = high - low;
    const Point3 pa(a[0], a[1], 0.0);
    Point3 pb(b[0], b[1], 0.0);
    (alongU ? pb.x : pb.y) += static_cast<double>(period);

    // Handled before the line is made, because the lifted chord has no length here. The seam
    // coordinate is set to the domain maximum and the other one is taken from A.
    if (!(std::fabs(pb.x - pa.x) > kSamePoint) && !(std::fabs(pb.y - pa.y) > kSamePoint)) {
        crossingOut = alongU ? Narrow(uvDomain.max.x, pa.y) : Narrow(pa.x, uvDomain.max.y);
        fractionOut = 0.0;
        return 0;
    }
    RkgCountedPtr<RkgCurve> line;
    if (MakeLineFromPoints(pa, pb, 2, line) != 0 || line.Get() == nullptr) {
        return -1;
    }

    // Relative to the magnitude of the coordinates, never below 1e-6.
    const double magnitude = std::max(std::max(LargerMagnitude(pa), LargerMagnitude(pb)), kFloatEpsilon);
    // For example, a largest coordinate of 10 gives about 2.4e-6, while a largest coordinate of 1
    // would give 2.4e-7 and is raised to 1e-6.
    const double tolerance = std::max(magnitude * kTwiceFloatEpsilon, kLeastIntersectionTolerance);

    Point3 p1;
    Point3 p2;
    Point3 q1;
    Point3 q2;
    if (line->GetEndPoints(p1, p2) != 0 || seamLine->GetEndPoints(q1, q2) != 0) {
        return -1;
    }
    RkgArray<Point3> hits;
    if (RkgIntersectSegments(p1, p2, q1, q2, tolerance, hits) != 0 || hits.size == 0) {
        return -1;
    }
    const Point3 hit = hits.data[0];
    // A hit may be off the chord by up to the tolerance; the projection brings the reported
    // crossing back onto it.
    const Point3 x = RkgProjectPointOnSegment(p1, p2, hit);
    crossingOut = Narrow(x.x, x.y);

    const double length = Point3Distance(p1, p2);
    // Measured from p1, the end at A. The length test avoids a division by zero.
    const double fromA = length < kSamePoint ? 0.0 : Point3Distance(hit, p1) / length;
    // The line runs over its own interval; the fraction is mapped back onto
    // [0, 1] of the step, counted from the previous sample.
    fractionOut = previousIsA ? fromA : 1.0 - fromA;

    // The result is ignored on purpose: when the refinement declines, the flat crossing and
    // fraction written above remain valid outputs.
    if (surface != nullptr && chordHeight != nullptr && surface->IsOfType(RkgTypeSphere)) {
        RefineOnSphere(direction, *surface, x, samplePair, tolerance, *chordHeight, crossingOut, fractionOut);
    }
    return 0;
}

// Must be called before the matching sample is inserted, while samples i-1 and i are still the two
// ends of the gap. Every path inserts exactly one pair, even when the status is -1, so the pair
// array grows in step with the samples.
std::int32_t InsertPartnerUV(const RkgArray<RkTessSamplePoint>& samples, std::uint32_t i, const Point3& point,
                             RkgArray<UVFloatPair>& partnerUVs, const RkgSurface* partnerSurface,
                             double squaredTolerance) {
    // There is no sample before index 0 in this array, hence nothing to interpolate from. The pair
    // array must not be empty.
    if (i == 0) {
        partnerUVs.InsertAt(0, partnerUVs[0]);
        return 0;
    }
    const Point3& before = samples[static_cast<std::int32_t>(i - 1)].point;
    const Point3& after = samples[static_cast<std::int32_t>(i)].point;
    const UVFloatPair a = partnerUVs[static_cast<std::int32_t>(i - 1)];
    const UVFloatPair b = partnerUVs[static_cast<std::int32_t>(i)];
    // Used as the fraction of the 3D chord, 0 at the sample before and 1 at the one after: with u
    // of 2 and 4, s = 0.25 gives 2.5.
    double s = 0.0;
    if (RkgProjectPointOnLine(before, Point3(after.x - before.x, after.y - before.y, after.z - before.z), point, s) !=
            0 ||
        !std::isfinite(s)) {
        // Neighbours on one 3D point: the pair before stands for the new one.
        partnerUVs.InsertAt(i, a);
        return 0;
    }
    const float du = b.u - a.u;
    const float dv = b.v - a.v;
    double u = static_cast<double>(a.u) + s * static_cast<double>(du);
    double v = static_cast<double>(a.v) + s * static_cast<double>(dv);
    std::int32_t status = 0;
    if (partnerSurface != nullptr) {
        Box2 domain;
        partnerSurface->GetUVDomain(domain);
        const Point2 size = Box2Diagonal(domain);
        const bool periodicU = partnerSurface->IsPeriodic(1);
        const bool periodicV = partnerSurface->IsPeriodic(0);
        // Neighbours across the partner's own seam: interpolating would land
        // half a period off.
        if (periodicU && std::fabs(a.u - b.u) > 0.5 * size.x) {
            // With a period of 6, neighbours at 5.9 and 0.1 differ by 5.8, more than 3. Their
            // midpoint would be 3.0, on the far side of the surface, so 5.9 becomes the guess.
            u = a.u;
        }
        if (periodicV && std::fabs(a.v - b.v) > 0.5 * size.y) {
            v = a.v;
        }
        const double tolerance = std::sqrt(squaredTolerance);
        std::uint8_t found = 0;
        SurfaceProjectionResult foot{};
        const Point2 guess(u, v);
        // A projection that fails or finds nothing is no error: the interpolated guess is inserted
        // and the status stays 0.
        if (partnerSurface->ProjectPointNear(domain, point, guess, &tolerance, 0, found, foot) == 0 && found != 0) {
            double ru = foot.uv.x;
            double rv = foot.uv.y;
            // The foot may come back a period away from the guess. With a period of 6, a guess of
            // 5.9 and a foot at 0.05 give 6.05, which keeps the polygon continuous.
            const bool unwrappedU = !periodicU || palvex::detail::UnwrapTowards(ru, u, size.x) == 0;
            const bool unwrappedV = !periodicV || palvex::detail::UnwrapTowards(rv, v, size.y) == 0;
            // Both coordinates are replaced together or not at all, so a projected u never goes
            // with a guessed v.
            if (unwrappedU && unwrappedV && std::isfinite(ru) && std::isfinite(rv)) {
                u = ru;
                v = rv;
            } else {
                status = -1;
            }
        }
    }
    partnerUVs.InsertAt(i, Narrow(u, v));
    return status;
}

void ResolveSeamPointIndex(const RkgArray<RkTessSamplePoint>& samples, std::uint32_t j, const Point3& point,
                           std::uint32_t& indexInOut, RkPoolOfPoints& pool, std::uint8_t reuse) {
    // This early return lets both seam samples share one index: the second call finds the index
    // that the first one settled.
    if (indexInOut != RkTessSamplePoint::kNoPoolIndex) {
        return;
    }
    if (reuse != 0) {
        // Sample j may have no index yet; the test below then still adds the point.
        indexInOut = samples[static_cast<std::int32_t>(j)].poolIndex;
    }
    if (indexInOut == RkTessSamplePoint::kNoPoolIndex) {
        indexInOut = pool.AddPoint3d(point);
    }
}

namespace {

// What differs between the u and the v seam.
struct SeamSide {
    bool alongU;
    // Few samples: the seam samples copy a neighbour's parameter.
    std::uint32_t fewSamples;
};

// Works on the step from the sample before state.index to the one at it; at index 0 the former is
// the previous coedge's end, known through state.previousUV alone. The array grows by up to two
// samples. With index 3 and no neighbour on the seam, the new samples go to 3 and 4 and the index
// ends at 5.
void InsertSeamCrossing(LoopPolygonState& state, double t, RkgArray<UVFloatPair>* partnerUVs,
                        const RkgSurface* partnerSurface, const SeamSide& side) {
    RkgArray<RkTessSamplePoint>& samples = *state.points;
    const std::uint32_t n = samples.size;
    const std::uint32_t i = state.index;

    UVFloatPair high = state.seamPointHigh;
    UVFloatPair low = high;
    Point2 at3d = Widen(high);
    if (side.alongU) {
        // The seam coordinate is set to the exact domain edges, so the two samples differ by the
        // full period whatever rounding the crossing had.
        high.u = state.uMax;
        low = UVFloatPair{state.uMin, high.v};
        // Clamped: the crossing's v may stray just outside the domain.
        at3d = Box2ClampPoint(state.uvDomain, Widen(high));
    } else {
        high.v = state.vMax;
        low = UVFloatPair{high.u, state.vMin};
        at3d = Widen(high);
    }
    state.seamPointHigh = high;
    state.seamPointLow = low;
    {
        Point3 grid[1] = {Point3(0.0, 0.0, 0.0)};
        // A failed evaluation leaves state.seamPoint3d as it was.
        if (state.surface != nullptr && state.surface->Evaluate(at3d, 0, nullptr, 0, grid) == 0) {
            state.seamPoint3d = grid[0];
        }
    }

    const auto parameter = [&](std::uint32_t k) { return samples[static_cast<std::int32_t>(k)].parameter; };
    if (n <= side.fewSamples) {
        state.crossingParameter = side.alongU && i > 0 ? parameter(i - 1) : parameter(0);
    } else if (i == 0) {
        state.crossingParameter = parameter(0) + t * (parameter(1) - parameter(0));
    } else {
        // Parameters 0.4 and 0.6 with t = 0.25 give 0.45.
        state.crossingParameter = parameter(i - 1) + t * (parameter(i) - parameter(i - 1));
    }

    const float previousS = side.alongU ? state.previousUV.u : state.previousUV.v;
    const float currentS = side.alongU ? state.currentUV.u : state.currentUV.v;
    const bool wrapped = state.wrappedAboveMax != 0 || state.wrappedBelowMin != 0;
    // Upwards (previous near the low edge): the low seam sample comes first.
    const bool lowFirst = wrapped && currentS > previousS;
    const UVFloatPair first = lowFirst ? low : high;
    const UVFloatPair second = lowFirst ? high : low;

    std::uint32_t poolIndex = RkTessSamplePoint::kNoPoolIndex;
    // Captures poolIndex by reference, so it has to be called after ResolveSeamPointIndex, or the
    // sample would carry no index.
    const auto seamSample = [&](const UVFloatPair& uv) {
        RkTessSamplePoint sample;
        sample.parameter = state.crossingParameter;
        sample.point = state.seamPoint3d;
        sample.poolIndex = poolIndex;
        sample.uv = Widen(uv);
        return sample;
    };
    const auto coincide = [&](const Point3& p, const Point3& q) {
        return Point3SquaredDistance(p, q) <= state.squaredTolerance;
    };
    // Rereads both UVs around the moved index. It is called after the index has advanced, so index
    // - 1 exists.
    const auto follow = [&]() {
        state.previousUV = samples[static_cast<std::int32_t>(state.index - 1)].GetUVFloats();
        state.currentUV = samples[static_cast<std::int32_t>(state.index)].GetUVFloats();
    };

    const Point3 first3d = SurfacePoint(state.surface, Widen(first));
    // Compared in 3D, not in UV, so that a sample on either edge of the domain counts as lying on
    // the seam.
    const bool previousOnSeam = coincide(SurfacePoint(state.surface, Widen(state.previousUV)), first3d);
    // At index 0 the previous sample belongs to another coedge and cannot be overwritten in this
    // array, so a seam sample is inserted even when the two coincide.
    if (!previousOnSeam || i == 0) {
        if (partnerUVs != nullptr) {
            InsertPartnerUV(samples, i, first3d, *partnerUVs, partnerSurface, state.squaredTolerance);
        }
        // At the junction sample 0 is the current sample: its pool point is
        // the seam point only when it lies there too.
        const bool reuse = i == 0 && previousOnSeam && coincide(samples[0].point, first3d);
        // Between two coedges the previous sample is the previous coedge's
        // last one, already written on lastPoolIndex: a seam point there is
        // that point, not a new one the stripes would never use.
        if (i == 0 && previousOnSeam && state.lastPoolIndex != -1 &&
            !(reuse && samples[0].poolIndex != RkTessSamplePoint::kNoPoolIndex)) {
            poolIndex = static_cast<std::uint32_t>(state.lastPoolIndex);
        }
        // For i > 0 reuse is false and no index is set yet, so this adds a new pool point.
        ResolveSeamPointIndex(samples, 0 < i ? i - 1 : 0, state.seamPoint3d, poolIndex, *state.pool, reuse ? 1 : 0);
        samples.InsertAt(i, seamSample(first));
        state.index += 1;
        follow();
    } else {
        // The previous sample becomes the seam sample but keeps its pool index if it has one. No
        // sample is added, so state.index and the partner pairs stay as they are.
        ResolveSeamPointIndex(samples, i - 1, state.seamPoint3d, poolIndex, *state.pool, 1);
        samples[static_cast<std::int32_t>(i - 1)] = seamSample(first);
    }

    // Read again, since the first seam sample may have moved the current one up by one.
    const std::uint32_t c = state.index;
    const Point3 second3d = SurfacePoint(state.surface, Widen(second));
    if (coincide(SurfacePoint(state.surface, Widen(state.currentUV)), second3d)) {
        // The index settled for the first seam sample is kept, so the current sample gives up its
        // own in favour of the shared one.
        ResolveSeamPointIndex(samples, c, state.seamPoint3d, poolIndex, *state.pool, 1);
        samples[static_cast<std::int32_t>(c)] = seamSample(second);
        return;
    }
    if (partnerUVs != nullptr) {
        // The neighbour before is now the first seam sample, at practically the same 3D point, so
        // the interpolation starts close to that sample's pair.
        InsertPartnerUV(samples, c, second3d, *partnerUVs, partnerSurface, state.squaredTolerance);
    }
    ResolveSeamPointIndex(samples, c, state.seamPoint3d, poolIndex, *state.pool, 0);
    samples.InsertAt(c, seamSample(second));
    state.index += 1;
    follow();
}

}  // namespace

void InsertSeamCrossingU(LoopPolygonState& state, double t, RkgArray<UVFloatPair>* partnerUVs,
                         const RkgSurface* partnerSurface) {
    // With two samples the u seam copies a neighbour's parameter, while the v seam, with its limit
    // of 1, still interpolates.
    InsertSeamCrossing(state, t, partnerUVs, partnerSurface, SeamSide{true, 2});
}

void InsertSeamCrossingV(LoopPolygonState& state, double t, RkgArray<UVFloatPair>* partnerUVs,
                         const RkgSurface* partnerSurface) {
    InsertSeamCrossing(state, t, partnerUVs, partnerSurface, SeamSide{false, 1});
}
