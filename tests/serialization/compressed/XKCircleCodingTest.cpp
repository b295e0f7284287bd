// The coding of circle arcs: full circles and their axis, classical arcs by
// their centre and the major-arc bit, and arcs through a third point near a
// half turn or off the circle's plane, with the choice of that point.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKCurveSamples.h"
#include "serialization/compressed/XKProbeCurve.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "support/CountingAllocator.h"

using namespace xktest;

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

class XKCircleCoding : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(1e-3);
    }
    void TearDown() override {
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }
};

Point3 OnUnitCircle(double degrees) { return Point3(std::cos(degrees * kRadians), std::sin(degrees * kRadians), 0); }

// The frame at the origin whose Z is tilted about X by the angle.
RkgAxis2Placement Tilted(double degrees) {
    return Frame(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, -std::sin(degrees * kRadians), std::cos(degrees * kRadians)));
}

TEST_F(XKCircleCoding, KindFollowsTheEndsAndTheArcsPlane) {
    struct Row {
        const char* what;
        double from;
        double to;
        double tilt;
        std::uint32_t kind;
        std::uint8_t majorArc;
    };
    const std::vector<Row> rows = {
        {"quarter arc", 0, 90, 0, kRkXKClassicalCircleType, 0},
        {"three quarters", 0, 270, 0, kRkXKClassicalCircleType, 1},
        {"half circle", 0, 180, 0, kRkXKLineUpPointsCircleType, 0},
        {"20 degrees: no plane test", 0, 20, 15, kRkXKClassicalCircleType, 0},
        {"quarter, plane tilted 15 degrees", 0, 90, 15, kRkXKLineUpPointsCircleType, 0},
        {"quarter, plane tilted 5 degrees", 0, 90, 5, kRkXKClassicalCircleType, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CurvePtr arc = Arc(1.0, row.from, row.to);
        RkXKCurvePtr coded;
        ASSERT_TRUE(MakeXKCircle(StartOf(*arc), EndOf(*arc), 1, Tilted(row.tilt), 0, *arc, coded));
        ASSERT_TRUE(coded);
        EXPECT_EQ(coded->GetType(), row.kind);
        if (row.kind == kRkXKClassicalCircleType) {
            EXPECT_EQ(static_cast<RkXKClassicalCircle&>(*coded).majorArc, row.majorArc);
            ExpectNear(static_cast<RkXKClassicalCircle&>(*coded).centre, Point3(0, 0, 0), 0.0);
        }
        if (row.kind == kRkXKLineUpPointsCircleType) {
            // The quantised middle of the arc.
            Point3 middle;
            QuantizePoint3(middle, OnUnitCircle((row.from + row.to) / 2), 1e-5);
            ExpectNear(static_cast<RkXKLineUpPointsCircle&>(*coded).arcPoint, middle, 0.0);
        }
        // Every kind rebuilds the arc from its ends.
        const CurvePtr back = ReadBack(*coded, coded->startPoint, coded->endPoint);
        ASSERT_TRUE(back);
        EXPECT_LT(Deviation(*arc, *back), 1e-3);
    }
}

TEST_F(XKCircleCoding, MeetingEndsGiveAFullCircleAboutTheAxis) {
    const CurvePtr circle = Arc(2.0, 0.0, 360.0, Frame(Point3(1, 1, 0)));
    for (const std::uint8_t reverse : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(reverse);
        RkXKCurvePtr coded;
        // Ends 5e-10 apart still meet.
        ASSERT_TRUE(MakeXKCircle(Point3(3, 1, 0), Point3(3, 1 + 5e-10, 0), 1, Frame(Point3(1, 1, 0)), reverse,
                                 *circle, coded));
        ASSERT_EQ(coded->GetType(), kRkXKSameVerticesCircleType);
        const auto& full = static_cast<RkXKSameVerticesCircle&>(*coded);
        ExpectNear(full.axis, Point3(0, 0, reverse != 0 ? -1 : 1), 0.0);
        ExpectNear(full.centre, Point3(1, 1, 0), 0.0);
        EXPECT_EQ(full.majorArc, 0);
        EXPECT_EQ(full.standalone, 1);
    }
    // 2e-9 apart: an arc, not a full circle.
    RkXKCurvePtr coded;
    ASSERT_TRUE(MakeXKCircle(Point3(3, 1, 0), Point3(3, 1 + 2e-9, 0), 0, Frame(Point3(1, 1, 0)), 0, *circle, coded));
    EXPECT_NE(coded->GetType(), kRkXKSameVerticesCircleType);
    EXPECT_EQ(static_cast<RkXKCircle&>(*coded).standalone, 0);
}

TEST_F(XKCircleCoding, ThirdPointKeepsATenthOfTheChordFromBothEnds) {
    // Ends at 85 and 265 degrees (chord 2, a tenth 0.2); the circle's own
    // interval decides where the middle and the trial points fall.
    const Point3 s = OnUnitCircle(85);
    const Point3 e = OnUnitCircle(265);
    struct Row {
        const char* what;
        double from;
        double to;
        Point3 third;
    };
    const std::vector<Row> rows = {
        {"the middle is far enough", 120, 220, OnUnitCircle(170)},
        // Middle 90 is 5 degrees from s; trials 80, 82, ..., 98: the first
        // more than 11.5 degrees from s is 98.
        {"the first trial point that is", 80, 100, OnUnitCircle(98)},
        {"none is: the chord's middle", 82, 92, Point3(0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CurvePtr arc = Arc(1.0, row.from, row.to);
        RkXKCurvePtr coded;
        ASSERT_TRUE(MakeXKCircle(s, e, 1, Frame(), 0, *arc, coded));
        ASSERT_EQ(coded->GetType(), kRkXKLineUpPointsCircleType);
        Point3 third;
        QuantizePoint3(third, row.third, 1e-5);
        ExpectNear(static_cast<RkXKLineUpPointsCircle&>(*coded).arcPoint, third, 1e-12);
    }
}

TEST_F(XKCircleCoding, FailsForAnUnevaluableCircleOrAFailedAllocation) {
    const CurvePtr arc = Arc(1.0, 0.0, 90.0);
    ProbeCurve unevaluable(arc);
    unevaluable.failFrom = 0;
    RkXKCurvePtr coded;
    EXPECT_FALSE(MakeXKCircle(StartOf(*arc), EndOf(*arc), 1, Frame(), 0, unevaluable, coded));
    EXPECT_FALSE(coded);
    // A full circle needs no evaluation.
    EXPECT_TRUE(MakeXKCircle(Point3(1, 0, 0), Point3(1, 0, 0), 1, Frame(), 0, unevaluable, coded));
    EXPECT_TRUE(coded);
    const Point3 s = StartOf(*arc);
    const Point3 e = EndOf(*arc);
    const RkgAxis2Placement frame = Frame();
    RkXKCurvePtr line;
    bool circleMade = true;
    bool lineMade = true;
    {
        // The assertions allocate: they wait until the scope ends.
        const palvex::test::FailingBlocksFrom failing(sizeof(RkXKLine));
        circleMade = MakeXKCircle(s, e, 1, frame, 0, *arc, coded);
        lineMade = MakeXKLine(Point3(0, 0, 0), Point3(1, 0, 0), line);
    }
    EXPECT_FALSE(circleMade);
    EXPECT_FALSE(coded);
    EXPECT_FALSE(lineMade);
    EXPECT_FALSE(line);
    EXPECT_TRUE(MakeXKLine(Point3(0, 0, 0), Point3(1, 0, 0), coded));
}

}  // namespace
