// The readers of a markup buffer: boxes, the flattened copy, the cylinder
// mesh, the main font, the frame-draw point and the validation that empties
// a damaged stream; and the drawing state they use.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/RkMatrix.h"
#include "markup/MarkupTessSupport.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/tessellation/TessellateCylinder.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkMarkupSymbolPatterns.h"

namespace {

using palvex::test::AppendFloatValues;
using palvex::test::AppendWords;
using palvex::test::CodesOf;
using palvex::test::FloatsOf;
using Words = std::vector<std::uint32_t>;
using Floats = std::vector<float>;

using MarkupTessReaders = palvex::test::MarkupTessTest;

RkMatrix Translation(double x, double y, double z) {
    RkMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// Leaves one closed polyline entry in the buffer: the words {0, 6} and six floats, two points of
// three coordinates.
void Line(RkMarkupTessData& buffer, const Point3& a, const Point3& b) {
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(a);
    buffer.AddPolyLinePoint(b);
    buffer.EndPolyLine();
}

// Walks the stream entry by entry instead of scanning words, because a payload word may happen to
// look like a code. The loop condition needs two words left, since a header is a code and its
// float count, so an empty or one-word stream answers false.
bool HasMatrixEntry(const RkMarkupTessData& buffer) {
    bool found = false;
    const Words codes = CodesOf(buffer);
    for (std::size_t n = 0; n + 1 < codes.size();) {
        found = found || RkMarkupTessData::Classify(codes[n]) == RkMarkupTessData::EntryClass::Matrix;
        // A block's count field is its span up to the closing, so a block is stepped over by its
        // two header words and its content is visited next. For another entry the field counts the
        // extra words: a Font code 0x05A00002 advances by 2 + 2 = 4.
        n += RkMarkupTessData::IsBlockCode(codes[n]) ? 2 : RkMarkupTessData::CountOf(codes[n]) + 2;
    }
    return found;
}

// Texts enter a box through the font's metrics and the matrix block around them. A buffer without
// any text answers -1 to the text box and leaves the box invalid, although its drawn points do
// give a full box.
TEST_F(MarkupTessReaders, BoxOfDrawnPointsAndOfTexts) {
    RkMarkupTessData line;
    Line(line, Point3(0, 0, 0), Point3(1, 2, 3));
    Box3 box;
    EXPECT_EQ(line.ComputeBoundingBox(box), 0);
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.max.y, 2.0);
    EXPECT_EQ(box.max.z, 3.0);
    Box3 texts;
    EXPECT_EQ(line.ComputeTextBoundingBox(texts), -1);
    EXPECT_FALSE(Box3IsValid(texts));

    // "abcde" measures 5 x 2 with the fake metrics; its matrix translates.
    const RkFontKey font = Key(u"Fake Sans", 10, 1);
    float width = 0.0f;
    float height = 0.0f;
    font.GetTextBox(u"abcde", width, height, true);
    ASSERT_EQ(width, 5.0f);
    ASSERT_EQ(height, 2.0f);
    RkMarkupTessData text;
    text.BeginFont(font);
    // The translation moves the measured 5 x 2 text to x from 10 to 15. The expected top is 2, the
    // measured height, not the 1 passed as second float below.
    text.BeginMatrix(Translation(10, 0, 0));
    const float floats[2] = {5.0f, 1.0f};
    text.BeginText(RkString(u"abcde"), floats, 2);
    text.EndMatrix();
    // Both modes must give the same box, since the buffer draws nothing but this text.
    for (const bool textsOnly : {false, true}) {
        Box3 result;
        EXPECT_EQ(text.AccumulateBoundingBox(result, textsOnly), 0) << textsOnly;
        EXPECT_EQ(result.min.x, 10.0);
        EXPECT_EQ(result.min.y, 0.0);
        EXPECT_EQ(result.max.x, 15.0);
        EXPECT_EQ(result.max.y, 2.0);
        EXPECT_EQ(result.max.z, 0.0);
    }

    // No Matrix closing after the text: it counts nothing.
    RkMarkupTessData loose;
    // With no matrix closing behind it, the text adds nothing: the box starts at the line's x of 1
    // rather than at the text's origin, and the text box has nothing to report.
    loose.BeginFont(font);
    loose.BeginText(RkString(u"abcde"));
    Line(loose, Point3(1, 1, 1), Point3(2, 2, 2));
    Box3 looseBox;
    EXPECT_EQ(loose.ComputeBoundingBox(looseBox), 0);
    EXPECT_EQ(looseBox.min.x, 1.0);
    Box3 looseTexts;
    EXPECT_EQ(loose.ComputeTextBoundingBox(looseTexts), -1);
}

// The box passed in matters to the result: what it already holds takes part, and a buffer with
// nothing to draw must leave it as it was.
TEST_F(MarkupTessReaders, BoxResultsForUnusableAndEmptyInput) {
    RkMarkupTessData line;
    Line(line, Point3(0, 0, 0), Point3(1, 1, 1));
    // The line spans 0 to 1 and can't raise a minimum of -1e20, so the unset value survives in the
    // result and the answer is -1 even though points were found.
    Box3 unset(Point3(-1e20, 0, 0), Point3(1, 1, 1));
    EXPECT_EQ(line.ComputeBoundingBox(unset), -1) << "valid, but holding the unset value";
    EXPECT_FALSE(IsUsableBoundingBox(Box3(Point3(0, 0, 0), Point3(1, 1, -1e20))));
    // -1e19 is still accepted, so a coordinate that is merely large and negative does not make a
    // box unusable.
    EXPECT_TRUE(IsUsableBoundingBox(Box3(Point3(-1e19, 0, 0), Point3(1, 1, 1))));

    RkMarkupTessData empty;
    // A box with recognisable values shows that the failing call neither resets nor widens it.
    Box3 kept(Point3(1, 2, 3), Point3(4, 5, 6));
    EXPECT_EQ(empty.ComputeBoundingBox(kept), -1);
    EXPECT_EQ(kept.min.y, 2.0);
    EXPECT_EQ(kept.max.z, 6.0);
}

// Flattening multiplies the matrices into the points and leaves no Matrix entry behind. Label,
// behaviour and the other blocks come over, with the block points transformed as well.
TEST_F(MarkupTessReaders, FlattenedCopyAppliesEveryMatrix) {
    RkMatrix outer = Translation(1, 2, 3);
    RkMatrix inner;
    // The angle is given in degrees. A quarter turn about z followed by a scale of 2 takes (1, 0,
    // 0) to (0, 2, 0), an uneven result that shows up a wrong multiplication order.
    inner.RotationFromAngles(0, 0, 90, true);
    inner.Scale(2, 2, 2);
    RkMarkupTessData buffer;
    buffer.SetLabel(RkString(u"label"));
    buffer.SetBehaviour(4);
    buffer.BeginMatrix(outer);
    buffer.BeginFaceViewMode(0, 0, 0);
    buffer.EndFaceViewMode();
    buffer.EndMatrix();
    // The matrix slot is free again: nest the inner one in a new outer.
    RkMarkupTessData nested;
    nested.BeginMatrix(outer);
    // A buffer refuses a second opening of a kind that is still open, so the inner matrix block is
    // built and closed in a buffer of its own and then appended inside the outer one.
    RkMarkupTessData innerPart;
    innerPart.BeginMatrix(inner);
    Line(innerPart, Point3(1, 0, 0), Point3(0.5, 0.25, 3));
    innerPart.EndMatrix();
    nested.Concatenate(innerPart);
    nested.EndMatrix();

    const RkMatrix transformation = Translation(0, 0, 10);
    RkMarkupTessData* flat = nested.CreateFlattenedCopy(transformation);
    ASSERT_NE(flat, nullptr);
    // The flattened copy arrives as a raw pointer. The counted pointer is taken right after the
    // null check so that the object is held, and released, however the test leaves.
    const RkgCountedPtr<RkMarkupTessData> held(flat);
    EXPECT_FALSE(HasMatrixEntry(*flat));
    EXPECT_EQ(CodesOf(*flat), (Words{0, 6}));
    // The transformation argument comes outermost, then the blocks from the outside in. The first
    // point goes (1, 0, 0) to (0, 2, 0), then to (1, 4, 3) through the outer matrix and to (1, 4,
    // 13) through the argument.
    const RkMatrix total = transformation * outer * inner;
    const Floats floats = FloatsOf(*flat);
    const Point3 expected[2] = {total * Point3(1, 0, 0), total * Point3(0.5, 0.25, 3)};
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(floats[3 * p], expected[p].x, 1e-5) << p;
        EXPECT_NEAR(floats[3 * p + 1], expected[p].y, 1e-5) << p;
        EXPECT_NEAR(floats[3 * p + 2], expected[p].z, 1e-5) << p;
    }
    EXPECT_NEAR(floats[0], 1.0, 1e-6) << "rotated onto y, scaled, moved";
    EXPECT_NEAR(floats[1], 4.0, 1e-6);
    EXPECT_NEAR(floats[2], 13.0, 1e-6);

