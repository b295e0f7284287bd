// Sheet formats and the clip frames of drawing views.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "support/DrawingCurves.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "visual/drawing/RkDrawingSheetFormat.h"
#include "visual/drawing/RkDrwClipFrame.h"

namespace {

// Type ids first: the format answers to 1000552 and 1000040 and refuses 1000041. The table then
// drives Create through swapped, kept and refused sizes.
TEST(DrawingSheetFormat, CreateOrientsTheSides) {
    EXPECT_TRUE(RkDrawingSheetFormat().IsOfType(1000552));
    EXPECT_TRUE(RkDrawingSheetFormat().IsOfType(1000040));
    EXPECT_FALSE(RkDrawingSheetFormat().IsOfType(1000041));
    struct Case {
        bool portrait;
        Point2 size;
        std::uint32_t status;
        Point2 stored;
    };
    // With portrait asked, 300 x 200 is stored as 200 x 300, while a size that already stands the
    // right way is kept. A zero or negative side gives status 20; the stored column of those rows
    // is not read.
    const Case cases[] = {
        {true, Point2(300, 200), 0, Point2(200, 300)},
        {false, Point2(300, 200), 0, Point2(300, 200)},
        {true, Point2(200, 300), 0, Point2(200, 300)},
        {false, Point2(0, 200), 20, Point2()},
        {true, Point2(100, -1), 20, Point2()},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy address, so the null check after a refusal proves that Create
        // itself cleared the pointer.
        RkDrawingSheetFormat* out = reinterpret_cast<RkDrawingSheetFormat*>(&out);
        ASSERT_EQ(RkDrawingSheetFormat::Create(RkString(u"A4"), c.portrait, c.size, out), c.status);
        if (c.status != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        const RkgCountedPtr<RkDrawingSheetFormat> format(out);
        EXPECT_EQ(format->GetSize().x, c.stored.x);
        EXPECT_EQ(format->GetSize().y, c.stored.y);
        EXPECT_EQ(format->IsPortrait(), c.stored.y > c.stored.x);
        // Turning the format swaps its sides: a stored 200 x 300 becomes 300 wide.
        format->SetPortrait(!format->IsPortrait());
        EXPECT_EQ(format->GetSize().x, c.stored.y) << "turned";
    }
}

using palvex::test::Spline2D;

// One frame goes through the whole test, so each refused call is checked against the state the
// last accepted call left.
TEST(DrawingClipFrame, RectangleCircleAndCurve) {
    RkDrwClipFrame frame;
    EXPECT_EQ(frame.GetKind(), 0xFFFFFFFFu);
    // The maximum x of -1 lies below the minimum of 0, so the box is refused and the frame stays
    // unset.
    EXPECT_EQ(frame.SetRectangle(Box2(Point2(0, 0), Point2(-1, 5))), 20u);
    EXPECT_EQ(frame.GetKind(), 0xFFFFFFFFu);
    ASSERT_EQ(frame.SetRectangle(Box2(Point2(0, 0), Point2(10, 0))), 0u) << "a flat box is taken";
    EXPECT_EQ(frame.GetKind(), 0u);

    ASSERT_EQ(frame.SetCircle(Point2(1, 2), 3), 0u);
    EXPECT_EQ(frame.GetKind(), 1u);
    // The box is the centre plus and minus the radius: 1 - 3 = -2 and 2 - 3 = -1, up to 1 + 3 = 4
    // and 2 + 3 = 5.
    EXPECT_EQ(frame.GetBox().min.x, -2.0);
    EXPECT_EQ(frame.GetBox().min.y, -1.0);
    EXPECT_EQ(frame.GetBox().max.x, 4.0);
    EXPECT_EQ(frame.GetBox().max.y, 5.0);
    ASSERT_FALSE(frame.GetCurve().IsNull());
    // Must hold before the cast to RkgCircle below, hence an assertion that ends the test.
    ASSERT_EQ(frame.GetCurve()->GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    EXPECT_EQ(static_cast<const RkgCircle&>(*frame.GetCurve()).GetRadius(), 3.0);

    // A null curve has its own status, 200; a curve that is there but unfit, such as one in space
    // or an open one, gets 20.
    EXPECT_EQ(frame.SetCurve(RkgCountedPtr<RkgCurve>()), 200u);
    RkgCountedPtr<RkgCurve> space;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, space), 0);
    EXPECT_EQ(frame.SetCurve(space), 20u);
    EXPECT_EQ(frame.SetCurve(Spline2D({Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 1, 0)})), 20u) << "open";
    EXPECT_EQ(frame.GetKind(), 1u) << "refusals keep the frame";
    // The fifth point repeats the first, which closes the curve.
    const RkgCountedPtr<RkgCurve> closed =
        Spline2D({Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 1, 0), Point3(0, 1, 0), Point3(0, 0, 0)});
    ASSERT_EQ(frame.SetCurve(closed), 0u);
    EXPECT_EQ(frame.GetKind(), 2u);
    EXPECT_EQ(frame.GetCurve(), closed);
    EXPECT_EQ(frame.GetBox().min.x, 0.0);
    EXPECT_EQ(frame.GetBox().max.x, 2.0);
    EXPECT_EQ(frame.GetBox().max.y, 1.0);
}

}  // namespace
