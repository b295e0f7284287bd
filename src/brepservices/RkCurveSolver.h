#pragma once
// Point, intersection and distance solves on library curves through the
// NURBS kit's global solvers. Each call converts the curves into kit curves,
// runs one kit solve and copies its answers into library records.
//
// Results: 0; -1 when the kit solve fails (reported); otherwise the code of
// a failing conversion (200 for a null curve), evaluation or projection.
// The output is emptied first and stays empty on failure.

#include <cstdint>

#include "brepservices/RkCurveSolution.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgPoint.h"

class RkgCurve;

class PALVEX_API RkCurveSolver {
public:
    // The curve's points related to the point within the interval. Without
    // the kit flag, the curve's own projection (every foot); with it, every
    // local minimum of the distance, a range of equal distance as two
    // records (its start, then its end).
    static std::int32_t ProjectPoint(const RkgCountedPtr<RkgCurve>& curve, const Interval& interval,
                                     const Point3& point, const double* tolerance, bool useKit,
                                     RkgArray<RkCurveSolution>& out);
    // Where the curves meet within their intervals: kind 1 with both
    // parameters in the start record, an overlap as kind 2 from the start to
    // the end record.
    static std::int32_t IntersectCurves(const RkgCountedPtr<RkgCurve>& first, const Interval& firstInterval,
                                        const RkgCountedPtr<RkgCurve>& second, const Interval& secondInterval,
                                        const double* tolerance, RkgArray<RkSolverSolution>& out);
    // The nearest pairs (every local minimum with the flag). An interval of
    // length at most 1e-12 (or inverted) reduces its curve to the point at
    // the interval's minimum, projected onto the other curve; each foot
    // gives two records, one for each end of the collapsed interval.
    static std::int32_t SolveCurveDistance(const RkgCountedPtr<RkgCurve>& first, const Interval& firstInterval,
                                           const RkgCountedPtr<RkgCurve>& second, const Interval& secondInterval,
                                           const double* tolerance, bool allMinima, RkgArray<RkSolverSolution>& out,
                                           void* extra);
};
