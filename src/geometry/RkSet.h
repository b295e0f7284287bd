#pragma once
// The grouping of representation items that PRC knows: a flat member list.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// Members are counted, each at most once. The set remembers the type id of
// the class it stands for (a geometric set by default). Nested sets are
// walked with the library's depth bound: a set that holds itself raises
// RkStrongAssertFailed, and so does a null member met by a walk.
class PALVEX_API RkSet : public RkRepresentationItem {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

    RkSet() noexcept = default;
    // The item part, the members shared, the source type copied.
    RkSet(const RkSet& other);
    RkSet& operator=(const RkSet&) = delete;
    ~RkSet() override;
    // Forwards to the Set writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000067, then the item chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 239.
    std::uint32_t GetPRCType() const override;
    // Slot 20: the array emptied, then the B-rep models of every member in
    // member order (nested sets gathered recursively). 0.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override;
    // Slots 23 and 24: the number of members.
    std::uint32_t EntityCount() const override;
    std::uint32_t TessellatedEntityCount() const override;
    // Both through the copy constructor, members shared.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // The set itself, then its members, nested sets recursively. 0.
    std::uint32_t CollectItems(RkgArray<RkRepresentationItem*>& items) override;

    ItemList& Items() noexcept { return items; }
    const ItemList& Items() const noexcept { return items; }
    // Appends a member not held yet; null or a member already held change
    // nothing. 0.
    std::uint32_t AddItem(RkRepresentationItem* item);

    std::uint32_t GetSourceType() const noexcept { return sourceType; }
    void SetSourceType(std::uint32_t type) noexcept { sourceType = type; }

private:
    std::uint32_t GatherBrepModels(RkgArray<RkBrepModel*>& models, std::uint32_t depth);
    void GatherItems(RkgArray<RkRepresentationItem*>& collected, std::uint32_t depth);

    ItemList items;
    std::uint32_t sourceType = kRkGeometricSetType;
};
