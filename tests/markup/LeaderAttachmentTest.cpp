// Leader attachment: stubs on the frame and on the boxes, the nearer side of
// the row-end codes, the alignment on the note's lines, the joining segments
// clipped at the frame, the primary and the secondary boxes, the landing and
// its flip, and the stub-clipping flag around the stub piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/standards/RkStandard.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/leaders/RkKLinkRiGi.h"
#include "markup/richtext/RkBaseRichText.h"
#include "markup/richtext/RkLinesRichText.h"
#include "support/MarkupBufferEntries.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

// The tolerance of 1e-9 suits coordinates computed in double. Callers pass a wider one where float
// widths enter the result.
void ExpectPoint(const Point3& actual, double x, double y, double z = 0.0, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// The corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0), and the anchor codes follow them: 0, 20,
// 22, 2. With y0 below y1, codes 0 to 2 are thus a box's lower side, while on a frame codes 20 to
// 22 are the lower side.
RkKQuad Box(double x0, double y0, double x1, double y1) {
    RkKQuad quad;
    quad.SetCorner(0, Point3(x0, y0, 0.0));
    quad.SetCorner(1, Point3(x0, y1, 0.0));
    quad.SetCorner(2, Point3(x1, y1, 0.0));
    quad.SetCorner(3, Point3(x1, y0, 0.0));
    return quad;
}

// The row and quad counts come first because SetCorner addresses a corner by row, quad and index,
// and the quad has to exist by then.
void SetRow(RkKQuadRows& rows, const std::vector<RkKQuad>& boxes) {
    rows.SetRowCount(1);
    rows.SetQuadCount(0, static_cast<std::uint32_t>(boxes.size()));
    for (std::uint32_t b = 0; b < boxes.size(); ++b) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            rows.SetCorner(0, b, c, boxes[b].corners[c]);
        }
    }
}

// Type 1 makes the frame count as present; a link that skips this helper has no valid frame. Boxes
// mode stays as it is, so a test can have a frame and boxes at once.
void SetFrame(RkKLinkRiGi& link, float x, float y, float w, float h) {
    link.Frame.BoxX = x;
    link.Frame.BoxY = y;
    link.Frame.BoxWidth = w;
    link.Frame.BoxHeight = h;
    link.Frame.SetType(1);
}

// A stub record holding `value` for each (box, code).
RkgCountedPtr<RkMemoryManageableObject> Stubs(std::initializer_list<std::pair<std::int32_t, std::int32_t>> keys,
                                              double value) {
    auto* stub = new RkMarkupLeaderStub();
    for (const auto& [box, code] : keys) {
        // The key is box * 32 + code, with 31 standing for code -1. Box 2 with code 0 gives 64,
        // box 1 with code -1 gives 63. Codes up to 23 stay below 31, so keys of different boxes
        // cannot meet.
        const std::uint32_t kind = code == -1 ? 31u : static_cast<std::uint32_t>(code);
        const std::uint32_t key = static_cast<std::uint32_t>(box) * 32 + kind;
        stub->AddValues(&value, &key, 1);
    }
    return RkgCountedPtr<RkMemoryManageableObject>(stub);
}

// One leader list through the points (far end first) with its codes.
std::int32_t AddLeader(RkKLinkRiGi& link, std::initializer_list<Point3> points, std::int32_t box, std::int32_t code) {
    // The first point is read without a check, so the list must not be empty. It opens the leader
    // and yields the index that the later points and the anchor codes need.
    auto it = points.begin();
    const std::int32_t i = link.AddLeader(*it, -1, -1);
    for (++it; it != points.end(); ++it) {
        link.AddLeaderPoint(i, *it);
    }
    // The leader was opened with -1 for both codes; the real box and code are set once its points
    // are in.
    link.SetLeaderAnchorCodes(i, box, code);
    return i;
}

// Collects polylines only and takes their raw points, in drawing order, so tests can tell the stub
// piece from the joining segment by index.
std::vector<std::vector<Point3>> Polylines(const RkMarkupTessData& buffer) {
    std::vector<std::vector<Point3>> out;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        if (e.kind == EntryKind::PolyLine) {
            out.push_back(e.raw);
        }
    }
    return out;
}

// An element of a rich-text line of a given width and ascent.
class SizedElement : public RkBaseRichText {
public:
    SizedElement(float width, float ascent) : elementWidth(width), elementAscent(ascent) {}
    float ElementWidth() const override { return elementWidth; }
    // Ascent and height get the same value, so a line's ascent in the tests is exactly the number
    // given to the constructor.
    float Layout(const RkMarkupTessParam&, RichTextLayoutState& state) override {
        state.ascent = elementAscent;
        state.height = elementAscent;
        return elementWidth;
    }

private:
    float elementWidth;
    float elementAscent;
};

