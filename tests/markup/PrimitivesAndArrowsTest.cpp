// Drawing primitives (arcs, polylines, circles, cones) and the twenty leader
// terminators with their setbacks, colours and reversal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"
#include "session/RkStepSession.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::CountKind;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::KindsOf;

constexpr double kPi = 3.14159265358979323846;

// f32 storage: compare within a float's resolution of the value.
void ExpectNear(const Point3& p, double x, double y) {
    // The tolerance grows with the expected value: 1e-6 at 0, 1.6e-5 at 15 and about 5.7e-4 at
    // 570. Only x and y are compared, so a caller that cares about z has to check it separately.
    EXPECT_NEAR(p.x, x, 1e-6 * (1.0 + std::fabs(x)));
    EXPECT_NEAR(p.y, y, 1e-6 * (1.0 + std::fabs(y)));
}

// Maps the atan2 range of -180 to 180 onto 0 to 360 degrees: (0, -2) gives -90 and comes back as
// 270. The -1e-9 threshold leaves rounding noise just below the x axis near 0 instead of turning
// it into almost 360.
double AngleOf(const Point3& p) {
    double a = std::atan2(p.y, p.x) * 180.0 / kPi;
    return a < -1e-9 ? a + 360.0 : a;
}

TEST(PrimitivesTest, PlaneVectorHelpers) {
    // Several rows hold a component of 1e-13 or less that has to count as zero. (0, -1e-13) must
    // give 0 rather than 270, and (1, -1e-20) must give 0: its tiny negative angle plus 360 would
    // round to exactly 360, outside the half-open range checked in the loop.
    const std::vector<std::pair<Point2, double>> angles = {
        {Point2(0, 0), 0.0},       {Point2(0, -1e-13), 0.0},   {Point2(-1, 0), 180.0}, {Point2(0, -2), 270.0},
        {Point2(1, -1), 315.0},    {Point2(-1, 1e-13), 180.0}, {Point2(1e-13, 3), 90.0}, {Point2(-1, -1), 225.0},
        {Point2(1, -1e-20), 0.0},  {Point2(-2, 2), 135.0},
    };
    for (const auto& [v, degrees] : angles) {
        const double a = Vector2AngleDegrees(v);
        EXPECT_NEAR(a, degrees, 1e-12) << v.x << " " << v.y;
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 360.0);
    }
    Point2 p;
    // The helper fills its first argument and returns a reference to that same object, which is
    // why addresses are compared.
    EXPECT_EQ(&Point2FromXY(p, 3, -4), &p);
    EXPECT_TRUE(Point2Equal(p, Point2(3, -4)));
    // A difference of 1e-9 already makes two points unequal, while 0.0 and -0.0 count as the same
    // coordinate.
    EXPECT_FALSE(Point2Equal(p, Point2(3, -4.000000001)));
    EXPECT_TRUE(Point2Equal(Point2(0.0, 1), Point2(-0.0, 1)));
    // Normalises in place: (3, -4) has length 5 and becomes (0.6, -0.8).
    EXPECT_TRUE(Vector2NormalizeIfNonZero(p));
    EXPECT_NEAR(p.x, 0.6, 1e-15);
    EXPECT_NEAR(p.y, -0.8, 1e-15);
    Point2 zero(0, 0);
    EXPECT_FALSE(Vector2NormalizeIfNonZero(zero));
    // The square of 1e-200 underflows to zero in a double, so a zero test on the squared length
    // would wrongly refuse this vector.
    Point2 tiny(1e-200, 0);
    EXPECT_TRUE(Vector2NormalizeIfNonZero(tiny)) << "only an exact zero is refused";
}

