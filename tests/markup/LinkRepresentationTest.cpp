// The link representation and the point lists and copies the dimension and
// symbol layouts share: the plane point array, the coordinate transform, the
// text-with-font copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/AlignedPoint2Array.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiLink.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/MarkupFixtures.h"
#include "support/SessionTest.h"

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
            // Append returns the index of the new point, which is the size before the call.
            EXPECT_EQ(points.Append(p), appended);
            ++appended;
        }
        EXPECT_EQ(points.Capacity(), row.capacity) << "after append " << row.append;
        EXPECT_EQ(points.Size(), row.append);
        // The storage must start on a 16-byte boundary after each growth, not only after the first
        // allocation.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(points.Data()) % 16, 0u);
    }
    // Every point survived the moves.
    for (std::uint32_t i = 0; i < points.Size(); ++i) {
        EXPECT_EQ(points[i].x, i);
        EXPECT_EQ(points[i].y, -static_cast<double>(i));
    }
    // The index is checked against the size, not the capacity: 61 raises although the storage has
    // 66 slots.
    EXPECT_THROW((void)points[points.Size()], RkStrongAssertFailed);
}

TEST(AlignedPoint2ArrayTest, AppendOfItsOwnPointAcrossGrowth) {
    AlignedPoint2Array points;
    for (int i = 0; i < 5; ++i) {
        (void)points.Append(Point2(i, i + 0.5));
    }
    // This makes sure that the array is full, so that the next append has to move the storage.
    // Append takes its argument by a reference into the old storage and must save the values
    // before freeing it.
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
    // Reserve takes the number as it is, without the growth rule, and leaves the size alone.
    grown.Reserve(12);
    EXPECT_EQ(grown.Capacity(), 12u);
    EXPECT_EQ(grown.Size(), 1u);
    // The slots past the size are zero: read them through a second array.
    const Point2* raw = grown.Data();
    // The raw pointer is needed because the index operator raises for the slots past the size of
    // 1.
    EXPECT_EQ(raw[0].x, 7.0);
    for (std::uint32_t i = 1; i < 12; ++i) {
        EXPECT_EQ(raw[i].x, 0.0) << i;
        EXPECT_EQ(raw[i].y, 0.0) << i;
    }
    const Point2* before = grown.Data();
    // Reserving no more than the present capacity does nothing: the array neither shrinks nor
    // moves, so pointers into it stay valid.
    grown.Reserve(0);
    grown.Reserve(12);
    EXPECT_EQ(grown.Data(), before);
    EXPECT_EQ(grown.Capacity(), 12u);

    // A count of zero allocates nothing, so the data pointer is null, as in a default array.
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
    // The copy constructor takes over the capacity along with the points. Assignment differs: it
    // keeps a capacity that is large enough, or else allocates just the source's size.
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
    // The target now holds 3 + 6 = 9 points within its capacity of 10. The small array has
    // capacity 5, so the assignment must allocate, and it takes 9: neither the source's 10 nor a
    // step of the growth rule.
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
    // Assigning an array to itself must not free or clear the storage it is about to read.
    small = alias;
    EXPECT_EQ(small.Size(), 9u);
    EXPECT_EQ(small[0].x, 1.0);
}

