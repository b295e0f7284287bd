// The trim curves of a face: every edge-use without one gets the edge's 3D
// curve dropped onto the face's surface; then the UV gaps and the distances
// of the trim curves' 3D starts from their vertices are measured, and on an
// open surface the face's and the surface's domain grow to hold the curves.

#include "iw/topology/IwTrimCurves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"
#include "iw/topology/IwSurfaceOwnerScope.h"

namespace {

constexpr double kAnisotropy = 10.0;
constexpr double kContainment = 1e-12;
constexpr double kPeriodSlack = 1e-9;

bool Within(const IwExtent1d& inner, const IwExtent1d& outer) noexcept {
    const double slack = kContainment * (1.0 + std::fabs(inner.min) + std::fabs(inner.max));
    return inner.min >= outer.min - slack && inner.max <= outer.max + slack;
}

IwExtent2d United(IwExtent2d a, const IwExtent2d& b) noexcept {
    if (b.IsEmpty()) return a;
    a.Unite({b.u.min, b.v.min});
    a.Unite({b.u.max, b.v.max});
    return a;
}

// The edge-uses of the face's loops (on the face-use of orientation 1), in
// loop and ring order.
void CollectUses(const IwFace& face, std::vector<std::vector<IwEdgeuse*>>& loops) {
    for (std::uint32_t i = 0; i < face.GetLoops().GetSize(); ++i) {
        std::vector<IwEdgeuse*>& list = loops.emplace_back();
        const IwLoopuse* use = face.GetLoops()[i]->GetLoopuse(0);
        if (use == nullptr) continue;
        IwTA<IwEdgeuse*> uses;
        use->GetEdgeuses(uses);
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) list.push_back(uses[k]);
    }
}

}  // namespace

