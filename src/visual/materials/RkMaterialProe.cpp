/*
 * Answers ambient and diffuse from one table colour, each scaled by its own coefficient, and
 * specular from a second colour with a third coefficient. The three getters share ScaledColor,
 * which reads the session colour table at each call, so no scaled colour is stored and a new
 * coefficient or remapped index shows at the next call. IsSame, SplitPRCBase and Set work on the
 * unscaled values.
 */
#include "visual/materials/RkMaterialProe.h"

#include "visual/styles/RkStoreScheme.h"
#include "rkgeom/core/RkgKind.h"

namespace {

// The colour at `index` times `coefficient`, in f32.
bool ScaledColor(std::uint32_t index, float coefficient, float rgb[3]) {
    // Reading into a local leaves the caller's rgb untouched when the index names no colour.
    float color[3];
    if (!palvex::detail::ReadSessionColor(index, color)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // Products are not clamped: 0.5 with coefficient 0.4 gives 0.2, but 0.8 with 1.5 gives
        // 1.2.
        rgb[i] = color[i] * coefficient;
    }
    return true;
}

}  // namespace

RkMaterialProe::RkMaterialProe(std::uint32_t colorIndexValue, float ambientCoefficientValue,
                               float diffuseCoefficientValue, std::uint32_t specularColorIndexValue,
                               float specularCoefficientValue, float shininessValue) noexcept {
    Set(colorIndexValue, ambientCoefficientValue, diffuseCoefficientValue, specularColorIndexValue,
        specularCoefficientValue, shininessValue);
}

RkMaterialProe::~RkMaterialProe() = default;

std::uint32_t RkMaterialProe::GetModellerType() const { return 16; }

RKG_DEFINE_CLONE(RkMaterialProe, RkMaterial)

bool RkMaterialProe::IsSame(const RkMaterial& other, bool ignorePRCBase) const {
    if (&other == this) {
        return true;
    }
    const auto* const proe = palvex::detail::SameKindWithBase(*this, other, ignorePRCBase);
    if (proe == nullptr) {
        return false;
    }
    // Indices and coefficients must match one by one; equal products do not count. A channel of
    // 0.5 with 0.4 differs from one of 0.4 with 0.5, though both answer 0.2.
    return colorIndex == proe->colorIndex && specularColorIndex == proe->specularColorIndex &&
           proe->AmbientCoefficient() == ambientCoefficient && proe->DiffuseCoefficient() == diffuseCoefficient &&
           proe->SpecularCoefficient() == specularCoefficient && proe->Shininess() == shininess;
}

std::uint32_t RkMaterialProe::SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                                           RkPRCBaseWithFileStructure& record) const {
    // The copy is built from the six values of this class, so the PRC base parts reach the caller
    // only through record.
    if (copy != nullptr) {
        *copy = new RkMaterialProe(colorIndex, ambientCoefficient, diffuseCoefficient, specularColorIndex,
                                   specularCoefficient, shininess);
    }
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

std::uint32_t RkMaterialProe::GetColorIndex() const { return colorIndex; }

bool RkMaterialProe::AmbientColor(float rgb[3]) const { return ScaledColor(colorIndex, ambientCoefficient, rgb); }

bool RkMaterialProe::DiffuseColor(float rgb[3]) const { return ScaledColor(colorIndex, diffuseCoefficient, rgb); }

bool RkMaterialProe::EmissiveColor(float rgb[3]) const {
    // True with black says that the emission is known to be none; false would say that there is no
    // colour to give.
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    return true;
}

bool RkMaterialProe::SpecularColor(float rgb[3]) const {
    return ScaledColor(specularColorIndex, specularCoefficient, rgb);
}

float RkMaterialProe::Shininess() const { return shininess; }

std::uint32_t RkMaterialProe::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    palvex::detail::CollectColorIndices({colorIndex, specularColorIndex}, indices);
    return 0;
}

std::uint32_t RkMaterialProe::UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                                 const RkgArray<std::uint32_t>& newIndices) {
    // Ambient and diffuse share colorIndex, so remapping it moves both.
    return palvex::detail::RemapColorIndices({&colorIndex, &specularColorIndex}, oldIndices, newIndices);
}

void RkMaterialProe::Set(std::uint32_t colorIndexValue, float ambientCoefficientValue, float diffuseCoefficientValue,
                         std::uint32_t specularColorIndexValue, float specularCoefficientValue,
                         float shininessValue) noexcept {
    colorIndex = colorIndexValue;
    ambientCoefficient = ambientCoefficientValue;
    diffuseCoefficient = diffuseCoefficientValue;
    specularColorIndex = specularColorIndexValue;
    specularCoefficient = specularCoefficientValue;
    shininess = shininessValue;
}