TEST(PrimitivesTest, ArcSteps) {
    // arcAngles lists only the points at whole steps from the start. The exact start and end
    // points that frame them in the buffer are not listed. With an end of 50 and a step of 20 the
    // list stops at 40, because 60 would run past the end.
    struct Case {
        std::string name;
        double endAngle;
        double step;
        std::vector<double> arcAngles;
    };
    // Start on the x axis at radius 2; the arc points after the start.
    const std::vector<Case> cases = {
        {"full turn", 0.0, 90.0, {0, 90, 180, 270, 360}},
        {"step not dividing", 100.0, 30.0, {0, 30, 60, 90}},
        {"count rounded up, guarded", 50.0, 20.0, {0, 20, 40}},
        {"no step: 10 degrees", 90.0, 0.0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"negative step: 10 degrees", 90.0, -5.0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"not finite: 10 degrees", 90.0, std::nan(""), {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        // The end lies on the same radius as the start. For an end angle of 0 it coincides with
        // the start, and the arc must then be a full turn rather than an empty one.
        const Point2 end(2 * std::cos(c.endAngle * kPi / 180), 2 * std::sin(c.endAngle * kPi / 180));
        DrawArc2d(buffer, state, Point2(0, 0), Point2(2, 0), end, true, false, c.step);
        // c is a reference into the vector, so the pointer difference is the index of the case and
        // gives each picture its own name. Iterating by value would break this.
        palvex::test::WriteMarkupSvgOfTest(buffer, std::to_string(&c - cases.data()));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].kind, EntryKind::PolyLine);
        const std::vector<Point3>& points = entries[0].raw;
        // Two more points than step angles: the given start, then the steps beginning at 0
        // degrees, then the given end. The start position is therefore stored twice, and a 100
        // degree arc in steps of 30 has 4 + 2 = 6 points.
        ASSERT_EQ(points.size(), c.arcAngles.size() + 2);
        ExpectNear(points.front(), 2, 0);
        ExpectNear(points.back(), end.x, end.y);
        for (std::size_t i = 0; i < c.arcAngles.size(); ++i) {
            const Point3& p = points[i + 1];
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-6);
            // Both sides are reduced modulo 360 because the last step of the full turn, 360, falls
            // on the same point as 0. Without that, the comparison would be off by a whole turn.
            EXPECT_NEAR(std::fmod(AngleOf(p) + 360.0, 360.0), std::fmod(c.arcAngles[i], 360.0), 1e-4) << i;
        }
    }
}

TEST(PrimitivesTest, SectorsAndPolylines) {
    RkMarkupTessData buffer;
    RkKGraphicState state;
    // The state's matrix is applied before points are stored, so all coordinates read back below
    // are shifted by 10 in x: the centre reads (10, 0), and the polyline point (2, 3) reads (12,
    // 3).
    state.Translate(10, 0, 0);
    DrawArc2d(buffer, state, Point2(0, 0), Point2(1, 0), Point2(0, 1), false, true, 45.0);
    std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::Polygon);
    const std::vector<Point3>& sector = entries[0].raw;
    ASSERT_EQ(sector.size(), 7u) << "centre, start, 0, 45, 90, end, centre";
    ExpectNear(sector.front(), 10, 0);
    ExpectNear(sector[1], 11, 0);
    ExpectNear(sector[5], 10, 1);
    ExpectNear(sector.back(), 10, 0);

    RkMarkupTessData lines;
    RkgArray<Point2> one;
    one.Append(Point2(1, 1));
    // A single point makes no line, so not even an opcode may be written. The same array with a
    // second point then gives one entry of two points.
    DrawPolyline(lines, state, one);
    EXPECT_EQ(lines.Codes().size, 0u);
    one.Append(Point2(2, 3));
    DrawPolyline(lines, state, one);
    entries = DecodeBuffer(lines);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].raw.size(), 2u);
    ExpectNear(entries[0].raw[1], 12, 3);
}

// A session has to exist here because the dashed circles take their line style from the session's
// style table, which the test also reads directly.
class PrimitivesSessionTest : public palvex::test::SessionTest {};

