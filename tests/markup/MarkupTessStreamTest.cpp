// The code stream the building operations write: exact words, float counts
// and floats, block spans, colour merging, session symbol patterns, patterns,
// texts and concatenation; the buffer's copies, clearing and cloning.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/MarkupTessSupport.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkMarkupSymbolPatterns.h"
#include "visual/drawing/RkVPicturePattern.h"
#include "visual/styles/RkPatterns.h"

namespace {

using palvex::test::AppendFloatValues;
using palvex::test::AppendWords;
using palvex::test::CodesOf;
using palvex::test::FloatsOf;
using Words = std::vector<std::uint32_t>;
using Floats = std::vector<float>;

// Adds the session's pattern table to the shared fixture. The session is looked up on every call,
// so the table is the right one after a restart too; a reference kept across EndSession would not
// be.
class MarkupTessStream : public palvex::test::MarkupTessTest {
protected:
    static RkPatterns& Patterns() { return GetStepSession()->Patterns(); }
};

// Every entry starts with a code word and a float count. The code's low bits give the number of
// extra words, as in the picture's 0x04200001 with its one index.
TEST_F(MarkupTessStream, PrimitivesOpenWithTheirCodeAndCloseWithTheirFloatCount) {
    struct Row {
        const char* name;
        void (*build)(RkMarkupTessData&);
        Words codes;
        std::uint32_t floats;
        // Closings restart the pending count; single entries only add.
        std::uint32_t pending = 0;
    };
    // A point is three floats, so two triangles make 18 and one quad 12. Stipple and width end
    // with their own code, no extra words and a zero count; the stipple pattern travels as a word,
    // the width as a float.
    const Row rows[] = {
        {"empty polyline", [](RkMarkupTessData& b) { b.BeginPolyLine(); b.EndPolyLine(); }, {0x00000000, 0}, 0},
        {"polyline of three",
         [](RkMarkupTessData& b) {
             b.BeginPolyLine();
             b.AddPolyLinePoint(Point3(1, 2, 3));
             b.AddPolyLinePoint(Point3(4, 5, 6));
             b.AddPolyLinePoint(Point3(0.1, 0.2, 0.3));
             b.EndPolyLine();
         },
         {0x00000000, 9},
         9},
        {"two triangles",
         [](RkMarkupTessData& b) {
             b.BeginTriangles();
             b.AddTriangle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
             b.AddTriangle(Point3(0, 0, 1), Point3(1, 0, 1), Point3(0, 1, 1));
             b.EndTriangles();
         },
         {0x04400000, 18},
         18},
        {"one quad",
         [](RkMarkupTessData& b) {
             b.BeginQuads();
             b.AddQuad(Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0));
             b.EndQuads();
         },
         {0x04600000, 12},
         12},
        {"polygon of two",
         [](RkMarkupTessData& b) {
             b.BeginPolygon();
             b.AddPolygonPoint(Point3(0, 0, 0));
             b.AddPolygonPoint(Point3(1, 1, 1));
             b.EndPolygon();
         },
         {0x06000000, 6},
         6},
        {"points", [](RkMarkupTessData& b) { b.BeginPoints(); b.AddPoint(Point3(7, 8, 9)); b.EndPoints(); },
         {0x05E00000, 3}, 3},
        {"line stipple", [](RkMarkupTessData& b) { b.BeginLineStipple(0xF0F0); b.EndLineStipple(); },
         {0x05800001, 0, 0xF0F0, 0x05800000, 0}, 0},
        {"line width", [](RkMarkupTessData& b) { b.BeginLineWidth(2.5f); b.EndLineWidth(); },
         {0x06200000, 1, 0x06200000, 0}, 1, 1},
        {"cylinder", [](RkMarkupTessData& b) { b.AddCylinder(1.0f, 0.5f, 3.0f); }, {0x05400000, 3}, 3, 3},
        {"picture", [](RkMarkupTessData& b) { b.AddPicture(7); }, {0x04200001, 0, 7}, 0},
    };
    for (const Row& row : rows) {
        RkMarkupTessData buffer;
        row.build(buffer);
        EXPECT_EQ(CodesOf(buffer), row.codes) << row.name;
        EXPECT_EQ(buffer.Floats().size, row.floats) << row.name;
        EXPECT_EQ(buffer.PendingFloatCount(), row.pending) << row.name;
    }
}

