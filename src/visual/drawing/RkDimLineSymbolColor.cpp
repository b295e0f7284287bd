// The colour of a dimension line symbol, defined beside the session colours
// it reads.

#include "markup/dimension/RkDimensionParts.h"
#include "visual/RkRgbColors.h"

RkRgbColor RkDimLineSymbol::GetColor() const {
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    palvex::detail::ReadSessionColor(static_cast<std::uint32_t>(colorIndex), rgb);
    return RkRgbColor(rgb);
}
