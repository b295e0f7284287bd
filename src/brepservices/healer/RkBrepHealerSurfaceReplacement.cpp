// Analytic surfaces replaced by RKGEOM's replacements, and cone faces moved
// from the lower nappe to the upper one, the UV data following so that no
// point of a face moves.

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEvaluationTolerance = 5e-9;

// Every UV curve of the face replaced by a copy taken through the placement
// and scale (none: the placement alone).
void MapUVCurves(const RkFace& face, const RkgAxis2Placement& placement, const Point3* scale) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[k].GetPointer());
        if (coedge.CurveUV().IsNull()) {
            continue;
        }
        RkgCountedPtr<RkgCurve> copy;
        if (coedge.CurveUV()->Clone(copy) != 0 || copy.IsNull()) {
            continue;
        }
        (void)copy->Transform(placement, scale);
        coedge.SetCurveUV(copy.GetPointer());
    }
}

// The face's probe point in UV: its first coedge's UV curve at the middle,
// else its edge curve's middle inverted onto the surface.
bool ProbeMiddle(const RkFace& face, const RkgSurface& surface, Point2& uv) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    if (coedges.size == 0) {
        RaiseStrongAssert();
    }
    const RkCoEdge& probe = palvex::detail::NonNull(coedges.data[0].GetPointer());
    Point3 point;
    if (!probe.CurveUV().IsNull()) {
        const Interval range = probe.CurveUV()->GetInterval();
        (void)probe.CurveUV()->Evaluate((1.0 - 0.5) * range.min + 0.5 * range.max, 0, &kEvaluationTolerance, 1,
                                        &point);
        uv = Point2(point.x, point.y);
        return true;
    }
    const RkEdge& edge = palvex::detail::NonNull(probe.Edge().GetPointer());
    const RkgCurve* curve = edge.Curve().GetPointer();
    if (curve == nullptr) {
        return false;
    }
    const Interval range = curve->GetInterval();
    if (curve->Evaluate(0.5 * range.min + 0.5 * range.max, 0, &kEvaluationTolerance, 1, &point) != 0) {
        return false;
    }
    RkgArray<SurfaceProjectionResult> found;
    if (surface.InvertPoint(point, &kEvaluationTolerance, nullptr, found) != 0 || found.size == 0) {
        return false;
    }
    uv = found.data[0].uv;
    return true;
}

}  // namespace

std::int32_t RkBrepHealer::ReplaceFaceSurfaces(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    if (const std::int32_t status = palvex::detail::SoleContextOwningGeometry(data, context); status != 0) {
        return status;
    }
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces.data[f];
        const RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
        if (surface == nullptr || surface->IsOfType(RkgTypeBSplineSurface) ||
            !surface->IsOfType(RkgTypeParamSurface)) {
            continue;
        }
        RkgCountedPtr<RkgSurface> replacement;
        std::uint8_t rescale = 0;
        double uFactor = 1.0;
        double vFactor = 1.0;
        if (surface->GetReplacement(replacement, rescale, uFactor, vFactor) != 0) {
            continue;
        }
        const bool ownDomain = !face->IsUVDomainDefault();
        Box2 domain;
        face->GetUVDomain(domain);
        if (!replacement.IsNull()) {
            face->SetSurface(replacement);
            Box2 newDomain;
            replacement->GetDomain(newDomain);
            if (ownDomain && rescale != 0) {
                newDomain = Box2(Point2(domain.min.x * uFactor, domain.min.y * vFactor),
                                 Point2(domain.max.x * uFactor, domain.max.y * vFactor));
            }
            (void)face->SetUVDomain(newDomain);
        }
        if (rescale != 0) {
            // A UV curve is planar: its z scale does not matter.
            const Point3 scale(uFactor, vFactor, 1.0);
            MapUVCurves(*face, RkgAxis2Placement(), &scale);
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::FlipConesToUpperNappe(RkBrepData& data) {
    (void)data.UnshareGeometry(true, true);
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces.data[f];
        RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
        if (surface == nullptr || !surface->IsOfType(RkgTypeCone)) {
            continue;
        }
        auto* cone = dynamic_cast<RkgCone*>(surface);
        if (cone == nullptr || cone->IsUVSwapped()) {
            continue;
        }
        Point2 middle;
        if (!ProbeMiddle(*face, *cone, middle)) {
            continue;
        }
        double apex = 0.0;
        std::uint8_t found = 0;
        if (cone->GetApexParameter(apex, found) != 0 || found == 0 || !(middle.y < apex)) {
            continue;
        }
        // rho = r + s tan a changes sign across the apex: the reversed frame,
        // its origin reflected through the apex, with half a turn of u and s
        // mirrored about the apex gives back every point (for a cone of
        // radius 0 at its origin the origin stays). In the face's parameters
        // both maps are reflections.
        const RkgParam2d& param = cone->GetParametrization();
        const double cu = (kPi - 2.0 * param.GetUParametrization().GetOffset()) /
                          param.GetUParametrization().GetCoefficient();
        const double cv = 2.0 * apex;
        const RkgAxis2Placement* placement = cone->GetPlacement();
        const RkgAxis2Placement frame = placement != nullptr ? *placement : RkgAxis2Placement();
        const Point3 z = frame.GetZDirection();
        RkgAxis2Placement reversed;
        const double apexHeight = param.GetVParametrization().MapParameter(apex);
        const Point3 origin(frame.GetOrigin().x + 2.0 * apexHeight * z.x, frame.GetOrigin().y + 2.0 * apexHeight * z.y,
                            frame.GetOrigin().z + 2.0 * apexHeight * z.z);
        (void)reversed.Initialize(origin, frame.GetXDirection(), Point3(-z.x, -z.y, -z.z), 1);
        (void)cone->SetPlacement(&reversed);

        Box2 domain;
        cone->GetDomain(domain);
        cone->EditParametrization().SetRange(
            Box2(Point2(cu - domain.max.x, cv - domain.max.y), Point2(cu - domain.min.x, cv - domain.min.y)));
        Box2 faceDomain;
        face->GetUVDomain(faceDomain);
        (void)face->SetUVDomain(Box2(Point2(cu - faceDomain.max.x, cv - faceDomain.max.y),
                                     Point2(cu - faceDomain.min.x, cv - faceDomain.min.y)));
        RkgAxis2Placement reflection;
        (void)reflection.Initialize(Point3(cu, cv, 0.0), Point3(-1, 0, 0), Point3(0, -1, 0), 0);
        MapUVCurves(*face, reflection, nullptr);
    }
    return 0;
}
