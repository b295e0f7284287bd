// Leader drawing: which lists are drawn, terminators turned along the
// leader, point symbols without a plane normal, the moved points of a landing
// leader, the line-stipple block of the markup leader's style, sub-lists, the
// parameter's entries and the separate-buffers mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/RkGraphics.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/leaders/RkKLinkRiGi.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

// Because z defaults to 0, a call that gives only x and y also checks that the point stayed in the
// plane z = 0. A looser or tighter match needs z spelled out, since the tolerance comes after it.
void ExpectPoint(const Point3& actual, double x, double y, double z = 0.0, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// The kinds keep the order in which the entries were written, so a caller may rely on position as
// well as on count.
std::vector<EntryKind> Kinds(const RkMarkupTessData& buffer) {
    std::vector<EntryKind> kinds;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        kinds.push_back(e.kind);
    }
    return kinds;
}

std::size_t CountOf(const RkMarkupTessData& buffer, EntryKind kind) {
    std::size_t n = 0;
    for (const EntryKind k : Kinds(buffer)) {
        n += k == kind ? 1 : 0;
    }
    return n;
}

// Creates one list from the points in order: the first goes in with the list itself, the rest are
// appended. At least one point is required, because the first is dereferenced unchecked. In these
// tests the first point is the far end and the last is the one joined to the frame. The second
// arrow is fixed at -1 (none), so a test that needs it calls the link directly.
std::int32_t AddLeader(RkKLinkRiGi& link, std::initializer_list<Point3> points, std::int32_t firstArrow = -1,
                       std::int32_t code = 11) {
    auto it = points.begin();
    const std::int32_t i = link.AddLeader(*it, firstArrow, -1);
    for (++it; it != points.end(); ++it) {
        link.AddLeaderPoint(i, *it);
    }
    link.SetLeaderAnchorCodes(i, 0, code);
    return i;
}

// The box is given by its lower corner and size: with 0, 0, 10, 4 the right side is at x = 10 and
// the centre at (5, 2). Expected attach points below are worked out from these numbers.
void SetFrame(RkKLinkRiGi& link, float x, float y, float w, float h) {
    link.Frame.BoxX = x;
    link.Frame.BoxY = y;
    link.Frame.BoxWidth = w;
    link.Frame.BoxHeight = h;
    link.Frame.SetType(1);
}

// Googletest builds a new fixture for each test, so parameters and buffer start fresh there.
// Within one test they persist: the tests call buffer.Clear() between draws whose entries are
// checked separately, and a parameter changed for one draw stays changed for the next.
class LeaderDrawingTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The expected coordinates are the literal points handed to the link, so the text scale is
        // switched off for every test.
        parameters.UseTextScale = 0;
    }

    // Draws with the origin as anchor and no clip request. The defaults give a plane normal along
    // +z, no explicit colour and no default arrow; a test that needs a clip request has to call
    // DrawLeaders itself.
    bool Draw(RkKLinkRiGi& link, const Point3& normal = Point3(0, 0, 1), const std::uint8_t* color = nullptr,
              std::uint8_t single = 0, const RkgCountedPtr<RkKRiArrow>* defaultArrow = nullptr) {
        return link.DrawLeaders(buffer, parameters, state, Point3(), lineColor, color, 2.0f, single, normal, nullptr,
                                nullptr, 0, defaultArrow);
    }

    RkMarkupTessParam parameters;
    RkKGraphicState state;
    RkMarkupTessData buffer;
    const std::uint8_t lineColor[3] = {1, 2, 3};
};

TEST_F(LeaderDrawingTest, NoListsDependsOnTheParameterEntries) {
    RkKLinkRiGi link;
    EXPECT_FALSE(Draw(link));
    EXPECT_FALSE(link.HasDrawableLeaders(parameters));
    // Entries without lists are enough to turn both results to true, although nothing is written.
    // A true result therefore does not promise any output.
    for (int k = 0; k < 3; ++k) {
        parameters.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>(new RkMarkupTessLeaderEntry()));
    }
    EXPECT_TRUE(Draw(link));
    EXPECT_TRUE(buffer.Codes().size == 0);
    EXPECT_TRUE(link.HasDrawableLeaders(parameters));
}

