/*
 * Keeps a material as four indices into the session colour table and five doubles. Colours given
 * as RGB go through Set, which stores them in the table and hands the resulting indices to
 * SetRgbIndices, where both value constructors end too. The colour getters go the other way and
 * look an index up in the session again, so an index means something only together with that
 * table. Values are compared and split as doubles and narrowed to float only in the plain getters.
 */
#include "visual/materials/RkMaterialGeneric.h"

#include "base/RkTypeIds.h"
#include "visual/styles/RkStoreScheme.h"

RkMaterialGeneric::RkMaterialGeneric(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t emissive,
                                     std::uint32_t specular, float shininess, float ambientIntensity,
                                     float diffuseIntensity, float emissiveIntensity,
                                     float specularIntensity) noexcept {
    SetRgbIndices(ambient, diffuse, emissive, specular, shininess, ambientIntensity, diffuseIntensity,
                  emissiveIntensity, specularIntensity);
}

RkMaterialGeneric::RkMaterialGeneric(const RkRgbColor& ambient, const RkRgbColor& diffuse, const RkRgbColor& emissive,
                                     const RkRgbColor& specular, float shininess, float ambientIntensity,
                                     float diffuseIntensity, float emissiveIntensity, float specularIntensity) {
    // Not virtual here: a derived class's Set does not exist yet.
    RkMaterialGeneric::Set(ambient, diffuse, emissive, specular, shininess, ambientIntensity, diffuseIntensity,
                           emissiveIntensity, specularIntensity);
}

RkMaterialGeneric::~RkMaterialGeneric() = default;

RKG_DEFINE_KIND(RkMaterialGeneric, kRkMaterialGenericType)

std::uint32_t RkMaterialGeneric::GetPRCType() const { return 702; }

RKG_DEFINE_CLONE(RkMaterialGeneric, RkMaterial)

bool RkMaterialGeneric::IsSame(const RkMaterial& other, bool ignorePRCBase) const {
    if (&other == this) {
        return true;
    }
    const auto* const generic = palvex::detail::SameKindWithBase(*this, other, ignorePRCBase);
    if (generic == nullptr) {
        return false;
    }
    // Compares indices, not the colours behind them, and the stored doubles, not the float
    // getters. A shininess set from 0.1f is held as about 0.1000000015 and so differs from a
    // file's double 0.1, though Shininess() gives 0.1f for both. Comparing through the getters
    // would treat the two as one.
    return ambientIndex == generic->ambientIndex && diffuseIndex == generic->diffuseIndex &&
           emissiveIndex == generic->emissiveIndex && specularIndex == generic->specularIndex &&
           generic->shininess == shininess && generic->ambientIntensity == ambientIntensity &&
           generic->diffuseIntensity == diffuseIntensity && generic->emissiveIntensity == emissiveIntensity &&
           generic->specularIntensity == specularIntensity;
}

std::uint32_t RkMaterialGeneric::SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                                              RkPRCBaseWithFileStructure& record) const {
    if (copy != nullptr) {
        // The fields are copied one by one because the value constructors take floats and would
        // round doubles read from a file, while the copy constructor would bring the PRC base
        // parts along, which go into record instead.
        auto* const dataOnly = new RkMaterialGeneric;
        dataOnly->ambientIndex = ambientIndex;
        dataOnly->diffuseIndex = diffuseIndex;
        dataOnly->emissiveIndex = emissiveIndex;
        dataOnly->specularIndex = specularIndex;
        dataOnly->shininess = shininess;
        dataOnly->ambientIntensity = ambientIntensity;
        dataOnly->diffuseIntensity = diffuseIntensity;
        dataOnly->emissiveIntensity = emissiveIntensity;
        dataOnly->specularIntensity = specularIntensity;
        *copy = dataOnly;
    }
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

std::uint32_t RkMaterialGeneric::GetColorIndex() const { return diffuseIndex; }

// Gives the colour as the table holds it: the intensity is not multiplied in and has its own
// getter. False when the index names no colour.
bool RkMaterialGeneric::AmbientColor(float rgb[3]) const { return palvex::detail::ReadSessionColor(ambientIndex, rgb); }

bool RkMaterialGeneric::DiffuseColor(float rgb[3]) const { return palvex::detail::ReadSessionColor(diffuseIndex, rgb); }

bool RkMaterialGeneric::EmissiveColor(float rgb[3]) const {
    return palvex::detail::ReadSessionColor(emissiveIndex, rgb);
}

bool RkMaterialGeneric::SpecularColor(float rgb[3]) const {
    return palvex::detail::ReadSessionColor(specularIndex, rgb);
}

float RkMaterialGeneric::Shininess() const { return static_cast<float>(shininess); }

float RkMaterialGeneric::AmbientIntensity() const { return static_cast<float>(ambientIntensity); }

float RkMaterialGeneric::DiffuseIntensity() const { return static_cast<float>(diffuseIntensity); }

float RkMaterialGeneric::EmissiveIntensity() const { return static_cast<float>(emissiveIntensity); }

float RkMaterialGeneric::SpecularIntensity() const { return static_cast<float>(specularIntensity); }

std::uint32_t RkMaterialGeneric::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    palvex::detail::CollectColorIndices({ambientIndex, diffuseIndex, emissiveIndex, specularIndex}, indices);
    return 0;
}

std::uint32_t RkMaterialGeneric::UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                                    const RkgArray<std::uint32_t>& newIndices) {
    // The addresses let the helper rewrite the fields in place. The colour getters look in the
    // session table, so indices that ReadPRC took from a file must be remapped before those
    // getters can give the right colours.
    return palvex::detail::RemapColorIndices({&ambientIndex, &diffuseIndex, &emissiveIndex, &specularIndex},
                                             oldIndices, newIndices);
}

void RkMaterialGeneric::Set(const RkRgbColor& ambient, const RkRgbColor& diffuse, const RkRgbColor& emissive,
                            const RkRgbColor& specular, float shininessValue, float ambientIntensityValue,
                            float diffuseIntensityValue, float emissiveIntensityValue,
                            float specularIntensityValue) {
    RkRgbColors& colors = palvex::detail::SessionColors();
    // The four locals fix the order of the stores, which calls written as arguments would leave to
    // the compiler. No field changes until all four are done, so if the session or a store raises,
    // the material keeps its old values.
    const std::uint32_t ambientAt = colors.StoreColor(ambient);
    const std::uint32_t diffuseAt = colors.StoreColor(diffuse);
    const std::uint32_t emissiveAt = colors.StoreColor(emissive);
    const std::uint32_t specularAt = colors.StoreColor(specular);
    SetRgbIndices(ambientAt, diffuseAt, emissiveAt, specularAt, shininessValue, ambientIntensityValue,
                  diffuseIntensityValue, emissiveIntensityValue, specularIntensityValue);
}

void RkMaterialGeneric::SetRgbIndices(std::uint32_t ambient, std::uint32_t diffuse, std::uint32_t emissive,
                                      std::uint32_t specular, float shininessValue, float ambientIntensityValue,
                                      float diffuseIntensityValue, float emissiveIntensityValue,
                                      float specularIntensityValue) noexcept {
    // Needs no session and checks no index. Each float widens to double exactly, so the float
    // getters return the very value passed in.
    ambientIndex = ambient;
    diffuseIndex = diffuse;
    emissiveIndex = emissive;
    specularIndex = specular;
    shininess = shininessValue;
    ambientIntensity = ambientIntensityValue;
    diffuseIntensity = diffuseIntensityValue;
    emissiveIntensity = emissiveIntensityValue;
    specularIntensity = specularIntensityValue;
}
