// The texture slot a line style gives the PRC tessellation iterators. It sits
// with the visual attributes because it reads the session's line styles and
// materials, which the tessellation floor below cannot include.
#include "tessellation/prc/RkTessDataIterator.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

void RkTessDataIterator::AddStyleTextureSlot(std::uint16_t style) {
    if (style == kNoStyle) {
        return;
    }
    const RkCategory1LineStyles* const styles = palvex::detail::SessionLineStyles();
    if (styles == nullptr || style >= styles->Count()) {
        return;
    }
    const RkCategory1LineStyle& lineStyle = styles->Styles().data[style];
    if (!lineStyle.IsLineMaterial()) {
        return;
    }
    RkgCountedPtr<RkMaterial> material;
    lineStyle.GetLineMaterial(material);
    // A material index past the session's table (a damaged file) gives no
    // slot, as a style without material does.
    if (material.IsNull() || !material->IsTextureApplication()) {
        return;
    }
    const std::uint32_t uv = static_cast<const RkTextureApplication&>(*material).UVCoordinatesIndex();
    if (uv != RkTextureApplication::kNone) {
        textureSlots.Append(uv);
    }
}
