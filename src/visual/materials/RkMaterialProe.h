#pragma once
// A material as the Pro/ENGINEER reader gives it: a colour scaled by one
// coefficient per reflection, and a specular colour.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "visual/materials/RkMaterial.h"

// Keeps the base's type id; modeller type 16. The colours it answers are the
// table's colours times the coefficients (in f32); it emits no light.
class PALVEX_API RkMaterialProe : public RkMaterial {
public:
    // No colours, coefficients and shininess 0.
    RkMaterialProe() noexcept = default;
    RkMaterialProe(std::uint32_t colorIndex, float ambientCoefficient, float diffuseCoefficient,
                   std::uint32_t specularColorIndex, float specularCoefficient, float shininess) noexcept;
    RkMaterialProe(const RkMaterialProe& other) = default;
    RkMaterialProe& operator=(const RkMaterialProe& other) = default;
    ~RkMaterialProe() override;

    std::uint32_t GetModellerType() const override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkMaterial* Clone() const override;
    // Another Pro/ENGINEER material with the same two indices and exactly the
    // same coefficients and shininess.
    bool IsSame(const RkMaterial& other, bool ignorePRCBase) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    // The colour index.
    std::uint32_t GetColorIndex() const override;
    // A colour index that names no colour of the table gives no colour.
    bool AmbientColor(float rgb[3]) const override;
    bool DiffuseColor(float rgb[3]) const override;
    // Always true with (0, 0, 0).
    bool EmissiveColor(float rgb[3]) const override;
    bool SpecularColor(float rgb[3]) const override;
    float Shininess() const override;
    std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const override;
    std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                     const RkgArray<std::uint32_t>& newIndices) override;

    void Set(std::uint32_t colorIndexValue, float ambientCoefficientValue, float diffuseCoefficientValue,
             std::uint32_t specularColorIndexValue, float specularCoefficientValue, float shininessValue) noexcept;
    float AmbientCoefficient() const noexcept { return ambientCoefficient; }
    float DiffuseCoefficient() const noexcept { return diffuseCoefficient; }
    float SpecularCoefficient() const noexcept { return specularCoefficient; }

private:
    std::uint32_t colorIndex = kNoColor;
    float ambientCoefficient = 0.0f;
    float diffuseCoefficient = 0.0f;
    std::uint32_t specularColorIndex = kNoColor;
    float specularCoefficient = 0.0f;
    float shininess = 0.0f;
};
