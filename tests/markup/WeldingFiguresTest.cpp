// The weld figures and contour marks of one side of a welding symbol, in
// the reference-line frame: each kind's strokes, paths, arcs and circles
// above the line, their mirror below, the centred figures, the doubled
// offset of kind 19 and the text slots.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/welding/RkKRiWeldingValue.h"
#include "MarkupTessSupport.h"
#include "support/MarkupBufferEntries.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

// a = 3: u = 1, f = 0.75; the box is 2 wide.
constexpr double kA = 3.0;
constexpr double kBox = 2.0;
// About 2.1213, the leg of kind 10's triangle. Half of it, 1.0607, is the reach in x and y of kind
// 100's cross, whose ends so land on the circle: 1.0607 * sqrt(2) = 1.5.
const double kQ = kA / std::sqrt(2.0);

// One expected polyline. The helpers below fill it by position, so the order of the fields
// matters. A Path leaves centre and radius unused, and a Circle has no points.
struct Shape {
    enum Kind { Path, Arc, Circle } kind;
    std::vector<Point2> points;  // Path: all; Arc: start, end
    Point2 centre;
    double radius = 0.0;
};

Shape S(double x, double y, double x2, double y2) { return {Shape::Path, {Point2(x, y), Point2(x2, y2)}, {}, 0}; }
Shape P(std::vector<Point2> points) { return {Shape::Path, std::move(points), {}, 0}; }
// The radius comes from the start point alone. Kind 9's arc about (1.5, -0.75) from (2.5, 0) has
// radius hypot(1, 0.75) = 1.25.
Shape A(double cx, double cy, double x, double y, double x2, double y2) {
    return {Shape::Arc, {Point2(x, y), Point2(x2, y2)}, Point2(cx, cy), std::hypot(x - cx, y - cy)};
}
Shape C(double cx, double cy, double radius) { return {Shape::Circle, {}, Point2(cx, cy), radius}; }

// The shape mirrored in the reference line (arcs keep their orientation on
// the page: start and end exchange).
Shape Mirrored(const Shape& s) {
    Shape m = s;
    for (Point2& p : m.points) {
        p.y = -p.y;
    }
    m.centre.y = -m.centre.y;
    // Negating y also reverses the sense of turning, which the exchange undoes. Kind 7's arc from
    // (0.5, 3) to (2.5, 3) becomes one from (2.5, -3) to (0.5, -3).
    if (m.kind == Shape::Arc) {
        std::swap(m.points[0], m.points[1]);
    }
    return m;
}

// Draws one side into a fresh buffer and state, so calls share nothing but the value. The size and
// the box width are fixed here, which lets the tables hold plain numbers.
std::vector<BufferEntry> DrawSide(RkKRiWeldingValue& value, bool above, double offset = 0.0,
                                  bool fieldWeld = false) {
    RkMarkupTessData buffer;
    RkKGraphicState state;
    RkMarkupTessParam param;
    const float widths[5] = {0, 0, 0, 0, 0};
    value.DrawSymbol(buffer, param, state, static_cast<float>(kA), fieldWeld, above, false, offset, widths,
                     static_cast<float>(kBox));
    // One matrix must be left after drawing, so a push without its pop shows here. A failure is
    // recorded and the entries are still decoded.
    EXPECT_EQ(state.MatrixDepth(), 1u);
    return DecodeBuffer(buffer);
}

