#pragma once
// What the 3dxml reader records of a read: one number.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformation3dxmlvek : public RkProductInformation {
public:
    RkProductInformation3dxmlvek() = default;
    explicit RkProductInformation3dxmlvek(std::uint32_t number) : Number(number) {}
    RkProductInformation3dxmlvek(const RkProductInformation3dxmlvek& other);
    ~RkProductInformation3dxmlvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    // Streams below version 5026 are refused.
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetValue(std::uint16_t code, double& out) const override;
    // False for every code.
    bool HasValue(std::uint16_t code) const override;
    // 4, though no code is held.
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    std::uint32_t CopyToRecord(RkOldProductInformation& record) const override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    std::uint32_t Number = 0xFFFFFFFFu;
};