    // An identity transformation leaves the buffer's own matrix as the sole influence, so the
    // face-view point at the origin must come out as the outer translation (1, 2, 3).
    RkMarkupTessData* keeps = buffer.CreateFlattenedCopy(RkMatrix());
    ASSERT_NE(keeps, nullptr);
    const RkgCountedPtr<RkMarkupTessData> keepsHeld(keeps);
    EXPECT_EQ(keeps->GetLabel().Compare(u"label"), 0);
    EXPECT_EQ(keeps->GetBehaviour(), 4u);
    // The mode block comes back closed, its point under the outer matrix.
    EXPECT_EQ(CodesOf(*keeps), (Words{0x04C00002, 3, 0x04C00000, 0}));
    EXPECT_EQ(FloatsOf(*keeps), (Floats{1, 2, 3}));
}

// A cylinder becomes plain triangles and a symbol stays a symbol with a moved position. Patterns,
// pictures and quads are left out of the flattened copy, while colours stay.
TEST_F(MarkupTessReaders, FlattenedCopyMeshesCylindersAndKeepsSymbols) {
    RkMarkupTessData buffer;
    buffer.BeginMatrix(Translation(5, 0, 0));
    buffer.SetSymbol(1, 1, 0, 2);
    buffer.AddCylinder(1.0f, 1.0f, 2.0f);
    buffer.EndMatrix();
    // The matrix opening takes two words and the symbol's code and float count two more, so word 4
    // is the symbol's pattern index.
    const std::uint32_t pattern = buffer.Codes().data[2 + 2];
    RkMarkupTessData* flat = buffer.CreateFlattenedCopy(RkMatrix());
    ASSERT_NE(flat, nullptr);
    const RkgCountedPtr<RkMarkupTessData> held(flat);
    const Words codes = CodesOf(*flat);
    ASSERT_EQ(codes.size(), 5u);
    EXPECT_EQ(codes[0], 0x05200001u);
    EXPECT_EQ(codes[1], 3u);
    EXPECT_EQ(codes[2], pattern) << "the stored pattern index";
    EXPECT_EQ(codes[3], 0x04400000u);
    // The mesh is a single triangles entry. Its 288 floats are 32 x 9, and 32 equals 4 x 4 x 2,
    // the number style 0 gives for four slices and four stacks in the cylinder test.
    EXPECT_EQ(codes[4], 288u) << "32 triangles of 9 floats";
    EXPECT_EQ(flat->Floats().data[0], 6.0f) << "the symbol's position moved with its matrix";
    EXPECT_EQ(flat->Floats().data[1], 1.0f);
    // The symbol owns the first three floats, so the mesh starts at index 3. Its corner has moved
    // by the matrix's 5 along x.
    EXPECT_EQ(flat->Floats().data[3 + 0], 5.0f) << "first corner (0, 1, 0) moved";
    EXPECT_EQ(flat->Floats().data[3 + 1], 1.0f);

    RkMarkupTessData dropped;
    RkgArray<RkgArray<Point3>> loops;
    dropped.AddPattern(0, 0, 0, loops);
    dropped.AddPicture(3);
    dropped.BeginQuads();
    dropped.AddQuad(Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0));
    dropped.EndQuads();
    dropped.SetColor(10, 20, 30);
    RkMarkupTessData* kept = dropped.CreateFlattenedCopy(RkMatrix());
    ASSERT_NE(kept, nullptr);
    const RkgCountedPtr<RkMarkupTessData> keptHeld(kept);
    // Just the colour entry is left, and no floats. Its third word packs red in the lowest byte:
    // 10, 20, 30 are 0x0A, 0x14, 0x1E and give 0x001E140A.
    EXPECT_EQ(CodesOf(*kept), (Words{0x05600002, 0, 0x001E140A, SessionColorIndex(10, 20, 30)}));
    EXPECT_EQ(kept->Floats().size, 0u);
}

