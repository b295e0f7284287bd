#include "triangulation/face/LineStyleTransparency.h"

#include "base/RkStepSession.h"

std::uint8_t LineStyleTransparency(const RkGraphics& graphics) {
    constexpr std::uint8_t kOpaque = 0xFF;
    RkStepSession* const session = palvex::detail::CurrentSession();
    if (session == nullptr) {
        return kOpaque;
    }
    const RkgArray<RkCategory1LineStyle>& styles = session->LineStyles().Styles();
    const std::uint32_t index = graphics.GetLineStyleIndex();
    return index < styles.size ? styles.data[index].Transparency() : kOpaque;
}