// Matches polylines to shapes one to one in drawing order and skips entries of other kinds. A
// failed ASSERT leaves this helper only, so the calling test goes on to its next row.
void ExpectShapes(const std::vector<BufferEntry>& entries, const std::vector<Shape>& shapes, const std::string& what) {
    std::vector<const BufferEntry*> lines;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine) {
            lines.push_back(&e);
        }
    }
    ASSERT_EQ(lines.size(), shapes.size()) << what;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        const std::vector<Point3>& got = lines[i]->placed;
        const std::string at = what + " shape " + std::to_string(i);
        switch (s.kind) {
        case Shape::Path:
            ASSERT_EQ(got.size(), s.points.size()) << at;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].x, s.points[k].x, 1e-6) << at << " point " << k;
                EXPECT_NEAR(got[k].y, s.points[k].y, 1e-6) << at << " point " << k;
            }
            break;
        case Shape::Arc:
            // Two points would pass both end checks as a bare chord, so at least one point between
            // them is required, and the loop below holds it to the radius.
            ASSERT_GE(got.size(), 3u) << at;
            EXPECT_NEAR(got.front().x, s.points[0].x, 1e-6) << at << " start";
            EXPECT_NEAR(got.front().y, s.points[0].y, 1e-6) << at << " start";
            EXPECT_NEAR(got.back().x, s.points[1].x, 1e-6) << at << " end";
            EXPECT_NEAR(got.back().y, s.points[1].y, 1e-6) << at << " end";
            for (const Point3& p : got) {
                EXPECT_NEAR(std::hypot(p.x - s.centre.x, p.y - s.centre.y), s.radius, 1e-6) << at;
            }
            break;
        case Shape::Circle:
            // 33 points make 32 segments. The starting point is not compared, so a circle may
            // begin anywhere on its rim.
            ASSERT_EQ(got.size(), 33u) << at;
            for (const Point3& p : got) {
                EXPECT_NEAR(std::hypot(p.x - s.centre.x, p.y - s.centre.y), s.radius, 1e-6) << at;
            }
            break;
        }
    }
}

// Kind and extra text together select the figure: 15 without text is three strokes, 15 with "x" a
// path round three sides and a middle stroke.
struct FigureRow {
    std::uint32_t kind;
    const char* extra;
    std::vector<Shape> above;
};

// Kinds with an empty list, such as 0, 23 and 101, must draw no polyline. Kind 18 has no row
// because its lower figure is not the mirror of the upper one.
std::vector<FigureRow> FigureRows() {
    const double q = kQ;
    const double h = q / 2;
    return {
        {1, "", {S(1, 1, 1, 3), S(2, 1, 2, 3), A(3, 1, 2, 1, 3, 0), A(0, 1, 0, 0, 1, 1)}},
        {2, "", {S(1, 0, 1, 3), S(2, 0, 2, 3)}},
        {3, "", {S(1.5, 0, 0, 3), S(1.5, 0, 3, 3)}},
        {4, "", {S(0, 0, 0, 3), S(0, 0, 3, 3)}},
        {5, "", {S(1.5, 0, 1.5, 2), S(1.5, 2, 2.5, 3), S(1.5, 2, 0.5, 3)}},
        {6, "", {S(1, 0, 1, 3), S(1, 2, 2, 3)}},
        {7, "", {S(1.5, 0, 1.5, 2), A(1.5, 3, 0.5, 3, 2.5, 3)}},
        {8, "", {S(1, 0, 1, 3), A(1, 3, 1, 2, 2, 3)}},
        {9, "", {A(1.5, -0.75, 2.5, 0, 0.5, 0)}},
        {10, "", {P({Point2(0, 0), Point2(0, q), Point2(q, 0)})}},
        {11, "", {P({Point2(0, 0), Point2(0, 3), Point2(kBox, 3), Point2(kBox, 0)})}},
        {21, "", {P({Point2(0, 0), Point2(0, 3), Point2(kBox, 3), Point2(kBox, 0)})}},
        {22, "", {P({Point2(0, 0), Point2(0, 3), Point2(kBox, 3), Point2(kBox, 0)})}},
        {12, "", {C(1.5, 1.5, 1.5), S(0, 0.5, 3, 0.5), S(0, 2.5, 3, 2.5)}},
        {13, "", {S(1, 0, 0.75, 3), S(2, 0, 2.25, 3)}},
        {14, "", {S(1, 0, 1, 3), S(2, 0, 2.25, 3)}},
        {15, "", {S(1, 0, 1, 3), S(1.5, 0, 1.5, 3), S(2, 0, 2, 3)}},
        {15, "x", {P({Point2(0, 0), Point2(0, 3), Point2(3, 3), Point2(3, 0)}), S(1.5, 0, 1.5, 3)}},
        {16, "", {A(0.75, 0, 1.5, 0, 0, 0), A(2.25, 0, 3, 0, 1.5, 0)}},
        {17, "", {S(0, 1, 3, 1), S(0, 2, 3, 2)}},
        {19,
         "",
         {S(0.75, 2.25, 3, 2.25), S(1.5, 1.5, 2.25, 1.5), S(0.75, 0.75, 1.5, 0.75), S(0, 0, 2.25, 0),
          A(0.75, 1.5, 0.75, 2.25, 0.75, 0.75), A(2.25, 0.75, 2.25, 0, 2.25, 1.5)}},
        {20, "", {C(1.5, 1.5, 1.5)}},
        {24, "", {A(3, 0, 3, 1, 2, 0), A(0, 0, 1, 0, 0, 1)}},
        {25, "", {A(3, 0, 3, 1, 2, 0), S(1, 0, 1, 1)}},
        {26, "", {A(3, 1, 2, 1, 3, 0), S(1, 0, 1, 1)}},
        {100, "", {C(1.5, 1.5, 1.5), S(1.5 - h, 1.5 - h, 1.5 + h, 1.5 + h), S(1.5 - h, 1.5 + h, 1.5 + h, 1.5 - h)}},
        {0, "", {}},
        {0xFFFFFFFF, "", {}},
        {23, "", {}},
        {27, "", {}},
        {99, "", {}},
        {101, "", {}},
    };
}