// Concatenation can put a closed block inside an open one of the same kind, which the Begin calls
// refuse to build directly. Flattening has to reproduce such nesting without raising. The inner
// span is 2 words with 3 floats, the outer one 6 words with 6 floats.
TEST_F(MarkupTessReaders, FlattenedCopyNestsClosedBlocksOfOneKind) {
    RkMarkupTessData inner;
    inner.BeginFrameDrawMode(1, 1, 1);
    inner.EndFrameDrawMode();
    RkMarkupTessData outer;
    outer.BeginFrameDrawMode(0, 0, 0);
    outer.Concatenate(inner);
    outer.EndFrameDrawMode();
    // With an identity matrix and no Matrix blocks, the copy must equal its source word for word.
    RkMarkupTessData* flat = outer.CreateFlattenedCopy(RkMatrix());
    ASSERT_NE(flat, nullptr);
    const RkgCountedPtr<RkMarkupTessData> held(flat);
    EXPECT_EQ(CodesOf(*flat), CodesOf(outer));
    EXPECT_EQ(FloatsOf(*flat), FloatsOf(outer));
}

// The style decides whether the mesh is one triangles entry or a set of separate lines. The return
// value counts the triangles or lines made.
TEST_F(MarkupTessReaders, CylinderMeshByStyle) {
    struct Row {
        double baseRadius;
        std::int32_t slices;
        std::int32_t stacks;
        std::int32_t style;
        std::uint32_t made;
        std::uint32_t entries;
    };
    // Style 0 packs its 32 triangles in one entry, while styles 1 and 2 write one entry per line.
    // A base radius of zero leaves style 2 with 4 of its 12 lines. An unknown style, or a slice or
    // stack count of zero or below, makes nothing and writes nothing.
    const Row rows[] = {
        {1.0, 4, 4, 0, 32, 1}, {1.0, 4, 4, 1, 24, 24}, {0.0, 4, 4, 2, 4, 4}, {1.0, 4, 4, 2, 12, 12},
        {1.0, 4, 4, 5, 0, 0},  {1.0, 0, 4, 0, 0, 0},   {1.0, 4, 0, 1, 0, 0}, {1.0, -3, 4, 2, 0, 0},
    };
    for (const Row& row : rows) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        EXPECT_EQ(TessellateCylinder(buffer, state, row.baseRadius, 0.5, 2.0, row.slices, row.stacks, row.style),
                  row.made)
            << row.style << " " << row.slices;
        std::uint32_t entries = 0;
        // Stepping by two counts the entries correctly here because triangles and polylines have
        // no words beyond code and float count.
        for (std::uint32_t n = 0; n + 1 < buffer.Codes().size; n += 2) {
            ++entries;
        }
        EXPECT_EQ(entries, row.entries) << row.style << " " << row.slices;
        if (row.style == 0 && row.made != 0) {
            // A triangle takes 9 floats, so 32 triangles must be announced as 288.
            EXPECT_EQ(buffer.Codes().data[1], 9 * row.made);
        }
    }
    // Style 2 without a base radius: the length lines from the axis.
    RkMarkupTessData lines;
    RkKGraphicState state;
    // The state's translation lifts the mesh by 1, so a cylinder of height 2 runs from z = 1 to z
    // = 3. The first line starts on the axis and ends at the top radius of 0.5.
    state.Translate(0, 0, 1);
    TessellateCylinder(lines, state, 0.0, 0.5, 2.0, 4, 4, 2);
    EXPECT_EQ(FloatsOf(lines)[0], 0.0f);
    EXPECT_EQ(FloatsOf(lines)[2], 1.0f) << "through the state's matrix";
    EXPECT_EQ(FloatsOf(lines)[3], 0.5f);
    EXPECT_EQ(FloatsOf(lines)[5], 3.0f);
}

