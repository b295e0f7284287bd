/*
 * Flattens each triangle, fan or strip of the bound face into the point indices of its outline,
 * reading the triangulated indices through the base's moving cursor. GetNext walks the remaining
 * kind groups lowest bit first, has AppendCorners read the entity under the cursor, then steps the
 * cursor past it. The cursor, counters and kind bits all live in the base, so a walk cannot be
 * shared or rewound without a Reinit.
 */
#include "tessellation/prc/RkTessDataIteratorEntitiesBounds.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/FaceTessLayout.h"

namespace {

using palvex::detail::FaceTessEntityEntries;
using palvex::detail::IsFaceTessOneNormalKind;
using palvex::detail::IsFaceTessStripKind;
using palvex::detail::IsFaceTessTexturedKind;
using palvex::detail::IsFaceTessTriangleKind;

}  // namespace

RkTessDataIteratorEntitiesBounds::~RkTessDataIteratorEntitiesBounds() = default;

void RkTessDataIteratorEntitiesBounds::PassEntity(RkTessDataIterator& base, std::uint64_t entries,
                                                  std::uint32_t /*vertices*/) {
    // The downcast holds because GetNext below passes this callback along with its own object.
    auto& self = static_cast<RkTessDataIteratorEntitiesBounds&>(base);
    // A null cursor stays null here, so the next AppendCorners raises instead of reading from a
    // bogus address.
    if (self.faceIndices != nullptr) {
        self.faceIndices += entries;
    }
}

void RkTessDataIteratorEntitiesBounds::AppendCorners(std::uint16_t kind, bool single, std::uint32_t n,
                                                     RkgArray<std::uint32_t>& bound) const {
    const std::uint64_t t = IsFaceTessTexturedKind(kind) ? textureCount : 0;
    const std::uint64_t entries = FaceTessEntityEntries(kind, single, textureCount, n);
    if (faceIndices == nullptr) {
        RaiseStrongAssert();
    }
    // Checks the whole entity before the first read; the cursor has not moved yet if this raises.
    if (indexLimit != kUnbounded &&
        static_cast<std::uint64_t>(faceIndices - triangulatedIndices) + entries > indexLimit) {
        RaiseStrongAssert();
    }
    // Point k of the entity: a record per vertex of (normal, T textures,
    // point), or one normal entry and then records of (T textures, point).
    const auto point = [&](std::uint32_t k) -> std::uint32_t {
        // With T = 1, points lie at 2, 4, 6 behind a single normal, and at 2, 5, 8 with a normal
        // per vertex.
        const std::uint64_t at = single ? (t + 1) * (k + 1) : (t + 2) * k + t + 1;
        return faceIndices[at];
    };
    bound.Reserve(n);
    if (IsFaceTessStripKind(kind)) {
        for (std::uint32_t k = 1; k < n; k += 2) {
            bound.Append(point(k));
        }
        // b is the highest even vertex: n = 5 gives 1, 3, 4, 2, 0 and n = 4 gives 1, 3, 2, 0.
        // Starting at b + 2 and subtracting inside the loop lets the unsigned k reach 0 without
        // wrapping.
        const std::uint32_t b = (n - 1) & ~1u;
        for (std::uint32_t k = b + 2; k >= 2;) {
            k -= 2;
            bound.Append(point(k));
        }
        return;
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        bound.Append(point(k));
    }
}

std::uint32_t RkTessDataIteratorEntitiesBounds::GetNext(RkgArray<std::uint32_t>& bound) {
    bound.size = 0;
    if (face == nullptr) {
        return kEnd;
    }
    for (;;) {
        const std::uint16_t kind = CurrentKind();
        if (kind == 0) {
            remainingKinds = 0;
            return kEnd;
        }
        if (IsFaceTessTriangleKind(kind)) {
            // For triangle groups the size word is the triangle count, and entityCounter counts
            // triangles within it.
            entitySize = face->SizeTriangulated(static_cast<std::int32_t>(sizeCursor));
            if (entityCounter < entitySize) {
                const bool single = IsFaceTessOneNormalKind(kind);
                AppendCorners(kind, single, 3, bound);
                faceIndices += FaceTessEntityEntries(kind, single, textureCount, 3);
                ++entityCounter;
                ++currentIndex;
                return 0;
            }
            ++sizeCursor;
            entityCounter = 0;
            triangleCounter = 0;
            remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~kind);
            continue;
        }
        // Plain and textured strips pass over the ones that make no triangle;
        // every other fan and strip group hands each entity out.
        const bool passShortStrips = kind == FaceTessStrip || kind == FaceTessStripTextured;
        const EndPredicate done = passShortStrips ? &RkTessDataIteratorEntitiesBounds::IsFanOrStripDone
                                                  : &RkTessDataIteratorEntitiesBounds::IsEntityDone;
        // On false the size cursor is already on the next group's count word, so only the kind bit
        // is cleared, unlike the triangle branch.
        if (!AdvanceEntity(done, &RkTessDataIteratorEntitiesBounds::PassEntity)) {
            remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~kind);
            continue;
        }
        const std::uint32_t n = entitySize;
        // Fans and strips carry the single-normal flag per entity, so one group can mix both
        // record layouts.
        const bool single = IsFaceTessOneNormalKind(kind) &&
                            face->IsSingleNormal(static_cast<std::int32_t>(firstSizeEntry + entityCounter));
        AppendCorners(kind, single, n, bound);
        faceIndices += FaceTessEntityEntries(kind, single, textureCount, n);
        // Marks the entity done, so that the next call moves on.
        triangleCounter += n;
        return 0;
    }
}
