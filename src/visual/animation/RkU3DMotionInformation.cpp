#include "visual/animation/RkU3DMotionInformation.h"

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"

RkU3DMotionInformation::RkU3DMotionInformation() noexcept = default;

RkU3DMotionInformation::RkU3DMotionInformation(const RkU3DMotionInformation& other)
    : RkAnimationChannel(other),
      motionResource(other.motionResource),
      motionAttributes(other.motionAttributes),
      timeOffset(other.timeOffset),
      timeScale(other.timeScale),
      flag(other.flag) {
    if (const RkMarkupLinkedItem* const source = other.linkedItem.GetPointer()) {
        linkedItem = new RkMarkupLinkedItem(*source);
        linkedItem->AddReferenceFather(this, true);
    }
}

RkU3DMotionInformation::~RkU3DMotionInformation() {
    if (linkedItem) {
        linkedItem->RemoveReferenceFather(this, true);
    }
}

RKG_DEFINE_KIND(RkU3DMotionInformation, kRkU3DMotionInformationType)

RkgCountedPtr<RkMarkupLinkedItem>* RkU3DMotionInformation::GetLinkedItems(std::uint32_t& count) {
    if (linkedItem.IsNull()) {
        count = 0;
        return nullptr;
    }
    count = 1;
    return &linkedItem;
}

RKG_DEFINE_CLONE(RkU3DMotionInformation, RkU3DMotionInformation)

void RkU3DMotionInformation::SetLinkedItem(const RkgCountedPtr<RkMarkupLinkedItem>& item) {
    if (item == linkedItem) {
        return;
    }
    // The new item is held before the old one goes: it may be reachable only
    // through the old one. The registration may hold this object's last
    // reference, so the count is kept up while it moves; an object left
    // unheld afterwards reads 0, as a new one does.
    const RkgCountedPtr<RkMarkupLinkedItem> keep(item);
    AddReference();
    if (linkedItem) {
        linkedItem->RemoveReferenceFather(this, true);
    }
    linkedItem = item;
    if (linkedItem) {
        linkedItem->AddReferenceFather(this, true);
    }
    RemoveReference();
}
