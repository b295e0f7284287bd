// The toolkit's curves: exact evaluation against OpenCASCADE's B-splines, the
// in-place changes of parametrisation with their notices, and the checks of
// B-spline data.

#include <gtest/gtest.h>

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkContext.h"

namespace {

// Checks curves through their public calls: B-spline evaluation is measured against OpenCASCADE,
// refused data against status codes, and changes of parametrisation against mapped points and the
// notices an observer records. Cubic supplies the B-spline data the tests share, and Recorder
// keeps event codes in the order they arrive. Status 1000 answers a call that worked, 1007 refused
// input and 1001 a B-spline with no control data. The create calls fill a raw pointer, and the
// test ends the life of a curve it was given with Destroy(1).
struct Recorder : IwChangeObserver {
    std::vector<int> events;
    void ObjectChanged(const IwObject*, int event) override { events.push_back(event); }
};

// Eight poles of degree 3 need 8 + 3 + 1 = 12 knots counted with multiplicity, and 4 + 1 + 2 + 1 +
// 4 gives them. Change a multiplicity or the pole count and the other must follow, or creation is
// refused. The fourfold end knots clamp the curve to its first and last pole.
IwBSplineCurveDefinition Cubic(bool rational, bool planar) {
    IwBSplineCurveDefinition d;
    d.degree = 3;
    // An interior double knot makes a break inside.
    d.knots = {0.0, 0.7, 1.5, 2.0, 3.25};
    // The 2 at knot 1.5 leaves a cubic with 3 - 2 = 1 continuous derivative there, which the side
    // test relies on.
    d.multiplicities = {4, 1, 2, 1, 4};
    const double zs[] = {0.5, -1.0, 2.0, 0.0, 1.5, -0.5, 3.0, 1.0};
    for (int i = 0; i < 8; ++i) d.poles.Add({std::cos(i * 0.9) * (2 + i), std::sin(i * 1.3) * 3 - i, planar ? 0 : zs[i]});
    // The weights run from 0.6 (i = 0) to 1.8 (i = 5), so they are positive and far enough from
    // equal that a rational curve differs from the plain one.
    if (rational)
        for (int i = 0; i < 8; ++i) d.weights.Add(0.6 + 0.35 * (i % 3) + 0.1 * i);
    return d;
}

// Divisor for relative errors. The floor of 1 turns the measure into an absolute one for short
// vectors, so a derivative near zero does not blow up the quotient.
double Scale(const IwVector3d& v) { return std::max(1.0, v.Length()); }

TEST(IwBSplineCurve, EvaluatesAsOpenCascadeDoes) {
    IwRkContext context(0, 0, 0, 0);
    struct Row {
        const char* name;
        bool rational;
        std::uint32_t dimension;
    };
    // Polynomial and rational data in both dimensions, since the reference needs a different
    // OpenCASCADE class or constructor for each of the four.
    const Row rows[] = {{"3D", false, 3}, {"3D rational", true, 3}, {"2D", false, 2}, {"2D rational", true, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IwBSplineCurveDefinition d = Cubic(row.rational, row.dimension == 2);
        IwBSplineCurve* curve = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, row.dimension, d, curve), 1000U);
        EXPECT_EQ(curve->IsRational(), row.rational);
        EXPECT_EQ(curve->GetDegree(), 3U);
        EXPECT_EQ(curve->GetControlPointCount(), d.poles.GetSize());
        EXPECT_EQ(curve->GetDimension(), row.dimension);
        EXPECT_EQ(curve->GetNaturalInterval(), (IwExtent1d{0.0, 3.25}));

        const int n = static_cast<int>(d.poles.GetSize()), k = static_cast<int>(d.knots.GetSize());
        // These arrays are declared with bounds 1 to n, hence the i + 1 on the left against the
        // toolkit's zero-based index on the right.
        TColStd_Array1OfReal knots(1, k), weights(1, n);
        TColStd_Array1OfInteger mults(1, k);
        for (int i = 0; i < k; ++i) {
            knots(i + 1) = d.knots[i];
            mults(i + 1) = static_cast<int>(d.multiplicities[i]);
        }
        for (int i = 0; i < n; ++i) weights(i + 1) = row.rational ? d.weights[i] : 1.0;
        Handle(Geom_BSplineCurve) reference3d;
        Handle(Geom2d_BSplineCurve) reference2d;
        if (row.dimension == 3) {
            TColgp_Array1OfPnt poles(1, n);
            for (int i = 0; i < n; ++i) poles(i + 1) = gp_Pnt(d.poles[i].x, d.poles[i].y, d.poles[i].z);
            // The plain rows use the constructor without weights, so the reference is a polynomial
            // curve too and not a rational one with unit weights.
            reference3d = row.rational ? new Geom_BSplineCurve(poles, weights, knots, mults, 3)
                                       : new Geom_BSplineCurve(poles, knots, mults, 3);
        } else {
            TColgp_Array1OfPnt2d poles(1, n);
            for (int i = 0; i < n; ++i) poles(i + 1) = gp_Pnt2d(d.poles[i].x, d.poles[i].y);
            reference2d = row.rational ? new Geom2d_BSplineCurve(poles, weights, knots, mults, 3)
                                       : new Geom2d_BSplineCurve(poles, knots, mults, 3);
        }
        double worst = 0.0;
        // The 101 parameters take in both ends, 0 and 3.25, but miss the interior knots: around
        // 1.5 they are 1.495 and 1.5275. The second derivative is therefore compared where it has
        // one value, and the side argument does not matter here.
        for (int s = 0; s <= 100; ++s) {
            const double t = 3.25 * s / 100.0;
            IwTA<IwVector3d> values;
            ASSERT_EQ(curve->Evaluate(t, 2, false, values), 1000U);
            ASSERT_EQ(values.GetSize(), 3U);
            IwVector3d expected[3];
            if (row.dimension == 3) {
                gp_Pnt p;
                gp_Vec d1, d2;
                reference3d->D2(t, p, d1, d2);
                expected[0] = {p.X(), p.Y(), p.Z()};
                expected[1] = {d1.X(), d1.Y(), d1.Z()};
                expected[2] = {d2.X(), d2.Y(), d2.Z()};
            } else {
                gp_Pnt2d p;
                gp_Vec2d d1, d2;
                reference2d->D2(t, p, d1, d2);
                // The z of a planar curve is expected to be 0 in the point and both derivatives; a
                // stray z would count as error in the length below.
                expected[0] = {p.X(), p.Y(), 0};
                expected[1] = {d1.X(), d1.Y(), 0};
                expected[2] = {d2.X(), d2.Y(), 0};
            }
            for (int order = 0; order < 3; ++order)
                worst = std::max(worst, (values[order] - expected[order]).Length() / Scale(expected[order]));
            IwVector3d point;
            ASSERT_EQ(curve->EvaluatePoint(t, point), 1000U);
            // Compared with == and not within a tolerance: the point alone must equal entry 0 of
            // the full evaluation.
            EXPECT_EQ(point, values[0]);
        }
        EXPECT_LT(worst, 1e-12);
        curve->Destroy(1);
    }
}

