// Leader point lists and the link part: terminators and their sizes, the
// sub-list of secondary positions and its drawing, the index rules of every
// list operation, the copy (own points, shared arrows) and the point-array
// insertion the lists rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/leaders/RkKLinkRiGi.h"
#include "markup/representation/leaders/RkKListPointGi.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

// Compares to within a few units in the last place. The z argument defaults to 0, so callers that
// pass just x and y also check that the point has stayed in the plane z = 0.
void ExpectPoint(const Point3& actual, double x, double y, double z = 0.0) {
    EXPECT_DOUBLE_EQ(actual.x, x);
    EXPECT_DOUBLE_EQ(actual.y, y);
    EXPECT_DOUBLE_EQ(actual.z, z);
}

// The return value and the making of an arrow are separate answers: a kind can be accepted and
// still leave the pointer null. Both ends of the list go through the same table, so the two
// setters must keep the same rule.
TEST(LeaderLists, ArrowKindsBelowTwentyMakeAnArrowOnce) {
    struct Row {
        std::int32_t kind;
        bool result;
        bool made;
        std::uint8_t shape;
    };
    // The limit of 20 is applied to the low byte of the kind: 0x105 has low byte 5 and makes shape
    // 5, while 0x114 has low byte 20 and is refused like plain 20. -1 stands apart: it is
    // accepted, yet no arrow is made.
    const Row table[] = {{0, true, true, 0},        {19, true, true, 19},  {20, false, false, 0},
                         {25, false, false, 0},     {-1, true, false, 0},  {0x105, true, true, 5},
                         {0x114, false, false, 0}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.kind);
        RkKListPointGi first;
        EXPECT_EQ(first.SetFirstArrow(row.kind), row.result);
        EXPECT_EQ(!first.FirstArrow().IsNull(), row.made);
        RkKListPointGi second;
        EXPECT_EQ(second.SetSecondArrow(row.kind), row.result);
        EXPECT_EQ(!second.SecondArrow().IsNull(), row.made);
        // Making the second arrow must not bring a first arrow into being.
        EXPECT_TRUE(second.FirstArrow().IsNull());
        // The shape can be read only where an arrow was made; in the other rows the pointer is
        // null.
        if (row.made) {
            EXPECT_EQ(first.FirstArrow()->kind, row.shape);
            EXPECT_EQ(second.SecondArrow()->kind, row.shape);
        }
    }
    // An arrow already present stays: another kind changes nothing.
    RkKListPointGi list;
    ASSERT_TRUE(list.SetFirstArrow(3));
    const RkKRiArrow* kept = list.FirstArrow().GetPointer();
    EXPECT_TRUE(list.SetFirstArrow(7));
    // On an empty list a kind of 30 would be refused with false. Here it answers true, because the
    // arrow already present settles the call before the kind is judged.
    EXPECT_TRUE(list.SetFirstArrow(30));
    EXPECT_EQ(list.FirstArrow().GetPointer(), kept);
    EXPECT_EQ(kept->kind, 3);
}

