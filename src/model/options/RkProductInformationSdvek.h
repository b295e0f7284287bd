#pragma once
// The Sd, Se and U3d readers' options: three small product informations and
// the U3d read parameters.
// Members on other floors (see docs/layout.md): serialization/product.

#include <array>
#include <cstdint>

#include "model/RkProductInformation.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgDefs.h"

// Four numbers of the Sd reader and a fixed table of values.
class PALVEX_API RkProductInformationSdvek : public RkProductInformation {
public:
    RkProductInformationSdvek() = default;
    RkProductInformationSdvek(std::int32_t first, std::int32_t second, std::int32_t third, std::int32_t fourth)
        : Numbers{first, second, third, fourth} {}
    RkProductInformationSdvek(const RkProductInformationSdvek& other);
    ~RkProductInformationSdvek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    // Streams below version 5026 are refused.
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    std::uint32_t CopyToRecord(RkOldProductInformation& record) const override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    std::array<std::int32_t, 4> Numbers{-1, -1, -1, -1};
};

// The Se reader's: a unit of 1000.0 and a fixed table.
class PALVEX_API RkProductInformationSevek : public RkProductInformation {
public:
    RkProductInformationSevek() = default;
    RkProductInformationSevek(const RkProductInformationSevek& other);
    ~RkProductInformationSevek() override;

    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    std::uint32_t CopyToRecord(RkOldProductInformation& record) const override;
    // Any other Se information.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;
};

// The U3d reader's: a unit, unless the source gave none. Neither is streamed.
class PALVEX_API RkProductInformationU3dvek : public RkProductInformation {
public:
    RkProductInformationU3dvek() = default;
    // The other's base part; unit 1.0, absent when the other holds none.
    explicit RkProductInformationU3dvek(const RkProductInformation& other);
    RkProductInformationU3dvek(const RkProductInformationU3dvek& other);
    ~RkProductInformationU3dvek() override;

    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    std::uint32_t CopyToRecord(RkOldProductInformation& record) const override;
    // Any other U3d information.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;

    double UnitValue = DefaultUnit();
    bool UnitAbsent = false;
};

class PALVEX_API RkReadU3DParameters : public RkReadParameters {
public:
    RkReadU3DParameters() = default;
    RkReadU3DParameters(const RkReadU3DParameters& other) = default;
    ~RkReadU3DParameters() override;
    // 33.
    std::uint32_t GetReaderType() const override;
};
