// The curve adapter: a toolkit B-spline without control data that evaluates
// a native curve through its mapper and placement, and the adapter over
// RKGEOM curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "iw/core/IwAttribute.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkgCurve.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Records notice codes in arrival order. Code 3 comes before a change and 4 after one that
// succeeded, so {3, 4} is a finished change, {3} one that was refused after its notice, and an
// empty list a call that stopped before any notice.
class Events : public IwChangeObserver {
public:
    void ObjectChanged(const IwObject*, int event) override { seen.push_back(event); }
    std::vector<int> seen;
};

IwVector3d Kit(const Point3& p) { return IwVector3d{p.x, p.y, p.z}; }

double Distance(const IwVector3d& a, const IwVector3d& b) { return (a - b).Length(); }

// The polyline (0,0,0) → (1,0,0) → (1,1,0) as a degree-1 B-spline over
// [0, 2]: its tangent turns at t = 1.
RkgCountedPtr<RkgCurve> Kinked() {
    // The multiplicities 2, 1, 2 add up to 5, which is three poles plus degree 1 plus 1, so the
    // knot vector fits. The single knot at 1 keeps the curve connected there but lets its tangent
    // jump from (1, 0, 0) to (0, 1, 0).
    const Point3 points[] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0)};
    const double knots[] = {0.0, 1.0, 2.0};
    const std::uint32_t multiplicities[] = {2, 1, 2};
    RkgCountedPtr<RkgCurve> curve;
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one. After a failure the caller still gets the pointer, possibly null.
    EXPECT_EQ(MakeBSplineCurve(RkgArray<Point3>(3, points), nullptr, RkgArray<double>(3, knots),
                               RkgArray<std::uint32_t>(3, multiplicities), 1, 3, 0, curve),
              0);
    return curve;
}

// The two native curves that most tests wrap. Each test builds its adapters through Adapter and
// ends them itself with Destroy(1), while the fixture keeps its own reference on both curves. Two
// status conventions meet here: the iw calls answer 1000 for success, the RKGEOM calls 0.
struct IwRkCurveTest : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    RkgCountedPtr<RkgCurve> circle{new RkgCircle(RkgAxis2Placement(), 2.0)};  // u in degrees over [0, 360]
    RkgCountedPtr<RkgCurve> segment;                                          // (0,0,0) → (10,0,0) over [0, 10]

    // A fatal failure in SetUp keeps the test body from running, so no test sees a null segment.
    // The 3 before the result is the dimension, which GetDimension reports later.
    void SetUp() override { ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(10, 0, 0), 3, segment), 0); }

    IwRkgCurve* Adapter(const RkgCountedPtr<RkgCurve>& curve) {
        // Create hands the adapter out as the base type. The downcast holds because the object
        // made is an IwRkgCurve, whose type id 14336 the first test checks. The new adapter starts
        // with reference count 0 and belongs to the caller.
        IwCurve* made = nullptr;
        EXPECT_EQ(IwRkgCurve::Create(&context, curve, made), 1000u);
        return static_cast<IwRkgCurve*>(made);
    }
};

