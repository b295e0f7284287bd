// Edges of spherical faces cut where their 3D curve runs through a pole, so
// that the pole becomes a vertex of the boundary.

#include <algorithm>
#include <cmath>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "brepservices/uvtools/RkTopoTools.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::NonNull;

constexpr double kEvaluationTolerance = 5e-9;
constexpr std::uint32_t kSphereKind = 15036;

// The 3D point at a corner of the domain when the whole boundary line
// through it collapses there.
bool PoleAt(const RkgSurface& surface, const Point2& corner, Point3& pole) {
    bool constantV = false;
    bool singular = false;
    if (surface.TestSingularity(corner, &kEvaluationTolerance, &constantV, &singular) != 0 || !singular) {
        return false;
    }
    return surface.EvaluateWithTolerance(corner, 0, &kEvaluationTolerance, 1, &pole) == 0;
}

double Distance(const Point3& a, const Point3& b) {
    const Point3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// An end of the edge: its vertex (with the larger of the vertex and context
// tolerances), or the curve at that end of its own domain with the edge's.
bool EdgeEnd(const RkVertex* vertex, const RkgCurve& curve, double at, double contextTolerance,
             double edgeTolerance, Point3& point, double& tolerance) {
    if (vertex != nullptr) {
        (void)vertex->Point(point);
        tolerance = std::max(vertex->Tolerance(), contextTolerance);
        return true;
    }
    tolerance = edgeTolerance;
    return curve.EvaluatePoint(at, &kEvaluationTolerance, 0, point) == 0;
}

}  // namespace

std::int32_t RkBrepHealer::SplitAtPoles(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    if (const std::int32_t status = palvex::detail::SoleContext(data, context); status != 0) {
        return status;
    }
    const double contextTolerance = context->GetTolerance();
    RkgArray<RkFace*> faces;
    const std::int32_t facesStatus = data.GetFaces(faces, nullptr);
    if (facesStatus != 0) {
        return facesStatus;
    }
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace& face = NonNull(faces.data[f]);
        const RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr || !surface->IsOfType(kSphereKind)) {
            continue;
        }
        const Box2 domain = surface->GetDomain();
        Point3 poles[2];
        bool present[2] = {PoleAt(*surface, domain.min, poles[0]), PoleAt(*surface, domain.max, poles[1])};
        if (!present[0] && !present[1]) {
            continue;
        }
        // Taken once: partners made by a cut are not visited for this face.
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        (void)face.GetCoEdges(coedges);
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkgCountedPtr<RkEdge> edge = NonNull(coedges.data[c].GetPointer()).Edge();
            if (edge.IsNull() || edge->Curve().IsNull()) {
                continue;
            }
            const RkgCurve& curve = *edge->Curve();
            const double tolerance = std::max(edge->GetTolerance(), contextTolerance);
            const Interval domainRange = curve.GetInterval();
            Point3 start, end;
            double startTolerance = 0.0, endTolerance = 0.0;
            if (!EdgeEnd(edge->StartVertex().GetPointer(), curve, domainRange.min, contextTolerance, tolerance, start,
                         startTolerance) ||
                !EdgeEnd(edge->EndVertex().GetPointer(), curve, domainRange.max, contextTolerance, tolerance, end,
                         endTolerance)) {
                continue;
            }
            Interval edgeRange;
            edge->GetInterval(edgeRange);
            std::vector<double> cuts;
            for (int k = 0; k < 2; ++k) {
                if (!present[k] || !(Distance(poles[k], start) > startTolerance) ||
                    !(Distance(poles[k], end) > endTolerance)) {
                    continue;
                }
                RkgArray<CurveProjectionResult> feet;
                if (curve.ProjectPointOnCurve(domainRange, poles[k], 0, nullptr, &kEvaluationTolerance, 0, feet) != 0 ||
                    feet.size == 0 || !(feet.data[0].distance <= tolerance)) {
                    continue;
                }
                // The projection covers the curve's whole domain; a foot on
                // the part of the curve the edge does not use is no place
                // to cut it.
                const double at = feet.data[0].parameter;
                if (edgeRange.min < at && at < edgeRange.max) {
                    cuts.push_back(at);
                }
            }
            if (!cuts.empty()) {
                (void)RkTopoTools::SplitEdge(*context, *edge, &cuts.front(), nullptr);
            }
        }
    }
    return 0;
}
