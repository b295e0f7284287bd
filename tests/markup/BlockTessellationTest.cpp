// Drawing blocks walked into markup tessellation: the plain and styled walks
// over stored 2D tessellations built by hand (offsets, sub-blocks, matrices,
// pictures, hidden entries, damaged arrays) and whole blocks drawn with
// their placement, colour and coordinate system.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/graphics/BlockStyles.h"
#include "markup/representation/graphics/DrawingBlockDrawing.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "base/RkGraphics.h"
#include "session/RkStepSession.h"
#include "visual/RkRgbColors.h"
#include "markup/MarkupTessSupport.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/RkGraphicParameters.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/styles/RkPatterns.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::CountKind;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::KindsOf;

// The tests assemble tessellations from two parallel streams, entry words in index arrays and
// floats in one coordinate array, then draw them and decode the result. High bits of a word select
// the kind of entry, and low bits carry a count or an array number. A word with no high bits, such
// as 2, is a polyline of that many points. The walk keeps a running position in the floats, so
// coordinates must be appended in the order in which the entries consume them.
constexpr std::uint32_t kSub = 0x10000000;
// The same as kSub with bit 21 added. The bit changes where the floats are read from: the array's
// own offset instead of the current position of the enclosing run.
constexpr std::uint32_t kRepeat = 0x10200000;
constexpr std::uint32_t kArea = 0x04000000;
// Bit 21 again, here turning the filled-area word into a picture, which uses no coordinates.
constexpr std::uint32_t kPicture = 0x04200000;
// The low part is 32, the number of floats that W2D::Matrix stores for one matrix.
constexpr std::uint32_t kMatrix = 0x08000020;
constexpr std::uint32_t kPoints = 0x00100000;
constexpr std::uint32_t kHidden = 0x40000000;

// A stored 2D tessellation assembled entry by entry.
struct W2D {
    RkgCountedPtr<RkStoredW2DTessData> t{new RkStoredW2DTessData()};

    // Appends points; answers the float offset of the first.
    std::uint32_t Points(std::initializer_list<Point2> points) {
        // The offset counts floats, two per point: after two points the next call returns 4.
        const std::uint32_t at = t->coordinates.size;
        for (const Point2& p : points) {
            t->coordinates.Append(static_cast<float>(p.x));
            t->coordinates.Append(static_cast<float>(p.y));
        }
        return at;
    }
    // The walk expects 16 doubles stored in the room of 32 floats. The space is appended first and
    // the data pointer read afterwards, because appending may move the array. The bytes are copied
    // with memcpy, as a float array may not be accessed as doubles and need not be aligned for
    // them.
    void Matrix(const RkMatrix& m) {
        const std::uint32_t at = t->coordinates.size;
        for (int i = 0; i < 32; ++i) {
            t->coordinates.Append(0.0f);
        }
        std::memcpy(t->coordinates.data + at, static_cast<const double*>(m), 16 * sizeof(double));
    }
    RkAnyTessIndexArray& Main() { return t->mainIndexArray; }
    // A further array starting at the coordinate offset; its number.
    std::uint32_t Array(std::uint32_t offset) {
        // The offset is needed even for an array that is first met inline, because a later repeat
        // reference starts reading from it.
        std::uint32_t number = 0;
        EXPECT_EQ(t->AddIndexArray(number), 0u);
        t->GetIndexArray(number)->SetCoordinateOffset(offset);
        return number;
    }
    RkAnyTessIndexArray& At(std::uint32_t number) { return *t->GetIndexArray(number); }
    void Entries(RkAnyTessIndexArray& array, std::initializer_list<std::uint32_t> words) {
        for (std::uint32_t w : words) {
            array.AppendEntry(w);
        }
    }
};

// Collects the placed points, that is, those after the matrices in force have been applied, so
// tests can check positions without redoing the transformation.
std::vector<std::vector<Point3>> Polylines(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::vector<std::vector<Point3>> lines;
    for (const BufferEntry& e : entries) {
        if (e.kind == kind) {
            lines.push_back(e.placed);
        }
    }
    return lines;
}

// The first x of every polyline, to tell them apart.
std::vector<double> FirstXs(const RkMarkupTessData& out) {
    std::vector<double> xs;
    for (const auto& line : Polylines(DecodeBuffer(out), EntryKind::PolyLine)) {
        // An empty polyline is listed as -1, a value that no test expects, so it shows up as a
        // mismatch instead of front() being called on an empty vector.
        xs.push_back(line.empty() ? -1.0 : line.front().x);
    }
    return xs;
}

