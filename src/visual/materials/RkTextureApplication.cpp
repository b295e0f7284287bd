/*
 * Lays a texture over another material by holding indices instead of pointers. Colour, shininess
 * and intensity queries look up the material generic in the session's table and pass through one
 * helper, which gives a fixed answer when there is no usable generic. Applying-mode queries go the
 * same way to the texture definition, with a shared default behind it. The creators either check
 * two given indices or have a new definition made and stored, then wrap its index; the application
 * itself is handed to the caller and not put in the material table.
 */
#include "visual/materials/RkTextureApplication.h"

#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkStoreScheme.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace {

// Constant initialisation makes the holder usable before any start-up code runs; the definition
// inside it is not made until GetOrBuild is first called.
constinit palvex::detail::LoadTimeGlobal<RkTextureDefinition> defaultDefinition;

// The signed test turns away 0xFFFFFFFF, which reads as -1, and every other index from 0x80000000
// up, whatever the count. With a count of 3, index 2 passes and 3 does not; an empty table refuses
// all.
bool InTable(std::uint32_t index, std::uint32_t count) noexcept {
    return static_cast<std::int32_t>(index) >= 0 && index < count;
}

}  // namespace

RkTextureApplication::~RkTextureApplication() = default;

RKG_DEFINE_KIND(RkTextureApplication, kRkTextureApplicationType)

std::uint32_t RkTextureApplication::GetPRCType() const { return 711; }

RKG_DEFINE_CLONE(RkTextureApplication, RkMaterial)

bool RkTextureApplication::IsSame(const RkMaterial& other, bool ignorePRCBase) const {
    if (&other == this) {
        return true;
    }
    // These virtual answers sort out other materials before the cast; the cast below still guards
    // against a class that answers the same but is not this one.
    if (other.GetModellerType() != 0 || !other.IsTextureApplication()) {
        return false;
    }
    const auto* const application = dynamic_cast<const RkTextureApplication*>(&other);
    if (application == nullptr || (!ignorePRCBase && !RkPRCBase::operator==(other))) {
        return false;
    }
    // The indices are compared as numbers and the entries behind them are not looked at, so
    // applications over materials 2 and 5 differ even if those two materials have equal content.
    return materialGenericIndex == application->materialGenericIndex &&
           textureDefinitionIndex == application->textureDefinitionIndex && nextIndex == application->nextIndex &&
           uvCoordinatesIndex == application->uvCoordinatesIndex;
}

std::uint32_t RkTextureApplication::SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                                                 RkPRCBaseWithFileStructure& record) const {
    if (copy != nullptr) {
        // Built from the indices and not with the copy constructor, which would bring the PRC base
        // part along. The caller takes over the new object.
        auto* const dataOnly = new RkTextureApplication(materialGenericIndex);
        dataOnly->textureDefinitionIndex = textureDefinitionIndex;
        dataOnly->nextIndex = nextIndex;
        dataOnly->uvCoordinatesIndex = uvCoordinatesIndex;
        *copy = dataOnly;
    }
    // The record is filled whether or not a copy was asked for.
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

// The pointer is borrowed from the table entry, so it is looked up again for each query and not
// kept in the object.
const RkMaterial* RkTextureApplication::MaterialGeneric() const {
    const RkMaterials& materials = palvex::detail::SessionMaterials();
    if (!InTable(materialGenericIndex, materials.Count())) {
        return nullptr;
    }
    const RkMaterial* const generic = materials.Entries().data[materialGenericIndex].Get();
    // Refusing another application also ends recursion: if entry 4 named itself as its generic,
    // each forwarded query would otherwise call itself without end.
    return generic->IsTextureApplication() ? nullptr : generic;
}

namespace {

// The generic's answer to `query`, or `empty` without a generic.
template <class Answer, class... Args>
Answer Ask(const RkMaterial* generic, Answer empty, Answer (RkMaterial::*query)(Args...) const, Args... args) {
    // The call through the member pointer is still virtual, so the generic's own override answers.
    // `Answer` is deduced from both `empty` and `query`, so the two types must match exactly: 0.0
    // in place of 0.0f would not compile for a float query.
    return generic != nullptr ? (generic->*query)(args...) : empty;
}

}  // namespace

std::uint32_t RkTextureApplication::GetColorIndex() const {
    return Ask(MaterialGeneric(), kNoColor, &RkMaterial::GetColorIndex);
}

bool RkTextureApplication::AmbientColor(float rgb[3]) const {
    // Without a generic the answer is false and `rgb` is not written, so a caller must test the
    // result before reading the colour. The other three float-array queries behave alike.
    return Ask(MaterialGeneric(), false, &RkMaterial::AmbientColor, rgb);
}

RkRgbColor RkTextureApplication::Ambient() const { return Ask(MaterialGeneric(), RkRgbColor(), &RkMaterial::Ambient); }

bool RkTextureApplication::DiffuseColor(float rgb[3]) const {
    return Ask(MaterialGeneric(), false, &RkMaterial::DiffuseColor, rgb);
}

RkRgbColor RkTextureApplication::Diffuse() const { return Ask(MaterialGeneric(), RkRgbColor(), &RkMaterial::Diffuse); }

bool RkTextureApplication::EmissiveColor(float rgb[3]) const {
    return Ask(MaterialGeneric(), false, &RkMaterial::EmissiveColor, rgb);
}

RkRgbColor RkTextureApplication::Emissive() const {
    return Ask(MaterialGeneric(), RkRgbColor(), &RkMaterial::Emissive);
}

bool RkTextureApplication::SpecularColor(float rgb[3]) const {
    return Ask(MaterialGeneric(), false, &RkMaterial::SpecularColor, rgb);
}

RkRgbColor RkTextureApplication::Specular() const {
    return Ask(MaterialGeneric(), RkRgbColor(), &RkMaterial::Specular);
}

float RkTextureApplication::Shininess() const { return Ask(MaterialGeneric(), 0.0f, &RkMaterial::Shininess); }

float RkTextureApplication::AmbientIntensity() const {
    // The intensities fall back to 1, which leaves a colour multiplied by it unchanged, whereas
    // the shininess falls back to 0.
    return Ask(MaterialGeneric(), 1.0f, &RkMaterial::AmbientIntensity);
}

float RkTextureApplication::DiffuseIntensity() const {
    return Ask(MaterialGeneric(), 1.0f, &RkMaterial::DiffuseIntensity);
}

float RkTextureApplication::EmissiveIntensity() const {
    return Ask(MaterialGeneric(), 1.0f, &RkMaterial::EmissiveIntensity);
}

float RkTextureApplication::SpecularIntensity() const {
    return Ask(MaterialGeneric(), 1.0f, &RkMaterial::SpecularIntensity);
}

std::uint32_t RkTextureApplication::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    // GetColorIndex does pass on the generic's colour, but it is not listed here; code gathering
    // the colours in use has to visit the generic itself.
    indices.Clear();
    return 0;
}

