// The annotation view's representation: a dashed frame in the view plane
// around the boxes of the view's markup buffers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "markup/RkKRiView.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/SessionLineStyles.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using BufferPtr = RkgCountedPtr<RkMarkupTessData>;

// The frame is drawn with a dashed style from the session's line style table, so every test here
// needs a current session.
class ViewFrameTest : public palvex::test::SessionTest {
protected:
    // A buffer holding one polyline through the points.
    static BufferPtr Polyline(const std::vector<Point3>& points) {
        // The points have to be added between the begin and end calls to form one polyline entry.
        BufferPtr buffer(new RkMarkupTessData);
        buffer->BeginPolyLine();
        for (const Point3& p : points) {
            buffer->AddPolyLinePoint(p);
        }
        buffer->EndPolyLine();
        return buffer;
    }
    static std::vector<BufferEntry> Drawn(const RkgCountedPtr<RkKRiView>& view, const RkMarkupTessDataList& list,
                                          BufferPtr& out) {
        RkMarkupTessParam parameters;
        // EXPECT is used because a fatal ASSERT does not compile in a function that returns a
        // value. The buffer is passed by reference, so a test can hand in an existing one and
        // inspect it afterwards; if it is still null after the call, the result is an empty list.
        EXPECT_EQ(RkMarkupTessScope().ComputeMarkupTessellation(view, list, parameters, out), 0);
        return out ? DecodeBuffer(*out) : std::vector<BufferEntry>();
    }
    // The result points into the given vector, so that vector must outlive it and stay unchanged.
    // Passing a temporary would leave dangling pointers.
    static std::vector<const BufferEntry*> OfKind(const std::vector<BufferEntry>& entries, EntryKind kind) {
        std::vector<const BufferEntry*> found;
        for (const BufferEntry& e : entries) {
            if (e.kind == kind) {
                found.push_back(&e);
            }
        }
        return found;
    }
    static void ExpectNear(const Point3& actual, const Point3& expected, const char* what) {
        // Buffers hold floats.
        const double tolerance = 1e-5 * (1.0 + std::fabs(expected.x) + std::fabs(expected.y) + std::fabs(expected.z));
        // The tolerance grows with the size of the coordinates, as float rounding does: for (1, 2,
        // 3) it is 1e-5 * 7.
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }
};

TEST_F(ViewFrameTest, NewRepresentation) {
    const RkKRiView view;
    EXPECT_EQ(view.GetType(), 1u);
    EXPECT_TRUE(view.IsOfType(1));
    EXPECT_EQ(view.GetFrameColor().red, 0);
    EXPECT_EQ(view.GetFrameColor().green, 255);
    EXPECT_EQ(view.GetFrameColor().blue, 0);
    ExpectNear(view.GetPlacement().GetOrigin(), Point3(0, 0, 0), "origin");
    ExpectNear(view.GetPlacement().GetXDirection(), Point3(1, 0, 0), "x");
    ExpectNear(view.GetPlacement().GetYDirection(), Point3(0, 1, 0), "y");
    // All corners are zero until a frame has been drawn; later tests use this to recognise a view
    // that has no frame.
    for (const RkKRiView::Corner c : {RkKRiView::kTopLeft, RkKRiView::kTopRight, RkKRiView::kBottomRight,
                                      RkKRiView::kBottomLeft}) {
        ExpectNear(view.GetCorner(c), Point3(0, 0, 0), "corner");
    }
}