// The main font is the regular one even with symbol fonts before and after it, and the colour
// reported is the one in force when that font begins. A symbol font counts only when the buffer
// has no other.
TEST_F(MarkupTessReaders, MainFontSkipsSymbolFonts) {
    const RkFontKey symbol = FontLibGetSymbolFontKey();
    ASSERT_TRUE(symbol.IsQRVSymbols());
    const RkFontKey regular = Key(u"Fake Sans", 14, static_cast<char>(2 | 4));
    RkMarkupTessData buffer;
    buffer.SetColor(0, 0, 255);
    buffer.BeginFont(symbol);
    // Red is the expected answer: blue is replaced before the regular font starts, and green comes
    // after it. The empty polyline puts an entry between the colour and the font, so they need not
    // be neighbours.
    buffer.SetColor(255, 0, 0);
    buffer.BeginPolyLine();
    buffer.EndPolyLine();
    buffer.BeginFont(regular);
    buffer.SetColor(0, 255, 0);
    buffer.BeginFont(symbol);
    RkFontKey key;
    RkRgbColor color(0.5, 0.5, 0.5);
    ASSERT_TRUE(buffer.GetMainFont(key, color));
    EXPECT_TRUE(key == regular);
    EXPECT_EQ(color.red, 1.0);
    EXPECT_EQ(color.green, 0.0);
    EXPECT_EQ(color.blue, 0.0);

    RkString name;
    std::uint16_t size = 0;
    std::uint8_t flags = 0;
    // This overload splits the same answer into family name, size and attribute bits; the flags 2
    // | 4 given to the key come back as 6.
    ASSERT_TRUE(buffer.GetMainFont(name, size, flags, color));
    EXPECT_EQ(name.Compare(regular.GetFontFamilyName()), 0);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(flags, 6u);

    RkMarkupTessData symbols;
    symbols.BeginFont(symbol);
    symbols.SetColor(0, 0, 51);
    // The same symbol family and style at size 20, so that the two fonts in the buffer can be told
    // apart by size.
    const RkFontKey big = [] {
        RkFontKey k = FontLibGetSymbolFontKey();
        k.Set(k.FontFamilyIndex(), k.FontStyleIndex(), 20);
        return k;
    }();
    symbols.BeginFont(big);
    ASSERT_TRUE(symbols.GetMainFont(key, color));
    EXPECT_EQ(key.GetFontSize(), 20u) << "the last symbol font";
    // 51 / 255 is 0.2 in double precision. A value widened from a float would miss this
    // comparison, so the colour has to be worked out in doubles.
    EXPECT_DOUBLE_EQ(color.blue, 0.2);

    // No floats at all: the codes still name the font.
    RkMarkupTessData textsOnly;
    // A Font entry has no floats, so the float array is never allocated. A reader that took a null
    // float pointer for an empty buffer would miss the font.
    textsOnly.BeginFont(regular);
    ASSERT_EQ(textsOnly.Floats().data, nullptr);
    EXPECT_TRUE(textsOnly.GetMainFont(key, color));

    RkMarkupTessData none;
    Line(none, Point3(0, 0, 0), Point3(1, 1, 1));
    EXPECT_FALSE(none.GetMainFont(key, color));
    // Stale values go in to show that a failed search clears name and size instead of leaving
    // them.
    name = RkString(u"old");
    size = 3;
    EXPECT_FALSE(none.GetMainFont(name, size, flags, color));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(size, 0u);
}

