#include "model/RkView.h"

#include "base/RkTypeIds.h"
#include "rkgeom/RkgElementarySurface.h"

RkView::~RkView() {
    plane.reset();
    // No raise from here: a null entry is skipped instead.
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer()) {
            item->RemoveReferenceFather(this, true);
        }
    }
}

std::uint32_t RkView::GetType() const { return kRkViewType; }

bool RkView::IsOfType(std::uint32_t type) const { return type == kRkViewType || RkStep::IsOfType(type); }

std::uint32_t RkView::GetPRCType() const { return 501; }

std::uint32_t RkView::ReadPRC(RkDeserialization& /*stream*/) { return 1; }

std::uint32_t RkView::Deserialize(RkDeserialization& /*stream*/) { return 1; }

RkgCountedPtr<RkMarkupLinkedItem>* RkView::GetLinkedItems(std::uint32_t& count) {
    count = linkedItems.size;
    return linkedItems.data;
}

std::uint32_t RkView::SetPlaneFromPlacement(const RkgAxis2Placement& placement) {
    plane.reset();
    try {
        RkgSurface* made = nullptr;
        if (MakePlane(placement, made) != 0 || made == nullptr) {
            return 200;
        }
        plane.reset(made);
    } catch (...) {
        return 301;
    }
    return 0;
}

std::uint32_t RkView::CollectMarkups(RkMarkupList& markups) {
    for (std::uint32_t i = 0; i < annotationSets.size; ++i) {
        annotationSets.data[i].Get()->CollectMarkups(markups, nullptr);
    }
    return 0;
}