// At the double knot 1.5 of the cubic the second derivative jumps: the side
// asked for is the side given.
TEST(IwBSplineCurve, SideOfABreakIsHonoured) {
    IwBSplineCurve* curve = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, Cubic(false, false), curve), 1000U);
    IwTA<IwVector3d> left, right, below, above;
    ASSERT_EQ(curve->Evaluate(1.5, 2, true, left), 1000U);
    ASSERT_EQ(curve->Evaluate(1.5, 2, false, right), 1000U);
    // One-sided values serve as the reference: a step of 1e-9 to either side of the knot lies
    // inside a single polynomial piece, so its second derivative is close to that side's limit.
    ASSERT_EQ(curve->Evaluate(1.5 - 1e-9, 2, false, below), 1000U);
    ASSERT_EQ(curve->Evaluate(1.5 + 1e-9, 2, false, above), 1000U);
    // The jump has to be visible first, or the two comparisons below would pass whichever side was
    // answered.
    EXPECT_GT((left[2] - right[2]).Length(), 1e-3);
    EXPECT_LT((left[2] - below[2]).Length(), 1e-5);
    EXPECT_LT((right[2] - above[2]).Length(), 1e-5);
    // The point and first derivative do not jump at a double knot of a cubic, so both sides must
    // agree on them.
    EXPECT_LT((left[1] - right[1]).Length(), 1e-12);
    EXPECT_LT((left[0] - right[0]).Length(), 1e-14);
    // Reversed, the left of the kit parameter is the right of the old one.
    ASSERT_EQ(curve->ReverseParameter(), 1000U);
    IwTA<IwVector3d> reversedLeft;
    // The kit parameter is now 3.25 - t, so the break sits at 1.75, and approaching it from below
    // means approaching 1.5 from above. The second derivative keeps its sign under reversal, (-1)
    // squared being 1, so it is compared with right[2] directly.
    ASSERT_EQ(curve->Evaluate(3.25 - 1.5, 2, true, reversedLeft), 1000U);
    EXPECT_LT((reversedLeft[2] - right[2]).Length(), 1e-12);
    curve->Destroy(1);
}