TEST_F(ViewFrameTest, FrameAroundTheBoxesInTheViewPlane) {
    // A plane at (1, 2, 3) turned 90 degrees: plane (x, y) is model
    // (1 - y, 2 + x, 3).
    auto model = [](double x, double y) { return Point3(1.0 - y, 2.0 + x, 3.0); };
    const RkgCountedPtr<RkKRiView> view(new RkKRiView);
    view->SetPlacement(Point3(1, 2, 3), Point3(0, 1, 0), Point3(-1, 0, 0));
    RkMarkupTessDataList list;
    // In plane coordinates the two filled buffers cover x from 0 to 10 and y from 0 to 5 together.
    // The two unusable entries lie between them, so stopping at either one would lose the second
    // box.
    list.Append(Polyline({model(0, 0), model(4, 2)}));
    list.Append(BufferPtr(new RkMarkupTessData));  // empty: contributes nothing
    list.Append(BufferPtr());                      // passed over
    list.Append(Polyline({model(3, 1), model(10, 5)}));

    // The dashed circles' style comes first: the frame shares its entry.
    RkMarkupTessData circle;
    RkKGraphicState circleState;
    DrawCircle(circle, circleState, 1.0, 8, true, true);
    // The count is taken after the circle has registered its style, and compared before the style
    // is looked up by the test itself. In another order the check could not show that the frame
    // adds no entry.
    const std::uint32_t styles = palvex::detail::RequireSession().LineStyles().Count();

    BufferPtr out;
    const std::vector<BufferEntry> entries = Drawn(view, list, out);
    EXPECT_EQ(palvex::detail::RequireSession().LineStyles().Count(), styles);
    palvex::test::WriteMarkupSvgOfTest(*out);

    // The margin is a tenth of the diagonal of the joined box: sqrt(10 * 10 + 5 * 5) / 10 = 1.118.
    const double m = 1.1180339887498949;
    // The corners are kept in plane coordinates with z = 0, while the drawn points below are in
    // model coordinates.
    ExpectNear(view->GetCorner(RkKRiView::kTopLeft), Point3(-m, 5 + m, 0), "top left");
    ExpectNear(view->GetCorner(RkKRiView::kTopRight), Point3(10 + m, 5 + m, 0), "top right");
    ExpectNear(view->GetCorner(RkKRiView::kBottomRight), Point3(10 + m, -m, 0), "bottom right");
    ExpectNear(view->GetCorner(RkKRiView::kBottomLeft), Point3(-m, -m, 0), "bottom left");

    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, EntryKind::StippleBegin);
    // The lookup returns the index of the existing style, which must be the one the stipple block
    // was opened with.
    EXPECT_EQ(entries[0].value, palvex::detail::FindOrAddLongDashLineStyle());
    EXPECT_EQ(entries[1].kind, EntryKind::Color);
    EXPECT_EQ(entries[1].rgb[0], 0);
    EXPECT_EQ(entries[1].rgb[1], 255);
    EXPECT_EQ(entries[1].rgb[2], 0);
    EXPECT_EQ(entries[2].kind, EntryKind::PolyLine);
    EXPECT_EQ(entries[3].kind, EntryKind::StippleEnd);
    // The outline starts at the top left, goes by way of the top right, and repeats its first
    // point to close.
    const std::vector<Point3> expected = {model(-m, 5 + m), model(10 + m, 5 + m), model(10 + m, -m),
                                          model(-m, -m), model(-m, 5 + m)};
    ASSERT_EQ(entries[2].raw.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ExpectNear(entries[2].raw[i], expected[i], "frame point");
    }
}

TEST_F(ViewFrameTest, NoUsableBufferDrawsNoFrame) {
    // buffers -> frame drawn.
    RkMarkupTessDataList none;
    RkMarkupTessDataList emptyAndNull;
    emptyAndNull.Append(BufferPtr(new RkMarkupTessData));
    emptyAndNull.Append(BufferPtr());
    const RkMarkupTessDataList* cases[] = {&none, &emptyAndNull};
    for (const RkMarkupTessDataList* list : cases) {
        const RkgCountedPtr<RkKRiView> view(new RkKRiView);
        // The buffer starts with a polyline, so an empty result proves that the old content was
        // removed and not merely that nothing was added.
        BufferPtr out = Polyline({Point3(0, 0, 0), Point3(1, 1, 1)});  // old drawings go
        EXPECT_TRUE(Drawn(view, *list, out).empty()) << list->size << " buffers";
        ExpectNear(view->GetCorner(RkKRiView::kTopRight), Point3(0, 0, 0), "corner untouched");
    }
}

