// Swept-area solids: copies of their contours and one construction line,
// the extrusion vector or the revolution axis.

#include <cmath>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/extraction/CsgExtraction.h"
#include "legacy/extraction/IntersectLineWithPlane.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/swap/RkStepProtectedInMemory.h"

using palvex::detail::NameIfUnnamed;

namespace {

// Turns swept solids into items that show how they were made. The shared swept-area step fills the
// output with transformed copies of the profile contours; the derived extractors run it first,
// then add at most one line measured from the first copy in the output. That order matters,
// because the line's start or extent is read from output.data[0]. Mode 2 ends the work after the
// contours. A line that cannot be built is dropped and the status stays 0.
Point3 Plus(const Point3& a, const Point3& b) { return Point3(a.x + b.x, a.y + b.y, a.z + b.z); }
Point3 Minus(const Point3& a, const Point3& b) { return Point3(a.x - b.x, a.y - b.y, a.z - b.z); }
Point3 Times(const Point3& a, double s) { return Point3(a.x * s, a.y * s, a.z * s); }
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The construction line of a swept solid rests on the first contour copy.
bool HasCurveFirst(const RkExtractionOutput& output) {
    // The size is tested before data[0] is read, and the pointer before its type, so an empty
    // output answers false.
    return output.size != 0 && output.data[0] && output.data[0]->IsOfType(kRkCurveType);
}

// The line first to second, located and named; nothing when RKGEOM
// refuses it (a zero extrusion among others).
void AppendConstructionLine(const Point3& first, const Point3& second, RkCoordinateSystem* location,
                            const RkWChar* key, const RkWChar* defaultText, RkExtractionOutput& output) {
    RkgCurve* line = nullptr;
    // The item is allocated only after the line exists, so a refusal leaves nothing to release and
    // the output as it was.
    if (MakeLineFromPoints(first, second, 3, line) != 0) {
        return;
    }
    auto* item = new RkCurve(line);
    if (location != nullptr) {
        (void)item->AssignCoordinateSystem(location);
    }
    NameIfUnnamed(*item, key, defaultText);
    palvex::detail::AppendExtracted(item, output);
}

// The plane's placement origin; false without plane or plane surface.
bool PlaneOrigin(RkPlane* plane, Point3& out) {
    if (plane == nullptr) {
        return false;
    }
    const RkgSurface* surface = plane->GetPlaneSurface();
    // The out point is written only on success, so callers must test the answer before they use
    // it.
    if (surface == nullptr || surface->GetPlacement() == nullptr) {
        return false;
    }
    out = surface->GetPlacement()->GetOrigin();
    return true;
}

}  // namespace

std::uint32_t RkSweptAreaSolid::Extract(RkExtractParameters parameters, double /*tolerance*/,
                                        RkExtractionOutput& output) {
    // A refusal is answered with 0, just like success. The derived extractors ignore this status
    // and look at the output itself.
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < Profiles.size; ++i) {
        const RkCurve* contour = Profiles.data[i].GetPointer();
        // With three profiles of which the second is null, the copies stand at output positions 0
        // and 1 but take the default names Contour 1 and Contour 3.
        if (contour == nullptr) {
            continue;
        }
        // A copy is made because the next step transforms the item, and the solid's own profile
        // must stay unchanged.
        auto* copy = new RkCurve(*contour);
        (void)ApplyTransformationToItem(*copy, Transformation.Get());
        // The index, not the count: a missing contour shows as a gap.
        NameIfUnnamed(*copy, u"STEP:818", u"Contour %d", static_cast<std::int32_t>(i + 1));
        palvex::detail::AppendExtracted(copy, output);
    }
    return 0;
}

