// Values and parametrisations between RKGEOM and the toolkit.

#include <gtest/gtest.h>

#include <cmath>

#include "iw/rk/IwRkConversions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The two sides mark an empty range differently: (1, -1) in the library, (1e20, -1e20) in the
// toolkit. The conversion goes by min > max without a tolerance, so (5, 4.999) is empty, and its
// bounds are lost on the way back: it returns as (1, -1).
TEST(IwRkConversions, RangesAndTheirEmptyForms) {
    struct Row {
        Interval in;
        IwExtent1d want;
    };
    const Row rows[] = {
        {Interval(), IwExtent1d{1e20, -1e20}},       // the library's empty (1, -1)
        {Interval(2, 2), IwExtent1d{2, 2}},          // one point is valid
        {Interval(-3, 5), IwExtent1d{-3, 5}},
        {Interval(5, 4.999), IwExtent1d{1e20, -1e20}},
    };
    for (const Row& row : rows) {
        // Filled with a valid range beforehand, so a conversion that left its output alone would
        // show.
        IwExtent1d kit{7, 8};
        EXPECT_EQ(KitExtent1dFromInterval(kit, row.in), row.want);
        Interval back(7, 8);
        IntervalFromKitExtent1d(back, kit);
        if (row.want.IsEmpty()) {
            EXPECT_EQ(back.min, 1.0);
            EXPECT_EQ(back.max, -1.0);
        } else {
            EXPECT_EQ(back.min, row.in.min);
            EXPECT_EQ(back.max, row.in.max);
        }
    }
    // A box with one invalid range is empty on the other side.
    IwExtent2d kit2;
    // The corners (0, 3) and (1, 2) give a good x range but y from 3 down to 2, which makes the
    // whole box empty.
    EXPECT_TRUE(KitExtent2dFromBox2(kit2, Box2(Point2(0, 3), Point2(1, 2))).IsEmpty());
    EXPECT_EQ(KitExtent2dFromBox2(kit2, Box2(Point2(0, 2), Point2(1, 3))), (IwExtent2d{{0, 1}, {2, 3}}));
    Box2 box2;
    // The same rule the other way: u is valid and v is empty, yet x comes back reversed too.
    Box2FromKitExtent2d(box2, IwExtent2d{{0, 1}, {}});
    EXPECT_GT(box2.min.x, box2.max.x);
    Box2FromKitExtent2d(box2, kit2);
    EXPECT_EQ(box2.min.y, 2.0);
    EXPECT_EQ(box2.max.x, 1.0);
    IwExtent3d kit3;
    EXPECT_TRUE(KitExtent3dFromBox3(kit3, Box3(Point3(0, 0, 1), Point3(1, 1, 0))).IsEmpty());
    EXPECT_EQ(KitExtent3dFromBox3(kit3, Box3(Point3(0, -1, 1), Point3(1, 1, 4))),
              (IwExtent3d{{0, 1}, {-1, 1}, {1, 4}}));
    Box3 box3;
    Box3FromKitExtent3d(box3, kit3);
    EXPECT_EQ(box3.max.z, 4.0);
    Box3FromKitExtent3d(box3, IwExtent3d{});
    EXPECT_GT(box3.min.x, box3.max.x);

    IwVector3d v{};
    EXPECT_EQ(KitVector3dFromPoint3(v, Point3(1, -2, 3)), (IwVector3d{1, -2, 3}));
    Point3 p;
    Point3FromKitVector3d(p, v);
    EXPECT_EQ(p.y, -2.0);
    IwVector2d w{};
    EXPECT_EQ(KitVector2dFromPoint2(w, Point2(4, 5)), (IwVector2d{4, 5}));
    Point2 q;
    // The conversion returns its output by value or reference, so the result can be read in the
    // same expression.
    EXPECT_EQ(Point2FromKitVector2d(q, w).y, 5.0);

    // The B-rep services' names give the same answers, empty forms included.
    IwVector3d fromPoint{};
    // This function takes the source first and the output second, the reverse of the conversions
    // above.
    PointToIwVector3d(Point3(7, 8, 9), fromPoint);
    EXPECT_EQ(fromPoint, (IwVector3d{7, 8, 9}));
    EXPECT_EQ(IwVector3dToPoint(p, fromPoint).z, 9.0);
    IwExtent1d e{};
    EXPECT_TRUE(IntervalToIwExtent1d(e, Interval()).IsEmpty());
    Interval i(0, 1);
    // The interval held (0, 1) before, so 1 and -1 show that the empty form was written over it.
    EXPECT_EQ(IwExtent1dToInterval(i, e).min, 1.0);
    EXPECT_EQ(i.max, -1.0);
    EXPECT_TRUE(Box2ToIwExtent2d(kit2, Box2()).IsEmpty());
    EXPECT_GT(IwExtent2dToBox2(box2, kit2).min.x, box2.max.x);
    EXPECT_EQ(BoxToIwExtent3d(kit3, Box3(Point3(0, 0, 0), Point3(1, 2, 3))), (IwExtent3d{{0, 1}, {0, 2}, {0, 3}}));
}

