// Symbols at a point: spot welds, fasteners and measurement points, read
// from their markups and drawn in the markup plane or, without a plane,
// facing the viewer at their 3D point.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/RkKRiFastener.h"
#include "markup/representation/symbols/RkKRiMeasurementPoint.h"
#include "markup/representation/symbols/welding/RkKRiSpotWelding.h"
#include "MarkupTessSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Position2d;
using palvex::test::Position3d;

// Checks the symbols drawn at a point by taking markups through the whole path: BuildFromMarkup
// reads the values and the placement, the anchor is set in the plane, and GenerateGraphics fills a
// buffer that is decoded into entries and compared with expected shapes. Read has to come before
// Draw, since drawing uses what was read. Sizes come from the shared param, whose settings last
// until the end of a test, so loops that vary them set them again in each round. Without a
// placement the anchor step is left out, and the shapes are expected between a face-view begin and
// end.
class PointSymbolsTest : public palvex::test::MarkupTessTest {
protected:
    template <class R>
    std::vector<BufferEntry> Draw(R& representation) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        representation.GenerateGraphics(buffer, param, state);
        // One matrix must remain on the state after drawing; a push without its pop inside
        // GenerateGraphics would leave more.
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return DecodeBuffer(buffer);
    }
    // Read, then anchored at the position's plane coordinates, as the engine does.
    template <class R, class M>
    void Read(R& representation, const RkgCountedPtr<M>& markup, Point2 anchor = Point2(0, 0)) {
        // A failed ASSERT returns from this helper alone, so the anchor steps are skipped but the
        // calling test carries on.
        ASSERT_EQ(representation.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        representation.SetAnchor2d(anchor);
        representation.ApplyPositionPoint();
    }

    RkMarkupTessParam param;
};

// Keeps the drawing order, so tests can pick shapes by index. The result points into the given
// vector, which must outlive it. Polygons are included because filled sectors arrive as such.
std::vector<const BufferEntry*> Lines(const std::vector<BufferEntry>& entries) {
    std::vector<const BufferEntry*> out;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine || e.kind == EntryKind::Polygon) {
            out.push_back(&e);
        }
    }
    return out;
}

void ExpectPoints(const BufferEntry& e, const std::vector<Point2>& points, const std::string& what) {
    // Stops here on a size mismatch, since the loop would otherwise index past the shorter list.
    ASSERT_EQ(e.placed.size(), points.size()) << what;
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(e.placed[k].x, points[k].x, 1e-5) << what << " point " << k;
        EXPECT_NEAR(e.placed[k].y, points[k].y, 1e-5) << what << " point " << k;
    }
}

// Expects 33 points and checks just their distance from the centre, so the start angle and the
// direction of travel are left open.
void ExpectCircle(const BufferEntry& e, double cx, double cy, double radius, const std::string& what) {
    ASSERT_EQ(e.placed.size(), 33u) << what;
    for (const Point3& p : e.placed) {
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), radius, 1e-5) << what;
    }
}

// Gives the markup a 2D position, unlike the tests without placement, which use a 3D position or
// none at all.
template <class M>
RkgCountedPtr<M> Placed(double x = 0, double y = 0) {
    RkgCountedPtr<M> markup(new M());
    (void)markup->SetPosition(Position2d(x, y));
    return markup;
}

// ---------------------------------------------------------------- spot welds

