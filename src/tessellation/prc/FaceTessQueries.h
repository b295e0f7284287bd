#pragma once
// The queries a PRC face record and a stored face record answer alike: both
// carry the same layout fields, so each query is written once over either.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "tessellation/prc/FaceTessLayout.h"

namespace palvex::detail {

// Size word i as stored; 0 for any i outside the words (negative included).
template <class Face>
std::uint32_t FaceRawSizeTriangulated(const Face& face, std::int32_t i) noexcept {
    const auto at = static_cast<std::uint32_t>(i);
    return at < face.triangulatedSizes.size ? face.triangulatedSizes.data[at] : 0u;
}

// True where the entity's normals are one for all its vertices.
inline bool FaceTessRunHasOneNormal(const FaceTessRun& run) noexcept {
    return run.kind == FaceTessTriangleOneNormal || run.kind == FaceTessTriangleOneNormalTextured || run.singleNormal;
}

template <class Face>
std::uint32_t CountFaceClosingWires(const Face& face) noexcept {
    std::uint32_t closing = 0;
    for (std::uint32_t i = 0; i < face.wireSizes.size; ++i) {
        if ((face.wireSizes.data[i] & FaceTessWireClosing) != 0) {
            ++closing;
        }
    }
    return closing;
}

// Entity n across the face: its first index entry (when indexBase is given),
// vertices, one-normal flag and kind; all left 0 (start null) past the last
// entity or for a negative n, where nothing is read.
template <class Face>
void LocateFaceTessEntityOf(const Face& face, std::uint32_t* indexBase, std::int32_t n, std::uint32_t*& start,
                            std::uint32_t& vertexCount, std::uint8_t& singleNormal, std::uint16_t& kind) {
    start = nullptr;
    vertexCount = 0;
    singleNormal = 0;
    kind = 0;
    if (n < 0) {
        return;
    }
    const auto wanted = static_cast<std::uint64_t>(n);
    WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        if (wanted >= run.firstEntity + run.entities) {
            return true;
        }
        const std::uint64_t j = wanted - run.firstEntity;
        if (indexBase != nullptr) {
            start = indexBase + face.startTriangulated + run.firstEntry + j * run.entriesPerEntity;
        }
        vertexCount = run.vertices;
        singleNormal = FaceTessRunHasOneNormal(run) ? 1 : 0;
        kind = run.kind;
        return false;
    });
}

// Triangles of entity n: 1 for a triangle, v - 2 for a fan or strip of
// v >= 3 vertices, else 0; 0 past the last entity.
template <class Face>
std::uint32_t FaceEntityTriangleCount(const Face& face, std::uint32_t n) {
    if (n > 0x7FFFFFFFu) {
        return 0;
    }
    std::uint32_t* start = nullptr;
    std::uint32_t vertices = 0;
    std::uint8_t single = 0;
    std::uint16_t found = 0;
    LocateFaceTessEntityOf(face, nullptr, static_cast<std::int32_t>(n), start, vertices, single, found);
    if (found == 0) {
        return 0;
    }
    if (IsFaceTessTriangleKind(found)) {
        return 1;
    }
    return vertices >= 3 ? vertices - 2 : 0;
}

// Unsigned 32-bit sums, as the counts are.
template <class Face>
std::uint32_t CountFaceTriangles(const Face& face) {
    std::uint32_t total = 0;
    WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        total += static_cast<std::uint32_t>(run.Triangles());
        return true;
    });
    return total;
}

template <class Face>
std::uint32_t CountFaceEntitiesOfKinds(const Face& face, std::uint16_t mask) {
    std::uint32_t total = 0;
    WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        if ((run.kind & mask) != 0) {
            total += run.entities;
        }
        return true;
    });
    return total;
}

// Normal entries a become normalMap[a / 3], point entries pointMap[a / 3];
// texture entries stay. A position past a map or past `indices` raises
// RkStrongAssertFailed, what was replaced before staying replaced.
template <class Face>
void RemapFaceTessIndices(const Face& face, const RkgArray<std::uint32_t>& pointMap,
                          const RkgArray<std::uint32_t>& normalMap, RkgArray<std::uint32_t>& indices) {
    const std::uint64_t first = face.startTriangulated;
    WalkFaceTessEntries(face, [&](const FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what,
                                  std::uint64_t entry) {
        if (what == FaceTessEntry::Texture) {
            return true;
        }
        const std::uint64_t at = first + entry;
        if (at >= indices.size) {
            RaiseStrongAssert();
        }
        std::uint32_t& value = indices.data[at];
        const RkgArray<std::uint32_t>& map = what == FaceTessEntry::Normal ? normalMap : pointMap;
        if (value / 3 >= map.size) {
            RaiseStrongAssert();
        }
        value = map.data[value / 3];
        return true;
    });
}

}  // namespace palvex::detail
