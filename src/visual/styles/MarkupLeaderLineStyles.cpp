// Whether a leader's line style can open a stipple block in markup drawing.
#include "markup/representation/SessionLineStyles.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace palvex::detail {

bool LineStyleHasPattern(std::uint16_t index) {
    const RkCategory1LineStyles* const styles = SessionLineStyles();
    if (styles == nullptr || index >= styles->Count()) {
        return false;
    }
    return styles->Styles().data[index].PatternField() != 0;
}

}  // namespace palvex::detail
