#include "model/annotations/MarkupViewPlaneAccess.h"

#include "model/RkView.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace palvex::detail {

namespace {

// Only a plane places markups; another surface kind counts as none.
const RkgAxis2Placement* PlaneOfView(const RkView& view) noexcept {
    const RkgSurface* const surface = view.GetPlane();
    if (surface == nullptr || surface->GetType() != RkgTypePlane) {
        return nullptr;
    }
    return surface->GetPlacement();
}

}  // namespace

MarkupViewAccess ViewPlaneAccess() noexcept {
    MarkupViewAccess access;
    access.planePlacement = &PlaneOfView;
    return access;
}

}  // namespace palvex::detail
