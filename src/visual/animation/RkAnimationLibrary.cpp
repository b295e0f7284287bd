/*
 * Holds animated items and animations in two separate counted lists. The copy constructor and
 * Append share the elements with the source, while Clone starts from such a shared copy and then
 * replaces each element by its own clone. Adding an animation also passes the library back to it,
 * so that it can append its motions to the animated items.
 */
#include "visual/animation/RkAnimationLibrary.h"

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"

namespace {

// Replaces each element by its own clone; the clone of an element of class
// T is a T, so the downcast holds.
template <class T>
void ReplaceByClones(RkgArray<RkgCountedPtr<T>>& elements) {
    for (std::uint32_t i = 0; i < elements.size; ++i) {
        // The assignment drops only the copy's reference; the source library still holds the
        // original element.
        elements.data[i] = static_cast<T*>(elements.data[i].Get()->Clone());
    }
}

}  // namespace

RkAnimationLibrary::~RkAnimationLibrary() {
    animations.Clear();
    animatedItems.Clear();
}

RKG_DEFINE_KIND(RkAnimationLibrary, kRkAnimationLibraryType)

RkAnimationLibrary* RkAnimationLibrary::Clone() const {
    // The counted pointer frees the half-made copy if a null element raises below.
    RkgCountedPtr<RkAnimationLibrary> copy(new RkAnimationLibrary(*this));
    ReplaceByClones(copy->animatedItems);
    ReplaceByClones(copy->animations);
    return copy.Detach();
}

std::uint32_t RkAnimationLibrary::CollectLinkedItems(RkgArray<RkAnimationChannel*>& channels,
                                                     RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems) {
    for (std::uint32_t i = 0; i < animations.size; ++i) {
        animations.data[i].Get()->CollectLinkedItems(channels, linkedItems);
    }
    return 0;
}

std::uint32_t RkAnimationLibrary::AddAnimation(RkgCountedPtr<RkAnimation> animation, bool unique) {
    const std::uint32_t index = unique ? animations.AppendUnique(animation) : animations.Append(animation);
    // With `unique` false, an animation already listed is appended again and registers its motions
    // once more.
    if (index != kAlreadyPresent) {
        animation.Get()->AddAnimatedToLibrary(*this);
    }
    return index;
}

std::uint32_t RkAnimationLibrary::Append(const RkAnimationLibrary& other) {
    animatedItems.Reserve(animatedItems.size + other.animatedItems.size);
    animations.Reserve(animations.size + other.animations.size);
    for (std::uint32_t i = 0; i < other.animatedItems.size; ++i) {
        animatedItems.Append(other.animatedItems.data[i]);
    }
    for (std::uint32_t i = 0; i < other.animations.size; ++i) {
        animations.Append(other.animations.data[i]);
    }
    return 0;
}

// The downcast is unchecked, so the caller must pass an RkAnimationLibrary.
RkgCountedObjectWithType* palvex::detail::CloneAnimationLibrary(const RkgCountedObjectWithType& library) {
    return static_cast<const RkAnimationLibrary&>(library).Clone();
}
