#pragma once
// The base of every CSG primitive and shape operation: a select node that
// may carry a representation item of its own.
// Members on other floors (see docs/layout.md): serialization/legacy.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/CsgMembers.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

// An item held elsewhere is taken by its own Clone, so the copy keeps the
// item's class.
template <>
struct RkgOwnedCopy<RkRepresentationItem> {
    static RkRepresentationItem* Copy(const RkRepresentationItem& source) { return source.Clone(); }
};

class PALVEX_API RkCsgPrimitive : public RkCsgSelect {
public:
    RkCsgPrimitive() noexcept = default;
    // The operand part, and a clone of the source's item owned by the copy.
    RkCsgPrimitive(const RkCsgPrimitive& other);

    // 1000103, then the select chain.
    PALVEX_CSG_OPERAND(RkCsgPrimitive, RkCsgSelect);
    bool IsPrimitive() const override;
    // The select content, then whether an item follows and the item's record;
    // the item read must be a representation item.
    PALVEX_CSG_STREAM();
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Owned: count 0xFFFFFFFF, deleted with the primitive. Assigning an item
    // that someone else holds stores a clone of it.
    RkgOwnedPtr<RkRepresentationItem> RepresentationItem;
};
