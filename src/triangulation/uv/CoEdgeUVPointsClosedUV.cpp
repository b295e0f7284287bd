// UV points of a coedge on a surface closed in u and v (a torus): a point on
// a seam has two images, one on both seams four; each sample takes the image
// that continues the polygon, by the travel along the seam or the nearer
// bound.

#include <cmath>
#include <utility>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

using palvex::detail::IsFinitePoint;
using palvex::detail::StoreUVAsFloats;

// Both flags are cleared and then gathered over the whole list, so onU and onV may come from
// different candidates; an empty list gives false for both. Callers read the flags even when the
// result is false, which is why the clearing must stay.
bool FindSeamCandidates(const RkgArray<Point2>& candidates, const Box2& domain, bool& onU, bool& onV,
                        double tolerance) {
    onU = false;
    onV = false;
    for (std::uint32_t i = 0; i < candidates.size; ++i) {
        const Point2& p = candidates.data[i];
        if (std::fabs(p.x - domain.min.x) < tolerance || std::fabs(p.x - domain.max.x) < tolerance) {
            onU = true;
        }
        if (std::fabs(p.y - domain.min.y) < tolerance || std::fabs(p.y - domain.max.y) < tolerance) {
            onV = true;
        }
    }
    return onU || onV;
}

// The step from a to b on a circle, reported for its sign and for being nonzero rather than as a
// distance. When the way round the seam is shorter, a whole period comes back: with period 10, a =
// 1 and b = 9 the direct step is 8, the way round is 2 backwards, and the result is -10.
// Otherwise, and on a tie, it is b - a.
double PeriodicShift(double period, double a, double b) {
    const double x = b - a;
    if (std::fabs(x) > std::fabs(b - (a + period))) {
        return -period;
    }
    if (std::fabs(x) > std::fabs(b - (a - period))) {
        return period;
    }
    return x;
}

namespace {

struct ClosedUVSweep {
    const RkgSurface& surface;
    const Box2& domain;
    RkgArray<RkTessSamplePoint>& samples;
    double tolerance;
    double seamTolerance;
    double du;
    double dv;
    // 1 when the coedge runs with the loop orientation, else -1.
    double sign;
    std::uint8_t samplesHaveUV;

    // The candidates of one sample; false on a failed projection, an empty
    // list or a non-finite value.
    bool Candidates(std::uint32_t i, const Point2* hint, RkgArray<Point2>& list) const {
        return palvex::detail::SampleCandidates(surface, samples.data[i], tolerance, samplesHaveUV, hint, list);
    }

    // Needs i >= 1. It serves where samples i - 1 and i alone do not tell which bound to take.
    bool Midpoint(std::uint32_t i, const Point2* hint, RkgArray<Point2>& list) const {
        return palvex::detail::MidpointCandidates(surface, samples.data[i - 1].point, samples.data[i].point,
                                                  tolerance, hint, list);
    }

    static bool Checked(const RkgArray<Point2>& list) { return palvex::detail::HasFiniteCandidates(list); }

    // d is the travel in v. With sign 1, rising v gives umax, which keeps the domain to the left
    // of the travel. Zero counts as rising, so callers sort out the case of no travel first.
    double USide(double d) const { return sign * d >= 0.0 ? domain.max.x : domain.min.x; }
    // d is the travel in u, and the bounds are exchanged: with sign 1, rising u gives vmin, again
    // with the domain to the left.
    double VSide(double d) const { return sign * d >= 0.0 ? domain.min.y : domain.max.y; }

    // The travel in the free coordinate between two lists' first points
    // (period: that coordinate's), given which of them lie on its seam.
    static double Travel(double period, double previous, double current, bool previousOnSeam, bool currentOnSeam) {
        if (!currentOnSeam) {
            return PeriodicShift(period, previous, current);
        }
        if (!previousOnSeam) {
            const double x = std::fabs(previous - current);
            // The current point's list may start with either image of the seam. Taking the one
            // farther from previous makes PeriodicShift answer with a whole signed period: with
            // bounds 0 and 10 and previous 8, current 0 and current 10 both end up as 0 and give
            // +10, a rise towards the seam.
            const double mirrored = x <= period / 2.0 ? period - current : current;
            return PeriodicShift(period, previous, mirrored);
        }
        // With both points on the free coordinate's seam no direction can be read; the caller then
        // falls back on the hint.
        return 0.0;
    }
};

}  // namespace

