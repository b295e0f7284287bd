// The view copy and the plane setter.

#include "model/RkView.h"

namespace {

constexpr std::uint32_t kNoPlacement = 0xFFFFFFFF;

}  // namespace

// The parameters, linked items, tessellation and filters become new objects, so replacing or
// editing one in the copy leaves the source's own object alone. Each copied item also gets this
// view as a father, since its links now start here.
RkView::RkView(const RkView& other)
    : RkStep(other),
      annotationView(other.annotationView),
      defaultView(other.defaultView),
      firstTrailingValue(other.firstTrailingValue),
      secondTrailingValue(other.secondTrailingValue),
      thirdTrailingValue(other.thirdTrailingValue) {
    if (other.sceneDisplayParameters) {
        sceneDisplayParameters = new RkSceneDisplayParameters(*other.sceneDisplayParameters);
    }
    if (other.plane) {
        SetPlane(*other.plane);
    }
    for (std::uint32_t i = 0; i < other.linkedItems.size; ++i) {
        const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(*other.linkedItems.data[i]));
        linkedItems.Append(item);
        item->AddReferenceFather(this, true);
    }
    if (other.tessellation) {
        tessellation = new RkMarkupTessData(*other.tessellation);
    }
    for (std::uint32_t i = 0; i < other.filters.size; ++i) {
        filters.Append(RkgCountedPtr<RkFilter>(new RkFilter(*other.filters.data[i])));
    }
}

// Takes over the placement alone, not the surface object. A surface without one clears the current
// plane and returns 0xFFFFFFFF; the copy constructor ignores that result and simply ends up
// without a plane.
std::uint32_t RkView::SetPlane(const RkgSurface& newPlane) {
    const RkgAxis2Placement* const placement = newPlane.GetPlacement();
    if (placement == nullptr) {
        plane.reset();
        return kNoPlacement;
    }
    return SetPlaneFromPlacement(*placement);
}
