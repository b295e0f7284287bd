/*
 * Checks how single points and point sets hold, copy and convert their coordinates. Both kinds of
 * copy of a point own a separate Point3, and a set grows its array as points are added.
 * ConvertToPoint joins the two classes: a set of exactly one point becomes a point item that takes
 * over the set's name and other settings.
 */
#include "geometry/RkPoint.h"

#include <gtest/gtest.h>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "geometry/RkCoordinateSystem.h"

TEST(RkPoint, CopiesOwnTheirPoint) {
    const RkPoint empty;
    const RkgCountedPtr<RkRepresentationItem> emptyCopy(empty.Clone());
    EXPECT_EQ(static_cast<RkPoint&>(*emptyCopy).GetPoint(), nullptr);

    const RkPoint point(Point3(1, 2, 3));
    // The deep and the shallow copy must both allocate their own Point3; a shared one would have
    // two owners.
    for (RkRepresentationItem* raw : {point.Clone(), point.ShallowCopy()}) {
        const RkgCountedPtr<RkRepresentationItem> copy(raw);
        const Point3* copied = static_cast<RkPoint&>(*copy).GetPoint();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, point.GetPoint());
        EXPECT_EQ(copied->z, 3.0);
    }
    EXPECT_EQ(point.GetPRCType(), 236u);
    EXPECT_EQ(RkPointSet().GetPRCType(), 236u);
}

TEST(RkPointSet, AddPointsGrowsToTheExactSize) {
    RkPointSet set;
    for (int i = 0; i < 3; ++i) {
        set.AddPoint(Point3(i, 0, 0));
    }
    const RkgArray<Point3> none;
    EXPECT_EQ(set.AddPoints(none), 0u);
    EXPECT_EQ(set.GetPoints()->size, 3u);
    // Three single additions leave room for five, and adding an empty array changes neither size
    // nor capacity.
    EXPECT_EQ(set.GetPoints()->capacity, 5u);

    RkgArray<Point3> four;
    for (int i = 3; i < 7; ++i) {
        four.Append(Point3(i, 1, 0));
    }
    EXPECT_EQ(set.AddPoints(four), 0u);
    const RkgArray<Point3>& points = *set.GetPoints();
    ASSERT_EQ(points.size, 7u);
    // Three points plus four need seven, more than the five reserved, and the array grows to just
    // that number.
    EXPECT_EQ(points.capacity, 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(points[i].x, i);
    }
}

TEST(RkPointSet, ConvertToPointNeedsExactlyOnePoint) {
    // Starts out filled to show that a refused conversion clears the caller's pointer instead of
    // leaving the old point in it.
    RkgCountedPtr<RkPoint> out(new RkPoint(Point3(9, 9, 9)));
    RkPointSet empty;
    EXPECT_EQ(empty.ConvertToPoint(out), 20u);
    EXPECT_FALSE(out);

    RkPointSet two;
    two.AddPoint(Point3(1, 0, 0));
    two.AddPoint(Point3(2, 0, 0));
    out = new RkPoint();
    EXPECT_EQ(two.ConvertToPoint(out), 20u);
    EXPECT_FALSE(out);
}

TEST(RkPointSet, ConvertToPointCarriesTheSettings) {
    RkCoordinateSystem system;
    RkPointSet one;
    one.AddPoint(Point3(4, 5, 6));
    one.SetName(u"tip");
    one.GetSpecificBaseData()->Identifiers().CadIdentifier = 42;
    one.AddAdditionalData(new RkPointerAttribute(kRkWorkObjectKey, nullptr, 1, 0));
    one.SetCoordinateSystem(&system);

    RkgCountedPtr<RkPoint> out;
    ASSERT_EQ(one.ConvertToPoint(out), 0u);
    ASSERT_TRUE(out);
    // The caller's pointer is the only owner of the new point.
    EXPECT_EQ(out->GetReferenceCount(), 1u);
    ASSERT_NE(out->GetPoint(), nullptr);
    EXPECT_EQ(out->GetPoint()->y, 5.0);
    EXPECT_EQ(out->GetNameCopy(), one.GetNameCopy());
    EXPECT_NE(out->GetSpecificBaseData(), one.GetSpecificBaseData());
    EXPECT_EQ(out->GetSpecificBaseData()->Identifiers().CadIdentifier, 42u);
    EXPECT_TRUE(out->GetAdditionalData(kRkWorkObjectKey));
    EXPECT_EQ(out->GetCoordinateSystem(), &system);

    RkPointSet bare;
    bare.AddPoint(Point3(1, 1, 1));
    // The pointer still holds the point converted before; the new one replaces it and carries over
    // none of its base data.
    ASSERT_EQ(bare.ConvertToPoint(out), 0u);
    EXPECT_EQ(out->GetSpecificBaseData(), nullptr);
}
