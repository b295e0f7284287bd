/*
 * Packs a line style into a few plain numbers and resolves them against the session's tables when
 * asked. The constructors set the colour or material, store the pattern in the session's pattern
 * table keeping just its index, and then set the transparency mark. Since the indices share their
 * words with flag bits, the pattern and picture setters mask their input and keep the transparency
 * mark. Colours, materials and patterns are looked up anew on each call, so a style has meaning
 * only together with the session tables its indices refer to.
 */
#include "visual/styles/RkCategory1LineStyle.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterials.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkStoreScheme.h"

namespace {

constexpr std::uint32_t kLineStylePRCType = 701;
// This mask lets bit 30 through, so it may be applied only after IsVPicture has answered false, as
// GetLinePatternIndex does.
constexpr std::uint32_t kLinePatternIndexMask = 0x7FFFFFFF;
constexpr std::uint32_t kVPictureIndexMask = 0x3FFFFFFF;
constexpr std::uint32_t kColorIndexMask = 0x7FFFFFFF;
constexpr std::uint32_t kNotStandardPattern = 10;

}  // namespace

RkCategory1LineStyle::RkCategory1LineStyle(std::uint32_t colorOrMaterialIndex, bool isMaterial,
                                           const RkgArray<float>& lengths, float lineWidth, std::uint8_t alpha,
                                           bool transparencyDefined)
    : width(lineWidth), transparency(alpha) {
    SetColorOrMaterial(colorOrMaterialIndex, isMaterial);
    StorePatternOf(RkLinePattern(lengths, 0.0f, false));
    // The mark comes from the argument alone: alpha 100 with transparencyDefined false stays
    // unmarked, whereas SetTransparency(100) would set the mark.
    SetTransparencyDefined(transparencyDefined);
}

RkCategory1LineStyle::RkCategory1LineStyle(std::uint32_t colorOrMaterialIndex, bool isMaterial,
                                           const RkLinePattern& pattern, float lineWidth, std::uint8_t alpha,
                                           bool transparencyDefined)
    : width(lineWidth), transparency(alpha) {
    SetColorOrMaterial(colorOrMaterialIndex, isMaterial);
    StorePatternOf(pattern);
    SetTransparencyDefined(transparencyDefined);
}

RkCategory1LineStyle& RkCategory1LineStyle::operator=(const RkCategory1LineStyle& other) {
    if (this == &other) {
        return *this;
    }
    RkPRCBase::operator=(other);
    width = other.width;
    patternField = other.patternField;
    colorField = other.colorField;
    transparency = other.transparency;
    for (int i = 0; i < 3; ++i) {
        additional[i] = other.additional[i];
    }
    return *this;
}

RkCategory1LineStyle::~RkCategory1LineStyle() = default;

RKG_DEFINE_KIND(RkCategory1LineStyle, kRkCategory1LineStyleType)

std::uint32_t RkCategory1LineStyle::GetPRCType() const { return kLineStylePRCType; }

bool RkCategory1LineStyle::operator==(const RkCategory1LineStyle& other) const noexcept {
    return this == &other || (RkPRCBase::operator==(other) && HasSameData(other));
}

