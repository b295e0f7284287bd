// The defining values of the elementary surfaces with their placement and
// scale, as the extraction reads them.

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

}  // namespace

void RkgParamSurface::CopyTransformation(RkgAxis2Placement& placement, Point3& scale) const {
    const RkgTransformation* const own = GetTransformationData();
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