TEST_F(PrimitivesSessionTest, Circles) {
    RkKGraphicState state;
    RkMarkupTessData outline;
    DrawCircle12(outline, state, 2.0, true);
    std::vector<BufferEntry> entries = DecodeBuffer(outline);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::PolyLine);
    // A circle of n segments is stored with n + 3 points: n + 2 for steps 0 to n + 1, and one more
    // back at angle 0. That gives 15 for 12 segments and 33 for the 30 segments used further down.
    ASSERT_EQ(entries[0].raw.size(), 15u);
    // The first segment is traced twice: angles 0 .. 13 steps, then 0.
    ExpectNear(entries[0].raw[0], 2, 0);
    ExpectNear(entries[0].raw[12], 2, 0);
    // Step 13 is 390 degrees, which is the same as 30, so for radius 2 the point is about (1.732,
    // 1).
    ExpectNear(entries[0].raw[13], 2 * std::cos(kPi / 6), 2 * std::sin(kPi / 6));
    ExpectNear(entries[0].raw[14], 2, 0);

    RkMarkupTessData filled;
    DrawCircle30(filled, state, 1.0, false);
    entries = DecodeBuffer(filled);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::Polygon);
    EXPECT_EQ(entries[0].raw.size(), 33u);

    RkMarkupTessData dashed;
    DrawDashedCircle30(dashed, state, 1.0);
    // The second identical call shows that every circle opens and closes its own stipple pair, and
    // that both pairs carry the same style index.
    DrawDashedCircle30(dashed, state, 1.0);
    entries = DecodeBuffer(dashed);
    ASSERT_EQ(KindsOf(entries), (std::vector<EntryKind>{EntryKind::StippleBegin, EntryKind::PolyLine,
                                                          EntryKind::StippleEnd, EntryKind::StippleBegin,
                                                          EntryKind::PolyLine, EntryKind::StippleEnd}));
    EXPECT_EQ(entries[1].raw.size(), 33u);
    EXPECT_EQ(entries[0].value, entries[3].value);
    EXPECT_EQ(CountKind(entries, EntryKind::Color), 0u);
    {
        // styles is a reference to the live table, so reading Count() again after the third circle
        // would reveal an added style. The index stored in the stipple entry is checked against
        // the count before it is used on the array.
        const RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
        const std::uint32_t count = styles.Count();
        ASSERT_LT(entries[0].value, count);
        const RkCategory1LineStyle& style = styles.Styles().data[entries[0].value];
        const RkgArray<float>& dashes = style.GetLinePattern().Lengths();
        ASSERT_EQ(dashes.size, 2u);
        EXPECT_EQ(dashes.data[0], 4.0f);
        EXPECT_EQ(dashes.data[1], 1.5f);
        EXPECT_FLOAT_EQ(style.Width(), 0.1f);
        EXPECT_EQ(style.GetLineColorIndex(), 0xFFFFFFFFu) << "no colour of its own";
        EXPECT_EQ(style.Transparency(), 255);
        RkMarkupTessData third;
        DrawDashedCircle30(third, state, 3.0);
        EXPECT_EQ(styles.Count(), count) << "the style is found, not added again";
        EXPECT_EQ(DecodeBuffer(third)[0].value, entries[0].value);
    }

    // No segment: nothing, where the step would divide by zero.
    RkMarkupTessData none;
    DrawCircle(none, state, 1.0, 0, true, true);
    DrawCircle(none, state, 1.0, -3, false, false);
    EXPECT_EQ(none.Codes().size, 0u);
}

