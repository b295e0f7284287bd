// Hyperbolas and offset curves, the argument form of the B-spline
// construction, breaks within a tolerance and the continuity at breaks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwHyperbola.h"
#include "iw/geometry/IwOffsetCurve.h"
#include "iw/rk/IwRkContext.h"

namespace {

// Builds hyperbolas, offset curves, B-splines and composites and compares them with closed
// formulas or with a second, independent curve. Circle and Spline supply the input, PointAt
// evaluates and reports failures, and Coordinates turns a point back into hyperbola coordinates.
// Recorder, once added to a context for one curve, logs the event numbers: 3 comes when a change
// begins and 4 only after it succeeded. Across the tests 1000 is success, 1007 refused input and
// 1001 an operation that could not be carried out. Curves are released with Destroy, except a
// basis curve that an offset curve has taken over.
struct Recorder : IwChangeObserver {
    std::vector<int> events;
    void ObjectChanged(const IwObject*, int event) override { events.push_back(event); }
};

IwVector3d PointAt(const IwCurve& curve, double t) {
    // A failed evaluation is recorded with its parameter and the test goes on with whatever the
    // point holds. The fatal ASSERT macros cannot be used in a function that returns a value.
    IwVector3d p{};
    EXPECT_EQ(curve.EvaluatePoint(t, p), 1000U) << t;
    return p;
}

// The full circle of radius r about the origin, counter-clockwise, as four
// rational quadratic arcs over [0, 1].
IwBSplineCurve* Circle(IwContext* context, double r, std::uint32_t dimension = 3) {
    IwBSplineCurveDefinition d;
    d.degree = 2;
    d.knots = {0, 0.25, 0.5, 0.75, 1};
    // The multiplicities add up to 12, which for degree 2 asks for 12 - 2 - 1 = 9 poles. The last
    // pole repeats the first and closes the curve.
    d.multiplicities = {3, 2, 2, 2, 3};
    d.poles = {{r, 0, 0}, {r, r, 0}, {0, r, 0}, {-r, r, 0}, {-r, 0, 0}, {-r, -r, 0}, {0, -r, 0}, {r, -r, 0}, {r, 0, 0}};
    // The weight of each corner pole is the cosine of half the quarter turn, cos 45°. Only this
    // value makes the arc circular: for r = 1 the middle of the first arc is at x = (1 + 2w · 1) /
    // (2 + 2w) = 0.7071.
    const double w = std::sqrt(0.5);
    d.weights = {1, w, 1, w, 1, w, 1, w, 1};
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(context, dimension, d, curve), 1000U);
    return curve;
}

// The multiplicities must sum to the pole count plus degree plus 1: {4, 1, 4} with degree 3 goes
// with five poles. No weights are set, so the result is not rational.
IwBSplineCurve* Spline(IwContext* context, std::uint32_t degree, IwTA<double> knots, IwTA<std::uint32_t> mults,
                       IwTA<IwVector3d> poles) {
    IwBSplineCurveDefinition d;
    d.degree = degree;
    d.knots = knots;
    d.multiplicities = mults;
    d.poles = poles;
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(context, 3, d, curve), 1000U);
    return curve;
}

// The coordinates (x, y) of p - centre in the basis (major, minor).
void Coordinates(const IwHyperbolaDefinition& h, const IwVector3d& p, double& x, double& y) {
    // The axes may be oblique, so plain dot products would not separate x from y. Crossing q = x ·
    // major + y · minor with minor leaves x · n, and crossing major with q leaves y · n. With axes
    // (3, 0, 0) and (0, 1.5, 0), q = (6, 3, 0) gives x = 9 · 4.5 / 20.25 = 2. Parallel axes would
    // make n zero.
    const IwVector3d q = p - h.centre, n = h.major.Cross(h.minor);
    x = q.Cross(h.minor).Dot(n) / n.Dot(n);
    y = h.major.Cross(q).Dot(n) / n.Dot(n);
}