TEST_F(LeaderDrawingTest, AnchorOnlyAndHiddenListsAreNotDrawn) {
    struct Row {
        const char* name;
        bool anchorOnly;
        bool hide1;
        bool hide2;
        std::uint8_t separate;
        bool drew;
        bool drawable;
    };
    // The two kinds of suppression differ. An anchor-only list is not drawn in either mode but
    // still counts as drawable. A hidden list never counts as drawable, yet in separate-buffers
    // mode it is drawn all the same.
    const Row table[] = {
        {"plain", false, false, false, 0, true, true},
        {"anchor only", true, false, false, 0, false, true},
        {"hidden 1", false, true, false, 0, false, false},
        {"hidden 2", false, false, true, 0, false, false},
        {"hidden 1, separate buffers", false, true, false, 1, true, false},
        {"anchor only, separate buffers", true, false, false, 1, false, true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        RkKLinkRiGi link;
        SetFrame(link, 0, 0, 10, 4);
        AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
        link.SetLeaderAnchorOnly(0, row.anchorOnly);
        link.SetLeaderHideFlag1(0, row.hide1);
        link.SetLeaderHideFlag2(0, row.hide2);
        // Parameters outlive the row, so the mode is set again each time. LeaderBuffers also
        // carries over: the last row starts with the previous row's drawn buffer and must end with
        // one that has no polyline.
        parameters.SeparateBuffers = row.separate;
        buffer.Clear();
        EXPECT_EQ(Draw(link), row.drew);
        EXPECT_EQ(link.HasDrawableLeaders(parameters), row.drawable);
        std::size_t lines = CountOf(buffer, EntryKind::PolyLine);
        if (row.separate != 0) {
            // One buffer is expected per leader even when the leader is not drawn, as in the last
            // row.
            ASSERT_EQ(parameters.LeaderBuffers.size, 1u);
            lines += CountOf(*parameters.LeaderBuffers.data[0], EntryKind::PolyLine);
        }
        EXPECT_EQ(lines != 0, row.drew);
    }
}

TEST_F(LeaderDrawingTest, EmptyListIsNeverDrawnAndKeepsThePairing) {
    // List 0 stands for a markup leader without positions; list 1 is drawn,
    // with the line style of markup leader 1.
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    link.AddLeader(Point3(), -1, -1);
    // AddLeader always stores a first point, so an empty list can only be made by dropping its
    // capacity to 0 afterwards.
    link.Lists().data[0]->Points().SetCapacity(0);
    AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
    EXPECT_TRUE(Draw(link));
    // Two polylines are the joining piece and the list of leader 1; the empty list adds none.
    EXPECT_EQ(CountOf(buffer, EntryKind::PolyLine), 2u);

    RkKLinkRiGi onlyEmpty;
    onlyEmpty.AddLeader(Point3(), -1, -1);
    onlyEmpty.Lists().data[0]->Points().SetCapacity(0);
    buffer.Clear();
    // Unlike a link with parameter entries and no lists, a link whose only list is empty reports
    // false and writes nothing.
    EXPECT_FALSE(Draw(onlyEmpty));
    EXPECT_EQ(buffer.Codes().size, 0u);
    EXPECT_FALSE(onlyEmpty.HasDrawableLeaders(parameters));
}

TEST_F(LeaderDrawingTest, SinglePointArrowTurnsTowardTheAttachPoint) {
    // No frame: the attach point stays the anchor (0, 0). The buffer holds
    // the arrow and the joining piece, no leader polyline.
    RkKLinkRiGi link;
    AddLeader(link, {Point3(10, 0, 0)}, 0);
    EXPECT_TRUE(Draw(link));
    const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(entries[0].kind, EntryKind::PolyLine);
    ASSERT_EQ(entries[0].raw.size(), 2u);
    ExpectPoint(entries[0].raw[0], 0, 0);
    ExpectPoint(entries[0].raw[1], 10, 0);
    ASSERT_EQ(entries[1].kind, EntryKind::PolyLine);
    const std::vector<Point3>& arrow = entries[1].raw;
    ASSERT_EQ(arrow.size(), 3u);
    // Tip at the leader's point, barbs back toward the attach point (0, 0).
    ExpectPoint(arrow[1], 10, 0);
    EXPECT_LT(arrow[0].x, 10.0);
    EXPECT_LT(arrow[2].x, 10.0);
    EXPECT_NEAR(arrow[0].y, -arrow[2].y, 1e-9);
    // The symmetry check above would also pass for barbs lying on the axis with y = 0. The square
    // rules out that flat arrow without fixing which barb is on which side.
    EXPECT_GT(arrow[0].y * arrow[0].y, 0.0);
}

TEST_F(LeaderDrawingTest, ArrowsAtBothEndsOfTheListPointInward) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    // Both ends use arrow 0, which the AddLeader helper cannot express. The list runs straight
    // down x = 40, so the barbs at its two ends can be told apart by y alone.
    const std::int32_t i = link.AddLeader(Point3(40, 30, 0), 0, 0);
    link.AddLeaderPoint(i, Point3(40, 2, 0));
    link.SetLeaderAnchorCodes(i, 0, 12);
    EXPECT_TRUE(Draw(link));
    std::vector<std::vector<Point3>> arrows;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        // An arrow is recognised by its three points. The list itself has two, so it is not
        // mistaken for one; a third list point would break this count.
        if (e.kind == EntryKind::PolyLine && e.raw.size() == 3) {
            arrows.push_back(e.raw);
        }
    }
    // The second arrow at the attach point (10, 2), along the joining piece
    // (last point to attach point), the first at the far end (40, 30) and
    // the second again at the list's last point (40, 2), both into the list.
    ASSERT_EQ(arrows.size(), 3u);
    ExpectPoint(arrows[0][1], 10, 2);
    // The barb lies on the frame side of the tip, so this arrow points away from the frame, toward
    // the leader. The other two have their barbs between y = 2 and y = 30, inside the list.
    EXPECT_LT(arrows[0][0].x, 10.0);
    ExpectPoint(arrows[1][1], 40, 30);
    EXPECT_LT(arrows[1][0].y, 30.0);
    ExpectPoint(arrows[2][1], 40, 2);
    EXPECT_GT(arrows[2][0].y, 2.0);
}

