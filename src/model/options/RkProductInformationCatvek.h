#pragma once
// What the Cat reader records of a read: all six measures, and the numbers,
// keys and strings that identify the source.
// Members on other floors (see docs/layout.md): serialization/product.

#include <array>
#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductInformationGeneric;

class PALVEX_API RkProductInformationCatvek : public RkProductInformation {
public:
    // Numbers -1 and 1, keys unset, empty strings, the measures at the base
    // defaults until the reader sets them.
    RkProductInformationCatvek();
    RkProductInformationCatvek(const RkProductInformationCatvek& other);
    ~RkProductInformationCatvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1, 4, 8, 16 and 32; code 2 is stored but not answered.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    // Every code 1 to 32.
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Names, file name and the six measures; 0.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    // Names, file name (stamped anew) and the six measures of the generic.
    void CopyFromGeneric(const RkProductInformationGeneric& generic);

    std::int32_t FirstNumber = -1;
    std::int32_t SecondNumber = 1;
    std::uint32_t FirstKey = 0;
    std::int32_t SecondKey = 0;
    std::array<RkString, 6> SourceStrings;
    // Codes 1, 2, 4, 8, 16 and 32, in that order.
    std::array<double, 6> Measures;
};
