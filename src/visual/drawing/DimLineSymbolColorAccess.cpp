// The dimension layout's reading of a line symbol's colour; the session
// colours lie on this floor, the layout names only floats.

#include "markup/dimension/RkDimensionParts.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "visual/RkRgbColors.h"

namespace palvex::detail {

void DimLineSymbolColor(const RkDimLineSymbol& symbol, float rgb[3]) {
    const RkRgbColor color = symbol.GetColor();
    rgb[0] = static_cast<float>(color.red);
    rgb[1] = static_cast<float>(color.green);
    rgb[2] = static_cast<float>(color.blue);
}

}  // namespace palvex::detail