// Default records count as shown; a test hides an item by setting its flags to 0. With a count of
// 0 the array is empty, which selects the plain walk instead of the styled one.
RkgArray<GraphicsEntityStyle> ShownStyles(std::uint32_t count) {
    RkgArray<GraphicsEntityStyle> styles;
    for (std::uint32_t i = 0; i < count; ++i) {
        styles.Append(GraphicsEntityStyle());
    }
    return styles;
}

// The matrix stack starts at depth 1 and must be back there afterwards. A push left over from a
// sub-block would otherwise go on displacing whatever is drawn next with the same state.
void Walk(const W2D& w, RkMarkupTessData& out, const RkgArray<GraphicsEntityStyle>& styles) {
    RkKGraphicState state;
    DrawW2DTessellation(state, styles, *w.t, out);
    EXPECT_EQ(state.MatrixDepth(), 1u);  // balanced pushes
}

using BlockTessellationTest = palvex::test::SessionTest;

TEST_F(BlockTessellationTest, OffsetsAcrossPicturesSubBlocksAndHiddenEntries) {
    const RkgArray<GraphicsEntityStyle> none;
    // Sixteen records are more than the items in these small layouts, so the styled walk does not
    // run out of them.
    const RkgArray<GraphicsEntityStyle> styled = ShownStyles(16);
    // The same layouts go through both walks, because the position in the floats must move alike
    // whether or not styles are applied.
    for (const auto* styles : {&none, &styled}) {
        SCOPED_TRACE(styles->size);
        {
            // A picture between two polylines takes no coordinates.
            W2D w;
            w.Points({{1, 0}, {1, 1}, {2, 0}, {2, 1}});
            // The first polyline reads floats 0-3 and the second 4-7. If the picture used up the 3
            // points its low bits seem to ask for, the second line would no longer start at x = 2.
            w.Entries(w.Main(), {2, kPicture | 3, 2});
            RkMarkupTessData out;
            Walk(w, out, *styles);
            EXPECT_EQ(FirstXs(out), (std::vector<double>{1, 2}));
            const auto entries = DecodeBuffer(out);
            ASSERT_EQ(CountKind(entries, EntryKind::Picture), 1u);
        }
        {
            // A first sub-block's floats lie inline; the repeat (bit 21) reads
            // them again from the sub-block's own offset and moves nothing.
            W2D w;
            w.Points({{1, 0}, {1, 1}});  // sub-block 0
            w.Points({{3, 0}});          // the main array's own points
            const std::uint32_t sub = w.Array(0);
            w.Entries(w.At(sub), {2});
            // The first reference moves the main position from 0 to 4. The repeat goes back to
            // offset 0 for its own reading and leaves the main position at 4, where the single
            // point (3, 0) lies. Were the repeat to advance it as well, the point would be read
            // beyond the 6 floats present.
            w.Entries(w.Main(), {kSub | sub, kRepeat | sub, kPoints | 1});
            RkMarkupTessData out;
            Walk(w, out, *styles);
            EXPECT_EQ(FirstXs(out), (std::vector<double>{1, 1}));
            const auto points = Polylines(DecodeBuffer(out), EntryKind::Points);
            ASSERT_EQ(points.size(), 1u);
            EXPECT_EQ(points[0][0].x, 3.0);
        }
        {
            // A hidden entry (bit 30) is stepped over by its points.
            W2D w;
            w.Points({{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}});
            // The hidden polyline covers floats 4-7 and is not drawn, but the position still moves
            // to 8, where the last entry finds x = 3.
            w.Entries(w.Main(), {2, kHidden | 2, 1});
            RkMarkupTessData out;
            Walk(w, out, *styles);
            EXPECT_EQ(FirstXs(out), (std::vector<double>{1, 3}));
        }
    }
}