// A value close to zero counts as not given: neither the number nor its flag is set. Size and
// angle are judged apart, so one of them can be taken while the other is skipped.
TEST(LeaderLists, ArrowSizesSkipValuesNearZero) {
    struct Row {
        double size;
        double angle;
        bool sizeSet;
        bool angleSet;
    };
    // The closeness to zero is taken on the magnitude: -1e-13 is skipped just as 1e-13 is, while
    // -3.0 is a real size and is stored with its sign.
    const Row table[] = {{0.0, 0.5, false, true}, {2.0, 0.0, true, false}, {1e-13, -1e-13, false, false},
                         {-3.0, 45.0, true, true}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.size);
        // A new list per row, since a flag set by an earlier row would still be up in a shared
        // arrow.
        RkKListPointGi list;
        ASSERT_TRUE(list.SetFirstArrow(1));
        EXPECT_TRUE(list.SetFirstArrowSizes(row.size, row.angle));
        const RkKRiArrow& arrow = *list.FirstArrow();
        EXPECT_EQ(arrow.hasSize != 0, row.sizeSet);
        EXPECT_EQ(arrow.hasAngle != 0, row.angleSet);
        if (row.sizeSet) {
            EXPECT_EQ(arrow.size, row.size);
        }
        if (row.angleSet) {
            EXPECT_EQ(arrow.angle, row.angle);
        }
    }
    // Without a first arrow nothing is made; the second arrow takes any values.
    RkKListPointGi bare;
    // The two setters differ when their arrow is absent: the first answers true and does nothing,
    // the second answers false. Code that treats the ends alike must not read the first one's true
    // as proof that sizes were stored.
    EXPECT_TRUE(bare.SetFirstArrowSizes(2.0, 3.0));
    EXPECT_TRUE(bare.FirstArrow().IsNull());
    EXPECT_FALSE(bare.SetSecondArrowSizes(2.0, 3.0));
    ASSERT_TRUE(bare.SetSecondArrow(2));
    EXPECT_TRUE(bare.SetSecondArrowSizes(0.0, 0.0));
    // The zeros that the first arrow would skip are stored here, and the flag goes up with them,
    // so hasSize of 1 beside a size of 0.0 is a valid state for a second arrow.
    EXPECT_EQ(bare.SecondArrow()->hasSize, 1);
    EXPECT_EQ(bare.SecondArrow()->size, 0.0);
}

// SetPoint replaces existing points and never grows the list. With two points, index 1 is the last
// one allowed; index 2, where an append would go, raises just as -1 does.
TEST(LeaderLists, SetPointChecksTheIndex) {
    RkKListPointGi list(Point3(1, 2, 3));
    list.AppendPoint(Point3(4, 5, 6));
    list.SetPoint(1, Point3(7, 8, 9));
    ExpectPoint(list.Points().data[1], 7, 8, 9);
    EXPECT_THROW(list.SetPoint(2, Point3()), RkStrongAssertFailed);
    EXPECT_THROW(list.SetPoint(-1, Point3()), RkStrongAssertFailed);
}

TEST(LeaderLists, SubListTakesSecondaryPositionsInReverse) {
    RkKListPointGi list(Point3(0, 0, 0));
    EXPECT_TRUE(list.SubList().IsNull());
    // The sub-list is made on request and starts without points, which is why the three positions
    // added further down give a size of exactly 3.
    list.CreateSubList();
    RkKListPointGi* sub = list.SubList().GetPointer();
    ASSERT_NE(sub, nullptr);
    // A second call keeps the list already there. Replacing it would drop its points and leave the
    // raw pointer taken above dangling.
    list.CreateSubList();
    EXPECT_EQ(list.SubList().GetPointer(), sub);

    const RkgCountedPtr<RkgPlane> plane = palvex::test::IdentityPlane();
    const RkgCountedPtr<RkMarkupLeader> holder = palvex::test::Leader({{1, 1}, {2, 2}, {3, 3}});
    // Success is 0 and refusal is -1, so the result must not be tested as a boolean. The positions
    // 1, 2, 3 of the holder arrive as 3, 2, 1.
    EXPECT_EQ(sub->AppendPositionsReversed(holder, plane.GetPointer()), 0);
    ASSERT_EQ(sub->Points().size, 3u);
    ExpectPoint(sub->Points().data[0], 3, 3);
    ExpectPoint(sub->Points().data[2], 1, 1);

    // No plane, no holder, an empty holder: -1 and nothing added.
    EXPECT_EQ(sub->AppendPositionsReversed(holder, nullptr), -1);
    EXPECT_EQ(sub->AppendPositionsReversed(RkgCountedPtr<RkMarkupLeader>(), plane.GetPointer()), -1);
    EXPECT_EQ(sub->AppendPositionsReversed(palvex::test::Leader({}), plane.GetPointer()), -1);
    EXPECT_EQ(sub->Points().size, 3u);
}

