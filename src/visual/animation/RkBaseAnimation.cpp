#include "visual/animation/RkBaseAnimation.h"

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;

}  // namespace

RkBaseAnimation::~RkBaseAnimation() = default;

std::uint32_t RkBaseAnimation::GetType() const { return kRkBaseAnimationType; }

bool RkBaseAnimation::IsOfType(std::uint32_t type) const {
    return type == kRkBaseAnimationType || RkPRCBase::IsOfType(type);
}

RkBaseAnimation* RkBaseAnimation::Clone() const { return nullptr; }

RkAnimated::~RkAnimated() = default;

std::uint32_t RkAnimated::GetType() const { return kRkAnimatedType; }

bool RkAnimated::IsOfType(std::uint32_t type) const { return type == kRkAnimatedType || RkBaseAnimation::IsOfType(type); }

RkAnimationChannel::~RkAnimationChannel() = default;

std::uint32_t RkAnimationChannel::GetType() const { return kRkAnimationChannelType; }

bool RkAnimationChannel::IsOfType(std::uint32_t type) const {
    return type == kRkAnimationChannelType || RkBaseAnimation::IsOfType(type);
}

RkAnimation::~RkAnimation() = default;

std::uint32_t RkAnimation::GetType() const { return kRkAnimationType; }

bool RkAnimation::IsOfType(std::uint32_t type) const {
    return type == kRkAnimationType || RkBaseAnimation::IsOfType(type);
}

std::uint32_t RkAnimation::CollectLinkedItems(RkgArray<RkAnimationChannel*>& /*channels*/,
                                              RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& /*linkedItems*/) {
    return kNotSupported;
}

std::uint32_t RkAnimation::AddAnimatedToLibrary(RkAnimationLibrary& /*library*/) { return kNotSupported; }
