/*
 * Fills an area with a single colour or material, held as one tagged 32-bit index. Queries look at
 * the tag first: a colour is answered from the field alone, while a material is looked up in the
 * session's material table, so that answer depends on what the table holds at the time. A textured
 * pattern is built as a chain in which each stage needs the index of the one before: generic
 * material, texture application, pattern.
 */
#include "visual/drawing/RkSolidPattern.h"

#include "base/RkTypeIds.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureTransformation.h"
#include "visual/drawing/RkDrwPicture.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

// The texture of a filled area: a 2D image mapped once over the tile,
// modulating the material, repeated in both directions.
constexpr std::uint8_t kTextureDimension = 2;
constexpr std::uint32_t kMappingType = 1;
constexpr std::uint32_t kMappingAttribute = 1;
constexpr std::uint32_t kTextureFunction = 2;
constexpr std::uint32_t kRepeat = 1;

}  // namespace

RkSolidPattern::~RkSolidPattern() = default;

RKG_DEFINE_KIND(RkSolidPattern, kRkSolidPatternType)

std::uint32_t RkSolidPattern::GetPRCType() const { return 725; }

// The type test must come first, since it is what makes the static cast valid. Comparing the whole
// field keeps colour 5 and material 5 (0x80000005) apart.
bool RkSolidPattern::IsSame(const RkPattern& other) const {
    return other.GetType() == GetType() && static_cast<const RkSolidPattern&>(other).field == field;
}

std::uint32_t RkSolidPattern::SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                                           RkPRCBaseWithFileStructure& record) const {
    RkSolidPattern* bare = nullptr;
    if (copy != nullptr) {
        // The copy gets the field but no PRC base part; without a request for a copy, SplitInto
        // receives null.
        bare = new RkSolidPattern();
        bare->field = field;
    }
    return SplitInto(bare, fileStructureId, copy, record);
}

std::uint32_t RkSolidPattern::GetColorIndex() const {
    if (field == kNone) {
        return kNone;
    }
    if (!IsMaterial()) {
        return field;
    }
    const RkMaterials& materials = palvex::detail::SessionMaterials();
    const std::uint32_t index = GetMaterialIndex();
    // The pattern holds a bare index, so it is checked against the table before use: field
    // 0x80000003 means index 3 and needs at least four entries.
    if (index >= materials.Count()) {
        return kNone;
    }
    return materials.Entries().data[index]->GetColorIndex();
}

std::uint32_t RkSolidPattern::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    indices.Clear();
    // IsMaterial is false for the none value as well, so that value needs its own test or it would
    // be listed as a colour.
    if (!IsMaterial() && field != kNone) {
        indices.Append(field);
    }
    return 0;
}

std::uint32_t RkSolidPattern::UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                                 const RkgArray<std::uint32_t>& newIndices) {
    if (IsMaterial()) {
        return kBadArgument;
    }
    return palvex::detail::ReplaceColorIndex(field, oldIndices, newIndices);
}

RKG_DEFINE_CLONE(RkSolidPattern, RkPattern)

std::uint32_t RkSolidPattern::Create(std::uint32_t colorIndex, RkSolidPattern*& out) {
    out = new RkSolidPattern();
    if (out == nullptr) {
        return kMissing;
    }
    // Stored untouched, so 0x80000002 passed here gives a pattern on material 2.
    out->field = colorIndex;
    return 0;
}

std::uint32_t RkSolidPattern::CreateTextured(const RkgCountedPtr<RkDrwPicture>& picture, const double translation[2],
                                             double angle, double scale, RkSolidPattern*& out) {
    out = nullptr;
    const RkDrwPicture& image = *picture.Get();
    RkMaterials& materials = palvex::detail::SessionMaterials();
    // The generic material is stored first because the texture application refers to it by its
    // table index.
    const std::uint32_t generic = materials.StoreMaterial(
        RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(kNoColor, kNoColor, kNoColor, kNoColor, 0.0f, 1.0f, 1.0f,
                                                        1.0f, 1.0f)),
        false, nullptr);

    // Held here, so that the creator copies it and nothing is left over
    // whatever it answers.
    const RkgCountedPtr<RkTextureTransformation> transformation(new RkTextureTransformation());
    // The tile follows the picture's proportions: a 40 by 20 picture at scale 0.5 gives 20 by 10.
    transformation->Set2DParameters(translation[0], translation[1], 0.0, 0.0, angle, image.GetSize().x * scale,
                                    image.GetSize().y * scale, false, false);
    RkTextureApplication* made = nullptr;
    const RkgArray<double> noIntensities;
    const RkgArray<std::uint8_t> noComponents;
    if (const std::uint32_t status = RkTextureApplication::Create(
            generic, image.GetPictureIndex(), kTextureDimension, kMappingType, 0, nullptr, kMappingAttribute,
            noIntensities, noComponents, kTextureFunction, 0.0, 0.0, 0.0, 0.0, 0, 0, 0, 0, 0, 0, 0.0, kRepeat,
            kRepeat, transformation.GetPointer(), made);
        status != 0) {
        return status;
    }
    const std::uint32_t application = materials.StoreMaterial(RkgCountedPtr<RkMaterial>(made), false, nullptr);
    RkSolidPattern* const pattern = new RkSolidPattern();
    if (pattern == nullptr) {
        return kMissing;
    }
    // SetMaterialIndex tags the index, so 4 is kept as 0x80000004; stored plainly it would read as
    // colour 4.
    pattern->SetMaterialIndex(application);
    out = pattern;
    return 0;
}