std::uint32_t RkTextureApplication::UpdateColorIndices(const RkgArray<std::uint32_t>& /*oldIndices*/,
                                                       const RkgArray<std::uint32_t>& /*newIndices*/) {
    // Renumbered colours have to be applied to the generic in the material table; this object then
    // sees them through its queries.
    return 0;
}

bool RkTextureApplication::IsTextureApplication() const { return true; }

const RkTextureDefinition* RkTextureApplication::GetTextureDefinition() const {
    const RkTextureDefinitions& definitions = palvex::detail::SessionTextureDefinitions();
    if (!InTable(textureDefinitionIndex, definitions.Count())) {
        // An index outside the table, kNone included, gives the default and not null, which is why
        // the two mode queries below use the result without a test. All such applications share
        // this one object.
        return &defaultDefinition.GetOrBuild();
    }
    return definitions.Entries().data[textureDefinitionIndex].Get();
}

std::uint8_t RkTextureApplication::GetApplyingMode() const { return GetTextureDefinition()->GetApplyingMode(); }

bool RkTextureApplication::HasApplyingMode(std::uint8_t bits) const {
    return GetTextureDefinition()->HasApplyingMode(bits);
}

std::uint32_t RkTextureApplication::AdoptDefinition(std::uint32_t status, RkTextureDefinition* made,
                                                    std::uint32_t materialGenericIndexValue,
                                                    RkTextureApplication*& out) {
    out = nullptr;
    // `made` is not looked at unless the status is 0, so a failed creator may leave it null.
    if (status != 0) {
        return status;
    }
    // Takes hold of the definition before anything else can raise; it is released on return if the
    // table did not keep a reference to it.
    const RkgCountedPtr<RkTextureDefinition> definition(made);
    // The material index is stored unchecked; one outside the table leads to the empty answers.
    // The UV set and the next application stay at kNone until their setters are called.
    auto* const application = new RkTextureApplication(materialGenericIndexValue);
    try {
        application->textureDefinitionIndex =
            palvex::detail::SessionTextureDefinitions().StoreTextureDefinition(definition, nullptr);
    } catch (...) {
        // No counted pointer owns the application yet, so a raise from the store would leak it
        // without this delete.
        delete application;
        throw;
    }
    // Set only after the store has succeeded, so a raise leaves `out` null.
    out = application;
    return 0;
}

