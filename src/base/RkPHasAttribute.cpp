/*
 * Implements an attribute that exclusively owns one counted object or holds null. Constructors and
 * SetValue pass through TakeOwnership, which marks the held object with a reserved count;
 * DeleteHeld ends that ownership on replacement and destruction.
 */
#include "base/RkPHasAttribute.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kOwnedCount = 0xFFFFFFFF;

// The object itself when nobody references it, else an owned clone (or null).
RkgCountedObjectWithType* TakeOwnership(RkgCountedObjectWithType* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // A nonzero count means someone else already holds the object, so it is never adopted
    // directly.
    RkgCountedObjectWithType* const owned = object->GetReferenceCount() == 0 ? object : CloneOwnableObject(object);
    if (owned != nullptr) {
        owned->SetReferenceCount(kOwnedCount);
    }
    return owned;
}

}  // namespace

RkgCountedObjectWithType* CloneOwnableObject(const RkgCountedObjectWithType* /*object*/) {
    // Representation items and animation libraries bring their clone
    // operations with their classes; until then no kind can be cloned.
    return nullptr;
}

RkPHasAttribute::RkPHasAttribute(std::uint32_t key, RkgCountedObjectWithType* object, std::uint8_t flag1,
                                 std::uint8_t flag2)
    : RkgAdditionalData(key, flag1, flag2), held(TakeOwnership(object)) {}

// The source's held object carries the owned count, so it takes the clone route and two attributes
// never share one object.
RkPHasAttribute::RkPHasAttribute(const RkPHasAttribute& other)
    : RkgAdditionalData(other), held(TakeOwnership(other.held)) {}

RkPHasAttribute::~RkPHasAttribute() {
    DeleteHeld();
}

void RkPHasAttribute::DeleteHeld() noexcept {
    RkgCountedObjectWithType* const old = held;
    if (old == nullptr) {
        return;
    }
    // Cleared before the delete, so code reached from the object's destructor cannot find a
    // dangling pointer here.
    held = nullptr;
    old->SetReferenceCount(0);
    delete old;
}

void RkPHasAttribute::SetValue(RkgCountedObjectWithType* object) {
    // Without this test, setting the same object again would delete it and then read its count.
    if (object == held) {
        return;
    }
    DeleteHeld();
    held = TakeOwnership(object);
}

std::uint32_t RkPHasAttribute::GetType() const {
    return kRkPHasAttributeType;
}

bool RkPHasAttribute::IsOfType(std::uint32_t type) const {
    return type == kRkPHasAttributeType || RkgAdditionalData::IsOfType(type);
}

RkgAdditionalData* RkPHasAttribute::Clone() const {
    return new RkPHasAttribute(*this);
}
