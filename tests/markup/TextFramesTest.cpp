// Text frames: construction and copy rules, the shape parameters with frame
// definitions, the contours of every shape, the drawing with its dashed
// style, anchors, leave directions and segment crossings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <cstdint>
#include <vector>

#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"
#include "session/RkStepSession.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::KindsOf;

// The low corner is (x, y), and the box extends by w and h to the right and upwards. Circular
// keeps its default here, and so do Centre and Radius. A box frame of type 75 or 76 therefore
// needs those two set by its test, because these shapes are built from them and not from the box.
RkKRiFrame BoxFrame(float x, float y, float w, float h, std::uint32_t type) {
    RkKRiFrame frame;
    frame.BoxX = x;
    frame.BoxY = y;
    frame.BoxWidth = w;
    frame.BoxHeight = h;
    frame.SetType(type);
    return frame;
}

// The box fields stay at their unset values, so the validity and width of such a frame come from
// Radius: a radius of 0 makes it invalid, and a radius of 4 gives a width of 8.
RkKRiFrame CircleFrame(double cx, double cy, float r, std::uint32_t type) {
    RkKRiFrame frame;
    frame.Circular = true;
    frame.Centre = Point2(cx, cy);
    frame.Radius = r;
    frame.SetType(type);
    return frame;
}

// A copy of a contour in standard vectors, so that sizes and breaks compare with ==. A break is
// the index of the last point of a piece: type 73 has 35 points and the break 32, hence one piece
// of 33 points and one of 2.
struct Contour {
    std::vector<Point3> points;
    std::vector<std::int32_t> breaks;
};

// Each call starts from a fresh graphics state, so no matrix of the calling test can move the
// points. The arrays are local, which is why their contents are copied before returning; type 0
// leaves them empty and gives an empty Contour.
Contour ContourOf(const RkKRiFrame& frame, const RkMarkupTessParam& parameters = RkMarkupTessParam()) {
    RkKRiFrame::PointList points;
    RkKRiFrame::BreakList breaks;
    RkKGraphicState state;
    frame.BuildContour(points, breaks, state, parameters, true);
    Contour c;
    c.points.assign(points.data, points.data + points.size);
    c.breaks.assign(breaks.data, breaks.data + breaks.size);
    return c;
}