TEST(PrimitivesTest, Cones) {
    RkKGraphicState state;
    RkMarkupTessData surface;
    // In mode 0 the return value is the number of triangles: 4 segments times 1 band times 2
    // triangles makes 8, stored as 24 vertices. The second vertex already lies on the far ring, at
    // radius 0.5 and z = 2.
    EXPECT_EQ(DrawCone(surface, state, 1.0, 0.5, 2.0, 4, 1, 0), 8);
    std::vector<BufferEntry> entries = DecodeBuffer(surface);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::Triangles);
    ASSERT_EQ(entries[0].raw.size(), 24u);
    // Mode 0 takes (r sin, r cos): the first point lies on +y.
    ExpectNear(entries[0].raw[0], 0, 1);
    EXPECT_NEAR(entries[0].raw[1].z, 2.0, 1e-6);
    ExpectNear(entries[0].raw[1], 0, 0.5);
    // The band closes exactly on its first point.
    EXPECT_EQ(entries[0].raw[23].x, entries[0].raw[0].x);
    EXPECT_EQ(entries[0].raw[23].y, entries[0].raw[0].y);

    RkMarkupTessData rings;
    // Two bands have three rings of 4 segments each, followed by 4 generators, making 16 entries.
    // Entries 0 to 3 are the base ring, 4 to 7 the middle ring, 8 to 11 the top ring and 12 to 15
    // the generators.
    EXPECT_EQ(DrawCone(rings, state, 1.0, 0.5, 2.0, 4, 2, 1), 3 * 4 + 4);
    palvex::test::WriteMarkupSvgOfTest(rings, "rings");
    entries = DecodeBuffer(rings);
    ASSERT_EQ(entries.size(), 16u);
    // Modes 1 and 2 take (r cos, r sin): the first segment starts on +x.
    ExpectNear(entries[0].raw[0], 1, 0);
    // Radius and height are interpolated linearly between the rings: halfway up, the radius is (1
    // + 0.5) / 2 = 0.75 and z is 1.
    ExpectNear(entries[4].raw[0], 0.75, 0);
    EXPECT_NEAR(entries[4].raw[0].z, 1.0, 1e-6);
    ExpectNear(entries[3].raw[1], 1, 0);  // the last ring segment closes on j = 0
    ExpectNear(entries[12].raw[0], 1, 0);
    ExpectNear(entries[12].raw[1], 0.5, 0);

    // Mode 1 with one ring: base ring, top ring and the generators.
    RkMarkupTessData wire;
    EXPECT_EQ(DrawCone(wire, state, 1.0, 0.5, 2.0, 4, 1, 1), 12);
    entries = DecodeBuffer(wire);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(CountKind(entries, EntryKind::PolyLine), 12u);

    RkMarkupTessData ends;
    // Mode 2 with 6 segments counts 6 generators and two circles of 6. A base radius of 0 drops
    // both circles, including the one at the other end whose radius is still 0.5, and leaves 6.
    EXPECT_EQ(DrawCone(ends, state, 1.0, 0.5, 2.0, 6, 1, 2), 18);
    RkMarkupTessData pointed;
    EXPECT_EQ(DrawCone(pointed, state, 0.0, 0.5, 2.0, 6, 1, 2), 6) << "no end circles for base radius 0";

    RkMarkupTessData none;
    // No segments, no bands and an unknown mode each return 0. They share one buffer, so the final
    // size check covers all three.
    EXPECT_EQ(DrawCone(none, state, 1.0, 0.5, 2.0, 0, 1, 0), 0);
    EXPECT_EQ(DrawCone(none, state, 1.0, 0.5, 2.0, 4, 0, 1), 0);
    EXPECT_EQ(DrawCone(none, state, 1.0, 0.5, 2.0, 4, 1, 3), 0);
    EXPECT_EQ(none.Codes().size, 0u);
}

// One expected result of Draw: kinds is the exact sequence of buffer entries, and setback is the
// return value divided by the size passed in.
struct ArrowCase {
    std::uint8_t kind;
    std::vector<EntryKind> kinds;
    double setback;  // in units of s
};

