// Plane faces and edge curves replaced by converted geometry: B-spline
// surfaces over the faces' UV domains, edge curves approximated within a
// tolerance, and curves whose caller parameter is a pure scale of their own
// brought back to it with the edge intervals following.

#include <algorithm>
#include <cmath>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;

constexpr double kProjectionTolerance = 5e-9;
// Used for the old curve's end points in ReplaceEdgeCurves, which are the targets of the
// projections, so they are asked for more tightly than the projections themselves.
constexpr double kEvaluationTolerance = 1e-12;
constexpr double kFlat = 1e-12;

using palvex::detail::SoleContext;
using palvex::detail::SoleContextOwningGeometry;

// An interval the curve can be restricted to: not empty, within its own.
std::int32_t CheckIntervalOnCurve(const RkgCurve& curve, const Interval& range) {
    // The slack grows with the size of the curve's own bounds, since rounding in a parameter does
    // too: an interval of 0 to 1000 gets about 1e-9, one of 0 to 1 gets 2e-12.
    const Interval own = curve.GetInterval();
    const double slack = 1e-12 * (1.0 + std::max(std::fabs(own.min), std::fabs(own.max)));
    // Written as a negated "less than" so that equal ends and reversed ends both fail; the finite
    // tests come first because an infinite end could still be in order.
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || !(range.min < range.max) ||
        range.min < own.min - slack || range.max > own.max + slack) {
        return RkgStatusEmptyInterval;
    }
    return 0;
}

}  // namespace

// The absolute value makes a negative distance widen the box as well. Each side moves, so each
// width grows by twice the distance.
void GrowBox2(Box2& box, double distance) {
    const double d = std::fabs(distance);
    box.min.x -= d;
    box.min.y -= d;
    box.max.x += d;
    box.max.y += d;
}

// Returns 0 when no face lies on a plane, 7 when there were planes and all were converted, and -1
// once one of them could not be; the remaining faces are still converted after such a failure.
std::int32_t RkBrepHealer::ConvertPlanes(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    std::int32_t status = SoleContextOwningGeometry(data, context);
    if (status != 0) {
        return status;
    }
    RkgArray<RkFace*> faces;
    status = data.GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    const RkgApproximationParameters defaults;
    std::int32_t result = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace& face = NonNull(faces.data[f]);
        const RkgSurface* plane = face.Surface().GetPointer();
        if (plane == nullptr || !plane->IsOfType(RkgTypePlane)) {
            continue;
        }
        if (result == 0) {
            result = 7;
        }
        (void)face.UpdateUVDomain(*context, 0);
        Box2 box;
        face.GetUVDomain(box);
        RkgCountedPtr<RkgSurface> converted;
        if (plane->ConvertToBSpline(&box, defaults, nullptr, converted) != 0 || converted.IsNull()) {
            // Cleared because the status of the second attempt is dropped: from here on a null
            // pointer is the one sign of failure, and nothing left by the first call may pass for
            // a result.
            converted = RkgCountedPtr<RkgSurface>();
            // A face along a line has a flat box no surface can be made
            // over; a wider one still holds every point of the face.
            if (std::fabs(box.max.x - box.min.x) < kFlat || std::fabs(box.max.y - box.min.y) < kFlat) {
                // A box with x from 2 to 2 and y from 0 to 5 becomes x from 1 to 3 and y from -1
                // to 6. The growth is in surface parameters, and only the local box changes, not
                // the domain stored on the face.
                GrowBox2(box, 1.0);
                (void)plane->ConvertToBSpline(&box, defaults, nullptr, converted);
            }
        }
        if (converted.IsNull()) {
            result = -1;
            continue;
        }
        // The plane was borrowed from the face as a raw pointer, so it must not be used after this
        // call.
        face.SetSurface(converted);
    }
    return result;
}