TEST(MatrixTransformCoordinatesTest, IdentityTranslationAndAliasing) {
    RkMatrix identity;
    double x = 1.5;
    double y = -2.0;
    double z = 4.25;
    // The coordinates are changed in place through the pointers, so the shift below starts from
    // the same values: 1.5 + 1, -2 + 2 and 4.25 + 3.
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
    // The matrix is stored column by column, so entries 3, 7, 11 and 15 form the bottom row.
    // Setting it to 0, 0, 0, 1 keeps the transform affine, and no division by w can affect the
    // result.
    values[3] = values[7] = values[11] = 0.0;
    values[15] = 1.0;
    const RkMatrix general(values);
    const Point3 p(2.0, 3.0, 5.0);
    Point3 expected;
    Matrix4TransformPoint(general, p, expected, true);

    // x, y and z all the same variable: read as (v, v, v) before writing.
    const struct {
        // Each row says which slot the x, y and z pointers lead to, so equal numbers mean a shared
        // variable.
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
        // The inputs are read back after all three slots are set, because a later one may have
        // overwritten an earlier one. For "x=y" slot 0 ends as 3, and the transform sees (3, 3,
        // 5). That gives x = 3 + 15 + 45 + 13 = 76 and y = 6 + 18 + 50 + 14 = 88, so slot 0 must
        // end at 88.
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
            // A slot that no pointer leads to is not compared, such as slot 1 in the "x=y" row.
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
    // The text and the font are two separately counted blocks, so both counts are followed. Each
    // copy adds one to both, and the end of the inner scope takes them back to 1.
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

using palvex::test::Leader;
using palvex::test::Position2d;

void ExpectPoint(const Point3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// A list that does not exist and a list without points both give an empty vector. Tests that need
// to tell them apart check the leader count or the point count as well.
std::vector<Point3> ListPoints(const RkKRiLink& link, std::int32_t i) {
    RkgCountedPtr<RkKListPointGi> list;
    std::vector<Point3> points;
    if (link.LinkPart().GetLeader(i, list)) {
        for (std::uint32_t j = 0; j < list->Points().size; ++j) {
            points.push_back(list->Points().data[j]);
        }
    }
    return points;
}

RkgCountedPtr<RkKListPointGi> List(const RkKRiLink& link, std::int32_t i) {
    RkgCountedPtr<RkKListPointGi> list;
    // An index without a list is reported here as a failure, unlike in ListPoints, where it passes
    // silently.
    EXPECT_TRUE(link.LinkPart().GetLeader(i, list)) << i;
    return list;
}

// A link representation that records what the reading step hands to its
// position slot.
class RecordingLink : public RkKRiLink {
public:
    // The override only records and does not call the base class. The call counter lets a test
    // show that the position is handed over once, or not at all for a markup without a position.
    void SetPositionPoint(const Point3& point, std::uint8_t flag) override {
        ++positionCalls;
        position = point;
        positionFlag = flag;
    }
    int positionCalls = 0;
    Point3 position;
    // The start value 9 is one the tests do not expect, so a recorded 0 proves that the flag was
    // really passed.
    std::uint8_t positionFlag = 9;
};

class LinkReadingTest : public palvex::test::SessionTest {
protected:
    // Leaders are not added here, so a test that adds none gets the case of a position on its own.
    RkgCountedPtr<RkMarkup> MarkupAt(double x, double y) {
        RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        (void)markup->SetPosition(Position2d(x, y));
        return markup;
    }
    RkMarkupTessParam parameters = palvex::test::FixedHeightParameter();
};

TEST(LinkRepresentationTest, KindsFlagsAndSlots) {
    RkKRiLink link;
    EXPECT_EQ(link.GetType(), 13u);
    for (std::uint32_t kind : {13u, 1u, 1000040u}) {
        EXPECT_TRUE(link.IsOfType(kind)) << kind;
    }
    for (std::uint32_t kind : {0u, 7u, 14u, 4u}) {
        EXPECT_FALSE(link.IsOfType(kind)) << kind;
    }
    EXPECT_EQ(link.GetFlags() & RkKRi::kFlagLink, RkKRi::kFlagLink);
    // The link part keeps a pointer back to the representation that contains it. CopyAndAssignment
    // checks that this pointer is never left on the source.
    EXPECT_EQ(link.LinkPart().Owner, &link);
    EXPECT_EQ(link.LinkEndFlag, 1);
    EXPECT_FALSE(link.ReservedSlot49());
    EXPECT_FALSE(link.ReservedSlot20());
    // A link has no position point of its own to report, so the caller's point must come back
    // unchanged.
    Point3 untouched(4, 5, 6);
    link.GetPositionPoint(untouched);
    ExpectPoint(untouched, 4, 5, 6);

    // Slots 43, 45, 47 reach the link part; 45 ignores an index past the
    // lists while 47 raises.
    EXPECT_EQ(link.AddLeader(Point3(1, 2, 3), 0, -1), 0);
    EXPECT_EQ(link.AddLeaderPoint(0, Point3(4, 5, 6), nullptr), 0);
    EXPECT_EQ(link.AddLeaderPoint(1, Point3(7, 8, 9), nullptr), 0);
    // One point came with AddLeader and one with the append to list 0. The append to list 1
    // returned 0 as well but added nothing, so its return value does not tell whether a point was
    // stored.
    EXPECT_EQ(link.LinkPart().GetLeaderPointCount(0), 2);
    EXPECT_TRUE(link.SetLeaderAnchorOnly(0, 1));
    EXPECT_TRUE(link.LinkPart().IsLeaderAnchorOnly(0));
    EXPECT_THROW((void)link.SetLeaderAnchorOnly(1, 1), RkStrongAssertFailed);
    // Only an index past the end is ignored by AddLeaderPoint; a negative one raises.
    EXPECT_THROW((void)link.AddLeaderPoint(-1, Point3(), nullptr), RkStrongAssertFailed);
}

TEST(LinkRepresentationTest, CopyAndAssignment) {
    RkKRiLink source;
    (void)source.AddLeader(Point3(1, 0, 0), 0, 2);
    (void)source.LinkPoints.Append(Point2(3, 4));
    source.LinkArrow = new RkKRiArrow(5);
    source.LinkEndFlag = 0;
    source.SetFrameType(3);

    // The copy: own lists and points, shared arrows, owner itself.
    RkKRiLink copy(source);
    // A copy member by member would leave the owner on the source, so the copy constructor has to
    // set it to the new object. Clone is held to the same rule below.
    EXPECT_EQ(copy.LinkPart().Owner, &copy);
    EXPECT_EQ(copy.LinkArrow.GetPointer(), source.LinkArrow.GetPointer());
    EXPECT_EQ(copy.LinkPoints.Size(), 1u);
    EXPECT_NE(copy.LinkPoints.Data(), source.LinkPoints.Data());
    EXPECT_EQ(copy.LinkEndFlag, 0);
    // The point goes into the copy's list only: the source's list still has one point. The arrows
    // of these separate lists are nevertheless the same objects, so a change to an arrow would
    // show in both.
    copy.LinkPart().AddLeaderPoint(0, Point3(9, 9, 9));
    EXPECT_EQ(source.LinkPart().GetLeaderPointCount(0), 1);
    EXPECT_EQ(List(copy, 0)->FirstArrow().GetPointer(), List(source, 0)->FirstArrow().GetPointer());

    const std::unique_ptr<RkKRi> clone(source.Clone());
    EXPECT_EQ(clone->GetType(), 13u);
    EXPECT_EQ(static_cast<RkKRiLink*>(clone.get())->LinkPart().Owner, clone.get());

    // Assignment: the markup part, list, arrow and flag, bit 64; the link part
    // of the target stays.
    RkKRiLink target;
    (void)target.AddLeader(Point3(7, 7, 7), -1, -1);
    (void)target.AddLeader(Point3(8, 8, 8), -1, -1);
    // Clearing the flags first shows that the assignment itself sets kFlagLink again.
    target.SetFlags(0);
    const std::uint32_t arrowCount = source.LinkArrow->GetReferenceCount();
    target = source;
    EXPECT_EQ(target.GetFlags() & RkKRi::kFlagLink, RkKRi::kFlagLink);
    EXPECT_EQ(target.GetFrameType(), 3u);
    EXPECT_EQ(target.LinkArrow.GetPointer(), source.LinkArrow.GetPointer());
    EXPECT_EQ(source.LinkArrow->GetReferenceCount(), arrowCount + 1);
    EXPECT_EQ(target.LinkEndFlag, 0);
    ASSERT_EQ(target.LinkPoints.Size(), 1u);
    EXPECT_EQ(target.LinkPoints[0].y, 4.0);
    // Unlike the copy constructor, assignment does not bring over the leaders: the target keeps
    // its own two lists, although the source has one.
    EXPECT_EQ(target.LinkPart().GetLeaderCount(), 2);
    ExpectPoint(ListPoints(target, 1).at(0), 8, 8, 8);
    EXPECT_EQ(target.LinkPart().Owner, &target);

    // A new arrow releases the old one.
    RkgCountedPtr<RkKRiArrow> other(new RkKRiArrow(1));
    RkKRiLink third;
    third.LinkArrow = other;
    const std::uint32_t before = other->GetReferenceCount();
    third = source;
    // Two pointers held the arrow, the local one and the link's member, so the count falls from 2
    // to 1 and the arrow itself lives on.
    EXPECT_EQ(other->GetReferenceCount(), before - 1);
    RkKRiLink& alias = third;
    // Assignment to itself must keep the point list, which would be lost if the target were
    // cleared before copying.
    third = alias;
    EXPECT_EQ(third.LinkPoints.Size(), 1u);
}

TEST_F(LinkReadingTest, LeaderPointsFarEndFirstWithTheirSettings) {
    RkgCountedPtr<RkMarkup> markup = MarkupAt(50, 60);
    // Leader 0: P1, P2, P3, no start symbol, end code 0, packed word box 3
    // code 12, landing mark.
    RkgCountedPtr<RkMarkupLeader> first = Leader({{1, 1}, {2, 2}, {3, 3}}, 0, nullptr, (3u << 5) | 12u);
    first->AddAdditionalData(new RkgAdditionalDataBaseTypes(kRkLeaderTranslateMarkKey, 0, 0));
    // Leader 1: start symbol kind 17 size 0 angle 45, end code 17, code 31.
    RkgCountedPtr<RkMarkupLeader> second =
        Leader({{10, 0}, {20, 0}}, 17, new RkLeaderSymbol(17, 0.0, 45.0), (1u << 5) | 31u);
    // Leader 2: start symbol size 4, angle 0: only the size is taken.
    RkgCountedPtr<RkMarkupLeader> third = Leader({{5, 5}}, 0, new RkLeaderSymbol(15, 4.0, 0.0));
    // The stub set on the third leader is what comes back below as that leader's linked object.
    RkgCountedPtr<RkMarkupLeaderStub> stub(new RkMarkupLeaderStub());
    third->SetStub(stub.GetPointer());
    for (auto* leader : {first.GetPointer(), second.GetPointer(), third.GetPointer()}) {
        ASSERT_EQ(markup->AddLeader(leader), 0u);
    }

    RecordingLink link;
    EXPECT_EQ(link.BuildLeadersFromMarkup(markup, parameters), 0);
    const RkKLinkRiGi& part = link.LinkPart();
    ASSERT_EQ(part.GetLeaderCount(), 3);
    const std::vector<Point3> points = ListPoints(link, 0);
    ASSERT_EQ(points.size(), 3u);
    ExpectPoint(points[0], 3, 3, 0);
    ExpectPoint(points[1], 2, 2, 0);
    ExpectPoint(points[2], 1, 1, 0);

    // Arrows: no start symbol is code 14 (kind 0), end code 0 none.
    const RkgCountedPtr<RkKListPointGi> list0 = List(link, 0);
    ASSERT_FALSE(list0->FirstArrow().IsNull());
    // Start and end differ when nothing is given: a missing start symbol still makes an arrow of
    // kind 0, whereas end code 0 makes none.
    EXPECT_EQ(list0->FirstArrow()->kind, 0);
    EXPECT_TRUE(list0->SecondArrow().IsNull());
    EXPECT_EQ(part.GetLeaderAnchorCode1(0), 3);
    EXPECT_EQ(part.GetLeaderAnchorCode2(0), 12);
    EXPECT_EQ(part.GetLeaderDataFlag(0), 1);
    EXPECT_EQ(part.GetLeaderDataFlag(1), 0);

    const RkgCountedPtr<RkKListPointGi> list1 = List(link, 1);
    ASSERT_FALSE(list1->FirstArrow().IsNull());
    // Start symbol 17 and end code 17 go through the same conversion and both give arrow kind 2;
    // see ArrowKindTables.
    EXPECT_EQ(list1->FirstArrow()->kind, 2);
    EXPECT_EQ(list1->FirstArrow()->hasSize, 0);  // size 0 keeps the default
    EXPECT_EQ(list1->FirstArrow()->hasAngle, 1);
    EXPECT_EQ(list1->FirstArrow()->angle, 45.0);
    ASSERT_FALSE(list1->SecondArrow().IsNull());
    EXPECT_EQ(list1->SecondArrow()->kind, 2);
    EXPECT_EQ(part.GetLeaderAnchorCode1(1), 1);
    // Code 31, with all five low bits set, is read as -1, while the box in the same word is still
    // read as 1.
    EXPECT_EQ(part.GetLeaderAnchorCode2(1), -1);
    ExpectPoint(ListPoints(link, 1).at(0), 20, 0, 0);

    const RkgCountedPtr<RkKListPointGi> list2 = List(link, 2);
    EXPECT_EQ(list2->FirstArrow()->kind, 1);
    EXPECT_EQ(list2->FirstArrow()->hasSize, 1);
    EXPECT_EQ(list2->FirstArrow()->size, 4.0);
    // An angle of 0 counts as not given, just as a size of 0 does, so hasAngle stays unset.
    EXPECT_EQ(list2->FirstArrow()->hasAngle, 0);
    EXPECT_EQ(part.GetLeaderAnchorCode1(2), 0);
    EXPECT_EQ(part.GetLeaderAnchorCode2(2), 11);
    RkgCountedPtr<RkMemoryManageableObject> linked;
    ASSERT_TRUE(part.GetLeaderLinkedObject(2, linked));
    EXPECT_EQ(linked.GetPointer(), stub.GetPointer());
    // The call succeeds for a leader without a stub too. The pointer still holds the stub from the
    // call before, so the null check shows that it is overwritten and not left alone.
    ASSERT_TRUE(part.GetLeaderLinkedObject(0, linked));
    EXPECT_TRUE(linked.IsNull());

    // The position point once, flag 0; placed on the leader's plane.
    EXPECT_EQ(link.positionCalls, 1);
    ExpectPoint(link.position, 50, 60, 0);
    EXPECT_EQ(link.positionFlag, 0);
    EXPECT_TRUE(link.HasContent());
    EXPECT_EQ(part.ClipFlag, 1);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(part.IsLeaderDrawn(i)) << i;
    }
}

TEST_F(LinkReadingTest, WithoutPositionOrLeaders) {
    // No position: one list at the origin without arrows, placed on the view.
    RkView view;
    RkgAxis2Placement axes;
    // The plane lies at z = 7, so an origin at that height proves that the placement was taken
    // from the view. The list point itself stays at (0, 0, 0), in plane coordinates.
    ASSERT_EQ(axes.Initialize(Point3(0, 0, 7), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    ASSERT_EQ(view.SetPlane(RkgPlane(axes)), 0u);
    RkgCountedPtr<RkMarkup> bare(new RkMarkup());
    bare->SetView(&view);
    RecordingLink unpositioned;
    EXPECT_EQ(unpositioned.BuildLeadersFromMarkup(bare, parameters), 0);
    ASSERT_EQ(unpositioned.LinkPart().GetLeaderCount(), 1);
    ASSERT_EQ(ListPoints(unpositioned, 0).size(), 1u);
    ExpectPoint(ListPoints(unpositioned, 0)[0], 0, 0, 0);
    EXPECT_TRUE(List(unpositioned, 0)->FirstArrow().IsNull());
    EXPECT_TRUE(List(unpositioned, 0)->SecondArrow().IsNull());
    ASSERT_TRUE(unpositioned.HasContent());
    ExpectPoint(unpositioned.GetMainPlacement()->Axes.GetOrigin(), 0, 0, 7);
    EXPECT_EQ(unpositioned.positionCalls, 0);
    EXPECT_FALSE(unpositioned.LinkPart().IsLeaderAnchorOnly(0));
    // The view is a local object on the stack, and the markup is detached from it while both still
    // exist.
    bare->SetView(nullptr);

    // A position without leaders: one anchor-only list at its point.
    RecordingLink lone;
    RkgCountedPtr<RkMarkup> markup = MarkupAt(4, 5);
    // This bit turns off the clip flag, which is 1 for the markup read in the test above.
    markup->SetFlagBit2(true);
    EXPECT_EQ(lone.BuildLeadersFromMarkup(markup, parameters), 0);
    ASSERT_EQ(lone.LinkPart().GetLeaderCount(), 1);
    ExpectPoint(ListPoints(lone, 0).at(0), 4, 5, 0);
    EXPECT_TRUE(lone.LinkPart().IsLeaderAnchorOnly(0));
    EXPECT_TRUE(List(lone, 0)->FirstArrow().IsNull());
    EXPECT_EQ(lone.positionCalls, 1);
    ExpectPoint(lone.position, 4, 5, 0);
    EXPECT_TRUE(lone.HasContent());
    EXPECT_EQ(lone.LinkPart().ClipFlag, 0);  // bit value 4 of the flag word
}

TEST_F(LinkReadingTest, LeadersWithoutPositionsKeepTheirIndex) {
    // Leader 0 empty between leaders with positions: list 0 empty, lists 1
    // and 2 paired with markup leaders 1 and 2, the placement from leader 1.
    RkgCountedPtr<RkMarkup> markup = MarkupAt(0, 0);
    // The three packed words differ on purpose. If the empty leader were skipped, list 1 would
    // take a word that is not its own instead of box 4 and code 20.
    RkgCountedPtr<RkMarkupLeader> empty = Leader({}, 0, nullptr, (2u << 5) | 1u);
    RkgCountedPtr<RkMarkupLeader> a = Leader({{1, 0}, {2, 0}}, 17, nullptr, (4u << 5) | 20u);
    RkgCountedPtr<RkMarkupLeader> b = Leader({{7, 0}}, 0, nullptr, (5u << 5) | 22u);
    for (auto* leader : {empty.GetPointer(), a.GetPointer(), b.GetPointer()}) {
        ASSERT_EQ(markup->AddLeader(leader), 0u);
    }
    RecordingLink link;
    EXPECT_EQ(link.BuildLeadersFromMarkup(markup, parameters), 0);
    const RkKLinkRiGi& part = link.LinkPart();
    ASSERT_EQ(part.GetLeaderCount(), 3);
    // The empty leader keeps its place as a list with no points, which is not drawn. Code that
    // walks the lists must expect a count of 0.
    EXPECT_EQ(part.GetLeaderPointCount(0), 0);
    EXPECT_FALSE(part.IsLeaderDrawn(0));
    EXPECT_EQ(part.GetLeaderAnchorCode1(1), 4);
    EXPECT_EQ(part.GetLeaderAnchorCode2(1), 20);
    // The end code 17 was given to leader 1 only, so an arrow of kind 2 here confirms the pairing
    // once more.
    EXPECT_EQ(List(link, 1)->SecondArrow()->kind, 2);
    EXPECT_EQ(part.GetLeaderAnchorCode1(2), 5);
    EXPECT_EQ(part.GetLeaderAnchorCode2(2), 22);
    ExpectPoint(ListPoints(link, 2).at(0), 7, 0, 0);
    EXPECT_TRUE(link.HasContent());
    EXPECT_EQ(link.positionCalls, 1);

    // A null leader (legal in the model) reads as one without positions.
    RkgCountedPtr<RkMarkup> withNull = MarkupAt(0, 0);
    RkgCountedPtr<RkMarkupLeader> c = Leader({{3, 3}, {4, 4}});
    RkgCountedPtr<RkMarkupLeader> placeholder = Leader({{9, 9}});
    ASSERT_EQ(withNull->AddLeader(placeholder.GetPointer()), 0u);
    ASSERT_EQ(withNull->AddLeader(c.GetPointer()), 0u);
    // The access to the leaders is read-only, so the const is cast away to put the null in place
    // of a leader that was added normally. The null keeps its index as well, and the real leader
    // is found in list 1.
    const_cast<RkgArray<RkgCountedPtr<RkMarkupLeader>>&>(withNull->Leaders()).data[0] = nullptr;
    RecordingLink nulled;
    EXPECT_EQ(nulled.BuildLeadersFromMarkup(withNull, parameters), 0);
    ASSERT_EQ(nulled.LinkPart().GetLeaderCount(), 2);
    EXPECT_EQ(nulled.LinkPart().GetLeaderPointCount(0), 0);
    EXPECT_FALSE(nulled.LinkPart().IsLeaderDrawn(0));
    ExpectPoint(ListPoints(nulled, 1).at(0), 4, 4, 0);

    // Only empty leaders: their lists first, then one list at the position,
    // not anchor-only since the markup has leaders.
    RkgCountedPtr<RkMarkup> onlyEmpty = MarkupAt(6, 6);
    RkgCountedPtr<RkMarkupLeader> e = Leader({});
    ASSERT_EQ(onlyEmpty->AddLeader(e.GetPointer()), 0u);
    RecordingLink emptyOnly;
    EXPECT_EQ(emptyOnly.BuildLeadersFromMarkup(onlyEmpty, parameters), 0);
    ASSERT_EQ(emptyOnly.LinkPart().GetLeaderCount(), 2);
    ExpectPoint(ListPoints(emptyOnly, 1).at(0), 6, 6, 0);
    // The list at the position comes after the empty one, at index 1. Compare the markup without
    // leaders above, where the same kind of list is anchor-only.
    EXPECT_FALSE(emptyOnly.LinkPart().IsLeaderAnchorOnly(1));
    EXPECT_EQ(emptyOnly.positionCalls, 1);
}

TEST_F(LinkReadingTest, SecondaryPositionsBecomeASubList) {
    // A box of 0 in the secondary leader's word leaves its sub-list drawn, and a box of 1 hides
    // it: 11 >> 5 = 0 and 43 >> 5 = 1.
    const struct {
        std::uint32_t word;
        std::uint8_t drawn;
    } rows[] = {{11u, 1}, {(1u << 5) | 11u, 0}};
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkup> markup = MarkupAt(0, 0);
        RkgCountedPtr<RkMarkupLeader> leader = Leader({{1, 0}, {2, 0}});
        RkgCountedPtr<RkMarkupLeader> secondary = Leader({{5, 1}, {6, 2}, {7, 3}}, 0, nullptr, row.word);
        // The secondary positions hang on the first leader as its next leader and not on the
        // markup. They therefore become a sub-list of list 0 instead of a second list.
        ASSERT_EQ(leader->SetNextLeader(secondary.GetPointer()), 0u);
        ASSERT_EQ(markup->AddLeader(leader.GetPointer()), 0u);
        RkKRiLink link;
        EXPECT_EQ(link.BuildLeadersFromMarkup(markup, parameters), 0);
        const RkgCountedPtr<RkKListPointGi> list = List(link, 0);
        ASSERT_FALSE(list->SubList().IsNull());
        const RkgArray<Point3>& sub = list->SubList()->Points();
        ASSERT_EQ(sub.size, 3u);
        // The sub-list is reversed like a main list: the last secondary position (7, 3) comes
        // first and (5, 1) last.
        ExpectPoint(sub.data[0], 7, 3, 0);
        ExpectPoint(sub.data[2], 5, 1, 0);
        EXPECT_EQ(list->SubList()->DrawnFlag, row.drawn) << row.word;
    }
}

TEST(LinkRepresentationTest, ArrowKindTables) {
    // Several codes share an arrow kind: 15 and 16 both give 1, and 5 and 20 both give 5, so a
    // code cannot be recovered from its kind. Gaps in the numbering and values outside it give -1,
    // the same as no arrow.
    const struct {
        std::int32_t code;
        std::int32_t kind;
    } leaderRows[] = {{1, 12},  {2, 11},  {5, 5},   {6, 17},  {14, 0},  {15, 1},  {16, 1},  {17, 2},
                      {18, 6},  {19, 6},  {20, 5},  {21, 8},  {22, 16}, {23, 17}, {24, 9},  {25, 10},
                      {30, 14}, {31, 18}, {32, 19}, {0, -1},  {3, -1},  {4, -1},  {7, -1},  {13, -1},
                      {26, -1}, {29, -1}, {33, -1}, {-1, -1}, {255, -1}};
    for (const auto& row : leaderRows) {
        EXPECT_EQ(ConvertLeaderSymbolToArrowKind(row.code), row.kind) << row.code;
    }
    // Dimension symbols have a numbering of their own, so this table cannot be replaced by the one
    // above. It is not a plain shift by one either: 6 gives 6 and 7 gives 5. Both ends, 0 and 15,
    // have no arrow.
    const std::int32_t dimensionKinds[16] = {-1, 0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, -1};
    for (std::uint32_t kind = 0; kind < 16; ++kind) {
        const RkgCountedPtr<RkDimLineSymbol> symbol(new RkDimLineSymbol(kind, -1, 1.0f, 0.0f, 30.0f));
        EXPECT_EQ(ConvertDimensionSymbolToArrowKind(symbol), dimensionKinds[kind]) << kind;
    }
    // A null symbol counts as no arrow instead of raising.
    EXPECT_EQ(ConvertDimensionSymbolToArrowKind(RkgCountedPtr<RkDimLineSymbol>()), -1);
}

TEST(LinkRepresentationTest, DecimalCounts) {
    const struct {
        double step;
        // The result is not the number of digits needed to write the step: 0.125 gives 1, while
        // 0.25 and 0.5 give 0. A step of 1 or more gives 0, and so does a step of zero.
        std::int32_t decimals;
    } rows[] = {{0.1, 1}, {0.01, 2}, {0.001, 3}, {0.125, 1}, {1.0, 0}, {10.0, 0}, {0.5, 0}, {0.25, 0}, {0.0, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(RkKRiLink::GetDecimalCount(row.step), row.decimals) << row.step;
    }
}

}  // namespace
