/*
 * Looks up a line style's transparency in the session's table, with opaque as the fallback. The
 * index is unsigned, so one comparison with the size bounds it.
 */
#include "triangulation/face/LineStyleTransparency.h"

#include "visual/styles/RkCategory1LineStyles.h"

std::uint8_t LineStyleTransparency(const RkGraphics& graphics) {
    constexpr std::uint8_t kOpaque = 0xFF;
    const RkCategory1LineStyles* const lineStyles = palvex::detail::SessionLineStyles();
    if (lineStyles == nullptr) {
        return kOpaque;
    }
    const RkgArray<RkCategory1LineStyle>& styles = lineStyles->Styles();
    const std::uint32_t index = graphics.GetLineStyleIndex();
    return index < styles.size ? styles.data[index].Transparency() : kOpaque;
}
