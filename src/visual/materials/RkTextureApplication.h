#pragma once
// A texture put on top of a material: a material of its own that refers to
// the material giving its colours, a texture definition, the next texture of
// a chain and the tessellation's texture-coordinate set.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/materials/RkMaterial.h"

class RkCartesianTransformation3d;
class RkTextureDefinition;
class RkTextureTransformation;

// Indices are 0xFFFFFFFF for none. Every colour, shininess and intensity query
// is the material generic's (the entry of the session's material table at its
// index), or the empty answer when the index is outside the table or names
// another texture application; the chain is not followed.
class PALVEX_API RkTextureApplication : public RkMaterial {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    RkTextureApplication() noexcept = default;
    explicit RkTextureApplication(std::uint32_t materialGenericIndex) noexcept
        : materialGenericIndex(materialGenericIndex) {}
    RkTextureApplication(const RkTextureApplication& other) = default;
    RkTextureApplication& operator=(const RkTextureApplication& other) = default;
    ~RkTextureApplication() override;

    // 1001611; also 1001604, 1000044, 1000040.
    RKG_KIND(RkMaterial);
    // 711.
    std::uint32_t GetPRCType() const override;

    RkMaterial* Clone() const override;
    // Another texture application with the same four indices.
    bool IsSame(const RkMaterial& other, bool ignorePRCBase) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    std::uint32_t GetColorIndex() const override;
    bool AmbientColor(float rgb[3]) const override;
    RkRgbColor Ambient() const override;
    bool DiffuseColor(float rgb[3]) const override;
    RkRgbColor Diffuse() const override;
    bool EmissiveColor(float rgb[3]) const override;
    RkRgbColor Emissive() const override;
    bool SpecularColor(float rgb[3]) const override;
    RkRgbColor Specular() const override;
    float Shininess() const override;
    float AmbientIntensity() const override;
    float DiffuseIntensity() const override;
    float EmissiveIntensity() const override;
    float SpecularIntensity() const override;
    // Empty: the application has no colour of its own.
    std::uint32_t GetColorIndices(RkgArray<std::uint32_t>& indices) const override;
    // 0, nothing changes.
    std::uint32_t UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                     const RkgArray<std::uint32_t>& newIndices) override;
    bool IsTextureApplication() const override;
    // PRC form 711: base content, then the file indices + 1 of the material,
    // the texture definition and the next application (0 for one the file
    // structure does not hold), and the UV-coordinates index + 1.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Registers the material, the texture definition and the next
    // application, each when valid in its session table. 1.
    virtual std::uint32_t PrepareWriteReferences(RkSerializationWriteContext& context);
    // The two material indices stay file indices: the globals reader
    // translates them once every material is read.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    std::uint32_t UVCoordinatesIndex() const noexcept { return uvCoordinatesIndex; }
    void SetUVCoordinatesIndex(std::uint32_t index) noexcept { uvCoordinatesIndex = index; }
    std::uint32_t GetMaterialGenericIndex() const noexcept { return materialGenericIndex; }
    void SetMaterialGenericIndex(std::uint32_t index) noexcept { materialGenericIndex = index; }
    std::uint32_t GetNextTextureApplicationIndex() const noexcept { return nextIndex; }
    void SetNextTextureApplicationIndex(std::uint32_t index) noexcept { nextIndex = index; }
    std::uint32_t GetTextureDefinitionIndex() const noexcept { return textureDefinitionIndex; }

    // The session's definition at the index; outside the table one shared
    // default definition, built on first use.
    const RkTextureDefinition* GetTextureDefinition() const;
    std::uint8_t GetApplyingMode() const;
    bool HasApplyingMode(std::uint8_t bits) const;

    // An application over existing entries (count 0) into `out`; 0xFFFFFFFF
    // with `out` as it was when either index is outside its table.
    static std::uint32_t Create(std::uint32_t materialGenericIndex, std::uint32_t textureDefinitionIndex,
                                std::uint32_t uvCoordinatesIndex, RkTextureApplication*& out);
    // An application over a new texture definition, stored in the session
    // without an id, made from picture data, a picture index or a picture
    // text by the matching creator of RkTextureDefinition (arguments as
    // there). `out` is null first and on failure; the creator's status.
    static std::uint32_t Create(
        std::uint32_t materialGenericIndex, std::uint32_t format, const RkgArray<std::uint8_t>& bytes,
        std::uint32_t width, std::uint32_t height, std::uint8_t dimension, std::uint32_t mappingType,
        std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
        std::uint32_t mappingAttribute, const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components,
        std::uint32_t textureFunction, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
        std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha,
        std::uint32_t blendDestinationAlpha, std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
        double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
        RkTextureTransformation* transformation, RkTextureApplication*& out);
    static std::uint32_t Create(
        std::uint32_t materialGenericIndex, std::uint32_t pictureIndex, std::uint8_t dimension,
        std::uint32_t mappingType, std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
        std::uint32_t mappingAttribute, const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components,
        std::uint32_t textureFunction, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
        std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha,
        std::uint32_t blendDestinationAlpha, std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
        double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
        RkTextureTransformation* transformation, RkTextureApplication*& out);
    static std::uint32_t Create(
        std::uint32_t materialGenericIndex, std::uint32_t format, const RkString& text, std::uint8_t dimension,
        std::uint32_t mappingType, std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
        std::uint32_t mappingAttribute, const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components,
        std::uint32_t textureFunction, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
        std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha,
        std::uint32_t blendDestinationAlpha, std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
        double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
        RkTextureTransformation* transformation, RkTextureApplication*& out);

private:
    // The end of the creators over a new definition: on a zero status the
    // definition goes to the session's table and `out` takes an application
    // over it; else the status, `out` null.
    static std::uint32_t AdoptDefinition(std::uint32_t status, RkTextureDefinition* made,
                                         std::uint32_t materialGenericIndex, RkTextureApplication*& out);
    // The material generic, or null for the empty answers.
    const RkMaterial* MaterialGeneric() const;

    std::uint32_t uvCoordinatesIndex = kNone;
    std::uint32_t materialGenericIndex = kNone;
    std::uint32_t textureDefinitionIndex = kNone;
    std::uint32_t nextIndex = kNone;
};
