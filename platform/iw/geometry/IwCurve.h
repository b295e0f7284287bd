#pragma once
// The toolkit's curves, 2D and 3D alike. A curve evaluates in its own
// parameter; the toolkit parameter the callers see goes through a linear map
// kept by the curve, so trimming, reparametrising and reversing change no
// curve data. Every in-place change is bracketed by notices 3 and 4 (3 only
// when it is refused). The evaluations and the parametrisation changers are
// virtual so that a curve keeping its own map (the adapters of library
// curves) can answer them around it.

#include <cstdint>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwGeometry.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwApproximationSettings.h"
#include "rkgeom/core/RkgDefs.h"

class IwBSplineCurve;
class IwCompositeCurve;

// p -> rows · p + translation.
struct PALVEX_API IwAffine3d {
    IwVector3d rows[3];
    IwVector3d translation;
    IwVector3d Point(const IwVector3d& p) const noexcept { return Vector(p) + translation; }
    IwVector3d Vector(const IwVector3d& v) const noexcept { return {rows[0].Dot(v), rows[1].Dot(v), rows[2].Dot(v)}; }
};

class PALVEX_API IwCurve : public IwGeometry {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Curve;
    // The tolerance the short forms pass to the Extended ones.
    static constexpr double kDefaultTolerance = 5e-9;
    // The highest derivative an evaluation gives.
    static constexpr std::uint32_t kMaxDerivativeOrder = 32;

    ~IwCurve() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    // 2 or 3; a 2D curve's points have z = 0.
    std::uint32_t GetDimension() const noexcept { return dimension; }

    // The interval the curve is defined on, in toolkit parameters.
    virtual IwExtent1d GetNaturalInterval() const noexcept;
    // The current interval, in toolkit parameters.
    const IwExtent1d& GetInterval() const noexcept { return interval; }
    // Whether the toolkit parameter runs against the curve's own one (after
    // an odd number of reversals); the conversions out of the toolkit read it.
    bool IsParameterReversed() const noexcept { return scale < 0.0; }

