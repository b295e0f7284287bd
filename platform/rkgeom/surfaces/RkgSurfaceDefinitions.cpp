// The defining values of the elementary surfaces with their placement and
// scale, as the extraction reads them.

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// Hands out the values that define a surface. The elementary kinds return their radii and angles
// as held and leave the surface's move to the caller, as a placement and a scale triple from
// CopyTransformation. Revolutions, extrusions and blends apply the move to the curves they give
// out, through PlacedCurve. Fillet curves are taken from the surface itself as iso-curves at
// values of its own domain.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The defining curves live in the surface's own frame: a moved surface
// hands out a copy carrying its move, an unmoved one the curve itself.
std::int32_t PlacedCurve(const RkgParamSurface& surface, const RkgCurve* curve, bool alwaysCopy,
                         RkgCountedPtr<RkgCurve>& out) {
    // Cleared first, so a failure cannot leave a curve from an earlier call in the caller's
    // pointer.
    out = nullptr;
    if (curve == nullptr) {
        return RkgStatusUndefined;
    }
    const RkgTransformation* const own = surface.GetTransformationData();
    if (own == nullptr && !alwaysCopy) {
        // The const is dropped only to share the curve by count: a change made through the result
        // changes the surface's own curve too.
        out = const_cast<RkgCurve*>(curve);
        return RkgStatusSuccess;
    }
    std::int32_t status = curve->Clone(out);
    // An unmoved surface gets here only with alwaysCopy set, and its clone needs no
    // transformation.
    if (status == RkgStatusSuccess && own != nullptr) {
        const Point3 scale = own->GetScaleVector();
        status = out->Transform(own->GetPlacement(), &scale);
    }
    // Drops a clone that was made but could not be transformed, so out holds a curve only on
    // success.
    if (status != RkgStatusSuccess) {
        out = nullptr;
    }
    return status;
}

}  // namespace

void RkgParamSurface::CopyTransformation(RkgAxis2Placement& placement, Point3& scale) const {
    const RkgTransformation* const own = GetTransformationData();
    // Without a transformation the default placement and unit factors are given, so both outputs
    // are set in either case.
    if (own == nullptr) {
        placement = RkgAxis2Placement();
        scale = Point3(1.0, 1.0, 1.0);
        return;
    }
    placement = own->GetPlacement();
    scale = own->GetScaleVector();
}

std::int32_t RkgCylinder::GetDefinition(RkgAxis2Placement& placementOut, double& radiusOut, Point3& scaleOut) const {
    CopyTransformation(placementOut, scaleOut);
    radiusOut = radius;
    return RkgStatusSuccess;
}

std::int32_t RkgCone::GetDefinition(RkgAxis2Placement& placementOut, double& radiusOut, double& semiAngleDegreesOut,
                                    bool& reversedOut, Point3& scaleOut) const {
    CopyTransformation(placementOut, scaleOut);
    radiusOut = radius;
    // The angle is held in radians: 0.785398 goes out as 0.785398 * 57.29578 = 45 degrees.
    semiAngleDegreesOut = semiAngle * kDegreesPerRadian;
    reversedOut = false;
    return RkgStatusSuccess;
}

std::int32_t RkgSphere::GetDefinition(RkgAxis2Placement& placementOut, double& radiusOut, Point3& scaleOut) const {
    CopyTransformation(placementOut, scaleOut);
    radiusOut = radius;
    return RkgStatusSuccess;
}

std::int32_t RkgTorus::GetDefinition(RkgAxis2Placement& placementOut, double& majorOut, double& minorOut,
                                     Point3& scaleOut) const {
    CopyTransformation(placementOut, scaleOut);
    majorOut = majorRadius;
    minorOut = minorRadius;
    return RkgStatusSuccess;
}

std::int32_t RkgSurfOfRevolution::GetDefinition(RkgCountedPtr<RkgCurve>& generatrixOut, Point3& originOut,
                                                Point3& directionOut) const {
    const RkgTransformation* const own = GetTransformationData();
    // The origin goes through as a point and the axis as a vector; the two calls must not be
    // exchanged, since a direction has no position to translate.
    originOut = own != nullptr ? own->TransformPoint(axis.GetOrigin()) : axis.GetOrigin();
    directionOut = own != nullptr ? own->TransformVector(axis.GetZDirection()) : axis.GetZDirection();
    return PlacedCurve(*this, profile.GetPointer(), false, generatrixOut);
}

std::int32_t RkgSurfOfExtrusion::GetDefinition(RkgCountedPtr<RkgCurve>& profileOut, Point3& ownSweepOut) const {
    // The sweep goes out in the surface's own frame although the profile comes back placed;
    // GetExtrusionDirection gives the transformed sweep.
    ownSweepOut = sweepVector;
    return PlacedCurve(*this, baseCurve.GetPointer(), false, profileOut);
}

Point3 RkgSurfOfExtrusion::GetExtrusionDirection() const {
    const RkgTransformation* const own = GetTransformationData();
    return own != nullptr ? own->TransformVector(sweepVector) : sweepVector;
}

std::int32_t RkgBlend01Surface::GetPlacedDefinition(RkgCountedPtr<RkgCurve>& railOut,
                                                    RkgCountedPtr<RkgCurve>& spineOut,
                                                    RkgCountedPtr<RkgCurve>& thirdOut) const {
    railOut = nullptr;
    spineOut = nullptr;
    thirdOut = nullptr;
    // Curves 0 and 1 are required. Curve 2 is optional: without it the call still succeeds and
    // thirdOut stays null.
    if (!curves[0] || !curves[1]) {
        return RkgStatusUndefined;
    }
    // The rail is curve 1 and the spine curve 0, the reverse of their order in the array. Copies
    // are forced even for an unmoved surface, so the results are not the surface's own curves.
    std::int32_t status = PlacedCurve(*this, curves[1].GetPointer(), true, railOut);
    if (status == RkgStatusSuccess) {
        status = PlacedCurve(*this, curves[0].GetPointer(), true, spineOut);
    }
    if (status == RkgStatusSuccess && curves[2]) {
        status = PlacedCurve(*this, curves[2].GetPointer(), true, thirdOut);
    }
    // All or nothing: if the spine fails after the rail was copied, the rail is released again.
    if (status != RkgStatusSuccess) {
        railOut = nullptr;
        spineOut = nullptr;
        thirdOut = nullptr;
    }
    return status;
}

// Across the sections at the fraction of the first parameter's range.
std::int32_t RkgFilletSurface::GetSpineCurve(RkgCountedPtr<RkgCurve>& out) const {
    Box2 domain;
    GetUVDomain(domain);
    // A range from 2 to 6 gives 2 + 4 * 0.5 = 4.
    const double middle = domain.min.x + (domain.max.x - domain.min.x) * 0.5;
    return GetIsoCurve(&middle, nullptr, true, out);
}

// Index 0 gives the iso-curve at the lower end of the first parameter, index 1 the one at the
// upper end. A larger index is refused with out already null.
std::int32_t RkgFilletSurface::GetRailCurve(std::uint32_t index, RkgCountedPtr<RkgCurve>& out) const {
    out = nullptr;
    if (index > 1) {
        return RkgStatusBadArgument;
    }
    Box2 domain;
    GetUVDomain(domain);
    const double side = index == 0 ? domain.min.x : domain.max.x;
    return GetIsoCurve(&side, nullptr, true, out);
}
