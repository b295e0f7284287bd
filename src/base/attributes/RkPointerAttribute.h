#pragma once
// Additional-data entry holding a counted reference to any counted object.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class PALVEX_API RkPointerAttribute : public RkgAdditionalData {
public:
    // Key 0, flags 1 and 0, no pointer.
    RkPointerAttribute() noexcept = default;
    // Takes one reference to a non-null pointer.
    RkPointerAttribute(std::uint32_t key, RkgCountedObject* pointer, std::uint8_t flag1, std::uint8_t flag2) noexcept;
    // Same key, flags and pointer (one more reference); the copy itself starts uncounted.
    RkPointerAttribute(const RkPointerAttribute& other) noexcept = default;
    RkPointerAttribute& operator=(const RkPointerAttribute&) = delete;
    ~RkPointerAttribute() override;

    RkgCountedObject* GetValue() const noexcept { return value.GetPointer(); }
    // The old pointee loses its reference (deleted at 0), the new one gains one.
    void SetValue(RkgCountedObject* pointer);

    // Slot 1: 1000042; slot 2: 1000042, else the base's ids.
    RKG_KIND(RkgAdditionalData);
    // Slot 5: a copy, null when the allocation fails.
    RkgAdditionalData* Clone() const override;
    // Slot 6: type id, key and flags, then Boolean 1 and the entity's native
    // record when it is a representation item the native factory reads
    // back, else Boolean 0.
    std::uint32_t Serialize(RkgSerialization& stream) const override;
    // Slot 7 (after the type id): key and flags, then the entity, if present,
    // through the native factory. 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkgDeserialization& stream) override;

private:
    RkgCountedPtr<RkgCountedObject> value;
};