TEST(IwCurveKinds, KindTestsFollowTheClassChain) {
    IwHyperbola* hyperbola = nullptr;
    ASSERT_EQ(IwHyperbola::CreateHyperbola(nullptr, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1}}, hyperbola), 1000U);
    IwOffsetCurve* offset = nullptr;
    // The circle is passed inline and never destroyed here, because a successful construction
    // hands it to the offset curve.
    ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(nullptr, Circle(nullptr, 1), 0.5, {0, 0, 1}, offset), 1000U);
    IwBSplineSurfaceDefinition patch;
    patch.degreeU = patch.degreeV = 1;
    patch.knotsU = patch.knotsV = {0, 1};
    patch.multiplicitiesU = patch.multiplicitiesV = {2, 2};
    patch.poles = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    IwBSplineSurface* surface = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(nullptr, patch, surface), 1000U);
    // A curve on a surface needs a two-dimensional curve. This circle runs partly outside the
    // domain [0, 1]², which plays no part here because only type ids are asked for.
    IwCurve* uv = Circle(nullptr, 0.25, 2);
    IwCrvOnSurf* onSurface = nullptr;
    ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, uv, surface, {{0, 1}, {0, 1}}, onSurface), 1000U);
    struct Row {
        const char* name;
        const IwCurve* curve;
        std::uint32_t id;
        std::vector<std::uint32_t> accepted, refused;
    };
    // The accepted ids climb from the class itself to the common root. The id 14033 separates the
    // kinds: the hyperbola accepts it, while the offset curve and the curve on a surface refuse
    // it.
    const Row rows[] = {
        {"IwHyperbola", hyperbola, 14050, {14050, 14033, 14001, 12061, 12060, 11001}, {14051, 14052, 14010, 15001}},
        {"IwOffsetCurve", offset, 14051, {14051, 14001, 12061, 12060, 11001}, {14033, 14050, 15001}},
        {"IwCrvOnSurf", onSurface, 15210, {15210, 14001, 12061, 12060, 11001}, {15001, 15002, 14033}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.curve->GetTypeId(), row.id) << row.name;
        for (std::uint32_t id : row.accepted) EXPECT_TRUE(row.curve->IsKindOf(id)) << row.name << " " << id;
        for (std::uint32_t id : row.refused) EXPECT_FALSE(row.curve->IsKindOf(id)) << row.name << " " << id;
    }
    // The curve on the surface does not take over its UV curve or its surface, so the test
    // releases all three, the dependent one first.
    onSurface->Destroy(1);
    uv->Destroy(1);
    surface->Destroy(1);
    offset->Destroy(1);
    hyperbola->Destroy(1);
}

