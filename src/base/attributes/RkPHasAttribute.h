#pragma once
// Additional-data entry owning one object outright.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// The held object is one nobody else references: an uncounted object is
// adopted, a shared one is replaced by its clone. While held its count reads
// 0xFFFFFFFF, so no counted pointer can take it over.
class PALVEX_API RkPHasAttribute : public RkgAdditionalData {
public:
    // Key 0, flags 1 and 0, nothing held.
    RkPHasAttribute() noexcept : held(nullptr) {}
    RkPHasAttribute(std::uint32_t key, RkgCountedObjectWithType* object, std::uint8_t flag1, std::uint8_t flag2);
    // Holds a clone of the source's object.
    RkPHasAttribute(const RkPHasAttribute& other);
    RkPHasAttribute& operator=(const RkPHasAttribute&) = delete;
    // Deletes the held object.
    ~RkPHasAttribute() override;

    RkgCountedObjectWithType* GetValue() const noexcept { return held; }
    // Hands the held object out with its count set to 0 and holds nothing;
    // the caller owns what it receives.
    RkgCountedObjectWithType* TakeValue() noexcept;

    // Slot 1: 1001003; slot 2: 1001003, else the base's ids.
    RKG_KIND(RkgAdditionalData);
    // Slot 5: a copy holding a clone, null when the allocation fails.
    RkgAdditionalData* Clone() const override;
    // Slots 6 and 7: type id, key and flags, then Boolean 0: the held object
    // never travels, and the Boolean read is passed over.
    std::uint32_t Serialize(RkgSerialization& stream) const override;
    std::uint32_t Deserialize(RkgDeserialization& stream) override;
    // Slot 8: deletes the old object, then adopts or clones the new one as the
    // constructor does; nothing when it is the object already held.
    virtual void SetValue(RkgCountedObjectWithType* object);

private:
    void DeleteHeld() noexcept;

    RkgCountedObjectWithType* held;
};

// A clone of the object for an owner, of the kinds that can be cloned
// (representation items, animation libraries); null for any other kind.
PALVEX_API RkgCountedObjectWithType* CloneOwnableObject(const RkgCountedObjectWithType* object);

namespace palvex::detail {

// Clones an object of a registered kind; null when the allocation fails.
using OwnableCloner = RkgCountedObjectWithType* (*)(const RkgCountedObjectWithType& object);

// The classes that can be cloned live above base: the session registers the
// clone of each such kind at load (a kind answers every object for which
// IsOfType holds). Registering a kind again replaces its clone.
void RegisterOwnableCloner(std::uint32_t kind, OwnableCloner cloner) noexcept;

}  // namespace palvex::detail