TEST_F(IwRkCurveTest, AnswersTheToolkitAsAB_SplineWithoutControlData) {
    IwRkCurve plain;
    IwRkgCurve* const adapter = Adapter(circle);
    struct Row {
        std::uint32_t id;
        bool plain, adapter;
    };
    // The two objects differ at 14336 alone, the adapter's own id. The last three ids must be
    // denied by both, so that code which asks for those types does not take an adapter for one of
    // them.
    const Row rows[] = {{14300, true, true},  {14033, true, true},  {14001, true, true},   {12061, true, true},
                        {12060, true, true},  {11001, true, true},  {14336, false, true}, {15001, false, false},
                        {15031, false, false}, {14301, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(plain.IsKindOf(row.id), row.plain);
        EXPECT_EQ(adapter->IsKindOf(row.id), row.adapter);
    }
    EXPECT_EQ(plain.GetTypeId(), 14300u);
    EXPECT_EQ(adapter->GetTypeId(), 14336u);
    // Both casts are needed: the elements of a braced list in a range-for must share one type.
    for (const IwRkCurve* curve : {static_cast<const IwRkCurve*>(&plain), static_cast<const IwRkCurve*>(adapter)}) {
        EXPECT_FALSE(curve->HasControlData());
        // Degree 1 and three control points are fixed answers. The adapter gives them although it
        // wraps a circle, so a caller must ask HasControlData before it reads any shape out of
        // them.
        EXPECT_EQ(curve->GetDegree(), 1u);
        EXPECT_EQ(curve->GetControlPointCount(), 3u);
        IwContinuityType lowest = IW_CT_G0;
        // Starts with three entries and must end with two, which shows that the call replaces the
        // contents instead of appending. The starting values also differ from the expected ones,
        // so an untouched output would fail.
        IwTA<IwContinuityType> perBreak{IW_CT_C2, IW_CT_C2, IW_CT_C2};
        EXPECT_EQ(curve->GetEndContinuity(lowest, perBreak), 1000u);
        EXPECT_EQ(lowest, IW_CT_SMOOTH);
        EXPECT_EQ(perBreak, (IwTA<IwContinuityType>{IW_CT_G1, IW_CT_G1}));
    }
    // Control data cannot be given to an adapter: its evaluations would not follow it.
    IwBSplineCurveDefinition line;
    // A valid degree-1 line: multiplicities 2 + 2 equal two poles plus degree plus 1. Validate
    // confirms this first, so the 1001 from SetDefinition can only come from the adapter and not
    // from bad data.
    line.degree = 1;
    line.poles = {IwVector3d{0, 0, 0}, IwVector3d{1, 0, 0}};
    line.knots = {0.0, 1.0};
    line.multiplicities = {2, 2};
    ASSERT_EQ(IwBSplineCurve::Validate(3, line), 1000u);
    EXPECT_EQ(adapter->SetDefinition(line), 1001u);
    EXPECT_FALSE(adapter->HasControlData());
    EXPECT_EQ(adapter->GetNaturalInterval(), (IwExtent1d{0, 360}));
    IwVector3d at90{};
    // The refused definition must leave the circle in charge: 90 degrees at radius 2 is (0, 2, 0),
    // a point the unit line does not contain.
    ASSERT_EQ(adapter->EvaluatePoint(90.0, at90), 1000u);
    EXPECT_LT(Distance(at90, {0, 2, 0}), 1e-12);
    // Only the ends of the interval are breaks.
    IwTA<double> breaks{7.0, 8.0, 9.0};
    EXPECT_EQ(adapter->GetBreakParameters(breaks), 1000u);
    EXPECT_EQ(breaks, (IwTA<double>{0.0, 360.0}));
    IwTA<double> appended{7.0};
    // Unlike GetBreakParameters, this call appends, so the 7.0 stays in front. A tolerance of
    // 1000, wider than the whole interval of 360, still does not merge the two ends.
    EXPECT_EQ(adapter->GetBreakParametersTol(1e3, appended), 1000u);
    EXPECT_EQ(appended, (IwTA<double>{7.0, 0.0, 360.0}));
    adapter->Destroy(1);
}

TEST_F(IwRkCurveTest, WithoutMapperEveryOperationRefusesAndNothingChanges) {
    IwRkCurve* const plain = new (&context) IwRkCurve;
    Events events;
    context.AddObserver(plain, &events);
    // A marker value: the three angle conversions get its address and must not write to it when
    // they refuse.
    double factor = 5.0;
    EXPECT_EQ(plain->ReverseParameter(), 1006u);
    EXPECT_EQ(plain->ReparametrizeWithInterval({0, 1}), 1006u);
    EXPECT_EQ(plain->TrimWithInterval({0, 1}), 1006u);
    EXPECT_EQ(plain->Trim(IwExtent1d{0, 1}), 1006u);
    EXPECT_EQ(plain->SetIntervalUnchecked({0, 1}), 1006u);
    EXPECT_EQ(plain->ConvertAngleUnit(180.0, &factor), 1006u);
    EXPECT_EQ(plain->ConvertAngleToDegrees(&factor), 1006u);
    EXPECT_EQ(plain->ConvertAngleToRadians(&factor), 1006u);
    EXPECT_EQ(factor, 5.0);
    // A missing mapper is noticed before observers are told, so not even code 3 is sent. With a
    // mapper in place, a refused change does send 3.
    EXPECT_TRUE(events.seen.empty());
    // The evaluations do not read a missing mapper.
    IwVector3d point{4, 5, 6}, start{}, end{};
    IwTA<IwVector3d> values{IwVector3d{1, 1, 1}};
    EXPECT_EQ(plain->EvaluatePoint(0.5, point), 1006u);
    // The two evaluations treat their output differently on failure: EvaluatePoint leaves the
    // caller's point alone, while Evaluate empties the array, dropping the value it held.
    EXPECT_EQ(point, (IwVector3d{4, 5, 6}));
    EXPECT_EQ(plain->Evaluate(0.5, 2, false, values), 1006u);
    EXPECT_EQ(values.GetSize(), 0u);
    EXPECT_EQ(plain->GetEndPoints(start, end), 1006u);
    EXPECT_TRUE(plain->GetNaturalInterval().IsEmpty());
    EXPECT_FALSE(plain->IsReversed());
    context.RemoveObserver(plain, &events);
    plain->Destroy(1);
}

TEST_F(IwRkCurveTest, ThePlainAdapterHasNoNativeCurve) {
    IwRkCurve plain;
    // With a mapper over [0, 1], scale 1 and offset 0, calls get past the 1006 of the previous
    // test and reach the native operations, which the plain class answers with 1008.
    ASSERT_EQ(plain.SetParam(IwRkParam1d({0, 1}, 1.0, 0.0)), 1000u);
    IwVector3d point{};
    IwTA<IwVector3d> values;
    IwTA<double> parameters{1.0};
    IwOrientedBox box;
    // 1008 comes up unchanged through the kit operations.
    EXPECT_EQ(plain.EvaluatePoint(0.5, point), 1008u);
    IwVector3d start{}, end{};
    // Both start at 7 to show that they are written. The interval comes from the mapper alone, so
    // GetEndPoints delivers it even though the points themselves fail with 1008.
    double lo = 7, hi = 7;
    EXPECT_EQ(plain.GetEndPoints(start, end, &lo, &hi), 1008u);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
    EXPECT_EQ(plain.Evaluate(0.5, 1, false, values), 1008u);
    EXPECT_EQ(plain.ProjectPointNative(3, point, 1e-9, 0, 0, parameters, nullptr), 1008u);
    EXPECT_EQ(plain.ComputeBoundingBoxNative({0, 1}, box), 1008u);
    EXPECT_EQ(plain.ExtendNativeInterval({0, 2}), 1008u);
    // The plain class accepts scaling, whereas the adapter over a shared RKGEOM curve answers the
    // same call with 1001.
    EXPECT_EQ(plain.ScaleNative(2.0), 1000u);
    EXPECT_FALSE(plain.ParameterScalesWithGeometry());
    double out = 3.0;
    EXPECT_EQ(plain.ReservedCurveOperationB(0, &out), 1000u);
    EXPECT_EQ(out, 0.0);
    // Starts non-null so that the null afterwards proves a failed Copy clears its output. A caller
    // must not keep its only pointer to an object in that variable.
    IwCurve* copy = &plain;
    EXPECT_EQ(plain.Copy(&context, copy), 1008u);
    EXPECT_EQ(copy, nullptr);
    // Breaks need only the mapper's interval, so this works without a native curve. The old entry
    // 1.0 is replaced.
    EXPECT_EQ(plain.GetBreakParameters(parameters), 1000u);
    EXPECT_EQ(parameters, (IwTA<double>{0.0, 1.0}));
}

TEST_F(IwRkCurveTest, ParametersOutsideTheIntervalAreClampedOrWrappedUnlessFlagged) {
    IwRkgCurve* const line = Adapter(segment);
    IwRkgCurve* const round = Adapter(circle);
    IwRkgCurve* const trimmed = Adapter(segment);
    // Leaves the kit interval [2, 8] inside the native [0, 10], so the rows can tell which of the
    // two a parameter is clamped to.
    ASSERT_EQ(trimmed->TrimWithInterval({2, 8}), 1000u);
    struct Row {
        const char* name;
        IwRkgCurve* curve;
        double t;
        std::uint32_t flag;
        IwVector3d want;
    };
    // 390 - 360 and -330 + 360 are both 30 degrees, so the two periodic rows share one point,
    // about (1.732, 1, 0).
    const double c30 = 2.0 * std::cos(kPi / 6), s30 = 2.0 * std::sin(kPi / 6);
    // With flag 0 a parameter is brought back into the kit interval: 9 on the trimmed line becomes
    // 8, although the native curve reaches 10. With flag 1 it is used as given, and the line is
    // continued past its native end, to x = 12.
    const Row rows[] = {
        {"beyond hi", line, 12.0, 0, {10, 0, 0}},
        {"below lo", line, -1.5, 0, {0, 0, 0}},
        {"beyond hi, unclamped", line, 12.0, 1, {12, 0, 0}},
        {"below lo, unclamped", line, -1.5, 1, {-1.5, 0, 0}},
        {"inside", line, 3.25, 0, {3.25, 0, 0}},
        {"trimmed, beyond the kit hi", trimmed, 9.0, 0, {8, 0, 0}},
        {"trimmed, below the kit lo", trimmed, 1.0, 0, {2, 0, 0}},
        {"trimmed, unclamped", trimmed, 9.0, 1, {9, 0, 0}},
        {"periodic, a turn on", round, 390.0, 0, {c30, s30, 0}},
        {"periodic, a turn back", round, -330.0, 0, {c30, s30, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwVector3d point{};
        ASSERT_EQ(row.curve->EvaluatePointExtended(row.t, 1e-9, row.flag, point), 1000u);
        EXPECT_LT(Distance(point, row.want), 1e-12);
        IwTA<IwVector3d> values;
        // The same parameter goes through the derivative path, which must clamp or wrap just as
        // the point path does. Order 1 gives two values, the point and then the first derivative.
        ASSERT_EQ(row.curve->EvaluateExtended(row.t, 1, false, 1e-9, row.flag, values), 1000u);
        ASSERT_EQ(values.GetSize(), 2u);
        EXPECT_LT(Distance(values[0], row.want), 1e-12);
    }
    IwVector3d start{}, end{};
    double lo = -1, hi = -1;
    EXPECT_EQ(line->GetEndPoints(start, end, &lo, &hi), 1000u);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 10.0);
    EXPECT_LT(Distance(end, {10, 0, 0}), 1e-12);
    line->Destroy(1);
    round->Destroy(1);
    trimmed->Destroy(1);
}

// The kit derivatives are the native ones times scale^k, checked against
// RKGEOM's own and against differences of kit points.
TEST_F(IwRkCurveTest, DerivativesFollowTheMapper) {
    IwRkgCurve* const adapter = Adapter(circle);
    // Reversed, then squeezed onto half the length: scale -2, offset 360.
    ASSERT_EQ(adapter->ReverseParameter(), 1000u);
    // The reversal maps kit t to native 360 - t. Halving the kit length then doubles the speed,
    // which gives 360 - 2t. Both steps change only the mapper and leave the shared circle alone.
    ASSERT_EQ(adapter->ReparametrizeWithInterval({0, 180}), 1000u);
    ASSERT_EQ(adapter->GetParam()->GetScale(), -2.0);
    EXPECT_TRUE(adapter->IsReversed());
    EXPECT_EQ(adapter->GetInterval(), (IwExtent1d{0, 180}));
    // These values stay more than h away from 0 and 180, so the neighbours t - h and t + h below
    // are not clamped.
    for (const double t : {10.0, 45.0, 100.0, 170.0}) {
        SCOPED_TRACE(t);
        // The mapping written out by hand: kit 45 is native 270, kit 170 is native 20.
        const double s = 360.0 - 2.0 * t;
        Point3 native[3];
        ASSERT_EQ(circle->Evaluate(s, 2, nullptr, 0, native), 0);
        IwTA<IwVector3d> values;
        ASSERT_EQ(adapter->Evaluate(t, 2, false, values), 1000u);
        ASSERT_EQ(values.GetSize(), 3u);
        EXPECT_LT(Distance(values[0], Kit(native[0])), 1e-12);
        EXPECT_LT(Distance(values[1], Kit(native[1]) * -2.0), 1e-12);
        // Each derivative order brings in one more factor of -2, so the sign drops out at the
        // second: (-2) * (-2) = 4.
        EXPECT_LT(Distance(values[2], Kit(native[2]) * 4.0), 1e-12);
        // The same from the kit points alone.
        const double h = 1e-4;
        IwVector3d before{}, after{};
        ASSERT_EQ(adapter->EvaluatePoint(t - h, before), 1000u);
        ASSERT_EQ(adapter->EvaluatePoint(t + h, after), 1000u);
        // A central difference over 2h, hence the factor 0.5 / h. Its own error here is far below
        // 1e-7, so the bound tests the derivative. A wrong sign or a missing factor 2 would be off
        // by about 0.07 or 0.035.
        EXPECT_LT(Distance((after - before) * (0.5 / h), values[1]), 1e-7);
    }
    adapter->Destroy(1);
}

// A reversed mapper turns the kit's left of a parameter into the native
// right: the one-sided derivatives at the kink follow the kit's side.
TEST_F(IwRkCurveTest, OneSidedDerivativesFollowTheKitSideThroughAReversal) {
    const RkgCountedPtr<RkgCurve> kinked = Kinked();
    IwRkgCurve* const adapter = Adapter(kinked);
    // One adapter serves both passes, the second one reversed. The kink lies in the middle of [0,
    // 2], so 2 - 1 = 1 keeps it at kit parameter 1 in both.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        if (reversed) {
            ASSERT_EQ(adapter->ReverseParameter(), 1000u);
        }
        const double h = 1e-6;
        IwVector3d at{}, below{}, above{};
        ASSERT_EQ(adapter->EvaluatePoint(1.0, at), 1000u);
        ASSERT_EQ(adapter->EvaluatePoint(1.0 - h, below), 1000u);
        ASSERT_EQ(adapter->EvaluatePoint(1.0 + h, above), 1000u);
        IwTA<IwVector3d> left, right;
        // The third argument asks for the derivative from the left, in kit terms. Forward, left is
        // (1, 0, 0) and right is (0, 1, 0). Reversed, the kit's left lies on the native right and
        // is walked backwards, so left becomes (0, -1, 0) and right (-1, 0, 0).
        ASSERT_EQ(adapter->Evaluate(1.0, 1, true, left), 1000u);
        ASSERT_EQ(adapter->Evaluate(1.0, 1, false, right), 1000u);
        // The expected values are one-sided differences of kit points. On straight pieces these
        // are exact up to rounding, so the step can be small.
        EXPECT_LT(Distance(left[1], (at - below) * (1.0 / h)), 1e-6);
        EXPECT_LT(Distance(right[1], (above - at) * (1.0 / h)), 1e-6);
        // The two unit tangents stand at a right angle, about 1.414 apart, so one derivative
        // cannot serve for both sides.
        EXPECT_GT(Distance(left[1], right[1]), 1.0);
    }
    adapter->Destroy(1);
}

