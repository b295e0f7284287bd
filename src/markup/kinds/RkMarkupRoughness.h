#pragma once
// The surface-texture annotation: the roughness symbol with up to eight
// texts around it, two extra texts, a shared set of roughness values, codes,
// flags and a point.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Answers the root's identity (1000040).
class PALVEX_API RkRoughnessValues : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kValueCount = 9;

    RkRoughnessValues() noexcept = default;
    // Values 1 to 9 in order; the document's unit, precision 1.0.
    RkRoughnessValues(double value1, double value2, double value3, double value4, double value5, double value6,
                      double value7, double value8, double value9) noexcept;
    RkRoughnessValues(const RkRoughnessValues& other) = default;
    RkRoughnessValues& operator=(const RkRoughnessValues&) = delete;
    ~RkRoughnessValues() override;

    void SetUnitAndPrecision(std::uint32_t unit, double newPrecision) noexcept;
    void GetUnitAndPrecision(std::uint32_t& unit, double& outPrecision) const noexcept;

    double values[kValueCount] = {};
    // 0xFFFFFFFF: the document's unit.
    std::uint32_t unitCode = 0xFFFFFFFF;
    double precision = 1.0;
};

class PALVEX_API RkMarkupRoughness : public RkMarkup {
public:
    RkMarkupRoughness() noexcept = default;
    // Texts, codes, flags, point and the u32 value copied; the values and
    // the text properties shared.
    RkMarkupRoughness(const RkMarkupRoughness& other) = default;
    ~RkMarkupRoughness() override;

    // 1000616, then the markup's ids.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // Own format: the type id, then SerializeRoughnessData. The family's own fields have
    // no layout yet: the body writes the markup base and marks the output
    // failed, and the reader fails with status 1, so that nothing is read
    // as what it is not.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeRoughnessData(RkSerialization& stream);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    bool IsRoughnessMarkup() const override;
    RkMarkupTextProperties* TextProperties() const override;
    // The values, no reference added; null when absent.
    virtual RkRoughnessValues* RoughnessValues() const;

    // Text field 1 to 8; any other index gives text field 1.
    const RkStringWithFont& GetField(std::uint32_t index) const noexcept;
    // Text field 1 to 8 takes the text and its font; any other index changes
    // nothing.
    void SetField(std::uint32_t index, const RkStringWithFont& text);

    RkStringWithFont textFields1To6[6];
    std::uint8_t firstFlag = 1;
    RkgCountedPtr<RkRoughnessValues> values;
    RkStringWithFont extraTextA;
    std::uint32_t code1 = 0;
    // Low 4 bits a code, bit 4 a flag.
    std::uint32_t code2 = 1;
    std::uint32_t code3 = 0;
    std::uint32_t code4 = 3;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
    Point3 point;
    std::uint8_t secondFlag = 0;
    RkStringWithFont textFields7To8[2];
    RkStringWithFont extraTextB;
    // Copied with the markup, written by no layout.
    std::uint32_t workValue = 0;

private:
    RkStringWithFont* Field(std::uint32_t index) noexcept;
};