    virtual std::uint32_t EvaluatePoint(double t, IwVector3d& point) const;
    virtual std::uint32_t EvaluatePointExtended(double t, double tolerance, std::uint32_t flag,
                                                IwVector3d& point) const;
    // The point and derivatives 1..n at t, from the left of a break when
    // fromLeft is set; derivatives are taken in toolkit parameters.
    virtual std::uint32_t Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const;
    virtual std::uint32_t EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double tolerance,
                                           std::uint32_t flag, IwTA<IwVector3d>& values) const;
    // The points at the ends of the current interval; the parameters there
    // too when asked for.
    virtual std::uint32_t GetEndPoints(IwVector3d& start, IwVector3d& end, double* startParameter = nullptr,
                                       double* endParameter = nullptr) const;

    // The current interval becomes the given one, inside the natural one;
    // 1007 for an inverted interval or one reaching outside.
    virtual std::uint32_t TrimWithInterval(const IwExtent1d& newInterval);
    // Back to the natural interval.
    std::uint32_t Trim();
    // To the given interval: TrimWithInterval.
    std::uint32_t Trim(const IwExtent1d& newInterval) { return TrimWithInterval(newInterval); }
    // The same points over a new interval: a linear change of parameter.
    virtual std::uint32_t ReparametrizeWithInterval(const IwExtent1d& newInterval);
    // The same interval traversed backwards.
    virtual std::uint32_t ReverseParameter();

    virtual std::uint32_t GetDegree() const = 0;
    virtual bool IsRational() const;

    // A copy in the context with the same points over the same parameters;
    // 1006 without a block.
    virtual std::uint32_t Copy(IwContext* into, IwCurve*& copy) const;
    // Scales the coordinates by the factors when given (none may be 0 or
    // non-finite: 1007), then places the result by the placement; under
    // notices 3 and 4.
    virtual std::uint32_t Transform(const IwAxis2Placement& placement, const IwVector3d* scale = nullptr);
    // A 2D curve in the plane z = 0 of this one, and back.
    virtual std::uint32_t ConvertTo2d();
    virtual std::uint32_t ConvertTo3d();

    // The ends of the pieces of the current interval, ascending, both ends
    // included.
    virtual std::uint32_t GetBreakParameters(IwTA<double>& breaks) const;
    // The break parameters appended to what the array holds; an interior
    // break closer than the tolerance to the one kept before it, or to the
    // end, is left out.
    virtual std::uint32_t GetBreakParametersTol(double tolerance, IwTA<double>& breaks) const;
    // One continuity per break of GetBreakParameters: across an interior
    // break as the two sides meet; at the ends how a closed curve closes, G0
    // for an open one. lowest is the least over the interior breaks,
    // IW_CT_SMOOTH when there is none.
    virtual std::uint32_t GetEndContinuity(IwContinuityType& lowest, IwTA<IwContinuityType>& perBreak) const;
    // The sum of the distances between n + 1 points spread evenly over the
    // interval; 1007 for n = 0 or an inverted interval.
    std::uint32_t ChordLength(const IwExtent1d& over, std::uint32_t n, double& length) const;
    // True when the curve over its interval stays within the tolerance of
    // its start point.
    bool IsDegenerate(double tolerance) const;
    // True when the ends of the interval meet within the tolerance.
    virtual bool IsClosedOnInterval(const IwExtent1d& over, double tolerance) const;
    bool IsClosedWithTolerance(double tolerance) const;

    // The solves. Intervals are toolkit parameters inside which answers are
    // sought; tolerances are model distances. Bad kinds or modes give 1001,
    // an unusable interval or tolerance 1007; OpenCASCADE does the numerics
    // and never throws past them.

    // Points of the curve related to a point: kind 0 the points on the
    // curve within the tolerance, 3 the nearest ones (all within the
    // tolerance of the least distance), 4 every local minimum of the
    // distance, 5 every foot of a perpendicular. Mode 0 keeps the nearest
    // (the smaller parameter on a tie), 1 all. Answers farther than a given
    // maximum distance are dropped. A point as near to the whole interval
    // (the centre of an arc) is answered by one kind-2 range over it.
    // Answers lie inside the interval, its ends included; with noClamp an
    // end's answer moves on along the curve's extension to the foot there.
    virtual std::uint32_t GlobalPointSolveExtended(const IwExtent1d& over, std::uint32_t kind,
                                                   const IwVector3d& point, double tolerance,
                                                   const double* maxDistance, std::uint32_t mode, bool noClamp,
                                                   IwSolutionArray& solutions) const;
    std::uint32_t GlobalPointSolve(const IwExtent1d& over, std::uint32_t kind, const IwVector3d& point,
                                   double tolerance, const double* maxDistance, std::uint32_t mode,
                                   IwSolutionArray& solutions) const;
    // The nearest point: 1001 unless there is exactly one.
    virtual std::uint32_t FindClosestPoint(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                           std::uint32_t& found, double& parameter, double& distance) const;
    // The foot of the perpendicular that the iteration from a start
    // parameter reaches inside the interval; found 0 when it reaches none.
    virtual std::uint32_t LocalPointSolveFromParameter(const IwExtent1d& over, const IwVector3d& point,
                                                       double tolerance, double start, std::uint32_t& found,
                                                       IwSolution& solution) const;

    // The points where the curve crosses or touches the plane through a
    // point with a normal, as kind-1 records; a piece lying in the plane
    // within the tolerance is one kind-2 record over it when the mode has
    // kPlaneInPlanePieces, else its two end points.
    static constexpr std::uint32_t kPlaneInPlanePieces = 16;
    virtual std::uint32_t IntersectPlane(const IwExtent1d& over, std::uint32_t mode, const IwVector3d& planePoint,
                                         const IwVector3d& normal, double tolerance,
                                         IwSolutionArray& solutions) const;

    // Where two curves meet within the tolerance: kind-1 records with both
    // parameters, an overlap as one kind-2 record with both ends on both
    // curves. A 2D curve meets only a 2D curve.
    virtual std::uint32_t GlobalCurveIntersect(const IwExtent1d& over, const IwCurve& other,
                                               const IwExtent1d& otherOver, double tolerance,
                                               IwSolutionArray& solutions) const;
    // Distances between two curves: kind 3 the nearest pairs, 4 every local
    // minimum of the distance; mode and maximum distance as above.
    virtual std::uint32_t GlobalCurveSolve(const IwExtent1d& over, const IwCurve& other, const IwExtent1d& otherOver,
                                           std::uint32_t kind, double tolerance, const double* maxDistance,
                                           std::uint32_t mode, IwSolutionArray& solutions) const;

    // The arc length over an interval within a relative tolerance.
    virtual std::uint32_t ComputeLength(const IwExtent1d& over, double tolerance, double& length) const;
    // The box of the curve over an interval: the extent, when given, is
    // widened to hold it (hand it in empty for the curve's own); the
    // oriented box, when given, becomes one along the curve's chord (along
    // the world axes for a closed curve or one that cannot be moved).
    virtual std::uint32_t ComputeBoundingBox(const IwExtent1d& over, IwExtent3d* extent, IwOrientedBox* box) const;

    // Approximation and joins; the numerics run on OpenCASCADE.
    //
    // A B-spline of this curve's dimension from the first to the last break
    // (ascending, at least two, inside the natural interval) in the same
    // parameter. Every interior break, and every own break of the curve
    // below C2, becomes a knot; between them the fit is C2 with degree at
    // most 8 and at most 1000 pieces in all. achieved, when given, receives
    // the largest distance met between the curve and the result; the result
    // comes also when that exceeds the tolerance. option is the toolkit
    // callers' 0 and selects nothing. 1007 for unusable breaks or tolerance.
    std::uint32_t ApproximateCurve(IwContext* context, std::uint32_t option, const IwTA<double>& breaks,
                                   double tolerance, double* achieved, IwCurve*& result) const;
    // As above over the interval (the curve's current one when null) with
    // the settings' tolerance and limits; a clear leading flag asks for the
    // alternative entry below.
    std::uint32_t ApproximateWithSettings(IwContext* context, const IwExtent1d* over,
                                          const IwApproximationSettings& settings, double* achieved,
                                          IwCurve*& result) const;
    // The toolkit's alternative approximation entry, which this toolkit does
    // not provide: 1001 with no result.
    static std::uint32_t ApproximateCurveAlternative(const IwCurve& curve, IwContext* context, std::uint32_t option,
                                                     const IwTA<double>& breaks, double tolerance,
                                                     double* achieved, IwCurve*& result);
    // Joins the other B-spline to the curve where its end (0 start, 1 end)
    // meets the curve's end: reversed when the ends call for it, the curve's
    // own part keeps its parameters and the other's follows (or precedes) at
    // its own speed. 1001 and both unchanged for a gap above the tolerance;
    // 1007 for another end index, a dimension mismatch or no control data.
    static std::uint32_t JoinBSplineCurves(IwBSplineCurve& curve, std::uint32_t end, const IwBSplineCurve& other,
                                           std::uint32_t otherEnd, double tolerance);
    // One B-spline in the context over the composite's interval in its
    // parameter: B-spline and line pieces exactly, any other piece
    // approximated within the tolerance. 1001 when pieces do not meet within
    // it.
    static std::uint32_t ConvertCompositeToBSpline(IwContext* context, const IwCompositeCurve& composite,
                                                   double tolerance, IwCurve*& result);

