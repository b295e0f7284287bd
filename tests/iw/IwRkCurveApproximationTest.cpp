// The curve adapter's approximation, bounds, interval extension, unscaled
// copy and shape tests over a native circle or line.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IwNativeCurveFixture.h"
#include "IwNativeTestCurve.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkgCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "iw/rk/IwRkCurve.h"

namespace {

using iwtest::kCurvePi;
using iwtest::NativeTestCurve;

class Events : public IwChangeObserver {
public:
    void ObjectChanged(const IwObject*, int event) override { seen.push_back(event); }
    std::vector<int> seen;
};

struct IwRkCurveApproximationTest : iwtest::NativeCurveFixture {
    static double Deviation(const IwCurve& a, const IwCurve& b, const IwExtent1d& over) {
        double worst = 0;
        for (int i = 0; i <= 200; ++i) {
            const double t = over.min + (over.max - over.min) * i / 200;
            IwVector3d p{}, q{};
            EXPECT_EQ(a.EvaluatePoint(t, p), 1000u);
            EXPECT_EQ(b.EvaluatePoint(t, q), 1000u);
            worst = std::fmax(worst, (p - q).Length());
        }
        return worst;
    }
};

// The native side offers no approximation: the toolkit's ApproximateCurve
// of the adapter, or of its sub-trimmed part, answers.
TEST_F(IwRkCurveApproximationTest, CreateApproximationTable) {
    struct Row {
        std::uint32_t dimension;
        bool part;
        bool flag;
        std::uint32_t status;
    } rows[] = {{3, false, true, 1000}, {3, true, true, 1000}, {2, false, true, 1000},
                {2, true, true, 1000},  {3, false, false, 1001}, {3, true, false, 1001}};
    const IwExtent1d part{30, 120};
    for (const Row& row : rows) {
        NativeTestCurve* const c = Circle({0, 360}, row.dimension);
        ASSERT_EQ(c->GetDimension(), row.dimension);
        IwApproximationSettings settings;
        settings.useApproximateCurve = row.flag ? 1 : 0;
        settings.tolerance = 1e-6;
        IwBSplineCurve* result = nullptr;
        double achieved = -1;
        EXPECT_EQ(c->CreateApproximation(&context, row.part ? &part : nullptr, &settings, achieved, result), row.status);
        if (row.status != 1000) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetDimension(), row.dimension);
        const IwExtent1d over = row.part ? part : IwExtent1d{0, 360};
        EXPECT_NEAR(result->GetNaturalInterval().min, over.min, 1e-9);
        EXPECT_NEAR(result->GetNaturalInterval().max, over.max, 1e-9);
        EXPECT_LE(Deviation(*result, *c, over), 1e-6);
        EXPECT_LE(achieved, 1e-6);
        result->Destroy(1);
    }
}

// A native curve that approximates itself: the pieces of the native
// intervals are joined, put into the kit's parameters and moved by the
// placement.
TEST_F(IwRkCurveApproximationTest, NativePiecesAreJoinedIntoKitTerms) {
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}), 1000u);
    struct Row {
        IwExtent1d kit;
        bool placed;
        bool reversed;
    } rows[] = {{{270, 450}, false, false}, {{270, 450}, true, false}, {{30, 120}, true, true}};
    for (const Row& row : rows) {
        NativeTestCurve* const c = Circle(row.kit);
        c->nativeApproximation = true;
        if (row.placed) {
            ASSERT_EQ(c->SetPlacement(IwRkScaledPlacement(frame, {1, 1, 1})), 1000u);
        }
        if (row.reversed) {
            ASSERT_EQ(c->ReverseParameter(), 1000u);
        }
        IwApproximationSettings settings;
        settings.tolerance = 1e-7;
        IwBSplineCurve* result = nullptr;
        double achieved = -1;
        ASSERT_EQ(c->CreateApproximation(&context, nullptr, &settings, achieved, result), 1000u);
        ASSERT_NE(result, nullptr);
        EXPECT_NEAR(result->GetNaturalInterval().min, row.kit.min, 1e-9);
        EXPECT_NEAR(result->GetNaturalInterval().max, row.kit.max, 1e-9);
        EXPECT_LE(Deviation(*result, *c, row.kit), 1e-6) << row.kit.min;
        result->Destroy(1);
    }
}