// The sub-list's own points are drawn in all three rows. The flag and the parent together decide
// just whether one more point, the parent's first, is added at the end of the line.
TEST(LeaderLists, SubListDrawingJoinsTheParentWhenDrawn) {
    RkKListPointGi parent(Point3(10, 0, 0));
    parent.AppendPoint(Point3(20, 0, 0));
    RkKListPointGi sub(Point3(1, 1, 0));
    sub.AppendPoint(Point3(2, 2, 0));
    RkMarkupTessParam parameters;
    struct Row {
        std::uint8_t drawn;
        bool withParent;
        std::size_t points;
    };
    // Three points need both conditions: the flag up and a parent given. With the flag down, or
    // with a null parent, the line keeps the two points of the sub-list.
    const Row table[] = {{1, true, 3}, {0, true, 2}, {1, false, 2}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.points);
        // The flag read is the one on the sub-list, not the one on the parent.
        sub.DrawnFlag = row.drawn;
        RkMarkupTessData buffer;
        // The state is new in each pass because Translate changes it; kept across rows, the shift
        // could build up and the expected x of 101 would no longer hold.
        RkKGraphicState state;
        state.Translate(100, 0, 0);
        sub.DrawSubList(buffer, parameters, state, row.withParent ? &parent : nullptr);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_EQ(entries[0].kind, EntryKind::PolyLine);
        ASSERT_EQ(entries[0].raw.size(), row.points);
        // Placed by the state.
        ExpectPoint(entries[0].raw[0], 101, 1);
        if (row.points == 3) {
            // The parent's point (10, 0) is shifted by the same 100 to x = 110. Its last point
            // would have given 120, so this also tells which end of the parent is joined.
            ExpectPoint(entries[0].raw[2], 110, 0);
        }
    }
}

// A copied list can have its points changed without touching the source, but the arrows, the
// sub-list and the linked object are the same objects in both, and a change to one of them shows
// on both sides.
TEST(LeaderLists, CopiedListOwnsPointsAndSharesTheRest) {
    RkKListPointGi source(Point3(1, 0, 0));
    ASSERT_TRUE(source.SetFirstArrow(2));
    ASSERT_TRUE(source.SetSecondArrow(4));
    source.CreateSubList();
    // The codes and flags are set to recognisable values before copying, so that a member left out
    // of the copy would show up in the checks below.
    source.AnchorCode1 = 3;
    source.AnchorCode2 = 12;
    source.DataFlag = 1;
    source.DrawnFlag = 0;
    source.SetFlag(RkKListPointGi::kHideFlag2, true);
    source.LinkedObject = new RkMarkupLeaderStub();

    const RkKListPointGi copy(source);
    // Different storage is what matters here: with a shared block, SetPoint on one list would move
    // the point of the other.
    EXPECT_NE(copy.Points().data, source.Points().data);
    ExpectPoint(copy.Points().data[0], 1, 0);
    EXPECT_EQ(copy.FirstArrow().GetPointer(), source.FirstArrow().GetPointer());
    EXPECT_EQ(copy.SecondArrow().GetPointer(), source.SecondArrow().GetPointer());
    EXPECT_EQ(copy.SubList().GetPointer(), source.SubList().GetPointer());
    EXPECT_EQ(copy.LinkedObject.GetPointer(), source.LinkedObject.GetPointer());
    EXPECT_EQ(copy.AnchorCode1, 3);
    EXPECT_EQ(copy.AnchorCode2, 12);
    EXPECT_EQ(copy.DataFlag, 1);
    EXPECT_EQ(copy.DrawnFlag, 0);
    EXPECT_EQ(copy.GetFlags(), RkKListPointGi::kHideFlag2);
}

// The common starting point of the link part tests: list 0 has just a first arrow of kind 0, list
// 1 just a second arrow of kind 2, and both have one point. A kind of -1 leaves that end bare, and
// AddLeader answers the index of the new list.
RkKLinkRiGi TwoLeaders() {
    RkKLinkRiGi link;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_EQ(link.AddLeader(Point3(0, 0, 0), 0, -1), 0);
    EXPECT_EQ(link.AddLeader(Point3(5, 5, 0), -1, 2), 1);
    return link;
}

