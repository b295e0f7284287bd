/*
 * Keeps a list of motion informations, each tying a motion resource to a linked item, and feeds
 * two collecting operations from it. Both walk the list in order with a map of the addresses
 * already met, which drops repeats. A copied modifier has its own motion informations, but the
 * motion resources stay shared.
 */
#include "visual/animation/RkU3DAnimationModifier.h"

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"
#include "visual/animation/RkAnimationLibrary.h"

namespace {

constexpr std::intptr_t kSeenMapBlock = 10;

// True the first time `object` is offered to `seen`.
bool FirstSeen(RkMapPtrToPtr& seen, const void* object) {
    std::uintptr_t value = 0;
    const auto key = reinterpret_cast<std::uintptr_t>(object);
    if (seen.Lookup(key, value)) {
        return false;
    }
    // The value is a mere marker; only the presence of the key is tested.
    seen[key] = 1;
    return true;
}

}  // namespace

RkU3DAnimationModifier::RkU3DAnimationModifier(const RkU3DAnimationModifier& other)
    : RkAnimation(other),
      modifierAttributes(other.modifierAttributes),
      timeScale(other.timeScale),
      blendTime(other.blendTime) {
    motionInformations.Reserve(other.motionInformations.size);
    for (std::uint32_t i = 0; i < other.motionInformations.size; ++i) {
        // The element's copy constructor also copies the linked item and registers the new motion
        // information on it, so source and copy never share a registration. A null element raises.
        motionInformations.Append(RkgCountedPtr<RkU3DMotionInformation>(
            new RkU3DMotionInformation(*other.motionInformations.data[i].Get())));
    }
}

RkU3DAnimationModifier::~RkU3DAnimationModifier() {
    for (std::uint32_t i = 0; i < motionInformations.size; ++i) {
        // GetPointer lets a null element pass, where Get would raise inside the destructor.
        if (RkU3DMotionInformation* const information = motionInformations.data[i].GetPointer()) {
            information->SetLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>());
        }
    }
    motionInformations.Clear();
}

RKG_DEFINE_KIND(RkU3DAnimationModifier, kRkU3DAnimationModifierType)

RKG_DEFINE_CLONE(RkU3DAnimationModifier, RkU3DAnimationModifier)

std::uint32_t RkU3DAnimationModifier::CollectLinkedItems(RkgArray<RkAnimationChannel*>& channels,
                                                         RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems) {
    // The map lives for one call, so an item used by two modifiers of a library is listed twice.
    RkMapPtrToPtr seen(kSeenMapBlock);
    for (std::uint32_t i = 0; i < motionInformations.size; ++i) {
        RkU3DMotionInformation* const information = motionInformations.data[i].Get();
        RkMarkupLinkedItem* const item = information->GetLinkedItem();
        // Motions on items A, B, A append A and B, with the first two motions as their channels;
        // the third adds nothing.
        if (item != nullptr && FirstSeen(seen, item)) {
            linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(item));
            channels.Append(information);
        }
    }
    return 0;
}

std::uint32_t RkU3DAnimationModifier::AddAnimatedToLibrary(RkAnimationLibrary& library) {
    RkMapPtrToPtr seen(kSeenMapBlock);
    for (std::uint32_t i = 0; i < motionInformations.size; ++i) {
        RkAnimated* const resource = motionInformations.data[i].Get()->GetMotionResource();
        if (resource != nullptr && FirstSeen(seen, resource)) {
            library.AnimatedItems().Append(RkgCountedPtr<RkAnimated>(resource));
        }
    }
    return 0;
}