// A kit interval across the native period start maps to two native
// intervals; the box is the union of both.
TEST_F(IwRkCurveApproximationTest, BoundingBoxUnitesTheNativePieces) {
    NativeTestCurve* const c = Circle({270, 450});
    IwExtent3d box;
    IwOrientedBox oriented;
    ASSERT_EQ(c->ComputeBoundingBox({270, 450}, &box, &oriented), 1000u);
    ASSERT_EQ(c->boxIntervals.size(), 2u);
    EXPECT_NEAR(box.x.min, 0.0, 1e-9);
    EXPECT_NEAR(box.x.max, 2.0, 1e-9);
    EXPECT_NEAR(box.y.min, -2.0, 1e-9);
    EXPECT_NEAR(box.y.max, 2.0, 1e-9);
    EXPECT_NEAR(oriented.extents[1].min, -2.0, 1e-9);
    EXPECT_NEAR(oriented.extents[1].max, 2.0, 1e-9);

    // Under a placement the box is moved by it.
    NativeTestCurve* const moved = Circle({0, 90});
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({10, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1000u);
    ASSERT_EQ(moved->SetPlacement(IwRkScaledPlacement(frame, {1, 1, 1})), 1000u);
    IwExtent3d far;
    ASSERT_EQ(moved->ComputeBoundingBox({0, 90}, &far, nullptr), 1000u);
    EXPECT_NEAR(far.x.min, 10.0, 1e-9);
    EXPECT_NEAR(far.x.max, 12.0, 1e-9);
}

TEST_F(IwRkCurveApproximationTest, ExtendInterval) {
    NativeTestCurve* const c = Line({0, 10});
    Events events;
    context.AddObserver(c, &events);
    // Inside: nothing to do, no notice.
    EXPECT_EQ(c->ExtendInterval({2, 8}, nullptr), 1000u);
    EXPECT_EQ(c->ExtendInterval({0, 10}, nullptr), 1000u);
    EXPECT_TRUE(events.seen.empty());
    // Beyond: the native curve cannot grow (1008), after notice 3 only.
    EXPECT_EQ(c->ExtendInterval({-1, 10}, nullptr), 1008u);
    EXPECT_EQ(events.seen, (std::vector<int>{3}));
    EXPECT_EQ(c->GetNaturalInterval(), (IwExtent1d{0, 10}));
    // A conflicting property value.
    ASSERT_EQ(c->SetProperty(4), 1000u);
    const std::uint32_t other = 2;
    EXPECT_EQ(c->ExtendInterval({2, 8}, &other), 1007u);
    const std::uint32_t same = 4;
    EXPECT_EQ(c->ExtendInterval({2, 8}, &same), 1000u);
    context.RemoveObserver(c, &events);
}

// A native curve that can grow: the kit interval becomes the union, at
// most a turn on a periodic mapper (then the extension widened to a turn).
TEST_F(IwRkCurveApproximationTest, ExtendIntervalThroughTheNativeCurve) {
    struct Row {
        bool periodic;
        IwExtent1d start, extension, result;
    } rows[] = {{false, {0, 10}, {-1, 12}, {-1, 12}},
                {false, {0, 10}, {5, 15}, {0, 15}},
                {true, {0, 90}, {-30, 60}, {-30, 90}},
                {true, {0, 90}, {100, 400}, {100, 460}}};
    for (const Row& row : rows) {
        NativeTestCurve* const c = row.periodic ? Circle(row.start) : Line(row.start);
        c->extends = true;
        Events events;
        context.AddObserver(c, &events);
        EXPECT_EQ(c->ExtendInterval(row.extension, nullptr), 1000u);
        context.RemoveObserver(c, &events);
        EXPECT_EQ(events.seen, (std::vector<int>{3, 4}));
        EXPECT_EQ(c->GetNaturalInterval(), row.result) << row.extension.min << " " << row.extension.max;
        ASSERT_EQ(c->extendedTo.size(), 1u);
        // The native interval asked for covers the new kit interval's image.
        IwTA<IwExtent1d> natives;
        ASSERT_EQ(c->GetParam()->MapInterval(row.result, natives), 1000u);
        for (std::uint32_t i = 0; i < natives.GetSize(); ++i) {
            EXPECT_LE(c->extendedTo[0].min, natives[i].min + 1e-9);
            EXPECT_GE(c->extendedTo[0].max, natives[i].max - 1e-9);
        }
        // The curve evaluates over the whole new interval.
        IwVector3d p{};
        EXPECT_EQ(c->EvaluatePoint(row.result.min, p), 1000u);
        EXPECT_EQ(c->EvaluatePoint(row.result.max, p), 1000u);
    }
}

TEST_F(IwRkCurveApproximationTest, ClosedOnInterval) {
    auto* const c = new (&context) NativeTestCurve();
    made.push_back(c);
    c->radians = true;
    ASSERT_EQ(c->SetParam(IwRkPeriodicParam1d({0, 2 * kCurvePi}, 0, 2 * kCurvePi)), 1000u);
    struct Row {
        IwExtent1d over;
        bool closed;
    } rows[] = {{{0, 2 * kCurvePi * (1 + 5e-6)}, true},
                {{0, 2 * kCurvePi * (1 - 5e-6)}, true},
                {{0, 2 * kCurvePi * (1 + 2e-5)}, false},
                {{0, kCurvePi}, false}};
    for (const Row& row : rows) EXPECT_EQ(c->IsClosedOnInterval(row.over, 1e-9), row.closed) << row.over.max;
    // Not periodic: the generic test of the ends.
    NativeTestCurve* const open = Line({0, 1});
    EXPECT_FALSE(open->IsClosedOnInterval({0, 1}, 1e-9));
    EXPECT_TRUE(open->IsClosedOnInterval({0.5, 0.5}, 1e-9));
}

TEST_F(IwRkCurveApproximationTest, InPlane) {
    NativeTestCurve* const c = Line({0, 10});
    struct Row {
        IwVector3d point, normal;
        double tolerance;
        std::uint32_t status, result;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 1}, 1e-9, 1000, 1},
        {{5, 0, 0}, {0, 3, 4}, 1e-9, 1000, 1},  // a normal of any length
        {{0, 0.5, 0}, {0, 1, 0}, 0.1, 1000, 0},
        {{0, 0, 0}, {1, 0, 0}, 1e-9, 1000, 0},
        {{0, 0, 0}, {1e-13, 0, 0}, 1e-9, 1007, 99},
        {{0, 0, 0}, {0, 0, 0}, 1e-9, 1007, 99},
    };
    for (const Row& row : rows) {
        std::uint32_t result = 99;
        double deviation = -1;
        EXPECT_EQ(c->IsInPlane(row.point, row.normal, row.tolerance, result, deviation), row.status);
        EXPECT_EQ(result, row.result);
        if (row.result == 1) {
            EXPECT_NEAR(deviation, 0.0, 1e-15);
        }
    }
}

