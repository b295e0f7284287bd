#pragma once
// What the Pdf reader records of a read: three numbers and a text. It answers
// no value, not even the file name.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductInformationGeneric;

class PALVEX_API RkProductInformationPdfvek : public RkProductInformation {
public:
    RkProductInformationPdfvek() = default;
    RkProductInformationPdfvek(const RkProductInformationPdfvek& other);
    ~RkProductInformationPdfvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    // False for every code.
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Takes nothing; 0.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    // Names and file name (stamped anew) of the generic.
    void CopyFromGeneric(const RkProductInformationGeneric& generic);

    std::int32_t FirstNumber = 0;
    std::int32_t SecondNumber = 0;
    std::int32_t ThirdNumber = 0;
    RkString Text;
};