TEST(IwHyperbola, BSplineDataIsTheHyperbolaExactly) {
    IwRkContext context(0, 0, 0, 0);
    struct Row {
        const char* name;
        std::uint32_t dimension;
        IwHyperbolaDefinition h;
        std::uint32_t spans;
    };
    // The span counts follow the interval length rounded up, one unit of the parameter per span at
    // most: 0.3 gives 1, 3.5 gives 4 and 10 gives 10.
    const Row rows[] = {
        {"2D, one span", 2, {{1, 2, 0}, {3, 0, 0}, {0, 1.5, 0}, {0, 0.3}}, 1},
        {"3D, across the vertex", 3, {{0, 0, 1}, {2, 0, 0}, {0, 0, 1}, {-1.5, 2}}, 4},
        {"3D, oblique conjugate axes, long", 3, {{1, -1, 2}, {1, 1, 0}, {0.5, -1, 2}, {-5, 5}}, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwHyperbola* curve = nullptr;
        ASSERT_EQ(IwHyperbola::CreateHyperbola(&context, row.dimension, row.h, curve), 1000U);
        EXPECT_EQ(curve->GetTypeId(), 14050U);
        EXPECT_TRUE(curve->IsKindOf(14033) && curve->IsKindOf(14001) && curve->IsAnalytic());
        EXPECT_EQ(curve->GetNaturalInterval(), row.h.interval);
        EXPECT_TRUE(curve->IsRational());
        IwBSplineCurveDefinition spline;
        ASSERT_EQ(curve->GetDefinition(spline), 1000U);
        EXPECT_EQ(spline.knots.GetSize(), row.spans + 1);
        // At every knot the point and the tangent direction of the definition.
        for (std::uint32_t i = 0; i < spline.knots.GetSize(); ++i) {
            const double t = spline.knots[i];
            // The rational form agrees with the cosh and sinh parametrisation at the knots only.
            // Between them it runs along the same hyperbola at another speed, so this comparison
            // cannot be made at other parameters.
            const IwVector3d expected = row.h.centre + row.h.major * std::cosh(t) + row.h.minor * std::sinh(t);
            const IwVector3d tangent = row.h.major * std::sinh(t) + row.h.minor * std::cosh(t);
            IwTA<IwVector3d> values;
            ASSERT_EQ(curve->Evaluate(t, 1, false, values), 1000U);
            EXPECT_LT((values[0] - expected).Length(), 1e-12 * std::max(1.0, expected.Length())) << t;
            // Only the direction of the derivative is compared, not its length, which depends on
            // the parametrisation. The cross product rules out a deviation and the dot product
            // below rules out the opposite sense.
            EXPECT_LT(values[1].Cross(tangent).Length(), 1e-11 * values[1].Length() * tangent.Length()) << t;
            EXPECT_GT(values[1].Dot(tangent), 0.0);
        }
        // Everywhere between: on the right branch, x² - y² = 1 with x > 0.
        double worst = 0.0;
        for (int s = 0; s <= 400; ++s) {
            const double t = row.h.interval.min + row.h.interval.GetLength() * s / 400;
            double x = 0, y = 0;
            Coordinates(row.h, PointAt(*curve, t), x, y);
            EXPECT_GT(x, 0.0);
            // The error is taken relative to x² because far out the 1 is a small difference of
            // large numbers. At t = 5 both squares are near 5507, so an absolute limit of 1e-13
            // would be below rounding.
            worst = std::max(worst, std::fabs(x * x - y * y - 1.0) / (x * x));
        }
        EXPECT_LT(worst, 1e-13);
        // The copy is a hyperbola of its own.
        IwCurve* copy = nullptr;
        ASSERT_EQ(curve->Copy(nullptr, copy), 1000U);
        EXPECT_EQ(copy->GetTypeId(), 14050U);
        // The original goes first, so the evaluation below would fail if the copy still depended
        // on its data.
        curve->Destroy(1);
        EXPECT_LT((PointAt(*copy, row.h.interval.max) -
                   (row.h.centre + row.h.major * std::cosh(row.h.interval.max) +
                    row.h.minor * std::sinh(row.h.interval.max)))
                      .Length(),
                  1e-9);
        copy->Destroy(1);
    }
}

TEST(IwHyperbola, DefinitionsWithoutExactFormGiveNoCurve) {
    struct Row {
        const char* name;
        IwHyperbolaDefinition h;
    };
    // A point interval is refused as well as an inverted one, since the curve needs a positive
    // length. A double holds cosh only up to an argument of about 710, so an interval reaching 800
    // has no finite end point.
    const Row rows[] = {
        {"parallel axes", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1}}},
        {"vanishing minor axis", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1}}},
        {"NaN centre", {{NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1}}},
        {"inverted interval", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0}}},
        {"point interval", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1}}},
        {"cosh overflows", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 800}}},
        {"empty interval", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}},
    };
    for (const Row& row : rows) {
        IwHyperbola* curve = reinterpret_cast<IwHyperbola*>(&curve);  // must be cleared
        EXPECT_EQ(IwHyperbola::CreateHyperbola(nullptr, 3, row.h, curve), 1007U) << row.name;
        EXPECT_EQ(curve, nullptr);
    }
    // In 2D the z parts are dropped: an axis along z vanishes.
    IwHyperbola* curve = nullptr;
    EXPECT_EQ(IwHyperbola::CreateHyperbola(nullptr, 2, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1}}, curve), 1007U);
}

