// PRC entity forms of the surface kinds.

#include "rkgeom/curves/RkgGeometryStream.h"

namespace palvex::detail {

bool GeometryStreamAccess::WriteSurfaceFields(RkgSerialization&, const RkgSurface&) {
    return false;
}

bool GeometryStreamAccess::ReadSurfaceKind(RkgDeserialization&, std::uint32_t, RkgCountedPtr<RkgSurface>& out,
                                           bool& known) {
    out = nullptr;
    known = false;
    return false;
}

}  // namespace palvex::detail