TEST(ArrowsTest, ShapesAndSetbacks) {
    // The float constants are kept on purpose. The setback is compared within 1e-9, and using kPi
    // / 6 instead of 0.5235988f would shift it by about 2e-8 at size 10.
    const double l30 = std::cos(static_cast<double>(0.5235988f) / 2.0);
    const double l45 = std::cos(static_cast<double>(0.7853982f) / 2.0);
    // Kind 13 is two triangles in a row and so has twice the setback, about 19.3 at size 10. The
    // values 20 and 255 lie past the last kind and must draw nothing and return 0.
    const std::vector<ArrowCase> cases = {
        {0, {EntryKind::PolyLine}, 0.0},
        {1, {EntryKind::PolyLine}, l30},
        {2, {EntryKind::Triangles}, l30},
        {3, {EntryKind::PolyLine, EntryKind::PolyLine}, l30},
        {4, {EntryKind::PolyLine}, 0.0},
        {5, {EntryKind::Polygon}, 0.5},
        {6, {EntryKind::PolyLine}, 0.5},
        {7, {EntryKind::PolyLine, EntryKind::PolyLine}, 0.5},
        {8, {EntryKind::PolyLine, EntryKind::PolyLine, EntryKind::PolyLine}, 0.5},
        {9, {EntryKind::PolyLine}, l45},
        {10, {EntryKind::Triangles}, l45},
        {11, {EntryKind::PolyLine, EntryKind::PolyLine}, 0.0},
        {12, {EntryKind::PolyLine, EntryKind::PolyLine}, 0.0},
        {13, {EntryKind::Triangles}, 2 * l30},
        {14, {EntryKind::PolyLine, EntryKind::PolyLine}, 0.0},
        {15, {EntryKind::PolyLine, EntryKind::PolyLine}, 0.5},
        {16, {EntryKind::PolyLine}, 0.0},
        {17, {EntryKind::Quads}, 0.0},
        {18, {EntryKind::PolyLine, EntryKind::PolyLine}, 0.0},
        {19, {EntryKind::LineWidthBegin, EntryKind::PolyLine, EntryKind::LineWidthEnd}, 0.0},
        {20, {}, 0.0},
        {255, {}, 0.0},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RkMarkupTessData buffer;
        RkKGraphicState state;
        const RkKRiArrow arrow(c.kind);
        const double result = arrow.Draw(buffer, state, 10.0f);
        palvex::test::WriteMarkupSvgOfTest(buffer, "kind" + std::to_string(c.kind));
        EXPECT_EQ(KindsOf(DecodeBuffer(buffer)), c.kinds);
        EXPECT_NEAR(result, c.setback * 10.0, 1e-9);
        // A new state has depth 1, so this proves that Draw leaves the matrix stack balanced, even
        // for a kind it does not know.
        EXPECT_EQ(state.MatrixDepth(), 1u);
    }
}