TEST(IwHyperbola, TrimRebuildsAndAFailedRebuildReleasesTheData) {
    IwRkContext context(0, 0, 0, 0);
    const IwHyperbolaDefinition h{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {-1, 1}};
    IwHyperbola* curve = nullptr;
    ASSERT_EQ(IwHyperbola::CreateHyperbola(&context, 3, h, curve), 1000U);
    Recorder recorder;
    context.AddObserver(curve, &recorder);

    // Longer than before: the hyperbola continues past its old end.
    ASSERT_EQ(curve->TrimWithInterval({-0.5, 3}), 1000U);
    // A trim that succeeds sends 3 before the change and 4 after it.
    EXPECT_EQ(recorder.events, (std::vector<int>{3, 4}));
    EXPECT_EQ(curve->GetNaturalInterval(), (IwExtent1d{-0.5, 3}));
    EXPECT_EQ(curve->GetHyperbola().interval, (IwExtent1d{-0.5, 3}));
    EXPECT_LT((PointAt(*curve, 3) - IwVector3d{2 * std::cosh(3.0), std::sinh(3.0), 0}).Length(), 1e-12 * 20);

    // Reversed first: the trim is in the reversed parameter.
    ASSERT_EQ(curve->ReverseParameter(), 1000U);
    // After the reversal of [-0.5, 3] the parameter s stands for t = 2.5 - s. Trimming s to [0,
    // 2.5] therefore keeps t from 2.5 down to 0, and evaluating at s = 0 gives the point of t =
    // 2.5.
    ASSERT_EQ(curve->TrimWithInterval({0, 2.5}), 1000U);  // own [0, 2.5]: 2.5 - s
    EXPECT_EQ(curve->GetHyperbola().interval, (IwExtent1d{0, 2.5}));
    EXPECT_LT((PointAt(*curve, 0) - IwVector3d{2 * std::cosh(2.5), std::sinh(2.5), 0}).Length(), 1e-11);

    // Past what cosh can hold the rebuild fails with data in hand: released, 1001.
    recorder.events.clear();
    // In the reversed parameter s = -800 is t = 802.5, where cosh overflows. The change had begun,
    // so 3 is sent, but 4 is not.
    EXPECT_EQ(curve->TrimWithInterval({-800, 0}), 1001U);
    EXPECT_EQ(recorder.events, (std::vector<int>{3}));
    // After the failed rebuild the curve object still exists but has no control data, so
    // evaluation answers 1001 until a rebuild succeeds. It must still be destroyed.
    EXPECT_FALSE(curve->HasControlData());
    IwVector3d p{};
    EXPECT_EQ(curve->EvaluatePoint(0, p), 1001U);
    // Without data the exact construction's own answer comes back.
    EXPECT_EQ(curve->RebuildBSpline(), 1007U);
    curve->Destroy(1);

    // Control data of another curve would be lost at the next rebuild: refused.
    IwHyperbola* kept = nullptr;
    ASSERT_EQ(IwHyperbola::CreateHyperbola(&context, 3, h, kept), 1000U);
    IwBSplineCurveDefinition before, other, after;
    ASSERT_EQ(kept->GetDefinition(before), 1000U);
    other.degree = 1;
    other.knots = {0, 1};
    other.multiplicities = {2, 2};
    other.poles = {{0, 0, 0}, {1, 1, 1}};
    // The refusal has to hold through the base class too, where a caller cannot tell that the
    // spline is derived from a hyperbola.
    IwBSplineCurve& asSpline = *kept;
    EXPECT_EQ(asSpline.SetDefinition(other), 1001U);
    ASSERT_EQ(kept->GetDefinition(after), 1000U);
    // Equality without a tolerance shows that the refused call left the poles untouched.
    EXPECT_EQ(after.poles, before.poles);
    kept->Destroy(1);
}

TEST(IwHyperbola, TransformMovesTheDefinitionWithTheData) {
    const IwHyperbolaDefinition h{{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {-1, 2}};
    IwHyperbola* curve = nullptr;
    ASSERT_EQ(IwHyperbola::CreateHyperbola(nullptr, 3, h, curve), 1000U);
    IwCurve* before = nullptr;
    ASSERT_EQ(curve->Copy(nullptr, before), 1000U);
    IwAxis2Placement placement;
    ASSERT_EQ(placement.Set({0, 5, -1}, {0, 1, 0}, {-1, 0, 1}), 1000U);
    // Unequal factors are allowed here. An affine map takes centre, major and minor to vectors
    // that again define a hyperbola, even if the new axes are no longer perpendicular.
    const IwVector3d factors{3, 0.5, 2};
    ASSERT_EQ(curve->Transform(placement, &factors), 1000U);
    // The factors act on the coordinates first and the placement afterwards. With unequal factors
    // the other order would give different points.
    auto moved = [&](const IwVector3d& p) {
        return placement.TransformPoint({p.x * factors.x, p.y * factors.y, p.z * factors.z});
    };
    for (double t : {-1.0, -0.2, 0.0, 0.7, 2.0}) {
        EXPECT_LT((PointAt(*curve, t) - moved(PointAt(*before, t))).Length(), 1e-12 * 20) << t;
        double x = 0, y = 0;
        // The shift of 0.05 takes the samples at -1, 0 and 2 off the knots, so the moved
        // definition is tested between them. The last one, 2.05, is past the end of the interval
        // and is still expected on the hyperbola.
        Coordinates(curve->GetHyperbola(), PointAt(*curve, t + 0.05), x, y);
        EXPECT_NEAR(x * x - y * y, 1.0, 1e-12 * x * x);
    }
    // At a knot the moved definition's own point.
    const IwHyperbolaDefinition& m = curve->GetHyperbola();
    EXPECT_LT((PointAt(*curve, 1.0) - (m.centre + m.major * std::cosh(1.0) + m.minor * std::sinh(1.0))).Length(),
              1e-12 * 20);
    before->Destroy(1);
    curve->Destroy(1);
}

TEST(IwOffsetCurve, OffsetOfACircleIsTheConcentricCircle) {
    IwRkContext context(0, 0, 0, 0);
    // To the right of a counter-clockwise circle is outside: radius 2 + d.
    struct Row {
        std::uint32_t dimension;
        double distance;
    };
    // The positive distance gives radius 2.5 and a ratio of 1.25. The negative one goes inwards to
    // radius 1 and a ratio of 0.5, so the circle does not shrink to a point.
    for (const Row row : {Row{2, 0.5}, Row{3, 0.5}, Row{2, -1.0}, Row{3, -1.0}}) {
        SCOPED_TRACE(testing::Message() << row.dimension << "D, " << row.distance);
        IwBSplineCurve* circle = Circle(&context, 2.0, row.dimension);
        // The first circle passes to the offset curve, so a second equal one serves as the
        // independent reference and is destroyed separately.
        IwBSplineCurve* reference = Circle(&context, 2.0, row.dimension);
        IwOffsetCurve* offset = nullptr;
        ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(&context, circle, row.distance, {0, 0, 1}, offset), 1000U);
        EXPECT_EQ(offset->GetTypeId(), 14051U);
        EXPECT_TRUE(offset->IsKindOf(14001));
        EXPECT_EQ(offset->GetNaturalInterval(), (IwExtent1d{0, 1}));
        // On a circle about the origin the offset point is the basis point times this ratio. The
        // ratio is constant, so the same factor applies to the derivatives of every order.
        const double ratio = (2.0 + row.distance) / 2.0;
        // The offset circle keeps the parametrisation: every derivative scales.
        double worst = 0.0;
        for (int s = 0; s <= 100; ++s) {
            const double t = s / 100.0;
            IwTA<IwVector3d> got, basis;
            ASSERT_EQ(offset->Evaluate(t, 3, false, got), 1000U);
            ASSERT_EQ(reference->Evaluate(t, 3, false, basis), 1000U);
            for (std::uint32_t k = 0; k <= 3; ++k)
                worst = std::max(worst, (got[k] - basis[k] * ratio).Length() / std::max(1.0, basis[k].Length()));
        }
        EXPECT_LT(worst, 1e-12);
        IwTA<double> breaks;
        ASSERT_EQ(offset->GetBreakParameters(breaks), 1000U);
        // The offset curve has no breaks of its own and reports those of its basis.
        EXPECT_EQ(breaks, (IwTA<double>{0, 0.25, 0.5, 0.75, 1}));
        reference->Destroy(1);
        offset->Destroy(1);  // and the circle it owns
    }
}

