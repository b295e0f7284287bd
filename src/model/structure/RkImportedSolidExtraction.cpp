// Slot 40 of the imported solid: copies of the shape of the occurrence it
// stands for, placed where that occurrence and the primitive put them. On
// the model floor, since the occurrence's part and location are its.

#include "base/RkTypeIds.h"
#include "base/output/RkMessageText.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/extraction/CsgExtraction.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgOwnedPtr.h"

namespace {

// A legacy solid or surface model shows something only through exact or
// faceted data; every other item is taken as it is.
bool HasShape(const RkRepresentationItem& item) {
    if (!item.IsOfType(kRkOldSolidModelType) && !item.IsOfType(kRkOldSurfaceModelType)) {
        return true;
    }
    const auto* model = dynamic_cast<const RkOldSolidModel*>(&item);
    if (model == nullptr) {
        return true;
    }
    const RkOldPureBrep* exact = model->GetBrepItem();
    const RkOldPolyBrep* faceted = model->GetPolyItem();
    return (exact != nullptr && exact->GetBrepData() != nullptr) ||
           (faceted != nullptr && faceted->GetPolyData() != nullptr);
}

}  // namespace

std::uint32_t RkImportedSolid::Extract(RkExtractParameters /*parameters*/, double /*tolerance*/,
                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) {
    output.size = 0;
    if (!importedOccurrence) {
        return kRkExtractionFailed;
    }
    // A copy of the list: the items stay held while their copies are made.
    RkPartDefinition::ItemList items;
    if (const RkgCountedPtr<RkPartDefinition>& part = importedOccurrence->GetEffectivePartDefinition()) {
        items = part->RepresentationItems();
    }
    // The occurrence's location first, then the primitive's transformation;
    // none of them leaves the copies where they are.
    RkgOwnedPtr<RkTransformation3d> placement;
    if (const RkgOwnedPtr<RkTransformation3d>* location = importedOccurrence->GetEffectiveLocation();
        location != nullptr && *location) {
        placement = (*location)->Clone();
    }
    if (Transformation) {
        placement = placement ? placement->ComposedWith(*Transformation) : Transformation->Clone();
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkRepresentationItem* const item = items.data[i].GetPointer();
        if (item == nullptr || !HasShape(*item)) {
            continue;
        }
        const RkgCountedPtr<RkRepresentationItem> copy(item->Clone());
        if (!copy) {
            continue;
        }
        ApplyTransformationToItem(*copy, placement.Get());
        palvex::detail::SetBoundedName(*copy, GetMsgText(u"STEP:1013", u"Imported element"));
        palvex::detail::AppendExtracted(copy.GetPointer(), output);
    }
    return 0;
}
