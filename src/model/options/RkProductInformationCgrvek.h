#pragma once
// What the Cgr reader records of a read: the base part alone.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformationCgrvek : public RkProductInformation {
public:
    RkProductInformationCgrvek() = default;
    // The base part of any information: names, file name and stamp,
    // tolerancing standard.
    explicit RkProductInformationCgrvek(const RkProductInformation& other);
    RkProductInformationCgrvek(const RkProductInformationCgrvek& other);
    ~RkProductInformationCgrvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetValue(std::uint16_t code, double& out) const override;
    // Code 128 only.
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // Any other Cgr information.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;
};
