/*
 * Places samples with known UVs on the right side of the seams of a closed surface. One entry
 * takes samples of a UV curve: it repairs ends that jump across the domain and, for a coedge lying
 * wholly on a seam, picks the bound from the direction of travel and the adjoining coedge. The
 * other takes UVs that came with 3D samples: it snaps them, folds them and checks the ends against
 * their inner neighbours. Both treat u before v, refuse non-finite UVs before moving anything, and
 * change the samples in place.
 */
#include "triangulation/uv/SeamAlignment.h"

#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

using palvex::detail::IsFiniteUV;

// Directions not flagged as closed are ignored, so with both flags 0 the answer is false. A point
// exactly tolerance away does not count as near.
bool IsNearClosedBoundary(const Point2& uv, std::uint8_t u, std::uint8_t v, const Box2& domain, double tolerance) {
    if (u != 0 && (std::fabs(uv.x - domain.min.x) < tolerance || std::fabs(uv.x - domain.max.x) < tolerance)) {
        return true;
    }
    return v != 0 && (std::fabs(uv.y - domain.min.y) < tolerance || std::fabs(uv.y - domain.max.y) < tolerance);
}

double ComputeSeamTolerance(const RkgSurface& surface, double tolerance, std::uint8_t closedU, std::uint8_t closedV,
                            const RkgArray<RkTessSamplePoint>& samples) {
    double umin = 0.0;
    double umax = 0.0;
    double vmin = 0.0;
    double vmax = 0.0;
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        const Point2& uv = samples.data[i].uv;
        if (i == 0 || uv.x < umin) umin = uv.x;
        if (i == 0 || uv.x > umax) umax = uv.x;
        if (i == 0 || uv.y < vmin) vmin = uv.y;
        if (i == 0 || uv.y > vmax) vmax = uv.y;
    }
    const double w = std::fabs(umax - umin);
    const double h = std::fabs(vmax - vmin);
    const Box2 own = surface.GetDomain();
    const double du = own.max.x - own.min.x;
    const double dv = own.max.y - own.min.y;
    double r = 0.0;
    if (closedU != 0 && closedV == 0) {
        r = w > 1e-12 ? w * tolerance / du : h * tolerance / dv;
    } else if (closedV != 0 && closedU == 0) {
        r = h > 1e-12 ? h * tolerance / dv : w * tolerance / du;
    } else if (w < 1e-12) {
        // With both directions closed the ratio is the share of the surface's domain that the
        // samples cover: w = 0, h = 3 and dv = 6 give 0.5, and a tolerance of 0.001 becomes
        // 0.0005. At 1e-6 or less, a ratio below 1 leaves the tolerance as it is.
        r = h / dv;
    } else if (h < 1e-12) {
        r = w / du;
    } else {
        r = h > w ? w / du : h / dv;
    }
    // A degenerate surface domain gives no ratio: the tolerance stands.
    if (!std::isfinite(r) || (r < 1.0 && tolerance <= 1e-6) || r < 0.0001) {
        return tolerance;
    }
    return r * tolerance;
}

namespace palvex::detail {

// Brings value into [low, low + period] in one step. Both bounds are kept, so a point on the high
// seam does not move to the low one. With low 0 and period 5, -7 is ceil(7 / 5) = 2 periods short
// and gives 3, and 12 gives 2. Unusable input comes back unchanged.
double FoldIntoPeriod(double value, double low, double period) {
    if (!(period > 0.0) || !std::isfinite(value) || !std::isfinite(low) || !std::isfinite(period)) {
        return value;
    }
    if (value < low) {
        value += period * std::ceil((low - value) / period);
    }
    if (value > low + period) {
        value -= period * std::ceil((value - (low + period)) / period);
    }
    return value;
}

}  // namespace palvex::detail

namespace {

// Seam-side moves of one closed direction; u selects it.
struct SeamDirection {
    bool u;
    double low;
    double high;

