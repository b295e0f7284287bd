#include "legacy/RkOldFeatureBasedSolid.h"

#include "base/RkTypeIds.h"

RkOldFeatureBasedSolid::RkOldFeatureBasedSolid(const RkOldFeatureBasedSolid& other)
    : RkOldSolidModel(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)), elements(other.elements) {}

RkOldFeatureBasedSolid::~RkOldFeatureBasedSolid() = default;

std::uint32_t RkOldFeatureBasedSolid::GetType() const { return kRkOldFeatureBasedSolidType; }

bool RkOldFeatureBasedSolid::IsOfType(std::uint32_t type) const {
    return type == kRkOldFeatureBasedSolidType || RkOldSolidModel::IsOfType(type);
}

RkRepresentationItem* RkOldFeatureBasedSolid::Clone() const { return new RkOldFeatureBasedSolid(*this); }

RkRepresentationItem* RkOldFeatureBasedSolid::ShallowCopy() const {
    RkRepresentationItem* copy =
        palvex::detail::SharingCopy(*this, brepItem.GetPointer(), &RkOldFeatureBasedSolid::SetBrepItem);
    static_cast<RkOldFeatureBasedSolid*>(copy)->elements = elements;
    return copy;
}

RkOldPureBrep* RkOldFeatureBasedSolid::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldFeatureBasedSolid::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }
