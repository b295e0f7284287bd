// One face, or one entity of a face, copied out of a stored surface
// tessellation into a new self-contained one: only the points, normals and
// texture coordinates the copy uses travel, each once, in the order the copy
// first meets them, and the copy's indices follow them.

#include <cstdint>
#include <memory>
#include <new>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using palvex::detail::FaceTessEntry;
using palvex::detail::FaceTessRun;

constexpr std::uint32_t kNotCopied = 0xFFFFFFFFu;

// Source element number -> its index value in the destination. A dense table
// over the whole source when the copy may touch a fair share of it; an
// open-addressed table sized to the copy otherwise, so that lifting one
// entity out of a large tessellation does not pay for the whole of it. Both
// give the same values in the same order.
class CompactionMap {
public:
    // `floats` source floats of `width` per element; `uses` bounds the
    // lookups to come. False when a table cannot be allocated.
    bool Init(const float* source, std::uint32_t floats, std::uint32_t width, std::uint64_t uses) {
        values = source;
        step = width;
        elements = floats / width;
        if (uses == 0 || elements == 0) {
            return true;
        }
        if (uses * 8 >= elements) {
            dense.reset(new (std::nothrow) std::uint32_t[elements]);
            if (!dense) {
                return false;
            }
            for (std::uint32_t e = 0; e < elements; ++e) {
                dense[e] = kNotCopied;
            }
            return true;
        }
        slots = 16;
        shift = 60;
        while (slots < 2 * uses) {
            slots *= 2;
            --shift;
        }
        keys.reset(new (std::nothrow) std::uint32_t[slots]);
        mapped.reset(new (std::nothrow) std::uint32_t[slots]);
        if (!keys || !mapped) {
            return false;
        }
        for (std::uint64_t s = 0; s < slots; ++s) {
            keys[s] = kNotCopied;
        }
        return true;
    }

    // The destination index value of source index value r, the element
    // appended to `target` on first use. False for an r outside the source.
    bool Remap(std::uint32_t r, RkgArray<float>& target, std::uint32_t& out) {
        const std::uint32_t e = r / step;
        if (e >= elements) {
            return false;
        }
        std::uint32_t* slot = nullptr;
        if (dense) {
            slot = &dense[e];
        } else {
            std::uint64_t s = (std::uint64_t{e} * 0x9E3779B97F4A7C15ull) >> shift;
            while (keys[s] != kNotCopied && keys[s] != e) {
                s = (s + 1) & (slots - 1);
            }
            if (keys[s] == kNotCopied) {
                keys[s] = e;
                mapped[s] = kNotCopied;
            }
            slot = &mapped[s];
        }
        if (*slot == kNotCopied) {
            *slot = target.size;
            const float* const from = values + std::uint64_t{e} * step;
            for (std::uint32_t i = 0; i < step; ++i) {
                target.Append(from[i]);
            }
        }
        out = *slot;
        return true;
    }

private:
    const float* values = nullptr;
    std::uint32_t step = 3;
    std::uint32_t elements = 0;
    std::unique_ptr<std::uint32_t[]> dense;
    std::unique_ptr<std::uint32_t[]> keys;
    std::unique_ptr<std::uint32_t[]> mapped;
    std::uint64_t slots = 0;
    std::uint32_t shift = 60;
};