TEST_F(LeaderDrawingTest, WithoutNormalEndsGetPointSymbols) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)}, 0);
    // A zero vector stands for the missing plane normal.
    EXPECT_TRUE(Draw(link, Point3()));
    std::vector<Point3> symbols;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        if (e.kind == EntryKind::Symbol) {
            symbols.push_back(e.raw.at(0));
        }
    }
    // The joining piece's symbol at the last point, then one per list point
    // but the first (which gets the default symbol, a cone).
    ASSERT_EQ(symbols.size(), 2u);
    ExpectPoint(symbols[0], 30, 2);
    ExpectPoint(symbols[1], 30, 2);
    // The cone may be written as triangles or as a cylinder entry, so either kind satisfies the
    // check.
    EXPECT_GE(CountOf(buffer, EntryKind::Triangles) + CountOf(buffer, EntryKind::Cylinder), 1u);

    // With the option bit the joining piece takes arrows (none here), the
    // list's points keep their symbols.
    buffer.Clear();
    parameters.Options = 8;
    EXPECT_TRUE(Draw(link, Point3()));
    EXPECT_EQ(CountOf(buffer, EntryKind::Symbol), 1u);
}

TEST_F(LeaderDrawingTest, LandingLeaderSymbolSitsAtTheMovedLastPoint) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 20, 10);
    // The first point lies left of the frame (x = -10) while the list ends on its right. The
    // expected points match a mirror image in the frame's centre line x = 10: the last goes from
    // 40 to 20 - 40 = -20, the one before it from 50 to 20 - 50 = -30. The landing keeps its
    // length of 10 and its height y = 30.
    AddLeader(link, {Point3(-10, 50, 0), Point3(30, 40, 0), Point3(50, 30, 0), Point3(40, 30, 0)});
    link.SetLeaderDataFlag(0, 1);
    parameters.UseOffset = 1;
    EXPECT_TRUE(Draw(link, Point3()));
    std::vector<Point3> symbols;
    std::vector<std::vector<Point3>> lines;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        if (e.kind == EntryKind::Symbol) {
            symbols.push_back(e.raw.at(0));
        } else if (e.kind == EntryKind::PolyLine) {
            lines.push_back(e.raw);
        }
    }
    // Flipped to the left side: the last point moved from (40, 30) to (-20, 30).
    ASSERT_FALSE(symbols.empty());
    ExpectPoint(symbols[0], -20, 30);
    ASSERT_GE(lines.size(), 2u);
    ExpectPoint(lines[0][0], -20, 30);
    // After the flip the joining piece ends at the frame's left side, x = 0, rather than at the
    // right side, x = 20.
    ExpectPoint(lines[0][1], 0, 30);
    // The list drawn through the moved points.
    ASSERT_EQ(lines[1].size(), 4u);
    ExpectPoint(lines[1][2], -30, 30);
    ExpectPoint(lines[1][3], -20, 30);
    // The list itself keeps its points.
    ExpectPoint(link.Lists().data[0]->Points().data[3], 40, 30);
}