// The ascents grow by 2 per line, giving 2, 4, 6 for three lines. Being all different, they show
// which line an alignment used.
RkgCountedPtr<RkLinesRichText> Lines(std::initializer_list<float> widths, bool layout = true) {
    RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
    float ascent = 2.0f;
    for (const float w : widths) {
        lines->AddLine(RkgCountedPtr<RkBaseRichText>(new SizedElement(w, ascent)));
        ascent += 2.0f;
    }
    if (layout) {
        RkMarkupTessParam parameters;
        RichTextLayoutState state;
        lines->Layout(parameters, state);
    }
    return lines;
}

class LeaderAttachmentTest : public ::testing::Test {
protected:
    // Switches the text scale off, so stub lengths and widths count as written. Tests that need a
    // scale switch it on themselves.
    LeaderAttachmentTest() { parameters.UseTextScale = 0; }

    // The attach point and the polylines of leader i's joining piece.
    Point3 Attach(RkKLinkRiGi& link, std::int32_t i, std::uint8_t clip, Point3 attach = Point3(-99, -99, -99)) {
        // `attach` is passed by value and returned, so a caller gets its own start value back when
        // the drawing sets no attach point. The default of -99 lies far from the figures used here
        // and makes that visible.
        RkgArray<Point3> points;
        RkgCountedPtr<RkKRiArrow> arrow;
        EXPECT_TRUE(link.GetLeaderPoints(i, points, arrow));
        Point3 last;
        // Draws into the fixture's buffer, which keeps earlier pieces. A test that counts
        // polylines after a second call has to clear it first.
        link.DrawLeaderAttachment(buffer, parameters, state, i, last, Point3(), true, points, nullptr, attach, clip);
        return attach;
    }

    RkMarkupTessParam parameters;
    RkKGraphicState state;
    RkMarkupTessData buffer;
};

// Codes 13 and 23 leave the side open. The reference point picks it, and the code is rewritten to
// the chosen side: 10 or 12 for the middle row, 22 in the bottom-row example.
TEST_F(LeaderAttachmentTest, RowEndCodesTakeTheNearerSideRightOnATie) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    AddLeader(link, {Point3(0, 0, 0)}, 0, 13);
    // Lengths are stored under 10 and 12 and not under 13, so the lookup has to use the code after
    // the side was chosen.
    link.SetLeaderLinkedObject(0, Stubs({{0, 12}, {0, 10}}, 3.0));
    struct Row {
        Point3 reference;
        std::int32_t code;
        double scale;
        std::int32_t becomes;
        double x;
        double y;
    };
    const Row table[] = {
        {Point3(5, 7, 0), 13, 1.0, 12, 13, 2},   // tie: right, stub 3 to the right
        {Point3(-1, 2, 0), 13, 1.0, 10, -3, 2},  // nearer the left
        {Point3(5, 7, 0), 13, 2.0, 12, 16, 2},   // the scale applies
        {Point3(5, -9, 0), 23, 1.0, 22, 10, 0},  // bottom row, no stored value: the side point
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.becomes);
        // The frame spans x from 0 to 10. At scale 1 the right stub ends at 10 + 3 = 13; at scale
        // 2 the stub doubles and ends at 10 + 6 = 16.
        parameters.UseTextScale = row.scale != 1.0 ? 1 : 0;
        parameters.TextScale = row.scale;
        std::int32_t code = row.code;
        Point3 out;
        ASSERT_TRUE(link.ComputeFrameSideStub(0, code, state, parameters, row.reference, out));
        EXPECT_EQ(code, row.becomes);
        ExpectPoint(out, row.x, row.y);
    }
    // Code 12 already names a side, so there is nothing to choose and the call returns false.
    std::int32_t code = 12;
    Point3 out;
    EXPECT_FALSE(link.ComputeFrameSideStub(0, code, state, parameters, Point3(), out));
    code = 13;
    // Leader 1 does not exist. The call fails and leaves the caller's code at 13, so the code can
    // still be used afterwards.
    EXPECT_FALSE(link.ComputeFrameSideStub(1, code, state, parameters, Point3(), out));
    EXPECT_EQ(code, 13);

    // The same rule on a row of boxes: ends at codes 10 and 12 of the row.
    link.BoxesMode = 1;
    // The two boxes act as one row from 0 to 10. The right end belongs to the second box, but its
    // stub length is found under box 0, the box passed in: 10 + 3 = 13.
    SetRow(link.PrimaryBoxes, {Box(0, 0, 4, 4), Box(4, 0, 10, 4)});
    std::int32_t boxCode = 13;
    parameters.UseTextScale = 0;
    ASSERT_TRUE(link.ComputeBoxSideStub(0, 0, boxCode, state, parameters, Point3(5, 9, 0), out));
    EXPECT_EQ(boxCode, 12);
    ExpectPoint(out, 13, 2);
    boxCode = 13;
    ASSERT_TRUE(link.ComputeBoxSideStub(0, 0, boxCode, state, parameters, Point3(1, 2, 0), out));
    EXPECT_EQ(boxCode, 10);
    ExpectPoint(out, -3, 2);
    // The centre code is no row end either, so it is refused in the same way as 12 was for the
    // frame.
    boxCode = 11;
    EXPECT_FALSE(link.ComputeBoxSideStub(0, 0, boxCode, state, parameters, Point3(), out));
}