// A new container filled by the copy, handed out only when the copy took; an
// allocation failure is a failed copy.
template <class Made, class Fill>
std::int32_t MakeOneFace(Made*& out, Fill fill) try {
    out = nullptr;
    RkgCountedPtr<Made> made(new Made);
    if (fill(made.GetPointer()) != 0) {
        return -1;
    }
    out = made.Detach();
    return 0;
} catch (const std::bad_alloc&) {
    out = nullptr;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Face copy

std::int32_t RkAnySolidFaceTessData::CopyFaceInto(const RkStoredSTessData& source, RkStoredSTessData* destination,
                                                  std::int32_t slot) const try {
    // A destination that is the source would grow the arrays being read.
    if (destination == nullptr || destination == &source || destination->IsMapped() || slot < 0) {
        return -1;
    }
    std::uint32_t records = 0;
    (void)destination->GetFaceRecords(records);
    if (static_cast<std::uint32_t>(slot) >= records) {
        return -1;
    }
    // The face's runs must lie inside the source's arrays: an index value is
    // only trusted once it is known to name an element (Remap).
    const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(*this);
    if (std::uint64_t{startTriangulated} + totals.entries > source.triangulatedIndices.size) {
        return -1;
    }
    std::uint64_t wireEntries = 0;
    for (std::uint32_t j = 0; j < wireSizes.size; ++j) {
        wireEntries += wireSizes.data[j] & 0x3FFFu;
    }
    if (std::uint64_t{startWire} + wireEntries > source.wireIndices.size || wireEdgeNumbers.size < wireSizes.size) {
        return -1;
    }

    RkAnySolidFaceTessData* const target = destination->GetFace(static_cast<std::uint32_t>(slot));
    if (target == nullptr || target == this) {
        return -1;
    }
    RkAnySolidFaceTessData& d = *target;
    d.lineAttributes = lineAttributes;
    d.usedEntities = usedEntities;
    d.textureIndexCount = textureIndexCount;
    d.boundingSphere = boundingSphere;
    d.triangulatedSizes = triangulatedSizes;
    d.wireSizes = wireSizes;
    d.wireEdgeNumbers = RkgArray<std::uint32_t>();
    d.wireEdgeNumbers.SetCapacity(wireSizes.size);
    for (std::uint32_t j = 0; j < wireSizes.size; ++j) {
        d.wireEdgeNumbers.Append(wireEdgeNumbers.data[j]);
    }
    d.startTriangulated = destination->triangulatedIndices.size;
    d.startWire = destination->wireIndices.size;

    // Uses of each role, to size the maps.
    std::uint64_t pointUses = wireEntries;
    std::uint64_t normalUses = 0;
    std::uint64_t textureUses = 0;
    palvex::detail::WalkFaceTessLayout(*this, [&](const FaceTessRun& run) {
        const bool one = run.kind == 0x0020 || run.kind == 0x2000 || run.singleNormal;
        const std::uint64_t vertices = std::uint64_t{run.vertices} * run.entities;
        pointUses += vertices;
        normalUses += one ? run.entities : vertices;
        if (palvex::detail::IsFaceTessTexturedKind(run.kind)) {
            textureUses += vertices * textureIndexCount;
        }
        return true;
    });
    CompactionMap points;
    CompactionMap normals;
    CompactionMap textures;
    if (!points.Init(source.coordinates.data, source.coordinates.size, 3, pointUses) ||
        !normals.Init(source.normals.data, source.normals.size, 3, normalUses) ||
        !textures.Init(source.textureCoordinates.data, source.textureCoordinates.size, 2, textureUses)) {
        return -1;
    }

    const std::uint32_t* const run = source.triangulatedIndices.data + startTriangulated;
    RkgArray<std::uint32_t>& indices = destination->triangulatedIndices;
    indices.Reserve(static_cast<std::uint32_t>(indices.size + totals.entries));
    const bool walked = palvex::detail::WalkFaceTessEntries(
        *this, [&](const FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what, std::uint64_t entry) {
            std::uint32_t value = 0;
            bool known = false;
            switch (what) {
                case FaceTessEntry::Normal: known = normals.Remap(run[entry], destination->normals, value); break;
                case FaceTessEntry::Texture:
                    known = textures.Remap(run[entry], destination->textureCoordinates, value);
                    break;
                case FaceTessEntry::Point: known = points.Remap(run[entry], destination->coordinates, value); break;
            }
            if (!known) {
                return false;
            }
            indices.Append(value);
            return true;
        });
    if (!walked) {
        return -1;
    }
    (void)destination->SetFlags(source.GetFlags());

    const std::uint32_t* wire = source.wireIndices.data + startWire;
    RkgArray<std::uint32_t>& wires = destination->wireIndices;
    wires.Reserve(static_cast<std::uint32_t>(wires.size + wireEntries));
    for (std::uint32_t j = 0; j < wireSizes.size; ++j) {
        const std::uint32_t n = wireSizes.data[j] & 0x3FFFu;
        for (std::uint32_t k = 0; k < n; ++k) {
            std::uint32_t value = 0;
            if (!points.Remap(*wire++, destination->coordinates, value)) {
                return -1;
            }
            wires.Append(value);
        }
    }
    return 0;
} catch (const std::bad_alloc&) {
    return -1;
}

// ---------------------------------------------------------------------------
// New one-face containers

std::int32_t RkAnySolidFaceTessData::MakeCalcTessData(const RkStoredSTessData& source,
                                                      RkStoredSCalcTessData*& out) const {
    return MakeOneFace(out, [&](RkStoredSCalcTessData* made) {
        made->faces.SetCapacity(1);
        made->faces.Append(RkAnySolidFaceTessData());
        return CopyFaceInto(source, made, 0);
    });
}

std::int32_t RkAnySolidFaceTessData::MakeRawTessData(const RkStoredSTessData& source,
                                                     RkStoredSRawTessData*& out) const {
    return MakeOneFace(out, [&](RkStoredSRawTessData* made) { return CopyFaceInto(source, made, 0); });
}

// ---------------------------------------------------------------------------
// Entity copy

std::int32_t RkAnySolidFaceTessData::MakeEntityTessData(const RkStoredSTessData& source, std::int32_t entity,
                                                        RkStoredSRawTessData*& out) const try {
    out = nullptr;
    RkgCountedPtr<RkStoredSRawTessData> made(new RkStoredSRawTessData);
    RkStoredSRawTessData& copy = *made;
    RkAnySolidFaceTessData& r = copy.face;
    r.lineAttributes = lineAttributes;

    std::uint32_t* start = nullptr;
    std::uint32_t vertices = 0;
    std::uint8_t single = 0;
    std::uint16_t kind = 0;
    // The locator only reads through the base it is given.
    (void)LocateFaceTessEntity(*this, const_cast<std::uint32_t*>(source.triangulatedIndices.data), entity, start,
                               vertices, single, kind);
    if (kind == 0) {
        vertices = 0;
    }
    const bool one = single != 0;
    const bool textured = palvex::detail::IsFaceTessTexturedKind(kind);
    const std::uint32_t t = textured ? textureIndexCount : 0u;
    const std::uint64_t entries =
        kind == 0 ? 0 : palvex::detail::FaceTessEntityEntries(kind, one, textureIndexCount, vertices);
    if (kind != 0) {
        if (start == nullptr) {
            return -1;
        }
        const std::uint64_t first = static_cast<std::uint64_t>(start - source.triangulatedIndices.data);
        if (first + entries > source.triangulatedIndices.size) {
            return -1;
        }
    }
    r.usedEntities = kind;
    r.triangulatedSizes = RkgArray<std::uint32_t>();
    r.triangulatedSizes.Append(1u);
    r.triangulatedSizes.Append(vertices);

    CompactionMap points;
    CompactionMap normals;
    if (!points.Init(source.coordinates.data, source.coordinates.size, 3, vertices) ||
        !normals.Init(source.normals.data, source.normals.size, 3, one ? 1u : vertices)) {
        return -1;
    }
    RkgArray<std::uint32_t>& indices = copy.triangulatedIndices;
    indices.Reserve(one ? vertices + 1 : 2 * vertices);
    const std::uint32_t* at = start;
    std::uint32_t value = 0;
    if (one && vertices > 0) {
        if (!normals.Remap(*at++, copy.normals, value)) {
            return -1;
        }
        indices.Append(value);
    }
    for (std::uint32_t k = 0; k < vertices; ++k) {
        if (!one) {
            if (!normals.Remap(*at++, copy.normals, value)) {
                return -1;
            }
            indices.Append(value);
        }
        at += t;
        if (!points.Remap(*at++, copy.coordinates, value)) {
            return -1;
        }
        indices.Append(value);
    }
    if (one) {
        r.triangulatedSizes.data[1] |= FaceTessSingleNormal;
    }

    Box3 box;
    Box3InitEmpty(box);
    if (r.ComputeBoundingBox(copy, box) == 0) {
        (void)r.UpdateBoundingSphere(box);
    }
    out = made.Detach();
    return 0;
} catch (const std::bad_alloc&) {
    out = nullptr;
    return -1;
}
