// Filled areas of drawing blocks: boundary loops of triangulated regions,
// point merging, and what a filled area writes for its pattern kind.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/graphics/FilledAreas.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkDottingPattern.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/styles/RkPatterns.h"

namespace {

using palvex::test::CountKind;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using Triangle = std::array<std::uint32_t, 3>;

// Copies the chain's point numbers into a standard vector, so that a whole loop compares with
// EXPECT_EQ and is printed on a mismatch. Start point and direction are kept, and the tests depend
// on both.
std::vector<std::uint32_t> Loop(const BoundaryChain& chain) {
    return std::vector<std::uint32_t>(chain.points.data, chain.points.data + chain.points.size);
}

// Keeps the order of the triangles and of the corners within each one. The tests rely on this when
// they pass the same triangle once as 0, 1, 2 and once reversed.
RkgArray<IndexTriangle> Triangles(const std::vector<Triangle>& list) {
    RkgArray<IndexTriangle> triangles;
    for (const Triangle& t : list) {
        IndexTriangle triangle;
        triangle.points[0] = t[0];
        triangle.points[1] = t[1];
        triangle.points[2] = t[2];
        triangles.Append(triangle);
    }
    return triangles;
}

// Runs the triangles through ComputeBoundaryLoops and returns the loops in the order it produced
// them. The annulus test depends on that order.
std::vector<std::vector<std::uint32_t>> LoopsOf(const std::vector<Triangle>& list) {
    RkgArray<BoundaryChain> chains;
    ComputeBoundaryLoops(Triangles(list), chains);
    std::vector<std::vector<std::uint32_t>> loops;
    for (std::uint32_t i = 0; i < chains.size; ++i) {
        loops.push_back(Loop(chains.data[i]));
    }
    return loops;
}

// A square 0-3 (0..10) around a square hole 4-7 (3..7), as 8 triangles.
const std::vector<Point2> kAnnulusPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
// Two triangles per side of the ring. Of their 24 edges, 16 are eight inner edges counted twice,
// such as 0-5 in the first two triangles. The other eight occur once: four on the outer square and
// four on the hole.
const std::vector<Triangle> kAnnulus = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                        {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

// A stored tessellation holding one filled area in index array 0: the box
// (two points), the region's points, and the triangles as coordinate
// offsets (two floats per point number) in one group. `extraWords` are
// appended after the triangles; `cut` drops that many words from the end.
struct AreaFixture {
    RkgCountedPtr<RkStoredW2DTessData> tessellation{new RkStoredW2DTessData()};
    // Borrowed from the tessellation above, whose counted pointer has to stay alive as long as
    // this one is used.
    RkAnyTessIndexArray* area = nullptr;

    // `groups` only sets the group count word. The triangles are written as a single group
    // whatever its value, so a larger count announces groups that the words do not contain.
    AreaFixture(const std::vector<Point2>& points, const std::vector<Triangle>& triangles, std::uint32_t pattern,
                std::uint32_t groups = 1) {
        std::uint32_t number = 0;
        EXPECT_EQ(tessellation->AddIndexArray(number), 0u);
        area = tessellation->GetIndexArray(number);
        // The box takes the first four floats, so the region's points begin at coordinates.data +
        // 4. Tests that call GatherFilledAreaTriangles directly add this 4 themselves.
        for (float f : {-1.0f, -1.0f, 11.0f, 11.0f}) {
            tessellation->coordinates.Append(f);
        }
        for (const Point2& p : points) {
            tessellation->coordinates.Append(static_cast<float>(p.x));
            tessellation->coordinates.Append(static_cast<float>(p.y));
        }
        // Word 1 is the pattern, word 3 the number of box points, word 4 the number of region
        // points, word 5 the group count and word 6 the triangle count of the first group. Tests
        // address these positions by number: they start gathering at word 6 and overwrite word 4,
        // so the order must not change.
        for (std::uint32_t word : {7u, pattern, 1u, 2u, static_cast<std::uint32_t>(points.size()), groups,
                                   static_cast<std::uint32_t>(triangles.size())}) {
            area->AppendEntry(word);
        }
        for (const Triangle& t : triangles) {
            for (std::uint32_t p : t) {
                // An offset counts floats from the start of the region, not points: point 5 is
                // written as 10, the place of its x, with its y at 11.
                area->AppendEntry(2 * p);
            }
        }
    }
};

// A filled area stores only the index of its pattern, so the patterns have to be in the session's
// table before an area is drawn. The helpers register them there and return the index to put into
// AreaFixture.
class FilledAreasTest : public palvex::test::SessionTest {
protected:
    // Wraps the raw pointer in a counted one, so a test passes a newly created pattern and does
    // not delete it.
    static std::uint32_t AddPattern(RkPattern* pattern) {
        return palvex::detail::RequireSession().Patterns().FindOrAdd(RkgCountedPtr<RkPattern>(pattern), nullptr);
    }
    static std::uint32_t Solid(float r, float g, float b) {
        auto* solid = new RkSolidPattern();
        // The pattern holds an index into the session's colour table, not the colour itself. It is
        // set before AddPattern, because the table's search for an existing pattern would
        // otherwise see a solid without its colour.
        solid->SetColorIndex(palvex::detail::RequireSession().Colors().StoreColor(r, g, b));
        return AddPattern(solid);
    }
};

TEST_F(FilledAreasTest, LoopsOfSmallRegions) {
    // One triangle a < b < c: the loop starts at b.
    EXPECT_EQ(LoopsOf({{0, 1, 2}}), (std::vector<std::vector<std::uint32_t>>{{1, 0, 2, 1}}));
    // The start depends on the values, not on the position in the triangle. Of 4, 9 and 7 the
    // middle value is 7, so the loop runs from 7 to the smallest, then to the largest and back.
    EXPECT_EQ(LoopsOf({{4, 9, 7}}), (std::vector<std::vector<std::uint32_t>>{{7, 4, 9, 7}}));
    // Two sharing the edge 0-2: the four outer points, the first repeated.
    EXPECT_EQ(LoopsOf({{0, 1, 2}, {0, 2, 3}}), (std::vector<std::vector<std::uint32_t>>{{3, 0, 1, 2, 3}}));
    // An edge of three triangles is dropped like an interior one.
    const auto fan = LoopsOf({{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
    // How the fan splits into chains is left open. Only the steps between neighbouring points are
    // checked, added up over the chains.
    ASSERT_FALSE(fan.empty());
    std::size_t steps = 0;
    for (const auto& chain : fan) {
        // Written as k + 1 < size rather than k < size - 1, because the unsigned subtraction would
        // wrap around for an empty chain.
        for (std::size_t k = 0; k + 1 < chain.size(); ++k, ++steps) {
            const std::uint32_t a = chain[k];
            const std::uint32_t b = chain[k + 1];
            EXPECT_FALSE((a == 0 && b == 1) || (a == 1 && b == 0)) << k;
        }
    }
    // Three triangles have nine edges. The three copies of 0-1 go, which leaves six.
    EXPECT_EQ(steps, 6u);  // the six outer edges, each once
    // No triangle, or every edge shared, gives no loop.
    EXPECT_TRUE(LoopsOf({}).empty());
    // The second triangle has the same corners in reverse order. Direction does not count when
    // edges are matched, so each of the three edges occurs twice and nothing remains.
    EXPECT_TRUE(LoopsOf({{0, 1, 2}, {2, 1, 0}}).empty());
    // The annulus: the outer and the inner boundary, each closed.
    const auto annulus = LoopsOf(kAnnulus);
    ASSERT_EQ(annulus.size(), 2u);
    for (const auto& loop : annulus) {
        // Four corners plus the repeated first point.
        ASSERT_EQ(loop.size(), 5u);
        EXPECT_EQ(loop.front(), loop.back());
    }
    // Points 0 to 3 are the outer square and 4 to 7 the hole, so the first number of a loop tells
    // which boundary it is. The outer one is expected first.
    EXPECT_LT(annulus[0][0], 4u);
    EXPECT_GE(annulus[1][0], 4u);
}

TEST_F(FilledAreasTest, SharedEdgesGoWhateverTheirMultiplicity) {
    // Builds the edges through MakeEdge, which puts the smaller number first, so 0-1 and 1-0
    // become the same edge.
    auto edges = [](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> list) {
        RkgArray<IndexEdge> array;
        for (const auto& [a, b] : list) {
            IndexEdge edge;
            MakeEdge(edge, a, b);
            array.Append(edge);
        }
        return array;
    };
    // Edge 0-1 occurs three times, an odd number. Cancelling copies in pairs would leave one of
    // them behind; the rule is that an edge occurring more than once goes completely, so only 1-2
    // remains.
    RkgArray<IndexEdge> three = edges({{0, 1}, {1, 0}, {0, 1}, {1, 2}});
    RemoveSharedEdges(three);
    ASSERT_EQ(three.size, 1u);
    EXPECT_EQ(three.data[0].first, 1u);
    EXPECT_EQ(three.data[0].second, 2u);
    RkgArray<IndexEdge> single = edges({{5, 3}});
    RemoveSharedEdges(single);
    ASSERT_EQ(single.size, 1u);
    EXPECT_EQ(single.data[0].first, 3u);  // the smaller first
    IndexEdge a;
    IndexEdge b;
    MakeEdge(a, 1, 2);
    MakeEdge(b, 1, 3);
    // Both edges begin at 1, so the second number decides. Only the sign of the result is part of
    // the contract, as for a qsort comparison.
    EXPECT_LT(CompareEdges(&a, &b), 0);
    EXPECT_GT(CompareEdges(&b, &a), 0);
    EXPECT_EQ(CompareEdges(&a, &a), 0);
}

TEST_F(FilledAreasTest, PointsMergeOnlyWhenExactlyEqual) {
    const double x = 0.1;
    // The closest double above 0.1. Any tolerance in the comparison would merge the two.
    const double nextX = std::nextafter(x, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The same points go into both containers, and FindPoint2 must answer the same for each. The
    // plain array serves as the reference for the numbers that the list hands out.
    Point2List list;
    RkgArray<Point2> linear;
    struct Row {
        Point2 p;
        std::int32_t expected;  // the number FindPoint2 answers before it is added
    };
    // Numbers are given in order of first appearance: 0 for x, 1 for nextX, 2 for (0, 2). The
    // point with -0.0 finds 2, since -0.0 equals 0.0 although the bits differ. NaN is not equal to
    // itself, so the two NaN points become 3 and 4.
    const Row rows[] = {{{x, 1.0}, -1},   {{nextX, 1.0}, -1}, {{x, 1.0}, 0},   {{0.0, 2.0}, -1},
                        {{-0.0, 2.0}, 2}, {{nan, 0.0}, -1},   {{nan, 0.0}, -1}, {{nextX, 1.0}, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.p.x));
        // Both searches must come before Add, which would put the point into the list and make
        // each new row look as if it had been found.
        EXPECT_EQ(FindPoint2(list, row.p), row.expected);
        EXPECT_EQ(FindPoint2(linear, row.p), row.expected);
        const std::uint32_t number = list.Add(row.p);
        if (row.expected < 0) {
            // A new point gets the next free number, which is the size of the reference array
            // before the point is appended there.
            EXPECT_EQ(number, linear.size);
            linear.Append(row.p);
        } else {
            EXPECT_EQ(number, static_cast<std::uint32_t>(row.expected));
        }
    }
    // Eight rows, three of which repeat an earlier point.
    EXPECT_EQ(list.Count(), 5u);
    Box2 box;
    // The first point becomes min and the second max as given, so a box may have min.x 5 above
    // max.x 1. The return value 0 reports no error for it.
    EXPECT_EQ(Box2SetFromPoints(box, Point2(5, 6), Point2(1, 2)), 0u);
    EXPECT_EQ(box.min.x, 5.0);  // not reordered
    EXPECT_EQ(box.max.y, 2.0);
}

TEST_F(FilledAreasTest, PointsApartInTheLastBitKeepTheirEdges) {
    // Two triangles meant to share the edge 0-2, but the second's copy of
    // point 2 differs in the last bit of x: the edge is kept on both sides.
    const float x = 1.0f;
    // The step is taken in float because the fixture stores its coordinates as float. The much
    // smaller step of a double would be lost in that conversion and the two points would be equal
    // again.
    const float nextX = std::nextafter(x, 2.0f);
    const std::vector<Point2> points = {{0, 0}, {1, 0}, {x, 1}, {0, 1}, {nextX, 1}};
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart);
        // Point 4 is the altered copy of point 2. Only the second triangle's middle corner changes
        // between the two rounds.
        AreaFixture fixture(points, {{0, 1, 2}, {0, apart ? 4u : 2u, 3}}, 0);
        // Skips the six header words and points at the triangle count of the first group. The call
        // takes this index by reference.
        std::uint32_t wordIndex = 6;
        Point2List merged;
        RkgArray<IndexTriangle> triangles;
        // One group, the region's first float after the box, and ten floats for five points.
        ASSERT_TRUE(GatherFilledAreaTriangles(1, fixture.tessellation->coordinates.data + 4, 10, *fixture.area,
                                              wordIndex, merged, triangles));
        // Only points that a triangle refers to are added. Point 4 is in the coordinates in both
        // rounds, but with the shared corner it is not used and the count stays 4.
        EXPECT_EQ(merged.Count(), apart ? 5u : 4u);
        RkgArray<BoundaryChain> loops;
        ComputeBoundaryLoops(triangles, loops);
        // Merged: one loop of the four outer points. Apart: the two
        // triangles close on their own, touching at point 0.
        ASSERT_EQ(loops.size, apart ? 2u : 1u);
        for (std::uint32_t i = 0; i < loops.size; ++i) {
            // A triangle on its own gives three points and the repeated first, the joined square
            // four and the repeated first.
            EXPECT_EQ(loops.data[i].points.size, apart ? 4u : 5u);
        }
    }
}

TEST_F(FilledAreasTest, HatchingWritesOnePatternEntrySolidOnePolygonPerLoop) {
    const std::uint32_t hatching = AddPattern(new RkHatchingPattern());
    const std::uint32_t dotting = AddPattern(new RkDottingPattern(2.0));
    const std::uint32_t grey = Solid(0.5f, 0.5f, 0.5f);
    struct Row {
        const char* name;
        std::uint32_t pattern;
        std::size_t patterns;
        std::size_t polygons;
    };
    // Hatching and dotting put both loops of the annulus into one pattern entry, while a solid
    // writes a polygon for each loop. The hole therefore separates the two ways of writing.
    const Row rows[] = {{"hatching", hatching, 1, 0}, {"dotting", dotting, 1, 0}, {"solid", grey, 0, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AreaFixture fixture(kAnnulusPoints, kAnnulus, row.pattern);
        RkKGraphicState state;
        RkMarkupTessData out;
        std::uint32_t counter = 0;
        std::uint32_t words = 0;
        ASSERT_TRUE(DrawFilledArea(state, true, *fixture.tessellation, *fixture.area, counter, nullptr, words, out));
        EXPECT_EQ(words, 20u);  // (2 box + 8 region points) x 2
        palvex::test::WriteMarkupSvgOfTest(out, row.name);
        const auto entries = DecodeBuffer(out);
        EXPECT_EQ(CountKind(entries, EntryKind::Pattern), row.patterns);
        EXPECT_EQ(CountKind(entries, EntryKind::Polygon), row.polygons);
        if (row.patterns != 0) {
            // The pattern word with its two loops, then its index and values.
            ASSERT_GE(out.Codes().size, 5u);
            EXPECT_EQ(out.Codes().data[0], 0x04000003u + 2);
            EXPECT_EQ(out.Codes().data[2], row.pattern);
            // Here and in the next code the values equal words 0 and 2 of the area as AreaFixture
            // writes them.
            EXPECT_EQ(out.Codes().data[3], 7u);
            EXPECT_EQ(out.Codes().data[4], 1u);
            // Two loops of five points, each with its closing point.
            EXPECT_EQ(entries[0].raw.size(), 10u);
        } else {
            // Truncated, not rounded: 127 where line styles give 128.
            ASSERT_EQ(entries[0].kind, EntryKind::Color);
            // 0.5 x 255 is 127.5, and the fraction is cut off.
            EXPECT_EQ(entries[0].rgb[0], 127);
            EXPECT_EQ(entries[0].rgb[2], 127);
            EXPECT_EQ(entries[1].raw.size(), 5u);
            EXPECT_EQ(entries[1].raw.front().x, entries[1].raw.back().x);
        }
    }
}

TEST_F(FilledAreasTest, SolidColoursClampAndSkipTheCurrentColour) {
    struct Row {
        float rgb[3];
        std::uint8_t bytes[3];
    };
    // Values outside 0 to 1 are limited first: 1.01 gives 255 and -0.2 gives 0. 0.999 x 255 is
    // 254.7 and becomes 254, where rounding would give 255.
    const Row rows[] = {{{1.01f, -0.2f, 0.5f}, {255, 0, 127}}, {{1.0f, 0.0f, 0.999f}, {255, 0, 254}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rgb[0]);
        const std::uint32_t pattern = Solid(row.rgb[0], row.rgb[1], row.rgb[2]);
        AreaFixture fixture({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}, pattern);
        // The state remembers the colour in force across calls. It is created for each row, so the
        // first drawing has to write its colour.
        RkKGraphicState state;
        RkMarkupTessData out;
        std::uint32_t counter = 0;
        std::uint32_t words = 0;
        ASSERT_TRUE(DrawFilledArea(state, true, *fixture.tessellation, *fixture.area, counter, nullptr, words, out));
        auto entries = DecodeBuffer(out);
        ASSERT_EQ(entries[0].kind, EntryKind::Color);
        EXPECT_EQ(std::vector<int>(entries[0].rgb, entries[0].rgb + 3),
                  std::vector<int>(row.bytes, row.bytes + 3));
        // Drawn again with the same state: the colour is current already.
        RkMarkupTessData again;
        ASSERT_TRUE(DrawFilledArea(state, true, *fixture.tessellation, *fixture.area, counter, nullptr, words, again));
        EXPECT_EQ(CountKind(DecodeBuffer(again), EntryKind::Color), 0u);
    }
    // A solid without colour and a colour index past the table draw in the
    // colour in force.
    auto* none = new RkSolidPattern();
    const std::uint32_t uncoloured = AddPattern(none);
    auto* stray = new RkSolidPattern();
    stray->SetColorIndex(3000);
    const std::uint32_t strayPattern = AddPattern(stray);
    // A bad colour index costs only the colour and the polygon is still written. A bad pattern
    // index, by contrast, suppresses the whole area, as the test of areas that are not drawn
    // shows.
    for (const std::uint32_t pattern : {uncoloured, strayPattern}) {
        AreaFixture fixture({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}, pattern);
        RkKGraphicState state;
        RkMarkupTessData out;
        std::uint32_t counter = 0;
        std::uint32_t words = 0;
        ASSERT_TRUE(DrawFilledArea(state, true, *fixture.tessellation, *fixture.area, counter, nullptr, words, out));
        const auto entries = DecodeBuffer(out);
        EXPECT_EQ(CountKind(entries, EntryKind::Color), 0u);
        EXPECT_EQ(CountKind(entries, EntryKind::Polygon), 1u);
    }
}

TEST_F(FilledAreasTest, CompositeMatrixEnclosesTheArea) {
    const std::uint32_t hatching = AddPattern(new RkHatchingPattern());
    AreaFixture fixture({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}, hatching);
    RkMatrix shift;
    // Element 12 is the translation in x, so the area moves 5 to the right.
    shift[12] = 5.0;
    RkKGraphicState state;
    RkMarkupTessData out;
    std::uint32_t counter = 0;
    std::uint32_t words = 0;
    ASSERT_TRUE(DrawFilledArea(state, true, *fixture.tessellation, *fixture.area, counter, &shift, words, out));
    const auto kinds = palvex::test::KindsOf(DecodeBuffer(out));
    // The matrix is written around the entry, not multiplied into its points. The closing entry
    // ends its effect before whatever is drawn next.
    EXPECT_EQ(kinds, (std::vector<EntryKind>{EntryKind::MatrixBegin, EntryKind::Pattern, EntryKind::MatrixEnd}));
    const auto entries = DecodeBuffer(out);
    // The loop of a single triangle starts at point 1, so index 1 holds point 0, whose x goes from
    // 0 to 5.
    EXPECT_EQ(entries[1].placed[1].x, 5.0);  // point 0 after b: (0, 0) shifted
}

TEST_F(FilledAreasTest, AreasThatAreNotDrawnStillReportTheirWords) {
    const std::uint32_t hatching = AddPattern(new RkHatchingPattern());
    struct Row {
        const char* name;
        bool draw;
        std::uint32_t pattern;
        std::uint32_t firstCount;  // triangles of the first group
    };
    // Read after the hatching was added, so the count is the first index without a pattern.
    const std::uint32_t pastTable = palvex::detail::RequireSession().Patterns().Count();
    const Row rows[] = {{"draw flag clear", false, hatching, 1},
                        {"pattern past the table", true, pastTable, 1},
                        {"first group empty", true, hatching, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AreaFixture fixture({{0, 0}, {1, 0}, {0, 1}}, row.firstCount != 0 ? std::vector<Triangle>{{0, 1, 2}}
                                                                          : std::vector<Triangle>{},
                            row.pattern);
        RkKGraphicState state;
        RkMarkupTessData out;
        std::uint32_t counter = 0;
        std::uint32_t words = 0;
        EXPECT_TRUE(DrawFilledArea(state, row.draw, *fixture.tessellation, *fixture.area, counter, nullptr, words,
                                   out));
        // Five points of two floats: two for the box and three for the region. The value counts
        // coordinates, not index words, since the row without triangles has only seven of those. A
        // caller needs it to step over the area's coordinates even when nothing is drawn.
        EXPECT_EQ(words, 10u);
        EXPECT_EQ(out.Codes().size, 0u);
    }
}

TEST_F(FilledAreasTest, DamagedAreasReadNothingPastTheirData) {
    const std::uint32_t hatching = AddPattern(new RkHatchingPattern());
    struct Row {
        const char* name;
        // Changes to the fixture's area: words kept (0: all), word 4, word 5.
        std::uint32_t keepWords;
        std::uint32_t regionPoints;
        std::uint32_t groups;
        // The region has three points, so its floats are 0 to 5. Offset 6 starts behind them, and
        // offset 5 is the last y, which has no float after it to pair with.
        std::uint32_t badOffset;  // set as the last offset when not 0
        bool answer;              // whether the enclosing run may go on
        std::uint32_t words;
    };
    // The answer is false, with 0 words, when the size of the area cannot be established: four
    // words do not reach the point count in word 4, and 400 points need far more floats than the
    // fixture has. In the other rows the region itself fits, so its 10 words are reported and the
    // run can go on, although the triangles are unusable.
    const Row rows[] = {
        {"header cut short", 4, 3, 1, 0, false, 0},
        {"group count past the words", 0, 3, 5, 0, true, 10},
        {"triangle count past the words", 9, 3, 1, 0, true, 10},
        {"triangle offset past the region", 0, 3, 1, 6, true, 10},
        {"offset on the region's last float", 0, 3, 1, 5, true, 10},
        {"region past the coordinates", 0, 400, 1, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AreaFixture fixture({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}, hatching, row.groups);
        RkgArray<std::uint32_t> entries = fixture.area->Entries();
        entries.data[4] = row.regionPoints;
        if (row.badOffset != 0) {
            // The last word is the third corner of the only triangle.
            entries.data[entries.size - 1] = row.badOffset;
        }
        // Nine kept words are the header, the triangle count and two of the three offsets.
        const std::uint32_t keep = row.keepWords != 0 ? row.keepWords : entries.size;
        RkAnyTessIndexArray damaged;
        for (std::uint32_t i = 0; i < keep; ++i) {
            damaged.AppendEntry(entries.data[i]);
        }
        RkKGraphicState state;
        RkMarkupTessData out;
        std::uint32_t counter = 0;
        std::uint32_t words = 0;
        EXPECT_EQ(DrawFilledArea(state, true, *fixture.tessellation, damaged, counter, nullptr, words, out),
                  row.answer);
        EXPECT_EQ(words, row.words);
        // Damage met while reading the triangles must not leave a partial entry in the buffer.
        EXPECT_EQ(out.Codes().size, 0u);
    }
}

TEST_F(FilledAreasTest, HashedMergingGivesTheLinearSearchsPointsAndLoops) {
    // A grid of 20 x 20 cells, two triangles each, every inner point shared.
    const std::uint32_t n = 20;
    std::vector<Point2> points;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            // Row 3 gets y -0.0, which equals the 0.0 of row 0 but has other bits. A hash taken
            // from the bits alone would separate points that the linear search merges.
            points.emplace_back(i, j == 3 ? -0.0 : static_cast<double>(j) * 0.1);
        }
    }
    std::vector<Triangle> triangles;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // The lower left corner of the cell. With 21 points per row, a + n + 2 is the opposite
            // corner, and both triangles use this diagonal.
            const std::uint32_t a = j * (n + 1) + i;
            triangles.push_back({a, a + 1, a + n + 2});
            triangles.push_back({a, a + n + 2, a + n + 1});
        }
    }
    AreaFixture fixture(points, triangles, 0);
    const float* region = fixture.tessellation->coordinates.data + 4;
    const auto count = static_cast<std::uint32_t>(points.size() * 2);
    Point2List hashed;
    Point2List linear;
    RkgArray<IndexTriangle> hashedTriangles;
    RkgArray<IndexTriangle> linearTriangles;
    std::uint32_t wordIndex = 6;
    ASSERT_TRUE(GatherFilledAreaTriangles(1, region, count, *fixture.area, wordIndex, hashed, hashedTriangles));
    // The first call moved the index on, so it has to be set back to the first group.
    wordIndex = 6;
    // The last argument selects the linear search, the reference for the hashed one.
    ASSERT_TRUE(
        GatherFilledAreaTriangles(1, region, count, *fixture.area, wordIndex, linear, linearTriangles, true));
    ASSERT_EQ(hashed.Count(), linear.Count());
    // 441 grid points less the 21 of one row leave 420.
    EXPECT_EQ(hashed.Count(), points.size() - (n + 1));  // row 3, at y = -0.0, falls on row 0
    ASSERT_EQ(hashedTriangles.size, linearTriangles.size);
    for (std::uint32_t t = 0; t < hashedTriangles.size; ++t) {
        for (int k = 0; k < 3; ++k) {
            // Equal counts are not enough. The start and order of the loops depend on the point
            // numbers, so each corner must have the same number in both results.
            ASSERT_EQ(hashedTriangles.data[t].points[k], linearTriangles.data[t].points[k]) << t;
        }
    }
    RkgArray<BoundaryChain> a;
    RkgArray<BoundaryChain> b;
    ComputeBoundaryLoops(hashedTriangles, a);
    ComputeBoundaryLoops(linearTriangles, b);
    ASSERT_EQ(a.size, b.size);
    for (std::uint32_t i = 0; i < a.size; ++i) {
        EXPECT_EQ(Loop(a.data[i]), Loop(b.data[i]));
    }
}

}  // namespace
