#pragma once
// How the representation engine reaches the plane of a markup's view. Views
// live on the model floor, so the load installs this slot before any
// markup is tessellated.

class RkgAxis2Placement;
class RkView;

namespace palvex::detail {

struct MarkupViewAccess {
    // The axis system of the view's annotation plane, null without one.
    const RkgAxis2Placement* (*planePlacement)(const RkView& view) noexcept = nullptr;
};

void InstallMarkupViewAccess(const MarkupViewAccess& access) noexcept;
// What the load installed.
const MarkupViewAccess& MarkupViews() noexcept;

}  // namespace palvex::detail
