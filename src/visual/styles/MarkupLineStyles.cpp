// The markup representation engine's access to the session's line styles.
#include "markup/representation/SessionLineStyles.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

// The style at the index, or a default style past the table (or without a
// session).
void StyleColor(std::uint16_t index, RkRgbColor& color, std::int32_t& colorIndex) {
    const RkCategory1LineStyles* const styles = palvex::detail::SessionLineStyles();
    if (styles != nullptr && index < styles->Count()) {
        const RkCategory1LineStyle& style = styles->Styles().data[index];
        colorIndex = static_cast<std::int32_t>(style.GetLineColorIndex());
        style.GetRgbColor(color);
        return;
    }
    // A default style holds no colour, so the index becomes 0xFFFFFFFF, which reads as -1 once
    // cast, and the colour comes out black.
    const RkCategory1LineStyle fallback;
    colorIndex = static_cast<std::int32_t>(fallback.GetLineColorIndex());
    fallback.GetRgbColor(color);
}

}  // namespace

namespace palvex::detail {

std::uint16_t FindOrAddLongDashLineStyle() {
    RkCategory1LineStyles* const styles = SessionLineStylesForUpdate();
    if (styles == nullptr) {
        RaiseStrongAssert();
    }
    // The constructor itself puts the long-dash pattern into the session's pattern table, before
    // the style is looked up. With isMaterial false, 0xFFFFFFFF is stored as it is and means no
    // colour.
    const RkCategory1LineStyle dashed(0xFFFFFFFFu, false, RkLinePattern::GetLongDash(), 0.1f, 0xFF, false);
    return static_cast<std::uint16_t>(styles->FindOrAdd(dashed, nullptr) & 0xFFFF);
}

}  // namespace palvex::detail

// Fills rgb in every case: a style without a colour, or an index past the table, gives black.
void GetLineStyleColor(std::uint16_t index, float rgb[3]) {
    RkRgbColor color;
    std::int32_t colorIndex = -1;
    StyleColor(index, color, colorIndex);
    rgb[0] = static_cast<float>(color.red);
    rgb[1] = static_cast<float>(color.green);
    rgb[2] = static_cast<float>(color.blue);
}

// Differs from GetLineStyleColor in that a missing colour answers false and leaves rgb as the
// caller had it.
bool GetDefinedLineStyleColor(std::uint16_t index, float rgb[3]) {
    RkRgbColor color;
    std::int32_t colorIndex = -1;
    StyleColor(index, color, colorIndex);
    // For a style with a material this is the material's colour index, so such a style counts as
    // defined when its material names a colour.
    if (colorIndex == -1) {
        return false;
    }
    rgb[0] = static_cast<float>(color.red);
    rgb[1] = static_cast<float>(color.green);
    rgb[2] = static_cast<float>(color.blue);
    return true;
}
