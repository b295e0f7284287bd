/*
 * Marks a representation item as adopted through a behaviour bit on its record, and hands out a
 * marked clone when the bit is already set.
 */
#include "model/structure/RkAdoptedItem.h"

#include "base/RkGraphics.h"

namespace palvex::detail {

namespace {

bool CarriesAdoptionBit(const RkStep& item) {
    const RkSpecificBaseData* record = item.GetSpecificBaseData();
    return record != nullptr && (record->GetBehaviour() & kRkAdoptedItemBit) != 0;
}

void SetAdoptionBit(RkStep& item) {
    RkSpecificBaseData* record = item.GetSpecificBaseData();
    record->SetBehaviour(static_cast<std::uint16_t>(record->GetBehaviour() | kRkAdoptedItemBit));
}

}  // namespace

RkgCountedPtr<RkRepresentationItem> AdoptedItem(const RkgCountedPtr<RkRepresentationItem>& item) {
    // SetAdoptionBit uses the record without a null test, so it must exist from here on.
    if (item->GetSpecificBaseData() == nullptr) {
        item->SetSpecificBaseData(new RkSpecificBaseData());
    }
    if (!CarriesAdoptionBit(*item)) {
        SetAdoptionBit(*item);
        return item;
    }
    RkgCountedPtr<RkRepresentationItem> clone(item->Clone());
    // A clone that comes without a record gets a copy of the item's, already marked, rather than
    // an empty one.
    if (clone->GetSpecificBaseData() == nullptr) {
        clone->SetSpecificBaseData(new RkSpecificBaseData(*item->GetSpecificBaseData()));
    }
    SetAdoptionBit(*clone);
    return clone;
}

}  // namespace palvex::detail