// Derivatives of a space offset against central differences of its points.
TEST(IwOffsetCurve, DerivativesOfASpaceOffsetMatchItsPoints) {
    IwBSplineCurve* basis =
        Spline(nullptr, 3, {0, 1, 2}, {4, 1, 4}, {{0, 0, 0}, {1, 2, 1}, {3, 3, -1}, {5, 1, 2}, {6, -1, 0}});
    IwOffsetCurve* offset = nullptr;
    ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(nullptr, basis, 0.75, {0.2, 0.1, 1}, offset), 1000U);
    // The central difference has an error that shrinks with h², about 1e-8 times a higher
    // derivative, and dividing rounding errors by 2h adds far less than the limit of 1e-5.
    const double h = 1e-4;
    // The samples stay more than h away from the knot at 1. There the third derivative of the
    // cubic basis jumps, and the offset, which is built from the basis tangent, already feels that
    // in its second derivative.
    for (double t : {0.1, 0.6, 1.3, 1.9}) {
        IwTA<IwVector3d> at, below, above;
        ASSERT_EQ(offset->Evaluate(t, 3, false, at), 1000U);
        ASSERT_EQ(offset->Evaluate(t - h, 3, false, below), 1000U);
        ASSERT_EQ(offset->Evaluate(t + h, 3, false, above), 1000U);
        // Each order is checked against differences of the order below, so the points support the
        // first derivative, the first supports the second, and so on.
        for (std::uint32_t k = 1; k <= 3; ++k) {
            const IwVector3d difference = (above[k - 1] - below[k - 1]) * (0.5 / h);
            EXPECT_LT((at[k] - difference).Length(), 1e-5 * std::max(1.0, at[k].Length())) << t << " order " << k;
        }
        // The offset point lies at the distance across the basis tangent.
        IwTA<IwVector3d> c;
        ASSERT_EQ(basis->Evaluate(t, 1, false, c), 1000U);
        // The reference vector (0.2, 0.1, 1) is not of unit length, yet the distance must be 0.75,
        // so the offset direction has to be normalised. The basis may still be read here because
        // the offset curve that owns it is alive.
        EXPECT_NEAR((at[0] - c[0]).Length(), 0.75, 1e-14);
        EXPECT_NEAR((at[0] - c[0]).Dot(c[1]), 0.0, 1e-12);
    }
    offset->Destroy(1);
}

