#pragma once
// Base of every entry of an object's additional-data list.

#include <cstdint>

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkgSerialization;
class RkgDeserialization;

// Kind of RkgAdditionalData itself: the stream's base additional-data id.
constexpr std::uint32_t RkgAdditionalDataType = 12070;

// An entry tagged with an integer key, with two flags whose meaning each
// creator states: flag 1 (1 by default) and flag 2, the persistence flag
// (0 by default).
class PALVEX_API RkgAdditionalData : public RkgCountedObjectWithType {
public:
    RkgAdditionalData(std::uint32_t entryKey = 0, std::uint8_t firstFlag = 1, std::uint8_t secondFlag = 0) noexcept
        : key(entryKey), flag1(firstFlag), flag2(secondFlag) {}
    RkgAdditionalData(const RkgAdditionalData&) noexcept = default;
    RkgAdditionalData& operator=(const RkgAdditionalData&) noexcept = default;
    ~RkgAdditionalData() override;

    std::uint32_t GetKey() const noexcept { return key; }
    void SetKey(std::uint32_t value) noexcept { key = value; }
    std::uint8_t GetFlag1() const noexcept { return flag1; }
    void SetFlag1(std::uint8_t value) noexcept { flag1 = value; }
    // The persistence flag.
    std::uint8_t GetFlag2() const noexcept { return flag2; }
    void SetFlag2(std::uint8_t value) noexcept { flag2 = value; }

    // Slot 1: 12070; slot 2: true for 12070 only.
    RKG_ROOT_KIND();

    // Slot 5: a copy of the entry, made with the class allocator (null when
    // the allocation fails).
    virtual RkgAdditionalData* Clone() const = 0;
    // Slots 6 and 7: the base writes and reads the key and the two flags;
    // entries with data of their own extend them.
    virtual std::uint32_t Serialize(RkgSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkgDeserialization& stream);
    // UnsignedInteger key, then the two flags as Characters.
    std::uint32_t SerializeData(RkgSerialization& stream) const;

private:
    std::uint32_t key;
    std::uint8_t flag1;
    std::uint8_t flag2;
};
