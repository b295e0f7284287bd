// UV points of a coedge on a surface closed in one direction (cylinders,
// cones, spheres, revolutions): the seam side of each sample, the poles whose
// projections spread over the period, the last sample predicted along the
// last step to the domain boundary, and the corner samples that lead the
// polygon along a degenerate boundary across the seam.

#include <algorithm>
#include <cmath>
#include <utility>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/TessSettings.h"
#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

using palvex::detail::IsFinitePoint;
using palvex::detail::IsFiniteUV;
using palvex::detail::StoreUVAsFloats;

// A direction counts only when its flag is set, and both of its bounds are tested with a strict
// comparison, so a point exactly one tolerance away is off the seam and a zero tolerance matches
// nothing.
bool IsOnClosedSeam(const Point2& uv, std::uint8_t closedU, std::uint8_t closedV, const Box2& domain,
                    double toleranceU, double toleranceV) {
    if (closedU != 0 &&
        (std::fabs(uv.x - domain.min.x) < toleranceU || std::fabs(uv.x - domain.max.x) < toleranceU)) {
        return true;
    }
    return closedV != 0 &&
           (std::fabs(uv.y - domain.min.y) < toleranceV || std::fabs(uv.y - domain.max.y) < toleranceV);
}

// One candidate on a bound is enough, because a point on the seam can project to either side of
// the period. The sweep then has to pick the side itself instead of trusting the order of the
// list.
bool AnyOnClosedSeam(const RkgArray<Point2>& candidates, std::uint8_t closedU, std::uint8_t closedV,
                     const Box2& domain, double toleranceU, double toleranceV) {
    for (std::uint32_t i = 0; i < candidates.size; ++i) {
        if (IsOnClosedSeam(candidates.data[i], closedU, closedV, domain, toleranceU, toleranceV)) {
            return true;
        }
    }
    return false;
}

// A step counts as a crossing when it is longer than half the extent. With u from 0 to 10, a at
// 9.5 and b at 0.5, the step is 9 but b is only 1 away from a - 10, so crossU flips. The flags are
// toggled, not set, so callers clear them first. A u crossing returns before v is looked at, so
// one call changes at most one flag.
bool DetectSeamCrossing(const Point2& a, const Point2& b, const Box2& domain, bool& crossU, bool& crossV) {
    const double du = domain.max.x - domain.min.x;
    const double dv = domain.max.y - domain.min.y;
    const double stepU = std::fabs(b.x - a.x);
    if (stepU > std::fabs(b.x - (a.x + du)) || stepU > std::fabs(b.x - (a.x - du))) {
        crossU = !crossU;
        return true;
    }
    const double stepV = std::fabs(b.y - a.y);
    if (stepV > std::fabs(b.y - (a.y + dv)) || stepV > std::fabs(b.y - (a.y - dv))) {
        crossV = !crossV;
        return true;
    }
    return false;
}

