#pragma once
// Short identifying texts inside a symbol: the balloon (its shape a kind
// code) and the datum identifier or datum target.
// Members on other floors (see docs/layout.md): RkMarkupBalloon in serialization/markup; RkMarkupDatum in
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

class PALVEX_API RkMarkupBalloon : public RkMarkup {
public:
    RkMarkupBalloon() noexcept = default;
    explicit RkMarkupBalloon(const std::uint32_t& balloonKind) noexcept : kind(balloonKind) {}
    // Texts shared, text properties shared.
    RkMarkupBalloon(const RkMarkupBalloon& other) = default;
    ~RkMarkupBalloon() override;

    // 1000613, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeBalloonData: the markup base
    // body, kind, the two texts (their font names from 4349 and 5270), from
    // 4191 the text properties by table index and the diameter, from 4324
    // the additional texts. The body answers 0 with the output failed when
    // the base body fails. Deserialize reads the body after the factory read
    // the type id: 1, or 0 with the input status set and what was read kept.
    // The prepare registers the font names and the text properties.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeBalloonData(RkSerialization& stream);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    RkMarkupTextProperties* TextProperties() const override;

    RkStringWithFont firstText;
    // Shown only by the two-text shapes 2, 3, 4 and 9.
    RkStringWithFont secondText;
    // The shape code.
    std::uint32_t kind = 0;
    // Half of it is the radius when its magnitude is at least 1e-12.
    double diameter = 0.0;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
    RkgArray<RkString> additionalTexts;
};

class PALVEX_API RkMarkupDatum : public RkMarkup {
public:
    RkMarkupDatum() noexcept = default;
    RkMarkupDatum(const RkMarkupDatum& other) = default;
    ~RkMarkupDatum() override;

    // 1000614, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeDatumData: the markup base
    // body, the two texts, the three flags, from 4071 the text properties by
    // table index, from 4343 target code, precision and target size, from
    // 6300 the frame diameter. The body answers 0, the output status left,
    // when the base body fails. Reading a stream of 4071 to 6278 gives an
    // identifier's leaders end symbols of kind 25, and below 6300 drops
    // their key-10202 marks: 1, or 0 with the input status set (2 when a
    // new symbol cannot be made). The prepare registers the properties.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeDatumData(RkSerialization& stream);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    bool IsDatumMarkup() const override;
    RkMarkupTextProperties* TextProperties() const override;
    // 7, with sub-type 2 for a target and 1 for an identifier; 0.
    std::uint32_t GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const override;

    // Makes the datum a target, whatever the flag, and keeps the flag.
    void SetTarget(std::uint8_t flag) noexcept;

    RkString firstText;
    RkString secondText;
    std::uint8_t target = 0;
    std::uint8_t targetFlag = 0;
    // Shows "INDIVIDUALLY" as a further text.
    std::uint8_t individually = 0;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;
    double targetSize = 0.0;
    // Only -1 lets a target show its size.
    std::int32_t targetCode = -1;
    // The step of the shown target size (palvex::detail::PrecisionDecimals
    // with six decimals).
    double precision = 1.0;
    double frameDiameter = 0.0;
};
