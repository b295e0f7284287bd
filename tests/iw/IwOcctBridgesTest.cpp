// The toolkit's curves as OpenCASCADE sees them: adaptors and Geom handles
// evaluate as the curve itself in its toolkit parameter, plain B-splines go
// over natively (in that parameter, whatever the curve's trim, reversal or
// reparametrisation), Geom handle edits stay on toolkit copies, and every
// failure inside OpenCASCADE comes back as a status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBridgeProbe.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkContext.h"

namespace {

using palvex::detail::IwBridgeType;
using palvex::detail::IwCurveBridgeKind;
using palvex::detail::IwProbeTransformation;

// A cubic with an interior double knot at 1.5, over [0, 3.25].
IwBSplineCurveDefinition Cubic(bool rational, bool planar) {
    IwBSplineCurveDefinition d;
    d.degree = 3;
    d.knots = {0.0, 0.7, 1.5, 2.0, 3.25};
    // The multiplicities add up to 12, which is 8 poles + degree 3 + 1. The 2 at knot 1.5 leaves
    // the curve C1 there; the 4 at both ends makes it start and end on its outer poles.
    d.multiplicities = {4, 1, 2, 1, 4};
    const double zs[] = {0.5, -1.0, 2.0, 0.0, 1.5, -0.5, 3.0, 1.0};
    for (int i = 0; i < 8; ++i) d.poles.Add({std::cos(i * 0.9) * (2 + i), std::sin(i * 1.3) * 3 - i, planar ? 0 : zs[i]});
    // Without weights the list stays empty and the B-spline is not rational; otherwise they run
    // from 0.6 to 1.8 and stay positive.
    if (rational)
        for (int i = 0; i < 8; ++i) d.weights.Add(0.6 + 0.35 * (i % 3) + 0.1 * i);
    return d;
}

// The same with a jump at 1.5 (multiplicity degree + 1), which OpenCASCADE
// does not take as a B-spline.
IwBSplineCurveDefinition Broken(bool planar) {
    IwBSplineCurveDefinition d = Cubic(false, planar);
    // Raising the middle multiplicity from 2 to 4 makes the sum 14, so two more poles are needed:
    // 10 + 3 + 1.
    d.multiplicities = {4, 1, 4, 1, 4};
    d.poles.Add({9, 1, planar ? 0.0 : 2.0});
    d.poles.Add({10, -2, planar ? 0.0 : 1.0});
    return d;
}

// Expects rather than asserts, because a fatal assertion needs a void function. On failure the
// result stays null. The caller owns the curve and ends it with Destroy(1).
IwCurve* MakeBSpline(std::uint32_t dimension, const IwBSplineCurveDefinition& d) {
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, dimension, d, curve), 1000U);
    return curve;
}

// A full circle of radius 2 as nine rational poles: closed, so where it
// starts does not tell its direction.
IwBSplineCurveDefinition Circle() {
    // The cosine of 45 degrees, the weight that turns a corner pole such as {2, 2, 0} into an
    // exact quarter arc. Each knot span from 0 to 4 is one quarter.
    const double h = std::sqrt(0.5);
    IwBSplineCurveDefinition d;
    d.degree = 2;
    d.poles = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}};
    d.weights = {1, h, 1, h, 1, h, 1, h, 1};
    d.knots = {0, 1, 2, 3, 4};
    d.multiplicities = {3, 2, 2, 2, 3};
    return d;
}

// Uniform knots without end multiplicity: the curve starts at no pole.
IwBSplineCurveDefinition Unclamped() {
    IwBSplineCurveDefinition d;
    // The 11 simple knots match 7 poles + 3 + 1. Four cubic basis functions overlap fully between
    // the fourth knot from either end, so the curve proper runs from 1.5 to 3.5.
    d.degree = 3;
    for (int i = 0; i < 11; ++i) {
        d.knots.Add(i * 0.5);
        d.multiplicities.Add(1);
    }
    for (int i = 0; i < 7; ++i) d.poles.Add({i * 1.0, std::sin(i * 1.1), 0.3 * i * i});
    return d;
}

