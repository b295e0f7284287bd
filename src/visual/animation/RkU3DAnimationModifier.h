#pragma once
// A U3D animation modifier: the motions it plays, in order, with its timing
// values.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/animation/RkBaseAnimation.h"
#include "visual/animation/RkU3DMotionInformation.h"

class PALVEX_API RkU3DAnimationModifier : public RkAnimation {
public:
    RkU3DAnimationModifier() noexcept = default;
    // The values copied; each motion information a new copy of the source's.
    RkU3DAnimationModifier(const RkU3DAnimationModifier& other);
    RkU3DAnimationModifier& operator=(const RkU3DAnimationModifier&) = delete;
    // Every motion information drops its linked item first, also one held
    // elsewhere: the linked item's targets hold the motion information, and
    // the cycle would otherwise never be freed.
    ~RkU3DAnimationModifier() override;

    // 1001830; also 1001802, 1001800, 1000044 and 1000040.
    RKG_KIND(RkAnimation);

    // A new deep copy, count 0.
    RkU3DAnimationModifier* Clone() const override;
    // Appends, for each linked item not met before in this call, the motion
    // information holding it and the item (counted). The lists are never
    // cleared. 0; a null element raises RkStrongAssertFailed.
    std::uint32_t CollectLinkedItems(RkgArray<RkAnimationChannel*>& channels,
                                     RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems) override;
    // Appends each distinct motion resource of this call to the library's
    // animated items, whether the library lists it already or not. 0; a null
    // element raises RkStrongAssertFailed.
    std::uint32_t AddAnimatedToLibrary(RkAnimationLibrary& library) override;

    RkgArray<RkgCountedPtr<RkU3DMotionInformation>>& MotionInformations() noexcept { return motionInformations; }
    const RkgArray<RkgCountedPtr<RkU3DMotionInformation>>& MotionInformations() const noexcept {
        return motionInformations;
    }

    std::uint32_t GetModifierAttributes() const noexcept { return modifierAttributes; }
    void SetModifierAttributes(std::uint32_t attributes) noexcept { modifierAttributes = attributes; }
    float GetTimeScale() const noexcept { return timeScale; }
    void SetTimeScale(float value) noexcept { timeScale = value; }
    float GetBlendTime() const noexcept { return blendTime; }
    void SetBlendTime(float value) noexcept { blendTime = value; }

private:
    std::uint32_t modifierAttributes = 0;
    float timeScale = 0.0F;
    RkgArray<RkgCountedPtr<RkU3DMotionInformation>> motionInformations;
    float blendTime = 0.0F;
};