TEST(LeaderLists, LinkPartStartsAsConstructed) {
    const RkKLinkRiGi link;
    EXPECT_EQ(link.GetLeaderCount(), 0);
    EXPECT_EQ(link.BoxesMode, 0);
    EXPECT_EQ(link.DefaultCentre, 0);
    EXPECT_EQ(link.TextKind, 0);
    EXPECT_EQ(link.RichText, nullptr);
    EXPECT_EQ(link.Owner, nullptr);
    // Clipping starts switched on, unlike the other numeric members checked here, which start at
    // 0.
    EXPECT_EQ(link.ClipFlag, 1);
    EXPECT_FALSE(link.Frame.IsValid());
}

TEST(LeaderLists, AddLeaderMakesTheArrowsOfItsKinds) {
    RkKLinkRiGi link = TwoLeaders();
    RkgArray<Point3> points;
    RkgCountedPtr<RkKRiArrow> first;
    RkgCountedPtr<RkKRiArrow> second;
    ASSERT_TRUE(link.GetLeaderPoints(0, points, first));
    ASSERT_EQ(points.size, 1u);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->kind, 0);
    ASSERT_TRUE(link.GetSecondArrow(0, second));
    EXPECT_TRUE(second.IsNull());
    // Both outputs still hold the results for list 0. Finding (5, 5) in slot 0 and a null arrow
    // shows that the call replaces them instead of appending or leaving the old arrow in place.
    ASSERT_TRUE(link.GetLeaderPoints(1, points, first));
    ExpectPoint(points.data[0], 5, 5);
    EXPECT_TRUE(first.IsNull());
    ASSERT_TRUE(link.GetSecondArrow(1, second));
    ASSERT_FALSE(second.IsNull());
    EXPECT_EQ(second->kind, 2);
}

// One past the end is the index a caller reaches by an ordinary counting slip, and the operations
// split into two groups there: some ignore the call or answer a default, others raise. A caller
// cannot rely on one behaviour for both.
TEST(LeaderLists, OperationsBeyondTheListsAnswerTheirDefaults) {
    RkKLinkRiGi link = TwoLeaders();
    const std::int32_t past = link.GetLeaderCount();

    link.AddLeaderPoint(past, Point3(1, 1, 1));
    link.SetFirstArrowSizes(past, 3.0, 3.0);
    link.SetLeaderAnchorCodes(past, 4, 5);
    link.SetLeaderLinkedObject(past, RkgCountedPtr<RkMemoryManageableObject>(new RkMarkupLeaderStub()));
    // 0 is the answer for a missing list, not the value of a new one: a list that exists without a
    // second code answers -1.
    EXPECT_EQ(link.GetLeaderAnchorCode1(past), 0);
    EXPECT_EQ(link.GetLeaderAnchorCode2(past), 0);
    RkgCountedPtr<RkMemoryManageableObject> object;
    EXPECT_FALSE(link.GetLeaderLinkedObject(past, object));
    EXPECT_FALSE(link.SetLeaderDataFlag(past, 1));
    EXPECT_EQ(link.GetLeaderDataFlag(past), 0);
    RkKLinkRiGi::ListPtr list;
    EXPECT_FALSE(link.GetLeader(past, list));
    RkgArray<Point3> points;
    RkgCountedPtr<RkKRiArrow> arrow;
    EXPECT_FALSE(link.GetLeaderPoints(past, points, arrow));
    // Starting from a real arrow shows that the call clears its output even when it fails, so no
    // stale arrow is left with the caller.
    arrow = new RkKRiArrow(3);
    EXPECT_FALSE(link.GetSecondArrow(past, arrow));
    EXPECT_TRUE(arrow.IsNull());
    EXPECT_EQ(link.GetLeaderPointCount(past), 0);
    EXPECT_FALSE(link.SetLeaderFlagBit2(past, true));

    // These raise past the lists.
    EXPECT_THROW(link.SetLeaderPoint(past, 0, Point3()), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderFlagBit2(past), RkStrongAssertFailed);
    // Raising past the end holds while there are lists. On a link part without lists the hide
    // setters answer false for index 0 instead.
    EXPECT_THROW(link.SetLeaderHideFlag1(past, true), RkStrongAssertFailed);
    EXPECT_THROW(link.SetLeaderHideFlag2(past, true), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderHideFlag1(past), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderHideFlag2(past), RkStrongAssertFailed);
    EXPECT_THROW(link.SetLeaderAnchorOnly(past, true), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderAnchorOnly(past), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderDrawn(past), RkStrongAssertFailed);

    // The lists are unchanged by all of it.
    EXPECT_EQ(link.GetLeaderPointCount(0), 1);
    EXPECT_EQ(link.GetLeaderPointCount(1), 1);
}

