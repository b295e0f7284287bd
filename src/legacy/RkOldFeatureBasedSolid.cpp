/*
 * Copies a legacy solid in two ways: the copy constructor duplicates the B-rep item and shares the
 * features, while the shallow copy shares both.
 */
#include "legacy/RkOldFeatureBasedSolid.h"

#include "base/RkTypeIds.h"

RkOldFeatureBasedSolid::RkOldFeatureBasedSolid(const RkOldFeatureBasedSolid& other)
    : RkOldSolidModel(other), brepItem(palvex::detail::CopiedBrepItem(other.brepItem)), elements(other.elements) {}

RkOldFeatureBasedSolid::~RkOldFeatureBasedSolid() = default;

RKG_DEFINE_KIND(RkOldFeatureBasedSolid, kRkOldFeatureBasedSolidType)

RKG_DEFINE_CLONE(RkOldFeatureBasedSolid, RkRepresentationItem)

RkRepresentationItem* RkOldFeatureBasedSolid::ShallowCopy() const {
    RkRepresentationItem* copy =
        palvex::detail::SharingCopy(*this, brepItem.GetPointer(), &RkOldFeatureBasedSolid::SetBrepItem);
    // SharingCopy receives only the B-rep item and its setter, so the elements are assigned here;
    // both arrays then point to the same features.
    static_cast<RkOldFeatureBasedSolid*>(copy)->elements = elements;
    return copy;
}

RkOldPureBrep* RkOldFeatureBasedSolid::GetBrepItem() const { return brepItem.GetPointer(); }

void RkOldFeatureBasedSolid::SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) { brepItem = item; }