// Compares x and y and ignores z, so a test that cares about z has to check it separately. The
// default tolerance of 1e-9 suits results computed in double; callers pass 1e-6 or more where
// single-precision steps or rounded expected values are involved.
void ExpectPoint(const Point3& actual, double x, double y, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

// A definition (a general standard) with the given double attributes.
RkgCountedPtr<RkStandard> Definition(const std::vector<std::pair<const char*, double>>& values) {
    RkgCountedPtr<RkStandardGeneral> standard(new RkStandardGeneral());
    for (const auto& [name, value] : values) {
        // The attribute is requested with the double type id, and the downcast on the next line
        // relies on that.
        RkStandardAttrib* attribute = standard->GetOrCreateAttribute(RkString(name), kRkStandardAttribDoubleType);
        static_cast<RkStandardAttribDouble*>(attribute)->SetValue(value);
    }
    // The result takes its own reference from the raw pointer before the local pointer lets go, so
    // the standard outlives this function.
    return RkgCountedPtr<RkStandard>(standard.GetPointer());
}

TEST(TextFramesTest, ConstructionGrowthUnionAndCopies) {
    // A size of -1 marks a box that has not been set, which is also what makes the default frame
    // invalid and gives it the effective type 0.
    RkKRiFrame frame;
    EXPECT_FALSE(frame.IsValid());
    EXPECT_EQ(frame.BoxWidth, -1.0f);
    EXPECT_EQ(frame.BoxHeight, -1.0f);
    EXPECT_EQ(frame.GetEffectiveType(), 0u);
    // Not a representation: the root's type id, whatever the frame type.
    RkKRiFrame typed = BoxFrame(0, 0, 1, 1, 7);
    EXPECT_EQ(typed.GetType(), kRkMemoryManageableObjectType);
    EXPECT_TRUE(typed.IsOfType(kRkMemoryManageableObjectType));
    EXPECT_FALSE(typed.IsOfType(7));
    EXPECT_EQ(RkKRiFrameParam().GetType(), kRkMemoryManageableObjectType);

    RkKRiFrame box = BoxFrame(0, 0, 10, 4, 1);
    EXPECT_TRUE(box.IsValid());
    // Growing by 1 moves the low corner by -1 in both directions and adds 2 to each size: 10 x 4
    // at (0, 0) becomes 12 x 6 at (-1, -1).
    box.Grow(1.0f);
    EXPECT_EQ(box.BoxX, -1.0f);
    EXPECT_EQ(box.BoxY, -1.0f);
    EXPECT_EQ(box.BoxWidth, 12.0f);
    EXPECT_EQ(box.BoxHeight, 6.0f);
    EXPECT_EQ(box.GetWidth(), 12.0f);
    RkKRiFrame circle = CircleFrame(0, 0, 3, 3);
    // A circular frame grows through its radius, 3 + 1 = 4, and its width is twice that.
    circle.Grow(1.0f);
    EXPECT_EQ(circle.Radius, 4.0f);
    EXPECT_EQ(circle.GetWidth(), 8.0f);
    EXPECT_FALSE(CircleFrame(0, 0, 0, 3).IsValid());

    // Unite: an unset box takes the other whole; an unset other changes nothing.
    RkKRiFrame other = BoxFrame(2, 3, 4, 5, 7);
    other.Placement = new RkKRiPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
    RkKRiFrame unset;
    // The unset frame takes over the type and the placement pointer as well as the box, so from
    // here on two frames share one placement object. The reference count further down depends on
    // it.
    unset.Unite(other);
    EXPECT_EQ(unset.GetFrameType(), 7u);
    EXPECT_EQ(unset.Placement, other.Placement);
    EXPECT_EQ(unset.BoxHeight, 5.0f);
    RkKRiFrame set = BoxFrame(0, 0, 1, 1, 1);
    set.Unite(RkKRiFrame());
    EXPECT_EQ(set.BoxWidth, 1.0f);
    // The union runs in x from min(0, -1) to max(1, 0), a width of 2, and in y from min(0, 0.5) to
    // max(1, 2.5), a height of 2.5. All these values are exact in binary, so plain equality works.
    set.Unite(BoxFrame(-1, 0.5f, 1, 2, 3));
    EXPECT_EQ(set.BoxX, -1.0f);
    EXPECT_EQ(set.BoxY, 0.0f);
    EXPECT_EQ(set.BoxWidth, 2.0f);
    EXPECT_EQ(set.BoxHeight, 2.5f);
    EXPECT_EQ(set.GetFrameType(), 1u) << "only the box takes part";

    // Copies carry neither the hidden flag nor the half height; the
    // placement is shared.
    RkKRiFrame hidden = BoxFrame(0, 0, 1, 1, 5);
    hidden.SetHidden(true);
    hidden.HalfHeight = 2.0f;
    hidden.Placement = other.Placement;
    // Hiding a frame makes its effective type 0 while the stored type stays 5, and the unhidden
    // copy below shows the 5 again.
    EXPECT_EQ(hidden.GetEffectiveType(), 0u);
    const RkKRiFrame copy(hidden);
    EXPECT_FALSE(copy.IsHidden());
    EXPECT_EQ(copy.HalfHeight, -1.0f);
    EXPECT_EQ(copy.GetEffectiveType(), 5u);
    EXPECT_EQ(other.Placement->GetReferenceCount(), 4u) << "other, unset, hidden and copy";
    RkKRiFrame target;
    // The flag is set on the target because the assigned frame is not hidden: if assignment copied
    // the flag, it would turn false here.
    target.SetHidden(true);
    target = BoxFrame(0, 0, 2, 2, 2);
    EXPECT_TRUE(target.IsHidden()) << "an assigned frame keeps its own hidden flag";
}

TEST(TextFramesTest, ShapeKindsMapToTypes) {
    // The codes 1 to 9 have a type of their own. The values tested outside that range, 0, 10 and
    // the negative -2, fall back to type 3.
    const std::vector<std::pair<std::int32_t, std::uint32_t>> cases = {
        {1, 2}, {2, 72}, {3, 73}, {4, 4}, {5, 10}, {6, 6}, {7, 74}, {8, 75}, {9, 76}, {0, 3}, {10, 3}, {-2, 3}};
    for (const auto& [kind, type] : cases) {
        RkKRiFrame frame;
        frame.SetTypeFromShape(kind);
        EXPECT_EQ(frame.GetFrameType(), type) << kind;
    }
}

TEST(TextFramesTest, ShapeParametersAndFrameDefinitions) {
    // Both objects are reused through the whole test. Definitions stay set once given, and p holds
    // the result of the latest call, so every group of checks must directly follow its own
    // ComputeShapeParameters. The return value tells whether a definition took part.
    RkMarkupTessParam parameters;
    RkKRiFrameParam p;
    // Square without definitions: the larger side.
    EXPECT_FALSE(BoxFrame(0, 0, 3, 5, 52).ComputeShapeParameters(parameters, p));
    // The box is 3 wide and 5 high, so the larger side is its height.
    EXPECT_EQ(p.Length, 5.0f);
    // A definition without "Length" undoes that rule.
    const RkgCountedPtr<RkStandard> empty = Definition({});
    // The index is the frame type minus 51 in the pairs used here: type 52 reads definition 1,
    // type 53 reads 2 and type 57 reads 6. The definitions are passed as raw pointers, and the
    // named locals keep them alive for the rest of the test.
    parameters.SetFrameDefinition(1, empty.GetPointer());
    EXPECT_TRUE(BoxFrame(0, 0, 3, 5, 52).ComputeShapeParameters(parameters, p));
    EXPECT_EQ(p.Length, 3.0f);
    EXPECT_EQ(p.Left, 0.0f);

    // Circle with "Radius" twice the default: L and H scale with it.
    RkKRiFrame circle = BoxFrame(0, 0, 6, 8, 53);
    const RkgCountedPtr<RkStandard> radius = Definition({{"Radius", 10.0}});
    parameters.SetFrameDefinition(2, radius.GetPointer());
    EXPECT_TRUE(circle.ComputeShapeParameters(parameters, p));
    // The default radius is half the diagonal of the 6 x 8 box, which is 5. A radius of 10 doubles
    // the sizes to 12 x 16, and centring on the box gives Left = (6 - 12) / 2 = -3 and Top = 4 / 1
    // + 16 / 2 = 12.
    EXPECT_EQ(p.Radius, 10.0f);
    EXPECT_EQ(p.Length, 12.0f);
    EXPECT_EQ(p.Height, 16.0f);
    EXPECT_EQ(p.Left, -3.0f);
    EXPECT_EQ(p.Top, 12.0f);

    // Named values of a pointed box, centred on the text box.
    const RkgCountedPtr<RkStandard> pointed = Definition({{"Length", 20.0}, {"Height", 2.0}, {"Offset", 0.5}});
    parameters.SetFrameDefinition(6, pointed.GetPointer());
    EXPECT_TRUE(BoxFrame(0, 0, 10, 4, 57).ComputeShapeParameters(parameters, p));
    // Left is (10 - 20) / 2 = -5 and Bottom is (4 - 2) / 2 = 1. A shape longer than the text thus
    // starts left of it, and a lower one starts above its bottom edge. The half and quarter values
    // follow from the defined sizes, not from the text box.
    EXPECT_EQ(p.Length, 20.0f);
    EXPECT_EQ(p.Height, 2.0f);
    EXPECT_EQ(p.Offset, 0.5f);
    EXPECT_EQ(p.Left, -5.0f);
    EXPECT_EQ(p.Bottom, 1.0f);
    EXPECT_EQ(p.HalfLength, 10.0f);
    EXPECT_EQ(p.QuarterHeight, 0.5f);

    // Per-type rules without definitions.
    EXPECT_FALSE(BoxFrame(0, 0, 3, 4, 6).ComputeShapeParameters(parameters, p));
    // Half the diagonal of a 3 x 4 box is 2.5. The triangle drawn around the circle of that radius
    // has the side 2 * sqrt(3) * 2.5 = 8.66 and the height 3 * 2.5 = 7.5.
    EXPECT_EQ(p.Radius, 2.5f);
    EXPECT_NEAR(p.Length, 8.660254f, 1e-5);
    EXPECT_EQ(p.Height, 7.5f);
    EXPECT_FALSE(BoxFrame(0, 0, 4, 2, 5).ComputeShapeParameters(parameters, p));
    // The diamond's full diagonal is width plus height, 4 + 2, which is the smallest that lets the
    // box corners touch its edges.
    EXPECT_EQ(p.Length, 6.0f);
    EXPECT_FALSE(BoxFrame(0, 0, 10, 4, 17).ComputeShapeParameters(parameters, p));
    // The expected values are written as float products, so that they round like single-precision
    // results and can be compared exactly.
    EXPECT_EQ(p.Length, 1.99f * 10.0f);
    EXPECT_EQ(p.Height, 1.99f * 4.0f);
    EXPECT_FALSE(BoxFrame(0, 0, 10, 8, 15).ComputeShapeParameters(parameters, p));
    // The offset depends on the type as well as on the box: the same 10 x 8 box gives 1 for type
    // 15 and 2 for type 1.
    EXPECT_EQ(p.Offset, 1.0f);
    EXPECT_FALSE(BoxFrame(0, 0, 10, 8, 1).ComputeShapeParameters(parameters, p));
    EXPECT_EQ(p.Offset, 2.0f);
    // Types 72 and above take no definitions.
    parameters.SetFrameDefinition(21, radius.GetPointer());
    EXPECT_FALSE(BoxFrame(0, 0, 10, 8, 72).ComputeShapeParameters(parameters, p));
}

// One row of the table of contour sizes. The circular flag selects a circle of radius 2 about the
// origin; otherwise the shape is built around a 10 x 2 box.
struct CountCase {
    std::uint32_t type;
    bool circular;
    std::size_t points;
    std::vector<std::int32_t> breaks;
};

TEST(TextFramesTest, ContourPointCountsOfEveryShape) {
    // Closed outlines repeat their first point, so a rectangle has 5 points, the octagon of type
    // 16 has 9 and a circle of 30 segments has 31. Type 15 is two such circles, 62 points with a
    // break after index 30. Type 14 splits into pieces of 31, 2, 31 and 3 points. Changing a
    // segment count or the repeated ends shifts these numbers and the breaks with them.
    const std::vector<CountCase> cases = {
        {1, false, 5, {}},       {40, false, 5, {}},   {99, false, 5, {}},      {20, false, 7, {}},
        {70, false, 7, {}},      {7, false, 7, {}},    {59, false, 7, {}},      {3, false, 31, {}},
        {4, false, 33, {}},      {54, false, 33, {}},  {73, false, 35, {32}},   {2, false, 5, {}},
        {72, false, 7, {4}},     {5, false, 5, {}},    {6, false, 4, {}},       {74, false, 4, {}},
        {11, false, 31, {}},     {16, false, 9, {}},   {17, false, 5, {}},      {21, false, 5, {}},
        {75, true, 9, {}},       {76, true, 10, {}},   {15, false, 62, {30}},   {14, false, 67, {30, 32, 63}},
        {10, false, 46, {}},     {0, false, 0, {}},
    };
    for (const CountCase& c : cases) {
        // The type is added to failure messages, which otherwise would not tell which row went
        // wrong.
        SCOPED_TRACE(c.type);
        const RkKRiFrame frame = c.circular ? CircleFrame(0, 0, 2, c.type) : BoxFrame(0, 0, 10, 2, c.type);
        const Contour contour = ContourOf(frame);
        EXPECT_EQ(contour.points.size(), c.points);
        EXPECT_EQ(contour.breaks, c.breaks);
    }
}

TEST(TextFramesTest, ContourGeometry) {
    // Rectangle: closed, counter-clockwise from the low corner.
    Contour c = ContourOf(BoxFrame(0, 0, 10, 4, 1));
    const std::vector<std::pair<double, double>> rectangle = {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}};
    ASSERT_EQ(c.points.size(), rectangle.size());
    for (std::size_t i = 0; i < rectangle.size(); ++i) {
        ExpectPoint(c.points[i], rectangle[i].first, rectangle[i].second);
    }

    // Rounded box of code 10: the right arc about (10, 1) from 270 to 450 degrees.
    c = ContourOf(BoxFrame(0, 0, 10, 2, 10));
    // Two points of the lower edge, 21 of the right arc, two of the upper edge and 21 of the left
    // arc make 46. An arc of 180 degrees in 10 degree steps has 19 positions, and its start and
    // end are added once more, which is why points 2 and 3 coincide. Point 12 lies 90 degrees
    // further on, at (11, 1).
    ASSERT_EQ(c.points.size(), 46u);
    ExpectPoint(c.points[2], 10, 0);
    ExpectPoint(c.points[3], 10, 0);
    ExpectPoint(c.points[12], 11, 1);
    ExpectPoint(c.points[22], 10, 2);
    ExpectPoint(c.points[35], -1, 1);
    // Code 13: the right end has radius 0 (ten copies of its corner).
    c = ContourOf(BoxFrame(0, 0, 10, 2, 13));
    // The arc of radius 0 has 12 points instead of 21: its start, the ten copies and then the end
    // at (10, 2). The left end keeps its full arc.
    ASSERT_EQ(c.points.size(), 2u + 12u + 2u + 21u);
    for (std::size_t i = 2; i <= 12; ++i) {
        ExpectPoint(c.points[i], 10, 0);
    }
    ExpectPoint(c.points[13], 10, 2);

    // A rounded box around a circle of radius 3.
    c = ContourOf(CircleFrame(0, 0, 3, 10));
    // The inner rectangle reaches 0.666 * 3 = 1.998 to the side and 0.333 * 3 = 0.999 up and down.
    // With end arcs of radius 0.999 the shape extends to 2.997, just inside the circle.
    ExpectPoint(c.points[0], -1.998, -0.999, 1e-6);
    ExpectPoint(c.points[1], 1.998, -0.999, 1e-6);
    // Starting the extremes at 0 works because the shape surrounds the origin. Scanning all points
    // also catches an arc that bulges the wrong way, which checks at fixed indexes could miss.
    double right = 0.0;
    double left = 0.0;
    double top = 0.0;
    for (const Point3& p : c.points) {
        right = std::max(right, p.x);
        left = std::min(left, p.x);
        top = std::max(top, p.y);
    }
    EXPECT_NEAR(right, 1.998 + 0.999, 1e-6);
    EXPECT_NEAR(left, -1.998 - 0.999, 1e-6);
    EXPECT_NEAR(top, 0.999, 1e-6);

    // Diamond of a 4 x 2 box: the box corners lie on its edges.
    c = ContourOf(BoxFrame(-2, -1, 4, 2, 5));
    // The distance from centre to tip is half the width plus half the height, 2 + 1 = 3. The
    // points run counter-clockwise from the top.
    ExpectPoint(c.points[0], 0, 3);
    ExpectPoint(c.points[1], -3, 0);
    ASSERT_EQ(c.points.size(), 5u);
    ExpectPoint(c.points[2], 0, -3);
    ExpectPoint(c.points[3], 3, 0);
    ExpectPoint(c.points[4], 0, 3);
    // Each box corner lies on the edge of its quadrant: |x| + |y| = rho.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{2, 1}, {-2, 1}, {-2, -1}, {2, -1}}) {
        bool onEdge = false;
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
            const Point3& a = c.points[i];
            const Point3& b = c.points[i + 1];
            // The cross product is zero when the corner lies on the line through a and b. For (-2,
            // 1) and the edge from (0, 3) to (-3, 0) it is (-3)(-2) - (-3)(-2) = 0.
            const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            // A zero cross product also holds on the extension of the edge, so the corner must lie
            // within its x range. Checking x is enough because no edge of the diamond is vertical.
            const bool between = std::min(a.x, b.x) - 1e-9 <= x && x <= std::max(a.x, b.x) + 1e-9;
            onEdge = onEdge || (std::fabs(cross) < 1e-9 && between);
        }
        EXPECT_TRUE(onEdge) << x << " " << y;
    }

    // Triangle of a 3 x 4 box: rho 5 about the box centre.
    c = ContourOf(BoxFrame(-1.5f, -2, 3, 4, 6));
    // The tip lies at twice the half diagonal, 2 * 2.5 = 5, and the base at -2.5. Point 3 closes
    // the outline.
    ExpectPoint(c.points[0], 0, 5, 1e-6);
    ExpectPoint(c.points[1], -5 * std::cos(M_PI / 6), -2.5, 1e-6);
    ExpectPoint(c.points[3], 0, 5, 1e-6);

    // The flagged circle of R = 1 at the origin.
    c = ContourOf(CircleFrame(0, 0, 1, 14));
    // Points 0 to 30 are the circle, and 31 and 32 the line leading away from it. Points 33 to 63
    // form a closed curve, and point 64 starts the last piece where that curve began. The looser
    // tolerance further down matches expected values rounded to four decimals.
    ExpectPoint(c.points[31], -1, 0);
    ExpectPoint(c.points[32], -3, 0);
    ExpectPoint(c.points[33], -2.7, 0.25, 1e-6);
    ExpectPoint(c.points[64], -2.7, 0.25, 1e-6);
    ExpectPoint(c.points[65], -2.0144, 1.5321, 1e-4);
    ExpectPoint(c.points[66], -1.7144, 1.5321, 1e-4);

    // Hexagon: the frame's own centre and radius, the diagonal last.
    c = ContourOf(CircleFrame(1, 1, 2, 76));
    // Corners follow every 60 degrees from the centre (1, 1): the second is (1 + 2 cos 60, 1 + 2
    // sin 60) = (2, 1 + sqrt(3)).
    ExpectPoint(c.points[0], 3, 1);
    ExpectPoint(c.points[1], 2, 1 + std::sqrt(3.0));
    ExpectPoint(c.points[9], -1, 1);
}