// The points of every kind at s = 10 with the default angles, and the
// twenty side by side in one picture.
TEST(ArrowsTest, PointsOfEveryKind) {
    const double s = 10.0;
    const double h = s / 2;
    // At s = 10, h is 5 and q about 3.5355, so (q, q) lies on the circle of radius h at 45
    // degrees. L is about 9.6593 and w about 2.5882, the length and half width of a 30 degree head
    // with sides of 10.
    const double q = h * std::cos(kPi / 4);
    const double L = s * std::cos(static_cast<double>(0.5235988f) / 2.0);
    const double w = s * static_cast<double>(std::sin(0.5235988f / 2.0f));
    const double L45 = s * std::cos(static_cast<double>(0.7853982f) / 2.0);
    const double w45 = s * static_cast<double>(std::sin(0.7853982f / 2.0f));
    using Points = std::vector<std::pair<double, double>>;
    // Explicit entries; circle kinds list their circle as an empty entry,
    // checked below by radius.
    const std::vector<std::pair<std::uint8_t, std::vector<Points>>> cases = {
        {0, {{{L, w}, {0, 0}, {L, -w}}}},
        {1, {{{L, w}, {0, 0}, {L, -w}, {L, w}}}},
        {2, {{{L, w}, {0, 0}, {L, -w}}}},
        {3, {{{0, 0}, {L, 0}}, {{L, w}, {0, 0}, {L, -w}, {L, w}}}},
        {4, {{{-q, -q}, {q, q}}}},
        {5, {{}}},
        {6, {{}}},
        {7, {{}, {{0, 0}, {h, 0}}}},
        {8, {{}, {{-q, -q}, {q, q}}, {{-q, q}, {q, -q}}}},
        {9, {{{0, w45}, {L45, 0}, {0, -w45}, {0, w45}}}},
        {10, {{{0, w45}, {L45, 0}, {0, -w45}}}},
        {11, {{{-h, 0}, {h, 0}}, {{0, -h}, {0, h}}}},
        {12, {{{-q, -q}, {q, q}}, {{-q, q}, {q, -q}}}},
        {13, {{{L, w}, {0, 0}, {L, -w}, {2 * L, w}, {L, 0}, {2 * L, -w}}}},
        {14, {{{L, w}, {0, 0}, {L, -w}}, {{2 * L, w}, {L, 0}, {2 * L, -w}}}},
        {15, {{}, {{-h, 0}, {h, 0}}}},
        {16, {{{-q, -q}, {q, -q}, {q, q}, {-q, q}, {-q, -q}}}},
        {17, {{{-q, -q}, {q, -q}, {q, q}, {-q, q}}}},
    };
    for (const auto& [kind, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        RkMarkupTessData buffer;
        RkKGraphicState state;
        RkKRiArrow(kind).Draw(buffer, state, 10.0f);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_EQ(entries.size(), expected.size());
        for (std::size_t e = 0; e < expected.size(); ++e) {
            const std::vector<Point3>& got = entries[e].raw;
            if (expected[e].empty()) {
                // DrawCircle12 of radius h: 15 points, the first segment twice.
                ASSERT_EQ(got.size(), 15u);
                EXPECT_EQ(entries[e].kind, kind == 5 ? EntryKind::Polygon : EntryKind::PolyLine);
                for (const Point3& p : got) {
                    EXPECT_NEAR(std::hypot(p.x, p.y), h, 1e-5);
                }
                continue;
            }
            ASSERT_EQ(got.size(), expected[e].size()) << e;
            for (std::size_t i = 0; i < got.size(); ++i) {
                ExpectNear(got[i], expected[e][i].first, expected[e][i].second);
                // ExpectNear ignores z, so flatness is checked here, and exactly.
                EXPECT_EQ(got[i].z, 0.0);
            }
        }
    }

    // Kind 18: two arcs about (0, q) and (0, -q) from the tip to (0, +-2q).
    RkMarkupTessData stroke;
    RkKGraphicState state;
    RkKRiArrow(18).Draw(stroke, state, 10.0f);
    const std::vector<BufferEntry> arcs = DecodeBuffer(stroke);
    ASSERT_EQ(arcs.size(), 2u);
    for (std::size_t e = 0; e < 2; ++e) {
        const double cy = e == 0 ? q : -q;
        ExpectNear(arcs[e].raw.front(), 0, 0);
        ExpectNear(arcs[e].raw.back(), 0, 2 * cy);
        for (const Point3& p : arcs[e].raw) {
            EXPECT_NEAR(std::hypot(p.x, p.y - cy), q, 1e-5);
        }
    }
    // Kind 19 with a size and width set: the bar (0, 3) to (0, -3).
    RkMarkupTessData bar;
    RkKRiArrow sized(19);
    sized.SetSize(6.0);
    // For kind 19 the angle field carries the line width and the size field the full length of the
    // bar. A size of 6 therefore gives ends at y = 3 and -3, and the 10 passed to Draw has no
    // effect.
    sized.SetAngle(0.5);
    sized.Draw(bar, state, 10.0f);
    const std::vector<BufferEntry> barEntries = DecodeBuffer(bar);
    ASSERT_EQ(barEntries.size(), 3u);
    ASSERT_EQ(barEntries[1].raw.size(), 2u);
    ExpectNear(barEntries[1].raw[0], 0, 3);
    ExpectNear(barEntries[1].raw[1], 0, -3);

    // The row: kind k at x = 30 k (the double arrows reach 2L = 19.3).
    RkMarkupTessData row;
    RkKGraphicState placed;
    for (std::uint8_t k = 0; k < 20; ++k) {
        // The push and pop pair keeps the offsets from adding up. Without it kind 2 would land at
        // 30 + 60 = 90 instead of 60.
        placed.PushMatrix();
        placed.Translate(30.0 * k, 0, 0);
        RkKRiArrow arrow(k);
        // Kind 19 does not fall back on the size argument. Left unset, its bar would have no
        // length and be invisible in the picture.
        if (k == 19) {
            arrow.SetSize(10.0);
            arrow.SetAngle(2.0);
        }
        arrow.Draw(row, placed, 10.0f);
        placed.PopMatrix();
    }
    palvex::test::WriteMarkupSvgOfTest(row, "row");
    const std::vector<BufferEntry> all = DecodeBuffer(row);
    double minX = 1e9;
    double maxX = -1e9;
    for (const BufferEntry& e : all) {
        for (const Point3& p : e.raw) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    }
    EXPECT_NEAR(minX, 0.0, 1e-5) << "the tip of kind 0 at the row's origin";
    EXPECT_NEAR(maxX, 30.0 * 19, 1e-5) << "the bar of kind 19 at its own origin";
}

TEST(ArrowsTest, TriangleGeometry) {
    RkMarkupTessData buffer;
    RkKGraphicState state;
    RkKRiArrow closed(1);
    EXPECT_NEAR(closed.Draw(buffer, state, 10.0f), 9.6593, 1e-4);
    std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_EQ(entries[0].raw.size(), 4u);
    ExpectNear(entries[0].raw[0], 10 * std::cos(static_cast<double>(0.5235988f) / 2),
               10 * static_cast<double>(std::sin(0.5235988f / 2.0f)));
    EXPECT_NEAR(entries[0].raw[0].y, 2.5882, 1e-4);
    ExpectNear(entries[0].raw[1], 0, 0);
    EXPECT_NEAR(entries[0].raw[2].y, -2.5882, 1e-4);

    RkMarkupTessData datum;
    RkKRiArrow outline(9);
    EXPECT_NEAR(outline.Draw(datum, state, 10.0f), 9.2388, 1e-4);
    entries = DecodeBuffer(datum);
    ASSERT_EQ(entries[0].raw.size(), 4u);
    EXPECT_NEAR(entries[0].raw[0].y, 3.8268, 1e-4);
    EXPECT_NEAR(entries[0].raw[1].x, 9.2388, 1e-4);

    // Own size and angle win over the argument.
    RkMarkupTessData wide;
    RkKRiArrow filled(2);
    // The angle is in degrees and covers the whole opening, so half of 60 is used: the setback is
    // 4 cos 30 = 3.4641 and the half width 4 sin 30 = 2.
    filled.SetAngle(60.0);
    filled.SetSize(4.0);
    EXPECT_NEAR(filled.Draw(wide, state, 10.0f), 4.0 * 0.8660254, 1e-6);
    entries = DecodeBuffer(wide);
    ASSERT_EQ(entries[0].raw.size(), 3u);
    EXPECT_NEAR(entries[0].raw[0].y, 2.0, 1e-6);

    // Kind 19: the stored size and angle, whatever the argument.
    RkMarkupTessData bar;
    RkKRiArrow unset(19);
    // With nothing set, the three entries are still written, but with width 0 and both ends of the
    // bar at the origin.
    unset.Draw(bar, state, 10.0f);
    entries = DecodeBuffer(bar);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].floats, std::vector<float>{0.0f});
    ExpectNear(entries[1].raw[0], 0, 0);
    ExpectNear(entries[1].raw[1], 0, 0);
    RkMarkupTessData setBar;
    RkKRiArrow sized(19);
    sized.SetSize(6.0);
    sized.SetAngle(0.7);
    sized.Draw(setBar, state, 10.0f);
    entries = DecodeBuffer(setBar);
    EXPECT_EQ(entries[0].floats, std::vector<float>{0.7f});
    ExpectNear(entries[1].raw[0], 0, 3);

    // Kind 18: the upper arc bulges to +x through (q, q).
    RkMarkupTessData stroke;
    RkKRiArrow s(18);
    s.Draw(stroke, state, 10.0f);
    entries = DecodeBuffer(stroke);
    const double q = 5.0 * std::cos(kPi / 4);
    double maxX = -1.0;
    for (const Point3& p : entries[0].raw) {
        maxX = std::max(maxX, p.x);
    }
    // This holds only if the arc has a stored point at its widest place, a quarter turn round from
    // the tip. If that place fell midway between two points 10 degrees apart, the largest x would
    // be short by about 0.013, far beyond the tolerance.
    EXPECT_NEAR(maxX, q, 1e-5);
    ExpectNear(entries[0].raw.back(), 0, 2 * q);
}