TEST_F(IwRkCurveTest, ChangesGoThroughTheMapperUnderNotices) {
    IwRkgCurve* const adapter = Adapter(segment);
    Events events;
    context.AddObserver(adapter, &events);
    struct Row {
        const char* name;
        // Held as a function so that the change runs inside the loop, after the notice list has
        // been cleared, and not while the table is being built.
        std::function<std::uint32_t()> change;
        std::uint32_t status;
        std::vector<int> notices;
        IwExtent1d interval;
    };
    // The rows share one adapter and must keep their order, since each starts from the interval
    // the last one left. After the first trim, [1, 8] is refused although native 1 exists: a trim
    // is measured against the current interval [2, 8]. A refused row repeats the interval of the
    // row before it.
    const Row rows[] = {
        {"trim inside", [&] { return adapter->TrimWithInterval({2, 8}); }, 1000, {3, 4}, {2, 8}},
        {"trim reaching outside", [&] { return adapter->TrimWithInterval({1, 8}); }, 1001, {3}, {2, 8}},
        {"reparametrise to zero length", [&] { return adapter->ReparametrizeWithInterval({4, 4}); }, 1001, {3},
         {2, 8}},
        {"reparametrise", [&] { return adapter->ReparametrizeWithInterval({0, 3}); }, 1000, {3, 4}, {0, 3}},
        {"reverse", [&] { return adapter->ReverseParameter(); }, 1000, {3, 4}, {0, 3}},
        {"unchecked interval", [&] { return adapter->SetIntervalUnchecked({-1, 3}); }, 1000, {3, 4}, {-1, 3}},
        {"inverted unchecked interval", [&] { return adapter->SetIntervalUnchecked({3, -1}); }, 1007, {3}, {-1, 3}},
        {"unchecked interval without end", [&] { return adapter->SetIntervalUnchecked({-1, kInfinity}); }, 1007, {3},
         {-1, 3}},
        {"reparametrise onto no end", [&] { return adapter->ReparametrizeWithInterval({0, kInfinity}); }, 1007, {3},
         {-1, 3}},
        {"reparametrise onto no number", [&] { return adapter->ReparametrizeWithInterval({kNan, 1}); }, 1007, {3},
         {-1, 3}},
        {"trim to no number", [&] { return adapter->TrimWithInterval({0, kNan}); }, 1007, {3}, {-1, 3}},
        {"angle unit of a linear mapper", [&] { return adapter->ConvertAngleToRadians(nullptr); }, 1000, {3, 4},
         {-1, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        events.seen.clear();
        EXPECT_EQ(row.change(), row.status);
        // The notice of a coming change goes out before the arguments are checked, so every
        // refusal here shows {3}. An observer must therefore not count on a 4 following.
        EXPECT_EQ(events.seen, row.notices);
        EXPECT_EQ(adapter->GetNaturalInterval(), row.interval);
        // The toolkit curve's own view follows the mapper.
        EXPECT_EQ(adapter->GetInterval(), row.interval);
    }
    // Over [0, 3] reversed, kit 0 is native 8 and kit 3 native 2; the
    // unchecked interval reaches kit -1, native 10.
    for (const auto& [t, x] : {std::pair{0.0, 8.0}, {3.0, 2.0}, {-1.0, 10.0}, {1.5, 5.0}}) {
        IwVector3d point{};
        ASSERT_EQ(adapter->EvaluatePoint(t, point), 1000u);
        EXPECT_LT(Distance(point, {x, 0, 0}), 1e-12) << t;
    }
    context.RemoveObserver(adapter, &events);
    adapter->Destroy(1);
}

TEST_F(IwRkCurveTest, ThePlacementMovesPointsAndDerivatives) {
    IwRkgCurve* const adapter = Adapter(circle);
    Events events;
    context.AddObserver(adapter, &events);
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}), 1000u);  // a quarter turn about Z
    const IwVector3d scale{2, 2, 2};
    ASSERT_EQ(adapter->Transform(frame, &scale), 1000u);
    EXPECT_EQ(events.seen, (std::vector<int>{3, 4}));
    EXPECT_TRUE(adapter->HasPlacement());
    // Native (2, 0, 0) at 0°, scaled to (4, 0, 0), turned to (0, 4, 0), moved.
    IwTA<IwVector3d> values;
    ASSERT_EQ(adapter->Evaluate(0.0, 1, false, values), 1000u);
    EXPECT_LT(Distance(values[0], {1, 6, 3}), 1e-12);
    // Native tangent (0, 2π/180, 0): doubled and turned to (-4π/180, 0, 0).
    EXPECT_LT(Distance(values[1], {-4 * kPi / 180, 0, 0}), 1e-12);
    // A failing composition, or one that is not a number, leaves the placement as it was.
    IwAxis2Placement nowhere;
    // Set accepts an origin that is not a number, so a successful Set says nothing about finite
    // values. The refusal has to come from Transform.
    ASSERT_EQ(nowhere.Set({kNan, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1000u);
    const IwVector3d flat{0, 0, 0}, endless{1, kInfinity, 1};
    struct Failing {
        const char* name;
        // A reference, so the frames must outlive the rows. Both are locals of the test declared
        // before the loop.
        const IwAxis2Placement& placement;
        const IwVector3d* scale;
    };
    for (const Failing& row : {Failing{"zero scale", frame, &flat}, Failing{"infinite scale", frame, &endless},
                               Failing{"origin not a number", nowhere, nullptr}}) {
        SCOPED_TRACE(row.name);
        events.seen.clear();
        EXPECT_EQ(adapter->Transform(row.placement, row.scale), 1007u);
        EXPECT_EQ(events.seen, (std::vector<int>{3}));
        IwVector3d point{};
        // The point must still be (1, 6, 3). A half-applied composition would show here even
        // though the status was right.
        ASSERT_EQ(adapter->EvaluatePoint(0.0, point), 1000u);
        EXPECT_LT(Distance(point, {1, 6, 3}), 1e-12);
    }
    context.RemoveObserver(adapter, &events);
    adapter->Destroy(1);
}

TEST_F(IwRkCurveTest, CopiesShareTheCurveAndOwnTheirMapperAndPlacement) {
    IwRkgCurve* const source = Adapter(circle);
    // The attribute, the property and the trim are all set before the copy is made, so each can be
    // looked for in it afterwards.
    ASSERT_EQ(source->AddAttribute(new (&context) IwLongAttribute(77, 0, 0, 5)), 1000u);
    ASSERT_EQ(source->SetProperty(3), 1000u);
    ASSERT_EQ(source->TrimWithInterval({10, 200}), 1000u);
    // Taken while the source exists, so its reference is included. The copy raises the count by
    // one, destroying the copy brings it back, and destroying the source takes it to one below
    // this value.
    const std::uint32_t count = circle->GetReferenceCount();
    IwCurve* made = nullptr;
    ASSERT_EQ(source->Copy(&context, made), 1000u);
    auto* const copy = static_cast<IwRkgCurve*>(made);
    EXPECT_EQ(copy->GetTypeId(), 14336u);
    EXPECT_EQ(copy->GetContext(), &context);
    EXPECT_EQ(copy->GetRkgCurve(), circle.GetPointer());
    EXPECT_EQ(circle->GetReferenceCount(), count + 1);
    EXPECT_EQ(copy->GetAttributeCount(), 1u);
    // The attribute itself is duplicated, not shared: both curves answer for 77, with different
    // objects.
    EXPECT_NE(copy->FindAttribute(77), source->FindAttribute(77));
    EXPECT_EQ(copy->GetProperty(), 3);
    EXPECT_EQ(copy->GetNaturalInterval(), (IwExtent1d{10, 200}));
    EXPECT_NE(copy->GetParam(), source->GetParam());
    // Changing the copy leaves the source as it was.
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({0, 0, 5}, {1, 0, 0}, {0, 1, 0}), 1000u);
    ASSERT_EQ(copy->Transform(frame), 1000u);
    // Over [10, 200] the reversal maps kit t to native 210 - t and leaves the interval as it is.
    // The frame before it only lifts the copy by 5 along Z.
    ASSERT_EQ(copy->ReverseParameter(), 1000u);
    IwVector3d a{}, b{};
    ASSERT_EQ(source->EvaluatePoint(90.0, a), 1000u);
    ASSERT_EQ(copy->EvaluatePoint(120.0, b), 1000u);  // 10 + 200 - 90
    EXPECT_LT(Distance(a, {0, 2, 0}), 1e-12);
    EXPECT_LT(Distance(b, {0, 2, 5}), 1e-12);
    EXPECT_FALSE(source->HasPlacement());
    EXPECT_FALSE(source->IsReversed());
    copy->Destroy(1);
    EXPECT_EQ(circle->GetReferenceCount(), count);
    source->Destroy(1);
    EXPECT_EQ(circle->GetReferenceCount(), count - 1);
}