std::int32_t ComputeCoEdgeUVPointsClosedUV(std::uint8_t coEdgeDirection, std::uint8_t loopOrientation,
                                           double tolerance, const RkgSurface& surface, const Box2& domain,
                                           const Point2* previousEnd, RkgArray<RkTessSamplePoint>& samples,
                                           std::uint8_t samplesHaveUV) {
    const std::uint32_t n = samples.size;
    if (n == 0) {
        return 0;
    }
    const double du = domain.max.x - domain.min.x;
    const double dv = domain.max.y - domain.min.y;
    // Written as !(du > 0.0) so that NaN is refused along with empty and inverted domains.
    if (!(du > 0.0) || !(dv > 0.0) || !std::isfinite(du) || !std::isfinite(dv) || !std::isfinite(tolerance)) {
        return -1;
    }
    ClosedUVSweep sweep{surface, domain, samples, tolerance, SurfaceUVTolerance(surface, tolerance, domain, 1, 1),
                        du, dv, coEdgeDirection == loopOrientation ? 1.0 : -1.0, samplesHaveUV};
    const double umin = domain.min.x;
    const double umax = domain.max.x;
    const double vmin = domain.min.y;
    const double vmax = domain.max.y;

    RkgArray<Point2> previous;
    RkgArray<Point2> current;
    RkgArray<Point2> firstCandidates;
    RkgArray<Point2> middle;
    if (!sweep.Candidates(0, nullptr, previous)) {
        return -1;
    }
    bool previousU = false;
    bool previousV = false;
    const bool firstOnSeam = FindSeamCandidates(previous, domain, previousU, previousV, sweep.seamTolerance);
    bool previousOnSeam = firstOnSeam;
    Point2 first = previous.data[0];
    if (firstOnSeam) {
        if (previousU && previousV && n >= 2) {
            // A corner: the second sample tells the free coordinate when it
            // lies on one seam only.
            const Point2 hint = previous.data[0];
            if (!IsFinitePoint(samples.data[1].point) ||
                ProjectWithRetry(surface, samples.data[1].point, tolerance, 1, &hint, 0, middle) != 0 ||
                !ClosedUVSweep::Checked(middle)) {
                return -1;
            }
            bool secondU = false;
            bool secondV = false;
            FindSeamCandidates(middle, domain, secondU, secondV, sweep.seamTolerance);
            if (secondU && !secondV) {
                // With the second sample on the u seam alone, its v shows which v bound the travel
                // leaves from: for bounds 0 and 6 and a second v of 0.4, the corner takes v = 0.
                // The corner's u is settled after the sweep.
                previous.data[0].y = Nearer(middle.data[0].y, vmin, vmax);
            } else if (secondV && !secondU) {
                previous.data[0].x = Nearer(middle.data[0].x, umin, umax);
            }
        }
        // Kept because the loop swaps previous away, while the first sample is settled again after
        // the sweep.
        firstCandidates = previous;
        first = previous.data[0];
        if (previousEnd != nullptr && previous.size >= 2 &&
            Point2Distance(previous.data[1], *previousEnd) < Point2Distance(previous.data[0], *previousEnd)) {
            first = previous.data[1];
        }
    }
    Point2 hint = first;

    for (std::uint32_t i = 1; i < n; ++i) {
        if (!sweep.Candidates(i, &hint, current)) {
            return -1;
        }
        bool onU = false;
        bool onV = false;
        // Off the seams the first candidate is the answer. At a corner both blocks below run, one
        // settling u and the other v.
        Point2 r = current.data[0];
        if (FindSeamCandidates(current, domain, onU, onV, sweep.seamTolerance)) {
            const Point2 head = current.data[0];
            // The travel is measured between the first candidates of the two lists, not from the
            // image chosen for the previous sample; that one enters through hint.
            const Point2 before = previous.data[0];
            if (onU) {
                const double d = ClosedUVSweep::Travel(dv, before.y, head.y, previousV, onV);
                // previousOnSeam is true for either seam. A clear travel fixes the side; without
                // one, the bound nearer the last chosen UV continues the polygon.
                if (std::fabs(d) > tolerance && previousOnSeam) {
                    r.x = sweep.USide(d);
                } else if (previousOnSeam) {
                    r.x = Nearer(hint.x, umin, umax);
                } else if (!PickNearer(hint.x, umin, umax, sweep.seamTolerance, &r.x)) {
                    // PickNearer gave no answer, so the middle of the step decides: off the u seam
                    // its own u is taken, on the seam the travel in v from there to this sample
                    // picks the side.
                    if (!sweep.Midpoint(i, &hint, middle)) {
                        return -1;
                    }
                    bool midU = false;
                    bool midV = false;
                    if (!FindSeamCandidates(middle, domain, midU, midV, sweep.seamTolerance) || !midU) {
                        r.x = middle.data[0].x;
                    } else {
                        const double d2 = PeriodicShift(dv, middle.data[0].y, head.y);
                        r.x = std::fabs(d2) <= 1e-12 ? middle.data[0].x : sweep.USide(d2);
                    }
                }
                if (!onV) {
                    r.y = head.y;
                }
            }
            if (onV) {
                const double d = ClosedUVSweep::Travel(du, before.x, head.x, previousU, onU);
                if (std::fabs(d) > tolerance && previousOnSeam) {
                    r.y = sweep.VSide(d);
                } else if (previousOnSeam) {
                    r.y = Nearer(hint.y, vmin, vmax);
                } else if (!PickNearer(hint.y, vmin, vmax, sweep.seamTolerance, &r.y)) {
                    if (!sweep.Midpoint(i, &hint, middle)) {
                        return -1;
                    }
                    bool midU = false;
                    bool midV = false;
                    if (!FindSeamCandidates(middle, domain, midU, midV, sweep.seamTolerance) || !midV) {
                        r.y = middle.data[0].y;
                    } else {
                        const double d2 = PeriodicShift(du, middle.data[0].x, head.x);
                        r.y = std::fabs(d2) <= 1e-12 ? middle.data[0].y : sweep.VSide(d2);
                    }
                }
                if (!onU) {
                    r.x = head.x;
                }
            }
        }
        previousOnSeam = onU || onV;
        previousU = onU;
        previousV = onV;
        StoreUVAsFloats(samples.data[i], r);
        palvex::detail::SwapCandidates(previous, current);
        hint = r;
    }

    // The first sample was settled before anything followed it. Now that the second has its image,
    // the bound nearer to that one replaces the early choice, so the polygon does not open with a
    // jump across the domain.
    if (firstOnSeam && n >= 2) {
        const Point2 second = samples.data[1].uv;
        bool firstU = false;
        bool firstV = false;
        // previousU and previousV describe the last sample by now, so the first one's flags are
        // found again from the kept list.
        FindSeamCandidates(firstCandidates, domain, firstU, firstV, sweep.seamTolerance);
        // The travel is measured from the first sample's own first candidate.
        const Point2 reference = firstCandidates.data[0];
        if (firstU && !PickNearer(second.x, umin, umax, sweep.seamTolerance, &first.x)) {
            if (!sweep.Midpoint(1, &hint, middle)) {
                return -1;
            }
            bool midU = false;
            bool midV = false;
            if (!FindSeamCandidates(middle, domain, midU, midV, sweep.seamTolerance) || !midU) {
                first.x = middle.data[0].x;
            } else {
                const double d2 = PeriodicShift(dv, middle.data[0].y, reference.y);
                first.x = std::fabs(d2) <= 1e-12 ? middle.data[0].x : sweep.USide(d2);
            }
        }
        if (firstV && !PickNearer(second.y, vmin, vmax, sweep.seamTolerance, &first.y)) {
            if (!sweep.Midpoint(1, &hint, middle)) {
                return -1;
            }
            bool midU = false;
            bool midV = false;
            if (!FindSeamCandidates(middle, domain, midU, midV, sweep.seamTolerance) || !midV) {
                first.y = middle.data[0].y;
            } else {
                const double d2 = PeriodicShift(du, middle.data[0].x, reference.x);
                first.y = std::fabs(d2) <= 1e-12 ? middle.data[0].y : sweep.VSide(d2);
            }
        }
    }
    samples.data[0].uv = first;
    return 0;
}
