// The part of a line a box covers, as the range of its corners' feet.

#include <algorithm>
#include <cmath>

#include "rkgeom/curves/RkgLine.h"

// The feet of all eight corners are needed because either end of the range can come from any
// corner, depending on the line's direction.
std::int32_t RkgLine::ProjectPoint(const Box3& box, const RkgLine& line, double& low, double& high) {
    const double bounds[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    // NaN would pass the ordering test below, since every comparison with it is false.
    for (const double b : bounds)
        if (!std::isfinite(b)) return 1;
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z) return 1;
    double lo = 0.0, hi = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        // Corner 5 is binary 101: max x, min y, max z.
        const Point3 p((corner & 1) != 0 ? box.max.x : box.min.x, (corner & 2) != 0 ? box.max.y : box.min.y,
                       (corner & 4) != 0 ? box.max.z : box.min.z);
        double t = 0.0;
        if (const std::int32_t status = line.ProjectPoint(p, t); status != 0) return status;
        lo = corner == 0 ? t : std::min(lo, t);
        hi = corner == 0 ? t : std::max(hi, t);
    }
    // Written only on success.
    low = lo;
    high = hi;
    return 0;
}
