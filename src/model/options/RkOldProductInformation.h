#pragma once
// The flat product-information record of the older native format.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>
#include <memory>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;

// Through this record product informations are written for old format
// versions and converted from and to the current classes.
class PALVEX_API RkOldProductInformation : public RkMemoryManageableObject {
public:
    // The values and the short value at the product-information defaults,
    // empty texts, no flag.
    RkOldProductInformation() noexcept;
    RkOldProductInformation(const RkOldProductInformation&) = delete;
    RkOldProductInformation& operator=(const RkOldProductInformation&) = delete;
    ~RkOldProductInformation() override;

    // The six values, the flag value and the names; from 3316 the set-value
    // bits and the last value, from 4071 the tolerancing standard. The file
    // and format names are not part of the record.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // 1, or 0 with input status 1 unless one is recorded (2 when memory ran
    // out); the fields read so far are kept.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to prepare.
    virtual void PrepareSerialize();

    double Value1() const noexcept { return value1; }
    double Value2() const noexcept { return value2; }
    double Unit() const noexcept { return unit; }
    double Value8() const noexcept { return value8; }
    double Value16() const noexcept { return value16; }
    double Value32() const noexcept { return value32; }
    std::uint16_t ShortValue() const noexcept { return shortValue; }
    void SetValue1(double value) noexcept { value1 = value; }
    void SetValue2(double value) noexcept { value2 = value; }
    void SetUnit(double value) noexcept { unit = value; }
    void SetValue8(double value) noexcept { value8 = value; }
    void SetValue16(double value) noexcept { value16 = value; }
    void SetValue32(double value) noexcept { value32 = value; }
    void SetShortValue(std::uint16_t value) noexcept { shortValue = value; }

    // The setters share the given text.
    const RkString& GetFileName() const noexcept { return fileName; }
    const RkString& FormatName() const noexcept { return formatName; }
    const RkString& TolerancingStandard() const noexcept { return tolerancingStandard; }
    void SetFileName(const RkString& name) noexcept { fileName = name; }
    void SetFormatName(const RkString& name) noexcept { formatName = name; }
    void SetTolerancingStandard(const RkString& standard) noexcept { tolerancingStandard = standard; }

    RkgArray<RkString>& Strings() noexcept { return strings; }
    const RkgArray<RkString>& Strings() const noexcept { return strings; }

    std::uint16_t ValueFlags() const noexcept { return valueFlags; }
    // Adds the mask's bits with true, removes them with false.
    void SetValueFlags(std::uint16_t mask, bool set) noexcept;

    // Carried for the old layout; no conversion reads them.
    std::uint8_t Marker() const noexcept { return marker; }
    void SetMarker(std::uint8_t value) noexcept { marker = value; }
    std::uint16_t LastValue() const noexcept { return lastValue; }
    void SetLastValue(std::uint16_t value) noexcept { lastValue = value; }
    const std::uint8_t* Buffer() const noexcept { return buffer.get(); }
    // Takes a new[] block; the record frees it.
    void AdoptBuffer(std::uint8_t* block) noexcept { buffer.reset(block); }

private:
    double value1;
    double value2;
    double unit;
    double value8;
    double value16;
    double value32;
    std::uint16_t shortValue;
    RkgArray<RkString> strings;
    RkString fileName;
    RkString formatName;
    RkString tolerancingStandard;
    std::uint16_t valueFlags = 0;
    std::uint8_t marker = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::uint16_t lastValue = 0;
};
