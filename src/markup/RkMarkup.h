#pragma once
// The markup entity (product manufacturing information): its links to the
// model entities it annotates, its leaders, flag words and frame values. The
// markup registers itself as a referencing father of every linked item's
// targets while it holds the item. Position, tessellation requests and the
// markup kinds come with the markup model.

#include <cstdint>

#include "base/RkStep.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkMarkupLeader;

class PALVEX_API RkMarkup : public RkStep {
public:
    static constexpr std::uint32_t kFailed = 0xFFFFFFFF;
    static constexpr std::uint32_t kNoFrameAttachCode = 0xFFFFFFFF;

    RkMarkup() noexcept;
    // The RkStep part and the values; a new linked item per source item, with
    // the copy registered as its father; the tessellation shared. Leaders are
    // shared until the leader copy lands.
    RkMarkup(const RkMarkup& other);
    RkMarkup& operator=(const RkMarkup&) = delete;
    // Leaves the referencing fathers of its linked items' targets, then
    // releases its members. Never throws: null entries are skipped.
    ~RkMarkup() override;

    // 1000601; also 1000041 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 502.
    std::uint32_t GetPRCType() const override;

    // Slot 10: the linked items' storage and count.
    RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count) override;
    // Slot 22: a new copy (count 0).
    virtual RkMarkup* Clone() const;

    // Null: 0xFFFFFFFF. An item already held changes nothing; else it is
    // appended and the markup registered on its targets. The first main
    // target that is no markup sets the linked-to-entity flag for good. 0.
    std::uint32_t AddLinkedItem(RkMarkupLinkedItem* item);
    // Null or absent: 0xFFFFFFFF. Else the registration is undone while the
    // item is still held, the item removed, and the undoing's result returned.
    std::uint32_t RemoveLinkedItem(RkMarkupLinkedItem* item);
    // Null or already held: 0xFFFFFFFF; else appended, 0.
    std::uint32_t AddLeader(RkMarkupLeader* leader);
    // Gives the linked-item list exactly `count` slots: items cut off leave
    // their targets' fathers, new slots are empty.
    void SetLinkedItemCount(std::uint32_t count);
    // Stores the item in the slot (out of range raises RkStrongAssertFailed);
    // an item it replaces leaves its targets' fathers. The caller registers
    // the markup on the new item's targets (RkMarkupLinkedItem::SetTargets).
    void SetLinkedItemAt(std::uint32_t index, RkMarkupLinkedItem* item);

    const RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& LinkedItems() const noexcept { return linkedItems; }
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& Leaders() const noexcept { return leaders; }
    bool IsLinkedToEntity() const noexcept { return linkedToEntity != 0; }
    // Whether one of its linked items has a markup as its main target.
    bool RefersToMarkup() const;
    const RkgCountedPtr<RkMarkupTessData>& GetTessellation() const noexcept { return tessellation; }
    void SetTessellation(RkMarkupTessData* newTessellation);

    std::uint32_t reservedValue = 0;
    double angle = 0.0;
    std::uint16_t secondFlagWord = 0;
    std::uint32_t frameAttachCode = kNoFrameAttachCode;
    std::uint16_t flagWord = 0;
    double frameHeight = 0.0;
    double frameWidth = 0.0;

private:
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> linkedItems;
    RkgArray<RkgCountedPtr<RkMarkupLeader>> leaders;
    std::uint8_t linkedToEntity = 0;
    // Not copied, not released.
    void* attachment = nullptr;
    RkgCountedPtr<RkMarkupTessData> tessellation;
};
