// The box of curve items: their RKGEOM curve over the edge's interval, in
// model units.
#include <algorithm>

#include "geometry/RkCurve.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

std::uint32_t RkCurve::ComputeBoundingBox(double box[6], std::uint8_t /*flag*/) {
    if (!wireBody) {
        return 200;
    }
    // Held for the call: the curve's evaluation may run host code.
    const RkgCountedPtr<RkWireEdge> edge = static_cast<const RkSingleWireBody&>(*wireBody).WireEdge();
    if (!edge || !edge->Curve()) {
        return 200;
    }
    Interval range;
    edge->GetInterval(range);
    Box3 out;
    const std::int32_t status = edge->Curve()->ComputeBoundingBox(range, out);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    const double s = CurrentScale();
    if (s != 1.0) {
        // A negative scale swaps the corners: each axis is ordered again so
        // the box stays valid.
        const Point3 a(out.min.x * s, out.min.y * s, out.min.z * s);
        const Point3 b(out.max.x * s, out.max.y * s, out.max.z * s);
        Box3Set(out, Point3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                Point3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)));
    }
    const double values[6] = {out.min.x, out.min.y, out.min.z, out.max.x, out.max.y, out.max.z};
    std::copy(values, values + 6, box);
    return 0;
}