TEST(TextFramesTest, ArcsAndEllipses) {
    struct Case {
        float step;
        std::size_t points;
    };
    // A quarter about the origin: start, the steps that fit, end. A step
    // that cannot advance is 10 degrees.
    const std::vector<Case> cases = {{10.0f, 12}, {30.0f, 6}, {0.0f, 12}, {-1.0f, 12}, {std::nanf(""), 12}};
    // The step of 30 degrees gives the positions 0, 30, 60 and 90 plus start and end, 6 points. A
    // NaN step has to be caught as well, although every ordering comparison with NaN is false, so
    // a check such as step <= 0 alone would let it through.
    for (const Case& c : cases) {
        RkKGraphicState state;
        RkKRiFrame::PointList points;
        RkKRiFrame::AppendArc(state, points, Point2(0, 0), Point2(2, 0), Point2(0, 2), c.step);
        ASSERT_EQ(points.size, c.points) << c.step;
        ExpectPoint(points.data[0], 2, 0);
        // The last step lands on 90 degrees and the end point is then added regardless, so the
        // last two points are equal whenever the step divides the angle.
        ExpectPoint(points.data[points.size - 2], 0, 2);
        ExpectPoint(points.data[points.size - 1], 0, 2);
    }
    RkKGraphicState state;
    RkKRiFrame::PointList ellipse;
    RkKRiFrame::AppendEllipse(state, ellipse, Point3(1, 1, 0), 2.0f, 1.0f, 0);
    ASSERT_EQ(ellipse.size, 31u) << "no segment count: 30";
    ExpectPoint(ellipse.data[0], 3, 1);
    ExpectPoint(ellipse.data[30], 3, 1);
    // Half way round, the x of the ellipse is 1 - 2 = -1. The steps add up rounding errors, so
    // this point gets 1e-6 while the first and last points meet 1e-9.
    EXPECT_NEAR(ellipse.data[15].x, -1.0, 1e-6) << "single-precision angle steps";
}

