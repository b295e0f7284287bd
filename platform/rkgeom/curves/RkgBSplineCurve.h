#pragma once
// B-spline and NURBS curves: degree 1 to 25, clamped or not, evaluated by de
// Boor's derivative recurrences and, when rational, the quotient rule. The
// curve's parameter is its knot parameter (no map, no transformation).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::detail {

constexpr std::uint32_t kMaxBSplineDegree = 25;

// The span index i with knots[i] <= t < knots[i + 1] (left: knots[i] < t <=
// knots[i + 1]) among spans degree .. pointCount - 1, clamped to them.
PALVEX_API std::uint32_t FindKnotSpan(const double* knots, std::uint32_t pointCount, std::uint32_t degree, double t,
                                    bool left);

// ders[k * (degree + 1) + j] = k-th derivative of basis span - degree + j at
// t, for k up to order (zero above the degree).
void BasisDerivatives(const double* knots, std::uint32_t span, std::uint32_t degree, double t, std::uint32_t order,
                      double* ders);

// The curve's implicit point and derivatives at s within a span FindKnotSpan
// answered: EvaluateImplicit is the search and then this, so a caller that
// has found the span answers exactly as the curve does. Weights null: not
// rational.
std::int32_t EvaluateInSpan(const double* knots, const Point3* points, const double* weights, std::uint32_t degree,
                            std::uint32_t span, double s, std::uint32_t order, Point3* out);

// Checks a definition by distinct knots and multiplicities; fills the full
// knot vector. Answers 0 or 9003.
std::int32_t BuildFullKnots(const RkgArray<double>& distinct, const RkgArray<std::uint32_t>& multiplicities,
                            std::uint32_t pointCount, std::uint32_t degree, RkgArray<double>& full);

// Copies the weights (none when null) after checking there is one positive
// finite weight per point. Answers 0 or 9003.
std::int32_t CopyWeights(const RkgArray<double>* weights, std::uint32_t pointCount, RkgArray<double>& out);

// The distinct knots and their multiplicities of a full vector.
void SplitKnots(const RkgArray<double>& full, RkgArray<double>& distinct, RkgArray<std::uint32_t>& multiplicities);

}  // namespace palvex::detail

class RkgBSplineCurve;

namespace palvex::detail {

// Seeds for the nearest foot of point over the range: in each of the (at
// most capacity) knot spans that can hold the nearest point, the minimum of
// the distance, found by sampling the span and narrowing the bracket of its
// best sample. The hull of a span's poles holds the span, so a span whose
// hull box lies farther than a sampled point cannot hold the nearest one.
// A uniform search over many spans steps over most of them; these do not.
PALVEX_API void AppendCurveSpanSeeds(const RkgBSplineCurve& curve, const Interval& range, const Point3& point,
                                     std::uint32_t capacity, RkgArray<double>& seeds);

}  // namespace palvex::detail

class PALVEX_API RkgBSplineCurve : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Unchecked: MakeBSplineCurve validates. Weights empty when not rational.
    RkgBSplineCurve(const RkgArray<Point3>& points, const RkgArray<double>& weights, const RkgArray<double>& knots,
                    std::uint32_t degree, std::uint32_t dimension);
    RkgBSplineCurve(const RkgBSplineCurve&) = default;
    ~RkgBSplineCurve() override;

    std::uint32_t GetType() const override { return RkgTypeBSplineCurve; }

    std::uint32_t GetDegree() const noexcept { return degree; }
    bool IsRational() const noexcept { return weights.size != 0; }
    // Empty when not rational.
    const RkgArray<double>& GetWeights() const noexcept { return weights; }
    const RkgArray<Point3>& GetControlPoints() const noexcept { return points; }
    // The number of control points, which the drawing estimates ask.
    std::uint32_t GetPointCount() const noexcept { return points.size; }
    const RkgArray<double>& GetKnots() const noexcept { return knots; }
    // The distinct values of GetKnots, ascending, and how often each occurs
    // (the kind's own parameter, as GetKnots). Both arrays are emptied first
    // and keep their storage.
    void GetMultiplicities(RkgArray<double>& distinctKnots, RkgArray<std::uint32_t>& multiplicities) const;
    // The PRC knot type and curve form, kept as read (1 and 0 for new curves).
    std::uint8_t GetKnotType() const noexcept { return knotType; }
    std::uint8_t GetCurveForm() const noexcept { return curveForm; }

    // Points, weights (empty when not rational), distinct knots and their
    // multiplicities, degree, dimension, rational flag.
    std::int32_t GetDefinition(RkgArray<Point3>& controlPoints, RkgArray<double>& weightsOut,
                               RkgArray<double>& distinctKnots, RkgArray<std::uint32_t>& multiplicities,
                               std::uint32_t* degreeOut, std::uint32_t* dimensionOut, std::uint8_t* flag) const;

    bool IsExtendable() const override { return false; }
    // Trims the definition by knot insertion.
    std::int32_t SetInterval(const Interval& range) override;
    // Maps the knots.
    std::int32_t SetParameterInterval(const Interval& range) override;
    std::int32_t Reverse() override;
    std::int32_t SetPlacement(const RkgAxis2Placement* placement) override;
    bool IsPeriodic() const override;
    double GetPeriod() const override;
    // Joins a clamped B-spline whose start meets this end within the
    // tolerance (9005 beyond it): the lower degree is raised, the joint keeps
    // multiplicity degree and the next curve's knots continue from this end.
    std::int32_t Append(const RkgCurve& next, double tolerance) override;
    // The control hull's box (contains the curve over any range).
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    Interval GetNaturalRange() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override;

private:
    // Inserts t once (Boehm), in homogeneous coordinates.
    void InsertKnot(double t);
    std::uint32_t Multiplicity(double t) const;
    void ResetParam();

    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> knots;
    std::uint32_t degree;
    std::uint8_t knotType;
    std::uint8_t curveForm;
};

// Weights null: not rational. The trailing argument is reserved (0).
PALVEX_API std::int32_t MakeBSplineCurve(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                         const RkgArray<double>& distinctKnots,
                                         const RkgArray<std::uint32_t>& multiplicities, std::uint32_t degree,
                                         std::uint32_t dimension, std::uint32_t reserved, RkgCurve*& out);
PALVEX_API std::int32_t MakeBSplineCurve(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                         const RkgArray<double>& distinctKnots,
                                         const RkgArray<std::uint32_t>& multiplicities, std::uint32_t degree,
                                         std::uint32_t dimension, std::uint32_t reserved,
                                         RkgCountedPtr<RkgCurve>& out);