TEST_F(LeaderDrawingTest, LineStyleOfTheMarkupLeaderOpensAStipple) {
    RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    const std::uint16_t dashed = palvex::detail::FindOrAddLongDashLineStyle();
    const std::uint16_t solid = styles.FindOrAdd(RkCategory1LineStyle(), nullptr);
    // Guards the "no pattern" row: it means something only if the style found or added really has
    // pattern field 0.
    ASSERT_EQ(styles.Styles().data[solid].PatternField(), 0u);
    struct Row {
        const char* name;
        bool record;
        std::uint16_t style;
        bool stipple;
    };
    // Count() is read after both styles are in the table, so "past the table" is the first index
    // beyond the last style. In the "no record" row the style value is never used.
    const Row table[] = {
        {"dashed", true, dashed, true},
        {"no style", true, 0xFFFF, false},
        {"no pattern", true, solid, false},
        {"past the table", true, static_cast<std::uint16_t>(styles.Count()), false},
        {"no record", false, 0, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        RkgCountedPtr<RkMarkupLeader> leader = palvex::test::Leader({{40, 30}, {30, 2}});
        if (row.record) {
            auto* record = new RkSpecificBaseData();
            record->SetLineStyleIndex(row.style);
            leader->SetSpecificBaseData(record);
        }
        markup->AddLeader(leader.GetPointer());
        // The link reaches the markup through this owner, and list 0 takes its style from markup
        // leader 0. The link keeps a plain pointer, so the owner is declared first and is
        // destroyed after it.
        RkKRiMarkup owner;
        owner.SetSourceMarkup(markup);

        RkKLinkRiGi link;
        link.Owner = &owner;
        SetFrame(link, 0, 0, 10, 4);
        AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
        buffer.Clear();
        EXPECT_TRUE(Draw(link));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_FALSE(entries.empty());
        if (row.stipple) {
            // The stipple block must enclose everything drawn for the leader, hence the checks on
            // the very first and very last entry.
            EXPECT_EQ(entries.front().kind, EntryKind::StippleBegin);
            EXPECT_EQ(entries.front().value, dashed);
            EXPECT_EQ(entries.back().kind, EntryKind::StippleEnd);
        } else {
            EXPECT_EQ(CountOf(buffer, EntryKind::StippleBegin), 0u);
        }
        // The markup has one leader, so index 1 is out of range and no block is opened, whatever
        // style leader 0 has.
        EXPECT_EQ(BeginLeaderLineStipple(&owner, 1, buffer), false);
    }
    RkMarkupTessData scratch;
    EXPECT_FALSE(BeginLeaderLineStipple(nullptr, 0, scratch));
    // An owner without a source markup is treated like a null owner.
    RkKRiMarkup bare;
    EXPECT_FALSE(BeginLeaderLineStipple(&bare, 0, scratch));
}

TEST_F(LeaderDrawingTest, EntriesSkipLeadersAndMoveTheirPolyline) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
    AddLeader(link, {Point3(-40, 30, 0), Point3(-30, 2, 0)});
    auto* skipped = new RkMarkupTessLeaderEntry();
    skipped->Draw = 1;
    // Skip wins over Draw, which is set on both entries.
    skipped->Skip = 1;
    auto* moved = new RkMarkupTessLeaderEntry();
    moved->Draw = 1;
    moved->ApplyMatrix = 1;
    moved->Matrix.SetTranslation(0.0, 100.0, 0.0);
    // Entries pair with leaders by index, so the order of these two calls decides that leader 0 is
    // skipped and leader 1 is moved.
    parameters.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>(skipped));
    parameters.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>(moved));
    EXPECT_TRUE(Draw(link));
    std::vector<std::vector<Point3>> lines;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        if (e.kind == EntryKind::PolyLine) {
            lines.push_back(e.raw);
        }
    }
    // Only leader 1: its joining piece from the moved last point, its list
    // under the entry's matrix.
    ASSERT_EQ(lines.size(), 2u);
    // The translation by 100 in y takes (-30, 2) to (-30, 102). The joining piece is written from
    // the frame outward, so the leader's point is its last one.
    ExpectPoint(lines[0].back(), -30, 102);
    ExpectPoint(lines[1][0], -40, 130);
    ExpectPoint(lines[1][1], -30, 102);
}

