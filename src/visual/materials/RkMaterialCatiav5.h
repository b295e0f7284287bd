#pragma once
// A material as the CATIA V5 reader gives it: one colour and a density.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "visual/materials/RkMaterial.h"

// Keeps the base's type id; modeller type 3. Only the ambient colour is its
// own, and it has physical but no graphic properties.
class PALVEX_API RkMaterialCatiav5 : public RkMaterial {
public:
    // No colour, density 0.
    RkMaterialCatiav5() noexcept = default;
    RkMaterialCatiav5(std::uint32_t colorIndex, double density) noexcept : colorIndex(colorIndex), density(density) {}
    RkMaterialCatiav5(const RkMaterialCatiav5& other) = default;
    RkMaterialCatiav5& operator=(const RkMaterialCatiav5& other) = default;
    ~RkMaterialCatiav5() override;

    std::uint32_t GetModellerType() const override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkMaterial* Clone() const override;
    // Another CATIA V5 material with the same colour index and exactly the same
    // density.
    bool IsSame(const RkMaterial& other, bool ignorePRCBase) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    bool HasGraphicProperties() const override;
    std::uint32_t GetColorIndex() const override;
    // The colour at the index; none when it names no colour of the table.
    bool AmbientColor(float rgb[3]) const override;
    std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const override;
    std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                     const RkgArray<std::uint32_t>& newIndices) override;
    bool HasPhysicalProperties() const override;
    bool Density(double& value) const override;

    void Set(std::uint32_t colorIndexValue, double densityValue) noexcept {
        colorIndex = colorIndexValue;
        density = densityValue;
    }

private:
    std::uint32_t colorIndex = kNoColor;
    double density = 0.0;
};
