#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"

std::int32_t RkgSurface::SetParametrizationDomain(const Box2& box) {
    if (!IsOfType(RkgTypeBlendSurface)) {
        return SetDomain(box);
    }
    for (const double value : {box.min.x, box.min.y, box.max.x, box.max.y}) {
        if (!std::isfinite(value)) {
            return RkgStatusBadArgument;
        }
    }
    if (box.min.x > box.max.x || box.min.y > box.max.y) {
        return RkgStatusEmptyInterval;
    }
    // A narrower box would take the domain from faces that still stand on
    // the surface: the blend's domain only grows.
    const Box2 current = GetDomain();
    const Box2 widened(Point2(std::min(current.min.x, box.min.x), std::min(current.min.y, box.min.y)),
                       Point2(std::max(current.max.x, box.max.x), std::max(current.max.y, box.max.y)));
    return SetDomain(widened);
}
