#pragma once
// The walks a gathering of per-face tessellations over one pool makes before
// it numbers the pool's points: every (point, normal) corner of a face's
// triangles and strips, and the points of its stripe lists.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace palvex::detail {

// Calls visit(const PointNormalIndex&) for every corner of the face's
// triangles, then for every vertex of its strips.
template <class Visit>
void ForEachSolidFaceCorner(const RkSolidFaceTessData& face, Visit&& visit) {
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        for (const PointNormalIndex& corner : face.triangles.data[t].corners) {
            visit(corner);
        }
    }
    for (std::uint32_t s = 0; s < face.triangleStrips.size; ++s) {
        const RkgArray<PointNormalIndex>& strip = face.triangleStrips.data[s].Indices;
        for (std::uint32_t v = 0; v < strip.size; ++v) {
            visit(strip.data[v]);
        }
    }
}

// Marks the point a coordinate index names as used (0); a point past the map
// raises RkStrongAssertFailed.
inline void MarkPoolPoint(std::uint32_t point, RkgArray<std::uint32_t>& map) {
    map[static_cast<std::int32_t>(point / 3)] = 0;
}

inline void MarkSolidFaceCornerPoints(const RkSolidFaceTessData& face, RkgArray<std::uint32_t>& map) {
    ForEachSolidFaceCorner(face, [&](const PointNormalIndex& corner) { MarkPoolPoint(corner.point, map); });
}

// Index entries the face's triangles and strips take as (normal, point)
// pairs, in 64 bits so that no count wraps.
inline std::uint64_t SolidFaceTriangulatedEntries(const RkSolidFaceTessData& face) noexcept {
    std::uint64_t entries = 6ull * face.triangles.size;
    for (std::uint32_t s = 0; s < face.triangleStrips.size; ++s) {
        entries += 2ull * face.triangleStrips.data[s].Indices.size;
    }
    return entries;
}

// Marks the points of every stripe of the list. A null stripe is skipped, or
// raises RkStrongAssertFailed where the caller cannot do without it.
inline void MarkStripeListPoints(const RkgArray<RkArrayOfStripes>& list, RkgArray<std::uint32_t>& map,
                                 bool nullStripeRaises) {
    for (std::uint32_t l = 0; l < list.size; ++l) {
        const RkArrayOfStripes& loop = list.data[l];
        for (std::uint32_t j = 0; j < loop.stripes.size; ++j) {
            const RkStripe* stripe = loop.stripes.data[j].GetPointer();
            if (stripe == nullptr) {
                if (nullStripeRaises) {
                    RaiseStrongAssert();
                }
                continue;
            }
            for (std::uint32_t k = 0; k < stripe->pointIndices.size; ++k) {
                MarkPoolPoint(stripe->pointIndices.data[k], map);
            }
        }
    }
}

}  // namespace palvex::detail
