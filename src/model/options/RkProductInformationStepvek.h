#pragma once
// The Step, Top and Xvl readers' product informations, whose reads accept
// the legacy status bool of older streams.
// Members on other floors (see docs/layout.md): RkProductInformationStepvek in serialization/product;
//   RkProductInformationTopvek in serialization/product; RkProductInformationXvlvek in serialization/product.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformationStepvek : public RkProductInformation {
public:
    RkProductInformationStepvek() = default;
    RkProductInformationStepvek(const RkProductInformationStepvek& other);
    ~RkProductInformationStepvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    // Below version 5123 the number is in its old form.
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    // False for every code.
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1, 4 and 16.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Names, file name, the unit and Value1 from the code-16 value.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    double UnitValue = 1.0;
    double Value1 = 0.001;
    std::int32_t Number = 0;
};

class PALVEX_API RkProductInformationTopvek : public RkProductInformation {
public:
    RkProductInformationTopvek() = default;
    explicit RkProductInformationTopvek(double unit) : UnitValue(unit) {}
    RkProductInformationTopvek(const RkProductInformationTopvek& other);
    ~RkProductInformationTopvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Code 4.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Names, file name and unit.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    std::uint32_t CopyToRecord(RkOldProductInformation& record) const override;
    // Any other Top information.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    double UnitValue = 1.0;
};

class PALVEX_API RkProductInformationXvlvek : public RkProductInformation {
public:
    RkProductInformationXvlvek() = default;
    RkProductInformationXvlvek(const RkProductInformationXvlvek& other);
    ~RkProductInformationXvlvek() override;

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
    // Codes 1 to 16; code 32 is not answered.
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // The names, case-sensitive; an absent and a present name differ.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    // Kept in memory only.
    RkString Name;
};