// The quiet defaults given past the end do not extend below zero. Operations that ignore or answer
// an index that is too large still raise for -1.
TEST(LeaderLists, NegativeIndicesRaiseEverywhere) {
    RkKLinkRiGi link = TwoLeaders();
    RkgCountedPtr<RkMemoryManageableObject> object;
    RkKLinkRiGi::ListPtr list;
    RkgArray<Point3> points;
    RkgCountedPtr<RkKRiArrow> arrow;
    EXPECT_THROW(link.AddLeaderPoint(-1, Point3()), RkStrongAssertFailed);
    EXPECT_THROW(link.SetFirstArrowSizes(-1, 1.0, 1.0), RkStrongAssertFailed);
    EXPECT_THROW(link.SetLeaderAnchorCodes(-1, 0, 0), RkStrongAssertFailed);
    EXPECT_THROW(link.GetLeaderAnchorCode1(-1), RkStrongAssertFailed);
    EXPECT_THROW(link.GetLeaderLinkedObject(-1, object), RkStrongAssertFailed);
    EXPECT_THROW(link.GetLeaderDataFlag(-1), RkStrongAssertFailed);
    EXPECT_THROW(link.GetLeader(-1, list), RkStrongAssertFailed);
    EXPECT_THROW(link.GetLeaderPoints(-1, points, arrow), RkStrongAssertFailed);
    EXPECT_THROW(link.GetLeaderPointCount(-1), RkStrongAssertFailed);
    EXPECT_THROW(link.SetLeaderFlagBit2(-1, true), RkStrongAssertFailed);
    EXPECT_THROW(link.SetLeaderHideFlag1(-1, true), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderAnchorOnly(-1), RkStrongAssertFailed);
    // The sign is checked even without lists: index 0 on an empty link part gets a quiet answer
    // from both of these calls, while -1 raises.
    EXPECT_THROW(RkKLinkRiGi().SetLeaderHideFlag2(-1, true), RkStrongAssertFailed);
    EXPECT_THROW(RkKLinkRiGi().IsLeaderAnchorOnly(-1), RkStrongAssertFailed);
}

// An empty link part is a case of its own. IsLeaderAnchorOnly answers true although there is no
// list to carry the flag, whereas IsLeaderDrawn raises, so the leader count has to be checked
// before asking whether a list is drawn.
TEST(LeaderLists, WithoutListsAnchorOnlyIsTrueAndDrawnRaises) {
    RkKLinkRiGi link;
    EXPECT_TRUE(link.IsLeaderAnchorOnly(0));
    EXPECT_THROW(link.IsLeaderDrawn(0), RkStrongAssertFailed);
    EXPECT_FALSE(link.SetLeaderHideFlag1(0, true));
    EXPECT_FALSE(link.SetLeaderHideFlag2(0, true));
    EXPECT_EQ(link.GetLeaderPointCount(0), 0);
    EXPECT_EQ(link.GetLeaderDataFlag(0), 0);
}