    double& Closed(Point2& p) const { return u ? p.x : p.y; }
    double Closed(const Point2& p) const { return u ? p.x : p.y; }
    double Free(const Point2& p) const { return u ? p.y : p.x; }
    // The sample at the bound nearer the reference, with the reference's
    // free coordinate.
    Point2 Aligned(const Point2& reference) const {
        // With bounds 0 and 6 in u, a reference at (5.8, 2) gives (6, 2).
        const double bound = Nearer(Closed(reference), low, high);
        return u ? Point2(bound, reference.y) : Point2(reference.x, bound);
    }
};

// The front and back of the samples aligned; false when every sample lies
// near the seam (nothing moved).
bool AlignEnds(const SeamDirection& dir, const Box2& domain, double seamTolerance,
               RkgArray<RkTessSamplePoint>& samples) {
    const std::uint32_t n = samples.size;
    const double period = std::fabs(dir.high - dir.low);
    const std::uint8_t fu = dir.u ? 1 : 0;
    const std::uint8_t fv = dir.u ? 0 : 1;
    bool frontDone = false;
    bool backDone = false;
    // i searches from the front and k from the back, each for its first sample off this seam. If
    // there is one, both searches reach it, so frontDone answers for both.
    for (std::uint32_t i = 0; i < n && !(frontDone && backDone); ++i) {
        if (!frontDone && !IsNearClosedBoundary(samples.data[i].uv, fu, fv, domain, seamTolerance)) {
            for (std::uint32_t j = i; j >= 1; --j) {
                // The walk goes outward from the off-seam sample, so each comparison uses a
                // neighbour that is already settled. With period 6 the limit is 4.5: a sample at u
                // = 0 next to one at 5.2 moves to 6, while a step of 4 is left as real travel.
                if (std::fabs(dir.Closed(samples.data[j].uv) - dir.Closed(samples.data[j - 1].uv)) > 0.75 * period) {
                    samples.data[j - 1].uv = dir.Aligned(samples.data[j].uv);
                }
            }
            frontDone = true;
        }
        const std::uint32_t k = n - 1 - i;
        if (!backDone && !IsNearClosedBoundary(samples.data[k].uv, fu, fv, domain, seamTolerance)) {
            for (std::uint32_t j = k; j + 1 < n; ++j) {
                if (std::fabs(dir.Closed(samples.data[j + 1].uv) - dir.Closed(samples.data[j].uv)) > 0.75 * period) {
                    samples.data[j + 1].uv = dir.Aligned(samples.data[j].uv);
                }
            }
            backDone = true;
        }
    }
    return frontDone;
}

// Where the next coedge of the loop starts, (0, 0) when it cannot tell.
Point2 NextCoEdgeStart(const RkCoEdge& next, bool startsAtCurveStart) {
    Point2 q;
    const std::int32_t status = startsAtCurveStart ? next.EvaluateStartPoint(q) : next.EvaluateEndPoint(q);
    return status == 0 && IsFiniteUV(q) ? q : Point2();
}

void SetAll(const SeamDirection& dir, double side, RkgArray<RkTessSamplePoint>& samples) {
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        dir.Closed(samples.data[i].uv) = side;
    }
}

}  // namespace