TEST_F(BlockTessellationTest, StyledWalkTakesEachItemsRecord) {
    W2D w;
    RkMatrix shift;
    // Element 13 is the translation along Y, as element 12 is the one along X.
    shift[13] = 100.0;
    w.Points({{1, 0}, {1, 1}});  // main entry 1
    // The main polyline takes floats 0-3, so the sub-block starts at 4. Its matrix fills 4-35 and
    // its polyline 36-39, and the main run resumes at 40.
    const std::uint32_t subStart = w.t->coordinates.size;
    w.Matrix(shift);
    w.Points({{2, 0}, {2, 1}});  // the sub-block's entry
    w.Points({{3, 0}, {3, 1}});  // main entry 3, not shown
    w.Points({{4, 0}, {4, 1}});  // main entry 4
    const std::uint32_t sub = w.Array(subStart);
    w.Entries(w.At(sub), {kMatrix, 2});
    w.Entries(w.Main(), {2, kSub | sub, 2, 2});
    RkgArray<GraphicsEntityStyle> styles = ShownStyles(6);
    // Records: 0 the block, 1 entry one, 2 the sub-block (its matrix entry
    // counts as the reference), 3 the sub-block's polyline, 4 and 5.
    styles.data[1].red = 10;
    styles.data[1].width = 2.0f;
    styles.data[3].red = 30;
    styles.data[3].mask = 0;
    // Hidden through its record instead of through bit 30 of the entry word. The record is still
    // used up, so the last polyline gets record 5 and not this one.
    styles.data[4].flags = 0;
    styles.data[5].red = 50;
    styles.data[5].mask = 0xF18F;
    RkMarkupTessData out;
    Walk(w, out, styles);
    palvex::test::WriteMarkupSvgOfTest(out);
    const auto entries = DecodeBuffer(out);
    // The line at x = 3 is missing, while the one at x = 4 proves that its floats were stepped
    // over.
    EXPECT_EQ(FirstXs(out), (std::vector<double>{1, 2, 4}));
    const auto lines = Polylines(entries, EntryKind::PolyLine);
    EXPECT_EQ(lines[1][0].y, 100.0);  // under the sub-block's matrix
    std::vector<int> reds;
    std::vector<std::uint32_t> stipples;
    std::vector<float> widths;
    for (const BufferEntry& e : entries) {
        // Colour, stipple and width are entries of their own in the buffer. Gathering them in
        // order shows what was written for the three visible lines.
        if (e.kind == EntryKind::Color) {
            reds.push_back(e.rgb[0]);
        } else if (e.kind == EntryKind::StippleBegin) {
            stipples.push_back(e.value);
        } else if (e.kind == EntryKind::LineWidthBegin && !e.floats.empty()) {
            widths.push_back(e.floats[0]);
        }
    }
    // One colour per visible polyline; the hidden item leaves no colour behind.
    EXPECT_EQ(reds, (std::vector<int>{10, 30, 50}));
    EXPECT_EQ(widths, (std::vector<float>{2.0f, 0.1f, 0.1f}));
    // Three lines but two stipples: the first line has the default record's mask and is drawn
    // without one. The ASSERT protects the indexing below.
    ASSERT_EQ(stipples.size(), 2u);
    // A stipple entry stores an index into the session's line styles, so the dashes have to be
    // looked up there.
    const RkCategory1LineStyles& table = palvex::detail::CurrentSession()->LineStyles();
    // A mask of 0 (the invisible pattern) is drawn with the dashes (1, 1).
    const RkgArray<float>& dotted = table.Styles().data[stipples[0]].GetLinePattern().Lengths();
    EXPECT_EQ(std::vector<float>(dotted.data, dotted.data + dotted.size), (std::vector<float>{1.0f, 1.0f}));
    const RkgArray<float>& dashDot = table.Styles().data[stipples[1]].GetLinePattern().Lengths();
    EXPECT_EQ(dashDot.size, 4u);
}