// The point returned belongs to the first frame-draw opening in stream order, however deeply it is
// nested, and comes back as stored: the translation by 9 is not applied.
TEST_F(MarkupTessReaders, FrameDrawPointIsTheFirstOpenings) {
    RkMarkupTessData buffer;
    buffer.BeginMatrix(Translation(9, 9, 9));
    buffer.BeginFaceViewMode(5, 5, 5);
    // Its point lies behind the matrix's 16 floats and the face view's 3, so the search must count
    // floats past both openings to reach index 19.
    buffer.BeginFrameDrawMode(1, 2, 3);
    buffer.EndFrameDrawMode();
    buffer.BeginFrameDrawMode(4, 5, 6);
    buffer.EndFrameDrawMode();
    buffer.EndFaceViewMode();
    buffer.EndMatrix();
    Point3 point;
    ASSERT_TRUE(buffer.GetFrameDrawModePoint(point));
    EXPECT_EQ(point.x, 1.0);
    EXPECT_EQ(point.z, 3.0);

    RkMarkupTessData none;
    Line(none, Point3(0, 0, 0), Point3(1, 1, 1));
    EXPECT_FALSE(none.GetFrameDrawModePoint(point));
    EXPECT_FALSE(RkMarkupTessData().GetFrameDrawModePoint(point));
}