// Drawing tests use this fixture because the dashed types take their style from the line style
// table of the current session. The plain tests build contours and anchors without drawing.
class TextFramesSessionTest : public palvex::test::SessionTest {};

TEST_F(TextFramesSessionTest, DrawWritesPolylinesAndDashedStyles) {
    RkMarkupTessParam parameters;
    RkKGraphicState state;
    RkMarkupTessData buffer;
    BoxFrame(0, 0, 10, 4, 1).Draw(buffer, state, parameters);
    palvex::test::WriteMarkupSvgOfTest(buffer, "rectangle");
    std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::PolyLine);
    ASSERT_EQ(entries[0].raw.size(), 5u);
    ExpectPoint(entries[0].raw[2], 10, 4);

    // Type 0: one empty polyline; an invalid frame writes nothing.
    RkMarkupTessData empty;
    BoxFrame(0, 0, 10, 4, 0).Draw(empty, state, parameters);
    entries = DecodeBuffer(empty);
    ASSERT_EQ(entries.size(), 1u);
    // An empty polyline and an empty buffer are different results: type 0 still leaves an entry to
    // decode, while the invalid frame below leaves no codes at all.
    EXPECT_TRUE(entries[0].raw.empty());
    RkMarkupTessData none;
    RkKRiFrame().Draw(none, state, parameters);
    EXPECT_EQ(none.Codes().size, 0u);

    // Breaks split the polylines; the caller's state places the points.
    RkMarkupTessData split;
    state.Translate(100, 0, 0);
    BoxFrame(0, 0, 10, 2, 73).Draw(split, state, parameters);
    entries = DecodeBuffer(split);
    ASSERT_EQ(entries.size(), 2u);
    // The break at index 32 ends the first polyline after 33 points. The second starts at the box
    // centre, x = 5, which the translation by 100 moves to 105. The state stays translated, so the
    // comparison below uses a new one.
    EXPECT_EQ(entries[0].raw.size(), 33u);
    EXPECT_EQ(entries[1].raw.size(), 2u);
    EXPECT_NEAR(entries[1].raw[0].x, 105.0, 1e-6);

    // Type 18: the circle of type 3 inside a stipple block of the dashed
    // style, the same session entry on every drawing.
    RkKGraphicState plain;
    RkMarkupTessData solid;
    RkMarkupTessData dashed;
    BoxFrame(0, 0, 4, 2, 3).Draw(solid, plain, parameters);
    BoxFrame(0, 0, 4, 2, 18).Draw(dashed, plain, parameters);
    BoxFrame(0, 0, 4, 2, 18).Draw(dashed, plain, parameters);
    const std::vector<BufferEntry> s = DecodeBuffer(solid);
    const std::vector<BufferEntry> d = DecodeBuffer(dashed);
    // The kinds are asserted first because the checks after it index d up to 3. Each drawing has
    // to close its own stipple block, or the second would nest in the first.
    ASSERT_EQ(KindsOf(d), (std::vector<EntryKind>{EntryKind::StippleBegin, EntryKind::PolyLine,
                                                    EntryKind::StippleEnd, EntryKind::StippleBegin,
                                                    EntryKind::PolyLine, EntryKind::StippleEnd}));
    EXPECT_EQ(d[0].value, d[3].value);
    ASSERT_EQ(d[1].raw.size(), s[0].raw.size());
    for (std::size_t i = 0; i < s[0].raw.size(); ++i) {
        // Exact equality is intended: both types run through the same contour and the same storage
        // in the buffer, so any difference means the dashed type has a geometry of its own.
        EXPECT_EQ(d[1].raw[i].x, s[0].raw[i].x);
        EXPECT_EQ(d[1].raw[i].y, s[0].raw[i].y);
    }
    const RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    // The value of the stipple entry is an index into the session's styles, so it must be in range
    // before it is used to read the array.
    ASSERT_LT(d[0].value, styles.Count());
    const RkCategory1LineStyle& style = styles.Styles().data[d[0].value];
    const RkgArray<float>& dashes = style.GetLinePattern().Lengths();
    ASSERT_EQ(dashes.size, 2u);
    EXPECT_EQ(dashes.data[0], 4.0f);
    EXPECT_EQ(dashes.data[1], 1.5f);
    EXPECT_FLOAT_EQ(style.Width(), 0.1f);
    EXPECT_EQ(style.GetLineColorIndex(), 0xFFFFFFFFu);
}

