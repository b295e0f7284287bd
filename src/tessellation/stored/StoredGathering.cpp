// The stored tessellation of a B-rep model gathered from its per-face
// tessellations, which all index one normalized pool of points.

#include <cstdint>
#include <cstring>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/SolidFacePointMarking.h"
#include "tessellation/stored/StoredArrayMoves.h"

namespace {

// Doubles as the mark of a pool point no face uses and as the failure status of
// SetFromArrayOfTessData.
constexpr std::uint32_t kUnused = 0xFFFFFFFF;

// The cast is unchecked, so the item types have to be verified before the first call; an empty
// slot comes back as null.
const RkSolidFaceTessData* FaceAt(const RkArrayOfTessData& results, std::uint32_t i) {
    return static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
}

// Every normal a face names must lie in the pool's normals, or the records
// would index past the array the object takes.
void CheckNormal(std::uint32_t normal, std::uint32_t normalFloats) {
    // The first test keeps the subtraction from wrapping, and the subtraction avoids a sum that
    // could overflow. With 9 floats, normal 6 passes because 9 - 6 = 3, while 7 raises.
    if (normal >= normalFloats || normalFloats - normal < 3) {
        RaiseStrongAssert();
    }
}

void CheckNormals(const RkArrayOfTessData& results, std::uint32_t normalFloats) {
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const RkSolidFaceTessData* face = FaceAt(results, i);
        if (face == nullptr) {
            continue;
        }
        palvex::detail::ForEachSolidFaceCorner(
            *face, [&](const PointNormalIndex& corner) { CheckNormal(corner.normal, normalFloats); });
    }
}

std::uint32_t CountStripePoints(const RkgArray<RkArrayOfStripes>& list) {
    std::uint32_t count = 0;
    for (std::uint32_t l = 0; l < list.size; ++l) {
        const RkArrayOfStripes& loop = list.data[l];
        for (std::uint32_t j = 0; j < loop.stripes.size; ++j) {
            const RkStripe* stripe = loop.stripes.data[j].GetPointer();
            count += stripe != nullptr ? stripe->pointIndices.size : 0;
        }
    }
    return count;
}

// A pool that only borrows its storage keeps it: the object gets a copy.
void TakePoolArray(RkgArray<float>& from, RkgArray<float>& to, bool borrowed) {
    if (borrowed) {
        palvex::detail::CopyArray(from, to);
    } else {
        palvex::detail::MoveArray(from, to);
    }
}

}  // namespace

std::int32_t RkCalcArrayOfSolidFaceTessData::CountWireIndices(RkSolidFaceTessData& entry) {
    // An empty second list is filled from the first, so the entry itself changes and the count
    // below covers whichever list applies.
    if (entry.loopStripesAlt.size == 0) {
        entry.loopStripesAlt = entry.loopStripes;
    }
    return static_cast<std::int32_t>(CountStripePoints(entry.loopStripesAlt));
}

void RkCalcArrayOfSolidFaceTessData::MarkStripePoints(const RkgArray<RkArrayOfStripes>& list,
                                                      RkgArray<std::uint32_t>& renumbering) {
    palvex::detail::MarkStripeListPoints(list, renumbering, true);
}

// Expects every slot to hold kUnused on entry. The marking pass turns the slots of used points to
// 0, and the second pass replaces those zeros with consecutive numbers in pool order. With points
// 0, 2 and 3 of 5 in use, the slots end as 0, kUnused, 1, 2, kUnused, and the result is 3.
std::int32_t RkCalcArrayOfSolidFaceTessData::NumberUsedPoints(const RkArrayOfTessData& results,
                                                              RkgArray<std::uint32_t>& renumbering,
                                                              bool& renumbered) {
    renumbered = false;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const RkSolidFaceTessData* face = FaceAt(results, i);
        if (face == nullptr) {
            continue;
        }
        palvex::detail::MarkSolidFaceCornerPoints(*face, renumbering);
        // The wires come from list 1 (or list 2 in its place) and lists 4
        // and 5: an unmarked wire point would have no number.
        MarkStripePoints(face->loopStripesAlt, renumbering);
        MarkStripePoints(face->loopStripes, renumbering);
        MarkStripePoints(face->auxStripes1, renumbering);
        MarkStripePoints(face->auxStripes2, renumbering);
        MarkStripePoints(face->fillStripes, renumbering);
    }
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < renumbering.size; ++i) {
        if (renumbering.data[i] != 0) {
            continue;
        }
        // Set only when a used point changes its number: unused points at the end of the pool
        // leave the flag false although they are dropped.
        if (i != next) {
            renumbered = true;
        }
        renumbering.data[i] = next++;
    }
    return static_cast<std::int32_t>(next);
}