// A stub leaves a box sideways only: the left codes go to x = 0 - 2 and the right codes to x = 10
// + 2, while y stays at the anchor point.
TEST_F(LeaderAttachmentTest, BoxStubsOnlyForTheSideCodes) {
    RkKLinkRiGi link;
    link.BoxesMode = 1;
    SetRow(link.PrimaryBoxes, {Box(0, 0, 10, 4)});
    // Codes 1, 11 and 21 have a length too, so the false expected for them comes from the code
    // itself and not from a missing value.
    const auto stubs = Stubs({{0, 0}, {0, 1}, {0, 2}, {0, 10}, {0, 11}, {0, 12}, {0, 20}, {0, 21}, {0, 22}}, 2.0);
    // A plain pointer into the object held by `stubs`, which has to stay alive as long as `record`
    // is used.
    const auto* record = dynamic_cast<const RkMarkupLeaderStub*>(stubs.GetPointer());
    struct Row {
        std::int32_t code;
        bool stub;
        double x;
        double y;
    };
    const Row table[] = {{0, true, -2, 0},  {1, false, 0, 0},  {2, true, 12, 0},  {10, true, -2, 2},
                         {11, false, 0, 0}, {12, true, 12, 2}, {20, true, -2, 4}, {21, false, 0, 0},
                         {22, true, 12, 4}, {23, false, 0, 0}, {-1, false, 0, 0}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.code);
        Point3 out(-7, -7, -7);
        EXPECT_EQ(link.ComputeBoxStub(state, parameters, 0, row.code, record, out), row.stub);
        if (row.stub) {
            ExpectPoint(out, row.x, row.y);
        }
    }
    Point3 out;
    // Three reasons for no stub although code 12 is a side code: no record, a box index past the
    // row, and boxes mode switched off.
    EXPECT_FALSE(link.ComputeBoxStub(state, parameters, 0, 12, nullptr, out));
    EXPECT_FALSE(link.ComputeBoxStub(state, parameters, 1, 12, record, out));
    link.BoxesMode = 0;
    EXPECT_FALSE(link.ComputeBoxStub(state, parameters, 0, 12, record, out));
}

TEST_F(LeaderAttachmentTest, FrameStubsNeverForCentreNoneOrLastRowEnd) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    // Codes 11, -1 and 23 get a length here and are still refused. Code 21 has none, so in the
    // loop below it covers the missing value.
    const auto stubs = Stubs({{0, 11}, {0, 12}, {0, -1}, {0, 23}, {0, 20}}, 3.0);
    const auto* record = dynamic_cast<const RkMarkupLeaderStub*>(stubs.GetPointer());
    Point3 out(-7, -7, -7);
    // `out` must keep its -7 on each refusal, so a caller can prepare a fallback point in it
    // before the call.
    for (const std::int32_t code : {11, -1, 23, 21}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(link.ComputeFrameStub(state, parameters, code, record, out));
        ExpectPoint(out, -7, -7, -7);
    }
    ASSERT_TRUE(link.ComputeFrameStub(state, parameters, 12, record, out));
    ExpectPoint(out, 13, 2);
    EXPECT_FALSE(link.ComputeFrameStub(state, parameters, 12, nullptr, out));
    // A stored length of 0 counts as no stub: the call returns false instead of giving a stub of
    // no length.
    const auto zero = Stubs({{0, 12}}, 0.0);
    EXPECT_FALSE(link.ComputeFrameStub(state, parameters, 12,
                                       dynamic_cast<const RkMarkupLeaderStub*>(zero.GetPointer()), out));
    // In boxes mode the frame gives no stub even for a code and record that worked above;
    // ComputeBoxStub covers that mode.
    link.BoxesMode = 1;
    EXPECT_FALSE(link.ComputeFrameStub(state, parameters, 12, record, out));

    // Through a whole attachment: the stub end becomes the attach point, and
    // code 11 draws only the joining segment.
    RkKLinkRiGi drawn;
    // Both leaders end at the same point and share one stub record, so the difference in the
    // results comes from codes 12 and 11 alone.
    SetFrame(drawn, 0, 0, 10, 4);
    AddLeader(drawn, {Point3(40, 2, 0)}, 0, 12);
    AddLeader(drawn, {Point3(40, 2, 0)}, 0, 11);
    drawn.SetLeaderLinkedObject(0, stubs);
    drawn.SetLeaderLinkedObject(1, stubs);
    // The frame's right middle is (10, 2) and the stub of 3 moves it to (13, 2). The two polylines
    // are the stub and the joining segment.
    ExpectPoint(Attach(drawn, 0, 0), 13, 2);
    EXPECT_EQ(Polylines(buffer).size(), 2u);
    buffer.Clear();
    ExpectPoint(Attach(drawn, 1, 0), 5, 2);
    EXPECT_EQ(Polylines(buffer).size(), 1u);
}

