// Conversions of curves and surfaces into B-splines, space curves of UV
// curves and lengths. The kinds with an exact B-spline form (see
// ConvertToBSpline in RkgGeometry.h) convert exactly here; the rest goes to
// OpenCASCADE's approximation, whose result is checked against our own
// evaluation before it is handed out.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgCurveLength.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/operations/RkgExactSurfaceConversion.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/occt/RkgOcctBridge.h"

namespace {

// Samples of the deviation check along a curve and per side of a surface grid.
constexpr int kCurveSamples = 1000;
// The grid takes both ends of each side, so 40 steps mean 41 x 41 = 1681 points, each evaluated on
// both surfaces.
constexpr int kSurfaceSamples = 40;
// Limits of the space curves of UV curves.
constexpr std::uint32_t kSpaceCurveDegree = 9;
constexpr std::uint32_t kSpaceCurveSpans = 1000;
// Relative to the size of the start point's coordinates; MakeSpaceCurve scales it before use.
constexpr double kSpaceCurveFloor = 1e-14;
constexpr double kDefaultLengthTolerance = 1e-9;
// Used when the caller gives no positive tolerance; a relative bound, unlike the conversion
// tolerances, which are distances.
constexpr double kBSplineLengthTolerance = 1e-12;

// The callers test this before any arithmetic on the range, since a difference of infinite ends
// would turn the sample parameters and knots into infinities or NaN.
bool Finite(const Interval& range) {
    return std::isfinite(range.min) && std::isfinite(range.max);
}

// Whether every piece of the curve is a straight segment under an affine map.
bool IsPiecewiseLinear(const RkgCurve& curve) {
    // A homogeneous map may still send lines to lines, but it no longer runs along them at
    // constant speed, so a degree-1 B-spline through the vertices would not keep the parameter.
    const RkgTransformation* own = curve.GetTransformationData();
    if (own != nullptr && own->IsHomogeneous()) {
        return false;
    }
    switch (curve.GetType()) {
        case RkgTypeLine:
        case RkgTypePolyline:
            return true;
        case RkgTypeBSplineCurve:
            // ExactBSpline takes B-splines by an earlier branch of its own, so this case matters
            // for GetLength and for members of composites.
            return static_cast<const RkgBSplineCurve&>(curve).GetDegree() == 1;
        case RkgTypeCompositeCurve: {
            const RkgArray<RkgCountedPtr<RkgCurve>>& members =
                static_cast<const RkgCompositeCurve&>(curve).GetDefinition();
            // One curved member, or one member with a homogeneous map of its own, is enough to
            // refuse the whole composite. Members that are composites are walked the same way.
            for (std::uint32_t i = 0; i < members.size; ++i) {
                if (!IsPiecewiseLinear(*members.data[i])) {
                    return false;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

// Breaks of the curve in its implicit parameter, unsorted.
void CollectImplicitBreaks(const RkgCurve& curve, RkgArray<double>& out);

// Breaks of a member, in the caller's parameter of the member.
void CollectMemberBreaks(const RkgCurve& member, RkgArray<double>& out) {
    // A composite measures its members by GetInterval, which is in the member's outer parameter.
    // The member's implicit breaks are therefore unmapped before the composite adds its offsets to
    // them.
    RkgArray<double> implicit;
    CollectImplicitBreaks(member, implicit);
    for (std::uint32_t k = 0; k < implicit.size; ++k) {
        out.Append(member.GetParametrization().UnmapParameter(implicit.data[k]));
    }
}

// Works on the untrimmed curve and before the curve's own parameter mapping. CollectCurveBreaks
// then unmaps, clips to the range and sorts, so nothing here needs to care about order. Kinds not
// listed have no breaks.
void CollectImplicitBreaks(const RkgCurve& curve, RkgArray<double>& out) {
    switch (curve.GetType()) {
        case RkgTypePolyline: {
            const RkgArray<Point3>& points = static_cast<const RkgPolyline&>(curve).GetDefinition();
            // Point i sits at implicit parameter i, and the two end points are no breaks: 4 points
            // give 1 and 2. Written as i + 1 < size, the test also holds for an empty array, where
            // size - 1 would wrap around.
            for (std::uint32_t i = 1; i + 1 < points.size; ++i) {
                out.Append(static_cast<double>(i));
            }
            return;
        }
        case RkgTypeBSplineCurve: {
            const RkgBSplineCurve& bspline = static_cast<const RkgBSplineCurve&>(curve);
            const RkgArray<double>& knots = bspline.GetKnots();
            const std::uint32_t degree = bspline.GetDegree();
            // Skips the degree + 1 knots at either end. With degree 2 and knots 0 0 0 1 1 2 2 2
            // the loop looks at indices 3 and 4 only, finds the knot 1 twice and reports one break
            // at 1.
            for (std::uint32_t i = degree + 1; i + degree + 1 < knots.size; ++i) {
                std::uint32_t multiplicity = 1;
                while (i + multiplicity < knots.size && knots.data[i + multiplicity] == knots.data[i]) {
                    ++multiplicity;
                }
                // A knot of multiplicity m leaves degree - m continuous derivatives, so from m =
                // degree on the curve may have a corner there. Lower multiplicities are smooth
                // enough not to be reported; for degree 1 every interior knot counts.
                if (multiplicity >= degree) {
                    out.Append(knots.data[i]);
                }
                // The loop's own increment adds the last step, so a repeated knot is reported
                // once.
                i += multiplicity - 1;
            }
            return;
        }
        case RkgTypeCompositeCurve: {
            const RkgCompositeCurve& composite = static_cast<const RkgCompositeCurve&>(curve);
            const RkgArray<RkgCountedPtr<RkgCurve>>& members = composite.GetDefinition();
            // A composite's implicit parameter starts at 0 and gives each member a stretch as long
            // as the member's interval. CompositeBSpline walks the members by the same rule, and
            // the two must stay in step.
            double offset = 0.0;
            for (std::uint32_t i = 0; i < members.size; ++i) {
                const Interval member = members.data[i]->GetInterval();
                const bool forward = composite.GetSenses().data[i] != 0;
                RkgArray<double> inner;
                CollectMemberBreaks(*members.data[i], inner);
                for (std::uint32_t k = 0; k < inner.size; ++k) {
                    // A reversed member is measured back from its far end. For a member over [2,
                    // 5] at offset 10, a break at 3 lands at 11 when it runs forward and at 12
                    // when reversed.
                    out.Append(offset + (forward ? inner.data[k] - member.min : member.max - inner.data[k]));
                }
                offset += member.max - member.min;
                // Each join counts as a break, even where the members meet smoothly. The end of
                // the last member is the end of the composite and is left out.
                if (i + 1 < members.size) {
                    out.Append(offset);
                }
            }
            return;
        }
        default:
            return;
    }
}

// The largest value `measure` gives at evenly spaced parameters of the
// range, ends included; the first status other than success stops it.
template <class Measure>
std::int32_t LargestOverRange(const Interval& range, int samples, double& largest, Measure measure) {
    // Reset here, so the caller's previous value has no influence. After a failure it holds only
    // the maximum of the samples before it, and the caller must look at the status first.
    largest = 0.0;
    for (int k = 0; k <= samples; ++k) {
        double value = 0.0;
        // The span is a double and is multiplied before the division, so k / samples is never an
        // integer division.
        const std::int32_t status = measure(range.min + (range.max - range.min) * k / samples, value);
        if (status != RkgStatusSuccess) {
            return status;
        }
        largest = std::max(largest, value);
    }
    return RkgStatusSuccess;
}

// The same over a samples × samples grid of the box.
template <class Measure>
std::int32_t LargestOverGrid(const Box2& box, int samples, double& largest, Measure measure) {
    largest = 0.0;
    for (int i = 0; i <= samples; ++i) {
        for (int j = 0; j <= samples; ++j) {
            // The index i runs along u and j along v, both with their ends, which makes (samples +
            // 1) squared calls of measure.
            const Point2 uv(box.min.x + (box.max.x - box.min.x) * i / samples,
                            box.min.y + (box.max.y - box.min.y) * j / samples);
            double value = 0.0;
            const std::int32_t status = measure(uv, value);
            if (status != RkgStatusSuccess) {
                return status;
            }
            largest = std::max(largest, value);
        }
    }
    return RkgStatusSuccess;
}

// The largest distance between the curve and its conversion at evenly
// spaced parameters of the range.
std::int32_t MeasureDeviation(const palvex::detail::CurveEvaluator& source, const RkgCurve& converted,
                              const Interval& range, double& deviation) {
    // Compares the two curves at equal parameters, so it is a valid check only for a conversion
    // that keeps the parameter. On a shifted parameter it would report a large distance even where
    // the shapes agree.
    return LargestOverRange(range, kCurveSamples, deviation, [&](double t, double& distance) {
        Point3 a;
        Point3 b;
        std::int32_t status = source(t, 0, &a);
        if (status == RkgStatusSuccess) {
            status = converted.Evaluate(t, 0, nullptr, 1, &b);
        }
        // After a failed evaluation this value means nothing; LargestOverRange returns on the
        // status before it reads it.
        distance = Point3Distance(a, b);
        return status;
    });
}

// The largest distance from points of the conversion to the source (the
// parameters of the two may differ).
std::int32_t MeasureDistance(const RkgCurve& converted, const RkgCurve& source, const Interval& range,
                             double& deviation) {
    // Shared by all samples, so the projections can reuse its storage.
    RkgArray<CurveProjectionResult> feet;
    // Takes 65 points of the conversion and projects each onto the source. The check runs in this
    // one direction: it bounds how far the conversion strays from the source, not whether it
    // covers all of it.
    return LargestOverRange(converted.GetInterval(), 64, deviation, [&](double t, double& distance) {
        Point3 p;
        std::int32_t status = converted.Evaluate(t, 0, nullptr, 1, &p);
        if (status == RkgStatusSuccess) {
            status = source.ProjectPoint(range, p, 0, nullptr, nullptr, 0, feet);
        }
        // A projection that succeeds without finding a foot gives no distance to compare. It
        // counts as a failure, since taking it as 0 would let the conversion pass unchecked.
        if (status == RkgStatusSuccess && feet.size == 0) {
            status = RkgStatusUndefined;
        }
        distance = status == RkgStatusSuccess ? feet.data[0].distance : 0.0;
        return status;
    });
}

// The largest distance from a grid of points of the conversion to the
// source surface (the parameters of the two may differ).
std::int32_t MeasureDistance(const RkgSurface& converted, const RkgSurface& source, double& deviation) {
    RkgArray<SurfaceProjectionResult> feet;
    // Walks the conversion's own domain, with 17 x 17 = 289 projections, because its parameters
    // need not match those of the source.
    return LargestOverGrid(converted.GetDomain(), 16, deviation, [&](const Point2& uv, double& distance) {
        Point3 p;
        std::int32_t status = converted.Evaluate(uv, 0, nullptr, 1, &p);
        if (status == RkgStatusSuccess) {
            status = source.ProjectPoint(p, 0, &uv, nullptr, 0, feet);
        }
        if (status == RkgStatusSuccess && feet.size == 0) {
            status = RkgStatusUndefined;
        }
        distance = status == RkgStatusSuccess ? feet.data[0].distance : 0.0;
        return status;
    });
}

// The surface counterpart for kept parameters: both surfaces are evaluated at the same uv, which
// only makes sense when the conversion runs in the source's parameters.
std::int32_t MeasureDeviation(const RkgSurface& source, const RkgSurface& converted, const Box2& box,
                              double& deviation) {
    return LargestOverGrid(box, kSurfaceSamples, deviation, [&](const Point2& uv, double& distance) {
        Point3 a;
        Point3 b;
        std::int32_t status = source.Evaluate(uv, 0, nullptr, 1, &a);
        if (status == RkgStatusSuccess) {
            status = converted.Evaluate(uv, 0, nullptr, 1, &b);
        }
        distance = Point3Distance(a, b);
        return status;
    });
}

// The sorted breaks strictly inside the range, with the range's ends.
RkgArray<double> Vertices(const RkgCurve& curve, const Interval& range) {
    // CollectCurveBreaks sorts the breaks and drops those that nearly coincide with an end, so the
    // two range ends can be put around them without making a pair of almost equal knots.
    RkgArray<double> vertices;
    vertices.Append(range.min);
    RkgArray<double> breaks;
    palvex::detail::CollectCurveBreaks(curve, range, breaks);
    for (std::uint32_t k = 0; k < breaks.size; ++k) {
        vertices.Append(breaks.data[k]);
    }
    vertices.Append(range.max);
    return vertices;
}

// The degree-1 B-spline through the curve's vertices, knots at their
// parameters: the same curve and parameter for piecewise linear ones.
std::int32_t PiecewiseLinearBSpline(const RkgCurve& curve, const Interval& range, RkgCountedPtr<RkgCurve>& out) {
    // Also serves composites of straight members, including those with an affine map or a
    // parameter mapping of their own, because the points and parameters are taken from the whole
    // curve.
    const RkgArray<double> vertices = Vertices(curve, range);
    RkgArray<Point3> points;
    RkgArray<std::uint32_t> multiplicities;
    for (std::uint32_t k = 0; k < vertices.size; ++k) {
        Point3 p;
        const std::int32_t status = curve.Evaluate(vertices.data[k], 0, nullptr, 1, &p, k + 1 == vertices.size);
        if (status != RkgStatusSuccess) {
            return status;
        }
        points.Append(p);
        // The doubled end knots clamp the curve to its first and last points. With 4 vertices the
        // multiplicities 2 1 1 2 add up to 6 knots, which is 4 points + degree 1 + 1.
        multiplicities.Append(k == 0 || k + 1 == vertices.size ? 2 : 1);
    }
    return MakeBSplineCurve(points, nullptr, vertices, multiplicities, 1, curve.GetDimension(), 0, out);
}

// How a conic's rational quadratic arcs are built from its points and
// derivatives: for an arc whose implicit parameter spans d, the middle
// control point is C + step(d) dC/ds and its weight weight(d). Affine maps
// keep both, so the curve's placed points serve directly.
struct ConicArcs {
    // Both functions take the signed span. The step is odd in d and the weight even, so a
    // parametrization that runs backwards needs no separate case.
    double (*step)(double);
    double (*weight)(double);
    // Largest implicit span of one arc.
    double span;
};

// Doubles as the test for conic kinds: on false the arcs are left unset and must not be used.
bool ConicArcsOf(const RkgCurve& curve, ConicArcs& arcs) {
    switch (curve.GetType()) {
        case RkgTypeCircle:
        case RkgTypeEllipse:
            // The tangents at the ends of an arc of angle d meet at tan(d/2) along the derivative.
            // A quarter of the unit circle from (1, 0) has step 1, hence the corner (1, 1), with
            // weight cos 45° = 0.7071. The limit of a quarter turn keeps the weight well above 0;
            // at half a turn the tangents would be parallel.
            arcs = ConicArcs{[](double d) { return std::tan(0.5 * d); }, [](double d) { return std::cos(0.5 * d); },
                             0.5 * std::numbers::pi};
            return true;
        case RkgTypeHyperbola:
            // The hyperbolic forms of the circle's rule. Weights above 1 grow with the span, and
            // the limit of 1 keeps them below cosh(0.5), about 1.13.
            arcs = ConicArcs{[](double d) { return std::tanh(0.5 * d); }, [](double d) { return std::cosh(0.5 * d); },
                             1.0};
            return true;
        case RkgTypeParabola:
            // A parabola is one polynomial quadratic however long it is, so the huge span makes
            // ConicBSpline produce a single arc with no need for a special case.
            arcs = ConicArcs{[](double d) { return 0.5 * d; }, [](double) { return 1.0; }, 1e300};
            return true;
        default:
            return false;
    }
}

// Whether the conic's B-spline runs in the conic's own parameter (the
// parabola's polynomial form does; rational arcs do only at their ends).
bool ArcsKeepParameter(const RkgCurve& curve) {
    return curve.GetType() == RkgTypeParabola;
}

// The conic over the range as rational quadratic arcs, knots at the arcs'
// ends in the caller's parameter.
std::int32_t ConicBSpline(const RkgCurve& curve, const Interval& range, const ConicArcs& arcs,
                          RkgCountedPtr<RkgCurve>& out) {
    // The implicit parameter is linear in the caller's t with slope a, and a may be negative.
    // Derivatives with respect to t are a times those with respect to the implicit parameter,
    // which the division by a below undoes.
    const double a = curve.GetParametrization().GetCoefficient();
    const double implicitSpan = std::fabs(a * (range.max - range.min));
    // The small subtraction absorbs rounding: a full circle gives 2π / (π/2) = 4 arcs, where a
    // quotient just above 4 would otherwise make 5. The lower bound of 1 covers spans so short
    // that the subtraction takes them below zero.
    const std::uint32_t count =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::ceil(implicitSpan / arcs.span - 1e-12)));
    // Keeps the sign of a, which the step function needs to put the middle point on the right
    // side.
    const double d = a * (range.max - range.min) / count;
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // Visits count + 1 arc ends and adds a middle point after each but the last, so there are 2
    // count + 1 points. The multiplicities 3, 2, ..., 2, 3 add up to 2 count + 4 knots, as degree
    // 2 requires; a full circle has 9 points and 12 knots.
    for (std::uint32_t k = 0; k <= count; ++k) {
        const double t = range.min + (range.max - range.min) * k / count;
        Point3 c[2];
        const std::int32_t status = curve.Evaluate(t, 1, nullptr, 1, c);
        if (status != RkgStatusSuccess) {
            return status;
        }
        points.Append(c[0]);
        weights.Append(1.0);
        knots.Append(t);
        multiplicities.Append(k == 0 || k == count ? 3 : 2);
        if (k < count) {
            // c[1] / a is the derivative in the implicit parameter, so this is the point where the
            // tangents at both ends of the arc meet.
            points.Append(Vector3Add(c[0], Vector3Scale(c[1], arcs.step(d) / a)));
            weights.Append(arcs.weight(d));
        }
    }
    // The weights of a parabola are all 1; leaving them out keeps its result polynomial.
    const bool rational = curve.GetType() != RkgTypeParabola;
    return MakeBSplineCurve(points, rational ? &weights : nullptr, knots, multiplicities, 2, curve.GetDimension(), 0,
                            out);
}

// Exact kinds; keepParameters refuses forms whose parameter differs.
std::int32_t ExactBSpline(const RkgCurve& curve, const Interval& range, bool keepParameters,
                          RkgCountedPtr<RkgCurve>& out);

// A composite of exact members without a transformation of its own: each
// member converted, placed on its stretch of the composite's parameter and
// appended.
std::int32_t CompositeBSpline(const RkgCompositeCurve& composite, const Interval& range, bool keepParameters,
                              RkgCountedPtr<RkgCurve>& out) {
    // The walk below assumes that the composite's parameter starts at 0 and simply adds up the
    // members' lengths, and that the members lie where they say. A map of either sort breaks this,
    // so such composites are left to the approximation.
    if (composite.GetTransformationData() != nullptr || composite.HasParameterMapping()) {
        return RkgStatusNotOffered;
    }
    const RkgArray<RkgCountedPtr<RkgCurve>>& members = composite.GetDefinition();
    double offset = 0.0;
    for (std::uint32_t i = 0; i < members.size; ++i) {
        const Interval member = members.data[i]->GetInterval();
        const double length = member.max - member.min;
        // The part of the member's stretch of the composite's parameter that the range asks for.
        // Its ends come out in the wrong order when the two do not meet.
        const Interval stretch(std::max(offset, range.min), std::min(offset + length, range.max));
        const bool forward = composite.GetSenses().data[i] != 0;
        // Carries the stretch back into the member's own parameter. For a member over [2, 5] at
        // offset 10 and a range starting at 11, the stretch is [11, 13]: forward this is [3, 5],
        // reversed it is [2, 4].
        const double lo = forward ? member.min + (stretch.min - offset) : member.max - (stretch.max - offset);
        const double hi = forward ? member.min + (stretch.max - offset) : member.max - (stretch.min - offset);
        // Has to happen before the skip below, or the members after a skipped one would be placed
        // too early.
        offset += length;
        // Leaves out members beyond the range, those that only touch it and those of zero length.
        if (!(stretch.min < stretch.max)) {
            continue;
        }
        RkgCountedPtr<RkgCurve> piece;
        std::int32_t status = ExactBSpline(*members.data[i], Interval(lo, hi), keepParameters, piece);
        // The piece must run in the composite's direction before it is given the stretch, since
        // SetParameterInterval then fixes which end belongs to which parameter.
        if (status == RkgStatusSuccess && !forward) {
            status = piece->Reverse();
        }
        if (status == RkgStatusSuccess) {
            status = piece->SetParameterInterval(stretch);
        }
        // An empty out marks the first piece, which becomes the result itself; later pieces are
        // appended to it.
        if (status == RkgStatusSuccess && out) {
            Point3 end;
            Point3 start;
            out->GetEndPoints(start, end);
            // The gap allowed at a join grows with the coordinates, so rounding in a model far
            // from the origin does not refuse it. At an end point of (1000, 0, 0) it is about
            // 1e-6.
            status = out->Append(*piece, 1e-9 * (1.0 + std::fabs(end.x) + std::fabs(end.y) + std::fabs(end.z)));
        } else if (status == RkgStatusSuccess) {
            out = piece;
        }
        // Drops the pieces joined so far, so a caller never receives part of the composite.
        if (status != RkgStatusSuccess) {
            out = nullptr;
            return status;
        }
    }
    // Reached with an empty out when no member overlaps the range.
    return out ? RkgStatusSuccess : RkgStatusEmptyInterval;
}

// The order of the tests matters. Conics come first, then composites with curved members, then
// B-splines, which are cloned so that a degree-1 one keeps its own definition; what is left is
// straight or not offered. A conic with a homogeneous map, or one whose parameter would change
// although it must be kept, falls through to NotOffered, which ConvertToBSpline answers with the
// approximation.
std::int32_t ExactBSpline(const RkgCurve& curve, const Interval& range, bool keepParameters,
                          RkgCountedPtr<RkgCurve>& out) {
    const RkgTransformation* own = curve.GetTransformationData();
    ConicArcs arcs;
    if (ConicArcsOf(curve, arcs) && (own == nullptr || !own->IsHomogeneous()) &&
        (!keepParameters || ArcsKeepParameter(curve))) {
        return ConicBSpline(curve, range, arcs, out);
    }
    if (curve.GetType() == RkgTypeCompositeCurve && !IsPiecewiseLinear(curve)) {
        return CompositeBSpline(static_cast<const RkgCompositeCurve&>(curve), range, keepParameters, out);
    }
    if (curve.GetType() == RkgTypeBSplineCurve) {
        // Works on a clone, so trimming to the range leaves the source curve as it was.
        std::int32_t status = curve.Clone(out);
        const Interval whole = curve.GetInterval();
        // The ends are compared exactly: only when the whole interval is asked for is the trimming
        // skipped.
        if (status == RkgStatusSuccess && (range.min != whole.min || range.max != whole.max)) {
            status = out->SetInterval(range);
        }
        if (status != RkgStatusSuccess) {
            out = nullptr;
        }
        return status;
    }
    if (IsPiecewiseLinear(curve)) {
        return PiecewiseLinearBSpline(curve, range, out);
    }
    return RkgStatusNotOffered;
}

// Without a limit on control points, the degree and segment limits stay 0 and only the tolerance
// is set.
palvex::detail::ApproximationLimits LimitsOf(const RkgApproximationParameters& parameters, std::uint8_t direction) {
    palvex::detail::ApproximationLimits limits{parameters.GetEffectiveTolerance(), 0, 0};
    const std::uint32_t points = parameters.maxControlPoints[direction];
    if (points != 0) {
        // A span of degree d adds at most d control points.
        limits.maxDegree = std::min<std::uint32_t>(std::max<std::uint32_t>(points - 1, 1), 9);
        // A clamped curve of n spans of degree d has at most n d + 1 control points. With 20
        // points allowed, the degree is 9 and (20 - 1) / 9 gives 2 spans, hence at most 19 points;
        // with 4 allowed, it is one cubic.
        limits.maxSegments = std::max<std::uint32_t>(1, (points - 1) / limits.maxDegree);
    }
    return limits;
}

// The point and derivatives of S(C(t)) up to order 2 by the chain rule.
std::int32_t EvaluateOnSurface(const RkgSurface& surface, const RkgCurve& uvCurve, double t, std::uint32_t order,
                               Point3* out) {
    // The formulas below end at the second derivative; a caller asking for more is refused rather
    // than left with unset entries.
    if (order > 2) {
        return RkgStatusUndefined;
    }
    Point3 c[3];
    std::int32_t status = uvCurve.Evaluate(t, order, nullptr, 1, c);
    if (status != RkgStatusSuccess) {
        return status;
    }
    Point3 g[9];
    // Always evaluated to order 2, whatever the caller wants. The nine results form a grid where
    // g[3i + j] is the derivative taken i times in u and j times in v: g[3] is Su, g[1] Sv, g[6]
    // Suu, g[4] Suv and g[2] Svv.
    status = surface.Evaluate(Point2(c[0].x, c[0].y), 2, nullptr, 1, g);
    if (status != RkgStatusSuccess) {
        return status;
    }
    out[0] = g[0];
    if (order >= 1) {
        // C' = Su u' + Sv v'.
        out[1] = Vector3Add(Vector3Scale(g[3], c[1].x), Vector3Scale(g[1], c[1].y));
    }
    if (order >= 2) {
        const double du = c[1].x;
        const double dv = c[1].y;
        // The part that comes from the surface's curvature: Suu u'² + 2 Suv u'v' + Svv v'².
        Point3 second = Vector3Add(Vector3Scale(g[6], du * du), Vector3Scale(g[4], 2.0 * du * dv));
        second = Vector3Add(second, Vector3Scale(g[2], dv * dv));
        // Adds Su u'' + Sv v'', the part that comes from the UV curve's own bending. It vanishes
        // for a UV line run at constant speed.
        second = Vector3Add(second, Vector3Add(Vector3Scale(g[3], c[2].x), Vector3Scale(g[1], c[2].y)));
        out[2] = second;
    }
    return RkgStatusSuccess;
}

// The degree (1, 1) B-spline surface through the corners of the box: the
// same surface and parameters for planes.
std::int32_t BilinearPatch(const RkgSurface& surface, const Box2& box, RkgCountedPtr<RkgSurface>& out) {
    RkgArray<Point3> net;
    // The net is stored with v running fastest: both v corners of the first u side, then both of
    // the second. The extrusion and revolution nets follow the same order.
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            Point3 p;
            const Point2 uv(i == 0 ? box.min.x : box.max.x, j == 0 ? box.min.y : box.max.y);
            const std::int32_t status = surface.Evaluate(uv, 0, nullptr, 1, &p);
            if (status != RkgStatusSuccess) {
                return status;
            }
            net.Append(p);
        }
    }
    RkgArray<double> uKnots;
    uKnots.Append(box.min.x);
    uKnots.Append(box.max.x);
    RkgArray<double> vKnots;
    vKnots.Append(box.min.y);
    vKnots.Append(box.max.y);
    // One list serves both directions, since each has two knots of multiplicity 2.
    RkgArray<std::uint32_t> ends;
    ends.Append(2);
    ends.Append(2);
    return MakeBSplineSurface(net, nullptr, uKnots, vKnots, ends, ends, 1, 1, 0, 0, out);
}

// The largest singular value of the 3 x 3 matrix (row-major), by power
// iteration on its normal matrix.
double LargestStretch(const double* m) {
    // Three different nonzero components, so the start is not at right angles to any coordinate
    // axis, and a map that stretches along one axis is picked up.
    Point3 x(1.0, 0.7, 0.3);
    double stretch = 1.0;
    for (int step = 0; step < 60; ++step) {
        const Point3 y = AffineApply(m, x);
        // Transpose applied to y.
        const Point3 z(m[0] * y.x + m[3] * y.y + m[6] * y.z, m[1] * y.x + m[4] * y.y + m[7] * y.z,
                       m[2] * y.x + m[5] * y.y + m[8] * y.z);
        const double length = std::sqrt(Vector3Dot(z, z));
        // Catches a zero matrix as well as NaN entries. Returning 1 keeps the division of the
        // tolerance by the stretch in ExtrusionBSpline finite.
        if (!(length > 0.0)) {
            return 1.0;
        }
        // For a unit x along the dominant direction the normal matrix gives a vector of length σ²,
        // hence the outer root. The inner division matters only in the first round, because x has
        // unit length afterwards. For diag(2, 1, 1) the value approaches 2.
        stretch = std::sqrt(length / std::sqrt(Vector3Dot(x, x)));
        x = Vector3Scale(z, 1.0 / length);
    }
    // A margin for the iteration's shortfall.
    return stretch * (1.0 + 1e-6);
}

// The extrusion's u rows as its base curve's B-spline (exact for exact
// bases, else within the tolerance), swept linearly in v: the tensor net of
// that curve and a degree-1 v.
// A converted profile's B-spline definition, once it runs along its box side.
struct ProfileDefinition {
    RkgArray<Point3> points;
    // One weight per point, or empty for a polynomial profile; the users test the size before they
    // read it.
    RkgArray<double> weights;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    std::uint32_t degree = 0;
};

// Turns the profile (a B-spline) to run with the box side when `reversed`,
// gives it the side's parameters and reads its definition.
std::int32_t ReadProfile(RkgCurve& profile, bool reversed, const Interval& side, ProfileDefinition& out) {
    // Changes the profile itself, so the callers pass the B-spline they have just converted and
    // not the surface's own curve. Reversal comes before the new interval, so that the side's
    // minimum ends up at the right end.
    std::int32_t status = reversed ? profile.Reverse() : RkgStatusSuccess;
    if (status == RkgStatusSuccess) {
        status = profile.SetParameterInterval(side);
    }
    if (status == RkgStatusSuccess) {
        // The cast is unchecked: the profile must already be a B-spline.
        static_cast<const RkgBSplineCurve&>(profile).GetDefinition(out.points, out.weights, out.knots,
                                                                   out.multiplicities, &out.degree, nullptr, nullptr);
    }
    return status;
}

std::int32_t ExtrusionBSpline(const RkgSurfOfExtrusion& extrusion, const Box2& box,
                              const RkgApproximationParameters& parameters, RkgCountedPtr<RkgSurface>& out,
                              double& estimate) {
    const RkgTransformation* own = extrusion.GetTransformationData();
    const RkgCurve* base = extrusion.GetBaseCurve();
    // The net below takes u along the base curve and v along the sweep, and it maps control points
    // directly. Swapped parameters break the first and a homogeneous map the second.
    if (base == nullptr || extrusion.IsUVSwapped() || (own != nullptr && own->IsHomogeneous())) {
        return RkgStatusNotOffered;
    }
    const RkgParam1d& u = extrusion.GetUParametrization();
    const RkgParam1d& v = extrusion.GetVParametrization();
    // The box is in the surface's parameters, the base curve in the implicit ones. If the mapping
    // is s = -u, a box side [0, 2] gives s0 = 0 and s1 = -2: the base is converted over [-2, 0],
    // then reversed and given [0, 2].
    const double s0 = u.MapParameter(box.min.x);
    const double s1 = u.MapParameter(box.max.x);
    const Interval implicit(std::min(s0, s1), std::max(s0, s1));
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 shift;
    if (own != nullptr) {
        own->GetAffine(m, shift);
    }
    // The placed surface strays from the placed curve's B-spline by at most
    // the curve's deviation times the map's largest stretch.
    const double stretch = LargestStretch(m);
    RkgApproximationParameters kept = parameters;
    // Set even when the caller lets the parameters change. A circular base is therefore not turned
    // into rational arcs here but goes through the approximation.
    kept.keepParameters = 1;
    // The own map magnifies the curve's error. With a tolerance of 0.01 and a stretch of 2, the
    // base is fitted to 0.005, and the deviation it reports is doubled again for the estimate.
    kept.tolerance = parameters.GetEffectiveTolerance() / stretch;
    RkgCountedPtr<RkgCurve> row;
    double curveDeviation = 0.0;
    std::int32_t status = base->ConvertToBSpline(&implicit, kept, &curveDeviation, row);
    estimate = curveDeviation * stretch;
    ProfileDefinition profile;
    if (status == RkgStatusSuccess) {
        status = ReadProfile(*row, s0 > s1, Interval(box.min.x, box.max.x), profile);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const RkgArray<Point3>& points = profile.points;
    const RkgArray<double>& weights = profile.weights;
    // Taken in the order of the box side, so a decreasing v mapping simply puts the larger height
    // first and nothing has to be reversed.
    const double heights[2] = {v.MapParameter(box.min.y), v.MapParameter(box.max.y)};
    RkgArray<Point3> net;
    RkgArray<double> netWeights;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        for (double height : heights) {
            const Point3 local = Vector3Add(points.data[i], Vector3Scale(extrusion.GetSweepVector(), height));
            // An affine map of a B-spline surface is the same map of its control points with the
            // weights unchanged, so it can be applied to the net point by point.
            net.Append(Vector3Add(AffineApply(m, local), shift));
            if (weights.size != 0) {
                // Both ends of the sweep carry the weight of their profile point, so the weight
                // does not vary along v.
                netWeights.Append(weights.data[i]);
            }
        }
    }
    RkgArray<double> vKnots;
    vKnots.Append(box.min.y);
    vKnots.Append(box.max.y);
    RkgArray<std::uint32_t> ends;
    ends.Append(2);
    ends.Append(2);
    return MakeBSplineSurface(net, weights.size != 0 ? &netWeights : nullptr, profile.knots, vKnots,
                              profile.multiplicities, ends, profile.degree, 1, 0, 0, out);
}

// The meridian of a revolution-like kind at angle 0, in the coordinates
// where the kind turns about Z through the origin, over its implicit v
// range; the map from those coordinates to the kind's implicit space.
std::int32_t Meridian(const RkgParamSurface& surface, const Interval& implicitV, RkgCountedPtr<RkgCurve>& out,
                      RkgAxis2Placement& axisFrame) {
    out = nullptr;
    // The default placement stands for kinds that already turn about their Z axis; only a surface
    // of revolution replaces it with its own axis.
    axisFrame = RkgAxis2Placement();
    const double lo = implicitV.min;
    const double hi = implicitV.max;
    // The XZ half-plane as a frame: X along x, Y along z.
    RkgAxis2Placement upright;
    // The third direction is X cross Y, (1, 0, 0) x (0, 0, 1) = (0, -1, 0), which keeps the frame
    // right-handed.
    upright.SetFrame(Point3(), Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0));
    switch (surface.GetType()) {
        case RkgTypeCylinder:
        case RkgTypeCone: {
            double radius = 0.0;
            double slope = 0.0;
            if (surface.GetType() == RkgTypeCone) {
                double angle = 0.0;
                static_cast<const RkgCone&>(surface).GetDefinition(radius, angle);
                slope = std::tan(angle);
            } else {
                radius = static_cast<const RkgCylinder&>(surface).GetRadius();
            }
            // At height v the radius is radius + v tan(angle). A cone of radius 2 and angle 45°
            // over v in [0, 3] gives the segment from (2, 0, 0) to (5, 0, 3); a cylinder has slope
            // 0 and so a vertical segment.
            return MakeLineSegment(Point3(radius + lo * slope, 0, lo), Point3(radius + hi * slope, 0, hi), 3, out);
        }
        case RkgTypeSphere:
        case RkgTypeTorus: {
            const bool sphere = surface.GetType() == RkgTypeSphere;
            const RkgTorus* torus = sphere ? nullptr : &static_cast<const RkgTorus&>(surface);
            // The sphere's meridian is centred on the axis, the torus's at the major radius from
            // it. Only the origin changes; the directions are passed on as they are.
            upright.SetFrame(Point3(sphere ? 0.0 : torus->GetMajorRadius(), 0, 0), upright.GetXDirection(),
                             upright.GetYDirection(), upright.GetZDirection());
            std::int32_t status = MakeCircle(
                upright, sphere ? static_cast<const RkgSphere&>(surface).GetRadius() : torus->GetMinorRadius(), out);
            if (status == RkgStatusSuccess) {
                // The circle takes its interval in degrees while the implicit v is in radians:
                // -π/2 to π/2 becomes -90 to 90.
                status = out->SetInterval(Interval(lo * 180.0 / std::numbers::pi, hi * 180.0 / std::numbers::pi));
            }
            return status;
        }
        case RkgTypeSurfOfRevolution: {
            const RkgSurfOfRevolution& revolution = static_cast<const RkgSurfOfRevolution&>(surface);
            if (revolution.GetProfileCurve() == nullptr) {
                return RkgStatusUndefined;
            }
            // The profile in the axis frame: its inverse carries it there.
            axisFrame = revolution.GetAxis();
            // Trimming happens on a clone, because the profile belongs to the surface.
            std::int32_t status = revolution.GetProfileCurve()->Clone(out);
            if (status == RkgStatusSuccess) {
                status = out->SetInterval(implicitV);
            }
            return status;
        }
        default:
            return RkgStatusNotOffered;
    }
}

// Revolution-like kinds turned exactly: the meridian's exact B-spline times
// the rational quadratic arcs of the turn (the parameters change).
std::int32_t RevolutionBSpline(const RkgParamSurface& surface, const Box2& box, RkgCountedPtr<RkgSurface>& out) {
    const RkgTransformation* own = surface.GetTransformationData();
    // The net takes u as the turn and v along the meridian, and maps control points affinely, so
    // neither swapped parameters nor a homogeneous map can pass.
    if (surface.IsUVSwapped() || (own != nullptr && own->IsHomogeneous())) {
        return RkgStatusNotOffered;
    }
    const RkgParam1d& u = surface.GetUParametrization();
    const RkgParam1d& v = surface.GetVParametrization();
    const double theta0 = u.MapParameter(box.min.x);
    const double theta1 = u.MapParameter(box.max.x);
    const double v0 = v.MapParameter(box.min.y);
    const double v1 = v.MapParameter(box.max.y);
    RkgCountedPtr<RkgCurve> meridian;
    RkgAxis2Placement axisFrame;
    // The meridian needs an ascending interval. A decreasing v mapping is made up for later, when
    // ReadProfile reverses the curve.
    std::int32_t status = Meridian(surface, Interval(std::min(v0, v1), std::max(v0, v1)), meridian, axisFrame);
    RkgCountedPtr<RkgCurve> exact;
    if (status == RkgStatusSuccess) {
        // The parameter may differ here, which lets circular meridians become rational arcs. The
        // caller comes this way only when parameters need not be kept.
        status = ExactBSpline(*meridian, meridian->GetInterval(), false, exact);
    }
    ProfileDefinition profile;
    if (status == RkgStatusSuccess) {
        status = ReadProfile(*exact, v0 > v1, Interval(box.min.y, box.max.y), profile);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const RkgArray<Point3>& points = profile.points;
    const RkgArray<double>& weights = profile.weights;
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 shift;
    if (own != nullptr) {
        own->GetAffine(m, shift);
    }
    // One arc covers at most a quarter turn, as in ConicBSpline, with the same allowance for
    // rounding: a full turn makes 4 arcs, and 200° makes 3 of about 66.7°.
    const std::uint32_t arcs = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::ceil(std::fabs(theta1 - theta0) / (0.5 * std::numbers::pi) - 1e-12)));
    // Signed, so a decreasing u mapping turns backwards and the net already follows the box side.
    const double step = (theta1 - theta0) / arcs;
    RkgArray<Point3> net;
    RkgArray<double> netWeights;
    RkgArray<double> uKnots;
    RkgArray<std::uint32_t> uMultiplicities;
    for (std::uint32_t k = 0; k <= 2 * arcs; ++k) {
        // Even k: an arc end; odd k: the corner of the arc's two tangents.
        const double angle = theta0 + 0.5 * step * k;
        // Where the tangents meet, the distance from the axis is larger by 1 / cos(step / 2). For
        // a quarter turn this is 1.4142, which takes a point at radius 1 to the corner (1, 1); the
        // matching weight is 0.7071.
        const double widen = k % 2 == 0 ? 1.0 : 1.0 / std::cos(0.5 * step);
        const double weight = k % 2 == 0 ? 1.0 : std::cos(0.5 * step);
        for (std::uint32_t j = 0; j < points.size; ++j) {
            // The turn is done in the axis frame, where the axis is Z; then come the way back and
            // the surface's own map. That map must be last, since it need not preserve circles.
            const Point3 q = axisFrame.ToLocal(points.data[j]);
            // Only the distance from the axis is widened; the height along it stays, or the
            // control rows would leave the plane of their circle.
            const Point3 turned((q.x * std::cos(angle) - q.y * std::sin(angle)) * widen,
                                (q.x * std::sin(angle) + q.y * std::cos(angle)) * widen, q.z);
            net.Append(Vector3Add(AffineApply(m, axisFrame.ToGlobal(turned)), shift));
            // The weight of a tensor product is the product of the weights in both directions,
            // with 1 for a polynomial meridian.
            netWeights.Append(weight * (weights.size != 0 ? weights.data[j] : 1.0));
        }
        if (k % 2 == 0) {
            // Knots belong to arc ends only, spread evenly over the box side. For [0, 360] and 4
            // arcs they are 0, 90, 180, 270 and 360 with multiplicities 3 2 2 2 3, which are 12
            // knots for 9 columns.
            uKnots.Append(box.min.x + (box.max.x - box.min.x) * (k / 2) / arcs);
            uMultiplicities.Append(k == 0 || k == 2 * arcs ? 3 : 2);
        }
    }
    return MakeBSplineSurface(net, &netWeights, uKnots, profile.knots, uMultiplicities, profile.multiplicities, 2,
                              profile.degree, 0, 0, out);
}

