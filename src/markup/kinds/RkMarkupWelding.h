#pragma once
// Welding markups: the line welding (a symbol on a reference line, a set of
// values for each of its two sides, option bits, texts and optional line
// styles) and the spot welding.
// Members on other floors (see docs/layout.md): RkMarkupLineWelding in serialization/markup; RkMarkupSpotWelding in
//   serialization/markup.

#include <cstdint>
#include <memory>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

// One side of a line welding.
struct PALVEX_API RkWeldSide {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // 1 to 26 and 100 draw a weld symbol.
    std::uint32_t weldKind = kNone;
    // 1 to 4 add a contour mark.
    std::uint32_t contour = kNone;
    RkStringWithFont firstValueText;
    RkStringWithFont secondValueText;
    RkStringWithFont thirdValueText;
    // 1 to 13: the finish letter.
    std::uint32_t finish = 0;
    RkStringWithFont furtherTexts[4];
};

class PALVEX_API RkMarkupLineWelding : public RkMarkup {
public:
    static constexpr std::uint32_t kLineStyleCount = 4;

    RkMarkupLineWelding() noexcept = default;
    // Each present line-style holder a new holder of the same index.
    RkMarkupLineWelding(const RkMarkupLineWelding& other);
    RkMarkupLineWelding& operator=(const RkMarkupLineWelding&) = delete;
    ~RkMarkupLineWelding() override;

    // 1000622, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeLineWeldingData: the markup
    // base, the unsigned value, the option word (below 5048 bits 8-10 alone,
    // as three bools), both sides, the common text, the tail and further
    // texts, the text properties; from 5054 the finishes and the sides'
    // further texts; from 5325 the four line styles behind their flags.
    // The body answers 0, leaving the output status, when the base fails.
    void Serialize(RkSerialization& stream) override;
    // 1, or 0 with the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeLineWeldingData(RkSerialization& stream);
    // Registers the text properties, every font name and the present line
    // styles, whatever the version.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    RkMarkupTextProperties* TextProperties() const override;

    // Each moves its own bit of the option word only.
    void SetAllAround(bool on) noexcept { SetOption(0x100, on); }
    void SetFlagBit9(bool on) noexcept { SetOption(0x200, on); }
    void SetFlagBit10(bool on) noexcept { SetOption(0x400, on); }
    void SetTail(bool on) noexcept { SetOption(0x800, on); }
    void SetIdentificationLine(bool on) noexcept { SetOption(0x1000, on); }
    // Set: the dashed line on the positive side of the reference line.
    void SetIdentificationLineSide(bool on) noexcept { SetOption(0x2000, on); }
    // Set: side 1 takes the layout's first value slot.
    void SetSidesSwapped(bool on) noexcept { SetOption(0x4000, on); }
    void SetFlagBit15(bool on) noexcept { SetOption(0x8000, on); }
    void SetFlagBit16(bool on) noexcept { SetOption(0x10000, on); }

    std::uint32_t unsignedValue = 0;
    std::uint32_t optionWord = 0;
    RkWeldSide sides[2];
    RkString commonText;
    RkgArray<RkStringWithFont> tailTexts;
    RkgArray<RkStringWithFont> furtherTexts;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
    // Session line-style indices, each in a holder of its own; null none.
    std::unique_ptr<std::uint16_t> lineStyles[kLineStyleCount];

private:
    void SetOption(std::uint32_t bit, bool on) noexcept { optionWord = on ? (optionWord | bit) : (optionWord & ~bit); }
};

class PALVEX_API RkMarkupSpotWelding : public RkMarkup {
public:
    RkMarkupSpotWelding() noexcept = default;
    RkMarkupSpotWelding(const RkMarkupSpotWelding& other) = default;
    ~RkMarkupSpotWelding() override;

    // 1000621, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeSpotWeldingData: the markup
    // base, the numbers, the flag, the value, the three texts as strings,
    // the text list, the three points and the text properties. The body
    // answers 0, leaving the output status, when the base fails.
    void Serialize(RkSerialization& stream) override;
    // 1, or 0 with the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeSpotWeldingData(RkSerialization& stream);
    // Registers the text properties and the texts' font names.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    RkMarkupTextProperties* TextProperties() const override;

    std::uint32_t unsignedValue = 0;
    // 2 draws one more element.
    std::uint32_t spotKind = 0;
    // 1 to 3 stacked elements.
    std::uint32_t stackCount = 0;
    std::uint8_t spotFlag = 0;
    double value = 0.0;
    RkString firstText;
    RkString secondText;
    RkString thirdText;
    RkgArray<RkStringWithFont> texts;
    Point3 firstPoint;
    Point3 secondPoint;
    Point3 thirdPoint;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
};