// The anchor is pulled back from the full width of 50 to the end of the line it belongs to. The
// code's row picks that line: first, middle or last.
TEST_F(LeaderAttachmentTest, LineEndAlignmentMovesToTheLineLength) {
    const Point3 right(1, 0, 0);
    struct Row {
        const char* name;
        std::vector<float> widths;
        std::int32_t code;
        // Distance to the left, 50 minus the line's length. With an even count the longer of the
        // two middle lines counts, cut to a whole number: 20.5 and 31.9 give 31 and so 19, while
        // 30.7 and 30.2 both give 30 and so 20.
        double moved;
    };
    const Row table[] = {
        {"middle of three", {10, 40, 20}, 12, 10},
        {"first line", {10, 40, 20}, 2, 40},
        {"last line", {10, 40, 20}, 22, 30},
        {"centre untouched", {10, 40, 20}, 11, 0},
        {"even count, whole-number tie", {10, 30.7f, 30.2f, 5}, 12, 20},
        {"even count, larger lower line", {10, 20.5f, 31.9f, 5}, 12, 19},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
        for (const float w : row.widths) {
            lines->AddLine(RkgCountedPtr<RkBaseRichText>(new SizedElement(w, 2.0f)));
        }
        RichTextLayoutState layoutState;
        lines->Layout(parameters, layoutState);
        Point3 point(50, 10, 0);
        // `right` is the direction of the text line. The anchor moves against it, so y stays at
        // 10.
        AlignAnchorToLineEnd(row.code, right, 50.0f, lines.GetPointer(), point);
        ExpectPoint(point, 50 - row.moved, 10, 0, 1e-5);
    }
}

TEST_F(LeaderAttachmentTest, LineHeightAlignmentUsesFirstAndLastAscent) {
    // Ascents 2, 4, 6 from the top line down.
    const RkgCountedPtr<RkLinesRichText> lines = Lines({10, 40, 20});
    const Point3 down(0, -1, 0);
    struct Row {
        std::int32_t code;
        double y;
    };
    // The top row moves down by half the first ascent, 10 - 2 / 2 = 9, and the bottom row up by
    // half the last one, 10 + 6 / 2 = 13. Codes 12 and 1 leave the point alone.
    const Row table[] = {{0, 9}, {2, 9}, {20, 13}, {22, 13}, {12, 10}, {1, 10}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.code);
        Point3 point(0, 10, 0);
        AlignAnchorToLineHeight(row.code, down, lines.GetPointer(), point);
        ExpectPoint(point, 0, row.y);
    }
}

// The same leader is attached three times, changing one condition at a time, to show that the
// shift along the line needs both the hidden frame and text kind 0.
TEST_F(LeaderAttachmentTest, AttachmentAlignsOnAHiddenFrameOfANote) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 50, 20);
    // Without a visible border the leader should end at the text and not at the frame's edge. Code
    // 12 picks the middle line, which is 40 long.
    link.Frame.SetHidden(true);
    const RkgCountedPtr<RkLinesRichText> lines = Lines({10, 40, 20});
    link.RichText = lines.GetPointer();
    AddLeader(link, {Point3(100, 10, 0)}, 0, 12);
    // Text kind 0: along the line; the frame's right middle (50, 10) moves
    // left by 50 - 40.
    ExpectPoint(Attach(link, 0, 0), 40, 10, 0, 1e-6);
    // Text kind 5 takes only the height rule (nothing for code 12).
    link.TextKind = 5;
    ExpectPoint(Attach(link, 0, 0), 50, 10, 0, 1e-6);
    // A drawn frame takes none.
    link.TextKind = 0;
    link.Frame.SetHidden(false);
    ExpectPoint(Attach(link, 0, 0), 50, 10, 0, 1e-6);
}

