#pragma once
// The laid-out value block of a dimension: the value with its symbol, the
// stacked upper and lower tolerance between optional brackets, a prefix and
// a suffix on the value line, and a text above and below. The block builds
// and measures its rich texts in Layout and draws them, with an optional
// frame and an optional line under, through or over the value, in Draw.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStringWithFont.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFontKey;
class RkKGraphicState;
class RkKRiFrame;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiDimValue : public RkMemoryManageableObject {
public:
    static constexpr std::uint8_t kNoFrame = 255;
    // The symbol character that stands for no symbol.
    static constexpr std::uint16_t kNoSymbol = 32;

    RkKRiDimValue() noexcept;
    // The dimension's texts; widths 0, no rich texts, dimension and frame type 0,
    // aligned with prefix and suffix.
    RkKRiDimValue(double toleranceScale, const RkStringWithFont& value, std::uint8_t frame, std::uint8_t line,
                  double upper, double lower, std::uint16_t opening, std::uint16_t closing,
                  const RkStringWithFont& upperTolerance, const RkStringWithFont& lowerTolerance,
                  const RkStringWithFont& prefix, const RkStringWithFont& suffix, const RkStringWithFont& above,
                  const RkStringWithFont& below);
    // The rich texts belong to one block.
    RkKRiDimValue(const RkKRiDimValue&) = delete;
    RkKRiDimValue& operator=(const RkKRiDimValue&) = delete;
    ~RkKRiDimValue() override;

    // Builds and measures the rich texts; answers totalWidth. A symbol
    // character of kNoSymbol adds none. `ascent` is the first-line ascent of
    // the value line's texts, `valueHeight` the value's height.
    float Layout(RkMarkupTessParam& param, std::uint16_t symbolChar, std::uint8_t symbolAfter, float& ascent,
                 float& valueHeight);
    // Draws the block in the state's plane at the given placement (0 left,
    // 1 centred, 2 right) and reports its extent in `frame`; `width` is set
    // to 0. The fourth flag is not read.
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              std::uint8_t textPlacement, std::uint8_t above, std::uint8_t firstValue, std::uint8_t unused,
              std::uint8_t symbolAfter, float ascent, float verticalOffset, float& width, RkKRiFrame& frame,
              std::uint32_t linePosition, std::uint8_t outlineOnly);
    // The largest text angle of the block's rich texts, at least 0.
    float MaxTextAngle() const;
    // Shifts that align the digits after a "+" and a "-" of different advance.
    static void SignAlignmentOffsets(const RkFontKey& font, std::uint16_t upperFirst, std::uint16_t lowerFirst,
                                     float& upperShift, float& lowerShift);

    double upperDeviation = 0.0;
    double lowerDeviation = 0.0;
    double toleranceTextScale = 1.0;
    RkStringWithFont upperToleranceText;
    RkStringWithFont lowerToleranceText;
    RkgCountedPtr<RkLinesRichText> symbolRichText;
    RkgCountedPtr<RkLinesRichText> valueRichText;
    RkgCountedPtr<RkLinesRichText> prefixRichText;
    RkgCountedPtr<RkLinesRichText> suffixRichText;
    RkgCountedPtr<RkLinesRichText> aboveRichText;
    RkgCountedPtr<RkLinesRichText> belowRichText;
    RkgCountedPtr<RkLinesRichText> upperToleranceRichText;
    RkgCountedPtr<RkLinesRichText> lowerToleranceRichText;
    RkgCountedPtr<RkLinesRichText> openingRichText;
    RkgCountedPtr<RkLinesRichText> closingRichText;
    std::uint16_t openingChar = 0;
    std::uint16_t closingChar = 0;
    RkStringWithFont prefixText;
    RkStringWithFont suffixText;
    RkStringWithFont aboveText;
    RkStringWithFont belowText;
    RkStringWithFont valueText;
    float symbolWidth = 0.0f;
    float valueWidth = 0.0f;
    float toleranceWidth = 0.0f;
    float openingWidth = 0.0f;
    float closingWidth = 0.0f;
    float suffixWidth = 0.0f;
    float lineHeight = 0.0f;
    float blockHeight = 0.0f;
    float prefixWidth = 0.0f;
    float totalWidth = 0.0f;
    // kNoFrame; 0 around symbol and value, 1 also the tolerance, 2 also prefix and suffix.
    std::uint8_t frameMode = kNoFrame;
    // 0 none; 1 along symbol and value; 2 along the whole value line.
    std::uint8_t lineMode = 0;
    // 3 and 17 get an arc over the value and the full frame extent.
    std::uint32_t dimensionType = 0;
    std::uint32_t frameType = 0;
    // 0: aligned by the core, prefix hanging left and suffix right.
    std::uint8_t alignWithPrefixAndSuffix = 1;
};