TEST_F(IwRkCurveTest, NativeOperationsAskTheRkgCurve) {
    IwRkgCurve* const adapter = Adapter(circle);
    // Point, first and second derivative, as RKGEOM gives them.
    IwVector3d values[11];
    ASSERT_EQ(adapter->EvaluateNative(30.0, 2, false, 1e-9, 0, values), 1000u);
    Point3 native[3];
    ASSERT_EQ(circle->Evaluate(30.0, 2, nullptr, 0, native), 0);
    for (int k = 0; k < 3; ++k) EXPECT_LT(Distance(values[k], Kit(native[k])), 1e-15) << k;
    // The scratch holds ten points: nine derivatives at most, also from the kit side.
    EXPECT_EQ(adapter->EvaluateNative(30.0, 9, false, 1e-9, 0, values), 1000u);
    EXPECT_EQ(adapter->EvaluateNative(30.0, 10, false, 1e-9, 0, values), 1001u);
    IwTA<IwVector3d> kit;
    EXPECT_EQ(adapter->Evaluate(30.0, 10, false, kit), 1001u);
    EXPECT_EQ(kit.GetSize(), 0u);
    // Order 40 is turned down with 1007, while order 10 gets the same 1001 from the kit call as
    // from the native one. A caller cannot expect one status for every order that is too high.
    EXPECT_EQ(adapter->Evaluate(30.0, 40, false, kit), 1007u);

    // A point inside the circle has two feet: the nearest at 0°, the other at 180°.
    struct Row {
        std::uint32_t type;
        std::uint32_t count;
    };
    // Type 0 gives just the nearest foot, types 3 and 5 give both, nearest first: from (1, 0, 0)
    // the distances are 1 at 0 degrees and 3 at 180. The 99.0 must be gone, and the foot on the
    // seam has to come back as 0, not 360.
    for (const Row& row : {Row{0, 1}, Row{3, 2}, Row{5, 2}}) {
        SCOPED_TRACE(row.type);
        IwTA<double> parameters{99.0};
        ASSERT_EQ(adapter->ProjectPointNative(row.type, {1, 0, 0}, 1e-9, 0, 1, parameters, nullptr), 1000u);
        ASSERT_EQ(parameters.GetSize(), row.count);
        EXPECT_NEAR(parameters[0], 0.0, 1e-9);
        if (row.count == 2) {
            EXPECT_NEAR(parameters[1], 180.0, 1e-9);
        }
    }
    IwOrientedBox box;
    ASSERT_EQ(adapter->ComputeBoundingBoxNative({0, 90}, box), 1000u);
    for (const double t : {0.0, 30.0, 60.0, 90.0}) {
        Point3 p;
        ASSERT_EQ(circle->EvaluatePoint(t, nullptr, 0, p), 0);
        for (int k = 0; k < 3; ++k) {
            // The extents are measured along the box axes from the world origin, so a plain dot
            // product is compared with them and no centre is subtracted. The samples show that the
            // quarter arc lies inside, not that the box is tight.
            const double c = Kit(p).Dot(box.axes[k]);
            EXPECT_GE(c, box.extents[k].min - 1e-12);
            EXPECT_LE(c, box.extents[k].max + 1e-12);
        }
    }
    // The shared curve is never changed from the kit side.
    EXPECT_EQ(adapter->ScaleNative(2.0), 1001u);
    EXPECT_EQ(adapter->ExtendNativeInterval({0, 400}), 1001u);
    EXPECT_EQ(adapter->ReservedCurveOperationA(0, 0), 1001u);
    EXPECT_FALSE(adapter->ParameterScalesWithGeometry());
    adapter->Destroy(1);
}