// CheckCodes only reports damage, while Validate also empties the stream. A row gives raw words
// and the number of floats behind them.
TEST_F(MarkupTessReaders, CodeChecksRejectAndValidationEmptiesEveryKindOfDamage) {
    struct Row {
        const char* damage;
        Words codes;
        std::uint32_t floats;
    };
    // Many rows are short of floats: the polyline announces 9 and gets 6. Others contradict
    // themselves: the pattern's loop holds 2 points, 6 floats, against 9 announced. The block span
    // of 5 passes the end of its 4 words. In the last row the block's own 3 floats and the
    // polyline's 9 need 12 of the 9 present, which shows up only when the check descends into the
    // block.
    const Row rows[] = {
        {"polyline", {0, 9}, 6},
        {"triangles", {0x04400000, 9}, 8},
        {"points", {0x05E00000, 6}, 3},
        {"polygon", {0x06000000, 3}, 2},
        {"quads", {0x04600000, 12}, 11},
        {"symbol floats", {0x05200001, 3, 0}, 2},
        {"symbol without pattern", {0x05200000, 3, 0, 0}, 3},
        {"cylinder", {0x05400000, 3}, 2},
        {"line width", {0x06200000, 1}, 0},
        {"pattern floats", {0x04000004, 9, 0, 0, 0, 3}, 6},
        {"pattern loop counts", {0x04000004, 9, 0, 0, 0, 2}, 9},
        {"matrix", {0x08000000, 16}, 15},
        {"face view point", {0x04C00000, 3}, 2},
        {"color cut short", {0, 0, 0x05600002, 0, 0xFF}, 0},
        {"font cut short", {0x05A00002, 0, 1}, 0},
        {"text index at the count", {0x05C00001, 0, 1}, 0},
        {"text floats", {0x05C00001, 2, 0}, 1},
        {"block span", {0x04E00005, 3, 0, 0}, 3},
        {"block floats", {0x04E00002, 7, 0x04E00000, 0}, 6},
        {"generic entry", {0x10000003, 0, 1}, 0},
        {"inside a fixed-size block", {0x05000004, 9, 0, 9, 0x05000000, 0}, 9},
    };
    for (const Row& row : rows) {
        RkMarkupTessData buffer;
        // The words are appended raw because the building calls wouldn't produce such streams.
        AppendWords(buffer, row.codes);
        AppendFloatValues(buffer, row.floats);
        buffer.BeginText(RkString(u"kept"));
        // One text now exists and index 0 is valid, so the row with text index 1 fails for being
        // exactly at the count. The entry removed is three words long: code, float count and text
        // index.
        buffer.Codes().size -= 3;  // the text stays, its entry does not
        buffer.SetLabel(RkString(u"label"));
        const Words codes = CodesOf(buffer);
        EXPECT_FALSE(buffer.CheckCodes()) << row.damage;
        EXPECT_EQ(CodesOf(buffer), codes) << row.damage << ": the check changes nothing";
        EXPECT_EQ(buffer.Floats().size, row.floats) << row.damage;
        // Validate answers true even after emptying the stream, so its result can't be used to
        // tell whether damage was found; CheckCodes can.
        EXPECT_TRUE(buffer.Validate()) << row.damage;
        EXPECT_EQ(buffer.Codes().size, 0u) << row.damage;
        EXPECT_EQ(buffer.Floats().size, 0u) << row.damage;
        // The storage itself is released, unlike Clear, which keeps the capacity. Texts and label
        // survive.
        EXPECT_EQ(buffer.Codes().capacity, 0u) << row.damage;
        EXPECT_EQ(buffer.Texts().size, 1u) << row.damage;
        EXPECT_EQ(buffer.GetLabel().Compare(u"label"), 0) << row.damage;
        // Every reader treats what is left as empty.
        Box3 box;
        EXPECT_EQ(buffer.ComputeBoundingBox(box), -1) << row.damage;
    }
}

