#pragma once
// Shape tests on general curves: whether a curve is a straight segment,
// which circle it follows, whether one curve lies on another, and the line
// that best fits a row of points. The compressed writer uses them to code a
// curve as a line or a circle where it can; every tolerance comes from the
// caller.
//
// Second names (one body each, the other name forwards):
//   IsCurveLine        IsCurveStraight
//   FitCircleToCurve   IsCurveCircular

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"

// Samples n points evenly over the interval (evaluated within t / 100):
// line 1 when every later one lies within t of the line from the first to
// the last and within 10 degrees of its direction. In keep-coded mode only
// RKGEOM lines are lines. origin is the first sample, direction the unit
// chord (zero for a closed curve). 1 when the curve was examined, 0 (line 0)
// when an evaluation failed or n is below 2.
PALVEX_API std::uint8_t IsCurveLine(const RkgCurve& curve, const double& tolerance, const std::uint32_t& count,
                                    std::uint8_t& line, Point3& origin, Point3& direction);
inline bool IsCurveStraight(const RkgCurve& curve, double tolerance, std::uint32_t count, bool& straight,
                            Point3& origin, Point3& direction) {
    std::uint8_t line = 0;
    const bool examined = IsCurveLine(curve, tolerance, count, line, origin, direction) != 0;
    straight = line != 0;
    return examined;
}

// The circle of the mean centre, axis and radius of curvature of n + 1
// samples (outliers dropped on request while 5 remain), and whether the
// curve follows it within t at n samples. In keep-coded mode a curve that
// is no RKGEOM circle fails at once for n >= 5. `points` (or null) receives
// every sample. placement and radius are written once the circle is fitted,
// also when the curve does not follow it.
PALVEX_API std::uint8_t FitCircleToCurve(const RkgCurve& curve, const double& tolerance, const std::uint32_t& count,
                                         RkgAxis2Placement& placement, double& radius, RkgArray<Point3>* points,
                                         std::uint8_t removeOutliers);
inline bool IsCurveCircular(const RkgCurve& curve, double tolerance, std::uint32_t count,
                            RkgAxis2Placement& placement, double& radius, RkgArray<Point3>* points,
                            std::uint8_t removeOutliers) {
    return FitCircleToCurve(curve, tolerance, count, placement, radius, points, removeOutliers) != 0;
}

// 1 when every one of n samples of A (its interval's end excluded) has its
// nearest foot on B within t and, on request, first (and second) unit
// derivatives within t of B's there.
PALVEX_API std::uint8_t CurveFollowsCurve(std::uint32_t count, std::uint8_t firstDerivatives,
                                          std::uint8_t secondDerivatives, const double& tolerance,
                                          const RkgCurve& a, const RkgCurve& b);

// The least-squares line of at least two points, its direction running from
// the first point towards the last; where no line stands out, the chord from
// the first to the last point through the points' mean. maxDistance (or
// null) receives the largest distance of a point from the line.
PALVEX_API void FitLineToPoints(const RkgArray<Point3>& points, Point3& origin, Point3& direction,
                                double* maxDistance);

namespace palvex::detail {

// How far the circle fit got: the curve follows the circle, a circle was
// fitted that it does not follow, or no circle could be fitted at all.
enum class XKCircleFit : std::uint8_t { Follows, Fitted, None };

// CurveFollowsCurve without derivatives, the same answer with the samples
// taken farthest first: the last, the middle, then the others in order.
// Each sample's test stands alone, and a curve that strays from B strays
// most towards A's far end, so a refusal costs one or two projections onto
// B instead of all those before it.
// IsCurveLine's flag, sample by sample, the middle one first: the first
// sample off the line (or one that fails to evaluate) ends the test, where
// IsCurveLine evaluates all before it looks. origin and direction are
// written only for a line.
PALVEX_API bool CurveIsLine(const RkgCurve& curve, double tolerance, std::uint32_t count, Point3& origin,
                            Point3& direction);

PALVEX_API std::uint8_t CurveFollowsCurveFarFirst(std::uint32_t count, const double& tolerance, const RkgCurve& a,
                                                  const RkgCurve& b);

// FitCircleToCurve with that distinction.
PALVEX_API XKCircleFit FitXKCircle(const RkgCurve& curve, double tolerance, std::uint32_t count,
                                   RkgAxis2Placement& placement, double& radius, RkgArray<Point3>* points,
                                   std::uint8_t removeOutliers);

}  // namespace palvex::detail
