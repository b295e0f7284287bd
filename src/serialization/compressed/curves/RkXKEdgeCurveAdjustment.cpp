/*
 * Fits the boundary curve of a cone or torus face to given corner points. The cone and torus entry
 * points look at the curve's kind, and on a torus also at its axis, then hand over to one of four
 * operations. Circles are resized, moved or turned in the object the slot points to, so other
 * holders of that object see the change and a caller that needs the old curve must copy it first.
 * The straight replacement instead puts a new line in the slot.
 */
#include "serialization/compressed/curves/RkXKEdgeCurveAdjustment.h"

#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "serialization/compressed/core/RkXKGeometryUtilities.h"

namespace {

// Parallels have their axis within about 45 degrees of the torus axis.
constexpr double kParallelCosine = 0.707;

// Null stands for both an empty slot and a curve of another kind, so callers need one test only.
// The pointer is not counted and is good only while a counted pointer holds the curve.
RkgCircle* AsCircle(const RkgCountedPtr<RkgCurve>& curve) {
    if (curve.IsNull() || !curve->IsOfType(RkgTypeCircle)) {
        return nullptr;
    }
    return static_cast<RkgCircle*>(curve.GetPointer());
}

// The frame of a curve or surface; the world frame when it has none.
RkgAxis2Placement FrameOf(const RkgAxis2Placement* placement) {
    return placement != nullptr ? *placement : RkgAxis2Placement();
}

// The torus's frame; false when the surface is no torus.
bool TorusFrame(const RkgSurface& torus, RkgAxis2Placement& frame) {
    if (!torus.IsOfType(RkgTypeTorus)) {
        return false;
    }
    frame = FrameOf(torus.GetPlacement());
    return true;
}

// Moves the curve by `offset`: a placement at the offset with the world axes.
std::int32_t Translate(RkgCurve& curve, const Point3& offset) {
    RkgAxis2Placement move;
    move.Initialize(offset, Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return curve.Transform(move, nullptr);
}

}  // namespace

std::uint32_t FitCircleThroughPointOnAxis(const Point3& point, RkgCountedPtr<RkgCurve>& curve) {
    RkgCircle* circle = AsCircle(curve);
    if (circle == nullptr) {
        return 0;
    }
    // A copy, so origin and axis below keep their values from before the circle is changed.
    const RkgAxis2Placement frame = FrameOf(circle->GetPlacement());
    const Point3& origin = frame.GetOrigin();
    const Point3& axis = frame.GetZDirection();
    // The signed distance of the point's plane from the circle's centre, which relies on a unit
    // axis. With origin (0, 0, 0), axis (0, 0, 1) and point (3, 4, 5) the height is 5, the centre
    // (0, 0, 5) and the radius 5.
    const double height = Vector3Dot(Vector3Difference(point, origin), axis);
    const Point3 centre = Vector3Add(origin, Vector3Scale(axis, height));
    const double radius = Point3Distance(point, centre);
    circle->SetRadii(radius, radius);
    // Moving by a finite offset cannot fail; the radius is what matters.
    Translate(*circle, Vector3Difference(centre, origin));
    return 1;
}

std::uint32_t ReplaceByStraightCurve(const Point3& first, const Point3& second, RkgCountedPtr<RkgCurve>& curve) {
    Point3 direction = Vector3Difference(second, first);
    // Taken before the normalisation, which overwrites the direction.
    const double length = std::sqrt(Vector3Dot(direction, direction));
    if (Vector3Normalize(direction) != 0) {
        direction = Point3(1, 0, 0);
    }
    RkgCountedPtr<RkgCurve> line;
    if (MakeLine(first, direction, line) != 0 || line.IsNull()) {
        return 0;
    }
    // The parameter is arc length because the direction is a unit vector: from (0, 0, 0) to (0, 3,
    // 4) the line runs along (0, 0.6, 0.8) on [0, 5].
    if (line->SetInterval(Interval(0.0, length)) != 0) {
        return 0;
    }
    // The slot changes only here, so a failure above leaves the caller's curve in place.
    curve = line;
    return 1;
}

std::uint32_t AdjustConeEdgeCurve(const Point3& first, const Point3& second, RkgCountedPtr<RkgCurve>& curve) {
    if (AsCircle(curve) != nullptr) {
        return FitCircleThroughPointOnAxis(second, curve);
    }
    return ReplaceByStraightCurve(first, second, curve);
}

std::uint32_t FitTorusParallelCircle(const RkgSurface& torus, const Point3& a, const Point3& b,
                                     RkgCountedPtr<RkgCurve>& curve) {
    RkgCircle* circle = AsCircle(curve);
    RkgAxis2Placement frame;
    if (circle == nullptr || !TorusFrame(torus, frame)) {
        return 0;
    }
    const Point3& origin = frame.GetOrigin();
    const Point3& axis = frame.GetZDirection();
    double ha = 0.0;
    double hb = 0.0;
    if (RkgProjectPointOnLine(origin, axis, a, ha) != 0 || RkgProjectPointOnLine(origin, axis, b, hb) != 0) {
        return 0;
    }
    const Point3 footA = Vector3Add(origin, Vector3Scale(axis, ha));
    const Point3 footB = Vector3Add(origin, Vector3Scale(axis, hb));
    const Point3 centre = Vector3Scale(Vector3Add(footA, footB), 0.5);
    // A mean, so with unequal distances the circle meets neither point exactly: distances 3 and 5
    // give radius 4.
    const double radius = (Point3Distance(a, centre) + Point3Distance(b, centre)) / 2.0;
    circle->SetRadii(radius, radius);
    // The move is relative, hence the start from the circle's present centre. It only shifts, so
    // the circle keeps its own axis direction.
    const Point3 from = FrameOf(circle->GetPlacement()).GetOrigin();
    Translate(*circle, Vector3Difference(centre, from));
    return 1;
}

std::uint32_t RotateTorusMeridianCircle(const RkgSurface& torus, const Point3& a, const Point3& b,
                                        RkgCountedPtr<RkgCurve>& curve) {
    RkgAxis2Placement frame;
    if (AsCircle(curve) == nullptr || !TorusFrame(torus, frame)) {
        return 0;
    }
    const Point3& origin = frame.GetOrigin();
    const Point3& axis = frame.GetZDirection();
    // Drops the part along the axis, so that points at different heights on the tube still give
    // the pure turn about the axis.
    const auto onEquator = [&](const Point3& p) {
        return Vector3Difference(p, Vector3Scale(axis, Vector3Dot(Vector3Difference(p, origin), axis)));
    };
    const Point3 u = Vector3Difference(onEquator(a), origin);
    const Point3 w = Vector3Difference(onEquator(b), origin);
    double angle = 0.0;
    if (Vector3Angle(u, w, angle) != 0) {
        return 0;
    }
    // Turn about the axis oriented so that the angle takes u onto w.
    Point3 normal = Vector3Cross(u, w);
    // For a quarter turn from (1, 0, 0) to (0, -1, 0) about (0, 0, 1) the cross product is (0, 0,
    // -1), so the axis is negated. Parallel directions give no cross product and keep the axis,
    // which serves for no turn and for a half turn alike.
    Point3 direction = axis;
    if (Vector3Normalize(normal) == 0 && Vector3Dot(normal, axis) < 0.0) {
        direction = Vector3Negate(axis);
    }
    RkgAxis2Placement rotation;
    if (RotatePlacement(rotation, origin, direction, angle) != 0) {
        return 0;
    }
    return curve->Transform(rotation, nullptr) == 0 ? 1 : 0;
}

std::uint32_t AdjustTorusEdgeCurve(const RkgSurface& torus, const Point3& first, const Point3& second,
                                   const Point3& third, RkgCountedPtr<RkgCurve>& curve) {
    const RkgCircle* circle = AsCircle(curve);
    RkgAxis2Placement frame;
    if (circle == nullptr || !TorusFrame(torus, frame)) {
        return 0;
    }
    // Both axes are copies, normalised so that their dot product is the cosine of the angle
    // between them.
    Point3 circleAxis = FrameOf(circle->GetPlacement()).GetZDirection();
    Point3 torusAxis = frame.GetZDirection();
    if (Vector3Normalize(circleAxis) != 0 || Vector3Normalize(torusAxis) != 0) {
        return 0;
    }
    // The absolute value lets a circle whose axis points against the torus axis count as a
    // parallel too.
    if (std::fabs(Vector3Dot(circleAxis, torusAxis)) > kParallelCosine) {
        return FitTorusParallelCircle(torus, second, third, curve);
    }
    return RotateTorusMeridianCircle(torus, first, third, curve);
}

bool BuildConeSideCurve(const Point3& first, const Point3& second, RkgCountedPtr<RkgCurve>& curve) {
    return AdjustConeEdgeCurve(first, second, curve) != 0;
}

// The caller passes all three corners because which two are used is settled only when the axes are
// compared.
bool BuildTorusSideCircle(const RkgSurface& torus, const Point3& first, const Point3& second, const Point3& third,
                          RkgCountedPtr<RkgCurve>& curve) {
    return AdjustTorusEdgeCurve(torus, first, second, third, curve) != 0;
}