TEST_F(BlockTessellationTest, DamagedArraysStopWhereTheyBreak) {
    // The filled-area rows name a pattern by its number in the session, so one is registered
    // before the layouts are built.
    const std::uint32_t hatching =
        palvex::detail::RequireSession().Patterns().FindOrAdd(RkgCountedPtr<RkPattern>(new RkHatchingPattern()),
                                                              nullptr);
    // Main: A (x = 1), a reference to X, B (x = 9). X: C (x = 5), the damage,
    // D (x = 6). A first-time reference has X's floats inline in the main run.
    enum class Damage {
        EntryPastFloats,
        MatrixShort,
        AreaGroupsPastWords,
        AreaOffsetPastPoints,
        SubPastArrays,
        SubOwnArray,
        None
    };
    struct Row {
        const char* name;
        Damage damage;
        bool firstTime;
        std::vector<double> drawn;
    };
    // A reference with bit 21 reads from its own offset, so a break inside X costs the rest of X
    // while the main run still reaches B. A broken filled area costs no polyline at all. The sound
    // row is the control: with no damage the lines at 1, 5, 6 and 9 appear in that order.
    const Row rows[] = {
        {"sound", Damage::None, false, {1, 5, 6, 9}},
        {"entry count past the floats", Damage::EntryPastFloats, false, {1, 5, 9}},
        {"matrix entry with 15 floats left", Damage::MatrixShort, false, {1, 9}},
        {"filled-area count past the words", Damage::AreaGroupsPastWords, false, {1, 5, 6, 9}},
        {"triangle offset past the points", Damage::AreaOffsetPastPoints, false, {1, 5, 6, 9}},
        {"sub-block number past the arrays", Damage::SubPastArrays, false, {1, 5, 9}},
        {"sub-block referring to its own array", Damage::SubOwnArray, false, {1, 5, 9}},
        // Inline floats of unknown extent: the enclosing run cannot go on.
        {"first-time sub-block broken", Damage::EntryPastFloats, true, {1, 5}},
    };
    for (const Row& row : rows) {
        // Both walks must stop at the same place, so the expected lines do not depend on the
        // styles.
        for (const bool styledWalk : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (styledWalk ? " styled" : " plain"));
            W2D w;
            // X's data: C, what the damage needs, D; its array's number.
            auto buildX = [&]() {
                const std::uint32_t xStart = w.t->coordinates.size;
                if (row.damage == Damage::MatrixShort) {
                    // Seven points make 14 floats, and the one appended below makes 15, where a
                    // matrix needs 32. X has no line before the matrix, so nothing of it is drawn.
                    w.Points({{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}});
                    w.t->coordinates.Append(5.0f);  // 15 floats to the end
                    const std::uint32_t x = w.Array(xStart);
                    w.Entries(w.At(x), {kMatrix, 1});
                    return x;
                }
                w.Points({{5, 0}});
                std::uint32_t area = 0;
                if (row.damage == Damage::AreaGroupsPastWords || row.damage == Damage::AreaOffsetPastPoints) {
                    // These ten floats lie between C and D. D appears at x = 6 only if the walk
                    // steps over them although the area itself is damaged; otherwise it would be
                    // read from the area's first point, at x = 0.
                    const std::uint32_t areaStart = w.Points({{0, 0}, {1, 1}, {0, 0}, {1, 0}, {0, 1}});
                    area = w.Array(areaStart);
                    const bool groups = row.damage == Damage::AreaGroupsPastWords;
                    // The sixth word is 40 in the groups case, with just four words after it. In
                    // the offset case the last word is 400, while the area has ten floats.
                    w.Entries(w.At(area), {2, hatching, 0, 2, 3, groups ? 40u : 1u, 1, 0, 2, groups ? 4u : 400u});
                }
                w.Points({{6, 0}});
                const std::uint32_t x = w.Array(xStart);
                RkAnyTessIndexArray& array = w.At(x);
                switch (row.damage) {
                case Damage::EntryPastFloats:
                    // A thousand points would need 2000 floats, far more than the array holds. C
                    // comes before this entry and is drawn, D comes after it and is not.
                    w.Entries(array, {1, 1000, 1});
                    break;
                case Damage::AreaGroupsPastWords:
                case Damage::AreaOffsetPastPoints:
                    w.Entries(array, {1, kArea | area, 1});
                    break;
                case Damage::SubPastArrays:
                    // Few arrays exist in this layout, so 999 is not the number of one.
                    w.Entries(array, {1, kRepeat | 999, 1});
                    break;
                case Damage::SubOwnArray:
                    // X refers to itself. Followed blindly, this would recurse without end.
                    w.Entries(array, {1, kRepeat | x, 1});
                    break;
                default:
                    // Reached by the sound case; the short matrix has already returned above.
                    w.Entries(array, {1, 1});
                    break;
                }
                return x;
            };
            w.Points({{1, 0}, {1, 1}});
            // A first-time reference needs X's floats right after A's: A at 0-3, C at 4-5, D at
            // 6-7, B at 8-9. Once X breaks, the walk cannot know that B starts at 8.
            if (row.firstTime) {
                const std::uint32_t x = buildX();
                w.Points({{9, 0}});
                w.Entries(w.Main(), {2, kSub | x, 1});
            } else {
                // B is stored before X, at floats 4-5, directly after A, where the main position
                // stands when the repeat reference has been handled. X then comes last, so an
                // overrun in it meets the end of the coordinates and not B's point.
                w.Points({{9, 0}});
                const std::uint32_t x = buildX();
                w.Entries(w.Main(), {2, kRepeat | x, 1});
            }
            RkMarkupTessData out;
            std::vector<double> xs;
            {
                // A fresh state per run, so a matrix left by one damaged layout cannot affect the
                // next. The depth must return to 1 even when the walk breaks off early.
                RkKGraphicState state;
                const RkgArray<GraphicsEntityStyle> styles = styledWalk ? ShownStyles(64)
                                                                        : RkgArray<GraphicsEntityStyle>();
                DrawW2DTessellation(state, styles, *w.t, out);
                EXPECT_EQ(state.MatrixDepth(), 1u);
            }
            for (const auto& line : Polylines(DecodeBuffer(out), EntryKind::PolyLine)) {
                xs.push_back(line.front().x);
            }
            EXPECT_EQ(xs, row.drawn);
        }
    }
}

