/*
 * Turns a list of surface type ids into a byte mask in two passes, one to size it and one to mark
 * it, and maps a point through a placement.
 */
#include "topology/RkTopologyMasks.h"

#include <algorithm>

#include "rkgeom/core/RkgAxis2Placement.h"

namespace {
constexpr std::uint32_t kFirstSurfaceType = 15001;
}

void BuildSurfaceTypeMask(const RkgArray<std::uint32_t>& types, RkgArray<std::uint8_t>& mask) {
    mask.Clear();
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < types.size; ++i) largest = std::max(largest, types[static_cast<std::int32_t>(i)]);
    if (largest < kFirstSurfaceType) return;
    // Ids 15001 and 15004 give length 4 and the mask 1, 0, 0, 1. The return above keeps this
    // unsigned subtraction from wrapping.
    const std::uint32_t length = largest - kFirstSurfaceType + 1;
    mask.Reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) mask.Append(0);
    for (std::uint32_t i = 0; i < types.size; ++i) {
        const std::uint32_t type = types[static_cast<std::int32_t>(i)];
        if (type >= kFirstSurfaceType) mask[static_cast<std::int32_t>(type - kFirstSurfaceType)] = 1;
    }
}

void MapPointThroughPlacement(const RkgAxis2Placement& placement, const Point3& point, Point3& out) {
    out = placement.ToGlobal(point);
}