std::uint32_t RkTextureApplication::Create(std::uint32_t materialGenericIndexValue,
                                           std::uint32_t textureDefinitionIndexValue,
                                           std::uint32_t uvCoordinatesIndexValue, RkTextureApplication*& out) {
    // Both indices are checked before anything is allocated. With 2 materials and 1 definition,
    // indices 1 and 0 pass, while 1 and 1 fail. The UV index is taken as given.
    if (!InTable(materialGenericIndexValue, palvex::detail::SessionMaterials().Count()) ||
        !InTable(textureDefinitionIndexValue, palvex::detail::SessionTextureDefinitions().Count())) {
        return 0xFFFFFFFF;
    }
    auto* const made = new RkTextureApplication(materialGenericIndexValue);
    made->textureDefinitionIndex = textureDefinitionIndexValue;
    made->uvCoordinatesIndex = uvCoordinatesIndexValue;
    out = made;
    return 0;
}

std::uint32_t RkTextureApplication::Create(
    std::uint32_t materialGenericIndexValue, std::uint32_t format, const RkgArray<std::uint8_t>& bytes,
    std::uint32_t width, std::uint32_t height, std::uint8_t dimension, std::uint32_t mappingType,
    std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation, std::uint32_t mappingAttribute,
    const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components, std::uint32_t textureFunction,
    double blendRed, double blendGreen, double blendBlue, double blendAlpha, std::uint32_t blendSourceRgb,
    std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha, std::uint32_t blendDestinationAlpha,
    std::uint8_t applyingMode, std::uint32_t alphaTestFunction, double alphaTestReference, std::uint32_t wrappingModeS,
    std::uint32_t wrappingModeT, RkTextureTransformation* transformation, RkTextureApplication*& out) {
    out = nullptr;
    RkTextureDefinition* made = nullptr;
    // Many neighbouring arguments share a type, such as the two wrapping modes, so a swapped pair
    // would still compile; keep the order in step with the creator's declaration.
    const std::uint32_t status = RkTextureDefinition::CreateFromPictureData(
        format, bytes, width, height, dimension, mappingType, mappingOperator, operatorTransformation, mappingAttribute,
        intensities, components, textureFunction, blendRed, blendGreen, blendBlue, blendAlpha, blendSourceRgb,
        blendDestinationRgb, blendSourceAlpha, blendDestinationAlpha, applyingMode, alphaTestFunction,
        alphaTestReference, wrappingModeS, wrappingModeT, transformation, made);
    return AdoptDefinition(status, made, materialGenericIndexValue, out);
}

std::uint32_t RkTextureApplication::Create(
    std::uint32_t materialGenericIndexValue, std::uint32_t pictureIndex, std::uint8_t dimension,
    std::uint32_t mappingType, std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
    std::uint32_t mappingAttribute, const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components,
    std::uint32_t textureFunction, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
    std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha,
    std::uint32_t blendDestinationAlpha, std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
    double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
    RkTextureTransformation* transformation, RkTextureApplication*& out) {
    out = nullptr;
    RkTextureDefinition* made = nullptr;
    // The picture is named by its index here, so no format, bytes or size are passed on.
    const std::uint32_t status = RkTextureDefinition::Create(
        pictureIndex, dimension, mappingType, mappingOperator, operatorTransformation, mappingAttribute, intensities,
        components, textureFunction, blendRed, blendGreen, blendBlue, blendAlpha, blendSourceRgb, blendDestinationRgb,
        blendSourceAlpha, blendDestinationAlpha, applyingMode, alphaTestFunction, alphaTestReference, wrappingModeS,
        wrappingModeT, transformation, made);
    return AdoptDefinition(status, made, materialGenericIndexValue, out);
}

std::uint32_t RkTextureApplication::Create(
    std::uint32_t materialGenericIndexValue, std::uint32_t format, const RkString& text, std::uint8_t dimension,
    std::uint32_t mappingType, std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
    std::uint32_t mappingAttribute, const RkgArray<double>& intensities, const RkgArray<std::uint8_t>& components,
    std::uint32_t textureFunction, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
    std::uint32_t blendSourceRgb, std::uint32_t blendDestinationRgb, std::uint32_t blendSourceAlpha,
    std::uint32_t blendDestinationAlpha, std::uint8_t applyingMode, std::uint32_t alphaTestFunction,
    double alphaTestReference, std::uint32_t wrappingModeS, std::uint32_t wrappingModeT,
    RkTextureTransformation* transformation, RkTextureApplication*& out) {
    out = nullptr;
    RkTextureDefinition* made = nullptr;
    // The RkString argument selects this overload over the one taking bytes, and no width or
    // height goes with a text.
    const std::uint32_t status = RkTextureDefinition::CreateFromPictureText(
        format, text, dimension, mappingType, mappingOperator, operatorTransformation, mappingAttribute, intensities,
        components, textureFunction, blendRed, blendGreen, blendBlue, blendAlpha, blendSourceRgb, blendDestinationRgb,
        blendSourceAlpha, blendDestinationAlpha, applyingMode, alphaTestFunction, alphaTestReference, wrappingModeS,
        wrappingModeT, transformation, made);
    return AdoptDefinition(status, made, materialGenericIndexValue, out);
}
