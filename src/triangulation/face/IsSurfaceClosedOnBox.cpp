#include "triangulation/face/IsSurfaceClosedOnBox.h"

#include <cmath>

#include "rkgeom/curves/RkgGeometry.h"

std::uint8_t IsSurfaceClosedOnBox(const RkgSurface& surface, const Box2& box, std::uint8_t direction,
                                  double /*tolerance*/) {
    Box2 domain;
    surface.GetUVDomain(domain);
    const bool u = direction != 0;
    const double lowGap = u ? box.min.x - domain.min.x : box.min.y - domain.min.y;
    const double highGap = u ? box.max.x - domain.max.x : box.max.y - domain.max.y;
    if (std::fabs(lowGap) > 1e-12 || std::fabs(highGap) > 1e-12) {
        return 0;
    }
    // The geometry layer's closedness test compares with its own relative
    // tolerance; the 3D one has no use there.
    return surface.IsClosed(direction) ? 1 : 0;
}