// The clip flag changes what is drawn but not the attach point, which is the frame's centre (10,
// 5) in both calls.
TEST_F(LeaderAttachmentTest, ClipFlagClearDrawsTheSegmentWhole) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 20, 10);
    AddLeader(link, {Point3(60, 40, 0), Point3(50, 5, 0)}, 0, 11);
    ExpectPoint(Attach(link, 0, 0), 10, 5);
    const auto lines = Polylines(buffer);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    // Unclipped, the piece runs from the attach point out to the leader's last point. The clipped
    // piece below runs the other way, from the leader to the frame's edge at x = 20.
    ExpectPoint(lines[0][0], 10, 5);
    ExpectPoint(lines[0][1], 50, 5);

    // With the clip flag the piece inside the frame is cut off.
    buffer.Clear();
    ExpectPoint(Attach(link, 0, 1), 10, 5);
    const auto clipped = Polylines(buffer);
    ASSERT_EQ(clipped.size(), 1u);
    ExpectPoint(clipped[0][0], 50, 5);
    ExpectPoint(clipped[0][1], 20, 5);
}

// The joining segment from x = 40 to x = 10 passes the secondary box between 30 and 20. It is left
// out there, which gives the two pieces 40 to 30 and 20 to 10.
TEST_F(LeaderAttachmentTest, SecondaryRowSplitsTheJoiningSegment) {
    RkKLinkRiGi link;
    link.BoxesMode = 1;
    SetRow(link.PrimaryBoxes, {Box(0, 0, 10, 10)});
    SetRow(link.SecondaryBoxes, {Box(20, 0, 30, 10)});
    AddLeader(link, {Point3(40, 5, 0)}, 0, 12);
    ExpectPoint(Attach(link, 0, 1), 10, 5);
    const auto lines = Polylines(buffer);
    ASSERT_EQ(lines.size(), 2u);
    ExpectPoint(lines[0][0], 40, 5);
    ExpectPoint(lines[0][1], 30, 5);
    ExpectPoint(lines[1][0], 20, 5);
    ExpectPoint(lines[1][1], 10, 5);

    // Two secondary rows: the secondary boxes are not looked at.
    buffer.Clear();
    // Only the row count changes. With two rows the segment is drawn straight through the box from
    // 20 to 30.
    link.SecondaryBoxes.SetRowCount(2);
    Attach(link, 0, 1);
    const auto whole = Polylines(buffer);
    ASSERT_EQ(whole.size(), 1u);
    ExpectPoint(whole[0][0], 40, 5);
    ExpectPoint(whole[0][1], 10, 5);
}

TEST_F(LeaderAttachmentTest, SecondaryRowSplitsASegmentWithoutPrimaryCrossing) {
    // A primary box behind the leader's last point drops the lone crossing
    // at the target box: the secondary crossings alone extend the list.
    RkKLinkRiGi link;
    link.BoxesMode = 1;
    // The leader attaches to the first box at x = 0. The second box, from 50 to 60, lies beyond
    // the leader's end at 40, so the segment does not cross it.
    SetRow(link.PrimaryBoxes, {Box(-10, 0, 0, 10), Box(50, 0, 60, 10)});
    SetRow(link.SecondaryBoxes, {Box(20, 0, 30, 10)});
    AddLeader(link, {Point3(40, 5, 0)}, 0, 12);
    ExpectPoint(Attach(link, 0, 1), 0, 5);
    const auto lines = Polylines(buffer);
    // The points are used in pairs. From 40, 30 and 20 only the first two make a piece; 20 has no
    // partner, so nothing is drawn from there on to the attach point.
    ASSERT_EQ(lines.size(), 1u);
    // X = from, then the secondary crossings 30 and 20: the piece 40 -> 30.
    ExpectPoint(lines[0][0], 40, 5);
    ExpectPoint(lines[0][1], 30, 5);
}

// The stub starts at the first box's right middle, (10, 5), and ends at 10 + 5 = 15, which is
// inside the second box.
TEST_F(LeaderAttachmentTest, StubInsidePrimaryBoxesShrinksToItsStart) {
    RkKLinkRiGi link;
    link.BoxesMode = 1;
    SetRow(link.PrimaryBoxes, {Box(0, 0, 10, 10), Box(10, 0, 20, 10)});
    AddLeader(link, {Point3(40, 5, 0)}, 0, 12);
    link.SetLeaderLinkedObject(0, Stubs({{0, 12}}, 5.0));
    // The attach point is still the full stub end at 15, although the stub piece itself is not
    // visible.
    ExpectPoint(Attach(link, 0, 1), 15, 5);
    // The flag is read without a link object, so it is shared. Left on, it would affect the box
    // queries of later drawings.
    EXPECT_FALSE(palvex::detail::IsStubClippingOn());
    const auto lines = Polylines(buffer);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 2u);
    // The stub piece is still written as a polyline, but with two equal points, so the number of
    // polylines stays 2 and the joining segment is the second one.
    ExpectPoint(lines[0][0], 15, 5);
    ExpectPoint(lines[0][1], 15, 5);
    // The joining segment stops at the second box.
    ExpectPoint(lines[1][0], 40, 5);
    ExpectPoint(lines[1][1], 20, 5);
}