TEST(IwOffsetCurve, RefusalsAndSimilarities) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineCurve* line = Spline(&context, 1, {0, 1}, {2, 2}, {{0, 0, 0}, {0, 0, 4}});
    IwOffsetCurve* offset = nullptr;
    // Along the reference direction there is no offset direction.
    ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(&context, line, 1.0, {0, 0, 1}, offset), 1000U);
    IwVector3d p{};
    // The tangent of this line is parallel to the reference, so their cross product vanishes. That
    // depends on the parameter in general, which is why construction succeeds and only evaluation
    // gives 1001.
    EXPECT_EQ(offset->EvaluatePoint(0.5, p), 1001U);
    offset->Destroy(1);

    struct Bad {
        const char* name;
        bool withBasis;
        double distance;
        IwVector3d reference;
    };
    for (const Bad& bad : {Bad{"null basis", false, 1, {0, 0, 1}}, Bad{"NaN distance", true, NAN, {0, 0, 1}},
                           Bad{"zero reference", true, 1, {0, 0, 0}}, Bad{"NaN reference", true, 1, {NAN, 0, 1}}}) {
        IwBSplineCurve* basis = bad.withBasis ? Spline(&context, 1, {0, 1}, {2, 2}, {{0, 0, 0}, {1, 0, 0}}) : nullptr;
        EXPECT_EQ(IwOffsetCurve::CreateOffsetCurve(&context, basis, bad.distance, bad.reference, offset), 1007U)
            << bad.name;
        // The pointer still held the address of a curve already destroyed, so null shows that a
        // refusal clears it.
        EXPECT_EQ(offset, nullptr);
        if (basis != nullptr) basis->Destroy(1);  // still the caller's
    }

    // A similarity moves the offset as it moves its points; reflections put
    // it on the other side; other maps are refused with the curve unchanged.
    IwAxis2Placement placement;
    ASSERT_EQ(placement.Set({1, 2, 3}, {0, 1, 0}, {0, 0, 1}), 1000U);
    struct Map {
        const char* name;
        IwVector3d factors;
        std::uint32_t status;
    };
    // Factors of equal size keep a constant distance constant: scaling by 2 turns 0.5 into 1, and
    // the mirror changes only the side. The stretch would make the distance vary along the curve,
    // which an offset curve cannot express.
    for (const Map& map : {Map{"rigid", {1, 1, 1}, 1000}, Map{"scale 2", {2, 2, 2}, 1000},
                           Map{"mirror", {-1, 1, 1}, 1000}, Map{"stretch", {2, 1, 1}, 1007}}) {
        SCOPED_TRACE(map.name);
        IwCurve* basis = Circle(&context, 2.0);
        ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(&context, basis, 0.5, {0, 0, 1}, offset), 1000U);
        std::vector<IwVector3d> before;
        // The shift by 0.01 moves the samples off the breaks at multiples of 0.25.
        for (int s = 0; s <= 8; ++s) before.push_back(PointAt(*offset, s / 8.0 + 0.01));
        ASSERT_EQ(offset->Transform(placement, &map.factors), map.status);
        for (int s = 0; s <= 8; ++s) {
            const IwVector3d& old = before[s];
            // For the refused map the old points are expected, so a transform that stopped halfway
            // would be noticed.
            const IwVector3d expected =
                map.status != 1000 ? old
                                   : placement.TransformPoint(
                                         {old.x * map.factors.x, old.y * map.factors.y, old.z * map.factors.z});
            EXPECT_LT((PointAt(*offset, s / 8.0 + 0.01) - expected).Length(), 1e-12 * 10) << s;
        }
        offset->Destroy(1);
    }
}