// B-splines (restricted to the box when one is asked), planes,
// extrusions and, when the parameters may change, revolutions.
std::int32_t ExactBSpline(const RkgSurface& surface, const Box2* asked, const Box2& box,
                          const RkgApproximationParameters& parameters, RkgCountedPtr<RkgSurface>& out,
                          double& estimate) {
    estimate = 0.0;
    // Any status but success moves on to the forms below; the built kinds' refusal is not an error
    // of the conversion.
    if (palvex::detail::ExactBuiltSurfaceBSpline(surface, box, parameters, out, estimate) == RkgStatusSuccess) {
        return RkgStatusSuccess;
    }
    if (surface.GetType() == RkgTypeSurfOfExtrusion) {
        const std::int32_t status =
            ExtrusionBSpline(static_cast<const RkgSurfOfExtrusion&>(surface), box, parameters, out, estimate);
        // Only NotOffered lets the search go on. A real failure, such as a base curve that does
        // not convert, is returned, so the approximation does not cover it up.
        if (status != RkgStatusNotOffered) {
            return status;
        }
    }
    // Kinds without a meridian come back as NotOffered from Meridian and reach the tests below.
    if (parameters.keepParameters == 0 && surface.IsOfType(RkgTypeParamSurface)) {
        const std::int32_t status = RevolutionBSpline(static_cast<const RkgParamSurface&>(surface), box, out);
        if (status != RkgStatusNotOffered) {
            return status;
        }
    }
    if (surface.GetType() == RkgTypeBSplineSurface) {
        std::int32_t status = surface.Clone(out);
        // With no box asked for, the clone is handed out whole and its domain is left alone.
        if (status == RkgStatusSuccess && asked != nullptr) {
            status = out->SetDomain(box);
        }
        if (status != RkgStatusSuccess) {
            out = nullptr;
        }
        return status;
    }
    const RkgTransformation* own = surface.IsOfType(RkgTypeParamSurface)
                                       ? static_cast<const RkgParamSurface&>(surface).GetTransformationData()
                                       : nullptr;
    // Affine maps keep a plane's parameters linear, so four corners describe it completely; a
    // homogeneous map would not.
    if (surface.GetType() == RkgTypePlane && (own == nullptr || !own->IsHomogeneous())) {
        return BilinearPatch(surface, box, out);
    }
    return RkgStatusNotOffered;
}