TEST_F(IwRkCurveTest, CreationAndTheConversionTest) {
    RkgCountedPtr<RkgCurve> flat;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(3, 4, 0), 2, flat), 0);
    IwRkgCurve* const planar = Adapter(flat);
    EXPECT_EQ(planar->GetDimension(), 2u);
    // The length of (3, 4, 0) is 5, so the segment is parametrised by length. The dimension 2
    // comes from the third argument above.
    EXPECT_EQ(planar->GetNaturalInterval(), (IwExtent1d{0, 5}));
    planar->Destroy(1);

    // Any non-null address will do here. It is not dereferenced and only makes the later null
    // check meaningful.
    IwCurve* out = reinterpret_cast<IwCurve*>(&context);
    EXPECT_EQ(IwRkgCurve::Create(&context, RkgCountedPtr<RkgCurve>(), out), 1006u);
    EXPECT_EQ(out, nullptr);
    IwRkgCurve empty;
    EXPECT_EQ(empty.GetCurveFlag(), 1);
    IwVector3d point{};
    EXPECT_EQ(empty.EvaluatePoint(0.0, point), 1006u);
    IwTA<double> parameters;
    // An adapter without a curve answers 1006, whereas the plain class, which has no native
    // projection at all, answered 1008 to the same call.
    EXPECT_EQ(empty.ProjectPointNative(3, point, 1e-9, 0, 0, parameters, nullptr), 1006u);

    // The adapter comes with count 0 and holds one reference on its curve.
    const std::uint32_t count = segment->GetReferenceCount();
    IwRkgCurve* const adapter = Adapter(segment);
    EXPECT_EQ(adapter->GetReferenceCount(), 0u);
    EXPECT_EQ(segment->GetReferenceCount(), count + 1);
    EXPECT_EQ(adapter->GetDimension(), 3u);
    struct Row {
        const char* name;
        std::function<std::uint32_t()> change;
        bool needs;
    };
    // These rows also build on each other. Conversion is needed as soon as the mapper differs from
    // the native parametrisation: trimmed, reversed or rescaled. Two reversals cancel, since 10 -
    // (10 - t) = t. The unchecked call is the way back to [0, 10], because a trim cannot reach
    // outside the current [1, 10].
    const Row rows[] = {
        {"fresh", [] { return 1000u; }, false},
        {"trimmed", [&] { return adapter->TrimWithInterval({1, 10}); }, true},
        {"back to the whole interval", [&] { return adapter->SetIntervalUnchecked({0, 10}); }, false},
        {"reversed", [&] { return adapter->ReverseParameter(); }, true},
        {"reversed back", [&] { return adapter->ReverseParameter(); }, false},
        {"reparametrised", [&] { return adapter->ReparametrizeWithInterval({0, 1}); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.change(), 1000u);
        EXPECT_EQ(adapter->NeedsConversion(), row.needs);
    }
    adapter->Destroy(1);
    EXPECT_EQ(segment->GetReferenceCount(), count);
}