TEST(IwBSplineCurve, ArgumentFormOfTheConstruction) {
    IwRkContext context(0, 0, 0, 0);
    const IwTA<IwVector3d> points{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    const IwTA<double> weights{1, 0.5, 2, 1};
    IwTA<IwVector3d> homogeneous;
    // Homogeneous poles carry their weight in the coordinates: (1, 2, 0) with weight 0.5 becomes
    // (0.5, 1, 0).
    for (std::uint32_t i = 0; i < 4; ++i) homogeneous.Add(points[i] * weights[i]);
    const IwTA<double> knots{0, 1, 2};
    const IwTA<std::uint32_t> mults{3, 1, 3};

    IwBSplineCurve* cartesian = nullptr;
    IwBSplineCurve* weighted = nullptr;
    // The flag before the weights tells how the poles are meant: 1 for plain points, 0 for points
    // already multiplied by their weights. The two calls must therefore describe the same curve.
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, 2, points, 5, mults, knots, 1, &weights, cartesian),
              1000U);
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, 2, homogeneous, 3, mults, knots, 0, &weights, weighted),
              1000U);
    IwBSplineCurveDefinition a, b;
    ASSERT_EQ(cartesian->GetDefinition(a), 1000U);
    ASSERT_EQ(weighted->GetDefinition(b), 1000U);
    EXPECT_EQ(a.form, 5U);
    EXPECT_EQ(b.form, 3U);
    // The definition returns plain points in both cases, so the homogeneous poles have been
    // divided by their weights.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_LT((b.poles[i] - points[i]).Length(), 1e-15);
    for (double t : {0.0, 0.4, 1.0, 1.7, 2.0})
        EXPECT_LT((PointAt(*cartesian, t) - PointAt(*weighted, t)).Length(), 1e-14) << t;
    cartesian->Destroy(1);
    weighted->Destroy(1);

    // No weights, or none given, is a plain B-spline whatever the flag.
    IwBSplineCurve* plain = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, 2, points, 5, mults, knots, 0, nullptr, plain), 1000U);
    EXPECT_FALSE(plain->IsRational());
    EXPECT_LT((PointAt(*plain, 2) - points[3]).Length(), 1e-15);
    plain->Destroy(1);

    struct Bad {
        const char* name;
        std::uint32_t form, flag;
        IwTA<double> weights;
    };
    // The first two rows leave the weights empty so that only the form or the flag can be at
    // fault. Homogeneous poles must be divided by their weights, which rules out zero and NaN, and
    // a list of two weights does not fit four poles.
    const Bad bads[] = {{"form 6", 6, 1, {}},
                        {"flag 2", 5, 2, {}},
                        {"homogeneous with a zero weight", 5, 0, {1, 0, 2, 1}},
                        {"homogeneous with a NaN weight", 5, 0, {1, NAN, 2, 1}},
                        {"weights short", 5, 0, {1, 1}}};
    for (const Bad& bad : bads) {
        // The address is never followed. It only makes the pointer non-null, so that the check
        // below proves it was cleared.
        IwBSplineCurve* curve = reinterpret_cast<IwBSplineCurve*>(&context);
        EXPECT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, 2, homogeneous, bad.form, mults, knots, bad.flag,
                                                  &bad.weights, curve),
                  1007U)
            << bad.name;
        EXPECT_EQ(curve, nullptr);
    }
}

TEST(IwCurve, EndPointsWithTheirParametersAndTrimToAnInterval) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineCurve* circle = Circle(&context, 2.0);
    Recorder recorder;
    context.AddObserver(circle, &recorder);
    ASSERT_EQ(circle->Trim({0.25, 0.5}), 1000U);
    EXPECT_EQ(recorder.events, (std::vector<int>{3, 4}));
    IwVector3d start{}, end{};
    double a = 0, b = 0;
    ASSERT_EQ(circle->GetEndPoints(start, end, &a, &b), 1000U);
    // The trimmed curve keeps its parameters and is not mapped back to [0, 1]. Both bounds are
    // knots of the circle, and they are expected back exactly.
    EXPECT_EQ(a, 0.25);
    EXPECT_EQ(b, 0.5);
    EXPECT_LT((start - IwVector3d{0, 2, 0}).Length(), 1e-15);
    EXPECT_LT((end - IwVector3d{-2, 0, 0}).Length(), 1e-15);
    // Outside the natural interval: refused, as by TrimWithInterval.
    recorder.events.clear();
    EXPECT_EQ(circle->Trim({0.5, 1.5}), 1007U);
    // Even a refused trim announces itself with 3, and the missing 4 tells an observer that
    // nothing was completed.
    EXPECT_EQ(recorder.events, (std::vector<int>{3}));
    circle->Destroy(1);
}

TEST(IwCurve, BreaksWithinATolerance) {
    IwBSplineCurve* curve = Spline(nullptr, 3, {0, 0.7, 1.5, 2.0, 3.25}, {4, 1, 2, 1, 4},
                                   {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}, {5, 2, 0}, {6, 0, 2},
                                    {7, 1, 0}});
    struct Row {
        double tolerance;
        IwTA<double> expected;
    };
    // An inner break is dropped when it is nearer than the tolerance to the last one kept. With
    // 1.3, 0.7 is dropped, and 1.5 stays because it is measured from 0 and not from 0.7; then 2.0
    // is dropped. The two ends stay even when the tolerance exceeds the whole interval.
    for (const Row& row : {Row{0.0, {9, 0, 0.7, 1.5, 2.0, 3.25}}, Row{0.6, {9, 0, 0.7, 1.5, 3.25}},
                           Row{1.3, {9, 0, 1.5, 3.25}}, Row{10, {9, 0, 3.25}}}) {
        IwTA<double> breaks{9};  // kept: the breaks are appended
        ASSERT_EQ(curve->GetBreakParametersTol(row.tolerance, breaks), 1000U);
        EXPECT_EQ(breaks, row.expected) << row.tolerance;
    }
    curve->Destroy(1);
}