namespace {

double Distance3(const Point3& a, const Point3& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Both coordinates must hold the marker value; it stands for a sample whose UV point has not been
// computed yet.
bool IsMarker(const Point2& uv) { return uv.x == RkTessSamplePoint::kNoUV && uv.y == RkTessSamplePoint::kNoUV; }

// State shared by the steps of one sweep. It refers to the caller's samples, domain and surface,
// so it must not outlive the call, and it sees UV points and samples as they are written or
// appended. Closed and Free let one body serve both cases: Closed is the periodic coordinate, Free
// the one along the seam.
struct ClosedOneSweep {
    const RkgSurface& surface;
    const Box2& domain;
    RkgArray<RkTessSamplePoint>& samples;
    double tolerance;
    double seam;
    double g;
    double sign;
    bool closedU;
    std::uint8_t samplesHaveUV;

    bool Checked(const RkgArray<Point2>& list) const { return palvex::detail::HasFiniteCandidates(list); }

    // The walk gets twice the seam tolerance, so its shortcut is refused in a wider band than the
    // one OnSeam tests. A sample near a bound therefore gets the full candidate list.
    bool Candidates(std::uint32_t i, const Point2* hint, RkgArray<Point2>& list) const {
        return palvex::detail::WalkSampleCandidates(surface, domain, closedU ? 1 : 0, closedU ? 0 : 1, 2.0 * seam,
                                                    samples.data[i], tolerance, samplesHaveUV, hint, list);
    }

    // Uses the samples i - 1 and i, so i must be at least 1.
    bool Midpoint(std::uint32_t i, const Point2* hint, RkgArray<Point2>& list) const {
        return palvex::detail::MidpointCandidates(surface, samples.data[i - 1].point, samples.data[i].point,
                                                  tolerance, hint, list);
    }

    bool OnSeam(const RkgArray<Point2>& list) const {
        return AnyOnClosedSeam(list, closedU ? 1 : 0, closedU ? 0 : 1, domain, seam, seam);
    }

    // The seam side by the travel d in the other coordinate.
    double Side(double d) const {
        if (closedU) {
            return sign * d < 0.0 ? domain.min.x : domain.max.x;
        }
        return sign * d < 0.0 ? domain.max.y : domain.min.y;
    }
    static double& Closed(Point2& p, bool u) { return u ? p.x : p.y; }
    static double Free(const Point2& p, bool u) { return u ? p.y : p.x; }
    double Low() const { return closedU ? domain.min.x : domain.min.y; }
    double High() const { return closedU ? domain.max.x : domain.max.y; }
};

// The two samples that lead the polygon from the last point c along the
// degenerate boundary across the seam, away from the previous end.
void AppendCornerSamples(const ClosedOneSweep& sweep, const Point2& c, const Point2& previousEnd, double du,
                         double dv, RkgArray<RkTessSamplePoint>& samples) {
    const Box2& domain = sweep.domain;
    const double s = sweep.seam;
    bool crossing = false;
    Point2 first;
    Point2 second;
    if (sweep.closedU) {
        const double d = c.x - previousEnd.x;
        if (std::fabs(c.y - domain.max.y) < s) {
            crossing = std::fabs(d) > s && sweep.sign * d < 0.0 &&
                       std::fabs(c.x - previousEnd.x) > std::fabs(c.x - (previousEnd.x + du));
        } else if (std::fabs(c.y - domain.min.y) < s) {
            crossing = std::fabs(d) > s && sweep.sign * d > 0.0 &&
                       std::fabs(c.x - previousEnd.x) > std::fabs(c.x - (previousEnd.x - du));
        }
        // Both corners are worked out from c before anything is inserted, as c may refer to a UV
        // point inside the array that is about to grow.
        first = d > 0.0 ? Point2(domain.max.x, c.y) : Point2(domain.min.x, c.y);
        second = d > 0.0 ? Point2(domain.min.x, c.y) : Point2(domain.max.x, c.y);
    } else {
        const double d = c.y - previousEnd.y;
        if (std::fabs(c.x - domain.max.x) < s) {
            crossing = std::fabs(d) > s && sweep.sign * d < 0.0 &&
                       std::fabs(c.y - previousEnd.y) > std::fabs(c.y - (previousEnd.y + dv));
        } else if (std::fabs(c.x - domain.min.x) < s) {
            crossing = std::fabs(d) > s && sweep.sign * d > 0.0 &&
                       std::fabs(c.y - previousEnd.y) > std::fabs(c.y - (previousEnd.y - dv));
        }
        first = d > 0.0 ? Point2(c.x, domain.max.y) : Point2(c.x, domain.min.y);
        second = d > 0.0 ? Point2(c.x, domain.min.y) : Point2(c.x, domain.max.y);
    }
    if (!crossing) {
        return;
    }
    // Copied by value because the inserts below can move the array. Both corners repeat the
    // parameter and the 3D point, so only the UV point advances.
    const RkTessSamplePoint last = samples.data[samples.size - 1];
    RkTessSamplePoint corner;
    corner.parameter = last.parameter;
    corner.point = last.point;
    corner.poolIndex = RkTessSamplePoint::kNoPoolIndex;
    StoreUVAsFloats(corner, first);
    InsertUVPointRecord(samples, samples.size, corner);
    StoreUVAsFloats(corner, second);
    InsertUVPointRecord(samples, samples.size, corner);
}

}  // namespace

// Sample 0 is projected first but written last, since its seam side may depend on sample 1. The
// loop resolves each later sample from the one before it, and the last may be extrapolated instead
// of projected. On a failure the UV points of earlier samples are already overwritten while sample
// 0 is not.
std::int32_t ComputeCoEdgeUVPointsClosedOne(std::uint8_t coEdgeDirection, std::uint8_t loopOrientation,
                                            double tolerance, const RkgSurface& surface, const Box2& domain,
                                            std::uint8_t cornerFlag, std::uint8_t closedU, std::uint8_t closedV,
                                            const Point2* previousEnd, RkgArray<RkTessSamplePoint>& samples,
                                            std::uint8_t* resolvedOffSeam, std::uint8_t samplesHaveUV) {
    // Taken before the sweep, so corner samples appended in the loop are not visited.
    const std::uint32_t count = samples.size;
    if (count == 0) {
        return 0;
    }
    const bool inU = closedU != 0;
    const double du = domain.max.x - domain.min.x;
    const double dv = domain.max.y - domain.min.y;
    const double period = inU ? du : dv;
    // The negated comparison also rejects a NaN period. Exactly one closed flag must be set,
    // because everything below treats the other coordinate as free.
    if (!(period > 0.0) || !std::isfinite(du) || !std::isfinite(dv) || !std::isfinite(tolerance) ||
        (closedU != 0) == (closedV != 0)) {
        return -1;
    }
    const double g = GetTessContextFlag() != 0 ? *GetTessGranularity() : *GetTessSmallestThickness();
    const double granularity = *GetTessGranularity();
    ClosedOneSweep sweep{surface, domain, samples, tolerance, SurfaceUVTolerance(surface, tolerance, domain, closedU,
                                                                                 closedV),
                         g, coEdgeDirection == loopOrientation ? 1.0 : -1.0, inU, samplesHaveUV};

    // Very short coedges project with a tolerance scaled to their first step.
    if (count >= 2 && count < 4 && tolerance / g < 2.0) {
        if (!IsFinitePoint(samples.data[0].point) || !IsFinitePoint(samples.data[1].point)) {
            return -1;
        }
        const double d01 = Distance3(samples.data[0].point, samples.data[1].point);
        if (d01 < 0.1) {
            sweep.tolerance = std::max(tolerance * d01, 1e-12);
        }
    }

    RkgArray<Point2> previous;
    RkgArray<Point2> current;
    RkgArray<Point2> middle;
    if (!sweep.Candidates(0, nullptr, previous)) {
        return -1;
    }
    bool firstOnSeam = sweep.OnSeam(previous);
    if (previous.size >= 5) {
        // A pole: its projections spread over the period.
        const double at = ClosedOneSweep::Closed(previous.data[0], inU);
        for (std::uint32_t j = 1; j < previous.size; ++j) {
            // One candidate more than half a period from the first is enough to call the sample a
            // pole. The low bound is then only a provisional value; the code after the loop
            // replaces it once sample 1 is known.
            if (std::fabs(ClosedOneSweep::Closed(previous.data[j], inU) - at) > period / 2.0) {
                firstOnSeam = true;
                ClosedOneSweep::Closed(previous.data[0], inU) = sweep.Low();
                break;
            }
        }
    }
    std::uint32_t seamCount = firstOnSeam ? 1 : 0;
    // Kept unrounded and apart from the samples: until the end, samples.data[0].uv still holds
    // what the caller left there.
    Point2 first = previous.data[0];
    Point2 hint = previous.data[0];
    bool previousOnSeam = firstOnSeam;

    for (std::uint32_t i = 1; i < count; ++i) {
        const bool last = i + 1 == count;
        bool predicted = false;
        bool accepted = false;
        Point2 prediction;
        double predictionError = 0.0;
        if (last && i >= 2) {
            // The step needs the two samples before the last. For i = 2 the earlier one is sample
            // 0, whose result lives in first; if it is on the seam its side is still open, so the
            // stored UV point is read and may be the marker.
            Point2 e = i == 2 && !firstOnSeam ? first : samples.data[i - 2].uv;
            if (IsMarker(e) && count == 3 && firstOnSeam && previousOnSeam) {
                const Point2 before = samples.data[i - 1].uv;
                // With three samples running along the seam, sample 0 borrows the closed
                // coordinate of sample 1 and keeps its own free one, so the step runs straight
                // along the seam.
                e = inU ? Point2(before.x, first.y) : Point2(first.x, before.y);
            }
            if (e.x != RkTessSamplePoint::kNoUV && e.y != RkTessSamplePoint::kNoUV) {
                const Point2 a = samples.data[i - 1].uv;
                const Point2 w(a.x - e.x, a.y - e.y);
                double enter = 0.0;
                double exit = 1.0;
                // Follows the last step to where it leaves the domain: from e = (5, 7) to a = (5,
                // 8) with vmax = 10, exit is 2 and the prediction is (5, 10). When the line misses
                // the box or w is zero, exit stays 1 and the clamp brings a + w into the domain.
                palvex::detail::Box2IntersectLine(domain, a, w, enter, exit);
                prediction = Box2ClampPoint(domain, Point2(a.x + exit * w.x, a.y + exit * w.y));
                if (!IsFiniteUV(prediction) || !IsFinitePoint(samples.data[i].point)) {
                    return -1;
                }
                predicted = true;
                Point3 onSurface;
                const std::int32_t status = surface.Evaluate(prediction, 0, nullptr, 1, &onSurface);
                if (status != 0) {
                    return status;
                }
                predictionError = Distance3(onSurface, samples.data[i].point);
                // A prediction this close to the sample's 3D point is taken without projecting,
                // which also avoids choosing a seam side for it.
                accepted = predictionError <= granularity;
            }
        }
        if (!accepted) {
            if (!sweep.Candidates(i, &hint, current)) {
                return -1;
            }
            if (predicted) {
                for (std::uint32_t k = 0; k < current.size && !accepted; ++k) {
                    Point3 onSurface;
                    const std::int32_t status = surface.Evaluate(current.data[k], 0, nullptr, 1, &onSurface);
                    if (status != 0) {
                        return status;
                    }
                    // The prediction also wins when some candidate is not at least twice as close.
                    // With a prediction error of 0.03, a candidate at 0.02 keeps the prediction,
                    // while the projection is used if every candidate is within 0.01.
                    accepted = 2.0 * Distance3(onSurface, samples.data[i].point) - predictionError > -1e-8;
                }
            }
        }

        Point2 r;
        // An accepted prediction inherits the seam state of the previous sample and does not add
        // to seamCount.
        bool onSeam = previousOnSeam;
        if (accepted) {
            r = prediction;
            // The resolved point is written to entry 0 below, so the list must have one even when
            // no projection was made.
            if (current.size == 0) {
                current.Append(r);
            }
        } else if (!sweep.OnSeam(current)) {
            onSeam = false;
            r = current.data[0];
            bool crossU = false;
            bool crossV = false;
            DetectSeamCrossing(previous.data[0], current.data[0], domain, crossU, crossV);
            // After a crossing, the last point may still lie a period away from the previous end.
            // It is then moved onto the bound nearer that end, so the two meet on the same side of
            // the seam.
            if (last && previousEnd != nullptr && coEdgeDirection == 0) {
                bool endU = false;
                bool endV = false;
                if (crossU) {
                    DetectSeamCrossing(r, *previousEnd, domain, endU, endV);
                    if (endU) {
                        r.x = Nearer(previousEnd->x, domain.min.x, domain.max.x);
                    }
                } else if (crossV) {
                    DetectSeamCrossing(r, *previousEnd, domain, endU, endV);
                    if (endV) {
                        r.y = Nearer(previousEnd->y, domain.min.y, domain.max.y);
                    }
                }
            }
        } else {
            onSeam = true;
            ++seamCount;
            r = current.data[0];
            const double d = ClosedOneSweep::Free(current.data[0], inU) - ClosedOneSweep::Free(previous.data[0], inU);
            const double threshold = inU ? g : 10.0 * g;
            // A reference into r, so each assignment below changes the point that gets stored.
            double& closed = ClosedOneSweep::Closed(r, inU);
            // Along the seam the direction of travel decides the side. A shorter move is too small
            // to give a reliable direction, so the sample stays on the side of the previous one.
            if (std::fabs(d) > threshold && previousOnSeam) {
                closed = sweep.Side(d);
            } else if (previousOnSeam) {
                // The hint is the previous sample's resolved point, which already has its side.
                closed = Nearer(inU ? hint.x : hint.y, sweep.Low(), sweep.High());
            } else if (!PickNearer(inU ? hint.x : hint.y, sweep.Low(), sweep.High(), sweep.seam, &closed)) {
                // Coming from off the seam with no clear nearer bound, the midpoint of the two
                // samples shows which way the edge went.
                if (!sweep.Midpoint(i, &hint, middle)) {
                    return -1;
                }
                const Point2 mid = middle.data[0];
                if (sweep.OnSeam(middle)) {
                    const double d2 = ClosedOneSweep::Free(current.data[0], inU) - ClosedOneSweep::Free(mid, inU);
                    if (std::fabs(d2) > g) {
                        closed = sweep.Side(d2);
                        // The previous sample sits on the same side.
                        Point2& before = i == 1 ? first : samples.data[i - 1].uv;
                        ClosedOneSweep::Closed(before, inU) = closed;
                    } else {
                        closed = inU ? mid.x : mid.y;
                    }
                } else {
                    closed = inU ? mid.x : mid.y;
                }
            }
        }
        previousOnSeam = onSeam;
        // The sample gets the rounded point, while the list and the hint carry the unrounded r on,
        // so rounding does not build up from sample to sample. Entry 0 must be set before the
        // swap, as the next sample measures its step from previous.data[0].
        StoreUVAsFloats(samples.data[i], r);
        current.data[0] = r;
        palvex::detail::SwapCandidates(previous, current);
        hint = r;
        // Only the last sample can be accepted, so corners are appended at most once.
        if (accepted && previousEnd != nullptr && cornerFlag == 0) {
            AppendCornerSamples(sweep, samples.data[i].uv, *previousEnd, du, dv, samples);
        }
    }

    // Read after the loop, since appended corners change the size and may move the array the
    // reference points into.
    const std::uint32_t n = samples.size;
    RkTessSamplePoint& head = samples.data[0];
    // Equality means that the first sample and each later one were resolved on the seam, with no
    // prediction taken and no corners added.
    if (previousEnd != nullptr && seamCount == n && n >= 3) {
        head.uv = first;
        if (firstOnSeam) {
            ClosedOneSweep::Closed(head.uv, inU) = ClosedOneSweep::Closed(samples.data[1].uv, inU);
        }
        return 0;
    }
    if (!firstOnSeam || n < 2) {
        head.uv = first;
        return 0;
    }
    // Sample 0 is settled backwards from sample 1: the same side if that is on the seam, else the
    // bound it is clearly nearer to, else the midpoint between them.
    const Point2 second = samples.data[1].uv;
    if (IsOnClosedSeam(second, closedU, closedV, domain, sweep.seam, sweep.seam)) {
        ClosedOneSweep::Closed(first, inU) = inU ? second.x : second.y;
    } else if (!PickNearer(inU ? second.x : second.y, sweep.Low(), sweep.High(), sweep.seam,
                           &ClosedOneSweep::Closed(first, inU))) {
        if (!sweep.Midpoint(1, &hint, middle)) {
            return -1;
        }
        const Point2 mid = middle.data[0];
        if (sweep.OnSeam(middle)) {
            // The travel is measured from the first sample's own first
            // candidate, which f still holds in the free coordinate.
            const double d = ClosedOneSweep::Free(first, inU) - ClosedOneSweep::Free(mid, inU);
            ClosedOneSweep::Closed(first, inU) = std::fabs(d) > g ? sweep.Side(d) : (inU ? mid.x : mid.y);
        } else {
            ClosedOneSweep::Closed(first, inU) = inU ? mid.x : mid.y;
            // Set only here and not cleared anywhere in this function, so the caller has to
            // initialise it.
            if (resolvedOffSeam != nullptr) {
                *resolvedOffSeam = 1;
            }
        }
    }
    head.uv = first;
    return 0;
}
