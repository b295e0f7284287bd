#pragma once
// Hands out, per call, the closed outline of one triangulated entity of a face
// record as its corner point indices: a triangle's three points, a fan's
// points in order (pivot first), a strip's odd vertices rising then its even
// vertices falling. The closing edge back to the first point is implied.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkTessDataIterator.h"

class PALVEX_API RkTessDataIteratorEntitiesBounds : public RkTessDataIterator {
public:
    using RkTessDataIterator::RkTessDataIterator;
    using RkTessDataIterator::GetNext;
    ~RkTessDataIteratorEntitiesBounds() override;

    // 0 with the next entity's bound in `bound` (emptied first); kEnd with
    // `bound` empty once the face has no entity left. Strips of 1 or 2
    // vertices are passed over in the plain and textured strip groups, as the
    // triangle walk does; every other group hands out each entity that has a
    // vertex.
    virtual std::uint32_t GetNext(RkgArray<std::uint32_t>& bound);

private:
    // Passes a strip that makes no triangle: the bound walk reads only index
    // entries, so only the cursor moves.
    static void PassEntity(RkTessDataIterator& base, std::uint64_t entries, std::uint32_t vertices);
    // Reads the n corner points of the entity at faceIndices into `bound`.
    void AppendCorners(std::uint16_t kind, bool single, std::uint32_t n, RkgArray<std::uint32_t>& bound) const;
};
