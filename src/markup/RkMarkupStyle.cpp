// The colours and text values of a markup, read from its graphics records
// and text properties into the request's parameter.

#include <cmath>
#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/representation/SessionLineStyles.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// x 255 in floats, truncated. A component outside [0, 1] (a colour table
// written by another program) is clamped first, NaN taken as 0, so it never
// wraps around into a dark byte or converts out of range.
std::int32_t ColorComponentByte(float component) {
    float c = component;
    // The negated test is what catches NaN, which fails every comparison; `c <= 0.0f` would let it
    // through to the conversion.
    if (!(c > 0.0f)) {
        c = 0.0f;
    } else if (c > 1.0f) {
        c = 1.0f;
    }
    return static_cast<std::int32_t>(c * 255.0f) & 0xFF;
}

// Red goes into the lowest byte, then green, then blue. (1.0, 0.5, 0.0) gives the bytes 255, 127
// and 0, packed as 0x007FFF.
std::int32_t PackColor(const float rgb[3]) {
    return ColorComponentByte(rgb[0]) | (ColorComponentByte(rgb[1]) << 8) | (ColorComponentByte(rgb[2]) << 16);
}

// The packed defined colour of a line style index; false for 0xFFFF or a
// style without colour.
bool DefinedStyleColor(std::uint16_t index, std::int32_t& color) {
    if (index == RkGraphics::kNoIndex) {
        return false;
    }
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    // `color` is written only on success, which lets the callers keep a default or try another
    // source.
    if (!GetDefinedLineStyleColor(index, rgb)) {
        return false;
    }
    color = PackColor(rgb);
    return true;
}

}  // namespace

// Name, layer and hidden are reset before the null test, so nothing from an earlier call survives.
// The colour is not reset: it changes only when the line style defines one, so the caller must set
// its default first.
void RkMarkupTessScope::ReadMarkupGraphics(const RkSpecificBaseData* data, std::int32_t& color,
                                           std::uint8_t& hidden, RkString& name, std::uint16_t& layer) {
    name.Empty();
    layer = RkGraphics::kNoIndex;
    hidden = 0;
    if (data == nullptr) {
        return;
    }
    layer = data->GetLayerIndex();
    // The record stores visibility and the output its opposite; without a record the markup counts
    // as shown.
    hidden = (data->GetBehaviour() & RkGraphics::kShowBit) == 0 ? 1 : 0;
    if (data->PRCName().GetText() != nullptr) {
        name = data->PRCName().GetText();
    }
    std::int32_t packed = 0;
    if (DefinedStyleColor(data->GetLineStyleIndex(), packed)) {
        color = packed;
    }
}

// Returns 0 when a colour was found and 1 when not, the reverse of DefinedStyleColor; on 1 `color`
// is untouched.
std::int32_t RkMarkupTessScope::GetGraphicsColor(const RkSpecificBaseData* data, std::int32_t& color) {
    if (data == nullptr) {
        return 1;
    }
    std::int32_t packed = 0;
    if (!DefinedStyleColor(data->GetLineStyleIndex(), packed)) {
        return 1;
    }
    color = packed;
    return 0;
}

std::int32_t RkMarkupTessScope::GetLeaderColor(const RkgCountedPtr<RkMarkup>& markup, std::uint8_t& found) {
    found = 0;
    if (!markup) {
        RaiseStrongAssert();
    }
    const RkSpecificBaseData* data = markup->GetSpecificBaseData();
    const auto& leaders = markup->Leaders();
    if (leaders.size > 0) {
        const RkMarkupLeader* first = leaders[0].GetPointer();
        if (first == nullptr) {
            RaiseStrongAssert();
        }
        // The first leader's record replaces the markup's own. If that record then defines no
        // colour the answer is kNoColor, with no second try on the markup's record. Later leaders
        // are not looked at.
        if (first->GetSpecificBaseData() != nullptr) {
            data = first->GetSpecificBaseData();
        }
    }
    if (data == nullptr) {
        return RkMarkupTessParam::kNoColor;
    }
    std::int32_t packed = 0;
    if (!DefinedStyleColor(data->GetLineStyleIndex(), packed)) {
        return RkMarkupTessParam::kNoColor;
    }
    found = 1;
    return packed;
}

void RkMarkupTessScope::ApplyTextProperties(const RkMarkupTextProperties& properties,
                                            const RkSpecificBaseData* data, RkMarkupTessParam& parameters) {
    double height = 0.0;
    double spacing = 0.0;
    double width = 0.0;
    std::uint32_t value = 0;
    // When no metrics are available, height, spacing and width scale in the parameter keep their
    // earlier values.
    if (properties.GetCharacterMetrics(height, spacing, width, value)) {
        // The scale affects the height alone; the spacing and the width ratio use unscaled values.
        // Height 4, width 3 and scale 2 give a fixed height of 8 and a CharScaleX of 0.75.
        const double factor = parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
        parameters.FixedTextHeight = static_cast<float>(height * factor);
        parameters.CharSpacing = static_cast<float>(spacing);
        // Avoids a division by a height near zero, and a width near zero that would squeeze the
        // characters to nothing.
        const bool degenerate = std::fabs(height) < 1e-12 || std::fabs(width) < 1e-12;
        parameters.CharScaleX = degenerate ? 1.0f : static_cast<float>(width / height);
    }
    parameters.SlantAngle = properties.SlantFlag != 0 ? 15.0f : static_cast<float>(properties.SlantAngle);

    std::int32_t color = RkMarkupTessParam::kNoColor;
    bool haveColor = DefinedStyleColor(properties.LineStyle, color);
    // The text's own line style wins; the graphics record is asked only when that style has no
    // colour. If neither has one, DefaultTextColor stays as it was.
    if (!haveColor) {
        haveColor = GetGraphicsColor(data, color) == 0;
    }
    parameters.SetFontStyle(properties.Weight != 1, std::fabs(properties.SlantAngle) >= 1e-12);
    if (haveColor) {
        parameters.DefaultTextColor = color;
    }
}