// A list is drawn when hide flag 1, hide flag 2 and the anchor-only flag are all down. Bit 2 has
// no say in it, as the last row shows. Raising one flag at a time also proves that no setter
// disturbs its neighbours' bits.
TEST(LeaderLists, FlagsDecideWhetherAListIsDrawn) {
    struct Row {
        bool hide1;
        bool hide2;
        bool anchorOnly;
        bool bit2;
        bool drawn;
    };
    const Row table[] = {{false, false, false, false, true}, {true, false, false, false, false},
                         {false, true, false, false, false}, {false, false, true, false, false},
                         {false, false, false, true, true}};
    for (const Row& row : table) {
        RkKLinkRiGi link = TwoLeaders();
        // The setters answer whether the list was reached, not the new state of the flag, so true
        // is expected even when the flag is being cleared.
        EXPECT_TRUE(link.SetLeaderHideFlag1(1, row.hide1));
        EXPECT_TRUE(link.SetLeaderHideFlag2(1, row.hide2));
        EXPECT_TRUE(link.SetLeaderAnchorOnly(1, row.anchorOnly));
        EXPECT_TRUE(link.SetLeaderFlagBit2(1, row.bit2));
        EXPECT_EQ(link.IsLeaderDrawn(1), row.drawn);
        EXPECT_EQ(link.IsLeaderHideFlag1(1), row.hide1);
        EXPECT_EQ(link.IsLeaderHideFlag2(1), row.hide2);
        EXPECT_EQ(link.IsLeaderAnchorOnly(1), row.anchorOnly);
        EXPECT_EQ(link.IsLeaderFlagBit2(1), row.bit2);
        // List 0 keeps its own flags.
        EXPECT_TRUE(link.IsLeaderDrawn(0));
    }
    // Clearing a flag gives the list back.
    RkKLinkRiGi link = TwoLeaders();
    link.SetLeaderHideFlag1(0, true);
    link.SetLeaderHideFlag1(0, false);
    EXPECT_TRUE(link.IsLeaderDrawn(0));
}

TEST(LeaderLists, PointsCodesAndRecordsPerList) {
    RkKLinkRiGi link = TwoLeaders();
    link.AddLeaderPoint(0, Point3(1, 0, 0));
    link.AddLeaderPoint(0, Point3(2, 0, 0));
    // List 0 now holds three points, so index 2 is the last and its (2, 0, 0) becomes (3, 0, 0).
    // Index 3 raises rather than appending.
    EXPECT_TRUE(link.SetLeaderPoint(0, 2, Point3(3, 0, 0)));
    EXPECT_THROW(link.SetLeaderPoint(0, 3, Point3()), RkStrongAssertFailed);
    EXPECT_EQ(link.GetLeaderPointCount(0), 3);
    EXPECT_EQ(link.GetLeaderPointCount(1), 1);
    link.SetLeaderAnchorCodes(1, 4, 22);
    EXPECT_EQ(link.GetLeaderAnchorCode1(1), 4);
    EXPECT_EQ(link.GetLeaderAnchorCode2(1), 22);
    // -1 is what AddLeader left in list 0; setting the codes of list 1 must not reach it.
    EXPECT_EQ(link.GetLeaderAnchorCode2(0), -1);
    EXPECT_TRUE(link.SetLeaderDataFlag(1, 1));
    EXPECT_EQ(link.GetLeaderDataFlag(1), 1);
    EXPECT_EQ(link.GetLeaderDataFlag(0), 0);
    const RkgCountedPtr<RkMemoryManageableObject> stub(new RkMarkupLeaderStub());
    link.SetLeaderLinkedObject(0, stub);
    RkgCountedPtr<RkMemoryManageableObject> out;
    ASSERT_TRUE(link.GetLeaderLinkedObject(0, out));
    EXPECT_EQ(out.GetPointer(), stub.GetPointer());
    // A list without a linked object still answers true and hands out null, overwriting the stub
    // that out held from list 0. False is kept for a list that does not exist.
    ASSERT_TRUE(link.GetLeaderLinkedObject(1, out));
    EXPECT_TRUE(out.IsNull());

    // GetLeaderPoints hands out a copy; GetLeader the list itself.
    RkgArray<Point3> points;
    RkgCountedPtr<RkKRiArrow> arrow;
    ASSERT_TRUE(link.GetLeaderPoints(0, points, arrow));
    points.data[0] = Point3(99, 99, 99);
    RkKLinkRiGi::ListPtr list;
    ASSERT_TRUE(link.GetLeader(0, list));
    ExpectPoint(list->Points().data[0], 0, 0);
    ExpectPoint(list->Points().data[2], 3, 0);
}

