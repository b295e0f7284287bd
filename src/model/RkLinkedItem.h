#pragma once
// Light links from a holder to a target entity (not PRC entities): relationship
// items and old-style markup links. A link may carry its own base data and a
// linked entity; a linked entity that is itself a link makes a chain.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;

// Name, graphics, identifiers and attributes that belong to a link itself.
class PALVEX_API RkLinkedItemData : public RkStep {
public:
    RkLinkedItemData() noexcept = default;
    RkLinkedItemData(const RkLinkedItemData& other) = default;
    RkLinkedItemData& operator=(const RkLinkedItemData&) = delete;
    ~RkLinkedItemData() override;

    // 1000078; also 1000041 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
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
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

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

    // The target of the last link along the linked entities. A linked entity
    // that is no link ends the chain at the link that holds it. A chain that
    // closes on itself, or is deeper than the walk bound, raises
    // RkStrongAssertFailed.
    RkMemoryManageableObject* GetFinalTarget() const;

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
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
