/*
 * Sets the frame's shape through three setters that share the box, the kind and the curve. Each
 * setter runs its checks, and the geometry calls that can fail, before its first assignment, so a
 * nonzero status leaves the previous frame as it was.
 */
#include "visual/drawing/RkDrwClipFrame.h"

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;

}  // namespace

RkDrwClipFrame::RkDrwClipFrame() noexcept = default;

RkDrwClipFrame::~RkDrwClipFrame() = default;

std::uint32_t RkDrwClipFrame::SetRectangle(const Box2& newBox) {
    if (newBox.max.x < newBox.min.x || newBox.max.y < newBox.min.y) {
        return kBadArgument;
    }
    box = newBox;
    kind = kRectangle;
    return 0;
}

std::uint32_t RkDrwClipFrame::SetCircle(const Point2& centre, double radius) {
    RkgAxis2Placement placement;
    // The centre at z = 0 with the X and Y unit axes puts the circle in the drawing's own plane.
    placement.Initialize(Point3(centre.x, centre.y, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgCurve> circle;
    if (const std::int32_t status = MakeCircle(placement, radius, circle); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    circle->PrepareCircle();
    // Centre (10, 5) with radius 2 gives the box (8, 3) to (12, 7).
    box = Box2(Point2(centre.x - radius, centre.y - radius), Point2(centre.x + radius, centre.y + radius));
    kind = kCircle;
    curve = circle;
    return 0;
}

std::uint32_t RkDrwClipFrame::SetCurve(const RkgCountedPtr<RkgCurve>& newCurve) {
    if (newCurve.IsNull()) {
        return kMissing;
    }
    if (newCurve->GetDimension() != 2 || !newCurve->IsClosed()) {
        return kBadArgument;
    }
    Box3 bounds;
    if (const std::int32_t status = newCurve->ComputeBox(newCurve->GetInterval(), bounds); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    // The curve passed the 2D test above, so the z range of its bounds is dropped.
    box = Box2(Point2(bounds.min.x, bounds.min.y), Point2(bounds.max.x, bounds.max.y));
    kind = kCurve;
    curve = newCurve;
    return 0;
}

void RkDrwClipFrame::ReleaseCurve() { curve.Release(); }
