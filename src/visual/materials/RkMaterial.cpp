/*
 * Supplies the neutral answers that a material kind inherits for whatever it does not override,
 * along with two helpers for kinds that hold colour indices. The RkRgbColor queries are built on
 * the virtual array queries, so a kind that overrides an array form gets the matching object form
 * too. The helpers work on lists of fields passed by the kind: one gathers the indices in use, the
 * other replaces them in place.
 */
#include "visual/materials/RkMaterial.h"

#include "base/RkTypeIds.h"

RkMaterial::~RkMaterial() = default;

RKG_DEFINE_KIND(RkMaterial, kRkMaterialType)

std::uint32_t RkMaterial::GetModellerType() const { return 0; }

RkMaterial* RkMaterial::Clone() const { return nullptr; }

bool RkMaterial::IsSame(const RkMaterial& /*other*/, bool /*ignorePRCBase*/) const { return false; }

// Reports failure and leaves both outputs alone, so a caller must test the status before using
// them.
std::uint32_t RkMaterial::SplitPRCBase(const RkUuid* /*fileStructureId*/, RkMaterial** /*copy*/,
                                       RkPRCBaseWithFileStructure& /*record*/) const {
    return 0xFFFFFFFF;
}

bool RkMaterial::HasGraphicProperties() const { return true; }

std::uint32_t RkMaterial::GetColorIndex() const { return kNoColor; }

bool RkMaterial::AmbientColor(float* /*rgb*/) const { return false; }

bool RkMaterial::DiffuseColor(float* /*rgb*/) const { return false; }

bool RkMaterial::EmissiveColor(float* /*rgb*/) const { return false; }

bool RkMaterial::SpecularColor(float* /*rgb*/) const { return false; }

namespace {

// The RkRgbColor forms over the array forms: black when there is no colour.
template <class Query>
RkRgbColor ColorOrBlack(Query query) {
    // The query's answer decides the result, not the array: on false the array is ignored and a
    // default colour is returned.
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    return query(rgb) ? RkRgbColor(rgb) : RkRgbColor();
}

}  // namespace

RkRgbColor RkMaterial::Ambient() const {
    return ColorOrBlack([this](float* rgb) { return AmbientColor(rgb); });
}

RkRgbColor RkMaterial::Diffuse() const {
    return ColorOrBlack([this](float* rgb) { return DiffuseColor(rgb); });
}

RkRgbColor RkMaterial::Emissive() const {
    return ColorOrBlack([this](float* rgb) { return EmissiveColor(rgb); });
}

RkRgbColor RkMaterial::Specular() const {
    return ColorOrBlack([this](float* rgb) { return SpecularColor(rgb); });
}

float RkMaterial::Shininess() const { return 0.0f; }

float RkMaterial::AmbientIntensity() const { return 1.0f; }

float RkMaterial::DiffuseIntensity() const { return 1.0f; }

float RkMaterial::EmissiveIntensity() const { return 1.0f; }

float RkMaterial::SpecularIntensity() const { return 1.0f; }

std::uint32_t RkMaterial::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    // Cleared even though nothing is added, so indices from an earlier call do not remain.
    indices.Clear();
    return 0;
}

std::uint32_t RkMaterial::UpdateColorIndices(const RkgArray<std::uint32_t>& /*oldIndices*/,
                                             const RkgArray<std::uint32_t>& /*newIndices*/) {
    return 0;
}

bool RkMaterial::HasPhysicalProperties() const { return false; }

bool RkMaterial::Density(double& /*density*/) const { return false; }

bool RkMaterial::IsTextureApplication() const { return false; }

namespace palvex::detail {

void CollectColorIndices(std::initializer_list<std::uint32_t> fields, RkgArray<std::uint32_t>& indices) {
    indices.Clear();
    indices.SetCapacity(static_cast<std::uint32_t>(fields.size()));
    for (const std::uint32_t field : fields) {
        if (field != RkMaterial::kNoColor) {
            // Fields holding 5, none, 5 and 2 give the list 5, 2.
            indices.AppendUnique(field);
        }
    }
}

std::uint32_t RemapColorIndices(std::initializer_list<std::uint32_t*> fields,
                                const RkgArray<std::uint32_t>& oldIndices,
                                const RkgArray<std::uint32_t>& newIndices) {
    // Tested before any field is written, so a mismatch leaves the material unchanged.
    if (oldIndices.size != newIndices.size) {
        return 0xFFFFFFFF;
    }
    // One flag per field, indexed by its position in the list, so a kind may pass at most eight
    // fields.
    bool replaced[8] = {};
    std::size_t left = fields.size();
    // Stops early once every field has been replaced, as later pairs could no longer change
    // anything.
    for (std::uint32_t i = 0; i < oldIndices.size && left > 0; ++i) {
        std::size_t f = 0;
        for (std::uint32_t* const field : fields) {
            // The flag keeps a new value from being taken for an old one. When 1 and 2 are swapped
            // (old 1, 2; new 2, 1), a field holding 1 becomes 2 in the first pass, and without the
            // flag the second pass would turn it back to 1.
            if (!replaced[f] && *field == oldIndices.data[i]) {
                *field = newIndices.data[i];
                replaced[f] = true;
                --left;
            }
            ++f;
        }
    }
    return 0;
}

}  // namespace palvex::detail
