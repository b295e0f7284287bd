/*
 * Implements a material made of one index into the session colour table and a density. The colour
 * methods read, report or remap that index, while IsSame and SplitPRCBase treat the two values as
 * all the material owns beside its PRC base parts.
 */
#include "visual/materials/RkMaterialCatiav5.h"

#include "visual/styles/RkStoreScheme.h"
#include "rkgeom/core/RkgKind.h"

RkMaterialCatiav5::~RkMaterialCatiav5() = default;

std::uint32_t RkMaterialCatiav5::GetModellerType() const { return 3; }

RKG_DEFINE_CLONE(RkMaterialCatiav5, RkMaterial)

bool RkMaterialCatiav5::IsSame(const RkMaterial& other, bool ignorePRCBase) const {
    // The identity test comes first, so a material equals itself even with a NaN density, which ==
    // would reject.
    if (&other == this) {
        return true;
    }
    const auto* const catia = palvex::detail::SameKindWithBase(*this, other, ignorePRCBase);
    if (catia == nullptr) {
        return false;
    }
    return colorIndex == catia->colorIndex && density == catia->density;
}

std::uint32_t RkMaterialCatiav5::SplitPRCBase(const RkUuid* fileStructureId, RkMaterial** copy,
                                              RkPRCBaseWithFileStructure& record) const {
    // A null copy asks for the record alone. The new object holds just index and density, without
    // the PRC base parts, and passes to the caller.
    if (copy != nullptr) {
        *copy = new RkMaterialCatiav5(colorIndex, density);
    }
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

bool RkMaterialCatiav5::HasGraphicProperties() const { return false; }

std::uint32_t RkMaterialCatiav5::GetColorIndex() const { return colorIndex; }

bool RkMaterialCatiav5::AmbientColor(float rgb[3]) const { return palvex::detail::ReadSessionColor(colorIndex, rgb); }

std::uint32_t RkMaterialCatiav5::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    palvex::detail::CollectColorIndices({colorIndex}, indices);
    return 0;
}

std::uint32_t RkMaterialCatiav5::UpdateColorIndices(const RkgArray<std::uint32_t>& oldIndices,
                                                    const RkgArray<std::uint32_t>& newIndices) {
    return palvex::detail::RemapColorIndices({&colorIndex}, oldIndices, newIndices);
}

bool RkMaterialCatiav5::HasPhysicalProperties() const { return true; }

bool RkMaterialCatiav5::Density(double& value) const {
    value = density;
    return true;
}
