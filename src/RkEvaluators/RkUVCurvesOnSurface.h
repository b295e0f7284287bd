#pragma once
// The UV curves of library 3D curves on library surfaces (the p-curve
// service), dropped by the NURBS kit, and the curve-surface solve handed to
// the geometry library's operations. The kit-based entries append their UV
// curves to the caller's array as uncounted objects (count 0), in the order
// the kit answers them; nothing is removed from the array first.
//
// Results: 0; -1 when the kit's projection fails (reported); otherwise a
// conversion's code (200 for a missing object, 20 for a kind without
// conversion) or an RKGEOM operation's code, unchanged. Curves appended
// before a failure stay in the array.

#include <cstdint>

#include "RkEvaluators/RkKitFaceServices.h"
#include "RkEvaluators/RkSolverSolution.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkgCurve;
class RkgSurface;

// ComputeUVCurvesOnSurface (declared with the face services) works on
// adapters of the library objects. This one converts both into exact kit
// geometry where they have it (B-spline curves and surfaces, planes) and
// leaves in *deviation the largest distance measured between the 3D curve
// and a UV piece mapped onto the surface (0.0 when no piece was measured).
PALVEX_API std::int32_t ComputeUVCurvesOnSurfaceExact(const RkgSurface& surface, const RkgCurve& curve,
                                                      const Interval& interval, const double* tolerance,
                                                      double* deviation, RkgArray<RkgCurve*>& out);
// The second attempt of the face-domain routines: the exact form above.
PALVEX_API std::int32_t ComputeUVCurvesOnSurfaceByConversion(const RkgSurface& surface, const RkgCurve& curve,
                                                             const Interval& interval, const double* tolerance,
                                                             double& deviation, RkgArray<RkgCurve*>& out);

// The points where the curve over the interval meets the surface over its
// domain: value the curve parameter, the surface's (u, v) in the start
// record's two parameters (the end record's for the end of an overlap,
// kind 2). -1 after a kit failure.
PALVEX_API std::int32_t IntersectCurveWithSurface(const RkgSurface& surface, const RkgCurve& curve,
                                                  const Interval& interval, const double* tolerance,
                                                  RkgArray<RkSolverSolution>& out);
