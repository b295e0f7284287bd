#pragma once
// The Ug reader's options: the product information with the two names of
// the source part, and the read parameters with their page.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformationUgvek : public RkProductInformation {
public:
    RkProductInformationUgvek() = default;
    RkProductInformationUgvek(const RkProductInformationUgvek& other);
    ~RkProductInformationUgvek() override;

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
    // Both Ug informations; then the names of `other` ignoring case.
    bool IsSameAs(const RkProductInformation* first, const RkProductInformation* other,
                  const void* unused) const override;
    // The names ignoring case, and the numbers.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    RkString Name1;
    RkString Name2;
    double UnitValue = 1.0;
    // Copied and compared, never streamed.
    std::int32_t Number = 0;
};

class PALVEX_API RkReadUgParameters : public RkReadParameters {
public:
    RkReadUgParameters() = default;
    RkReadUgParameters(const RkReadUgParameters& other) = default;
    ~RkReadUgParameters() override;
    // 5.
    std::uint32_t GetReaderType() const override;
    // The general part; the flag and the names from Ug parameters only.
    std::int32_t CopyFrom(const RkReadParameters& source) override;
    // General and standard options, then the drawing line.
    void PrintOptions() const;

    bool Flag1 = false;
    RkgArray<RkString> Names;
};