// The frame ends at x = 20 and the box at x = 25. The leader aims at the frame, but the line stops
// at the box's edge, 5 before its target.
TEST_F(LeaderAttachmentTest, FrameOptionInBoxesModeAttachesToTheFrameCutAtTheBoxes) {
    RkKLinkRiGi link;
    link.BoxesMode = 1;
    SetFrame(link, 0, 0, 20, 10);
    SetRow(link.PrimaryBoxes, {Box(15, 0, 25, 10)});
    AddLeader(link, {Point3(40, 5, 0)}, 0, 12);
    link.SetLeaderLinkedObject(0, Stubs({{0, 12}}, 5.0));
    // The option lives in the fixture's parameters, so it has to be cleared again before the
    // second half of the test.
    parameters.Options = RkMarkupTessParam::kOptionUseFrame;
    // The attach point is 20 and not 25: a length for code 12 is stored, but the frame gives no
    // stub in boxes mode.
    ExpectPoint(Attach(link, 0, 1), 20, 5);
    const auto lines = Polylines(buffer);
    ASSERT_EQ(lines.size(), 1u);
    ExpectPoint(lines[0][0], 40, 5);
    ExpectPoint(lines[0][1], 25, 5);

    // Without the option: the box's point with its stub.
    buffer.Clear();
    parameters.Options = 0;
    // Now the box counts: its right middle at 25 plus the stub of 5 gives 30.
    ExpectPoint(Attach(link, 0, 1), 30, 5);
}

TEST_F(LeaderAttachmentTest, NoTargetKeepsThePreviousAttachPoint) {
    RkKLinkRiGi link;
    link.BoxesMode = 1;
    SetRow(link.PrimaryBoxes, {Box(0, 0, 10, 10)});
    // The row holds one box, so box 3 does not exist and the attach point passed in comes back
    // unchanged.
    AddLeader(link, {Point3(40, 5, 0)}, 3, 12);
    ExpectPoint(Attach(link, 0, 0, Point3(1, 2, 0)), 1, 2);
    // Frame path without a valid frame and with a normal: nothing drawn.
    RkKLinkRiGi invalid;
    AddLeader(invalid, {Point3(40, 5, 0)}, 0, 12);
    buffer.Clear();
    // Code 12 alone is not enough: no frame was set, so there is no side to attach to.
    ExpectPoint(Attach(invalid, 0, 1, Point3(1, 2, 0)), 1, 2);
    EXPECT_TRUE(Polylines(buffer).empty());
    // An empty list (a leader read without positions) draws nothing.
    RkKLinkRiGi empty;
    SetFrame(empty, 0, 0, 20, 10);
    empty.AddLeader(Point3(), -1, -1);
    RkgArray<Point3> none;
    // Start values that no result here would produce. They show that an empty point list returns
    // before either the last or the attach point is written.
    Point3 last(-5, -5, -5);
    Point3 attach(1, 2, 0);
    empty.DrawLeaderAttachment(buffer, parameters, state, 0, last, Point3(), false, none, nullptr, attach, 1);
    ExpectPoint(attach, 1, 2);
    ExpectPoint(last, -5, -5, -5);
    EXPECT_TRUE(Polylines(buffer).empty());
}

// `last` reports the leader's final point after the entry's matrix: (40, 5) moved by 10 in y gives
// (40, 15).
TEST_F(LeaderAttachmentTest, EntryMatrixMovesTheLastPoint) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 20, 10);
    AddLeader(link, {Point3(40, 5, 0)}, 0, 12);
    RkMarkupTessLeaderEntry entry;
    entry.Matrix.SetTranslation(0.0, 10.0, 0.0);
    entry.ApplyMatrix = 1;
    RkgArray<Point3> points;
    RkgCountedPtr<RkKRiArrow> arrow;
    ASSERT_TRUE(link.GetLeaderPoints(0, points, arrow));
    Point3 last;
    Point3 attach;
    link.DrawLeaderAttachment(buffer, parameters, state, 0, last, Point3(), true, points, &entry, attach, 0);
    ExpectPoint(last, 40, 15);
    entry.ApplyMatrix = 0;
    // The matrix is still in the entry; ApplyMatrix alone decides whether it is used, so the point
    // is back at (40, 5).
    link.DrawLeaderAttachment(buffer, parameters, state, 0, last, Point3(), true, points, &entry, attach, 0);
    ExpectPoint(last, 40, 5);
}

