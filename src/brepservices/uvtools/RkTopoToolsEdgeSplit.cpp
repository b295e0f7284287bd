// An edge cut in two at a parameter of its 3D curve, every coedge on it
// joined by a partner on the second piece.

#include <algorithm>
#include <cmath>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::NonNull;

constexpr double kEvaluationTolerance = 5e-9;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// The parameter of the point's foot on the edge's piece of its curve; -1 when
// the point is farther from it than the tolerance.
std::int32_t ProjectOntoEdge(const RkgCurve& curve, const Interval& range, const Point3& point, double tolerance,
                             double& parameter) {
    RkgArray<CurveProjectionResult> feet;
    const std::int32_t status = curve.ProjectPoint(range, point, 0, nullptr, &kEvaluationTolerance, 0, feet);
    if (status != 0) {
        return status;
    }
    if (feet.size == 0 || !(feet.data[0].distance <= tolerance)) {
        return -1;
    }
    parameter = feet.data[0].parameter;
    return 0;
}

}  // namespace

std::int32_t RkTopoTools::SplitEdge(RkTopoContext& context, RkEdge& edge, const double* parameter,
                                    const Point3* point) {
    if (parameter == nullptr && point == nullptr) {
        return -1;
    }
    const RkgCountedPtr<RkgCurve> curve = edge.Curve();
    if (curve.IsNull()) {
        return -1;  // UV curves are not split, and nothing else says where the edge runs
    }
    Interval range;
    edge.GetInterval(range);
    Point3 cut;
    double at = 0.0;
    if (parameter != nullptr) {
        at = *parameter;
        if (point != nullptr) {
            cut = *point;
        } else {
            const std::int32_t status = curve->EvaluatePoint(at, &kEvaluationTolerance, 0, cut);
            if (status != 0) {
                return status;
            }
        }
    } else {
        cut = *point;
        const double tolerance = std::max(context.GetTolerance(), edge.GetTolerance());
        const std::int32_t status = ProjectOntoEdge(*curve, range, cut, tolerance, at);
        if (status != 0) {
            return status;
        }
    }
    // Both pieces must keep a length: a cut on or beyond an end would leave
    // one of them with an empty interval.
    if (!std::isfinite(at) || !(range.min < at && at < range.max)) {
        return -1;
    }

    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    std::int32_t status = context.CollectCoEdgesOfEdge(&edge, coedges);
    if (status != 0) {
        return status;
    }
    // Every refusal before the first change.
    RkMapPtrToPtr onEdge(10);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        onEdge[Key(coedges.data[i].GetPointer())] = 1;
    }
    std::vector<std::uint32_t> positions(coedges.size);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
        if (!coedge.CurveUV().IsNull()) {
            return -1;
        }
        std::uintptr_t unused = 0;
        if (coedge.GetNeighbour() != nullptr && !onEdge.Lookup(Key(coedge.GetNeighbour()), unused)) {
            return -1;  // a ring member on another edge: its partner could not be linked
        }
        if (coedge.GetLoop() == nullptr || !coedge.GetLoop()->GetCoEdgeIndex(coedges.data[i], positions[i])) {
            return -1;  // no loop to place the partner in
        }
    }

    const RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(cut, 0.0));
    const RkgCountedPtr<RkEdge> second(new RkEdge);
    second->SetStartVertex(vertex);
    second->SetEndVertex(edge.EndVertex());
    edge.SetEndVertex(vertex);

    RkMapPtrToPtr partnerOf(10);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& coedge = *coedges.data[i];
        const RkgCountedPtr<RkCoEdge> partner(new RkCoEdge);
        partner->SetCurveUVAndOrientation(nullptr, coedge.GetOrientationUV());
        partner->SetOrientationWithLoop(coedge.GetOrientationWithLoop());
        partner->SetEdge(second);
        partnerOf[Key(&coedge)] = Key(partner.GetPointer());
        // The partner follows its coedge in the direction of travel. The loop
        // may have grown by partners already: look the coedge up again.
        RkLoop& loop = *coedge.GetLoop();
        std::uint32_t position = positions[i];
        loop.GetCoEdgeIndex(coedges.data[i], position);
        (void)loop.InsertCoEdge(coedge.GetOrientationWithLoop() == 1 ? position + 1 : position, partner);
    }
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = *coedges.data[i];
        if (coedge.GetNeighbour() != nullptr) {
            auto* partner = reinterpret_cast<RkCoEdge*>(partnerOf.GetValue(Key(&coedge)));
            auto* neighbourPartner = reinterpret_cast<RkCoEdge*>(partnerOf.GetValue(Key(coedge.GetNeighbour())));
            NonNull(partner).AddNeighbour(&NonNull(neighbourPartner));
        }
    }
    second->SetCurve(curve.GetPointer());
    (void)edge.SetInterval(Interval(range.min, at));
    (void)second->SetInterval(Interval(at, range.max));
    return 0;
}
