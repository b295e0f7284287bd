// Tori whose tube centre line shrank onto the axis: the surface is a sphere
// of the tube's radius, and gets one.

#include <cmath>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "base/util/RkPointOperations.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgPlacementRotation.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr double kHalfPi = 3.141592653589793 / 2.0;
constexpr double kLatitudeSlack = 1e-6;

// The v range (the torus's implicit angle around the tube) the face's UV
// curves cover; false when no UV curve gives one.
bool CoveredTubeAngles(const RkFace& face, const RkgParam1d& vMap, Interval& out) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    bool any = false;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[k].GetPointer());
        const RkgCurve* curve = coedge.CurveUV().GetPointer();
        if (curve == nullptr) {
            continue;
        }
        Box3 extent;
        if (curve->GetExtent(curve->GetInterval(), extent) != 0) {
            return false;
        }
        double lo = vMap.MapParameter(extent.min.y);
        double hi = vMap.MapParameter(extent.max.y);
        if (lo > hi) {
            std::swap(lo, hi);
        }
        out = any ? Interval(std::min(out.min, lo), std::max(out.max, hi)) : Interval(lo, hi);
        any = true;
    }
    return any;
}

using palvex::detail::DropUVCurves;

// The sphere on the torus's frame and maps: the torus of major radius 0 at
// (u, v) is the sphere at the same implicit pair, v a latitude.
std::int32_t SphereInPlace(RkFace& face, const RkgTorus& torus) {
    RkgCountedPtr<RkgSurface> sphere;
    if (MakeSphere(RkgAxis2Placement(), torus.GetMinorRadius(), sphere) != 0 || sphere.IsNull()) {
        return -1;
    }
    auto& placed = static_cast<RkgSphere&>(*sphere.GetPointer());
    (void)placed.SetPlacement(torus.GetPlacement());
    const RkgParam2d& maps = torus.GetParametrization();
    RkgParam1d u = maps.GetUParametrization();
    RkgParam1d v = maps.GetVParametrization();
    double lo = v.UnmapParameter(-kHalfPi);
    double hi = v.UnmapParameter(kHalfPi);
    if (lo > hi) {
        std::swap(lo, hi);
    }
    v.SetRange(Interval(lo, hi));
    placed.EditParametrization().SetParams(u, v);
    // A face on part of the torus keeps its part: the same parameters.
    const bool ownDomain = !face.IsUVDomainDefault();
    Box2 domain;
    face.GetUVDomain(domain);
    if (!ownDomain) {
        domain = placed.GetDomain();
    }
    face.SetSurface(sphere);
    (void)face.SetUVDomain(domain);
    return 0;
}

// A sphere at the torus's origin on a frame turned away from the usual
// axes, for a face whose UV curves cannot be kept.
std::int32_t SphereOnTiltedFrame(RkFace& face, const RkgTorus& torus, RkTopoContext& context) {
    if (face.ComputeUVCurves(context) != 0) {
        return -1;
    }
    RkgAxis2Placement frame;
    if (RotatePlacementAboutAxis(frame, Point3(0, 0, 0), Point3(-3.887, 5.2314, 4.62), 0.9658) != 0) {
        return -1;
    }
    const RkgAxis2Placement* placement = torus.GetPlacement();
    Point3 origin = frame.GetOrigin();
    if (placement != nullptr) {
        const double offset[3] = {placement->GetOrigin().x, placement->GetOrigin().y, placement->GetOrigin().z};
        (void)AddVectorToPoint(origin, offset);
    }
    frame.SetFrame(origin, frame.GetXDirection(), frame.GetYDirection(), frame.GetZDirection());
    RkgCountedPtr<RkgSurface> sphere;
    if (MakeSphere(frame, torus.GetMinorRadius(), sphere) != 0 || sphere.IsNull()) {
        return -1;
    }
    const Box2 domain = sphere->GetDomain();
    face.SetSurface(sphere);
    (void)face.SetUVDomain(domain);
    DropUVCurves(face);
    return 0;
}

}  // namespace

std::int32_t RkBrepHealer::ReplaceCollapsedToriBySpheres(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    if (const std::int32_t status = palvex::detail::SoleContextOwningGeometry(data, context); status != 0) {
        return status;
    }
    std::int32_t result = 0;
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces.data[f];
        RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
        if (surface == nullptr || !surface->IsOfType(RkgTypeTorus)) {
            continue;
        }
        // Hold the torus: the face lets it go when it takes the sphere.
        const RkgCountedPtr<RkgSurface> held(surface);
        const auto& torus = static_cast<const RkgTorus&>(*surface);
        if (!(std::fabs(torus.GetMajorRadius()) <= context->GetTolerance())) {
            continue;
        }
        Interval angles;
        const bool within = !torus.IsUVSwapped() &&
                            CoveredTubeAngles(*face, torus.GetParametrization().GetVParametrization(), angles) &&
                            angles.min > -kHalfPi - kLatitudeSlack && angles.max < kHalfPi + kLatitudeSlack;
        const std::int32_t status = within ? SphereInPlace(*face, torus) : SphereOnTiltedFrame(*face, torus, *context);
        if (status != 0) {
            result = -1;
        }
    }
    return result;
}
