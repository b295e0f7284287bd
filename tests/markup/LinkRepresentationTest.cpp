// The link representation and the point lists and copies the dimension and
// symbol layouts share: the plane point array, the coordinate transform, the
// text-with-font copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/AlignedPoint2Array.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

TEST(AlignedPoint2ArrayTest, AppendGrowsByTheArrayRule) {
    // Append number -> capacity after it.
    const struct {
        std::uint32_t append;
        std::uint32_t capacity;
    } rows[] = {{1, 5}, {5, 5}, {6, 10}, {10, 10}, {11, 15}, {50, 50}, {51, 55}, {55, 55}, {56, 60}, {60, 60},
                {61, 66}};
    AlignedPoint2Array points;
    EXPECT_EQ(points.Data(), nullptr);
    EXPECT_EQ(points.Capacity(), 0u);
    std::uint32_t appended = 0;
    for (const auto& row : rows) {
        while (appended < row.append) {
            const Point2 p(appended, -static_cast<double>(appended));
            EXPECT_EQ(points.Append(p), appended);
            ++appended;
        }
        EXPECT_EQ(points.Capacity(), row.capacity) << "after append " << row.append;
        EXPECT_EQ(points.Size(), row.append);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(points.Data()) % 16, 0u);
    }
    // Every point survived the moves.
    for (std::uint32_t i = 0; i < points.Size(); ++i) {
        EXPECT_EQ(points[i].x, i);
        EXPECT_EQ(points[i].y, -static_cast<double>(i));
    }
    EXPECT_THROW((void)points[points.Size()], RkStrongAssertFailed);
}

TEST(AlignedPoint2ArrayTest, AppendOfItsOwnPointAcrossGrowth) {
    AlignedPoint2Array points;
    for (int i = 0; i < 5; ++i) {
        (void)points.Append(Point2(i, i + 0.5));
    }
    ASSERT_EQ(points.Capacity(), points.Size());
    (void)points.Append(points[2]);  // the source slot is freed by the growth
    EXPECT_EQ(points[5].x, 2.0);
    EXPECT_EQ(points[5].y, 2.5);
}

TEST(AlignedPoint2ArrayTest, NewStorageReadsZero) {
    AlignedPoint2Array counted(3);
    ASSERT_EQ(counted.Size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(counted[i].x, 0.0);
        EXPECT_EQ(counted[i].y, 0.0);
    }
    AlignedPoint2Array grown;
    (void)grown.Append(Point2(7, 8));
    grown.Reserve(12);
    EXPECT_EQ(grown.Capacity(), 12u);
    EXPECT_EQ(grown.Size(), 1u);
    // The slots past the size are zero: read them through a second array.
    const Point2* raw = grown.Data();
    EXPECT_EQ(raw[0].x, 7.0);
    for (std::uint32_t i = 1; i < 12; ++i) {
        EXPECT_EQ(raw[i].x, 0.0) << i;
        EXPECT_EQ(raw[i].y, 0.0) << i;
    }
    const Point2* before = grown.Data();
    grown.Reserve(0);
    grown.Reserve(12);
    EXPECT_EQ(grown.Data(), before);
    EXPECT_EQ(grown.Capacity(), 12u);

    AlignedPoint2Array empty(0);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Capacity(), 0u);
}

TEST(AlignedPoint2ArrayTest, ConstructionCopyAndAssignment) {
    const Point2 source[3] = {{1, 2}, {3, 4}, {5, 6}};
    const AlignedPoint2Array three(3, source);
    ASSERT_EQ(three.Size(), 3u);
    EXPECT_EQ(three[2].y, 6.0);

    // Copy of capacity 5, size 2.
    AlignedPoint2Array two;
    (void)two.Append(Point2(1, 1));
    (void)two.Append(Point2(2, 2));
    const AlignedPoint2Array copy(two);
    EXPECT_EQ(copy.Capacity(), 5u);
    EXPECT_EQ(copy.Size(), 2u);
    EXPECT_NE(copy.Data(), two.Data());
    EXPECT_EQ(copy[1].x, 2.0);

    // Into capacity 10: the capacity stays.
    AlignedPoint2Array target;
    target.Reserve(10);
    const Point2* storage = target.Data();
    target = three;
    EXPECT_EQ(target.Capacity(), 10u);
    EXPECT_EQ(target.Size(), 3u);
    EXPECT_EQ(target.Data(), storage);
    EXPECT_EQ(target[0].x, 1.0);
    EXPECT_EQ(target[2].y, 6.0);

    // Into a smaller capacity: exactly the source's size.
    AlignedPoint2Array small;
    (void)small.Append(Point2(9, 9));
    for (int i = 0; i < 6; ++i) {
        (void)target.Append(Point2(i, i));
    }
    small = target;
    EXPECT_EQ(small.Size(), 9u);
    EXPECT_EQ(small.Capacity(), 9u);
    EXPECT_EQ(small[8].x, 5.0);

    // From an empty source without storage: the target is freed.
    target = AlignedPoint2Array();
    EXPECT_EQ(target.Data(), nullptr);
    EXPECT_EQ(target.Capacity(), 0u);
    EXPECT_EQ(target.Size(), 0u);

    // Onto itself: nothing.
    AlignedPoint2Array& alias = small;
    small = alias;
    EXPECT_EQ(small.Size(), 9u);
    EXPECT_EQ(small[0].x, 1.0);
}

