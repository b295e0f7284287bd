// The PRC 3D tessellation of a B-rep tessellation: the per-face
// tessellations over one normalized pool become face records over packed
// points and the pool's normals.
#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/SolidFacePointMarking.h"

namespace {

// Map value of a pool point that nothing refers to; used points get consecutive numbers from 0
// instead.
constexpr std::uint32_t kUnused = 0xFFFFFFFF;

// The cast is unchecked: SetFromArrayOfTessData has already refused any item of another type. A
// null item comes back as null, so callers test for it.
const RkSolidFaceTessData* FaceAt(const RkArrayOfTessData& results, std::uint32_t i) {
    return static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
}

// Indices a stripe of n points takes as wires of at most 0x3FFF points, each
// wire after the first starting at the previous one's last point.
std::uint64_t StripeWireIndices(std::uint32_t n) {
    std::uint64_t count = 0;
    std::uint32_t from = 0;
    for (;;) {
        const std::uint32_t length = n - from < FaceTessWireSizeMask ? n - from : FaceTessWireSizeMask;
        count += length;
        if (from + length == n) {
            return count;
        }
        // Stepping back one point makes neighbouring wires share it, so each split costs one extra
        // index. With n = 0x4000 the first wire takes 0x3FFF points, the second starts at 0x3FFE
        // and takes 2, and the count is 0x4001. An empty stripe returns 0 on the first pass.
        from += length - 1;
    }
}

// Moves the pool's storage into `to` (its own freed), or copies it when the
// pool only borrows it.
void TakePoolArray(RkgArray<float>& from, bool poolBorrows, RkgArray<float>& to) {
    if (poolBorrows) {
        RkgArray<float> copy(from.size, from.data);
        // Size and capacity are read before Detach gives the storage away, because Adopt needs
        // both.
        const std::uint32_t size = copy.size;
        const std::uint32_t slots = copy.capacity;
        to.Adopt(copy.Detach(), size, slots);
        return;
    }
    const std::uint32_t size = from.size;
    const std::uint32_t slots = from.capacity;
    to.Adopt(from.Detach(), size, slots);
}

void AppendFloats(RkgArray<float>& to, const RkgArray<float>& from) {
    to.Reserve(to.size + from.size);
    for (std::uint32_t i = 0; i < from.size; ++i) {
        to.Append(from.data[i]);
    }
}

}  // namespace

std::int32_t Rk3DTessData::MarkStripePoints(const RkgArray<RkArrayOfStripes>& stripes, RkgArray<std::uint32_t>& map) {
    palvex::detail::MarkStripeListPoints(stripes, map, false);
    return 0;
}

// Expects every map entry to be kUnused and leaves each used point's new number in it. With four
// points of which point 1 is unused, the map becomes 0, kUnused, 1, 2, `renumbered` is set and 3
// is returned.
std::int32_t Rk3DTessData::NumberUsedPoints(const RkArrayOfTessData& results, RkgArray<std::uint32_t>& map,
                                            std::uint8_t& renumbered) {
    renumbered = 0;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const RkSolidFaceTessData* face = FaceAt(results, i);
        if (face == nullptr) {
            continue;
        }
        palvex::detail::MarkSolidFaceCornerPoints(*face, map);
        // The wires come from the first list when it has loops: a loop point
        // that no triangle uses must keep a number.
        (void)MarkStripePoints(face->loopStripesAlt, map);
        (void)MarkStripePoints(face->loopStripes, map);
    }
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < map.size; ++i) {
        if (map.data[i] == kUnused) {
            continue;
        }
        map.data[i] = k;
        // Only a gap before a used point shifts numbers. Unused points at the very end leave
        // `renumbered` at 0, although the returned count is smaller than the map.
        if (i != k) {
            renumbered = 1;
        }
        ++k;
    }
    return static_cast<std::int32_t>(k);
}

// Does more than count: a face whose first loop list is empty receives a copy of the second, so
// the face itself changes. Null stripes add nothing.
std::uint32_t Rk3DTessData::CountWireIndices(RkSolidFaceTessData& face) {
    if (face.loopStripesAlt.size == 0) {
        face.loopStripesAlt = face.loopStripes;
    }
    std::uint64_t count = 0;
    for (std::uint32_t l = 0; l < face.loopStripesAlt.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& loop = face.loopStripesAlt.data[l].stripes;
        for (std::uint32_t j = 0; j < loop.size; ++j) {
            if (loop.data[j].GetPointer() != nullptr) {
                count += StripeWireIndices(loop.data[j]->pointIndices.size);
            }
        }
    }
    // Saturates instead of wrapping, so an oversized face cannot pass for a small one.
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
}