// Returns 0 when no curve was up for conversion, 7 when all that were got converted, and 12 once
// one failed. The 12 stays, because 7 is set only over a 0.
std::int32_t RkBrepHealer::ConvertEdgeCurves(RkBrepData& data, const RkgApproximationParameters& settings) {
    RkTopoContext* context = nullptr;
    std::int32_t status = SoleContext(data, context);
    if (status != 0) {
        return status;
    }
    RkgApproximationParameters approximation(settings);
    // Forced whatever the caller asked for: only the curve is exchanged below and the edge's
    // interval is left alone, so the new curve has to run on the same parameters.
    approximation.keepParameters = 1;
    RkgArray<RkFace*> faces;
    status = data.GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    // Despite its name in the settings, a nonzero entry here means that curves of that kind are
    // left as they are. Without the array, or for a kind past its end, the curve is converted.
    const RkgArray<std::uint8_t>* keep = settings.curveKinds;
    std::int32_t result = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace& face = NonNull(faces.data[f]);
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                RkEdge* edge = NonNull(loop.CoEdges().data[c].GetPointer()).Edge().GetPointer();
                if (edge == nullptr || edge->Curve().IsNull()) {
                    continue;
                }
                const RkgCurve& curve = *edge->Curve();
                // Unsigned, so a type below the base wraps round to a huge number; the condition
                // that follows therefore checks the type itself before the index is used.
                const std::uint32_t kind = curve.GetType() - RkgTypeCurveBase;
                if (keep != nullptr && curve.GetType() >= RkgTypeCurveBase && kind < keep->size &&
                    keep->data[kind] != 0) {
                    continue;
                }
                if (result == 0) {
                    result = 7;
                }
                const double t = std::max(edge->GetTolerance(), context->GetTolerance());
                // The caller's tolerance can loosen the fit but not tighten it below the edge's.
                // With t at 0.01, a setting of 0.05 gives 0.025, while 0.004 or 0 gives 0.005.
                approximation.tolerance =
                    settings.tolerance != 0.0 && settings.tolerance > t ? settings.tolerance / 2.0 : t / 2.0;
                RkgCountedPtr<RkgCurve> approximated;
                if (curve.ConvertToBSpline(nullptr, approximation, nullptr, approximated) != 0 ||
                    approximated.IsNull()) {
                    result = 12;
                    continue;
                }
                edge->SetCurve(approximated.GetPointer());
            }
        }
    }
    return result;
}

// Stops at the first error, unlike the two conversions above, and edges handled before it keep
// their new curves. Success is 0 whether or not a curve was replaced.
std::int32_t RkBrepHealer::ReplaceEdgeCurves(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    std::int32_t status = SoleContextOwningGeometry(data, context);
    if (status != 0) {
        return status;
    }
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    status = data.GetEdges(edges);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t e = 0; e < edges.size; ++e) {
        RkEdge& edge = NonNull(edges.data[e].GetPointer());
        const RkgCountedPtr<RkgCurve> old = edge.Curve();
        if (old.IsNull() || old->IsOfType(RkgTypeBSplineCurve) || !old->IsOfType(RkgTypeCurve)) {
            continue;
        }
        RkgCountedPtr<RkgCurve> replacement;
        std::uint8_t reparametrized = 0;
        double factor = 1.0;
        status = old->GetReplacement(replacement, reparametrized, factor);
        if (status != 0) {
            return status;
        }
        if (replacement.IsNull()) {
            continue;
        }
        // With the parameters unchanged, the edge's interval still fits the replacement and needs
        // no work.
        if (reparametrized == 0) {
            edge.SetCurve(replacement.GetPointer());
            continue;
        }
        Interval range;
        edge.GetInterval(range);
        Point3 first, last;
        // The end points are taken from the old curve while the edge's interval still belongs to
        // it; they fix where the new interval has to begin and end.
        status = old->EvaluatePoint(range.min, &kEvaluationTolerance, 0, first);
        if (status == 0) {
            status = old->EvaluatePoint(range.max, &kEvaluationTolerance, 0, last);
        }
        if (status != 0) {
            return status;
        }
        edge.SetCurve(replacement.GetPointer());
        const Interval own = replacement->GetInterval();
        std::uint8_t foundFirst = 0, foundLast = 0;
        CurveProjectionResult footFirst, footLast;
        // The old parameter times the factor is the starting guess: an edge from 0 to 10 with
        // factor 0.5 looks near 0 and near 5. This matters where one point has several parameters,
        // as at the seam of a closed curve.
        status = replacement->ProjectPointFromGuess(own, first, range.min * factor, &kProjectionTolerance,
                                                    foundFirst, footFirst);
        if (status == 0) {
            status = replacement->ProjectPointFromGuess(own, last, range.max * factor, &kProjectionTolerance,
                                                        foundLast, footLast);
        }
        if (status != 0 || foundFirst == 0 || foundLast == 0) {
            return -1;
        }
        const Interval newRange(footFirst.parameter, footLast.parameter);
        status = CheckIntervalOnCurve(*replacement, newRange);
        if (status == 0) {
            // Edge and curve are given the same interval, and only after the check has passed.
            status = edge.SetInterval(newRange);
        }
        if (status == 0) {
            status = replacement->SetInterval(newRange);
        }
        if (status != 0) {
            return status;
        }
    }
    return 0;
}
