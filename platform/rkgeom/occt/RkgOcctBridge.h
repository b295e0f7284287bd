#pragma once
// The iterative geometry RKGEOM hands to OpenCASCADE. No OpenCASCADE type
// crosses this header: OpenCASCADE sees our curves and surfaces through
// adaptors over their own Evaluate, in the caller's parameters, so that what
// it answers needs no conversion back. Every call catches OpenCASCADE's
// failures and answers 9008.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgPoint.h"

namespace palvex::detail {

// Parameters where the curve may lose continuity (joints, polyline
// vertices, B-spline knots of full multiplicity), strictly inside the range.
void CollectCurveBreaks(const RkgCurve& curve, const Interval& range, RkgArray<double>& breaks);

// Candidate feet (local distance minima) of the point on the curve over the
// range, in the curve's parameter; the ends are not included.
std::int32_t OcctCurveFeet(const RkgCurve& curve, const Interval& range, const Point3& point,
                           RkgArray<double>& parameters);

// Candidate feet of the point on the surface over the domain.
std::int32_t OcctSurfaceFeet(const RkgSurface& surface, const Box2& domain, const Point3& point,
                             RkgArray<Point2>& parameters);

// The arc length over the range within the tolerance.
std::int32_t OcctCurveLength(const RkgCurve& curve, const Interval& range, double tolerance, double& length);

// Limits of a B-spline approximation.
struct ApproximationLimits {
    double tolerance;
    std::uint32_t maxDegree;
    std::uint32_t maxSegments;
};

// A point and `order` derivatives at t into out[0..order]; 0 on success.
using CurveEvaluator = std::function<std::int32_t(double t, std::uint32_t order, Point3* out)>;

// A B-spline within the tolerance of the curve over the range, in the same
// parameter; deviation is the approximation's own error estimate (it may
// exceed the tolerance when the limits stop it).
std::int32_t OcctApproximateCurve(const RkgCurve& curve, const Interval& range, const ApproximationLimits& limits,
                                  RkgCountedPtr<RkgCurve>& out, double& deviation);
// The same for a curve known by its evaluator, continuous above C0 between
// the breaks.
std::int32_t OcctApproximateCurve(const CurveEvaluator& curve, const Interval& range, const RkgArray<double>& breaks,
                                  std::uint32_t dimension, const ApproximationLimits& limits,
                                  RkgCountedPtr<RkgCurve>& out, double& deviation);

// A B-spline surface within the tolerance over the box, in the same
// parameters.
std::int32_t OcctApproximateSurface(const RkgSurface& surface, const Box2& box, const ApproximationLimits& limits,
                                    RkgCountedPtr<RkgSurface>& out, double& deviation);

// The B-spline curve raised to the degree (the same curve, more control
// points).
std::int32_t OcctRaiseDegree(const RkgCurve& bspline, std::uint32_t degree, RkgCountedPtr<RkgCurve>& out);

}  // namespace palvex::detail
