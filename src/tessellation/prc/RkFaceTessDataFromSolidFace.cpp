// A face record from a B-rep face's own tessellation: its loop stripes become
// the face's wires, its triangles and strips the face's entities.
#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

// Stripes of kind 2 are not drawn.
constexpr std::uint8_t kStripeNotDrawn = 2;

}  // namespace

// Appends to the target's shared index arrays and notes in this record where its own run starts.
// The record's wire sizes, entity sizes and line attributes are appended to as well, so whatever
// it already holds stays in front. The result is 0 in every case.
std::int32_t RkFaceTessData::SetFromSolidFaceTessData(Rk3DTessData& target, RkSolidFaceTessData& source,
                                                      std::uint32_t pointBase, std::uint32_t normalBase,
                                                      const RkgArray<std::uint32_t>& pointMap) {
    // Positions are coordinate indices, three per point. With pointBase 30 and q 6, `at` is 36: an
    // empty map gives 36 back, while a map whose entry 12 is 5 gives 15. Normal indices do not
    // pass through here.
    const auto point = [&](std::uint32_t q) -> std::uint32_t {
        const std::uint32_t at = pointBase + q;
        if (pointMap.size == 0) {
            return at;
        }
        return 3 * pointMap[static_cast<std::int32_t>(at / 3)];
    };
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = source.identifiers[i];
    }
    behaviour = source.behaviour;
    usedEntities = 0;
    if (source.triangles.size != 0) {
        usedEntities |= FaceTessTriangle;
    }
    if (source.triangleStrips.size != 0) {
        usedEntities |= FaceTessStrip;
    }
    lineAttributes.Append(source.styleIndex);

    // Wires: the first loop list, or the second when the first is empty.
    if (source.loopStripesAlt.size == 0) {
        // The copy is stored in the source itself, so the caller's face is changed by this call.
        source.loopStripesAlt = source.loopStripes;
    }
    RkgArray<std::uint32_t>& wires = target.wireIndices;
    startWire = wires.size;
    std::uint32_t stripeCount = 0;
    for (std::uint32_t l = 0; l < source.loopStripesAlt.size; ++l) {
        stripeCount += source.loopStripesAlt.data[l].stripes.size;
    }
    // One word per stripe is a lower bound, as a stripe split below takes several.
    wireSizes.Reserve(wireSizes.size + stripeCount);
    for (std::uint32_t l = 0; l < source.loopStripesAlt.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& loop = source.loopStripesAlt.data[l].stripes;
        for (std::uint32_t j = 0; j < loop.size; ++j) {
            const RkStripe& stripe = *loop.data[j].Get();
            std::uint16_t flags = 0;
            if (stripe.kind == kStripeNotDrawn) {
                flags |= FaceTessWireNotDrawn;
            }
            // Only the last stripe of a loop closes it; a loop of one stripe carries the flag on
            // that stripe.
            if (j + 1 == loop.size) {
                flags |= FaceTessWireClosing;
            }
            // A wire word counts at most 0x3FFF points: a longer stripe goes
            // as consecutive wires, each starting at the previous one's last
            // point, the flags on the last only.
            const std::uint32_t n = stripe.pointIndices.size;
            std::uint32_t from = 0;
            for (;;) {
                // A stripe of 20000 points gives a wire of 16383, then `from` is 16382 and the
                // second wire takes the remaining 3618, with the shared point written twice. An
                // empty stripe still gives one wire of length 0 with its flags.
                const std::uint32_t length = n - from < FaceTessWireSizeMask ? n - from : FaceTessWireSizeMask;
                const bool last = from + length == n;
                wireSizes.Append(static_cast<std::uint16_t>(length | (last ? flags : 0u)));
                for (std::uint32_t k = from; k < from + length; ++k) {
                    wires.Append(point(stripe.pointIndices.data[k]));
                }
                if (last) {
                    break;
                }
                from += length - 1;
            }
        }
    }

    RkgArray<std::uint32_t>& entries = target.triangulatedIndices;
    startTriangulated = entries.size;
    // Each corner takes two entries, normal before point. The sizes hold the triangle count, then
    // the strip count followed by each strip's length: 4 triangles and strips of 5 and 7 corners
    // give 4, 2, 5, 7. An absent kind writes no size, so usedEntities is needed to read them.
    if (source.triangles.size != 0) {
        for (std::uint32_t t = 0; t < source.triangles.size; ++t) {
            for (const PointNormalIndex& corner : source.triangles.data[t].corners) {
                entries.Append(normalBase + corner.normal);
                entries.Append(point(corner.point));
            }
        }
        triangulatedSizes.Append(source.triangles.size);
    }
    if (source.triangleStrips.size != 0) {
        triangulatedSizes.Append(source.triangleStrips.size);
        for (std::uint32_t s = 0; s < source.triangleStrips.size; ++s) {
            const RkgArray<PointNormalIndex>& strip = source.triangleStrips.data[s].Indices;
            for (std::uint32_t v = 0; v < strip.size; ++v) {
                entries.Append(normalBase + strip.data[v].normal);
                entries.Append(point(strip.data[v].point));
            }
            triangulatedSizes.Append(strip.size);
        }
    }
    return 0;
}