std::uint32_t Rk3DTessData::SetFromArrayOfTessData(RkArrayOfTessData& results) {
    RkPoolOfPoints* const held = results.PoolOfPoints.GetPointer();
    if (held == nullptr || !held->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return 0xFFFFFFFF;
    }
    // Every item is checked before anything is changed, since the later casts depend on it. Null
    // items are allowed.
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const RkTessData* item = results.Items.data[i].GetPointer();
        if (item != nullptr && !item->IsOfType(kRkSolidFaceTessDataType)) {
            return 0xFFFFFFFF;
        }
    }
    // Lent storage belongs to its lender: taking or growing it here would
    // free or outgrow what is not ours.
    if ((GetBorrowed() & kBorrowedStorage) != 0) {
        return 0xFFFFFFFF;
    }
    // Runs before TakePoolArray can empty the pool, while its points are still in place.
    results.ComputeBoundingSphere(false);
    // This extra reference keeps the pool alive for as long as `pool` is used below.
    const RkgCountedPtr<RkPoolOfPoints> keep(held);
    auto& pool = static_cast<RkNormalizedPoolOfPoints&>(*held);
    const bool poolBorrows = pool.BorrowedStorage != 0;

    RkgArray<float>& coordinates = Coordinates();
    const std::uint32_t existing = coordinates.size;
    const std::uint32_t poolFloats = pool.Coordinates.size;
    RkgArray<std::uint32_t> map;
    // Only the first fill drops unused points. Later fills append the whole pool, leave the map
    // empty and rely on `existing` as the offset of the new points.
    if (existing == 0) {
        map.SetCapacity(poolFloats / 3);
        for (std::uint32_t i = 0; i < poolFloats / 3; ++i) {
            map.Append(kUnused);
        }
        std::uint8_t renumbered = 0;
        const std::int32_t used = NumberUsedPoints(results, map, renumbered);
        // When no face uses a point, the pool is taken over whole and the map is dropped below.
        if (used < 1) {
            TakePoolArray(pool.Coordinates, poolBorrows, coordinates);
        } else {
            coordinates.SetCapacity(0);
            coordinates.SetCapacity(3 * static_cast<std::uint32_t>(used));
            // Copying in pool order puts each kept point at the number the map gives it. With the
            // map 0, kUnused, 1, 2, pool floats 6 to 8 land at 3 to 5.
            for (std::uint32_t i = 0; i < map.size; ++i) {
                if (map.data[i] != kUnused) {
                    coordinates.Append(pool.Coordinates.data[3 * i]);
                    coordinates.Append(pool.Coordinates.data[3 * i + 1]);
                    coordinates.Append(pool.Coordinates.data[3 * i + 2]);
                }
            }
        }
        // An empty map tells the face records that point numbers are unchanged.
        if (renumbered == 0) {
            map.SetCapacity(0);
        }
    } else {
        AppendFloats(coordinates, pool.Coordinates);
    }
    // Normals are never compacted, so their indices need only this offset. It is decided apart
    // from the points, as either array may be empty alone.
    const std::uint32_t normalBase = normals.size;
    if (normalBase == 0) {
        TakePoolArray(pool.NormalCoordinates, poolBorrows, normals);
    } else {
        AppendFloats(normals, pool.NormalCoordinates);
    }

    // Totals are gathered first so that each index array is reserved once, in 64 bits so that the
    // sums do not wrap.
    std::uint64_t wires = 0;
    std::uint64_t entries = 0;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        auto* face = static_cast<RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face == nullptr) {
            continue;
        }
        wires += CountWireIndices(*face);
        entries += palvex::detail::SolidFaceTriangulatedEntries(*face);
    }
    // Raises when the new size does not fit 32 bits: 0xFFFFFFF0 entries plus 0x20 more would
    // otherwise wrap to 0x10.
    const auto room = [](std::uint64_t have, std::uint64_t more) {
        const std::uint64_t total = have + more;
        if (total > 0xFFFFFFFFu) {
            RaiseStrongAssert();
        }
        return static_cast<std::uint32_t>(total);
    };
    wireIndices.Reserve(room(wireIndices.size, wires));
    triangulatedIndices.Reserve(room(triangulatedIndices.size, entries));

    const std::uint32_t firstRecord = faceRecords.size;
    faceRecords.Reserve(room(faceRecords.size, results.Items.size));
    // Each item gets a record, null ones included, so item i always matches record firstRecord +
    // i. All records exist before the first is filled.
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        faceRecords.Append(RkFaceTessData());
    }
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        auto* face = static_cast<RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face != nullptr) {
            (void)faceRecords.data[firstRecord + i].SetFromSolidFaceTessData(*this, *face, existing, normalBase, map);
        }
    }
    SetFlags(static_cast<std::uint8_t>(GetFlags() | kHasFaces));
    boundingSphere = results.BoundingSphere;
    return 0;
}
