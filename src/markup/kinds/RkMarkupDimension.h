#pragma once
// The dimension markup: a measured value shown with its formats, drawn with
// a dimension line and extension lines. The values are the markup's own;
// the lines and the text properties are shared.
// Members on other floors (see docs/layout.md): serialization/markup.

#include <cstdint>

#include "base/RkString.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkgPoint.h"

// Where a value applies at the ends of the dimension: ends 0 the first end,
// 1 the second, 2 both (3 also both for end setting A); only when enabled.
struct PALVEX_API RkDimEndSetting {
    std::uint32_t enabled = 0;
    std::uint16_t value = 2;
    std::uint16_t ends = 0;
};

class PALVEX_API RkMarkupDimension : public RkMarkup {
public:
    // The end setting A override that switches end setting A on (as word 5).
    static constexpr std::uint32_t kEndSettingAOn = 6;

    RkMarkupDimension() noexcept = default;
    // Text properties, extension line, dimension line and texts shared; each
    // present value a new copy of the markup's own.
    RkMarkupDimension(const RkMarkupDimension& other);
    RkMarkupDimension& operator=(const RkMarkupDimension&) = delete;
    ~RkMarkupDimension() override;

    // 1000617, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format from 4071: type id 1000617, then SerializeDimensionData.
    // Below 4071, which has no dimension record, type id 0 (no markup), so
    // that a list counting the markup stays readable.
    void Serialize(RkSerialization& stream) override;
    // The body: 1, or 0 with the input's status set and what was read kept.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The markup base, the text properties and both lines by table
    // reference, the fields, then both values inline. 1, or 0 (the output
    // failed) when the markup base fails.
    std::uint32_t SerializeDimensionData(RkSerialization& stream);
    // The markup base, then the text properties, both lines and both values.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    bool IsDimensionMarkup() const override;
    RkMarkupTextProperties* TextProperties() const override;
    // 2, with the PRC sub-type of the dimension kind (0 outside 0 to 18); 0.
    std::uint32_t GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const override;

    void SetEndSettingA(std::uint32_t enabled, std::uint16_t endValue, std::uint16_t ends) noexcept;
    void GetEndSettingA(std::uint32_t& enabled, std::uint16_t& endValue, std::uint16_t& ends) const noexcept;
    void SetEndSettingB(std::uint32_t enabled, std::uint16_t endValue, std::uint16_t ends) noexcept;
    void GetEndSettingB(std::uint32_t& enabled, std::uint16_t& endValue, std::uint16_t& ends) const noexcept;
    void SetPlacement(std::uint32_t code, double offsetX, double offsetY) noexcept;
    // The offset into the outputs; answers the placement code.
    std::uint32_t GetPlacement(double& offsetX, double& offsetY) const noexcept;

    RkgCountedPtr<RkMarkupTextProperties> textProperties;
    RkgCountedPtr<RkDimExtentionLine> extentionLine;
    // Without one the engine makes no representation.
    RkgCountedPtr<RkDimLine> dimensionLine;
    // The "dimension type": the library's kind numbering (0 distance ... 18
    // cumulated distance).
    std::uint32_t dimensionKind = 0;
    double measuredValue = 0.0;
    // Above 999: the code minus 1000 with a flag.
    std::uint32_t valueSymbol = 0;
    std::uint32_t secondSymbol = 0;
    RkString firstText;
    // Put before a plain value text.
    RkString prefixText;
    RkgOwnedPtr<RkDimValue> value;
    // Shown only while the dual display is nonzero.
    RkgOwnedPtr<RkDimValue> secondValue;
    std::uint32_t dualDisplay = 0;
    std::uint32_t placementCode = 6;
    Point2 placementOffset;
    std::uint16_t lineOption = 0;
    RkDimEndSetting endSettingB;
    RkDimEndSetting endSettingA;
    std::uint32_t optionWord = 0;
    std::uint32_t endSettingAOverride = 0;
};
