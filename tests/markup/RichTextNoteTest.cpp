// Rich-text notes: their kind, the reading as a note, the smallest text box
// taken from the request's markup box, drawing only when placed, and the
// block buffer that copies never carry.

#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/notes/RkKRiNoa.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Position2d;
using palvex::test::Position3d;

// Counts by exact kind, so a caller can tell a text drawn once from one drawn twice; an empty
// buffer gives 0.
std::size_t Count(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::size_t n = 0;
    for (const BufferEntry& entry : entries) {
        n += entry.kind == kind ? 1 : 0;
    }
    return n;
}

// A block holding the polyline (0, 0)-(4, 0).
RkgCountedPtr<RkDrawingBlock> PolylineBlock() {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(4, 0, 0));
    RkgCountedPtr<RkgCurve> curve;
    EXPECT_EQ(MakePolyline(points, 2, curve), 0);
    RkDrwCurve* entity = nullptr;
    EXPECT_EQ(RkDrwCurve::Create(curve.GetPointer(), entity), 0u);
    RkDrawingBlock* block = nullptr;
    EXPECT_EQ(RkDrawingBlock::Create(block), 0u);
    // Create hands back a raw pointer through its out argument. Wrapping it in the call puts the
    // entity under reference counting at once, as the return statement does for the block.
    block->AddEntity(RkgCountedPtr<RkDrwEntity>(entity));
    return RkgCountedPtr<RkDrawingBlock>(block);
}

// Fixture for the note tests. Noa builds the markup, Read loads it into a representation and Draw
// produces a result buffer. Read takes its parameters as an argument because it is static, while
// Draw uses the fixture's param; the tests pass that same param to both, so a box set on it
// reaches both steps.
class RichTextNoteTest : public palvex::test::RichTextTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the values written below it are the ones the tests see.
        RichTextTest::SetUp();
        // "abcdefgh" at height 10 in the fake font: a 40 x 10 text.
        param.FixedTextHeight = 10.0f;
        param.UseTextScale = 0;
    }

    // A rich-text note of plain text "abcdefgh"; a 2D position gives it a
    // plane (a main placement), a 3D one none.
    static RkgCountedPtr<RkMarkupNoa> Noa(std::uint16_t flagWord, bool placed = true) {
        RkgCountedPtr<RkMarkupNoa> markup(new RkMarkupNoa());
        markup->alternativeTexts.Append(RkString(u"abcdefgh"));
        // The whole word is stored, not just one bit, so the size test can vary bit 0 and the
        // other fifteen separately.
        markup->ownFlagWord = flagWord;
        if (placed) {
            (void)markup->SetPosition(Position2d(3, 4));
        } else {
            (void)markup->SetPosition(Position3d(3, 4, 5));
        }
        return markup;
    }

    // Reads the markup (slot 34 then 52) as the factory does.
    static void Read(RkKRiNoa& noa, const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) {
        noa.SetSourceMarkup(markup);
        // A fatal assertion needs a function returning void and leaves only that function: on a
        // failed read the position point is not applied, but the calling test carries on.
        ASSERT_EQ(noa.BuildFromMarkup(markup, parameters), 0);
        noa.ApplyPositionPoint();
    }

    RkMarkupTessData Draw(RkKRiNoa& noa) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        noa.GenerateGraphics(buffer, param, state);
        // Drawing must leave the matrix stack level: a matrix pushed and not popped would make the
        // depth exceed 1. This is an EXPECT because the function returns a value, which rules out
        // ASSERT.
        EXPECT_EQ(state.MatrixDepth(), 1u);
        // The note mode is global state that changes how RTF is read, so a value left behind would
        // reach whatever text is read next.
        EXPECT_EQ(RtfNoteMode, 0u);
        return buffer;
    }
};