// Neither 0.1 nor 1/3 fits a float exactly, so the stored value must be the nearest one; -2.5 is
// exact and must not change.
TEST_F(MarkupTessStream, PointsAreDoublesRoundedToNearestFloat) {
    RkMarkupTessData buffer;
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(0.1, 1.0 / 3.0, -2.5));
    buffer.EndPolyLine();
    EXPECT_EQ(FloatsOf(buffer), (Floats{0.1f, static_cast<float>(1.0 / 3.0), -2.5f}));
}

// Appends grow the arrays geometrically: a stream built point by point or
// buffer by buffer moves its storage a few dozen times, not once per call.
TEST_F(MarkupTessStream, ArraysGrowGeometrically) {
    RkMarkupTessData buffer;
    RkMarkupTessData part;
    // With its 16 matrix floats and one text, the part makes Concatenate grow all three arrays, so
    // that path is measured together with the point-by-point one.
    part.BeginMatrix(std::vector<double>(16, 1.0).data());
    part.BeginText(RkString(u"t"));
    part.EndMatrix();
    int floatMoves = 0;
    int codeMoves = 0;
    std::uint32_t floats = 0;
    std::uint32_t codes = 0;
    // A round adds 19 floats and 9 words, about 380000 floats and 180000 words in the end.
    for (int i = 0; i < 20000; ++i) {
        buffer.BeginPolyLine();
        buffer.AddPolyLinePoint(Point3(i, 0, 0));
        buffer.EndPolyLine();
        buffer.Concatenate(part);
        // Storage moves exactly when the capacity changes.
        floatMoves += buffer.Floats().capacity != floats ? 1 : 0;
        codeMoves += buffer.Codes().capacity != codes ? 1 : 0;
        floats = buffer.Floats().capacity;
        codes = buffer.Codes().capacity;
    }
    // Doubling would need some twenty moves, growth by exact need close to 20000. The bound of 100
    // separates the two without fixing a growth factor.
    EXPECT_LT(floatMoves, 100);
    EXPECT_LT(codeMoves, 100);
    EXPECT_EQ(buffer.Texts().size, 20000u);
}

// An opening can't know its content, so the closing writes back into it: the span in words from
// the opening to the closing, in the code's low bits, and the number of floats in the block, its
// own included.
TEST_F(MarkupTessStream, ClosingPatchesTheOpeningsSpanAndFloatCount) {
    RkMarkupTessData fixed;
    fixed.BeginFixedSizeMode(7, 8, 9);
    fixed.BeginPolyLine();
    fixed.AddPolyLinePoint(Point3(1, 2, 3));
    fixed.AddPolyLinePoint(Point3(4, 5, 6));
    fixed.EndPolyLine();
    fixed.EndFixedSizeMode();
    // The closing stands 4 words after the opening, hence 0x05000004, and the 9 floats are the
    // block's point plus the polyline's 6.
    EXPECT_EQ(CodesOf(fixed), (Words{0x05000004, 9, 0x00000000, 6, 0x05000000, 0}));
    EXPECT_EQ(FloatsOf(fixed), (Floats{7, 8, 9, 1, 2, 3, 4, 5, 6}));

    RkMarkupTessData matrix;
    float values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = static_cast<float>(i);
    }
    matrix.BeginMatrix(values);
    matrix.BeginFont(Key(u"Fake Sans", 10, 1));
    matrix.EndMatrix();
    const Words codes = CodesOf(matrix);
    ASSERT_EQ(codes.size(), 8u);
    // Two opening words and a four-word Font entry make the span 6. The font adds no floats, so
    // the count stays at the matrix's own 16.
    EXPECT_EQ(codes[0], 0x08000006u);
    EXPECT_EQ(codes[1], 16u);
    EXPECT_EQ(codes[2], 0x05A00002u);
    EXPECT_EQ(codes[6], 0x08000000u);
    EXPECT_EQ(codes[7], 0u);
    EXPECT_EQ(FloatsOf(matrix), Floats(values, values + 16));

    // A face-view block inside a matrix, closed in reverse order: both
    // openings patched, each with its own span and floats.
    RkMarkupTessData nested;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    nested.BeginMatrix(identity);
    nested.BeginFaceViewMode(1, 2, 3);
    nested.BeginPoints();
    nested.AddPoint(Point3(0, 0, 0));
    nested.EndPoints();
    nested.EndFaceViewMode();
    nested.EndMatrix();
    // The outer block counts everything inside it: 16 matrix floats, 3 for the face-view point and
    // 3 for the drawn point make 22, over 8 words. The inner one has 6 floats over 4 words.
    EXPECT_EQ(CodesOf(nested), (Words{0x08000008, 22, 0x04C00004, 6, 0x05E00000, 3, 0x04C00000, 0, 0x08000000, 0}));
    EXPECT_EQ(nested.Floats().data[12], 5.0f) << "the doubles' translation, in column-major order";
    EXPECT_FALSE(nested.IsBlockOpen(RkMarkupTessData::kMatrixBlock));
}