TEST_F(IwRkCurveApproximationTest, UnscaledCopy) {
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}), 1000u);
    struct Row {
        IwVector3d scale;
        bool straight;
        std::uint32_t status;
        bool reparametrised;
    } rows[] = {{{2, 3, 2}, false, 1001, false},
                {{2, 2, 2}, false, 1000, false},
                {{2, 2, 2}, true, 1000, true},
                {{1, 1, 1}, true, 1000, false}};
    for (const Row& row : rows) {
        NativeTestCurve* const c = row.straight ? Line({0, 5}) : Circle();
        c->scalesWithGeometry = row.straight;
        ASSERT_EQ(c->SetPlacement(IwRkScaledPlacement(frame, row.scale)), 1000u);
        IwCurve* copy = nullptr;
        bool reparametrised = true;
        double parameterScale = -1;
        EXPECT_EQ(c->CreateUnscaledCopy(copy, reparametrised, parameterScale), row.status);
        EXPECT_EQ(reparametrised, row.reparametrised);
        if (row.status != 1000) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        auto* const unscaled = static_cast<IwRkCurve*>(copy);
        EXPECT_EQ(unscaled->GetPlacement().GetScale(), (IwVector3d{1, 1, 1}));
        const double k = row.reparametrised ? row.scale.x : 1.0;
        if (row.reparametrised) {
            EXPECT_EQ(parameterScale, k);
        }
        const IwExtent1d over = c->GetNaturalInterval();
        EXPECT_NEAR(unscaled->GetNaturalInterval().min, k * over.min, 1e-12);
        EXPECT_NEAR(unscaled->GetNaturalInterval().max, k * over.max, 1e-12);
        // The same points, at k times the parameter where it scales.
        for (int i = 0; i <= 10; ++i) {
            const double t = over.min + (over.max - over.min) * i / 10;
            IwVector3d a{}, b{};
            ASSERT_EQ(c->EvaluatePoint(t, a), 1000u);
            ASSERT_EQ(unscaled->EvaluatePoint(k * t, b), 1000u);
            EXPECT_LE((a - b).Length(), 1e-12) << t;
        }
        copy->Destroy(1);
    }
}

// The RKGEOM adapter cannot scale its curve: the scale-free copy fails with
// that status and is left to the caller.
TEST_F(IwRkCurveApproximationTest, RkgAdapterCannotAbsorbAScale) {
    RkgCountedPtr<RkgCurve> circle{new RkgCircle(RkgAxis2Placement(), 2.0)};
    IwCurve* adapter = nullptr;
    ASSERT_EQ(IwRkgCurve::Create(&context, circle, adapter), 1000u);
    made.push_back(adapter);
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1000u);
    ASSERT_EQ(static_cast<IwRkCurve*>(adapter)->SetPlacement(IwRkScaledPlacement(frame, {2, 2, 2})), 1000u);
    IwCurve* copy = nullptr;
    bool reparametrised = true;
    double parameterScale = -1;
    EXPECT_EQ(static_cast<IwRkCurve*>(adapter)->CreateUnscaledCopy(copy, reparametrised, parameterScale), 1001u);
    EXPECT_FALSE(reparametrised);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<IwRkCurve*>(copy)->GetPlacement().GetScale(), (IwVector3d{1, 1, 1}));
    copy->Destroy(1);
}

// The surface's curve intersection over its whole domain.
TEST_F(IwRkCurveApproximationTest, IntersectSurfaceIsTheSurfacesCurveIntersection) {
    NativeTestCurve* const line = Line({-5, 5});
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({1.5, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, frame, plane), 1000u);
    made.push_back(plane);
    IwSolutionArray out;
    ASSERT_EQ(line->IntersectSurface({-5, 5}, *plane, 1e-9, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_NEAR(out[0].parameters[0], 1.5, 1e-9);
    ASSERT_EQ(line->IntersectSurface({-5, 1}, *plane, 1e-9, out), 1000u);
    EXPECT_EQ(out.GetSize(), 0u);
}

}  // namespace