TEST_F(TextFramesSessionTest, EveryTypeDrawsItsContour) {
    const RkMarkupTessParam parameters;
    // The loop runs one past the last known type, so that 77 takes the path of an unknown code
    // too.
    for (std::uint32_t type = 0; type <= 77; ++type) {
        SCOPED_TRACE(type);
        RkKRiFrame frame = BoxFrame(0, 0, 10, 4, type);
        // These two shapes read Centre and Radius even when the frame is not flagged circular, so
        // the values have to be set. The circle is centred on the box.
        if (type == 75 || type == 76) {
            frame.Centre = Point2(5, 2);
            frame.Radius = 5;
        }
        RkMarkupTessData buffer;
        RkKGraphicState state;
        frame.Draw(buffer, state, parameters);
        palvex::test::WriteMarkupSvgOfTest(buffer, "type" + std::to_string(type));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        std::size_t points = 0;
        for (const BufferEntry& e : entries) {
            points += e.raw.size();
            for (const Point3& p : e.raw) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                EXPECT_EQ(p.z, 0.0);
            }
        }
        if (type == 0) {
            EXPECT_EQ(points, 0u);
        } else {
            // The smallest closed contour is the triangle with its repeated first point, 4 points.
            // The sum covers all polylines, since a shape may be split into several.
            EXPECT_GE(points, 4u);
        }
        // The dashed types must open exactly one stipple block, and the others none. A new dashed
        // type has to be added to this list.
        const bool dashed = type == 18 || type == 19 || type == 68 || type == 69;
        EXPECT_EQ(palvex::test::CountKind(entries, EntryKind::StippleBegin), dashed ? 1u : 0u);
    }
    // An unknown code draws the rectangle.
    for (const std::uint32_t unknown : {77u, 200u}) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        BoxFrame(0, 0, 10, 4, unknown).Draw(buffer, state, parameters);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_EQ(entries.size(), 1u) << unknown;
        const std::vector<std::pair<double, double>> rectangle = {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}};
        ASSERT_EQ(entries[0].raw.size(), rectangle.size());
        for (std::size_t i = 0; i < rectangle.size(); ++i) {
            ExpectPoint(entries[0].raw[i], rectangle[i].first, rectangle[i].second);
        }
    }

    // The 77 types in a grid of 11 columns, row 0 on top; 75 and 76 are
    // circular frames about the cell's centre.
    RkMarkupTessData grid;
    RkKGraphicState state;
    for (std::uint32_t type = 0; type < 77; ++type) {
        // Each cell gets its own matrix level. Without the push and pop the translations would add
        // up from one cell to the next.
        state.PushMatrix();
        // Type 13 goes to column 13 % 11 = 2 and row 13 / 11 = 1, at (60, -30). The negative y
        // puts later rows further down.
        state.Translate(30.0 * (type % 11), -30.0 * (type / 11), 0);
        RkKRiFrame frame = BoxFrame(0, 0, 10, 4, type);
        if (type == 75 || type == 76) {
            frame.Circular = true;
            frame.Centre = Point2(5, 2);
            frame.Radius = 3;
        }
        frame.Draw(grid, state, parameters);
        state.PopMatrix();
    }
    palvex::test::WriteMarkupSvgOfTest(grid, "grid");
    const std::vector<BufferEntry> cells = DecodeBuffer(grid);
    std::set<std::pair<int, int>> drawnCells;
    for (const BufferEntry& e : cells) {
        for (const Point3& p : e.raw) {
            // This undoes the placement: a cell covers x from -10 to 20 and y from -15 to 15
            // around its origin, so a point at (60, -30) maps to column 2, row 1. The floor
            // matters because a plain cast rounds towards zero and would count a point slightly
            // left of the grid as column 0.
            drawnCells.insert({static_cast<int>(std::floor((p.x + 10.0) / 30.0)),
                               static_cast<int>(std::floor((-p.y + 15.0) / 30.0))});
        }
    }
    EXPECT_EQ(drawnCells.size(), 76u) << "every cell but type 0's holds points, none strays into another";
    EXPECT_EQ(drawnCells.count({0, 0}), 0u);
}

