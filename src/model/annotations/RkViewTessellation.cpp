// The view's markups laid out into one tessellation.

#include "model/RkView.h"
#include "markup/RkKRiView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

void CollectViewTessellations(const RkMarkupList& markups, RkMarkupTessDataList& kept) {
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        const RkgCountedPtr<RkMarkupTessData>& tessellation = NonNull(markups.data[i].GetPointer()).GetTessellation();
        // A markup not tessellated yet (or whose request failed) has nothing
        // to frame; the view still frames the others.
        if (tessellation && !tessellation->IsKeptOutOfViews()) {
            kept.Append(tessellation);
        }
    }
}

}  // namespace palvex::detail

std::uint32_t RkView::Tessellate(RkMarkupTessParam& parameters) {
    const RkgCountedPtr<RkKRiView> representation(new RkKRiView());
    const RkgAxis2Placement* const placement = plane ? plane->GetPlacement() : nullptr;
    if (placement != nullptr) {
        representation->SetPlacement(placement->GetOrigin(), placement->GetXDirection(), placement->GetYDirection());
    }
    RkMarkupList markups;
    CollectMarkups(markups);
    RkMarkupTessDataList kept;
    palvex::detail::CollectViewTessellations(markups, kept);
    return static_cast<std::uint32_t>(
        RkMarkupTessScope().ComputeMarkupTessellation(representation, kept, parameters, tessellation));
}
