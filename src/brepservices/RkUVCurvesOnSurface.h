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

#include "brepservices/RkKitFaceServices.h"
#include "brepservices/RkCurveSolution.h"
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

// The UV curve of the 3D curve by the geometry library alone: its image in
// the surface's parameters (ProjectCurveOnSurface) approximated within
// *tolerance (ApproximateCurveWithTolerance, which may raise *tolerance).
// The curve result and *toleranceResult (when given) are null and 0.0
// first; on success they receive the approximation and the tolerance it
// reached. The 64-bit argument is not read.
PALVEX_API std::int32_t ComputeUVCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface,
                                                const RkgCountedPtr<RkgCurve>& curve, std::uint64_t unused,
                                                double* tolerance, double* toleranceResult,
                                                RkgCountedPtr<RkgCurve>& result);

// The points where the curve over the interval meets the surface over its
// domain: value the curve parameter, the surface's (u, v) in the start
// record's two parameters (the end record's for the end of an overlap,
// kind 2). -1 after a kit failure.
PALVEX_API std::int32_t IntersectCurveWithSurface(const RkgSurface& surface, const RkgCurve& curve,
                                                  const Interval& interval, const double* tolerance,
                                                  RkgArray<RkSolverSolution>& out);
