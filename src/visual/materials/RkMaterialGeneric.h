#pragma once
// The generic material, the one material kind PRC has (type 702).
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/materials/RkMaterial.h"

// Four colour indices into the session colour table, a shininess and one
// intensity per colour (in PRC, the alpha of each colour).
class PALVEX_API RkMaterialGeneric : public RkMaterial {
public:
    // No colours, shininess 0, intensities 1.
    RkMaterialGeneric() noexcept = default;
    // The indices and floats stored unchanged.
    RkMaterialGeneric(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t emissive, std::uint32_t specular,
                      float shininess, float ambientIntensity, float diffuseIntensity, float emissiveIntensity,
                      float specularIntensity) noexcept;
    // Runs Set: raises RkStrongAssertFailed outside a session.
    RkMaterialGeneric(const RkRgbColor& ambient, const RkRgbColor& diffuse, const RkRgbColor& emissive,
                      const RkRgbColor& specular, float shininess, float ambientIntensity, float diffuseIntensity,
                      float emissiveIntensity, float specularIntensity);
    RkMaterialGeneric(const RkMaterialGeneric& other) = default;
    RkMaterialGeneric& operator=(const RkMaterialGeneric& other) = default;
    ~RkMaterialGeneric() override;

    // 1001602; also 1001604, 1000044, 1000040.
    RKG_KIND(RkMaterial);
    // 702.
    std::uint32_t GetPRCType() const override;

    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // PRC form 702: base content, the four colour indices + 1, shininess and
    // the four alphas.
    void WritePRC(RkSerialization& stream) override;
    // The colour indices read are the file's own.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    RkMaterial* Clone() const override;
    // Another generic material (no texture application) with the same four
    // indices and exactly the same five floats.
    bool IsSame(const RkMaterial& other, bool ignorePRCBase) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    // The diffuse index.
    std::uint32_t GetColorIndex() const override;
    bool AmbientColor(float rgb[3]) const override;
    bool DiffuseColor(float rgb[3]) const override;
    bool EmissiveColor(float rgb[3]) const override;
    bool SpecularColor(float rgb[3]) const override;
    float Shininess() const override;
    float AmbientIntensity() const override;
    float DiffuseIntensity() const override;
    float EmissiveIntensity() const override;
    float SpecularIntensity() const override;
    std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const override;
    std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                     const RkgArray<std::uint32_t>& newIndices) override;

    // Stores the four colours in the session colour table (ambient, diffuse,
    // emissive, specular; black too) and keeps their indices, then the floats.
    virtual void Set(const RkRgbColor& ambient, const RkRgbColor& diffuse, const RkRgbColor& emissive,
                     const RkRgbColor& specular, float shininess, float ambientIntensity, float diffuseIntensity,
                     float emissiveIntensity, float specularIntensity);

    // The nine fields unchanged.
    void SetRgbIndices(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t emissive, std::uint32_t specular,
                       float shininess, float ambientIntensity, float diffuseIntensity, float emissiveIntensity,
                       float specularIntensity) noexcept;
    std::uint32_t AmbientRgbIndex() const noexcept { return ambientIndex; }
    std::uint32_t DiffuseRgbIndex() const noexcept { return diffuseIndex; }
    std::uint32_t EmissiveRgbIndex() const noexcept { return emissiveIndex; }
    std::uint32_t SpecularRgbIndex() const noexcept { return specularIndex; }
    // The values as a PRC file stores them, doubles.
    double ExactShininess() const noexcept { return shininess; }
    double ExactAmbientIntensity() const noexcept { return ambientIntensity; }
    double ExactDiffuseIntensity() const noexcept { return diffuseIntensity; }
    double ExactEmissiveIntensity() const noexcept { return emissiveIntensity; }
    double ExactSpecularIntensity() const noexcept { return specularIntensity; }

private:
    std::uint32_t ambientIndex = kNoColor;
    std::uint32_t diffuseIndex = kNoColor;
    std::uint32_t emissiveIndex = kNoColor;
    std::uint32_t specularIndex = kNoColor;
    // Doubles, so that values read from a file are written back unchanged.
    double shininess = 0.0;
    double ambientIntensity = 1.0;
    double diffuseIntensity = 1.0;
    double emissiveIntensity = 1.0;
    double specularIntensity = 1.0;
};