// Spans are patched through one remembered opening per kind and a limited count field. Whatever
// would break either one raises before the stream is touched.
TEST_F(MarkupTessStream, BlocksRefuseWhatWouldCorruptTheirSpans) {
    // A second opening of an open kind, and a closing of a kind never
    // opened, raise with the stream as it was.
    RkMarkupTessData buffer;
    buffer.BeginFixedSizeMode(0, 0, 0);
    const Words before = CodesOf(buffer);
    EXPECT_THROW(buffer.BeginFixedSizeMode(1, 1, 1), RkStrongAssertFailed);
    EXPECT_THROW(buffer.EndFrameDrawMode(), RkStrongAssertFailed);
    EXPECT_EQ(CodesOf(buffer), before);
    EXPECT_EQ(buffer.Floats().size, 3u);
    // A block of another kind may open inside. It adds an opening and a closing of two words each,
    // so the outer span becomes 2 + 4 = 6.
    buffer.BeginFrameDrawMode(0, 0, 0);
    buffer.EndFrameDrawMode();
    buffer.EndFixedSizeMode();
    EXPECT_EQ(buffer.Codes().data[0], 0x05000006u);

    // A span of 0x100000 words does not fit the count field.
    RkMarkupTessData wide;
    wide.BeginMatrix(std::vector<double>(16, 0.0).data());
    // The words are written straight into the array, past the building calls, to reach the limit
    // exactly. Reserving two words more leaves room for the closing.
    RkgArray<std::uint32_t>& codes = wide.Codes();
    codes.Reserve(0x100002);
    // The size already includes the opening's two words, so the closing would stand exactly
    // 0x100000 words after the opening.
    while (codes.size < 0x100000) {
        codes.Append(0);
    }
    EXPECT_THROW(wide.EndMatrix(), RkStrongAssertFailed);
    EXPECT_EQ(codes.size, 0x100000u);
    EXPECT_EQ(codes.data[0], 0x08000000u) << "nothing patched";
    EXPECT_EQ(codes.data[1], 16u);
    // One word less gives a span of 0xFFFFF, the largest value the field holds. The failed closing
    // left the block open, so it can be closed now.
    codes.size = 0xFFFFF;
    wide.EndMatrix();
    EXPECT_EQ(codes.data[0], 0x080FFFFFu) << "the widest span still closes";
}

