#pragma once
// The surface-texture annotation: the roughness symbol with up to eight
// texts around it, two extra texts, a shared set of roughness values, codes,
// flags and a point.
// Members on other floors (see docs/layout.md): RkMarkupRoughness in serialization/markup; RkRoughnessValues in
//   serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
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

    // Own format, no type id: the unit code as an Integer (0xFFFFFFFF as
    // -1), the precision, values 1 to 9. 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t SerializeValues(RkSerialization& stream) const;
    // The same fields. 1, or 0 with the input's status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing of a value set is shared.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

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
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeRoughnessData: the markup
    // base, codes 2-4, text fields 1-6 (with their fonts from 5094); from
    // 4071 the text properties; from 4324 code 1, extra text A and the point
    // (from 4343 the point first, then the first flag and the value set);
    // from 5094 text fields 7, 8 and extra text B (fonts from 5319); from
    // 6014 the second flag. The work value is not written. The body answers
    // 0, leaving the output status, when the base fails.
    void Serialize(RkSerialization& stream) override;
    // 1, or 0 with the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeRoughnessData(RkSerialization& stream);
    // Registers the text properties and every text's font name; the value
    // set is not shared.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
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

// A new value set, handed to the caller through `out` before it reads
// itself. Its Deserialize's answer; 0 with status 2 when it cannot be made.
PALVEX_API std::uint32_t ReadRoughnessValues(RkDeserialization& stream, RkgCountedPtr<RkRoughnessValues>& out);