class WeldingFiguresTest : public palvex::test::MarkupTessTest {};

TEST_F(WeldingFiguresTest, EveryKindAboveAndItsMirrorBelow) {
    for (const FigureRow& row : FigureRows()) {
        RkKRiWeldingValue value;
        value.kind = row.kind;
        value.extraText = RkString(row.extra);
        const std::string name = "kind " + std::to_string(row.kind) + row.extra;
        ExpectShapes(DrawSide(value, true), row.above, name + " above");
        std::vector<Shape> below;
        for (const Shape& s : row.above) {
            below.push_back(Mirrored(s));
        }
        ExpectShapes(DrawSide(value, false), below, name + " below");
    }
}

TEST_F(WeldingFiguresTest, Kind18KeepsItsSlantBelow) {
    RkKRiWeldingValue value;
    value.kind = 18;
    ExpectShapes(DrawSide(value, true), {S(1.5, 0, 2.5, 3), S(2, 0, 3, 3)}, "above");
    // The lower strokes are the upper ones turned half round about their feet: (1.5, 0) to (2.5,
    // 3) becomes (1.5, 0) to (0.5, -3). A mirror would end at (2.5, -3) instead.
    ExpectShapes(DrawSide(value, false), {S(1.5, 0, 0.5, -3), S(2, 0, 1, -3)}, "below");
}

TEST_F(WeldingFiguresTest, CentredFiguresSitOnTheLine) {
    for (const bool above : {true, false}) {
        RkKRiWeldingValue circle;
        circle.kind = 12;
        circle.centred = 1;
        const double d = above ? 1.0 : -1.0;
        // Centring takes 1.5 off the height, so the bars at 0.5 and 2.5 land on -1 and 1. Below
        // the line d is -1 and the upper bar is drawn first, as in a mirror.
        ExpectShapes(DrawSide(circle, above), {C(1.5, 0, 1.5), S(0, -d, 3, -d), S(0, d, 3, d)}, "12");
        circle.kind = 20;
        ExpectShapes(DrawSide(circle, above), {C(1.5, 0, 1.5)}, "20");
        // Every other kind ignores the flag.
        circle.kind = 100;
        ExpectShapes(DrawSide(circle, above), {C(1.5, d * 1.5, 1.5),
                                               S(1.5 - kQ / 2, d * (1.5 - kQ / 2), 1.5 + kQ / 2, d * (1.5 + kQ / 2)),
                                               S(1.5 - kQ / 2, d * (1.5 + kQ / 2), 1.5 + kQ / 2, d * (1.5 - kQ / 2))},
                     "100");
    }
}