TEST(IwRkConversions, PlacementsAndOrientedBoxes) {
    RkgAxis2Placement rkg;
    // The directions are given with lengths 2 and 5 and must come out as unit vectors. The z axis
    // is not given but follows as x cross y: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    ASSERT_EQ(rkg.Initialize(Point3(1, 2, 3), Point3(0, 2, 0), Point3(0, 0, 5), 0), 0);
    IwAxis2Placement kit;
    KitAxis2PlacementFromRkg(kit, rkg);
    EXPECT_EQ(kit.GetOrigin(), (IwVector3d{1, 2, 3}));
    EXPECT_EQ(kit.GetXAxis(), (IwVector3d{0, 1, 0}));
    EXPECT_EQ(kit.GetYAxis(), (IwVector3d{0, 0, 1}));
    EXPECT_EQ(kit.GetZAxis(), (IwVector3d{1, 0, 0}));
    RkgAxis2Placement back;
    RkgAxis2PlacementFromKit(back, kit);
    EXPECT_EQ(back.GetZDirection().x, 1.0);
    EXPECT_EQ(back.GetOrigin().z, 3.0);

    // Axes are normalised in order; the first degenerate one stops it.
    struct Row {
        Point3 x, y, z;
        std::int32_t status;
        Point3 wantX, wantY, wantZ;
    };
    // In the second row x is normalised, y with length 1e-13 counts as degenerate and becomes
    // zero, and z keeps its length 4. In the third, x already fails, so y and z stay at 3 and 4.
    const Row rows[] = {
        {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{2, 0, 0}, {0, 1e-13, 0}, {0, 0, 4}, -1, {1, 0, 0}, {0, 0, 0}, {0, 0, 4}},
        {{0, 0, 0}, {0, 3, 0}, {0, 0, 4}, -1, {0, 0, 0}, {0, 3, 0}, {0, 0, 4}},
    };
    for (const Row& row : rows) {
        OrientedBox3 box;
        EXPECT_EQ(OrientedBox3SetAxes(box, row.x, row.y, row.z), row.status);
        EXPECT_EQ(box.xAxis.x, row.wantX.x);
        EXPECT_EQ(box.yAxis.y, row.wantY.y);
        EXPECT_EQ(box.zAxis.z, row.wantZ.z);
    }

    OrientedBox3 rkgBox;
    // The box is turned a quarter about z, so a conversion that ignored the axes would fail the
    // checks.
    rkgBox.xAxis = Point3(0, 1, 0);
    rkgBox.yAxis = Point3(-1, 0, 0);
    rkgBox.xRange = Interval(0, 1);
    rkgBox.yRange = Interval(2, 3);
    rkgBox.zRange = Interval(-1, 1);
    IwOrientedBox kitBox;
    KitOrientedBoxFromRkg(kitBox, rkgBox);
    EXPECT_EQ(kitBox.axes[0], (IwVector3d{0, 1, 0}));
    EXPECT_EQ(kitBox.extents[1], (IwExtent1d{2, 3}));
    OrientedBox3 again;
    OrientedBox3FromKit(again, kitBox);
    EXPECT_EQ(again.yAxis.x, -1.0);
    EXPECT_EQ(again.zRange.min, -1.0);
    // Any empty range: the toolkit's default box.
    rkgBox.yRange = Interval();
    KitOrientedBoxFromRkg(kitBox, rkgBox);
    // Just the y range was emptied, yet the turned x axis is replaced by (1, 0, 0) and the valid x
    // and z ranges are gone as well.
    EXPECT_EQ(kitBox.axes[0], (IwVector3d{1, 0, 0}));
    EXPECT_TRUE(kitBox.extents[0].IsEmpty());
    EXPECT_TRUE(kitBox.extents[2].IsEmpty());
}

