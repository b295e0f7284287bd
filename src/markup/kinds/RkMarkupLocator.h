#pragma once
// Markups that mark points of a part: the locator (a coded symbol, the axes
// it fixes, option letters, points and a coordinate precision) and the
// measurement point (a number, points and texts).
// Members on other floors (see docs/layout.md): RkMarkupLocator in serialization/markup; RkMarkupMeasurementPoint in
//   serialization/markup.

#include <cstdint>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkMarkupLocator : public RkMarkup {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    RkMarkupLocator() noexcept = default;
    RkMarkupLocator(const RkMarkupLocator& other) = default;
    ~RkMarkupLocator() override;

    // 1000619, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeLocatorData: the markup base
    // body, the codes and values, the option letters, the texts (font names
    // from 4349), the four points, the text properties by table index, and
    // from 4343 the second unsigned value and the precision. The body
    // answers 0, the output status left, when the base body fails.
    // Deserialize: 1, or 0 with the input status set and what was read kept.
    // The prepare registers the text properties and the font names.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeLocatorData(RkSerialization& stream);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    RkMarkupTextProperties* TextProperties() const override;

    // The letters of the locator kind and sub-kind; empty for a pair the
    // symbol table does not hold.
    RkString SymbolText() const;

    std::uint32_t locatorKind = kNone;
    std::uint32_t locatorSubKind = kNone;
    // 0 circle, 1 four arcs, 2 pointed, 3 rectangle, 4 circle and rectangle.
    std::uint32_t frameKind = kNone;
    // 0 "X" ... 6 "XYZ".
    std::uint32_t axes = kNone;
    std::uint32_t unsignedValue = kNone;
    std::int32_t signedValue = 0;
    RkStringWithFont firstText;
    RkStringWithFont secondText;
    RkgArray<RkStringWithFont> furtherTexts;
    // The point whose coordinates the layout prints.
    Point3 position;
    Point3 secondPoint;
    Point3 thirdPoint;
    Point3 fourthPoint;
    std::uint32_t secondUnsignedValue = kNone;
    // The step of the printed coordinates (PrecisionDecimals, six decimals).
    double coordinatePrecision = 1.0;
    // Bits 0 to 4: "O", "S", "K", "C", "F".
    std::uint8_t optionLetters = 0;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
};

class PALVEX_API RkMarkupMeasurementPoint : public RkMarkup {
public:
    RkMarkupMeasurementPoint() noexcept = default;
    RkMarkupMeasurementPoint(const RkMarkupMeasurementPoint& other) = default;
    ~RkMarkupMeasurementPoint() override;

    // 1000620, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeMeasurementPointData: the
    // markup base body, the unsigned value, the number, the texts (font
    // names from 4349), the four points and the text properties by table
    // index; read back as the locator's are. The prepare registers the text
    // properties and the font names.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeMeasurementPointData(RkSerialization& stream);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    RkMarkupTextProperties* TextProperties() const override;

    // Shown as the integer TextToInteger reads from it.
    RkString number;
    Point3 firstPoint;
    Point3 secondPoint;
    Point3 thirdPoint;
    Point3 fourthPoint;
    RkgArray<RkStringWithFont> texts;
    std::uint32_t unsignedValue = 0;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
};