TEST_F(RichTextNoteTest, KindsCloneAndCopies) {
    RkKRiNoa noa;
    EXPECT_EQ(noa.GetType(), 15u);
    for (std::uint32_t kind : {15u, 7u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(noa.IsOfType(kind)) << kind;
    }
    // 14 and 16 sit on either side of the note's own type 15, so a range comparison in place of
    // exact kinds would fail here.
    for (std::uint32_t kind : {0u, 2u, 14u, 16u, 1000640u}) {
        EXPECT_FALSE(noa.IsOfType(kind)) << kind;
    }
    EXPECT_EQ(noa.GetMarkupTessData().Codes().size, 0u);

    noa.GetMarkupTessData().BeginPolyLine();
    noa.GetMarkupTessData().AddPolyLinePoint(Point3(1, 2, 0));
    noa.GetMarkupTessData().AddPolyLinePoint(Point3(3, 4, 0));
    noa.GetMarkupTessData().EndPolyLine();
    noa.SetAnchorCode(11);
    const std::uint32_t held = noa.GetMarkupTessData().Codes().size;
    // Without this guard an empty source buffer would make the clone's size of 0 below prove
    // nothing.
    ASSERT_GT(held, 0u);

    const std::unique_ptr<RkKRi> clone(noa.Clone());
    // The type is asserted first because the static_cast that follows does no check of its own.
    ASSERT_EQ(clone->GetType(), 15u);
    const RkKRiNoa& cloned = static_cast<const RkKRiNoa&>(*clone);
    EXPECT_EQ(cloned.GetAnchorCode(), 11);
    EXPECT_EQ(cloned.GetMarkupTessData().Codes().size, 0u);

    // Assignment takes the note part and leaves either block buffer alone.
    RkKRiNoa target;
    // The target gets content of its own, so an assignment that emptied its buffer would show in
    // the size compared afterwards.
    target.GetMarkupTessData().BeginPoints();
    target.GetMarkupTessData().AddPoint(Point3(9, 9, 0));
    target.GetMarkupTessData().EndPoints();
    const std::uint32_t targetHeld = target.GetMarkupTessData().Codes().size;
    target = noa;
    EXPECT_EQ(target.GetAnchorCode(), 11);
    EXPECT_EQ(target.GetMarkupTessData().Codes().size, targetHeld);
    EXPECT_EQ(noa.GetMarkupTessData().Codes().size, held);
}

TEST_F(RichTextNoteTest, ReadingAnswersOnlyZeroOrMinusOne) {
    RkgCountedPtr<RkMarkupText> noLines(new RkMarkupText());
    (void)noLines->SetPosition(Position2d(0, 0));
    const struct {
        const char* what;
        RkgCountedPtr<RkMarkup> markup;
        std::int32_t status;
    } rows[] = {
        {"null", RkgCountedPtr<RkMarkup>(), -1},
        // The note answers 1 for a plain text without lines, 2 for no text.
        {"plain text without lines", RkgCountedPtr<RkMarkup>(noLines.GetPointer()), -1},
        {"graphics", RkgCountedPtr<RkMarkup>(new RkMarkupGraphics()), -1},
        {"rich-text note", RkgCountedPtr<RkMarkup>(Noa(0).GetPointer()), 0},
    };
    for (const auto& row : rows) {
        // A new note for each row keeps one reading's result from influencing the next status.
        RkKRiNoa noa;
        EXPECT_EQ(noa.BuildFromMarkup(row.markup, param), row.status) << row.what;
    }
}

TEST_F(RichTextNoteTest, MinimumSizeFromTheMarkupBox) {
    // The size is 50 - (-10) = 60 by 30 - 5 = 25. With the lower corner away from the origin,
    // taking the upper corner for the size would give 50 x 30 and fail.
    const Box2 box60x25(Point2(-10, 5), Point2(50, 30));
    const struct {
        const char* what;
        bool noaMarkup;
        std::uint16_t flagWord;
        Box2 markupBox;
        double width;
        double height;
        bool fixed;
    } rows[] = {
        {"bit 0 clear", true, 0, box60x25, 60, 25, true},
        {"other bits do not matter", true, 0xFFFE, box60x25, 60, 25, true},
        {"bit 0 set ignores the box", true, 1, box60x25, 40, 10, false},
        {"an empty box", true, 0, Box2(), 40, 10, false},
        {"a box empty in y", true, 0, Box2(Point2(0, 5), Point2(60, 4)), 40, 10, false},
        // A point box is not empty: both sizes 0, smaller than the text.
        {"a point box", true, 0, Box2(Point2(7, 7), Point2(7, 7)), 40, 10, true},
        {"not a rich-text note markup", false, 0, box60x25, 40, 10, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkgCountedPtr<RkMarkup> markup;
        if (row.noaMarkup) {
            // The temporary from Noa lives until the end of this statement, so the new counted
            // pointer has taken its hold on the object before the first one lets go.
            markup = RkgCountedPtr<RkMarkup>(Noa(row.flagWord).GetPointer());
        } else {
            RkgCountedPtr<RkMarkupRichText> rich(new RkMarkupRichText());
            rich->alternativeTexts.Append(RkString(u"abcdefgh"));
            (void)rich->SetPosition(Position2d(3, 4));
            markup = RkgCountedPtr<RkMarkup>(rich.GetPointer());
        }
        param.MarkupBox = row.markupBox;
        RkKRiNoa noa;
        Read(noa, markup, param);
        const RkMarkupTessData buffer = Draw(noa);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        const RkLinesRichText* text = noa.GetRichText();
        // Stops the row here on a missing text, since the pointer is dereferenced below.
        ASSERT_NE(text, nullptr);
        // Each side is the larger of text and box: the 60 x 25 box wins over the 40 x 10 text,
        // while the point box of 0 x 0 leaves 40 x 10.
        EXPECT_DOUBLE_EQ(noa.GetTextBox().max.x - noa.GetTextBox().min.x, row.width);
        EXPECT_DOUBLE_EQ(noa.GetTextBox().max.y - noa.GetTextBox().min.y, row.height);
        // 40 and 10 are the text's own size, so a side counts as fixed only when the box exceeds
        // it.
        EXPECT_EQ(text->UsesFixedWidth(), row.width > 40);
        EXPECT_EQ(text->UsesFixedHeight(), row.height > 10);
        // -1 marks a minimum that was not taken. The point box stores 0, which differs from -1, so
        // its row expects fixed although neither side of the text grows.
        EXPECT_EQ(noa.GetMinWidth() != -1.0f, row.fixed);
        // Held at a fixed size or not, the text is drawn, once.
        EXPECT_EQ(Count(entries, EntryKind::Text), 1u);
        EXPECT_EQ(Texts(buffer), std::vector<std::string>{"abcdefgh"});
    }
}

TEST_F(RichTextNoteTest, DrawsOnlyWhenPlaced) {
    const struct {
        bool placed;
        bool drawn;
    } rows[] = {{true, true}, {false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.placed ? "placed" : "no plane");
        RkgCountedPtr<RkMarkupNoa> markup = Noa(0, row.placed);
        if (row.placed) {
            (void)markup->AddLeader(palvex::test::Leader({{-20, -20}, {3, 4}}).GetPointer());
        }
        // The frame is asked for in both rows, so the missing polylines of the unplaced note come
        // from the lack of a plane, not from a lack of anything to draw.
        markup->frameType = 1;
        param.MarkupBox = Box2(Point2(0, 0), Point2(60, 25));
        RkKRiNoa noa;
        Read(noa, RkgCountedPtr<RkMarkup>(markup.GetPointer()), param);
        EXPECT_EQ(noa.GetMainPlacement().IsNull(), !row.placed);
        const std::vector<BufferEntry> entries = DecodeBuffer(Draw(noa));
        EXPECT_EQ(Count(entries, EntryKind::Text), row.drawn ? 1u : 0u);
        EXPECT_EQ(Count(entries, EntryKind::PolyLine) > 0, row.drawn);
        // Unplaced, not even the minimum size is taken.
        EXPECT_EQ(noa.GetMinWidth() == 60.0f, row.drawn);
    }
}

TEST_F(RichTextNoteTest, TheBlockIntoItsOwnBuffer) {
    RkgCountedPtr<RkDrawingBlock> block = PolylineBlock();
    RkgCountedPtr<RkMarkupRichText> rich(new RkMarkupRichText());
    rich->alternativeTexts.Append(RkString(u"abcdefgh"));
    (void)rich->SetPosition(Position2d(3, 4));
    const struct {
        const char* what;
        RkgCountedPtr<RkMarkup> markup;
        std::size_t lines;
    } rows[] = {
        {"placed", RkgCountedPtr<RkMarkup>(Noa(0, true).GetPointer()), 1},
        // Without a plane the block is drawn all the same, unplaced.
        {"no plane", RkgCountedPtr<RkMarkup>(Noa(0, false).GetPointer()), 1},
        {"no block", RkgCountedPtr<RkMarkup>(Noa(0, true).GetPointer()), 0},
        {"another kind", RkgCountedPtr<RkMarkup>(rich.GetPointer()), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The expected count also decides whether the block is attached. A row with a markup of
        // another class must therefore keep 0, or the unchecked cast below would treat it as a
        // RkMarkupNoa.
        if (row.lines != 0) {
            static_cast<RkMarkupNoa&>(*row.markup).graphics = block.GetPointer();
        }
        RkKRiNoa noa;
        noa.SetSourceMarkup(row.markup);
        (void)noa.BuildFromMarkup(row.markup, param);
        // GenerateGraphics is not called in this test, so what the note's own buffer holds comes
        // from this call alone.
        noa.DrawGraphicsBlock(row.markup, param);
        const std::vector<BufferEntry> entries = DecodeBuffer(noa.GetMarkupTessData());
        std::size_t lines = 0;
        for (const BufferEntry& entry : entries) {
            if (entry.kind == EntryKind::PolyLine) {
                ++lines;
                ASSERT_EQ(entry.placed.size(), 2u);
                // Comparing the difference of the end points, 4 - 0, rather than their coordinates
                // lets one check serve both the placed and the unplaced block.
                EXPECT_DOUBLE_EQ(entry.placed[1].x - entry.placed[0].x, 4.0);
            }
        }
        EXPECT_EQ(lines, row.lines);
        // The text and leaders are the result buffer's, never the block's.
        EXPECT_EQ(Count(entries, EntryKind::Text), 0u);
    }
    RkKRiNoa noa;
    // A null markup throws here, whereas BuildFromMarkup answers null with -1.
    EXPECT_THROW(noa.DrawGraphicsBlock(RkgCountedPtr<RkMarkup>(), param), RkStrongAssertFailed);
}

TEST_F(RichTextNoteTest, TextsReadInNoteModeWithoutAFrame) {
    // In note mode an RTF text without characters still makes one line;
    // a plain note without a frame reads it outside note mode: no text.
    const char* empty = "{\\rtf1 }";
    for (const bool noaRepresentation : {true, false}) {
        SCOPED_TRACE(noaRepresentation ? "rich-text note" : "note");
        RkgCountedPtr<RkMarkupNoa> markup = Noa(1);
        // The plain text "abcdefgh" stays in the markup beside the RTF. The plain note ending up
        // without any rich text shows that it does not fall back on that string.
        markup->SetRtfText(empty, static_cast<std::int32_t>(std::strlen(empty)));
        ASSERT_EQ(markup->frameType, 0u);
        std::unique_ptr<RkKRiNote> note(noaRepresentation ? new RkKRiNoa() : new RkKRiNote());
        note->SetSourceMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()));
        ASSERT_EQ(note->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        note->ApplyPositionPoint();
        RkMarkupTessData buffer;
        RkKGraphicState state;
        note->GenerateGraphics(buffer, param, state);
        EXPECT_EQ(RtfNoteMode, 0u);
        // Both notes read the same markup with status 0, so the status cannot tell them apart;
        // only the presence of the rich text does.
        EXPECT_EQ(note->GetRichText() != nullptr, noaRepresentation);
    }
}

}  // namespace