// The counterpart of the damage table: a stream with nested blocks and nearly every kind of entry
// must pass the check and come out of Validate unchanged.
TEST_F(MarkupTessReaders, CodeChecksAndValidationKeepCompleteStreams) {
    RkMarkupTessData full;
    // Four block kinds are open at once, which is allowed because they differ. They are closed
    // below in reverse order, so the spans nest properly.
    full.BeginMatrix(Translation(1, 0, 0));
    full.BeginFaceViewMode(0, 0, 0);
    full.BeginFrameDrawMode(0, 0, 0);
    full.BeginFixedSizeMode(0, 0, 0);
    full.SetColor(1, 2, 3);
    full.BeginFont(Key(u"Fake Sans", 10, 1));
    full.BeginLineStipple(0xFF00);
    full.BeginLineWidth(2.0f);
    Line(full, Point3(0, 0, 0), Point3(1, 1, 1));
    full.BeginTriangles();
    full.AddTriangle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    full.EndTriangles();
    full.BeginQuads();
    full.AddQuad(Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0));
    full.EndQuads();
    full.BeginPoints();
    full.AddPoint(Point3(2, 2, 2));
    full.EndPoints();
    full.BeginPolygon();
    full.AddPolygonPoint(Point3(3, 3, 3));
    full.EndPolygon();
    full.SetSymbol(0, 0, 0, 1);
    full.AddCylinder(1, 1, 1);
    full.AddPicture(0);
    RkgArray<RkgArray<Point3>> loops;
    RkgArray<Point3> loop;
    loop.Append(Point3(0, 0, 0));
    loops.Append(loop);
    // One loop of one point makes the smallest pattern with content: three leading words and one
    // loop count, with 3 floats.
    full.AddPattern(0, 0, 0, loops);
    const float two[2] = {1, 2};
    full.BeginText(RkString(u"t"), two, 2);
    full.EndLineWidth();
    full.EndLineStipple();
    full.EndFixedSizeMode();
    full.EndFrameDrawMode();
    full.EndFaceViewMode();
    full.EndMatrix();
    // Ends with a text without floats after the last float.
    full.BeginText(RkString(u"last"));
    const Words codes = CodesOf(full);
    const Floats floats = FloatsOf(full);
    EXPECT_TRUE(full.CheckCodes());
    EXPECT_TRUE(RkMarkupTessData().CheckCodes());
    EXPECT_TRUE(full.Validate());
    // Validate answers true for damaged streams too, so the unchanged words and floats are the
    // real proof here.
    EXPECT_EQ(CodesOf(full), codes);
    EXPECT_EQ(FloatsOf(full), floats);
}