TEST_F(LeaderDrawingTest, SubListJoinsTheFarEnd) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
    RkKLinkRiGi::ListPtr list;
    ASSERT_TRUE(link.GetLeader(0, list));
    // The sub-list has to be created before SubList() is used. The pointer from GetLeader shares
    // the link's own list, so the points added here are seen by the draw.
    list->CreateSubList();
    list->SubList()->AppendPoint(Point3(60, 60, 0));
    list->SubList()->AppendPoint(Point3(50, 40, 0));
    EXPECT_TRUE(Draw(link));
    const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_FALSE(entries.empty());
    const BufferEntry& sub = entries.back();
    ASSERT_EQ(sub.kind, EntryKind::PolyLine);
    // Two points were added but three are drawn: the main list's first point, (40, 30), is
    // appended so that the branch meets the leader's far end.
    ASSERT_EQ(sub.raw.size(), 3u);
    ExpectPoint(sub.raw[0], 60, 60);
    ExpectPoint(sub.raw[2], 40, 30);
}

TEST_F(LeaderDrawingTest, DefaultFirstArrowStandsInForAMissingOne) {
    // Recounts whatever the shared buffer holds at the time of the call, so the buffer is cleared
    // before each new draw.
    auto arrowLines = [this]() {
        std::size_t n = 0;
        for (const BufferEntry& e : DecodeBuffer(buffer)) {
            n += e.kind == EntryKind::PolyLine && e.raw.size() == 3 ? 1 : 0;
        }
        return n;
    };
    RkKLinkRiGi link;
    AddLeader(link, {Point3(10, 0, 0)});
    EXPECT_TRUE(Draw(link));
    EXPECT_EQ(arrowLines(), 0u);
    buffer.Clear();
    const RkgCountedPtr<RkKRiArrow> arrow(new RkKRiArrow(0));
    EXPECT_TRUE(Draw(link, Point3(0, 0, 1), nullptr, 0, &arrow));
    EXPECT_EQ(arrowLines(), 1u);
    // The list's own arrow wins over the default.
    RkKLinkRiGi own;
    // Arrow 1 does not produce a three-point polyline, while the default arrow 0 does. A count of
    // 0 therefore shows that the default was not used.
    AddLeader(own, {Point3(10, 0, 0)}, 1);
    buffer.Clear();
    EXPECT_TRUE(own.DrawLeaders(buffer, parameters, state, Point3(), lineColor, nullptr, 2.0f, 0, Point3(0, 0, 1),
                                nullptr, nullptr, 0, &arrow));
    EXPECT_EQ(arrowLines(), 0u);
}

