/*
 * Bounds-checks a record's float offset, then points into the pool's own array.
 */
#include "tessellation/containers/NormalAddress.h"

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"

float* NormalAddress(const PointNormalIndex& record, RkNormalizedPoolOfPoints& pool) {
    RkgArray<float>& normals = pool.NormalCoordinates;
    // Summed in 64 bits so a 32-bit offset cannot wrap; with 9 floats, offset 6 passes and 7
    // raises.
    if (static_cast<std::uint64_t>(record.normal) + 2 >= normals.size) {
        RaiseStrongAssert();
    }
    return normals.data + record.normal;
}