std::uint32_t IwFace::CreateTrimCurves(std::uint32_t updateTolerances, const void*, const void*,
                                       double* averageDeviation, double* maximumDeviation,
                                       double* averageVertexDistance, double* maximumVertexDistance,
                                       double* averageGap, double* maximumGap) {
    // No caller hands a source of trim curves: both pointers are ignored.
    if (surface == nullptr) return 1006;
    IwExtent2d faceDomain = domain;
    const double brepTolerance = brep != nullptr ? brep->GetTolerance() : 0.0;
    const double* tolerancePointer =
        brep != nullptr && brep->GetToleranceFlag() ? &brepTolerance : nullptr;
    const IwExtent2d surfaceDomain = surface->GetUVDomain();
    bool open = !surface->IsClosedInDomain(surfaceDomain, 0, tolerancePointer) &&
                !surface->IsClosedInDomain(surfaceDomain, 1, tolerancePointer);
    // An adapter whose kit mapper in u or v is periodic counts as closed
    // whatever its shape says; the adapter answers IsPeriodic from exactly
    // those mappers.
    if (surface->IsKindOf(IwTypeIds::RkSurface)) {
        double period = 0.0;
        if (surface->IsPeriodic(0, period) || surface->IsPeriodic(1, period)) open = false;
    }

    const bool closedIn[2] = {surface->IsClosedInDomain(surfaceDomain, 0, tolerancePointer),
                              surface->IsClosedInDomain(surfaceDomain, 1, tolerancePointer)};

    std::vector<std::vector<IwEdgeuse*>> loopUses;
    CollectUses(*this, loopUses);

    double deviationSum = 0.0, deviationMax = 0.0;
    double vertexSum = 0.0, vertexMax = 0.0;
    double gapSum = 0.0, gapMax = 0.0;
    std::uint32_t count = 0;
    bool created = false;
    {
        IwSurfaceOwnerScope unowned(*surface);
        for (const std::vector<IwEdgeuse*>& uses : loopUses) {
            for (IwEdgeuse* use : uses) {
                ++count;
                if (use->GetTrimCurveOfPair() != nullptr) continue;
                created = true;
                double deviation = 0.0;
                IwCurve* curve = nullptr;
                std::uint32_t status = IwEdgeuse::CreateUVTrimCurve(use, deviation, curve, open, false);
                if (status != 1000) {
                    if (curve != nullptr) curve->Destroy(1);
                    curve = nullptr;
                    status = IwEdgeuse::CreateUVTrimCurve(use, deviation, curve, open, true);
                }
                if (status != 1000) {
                    if (curve != nullptr) curve->Destroy(1);
                    return status;
                }
                if (curve == nullptr) return 1006;
                deviationSum += deviation;
                deviationMax = std::max(deviationMax, deviation);
                if (updateTolerances == 0) deviation = 0.0;
                use->SetTrimCurve(curve, deviation);
            }
            for (IwEdgeuse* use : uses) {
                IwEdgeuse* const previous = use->GetPrevious();
                IwVertex* const vertex = use->GetStartVertex();
                if (previous == nullptr || vertex == nullptr) return 1001;
                IwVector3d p{}, q{};
                std::uint32_t status = use->EvaluateEndPoint(true, false, p);
                if (status != 1000) return status;
                status = previous->EvaluateEndPoint(true, true, q);
                if (status != 1000) return status;
                // Across a seam of a closed direction the ends lie a whole
                // period apart at one 3D point: the loop crosses the seam
                // there, which is no gap to close.
                IwVector2d apart{p.x - q.x, p.y - q.y};
                for (std::uint32_t direction = 0; direction < 2; ++direction) {
                    if (!closedIn[direction]) continue;
                    const double period = direction == 0 ? surfaceDomain.u.GetLength() : surfaceDomain.v.GetLength();
                    double& along = direction == 0 ? apart.x : apart.y;
                    if (std::fabs(std::fabs(along) - period) <= kPeriodSlack * (1.0 + period)) along = 0.0;
                }
                const double gap = apart.Length();
                if (gap != 0.0) {
                    IwTA<IwVector3d> d;
                    status = surface->Evaluate({p.x, p.y}, 1, 1, false, false, d);
                    if (status != 1000) return status;
                    // Layout (nu + 1) · (nv + 1): entry 1 is Dv, entry 2 Du.
                    const double du = d[2].Length(), dv = d[1].Length();
                    const bool anisotropic = du > kAnisotropy * dv || dv > kAnisotropy * du;
                    // What the closing manages is not reported; the gap
                    // counts as measured before it.
                    (void)use->CloseUVGap(previous, vertex->GetPoint(), gap, faceDomain, anisotropic);
                }
                gapSum += gap;
                gapMax = std::max(gapMax, gap);
                IwVector3d start{};
                status = use->EvaluateEndPoint(false, false, start);
                if (status != 1000) return status;
                const double distance = (start - vertex->GetPoint()).Length();
                vertexSum += distance;
                vertexMax = std::max(vertexMax, distance);
                if (updateTolerances == 1 && vertex->GetTolerance() < 4.0 * distance)
                    vertex->SetTolerance(4.0 * distance);
            }
        }
    }

    if (open && created) {
        IwExtent3d box;
        for (const std::vector<IwEdgeuse*>& uses : loopUses)
            for (IwEdgeuse* use : uses) {
                const IwCurve* const curve = use->GetTrimCurveOfPair();
                if (curve == nullptr) return 1001;
                const std::uint32_t status = curve->ComputeBoundingBox(curve->GetNaturalInterval(), &box, nullptr);
                if (status != 1000) return status;
            }
        IwExtent2d uvBox{box.x, box.y};
        const IwExtent2d current = surface->GetUVDomain();
        if (!uvBox.IsEmpty() && !(Within(uvBox.u, current.u) && Within(uvBox.v, current.v))) {
            if (faceDomain.u.max > faceDomain.u.min) faceDomain = United(faceDomain, uvBox);
            uvBox = United(uvBox, current);
            if (surface->ExtendDomain(uvBox, nullptr) != 1000) faceDomain = surface->GetUVDomain();
        }
        domain = faceDomain;
    }

    // A face without edge-uses has nothing to average: the averages are 0.
    const double divisor = count != 0 ? static_cast<double>(count) : 1.0;
    if (averageDeviation != nullptr) *averageDeviation = deviationSum / divisor;
    if (maximumDeviation != nullptr) *maximumDeviation = deviationMax;
    if (averageVertexDistance != nullptr) *averageVertexDistance = vertexSum / divisor;
    if (maximumVertexDistance != nullptr) *maximumVertexDistance = vertexMax;
    if (averageGap != nullptr) *averageGap = gapSum / divisor;
    if (maximumGap != nullptr) *maximumGap = gapMax;
    return 1000;
}

std::uint32_t CreateIwBrepTrimCurves(IwBrep* brep, std::uint32_t updateTolerances) {
    if (brep == nullptr) return 1006;
    for (std::uint32_t i = 0; i < brep->GetFaces().GetSize(); ++i) {
        const std::uint32_t status = brep->GetFaces()[i]->CreateTrimCurves(updateTolerances, nullptr, nullptr, nullptr,
                                                                           nullptr, nullptr, nullptr, nullptr, nullptr);
        if (status != 1000) return status;
    }
    return 1000;
}
