// The transparency of a stored face's style. It sits with the line styles
// because it reads the session's table, which the tessellation floor below
// cannot include.
#include "tessellation/containers/StyleIndices.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

std::int8_t RkAnySolidFaceTessData::GetTransparency() const {
    const std::uint16_t style = GetFirstStyleIndex(lineAttributes);
    const RkCategory1LineStyles* const styles = palvex::detail::SessionLineStyles();
    if (styles == nullptr || style >= styles->Count()) {
        return -1;
    }
    return static_cast<std::int8_t>(styles->Styles().data[style].Transparency());
}
