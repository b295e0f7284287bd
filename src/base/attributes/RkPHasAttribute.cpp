/*
 * Keeps one object under exclusive ownership and copies it through a small table of clone
 * functions. Incoming pointers pass through TakeOwnership, which adopts an uncounted object or
 * asks CloneOwnableObject for a copy. The count is then set to an ownership marker, which
 * DeleteHeld and TakeValue reset to 0. A cloner must be registered before a referenced object of
 * its kind is passed in, or the attribute ends up holding null.
 */
#include "base/attributes/RkPHasAttribute.h"

#include <array>

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kOwnedCount = 0xFFFFFFFF;

struct ClonerEntry {
    std::uint32_t kind = 0;
    palvex::detail::OwnableCloner clone = nullptr;
};

// Representation items and animation libraries: room to spare.
constexpr std::size_t kClonerCapacity = 4;
constinit std::array<ClonerEntry, kClonerCapacity> cloners{};

// The object itself when nobody references it, else an owned clone (or null).
RkgCountedObjectWithType* TakeOwnership(RkgCountedObjectWithType* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // An object held by another attribute has the marker as its count, not 0, so copying an
    // attribute leads to a clone.
    RkgCountedObjectWithType* const owned = object->GetReferenceCount() == 0 ? object : CloneOwnableObject(object);
    if (owned != nullptr) {
        owned->SetReferenceCount(kOwnedCount);
    }
    return owned;
}

}  // namespace

RkgCountedObjectWithType* CloneOwnableObject(const RkgCountedObjectWithType* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // The first match in table order wins when an object answers to several registered kinds.
    for (const ClonerEntry& entry : cloners) {
        if (entry.clone != nullptr && object->IsOfType(entry.kind)) {
            return entry.clone(*object);
        }
    }
    return nullptr;
}

namespace palvex::detail {

void RegisterOwnableCloner(std::uint32_t kind, OwnableCloner cloner) noexcept {
    ClonerEntry* free = nullptr;
    for (ClonerEntry& entry : cloners) {
        if (entry.clone != nullptr && entry.kind == kind) {
            entry.clone = cloner;
            return;
        }
        // The search goes on past a free slot, since the kind may be registered further along.
        if (entry.clone == nullptr && free == nullptr) {
            free = &entry;
        }
    }
    // A fixed table: the kinds are the library's own, fewer than it holds.
    if (free != nullptr) {
        *free = ClonerEntry{kind, cloner};
    }
}

}  // namespace palvex::detail

RkPHasAttribute::RkPHasAttribute(std::uint32_t key, RkgCountedObjectWithType* object, std::uint8_t flag1,
                                 std::uint8_t flag2)
    : RkgAdditionalData(key, flag1, flag2), held(TakeOwnership(object)) {}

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
    // Cleared before the delete, so the attribute never points to a destroyed object.
    held = nullptr;
    old->SetReferenceCount(0);
    delete old;
}

RkgCountedObjectWithType* RkPHasAttribute::TakeValue() noexcept {
    RkgCountedObjectWithType* const taken = held;
    held = nullptr;
    if (taken != nullptr) {
        taken->SetReferenceCount(0);
    }
    return taken;
}

void RkPHasAttribute::SetValue(RkgCountedObjectWithType* object) {
    // Without this test the held object would be deleted and then taken over again.
    if (object == held) {
        return;
    }
    DeleteHeld();
    held = TakeOwnership(object);
}

RKG_DEFINE_KIND(RkPHasAttribute, kRkPHasAttributeType)

RKG_DEFINE_CLONE(RkPHasAttribute, RkgAdditionalData)