TEST(MatrixTransformCoordinatesTest, IdentityTranslationAndAliasing) {
    RkMatrix identity;
    double x = 1.5;
    double y = -2.0;
    double z = 4.25;
    Matrix4TransformCoordinates(identity, &x, &y, &z);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(z, 4.25);

    RkMatrix shift;
    shift.SetTranslation(1.0, 2.0, 3.0);
    Matrix4TransformCoordinates(shift, &x, &y, &z);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 7.25);

    // A general matrix: every entry of the first three rows takes part.
    double values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = i + 1;
    }
    values[3] = values[7] = values[11] = 0.0;
    values[15] = 1.0;
    const RkMatrix general(values);
    const Point3 p(2.0, 3.0, 5.0);
    Point3 expected;
    Matrix4TransformPoint(general, p, expected, true);

    // x, y and z all the same variable: read as (v, v, v) before writing.
    const struct {
        const char* name;
        int xSlot, ySlot, zSlot;
    } aliases[] = {{"separate", 0, 1, 2}, {"x=y", 0, 0, 2}, {"y=z", 0, 1, 1}, {"x=z", 0, 1, 0}, {"all", 0, 0, 0}};
    for (const auto& alias : aliases) {
        double slots[3] = {0.0, 0.0, 0.0};
        double in[3] = {0.0, 0.0, 0.0};
        // The input seen by a separate-point transform: each slot's value.
        slots[alias.xSlot] = p.x;
        slots[alias.ySlot] = p.y;
        slots[alias.zSlot] = p.z;
        in[0] = slots[alias.xSlot];
        in[1] = slots[alias.ySlot];
        in[2] = slots[alias.zSlot];
        Point3 separate;
        Matrix4TransformPoint(general, Point3(in[0], in[1], in[2]), separate, true);
        Matrix4TransformCoordinates(general, &slots[alias.xSlot], &slots[alias.ySlot], &slots[alias.zSlot]);
        // Written in the order x, y, z: the last write to a slot stays.
        double want[3] = {0.0, 0.0, 0.0};
        want[alias.xSlot] = separate.x;
        want[alias.ySlot] = separate.y;
        want[alias.zSlot] = separate.z;
        for (int k = 0; k < 3; ++k) {
            if (k == alias.xSlot || k == alias.ySlot || k == alias.zSlot) {
                EXPECT_EQ(slots[k], want[k]) << alias.name << " slot " << k;
            }
        }
    }
    double sx = p.x;
    double sy = p.y;
    double sz = p.z;
    Matrix4TransformCoordinates(general, &sx, &sy, &sz);
    EXPECT_EQ(sx, expected.x);
    EXPECT_EQ(sy, expected.y);
    EXPECT_EQ(sz, expected.z);
    // Row 0: 1*2 + 5*3 + 9*5 + 13.
    EXPECT_EQ(sx, 75.0);
}

TEST(StringWithFontCopyTest, CopiesShareBothBlocks) {
    RkStringWithFont source(RkString(u"{\\rtf1 x}"));
    source.SetFont(RkString(u"QRV_RTF_CODE"));
    ASSERT_EQ(source.GetReferenceCount(), 1u);
    ASSERT_EQ(source.GetFont().GetReferenceCount(), 1u);
    {
        const RkStringWithFont copy(source);
        EXPECT_EQ(source.GetReferenceCount(), 2u);
        EXPECT_EQ(source.GetFont().GetReferenceCount(), 2u);
        EXPECT_EQ(copy.GetText(), source.GetText());
        EXPECT_EQ(copy.GetFont().GetText(), source.GetFont().GetText());
        EXPECT_TRUE(copy.IsRtf());

        RkStringWithFont assigned;
        assigned = copy;
        EXPECT_EQ(source.GetReferenceCount(), 3u);
        EXPECT_EQ(source.GetFont().GetReferenceCount(), 3u);
        EXPECT_TRUE(assigned.IsRtf());
    }
    // Both copies released both blocks.
    EXPECT_EQ(source.GetReferenceCount(), 1u);
    EXPECT_EQ(source.GetFont().GetReferenceCount(), 1u);

    // Arrays of them copy element by element.
    std::vector<RkStringWithFont> list(2, source);
    EXPECT_EQ(source.GetReferenceCount(), 3u);
    list.clear();
    EXPECT_EQ(source.GetReferenceCount(), 1u);
}

}  // namespace