TEST_F(ViewFrameTest, FrameColourWrittenOnlyWhenNotCurrent) {
    RkMarkupTessDataList list;
    list.Append(Polyline({Point3(0, 0, 0), Point3(2, 1, 0)}));
    RkKRiView view;
    view.SetFrameColor({255, 0, 0});
    // state colour before -> colour entries written.
    const struct {
        bool set;
        std::uint8_t rgb[3];
        std::size_t colours;
    } rows[] = {{false, {0, 0, 0}, 1}, {true, {0, 255, 0}, 1}, {true, {255, 0, 0}, 0}};
    // A state whose colour was never set counts as different, so the first row expects an entry.
    // In the last row the state already has the view's red and the entry is left out.
    for (const auto& row : rows) {
        RkKGraphicState state;
        if (row.set) {
            state.SetColor(row.rgb);
        }
        RkMarkupTessData out;
        // The frame is drawn directly because the helper above offers no way to pass in a prepared
        // state.
        view.DrawFrame(out, list, state);
        const std::vector<BufferEntry> entries = DecodeBuffer(out);
        const std::vector<const BufferEntry*> colours = OfKind(entries, EntryKind::Color);
        // The casts make the message print numbers, since a stream writes std::uint8_t values as
        // characters.
        ASSERT_EQ(colours.size(), row.colours) << int(row.rgb[0]) << " " << int(row.rgb[1]);
        if (!colours.empty()) {
            EXPECT_EQ(colours[0]->rgb[0], 255);
            EXPECT_EQ(colours[0]->rgb[1], 0);
        }
        EXPECT_EQ(OfKind(entries, EntryKind::PolyLine).size(), 1u);
        // The state is left as it was found.
        EXPECT_EQ(state.MatrixDepth(), 1u);
    }
}

TEST_F(ViewFrameTest, LabelAndHiddenFlagOfTheViewBuffer) {
    RkMarkupTessDataList list;
    list.Append(Polyline({Point3(0, 0, 0), Point3(2, 1, 0)}));
    const RkgCountedPtr<RkKRiView> view(new RkKRiView);
    view->SetFlags(8);
    BufferPtr out(new RkMarkupTessData);
    out->SetBehaviour(0x04);
    Drawn(view, list, out);
    // Flag 8 of the view turns on bit 0x01 of the buffer, and the 0x04 set beforehand stays.
    // Drawing again into the same buffer without the flag has to clear that bit, so the order of
    // the two drawings matters.
    EXPECT_EQ(out->GetBehaviour(), 0x05);
    view->SetFlags(0);
    Drawn(view, list, out);
    EXPECT_EQ(out->GetBehaviour(), 0x04);
}

TEST_F(ViewFrameTest, CopyAndAssignment) {
    RkMarkupTessDataList list;
    list.Append(Polyline({Point3(0, 0, 0), Point3(10, 5, 0)}));
    RkKRiView view;
    view.SetPlacement(Point3(1, 2, 3), Point3(0, 1, 0), Point3(-1, 0, 0));
    view.SetFrameColor({1, 2, 3});
    RkMarkupTessData out;
    RkKGraphicState state;
    view.DrawFrame(out, list, state);
    // The view must have real corners, or the comparisons below would pass with zeros. In the
    // turned plane the box spans x from -2 to 3, so the right corners lie at 3 + 1.118.
    ASSERT_GT(view.GetCorner(RkKRiView::kTopRight).x, 0.0);

    const RkKRiView copy(view);
    ExpectNear(copy.GetPlacement().GetOrigin(), Point3(1, 2, 3), "copied origin");
    ExpectNear(copy.GetPlacement().GetXDirection(), Point3(0, 1, 0), "copied x");
    EXPECT_EQ(copy.GetFrameColor().blue, 3);
    ExpectNear(copy.GetCorner(RkKRiView::kTopRight), Point3(0, 0, 0), "copy starts without corners");

    RkKRiView assigned;
    // The object is constructed first so that the assignment operator runs and not the copy
    // constructor. The two differ: assignment takes the corners over, while a copy starts without
    // them.
    assigned = view;
    ExpectNear(assigned.GetPlacement().GetOrigin(), Point3(1, 2, 3), "assigned origin");
    EXPECT_EQ(assigned.GetFrameColor().green, 2);
    ExpectNear(assigned.GetCorner(RkKRiView::kTopRight), view.GetCorner(RkKRiView::kTopRight), "assigned corner");
}

}  // namespace