// The toolkit's own operations run on the adapter through its kit evaluations.
TEST_F(IwRkCurveTest, ToolkitOperationsRunInKitParameters) {
    IwRkgCurve* const adapter = Adapter(circle);
    double length = 0.0;
    ASSERT_EQ(adapter->ComputeLength({0, 90}, 1e-10, length), 1000u);
    // A quarter of a circle of radius 2 is 2 * pi / 2 = pi long. The range [0, 90] is in degrees,
    // so the length has to come from the geometry and not from the parameter.
    EXPECT_NEAR(length, kPi, 1e-8);
    ASSERT_EQ(adapter->TrimWithInterval({0, 180}), 1000u);
    ASSERT_EQ(adapter->ReverseParameter(), 1000u);
    IwSolutionArray solutions;
    // Native 90 is the middle of [0, 180], so this answer would be 90 with or without the
    // reversal; the next query tells the two apart. The opposite foot at native 270 lies outside
    // the trimmed half, which leaves one solution.
    ASSERT_EQ(adapter->GlobalPointSolve(adapter->GetInterval(), 3, {0, 5, 0}, 1e-9, nullptr, 0, solutions), 1000u);
    ASSERT_EQ(solutions.GetSize(), 1u);
    EXPECT_NEAR(solutions[0].parameters[0], 90.0, 1e-7);
    // Kit 30 is native 150 after the reversal over [0, 180].
    ASSERT_EQ(adapter->GlobalPointSolve(adapter->GetInterval(), 3,
                                        {4 * std::cos(150 * kPi / 180), 4 * std::sin(150 * kPi / 180), 0}, 1e-9,
                                        nullptr, 0, solutions),
              1000u);
    // The array is used again and holds one entry, not two, so each solve starts it afresh.
    ASSERT_EQ(solutions.GetSize(), 1u);
    EXPECT_NEAR(solutions[0].parameters[0], 30.0, 1e-7);
    adapter->Destroy(1);

    // The curve-surface intersection is the surface's, in kit parameters.
    RkgCountedPtr<RkgCurve> upright;
    ASSERT_EQ(MakeLineSegment(Point3(1, 1, -1), Point3(1, 1, 3), 3, upright), 0);  // over [0, 4]
    IwRkgCurve* const line = Adapter(upright);
    // Maps kit t to native 2 * (t - 10), so a native answer would be easy to tell from a kit one.
    ASSERT_EQ(line->ReparametrizeWithInterval({10, 12}), 1000u);
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, frame, plane), 1000u);
    ASSERT_EQ(line->IntersectSurface(line->GetInterval(), *plane, 1e-9, solutions), 1000u);
    ASSERT_EQ(solutions.GetSize(), 1u);
    EXPECT_EQ(solutions[0].kind, 1u);
    // The line starts at z = -1 and rises by 1 per native unit, so z = 0.5 is native 1.5, and 10 +
    // 1.5 / 2 = 10.75. The curve parameter comes first, followed by the plane's u and v.
    EXPECT_NEAR(solutions[0].parameters[0], 10.75, 1e-9);  // z = 0.5 is a quarter along
    EXPECT_NEAR(solutions[0].parameters[1], 1.0, 1e-9);
    EXPECT_NEAR(solutions[0].parameters[2], 1.0, 1e-9);
    plane->Destroy(1);
    line->Destroy(1);
}

}  // namespace