// Setting a colour directly after another overwrites the earlier entry, as nothing was drawn with
// it. The entry holds the packed bytes and the colour's position in the session's table.
TEST_F(MarkupTessStream, ConsecutiveColorsMergeIntoOneEntry) {
    RkMarkupTessData buffer;
    buffer.SetColor(255, 0, 0);
    const std::uint32_t red = buffer.Codes().data[3];
    EXPECT_EQ(CodesOf(buffer), (Words{0x05600002, 0, 0x000000FF, red}));
    // The index counts floats, not colours. Three floats make a colour, so an index must be a
    // multiple of 3 and is the position of the red value.
    EXPECT_EQ(red % 3, 0u);
    EXPECT_EQ(red, SessionColorIndex(255, 0, 0)) << "found again, not appended";
    const RkgArray<float>& table = GetStepSession()->Colors().Values();
    ASSERT_LT(red + 2, table.size);
    EXPECT_EQ(table.data[red], 1.0f);
    EXPECT_EQ(table.data[red + 1], 0.0f);

    buffer.SetColor(0, 128, 255);
    ASSERT_EQ(buffer.Codes().size, 4u) << "replaced in place";
    // Red sits in the lowest byte: (0, 128, 255) is packed as 0x00FF8000.
    EXPECT_EQ(buffer.Codes().data[2], 0x00FF8000u);
    EXPECT_EQ(buffer.Codes().data[3], SessionColorIndex(0, 128, 255));
    EXPECT_NE(buffer.Codes().data[3], red);

    // A Font entry is four words long too, but of another kind.
    buffer.BeginFont(Key(u"Fake Sans", 10, 1));
    // The entry before must be recognised by its code, not its length, or this colour would
    // overwrite the font. Three entries of four words make 12, and word 10 holds the packed
    // colour.
    buffer.SetColor(1, 2, 3);
    EXPECT_EQ(buffer.Codes().size, 12u);
    EXPECT_EQ(buffer.Codes().data[10], 0x00030201u);

    // With two words in the stream, there are not four to look back over; the colour must be
    // appended without reading before the start.
    RkMarkupTessData shorter;
    shorter.BeginPolyLine();
    shorter.EndPolyLine();
    shorter.SetColor(4, 5, 6);
    EXPECT_EQ(shorter.Codes().size, 6u);
    EXPECT_EQ(shorter.Codes().data[2], 0x05600002u);
}

// A font takes two extra words, the family index and a style word that packs attributes in bits 0
// to 11, size in bits 12 to 23 and style index from bit 24. Attribute 0x80 with size 12 and style
// index 0 would give 0x0000CF80.
TEST_F(MarkupTessStream, FontStyleWordRebuildsTheKey) {
    const RkFontKey key = Key(u"Fake Sans", 12, static_cast<char>(0x80));
    RkMarkupTessData buffer;
    buffer.BeginFont(key);
    const Words codes = CodesOf(buffer);
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], 0x05A00002u);
    EXPECT_EQ(codes[1], 0u);
    EXPECT_EQ(codes[2], static_cast<std::uint32_t>(key.FontFamilyIndex()));
    EXPECT_EQ(codes[3] & 0xFFFu, 0xF80u) << "the attribute byte sign-extended";
    EXPECT_EQ(codes[3] >> 24, static_cast<std::uint32_t>(key.FontStyleIndex()));
    EXPECT_EQ((codes[3] >> 12) & 0xFFFu, 12u);
    // Rebuilding the key from the two words must undo the sign extension as well, or the
    // attributes would no longer compare equal.
    EXPECT_TRUE(palvex::detail::MarkupFontKey(codes[2], codes[3]) == key);
}

// Equal strings are not shared: three times "A" fills indices 0, 1 and 2. Floats are stored only
// when both a pointer and a count are given, so the second and third call announce none.
TEST_F(MarkupTessStream, TextsAreAlwaysNewElements) {
    RkMarkupTessData buffer;
    const float advance[2] = {3.5f, 0.25f};
    buffer.BeginText(RkString(u"A"));
    buffer.BeginText(RkString(u"A"), advance, 0);
    buffer.BeginText(RkString(u"A"), nullptr, 2);
    buffer.BeginText(RkString(u"B"), advance, 2);
    // Closing a text writes nothing; the four entries already end with their text index.
    buffer.EndText();
    EXPECT_EQ(CodesOf(buffer), (Words{0x05C00001, 0, 0, 0x05C00001, 0, 1, 0x05C00001, 0, 2, 0x05C00001, 2, 3}));
    EXPECT_EQ(FloatsOf(buffer), (Floats{3.5f, 0.25f}));
    ASSERT_EQ(buffer.Texts().size, 4u);
    EXPECT_EQ(buffer.Texts().data[3].Compare(u"B"), 0);
}