TEST(IwRkConversions, MappersFromParametrisations) {
    const RkgParam1d linear(Interval(0, 10), 2.0, 1.0);
    const RkgDegreeParam1d degrees;
    const RkgAngleParam1d angle(Interval(-kPi, kPi));
    const RkgRadianParam1d radians(Interval(0, kPi));
    // A periodic class with period 0: the kind of mapper must follow from the period and not from
    // the class.
    const RkgPeriodicParam1d noPeriod(Interval(0, 1), 1.0, 0.0, 0.0);
    // The range 2 to 5 is shorter than the period 4, so the period has to be carried separately
    // from the interval.
    const RkgPeriodicParam1d periodic(Interval(2, 5), 1.0, 0.0, 4.0);
    struct Row {
        const char* what;
        const RkgParam1d* in;
        std::uint32_t type;
        IwExtent1d interval;
        double period, periodStart;
    };
    // Type 14410 is the plain mapper and 14411 the periodic one. The period starts at the lower
    // end of the range, as with -pi for the angle and 2 for the last row.
    const Row rows[] = {
        {"linear", &linear, 14410, {0, 10}, 0, 0},
        {"degrees", &degrees, 14411, {0, 360}, 360, 0},
        {"angle", &angle, 14411, {-kPi, kPi}, 2 * kPi, -kPi},
        {"radians", &radians, 14411, {0, kPi}, 2 * kPi, 0},
        {"periodic kind without a period", &noPeriod, 14410, {0, 1}, 0, 0},
        {"periodic", &periodic, 14411, {2, 5}, 4, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IwRkParam1d* mapper = nullptr;
        // Success is 0 and refusal 200 here, not the toolkit's 1000 and 1001.
        ASSERT_EQ(MakeKitParam1d(row.in, &mapper), 0);
        ASSERT_NE(mapper, nullptr);
        EXPECT_EQ(mapper->GetTypeId(), row.type);
        EXPECT_EQ(mapper->GetInterval(), row.interval);
        // Kit parameters are the caller's: the identity.
        EXPECT_EQ(mapper->GetScale(), 1.0);
        EXPECT_EQ(mapper->GetOffset(), 0.0);
        const double mid = row.interval.GetMid();
        EXPECT_DOUBLE_EQ(mapper->Map(mid), mid);
        if (row.type == 14411) {
            // The type id checked just before makes this cast valid. For the last row the wrap
            // works out as 2 + 4 + 0.25 = 6.25, which must map to 2.25.
            const auto* const p = static_cast<const IwRkPeriodicParam1d*>(mapper);
            EXPECT_DOUBLE_EQ(p->GetNativePeriod(), row.period);
            EXPECT_EQ(p->GetPeriodStart(), row.periodStart);
            // One period on, the same native parameter.
            EXPECT_NEAR(mapper->Map(row.interval.min + row.period + 0.25), row.interval.min + 0.25, 1e-12);
        }
        // The mapper is the caller's to destroy, one for each row.
        mapper->Destroy(1);
    }
    // The pointer gets its own address as a value that is not null and is never followed; the null
    // check then proves that a refusal clears the output.
    IwRkParam1d* mapper = reinterpret_cast<IwRkParam1d*>(&mapper);
    EXPECT_EQ(MakeKitParam1d(nullptr, &mapper), 200);
    EXPECT_EQ(mapper, nullptr);
    // A two-dimensional parametrisation can be passed through the same pointer type but has no
    // one-dimensional mapper, so it is refused like a null.
    const RkgParam2d pair;
    mapper = reinterpret_cast<IwRkParam1d*>(&mapper);
    EXPECT_EQ(MakeKitParam1d(&pair, &mapper), 200);
    EXPECT_EQ(mapper, nullptr);
    // A null output is answered with the same 200 instead of being written through.
    EXPECT_EQ(MakeKitParam1d(&linear, nullptr), 200);
}

}  // namespace