TEST_F(WeldingFiguresTest, OffsetAndFieldWeldMoveTheFigure) {
    RkKRiWeldingValue value;
    value.kind = 4;
    // The offset pushes the figure away from the line on either side: y runs from 0.3 to 3.3 above
    // and from -0.3 to -3.3 below. The field weld flag adds 1 to x.
    ExpectShapes(DrawSide(value, true, 0.3), {S(0, 0.3, 0, 3.3), S(0, 0.3, 3, 3.3)}, "offset");
    ExpectShapes(DrawSide(value, false, 0.3, true), {S(1, -0.3, 1, -3.3), S(1, -0.3, 4, -3.3)}, "field weld");
    // Kind 19 doubles the offset for its figure, not for its contour.
    value.kind = 19;
    value.contour = 1;
    const std::vector<BufferEntry> entries = DrawSide(value, true, 0.3);
    // With an offset of 0.3 the figure rises by 0.6, taking its top stroke from 2.25 to 2.85,
    // while the contour rises by 0.3, from 3.15 to 3.45. The contour stands last because it is
    // drawn after the figure.
    ExpectShapes(entries,
                 {S(0.75, 2.85, 3, 2.85), S(1.5, 2.1, 2.25, 2.1), S(0.75, 1.35, 1.5, 1.35), S(0, 0.6, 2.25, 0.6),
                  A(0.75, 2.1, 0.75, 2.85, 0.75, 1.35), A(2.25, 1.35, 2.25, 0.6, 2.25, 2.1),
                  S(0, 0.3 + 1.05 * kA, 3, 0.3 + 1.05 * kA)},
                 "kind 19");
}

TEST_F(WeldingFiguresTest, ContourMarks) {
    // Kind 2 (no figure of its own here: strokes first) centres the mark at
    // (a/2, 1.05 a).
    const double ty = 1.05 * kA;
    // Height of a circle of radius 3 at 1.5 to the side of its lowest point: 3 - sqrt(9 - 2.25) =
    // 0.402. Contour 3's arc touches ty at x = 1.5 and so ends at ty + 0.402.
    const double d = kA - std::sqrt(kA * kA - 2.25);
    const struct {
        std::uint32_t contour;
        std::vector<Shape> mark;
    } rows[] = {
        {1, {S(0, ty, 3, ty)}},
        {2, {A(1.5, ty - 3, 3, ty, 0, ty)}},
        {3, {A(1.5, ty + 3, 0, ty + d, 3, ty + d)}},
        {4, {S(1.5, ty + 0.75, 1.5, ty + 3), A(0.75, ty + 0.75, 0, ty + 0.75, 1.5, ty + 0.75),
             A(2.25, ty + 0.75, 1.5, ty + 0.75, 3, ty + 0.75)}},
        {5, {S(0, ty, 3, ty), S(2.25, ty + 1.5, 0.75, ty + 1.5), S(0.75, ty + 1.5, 1.5, ty), S(1.5, ty, 3, ty + 3)}},
        {6, {}},
        {0, {}},
        {0xFFFFFFFF, {}},
    };
    for (const auto& row : rows) {
        RkKRiWeldingValue value;
        value.kind = 2;
        value.contour = row.contour;
        std::vector<Shape> above = {S(1, 0, 1, 3), S(2, 0, 2, 3)};
        above.insert(above.end(), row.mark.begin(), row.mark.end());
        ExpectShapes(DrawSide(value, true), above, "contour " + std::to_string(row.contour));
        std::vector<Shape> below;
        for (const Shape& s : above) {
            below.push_back(Mirrored(s));
        }
        ExpectShapes(DrawSide(value, false), below, "contour below " + std::to_string(row.contour));
    }
    // Box kinds centre it over the box, kind 10 turns it by -45 degrees
    // about the figure's corner and lifts it by q.
    RkKRiWeldingValue box;
    box.kind = 11;
    box.contour = 1;
    // The mark's middle is at x = 2 / 2 = 1, so its half length of 1.5 makes it overhang the box
    // by 0.5 at either end.
    ExpectShapes(DrawSide(box, true),
                 {P({Point2(0, 0), Point2(0, 3), Point2(kBox, 3), Point2(kBox, 0)}), S(-0.5, ty, 2.5, ty)}, "box");
    RkKRiWeldingValue fillet;
    fillet.kind = 10;
    fillet.contour = 1;
    // c = 1.5 puts the mark's middle at distance q from the corner, and e = 1.061 is its half
    // length split over x and y. It runs from (0.439, 2.561) to (2.561, 0.439), parallel to the
    // slanted side and 0.621 beyond it.
    const double c = kQ * std::sqrt(0.5);
    const double e = 1.5 * std::sqrt(0.5);
    ExpectShapes(DrawSide(fillet, true),
                 {P({Point2(0, 0), Point2(0, kQ), Point2(kQ, 0)}), S(c - e, c + e, c + e, c - e)}, "fillet");
}

}  // namespace