TEST(LeaderLists, FirstArrowSizesThroughTheLinkPart) {
    RkKLinkRiGi link = TwoLeaders();
    // List 0 has a first arrow of kind 0, so the angle of 0.5 is stored while the size of 0.0 is
    // skipped, the same rule as on the list itself.
    link.SetFirstArrowSizes(0, 0.0, 0.5);
    RkKLinkRiGi::ListPtr list;
    ASSERT_TRUE(link.GetLeader(0, list));
    EXPECT_EQ(list->FirstArrow()->hasSize, 0);
    EXPECT_EQ(list->FirstArrow()->hasAngle, 1);
    EXPECT_EQ(list->FirstArrow()->angle, 0.5);
    // List 1 has no first arrow: nothing made.
    link.SetFirstArrowSizes(1, 2.0, 2.0);
    ASSERT_TRUE(link.GetLeader(1, list));
    EXPECT_TRUE(list->FirstArrow().IsNull());
}

// Copying the link part makes new lists with their own points, but the arrows inside them stay
// shared with the source. Construction and assignment go through the same checks and differ in
// what becomes of BoxesMode.
TEST(LeaderLists, CopiedLinkPartOwnsPointsAndSharesArrows) {
    RkKLinkRiGi source = TwoLeaders();
    source.TextKind = 5;
    source.ClipFlag = 0;
    source.BoxesMode = 1;
    source.DefaultCentre = 1;
    source.PrimaryBoxes.SetRowCount(2);
    source.Frame.BoxWidth = 10.0f;
    source.Frame.BoxHeight = 4.0f;
    RkKRiMarkup representation;
    RkKRiMarkup* const owner = &representation;
    source.Owner = owner;

    // The lambda can run twice because it adds a point to the copy alone: the source must still
    // have one point at the second run. A failed ASSERT inside it leaves the lambda, not the whole
    // test.
    auto check = [&](RkKLinkRiGi& copy) {
        EXPECT_EQ(copy.GetLeaderCount(), 2);
        copy.AddLeaderPoint(0, Point3(7, 7, 7));
        EXPECT_EQ(copy.GetLeaderPointCount(0), 2);
        EXPECT_EQ(source.GetLeaderPointCount(0), 1);
        RkKLinkRiGi::ListPtr mine;
        RkKLinkRiGi::ListPtr theirs;
        ASSERT_TRUE(copy.GetLeader(0, mine));
        ASSERT_TRUE(source.GetLeader(0, theirs));
        EXPECT_NE(mine.GetPointer(), theirs.GetPointer());
        ASSERT_EQ(mine->FirstArrow().GetPointer(), theirs->FirstArrow().GetPointer());
        // One arrow: a size set through the copy shows in the source.
        copy.SetFirstArrowSizes(0, 4.0, 0.0);
        EXPECT_EQ(theirs->FirstArrow()->size, 4.0);
        EXPECT_EQ(copy.TextKind, 5);
        EXPECT_EQ(copy.ClipFlag, 0);
        EXPECT_EQ(copy.Owner, owner);
        EXPECT_EQ(copy.PrimaryBoxes.RowCount(), 2u);
        EXPECT_FLOAT_EQ(copy.Frame.BoxWidth, 10.0f);
    };
    RkKLinkRiGi constructed(source);
    check(constructed);
    // The source has 1 in both members, yet a constructed copy starts with 0, as a new link part
    // does.
    EXPECT_EQ(constructed.BoxesMode, 0);
    EXPECT_EQ(constructed.DefaultCentre, 0);

    RkKLinkRiGi assigned;
    // Three lists are there beforehand and two are expected afterwards, so the assignment has to
    // replace the target's lists; appending would give five.
    assigned.AddLeader(Point3(), -1, -1);
    assigned.AddLeader(Point3(), -1, -1);
    assigned.AddLeader(Point3(), -1, -1);
    assigned.BoxesMode = 1;
    assigned = source;
    check(assigned);
    // Boxes mode is not carried: the target keeps its own.
    EXPECT_EQ(assigned.BoxesMode, 1);
    RkKLinkRiGi& alias = assigned;
    // Assigning a link part to itself must keep its lists. Emptying the target before reading the
    // source would leave none to copy.
    assigned = alias;
    EXPECT_EQ(assigned.GetLeaderCount(), 2);
}