TEST(ArrowsTest, ReversalTurnsAndReturnsZero) {
    RkMarkupTessData buffer;
    RkKGraphicState state;
    RkKRiArrow arrow(2);
    arrow.reversed = 1;
    // Unreversed, the same arrow would return about 9.66. Reversed, the head points away from the
    // line, and a setback of 0 means that the line is not shortened.
    EXPECT_EQ(arrow.Draw(buffer, state, 10.0f), 0.0);
    const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_EQ(KindsOf(entries), (std::vector<EntryKind>{EntryKind::PolyLine, EntryKind::Triangles}));
    // The stroke runs from the tip to 1.5 s, turned to -x.
    ExpectNear(entries[0].raw[1], -15, 0);
    // The first vertex, normally at x = 9.659, has been turned to the negative side along with the
    // stroke.
    EXPECT_LT(entries[1].raw[0].x, -9.0);
    EXPECT_EQ(state.MatrixDepth(), 1u);

    RkMarkupTessData plain;
    RkKRiArrow dot(5);
    dot.reversed = 1;
    EXPECT_EQ(dot.Draw(plain, state, 10.0f), 0.0);
    EXPECT_EQ(KindsOf(DecodeBuffer(plain)), std::vector<EntryKind>{EntryKind::Polygon}) << "no stroke for a dot";
}