TEST(TextFramesTest, AnchorPointsAndDirections) {
    RkMarkupTessParam parameters;
    RkKGraphicState state;
    const RkKRiFrame box = BoxFrame(0, 0, 10, 4, 1);
    // The tens digit of a code picks the row, 0 top, 1 middle and 2 bottom, and the units digit
    // the column from left to right. Code 22 is therefore the bottom right corner (10, 0).
    const std::vector<std::tuple<std::int32_t, double, double>> anchors = {
        {0, 0, 4}, {1, 5, 4}, {2, 10, 4}, {10, 0, 2}, {11, 5, 2}, {12, 10, 2}, {20, 0, 0}, {21, 5, 0}, {22, 10, 0}};
    for (const auto& [code, x, y] : anchors) {
        // The point starts at a value no anchor has, so a call that writes nothing fails the
        // comparison.
        Point3 out(-7, -7, -7);
        box.GetAnchorPoint(code, out, state, parameters);
        ExpectPoint(out, x, y);
        EXPECT_EQ(out.z, 0.0);
    }
    // One point passes through all the calls that must not write: a negative code, a code without
    // a column, corner and edge anchors of type 0, and an unset frame. Any write would remain
    // visible at the end.
    Point3 untouched(-7, -7, -7);
    box.GetAnchorPoint(-1, untouched, state, parameters);
    box.GetAnchorPoint(13, untouched, state, parameters);
    BoxFrame(0, 0, 10, 4, 0).GetAnchorPoint(0, untouched, state, parameters);
    BoxFrame(0, 0, 10, 4, 0).GetAnchorPoint(21, untouched, state, parameters);
    RkKRiFrame().GetAnchorPoint(11, untouched, state, parameters);
    EXPECT_EQ(untouched.x, -7.0);
    // Type 0 still answers its centre.
    Point3 centre(-7, -7, -7);
    BoxFrame(0, 0, 10, 4, 0).GetAnchorPoint(11, centre, state, parameters);
    ExpectPoint(centre, 5, 2);

    Point3 direction;
    box.GetAnchorDirection(0, state, parameters, direction);
    ExpectPoint(direction, -1, 0);
    // The same code leaves a rectangle sideways but a circle diagonally, since the direction
    // depends on the shape: sqrt(0.5) is the sine and cosine of 45 degrees.
    BoxFrame(0, 0, 10, 4, 3).GetAnchorDirection(0, state, parameters, direction);
    ExpectPoint(direction, -std::sqrt(0.5), std::sqrt(0.5), 1e-12);
    BoxFrame(0, 0, 10, 4, 74).GetAnchorDirection(12, state, parameters, direction);
    ExpectPoint(direction, std::sqrt(0.5), -std::sqrt(0.5), 1e-12);
    // For code 11 the vector is an input too, so it must hold a usable direction before the call.
    // Here (0, 0, 3) comes back with length 1.
    direction = Point3(0, 0, 3);
    box.GetAnchorDirection(11, state, parameters, direction);
    EXPECT_EQ(direction.z, 1.0) << "code 11 keeps the vector, normalised";

    // Octagon anchors are its edge midpoints; hexagon 1 and 21 the top and
    // bottom edge midpoints.
    const RkKRiFrame octagon = CircleFrame(0, 0, 2, 16);
    Point3 o;
    octagon.GetAnchorPoint(12, o, state, parameters);
    // The midpoint of an octagon edge lies at R * cos(22.5 degrees) from the centre, about 1.848
    // for R = 2.
    ExpectPoint(o, 2 * std::cos(M_PI / 8), 0, 1e-6);
    const Contour edges = ContourOf(octagon);
    ASSERT_EQ(edges.points.size(), 9u);
    // Code 11 is left out because it is the centre and lies on no edge.
    for (const std::int32_t code : {0, 1, 2, 10, 12, 20, 21, 22}) {
        octagon.GetAnchorPoint(code, o, state, parameters);
        bool midpoint = false;
        for (std::size_t i = 0; i + 1 < edges.points.size(); ++i) {
            const Point3& a = edges.points[i];
            const Point3& b = edges.points[i + 1];
            midpoint = midpoint || (std::fabs(o.x - (a.x + b.x) / 2) < 1e-5 && std::fabs(o.y - (a.y + b.y) / 2) < 1e-5);
        }
        EXPECT_TRUE(midpoint) << code << ": " << o.x << " " << o.y;
    }
    const RkKRiFrame hexagon = CircleFrame(0, 0, 2, 75);
    hexagon.GetAnchorPoint(1, o, state, parameters);
    // The hexagon's edge midpoints lie at 2 * cos(30 degrees) = sqrt(3) from the centre.
    ExpectPoint(o, 0, std::sqrt(3.0), 1e-6);
    hexagon.GetAnchorPoint(21, o, state, parameters);
    ExpectPoint(o, 0, -std::sqrt(3.0), 1e-6);

    // A placed circular frame: anchor 11 is the placed position.
    RkKRiFrame placed = CircleFrame(50, 50, 1, 3);
    placed.Placement = new RkKRiPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
    placed.Position = Point3(3, 4, 5);
    placed.GetAnchorPoint(11, o, state, parameters);
    EXPECT_EQ(o.x, 3.0);
    EXPECT_EQ(o.y, 4.0);
    EXPECT_EQ(o.z, 5.0);
    // Anchors of a placed frame must leave the caller's matrix stack as they found it; a missing
    // pop would show as a greater depth.
    EXPECT_EQ(state.MatrixDepth(), 1u);
}