// A symbol entry stores its position and the index of a pattern in the session's table. The
// pattern is entered on first use and found again later, so the table grows with the shapes, not
// with the symbols.
TEST_F(MarkupTessStream, SymbolsShareOneSessionPatternPerShape) {
    const std::uint32_t before = Patterns().Count();
    RkMarkupTessData buffer;
    buffer.SetSymbol(1, 2, 3, 1);
    buffer.SetSymbol(4, 5, 6, 1);
    const Words codes = CodesOf(buffer);
    ASSERT_EQ(codes.size(), 6u);
    EXPECT_EQ(codes[0], 0x05200001u);
    EXPECT_EQ(codes[1], 3u);
    EXPECT_EQ(codes[2], codes[5]) << "one pattern for one kind";
    EXPECT_EQ(Patterns().Count(), before + 1);
    EXPECT_EQ(FloatsOf(buffer), (Floats{1, 2, 3, 4, 5, 6}));

    buffer.SetSymbol(0, 0, 0, 0);
    buffer.SetSymbol(0, 0, 0, 4);
    // Entries are three words long with the pattern index last, so the third and fourth symbols
    // keep theirs in words 8 and 11.
    EXPECT_EQ(buffer.Codes().data[8], buffer.Codes().data[11]) << "kinds 0 and 4 are both the disc";
    EXPECT_NE(buffer.Codes().data[8], codes[2]);
    EXPECT_EQ(Patterns().Count(), before + 2);
    // The builder finds the pattern SetSymbol entered.
    EXPECT_EQ(CreateDiscSymbolPattern(), buffer.Codes().data[8]);
    EXPECT_EQ(Patterns().Count(), before + 2);
}

// The four shapes fill a square of side 1 centred on the origin, which is the size their patterns
// report.
TEST_F(MarkupTessStream, SymbolPatternsDrawTheirShapesExactly) {
    const float s = static_cast<float>(0.16666666666666666);
    struct Row {
        std::uint32_t (*create)();
        Words codes;
        Floats floats;
    };
    // Three shapes are strokes, one two-point polyline each. The disc is a filled octagon with
    // corners at 1/6 and 1/2; its ninth point repeats the first, which makes 27 floats.
    const Row rows[] = {
        {&CreatePlusSymbolPattern, {0, 6, 0, 6}, {-0.5f, 0, 0, 0.5f, 0, 0, 0, -0.5f, 0, 0, 0.5f, 0}},
        {&CreateAsteriskSymbolPattern,
         {0, 6, 0, 6, 0, 6},
         {-0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0}},
        {&CreateCrossSymbolPattern, {0, 6, 0, 6}, {-0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0}},
        {&CreateDiscSymbolPattern,
         {0x06000000, 27},
         {-0.5f, s, 0, -0.5f, -s, 0, -s, -0.5f, 0, s, -0.5f, 0, 0.5f, -s, 0, 0.5f, s, 0, s, 0.5f, 0, -s, 0.5f, 0,
          -0.5f, s, 0}},
    };
    const std::uint32_t before = Patterns().Count();
    for (const Row& row : rows) {
        const std::uint32_t index = row.create();
        RkgCountedPtr<RkPattern> pattern;
        Patterns().GetPattern(static_cast<std::int32_t>(index), pattern);
        ASSERT_FALSE(pattern.IsNull());
        // Checked before the cast below, since a static_cast to the picture pattern would go
        // through for another pattern type as well.
        ASSERT_TRUE(pattern->IsOfType(1001504));
        const auto& picture = static_cast<const RkVPicturePattern&>(*pattern);
        EXPECT_EQ(picture.GetKind(), RkVPicturePattern::kGivenPicture);
        EXPECT_EQ(picture.GetSize().x, 1.0);
        EXPECT_EQ(picture.GetSize().y, 1.0);
        ASSERT_FALSE(picture.GetPicture().IsNull());
        EXPECT_EQ(CodesOf(*picture.GetPicture()), row.codes);
        EXPECT_EQ(FloatsOf(*picture.GetPicture()), row.floats);
        EXPECT_EQ(picture.GetPicture()->GetBehaviour(), 0u);
    }
    // Four shapes and four new entries: none of them was in the table already, and no two share a
    // pattern.
    EXPECT_EQ(Patterns().Count(), before + 4);
}

