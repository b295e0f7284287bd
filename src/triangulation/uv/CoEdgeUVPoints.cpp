/*
 * Gives each sample of a coedge a UV point on the face's surface. The main function tries an exact
 * mapping for a side of the face's own blend, then hands closed surfaces to their own routines if
 * periodic handling is on, and otherwise runs the loop here. That loop takes the UV curve's point
 * where it meets the 3D sample and falls back on given UVs or projection. Samples must be handled
 * in order, because the offset found at one, and without a UV curve its UV point too, steers the
 * choice at the next.
 */
#include "triangulation/uv/CoEdgeUVPoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

using palvex::detail::IsFinitePoint;
using palvex::detail::IsFiniteUV;
using palvex::detail::StoreUVAsFloats;

namespace {

// Left squared because the results are only compared with each other.
double SquaredDistance(const Point2& a, const Point2& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double Distance3(const Point3& a, const Point3& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// An empty list passes, so the caller tests the size separately.
bool AllFinite(const RkgArray<Point2>& candidates) {
    for (std::uint32_t i = 0; i < candidates.size; ++i) {
        if (!IsFiniteUV(candidates.data[i])) {
            return false;
        }
    }
    return true;
}

void SetSingle(RkgArray<Point2>& list, const Point2& uv) {
    list.Reserve(1);
    list.size = 1;
    list.data[0] = uv;
}

// A boundary curve of the face's own blend surface: its UV points follow from
// the curve parameter and the side of the blend it bounds.
bool MapsExactly(const RkgCurve& curve, const RkgSurface& surface) {
    if (!curve.IsOfType(RkgTypeBoundaryCurve) || !surface.IsOfType(RkgTypeBlendSurface)) {
        return false;
    }
    return static_cast<const RkgBoundaryCurve&>(curve).GetBlendSurface() == &surface;
}

// Relies on MapsExactly having returned true, since both casts are unchecked. A failure part way
// leaves the earlier samples with their new UVs.
std::int32_t MapBoundaryCurve(const RkgCurve& curve, const RkgSurface& surface,
                              RkgArray<RkTessSamplePoint>& samples) {
    const auto& boundary = static_cast<const RkgBoundaryCurve&>(curve);
    const auto& blend = static_cast<const RkgParamSurface&>(surface);
    const double side = boundary.GetBoundIndex() != 0 ? 1.0 : 0.0;
    const bool mapParameter = !curve.IsOfType(RkgTypeBSplineCurve);
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        RkTessSamplePoint& sample = samples.data[i];
        const double t = mapParameter ? curve.MapParameter(sample.parameter) : sample.parameter;
        // (t, side) is the blend's implicit pair: back into its caller
        // parameters (flag 0), the ones the face's domain holds.
        const Point2 uv = RkgSurface::ConvertUV(blend.GetParametrization(), Point2(t, side), 0);
        if (!IsFiniteUV(uv)) {
            return -1;
        }
        StoreUVAsFloats(sample, uv);
    }
    return 0;
}

}  // namespace

// The list must not be empty, as an entry is read in any case. For reference (0, 0) and candidates
// (6.2, 0) and (-0.1, 0), the squared distances 38.44 and 0.01 pick the second. Equal distances
// keep the earlier candidate, and if no distance is finite the first one is returned.
void NearestUVCandidate(Point2& out, const Point2& reference, const RkgArray<Point2>& candidates) {
    std::uint32_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < candidates.size; ++i) {
        const double d = SquaredDistance(reference, candidates.data[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    out = candidates.data[best];
}

// The margin is a millionth of the domain's extent in each direction. For u from 0 to 10 it is
// 0.00001: u = -0.000004 moves to 0 and gives false, while u = -0.001 stays as it is and gives
// true. The comparison is strict, so a direction of zero extent snaps nothing.
bool SnapUVIntoBox(const Box2& domain, Point2& uv) {
    const double epsU = 1e-6 * (domain.max.x - domain.min.x);
    const double epsV = 1e-6 * (domain.max.y - domain.min.y);
    if (uv.x < domain.min.x) {
        if (domain.min.x - uv.x < epsU) {
            uv.x = domain.min.x;
            return false;
        }
        return true;
    }
    if (uv.x > domain.max.x) {
        if (uv.x - domain.max.x < epsU) {
            uv.x = domain.max.x;
            return false;
        }
        return true;
    }
    if (uv.y < domain.min.y) {
        if (domain.min.y - uv.y < epsV) {
            uv.y = domain.min.y;
            return false;
        }
        return true;
    }
    if (uv.y > domain.max.y) {
        if (uv.y - domain.max.y < epsV) {
            uv.y = domain.max.y;
            return false;
        }
        return true;
    }
    return false;
}

// Carries the sample's position within the sample parameters over to the curve's interval,
// linearly. With parameters from 2 to 6 and the interval 0 to 1, a sample at 3 gives s = 0.25, so
// t is 0.25 in the same sense and 0.75 against it. The sample array must not be empty.
std::int32_t EvaluateUVCurveAtSample(std::uint32_t index, const RkgCurve& uvCurve, std::uint8_t sameSense,
                                     const Interval& interval, const RkgArray<RkTessSamplePoint>& samples,
                                     Point2& out) {
    const double first = samples[0].parameter;
    const double span = samples[static_cast<std::int32_t>(samples.size - 1)].parameter - first;
    // A single sample, or equal first and last parameters, leaves no range to divide by.
    if (span == 0.0 || !std::isfinite(span)) {
        return -1;
    }
    const double length = interval.max - interval.min;
    const double s = length * (samples[static_cast<std::int32_t>(index)].parameter - first) / span;
    const double t = sameSense != 0 ? interval.min + s : interval.max - s;
    if (!std::isfinite(t)) {
        return -1;
    }
    const double tolerance = 5e-9;
    Point3 point;
    const std::int32_t status = uvCurve.Evaluate(t, 0, &tolerance, 0, &point);
    if (status != 0) {
        return status;
    }
    // The UV curve is evaluated as a 3D point whose x and y hold u and v.
    out = Point2(point.x, point.y);
    return 0;
}

namespace palvex::detail {

// Unlike AllFinite, this refuses an empty list, so after true the first entry may be read.
bool HasFiniteCandidates(const RkgArray<Point2>& list) {
    if (list.size == 0) {
        return false;
    }
    for (std::uint32_t k = 0; k < list.size; ++k) {
        if (!IsFiniteUV(list.data[k])) {
            return false;
        }
    }
    return true;
}

// Only the value 1 takes the sample's own UV; every other value projects the point. Both ways end
// in the same finiteness check, so a bad stored UV fails too.
bool SampleCandidates(const RkgSurface& surface, const RkTessSamplePoint& sample, double tolerance,
                      std::uint8_t samplesHaveUV, const Point2* hint, RkgArray<Point2>& list) {
    if (samplesHaveUV == 1) {
        list.Reserve(1);
        list.size = 1;
        list.data[0] = sample.uv;
    } else if (!IsFinitePoint(sample.point) ||
               ProjectWithRetry(surface, sample.point, tolerance, 1, hint, 0, list) != 0) {
        return false;
    }
    return HasFiniteCandidates(list);
}

// Starts from the hint and settles for the single foot the walk finds. A missing walk function, a
// nonzero status, nothing found or a foot that is not finite all fall through to SampleCandidates,
// which may return several candidates.
bool WalkSampleCandidates(const RkgSurface& surface, const Box2& box, std::uint8_t closedU, std::uint8_t closedV,
                          double seamTolerance, const RkTessSamplePoint& sample, double tolerance,
                          std::uint8_t samplesHaveUV, const Point2* hint, RkgArray<Point2>& list) {
    const auto walkFoot = SurfaceProjection().walkFoot;
    if (samplesHaveUV != 1 && hint != nullptr && walkFoot != nullptr && IsFinitePoint(sample.point)) {
        std::uint8_t found = 0;
        Point2 foot;
        if (walkFoot(surface, sample.point, tolerance, *hint, box, closedU, closedV, seamTolerance, found, foot) ==
                0 &&
            found != 0 && IsFiniteUV(foot)) {
            SetSingle(list, foot);
            return true;
        }
    }
    return SampleCandidates(surface, sample, tolerance, samplesHaveUV, hint, list);
}

// The point projected is the middle of the chord from a to b, which need not lie on the surface or
// on the edge.
bool MidpointCandidates(const RkgSurface& surface, const Point3& a, const Point3& b, double tolerance,
                        const Point2* hint, RkgArray<Point2>& list) {
    const Point3 middle((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
    if (!IsFinitePoint(middle) || ProjectWithRetry(surface, middle, tolerance, 1, hint, 0, list) != 0) {
        return false;
    }
    return HasFiniteCandidates(list);
}

// Clips the line p + s w against the box one axis at a time and keeps the overlap of the s ranges.
// For the box (0, 0) to (4, 2), p = (1, 1) and w = (1, 0), u gives -1 to 3 and v sets no limit, so
// enter is -1 and exit 3. On a miss neither output is written, so the caller must preset them.
void Box2IntersectLine(const Box2& box, const Point2& p, const Point2& w, double& enter, double& exit) {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    const double origin[2] = {p.x, p.y};
    const double direction[2] = {w.x, w.y};
    const double low[2] = {box.min.x, box.min.y};
    const double high[2] = {box.max.x, box.max.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A line parallel to this axis' bounds is either outside for good or not limited by them;
        // dividing would give infinities or NaN.
        if (direction[axis] == 0.0) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) {
                return;
            }
            continue;
        }
        double a = (low[axis] - origin[axis]) / direction[axis];
        double b = (high[axis] - origin[axis]) / direction[axis];
        if (a > b) {
            std::swap(a, b);
        }
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    // A zero direction leaves both ends infinite and so counts as a miss, even with p inside the
    // box.
    if (lo > hi || !std::isfinite(lo) || !std::isfinite(hi)) {
        return;
    }
    enter = lo;
    exit = hi;
}

}  // namespace palvex::detail

std::int32_t ComputeCoEdgeUVPoints(const RkCoEdge& coEdge, std::uint8_t coEdgeDirection, std::uint8_t loopOrientation,
                                   double tolerance, const RkgSurface& surface, const Box2& domain,
                                   std::uint8_t closedU, std::uint8_t closedV, const RkgCurve& curve,
                                   std::uint8_t cornerFlag, const Point2* previousEnd, std::uint8_t periodicHandling,
                                   std::uint8_t useUVCurve, RkgArray<RkTessSamplePoint>& samples,
                                   std::uint8_t* resolvedOffSeam, std::uint8_t samplesHaveUV) {
    // Cleared first because only the route for one closed direction receives this pointer.
    if (resolvedOffSeam != nullptr) {
        *resolvedOffSeam = 0;
    }
    if (MapsExactly(curve, surface)) {
        return MapBoundaryCurve(curve, surface, samples);
    }
    // The curve's interval is fetched only when the curve is used as a UV curve; otherwise the
    // inverted default stays and the loop does not read it.
    Interval interval(1.0, -1.0);
    if (useUVCurve != 0) {
        curve.GetInterval(interval);
    }
    if (periodicHandling != 0 && (closedU != 0 || closedV != 0)) {
        if (closedU != 0 && closedV != 0) {
            return ComputeCoEdgeUVPointsClosedUV(coEdgeDirection, loopOrientation, tolerance, surface, domain,
                                                 previousEnd, samples, samplesHaveUV);
        }
        return ComputeCoEdgeUVPointsClosedOne(coEdgeDirection, loopOrientation, tolerance, surface, domain,
                                              cornerFlag, closedU, closedV, previousEnd, samples, resolvedOffSeam,
                                              samplesHaveUV);
    }

    const double projectionTolerance =
        GetTessContextFlag() != 0 ? tolerance : SurfaceUVTolerance(surface, tolerance, domain, closedU, closedV);
    const std::uint8_t sameSense = coEdge.GetOrientationWithLoop() == coEdge.GetOrientationUV() ? 1 : 0;
    const double granularity = *GetTessGranularity();
    const bool withCurve = useUVCurve != 0;
    Point2 step(0.0, 0.0);
    bool firstRejected = false;
    Point2 firstCurvePoint;
    // Without the UV curve the hint is the previous sample's UV point,
    // starting at the previous coedge's end: never a made-up (0, 0).
    bool haveHint = !withCurve && previousEnd != nullptr;
    Point2 hint = haveHint ? *previousEnd : Point2();
    RkgArray<Point2> candidates;

    const std::uint32_t n = samples.size;
    for (std::uint32_t i = 0; i < n; ++i) {
        RkTessSamplePoint& sample = samples.data[i];
        if (!IsFinitePoint(sample.point) || !std::isfinite(sample.parameter)) {
            return -1;
        }
        bool found = false;
        std::uint8_t keep = 0;
        if (withCurve) {
            Point2 c;
            std::int32_t status = EvaluateUVCurveAtSample(i, curve, sameSense, interval, samples, c);
            if (status != 0) {
                return status;
            }
            if (!IsFiniteUV(c)) {
                return -1;
            }
            // Snapping comes before the evaluation, so the surface is evaluated at the corrected
            // point. A point left outside is still tried, and the projection is told so through
            // keep.
            keep = SnapUVIntoBox(domain, c) ? 1 : 0;
            Point3 onSurface;
            status = surface.Evaluate(c, 0, nullptr, 1, &onSurface);
            if (status != 0) {
                return status;
            }
            // The granularity is the largest 3D gap at which the curve's point is taken without
            // projecting. A first sample that fails here is remembered and judged again after the
            // loop, once its successors are known.
            if (Distance3(onSurface, sample.point) <= granularity) {
                SetSingle(candidates, c);
                found = true;
            } else if (i == 0) {
                firstRejected = true;
                firstCurvePoint = c;
            }
            // The curve's point serves as the hint even when it was rejected, so the choice among
            // several candidates stays near the curve.
            hint = c;
            haveHint = true;
        }
        if (!found) {
            if (samplesHaveUV == 1) {
                SetSingle(candidates, sample.uv);
            } else if (ProjectWithRetry(surface, sample.point, projectionTolerance, periodicHandling,
                                        haveHint ? &hint : nullptr, keep, candidates) != 0) {
                return -1;
            }
            if (candidates.size == 0 || !AllFinite(candidates)) {
                return -1;
            }
        }
        Point2 r = candidates.data[0];
        if (i + 1 == n && haveHint) {
            // With a UV curve, step is the last sample's offset from the curve; without one, it is
            // the last advance. Say the curve point is (5, 0) and the offset (0.1, 0), so the
            // prediction is (5.1, 0). A candidate (5.12, 0) is taken, being nearer than the curve
            // point, but if (5.4, 0) is the only one the curve point is kept.
            const Point2 prediction(hint.x + step.x, hint.y + step.y);
            Point2 nearest;
            NearestUVCandidate(nearest, prediction, candidates);
            // The curve point stands when it is strictly nearer the continued
            // offset; a previous sample's point never stands for this one.
            r = !withCurve || SquaredDistance(prediction, nearest) <= SquaredDistance(prediction, hint) ? nearest
                                                                                                         : hint;
        } else if (candidates.size > 1 && haveHint) {
            NearestUVCandidate(r, hint, candidates);
        }
        // Must be computed before the hint moves on to this sample, or the advance would come out
        // as nearly zero.
        step = haveHint ? Point2(r.x - hint.x, r.y - hint.y) : Point2();
        StoreUVAsFloats(sample, r);
        if (!withCurve) {
            hint = sample.uv;
            haveHint = true;
        }
    }

    // The first sample had no predecessor to steer it, so the next two are extended backwards. UVs
    // (0.2, 0) and (0.3, 0) give q = (0.1, 0); a curve point (0.09, 0) then replaces a stored
    // (6.38, 0). On a tie the curve point wins. Fewer than three samples give no direction to
    // extend.
    if (firstRejected && n >= 3) {
        const Point2 uv1 = samples.data[1].uv;
        const Point2 uv2 = samples.data[2].uv;
        const Point2 q(uv1.x + (uv1.x - uv2.x), uv1.y + (uv1.y - uv2.y));
        const Point2 stored = samples.data[0].uv;
        StoreUVAsFloats(samples.data[0],
                        SquaredDistance(firstCurvePoint, q) <= SquaredDistance(stored, q) ? firstCurvePoint : stored);
    }
    return 0;
}

void InsertUVPointRecord(RkgArray<RkTessSamplePoint>& samples, std::uint32_t index, const RkTessSamplePoint& record) {
    samples.InsertAt(index, record);
}