TEST_F(PointSymbolsTest, SpotWeldKindsAndCopies) {
    RkKRiSpotWelding fresh;
    EXPECT_EQ(fresh.GetType(), 10u);
    // Besides its own type, the spot weld answers to more general kinds: 13 is also accepted by
    // the fastener and 1 by the measurement point.
    for (const std::uint32_t kind : {10u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(fresh.IsOfType(kind));
    }
    EXPECT_FALSE(fresh.IsOfType(9));
    RkMarkupTessData buffer;
    RkKGraphicState state;
    // With default values there is neither a symbol kind nor a tick level to draw, so not a single
    // code may reach the buffer.
    fresh.DrawSymbol(buffer, state, 3.0f);
    EXPECT_EQ(buffer.Codes().size, 0u);

    fresh.SetAnchor2d(Point2(4, 5));
    double x = 0.0;
    double y = 0.0;
    // A 2D anchor has been set, yet none is reported, because no markup was read and there is no
    // placement to give it meaning.
    EXPECT_FALSE(fresh.GetAnchor2d(x, y));
    fresh.modelPoint = Point3(1, 2, 3);
    fresh.symbolKind = 2;
    const std::unique_ptr<RkKRi> copy(fresh.Clone());
    auto& clone = static_cast<RkKRiSpotWelding&>(*copy);
    EXPECT_EQ(clone.symbolKind, 2u);
    EXPECT_EQ(clone.anchor.x, 4.0);
    // Clone keeps the symbol kind and the 2D anchor but not the model point, whose z goes from 3
    // back to 0. The fastener behaves the same way, while the measurement point's clone keeps its
    // model point.
    EXPECT_EQ(clone.modelPoint.z, 0.0);
}

TEST_F(PointSymbolsTest, SpotWeldCircleTriangleAndEightTicks) {
    RkgCountedPtr<RkMarkupSpotWelding> markup = Placed<RkMarkupSpotWelding>();
    markup->spotKind = 2;
    markup->stackCount = 3;
    markup->spotFlag = 1;
    param.FixedTextHeight = 3.0f;
    RkKRiSpotWelding r;
    Read(r, markup, Point2(10, 0));
    const std::vector<BufferEntry> entries = Draw(r);
    const std::vector<const BufferEntry*> lines = Lines(entries);
    // In drawing order: the circle, the triangle, then eight ticks. The indices used below depend
    // on this order.
    ASSERT_EQ(lines.size(), 1u + 1u + 8u);
    // The radius equals the fixed text height of 3 set above.
    const double R = 3.0;
    ExpectCircle(*lines[0], 10, 0, R, "circle");
    const double p = 2 * R;
    const double t = 2 * R / 3;
    // Half the triangle's base. With R = 3 the tip is at y = -6 and the base at 3 + 1 = 4, so the
    // height is 10 and w = 10 * tan 30 = 5.7735. That makes the triangle equilateral, and w / R =
    // 1.9245.
    const double w = (p + R + t / 2) * std::tan(M_PI / 6);
    ExpectPoints(*lines[1], {Point2(10, -p), Point2(10 + w, R + t / 2), Point2(10 - w, R + t / 2), Point2(10, -p)},
                 "triangle");
    EXPECT_NEAR(w / R, 1.9245, 1e-4);
    // Diagonal ticks from the circle outward, 4R/3 long.
    for (int k = 2; k < 6; ++k) {
        const Point3& a = lines[k]->placed[0];
        const Point3& b = lines[k]->placed[1];
        EXPECT_NEAR(std::hypot(a.x - 10, a.y), R, 1e-5) << k;
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 4 * R / 3, 1e-5) << k;
        // Equal steps in x and y mean 45 degrees. Using absolute values leaves open which quadrant
        // comes first.
        EXPECT_NEAR(std::fabs(b.x - a.x), std::fabs(b.y - a.y), 1e-5) << k;
    }
    // The straight ticks have length t = 2, half of the diagonal ones (4 * 3 / 3 = 4), so this one
    // runs from y = 3 to y = 5.
    ExpectPoints(*lines[6], {Point2(10, R), Point2(10, R + t)}, "vertical");
    ExpectPoints(*lines[7], {Point2(10, -R), Point2(10, -R - t)}, "vertical");
    ExpectPoints(*lines[8], {Point2(10 + R, 0), Point2(10 + R + t, 0)}, "horizontal");
    ExpectPoints(*lines[9], {Point2(10 - R, 0), Point2(10 - R - t, 0)}, "horizontal");

    const struct {
        // Levels 1 to 3 give 4, 6 and 8 ticks. Anything above 3 draws none instead of being
        // clamped to 3.
        std::uint32_t level;
        std::size_t ticks;
    } levels[] = {{0, 0}, {1, 4}, {2, 6}, {3, 8}, {4, 0}, {0xFFFFFFFF, 0}};
    for (const auto& row : levels) {
        RkKRiSpotWelding s;
        // The symbol kind keeps its default, which shows that the ticks do not depend on it and
        // that no circle gets into the count.
        s.tickLevel = row.level;
        RkMarkupTessData buffer;
        RkKGraphicState state;
        s.DrawSymbol(buffer, state, 1.0f);
        EXPECT_EQ(palvex::test::CountKind(DecodeBuffer(buffer), EntryKind::PolyLine), row.ticks) << row.level;
    }
}

