/*
 * Gives the animation roots their kind tests and neutral defaults: cloning yields null, and the
 * two animation operations answer a not-supported status without touching their arguments.
 * RkAnimationLibrary calls both through the base type, and RkU3DAnimationModifier overrides them.
 */
#include "visual/animation/RkBaseAnimation.h"

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;

}  // namespace

RkBaseAnimation::~RkBaseAnimation() = default;

RKG_DEFINE_KIND(RkBaseAnimation, kRkBaseAnimationType)

RkBaseAnimation* RkBaseAnimation::Clone() const { return nullptr; }

RkAnimated::~RkAnimated() = default;

RKG_DEFINE_KIND(RkAnimated, kRkAnimatedType)

RkAnimationChannel::~RkAnimationChannel() = default;

RKG_DEFINE_KIND(RkAnimationChannel, kRkAnimationChannelType)

RkAnimation::~RkAnimation() = default;

RKG_DEFINE_KIND(RkAnimation, kRkAnimationType)

std::uint32_t RkAnimation::CollectLinkedItems(RkgArray<RkAnimationChannel*>& /*channels*/,
                                              RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& /*linkedItems*/) {
    // The library ignores this status, so such an animation adds nothing and the walk goes on.
    return kNotSupported;
}

std::uint32_t RkAnimation::AddAnimatedToLibrary(RkAnimationLibrary& /*library*/) { return kNotSupported; }
