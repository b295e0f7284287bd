#pragma once
// The text properties of markup texts: font name, slant, weight, the height
// code with the character metrics it is derived from, line style and the
// values the representation engine and the serializers read.
// Members on other floors (see docs/layout.md): serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkMarkupTextProperties : public RkMemoryManageableObject {
public:
    // The character height while no metrics are set.
    static constexpr double kNoMetrics = -1.0;

    RkMarkupTextProperties() noexcept = default;
    RkMarkupTextProperties(const RkMarkupTextProperties& other) = default;
    RkMarkupTextProperties& operator=(const RkMarkupTextProperties&) = delete;
    ~RkMarkupTextProperties() override;

    // Stores the four values and derives the height code: the low byte of
    // height / 0.27 truncated toward zero (a quotient without a 64-bit
    // integer, NaN or infinite, gives 0). Answers the value.
    std::uint32_t SetCharacterMetrics(double height, double second, double width, std::uint32_t value);
    // False while the height is exactly -1.0; else the four values, true.
    bool GetCharacterMetrics(double& height, double& second, double& width, std::uint32_t& value) const;
    bool HasCharacterMetrics() const noexcept { return CharacterHeight != kNoMetrics; }
    // Sets the font name (shared).
    void SetFontName(const RkString& name) { FontName = name; }

    // Own format: slant angle, slant flag, weight, height code, flag B; from
    // 4071 line style, first value, metrics; from 4191 the second and third
    // values; from 6208 the font name. 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // The same fields. Streams of second version below 7172 kept the width
    // in the height's place: the width takes the height and the second
    // metric becomes 0.0. 1, or 0 with the input's status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the line style, the properties and a non-empty font name in
    // the write context.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Own-format font name (in the font-name table of the write context's
    // markup tables). The preparation adds a non-empty name once; the write
    // puts a 32-bit Boolean (true for an empty name), then the table index,
    // then the name inline when the index is -1; the read answers 1, or 0
    // with the stream failed. An index the read table does not hold reads
    // an empty name.
    void PrepareFontName(RkSerializationWriteContext& context) const;
    std::uint32_t WriteFontName(RkSerialization& stream) const;
    std::uint32_t ReadFontName(RkDeserialization& stream);

    RkString FontName;
    double SlantAngle = 0.0;
    std::uint8_t SlantFlag = 0;
    std::uint8_t Weight = 1;
    std::uint8_t HeightCode = 1;
    std::uint8_t FlagB = 1;
    std::uint16_t LineStyle = 65535;
    double CharacterHeight = kNoMetrics;
    double SecondMetric = kNoMetrics;
    double CharacterWidth = kNoMetrics;
    std::uint32_t MetricValue = 100;
    std::uint32_t FirstValue = 0;
    std::uint32_t SecondValue = 0;
    std::uint32_t ThirdValue = 1;
};