bool ValidBox(const Box2& box) {
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) && std::isfinite(box.max.y);
}

// An approximation is kept only within the caller's tolerance; the deviation
// reported is the worse of the fitter's estimate and our own measurement.
template <class Geometry>
std::int32_t AcceptApproximation(const RkgCountedPtr<Geometry>& approximation, double achieved, double tolerance,
                                 double* deviation, RkgCountedPtr<Geometry>& out) {
    // A conversion outside the tolerance is refused and not handed out with a warning; out and the
    // deviation then keep what ConvertToBSpline set at its start, empty and 0.
    if (achieved > tolerance) {
        return RkgStatusNoConvergence;
    }
    if (deviation != nullptr) {
        *deviation = achieved;
    }
    out = approximation;
    return RkgStatusSuccess;
}

// The slot changes only when the conversion succeeds.
template <class Geometry>
std::int32_t ConvertSlotInPlace(RkgCountedPtr<Geometry>& slot, const RkgApproximationParameters& parameters,
                                double* deviation) {
    if (!slot) {
        return RkgStatusBadArgument;
    }
    // ConvertToBSpline clears its output first. Given the slot itself, it would let go of the very
    // object it is converting.
    RkgCountedPtr<Geometry> converted;
    const std::int32_t status = slot->ConvertToBSpline(nullptr, parameters, deviation, converted);
    if (status == RkgStatusSuccess) {
        slot = converted;
    }
    return status;
}

}  // namespace