std::uint32_t RkCalcArrayOfSolidFaceTessData::SetFromArrayOfTessData(RkArrayOfTessData& results) {
    // Only a new object: the records would be rebuilt over the old ones.
    if (IsMapped() || coordinates.size != 0 || normals.size != 0 || wireIndices.size != 0 ||
        triangulatedIndices.size != 0 || textureCoordinates.size != 0 || faces.size != 0) {
        return kUnused;
    }
    // This reference keeps the pool alive for as long as its arrays are being read and taken.
    const RkgCountedPtr<RkPoolOfPoints> held = results.PoolOfPoints;
    if (!held || !held->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return kUnused;
    }
    auto& pool = static_cast<RkNormalizedPoolOfPoints&>(*held);
    const std::uint32_t n = pool.Coordinates.size / 3;
    if (n == 0) {
        return kUnused;
    }
    // All items are checked before anything is changed, since the later loops cast them without a
    // test. Null items are allowed.
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const RkTessData* entry = results.Items.data[i].GetPointer();
        if (entry != nullptr && !entry->IsOfType(kRkSolidFaceTessDataType)) {
            return kUnused;
        }
    }
    RkgArray<std::uint32_t> renumbering(n);
    // Bytes of 0xFF give every slot the value kUnused.
    std::memset(renumbering.data, 0xFF, sizeof(std::uint32_t) * n);
    bool renumbered = false;
    const std::int32_t used = NumberUsedPoints(results, renumbering, renumbered);
    // Checked while the pool still holds its arrays, so a bad normal raises before this object has
    // taken anything.
    CheckNormals(results, pool.NormalCoordinates.size);
    results.ComputeBoundingSphere(false);

    const bool borrowed = pool.BorrowedStorage != 0;
    // With no point in use there is nothing to pack, and the pool's coordinates are taken whole.
    if (used < 1) {
        TakePoolArray(pool.Coordinates, coordinates, borrowed);
    } else {
        RkgArray<float> packed(static_cast<std::uint32_t>(used) * 3);
        float* to = packed.data;
        const float* from = pool.Coordinates.data;
        // Ascending order matches the numbers NumberUsedPoints gave out: with points 0, 2 and 3 in
        // use, point 2 has number 1 and lands at float 3.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (renumbering.data[i] != kUnused) {
                std::memcpy(to, from + 3 * i, 3 * sizeof(float));
                to += 3;
            }
        }
        palvex::detail::MoveArray(packed, coordinates);
    }
    // When each used point kept its number the map is dropped, and the records get an empty one.
    if (!renumbered) {
        renumbering = RkgArray<std::uint32_t>();
    }
    TakePoolArray(pool.NormalCoordinates, normals, borrowed);

    // Summed in 64 bits so that totals too large for a 32-bit capacity are noticed; the
    // reservation is then skipped.
    std::uint64_t wires = 0;
    std::uint64_t entries = 0;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        auto* face = static_cast<RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face == nullptr) {
            continue;
        }
        wires += static_cast<std::uint32_t>(CountWireIndices(*face));
        wires += CountStripePoints(face->auxStripes2) + CountStripePoints(face->fillStripes);
        entries += palvex::detail::SolidFaceTriangulatedEntries(*face);
    }
    // Exact room for both wire runs and every (normal, point) pair; the
    // appends grow past it only when long stripes are cut into several wires.
    if (wires < 0xFFFFFFFFull && entries < 0xFFFFFFFFull) {
        wireIndices.Reserve(static_cast<std::uint32_t>(wires));
        triangulatedIndices.Reserve(static_cast<std::uint32_t>(entries));
    }

    // One record per item, null ones included, keeps record i in step with item i; a null item
    // leaves its record in the default state.
    faces.Reserve(results.Items.size);
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        faces.Append(RkAnySolidFaceTessData());
    }
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        auto* face = static_cast<RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face != nullptr) {
            faces.data[i].SetFromSolidFaceTessData(*this, *face, 0, 0, renumbering);
        }
    }
    boundingSphere = results.BoundingSphere;
    return 0;
}

std::uint32_t RkCalcArrayOfSolidFaceTessData::ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) {
    const std::uint32_t status = RkStoredSCalcTessData::ConvertTo(request, out);
    // The bit is added without disturbing the others. Together with the has-faces bit it makes
    // MakeStoredTessellation choose this calculated form again.
    if (status == 0) {
        out.SetFlags(static_cast<std::uint8_t>(out.GetFlags() | RkBaseTessData::kCalculated));
    }
    return status;
}
