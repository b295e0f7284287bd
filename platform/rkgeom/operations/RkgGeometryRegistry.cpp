/*
 * Stores the bare pointer in the caller's list, without searching for an earlier entry.
 */
#include "rkgeom/operations/RkgGeometryRegistry.h"

std::int32_t RegisterGeometry(RkgGeometry* geometry, RkgArray<RkgGeometry*>& collector) {
    if (geometry != nullptr) {
        collector.Append(geometry);
    }
    return 0;
}
