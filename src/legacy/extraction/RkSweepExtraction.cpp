// Slot-40 extraction of sweeps, swept volumes, pipes and general sweeps:
// copies of their curves, the pulling-direction line and the pipe's section
// circles. Nothing here builds the swept solid.

#include <cmath>
#include <cstdint>

#include "base/util/RkNumericHelpers.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/extraction/CsgExtraction.h"
#include "legacy/extraction/ExtractionItemNames.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

using Output = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
using palvex::detail::AppendLocatedCurve;
using palvex::extraction::FormatItemName;
using palvex::extraction::NameItem;

// A copy of one of the primitive's curves, moved by its placement and named
// by key unless the curve brought a name; unnamed for a null key.
void AppendCurveCopy(const RkCurve& curve, const RkCartesianTransformation3d* placement, const RkWChar* key,
                     const RkWChar* defaultText, Output& output) {
    // The work is done on a copy, so that the primitive's own curve is neither moved nor renamed.
    auto* copy = new RkCurve(curve);
    RkgCountedPtr<RkRepresentationItem> held(copy);
    (void)ApplyTransformationToItem(*copy, placement);
    if (key != nullptr && !copy->HasName()) {
        NameItem(*copy, key, defaultText);
    }
    output.Append(held);
}

}  // namespace

// Appends in the order profile, spine, direction line. A later step that ends early leaves the
// earlier copies in the output, also when the status reports missing geometry.
std::uint32_t RkSweep::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    const RkCartesianTransformation3d* const placement = Transformation.Get();
    if (Profile) {
        AppendCurveCopy(*Profile, placement, u"STEP:815", u"Profile", output);
    }
    if (Spine) {
        AppendCurveCopy(*Spine, placement, u"STEP:816", u"Spine", output);
    }
    const Point3& pull = PullingDirection;
    // Written as a negated comparison so that a NaN length ends here too, as a zero vector does;
    // both mean no direction line and still answer 0.
    if (!(std::sqrt(pull.x * pull.x + pull.y * pull.y + pull.z * pull.z) > 0.0)) {
        return 0;
    }
    // The line starts at the profile: a direction without one has nowhere to go.
    if (!Profile) {
        return kRkExtractionMissingGeometry;
    }
    Point3 start;
    // Reads the start from Profile itself, not from the copy moved above. The line is therefore in
    // the primitive's own coordinates and gets its place from the coordinate system fetched below.
    if (GetCompositeCurveEnd(RkgCountedPtr<RkRepresentationItem>(Profile.GetPointer()), true, start, nullptr) != 0) {
        return 0;
    }
    RkgCountedPtr<RkgCurve> line;
    // The vector's length is the line's length: start (1,0,0) with pull (0,0,5) ends at (1,0,5).
    const Point3 end(start.x + pull.x, start.y + pull.y, start.z + pull.z);
    if (MakeLineFromPoints(start, end, 3, line) != 0 || !line) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    NameItem(*AppendLocatedCurve(line.GetPointer(), location.GetPointer(), output), u"STEP:817",
             u"Pulling direction");
    return 0;
}

// Drops the status of the sweep: a pulling direction without a profile is missing geometry there
// but 0 here, with any spine copy still in the output.
std::uint32_t RkVvol::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    output.size = 0;
    (void)RkSweep::Extract(RkExtractParameters(parameters), tolerance, output);
    return 0;
}

// Gives the spine copy first, then circles for the outer and inner radius at the spine's start,
// set up from its tangent there. Only a missing spine is reported; a failure after it answers 0
// with what was made so far.
std::uint32_t RkPipe::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    (void)tolerance;
    if (!palvex::detail::BeginExtraction(parameters, output)) {
        return 0;
    }
    if (!Spine) {
        return kRkExtractionMissingGeometry;
    }
    // The null key means no default name is given; the copy keeps one it brought along.
    AppendCurveCopy(*Spine, Transformation.Get(), nullptr, nullptr, output);
    Point3 start;
    Point3 tangent;
    // Taken from the unmoved Spine, so the circles, like the sweep's direction line, are placed by
    // a coordinate system and not by the transformation.
    if (GetCompositeCurveEnd(RkgCountedPtr<RkRepresentationItem>(Spine.GetPointer()), true, start, &tangent) != 0) {
        return 0;
    }
    RkgAxis2Placement section;
    Frame3InitDefault(section);
    if (Axis2PlacementFromAxis(section, start, tangent) != 0) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> location;
    (void)GetOperandCoordinateSystem(*this, location);
    const double radii[2] = {Radius, InnerRadius};
    // Radii 10 and 8 give two circles, 10 and 0 give one. The zero test covers the inner radius
    // alone; an outer radius of 0 still goes to MakeCircle, whose answer decides.
    for (std::uint32_t i = 0; i < 2; ++i) {
        // A solid pipe has no inner wall.
        if (i == 1 && radii[i] == 0.0) {
            break;
        }
        RkgCountedPtr<RkgCurve> circle;
        // A circle that can't be made is skipped, and the other is still tried.
        if (MakeCircle(section, radii[i], circle) == 0 && circle) {
            (void)AppendLocatedCurve(circle.GetPointer(), location.GetPointer(), output);
        }
    }
    return 0;
}

// The swept area's own items come first, then a clone of each contour of the further definitions.
// The base status is dropped, so the answer is 0 either way.
std::uint32_t RkSgen::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    output.size = 0;
    (void)RkSweptAreaSolid::Extract(RkExtractParameters(parameters), tolerance, output);
    // Mode 2 ends with the base items alone.
    if (parameters.Mode == 2) {
        return 0;
    }
    // Every further section sits where the first main contour does; without
    // one it takes no system.
    RkCoordinateSystem* const first =
        output.size != 0 && output.data[0] ? output.data[0]->GetCoordinateSystem() : nullptr;
    // Null definitions and contours are skipped but keep their number, so the names below give
    // positions in the arrays and may have gaps.
    for (std::uint32_t i = 0; i < Definitions.size; ++i) {
        const RkSgenDefinition* const definition = Definitions.data[i].GetPointer();
        if (definition == nullptr) {
            continue;
        }
        for (std::uint32_t j = 0; j < definition->Contours.size; ++j) {
            const RkCurve* const contour = definition->Contours.data[j].GetPointer();
            if (contour == nullptr) {
                continue;
            }
            RkRepresentationItem* const copy = contour->Clone();
            RkgCountedPtr<RkRepresentationItem> held(copy);
            // Replaces whatever system the clone brought, with null when the first item has none.
            copy->SetCoordinateSystem(first);
            // Numbers start at 1: i = 0 and j = 2 give "Additional Contour 1:3" with the default
            // text. A name the contour already had is overwritten, unlike in AppendCurveCopy.
            copy->SetName(FormatItemName(u"STEP:821", u"Additional Contour %d:%d", static_cast<int>(i + 1),
                                         static_cast<int>(j + 1)));
            output.Append(held);
        }
    }
    return 0;
}