TEST(TextFramesTest, PivotRotationTurnsAboutThePivot) {
    RkKRiFrame frame = BoxFrame(0, 0, 2, 2, 1);
    // The raw pointer is kept to set the angle. The frame's counted pointer takes ownership two
    // lines further on, so nothing here deletes the placement.
    RkKRiPlacement* placement = new RkKRiPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
    placement->Angle = 90.0f;
    frame.Placement = placement;
    frame.SetPivot(Point3(1, 1, 0));
    const Contour c = ContourOf(frame);
    ASSERT_EQ(c.points.size(), 5u);
    // Turned a quarter about (1, 1): the low corner goes to (2, 0).
    ExpectPoint(c.points[0], 2, 0, 1e-12);
    // Relative to the pivot the second corner (2, 0) is (1, -1). A quarter turn makes it (1, 1),
    // which is (2, 2) again in the frame's coordinates.
    ExpectPoint(c.points[1], 2, 2, 1e-12);
    RkKRiFrame unplaced = BoxFrame(0, 0, 2, 2, 1);
    RkKGraphicState state;
    // A placement is a precondition of the pivot rotation, because the angle is stored there;
    // calling it without one raises the assertion instead of passing silently.
    EXPECT_THROW(unplaced.ApplyPivotRotation(RkMatrix(), state), RkStrongAssertFailed);
}

TEST(TextFramesTest, SegmentCrossings) {
    RkMarkupTessParam parameters;
    RkKGraphicState state;
    const RkKRiFrame box = BoxFrame(0, 0, 10, 4, 1);
    // The list is reused by the calls below. A successful call replaces its contents, so the sizes
    // do not add up.
    RkKRiFrame::PointList out;
    ASSERT_TRUE(box.IntersectSegment(Point3(5, 2, 0), Point3(20, 2, 0), out, state, parameters, true, false, false,
                                     true));
    ASSERT_EQ(out.size, 1u);
    ExpectPoint(out.data[0], 10, 2);
    ASSERT_TRUE(box.IntersectSegment(Point3(5, 2, 0), Point3(20, 2, 0), out, state, parameters, true, false, true,
                                     false));
    ASSERT_EQ(out.size, 1u);
    ASSERT_TRUE(box.IntersectSegment(Point3(5, 2, 0), Point3(20, 2, 0), out, state, parameters, true, true, false,
                                     true));
    // The second flag adds the end of the segment after the crossings, here (20, 2) after the
    // crossing at a third of the way.
    ASSERT_EQ(out.size, 2u);
    ExpectPoint(out.data[0], 10, 2);
    ExpectPoint(out.data[1], 20, 2);
    // Across the whole box: both sides, nearest first.
    ASSERT_TRUE(box.IntersectSegment(Point3(20, 2, 0), Point3(-10, 2, 0), out, state, parameters, true, false, true,
                                     false));
    // The segment runs from right to left, so the order follows its own direction: x = 10 at t =
    // 1/3 comes before x = 0 at t = 2/3.
    ASSERT_EQ(out.size, 2u);
    ExpectPoint(out.data[0], 10, 2);
    ExpectPoint(out.data[1], 0, 2);

    // Through a corner: two edges at equal t, the pair dropped.
    ASSERT_TRUE(box.IntersectSegment(Point3(8, 2, 0), Point3(12, 6, 0), out, state, parameters, true, true, false,
                                     true));
    // The corner (10, 4) is met at t = 0.5 by the top and the right edge. With that pair gone, the
    // appended end of the segment is all that remains.
    ASSERT_EQ(out.size, 1u);
    ExpectPoint(out.data[0], 12, 6);

    // No contour, no length: false and out untouched.
    out.SetCapacity(0);
    // The array is emptied and given a marker point, which must survive both failing calls.
    out.Append(Point3(7, 7, 7));
    EXPECT_FALSE(BoxFrame(0, 0, 10, 4, 0).IntersectSegment(Point3(5, 2, 0), Point3(20, 2, 0), out, state, parameters,
                                                          true, false, false, true));
    EXPECT_FALSE(box.IntersectSegment(Point3(5, 2, 0), Point3(5, 2, 0), out, state, parameters, true, false, true,
                                      true));
    ASSERT_EQ(out.size, 1u);
    EXPECT_EQ(out.data[0].x, 7.0);
}

