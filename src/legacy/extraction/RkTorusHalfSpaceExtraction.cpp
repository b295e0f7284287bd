// Slot-40 extraction of the torus (its centre and two defining circles) and
// of the half-space solids (a copy of the bounding item, and the inside
// point of the variant that has one).

#include <cstdint>

#include "base/RkTypeIds.h"
#include "base/util/RkNumericHelpers.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/extraction/CsgExtraction.h"
#include "legacy/extraction/ExtractionItemNames.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgConic.h"

namespace {

using Output = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
using palvex::extraction::NameItem;

void Locate(RkRepresentationItem& item, RkCoordinateSystem* location) {
    if (location != nullptr) {
        item.AssignCoordinateSystem(location);
    }
}

void AppendCircle(const RkgAxis2Placement& placement, double radius, RkCoordinateSystem* location,
                  const RkWChar* key, const RkWChar* defaultText, Output& output) {
    RkgCountedPtr<RkgCurve> circle;
    if (MakeCircle(placement, radius, circle) != 0 || !circle) {
        return;
    }
    NameItem(*palvex::detail::AppendLocatedCurve(circle.GetPointer(), location, output), key, defaultText);
}

}  // namespace

std::uint32_t RkTorus::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    auto* centre = new RkPoint(Centre);
    Locate(*centre, location.GetPointer());
    NameItem(*centre, u"STEP:822", u"Torus position");
    palvex::detail::AppendExtracted(centre, output);

    RkgAxis2Placement frame;
    Frame3InitDefault(frame);
    if (Axis2PlacementFromAxis(frame, Centre, Axis) != 0) {
        return 0;
    }
    AppendCircle(frame, MajorRadius, location.GetPointer(), u"STEP:808", u"Torus major circle", output);

    // The minor circle stands in the plane of the axis and the frame's X, at
    // the major radius along X.
    const Point3 x = frame.GetXDirection();
    const Point3 z = frame.GetZDirection();
    const Point3 tubeCentre(Centre.x + x.x * MajorRadius, Centre.y + x.y * MajorRadius, Centre.z + x.z * MajorRadius);
    RkgAxis2Placement section;
    Frame3InitDefault(section);
    // A frame that cannot be built would leave the circle about the world
    // origin: no circle then.
    if (section.Initialize(tubeCentre, z, x, 0) != 0) {
        return 0;
    }
    AppendCircle(section, MinorRadius, location.GetPointer(), u"STEP:809", u"Torus minor circle", output);
    return 0;
}

std::uint32_t RkHalfSpaceSolid::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)parameters;
    (void)tolerance;
    output.size = 0;
    if (!BaseSurface || !BaseSurface->IsOfType(kRkRepresentationItemType)) {
        return 0;
    }
    RkRepresentationItem* const copy = BaseSurface->Clone();
    if (copy == nullptr) {
        return 0;
    }
    RkgCountedPtr<RkRepresentationItem> held(copy);
    (void)ApplyTransformationToItem(*copy, Transformation.Get());
    NameItem(*copy, u"STEP:1011", u"Base Surface");
    output.Append(held);
    return 0;
}

std::uint32_t RkHalfSpaceSolidWithPoint::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)RkHalfSpaceSolid::Extract(RkExtractParameters(parameters), tolerance, output);
    auto* inside = new RkPoint(InsidePoint);
    RkgCountedPtr<RkRepresentationItem> held(inside);
    (void)ApplyTransformationToItem(*inside, Transformation.Get());
    NameItem(*inside, u"STEP:1014", u"Inside Point");
    output.Append(held);
    return 0;
}