std::uint32_t RkSolidOfLinearExtrusion::Extract(RkExtractParameters parameters, double tolerance,
                                                RkExtractionOutput& output) {
    (void)RkSweptAreaSolid::Extract(parameters, tolerance, output);
    // HasCurveFirst also guards the reads of output.data[0] below.
    if (parameters.Mode == 2 || !HasCurveFirst(output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    // With Direction (0, 0, 2) and Depth 5, a start at (1, 0, 0) gives an end at (1, 0, 10).
    Point3 start;
    if (GetCompositeCurveEnd(output.data[0], true, start, nullptr) != 0) {
        return 0;
    }
    // Direction as stored: Depth is measured in its length.
    AppendConstructionLine(start, Plus(start, Times(Direction, Depth)), location.GetPointer(), u"STEP:819",
                           u"Extrusion vector", output);
    return 0;
}

std::uint32_t RkTruncatedPrism::Extract(RkExtractParameters parameters, double tolerance,
                                        RkExtractionOutput& output) {
    (void)RkSweptAreaSolid::Extract(parameters, tolerance, output);
    // Mode 2 leaves before the planes are looked at, so it cannot report missing geometry. The
    // contour test comes later, so a prism without planes or a positive depth reports it even when
    // it has no contour.
    if (parameters.Mode == 2) {
        return 0;
    }
    // Both guards are named locals so that they last until the function returns, past the last use
    // of the planes.
    const RkStepProtectedInMemory firstGuard(FirstPlane.GetPointer());
    const RkStepProtectedInMemory secondGuard(SecondPlane.GetPointer());
    double length = Depth;
    // The negated test also catches a NaN depth. Plane origins (0, 0, 0) and (0, 3, 4) then give a
    // length of 5.
    if (!(Depth > 0.0)) {
        Point3 firstOrigin;
        Point3 secondOrigin;
        if (!PlaneOrigin(FirstPlane.GetPointer(), firstOrigin) || !PlaneOrigin(SecondPlane.GetPointer(), secondOrigin)) {
            // The data model allows a prism without its planes: the contours
            // stay, the line has no length to take.
            return kRkExtractionMissingGeometry;
        }
        const Point3 gap = Minus(secondOrigin, firstOrigin);
        length = std::sqrt(Dot(gap, gap));
    }
    if (!HasCurveFirst(output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    Point3 start;
    if (GetCompositeCurveEnd(output.data[0], true, start, nullptr) != 0) {
        return 0;
    }
    const Point3& direction = *AxisDirection();
    // The contour's start stands as the line's beginning when there is no first plane.
    Point3 from = start;
    if (FirstPlane) {
        (void)IntersectLineWithPlane(FirstPlane->GetPlaneSurface(), start, direction, from);
    }
    // This must follow the first intersection, since it counts from the point found there. It is
    // the line's end when there is no second plane: from (0, 0, 1) along (0, 0, 1) with length 4
    // it is (0, 0, 5).
    Point3 to = Plus(from, Times(direction, length));
    if (SecondPlane) {
        // Through the contour's start, as the first plane's meeting is.
        (void)IntersectLineWithPlane(SecondPlane->GetPlaneSurface(), start, direction, to);
    }
    AppendConstructionLine(from, to, location.GetPointer(), u"STEP:819", u"Extrusion vector", output);
    return 0;
}

std::uint32_t RkSolidOfRevolution::Extract(RkExtractParameters parameters, double tolerance,
                                           RkExtractionOutput& output) {
    (void)RkSweptAreaSolid::Extract(parameters, tolerance, output);
    if (parameters.Mode == 2 || !HasCurveFirst(output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    Point3 first;
    Point3 second;
    // The flag picks the end of the curve: true for its start, false for its other end.
    if (GetCompositeCurveEnd(output.data[0], true, first, nullptr) != 0 ||
        GetCompositeCurveEnd(output.data[0], false, second, nullptr) != 0) {
        return 0;
    }
    const Point3 gap = Minus(second, first);
    // With a tolerance of 0.001, ends less than 0.1 apart count as closed.
    if (std::sqrt(Dot(gap, gap)) < tolerance * 100.0) {
        // A closed contour has one end point: its box spans the axis instead.
        double box[6] = {0, 0, 0, 0, 0, 0};
        if (output.data[0]->ComputeBoundingBox(box, 0) == 0) {
            first = Point3(box[0], box[1], box[2]);
            second = Point3(box[3], box[4], box[5]);
        }
    }
    const Point3& axis = *AxisDirection();
    // Both points are dropped perpendicularly onto the axis. The dot product is not divided by the
    // axis's squared length, so the axis must be a unit vector. With the origin at zero and axis
    // (0, 0, 1), the point (3, 4, 7) becomes (0, 0, 7).
    first = Plus(AxisOrigin, Times(axis, Dot(Minus(first, AxisOrigin), axis)));
    second = Plus(AxisOrigin, Times(axis, Dot(Minus(second, AxisOrigin), axis)));
    AppendConstructionLine(first, second, location.GetPointer(), u"STEP:820", u"Revolution axis", output);
    return 0;
}
