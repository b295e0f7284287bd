/*
 * Carries points, ranges, boxes and frames between RKGEOM and the toolkit, and builds toolkit
 * mappers from RKGEOM parametrisations. Ranges and boxes pass one validity test first, since
 * copying the ends of an empty range would not give the other side's empty form. The value
 * conversions fill the caller's object and return it, so that a call can serve as an argument of
 * another, as in OrientedBox3FromKit. MakeKitParam1d instead hands out a new object and a status.
 */
#include "iw/rk/IwRkConversions.h"

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {
// A range of no length, such as (2, 2), is valid and kept; (5, 2) is not. A NaN end fails the
// comparison, so such a range counts as empty too.
bool Valid(double min, double max) noexcept { return max >= min; }
}  // namespace

IwVector2d& KitVector2dFromPoint2(IwVector2d& out, const Point2& in) { return out = IwVector2d{in.x, in.y}; }

Point2& Point2FromKitVector2d(Point2& out, const IwVector2d& in) { return out = Point2(in.x, in.y); }

IwVector3d& KitVector3dFromPoint3(IwVector3d& out, const Point3& in) { return out = IwVector3d{in.x, in.y, in.z}; }

Point3& Point3FromKitVector3d(Point3& out, const IwVector3d& in) { return out = Point3(in.x, in.y, in.z); }

IwExtent1d& KitExtent1dFromInterval(IwExtent1d& out, const Interval& in) {
    return out = Valid(in.min, in.max) ? IwExtent1d{in.min, in.max} : IwExtent1d{};
}

Interval& IntervalFromKitExtent1d(Interval& out, const IwExtent1d& in) {
    return out = Valid(in.min, in.max) ? Interval(in.min, in.max) : Interval();
}

IwExtent2d& KitExtent2dFromBox2(IwExtent2d& out, const Box2& in) {
    // One inverted direction empties the whole box: x (0, 4) with y (3, 1) gives the default
    // extent, not a box that still holds the x range.
    if (Valid(in.min.x, in.max.x) && Valid(in.min.y, in.max.y))
        return out = IwExtent2d{{in.min.x, in.max.x}, {in.min.y, in.max.y}};
    return out = IwExtent2d{};
}

Box2& Box2FromKitExtent2d(Box2& out, const IwExtent2d& in) {
    if (Valid(in.u.min, in.u.max) && Valid(in.v.min, in.v.max))
        return out = Box2(Point2(in.u.min, in.v.min), Point2(in.u.max, in.v.max));
    return out = Box2();
}

IwExtent3d& KitExtent3dFromBox3(IwExtent3d& out, const Box3& in) {
    if (Valid(in.min.x, in.max.x) && Valid(in.min.y, in.max.y) && Valid(in.min.z, in.max.z))
        return out = IwExtent3d{{in.min.x, in.max.x}, {in.min.y, in.max.y}, {in.min.z, in.max.z}};
    return out = IwExtent3d{};
}

Box3& Box3FromKitExtent3d(Box3& out, const IwExtent3d& in) {
    if (Valid(in.x.min, in.x.max) && Valid(in.y.min, in.y.max) && Valid(in.z.min, in.z.max))
        return out = Box3(Point3(in.x.min, in.y.min, in.z.min), Point3(in.x.max, in.y.max, in.z.max));
    return out = Box3();
}

IwAxis2Placement& KitAxis2PlacementFromRkg(IwAxis2Placement& out, const RkgAxis2Placement& in) {
    IwVector3d origin{}, x{}, y{};
    KitVector3dFromPoint3(origin, in.GetOrigin());
    KitVector3dFromPoint3(x, in.GetXDirection());
    KitVector3dFromPoint3(y, in.GetYDirection());
    // Only the origin and two directions travel; the third axis is not read from the source.
    out.Set(origin, x, y);
    return out;
}

RkgAxis2Placement& RkgAxis2PlacementFromKit(RkgAxis2Placement& out, const IwAxis2Placement& in) {
    Point3 origin, x, y;
    Point3FromKitVector3d(origin, in.GetOrigin());
    Point3FromKitVector3d(x, in.GetXAxis());
    Point3FromKitVector3d(y, in.GetYAxis());
    out.Initialize(origin, x, y, 0);
    return out;
}

IwOrientedBox& KitOrientedBoxFromRkg(IwOrientedBox& out, const OrientedBox3& in) {
    // All three ranges are tested before anything is built, so out is never a mix of converted
    // axes and an empty range.
    const Interval* const ranges[3] = {&in.xRange, &in.yRange, &in.zRange};
    for (const Interval* range : ranges)
        if (!Valid(range->min, range->max)) return out = IwOrientedBox{};
    IwOrientedBox box;
    KitVector3dFromPoint3(box.axes[0], in.xAxis);
    KitVector3dFromPoint3(box.axes[1], in.yAxis);
    KitVector3dFromPoint3(box.axes[2], in.zAxis);
    for (int k = 0; k < 3; ++k) KitExtent1dFromInterval(box.extents[k], *ranges[k]);
    return out = box;
}

OrientedBox3& OrientedBox3FromKit(OrientedBox3& out, const IwOrientedBox& in) {
    Point3 x, y, z;
    OrientedBox3SetAxes(out, Point3FromKitVector3d(x, in.axes[0]), Point3FromKitVector3d(y, in.axes[1]),
                        Point3FromKitVector3d(z, in.axes[2]));
    // Here each range is converted on its own: an empty one becomes an empty Interval while the
    // axes and the other two ranges stay filled.
    IntervalFromKitExtent1d(out.xRange, in.extents[0]);
    IntervalFromKitExtent1d(out.yRange, in.extents[1]);
    IntervalFromKitExtent1d(out.zRange, in.extents[2]);
    return out;
}

std::int32_t OrientedBox3SetAxes(OrientedBox3& box, const Point3& x, const Point3& y, const Point3& z) {
    box.xAxis = x;
    box.yAxis = y;
    box.zAxis = z;
    // The loop works on the box's own copies, so the caller's vectors keep their length.
    for (Point3* axis : {&box.xAxis, &box.yAxis, &box.zAxis})
        if (Vector3Normalize(*axis) != 0) return -1;
    return 0;
}

std::int32_t MakeKitParam1d(const RkgCountedObjectWithType* parametrisation, IwRkParam1d** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    // The type test must come before the cast below, which is unchecked.
    if (parametrisation == nullptr || !parametrisation->IsOfType(RkgTypeParam1d)) return 200;
    const auto* const param = static_cast<const RkgParam1d*>(parametrisation);
    IwExtent1d interval;
    // Example: an interval of (0, 360) with period 360 gives a periodic mapper whose window starts
    // at 0; the same interval on a kind that is not periodic gives the plain mapper with scale 1
    // and offset 0.
    KitExtent1dFromInterval(interval, param->GetInterval());
    // A periodic kind without a positive period does not repeat: no window to wrap into.
    if (param->IsOfType(RkgTypePeriodicParam1d) && param->GetPeriod() > 0.0)
        *out = new IwRkPeriodicParam1d(interval, param->GetInterval().min, param->GetPeriod());
    else
        *out = new IwRkParam1d(interval, 1.0, 0.0);
    return *out != nullptr ? 0 : 200;
}