class ArrowsSessionTest : public palvex::test::SessionTest {};

TEST_F(ArrowsSessionTest, OwnColourIsPushedAndRestored) {
    RkMarkupTessData buffer;
    RkKGraphicState state;
    state.SetColor(0, 0, 255);
    RkKRiArrow red(0);
    // The lowest byte of the packed value is red, so 0x0000FF is red and 0xFF0000, used further
    // down, is blue.
    red.SetColor(0x0000FF);
    red.Draw(buffer, state, 1.0f);
    std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    ASSERT_EQ(KindsOf(entries),
              (std::vector<EntryKind>{EntryKind::Color, EntryKind::PolyLine, EntryKind::Color}));
    EXPECT_EQ(entries[0].rgb[0], 255);
    EXPECT_EQ(entries[2].rgb[2], 255) << "the restored top colour";
    // The arrow's red goes only into the buffer and does not linger in the state, which is still
    // blue for whatever is drawn next.
    EXPECT_EQ(state.GetCurrentColor()[2], 255);

    // Equal to the current colour: no entry before; the top colour after
    // only when it differs.
    RkMarkupTessData same;
    RkKGraphicState blue;
    blue.SetColor(0, 0, 255);
    RkKRiArrow alsoBlue(0);
    alsoBlue.SetColor(0xFF0000);
    alsoBlue.Draw(same, blue, 1.0f);
    EXPECT_EQ(CountKind(DecodeBuffer(same), EntryKind::Color), 0u);

    // Copies own their colour bytes; no colour copies as none.
    const RkKRiArrow copy(red);
    ASSERT_NE(copy.GetColor(), nullptr);
    // Different pointers with equal content: the bytes are duplicated, so changing or destroying
    // one arrow leaves the other's colour alone.
    EXPECT_NE(copy.GetColor(), red.GetColor());
    EXPECT_EQ(copy.GetColor()[0], 255);
    RkKRiArrow target(3);
    target.SetColor(1);
    // The target has a colour of its own beforehand, so assigning an arrow without one must clear
    // it, not merely skip the copy.
    target = RkKRiArrow(4);
    EXPECT_EQ(target.GetColor(), nullptr);
    EXPECT_EQ(target.kind, 4);
    // The two extra floats of this constructor do not count as an own size: hasSize stays 0.
    const RkKRiArrow dimensionForm(7, 1.0f, 2.0f);
    EXPECT_EQ(dimensionForm.kind, 7);
    EXPECT_EQ(dimensionForm.hasSize, 0);
    EXPECT_EQ(dimensionForm.GetType(), 1000040u) << "not a representation: the root's id";
}

}  // namespace