TEST(IwBSplineCurve, BadDataGivesNoCurve) {
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // changes one aspect of otherwise good data.
        void (*spoil)(IwBSplineCurveDefinition&);
    };
    // The rows with a multiplicity of 5 or 0 still add up to 12, so the count of poles cannot be
    // the reason for the refusal. The row meant to upset the count uses 3 for the last
    // multiplicity and reaches 11.
    const Row rows[] = {
        {"decreasing knots", [](IwBSplineCurveDefinition& d) { d.knots[2] = 0.5; }},
        {"repeated distinct knot", [](IwBSplineCurveDefinition& d) { d.knots[2] = 0.7; }},
        {"multiplicity above degree + 1",
         [](IwBSplineCurveDefinition& d) { d.multiplicities = {5, 1, 1, 1, 4}; }},
        {"zero multiplicity", [](IwBSplineCurveDefinition& d) { d.multiplicities = {4, 0, 3, 1, 4}; }},
        {"knot count disagrees", [](IwBSplineCurveDefinition& d) { d.multiplicities = {4, 1, 2, 1, 3}; }},
        {"multiplicity count disagrees", [](IwBSplineCurveDefinition& d) { d.multiplicities.Add(1); }},
        {"weight count disagrees", [](IwBSplineCurveDefinition& d) { d.weights.RemoveAt(0); }},
        {"zero weight", [](IwBSplineCurveDefinition& d) { d.weights[3] = 0.0; }},
        {"negative weight", [](IwBSplineCurveDefinition& d) { d.weights[0] = -1.0; }},
        {"NaN weight", [](IwBSplineCurveDefinition& d) { d.weights[1] = NAN; }},
        {"NaN pole", [](IwBSplineCurveDefinition& d) { d.poles[2].y = NAN; }},
        {"infinite knot", [](IwBSplineCurveDefinition& d) { d.knots[4] = INFINITY; }},
        {"degree 0", [](IwBSplineCurveDefinition& d) { d.degree = 0; }},
        {"too few poles",
         [](IwBSplineCurveDefinition& d) {
             // The counts agree here as well, 3 + 3 = 2 + 3 + 1, so two poles for degree 3 must be
             // refused on other grounds than the knot sum.
             d.poles = {{0, 0, 0}, {1, 0, 0}};
             d.weights.RemoveAll();
             d.knots = {0, 1};
             d.multiplicities = {3, 3};
         }},
    };
    IwRkContext context(0, 0, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rational data, so the rows that spoil or remove a weight have one to work on, and built
        // anew so that no row inherits the damage of the one before.
        IwBSplineCurveDefinition d = Cubic(true, false);
        row.spoil(d);
        IwBSplineCurve* curve = reinterpret_cast<IwBSplineCurve*>(&context);  // must be cleared
        EXPECT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, d, curve), 1007U);
        EXPECT_EQ(curve, nullptr);
        // The same data refused by SetDefinition leaves the curve whole.
        IwBSplineCurve* good = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, Cubic(true, false), good), 1000U);
        EXPECT_EQ(good->SetDefinition(d), 1007U);
        IwBSplineCurveDefinition back;
        ASSERT_EQ(good->GetDefinition(back), 1000U);
        EXPECT_EQ(back.poles, Cubic(true, false).poles);
        good->Destroy(1);
    }
}

// The state the adapters keep: a B-spline without control data.
class WithoutData : public IwBSplineCurve {
public:
    // Hands the base the number 3 and sets no poles, knots or weights.
    WithoutData() noexcept : IwBSplineCurve(3) {}
};