TEST(TextFramesTest, PlacedFramesAndSidePoints) {
    RkMarkupTessParam parameters;
    RkKGraphicState state;
    // A placed box: the contour and the crossings come out placed.
    RkKRiFrame frame = BoxFrame(0, 0, 10, 4, 1);
    RkgAxis2Placement axes;
    // The frame's x axis points along the model's y and its y axis along the negative x. With the
    // position (100, 0, 0), a frame point (x, y) becomes (100 - y, x), so the crossing (10, 2) is
    // expected at (98, 10).
    ASSERT_EQ(axes.Initialize(Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    frame.Placement = new RkKRiPlacement(axes, RkgCountedPtr<RkMemoryManageableObject>());
    frame.Position = Point3(100, 0, 0);
    RkKRiFrame::PointList out;
    // In the frame's plane the segment (5, 2) -> (20, 2) is (98, 5) -> (98, 20).
    ASSERT_TRUE(frame.IntersectSegment(Point3(98, 5, 0), Point3(98, 20, 0), out, state, parameters, true, false,
                                       false, true));
    ASSERT_EQ(out.size, 1u);
    ExpectPoint(out.data[0], 98, 10);
    EXPECT_EQ(state.MatrixDepth(), 1u);
    Point3 corner;
    frame.GetAnchorPoint(22, corner, state, parameters);
    ExpectPoint(corner, 100, 10);

    // Side points and corners, with the position and through a matrix.
    RkKRiFrame box = BoxFrame(1, 2, 10, 4, 1);
    box.Position = Point3(5, 5, 0);
    Point3 left;
    Point3 right;
    box.GetLeftMidPoint(left);
    box.GetRightMidPoint(right);
    // The position is added to the box: the low corner is (1 + 5, 2 + 5) = (6, 7), and half the
    // height of 4 brings the side points to y = 9.
    ExpectPoint(left, 6, 9);
    ExpectPoint(right, 16, 9);
    Point3 low;
    Point3 high;
    box.GetCorners(low, high);
    ExpectPoint(low, 6, 7);
    ExpectPoint(high, 16, 11);
    RkMatrix quarter;
    quarter.RotationFromAngles(0, 0, 90, true);
    box.GetCorners(low, high, &quarter);
    // The quarter turn takes (x, y) to (-y, x), so (6, 7) becomes (-7, 6).
    ExpectPoint(low, -7, 6);
    box.GetRightMidPoint(right, &quarter);
    // (6, 7) + the offset taken back through the matrix, then forward.
    RkMatrix back(quarter);
    // The inverse is made in a copy because the forward matrix is needed once more below.
    ASSERT_TRUE(back.Invert());
    Point3 v;
    Matrix4TransformPoint(back, Point3(10, 2, 0), v, false);
    Point3 expected;
    Matrix4TransformPoint(quarter, Point3(6 + v.x, 7 + v.y, 0), expected, false);
    // The low corner is turned but the offset keeps its direction: (10, 2) taken back is (2, -10),
    // the sum is (8, -3), and turning it forward gives (3, 8), which is (-7, 6) + (10, 2).
    ExpectPoint(right, expected.x, expected.y);
    const RkKRiFrame circle = CircleFrame(1, 1, 2, 3);
    circle.GetLeftMidPoint(left);
    circle.GetRightMidPoint(right);
    ExpectPoint(left, -1, 1);
    ExpectPoint(right, 3, 1);
}

TEST(TextFramesTest, CrossingFilter) {
    // The inputs are crossing parameters along a segment in ascending order, where 1.0 is its end.
    // Equal neighbours cancel as a pair, as 0.3 does in {0.3, 0.3, 0.6}. A lone 1.0 survives with
    // keepLone, and appendEnd does not add a second one.
    struct Case {
        std::vector<double> in;
        bool keepLone;
        bool appendEnd;
        std::vector<double> out;
    };
    const std::vector<Case> cases = {
        {{}, false, false, {}},
        {{0.5}, false, false, {}},
        {{0.5}, true, false, {0.5}},
        {{}, false, true, {}},
        {{1.0}, false, true, {}},
        {{1.0}, true, true, {1.0}},
        {{0.3}, false, true, {0.3, 1.0}},
        {{0.3, 0.3, 0.6}, false, true, {0.6, 1.0}},
        {{0.2, 0.4, 0.4}, false, false, {0.2}},
        {{0.2, 0.5, 1.0}, true, false, {0.2, 0.5, 1.0}},
        {{0.2, 1.0}, true, false, {0.2}},
    };
    for (const Case& c : cases) {
        RkgArray<double> values;
        for (const double v : c.in) {
            values.Append(v);
        }
        FilterCrossingParameters(values, c.keepLone, c.appendEnd);
        // The filter works in place, so the array itself holds the result. Values are kept or
        // dropped but not recomputed, which allows exact comparison.
        EXPECT_EQ(std::vector<double>(values.data, values.data + values.size), c.out)
            << c.in.size() << " " << c.keepLone << c.appendEnd;
    }
    const double a = 1.0;
    const double b = 2.0;
    EXPECT_EQ(CompareDoublesAscending(&a, &b), -1);
    EXPECT_EQ(CompareDoublesAscending(&b, &a), 1);
    EXPECT_EQ(CompareDoublesAscending(&a, &a), 1);
}

}  // namespace
