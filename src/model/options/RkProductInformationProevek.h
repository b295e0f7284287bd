#pragma once
// The Pro reader's options: the product information with the source's base
// name and file kind, and the read parameters.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformationProevek : public RkProductInformation {
public:
    RkProductInformationProevek() = default;
    // The other's base part; the own fields at their defaults.
    explicit RkProductInformationProevek(const RkProductInformation& other);
    RkProductInformationProevek(const RkProductInformationProevek& other);
    ~RkProductInformationProevek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    // Below version 4253 the base name and kind come from the file name.
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1, 4 and 16 (Value1 / 100).
    bool GetValue(std::uint16_t code, double& out) const override;
    // Codes 1, 4, 16 and 128, the last even for an empty name.
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Names, file name, Value1 and unit; then base name and kind.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // The base names ignoring case, and the kinds.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    // The base name without version and type extensions; the kind 1 for
    // "asm", 2 for "prt", else unchanged.
    void DeriveNameAndKind();

    double Value1 = DefaultDoubleValue1();
    double UnitValue = DefaultUnit();
    RkString BaseName;
    // 0 none, 1 assembly, 2 part.
    std::uint32_t FileKind = 0;
};

class PALVEX_API RkReadProParameters : public RkReadParameters {
public:
    RkReadProParameters() = default;
    RkReadProParameters(const RkReadProParameters& other) = default;
    ~RkReadProParameters() override;
    // 16.
    std::uint32_t GetReaderType() const override;
    // The general part; the six options from Pro parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;

    bool Flag1 = false;
    std::uint32_t Number1 = 0;
    std::uint64_t Value64 = 0;
    bool Flag2 = true;
    bool Flag3 = true;
    bool Flag4 = false;
};
