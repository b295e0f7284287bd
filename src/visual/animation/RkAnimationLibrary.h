#pragma once
// The animations of a product occurrence (held under key 10302): the
// animated items (motion resources) and the animations that play them.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "visual/animation/RkBaseAnimation.h"

class PALVEX_API RkAnimationLibrary : public RkBaseAnimation {
public:
    static constexpr std::uint32_t kAlreadyPresent = 0xFFFFFFFF;

    RkAnimationLibrary() noexcept = default;
    // Both lists shared with the source (references added).
    RkAnimationLibrary(const RkAnimationLibrary& other) = default;
    // The animations, then the animated items.
    ~RkAnimationLibrary() override;

    // 1001801; also 1001800, 1000044 and 1000040.
    RKG_KIND(RkBaseAnimation);

    // A new library (count 0) whose every element is its source element's
    // own clone; a null clone leaves a null element. A null element raises
    // RkStrongAssertFailed.
    RkAnimationLibrary* Clone() const override;
    // Each animation's collection in order, with the same lists; their
    // results are not looked at. 0; a null element raises.
    virtual std::uint32_t CollectLinkedItems(RkgArray<RkAnimationChannel*>& channels,
                                             RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems);

    // Appends the animation (with `unique`, only when not listed) and lets it
    // register its motions here. The index, or 0xFFFFFFFF when `unique` found
    // it listed. A null animation raises RkStrongAssertFailed.
    std::uint32_t AddAnimation(RkgCountedPtr<RkAnimation> animation, bool unique);
    // Appends the other's animated items, then its animations, shared. 0.
    std::uint32_t Append(const RkAnimationLibrary& other);

    RkgArray<RkgCountedPtr<RkAnimated>>& AnimatedItems() noexcept { return animatedItems; }
    const RkgArray<RkgCountedPtr<RkAnimated>>& AnimatedItems() const noexcept { return animatedItems; }
    const RkgArray<RkgCountedPtr<RkAnimation>>& Animations() const noexcept { return animations; }

private:
    RkgArray<RkgCountedPtr<RkAnimated>> animatedItems;
    RkgArray<RkgCountedPtr<RkAnimation>> animations;
};

namespace palvex::detail {

// The owned clone of a library that an attribute takes (registered at load).
RkgCountedObjectWithType* CloneAnimationLibrary(const RkgCountedObjectWithType& library);

}  // namespace palvex::detail

// An owner handed a shared library keeps a deep copy.
template <>
struct RkgOwnedCopy<RkAnimationLibrary> {
    static RkAnimationLibrary* Copy(const RkAnimationLibrary& source) { return source.Clone(); }
};
