// The line-style side of the PRC 3D tessellation: which session styles are
// textures, and the sample texture style of the sample cube. It sits with the
// visual attributes because it reads and fills the session's line styles and
// materials, which the tessellation floor below cannot include.
#include <cmath>

#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureDefinitions.h"
#include "visual/materials/RkTextureTransformation.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

bool IsTextureLineStyle(std::uint16_t style) {
    const RkCategory1LineStyles* const styles = palvex::detail::SessionLineStyles();
    if (styles == nullptr || style >= styles->Count()) {
        return false;
    }
    const RkCategory1LineStyle& lineStyle = styles->Styles().data[style];
    if (!lineStyle.IsLineMaterial()) {
        return false;
    }
    RkgCountedPtr<RkMaterial> material;
    lineStyle.GetLineMaterial(material);
    return !material.IsNull() && material->IsTextureApplication();
}

std::uint32_t TextureLineStyleDimension(std::uint16_t style) {
    if (!IsTextureLineStyle(style)) {
        return 0;
    }
    RkgCountedPtr<RkMaterial> material;
    palvex::detail::SessionLineStyles()->Styles().data[style].GetLineMaterial(material);
    const std::uint32_t definition = static_cast<const RkTextureApplication&>(*material).GetTextureDefinitionIndex();
    const RkTextureDefinitions& definitions = palvex::detail::SessionTextureDefinitions();
    if (definition >= definitions.Count() || definitions.Entries().data[definition].IsNull()) {
        return 0;
    }
    const std::uint32_t dimension = definitions.Entries().data[definition]->GetTextureDimension();
    return dimension >= 1 && dimension <= 3 ? dimension : 0;
}

namespace palvex::detail {

std::uint16_t MakeSampleTextureStyle(std::uint32_t components, bool transformed) {
    constexpr std::uint16_t kFailed = RkCategory1LineStyles::kNoStyle;
    RkCategory1LineStyles* const styles = SessionLineStylesForUpdate();
    if (styles == nullptr) {
        return kFailed;
    }
    // Bitmap formats by bytes per pixel: grey, grey and alpha, RGB, RGBA.
    std::uint32_t format = 0;
    switch (components) {
        case 1: format = 6; break;
        case 2: format = 7; break;
        case 3: format = 4; break;
        case 4: format = 5; break;
        default: return kFailed;
    }
    RkgArray<std::uint8_t> bytes;
    SampleCheckerPicture(components, bytes);

    const RkRgbColor white(1.0, 1.0, 1.0);
    const RkRgbColor black(0.0, 0.0, 0.0);
    const std::uint32_t generic = SessionMaterials().StoreMaterial(
        RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(white, white, black, white, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f)),
        false, nullptr);

    RkTextureTransformation* transformation = nullptr;
    if (transformed) {
        constexpr double kQuarterTurn = 0.78539816339744830962;
        transformation = new RkTextureTransformation(0.5, 0.5, 0.0, 0.0, kQuarterTurn, 1.0, 1.0, false, false);
    }
    // Held while the creator runs: it adopts an unshared transformation, and
    // a failing creator must not leak it.
    const RkgCountedPtr<RkTextureTransformation> heldTransformation(transformation);
    const RkgArray<double> noIntensities;
    const RkgArray<std::uint8_t> noComponents;
    // Mapping stored in the tessellation (1), diffuse attribute (1),
    // modulate (1), repeat in S and T (1).
    RkTextureApplication* application = nullptr;
    const std::uint32_t status = RkTextureApplication::Create(
        generic, format, bytes, 32, 32, 2, 1, 0, nullptr, 1, noIntensities, noComponents, 1, 0.0, 0.0, 0.0, 0.0, 0,
        0, 0, 0, 0, 0, 0.0, 1, 1, transformation, application);
    if (status != 0 || application == nullptr) {
        return kFailed;
    }
    const std::uint32_t material =
        SessionMaterials().StoreMaterial(RkgCountedPtr<RkMaterial>(application), false, nullptr);
    const RkCategory1LineStyle style(material, true, RkLinePattern::Solid(), 0.1f, 255, false);
    return styles->FindOrAdd(style, nullptr);
}

}  // namespace palvex::detail
