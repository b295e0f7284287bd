/*
 * Gives loop samples their UVs by projecting their 3D points onto the surface, each projection
 * steered by the UV of a neighbouring sample. ChooseStartCoEdge and ProjectLoopSamples share their
 * state through the context: the first writes startCoEdge and startResolved, the second reads
 * them, so the choice has to come before the walk. The walk hands the last UV of each coedge to
 * the next one as its guess. Every new solution is picked by nearness and, if it lies on a seam,
 * moved to the side of its reference.
 */
#include "triangulation/loops/ProjectLoopSamples.h"

#include <cmath>
#include <limits>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "topology/RkVertex.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace {

// Tested against the same Options word, and with the same value, as kShareUVCurveEdges in
// SampleLoopCoEdges.cpp; the two have to stay equal. Under this bit a coedge without a 3D curve
// can take its points from an edge record, which leaves uvKnown unset.
constexpr std::uint32_t kShareEdgeSamples = 8;

using palvex::detail::IsFiniteUV;
using palvex::detail::RoundToFloat;

const RkCoEdge& CoEdgeAt(const LoopSamplingContext& context, std::uint32_t i) {
    if (context.coEdges == nullptr || i >= context.coEdges->size || context.coEdges->data[i].GetPointer() == nullptr) {
        RaiseStrongAssert();
    }
    return *context.coEdges->data[i].GetPointer();
}

// The surface's domain with its bounds through f32, as the seam tests compare.
Box2 FloatDomain(const RkgSurface& surface) {
    // The rounding can push a bound slightly past the exact domain: 6.283185307179586 becomes
    // about 6.28318548.
    const Box2 d = surface.GetDomain();
    return Box2(Point2(RoundToFloat(d.min.x), RoundToFloat(d.min.y)),
                Point2(RoundToFloat(d.max.x), RoundToFloat(d.max.y)));
}

// The projection of the sampler, with a result that is usable: at least one
// solution, every one finite.
std::int32_t Project(const LoopSamplingContext& context, const Point3& point, double tolerance, const Point2* guess,
                     RkgArray<Point2>& out) {
    // The callers reuse one array for all their samples, so solutions of the previous sample must
    // not survive into this call.
    out.size = 0;
    const std::int32_t status = ProjectWithRetry(*context.surface, point, tolerance, 0, guess, 0, out);
    if (status != 0) {
        return status;
    }
    // Success with an empty list counts as failure, which lets callers read solutions.data[0]
    // after a 0 without testing the size.
    if (out.size == 0) {
        return -1;
    }
    // One non-finite solution rejects the whole projection. Let through, it could become the guess
    // of the next sample and spread along the loop.
    for (std::uint32_t k = 0; k < out.size; ++k) {
        if (!IsFiniteUV(out.data[k])) {
            return -1;
        }
    }
    return 0;
}

double Distance(const Point2& a, const Point2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The solution for a sample guessed from reference, moved off the wrong seam
// side.
Point2 PlaceNear(const RkgArray<RkTessSamplePoint>& samples, const LoopSamplingContext& context,
                 const RkgArray<Point2>& solutions, const Point2& reference, double seamTolerance) {
    Point2 uv;
    NearestUVPoint(uv, reference, solutions);
    // Only a point on a seam may change sides. Anywhere else the solution stays as found, even
    // when it is far from the reference.
    if (IsUVOnSeam(samples, context, uv, seamTolerance) != 0) {
        SnapToSeamSide(samples, context, reference, uv);
    }
    return uv;
}

}  // namespace

Point2& NearestUVPoint(Point2& out, const Point2& uv, const RkgArray<Point2>& candidates) {
    if (candidates.size == 0) {
        out = uv;
        return out;
    }
    if (candidates.size == 1) {
        out = candidates.data[0];
        return out;
    }
    // Squared distances give the same order without a root. If no distance compares below the
    // start value, as with NaN, chosen stays 0 and is still a valid index.
    double best = std::numeric_limits<double>::max();
    std::uint32_t chosen = 0;
    for (std::uint32_t k = 0; k < candidates.size; ++k) {
        const double dx = candidates.data[k].x - uv.x;
        const double dy = candidates.data[k].y - uv.y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            chosen = k;
        }
    }
    out = candidates.data[chosen];
    return out;
}

