#pragma once
// The base of every CSG primitive and shape operation: a select node that
// may carry a representation item of its own.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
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
    ~RkCsgPrimitive() override;

    // 1000103, then the select chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    RkCsgBooleanOperand* Clone() const override;
    bool IsPrimitive() const override;
    // The select content, then whether an item follows and the item's record.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    // The item must be a representation item.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Owned: count 0xFFFFFFFF, deleted with the primitive. Assigning an item
    // that someone else holds stores a clone of it.
    RkgOwnedPtr<RkRepresentationItem> RepresentationItem;
};