// Expects the samples in curve order, before any reversal. Each -1 is returned before the first
// move, so a failed call leaves the samples as they were; a disabled call or an empty list
// succeeds with nothing done.
std::int32_t AlignCoEdgeUVPointsToSeams(const RkCoEdge& coEdge, std::uint8_t coEdgeDirection,
                                        std::uint8_t loopOrientation, double tolerance, const RkgSurface& surface,
                                        const Box2& domain, std::uint8_t closedU, std::uint8_t closedV,
                                        std::uint8_t enabled, const Point2* previousEnd,
                                        RkgArray<RkTessSamplePoint>& samples) {
    const std::uint32_t n = samples.size;
    if (enabled == 0 || n == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!IsFiniteUV(samples.data[i].uv)) {
            return -1;
        }
    }
    const double du = domain.max.x - domain.min.x;
    const double dv = domain.max.y - domain.min.y;
    if ((closedU != 0 && !(du > 0.0)) || (closedV != 0 && !(dv > 0.0)) || !std::isfinite(du) || !std::isfinite(dv)) {
        return -1;
    }
    const double t2 = ComputeSeamTolerance(surface, tolerance, closedU, closedV, samples);
    // The wider band decides whether a sample lies on a seam; the bare t2 is used below to match
    // the next coedge's start with a bound.
    const double seamTolerance = 20.0 * t2;
    const double thickness = *GetTessSmallestThickness();
    const double sign = coEdgeDirection == loopOrientation ? 1.0 : -1.0;
    // The middle sample gives the travel, because on a curve that closes on itself the last can
    // coincide with the first.
    const std::uint32_t m = n / 2;

    if (closedU != 0) {
        const SeamDirection dir{true, domain.min.x, domain.max.x};
        if (!AlignEnds(dir, domain, seamTolerance, samples)) {
            const double d = samples.data[m].uv.y - samples.data[0].uv.y;
            // Too little travel to read a direction. This ends the whole call, so v is not visited
            // either.
            if (std::fabs(d) < thickness) {
                return 0;
            }
            const double side = sign * d >= 0.0 ? domain.max.x : domain.min.x;
            if (previousEnd != nullptr) {
                // The side must be less than half a period from where the previous coedge ended.
                // With du = 6 and side 6, an end at 5.9 accepts it; an end at 0 does not, and the
                // samples keep their UVs.
                if (std::fabs(previousEnd->x - side) < du / 2.0) {
                    SetAll(dir, side, samples);
                }
            } else if (const RkCoEdge* next = coEdge.GetNextInLoop()) {
                const bool atStart =
                    next->CurveUV() ? next->GetOrientationUV() == 1 : next->GetOrientationWithLoop() == 1;
                Point2 q = NextCoEdgeStart(*next, atStart);
                q.x = palvex::detail::FoldIntoPeriod(q.x, domain.min.x, du);
                const double shift = q.x <= du / 2.0 ? du : -du;
                // The next start may sit on the seam's other image. With bounds 0 and 6, side 6
                // and q.x = 0, the direct distance 6 fails, but q.x + 6 meets the side and the
                // samples are moved.
                if (std::fabs(q.x - side) < du / 2.0 || std::fabs(q.x + shift - side) < t2) {
                    SetAll(dir, side, samples);
                }
            }
        }
    }
    if (closedV != 0) {
        const SeamDirection dir{false, domain.min.y, domain.max.y};
        if (!AlignEnds(dir, domain, seamTolerance, samples)) {
            const double d = samples.data[m].uv.x - samples.data[0].uv.x;
            if (std::fabs(d) < thickness) {
                return 0;
            }
            // The bounds are opposite to the u case: rising u with sign 1 gives vmin. previousEnd
            // is not consulted here, and without a next coedge the samples stay put.
            const double side = sign * d >= 0.0 ? domain.min.y : domain.max.y;
            if (const RkCoEdge* next = coEdge.GetNextInLoop()) {
                const bool atStart = next->CurveUV() ? next->GetOrientationWithLoop() == next->GetOrientationUV()
                                                     : next->GetOrientationWithLoop() == 1;
                Point2 q = NextCoEdgeStart(*next, atStart);
                q.y = palvex::detail::FoldIntoPeriod(q.y, domain.min.y, dv);
                const double shift = q.y <= dv / 2.0 ? dv : -dv;
                if (std::fabs(q.y - side) < dv / 2.0 || std::fabs(q.y + shift - side) < t2) {
                    SetAll(dir, side, samples);
                }
            }
        }
    }
    return 0;
}