protected:
    explicit IwCurve(std::uint32_t dimension) noexcept;

    // The curve in its own parameter u: the point and derivatives 1..n.
    // values has n + 1 entries.
    virtual std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const = 0;
    // The interval of the own parameter the curve is defined on.
    virtual IwExtent1d GetOwnInterval() const = 0;
    // Sets the toolkit interval to the own one under an identity map; for
    // the constructors of derived classes once their data is in place.
    void ResetParametrisation();
    // A copy of the curve data in its own parametrisation; null without a block.
    virtual IwCurve* MakeCopy(IwContext* into) const = 0;
    // Applies the map to the curve data; 1007 when the result is degenerate.
    virtual std::uint32_t TransformOwn(const IwAffine3d& map) = 0;
    // The own parameters where pieces meet, ends included.
    virtual std::uint32_t GetOwnBreaks(IwTA<double>& breaks) const;
    // The map applied to another curve's data, for curves made of others.
    static std::uint32_t TransformPiece(IwCurve& piece, const IwAffine3d& map) { return piece.TransformOwn(map); }
    // For curves that change their own data under a trim: the own parameter
    // of a toolkit one, and the toolkit interval set under the current map.
    double OwnParameter(double t) const noexcept { return ToOwn(t); }
    void SetIntervalKeepingMap(const IwExtent1d& kit) noexcept { interval = kit; }
    // For curves that answer ConvertTo2d/ConvertTo3d without changing data.
    void SetDimension(std::uint32_t value) noexcept { dimension = value == 2 ? 2 : 3; }

private:
    double ToOwn(double t) const noexcept { return scale * t + offset; }
    double ToKit(double u) const noexcept { return (u - offset) / scale; }

    std::uint32_t dimension;
    IwExtent1d interval;
    // own = scale · toolkit + offset
    double scale = 1.0;
    double offset = 0.0;
};

// Origin + u · direction, over an interval of u.
class PALVEX_API IwLine : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Line;

    // 1007 and no line for a zero or non-finite direction, an inverted or
    // non-finite interval.
    static std::uint32_t CreateLine(IwContext* context, std::uint32_t dimension, const IwVector3d& origin,
                                    const IwVector3d& direction, const IwExtent1d& interval, IwLine*& line);
    ~IwLine() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    std::uint32_t GetDegree() const override;
    bool IsAnalytic() const override;

protected:
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwLine(std::uint32_t dimension, const IwVector3d& origin, const IwVector3d& direction,
           const IwExtent1d& own) noexcept;
    IwVector3d origin;
    IwVector3d direction;
    IwExtent1d own;
};
