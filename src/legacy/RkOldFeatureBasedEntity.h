#pragma once
// A legacy feature-based entity: feature trees, the items that make up its
// result and the items its features only refer to. The feature operations and
// the extraction come with the legacy feature model.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeatureParameter.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class PALVEX_API RkOldFeatureBasedEntity : public RkRepresentationItem {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

    RkOldFeatureBasedEntity() noexcept = default;
    // The item part, the result and reference items shared. No feature tree
    // can be added yet, so there are none to copy.
    RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other);
    ~RkOldFeatureBasedEntity() override;

    // 1000202.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 239.
    std::uint32_t GetPRCType() const override;
    // Reference items in the context; result items and feature parameters in
    // its linked context, where the set made of the entity writes them. A
    // read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    RkRepresentationItem* Clone() const override;
    // Native record (type id 1000202): the item content, the result items,
    // the reference items (below 3279 one that is also a result as its
    // result index) and the feature parameters, travelling inside a feature
    // table of the entity. Streams below 4015 name the items features refer
    // to in the table's old lists, converted once the entity is read.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    // 1, or 0 with the input status set (what was read stays).
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkRepresentationItem* ShallowCopy() const override;

    // `fromReferences` (when given) receives the item's former index among the
    // reference items, or 0xFFFFFFFF. Answers the item's result index, or
    // 0xFFFFFFFF when the item is not of an accepted kind.
    std::uint32_t AddResultItem(const RkgCountedPtr<RkRepresentationItem>& item, std::uint32_t* fromReferences);
    // Answers 1 with nothing changed when every feature tree depends on the
    // item, which holds while there is none.
    std::uint32_t RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item, std::uint8_t flag);

    // A result item answers its result index with `inReferences` 0; any
    // other accepted item its index among the reference items (appended
    // when absent) with `inReferences` 1. 0xFFFFFFFF (flag 1) for an item
    // of a kind not accepted.
    std::uint32_t AddReferenceItem(const RkgCountedPtr<RkRepresentationItem>& item, std::uint8_t* inReferences);
    // Takes over a feature parameter no one else holds: its index, or
    // 0xFFFFFFFF (nothing taken) for null or a shared one.
    std::uint32_t AddFeature(RkFeatureParameter* feature);

    const RkgArray<RkgOwnedPtr<RkFeatureParameter>>& FeatureParameters() const noexcept { return featureParameters; }
    const RkgCountedPtr<RkgCountedObject>& Auxiliary() const noexcept { return auxiliary; }
    void SetAuxiliary(const RkgCountedPtr<RkgCountedObject>& object) { auxiliary = object; }
    const ItemList& ResultItems() const noexcept { return resultItems; }
    const ItemList& ReferenceItems() const noexcept { return referenceItems; }

    // Whether the entity may hold the item as a result or reference.
    static bool IsAcceptedResultItem(const RkRepresentationItem* item);

private:
    RkgArray<RkgOwnedPtr<RkFeatureParameter>> featureParameters;
    ItemList resultItems;
    ItemList referenceItems;
    RkgCountedPtr<RkgCountedObject> auxiliary;
};