TEST_F(BlockTessellationTest, RotationAboutZ) {
    struct Row {
        Point3 x;
        Point3 y;
        double angle;
    };
    const double half = 3.141592653589793 / 2;
    // The angle is that of the X axis in the XY plane: X along +Y gives a quarter turn. When X
    // lies along Z it has no direction in that plane, and Y stands in, less a quarter turn: Y
    // along -X gives pi/2. In the last row the negative zero puts the result at -pi instead of
    // +pi.
    const Row rows[] = {{{1, 0, 0}, {0, 1, 0}, 0.0},
                        {{0, 1, 0}, {-1, 0, 0}, half},
                        {{-1, 0, 0}, {0, -1, 0}, 2 * half},
                        // X along -Z: the angle comes from Y.
                        {{0, 0, -1}, {-1, 0, 0}, half},
                        {{0, 0, 1}, {0, -1, 0}, -2 * half}};  // atan2(-0.0, -1)
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::vector<double>{row.x.x, row.x.y, row.x.z}));
        RkgAxis2Placement axes;
        axes.SetFrame(Point3(0, 0, 0), row.x, row.y, Point3(0, 0, 1));
        EXPECT_NEAR(RotationAngleAboutZ(axes), row.angle, 1e-15);
    }
    // std::asin returns NaN outside -1 to 1. Clamping turns 1.5 into 1 and so gives pi/2.
    EXPECT_DOUBLE_EQ(AsinClamped(1.5), half);
    EXPECT_DOUBLE_EQ(AsinClamped(-7.0), -half);
    EXPECT_DOUBLE_EQ(AsinClamped(0.5), std::asin(0.5));
}

class DrawBlockTest : public palvex::test::SessionTest {
protected:
    // Makes a block whose single entity is the straight curve from a to b, with no graphics
    // record, so style and colour come from elsewhere unless a test adds a record. The raw
    // pointers that Create fills in are put into counted pointers at once.
    static RkgCountedPtr<RkDrawingBlock> LineBlock(const Point3& a, const Point3& b) {
        RkDrawingBlock* raw = nullptr;
        EXPECT_EQ(RkDrawingBlock::Create(raw), 0u);
        RkgCountedPtr<RkDrawingBlock> block(raw);
        RkgCountedPtr<RkgCurve> segment;
        EXPECT_EQ(MakeLineSegment(a, b, 2, segment), 0);
        RkDrwCurve* curve = nullptr;
        EXPECT_EQ(RkDrwCurve::Create(segment.GetPointer(), curve), 0u);
        block->AddEntity(RkgCountedPtr<RkDrwEntity>(curve));
        return block;
    }
    // A wrong number of lines is reported here, but the function still returns. With no line at
    // all the result is empty, so the caller must check that before reading the last point.
    static std::vector<Point3> OnlyPolyline(const RkMarkupTessData& out) {
        const auto lines = Polylines(DecodeBuffer(out), EntryKind::PolyLine);
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? std::vector<Point3>{} : lines[0];
    }
};

