#pragma once
// The motion of one model entity: the motion resource played and the linked
// item of the entity moved, with the U3D timing values.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/animation/RkBaseAnimation.h"

class RkMarkupLinkedItem;

// While a linked item is set, the motion information is registered as a
// referencing father of the item's targets. That registration holds a
// reference to the motion information, so whoever ends its use (the
// modifier) drops the linked item first.
class PALVEX_API RkU3DMotionInformation : public RkAnimationChannel {
public:
    RkU3DMotionInformation() noexcept;
    // The resource shared, the values copied, and a new linked item copied
    // from the source's with this copy registered on it.
    RkU3DMotionInformation(const RkU3DMotionInformation& other);
    RkU3DMotionInformation& operator=(const RkU3DMotionInformation&) = delete;
    // Unregisters from the linked item, then releases it and the resource.
    ~RkU3DMotionInformation() override;

    // 1001832; also 1001803, 1001800, 1000044 and 1000040.
    RKG_KIND(RkAnimationChannel);
    // Count 1 and the linked-item field while one is set; else 0 and null.
    RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count) override;

    // A new copy through the copy constructor. Its count is 0 unless it
    // registered on a copied linked item, whose targets then hold it.
    RkU3DMotionInformation* Clone() const override;

    // Nothing for the item already set; else the old item loses this father
    // registration, the new one is held and gains it.
    void SetLinkedItem(const RkgCountedPtr<RkMarkupLinkedItem>& item);
    RkMarkupLinkedItem* GetLinkedItem() const noexcept { return linkedItem.GetPointer(); }

    void SetMotionResource(const RkgCountedPtr<RkAnimated>& resource) { motionResource = resource; }
    RkAnimated* GetMotionResource() const noexcept { return motionResource.GetPointer(); }

    std::uint32_t GetMotionAttributes() const noexcept { return motionAttributes; }
    void SetMotionAttributes(std::uint32_t attributes) noexcept { motionAttributes = attributes; }
    double GetTimeOffset() const noexcept { return timeOffset; }
    void SetTimeOffset(double offset) noexcept { timeOffset = offset; }
    double GetTimeScale() const noexcept { return timeScale; }
    void SetTimeScale(double value) noexcept { timeScale = value; }
    std::uint8_t GetFlag() const noexcept { return flag; }
    void SetFlag(std::uint8_t value) noexcept { flag = value; }

private:
    RkgCountedPtr<RkAnimated> motionResource;
    RkgCountedPtr<RkMarkupLinkedItem> linkedItem;
    std::uint32_t motionAttributes = 0;
    double timeOffset = 0.0;
    double timeScale = 1.0;
    std::uint8_t flag = 0;
};