TEST(IwBSplineCurve, WithoutControlDataReadersAnswer1001) {
    WithoutData* const curve = new (nullptr) WithoutData;
    IwBSplineCurveDefinition definition;
    IwTA<IwVector3d> poles, values;
    IwVector3d point{};
    EXPECT_EQ(curve->GetDefinition(definition), 1001U);
    EXPECT_EQ(curve->GetControlPoints(poles), 1001U);
    // This reader returns a count and not a status, so having no data shows as 0 instead of 1001.
    EXPECT_EQ(curve->GetControlPointCount(), 0U);
    EXPECT_EQ(curve->RebuildBSpline(), 1001U);
    EXPECT_EQ(curve->EvaluatePoint(0.0, point), 1001U);
    EXPECT_EQ(curve->Evaluate(0.0, 2, false, values), 1001U);
    EXPECT_EQ(values.GetSize(), 0U);
    curve->Destroy(1);
}

TEST(IwLine, TrimReparametriseReverseMapsTheParameter) {
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(nullptr, 3, {1, 2, 3}, {2, 0, -1}, {-10, 10}, line), 1000U);
    // Points of the untouched line are taken first, as the later steps change what a parameter
    // means: u = 3 gives (7, 2, 0) and u = 2 gives (5, 2, 1).
    IwVector3d atThree{};
    ASSERT_EQ(line->EvaluatePoint(3.0, atThree), 1000U);
    IwVector3d atTwo{};
    ASSERT_EQ(line->EvaluatePoint(2.0, atTwo), 1000U);
    // The order matters. Trimming keeps u in [2, 3], the new interval makes that s = u - 2, and
    // the reversal makes it s = 3 - u, so s = 0 is the old 3 and s = 1 the old 2.
    ASSERT_EQ(line->TrimWithInterval({2, 3}), 1000U);
    ASSERT_EQ(line->ReparametrizeWithInterval({0, 1}), 1000U);
    ASSERT_EQ(line->ReverseParameter(), 1000U);
    EXPECT_EQ(line->GetInterval(), (IwExtent1d{0, 1}));
    IwTA<IwVector3d> values;
    ASSERT_EQ(line->Evaluate(0.0, 2, false, values), 1000U);
    EXPECT_NEAR((values[0] - atThree).Length(), 0.0, 1e-14);
    // Reversed over a unit interval: the derivative is minus the old one.
    EXPECT_NEAR((values[1] - IwVector3d{-2, 0, 1}).Length(), 0.0, 1e-14);
    EXPECT_EQ(values[2], (IwVector3d{0, 0, 0}));
    IwVector3d start{}, end{};
    ASSERT_EQ(line->GetEndPoints(start, end), 1000U);
    EXPECT_NEAR((end - atTwo).Length(), 0.0, 1e-14);
    // The natural interval follows the map: the kit s is 3 - u, so the
    // line's [-10, 10] is [-7, 13].
    const IwExtent1d natural = line->GetNaturalInterval();
    EXPECT_NEAR(natural.min, -7, 1e-12);
    EXPECT_NEAR(natural.max, 13, 1e-12);
    line->Destroy(1);

    struct Bad {
        IwVector3d direction;
        IwExtent1d interval;
    };
    for (const Bad& bad : {Bad{{0, 0, 0}, {0, 1}}, Bad{{1, NAN, 0}, {0, 1}}, Bad{{1, 0, 0}, {1, 0}},
                           Bad{{0, 0, 1}, {0, 1}}}) {
        // The last is a 2D line along z: degenerate in the plane.
        EXPECT_EQ(IwLine::CreateLine(nullptr, 2, {0, 0, 0}, bad.direction, bad.interval, line), 1007U);
        // On the first pass the variable still holds the address of the line destroyed above, so
        // null shows that a refused creation clears it.
        EXPECT_EQ(line, nullptr);
    }
}