TEST_F(DrawBlockTest, PlacementParameterMatrixAndCoordinateSystem) {
    RkgAxis2Placement turned;
    // Origin (0, 0, 5) with X turned to +Y, so (2, 0) lands at (0, 2, 5).
    ASSERT_EQ(turned.Initialize(Point3(0, 0, 5), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    const RkgCountedPtr<RkKRiPlacement> placement(new RkKRiPlacement(turned, RkgCountedPtr<RkMemoryManageableObject>()));
    RkMatrix shift;
    // Element 12 moves along X, which takes the end point from 2 to 9.
    shift[12] = 7.0;
    struct Row {
        const char* name;
        bool placed;
        bool shifted;
        bool system;
        Point3 end;  // where (2, 0) lands
    };
    // In the third row both the placement and the matrix are given. If the matrix were applied as
    // well, its shift of 7 would show in the end point, which is expected at exactly (0, 2, 5).
    const Row rows[] = {
        {"nothing", false, false, false, {2, 0, 0}},
        {"parameter matrix", false, true, false, {9, 0, 0}},
        {"placement wins over the parameter matrix", true, true, false, {0, 2, 5}},
        // Origin (10, 1), X turned to +Y, scale 3: (2, 0) -> (10, 7).
        {"block coordinate system", false, false, true, {10, 7, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkDrawingBlock> block = LineBlock(Point3(0, 0, 0), Point3(2, 0, 0));
        if (row.system) {
            RkgAxis2Placement axes;
            ASSERT_EQ(axes.Initialize(Point3(10, 1, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
            block->SetCoordinateSystem(new RkCoordinateSystem(new RkCartesianTransformation3d(axes, true, 3.0)));
        }
        RkMarkupTessParam parameters;
        if (row.shifted) {
            parameters.SetMatrix(shift);
        }
        RkMarkupTessData out;
        DrawDrawingBlock(block, out, parameters, row.placed ? placement : RkgCountedPtr<RkKRiPlacement>());
        // The row's index, found by pointer difference, gives each picture its own name. This
        // works because row is a reference into the array and not a copy.
        palvex::test::WriteMarkupSvgOfTest(out, std::to_string(&row - rows));
        const std::vector<Point3> line = OnlyPolyline(out);
        ASSERT_FALSE(line.empty());
        EXPECT_NEAR(line.back().x, row.end.x, 1e-9);
        EXPECT_NEAR(line.back().y, row.end.y, 1e-9);
        EXPECT_NEAR(line.back().z, row.end.z, 1e-9);
        // The test created the system and has to delete it. The pointer is cleared as well so that
        // the block does not keep the address of a deleted object.
        if (row.system) {
            delete block->GetCoordinateSystem();
            block->SetCoordinateSystem(nullptr);
        }
    }
}

TEST_F(DrawBlockTest, ColourAndTheTessellationsLifetime) {
    RkgCountedPtr<RkDrawingBlock> block = LineBlock(Point3(0, 0, 0), Point3(1, 0, 0));
    RkMarkupTessParam parameters;
    // Gives the default colour a recognisable red component, which the first buffer entry is then
    // checked for.
    parameters.BaseTextColor[0] = 200;
    RkMarkupTessData first;
    DrawDrawingBlock(block, first, parameters, RkgCountedPtr<RkKRiPlacement>());
    // The parameter's default colour for a block without one.
    const auto entries = DecodeBuffer(first);
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(entries[0].kind, EntryKind::Color);
    EXPECT_EQ(entries[0].rgb[0], 200);
    // Built for the drawing, dropped after it.
    EXPECT_TRUE(block->GetStoredTessellation().IsNull());

    // One attached before stays (it may be all a released block has left).
    RkGraphicParameters defaults;
    // Builds the tessellation and leaves it attached to the block. Its address is kept so that the
    // next check can tell the same object from an equal one built anew.
    ASSERT_EQ(block->GetTessellation(defaults), 0u);
    const RkAnyTessData* attached = block->GetStoredTessellation().GetPointer();
    ASSERT_NE(attached, nullptr);
    RkMarkupTessData second;
    DrawDrawingBlock(block, second, parameters, RkgCountedPtr<RkKRiPlacement>());
    EXPECT_EQ(block->GetStoredTessellation().GetPointer(), attached);
    RkMarkupTessData third;
    DrawDrawingBlock(block, third, parameters, RkgCountedPtr<RkKRiPlacement>());
    // Drawing twice from the attached tessellation gives identical codes, so a drawing does not
    // alter it. The comparison with the first result shows that a tessellation built on the spot
    // and an attached one draw alike.
    EXPECT_EQ(palvex::test::CodesOf(third), palvex::test::CodesOf(second));
    EXPECT_EQ(palvex::test::CodesOf(second), palvex::test::CodesOf(first));

    // A null block draws nothing.
    RkMarkupTessData none;
    DrawDrawingBlock(RkgCountedPtr<RkDrawingBlock>(), none, parameters, RkgCountedPtr<RkKRiPlacement>());
    // Not even the default colour is written for a null block.
    EXPECT_EQ(none.Codes().size, 0u);
}

}  // namespace

namespace {

// The walk over what the drawing tessellator builds: nested blocks (one of
// them placed by its own coordinate system and referenced twice) and
// entities, with per-item styles counted in the same order.
TEST_F(DrawBlockTest, TheBuiltLayoutWalksInCollectionOrder) {
    RkStepSession& session = palvex::detail::RequireSession();
    const std::uint32_t red = session.Colors().StoreColor(1.0f, 0.0f, 0.0f);
    const std::uint32_t blue = session.Colors().StoreColor(0.0f, 0.0f, 1.0f);
    // Styles that differ in colour alone, so in this test colour is what makes the top block
    // uniform or not.
    auto styleOf = [&](std::uint32_t color) {
        RkCategory1LineStyle style;
        style.SetLineColorIndex(color);
        return session.LineStyles().FindOrAdd(style, nullptr);
    };
    auto graphics = [](std::uint16_t style) {
        auto* record = new RkSpecificBaseData();
        record->SetLineStyleIndex(style);
        record->SetBehaviour(RkGraphics::kShowBit);
        return record;
    };
    // The nested line runs along Y at x = 0. Moved by its own coordinate system to x = 10, it
    // cannot be mistaken for the top block's line, which ends at x = 1.
    RkgCountedPtr<RkDrawingBlock> nested = LineBlock(Point3(0, 0, 0), Point3(0, 1, 0));
    nested->GetEntity(0)->SetSpecificBaseData(graphics(styleOf(blue)));
    RkgAxis2Placement axes;
    ASSERT_EQ(axes.Initialize(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    auto* system = new RkCoordinateSystem(new RkCartesianTransformation3d(axes, false, 1.0));
    nested->SetCoordinateSystem(system);
    RkgCountedPtr<RkDrawingBlock> top = LineBlock(Point3(0, 0, 0), Point3(1, 0, 0));
    top->GetEntity(0)->SetSpecificBaseData(graphics(styleOf(red)));
    top->AddBlock(nested);
    // The second reference to the same block must draw it again under the same matrix, and in the
    // styled walk it must use up records of its own.
    top->AddBlock(nested);

    for (const bool styled : {false, true}) {
        SCOPED_TRACE(styled);
        // The entity's record is changed in place between the passes. Blue matches the nested line
        // and makes the block uniform; red differs from it and brings in the per-item records.
        if (!styled) {
            // Same colour everywhere: the block is uniform.
            top->GetEntity(0)->GetSpecificBaseData()->SetLineStyleIndex(styleOf(blue));
        } else {
            top->GetEntity(0)->GetSpecificBaseData()->SetLineStyleIndex(styleOf(red));
        }
        RkMarkupTessParam parameters;
        RkMarkupTessData out;
        DrawDrawingBlock(top, out, parameters, RkgCountedPtr<RkKRiPlacement>());
        const auto entries = DecodeBuffer(out);
        std::vector<double> xs;
        std::vector<int> blues;
        // A colour entry holds until the next one, so the last value seen is what a polyline is
        // drawn with. The start value of -1 would reveal a line drawn before a colour was set.
        int currentBlue = -1;
        for (const BufferEntry& e : entries) {
            if (e.kind == EntryKind::Color) {
                currentBlue = e.rgb[2];
            } else if (e.kind == EntryKind::PolyLine) {
                // The end point is used because the top block's line starts at x = 0 and reaches 1
                // at its end.
                xs.push_back(e.placed.back().x);
                blues.push_back(currentBlue);
            }
        }
        // The nested block twice under its matrix, then the top's own line.
        EXPECT_EQ(xs, (std::vector<double>{10, 10, 1}));
        // The lines are drawn in the order nested, nested, top. In the styled pass the top line is
        // red, so its blue component is 0; in the uniform pass it is blue like the other two.
        EXPECT_EQ(blues, styled ? (std::vector<int>{255, 255, 0}) : (std::vector<int>{255, 255, 255}));
    }
    // Cleared only after both passes, since each drawing reads it, and before the delete, so that
    // the block does not point to a destroyed system.
    nested->SetCoordinateSystem(nullptr);
    delete system;
}

}  // namespace
