#pragma once
// An additional-data entry holding values of the stream's base types: lists of
// 32-bit words, doubles and bytes.

#include <cstdint>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

constexpr std::uint32_t RkgAdditionalDataBaseTypesType = 12073;
// Stream ids of the single-value forms that read into such an entry.
constexpr std::uint32_t RkgBaseTypeWordId = 12071;
constexpr std::uint32_t RkgBaseTypeDoubleId = 12072;
constexpr std::uint32_t RkgBaseTypeBytesId = 12074;

class PALVEX_API RkgAdditionalDataBaseTypes : public RkgAdditionalData {
public:
    RkgAdditionalDataBaseTypes(std::uint32_t entryKey = 0, std::uint8_t firstFlag = 1,
                               std::uint8_t secondFlag = 0) noexcept
        : RkgAdditionalData(entryKey, firstFlag, secondFlag) {}
    RkgAdditionalDataBaseTypes(const RkgAdditionalDataBaseTypes& other) = default;
    ~RkgAdditionalDataBaseTypes() override;

    // True for 12073 and for the base additional-data kind.
    RKG_KIND(RkgAdditionalData);
    RkgAdditionalData* Clone() const override;
    // TypeId 12073, key and flags, then the three lists, each counted.
    std::uint32_t Serialize(RkgSerialization& stream) const override;
    // Key and flags and the three lists (the TypeId was read by the caller);
    // the entry changes only when everything was read.
    std::uint32_t Deserialize(RkgDeserialization& stream) override;

    RkgArray<std::uint32_t> words;
    RkgArray<double> doubles;
    RkgArray<std::uint8_t> bytes;
};