TEST_F(PointSymbolsTest, SpotWeldWithoutPlacementFacesTheViewer) {
    const struct {
        const char* name;
        RkMarkupPosition* position;
        Point3 at;
    } rows[] = {{"no position", nullptr, Point3(0, 0, 0)}, {"3D position", Position3d(1, 2, 3), Point3(1, 2, 3)}};
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupSpotWelding> markup(new RkMarkupSpotWelding());
        // The first row leaves the markup without a position, and the symbol then falls back to
        // the world origin.
        if (row.position != nullptr) {
            (void)markup->SetPosition(row.position);
        }
        markup->spotKind = 2;
        // Without a placement the radius is the product of these two: 1.5 * 2.0 = 3.
        param.ArrowSize = 1.5f;
        param.TextScale = 2.0;
        RkKRiSpotWelding r;
        ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0) << row.name;
        EXPECT_TRUE(r.GetMainPlacement().IsNull());
        Point3 anchor;
        RkKGraphicState scratch;
        // The spot weld can give a 3D anchor without a placement by returning its model point; the
        // fastener returns false in the same situation.
        EXPECT_TRUE(r.GetAnchor3d(anchor, param, scratch));
        EXPECT_EQ(anchor.z, row.at.z) << row.name;
        const std::vector<BufferEntry> entries = Draw(r);
        ASSERT_GE(entries.size(), 3u);
        EXPECT_EQ(entries.front().kind, EntryKind::FaceViewBegin) << row.name;
        // The 3D point travels in the face-view entry itself. Shapes inside it are relative to
        // that point, which is why the circle is centred on (0, 0) even for the position (1, 2,
        // 3).
        EXPECT_NEAR(entries.front().raw[0].x, row.at.x, 1e-6) << row.name;
        EXPECT_NEAR(entries.front().raw[0].z, row.at.z, 1e-6) << row.name;
        EXPECT_EQ(entries.back().kind, EntryKind::FaceViewEnd) << row.name;
        // The float scale times the extra factor: 3.
        ExpectCircle(*Lines(entries)[0], 0, 0, 3.0, row.name);
    }
    RkKRiSpotWelding r;
    EXPECT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    // A missing markup is reported as -1, but one of the wrong kind raises an assertion exception.
    // All three symbol classes keep to this split.
    EXPECT_THROW((void)r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()), param), RkStrongAssertFailed);
}

// ----------------------------------------------------------------- fasteners