// Pattern indices belong to one session. An index remembered beyond its end would name whatever
// the next session entered in that place.
TEST_F(MarkupTessStream, SymbolPatternsFollowTheSession) {
    RkMarkupTessData first;
    first.SetSymbol(0, 0, 0, 1);
    EndSession();
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    // A new session's table is empty: the plus pattern is entered afresh,
    // after the cross, not named by the old session's index.
    const std::uint32_t before = Patterns().Count();
    RkMarkupTessData second;
    // The cross goes first to take the place the plus had in the old session's order. A remembered
    // index for the plus would then draw a cross.
    second.SetSymbol(0, 0, 0, 3);
    second.SetSymbol(0, 0, 0, 1);
    EXPECT_EQ(Patterns().Count(), before + 2);
    RkgCountedPtr<RkPattern> plus;
    Patterns().GetPattern(static_cast<std::int32_t>(second.Codes().data[5]), plus);
    const auto& picture = static_cast<const RkVPicturePattern&>(*plus);
    EXPECT_EQ(CodesOf(*picture.GetPicture()), (Words{0, 6, 0, 6}));
    // Plus and cross have the same words, two polylines of 6 floats, so only the points tell them
    // apart: the plus starts at (-0.5, 0), the cross at (-0.5, -0.5).
    EXPECT_EQ(picture.GetPicture()->Floats().data[0], -0.5f);
    EXPECT_EQ(picture.GetPicture()->Floats().data[1], 0.0f) << "the plus, not the cross";
}

// Behind the code and float count come three leading words and then one point count per loop,
// while the loops' points are laid end to end in the floats.
TEST_F(MarkupTessStream, PatternEntriesCarryTheirLoops) {
    RkMarkupTessData empty;
    RkgArray<RkgArray<Point3>> none;
    empty.AddPattern(5, 11, 12, none);
    EXPECT_EQ(CodesOf(empty), (Words{0x04000003, 0, 5, 11, 12}));
    EXPECT_EQ(none.capacity, 0u);

    RkMarkupTessData buffer;
    RkgArray<RkgArray<Point3>> loops;
    RkgArray<Point3> triangle;
    triangle.Append(Point3(0, 0, 0));
    triangle.Append(Point3(1, 0, 0));
    triangle.Append(Point3(0, 1, 0));
    RkgArray<Point3> square;
    for (int i = 0; i < 4; ++i) {
        square.Append(Point3(10 + i, 20 + i, 30 + i));
    }
    loops.Append(triangle);
    loops.Append(square);
    buffer.AddPattern(0xFFFFFFFF, 1, 2, loops);
    // Two loops make 3 + 2 = 5 extra words, and 3 + 4 points make 21 floats. A first word of
    // 0xFFFFFFFF is stored as given.
    EXPECT_EQ(CodesOf(buffer), (Words{0x04000005, 21, 0xFFFFFFFF, 1, 2, 3, 4}));
    const Floats floats = FloatsOf(buffer);
    ASSERT_EQ(floats.size(), 21u);
    EXPECT_EQ(floats[3], 1.0f);
    EXPECT_EQ(floats[9], 10.0f) << "the second loop after the first";
    EXPECT_EQ(floats[20], 33.0f);
    EXPECT_EQ(buffer.PendingFloatCount(), 21u);
    // AddPattern takes the loops over: the caller's array is left empty and without storage, so a
    // caller must not count on its content afterwards.
    EXPECT_EQ(loops.size, 0u);
    EXPECT_EQ(loops.capacity, 0u);
}

// Text indices refer to a buffer's own text array, so appended entries are shifted by the number
// of texts already there. With two texts present, index 0 becomes 2; with none it stays 0.
TEST_F(MarkupTessStream, ConcatenateRebasesTextIndices) {
    RkMarkupTessData text;
    const float two[2] = {1.0f, 2.0f};
    text.BeginText(RkString(u"t"), two, 2);

    RkMarkupTessData withTexts;
    withTexts.BeginText(RkString(u"a"));
    withTexts.BeginText(RkString(u"b"));
    EXPECT_EQ(withTexts.Concatenate(text), 0u);
    EXPECT_EQ(CodesOf(withTexts), (Words{0x05C00001, 0, 0, 0x05C00001, 0, 1, 0x05C00001, 2, 2}));
    EXPECT_EQ(withTexts.Texts().data[2].Compare(u"t"), 0);
    EXPECT_EQ(FloatsOf(withTexts), (Floats{1.0f, 2.0f}));

    RkMarkupTessData without;
    without.BeginPolyLine();
    without.EndPolyLine();
    without.Concatenate(text);
    EXPECT_EQ(CodesOf(without), (Words{0, 0, 0x05C00001, 2, 0}));

    // Text indices behind blocks are found too; block openings are stepped
    // over by their two words.
    RkMarkupTessData blocked;
    blocked.BeginFaceViewMode(0, 0, 0);
    blocked.BeginText(RkString(u"x"));
    blocked.EndFaceViewMode();
    RkMarkupTessData target;
    target.BeginText(RkString(u"y"));
    target.Concatenate(blocked);
    // Spans are relative to their opening, so the block is copied as it stands, 0x04C00005 for two
    // opening words and a three-word text. Only the text index inside changes, from 0 to 1.
    EXPECT_EQ(CodesOf(target), (Words{0x05C00001, 0, 0, 0x04C00005, 3, 0x05C00001, 0, 1, 0x04C00000, 0}));
}