TEST(IwCurve, ContinuityAtEveryBreak) {
    IwRkContext context(0, 0, 0, 0);
    auto segment = [&](IwVector3d a, IwVector3d b) {
        IwLine* line = nullptr;
        // A line takes a point and a direction, so the direction b - a over [0, 1] ends exactly at
        // b.
        EXPECT_EQ(IwLine::CreateLine(&context, 3, a, b - a, {0, 1}, line), 1000U);
        return static_cast<IwCurve*>(line);
    };
    IwCompositeCurve* straight = nullptr;
    IwCompositeCurve* corner = nullptr;
    ASSERT_EQ(IwCompositeCurve::CreateComposite(
                  &context, 3, IwTA<IwCurve*>{segment({0, 0, 0}, {1, 0, 0}), segment({1, 0, 0}, {2, 0, 0})}, straight),
              1000U);
    ASSERT_EQ(IwCompositeCurve::CreateComposite(
                  &context, 3, IwTA<IwCurve*>{segment({0, 0, 0}, {1, 0, 0}), segment({1, 0, 0}, {1, 1, 0})}, corner),
              1000U);
    struct Row {
        const char* name;
        IwCurve* curve;
        // For an open curve this counts the inner breaks only: the cubic reports C1 although its
        // ends are listed as G0. A single line has no inner break and is smooth.
        IwContinuityType lowest;
        IwTA<IwContinuityType> perBreak;
    };
    // At a knot a cubic has continuity of degree minus multiplicity: C2 at a simple and C1 at a
    // double one. At a triple knot the adjacent pole legs decide. Legs of lengths 1 and 2 in one
    // direction give G1, because the tangents agree in direction only, and a turn gives G0. Ends
    // of an open curve are G0, while the closed circle is judged across its seam.
    const Row rows[] = {
        {"cubic: simple, double and simple knots", Spline(&context, 3, {0, 0.7, 1.5, 2.0, 3.25}, {4, 1, 2, 1, 4},
                                                          {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0},
                                                           {5, 2, 0}, {6, 0, 2}, {7, 1, 0}}),
         IW_CT_C1, {IW_CT_G0, IW_CT_C2, IW_CT_C1, IW_CT_C2, IW_CT_G0}},
        {"triple knot between collinear poles of unequal legs",
         Spline(&context, 3, {0, 1, 2}, {4, 3, 4},
                {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}, {6, 2, 1}, {7, 0, 0}}),
         IW_CT_G1, {IW_CT_G0, IW_CT_G1, IW_CT_G0}},
        {"triple knot at a kink",
         Spline(&context, 3, {0, 1, 2}, {4, 3, 4},
                {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 2, 0}, {6, 2, 1}, {7, 0, 0}}),
         IW_CT_G0, {IW_CT_G0, IW_CT_G0, IW_CT_G0}},
        {"closed rational circle", Circle(&context, 3.0), IW_CT_C1, {IW_CT_C1, IW_CT_C1, IW_CT_C1, IW_CT_C1, IW_CT_C1}},
        {"one line", segment({0, 0, 0}, {1, 2, 3}), IW_CT_SMOOTH, {IW_CT_G0, IW_CT_G0}},
        {"two lines in one direction", straight, IW_CT_C3, {IW_CT_G0, IW_CT_C3, IW_CT_G0}},
        {"two lines at a corner", corner, IW_CT_G0, {IW_CT_G0, IW_CT_G0, IW_CT_G0}},
    };
    for (const Row& row : rows) {
        IwContinuityType lowest = IW_CT_G0;
        // The list starts with one entry that must not survive: this call replaces the contents,
        // whereas GetBreakParametersTol appends to them.
        IwTA<IwContinuityType> perBreak{IW_CT_C2};
        ASSERT_EQ(row.curve->GetEndContinuity(lowest, perBreak), 1000U) << row.name;
        EXPECT_EQ(lowest, row.lowest) << row.name;
        EXPECT_EQ(perBreak, row.perBreak) << row.name;
        // Releases the composites too. Their line segments were handed over at construction and
        // are not destroyed separately.
        row.curve->Destroy(1);
    }
}

}  // namespace