TEST_F(PointSymbolsTest, FastenerKindsFromNames) {
    // The whole name must match, including case: "CAPSCR" and the cut-off "capsc" both give 0, as
    // do empty and null strings. Kind 0 is still drawn, as a circle with a bar.
    const struct {
        const char16_t* name;
        std::uint32_t kind;
    } rows[] = {{u"capscr", 1}, {u"thrho", 2},  {u"genho", 3}, {u"cbho", 4},   {u"cbthrho", 5},
                {u"dowel", 6},  {u"cbdowelho", 7}, {u"CAPSCR", 0}, {u"capsc", 0}, {u"", 0}, {nullptr, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(RkKRiFastener::KindFromName(RkString(row.name)), row.kind);
    }
    RkgCountedPtr<RkMarkupFastener> markup = Placed<RkMarkupFastener>();
    markup->typeName = RkString(u"cbho");
    RkKRiFastener r;
    Read(r, markup);
    EXPECT_EQ(r.fastenerKind, 4u);
    EXPECT_EQ(r.GetType(), 11u);
    EXPECT_TRUE(r.IsOfType(13));
    EXPECT_FALSE(r.IsOfType(12));
}

TEST_F(PointSymbolsTest, FastenerSymbols) {
    // Scale 2 and no text height: s = 2 / 2 = 1.
    param.TextSizeDivisor = 2.0;
    param.UseTextScale = 0;
    const double cos30 = std::sqrt(3.0) / 2.0;
    struct Row {
        const char* name;
        std::uint32_t kind;
        // Circles by radius (negative: dashed); 0 for a polyline or sector entry.
        std::vector<double> circles;
    };
    // Each list follows the drawing order. Kind 5, for instance, expects a solid circle of 1.1, a
    // dashed one of 1.0 and a solid one of 0.9, and the two zeros of the dowel are its filled
    // sectors. Kind 8 must draw no shape.
    const Row rows[] = {
        {"other", 0, {1.0, 0}},     {"cap screw", 1, {1.0, 0}},        {"threaded hole", 2, {-1.0, 0.9}},
        {"generic hole", 3, {1.0}}, {"counterbored", 4, {1.0, 0.9}},   {"cb threaded", 5, {1.1, -1.0, 0.9}},
        {"dowel", 6, {1.0, 0, 0}},  {"cb dowel", 7, {1.1, 1.0, 0, 0}}, {"above 7", 8, {}},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupFastener> markup = Placed<RkMarkupFastener>(3, 4);
        RkKRiFastener r;
        Read(r, markup, Point2(3, 4));
        // The kind is set by hand after Read, which would overwrite it; no name leads to 8, so
        // that row cannot be reached through a name.
        r.fastenerKind = row.kind;
        const std::vector<BufferEntry> entries = Draw(r);
        std::vector<const BufferEntry*> shapes = Lines(entries);
        // Also guards the index into row.circles below, as the loop steps through the same two
        // entry kinds that Lines collects.
        ASSERT_EQ(shapes.size(), row.circles.size()) << row.name;
        bool inStipple = false;
        std::size_t k = 0;
        for (const BufferEntry& e : entries) {
            if (e.kind == EntryKind::StippleBegin) {
                inStipple = true;
            } else if (e.kind == EntryKind::StippleEnd) {
                inStipple = false;
            } else if (e.kind == EntryKind::PolyLine || e.kind == EntryKind::Polygon) {
                const double r0 = row.circles[k++];
                if (r0 == 0) {
                    continue;
                }
                // Dashing is not a property of the circle's entry; it follows from the circle
                // lying between a stipple begin and end.
                EXPECT_EQ(inStipple, r0 < 0) << row.name << " shape " << k;
                ExpectCircle(e, 3, 4, std::fabs(r0), row.name);
            }
        }
    }
    // The cap screw's hexagon of S = 2.
    param.TextSizeDivisor = 1.0;
    RkgCountedPtr<RkMarkupFastener> capscrew = Placed<RkMarkupFastener>();
    capscrew->typeName = RkString(u"capscr");
    RkKRiFastener hex;
    Read(hex, capscrew);
    const std::vector<BufferEntry> entries = Draw(hex);
    // Half a side of a regular hexagon whose flat edges lie at y = 1 and y = -1; u is the distance
    // from the centre to a corner.
    const double t = 0.5 / cos30;
    const double u = 1.0 / cos30;
    ExpectPoints(*Lines(entries)[1],
                 {Point2(-t, 1), Point2(t, 1), Point2(u, 0), Point2(t, -1), Point2(-t, -1), Point2(-u, 0),
                  Point2(-t, 1)},
                 "hexagon");
    EXPECT_NEAR(t, 0.5774, 1e-4);
    EXPECT_NEAR(u, 1.1547, 1e-4);
    // The other kinds' bar.
    RkKRiFastener bar;
    Read(bar, Placed<RkMarkupFastener>());
    // The temporary vector lives until the end of this statement, so the pointers from Lines stay
    // valid during the call. Kept for a later statement, they would dangle.
    ExpectPoints(*Lines(Draw(bar))[1], {Point2(0, -1), Point2(0, 1)}, "bar");
}

TEST_F(PointSymbolsTest, DowelQuartersAndTheDashedStyleOnce) {
    auto& styles = palvex::detail::CurrentSession()->LineStyles();
    // Line styles belong to the session, not to the symbol. The first of the three drawings adds
    // the dashed style and the others must find it again, so the count is taken beforehand and may
    // rise by just one.
    const std::uint32_t before = styles.Count();
    for (int k = 0; k < 3; ++k) {
        RkgCountedPtr<RkMarkupFastener> markup = Placed<RkMarkupFastener>();
        markup->typeName = RkString(u"cbthrho");
        RkKRiFastener r;
        Read(r, markup);
        (void)Draw(r);
    }
    EXPECT_EQ(styles.Count(), before + 1);

    RkgCountedPtr<RkMarkupFastener> markup = Placed<RkMarkupFastener>();
    markup->typeName = RkString(u"dowel");
    RkKRiFastener r;
    Read(r, markup);
    const std::vector<BufferEntry> entries = Draw(r);
    std::vector<const BufferEntry*> sectors;
    for (const BufferEntry& e : entries) {
        // The dowel's circle arrives as a polyline, so the polygons are exactly the two filled
        // sectors.
        if (e.kind == EntryKind::Polygon) {
            sectors.push_back(&e);
        }
    }
    ASSERT_EQ(sectors.size(), 2u);
    // Filled quarters in the first and third quadrants, through the centre.
    const int signs[2] = {1, -1};
    for (int k = 0; k < 2; ++k) {
        bool centre = false;
        for (const Point3& p : sectors[k]->placed) {
            EXPECT_GE(signs[k] * p.x, -1e-9) << k;
            EXPECT_GE(signs[k] * p.y, -1e-9) << k;
            // A vertex at the centre tells a quarter sector from a mere cap cut off by a chord.
            centre = centre || (std::fabs(p.x) < 1e-12 && std::fabs(p.y) < 1e-12);
        }
        EXPECT_TRUE(centre) << k;
    }
}

TEST_F(PointSymbolsTest, FastenerWithoutPlacement) {
    RkgCountedPtr<RkMarkupFastener> markup(new RkMarkupFastener());
    (void)markup->SetPosition(Position3d(5, 6, 7));
    markup->typeName = RkString(u"genho");
    RkKRiFastener r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    EXPECT_TRUE(r.GetMainPlacement().IsNull());
    EXPECT_EQ(r.modelPoint.z, 7.0);
    Point3 out(9, 9, 9);
    RkKGraphicState scratch;
    // Without a placement the fastener gives no 3D anchor although it knows its model point, and
    // the caller's value of 9 must survive.
    EXPECT_FALSE(r.GetAnchor3d(out, param, scratch));
    EXPECT_EQ(out.x, 9.0);
    const std::vector<BufferEntry> entries = Draw(r);
    ASSERT_EQ(entries.size(), 4u);  // face view, colour, circle, end
    EXPECT_EQ(entries[0].kind, EntryKind::FaceViewBegin);
    EXPECT_NEAR(entries[0].raw[0].y, 6.0, 1e-6);
    EXPECT_EQ(entries[3].kind, EntryKind::FaceViewEnd);
    const std::unique_ptr<RkKRi> copy(r.Clone());
    EXPECT_EQ(static_cast<RkKRiFastener&>(*copy).modelPoint.z, 0.0);
    EXPECT_EQ(static_cast<RkKRiFastener&>(*copy).fastenerKind, 3u);
    RkKRiFastener failing;
    EXPECT_EQ(failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    EXPECT_THROW((void)failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()), param),
                 RkStrongAssertFailed);
}