namespace palvex::detail {

// Makes the local ExactBSpline available to other files. The range is not examined here: the
// caller must pass finite ends with min below max, which ConvertToBSpline checks for itself.
std::int32_t ExactCurveBSpline(const RkgCurve& curve, const Interval& range, bool keepParameters,
                               RkgCountedPtr<RkgCurve>& out) {
    return ExactBSpline(curve, range, keepParameters, out);
}

void CollectCurveBreaks(const RkgCurve& curve, const Interval& range, RkgArray<double>& breaks) {
    breaks.size = 0;
    RkgArray<double> implicit;
    CollectImplicitBreaks(curve, implicit);
    // Scales with the range, 3e-12 for [0, 2]. A break this close to an end would make a segment
    // of almost no length beside it.
    const double tol = 1e-12 * (1.0 + std::fabs(range.min) + std::fabs(range.max));
    for (std::uint32_t k = 0; k < implicit.size; ++k) {
        // The breaks were collected in the implicit parameter, the range is in the caller's.
        const double t = curve.GetParametrization().UnmapParameter(implicit.data[k]);
        if (t > range.min + tol && t < range.max - tol) {
            breaks.Append(t);
        }
    }
    // Needed because a decreasing parametrization turns the order round, and reversed members of a
    // composite deliver their breaks backwards.
    std::sort(breaks.data, breaks.data + breaks.size);
}

}  // namespace palvex::detail