TEST(LeaderLists, NullListRaisesInAccessAndCopy) {
    RkKLinkRiGi link = TwoLeaders();
    // The array's slots are reachable for writing only through its storage.
    link.Lists().data[1] = nullptr;
    // The index 1 is in range, so it is the null slot that raises here; the operations do not
    // treat it as a missing list with a default answer.
    EXPECT_THROW(link.GetLeaderPointCount(1), RkStrongAssertFailed);
    EXPECT_THROW(link.AddLeaderPoint(1, Point3()), RkStrongAssertFailed);
    EXPECT_THROW(link.IsLeaderDrawn(1), RkStrongAssertFailed);
    EXPECT_THROW({ RkKLinkRiGi copy(link); }, RkStrongAssertFailed);
    RkKLinkRiGi target = TwoLeaders();
    // The second point tells the target's list 0 from that of the source. Both have two lists, so
    // after the failed assignment the leader count alone would not show whether anything had been
    // replaced.
    target.AddLeaderPoint(0, Point3(3, 3, 3));
    EXPECT_THROW(target = link, RkStrongAssertFailed);
    // A failed assignment leaves the target's lists as they were.
    EXPECT_EQ(target.GetLeaderCount(), 2);
    EXPECT_EQ(target.GetLeaderPointCount(0), 2);
    EXPECT_EQ(link.GetLeaderPointCount(0), 1);
}

TEST(LeaderLists, InsertAtPastTheEndFillsTheGapWithZeros) {
    // Dirty the storage so that a gap left as it came would show.
    RkgArray<Point3> points;
    for (int i = 0; i < 8; ++i) {
        points.Append(Point3(9, 9, 9));
    }
    // Lowering the size by hand leaves the storage as it is, so slots 2 to 4 still hold (9, 9, 9)
    // when InsertAt runs.
    points.size = 2;
    points.data[0] = Point3(1, 1, 1);
    points.data[1] = Point3(2, 2, 2);
    // Inserting at 5 with two points in use gives a size of 6: the new point in slot 5 and a gap
    // of three slots, 2 to 4, which has to be written with zeros.
    points.InsertAt(5, Point3(5, 5, 5));
    ASSERT_EQ(points.size, 6u);
    ExpectPoint(points.data[0], 1, 1, 1);
    ExpectPoint(points.data[1], 2, 2, 2);
    for (std::uint32_t i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(points.data[i], 0, 0, 0);
    }
    ExpectPoint(points.data[5], 5, 5, 5);

    // Growing from a small block as well.
    RkgArray<Point3> small;
    small.Append(Point3(1, 0, 0));
    small.Append(Point3(2, 0, 0));
    small.InsertAt(5, Point3(6, 0, 0));
    ASSERT_EQ(small.size, 6u);
    ExpectPoint(small.data[3], 0, 0, 0);
    ExpectPoint(small.data[5], 6, 0, 0);
    // Inside the array the points move up.
    small.InsertAt(1, Point3(7, 0, 0));
    ASSERT_EQ(small.size, 7u);
    ExpectPoint(small.data[1], 7, 0, 0);
    ExpectPoint(small.data[2], 2, 0, 0);
    ExpectPoint(small.data[6], 6, 0, 0);
}

}  // namespace