// In 2D the z parts are passed as zero. The interval [-4, 6] is neither symmetric nor starts at
// zero, so a mistaken sign or offset in a reversal changes the points.
IwCurve* MakeLine(std::uint32_t dimension) {
    IwLine* line = nullptr;
    EXPECT_EQ(IwLine::CreateLine(nullptr, dimension, {1, 2, dimension == 3 ? 3.0 : 0.0},
                                 {2, -1, dimension == 3 ? 0.5 : 0.0}, {-4, 6}, line),
              1000U);
    return line;
}

enum class Edit { None, TrimReverse, ReparametrizeReverse };

// The assertions need this void return type. A failed one marks the test as failed and leaves this
// function, not the caller.
void Apply(IwCurve& curve, Edit edit) {
    switch (edit) {
        case Edit::None: return;
        case Edit::TrimReverse: {
            const IwExtent1d n = curve.GetNaturalInterval();
            // Unequal cuts show a reversal about the wrong interval. The cubic on [0, 3.25]
            // becomes [0.4225, 2.5675], and reversing maps t to 2.99 - t.
            ASSERT_EQ(curve.TrimWithInterval({n.min + 0.13 * n.GetLength(), n.max - 0.21 * n.GetLength()}), 1000U);
            ASSERT_EQ(curve.ReverseParameter(), 1000U);
            return;
        }
        case Edit::ReparametrizeReverse:
            // Stretching the cubic from length 3.25 to 6 scales the k-th derivative by (3.25 /
            // 6)^k, so a bridge that hands over the old knots is caught in its derivatives.
            ASSERT_EQ(curve.ReparametrizeWithInterval({-1.0, 5.0}), 1000U);
            ASSERT_EQ(curve.ReverseParameter(), 1000U);
            return;
    }
}

// Absolute error up to length 1 and relative above it, so a derivative near zero does not blow the
// quotient up.
double Relative(const IwVector3d& got, const IwVector3d& want) {
    return (got - want).Length() / std::max(1.0, want.Length());
}

// The curve's own answer: the point and derivatives 1..3, from the left at
// the end of its interval, as the bridges ask.
std::vector<IwVector3d> Own(const IwCurve& curve, const std::vector<double>& ts, std::uint32_t order) {
    // The vectors lie parameter after parameter, order + 1 each; the probe's output buffer is laid
    // out the same way, which allows comparing by plain index.
    std::vector<IwVector3d> all;
    for (double t : ts) {
        IwTA<IwVector3d> v;
        // At the end of the interval nothing lies to the right, so the value is taken from the
        // left. At inner parameters, breaks such as 1.5 included, the flag stays false.
        const bool fromLeft = t >= curve.GetInterval().max;
        EXPECT_EQ(curve.EvaluateExtended(t, order, fromLeft, IwCurve::kDefaultTolerance, 0, v), 1000U);
        for (std::uint32_t k = 0; k <= order; ++k) all.push_back(v[k]);
    }
    return all;
}

std::vector<double> Spread(const IwExtent1d& over, int n) {
    std::vector<double> ts;
    for (int i = 0; i <= n; ++i) ts.push_back(over.min + over.GetLength() * i / n);
    return ts;
}

struct BridgeRow {
    const char* name;
    std::function<IwCurve*()> make;
    Edit edit;
    IwCurveBridgeKind bridge;
    IwBridgeType type;
    // The adaptors forward to our own evaluation; a native handle is
    // OpenCASCADE's evaluation of the data handed over.
    double tolerance;
};

