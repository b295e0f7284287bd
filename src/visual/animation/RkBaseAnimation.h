#pragma once
// Roots of the animation model: what a library holds (animated items and
// animations) and the channels that tie a motion to a model entity. None of
// them is written to PRC.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkAnimationLibrary;
class RkMarkupLinkedItem;

class PALVEX_API RkBaseAnimation : public RkPRCBase {
public:
    RkBaseAnimation() noexcept = default;
    RkBaseAnimation(const RkBaseAnimation& other) = default;
    RkBaseAnimation& operator=(const RkBaseAnimation&) = delete;
    ~RkBaseAnimation() override;

    // 1001800; also 1000044 and 1000040. PRC type 0.
    RKG_KIND(RkPRCBase);

    // A new copy (count 0); null at this level.
    virtual RkBaseAnimation* Clone() const;
};

// What an animation moves along (motion resources).
class PALVEX_API RkAnimated : public RkBaseAnimation {
public:
    RkAnimated() noexcept = default;
    RkAnimated(const RkAnimated& other) = default;
    ~RkAnimated() override;

    // 1001804; also 1001800, 1000044 and 1000040.
    RKG_KIND(RkBaseAnimation);
};

// Ties a motion to one model entity; answers no linked items at this level.
class PALVEX_API RkAnimationChannel : public RkBaseAnimation {
public:
    RkAnimationChannel() noexcept = default;
    RkAnimationChannel(const RkAnimationChannel& other) = default;
    ~RkAnimationChannel() override;

    // 1001803; also 1001800, 1000044 and 1000040.
    RKG_KIND(RkBaseAnimation);
};

// Plays motions; the modifiers override the two operations.
class PALVEX_API RkAnimation : public RkBaseAnimation {
public:
    RkAnimation() noexcept = default;
    RkAnimation(const RkAnimation& other) = default;
    ~RkAnimation() override;

    // 1001802; also 1001800, 1000044 and 1000040.
    RKG_KIND(RkBaseAnimation);

    // Appends, for each linked item not met before, the channel holding it and
    // the item. 0xFFFFFFFF here: not supported at this level.
    virtual std::uint32_t CollectLinkedItems(RkgArray<RkAnimationChannel*>& channels,
                                             RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems);
    // Registers the motions played in the library. 0xFFFFFFFF here.
    virtual std::uint32_t AddAnimatedToLibrary(RkAnimationLibrary& library);
};
