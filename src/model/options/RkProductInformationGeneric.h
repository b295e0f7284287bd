#pragma once
// The product information that stores every value itself.
// Members on other floors (see docs/layout.md): streaming.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

// The model file's own information and the fallback of the PRC reader. The
// raw accessors and the setters leave the flag word alone: a value counts as
// set only through SetValueFlag.
class PALVEX_API RkProductInformationGeneric : public RkProductInformation {
public:
    // Modeller type 0, the default values, no format name, no value set.
    RkProductInformationGeneric() noexcept;
    // The values stored, none marked as set.
    RkProductInformationGeneric(double value1, double value2, double unit, double value8, double value16,
                                double value32, std::uint16_t shortValue) noexcept;
    RkProductInformationGeneric(const RkProductInformationGeneric& other);
    RkProductInformationGeneric& operator=(const RkProductInformationGeneric& other);
    ~RkProductInformationGeneric() override;

    // Slot 5: the base record, then from version 4113 the six values, the
    // code 64 value and the flag word; below 4168 an all-ones word, from 4253
    // the legacy status bool of old second versions.
    std::uint32_t Serialize(RkSerialization& stream, const ProductStatusRecord& status) const override;
    // Slot 6: what Serialize wrote; 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream, ProductStatusRecord& status) override;
    RkProductInformation* Clone() const override;
    // Codes 128 (file name) and 256 (format name) when set.
    bool GetValue(std::uint16_t code, RkString& out) const override;
    // Code 64 when set.
    bool GetValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1 to 32 when set.
    bool GetValue(std::uint16_t code, double& out) const override;
    bool HasValue(std::uint16_t code) const override;
    std::uint16_t GetValueFlags() const override { return valueFlags; }
    // Code 64, set or not.
    bool GetDefaultValue(std::uint16_t code, std::uint16_t& out) const override;
    // Codes 1 to 32, set or not.
    bool GetDefaultValue(std::uint16_t code, double& out) const override;
    std::uint32_t ModellerType() const override { return modellerType; }
    // Strings, values, texts and flags; file time and size stay. Answers 0.
    std::uint32_t CopyFromRecord(const RkOldProductInformation& record) override;
    // Any other generic information.
    bool IsCompatibleWith(const RkProductInformation* other, const void* unused) const override;
    bool IsGeneric() const override;
    RkString GetFormatName() const override { return formatName; }

    void SetModellerType(std::uint32_t type) noexcept { modellerType = type; }
    void SetFormatName(const RkString& name) noexcept { formatName = name; }
    void SetValues(double value1, double value2, double unit, double value8, double value16, double value32,
                   std::uint16_t shortValue) noexcept;
    // Sets or clears the code's bit of the flag word.
    void SetValueFlag(std::uint16_t code, bool set) noexcept;

    double Value1() const noexcept { return values[0]; }
    double Value2() const noexcept { return values[1]; }
    double UnitValue() const noexcept { return values[2]; }
    double Value8() const noexcept { return values[3]; }
    double Value16() const noexcept { return values[4]; }
    double Value32() const noexcept { return values[5]; }
    std::uint16_t ShortValue() const noexcept { return shortValue; }
    void SetValue1(double value) noexcept { values[0] = value; }
    void SetValue2(double value) noexcept { values[1] = value; }
    void SetUnitValue(double value) noexcept { values[2] = value; }
    void SetValue8(double value) noexcept { values[3] = value; }
    void SetValue16(double value) noexcept { values[4] = value; }
    void SetValue32(double value) noexcept { values[5] = value; }
    void SetShortValue(std::uint16_t value) noexcept { shortValue = value; }

private:
    // The slot of a double code (1 to 32), -1 for any other code.
    static int DoubleSlot(std::uint16_t code) noexcept;

    std::uint32_t modellerType;
    // Values of codes 1, 2, 4, 8, 16 and 32.
    double values[6];
    std::uint16_t shortValue;
    RkString formatName;
    std::uint16_t valueFlags;
};