TEST(IwOcctBridges, CurvesEvaluateThroughTheBridgesAsThemselves) {
    // Each row needs its own curve, since Apply changes it and the loop destroys it; hence
    // factories and not curve pointers.
    const auto bspline3 = [] { return MakeBSpline(3, Cubic(false, false)); };
    const auto rational3 = [] { return MakeBSpline(3, Cubic(true, false)); };
    const auto rational2 = [] { return MakeBSpline(2, Cubic(true, true)); };
    const auto broken3 = [] { return MakeBSpline(3, Broken(false)); };
    const auto broken2 = [] { return MakeBSpline(2, Broken(true)); };
    const auto line3 = [] { return MakeLine(3); };
    const auto line2 = [] { return MakeLine(2); };
    using K = IwCurveBridgeKind;
    using T = IwBridgeType;
    // The expected type tells whether OpenCASCADE is given a B-spline: curves with a jump and
    // lines report Other even through a handle. Those handles still answer with the toolkit's
    // evaluation, so they are held to 1e-14, native ones to 1e-12.
    const BridgeRow rows[] = {
        {"B-spline, adaptor", bspline3, Edit::None, K::Adaptor3d, T::BSplineCurve, 1e-14},
        {"B-spline trimmed and reversed, adaptor", bspline3, Edit::TrimReverse, K::Adaptor3d, T::BSplineCurve, 1e-14},
        {"B-spline trimmed and reversed, native handle", bspline3, Edit::TrimReverse, K::GeomCurve, T::BSplineCurve,
         1e-12},
        {"rational reparametrised and reversed, native handle", rational3, Edit::ReparametrizeReverse, K::GeomCurve,
         T::BSplineCurve, 1e-12},
        {"2D rational reversed, 2D adaptor", rational2, Edit::TrimReverse, K::Adaptor2d, T::BSplineCurve, 1e-14},
        {"2D rational reparametrised, native 2D handle", rational2, Edit::ReparametrizeReverse, K::Geom2dCurve,
         T::BSplineCurve, 1e-12},
        {"2D curve through the 3D adaptor", rational2, Edit::None, K::Adaptor3d, T::BSplineCurve, 1e-14},
        {"closed circle reparametrised and reversed, native handle", [] { return MakeBSpline(3, Circle()); },
         Edit::ReparametrizeReverse, K::GeomCurve, T::BSplineCurve, 1e-12},
        {"closed circle trimmed and reversed, adaptor", [] { return MakeBSpline(3, Circle()); }, Edit::TrimReverse,
         K::Adaptor3d, T::BSplineCurve, 1e-14},
        {"unclamped B-spline reversed, native handle", [] { return MakeBSpline(3, Unclamped()); },
         Edit::ReparametrizeReverse, K::GeomCurve, T::BSplineCurve, 1e-12},
        {"unclamped B-spline, native handle", [] { return MakeBSpline(3, Unclamped()); }, Edit::None, K::GeomCurve,
         T::BSplineCurve, 1e-12},
        {"B-spline with a jump, adaptor", broken3, Edit::TrimReverse, K::Adaptor3d, T::Other, 1e-14},
        {"B-spline with a jump, handle", broken3, Edit::ReparametrizeReverse, K::GeomCurve, T::Other, 1e-14},
        {"2D B-spline with a jump, 2D handle", broken2, Edit::TrimReverse, K::Geom2dCurve, T::Other, 1e-14},
        {"line trimmed and reversed, adaptor", line3, Edit::TrimReverse, K::Adaptor3d, T::Other, 1e-14},
        {"line reparametrised and reversed, handle", line3, Edit::ReparametrizeReverse, K::GeomCurve, T::Other,
         1e-14},
        {"2D line trimmed and reversed, 2D adaptor", line2, Edit::TrimReverse, K::Adaptor2d, T::Other, 1e-14},
    };
    for (const BridgeRow& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* curve = row.make();
        ASSERT_NE(curve, nullptr);
        Apply(*curve, row.edit);
        // Taken after Apply, because trimming and reparametrising change the interval; the 41
        // values run over the edited one.
        const std::vector<double> ts = Spread(curve->GetInterval(), 40);
        for (std::uint32_t order : {0U, 2U, 3U}) {
            const std::vector<IwVector3d> want = Own(*curve, ts, order);
            std::vector<IwVector3d> got(want.size(), IwVector3d{0, 0, 0});
            IwBridgeType type = T::Other;
            ASSERT_EQ(palvex::detail::ProbeCurveBridge(*curve, row.bridge, ts.data(), ts.size(), order, got.data(),
                                                       type),
                      1000U);
            EXPECT_EQ(type, row.type);
            double worst = 0.0;
            // One figure covers points and derivatives together: for order 2, index 7 is the first
            // derivative at the third parameter.
            for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, Relative(got[i], want[i]));
            EXPECT_LE(worst, row.tolerance) << "order " << order;
        }
        curve->Destroy(1);
    }
}