// The direction of the last segment picks the side of the text. The attach point takes its x from
// that side and its y from the segment's line, so the landing goes on straight.
TEST_F(LeaderAttachmentTest, LandingAttachesAtTheSideFacingTheLeader) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
        std::uint8_t flip;
        Point3 attach;
        // The points expected after the call; an empty list means they must stay as given. In the
        // flipped row all but the first are mirrored about the text's middle x = 10: 50 becomes 20
        // - 50 = -30, and 40 becomes -20.
        std::vector<Point3> moved;
    };
    const Row table[] = {
        // Last segment runs left: the right side's middle (20, 5), dropped
        // onto the segment's line y = 30.
        {"runs left", {Point3(60, 40, 0), Point3(50, 30, 0), Point3(40, 30, 0)}, 0, Point3(20, 30, 0), {}},
        // Runs right: the left side's middle.
        {"runs right", {Point3(-60, 40, 0), Point3(-50, 30, 0), Point3(-40, 30, 0)}, 0, Point3(0, 30, 0), {}},
        // Runs left with the leader coming back from the left: flipped over
        // the text to its left side.
        {"flipped",
         {Point3(30, 40, 0), Point3(50, 30, 0), Point3(40, 30, 0)},
         1,
         Point3(0, 30, 0),
         {Point3(30, 40, 0), Point3(-30, 30, 0), Point3(-20, 30, 0)}},
        // The same without the flip flag stays on the right.
        {"not flipped", {Point3(30, 40, 0), Point3(50, 30, 0), Point3(40, 30, 0)}, 0, Point3(20, 30, 0), {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        RkKLinkRiGi link;
        SetFrame(link, 0, 0, 20, 10);
        // UseOffset is the parameter that allows the flip. It is set for each row, so the flipped
        // row does not affect the one after it.
        parameters.UseOffset = row.flip;
        RkgArray<Point3> points;
        for (const Point3& p : row.points) {
            points.Append(p);
        }
        // A buffer for each row, so the count of one polyline below is not raised by earlier rows.
        RkMarkupTessData landing;
        Point3 attach;
        // `points` is changed in place when the landing flips, so the caller has to draw the
        // leader from the points as they are after this call.
        link.DrawLeaderLanding(landing, parameters, state, points, Point3(), attach, nullptr, nullptr);
        ExpectPoint(attach, row.attach.x, row.attach.y);
        const std::vector<Point3>& moved = row.moved.empty() ? row.points : row.moved;
        for (std::uint32_t k = 0; k < moved.size(); ++k) {
            ExpectPoint(points.data[k], moved[k].x, moved[k].y);
        }
        const auto lines = Polylines(landing);
        ASSERT_EQ(lines.size(), 1u);
        // The landing starts at the leader's last point as it is after a possible flip and ends at
        // the attach point.
        ExpectPoint(lines[0][0], points.data[2].x, points.data[2].y);
        ExpectPoint(lines[0][1], attach.x, attach.y);
    }
}

TEST_F(LeaderAttachmentTest, LandingInsideTheTextDrawsNoPiece) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 20, 10);
    RkgArray<Point3> points;
    points.Append(Point3(60, 40, 0));
    points.Append(Point3(15, 5, 0));
    // The last segment, from x = 15 to x = 5, lies inside the text. It runs left, so the right
    // side is still chosen, but no line is drawn back across the text to reach it.
    points.Append(Point3(5, 5, 0));
    Point3 attach;
    link.DrawLeaderLanding(buffer, parameters, state, points, Point3(), attach, nullptr, nullptr);
    EXPECT_TRUE(Polylines(buffer).empty());
    // The right side's middle, on the line of the last segment.
    ExpectPoint(attach, 20, 5);

    // Boxes mode: the extent of primary and secondary boxes is the text.
    RkKLinkRiGi boxes;
    boxes.BoxesMode = 1;
    SetRow(boxes.PrimaryBoxes, {Box(0, 0, 10, 10)});
    // Together with the primary box the text reaches from x = 0 to 30 and from y = 0 to 20. With
    // the primary box alone the right side would be at 10.
    SetRow(boxes.SecondaryBoxes, {Box(10, 0, 30, 20)});
    RkgArray<Point3> leader;
    leader.Append(Point3(90, 40, 0));
    leader.Append(Point3(70, 30, 0));
    leader.Append(Point3(50, 30, 0));
    boxes.DrawLeaderLanding(buffer, parameters, state, leader, Point3(), attach, nullptr, nullptr);
    // Right side of the whole text (x = 30), dropped onto y = 30.
    ExpectPoint(attach, 30, 30);
}