std::uint8_t IsNearBoxSide(const Point2& uv, const Box2& box, double tolerance) {
    // Each test measures to the whole line through a side, not to the side's segment: with a box
    // from 0 to 1 and tolerance 0.1, the point (0.05, 7) counts as near.
    return std::fabs(uv.x - box.min.x) < tolerance || std::fabs(uv.x - box.max.x) < tolerance ||
                   std::fabs(uv.y - box.min.y) < tolerance || std::fabs(uv.y - box.max.y) < tolerance
               ? 1
               : 0;
}

std::int32_t NextCoEdgeIndex(const LoopSamplingContext& context, std::int32_t index) {
    // Widened to 64 bits so that the addition cannot overflow and the comparison with the unsigned
    // size is exact. With four coedges, index 3 gives 4 and wraps to 0.
    const std::int64_t next = static_cast<std::int64_t>(index) + 1;
    return next >= static_cast<std::int64_t>(context.coEdgeSamples.size) ? 0 : static_cast<std::int32_t>(next);
}

double CoEdgeSeamTolerance(const LoopSamplingContext& context, std::uint32_t index) {
    const RkCoEdge& coedge = CoEdgeAt(context, index);
    RkgCountedPtr<RkVertex> vertex;
    // An orientation byte other than 0 or 1 leaves vertex null, and the coedge's own tolerance is
    // used below.
    if (coedge.GetOrientationUV() == 1) {
        vertex = coedge.StartVertex();
    } else if (coedge.GetOrientationUV() == 0) {
        vertex = coedge.EndVertex();
    }
    const double t = vertex.GetPointer() != nullptr ? vertex->Tolerance() : coedge.GetTolerance();
    // With a context tolerance of 1e-5, a vertex tolerance of 2e-5 is returned unchanged, while
    // one of 1e-5 or less gives 1e-3.
    return context.contextTolerance < t ? t : 100.0 * context.contextTolerance;
}

std::uint8_t IsUVOnSeam(const RkgArray<RkTessSamplePoint>& /*samples*/, const LoopSamplingContext& context,
                        const Point2& uv, double tolerance) {
    if (context.closedU == 0 && context.closedV == 0) {
        return 0;
    }
    const RkgSurface& surface = *context.surface;
    const Box2 d = FloatDomain(surface);
    Point3 p;
    // A UV that cannot be evaluated is reported as off the seam, so PlaceNear leaves it alone.
    if (surface.EvaluatePoint(uv, p) != 0) {
        return 0;
    }
    // Compared in 3D because a difference in u or v says little about length on the surface: where
    // a closed direction shrinks to a point, every parameter there is on the seam.
    const auto within = [&](const Point2& bound) {
        Point3 q;
        return surface.EvaluatePoint(bound, q) == 0 && std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < tolerance;
    };
    if (context.closedU != 0) {
        // On a tie the upper bound is taken. One bound is enough, since both bounds of a closed
        // direction meet in the same 3D points.
        const double u = std::fabs(uv.x - d.max.x) <= std::fabs(uv.x - d.min.x) ? d.max.x : d.min.x;
        if (within(Point2(u, uv.y))) {
            return 1;
        }
    }
    if (context.closedV != 0) {
        const double v = std::fabs(uv.y - d.max.y) <= std::fabs(uv.y - d.min.y) ? d.max.y : d.min.y;
        if (within(Point2(uv.x, v))) {
            return 1;
        }
    }
    return 0;
}