// Operations multiply onto the top matrix from the right, so the one called last acts on a point
// first. Popping never removes the last matrix.
TEST(RkKGraphicState, MatrixStackKeepsItsLastMatrix) {
    RkKGraphicState state;
    EXPECT_TRUE(Matrix4IsIdentity(state.GetMatrix()));
    state.Translate(1, 2, 3);
    state.PushMatrix();
    state.RotateZ(90);
    state.Scale(2, 1, 1);
    // Scale first gives (2, 0, 0), the quarter turn about z (0, 2, 0), and the translation from
    // before the push (1, 4, 3).
    const double* p = state.TransformPoint(1, 0, 0);
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_NEAR(p[1], 4.0, 1e-12);
    EXPECT_NEAR(p[2], 3.0, 1e-12);
    EXPECT_EQ(state.GetCurrentPoint().x, 1.0);
    // The answer is the number of matrices left. The second pop finds a single one and leaves it,
    // so the translation by (1, 2, 3) still applies below.
    EXPECT_EQ(state.PopMatrix(), 1u);
    EXPECT_EQ(state.PopMatrix(), 1u) << "the last matrix stays";
    p = state.TransformPoint(0, 0, 0);
    EXPECT_EQ(p[2], 3.0);
    // The rotation works on the remaining translation: (0, 1, 0) turns to (0, 0, 1) and moves to
    // (1, 2, 4).
    state.RotateX(90);
    p = state.TransformPoint(0, 1, 0);
    EXPECT_NEAR(p[1], 2.0, 1e-12);
    EXPECT_NEAR(p[2], 4.0, 1e-12);
    // Column-major order, so elements 12 to 14 are the translation, here 5 along z. The quarter
    // turn about y carries it to x; multiplied the other way round it would stay on z.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    RkKGraphicState other;
    other.RotateY(90);
    other.MultMatrix(m);
    p = other.TransformPoint(0, 0, 0);
    EXPECT_NEAR(p[0], 5.0, 1e-12) << "top x m: m's translation turned by the rotation";
}

// Unlike the matrix stack, the colour stack can be emptied, and GetColor then answers null. The
// current colour is kept apart from the stack: null until the first SetColor, and untouched by
// popping.
TEST(RkKGraphicState, ColorStackAndCurrentColor) {
    RkKGraphicState state;
    ASSERT_NE(state.GetColor(), nullptr);
    EXPECT_EQ(state.GetColor()[0], 255u) << "a new state's colour is white";
    EXPECT_EQ(state.GetCurrentColor(), nullptr);
    state.PopColor();
    EXPECT_EQ(state.GetColor(), nullptr);
    // Setting a colour on the empty stack gives it a top again instead of failing.
    state.SetColor(1, 2, 3);
    ASSERT_NE(state.GetColor(), nullptr);
    EXPECT_EQ(state.GetColor()[2], 3u);
    state.PushColor();
    // Replaces just the pushed top, so the pop further down brings (1, 2, 3) back.
    state.SetColor(7, 8, 9);
    EXPECT_EQ(state.GetCurrentColor()[0], 7u);
    state.PopColor();
    EXPECT_EQ(state.GetColor()[0], 1u);
    EXPECT_EQ(state.GetCurrentColor()[0], 7u) << "the current colour is what was set last";
    state.PopColor();
    EXPECT_EQ(state.GetColor(), nullptr);
}

}  // namespace
