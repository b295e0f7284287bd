#pragma once
// What the Inv reader records of a read: a flag, a number, an identifier
// block and two number lists; the source unit is the centimetre.
// Members on other floors (see docs/layout.md): serialization/product.

#include <array>
#include <cstdint>

#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformationInvvek : public RkProductInformation {
public:
    RkProductInformationInvvek();
    // The second list starts empty.
    RkProductInformationInvvek(bool flag, std::int32_t number, const std::uint8_t (&identifier)[16],
                               const RkgArray<std::int32_t>& firstList);
    // The last number is not carried.
    RkProductInformationInvvek(const RkProductInformationInvvek& other);
    ~RkProductInformationInvvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Code 4.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    // 4.
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // Names, file name, effective measures and flags only.
    std::uint32_t CopyToRecord(RkOldProductInformation& record) const override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    bool Flag = false;
    std::int32_t Number = 0;
    std::array<std::int32_t, 4> Identifier{};
    RkgArray<std::int32_t> FirstList;
    RkgArray<std::int32_t> SecondList;
    // The reader's own; neither copied, compared nor streamed.
    std::uint32_t LastNumber = 0;
};