// The distance of c from a, measured along the direction from b to a. It is positive when c lies
// on the side away from b.
TEST_F(LeaderAttachmentTest, ProjectedDistanceAlongTheSegment) {
    struct Row {
        Point3 a;
        Point3 b;
        Point3 c;
        float distance;
    };
    // For a = (0, 0), b = (-1, 0), c = (3, 4) the direction is (1, 0), which gives 3. With b = (1,
    // 0) it turns round and gives -3. With b = (0, -2) it is scaled to length 1, so the result is
    // 4 and not 8. Equal a and b have no direction and give 0.
    const Row table[] = {{Point3(0, 0, 0), Point3(-1, 0, 0), Point3(3, 4, 0), 3.0f},
                         {Point3(0, 0, 0), Point3(1, 0, 0), Point3(3, 4, 0), -3.0f},
                         {Point3(0, 0, 0), Point3(0, -2, 0), Point3(3, 4, 0), 4.0f},
                         {Point3(0, 0, 0), Point3(0, 0, 0), Point3(3, 4, 0), 0.0f},
                         {Point3(1, 1, 0), Point3(0, 0, 0), Point3(1, 1, 0), 0.0f}};
    for (const Row& row : table) {
        EXPECT_NEAR(ProjectedDistance(row.a, row.b, row.c), row.distance, 1e-6);
    }
}

// The three stored pairs use different boxes and codes, including -1, so the lookup must build its
// key in the same way as Stubs does.
TEST_F(LeaderAttachmentTest, StubLengthLookup) {
    const auto stubs = Stubs({{0, 12}, {2, 0}, {1, -1}}, 4.5);
    const auto* record = dynamic_cast<const RkMarkupLeaderStub*>(stubs.GetPointer());
    EXPECT_EQ(GetLeaderStubLength(record, 0, 12), 4.5);
    EXPECT_EQ(GetLeaderStubLength(record, 2, 0), 4.5);
    EXPECT_EQ(GetLeaderStubLength(record, 1, -1), 4.5);
    // Box 1 has a length, but only for code -1. A pair that is not stored gives 0, the same as a
    // null record, and callers treat 0 as no stub.
    EXPECT_EQ(GetLeaderStubLength(record, 1, 12), 0.0);
    EXPECT_EQ(GetLeaderStubLength(nullptr, 0, 12), 0.0);
}

// A frame definition that fails while a stub piece is clipped.
class FailingDefinition : public RkStandard {
public:
    using RkStandard::FindAttribute;
    // Throws only while the stub-clipping flag is on, so the exception proves that the failure
    // happened inside the stub piece. The using line keeps the other overloads visible, which this
    // override would hide.
    RkStandardAttrib* FindAttribute(const RkWChar*) const override {
        if (palvex::detail::IsStubClippingOn()) {
            throw std::runtime_error("definition lost");
        }
        return nullptr;
    }
};

TEST_F(LeaderAttachmentTest, FailureInsideTheStubPieceClearsStubClipping) {
    RkKLinkRiGi link;
    SetFrame(link, 0, 0, 10, 4);
    // Replaces the type 1 set by SetFrame, so that clipping at the frame asks the definition given
    // in the parameters.
    link.Frame.SetType(51);
    FailingDefinition definition;
    // The parameters get the address of a local object, so it must outlive the drawing. The
    // fixture's parameters are not used again after it is gone.
    parameters.SetFrameDefinition(0, &definition);
    AddLeader(link, {Point3(40, 2, 0)}, 0, 12);
    link.SetLeaderLinkedObject(0, Stubs({{0, 12}}, 3.0));
    // The clip flag has to be 1 here, as otherwise the stub is not clipped and the definition does
    // not throw.
    EXPECT_THROW(Attach(link, 0, 1), std::runtime_error);
    EXPECT_FALSE(palvex::detail::IsStubClippingOn());
    // The next query of the boxes is not clipped as a stub.
    RkKQuadRows rows;
    // The segment from x = 1 to x = 9 lies wholly inside the box and crosses no edge. An ordinary
    // query returns false with no points; the flag left on after the exception could change that
    // answer.
    SetRow(rows, {Box(0, 0, 10, 10)});
    RkgArray<Point3> out;
    EXPECT_FALSE(rows.IntersectSegment(Point3(1, 1, 0), Point3(9, 1, 0), out, false));
    EXPECT_EQ(out.size, 0u);
}

}  // namespace
