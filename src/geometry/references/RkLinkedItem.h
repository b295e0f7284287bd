#pragma once
// Light links from a holder to a target entity (not PRC entities): relationship
// items and old-style markup links. A link may carry its own base data and a
// linked entity; a linked entity that is itself a link makes a chain.
// Members on other floors (see docs/layout.md): RkLinkedItem in serialization/product; RkLinkedItemData in
//   serialization/product; RkProductRelationshipItem in serialization/product.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkPRCAllBase;
class RkSerialization;
class RkSerializationWriteContext;

// Name, graphics, identifiers and attributes that belong to a link itself.
class PALVEX_API RkLinkedItemData : public RkStep {
public:
    RkLinkedItemData() noexcept = default;
    RkLinkedItemData(const RkLinkedItemData& other) = default;
    RkLinkedItemData& operator=(const RkLinkedItemData&) = delete;
    ~RkLinkedItemData() override;

    // 1000078; also 1000041 and 1000040.
    RKG_KIND(RkStep);

    // The native record: type id 1000078, then the base block.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
};

// The target is a raw pointer: a link never keeps its target alive. The
// native serialization slots come with the native serializers.
class PALVEX_API RkLinkedItem : public RkMemoryManageableObject {
public:
    RkLinkedItem() noexcept = default;
    RkLinkedItem(const RkLinkedItem&) = delete;
    RkLinkedItem& operator=(const RkLinkedItem&) = delete;
    // Releases the linked entity and clears the target, then releases data.
    ~RkLinkedItem() override;

    // 1000043; also 1000040.
    RKG_KIND(RkMemoryManageableObject);

    RkLinkedItemData* GetData() const noexcept { return data.GetPointer(); }
    void SetData(RkLinkedItemData* newData) { data = newData; }

    // A markup for the old markup links, or the next link of a chain.
    RkMemoryManageableObject* GetLinkedEntity() const noexcept { return linkedEntity.GetPointer(); }
    void SetLinkedEntity(RkMemoryManageableObject* entity) { linkedEntity = entity; }

    RkMemoryManageableObject* GetTarget() const noexcept { return target; }
    // Stores the target unchanged (no reference counting).
    void SetTarget(RkMemoryManageableObject* entity) noexcept { target = entity; }
    // Moves the father's registration from the current target to the new one
    // (when the target is set), then stores the target raw.
    void SetTargetWithFather(RkMemoryManageableObject* entity, RkPRCAllBase* father);
    // SetTargetWithFather under the name the markup readers use.
    void AttachTarget(RkMemoryManageableObject* entity, RkPRCAllBase* father) { SetTargetWithFather(entity, father); }

    // The target of the last link along the linked entities. A linked entity
    // that is no link ends the chain at the link that holds it. A chain that
    // closes on itself, or is deeper than the walk bound, raises
    // RkStrongAssertFailed.
    RkMemoryManageableObject* GetFinalTarget() const;

    // Native record: type id (from 3336) and content. The reader reads the
    // content after the factory's type id: 1, or 0 with the input status set.
    virtual void Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // The data, the linked entity, then the item and its target entered as
    // referenced objects of the write context.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // The content shared by the three link classes; always 1.
    static std::uint32_t SerializeContent(RkLinkedItem& item, RkSerialization& stream);

    // An old stream's target index waiting to be resolved, kept as the
    // key-10201 entry of the data (created when the item has none).
    static void SetPendingTargetIndex(RkLinkedItem& item, std::uint32_t index);
    static bool GetPendingTargetIndex(const RkLinkedItem& item, std::uint32_t* out);
    static void ClearPendingTargetIndex(RkLinkedItem& item);

private:
    RkgCountedPtr<RkLinkedItemData> data;
    RkgCountedPtr<RkMemoryManageableObject> linkedEntity;
    RkMemoryManageableObject* target = nullptr;
};

// An item of a product relationship; adds no data.
class PALVEX_API RkProductRelationshipItem : public RkLinkedItem {
public:
    RkProductRelationshipItem() noexcept = default;
    ~RkProductRelationshipItem() override;

    // 1000076; also 1000043 and 1000040.
    RKG_KIND(RkLinkedItem);

    // Nothing below 3336, where the reader fails; between 3336 and 5342 the
    // data follows the content.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
};

// The link factory: no type id below 3336 (an old markup link), else the
// type id, 0 giving no item. 1, or 0 with the input status set.
PALVEX_API std::uint32_t ReadLinkedItemByType(RkDeserialization& stream, RkgCountedPtr<RkLinkedItem>& out);