// Appending works in the middle of an open block, whose closing then counts the appended content,
// and with the buffer as its own source.
TEST_F(MarkupTessStream, ConcatenateInsideAnOpenBlockAndOntoItself) {
    RkMarkupTessData content;
    content.BeginPolyLine();
    content.AddPolyLinePoint(Point3(1, 1, 1));
    content.EndPolyLine();
    content.BeginText(RkString(u"z"));

    RkMarkupTessData wrapper;
    wrapper.BeginMatrix(std::vector<double>(16, 1.0).data());
    wrapper.Concatenate(content);
    wrapper.EndMatrix();
    // The closing measures the real distance: 2 + 2 + 3 words make the span 7, and 16 + 3 floats
    // make 19.
    EXPECT_EQ(CodesOf(wrapper), (Words{0x08000007, 19, 0, 3, 0x05C00001, 0, 0, 0x08000000, 0}));
    EXPECT_EQ(wrapper.PendingFloatCount(), 16u) << "the matrix's own floats; appended ones are not counted";

    // The source grows while it is being read, so its sizes must be those from before the call and
    // its storage may move on the way. The second text gets index 1, since one text was already
    // there.
    content.Concatenate(content);
    EXPECT_EQ(CodesOf(content), (Words{0, 3, 0x05C00001, 0, 0, 0, 3, 0x05C00001, 0, 1}));
    EXPECT_EQ(FloatsOf(content), (Floats{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(content.Texts().size, 2u);
}

// Copy construction and assignment must give the same result: separate word and float arrays, but
// text blocks shared by pointer.
TEST_F(MarkupTessStream, CopiesShareTextsAndOwnTheirArrays) {
    RkMarkupTessData source;
    source.BeginText(RkString(u"shared"));
    source.BeginPolyLine();
    source.AddPolyLinePoint(Point3(1, 2, 3));
    source.EndPolyLine();
    source.SetLabel(RkString(u"label"));
    source.SetBehaviour(2);
    source.SetAnchor(Point3(4, 5, 6));
    source.SetAnchorFlag(true);
    source.SetSecondAnchor(Point2(7, 8));
    // Left open on purpose, so that the record of open blocks has to be copied too.
    source.BeginFrameDrawMode(0, 0, 0);

    RkMarkupTessData copy(source);
    RkMarkupTessData assigned;
    // The target starts with a points entry under way, which the assignment has to replace
    // completely.
    assigned.BeginPoints();
    assigned = source;
    for (RkMarkupTessData* target : {&copy, &assigned}) {
        EXPECT_EQ(CodesOf(*target), CodesOf(source));
        EXPECT_EQ(FloatsOf(*target), FloatsOf(source));
        EXPECT_EQ(target->Texts().data[0].GetText(), source.Texts().data[0].GetText()) << "one shared text block";
        EXPECT_EQ(target->GetLabel().GetText(), source.GetLabel().GetText());
        EXPECT_EQ(target->GetBehaviour(), 2u);
        EXPECT_EQ(target->GetAnchor().z, 6.0);
        EXPECT_TRUE(target->HasAnchor());
        EXPECT_EQ(target->GetSecondAnchor().y, 8.0);
        EXPECT_EQ(target->PendingFloatCount(), source.PendingFloatCount());
        EXPECT_NE(target->Codes().data, source.Codes().data);
        // The open block travels: the copy closes it itself.
        target->EndFrameDrawMode();
        target->BeginPoints();
    }
    // Three words of text, two of polyline and two of opening. The source's block is still open as
    // well, although both copies have closed theirs.
    EXPECT_EQ(source.Codes().size, 7u) << "appending to the copies leaves the source";
    EXPECT_TRUE(source.IsBlockOpen(RkMarkupTessData::kFrameDrawMode - RkMarkupTessData::kFaceViewMode));
}

// Clearing lets a buffer be refilled without allocating: sizes go to zero while storage and
// capacity stay. The label is not part of the stream and is kept.
TEST_F(MarkupTessStream, ClearKeepsStorageAndLabelAndRestartsTexts) {
    RkMarkupTessData buffer;
    buffer.SetLabel(RkString(u"kept"));
    buffer.BeginText(RkString(u"a"));
    buffer.BeginText(RkString(u"b"));
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(1, 1, 1));
    buffer.EndPolyLine();
    const std::uint32_t* codeStorage = buffer.Codes().data;
    const std::uint32_t codeCapacity = buffer.Codes().capacity;
    const float* floatStorage = buffer.Floats().data;
    buffer.Clear();
    EXPECT_EQ(buffer.Codes().size, 0u);
    EXPECT_EQ(buffer.Floats().size, 0u);
    EXPECT_EQ(buffer.Texts().size, 0u);
    EXPECT_EQ(buffer.Codes().data, codeStorage);
    EXPECT_EQ(buffer.Codes().capacity, codeCapacity);
    EXPECT_EQ(buffer.Floats().data, floatStorage);
    EXPECT_EQ(buffer.GetLabel().Compare(u"kept"), 0);
    buffer.BeginText(RkString(u"c"));
    // The text array was emptied too, so the new text starts again at index 0 rather than at 2.
    EXPECT_EQ(CodesOf(buffer), (Words{0x05C00001, 0, 0}));
    EXPECT_EQ(buffer.Codes().data, codeStorage);
}

// Clone reports through its return value, 0 or 200, and must not let an allocation failure escape
// or leave a half-built object behind in the caller's pointer.
TEST_F(MarkupTessStream, CloneCopiesOrAnswers200WithoutMemory) {
    RkMarkupTessData source;
    source.BeginPolyLine();
    // 400 points are 1200 floats or 4800 bytes, well above the 1024-byte limit used below, so the
    // float array is sure to hit it.
    for (int i = 0; i < 400; ++i) {
        source.AddPolyLinePoint(Point3(i, 2, 3));
    }
    source.EndPolyLine();
    RkMarkupTessData* clone = nullptr;
    ASSERT_EQ(source.Clone(clone), 0u);
    ASSERT_NE(clone, nullptr);
    const RkgCountedPtr<RkMarkupTessData> held(clone);
    EXPECT_EQ(CodesOf(*clone), CodesOf(source));
    EXPECT_EQ(FloatsOf(*clone), FloatsOf(source));

    // The object's own block fails, then (the object fitting) its floats'.
    static_assert(sizeof(RkMarkupTessData) < 1024);
    for (const std::size_t from : {sizeof(RkMarkupTessData), std::size_t{1024}}) {
        // Starts as a non-null pointer, so finding null afterwards proves that the failing call
        // wrote it.
        RkMarkupTessData* failed = &source;
        {
            // Allocations fail for as long as this object lives. The inner scope ends that before
            // the next check.
            const palvex::test::FailingBlocksFrom failing(from);
            EXPECT_EQ(source.Clone(failed), 200u) << from;
        }
        EXPECT_EQ(failed, nullptr) << from;
    }
}

// The type test accepts exact numbers, the class's own and two more, not a range: 1000228 and
// 1000229 lie between accepted values and are refused, as is 0.
TEST_F(MarkupTessStream, TypeAndPrcCodeCount) {
    RkMarkupTessData buffer;
    EXPECT_EQ(buffer.GetType(), 1000230u);
    EXPECT_EQ(buffer.GetPRCType(), 176u);
    for (const std::uint32_t type : {1000230u, 1000227u, 1000040u}) {
        EXPECT_TRUE(buffer.IsOfType(type)) << type;
    }
    for (const std::uint32_t type : {1000228u, 1000229u, 1000211u, 1000214u, 0u}) {
        EXPECT_FALSE(buffer.IsOfType(type)) << type;
    }
    EXPECT_EQ(buffer.GetPreparedCodeCount(), 0u);
    const RkMarkupTessData copy(buffer);
    EXPECT_EQ(copy.GetPreparedCodeCount(), 0u);
}

}  // namespace