// Only the style's own fields go into dataOnly; its base part stays as the caller passed it.
std::uint32_t RkCategory1LineStyle::SplitPRCBase(const RkUuid* fileStructureId, RkCategory1LineStyle& dataOnly,
                                                 RkPRCBaseWithFileStructure& record) const {
    dataOnly.width = width;
    dataOnly.patternField = patternField;
    dataOnly.colorField = colorField;
    dataOnly.transparency = transparency;
    for (int i = 0; i < 3; ++i) {
        dataOnly.additional[i] = additional[i];
    }
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

// Index 5 is stored as 0x80000005. Index 0x7FFFFFFF would become 0xFFFFFFFF and read as no colour,
// so the largest usable material index is 0x7FFFFFFE.
void RkCategory1LineStyle::SetLineMaterialIndex(std::uint32_t index) noexcept {
    colorField = index == kNoColor ? kNoColor : (index | kMaterialBit);
}

// The value for no colour also has bit 31 set, so it must be excluded before the bit can be
// trusted to mean a material.
bool RkCategory1LineStyle::IsLineMaterial() const noexcept {
    return colorField != kNoColor && (colorField & kMaterialBit) != 0;
}

std::uint32_t RkCategory1LineStyle::GetLineMaterialIndex() const noexcept {
    return IsLineMaterial() ? (colorField & kColorIndexMask) : kNoColor;
}

// Clearing bit 30 turns a vector-picture style back into a pattern style. With the transparency
// marked, index 5 gives 0x80000005.
void RkCategory1LineStyle::SetLinePatternIndex(std::uint32_t index) noexcept {
    patternField = (patternField & kTransparencyDefinedBit) | (index & ~(kTransparencyDefinedBit | kVPictureBit));
}

// With the transparency marked, picture 5 gives 0xC0000005: bit 31 kept, bit 30 set, and the index
// in the low 30 bits.
void RkCategory1LineStyle::SetVPictureIndex(std::uint32_t index) noexcept {
    patternField = (patternField & kTransparencyDefinedBit) | kVPictureBit | (index & kVPictureIndexMask);
}

std::uint32_t RkCategory1LineStyle::GetLinePatternIndex() const noexcept {
    return IsVPicture() ? 0 : (patternField & kLinePatternIndexMask);
}

std::uint32_t RkCategory1LineStyle::GetVPictureIndex() const noexcept {
    return IsVPicture() ? (patternField & kVPictureIndexMask) : 0;
}

std::uint32_t RkCategory1LineStyle::GetLineColorIndex() const {
    if (!IsLineMaterial()) {
        return colorField;
    }
    const RkMaterials& materials = palvex::detail::SessionMaterials();
    const std::uint32_t index = GetLineMaterialIndex();
    // The colour is read from the material itself, so a change to the material's colour shows here
    // without touching the style.
    return index < materials.Count() ? materials.Entries().data[index]->GetColorIndex() : kNoColor;
}

void RkCategory1LineStyle::GetRgbColor(RkRgbColor& color) const {
    double rgb[3];
    // The rgb array starts uninitialised and is read only when the lookup reports success.
    color = palvex::detail::ReadSessionColor(GetLineColorIndex(), rgb) ? RkRgbColor(rgb[0], rgb[1], rgb[2])
                                                                        : RkRgbColor();
}

std::uint32_t RkCategory1LineStyle::GetStandardColorCode() const {
    // The index is tested first because GetRgbColor gives black for a missing colour, which could
    // not be told from a style that really is black.
    if (GetLineColorIndex() == kNoColor) {
        return 0;
    }
    RkRgbColor color;
    GetRgbColor(color);
    return color.StandardColorCode();
}

namespace {

// The style's material index when the session's material table holds it, -1
// when past it; a style without a material raises.
std::int32_t MaterialPosition(const RkCategory1LineStyle& style, const RkMaterials& materials) {
    // A style holding a plain colour or none raises here, so callers have to check IsLineMaterial
    // first, as IsTextureLineStyle does.
    if (!style.IsLineMaterial()) {
        RaiseStrongAssert();
    }
    const std::uint32_t index = style.GetLineMaterialIndex();
    return index < materials.Count() ? static_cast<std::int32_t>(index) : -1;
}

}  // namespace

void RkCategory1LineStyle::GetLineMaterial(RkgCountedPtr<RkMaterial>& material) const {
    const RkMaterials& materials = palvex::detail::SessionMaterials();
    const std::int32_t index = MaterialPosition(*this, materials);
    if (index < 0) {
        material = nullptr;
        return;
    }
    materials.GetMaterial(index, material);
}

void RkCategory1LineStyle::GetLineMaterial(RkgCountedPtr<RkMaterial>& material, const RkUuid* fileStructureId) const {
    const RkMaterials& materials = palvex::detail::SessionMaterials();
    const std::int32_t index = MaterialPosition(*this, materials);
    if (index < 0) {
        material = nullptr;
        return;
    }
    materials.GetMaterialCopy(material, index, fileStructureId);
}

const RkLinePattern& RkCategory1LineStyle::GetLinePattern() const {
    return palvex::detail::SessionLinePatterns().Patterns()[static_cast<std::int32_t>(GetLinePatternIndex())];
}

void RkCategory1LineStyle::GetLinePattern(RkLinePattern& pattern, const RkUuid* fileStructureId) const {
    palvex::detail::SessionLinePatterns().GetPatternCopy(pattern, static_cast<std::int32_t>(GetLinePatternIndex()),
                                                         fileStructureId);
}

// Compares the dash lengths, not the table index, so a pattern stored at any index with the same
// lengths as the dotted one gives 5. The phase plays no part, and the lengths must match exactly,
// with no tolerance.
std::uint32_t RkCategory1LineStyle::ClassifyDashPattern() const {
    const RkgArray<float>& lengths = GetLinePattern().Lengths();
    const auto same = [&lengths](const RkgArray<float>& standard) {
        if (lengths.size != standard.size) {
            return false;
        }
        for (std::uint32_t i = 0; i < lengths.size; ++i) {
            if (lengths.data[i] != standard.data[i]) {
                return false;
            }
        }
        return true;
    };
    struct Dash {
        const RkgArray<float>& lengths;
        std::uint32_t kind;
    };
    // These numbers are not the kinds of GetDashPatternByKind: dotted is 5 here but 6 there, and
    // long dash is 2 here but 7 there. A result must not be passed on as a kind.
    const Dash dashes[] = {
        {RkLinePattern::Solid(), 1},          {RkLinePattern::GetDotted(), 5},
        {RkLinePattern::GetLongDash(), 2},    {RkLinePattern::GetDashDot(), 4},
        {RkLinePattern::GetDashDotDot(), 3},
    };
    for (const Dash& dash : dashes) {
        if (same(dash.lengths)) {
            return dash.kind;
        }
    }
    return 0;
}

std::uint32_t RkCategory1LineStyle::GetStandardPatternIndex() const noexcept {
    const std::uint32_t index = GetLinePatternIndex();
    // Index 9 comes back as 9, while 10 and 57 both give 10. A vector picture gives 0, the same as
    // the solid entry.
    return index < kNotStandardPattern ? index : kNotStandardPattern;
}

void RkCategory1LineStyle::SetTransparencyDefined(bool defined) noexcept {
    patternField = defined ? (patternField | kTransparencyDefinedBit) : (patternField & ~kTransparencyDefinedBit);
}

void RkCategory1LineStyle::SetTransparency(std::uint8_t value) noexcept {
    transparency = value;
    // Setting 100 and then 255 leaves the mark on; SetTransparencyDefined(false) is what clears
    // it.
    if (value < 255) {
        SetTransparencyDefined(true);
    }
}

const RkgArray<float>& RkCategory1LineStyle::GetDashPatternByKind(std::int32_t kind) {
    switch (kind) {
        case 1: return RkLinePattern::Solid();
        case 2: return RkLinePattern::GetShortDash();
        case 3: return RkLinePattern::GetDash();
        case 4: return RkLinePattern::GetDashDot();
        case 5:
        case 9: return RkLinePattern::GetDashDotDot();
        case 6: return RkLinePattern::GetDotted();
        case 7: return RkLinePattern::GetLongDash();
        case 8: return RkLinePattern::GetLongDashDot();
        default: return RkLinePattern::GetUndefined();
    }
}

// Needs an open session, since the pattern goes into its table; the style keeps no reference to
// the pattern passed in.
void RkCategory1LineStyle::StorePatternOf(const RkLinePattern& pattern) {
    RkLinePatternTable& table = palvex::detail::SessionLinePatterns();
    SetLinePatternIndex(RkLinePattern::StorePattern(table, pattern, nullptr));
}

void RkCategory1LineStyle::SetColorOrMaterial(std::uint32_t index, bool isMaterial) noexcept {
    if (isMaterial) {
        SetLineMaterialIndex(index);
    } else {
        // A colour index is stored unmasked, so it must stay below 0x80000000, or be 0xFFFFFFFF
        // for none; otherwise bit 31 would make it read as a material.
        SetLineColorIndex(index);
    }
}