std::int32_t SnapToSeamSide(const RkgArray<RkTessSamplePoint>& /*samples*/, const LoopSamplingContext& context,
                            const Point2& reference, Point2& uv) {
    const Box2 d = FloatDomain(*context.surface);
    // The coordinate is set to the bound, not shifted by a period. For u from 0 to 6 and a
    // reference of 5.9, a u of 0.02 is 5.88 away, more than 3, and becomes 6, not 6.02. That is
    // why PlaceNear first checks that the point is on a seam. The two directions are handled
    // independently, so a corner can move in both.
    if (context.closedU != 0 &&
        std::fabs(uv.x - reference.x) > std::fabs(static_cast<float>(d.max.x) - static_cast<float>(d.min.x)) / 2.0) {
        uv.x = std::fabs(d.max.x - reference.x) <= std::fabs(d.min.x - reference.x) ? d.max.x : d.min.x;
    }
    if (context.closedV != 0 &&
        std::fabs(uv.y - reference.y) > std::fabs(static_cast<float>(d.max.y) - static_cast<float>(d.min.y)) / 2.0) {
        uv.y = std::fabs(d.max.y - reference.y) <= std::fabs(d.min.y - reference.y) ? d.max.y : d.min.y;
    }
    return 0;
}

std::int32_t ProjectCoEdgeSamplesFromMiddle(RkgArray<RkTessSamplePoint>& samples, const LoopSamplingContext& context,
                                            double projectionTolerance, double seamTolerance) {
    const std::uint32_t n = samples.size;
    if (n == 0) {
        return -1;
    }
    // Five samples start at index 2, two at index 1; a single sample is its own middle and both
    // loops below do nothing.
    const std::uint32_t m = n / 2;
    RkgArray<Point2> solutions;
    if (Project(context, samples.data[m].point, projectionTolerance, nullptr, solutions) != 0) {
        return -1;
    }
    // Without a guess there is no neighbour to tell which of two distinct solutions belongs to the
    // loop, so the coedge is refused as a start. The distance here is in UV units.
    if (solutions.size >= 2 && Distance(solutions.data[0], solutions.data[1]) > seamTolerance) {
        return -1;
    }
    if (IsUVOnSeam(samples, context, solutions.data[0], seamTolerance) != 0) {
        return -1;
    }
    palvex::detail::StoreUVAsFloats(samples.data[m], solutions.data[0]);
    // The test reads j before decrementing it, so the body sees m - 1 down to 0 and the unsigned
    // index never wraps inside it.
    for (std::uint32_t j = m; j-- > 0;) {
        const Point2 guess = samples.data[j + 1].uv;
        const std::int32_t status = Project(context, samples.data[j].point, projectionTolerance, &guess, solutions);
        // UVs written before a failure stay in the samples; the caller must not take them as
        // valid.
        if (status != 0) {
            return status;
        }
        samples.data[j].uv = PlaceNear(samples, context, solutions, guess, seamTolerance);
    }
    for (std::uint32_t j = m + 1; j < n; ++j) {
        const Point2 guess = samples.data[j - 1].uv;
        const std::int32_t status = Project(context, samples.data[j].point, projectionTolerance, &guess, solutions);
        if (status != 0) {
            return status;
        }
        samples.data[j].uv = PlaceNear(samples, context, solutions, guess, seamTolerance);
    }
    return 0;
}