// Intervals of continuity as OpenCASCADE's algorithms split on them: a
// native B-spline by its knots (the double knot 1.5 of the cubic is C1, the
// simple ones C2), any other curve at every break above C0; a trimmed
// adaptor keeps the breaks inside its range.
TEST(IwOcctBridges, IntervalsFollowTheCurvesContinuity) {
    // ends is both the expected split and, for trimmed rows, the source of the range handed to the
    // probe.
    struct Row {
        const char* name;
        std::function<IwCurve*()> make;
        bool trimmed;
        std::uint32_t order;
        std::vector<double> ends;
        std::uint32_t continuity;
    };
    const auto cubic = [] { return MakeBSpline(3, Cubic(false, false)); };
    const auto broken = [] { return MakeBSpline(3, Broken(false)); };
    // The last number is the continuity over the whole range: 1 with the double knot 1.5 inside, 2
    // on [1.6, 3] where the simple knot 2.0 remains, 0 with the jump. At order 0 even the jump
    // does not split, but its continuity still reads 0.
    const Row rows[] = {
        {"native, C0", cubic, false, 0, {0.0, 3.25}, 1},
        {"native, C1", cubic, false, 1, {0.0, 3.25}, 1},
        {"native, C2", cubic, false, 2, {0.0, 1.5, 3.25}, 1},
        {"native, C3", cubic, false, 3, {0.0, 0.7, 1.5, 2.0, 3.25}, 1},
        {"native over [1, 3], C3", cubic, true, 3, {1.0, 1.5, 2.0, 3.0}, 1},
        {"native over [1.6, 3], C2", cubic, true, 2, {1.6, 3.0}, 2},
        {"jump, C0", broken, false, 0, {0.0, 3.25}, 0},
        {"jump, C1", broken, false, 1, {0.0, 0.7, 1.5, 2.0, 3.25}, 0},
        {"jump over [1, 3], C2", broken, true, 2, {1.0, 1.5, 2.0, 3.0}, 0},
        {"line, C2", [] { return MakeLine(3); }, false, 2, {-4.0, 6.0}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* curve = row.make();
        ASSERT_NE(curve, nullptr);
        const IwExtent1d range{row.ends.front(), row.ends.back()};
        IwTA<double> ends;
        // A value no row expects, so a probe that leaves it unset is noticed.
        std::uint32_t continuity = 99;
        ASSERT_EQ(palvex::detail::ProbeCurveIntervals(*curve, row.trimmed ? &range : nullptr, row.order, ends,
                                                      continuity),
                  1000U);
        ASSERT_EQ(ends.GetSize(), row.ends.size());
        for (std::uint32_t i = 0; i < ends.GetSize(); ++i) EXPECT_DOUBLE_EQ(ends[i], row.ends[i]);
        EXPECT_EQ(continuity, row.continuity);
        curve->Destroy(1);
    }
}

// The adaptor's resolution comes from the largest speed of the curve: a
// step of Resolution(r) moves at most about r, and the sampled speed is
// within 5% of the true largest one, so steps are not needlessly small.
TEST(IwOcctBridges, ResolutionFollowsTheLargestSpeed) {
    struct Row {
        const char* name;
        std::function<IwCurve*()> make;
    };
    const Row rows[] = {
        {"cubic", [] { return MakeBSpline(3, Cubic(false, false)); }},
        {"rational cubic reparametrised", [] {
             IwCurve* c = MakeBSpline(3, Cubic(true, false));
             // Squeezing length 3.25 into 0.01 makes the curve 325 times as fast, so the
             // resolution has to shrink by the same factor.
             EXPECT_EQ(c->ReparametrizeWithInterval({0, 0.01}), 1000U);
             return c;
         }},
        {"cubic with a jump", [] { return MakeBSpline(3, Broken(false)); }},
        {"line", [] { return MakeLine(3); }},
        {"slow ends, fast middle", [] {
             // A cubic Bezier whose inner poles sit next to the outer ones.
             IwBSplineCurveDefinition d;
             d.degree = 3;
             d.knots = {0.0, 1.0};
             d.multiplicities = {4, 4};
             // The speed is 3 * 0.01 = 0.03 at both ends but about 15 in the middle, so looking at
             // the ends alone would give steps some 500 times too long.
             d.poles = {{0, 0, 0}, {0.01, 0, 0}, {9.99, 0.5, 0}, {10, 0.5, 0}};
             return MakeBSpline(3, d);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* curve = row.make();
        const IwExtent1d over = curve->GetInterval();
        double fastest = 0.0;
        // Dense sampling stands in for the exact maximum: 4001 speeds in the curve's current
        // parameter, both ends included.
        for (int i = 0; i <= 4000; ++i) {
            IwTA<IwVector3d> v;
            const double t = over.min + over.GetLength() * i / 4000.0;
            ASSERT_EQ(curve->EvaluateExtended(t, 1, t >= over.max, IwCurve::kDefaultTolerance, 0, v), 1000U);
            fastest = std::max(fastest, v[1].Length());
        }
        const double r = 1e-3;
        double step = 0.0;
        ASSERT_EQ(palvex::detail::ProbeCurveResolution(*curve, r, step), 1000U);
        // The step times the top speed is the distance moved, which has to be within 5% of r. For
        // a top speed of 15 that means steps between about 6.33e-5 and 7e-5.
        EXPECT_GT(step * fastest, 0.95 * r);
        EXPECT_LT(step * fastest, 1.05 * r);
        curve->Destroy(1);
    }
}

// A 3D curve has no 2D bridge.
TEST(IwOcctBridges, TwoDimensionalBridgesRefuseSpaceCurves) {
    IwCurve* curve = MakeLine(3);
    const double t = 0.5;
    IwVector3d out{};
    IwBridgeType type = IwBridgeType::Other;
    for (IwCurveBridgeKind kind : {IwCurveBridgeKind::Adaptor2d, IwCurveBridgeKind::Geom2dCurve}) {
        // Reset for each kind, so a call that throws before assigning leaves 0 and fails the
        // comparison too.
        std::uint32_t status = 0;
        EXPECT_NO_THROW(status = palvex::detail::ProbeCurveBridge(*curve, kind, &t, 1, 0, &out, type));
        EXPECT_EQ(status, 1007U);
    }
    curve->Destroy(1);
}

// Works out the expected image independently: columns 0 to 2 are the linear part, column 3 the
// shift. Planar curves drop z before and after, so the shift 0.25 in turn has no effect on the 2D
// line.
IwVector3d Transformed(const IwProbeTransformation& m, const IwVector3d& p, bool planar) {
    const double z = planar ? 0.0 : p.z;
    IwVector3d r{};
    double* out[] = {&r.x, &r.y, &r.z};
    for (int i = 0; i < 3; ++i)
        *out[i] = m.rows[i][0] * p.x + m.rows[i][1] * p.y + m.rows[i][2] * z + m.rows[i][3];
    if (planar) r.z = 0.0;
    return r;
}

struct EditRow {
    const char* name;
    std::function<IwCurve*()> make;
    bool reverse;
    bool transform;
    IwProbeTransformation m;
    // An IwGeomCurve reverses as the toolkit does, t -> min + max - t over
    // the same interval; a native trimmed B-spline as OpenCASCADE does.
    bool toolkitReversal;
};

// Reverse, Transform and Copy of a Geom handle: the handle's points are the
// source's under the same edits, and the source is left as it was.
TEST(IwOcctBridges, GeomHandleEditsWorkOnToolkitCopies) {
    const double c = std::cos(0.7), s = std::sin(0.7);
    // A rotation about z by 0.7 scaled by 2 with a shift, and a mirror in
    // z = 0 scaled by 0.5.
    const IwProbeTransformation turn{{{2 * c, -2 * s, 0, 1.5}, {2 * s, 2 * c, 0, -2}, {0, 0, 2, 0.25}}};
    const IwProbeTransformation mirror{{{0.5, 0, 0, 0}, {0, 0.5, 0, 3}, {0, 0, -0.5, 1}}};
    // Swaps x and y at half size and then moves x by 1, a mirror in the plane: {4, 6} goes to {4,
    // 2}. The third row does not matter for 2D curves.
    const IwProbeTransformation mirror2d{{{0, 0.5, 0, 1}, {0.5, 0, 0, 0}, {0, 0, 1, 0}}};
    const EditRow rows[] = {
        {"line reversed", [] { return MakeLine(3); }, true, false, turn, true},
        {"line turned", [] { return MakeLine(3); }, false, true, turn, true},
        {"line reversed and mirrored", [] { return MakeLine(3); }, true, true, mirror, true},
        {"B-spline with a jump reversed and turned", [] { return MakeBSpline(3, Broken(false)); }, true, true, turn,
         true},
        {"B-spline with a jump mirrored", [] { return MakeBSpline(3, Broken(false)); }, false, true, mirror, true},
        {"native B-spline reversed and turned", [] { return MakeBSpline(3, Cubic(true, false)); }, true, true, turn,
         false},
        {"native 2D B-spline reversed and mirrored", [] { return MakeBSpline(2, Cubic(true, true)); }, true, true,
         mirror2d, false},
        {"2D B-spline with a jump reversed and mirrored", [] { return MakeBSpline(2, Broken(true)); }, true, true,
         mirror2d, true},
        {"2D line turned", [] { return MakeLine(2); }, false, true, turn, true},
    };
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* curve = row.make();
        ASSERT_NE(curve, nullptr);
        // Cutting 0.5 off the start makes the interval differ from the natural one, so a reversal
        // about the wrong one shows: the line runs over [-3.5, 6] and reverses as 2.5 - t.
        ASSERT_EQ(curve->TrimWithInterval({curve->GetNaturalInterval().min + 0.5, curve->GetNaturalInterval().max}),
                  1000U);
        const IwExtent1d interval = curve->GetInterval();
        const std::vector<double> ts = Spread(interval, 24);
        // Taken before the probe edits the handle; it serves both as the base of the expected
        // points and as the check that the source is untouched.
        const std::vector<IwVector3d> before = Own(*curve, ts, 0);
        std::vector<IwVector3d> got(ts.size(), IwVector3d{0, 0, 0});
        std::vector<double> images(ts.size(), 0.0);
        IwExtent1d range;
        ASSERT_EQ(palvex::detail::ProbeGeomCurveEdits(*curve, row.reverse, row.transform ? &row.m : nullptr,
                                                      ts.data(), ts.size(), images.data(), got.data(), range),
                  1000U);
        EXPECT_NEAR(range.GetLength(), interval.GetLength(), 1e-12);
        const bool planar = curve->GetDimension() == 2;
        for (std::size_t i = 0; i < ts.size(); ++i) {
            if (row.toolkitReversal) {
                EXPECT_NEAR(images[i], row.reverse ? interval.min + interval.max - ts[i] : ts[i], 1e-12);
                EXPECT_NEAR(range.min, interval.min, 1e-12);
            }
            // Reversal does not enter here: images[i] is where the point of ts[i] went, so the
            // point stays the same and only a transformation changes it.
            const IwVector3d want = row.transform ? Transformed(row.m, before[i], planar) : before[i];
            EXPECT_LT(Relative(got[i], want), 1e-12) << "t = " << ts[i];
        }
        // Compared exactly, with no tolerance: an untouched curve repeats the same arithmetic and
        // returns the same numbers.
        EXPECT_EQ(Own(*curve, ts, 0), before);
        EXPECT_EQ(curve->GetInterval(), interval);
        curve->Destroy(1);
    }
}

// A curve that fails from a parameter on: with a status, or with points
// that are not numbers as bad control data would give.
class FailingCurve : public IwCurve {
public:
    FailingCurve(double from, std::uint32_t answer) noexcept : IwCurve(3), failFrom(from), status(answer) {
        // Called in the body, where virtual calls already reach this class's GetOwnInterval;
        // during the base constructor they would not.
        ResetParametrisation();
    }
    std::uint32_t GetDegree() const override { return 2; }

protected:
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool, IwVector3d* v) const override {
        if (u >= failFrom) {
            // With status 1000 the call claims success while handing out NaN, so the bridge has to
            // look at the points and not just at the status.
            if (status != 1000) return status;
            const double nan = std::numeric_limits<double>::quiet_NaN();
            for (std::uint32_t k = 0; k <= n; ++k) v[k] = {nan, nan, nan};
            return 1000;
        }
        // (u, u², 0)
        for (std::uint32_t k = 0; k <= n; ++k) v[k] = {0, 0, 0};
        // Runs after the zero fill, so derivatives above the second stay zero. The checks on n
        // keep the writes within the n + 1 slots.
        v[0] = {u, u * u, 0};
        if (n >= 1) v[1] = {1, 2 * u, 0};
        if (n >= 2) v[2] = {0, 2, 0};
        return 1000;
    }
    IwExtent1d GetOwnInterval() const override { return {-1, 1}; }
    // The copy keeps the failing point and answer, so a bridge working on a copy meets the same
    // failure.
    IwCurve* MakeCopy(IwContext* into) const override { return new (into) FailingCurve(failFrom, status); }
    std::uint32_t TransformOwn(const IwAffine3d&) override { return 1001; }

private:
    double failFrom;
    std::uint32_t status;
};

// A B-spline whose data never went through the checks, as a corrupted one
// would be.
class UncheckedBSpline : public IwBSplineCurve {
public:
    // Hands the definition straight to the base constructor instead of taking the CreateFromKnots
    // path that MakeBSpline uses.
    explicit UncheckedBSpline(const IwBSplineCurveDefinition& d) : IwBSplineCurve(3, d) {}
};

TEST(IwOcctBridges, FailuresInsideOpenCascadeComeBackAsStatuses) {
    struct Row {
        const char* name;
        std::function<IwCurve*()> make;
        std::uint32_t status;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two outcomes are told apart: a failing evaluation gives 1001, whatever status the curve
    // itself answered, and unusable B-spline data gives 1007.
    const Row rows[] = {
        {"evaluation refused past 0.5", [] { return new FailingCurve(0.5, 1001); }, 1001},
        {"evaluation reporting a bad value past 0.5", [] { return new FailingCurve(0.5, 1007); }, 1001},
        {"points not a number past 0.5", [] { return new FailingCurve(0.5, 1000); }, 1001},
        {"B-spline with a pole not a number",
         [nan] {
             IwBSplineCurveDefinition d = Cubic(false, false);
             d.poles[3] = {nan, 0, 1};
             return new UncheckedBSpline(d);
         },
         1007},
        {"B-spline with a negative weight",
         [] {
             IwBSplineCurveDefinition d = Cubic(true, false);
             d.weights[2] = -1.0;
             return new UncheckedBSpline(d);
         },
         1007},
        {"B-spline with decreasing knots",
         [] {
             IwBSplineCurveDefinition d = Cubic(false, false);
             d.knots[2] = 0.5;
             return new UncheckedBSpline(d);
         },
         1007},
        {"B-spline with a multiplicity above degree + 1",
         [] {
             IwBSplineCurveDefinition d = Cubic(false, false);
             // The sum is still 12, matching 8 poles + 3 + 1, so the one thing wrong is the 5
             // where a cubic allows at most 4.
             d.multiplicities = {5, 1, 2, 1, 3};
             return new UncheckedBSpline(d);
         },
         1007},
        {"B-spline with a pole too many",
         [] {
             IwBSplineCurveDefinition d = Cubic(false, false);
             d.poles.Add({1, 1, 1});
             return new UncheckedBSpline(d);
         },
         1007},
        {"B-spline with a weight too few",
         [] {
             IwBSplineCurveDefinition d = Cubic(true, false);
             d.weights.RemoveAt(0);
             return new UncheckedBSpline(d);
         },
         1007},
        {"B-spline with an infinite knot",
         [] {
             IwBSplineCurveDefinition d = Cubic(false, false);
             d.knots[4] = std::numeric_limits<double>::infinity();
             return new UncheckedBSpline(d);
         },
         1007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* curve = row.make();
        ASSERT_NE(curve, nullptr);
        IwTA<double> feet;
        std::uint32_t status = 0;
        EXPECT_NO_THROW(status = palvex::detail::ProbeCurveExtrema(*curve, {0.2, 1.0, 0.0}, feet));
        EXPECT_EQ(status, row.status);
        // Evaluating where the curve fails, through every bridge.
        const double t = 0.75;
        IwVector3d out[2]{};
        IwBridgeType type = IwBridgeType::Other;
        // The curves are 3D, so the 2D bridges are left out: they would answer 1007 for the
        // dimension alone and hide the status under test.
        for (IwCurveBridgeKind kind : {IwCurveBridgeKind::Adaptor3d, IwCurveBridgeKind::GeomCurve}) {
            EXPECT_NO_THROW(status = palvex::detail::ProbeCurveBridge(*curve, kind, &t, 1, 1, out, type));
            EXPECT_EQ(status, row.status);
        }
        curve->Destroy(1);
    }
}

// OpenCASCADE's extrema over the adaptor land where the geometry says, in
// the curve's own parameter, for a native and a foreign curve alike.
TEST(IwOcctBridges, ExtremaRunInTheToolkitParameter) {
    const double h = std::sqrt(0.5);
    IwBSplineCurveDefinition circle;
    circle.degree = 2;
    circle.poles = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}};
    circle.weights = {1, h, 1, h, 1, h, 1, h, 1};
    circle.knots = {0, 1, 2, 3, 4};
    circle.multiplicities = {3, 2, 2, 2, 3};
    IwCurve* ring = MakeBSpline(3, circle);
    // Own [0, 4] becomes [10, 30] and is then reversed, so own u is found at 30 - 5u: {0, 2, 0},
    // own 1, at 25 and {0, -2, 0}, own 3, at 15.
    ASSERT_EQ(ring->ReparametrizeWithInterval({10, 30}), 1000U);
    ASSERT_EQ(ring->ReverseParameter(), 1000U);
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(nullptr, 3, {-5, 0, 0}, {1, 0, 0}, {0, 10}, line), 1000U);
    // Keeps x from -3 to 3, which still contains the foot at x = 1, so trimming does not remove
    // the extremum.
    ASSERT_EQ(line->TrimWithInterval({2, 8}), 1000U);
    ASSERT_EQ(line->ReverseParameter(), 1000U);

    struct Row {
        const char* name;
        IwCurve* curve;
        IwVector3d point;
        std::vector<IwVector3d> feet;
    };
    const Row rows[] = {
        {"circle: nearest and farthest", ring, {0, 3, 0}, {{0, 2, 0}, {0, -2, 0}}},
        {"line: the foot", line, {1, 2, 0}, {{1, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwTA<double> found;
        ASSERT_EQ(palvex::detail::ProbeCurveExtrema(*row.curve, row.point, found), 1000U);
        // Equal counts plus a match for each expected foot rule out extra results without relying
        // on the order in which they come back.
        ASSERT_EQ(found.GetSize(), row.feet.size());
        for (const IwVector3d& foot : row.feet) {
            double nearest = 1e300;
            for (std::uint32_t i = 0; i < found.GetSize(); ++i) {
                IwVector3d p{};
                // Goes back through the curve itself, so a line result left at own parameter 6
                // would land on x = -1 and miss the foot.
                ASSERT_EQ(row.curve->EvaluatePoint(found[i], p), 1000U);
                nearest = std::min(nearest, (p - foot).Length());
            }
            EXPECT_LT(nearest, 1e-7);
        }
    }
    // The line's foot at x = 1 is own parameter 6, kit 2 + 8 - 6 after the reversal.
    IwTA<double> found;
    ASSERT_EQ(palvex::detail::ProbeCurveExtrema(*line, {1, 2, 0}, found), 1000U);
    ASSERT_EQ(found.GetSize(), 1U);
    EXPECT_NEAR(found[0], 4.0, 1e-9);
    ring->Destroy(1);
    line->Destroy(1);
}

}  // namespace
