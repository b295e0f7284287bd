#pragma once
// What the Cv5 reader records of a read: the source's unit, its version, two
// identifier groups and the strings and flags of the source.
// Members on other floors (see docs/layout.md): serialization/product.

#include <array>
#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkProductInformationCv5vek : public RkProductInformation {
public:
    RkProductInformationCv5vek();
    RkProductInformationCv5vek(const RkProductInformationCv5vek& other);
    ~RkProductInformationCv5vek() override;

    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    bool GetValue(std::uint16_t code, RkString& out) const override;
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 4, 16 and 32 while the unit is known.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    // 52 while the unit is known, else 0.
    std::uint16_t GetValueFlags() const override;
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1 to 32 while the unit is known.
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override;
    // Names, file name and the record's unit; the unit-known flag stays.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // Model dimension and granularity while the unit is known, and the
    // tolerancing standard unless it is "UNDEF".
    void PrintOptions() const override;
    // Another reader's information, the same file in any case, or a version
    // (major, minor) not below the other's.
    bool IsNotOlderThan(const RkProductInformation& other) const override;
    // By the identifier groups of `first` or `other`, as the own two
    // identifier numbers say.
    bool IsSameAs(const RkProductInformation* first, const RkProductInformation* other,
                  const void* unused) const override;
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;
    // The same reader and file (any case), and (major, minor) not below the
    // other's.
    bool IsVersionAtLeast(const RkProductInformation& other) const override;

    RkString FirstString;
    std::int32_t VersionMajor = 0;
    std::int32_t VersionMinor = 0;
    std::array<std::int32_t, 4> FirstIdentifierBlock{};
    std::int32_t FirstIdentifierNumber = 0;
    std::int32_t ExtraNumber = 0;
    std::array<std::int32_t, 4> SecondIdentifierBlock{};
    std::int32_t SecondIdentifierNumber = 0;
    bool FirstFlag = true;
    bool UnitKnown = false;
    // Millimetres per unit of the source.
    double UnitValue = 0.0;
    RkString SecondString;
    // Kept and copied, never streamed.
    RkString ThirdString;
    bool LastFlag = false;
};