TEST_F(LeaderDrawingTest, ClipRequestYieldsToTheLinkClipFlag) {
    // A leader aimed at the frame's centre: clipped, it stops at the frame's
    // right side; unclipped, it runs to the centre.
    struct Row {
        std::uint8_t linkClip;
        std::uint8_t requested;
        double endX;
    };
    // Clipping needs both the link's flag and the request. With a frame from x = 0 to 10 the end
    // is at 10 when both are set and at the centre, 5, when either is 0.
    const Row table[] = {{1, 1, 10.0}, {0, 1, 5.0}, {1, 0, 5.0}};
    for (const Row& row : table) {
        SCOPED_TRACE(static_cast<int>(row.linkClip) * 10 + row.requested);
        RkKLinkRiGi link;
        SetFrame(link, 0, 0, 10, 4);
        link.ClipFlag = row.linkClip;
        AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
        buffer.Clear();
        EXPECT_TRUE(link.DrawLeaders(buffer, parameters, state, Point3(), lineColor, nullptr, 2.0f, 0,
                                     Point3(0, 0, 1), nullptr, nullptr, row.requested, nullptr));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_FALSE(entries.empty());
        ASSERT_EQ(entries[0].kind, EntryKind::PolyLine);
        // The leader comes in from x = 30, so the smallest x of the joining piece is its frame
        // end, whichever way the piece is written.
        double nearest = 1e9;
        for (const Point3& p : entries[0].raw) {
            nearest = std::min(nearest, p.x);
        }
        EXPECT_NEAR(nearest, row.endX, 1e-9);
    }
}

TEST_F(LeaderDrawingTest, SeparateBuffersGetOneNewBufferPerLeader) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    AddLeader(link, {Point3(40, 30, 0), Point3(30, 2, 0)});
    AddLeader(link, {Point3(-40, 30, 0), Point3(-30, 2, 0)});
    parameters.SeparateBuffers = 1;
    // The same buffer is put in three times, one more than there are leaders, so a size of 2 shows
    // that the array was rebuilt rather than extended or partly overwritten. Holding a reference
    // here keeps the old buffer alive, so its address cannot be reused by a new one and the
    // comparison below stays meaningful.
    RkgCountedPtr<RkMarkupTessData> stale(new RkMarkupTessData());
    for (int k = 0; k < 3; ++k) {
        parameters.LeaderBuffers.Append(stale);
    }
    const std::uint8_t color[3] = {10, 20, 30};
    EXPECT_TRUE(Draw(link, Point3(0, 0, 1), color));
    ASSERT_EQ(parameters.LeaderBuffers.size, 2u);
    EXPECT_NE(parameters.LeaderBuffers.data[0].GetPointer(), parameters.LeaderBuffers.data[1].GetPointer());
    for (std::uint32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const RkMarkupTessData& own = *parameters.LeaderBuffers.data[k];
        EXPECT_NE(&own, stale.GetPointer());
        const std::vector<BufferEntry> entries = DecodeBuffer(own);
        ASSERT_FALSE(entries.empty());
        // Each buffer has to carry the colour itself, as its first entry, because it no longer
        // follows anything written to the common buffer.
        EXPECT_EQ(entries.front().kind, EntryKind::Color);
        EXPECT_EQ(entries.front().rgb[0], 10);
        EXPECT_EQ(entries.front().rgb[2], 30);
        EXPECT_GE(CountOf(own, EntryKind::PolyLine), 2u);
    }
    // In this mode the leader lines go only to the separate buffers, and the replaced one is left
    // untouched.
    EXPECT_EQ(CountOf(buffer, EntryKind::PolyLine), 0u);
    EXPECT_EQ(stale->Codes().size, 0u);
}

}  // namespace
