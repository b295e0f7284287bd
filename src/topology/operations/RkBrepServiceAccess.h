#pragma once
// How topology reaches the NURBS-kit and B-rep-service entries it calls (the
// face-domain routines, the point projection, the curve-curve solves, the UV
// curves of a 3D curve, the curve end points, the UV curves of a whole B-rep
// data made by the kit). They live in brepservices,
// above topology, so the session installs them at load. Until then each
// answers -1, the status of a missing kit.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "topology/operations/RkSolverSolution.h"

class RkBrepData;
class RkFace;
class RkTopoContext;
class RkgCurve;
class RkgSurface;

namespace palvex::detail {

struct BrepServiceAccess {
    using FaceUVDomain = std::int32_t (*)(RkTopoContext& context, const RkFace& face, Box2& out);
    using CurveEnd = std::int32_t (*)(const RkgCurve& curve, std::uint8_t orientation, Point3& out,
                                      const Interval* interval);

    // ComputeFaceUVDomainOnKind15039, ...OnTorus and ...OnOffsetSurface.
    FaceUVDomain faceUVDomainOnBlendSurface = nullptr;
    FaceUVDomain faceUVDomainOnTorus = nullptr;
    FaceUVDomain faceUVDomainOnOffsetSurface = nullptr;
    // KitPointProjectionCallback.
    std::int32_t (*pointProjection)(const RkgSurface& surface, const Point3& point, void* context,
                                    Point2& out) = nullptr;
    // IntersectCurvesOverIntervals.
    std::int32_t (*intersectCurves)(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                    const Interval& intervalB, const double* tolerance,
                                    RkgArray<RkSolverSolution>& out) = nullptr;
    // SolveCurveCurveOverIntervals.
    std::int32_t (*solveCurveCurve)(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                    const Interval& intervalB, const double* tolerance, bool kindFlag,
                                    RkgArray<RkSolverSolution>& out, void* reserved) = nullptr;
    // ComputeUVCurvesOnSurface.
    std::int32_t (*uvCurvesOnSurface)(const RkgSurface& surface, const RkgCurve& curve, const Interval& interval,
                                      const double* tolerance, double& value, RkgArray<RkgCurve*>& out,
                                      std::uint8_t flag) = nullptr;
    // EvaluateStartPoint and EvaluateEndPoint.
    CurveEnd startPoint = nullptr;
    CurveEnd endPoint = nullptr;
    // ComputeUVTrimCurves.
    std::int32_t (*uvTrimCurves)(RkBrepData* data, std::uint8_t flag) = nullptr;
};

// A null entry keeps the one in place. Exported so that tests can stand in
// for a service that has not landed.
PALVEX_API void InstallBrepServiceAccess(const BrepServiceAccess& access) noexcept;
// What the load installed, every entry set.
PALVEX_API const BrepServiceAccess& BrepServices() noexcept;

}  // namespace palvex::detail
