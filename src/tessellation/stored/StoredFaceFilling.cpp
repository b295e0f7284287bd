// Stored face records filled from the per-face results of the tessellators.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

// ---------------------------------------------------------------------------
// From a B-rep face's tessellation (RkSolidFaceTessData)
// ---------------------------------------------------------------------------

namespace {

// The most points one size word counts: the first run keeps its flags in the
// two top bits. The second run's words carry no flags, but face removal reads
// them through the same mask, so they keep to the same limit.
constexpr std::uint32_t kFirstRunLimit = FaceTessWireSizeMask;
constexpr std::uint32_t kSecondRunLimit = FaceTessWireSizeMask;

constexpr std::uint8_t kNotDrawnStripeKind = 2;

// Source point and normal indices as the stored tessellation numbers them.
class IndexTranslation {
public:
    IndexTranslation(std::uint32_t pointBase, std::uint32_t normalBase, const RkgArray<std::uint32_t>& pointMap)
        : pointBase(pointBase), normalBase(normalBase), pointMap(pointMap) {}

    std::uint32_t Point(std::uint32_t q) const {
        if (pointMap.size == 0) {
            return pointBase + q;
        }
        const std::uint32_t vertex = q / 3;
        if (vertex >= pointMap.size) {
            RaiseStrongAssert();
        }
        const std::uint32_t mapped = pointMap.data[vertex];
        // A dropped point would become 0xFFFFFFFD, an index of nothing.
        if (mapped >= 0x55555555u) {
            RaiseStrongAssert();
        }
        return 3 * mapped;
    }

    std::uint32_t Normal(std::uint32_t n) const { return normalBase + n; }

private:
    std::uint32_t pointBase;
    std::uint32_t normalBase;
    const RkgArray<std::uint32_t>& pointMap;
};

const RkStripe& StripeAt(const RkArrayOfStripes& loop, std::uint32_t j) {
    const RkStripe* stripe = loop.stripes[static_cast<std::int32_t>(j)].GetPointer();
    if (stripe == nullptr) {
        RaiseStrongAssert();
    }
    return *stripe;
}

std::uint32_t CountStripes(const RkgArray<RkArrayOfStripes>& loops) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        count += loops.data[i].stripes.size;
    }
    return count;
}

// Appends the stripe's points as wires of at most `limit` points, each
// after the first starting again at the previous one's last point; calls
// word(count, last) once per wire.
template <class Word>
void AppendStripeWires(const RkStripe& stripe, std::uint32_t limit, const IndexTranslation& to,
                       RkgArray<std::uint32_t>& wires, Word&& word) {
    const RkgArray<std::uint32_t>& points = stripe.pointIndices;
    const std::uint32_t c = points.size;
    if (c <= limit) {
        word(c, true);
        for (std::uint32_t k = 0; k < c; ++k) {
            wires.Append(to.Point(points.data[k]));
        }
        return;
    }
    std::uint32_t first = 0;
    while (first + 1 < c) {
        const std::uint32_t end = (c - first > limit) ? first + limit : c;
        word(end - first, end == c);
        for (std::uint32_t k = first; k < end; ++k) {
            wires.Append(to.Point(points.data[k]));
        }
        first = end - 1;
    }
}

}  // namespace

std::int32_t RkAnySolidFaceTessData::SetFromSolidFaceTessData(RkStoredSTessData& tessellation,
                                                              RkSolidFaceTessData& source, std::uint32_t pointBase,
                                                              std::uint32_t normalBase,
                                                              const RkgArray<std::uint32_t>& pointMap) {
    const IndexTranslation to(pointBase, normalBase, pointMap);
    RkgArray<std::uint32_t>& wires = tessellation.wireIndices;
    RkgArray<std::uint32_t>& entries = tessellation.triangulatedIndices;

    usedEntities = 0;
    if (source.triangles.size > 0) {
        usedEntities = static_cast<std::uint16_t>(usedEntities | FaceTessTriangle);
    }
    if (source.triangleStrips.size > 0) {
        usedEntities = static_cast<std::uint16_t>(usedEntities | FaceTessStrip);
    }
    lineAttributes = RkgArray<std::uint16_t>();
    lineAttributes.Append(source.styleIndex);
    behaviour = source.behaviour;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = source.identifiers[i];
    }
    boundingSphere = source.boundingSphere;

    if (source.loopStripesAlt.size == 0) {
        source.loopStripesAlt = source.loopStripes;
    }

    startWire = wires.size;
    const std::uint32_t firstRunStripes = CountStripes(source.loopStripesAlt);
    wireSizes.Reserve(firstRunStripes);
    wireEdgeNumbers.Reserve(firstRunStripes);
    for (std::uint32_t l = 0; l < source.loopStripesAlt.size; ++l) {
        const RkArrayOfStripes& loop = source.loopStripesAlt.data[l];
        for (std::uint32_t j = 0; j < loop.stripes.size; ++j) {
            const RkStripe& stripe = StripeAt(loop, j);
            const bool closesLoop = j + 1 == loop.stripes.size;
            std::uint16_t flags = 0;
            if (stripe.kind == kNotDrawnStripeKind) {
                flags = static_cast<std::uint16_t>(flags | FaceTessWireNotDrawn);
            }
            const auto edge = static_cast<std::uint32_t>(stripe.edgeIndex);
            AppendStripeWires(stripe, kFirstRunLimit, to, wires, [&](std::uint32_t count, bool last) {
                std::uint16_t size = static_cast<std::uint16_t>(count | flags);
                if (last && closesLoop) {
                    size = static_cast<std::uint16_t>(size | FaceTessWireClosing);
                }
                wireSizes.Append(size);
                wireEdgeNumbers.Append(edge);
            });
        }
    }

    startExtraWire = wires.size;
    extraWireSizes.Reserve(CountStripes(source.auxStripes2) + CountStripes(source.fillStripes));
    for (const RkgArray<RkArrayOfStripes>* list : {&source.auxStripes2, &source.fillStripes}) {
        for (std::uint32_t l = 0; l < list->size; ++l) {
            const RkArrayOfStripes& loop = list->data[l];
            for (std::uint32_t j = 0; j < loop.stripes.size; ++j) {
                AppendStripeWires(StripeAt(loop, j), kSecondRunLimit, to, wires, [&](std::uint32_t count, bool) {
                    extraWireSizes.Append(static_cast<std::uint16_t>(count));
                });
            }
        }
    }

    startTriangulated = entries.size;
    if (source.triangles.size > 0) {
        for (std::uint32_t t = 0; t < source.triangles.size; ++t) {
            const TriangleIndices& triangle = source.triangles.data[t];
            for (const PointNormalIndex& corner : triangle.corners) {
                entries.Append(to.Normal(corner.normal));
                entries.Append(to.Point(corner.point));
            }
        }
        triangulatedSizes.Append(source.triangles.size);
    }
    if (source.triangleStrips.size > 0) {
        triangulatedSizes.Append(source.triangleStrips.size);
        for (std::uint32_t s = 0; s < source.triangleStrips.size; ++s) {
            const RkgArray<PointNormalIndex>& strip = source.triangleStrips.data[s].Indices;
            for (std::uint32_t v = 0; v < strip.size; ++v) {
                entries.Append(to.Normal(strip.data[v].normal));
                entries.Append(to.Point(strip.data[v].point));
            }
            triangulatedSizes.Append(strip.size);
        }
    }
    return 0;
}