// -------------------------------------------------------- measurement points

TEST_F(PointSymbolsTest, MeasurementKindFromText) {
    // The leading number is read and its low byte kept: 257 gives 257 - 256 = 1 and -1 gives 255.
    // Trailing text is ignored, as in "2a". Numbers too large are clamped first, so the most
    // negative value ends in a zero byte; without the clamp -99999999999 would give 1.
    const struct {
        const char* text;
        std::uint8_t kind;
    } rows[] = {{"", 0},   {"abc", 0},          {"3", 3},   {" 4", 4},   {"-1", 255},
                {"257", 1}, {"2a", 2},          {"+5", 5},  {"99999999999", 255}, {"-99999999999", 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(RkKRiMeasurementPoint::KindFromText(RkString(row.text)), row.kind) << row.text;
    }
    EXPECT_EQ(RkKRiMeasurementPoint::KindFromText(RkString()), 0);
}

TEST_F(PointSymbolsTest, MeasurementPointStrokes) {
    using P = Point2;
    struct Row {
        const char* text;
        float height;
        std::vector<std::vector<P>> strokes;
    };
    // Strokes stand above the diamond, from 2d to 3d: y from 4 to 6 for d = 2, and from 8 to 12
    // for d = 4. Neighbouring strokes of "3" are d / 4 = 0.5 apart. Kind 5 is one polyline of ten
    // points, not separate strokes.
    const Row rows[] = {
        {"3", 0.0f, {{P(-0.5, 4), P(-0.5, 6)}, {P(0, 4), P(0, 6)}, {P(0.5, 4), P(0.5, 6)}}},
        {"1", 0.0f, {{P(0, 4), P(0, 6)}}},
        {"2", 0.0f, {{P(-0.5, 4), P(-0.5, 6)}, {P(0.5, 4), P(0.5, 6)}}},
        {"4", 4.0f, {{P(-1, 8), P(-1, 12)}, {P(0, 8), P(-1, 12)}, {P(0, 8), P(1, 12)}}},
        {"5",
         4.0f,
         {{P(-1.5, 12), P(1.5, 8), P(-1.5, 8), P(-1.5, 12), P(-0.5, 8), P(-0.5, 12), P(0.5, 8), P(0.5, 12), P(1.5, 8),
           P(1.5, 12)}}},
        {"0", 0.0f, {}},
        {"-1", 0.0f, {}},
        {"99999999999", 0.0f, {}},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupMeasurementPoint> markup = Placed<RkMarkupMeasurementPoint>();
        markup->number = RkString(row.text);
        param.FixedTextHeight = row.height;
        param.UseTextScale = 0;
        RkKRiMeasurementPoint r;
        Read(r, markup);
        const std::vector<BufferEntry> entries = Draw(r);
        const std::vector<const BufferEntry*> lines = Lines(entries);
        // The diamond is drawn for every text here, even for kinds without strokes such as 0 or
        // 255 (from "-1" and the clamped number).
        ASSERT_EQ(lines.size(), 1 + row.strokes.size()) << row.text;
        // A height of 0 means that none is fixed, and the size falls back to 2. The diamond is
        // then 2d = 4 wide and 4d = 8 high.
        const double d = row.height != 0.0f ? row.height : 2.0;
        ExpectPoints(*lines[0], {P(d, 0), P(0, 2 * d), P(-d, 0), P(0, -2 * d), P(d, 0)}, row.text);
        for (std::size_t k = 0; k < row.strokes.size(); ++k) {
            ExpectPoints(*lines[k + 1], row.strokes[k], row.text);
        }
    }
}

TEST_F(PointSymbolsTest, MeasurementPointWithoutPlaneAndCopies) {
    RkgCountedPtr<RkMarkupMeasurementPoint> markup(new RkMarkupMeasurementPoint());
    (void)markup->SetPosition(Position3d(1, 2, 3));
    markup->number = RkString("1");
    param.ArrowSize = 0.5f;
    RkKRiMeasurementPoint r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    EXPECT_TRUE(r.GetMainPlacement().IsNull());
    // This 2D anchor must not influence the 3D one: without a plane, (7, 8) cannot be turned into
    // a point in space, so the model point (1, 2, 3) is returned.
    r.SetAnchor2d(Point2(7, 8));
    Point3 out;
    RkKGraphicState scratch;
    ASSERT_TRUE(r.GetAnchor3d(out, param, scratch));
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(out.z, 3.0);
    double x = 0.0;
    double y = 0.0;
    EXPECT_FALSE(r.GetAnchor2d(x, y));
    const std::vector<BufferEntry> entries = Draw(r);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries.front().kind, EntryKind::FaceViewBegin);
    EXPECT_NEAR(entries.front().raw[0].z, 3.0, 1e-6);
    EXPECT_EQ(entries.back().kind, EntryKind::FaceViewEnd);
    // s from the float scale: the diamond's right corner at 0.5.
    ExpectPoints(*Lines(entries)[0], {Point2(0.5, 0), Point2(0, 1), Point2(-0.5, 0), Point2(0, -1), Point2(0.5, 0)},
                 "diamond");
    const std::unique_ptr<RkKRi> copy(r.Clone());
    auto& clone = static_cast<RkKRiMeasurementPoint&>(*copy);
    // The copy is complete here: model point, 2D anchor and kind all carry over.
    EXPECT_EQ(clone.modelPoint.y, 2.0);
    EXPECT_EQ(clone.anchor.x, 7.0);
    EXPECT_EQ(clone.measurementKind, 1);
    EXPECT_EQ(clone.GetType(), 12u);
    EXPECT_TRUE(clone.IsOfType(1));
    EXPECT_FALSE(clone.IsOfType(11));
    RkKRiMeasurementPoint failing;
    EXPECT_EQ(failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    EXPECT_THROW((void)failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()), param),
                 RkStrongAssertFailed);
}

}  // namespace