// Needs no projection, as the UVs are given. In each closed direction the values are snapped and
// folded one by one; a second look at the two ends follows, because the first sample was handled
// before its neighbour had been folded.
std::int32_t palvex::detail::CorrectCurveGivenUVs(RkgArray<RkTessSamplePoint>& samples, const RkgSurface& surface,
                                                  const Box2& domain, std::uint8_t closedU, std::uint8_t closedV,
                                                  double tolerance) {
    const std::uint32_t n = samples.size;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!IsFiniteUV(samples.data[i].uv)) {
            return -1;
        }
    }
    const double tu = SurfaceUVTolerance(surface, tolerance, domain, closedU, closedV);
    if (!surface.IsOfType(RkgTypeBSplineSurface) && surface.IsOfType(RkgTypeParamSurface)) {
        const RkgParam2d& param = static_cast<const RkgParamSurface&>(surface).GetParametrization();
        // A direction in which the face is not closed can still be periodic in the surface's
        // parametrization, so its values may lie in another period.
        const bool periodic = (closedU == 0 && param.UParameterization().IsOfType(RkgTypePeriodicParam1d)) ||
                              (closedV == 0 && param.VParameterization().IsOfType(RkgTypePeriodicParam1d));
        if (periodic) {
            for (std::uint32_t i = 0; i < n; ++i) {
                samples.data[i].uv = param.Normalize(samples.data[i].uv, 1);
            }
        }
    }
    const Box2 own = surface.GetDomain();
    for (int pass = 0; pass < 2; ++pass) {
        const bool u = pass == 0;
        if ((u ? closedU : closedV) == 0) {
            continue;
        }
        const double low = u ? domain.min.x : domain.min.y;
        const double high = u ? domain.max.x : domain.max.y;
        const double period = RoundToFloat(high - low);
        if (!(period > 0.0) || !std::isfinite(period)) {
            return -1;
        }
        const double ownLow = u ? own.min.x : own.min.y;
        const double ownHigh = u ? own.max.x : own.max.y;
        const double width = ownHigh - ownLow;
        auto coordinate = [u](Point2& p) -> double& { return u ? p.x : p.y; };
        for (std::uint32_t i = 0; i < n; ++i) {
            Point2 p = samples.data[i].uv;
            double& c = coordinate(p);
            // Snapping must precede folding: with bounds 0 and 6 and tu = 0.01, 6.004 becomes 6
            // and stays there, whereas folding alone would send it to 0.004, across the domain.
            if (std::fabs(high - c) < tu) c = high;
            if (std::fabs(low - c) < tu) c = low;
            const Point2 snapped = p;
            // One step however many periods off, never a loop of additions.
            if (c < low) c += period * std::ceil((low - c) / period);
            if (c > high) c -= period * std::ceil((c - high) / period);
            if ((i == 0 || i + 1 == n) && n > 1) {
                const Point2 neighbour = samples.data[i == 0 ? 1 : n - 2].uv;
                const double nc = u ? neighbour.x : neighbour.y;
                const bool inside = neighbour.x >= domain.min.x && neighbour.x <= domain.max.x &&
                                    neighbour.y >= domain.min.y && neighbour.y <= domain.max.y;
                const double sc = u ? snapped.x : snapped.y;
                // Folding may have torn an end from its inner neighbour: an end at 6.1 beside 5.5
                // folds to 0.1, now 5.4 away instead of 0.6, so the bound nearer the neighbour is
                // asked for. A neighbour outside the domain is no guide.
                if (inside && std::fabs(c - nc) > std::fabs(sc - nc)) {
                    PickNearer(nc, low, high, tu, &c);
                }
            }
            samples.data[i].uv = p;
        }
        if (n >= 2) {
            for (int end = 0; end < 2; ++end) {
                Point2& sample = samples.data[end == 0 ? 0 : n - 1].uv;
                const Point2& other = samples.data[end == 0 ? 1 : n - 2].uv;
                const double a = coordinate(sample);
                const double b = u ? other.x : other.y;
                // An end on a seam and still more than 0.8 of the surface's own width from its
                // neighbour changes bounds: with 0 to 6, an end at 0 beside 5.5 goes to 6. With
                // two samples, the second end is compared with the first as already moved.
                if (std::fabs(a - b) > 0.8 * width && IsNearClosedBoundary(sample, closedU, closedV, domain, tu)) {
                    coordinate(sample) = a > ownLow + 0.5 * width ? ownLow : ownHigh;
                }
            }
        }
    }
    return 0;
}