std::int32_t ProjectCoEdgeSamples(RkgArray<RkTessSamplePoint>& samples, const Point2* previousEnd,
                                  const LoopSamplingContext& context, double projectionTolerance,
                                  double seamTolerance) {
    const std::uint32_t n = samples.size;
    // No samples is a success here, so that an empty coedge does not stop the walk, whereas the
    // walk from the middle refuses it as a start.
    if (n == 0) {
        return 0;
    }
    RkgArray<Point2> solutions;
    Point2 guess;
    const Point2* g = previousEnd;
    bool fromMidpoint = false;
    std::int32_t status = 0;
    // Both ends of a two-sample edge may lie on a seam, where either side fits. The middle of the
    // chord shows which side the edge runs on, and its UV then guides both ends.
    if (n == 2) {
        const Point3& a = samples.data[0].point;
        const Point3& b = samples.data[1].point;
        const Point3 middle((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
        status = Project(context, middle, projectionTolerance, nullptr, solutions);
        if (status != 0) {
            return status;
        }
        guess = solutions.data[0];
        if (g != nullptr) {
            guess = PlaceNear(samples, context, solutions, *g, seamTolerance);
        }
        g = &guess;
        fromMidpoint = true;
    }

    status = Project(context, samples.data[0].point, projectionTolerance, g, solutions);
    if (status != 0) {
        return status;
    }
    Point2 first;
    NearestUVPoint(first, n > 1 ? samples.data[1].uv : (g != nullptr ? *g : solutions.data[0]), solutions);
    const bool nearSide = IsNearBoxSide(first, context.surface->GetDomain(), 2.0 * projectionTolerance) != 0;
    samples.data[0].uv = first;
    // For two samples the guess remains the midpoint's UV, so sample 1 is also placed from the
    // midpoint and not from sample 0.
    if (!fromMidpoint) {
        guess = first;
        g = &guess;
    }

    Point2 step(0.0, 0.0);
    for (std::uint32_t j = 1; j < n; ++j) {
        // Kept before the step is added, so that the next step measures from solution to solution.
        // From u = 1.0 to a solution at 1.5 the step becomes 0.05, and the next guess is 1.55.
        const Point2 previous = guess;
        guess = Point2(guess.x + step.x, guess.y + step.y);
        status = Project(context, samples.data[j].point, projectionTolerance, &guess, solutions);
        if (status != 0) {
            return status;
        }
        const Point2 uv = PlaceNear(samples, context, solutions, guess, seamTolerance);
        samples.data[j].uv = uv;
        step = Point2((uv.x - previous.x) * 0.1, (uv.y - previous.y) * 0.1);
        guess = uv;
    }

    // Sample 0 was placed before its neighbour was known and may sit on the wrong side. The new
    // guess backs off from sample 1 by half the last step: with sample 1 at u = 6 and a step of
    // 0.3 it is 5.85.
    if (nearSide && n > 1) {
        const Point2& second = samples.data[1].uv;
        const Point2 again(second.x - step.x / 2.0, second.y - step.y / 2.0);
        status = Project(context, samples.data[0].point, projectionTolerance, &again, solutions);
        if (status != 0) {
            return status;
        }
        samples.data[0].uv = PlaceNear(samples, context, solutions, second, seamTolerance);
    }
    return 0;
}

std::int32_t ChooseStartCoEdge(LoopSamplingContext& context) {
    // startResolved is set below but not cleared on the other paths, so it has to be 0 on entry.
    context.startCoEdge = 0;
    if (context.closedU == 0 && context.closedV == 0) {
        return 0;
    }
    const std::uint32_t n = context.coEdges != nullptr ? context.coEdges->size : 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (CoEdgeAt(context, i).CurveUV().GetPointer() != nullptr) {
            context.startCoEdge = static_cast<std::int32_t>(i);
            return 0;
        }
    }
    for (std::uint32_t i = 0; i < n && i < context.coEdgeSamples.size; ++i) {
        // A failed attempt only moves on to the next coedge. The projection tolerance is the
        // global granularity here, not the context's projectionTolerance used by the walk.
        if (ProjectCoEdgeSamplesFromMiddle(context.coEdgeSamples.data[i].samples, context, *GetTessGranularity(),
                                           CoEdgeSeamTolerance(context, i)) == 0) {
            context.startResolved = 1;
            context.startCoEdge = static_cast<std::int32_t>(i);
            return 0;
        }
    }
    return 0;
}

namespace {

// A circle edge of a blend between two coedges whose UVs are known: its UVs
// run linearly in its parameter from the previous coedge's end to the next
// one's start. False when that does not apply.
bool InterpolateBlendEdge(LoopSamplingContext& context, std::uint32_t i) {
    const std::uint32_t n = context.coEdgeSamples.size;
    const RkCoEdge& coedge = CoEdgeAt(context, i);
    const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
    if (curve.GetPointer() == nullptr || !curve->IsOfType(RkgTypeCircle) ||
        !context.surface->IsOfType(RkgTypeBlendSurface)) {
        return false;
    }
    // The neighbours wrap around the loop. In a one-coedge loop both are the coedge itself, whose
    // uvKnown is still 0, so the function answers false.
    const CoEdgeSamples& before = context.coEdgeSamples.data[i == 0 ? n - 1 : i - 1];
    const CoEdgeSamples& after = context.coEdgeSamples.data[i + 1 == n ? 0 : i + 1];
    if (before.uvKnown == 0 || after.uvKnown == 0 || before.samples.size == 0 || after.samples.size == 0) {
        return false;
    }
    const Interval range = curve->GetInterval();
    const double t0 = range.min;
    const double t1 = range.max;
    // The division below needs a finite range that is not zero. A NaN bound passes the first test
    // and is caught by the second.
    if (!(t1 != t0) || !std::isfinite(t1 - t0)) {
        return false;
    }
    const Point2 a = before.samples.data[before.samples.size - 1].uv;
    const Point2 b = after.samples.data[0].uv;
    CoEdgeSamples& own = context.coEdgeSamples.data[i];
    for (std::uint32_t k = 0; k < own.samples.size; ++k) {
        double t = own.samples.data[k].parameter;
        // Samples of a coedge that runs against the loop come in falling parameter order.
        // Mirroring makes s grow along the loop: in a range from 0 to 2, parameter 0.5 becomes 1.5
        // and s is 0.75.
        if (coedge.GetOrientationWithLoop() == 0) {
            t = t1 - (t - t0);
        }
        const double s = (t - t0) / (t1 - t0);
        own.samples.data[k].uv = Point2(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s);
    }
    // Lets the next coedge use this one as a known neighbour. Coedges that are merely projected do
    // not get this mark.
    own.uvKnown = 1;
    return true;
}

}  // namespace

std::int32_t ProjectLoopSamples(LoopSamplingContext& context) {
    const std::uint32_t n = context.coEdgeSamples.size;
    // CoEdgeAt is called with indices below n, so the coedge list must be at least as long as the
    // sample list.
    if (n == 0 || context.coEdges == nullptr || context.coEdges->size < n) {
        return -1;
    }
    const std::int32_t start =
        context.startCoEdge >= 0 && static_cast<std::uint32_t>(context.startCoEdge) < n ? context.startCoEdge : 0;
    const bool share = context.graphicParameters != nullptr &&
                       (context.graphicParameters->Options & kShareEdgeSamples) != 0;
    // Declared outside the loop because previous points to it from one coedge to the next.
    Point2 previousEnd;
    const Point2* previous = nullptr;
    std::int32_t i = start;
    if (context.startResolved != 0) {
        const RkgArray<RkTessSamplePoint>& own = context.coEdgeSamples.data[start].samples;
        if (own.size != 0) {
            previousEnd = own.data[own.size - 1].uv;
            previous = &previousEnd;
        }
        i = NextCoEdgeIndex(context, start);
        // A one-coedge loop is done: its only coedge was projected as the start.
        if (i == start) {
            return 0;
        }
    }
    // The body runs before the test because an unresolved walk begins at start itself; a test
    // first would end it at once.
    do {
        CoEdgeSamples& own = context.coEdgeSamples.data[i];
        if ((context.hasCurve3d.size > static_cast<std::uint32_t>(i) && context.hasCurve3d.data[i] != 0) || share) {
            // The order of the conditions matters: projection runs only if the UVs are unknown and
            // the interpolation did not apply.
            if (own.uvKnown == 0 && !InterpolateBlendEdge(context, static_cast<std::uint32_t>(i)) &&
                ProjectCoEdgeSamples(own.samples, previous, context, context.projectionTolerance,
                                     CoEdgeSeamTolerance(context, static_cast<std::uint32_t>(i))) != 0) {
                return -1;
            }
        }
        // Coedges that needed no projection pass on their end too. An empty one leaves the earlier
        // end in place as the guess.
        if (own.samples.size != 0) {
            previousEnd = own.samples.data[own.samples.size - 1].uv;
            previous = &previousEnd;
        }
        i = NextCoEdgeIndex(context, i);
    } while (i != start);
    return 0;
}
