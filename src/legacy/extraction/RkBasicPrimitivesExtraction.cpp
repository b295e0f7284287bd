// Construction curves of the basic primitives: unnamed curve items placed by
// the operand's Transformation. The tolerance is not used.

#include <cmath>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/extraction/CsgExtraction.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

using palvex::detail::AppendLocatedCurve;

namespace {

constexpr double kPi = 3.14159265358979323846;

Point3 Plus(const Point3& a, const Point3& b) { return Point3(a.x + b.x, a.y + b.y, a.z + b.z); }
Point3 Times(const Point3& a, double s) { return Point3(a.x * s, a.y * s, a.z * s); }
bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A circle is made only about a finite centre: RKGEOM would place one at NaN.
std::int32_t MakeFiniteCircle(const RkgAxis2Placement& placement, double radius, RkgCurve*& out) {
    out = nullptr;
    // Only the centre is tested here; the radius is left to MakeCircle. Since out is already null,
    // a caller never sees a stale pointer after a refusal.
    if (!Finite(placement.GetOrigin())) {
        return -1;
    }
    return MakeCircle(placement, radius, out);
}

// The segment first to second as a located item; nothing when RKGEOM refuses it.
std::int32_t AppendSegment(const Point3& first, const Point3& second, RkCoordinateSystem* location,
                           RkExtractionOutput& output) {
    RkgCurve* line = nullptr;
    const std::int32_t status = MakeLineFromPoints(first, second, 3, line);
    if (status == 0) {
        // The new curve item adopts the raw line, so nothing is left to release here. The status
        // goes back because the block treats a refused segment as a failure, while the cylinder
        // and the cone carry on without it.
        AppendLocatedCurve(line, location, output);
    }
    return status;
}

// The circle of radius about origin in the plane normal to axis; nothing
// when the axis or the radius is unusable. Answers the item or null.
RkCurve* AppendAxialCircle(const Point3& origin, const Point3& axis, double radius, RkCoordinateSystem* location,
                           RkExtractionOutput& output) {
    RkgAxis2Placement placement;
    if (Axis2PlacementFromAxis(placement, origin, axis) != 0) {
        return nullptr;
    }
    RkgCurve* circle = nullptr;
    if (MakeFiniteCircle(placement, radius, circle) != 0) {
        return nullptr;
    }
    return AppendLocatedCurve(circle, location, output);
}

// The circle in the plane of the two world directions through centre.
void AppendPlanarCircle(const Point3& centre, const Point3& x, const Point3& y, double radius,
                        RkCoordinateSystem* location, RkExtractionOutput& output) {
    RkgAxis2Placement placement;
    (void)placement.Initialize(centre, x, y, 0);
    RkgCurve* circle = nullptr;
    if (MakeFiniteCircle(placement, radius, circle) == 0) {
        AppendLocatedCurve(circle, location, output);
    }
}

// The coordinate system of the first item the solid part gave, which the
// cavity's curves share as it is; none when that part gave nothing.
RkCoordinateSystem* FirstItemSystem(const RkExtractionOutput& output) {
    // Slot 0 is whichever item succeeded first: the axis segment of a cylinder or, if that was
    // refused, its circle. The pointer is borrowed from an item that the output keeps alive.
    return output.size != 0 && output.data[0] ? output.data[0]->GetCoordinateSystem() : nullptr;
}

}  // namespace

std::uint32_t RkBlock::Extract(RkExtractParameters parameters, double /*tolerance*/, RkExtractionOutput& output) {
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    // One system is made per call and handed to both items. It stays null without a
    // Transformation, and the items then get no system.
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    const Point3& o = Placement.GetOrigin();
    // The corners go round the base in order. With the origin at 0, axes along the world's,
    // XLength 4 and YLength 2 they are (0,0,0), (4,0,0), (4,2,0) and (0,2,0); the repeated first
    // corner lets the loop make the closing side like the others.
    const Point3 p1 = Plus(o, Times(Placement.GetXDirection(), XLength));
    const Point3 p2 = Plus(p1, Times(Placement.GetYDirection(), YLength));
    const Point3 p3 = Plus(o, Times(Placement.GetYDirection(), YLength));
    const Point3 corners[5] = {o, p1, p2, p3, o};
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    for (int i = 0; i < 4; ++i) {
        RkgCountedPtr<RkgCurve> side;
        if (MakeLineFromPoints(corners[i], corners[i + 1], 3, side) != 0) {
            // Nothing has been appended yet, so a refused side returns with an empty output.
            return kRkExtractionFailed;
        }
        sides.Append(side);
    }
    RkgCurve* contour = nullptr;
    // A contour that cannot be built is skipped without failing the call, and the height edge is
    // still tried.
    if (MakeCompositeCurve(sides, true, nullptr, 3, contour) == 0) {
        AppendLocatedCurve(contour, location.GetPointer(), output);
    }
    const Point3 top = Plus(o, Times(Placement.GetZDirection(), ZLength));
    // Unlike the contour, a refused height edge fails the call; the contour appended before it
    // stays in the output.
    if (AppendSegment(o, top, location.GetPointer(), output) != 0) {
        return kRkExtractionFailed;
    }
    return 0;
}

