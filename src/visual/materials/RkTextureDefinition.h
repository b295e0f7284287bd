#pragma once
// The PRC texture definition (type 712): which picture, how it is mapped, how
// it combines with the surface colour, how coordinates wrap, and an optional
// texture transformation.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "base/RkString.h"
#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "visual/materials/RkMappingType.h"
#include "visual/materials/RkTextureTransformation.h"

class RkPicture;
class RkTextureDefinition;

namespace palvex::detail {
// The PRC reader's way to the wrapping mode R, which no creator sets.
inline void SetWrappingModeR(RkTextureDefinition& definition, std::uint32_t mode) noexcept;
}  // namespace palvex::detail

// Enumerated fields carry the PRC values; the library reads only texture
// function 3 (blend), applying-mode bit 0x02 (alpha test) and the nine mapping
// attribute bits 0x0001 to 0x0100. The definition owns its mapping type and
// transformation. Shared through the session table: a stored definition must
// not change.
class PALVEX_API RkTextureDefinition : public RkPRCBase {
public:
    static constexpr std::uint32_t kNoPicture = 0xFFFFFFFF;

    // No picture, dimension 2, attribute 1, wrapping modes S, T and R 1.
    RkTextureDefinition() noexcept = default;
    // The PRC base part and every texture field (mapping type and
    // transformation copied into owned objects).
    RkTextureDefinition(const RkTextureDefinition& other);
    RkTextureDefinition& operator=(const RkTextureDefinition& other);
    ~RkTextureDefinition() override;

    // 1001612; also 1000044, 1000040.
    RKG_KIND(RkPRCBase);
    // 712.
    std::uint32_t GetPRCType() const override;

    // PRC form 712: base content, picture file index + 1, dimension, then the
    // mapping and blending fields. Without a mapping type a type 0 is written
    // in its place, so the record keeps the layout every reader expects.
    void WritePRC(RkSerialization& stream) override;
    // The base preparation, then that of the mapping type and transformation.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Registers the session picture the definition names, when valid. 1.
    virtual std::uint32_t PrepareWritePicture(RkSerializationWriteContext& context);
    // Enumerated values out of their range read as 0; the picture index goes
    // through the read context's picture map.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Same object, or the same texture content (wrapping mode R after T) and,
    // unless ignored, equal PRC base parts.
    bool IsEqual(const RkTextureDefinition& other, bool ignorePRCBase) const;
    bool operator==(const RkTextureDefinition& other) const { return IsEqual(other, false); }
    bool operator!=(const RkTextureDefinition& other) const { return !IsEqual(other, false); }

