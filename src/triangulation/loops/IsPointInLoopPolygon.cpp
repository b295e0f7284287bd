/*
 * Decides whether a UV point lies in a loop polygon by the parity of the edges its vertical line
 * crosses. The entry function rejects unusable input, then passes each stripe's three lists
 * through CountList to CountEdge, which adds to one shared pair of counts. No edge joins one list
 * to the next, so parity relies on neighbouring lists sharing their end points.
 */
#include "triangulation/loops/IsPointInLoopPolygon.h"

#include <algorithm>

#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

struct RayCounts {
    std::uint32_t above = 0;
    std::uint32_t below = 0;
};

void CountEdge(const UVFloatPair& p, const UVFloatPair& q, const Point2& point, RayCounts& counts) {
    const double x0 = p.u;
    const double y0 = p.v;
    const double x1 = q.u;
    const double y1 = q.v;
    const double d = (x1 - x0) * (point.y - y0) - (point.x - x0) * (y1 - y0);
    if (d == 0.0) {
        return;
    }
    // Half-open range: two edges meeting at a leftmost or rightmost vertex on the ray count both
    // or neither, which keeps the parity.
    if (!(std::min(x0, x1) <= point.x && point.x < std::max(x0, x1))) {
        return;
    }
    if (point.y < std::min(y0, y1)) {
        ++counts.above;
    } else if (point.y > std::max(y0, y1)) {
        // Here the point is within the edge's v range, so the side comes from d: for (0,0) to
        // (4,2) and point (1,1), d = 2 and the edge passes below.
        ++counts.below;
    } else if (x1 > x0) {
        ++(d > 0.0 ? counts.below : counts.above);
    } else {
        ++(d > 0.0 ? counts.above : counts.below);
    }
}

void CountList(const RkgArray<UVFloatPair>& uvs, const Point2& point, RayCounts& counts) {
    // Adding 1 to k, not subtracting from the unsigned size, keeps an empty list from wrapping.
    for (std::uint32_t k = 0; k + 1 < uvs.size; ++k) {
        CountEdge(uvs.data[k], uvs.data[k + 1], point, counts);
    }
}

}  // namespace

std::uint8_t IsPointInLoopPolygon(RkSolidFaceTessData& face, std::int32_t loopIndex, const Point2& point) {
    RkgArray<RkArrayOfStripes>& loops = face.GetLoopStripes();
    if (loopIndex < 0 || static_cast<std::uint32_t>(loopIndex) >= loops.size) {
        return 0;
    }
    const RkArrayOfStripes& loop = loops.data[loopIndex];
    if (loop.stripes.size == 0) {
        return 0;
    }
    const RkStripe* const last = loop.stripes.data[loop.stripes.size - 1].GetPointer();
    if (last == nullptr || last->uvs.size == 0) {
        return 0;
    }
    RayCounts counts;
    for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
        const RkStripe* const stripe = loop.stripes.data[s].GetPointer();
        if (stripe == nullptr) {
            continue;
        }
        CountList(stripe->startUVs, point, counts);
        CountList(stripe->uvs, point, counts);
        CountList(stripe->endUVs, point, counts);
    }
    // The counts can differ in parity for a point on an edge: on the bottom side of a square, that
    // side is skipped, the top gives above = 1, and the result is 1.
    return (counts.above % 2 != 0 || counts.below % 2 != 0) ? 1 : 0;
}