std::uint32_t RkRightCircularCylinder::Extract(RkExtractParameters parameters, double /*tolerance*/,
                                               RkExtractionOutput& output) {
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    // Axis as stored: its length scales the segment.
    (void)AppendSegment(Origin, Plus(Origin, Times(Axis, Height)), location.GetPointer(), output);
    (void)AppendAxialCircle(Origin, Axis, Radius, location.GetPointer(), output);
    // The segment and the circle are independent: either may be refused and the other still comes
    // out, with status 0 in both cases.
    return 0;
}

std::uint32_t RkHollowCylinder::Extract(RkExtractParameters parameters, double tolerance,
                                        RkExtractionOutput& output) {
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    (void)RkRightCircularCylinder::Extract(parameters, tolerance, output);
    // The base extraction empties the output again, so it must run before the bore is appended.
    // The bore comes last, after whatever the base produced.
    RkgAxis2Placement placement;
    if (Axis2PlacementFromAxis(placement, Origin, Axis) != 0) {
        // The base needs the same placement for its own circle, so an unusable axis costs both
        // circles and leaves at most the axis segment.
        return 0;
    }
    RkgCurve* bore = nullptr;
    if (MakeFiniteCircle(placement, InnerRadius, bore) == 0) {
        auto* item = new RkCurve(bore);
        // Asking GetOperandCoordinateSystem again would make a second, separate system; taking the
        // first item's pointer keeps the bore on the one the outer curves use. It is null when the
        // base gave no item.
        item->SetCoordinateSystem(FirstItemSystem(output));
        palvex::detail::AppendExtracted(item, output);
    }
    return 0;
}

std::uint32_t RkRightCircularCone::Extract(RkExtractParameters parameters, double /*tolerance*/,
                                           RkExtractionOutput& output) {
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    // The body extends against Axis from Origin, where Radius applies. With Origin at 0, Axis
    // (0,0,1) and Height 10, the far end is (0,0,-10), and the segment runs from there back to
    // Origin.
    const Point3 far = Plus(Origin, Times(Axis, -Height));
    (void)AppendSegment(far, Origin, location.GetPointer(), output);
    (void)AppendAxialCircle(Origin, Axis, Radius, location.GetPointer(), output);
    // SemiAngle is in degrees, and a positive one widens the cone towards the far end: Radius 5,
    // SemiAngle 45 and Height 10 give 5 + 1 * 10 = 15. A far radius that MakeCircle refuses just
    // leaves that circle out.
    const double farRadius = Radius + std::tan(SemiAngle * kPi / 180.0) * Height;
    (void)AppendAxialCircle(far, Axis, farRadius, location.GetPointer(), output);
    return 0;
}

std::uint32_t RkSphere::Extract(RkExtractParameters parameters, double /*tolerance*/, RkExtractionOutput& output) {
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    // The two circles lie in the planes of X and Y and of X and Z, so they cross at right angles
    // along X. The directions are fixed, so any rotation can come only from the shared location.
    AppendPlanarCircle(Centre, Point3(1, 0, 0), Point3(0, 1, 0), Radius, location.GetPointer(), output);
    AppendPlanarCircle(Centre, Point3(1, 0, 0), Point3(0, 0, 1), Radius, location.GetPointer(), output);
    return 0;
}

std::uint32_t RkHollowSphere::Extract(RkExtractParameters parameters, double tolerance,
                                      RkExtractionOutput& output) {
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    (void)RkSphere::Extract(parameters, tolerance, output);
    // Read after the sphere part, which empties and refills the output, and before any cavity
    // circle is added, so both cavity circles get the outer circles' system.
    RkCoordinateSystem* const shared = FirstItemSystem(output);
    // The same planes in the same order as the sphere's circles. When all four are made, items 0
    // and 1 are the outer circles and items 2 and 3 the cavity's in matching planes.
    const Point3 planes[2][2] = {{Point3(1, 0, 0), Point3(0, 1, 0)}, {Point3(1, 0, 0), Point3(0, 0, 1)}};
    for (const auto& plane : planes) {
        RkgAxis2Placement placement;
        (void)placement.Initialize(Centre, plane[0], plane[1], 0);
        RkgCurve* cavity = nullptr;
        // A refused InnerRadius leaves the outer circles standing alone, still with status 0.
        if (MakeFiniteCircle(placement, InnerRadius, cavity) == 0) {
            auto* item = new RkCurve(cavity);
            item->SetCoordinateSystem(shared);
            palvex::detail::AppendExtracted(item, output);
        }
    }
    return 0;
}