    // The texture fields of `other`, the PRC base part left alone.
    void CopyTextureData(const RkTextureDefinition& other);
    // Type 3 makes an operator over the code and transformation (adopted when
    // its count is 0, copied when shared); any other a plain type. Answers 0.
    std::uint32_t SetMappingType(std::uint32_t mappingType, std::uint32_t mappingOperator,
                                 RkCartesianTransformation3d* transformation);
    // With `copy`, a new definition (count 0) with the texture fields and no
    // PRC base part; `record` takes this PRC base part under the id (all zero
    // for null). Answers 0.
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkTextureDefinition** copy,
                               RkPRCBaseWithFileStructure& record) const;

    // The creators: a new definition (count 0) into `out`, null first and on
    // every failure. The transformation is adopted when its count is 0 and
    // copied when shared; wrapping mode R keeps its default.
    static std::uint32_t Create(std::uint32_t pictureIndex, std::uint8_t dimension, std::uint32_t mappingType,
                                std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
                                std::uint32_t mappingAttribute, const RkgArray<double>& intensities,
                                const RkgArray<std::uint8_t>& components, std::uint32_t textureFunction,
                                double blendRed, double blendGreen, double blendBlue, double blendAlpha,
                                std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb,
                                std::uint32_t blendSourceAlpha, std::uint32_t blendDestinationAlpha,
                                std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
                                double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
                                RkTextureTransformation* transformation, RkTextureDefinition*& out);
    // The same over a picture stored first (RkPictures::StorePictureFromData):
    // 0xFFFFFFFF for bitmap data that is too short.
    static std::uint32_t CreateFromPictureData(
        std::uint32_t format, const RkgArray<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t height,
        std::uint8_t dimension, std::uint32_t mappingType, std::uint32_t mappingOperator,
        RkCartesianTransformation3d* operatorTransformation, std::uint32_t mappingAttribute,
        const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components, std::uint32_t textureFunction,
        double blendRed, double blendGreen, double blendBlue, double blendAlpha, std::uint32_t blendSourceRgb,
        std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha, std::uint32_t blendDestinationAlpha,
        std::uint8_t applyingMode, std::uint32_t alphaTestFunction, double alphaTestReference,
        std::uint32_t wrappingModeS, std::uint32_t wrappingModeT, RkTextureTransformation* transformation,
        RkTextureDefinition*& out);
    // The same over a text picture: format 9 only (else 20, nothing stored).
    static std::uint32_t CreateFromPictureText(
        std::uint32_t format, const RkString& text, std::uint8_t dimension, std::uint32_t mappingType,
        std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
        std::uint32_t mappingAttribute, const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components,
        std::uint32_t textureFunction, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
        std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha,
        std::uint32_t blendDestinationAlpha, std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
        double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
        RkTextureTransformation* transformation, RkTextureDefinition*& out);

    std::uint32_t GetPictureIndex() const noexcept { return pictureIndex; }
    // The session's picture at the index; outside the table a shared empty
    // picture, one per form, built on first use.
    const RkPicture& GetPicture() const;
    RkPicture& GetPicture();
    std::uint8_t GetTextureDimension() const noexcept { return dimension; }
    std::uint32_t GetTextureFunction() const noexcept { return textureFunction; }
    std::uint8_t GetApplyingMode() const noexcept { return applyingMode; }
    std::uint32_t GetWrappingModeS() const noexcept { return wrappingModeS; }
    std::uint32_t GetWrappingModeT() const noexcept { return wrappingModeT; }
    std::uint32_t GetWrappingModeR() const noexcept { return wrappingModeR; }
    const RkgOwnedPtr<RkMappingType>& GetMappingType() const noexcept { return mappingType; }
    const RkgOwnedPtr<RkTextureTransformation>& GetTextureTransformation() const noexcept { return transformation; }
    const RkgArray<double>& GetAttributeIntensities() const noexcept { return intensities; }
    const RkgArray<std::uint8_t>& GetAttributeComponents() const noexcept { return components; }
    std::uint32_t GetMappingAttribute() const noexcept { return mappingAttribute; }
    bool HasMappingAttribute(std::uint32_t bits) const noexcept { return (mappingAttribute & bits) != 0; }
    bool HasAnyMappingAttribute() const noexcept { return (mappingAttribute & kAttributeBits) != 0; }
    bool HasApplyingMode(std::uint8_t bits) const noexcept { return (applyingMode & bits) != 0; }
    // The element of the last set attribute bit whatever bit is asked for,
    // when the bit is set and the array holds that many; else 1.0 and 15.
    double GetAttributeIntensity(std::uint32_t bit) const noexcept;
    std::uint8_t GetAttributeComponent(std::uint32_t bit) const noexcept;
    // The transformation's values; 0.0 and false without one.
    double GetTranslationS() const noexcept;
    double GetTranslationT() const noexcept;
    double GetRotation() const noexcept;
    double GetScaleS() const noexcept;
    double GetScaleT() const noexcept;
    bool GetFlipS() const noexcept;
    bool GetFlipT() const noexcept;
    // RkStrongAssertFailed without a transformation.
    const RkMatrix& GetMatrix() const;

    // Blend colour, red, green, blue, alpha.
    const double* BlendColor() const noexcept { return blendColor; }
    double AlphaTestReference() const noexcept { return alphaTestReference; }

private:
    friend void palvex::detail::SetWrappingModeR(RkTextureDefinition& definition, std::uint32_t mode) noexcept;

    static constexpr std::uint32_t kAttributeBits = 0x01FF;

    // The position the attribute lookups read, or -1 for the default.
    std::int32_t AttributePosition(std::uint32_t bit, std::uint32_t count) const noexcept;

    std::uint32_t pictureIndex = kNoPicture;
    std::uint8_t dimension = 2;
    RkgOwnedPtr<RkMappingType> mappingType;
    std::uint32_t mappingAttribute = 1;
    RkgArray<double> intensities;
    RkgArray<std::uint8_t> components;
    std::uint32_t textureFunction = 0;
    double blendColor[4] = {0.0, 0.0, 0.0, 0.0};
    std::uint32_t blendSourceRgb = 0;
    std::uint32_t blendDestinationRgb = 0;
    std::uint32_t blendSourceAlpha = 0;
    std::uint32_t blendDestinationAlpha = 0;
    std::uint8_t applyingMode = 0;
    std::uint32_t alphaTestFunction = 0;
    double alphaTestReference = 0.0;
    std::uint32_t wrappingModeS = 1;
    std::uint32_t wrappingModeT = 1;
    // Written for 3D textures: a fixed default keeps the bytes deterministic.
    std::uint32_t wrappingModeR = 1;
    RkgOwnedPtr<RkTextureTransformation> transformation;
};

inline void palvex::detail::SetWrappingModeR(RkTextureDefinition& definition, std::uint32_t mode) noexcept {
    definition.wrappingModeR = mode;
}