// An evaluation into an array the caller keeps (of the size asked, larger, or
// holding other values) answers the bits a fresh array gets, through a
// reversed and rescaled map (every derivative scaled), and a refusal leaves
// the array empty whatever it held.
TEST(IwCurve, AKeptArrayAnswersAsAFreshOne) {
    IwBSplineCurve* curve = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, Cubic(true, false), curve), 1000U);
    // The interval grows from 3.25 to 5, so derivative k is multiplied by 0.65 to the power k:
    // 0.65 for the first, 0.4225 for the second. The reversal then flips the odd orders.
    ASSERT_EQ(curve->ReparametrizeWithInterval({-1.0, 4.0}), 1000U);
    ASSERT_EQ(curve->ReverseParameter(), 1000U);
    const IwVector3d junk{7.5, -3.25, 1e300};
    IwTA<IwVector3d> kept;
    // An evaluation of order n fills n + 1 entries, so this sequence makes the kept array stay,
    // shrink and grow: 2 then 2 keeps three entries, 0 after 2 drops to one, 3 after 0 needs four.
    const std::uint32_t orders[] = {2, 2, 0, 3, 3, 1, 2, 0, 0, 3};
    for (int step = 0; step < 40; ++step) {
        const std::uint32_t n = orders[step % 10];
        // Runs from -1 to 4 inclusive, both ends of the new interval.
        const double t = -1.0 + 5.0 * step / 39.0;
        IwTA<IwVector3d> fresh;
        ASSERT_EQ(curve->Evaluate(t, n, step % 3 == 0, fresh), 1000U);
        ASSERT_EQ(fresh.GetSize(), n + 1);
        // Every fourth step the kept array holds junk of the size asked.
        if (step % 4 == 3) {
            kept.RemoveAll();
            for (std::uint32_t k = 0; k <= n; ++k) kept.Add(junk);
        }
        ASSERT_EQ(curve->Evaluate(t, n, step % 3 == 0, kept), 1000U);
        ASSERT_EQ(kept.GetSize(), n + 1) << step;
        // Bytes are compared because == would let 0.0 pass for -0.0.
        for (std::uint32_t k = 0; k <= n; ++k)
            EXPECT_EQ(std::memcmp(&kept[k], &fresh[k], sizeof(IwVector3d)), 0) << "step " << step << " order " << k;
    }
    EXPECT_EQ(curve->Evaluate(NAN, 1, false, kept), 1007U);
    EXPECT_EQ(kept.GetSize(), 0U);
    // The refusal above emptied the array, so it needs an entry again for the next refusal to have
    // something to clear.
    kept.Add(junk);
    EXPECT_EQ(curve->Evaluate(0.5, IwCurve::kMaxDerivativeOrder + 1, false, kept), 1007U);
    EXPECT_EQ(kept.GetSize(), 0U);
    curve->Destroy(1);
}

TEST(IwCurve, InPlaceChangesAreBracketedByNotices) {
    IwRkContext context(0, 0, 0, 0);
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {1, 0, 0}, {0, 10}, line), 1000U);
    // Declared before the line is destroyed and still alive then, since the destruction sends a
    // notice to it as well.
    Recorder recorder;
    context.AddObserver(line, &recorder);
    struct Step {
        const char* name;
        std::uint32_t (*change)(IwCurve&);
        std::uint32_t status;
        std::vector<int> events;
    };
    // Event 3 comes before a change and 4 after one that succeeded. A refused change has sent 3
    // already and sends no 4, so an observer cannot take 3 as proof that anything changed. The
    // steps share one line and run in order: the reparametrisation acts on the [2, 5] left by the
    // first trim.
    const Step steps[] = {
        {"trim inside", [](IwCurve& c) { return c.TrimWithInterval({2, 5}); }, 1000, {3, 4}},
        {"trim inverted", [](IwCurve& c) { return c.TrimWithInterval({5, 2}); }, 1007, {3}},
        {"trim outside", [](IwCurve& c) { return c.TrimWithInterval({-1, 5}); }, 1007, {3}},
        {"trim NaN", [](IwCurve& c) { return c.TrimWithInterval({NAN, 5}); }, 1007, {3}},
        {"reparametrise", [](IwCurve& c) { return c.ReparametrizeWithInterval({0, 1}); }, 1000, {3, 4}},
        {"reparametrise to a point", [](IwCurve& c) { return c.ReparametrizeWithInterval({1, 1}); }, 1007, {3}},
        {"reverse", [](IwCurve& c) { return c.ReverseParameter(); }, 1000, {3, 4}},
        {"untrim", [](IwCurve& c) { return c.Trim(); }, 1000, {3, 4}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        recorder.events.clear();
        EXPECT_EQ(step.change(*line), step.status);
        EXPECT_EQ(recorder.events, step.events);
    }
    recorder.events.clear();
    line->Destroy(1);
    // Destruction is announced by 6 alone, without the pair that brackets a change.
    EXPECT_EQ(recorder.events, (std::vector<int>{6}));
}

}  // namespace