// ---------------------------------------------------------------------------
// Curves

std::int32_t RkgCurve::ConvertToBSpline(const Interval* range, const RkgApproximationParameters& parameters,
                                        double* deviation, RkgCountedPtr<RkgCurve>& out) const {
    out = nullptr;
    if (deviation != nullptr) {
        *deviation = 0.0;
    }
    const Interval over = range != nullptr ? *range : GetInterval();
    if (!Finite(over)) {
        return RkgStatusBadArgument;
    }
    // Written as a negation so that any comparison that fails ends here; a single point has no
    // B-spline either.
    if (!(over.min < over.max)) {
        return RkgStatusEmptyInterval;
    }
    const palvex::detail::ApproximationLimits limits = LimitsOf(parameters, 0);
    RkgCountedPtr<RkgCurve> approximation;
    double estimate = 0.0;
    const bool keep = parameters.keepParameters != 0;
    // Only NotOffered leads on to the approximation; other failures of the exact forms are
    // returned to the caller.
    std::int32_t status = ExactBSpline(*this, over, keep, approximation);
    if (status == RkgStatusNotOffered) {
        status = palvex::detail::OcctApproximateCurve(*this, over, limits, approximation, estimate);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    double measured = 0.0;
    // With kept parameters the curves must agree at each t. Otherwise a correct arc could differ
    // at equal t and still have the right shape, so points are projected onto the source instead.
    status = keep ? MeasureDeviation([this](double t, std::uint32_t order,
                                            Point3* values) { return Evaluate(t, order, nullptr, 1, values); },
                                     *approximation, over, measured)
                  : MeasureDistance(*approximation, *this, over, measured);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // Exact forms pass through the same measurement and the same limit as approximations.
    return AcceptApproximation(approximation, std::max(estimate, measured), limits.tolerance, deviation, out);
}

std::int32_t RkgCurve::ConvertInPlace(RkgCountedPtr<RkgCurve>& slot, const RkgApproximationParameters& parameters,
                                      double* deviation) {
    return ConvertSlotInPlace(slot, parameters, deviation);
}

std::int32_t RkgCurve::GetLength(const Interval& range, const double* tolerance, double& out) const {
    out = 0.0;
    if (!Finite(range)) {
        return RkgStatusBadArgument;
    }
    // A reversed range is refused; a range of one point is valid and has length 0.
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    if (range.min == range.max) {
        return RkgStatusSuccess;
    }
    if (IsPiecewiseLinear(*this)) {
        // Sum of the chords between vertices.
        const RkgArray<double> vertices = Vertices(*this, range);
        Point3 previous;
        for (std::uint32_t k = 0; k < vertices.size; ++k) {
            Point3 p;
            const std::int32_t status = Evaluate(vertices.data[k], 0, nullptr, 1, &p, k + 1 == vertices.size);
            if (status != RkgStatusSuccess) {
                return status;
            }
            // The first vertex has no predecessor and adds nothing. The sum is exact up to
            // rounding because no break lies inside a chord.
            out += k == 0 ? 0.0 : Point3Distance(previous, p);
            previous = p;
        }
        return RkgStatusSuccess;
    }
    const RkgTransformation* own = GetTransformationData();
    // A similarity scales all directions alike, so the circle stays a circle run at constant speed
    // and one derivative is enough: a speed of 0.5 over a range of 4 gives 2. Any other map may
    // make an ellipse of it, which goes to the numerical length below.
    if (GetType() == RkgTypeCircle && (own == nullptr || own->IsSimilarity())) {
        // Constant speed.
        Point3 d[2];
        const std::int32_t status = Evaluate(range.min, 1, nullptr, 1, d);
        out = std::sqrt(Vector3Dot(d[1], d[1])) * (range.max - range.min);
        return status;
    }
    if (GetType() == RkgTypeBSplineCurve && (own == nullptr || !own->IsHomogeneous())) {
        // Relative; without one, to near the rounding floor.
        const double relative = tolerance != nullptr && *tolerance > 0.0 ? *tolerance : kBSplineLengthTolerance;
        return palvex::detail::BSplineLength(static_cast<const RkgBSplineCurve&>(*this), range, relative, out);
    }
    // A tolerance of zero or less counts as none given.
    const double tol = tolerance != nullptr && *tolerance > 0.0 ? *tolerance : kDefaultLengthTolerance;
    return palvex::detail::OcctCurveLength(*this, range, tol, out);
}

std::int32_t RkgCurve::Append(const RkgCurve&, double) {
    return RkgStatusNotOffered;
}

// ---------------------------------------------------------------------------
// Surfaces

std::int32_t RkgSurface::ConvertToBSpline(const Box2* box, const RkgApproximationParameters& parameters,
                                          double* deviation, RkgCountedPtr<RkgSurface>& out) const {
    out = nullptr;
    if (deviation != nullptr) {
        *deviation = 0.0;
    }
    const Box2 over = box != nullptr ? *box : GetDomain();
    if (!ValidBox(over)) {
        return RkgStatusBadArgument;
    }
    // Both sides need a positive length, since each becomes a knot interval of the result.
    if (!(over.min.x < over.max.x) || !(over.min.y < over.max.y)) {
        return RkgStatusEmptyInterval;
    }
    const palvex::detail::ApproximationLimits limits = LimitsOf(parameters, 0);
    RkgCountedPtr<RkgSurface> approximation;
    double estimate = 0.0;
    std::int32_t status =
        ExactBSpline(*this, box != nullptr ? &over : nullptr, over, parameters, approximation, estimate);
    if (status == RkgStatusNotOffered) {
        status = palvex::detail::OcctApproximateSurface(*this, over, limits, approximation, estimate);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    double measured = 0.0;
    // Compares on the uv grid when the parameters are kept, and by projection when they may have
    // changed, as for curves.
    status = parameters.keepParameters != 0 ? MeasureDeviation(*this, *approximation, over, measured)
                                            : MeasureDistance(*approximation, *this, measured);
    if (status != RkgStatusSuccess) {
        return status;
    }
    return AcceptApproximation(approximation, std::max(estimate, measured), limits.tolerance, deviation, out);
}

std::int32_t RkgSurface::ConvertInPlace(RkgCountedPtr<RkgSurface>& slot, const RkgApproximationParameters& parameters,
                                        double* deviation) {
    return ConvertSlotInPlace(slot, parameters, deviation);
}

std::int32_t RkgSurface::MakeSpaceCurve(const RkgCurve& uvCurve, const Interval& range, double* tolerance,
                                        RkgCountedPtr<RkgCurve>& out) const {
    out = nullptr;
    // The tolerance is read and written, so it cannot be null; the negated test also refuses NaN.
    // Zero is allowed and leads to the floor below.
    if (tolerance == nullptr || !(*tolerance >= 0.0) || !Finite(range)) {
        return RkgStatusBadArgument;
    }
    if (!(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    // Holds references to the surface and the UV curve, so it must not outlive this call.
    const palvex::detail::CurveEvaluator onSurface = [this, &uvCurve](double t, std::uint32_t order, Point3* values) {
        return EvaluateOnSurface(*this, uvCurve, t, order, values);
    };
    RkgArray<double> breaks;
    palvex::detail::CollectCurveBreaks(uvCurve, range, breaks);
    // Below rounding the approximation only wastes its spans: it aims at a
    // floor and the tolerance then reports what it reached.
    Point3 start;
    // Gives the floor its scale and at the same time finds out early whether the curve can be
    // evaluated on the surface at all.
    std::int32_t status = onSurface(range.min, 0, &start);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // For a start point at (100, 0, 0) this is 1.01e-12.
    const double floor = kSpaceCurveFloor * (1.0 + std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z));
    const palvex::detail::ApproximationLimits limits{std::max(*tolerance, floor), kSpaceCurveDegree, kSpaceCurveSpans};
    RkgCountedPtr<RkgCurve> curve;
    double estimate = 0.0;
    status = palvex::detail::OcctApproximateCurve(onSurface, range, breaks, 3, limits, curve, estimate);
    if (status != RkgStatusSuccess) {
        return status;
    }
    double measured = 0.0;
    // The space curve has to share the UV curve's parameter, so it is compared at equal t.
    status = MeasureDeviation(onSurface, *curve, range, measured);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double achieved = std::max(estimate, measured);
    // The caller's value is only ever raised. Unlike ConvertToBSpline, a result that misses the
    // request is still handed out, and the caller must read the tolerance back to learn what was
    // reached.
    if (achieved > *tolerance) {
        *tolerance = achieved;
    }
    out = curve;
    return RkgStatusSuccess;
}
