#pragma once
// The outlines of the triangulated entities of one stored face as point
// indices: whole, one entity per call (bounds), or cut into edges and chains
// that join end to end (edges). A loose triangle's outline is its three
// corners, a fan's its pivot then the rim, a strip's its odd vertices upward
// then its even ones back down to the first.

#include "rkgeom/core/RkgArray.h"
#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

class PALVEX_API RkAnyIteratorEntitiesBounds : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::GetNext;
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorEntitiesBounds() noexcept = default;
    ~RkAnyIteratorEntitiesBounds() override;

    // The next entity's outline replaces the array's content (grown to fit,
    // never shrunk); left empty at the end.
    virtual std::uint32_t GetNext(RkgArray<std::uint32_t>& outline);
};

class PALVEX_API RkAnyIteratorEntitiesEdges : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::GetNext;
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorEntitiesEdges() noexcept = default;
    ~RkAnyIteratorEntitiesEdges() override;

    // The next piece of the current entity's outline: a loose triangle's
    // three edges; a fan's first edge, rim chain, closing edge; a strip's
    // first edge, odd chain, crossing edge, even chain. The state belongs
    // to the entity; Reinit leaves it, so restart mid-entity on a fresh
    // iterator.
    virtual std::uint32_t GetNext(RkgArray<std::uint32_t>& piece);

    std::uint32_t pieceState = 0;
};
