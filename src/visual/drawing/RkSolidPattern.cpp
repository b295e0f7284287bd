#include "visual/drawing/RkSolidPattern.h"

#include "base/RkTypeIds.h"
#include "visual/RkMaterial.h"
#include "visual/RkMaterials.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;

}  // namespace

RkSolidPattern::~RkSolidPattern() = default;

std::uint32_t RkSolidPattern::GetType() const { return kRkSolidPatternType; }

bool RkSolidPattern::IsOfType(std::uint32_t type) const {
    return type == kRkSolidPatternType || RkPattern::IsOfType(type);
}

std::uint32_t RkSolidPattern::GetPRCType() const { return 725; }

bool RkSolidPattern::IsSame(const RkPattern& other) const {
    return other.GetType() == GetType() && static_cast<const RkSolidPattern&>(other).field == field;
}

std::uint32_t RkSolidPattern::SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                                           RkPRCBaseWithFileStructure& record) const {
    RkSolidPattern* bare = nullptr;
    if (copy != nullptr) {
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
    if (index >= materials.Count()) {
        return kNone;
    }
    return materials.Entries().data[index]->GetColorIndex();
}

std::uint32_t RkSolidPattern::GetColorIndices(RkgArray<std::uint32_t>& indices) const {
    indices.Clear();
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

RkPattern* RkSolidPattern::Clone() const { return new RkSolidPattern(*this); }

std::uint32_t RkSolidPattern::Create(std::uint32_t colorIndex, RkSolidPattern*& out) {
    out = new RkSolidPattern();
    if (out == nullptr) {
        return kMissing;
    }
    out->field = colorIndex;
    return 0;
}
