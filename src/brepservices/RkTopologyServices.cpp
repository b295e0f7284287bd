/*
 * Fills the table of function pointers through which topology calls the B-rep services. Nothing is
 * called here; the table is returned by value, and a slot not assigned below keeps its default.
 */
#include "brepservices/RkTopologyServices.h"

#include "brepservices/RkCurveEndPoints.h"
#include "brepservices/RkKitFaceServices.h"
#include "brepservices/bridge/RkIwRecreation.h"

namespace palvex::detail {

BrepServiceAccess EvaluatorBrepServices() noexcept {
    BrepServiceAccess access;
    access.faceUVDomainOnBlendSurface = &::ComputeFaceUVDomainOnKind15039;
    access.faceUVDomainOnTorus = &::ComputeFaceUVDomainOnTorus;
    access.faceUVDomainOnOffsetSurface = &::ComputeFaceUVDomainOnOffsetSurface;
    access.pointProjection = &::KitPointProjectionCallback;
    access.intersectCurves = &::IntersectCurvesOverIntervals;
    access.solveCurveCurve = &::SolveCurveCurveOverIntervals;
    access.uvCurvesOnSurface = &::ComputeUVCurvesOnSurface;
    access.startPoint = &::EvaluateStartPoint;
    access.endPoint = &::EvaluateEndPoint;
    // This slot takes ComputeUVTrimCurves directly, not the ComputeUVCurvesWithKit entry.
    access.uvTrimCurves = &::ComputeUVTrimCurves;
    return access;
}

}  // namespace palvex::detail
