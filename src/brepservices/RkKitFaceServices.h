#pragma once
// The NURBS-kit and B-rep-service entries the face services reach: the
// face-domain routines of three surface kinds, the kit's point projection,
// the curve-curve solves and the UV-curve computations.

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

// The face-domain entries the topology installs: forwards to
// ComputeBlendSurfaceFaceUVDomain, RkUVTools::ComputeTorusFaceUVBox and
// ComputeOffsetSurfaceFaceUVDomain. 200 when the face's surface is not of
// the routine's kind; 7 only after writing the face's UV domain.
PALVEX_API std::int32_t ComputeFaceUVDomainOnKind15039(RkTopoContext& context, const RkFace& face, Box2& out);
PALVEX_API std::int32_t ComputeFaceUVDomainOnTorus(RkTopoContext& context, const RkFace& face, Box2& out);
PALVEX_API std::int32_t ComputeFaceUVDomainOnOffsetSurface(RkTopoContext& context, const RkFace& face, Box2& out);

// The point projection surfaces of revolution are handed: the UV of the
// nearest point the kit finds on an adapter of the surface, -1 when it
// finds none.
PALVEX_API std::int32_t KitPointProjectionCallback(const RkgSurface& surface, const Point3& point, void* context,
                                                   Point2& out);

// The curve solves of the face UV computations, under the names the topology
// installs: RkCurveSolver::IntersectCurves and SolveCurveDistance.
PALVEX_API std::int32_t IntersectCurvesOverIntervals(const RkgCurve& curveA, const Interval& intervalA,
                                                     const RkgCurve& curveB, const Interval& intervalB,
                                                     const double* tolerance, RkgArray<RkSolverSolution>& out);
PALVEX_API std::int32_t SolveCurveCurveOverIntervals(const RkgCurve& curveA, const Interval& intervalA,
                                                     const RkgCurve& curveB, const Interval& intervalB,
                                                     const double* tolerance, bool kindFlag,
                                                     RkgArray<RkSolverSolution>& out, void* reserved);

// The UV curves of a 3D curve on a surface dropped by the kit on adapters
// of both, appended uncounted (see RkUVCurvesOnSurface.h).
PALVEX_API std::int32_t ComputeUVCurvesOnSurface(const RkgSurface& surface, const RkgCurve& curve,
                                                 const Interval& interval, const double* tolerance, double& value,
                                                 RkgArray<RkgCurve*>& out, std::uint8_t flag);
// The missing UV curves of the B-rep data, made through the kit
// (ComputeUVTrimCurves).
PALVEX_API std::int32_t ComputeUVCurvesWithKit(RkBrepData& data, std::uint8_t flag);
