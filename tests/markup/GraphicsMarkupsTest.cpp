// Graphics markups: the graphics representation (its block buffer, anchor
// and leaders), graphics with positioned texts, and the graphics text
// drawing its stored wire geometry (or falling back to a note), with the
// wire walk's checked reads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "base/RkGraphics.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "markup/representation/graphics/RkKRiGraphicsText.h"
#include "markup/representation/graphics/RkKRiGraphicsWithTexts.h"
#include "markup/kinds/RkMarkupText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Position2d;
using Entry = RkAnyTessIndexArray;
// The index that Wires::Main passes to GetIndexArray, so that all entries of a test go into the
// same array.
constexpr std::uint32_t kMain = 0xFFFFFFFFu;

// Returns pointers into the given vector, in drawing order. The vector must outlive the result and
// stay unchanged; passing a temporary such as DecodeBuffer(buffer) directly would leave the
// pointers dangling.
std::vector<const BufferEntry*> OfKind(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::vector<const BufferEntry*> out;
    for (const BufferEntry& entry : entries) {
        if (entry.kind == kind) {
            out.push_back(&entry);
        }
    }
    return out;
}

// Compares the placed points, that is, after the matrices in force when the entry was drawn. The
// size is asserted first because the loop indexes entry.placed; a failed assertion leaves this
// helper, not the calling test.
void ExpectPoints(const BufferEntry& entry, std::initializer_list<Point3> expected) {
    ASSERT_EQ(entry.placed.size(), expected.size());
    std::size_t i = 0;
    for (const Point3& p : expected) {
        EXPECT_NEAR(entry.placed[i].x, p.x, 1e-9) << i;
        EXPECT_NEAR(entry.placed[i].y, p.y, 1e-9) << i;
        EXPECT_NEAR(entry.placed[i].z, p.z, 1e-9) << i;
        ++i;
    }
}

// A 2D wire tessellation built entry by entry.
struct Wires {
    // Holds two streams that are read in step: the entries in the index array say how many floats
    // to take from coordinates. Appending to one without the other shifts each later run, which
    // the damage test does on purpose.
    RkgCountedPtr<RkStoredW2DTessData> data{new RkStoredW2DTessData()};

    RkAnyTessIndexArray& Main() { return *data->GetIndexArray(kMain); }
    // The matrix puts its floats into the same coordinates array as the points, hence the data
    // argument. It acts on the runs appended after it.
    void Matrix(const RkMatrix& m) { ASSERT_EQ(Main().AppendMatrix(*data, m), 0u); }
    // A run (or point set) of the points, with extra entry bits.
    void Run(std::initializer_list<Point2> points, std::uint32_t bits = 0) {
        // Two floats per point go in first, then the entry with the number of points. Run({{0, 0},
        // {1, 0}}) adds four floats and the entry 2. The flag bits are or-ed into the count, and
        // the values should be exact as floats for the 1e-9 comparisons.
        for (const Point2& p : points) {
            data->coordinates.Append(static_cast<float>(p.x));
            data->coordinates.Append(static_cast<float>(p.y));
        }
        (void)Main().AppendEntry(static_cast<std::uint32_t>(points.size()) | bits);
    }
};

// Create hands back a raw pointer, which is wrapped at once so that the block is released with its
// last reference. EXPECT is used since ASSERT does not compile in a function returning a value.
RkgCountedPtr<RkDrawingBlock> NewBlock() {
    RkDrawingBlock* raw = nullptr;
    EXPECT_EQ(RkDrawingBlock::Create(raw), 0u);
    return RkgCountedPtr<RkDrawingBlock>(raw);
}

// A block holding one polyline: its tessellation is made on demand.
RkgCountedPtr<RkDrawingBlock> PolylineBlock() {
    RkgArray<Point3> points;
    // A line from (0, 0, 0) to (4, 0, 0). Drawn at the anchor (3, 4) it becomes (3, 4) to (7, 4),
    // the values the tests below expect.
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(4, 0, 0));
    RkgCountedPtr<RkgCurve> curve;
    EXPECT_EQ(MakePolyline(points, 2, curve), 0);
    RkDrwCurve* entity = nullptr;
    EXPECT_EQ(RkDrwCurve::Create(curve.GetPointer(), entity), 0u);
    // No tessellation is stored on the block here, so a reader that needs wires has to ask the
    // block to make them.
    RkgCountedPtr<RkDrawingBlock> block = NewBlock();
    block->AddEntity(RkgCountedPtr<RkDrwEntity>(entity));
    return block;
}

// A block whose tessellator throws.
class ThrowingBlock : public RkDrawingBlock {
public:
    // The exception must not get out of SetSourceMarkup: the markup is then drawn as a note, like
    // one without an item.
    std::uint32_t GetTessellation(RkGraphicParameters&) override { throw std::runtime_error("no tessellation"); }
};

// A block whose tessellator fails.
class FailingBlock : public RkDrawingBlock {
public:
    // A non-zero status means failure. No tessellation is stored either, so the item is still
    // without one afterwards.
    std::uint32_t GetTessellation(RkGraphicParameters&) override { return 1; }
};

// Holds the parameters that the tests alter. Each test gets its own fixture object, so a change to
// param lasts for the rest of that test but does not reach the next one.
class GraphicsMarkupsTest : public palvex::test::RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        // Set after the base SetUp, so these values win over whatever the base class puts into
        // param.
        param.FixedTextHeight = 10.0f;
        param.UseTextScale = 0;
    }

    // "abcdefgh" at (3, 4) of the identity plane, with the item and a leader.
    static RkgCountedPtr<RkMarkup> TextGraphics(RkStep* item, bool withLeader = false) {
        // The markup carries text, a frame type and, on request, a leader besides its graphics
        // item. Anything drawn beyond the wires therefore shows up as an extra entry. The item may
        // be null, which gives the note fallback.
        RkgCountedPtr<RkMarkupRichTextGraphics> markup(new RkMarkupRichTextGraphics());
        markup->alternativeTexts.Append(RkString(u"abcdefgh"));
        markup->frameType = 1;
        (void)markup->SetPosition(Position2d(3, 4));
        markup->SetGraphics(item);
        if (withLeader) {
            (void)markup->AddLeader(palvex::test::Leader({{-20, -20}, {3, 4}}).GetPointer());
        }
        return RkgCountedPtr<RkMarkup>(markup.GetPointer());
    }

    // The order matters: SetSourceMarkup takes the wire geometry, BuildFromMarkup reads the
    // placement, and ApplyPositionPoint moves that placement to the markup's point. Without the
    // last step the wires would not land at (3, 4). A failed assertion leaves only this helper.
    static void Read(RkKRiGraphicsText& text, const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& p) {
        text.SetSourceMarkup(markup);
        ASSERT_EQ(text.BuildFromMarkup(markup, p), 0);
        text.ApplyPositionPoint();
    }

    // Draws into a fresh buffer and state with the fixture's param, not with the one given to
    // Read. A depth of 1 afterwards shows that each matrix pushed while drawing was popped again.
    std::vector<BufferEntry> Draw(RkKRiGraphicsText& text) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        text.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return DecodeBuffer(buffer);
    }
};

TEST_F(GraphicsMarkupsTest, GraphicsTextKindsAndCopies) {
    RkKRiGraphicsText text;
    EXPECT_EQ(text.GetType(), 7u);
    // A graphics text also answers to the kinds 13, 1 and 1000040, so code that tests for kind 13
    // accepts it too. The reverse does not hold: kind 13 objects answer no to 7 in the test
    // further down.
    for (std::uint32_t kind : {7u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(text.IsOfType(kind)) << kind;
    }
    for (std::uint32_t kind : {14u, 15u, 0u}) {
        EXPECT_FALSE(text.IsOfType(kind)) << kind;
    }
    Wires wires;
    wires.Run({{0, 0}, {1, 1}});
    RkgCountedPtr<RkDrawingBlock> item = NewBlock();
    item->SetStoredTessellation(wires.data.GetPointer());
    // Setting the source markup is enough to take the geometry; no BuildFromMarkup has run yet.
    text.SetSourceMarkup(TextGraphics(item.GetPointer()));
    // The same object, not a copy: the representation shares the item's stored tessellation, and
    // so do its clone and an assigned one below.
    ASSERT_EQ(text.GetTextGeometry().GetPointer(), wires.data.GetPointer());
    const std::unique_ptr<RkKRi> clone(text.Clone());
    // Asserted rather than expected, because the static_cast that follows relies on this type.
    ASSERT_EQ(clone->GetType(), 7u);
    EXPECT_EQ(static_cast<const RkKRiGraphicsText&>(*clone).GetTextGeometry().GetPointer(), wires.data.GetPointer());
    RkKRiGraphicsText assigned;
    assigned = text;
    EXPECT_EQ(assigned.GetTextGeometry().GetPointer(), wires.data.GetPointer());
}

TEST_F(GraphicsMarkupsTest, TakingTheTextGeometry) {
    Wires stored;
    stored.Run({{0, 0}, {1, 1}});
    RkgCountedPtr<RkDrawingBlock> withTess = NewBlock();
    withTess->SetStoredTessellation(stored.data.GetPointer());
    // Base data is added so that the loop below can look at its behaviour flags.
    withTess->SetSpecificBaseData(new RkSpecificBaseData());
    RkgCountedPtr<RkDrawingBlock> onDemand = PolylineBlock();
    onDemand->SetSpecificBaseData(new RkSpecificBaseData());
    RkgCountedPtr<RkDrawingBlock> throwing(new ThrowingBlock());
    RkgCountedPtr<RkDrawingBlock> failing(new FailingBlock());
    // Has the same text and position as the graphics markups but is a plain rich text, so there is
    // no graphics item to take wires from.
    RkgCountedPtr<RkMarkupRichText> plainRich(new RkMarkupRichText());
    plainRich->alternativeTexts.Append(RkString(u"abcdefgh"));
    (void)plainRich->SetPosition(Position2d(3, 4));
    const struct {
        const char* what;
        RkgCountedPtr<RkMarkup> markup;
        // A plain pointer for the checks after the call. The counted pointers declared above keep
        // the items alive.
        RkRepresentationItem* item;
        bool taken;
    } rows[] = {
        {"a rich text of another kind", RkgCountedPtr<RkMarkup>(plainRich.GetPointer()), nullptr, false},
        {"no graphics item", TextGraphics(nullptr), nullptr, false},
        {"an item with a tessellation", TextGraphics(withTess.GetPointer()), withTess.GetPointer(), true},
        {"an item tessellated on demand", TextGraphics(onDemand.GetPointer()), onDemand.GetPointer(), true},
        {"a tessellator that throws", TextGraphics(throwing.GetPointer()), throwing.GetPointer(), false},
        {"a tessellator that fails", TextGraphics(failing.GetPointer()), failing.GetPointer(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkKRiGraphicsText text;
        text.SetSourceMarkup(row.markup);
        // Taken or not is decided in SetSourceMarkup, before the build.
        EXPECT_EQ(text.GetTextGeometry().IsNull(), !row.taken);
        if (row.item != nullptr) {
            // Holds for the failing rows as well, where both sides are null. For the item
            // tessellated on demand it shows that the new tessellation was stored on the item, not
            // just kept in the representation.
            EXPECT_EQ(text.GetTextGeometry().GetPointer(), row.item->GetStoredTessellation().GetPointer());
            if (row.item->GetSpecificBaseData() != nullptr) {
                // The item's base data must carry the 0x8000 behaviour bit once its geometry is
                // taken. Items without base data are passed over.
                EXPECT_EQ((row.item->GetSpecificBaseData()->GetBehaviour() & 0x8000) != 0, row.taken);
            }
        }
        // Without geometry the markup is drawn as a note: its text and frame.
        ASSERT_EQ(text.BuildFromMarkup(row.markup, param), 0);
        text.ApplyPositionPoint();
        const std::vector<BufferEntry> entries = Draw(text);
        // A row with wires draws no characters at all; a row without them draws the one text
        // "abcdefgh".
        EXPECT_EQ(OfKind(entries, EntryKind::Text).size(), row.taken ? 0u : 1u);
    }
    // A second representation shares the tessellation made for the first.
    RkKRiGraphicsText second;
    // The loop above has already made this item's tessellation, so this call has to find the
    // stored one instead of making another.
    second.SetSourceMarkup(TextGraphics(onDemand.GetPointer()));
    ASSERT_FALSE(second.GetTextGeometry().IsNull());
    EXPECT_EQ(second.GetTextGeometry().GetPointer(), onDemand->GetStoredTessellation().GetPointer());
    // The made tessellation holds the block's polyline, drawn at the anchor.
    Read(second, TextGraphics(onDemand.GetPointer()), param);
    const std::vector<BufferEntry> entries = Draw(second);
    const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
    ASSERT_EQ(lines.size(), 1u);
    // The block's line (0, 0) to (4, 0), moved by the anchor (3, 4).
    ExpectPoints(*lines[0], {{3, 4, 0}, {7, 4, 0}});
}

TEST_F(GraphicsMarkupsTest, GraphicsTextDrawsOnlyItsWires) {
    Wires wires;
    // Scales by 2 and shifts by 1 in x; the translation sits in elements 12 to 14.
    const double scaleAndShift[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    // Goes in before the runs, since an entry applies to what follows it in the record.
    wires.Matrix(RkMatrix(scaleAndShift));
    wires.Run({{0, 0}, {1, 0}});
    wires.Run({{0, 1}}, Entry::kPointSet);
    // Placed between visible runs on purpose. If its four floats were not skipped, the last run
    // would be read as (50, 50) to (60, 60).
    wires.Run({{50, 50}, {60, 60}}, Entry::kHidden);
    wires.Run({{1, 1}, {0, 1}});
    RkgCountedPtr<RkDrawingBlock> item = NewBlock();
    item->SetStoredTessellation(wires.data.GetPointer());

    for (const bool offset : {false, true}) {
        SCOPED_TRACE(offset ? "offset" : "no offset");
        RkKRiGraphicsText text;
        // The markup has a leader as well, which must not appear in the drawing when there is wire
        // geometry.
        Read(text, TextGraphics(item.GetPointer(), true), param);
        ASSERT_FALSE(text.GetMainPlacement().IsNull());
        // The placement exists once the markup has been read, so the angle can be set only now,
        // before drawing.
        text.GetMainPlacement()->Angle = 90.0f;
        text.SetRootColor(10, 20, 30);
        param.UseOffset = offset ? 1 : 0;
        // The offset is added after the rotation: it moves the anchor from x = 3 to x = 103.
        // Turned with the wires it would have moved them in y instead.
        param.OffsetVector = Point3(100, 0, 0);
        const std::vector<BufferEntry> entries = Draw(text);
        // Geometry only: no characters, frame or leader.
        EXPECT_TRUE(OfKind(entries, EntryKind::Text).empty());
        const std::vector<const BufferEntry*> colors = OfKind(entries, EntryKind::Color);
        ASSERT_EQ(colors.size(), 1u);
        EXPECT_EQ(colors[0]->rgb[0], 10);
        EXPECT_EQ(colors[0]->rgb[2], 30);
        // (x, y) -> 2 (x, y) + (1, 0), turned 90 degrees, at the anchor (3, 4).
        const double ax = offset ? 103 : 3;
        const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
        ASSERT_EQ(lines.size(), 2u);
        // Traced for (1, 0) without offset: the matrix gives (3, 0), the quarter turn (0, 3), the
        // anchor (3, 7). The first point (0, 0) goes through (1, 0) and (0, 1) to (3, 5).
        ExpectPoints(*lines[0], {{ax, 5, 0}, {ax, 7, 0}});
        // The hidden run's floats are stepped over.
        ExpectPoints(*lines[1], {{ax - 2, 7, 0}, {ax - 2, 5, 0}});
        const std::vector<const BufferEntry*> points = OfKind(entries, EntryKind::Points);
        ASSERT_EQ(points.size(), 1u);
        // The point (0, 1) becomes (1, 2), turns to (-2, 1) and lands at (1, 5), or at (101, 5)
        // with the offset.
        ExpectPoints(*points[0], {{ax - 2, 5, 0}});
        // One colour, two polylines and one point set. The total catches entries of kinds not
        // looked at above, such as symbols.
        EXPECT_EQ(entries.size(), 4u);
    }
    param.UseOffset = 0;

    // Wire geometry needs a placement.
    RkKRiGraphicsText unplaced;
    // The source markup alone brings the geometry but no placement, because BuildFromMarkup was
    // not called. Drawing then has to assert instead of placing the wires somewhere arbitrary.
    unplaced.SetSourceMarkup(TextGraphics(item.GetPointer()));
    RkMarkupTessData buffer;
    RkKGraphicState state;
    EXPECT_THROW(unplaced.GenerateGraphics(buffer, param, state), RkStrongAssertFailed);
}

TEST_F(GraphicsMarkupsTest, DamagedWireRecordsStopWhereTheyOverrun) {
    // Each row: a good run, then the damage, then a run never reached.
    const struct {
        const char* what;
        // The entry as stored, count and flag bits together. It is appended directly, without Run,
        // so that count and floats can disagree.
        std::uint32_t damaged;
        // Floats added for the damaged entry. A count of 3 points needs 6, so 5 is one too few; a
        // count of 2 needs 4 and gets just that.
        std::uint32_t extraFloats;
        // Decoded entries in the buffer, including the good run: 1 means that the second entry
        // drew nothing.
        std::size_t drawn;
    } rows[] = {
        {"a run past the floats", 3, 5, 1},
        {"a point set past the floats", 3 | Entry::kPointSet, 5, 1},
        {"a hidden run past the floats", 3 | Entry::kHidden, 5, 1},
        {"a special entry past the floats", 7 | Entry::kReference, 6, 1},
        {"a run that fits", 2, 4, 2},
        {"a detached entry takes no floats", 7 | Entry::kReference | Entry::kDetached, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Wires wires;
        wires.Run({{0, 0}, {1, 0}});
        for (std::uint32_t i = 0; i < row.extraFloats; ++i) {
            wires.data->coordinates.Append(9.0f);
        }
        (void)wires.Main().AppendEntry(row.damaged);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        // The result tells whether the walk got to the end of the record. What was drawn before an
        // overrun stays in the buffer, so a caller sees a partial drawing together with false.
        const bool whole = DrawWireRecord(*wires.data, wires.Main(), buffer, state);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        EXPECT_EQ(entries.size(), row.drawn);
        // True for the run that fits, which draws a second entry, and for the detached one, which
        // draws nothing but is not an overrun: its count of 7 is not held against the floats.
        EXPECT_EQ(whole, row.drawn == 2 || (row.damaged & Entry::kDetached) != 0);
        // The good run comes first and is intact in each row. With at() an empty buffer gives an
        // exception instead of undefined behaviour.
        ExpectPoints(entries.at(0), {{0, 0, 0}, {1, 0, 0}});
    }
    // A record whose matrix lacks its floats, or whose offset is past them,
    // draws nothing.
    Wires shortMatrix;
    shortMatrix.Matrix(RkMatrix());
    // The matrix takes 32 floats; dropping index 31 leaves it one short, so it must not be applied
    // at all.
    shortMatrix.data->coordinates.RemoveAt(31);
    Wires pastOffset;
    pastOffset.Run({{0, 0}, {1, 0}});
    // The run stored just four floats, so a start at 5 lies beyond the end before any entry is
    // read.
    pastOffset.Main().SetCoordinateOffset(5);
    for (Wires* wires : {&shortMatrix, &pastOffset}) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        EXPECT_FALSE(DrawWireRecord(*wires->data, wires->Main(), buffer, state));
        EXPECT_EQ(buffer.Codes().size, 0u);
        // Failing early must not leave a pushed matrix behind, or the caller's later drawing would
        // be misplaced.
        EXPECT_EQ(state.MatrixDepth(), 1u);
    }
}

// The polylines from the anchor (3, 4) to the far end (-20, -20).
std::size_t LeaderLines(const std::vector<BufferEntry>& entries) {
    // Counts polylines of exactly two points in this direction. A three-point terminator is left
    // out, as is a line drawn from the far end to the anchor.
    std::size_t n = 0;
    for (const BufferEntry* line : OfKind(entries, EntryKind::PolyLine)) {
        const std::vector<Point3>& p = line->placed;
        n += p.size() == 2 && std::abs(p[0].x - 3) < 1e-9 && std::abs(p[0].y - 4) < 1e-9 &&
                     std::abs(p[1].x + 20) < 1e-9 && std::abs(p[1].y + 20) < 1e-9
                 ? 1
                 : 0;
    }
    return n;
}

// The block may be null, which leaves a markup with a position and perhaps a leader but nothing to
// tessellate.
RkgCountedPtr<RkMarkup> GraphicsMarkup(RkDrawingBlock* block, bool withLeader) {
    RkgCountedPtr<RkMarkupGraphics> markup(new RkMarkupGraphics());
    (void)markup->SetPosition(Position2d(3, 4));
    markup->SetGraphics(block);
    if (withLeader) {
        (void)markup->AddLeader(palvex::test::Leader({{-20, -20}, {3, 4}}).GetPointer());
    }
    return RkgCountedPtr<RkMarkup>(markup.GetPointer());
}

// The matrix is a plain shift along x, so the entry that was used can be told from the anchor's x
// alone. Apply and skip are independent flags: a skipped entry is passed over, while one that does
// not apply still ends the search.
RkgCountedPtr<RkMarkupTessLeaderEntry> LeaderEntry(std::uint8_t apply, std::uint8_t skip, double dx) {
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    entry->ApplyMatrix = apply;
    entry->Skip = skip;
    entry->Matrix.SetTranslation(dx, 0.0, 0.0);
    return entry;
}

TEST_F(GraphicsMarkupsTest, GraphicsKindsCopiesAndBlockBuffer) {
    RkKRiGraphics graphics;
    RkKRiGraphicsWithTexts withTexts;
    // Both classes report type 13 and answer to the same kinds. The type number therefore cannot
    // tell a graphics representation with texts from one without.
    for (const RkKRi* kri : {static_cast<const RkKRi*>(&graphics), static_cast<const RkKRi*>(&withTexts)}) {
        EXPECT_EQ(kri->GetType(), 13u);
        for (std::uint32_t kind : {13u, 1u, 1000040u}) {
            EXPECT_TRUE(kri->IsOfType(kind)) << kind;
        }
        for (std::uint32_t kind : {7u, 15u, 0u}) {
            EXPECT_FALSE(kri->IsOfType(kind)) << kind;
        }
    }

    RkgCountedPtr<RkDrawingBlock> block = PolylineBlock();
    RkgCountedPtr<RkMarkup> markup = GraphicsMarkup(block.GetPointer(), false);
    // A null markup is treated differently by the two calls: BuildFromMarkup returns -1, while
    // TessellateGraphics asserts.
    EXPECT_EQ(graphics.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    ASSERT_EQ(graphics.BuildFromMarkup(markup, param), 0);
    EXPECT_THROW(graphics.TessellateGraphics(RkgCountedPtr<RkMarkup>(), param), RkStrongAssertFailed);
    // Another kind leaves the buffer; every run appends to it.
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    graphics.TessellateGraphics(RkgCountedPtr<RkMarkup>(text.GetPointer()), param);
    EXPECT_EQ(graphics.GetMarkupTessData().Codes().size, 0u);
    graphics.TessellateGraphics(markup, param);
    std::vector<BufferEntry> drawn = DecodeBuffer(graphics.GetMarkupTessData());
    std::vector<const BufferEntry*> lines = OfKind(drawn, EntryKind::PolyLine);
    // TessellateGraphics does not move the block to the markup's point: the line starts at the
    // plane's origin, not at (3, 4).
    ASSERT_EQ(lines.size(), 1u);
    // Under the placement of the identity plane: the block as it is.
    ExpectPoints(*lines[0], {{0, 0, 0}, {4, 0, 0}});
    // The size of one run, used as the measure below. The buffer is not cleared between runs, so
    // tessellating the same markup twice doubles its codes.
    const std::uint32_t once = graphics.GetMarkupTessData().Codes().size;
    graphics.TessellateGraphics(markup, param);
    EXPECT_EQ(graphics.GetMarkupTessData().Codes().size, 2 * once);

    // Copies start with an empty buffer; assignment keeps the target's.
    graphics.SetPositionPoint(Point3(1, 2, 3), 0);
    // The position point is copied but the drawn buffer is not. A copy has to be tessellated again
    // before its buffer is of use.
    const RkKRiGraphics copy(graphics);
    EXPECT_EQ(copy.GetMarkupTessData().Codes().size, 0u);
    EXPECT_EQ(copy.GetPositionPointRaw().z, 3.0);
    const std::unique_ptr<RkKRi> clone(graphics.Clone());
    EXPECT_EQ(static_cast<const RkKRiGraphics&>(*clone).GetMarkupTessData().Codes().size, 0u);
    RkKRiGraphics target;
    // The target gets a run of its own first. After the assignment it has the source's position
    // point but still its own codes, although the source's buffer is empty.
    target.TessellateGraphics(markup, param);
    target = copy;
    EXPECT_EQ(target.GetMarkupTessData().Codes().size, once);
    EXPECT_EQ(target.GetPositionPointRaw().y, 2.0);

    // The graphics with texts draw their own kind's block only.
    ASSERT_EQ(withTexts.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    // A markup of the wrong kind is an assertion in the build but is quietly ignored by
    // TessellateGraphics, which leaves the buffer at size 0.
    EXPECT_THROW(withTexts.BuildFromMarkup(markup, param), RkStrongAssertFailed);
    EXPECT_THROW(withTexts.TessellateGraphics(RkgCountedPtr<RkMarkup>(), param), RkStrongAssertFailed);
    withTexts.TessellateGraphics(markup, param);
    EXPECT_EQ(withTexts.GetMarkupTessData().Codes().size, 0u);
    RkgCountedPtr<RkMarkupGraphicsWithTexts> own(new RkMarkupGraphicsWithTexts());
    own->SetGraphics(block.GetPointer());
    // Works without a build and without a position on the markup: tessellating needs just the
    // markup's block. The same block gives the same number of codes as for the plain graphics.
    withTexts.TessellateGraphics(RkgCountedPtr<RkMarkup>(own.GetPointer()), param);
    EXPECT_EQ(withTexts.GetMarkupTessData().Codes().size, once);
}

TEST_F(GraphicsMarkupsTest, GraphicsAnchorThroughTheFirstUsableEntry) {
    const struct {
        const char* what;
        std::vector<RkgCountedPtr<RkMarkupTessLeaderEntry>> entries;
        // Goes into IgnoreEntryMatrix. With 1 the plain graphics keep their own point even though
        // an entry applies.
        std::uint8_t ignore;
        // The point's x of 3 plus the shift of the entry used: 3 + 20 = 23 once the null and the
        // skipped entry are passed over. If the first usable entry does not apply, the search
        // stops and the result stays 3, whatever comes later.
        double graphicsX;
        // The same rows starting from the plane's origin, x = 0, hence 20 where the plain graphics
        // give 23.
        double withTextsX;
    } rows[] = {
        {"no entries", {}, 0, 3, 0},
        {"all null", {nullptr, nullptr}, 0, 3, 0},
        {"all skipped", {LeaderEntry(1, 1, 10), LeaderEntry(1, 1, 20)}, 0, 3, 0},
        {"the first usable applies", {nullptr, LeaderEntry(1, 1, 10), LeaderEntry(1, 0, 20)}, 0, 23, 20},
        {"the first usable does not apply", {LeaderEntry(0, 0, 10), LeaderEntry(1, 0, 20)}, 0, 3, 0},
        // The graphics with texts do not consult the ignore flag (kept).
        {"entry matrices ignored", {LeaderEntry(1, 0, 10)}, 1, 3, 10},
    };
    RkgCountedPtr<RkMarkupGraphicsWithTexts> withTextsMarkup(new RkMarkupGraphicsWithTexts());
    (void)withTextsMarkup->SetPosition(Position2d(3, 4));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkMarkupTessParam p;
        for (const auto& entry : row.entries) {
            p.LeaderEntries.Append(entry);
        }
        p.IgnoreEntryMatrix = row.ignore;
        RkKGraphicState state;
        RkKRiGraphics graphics;
        // Setting the point directly is enough for the plain graphics; they have an anchor without
        // a build.
        graphics.SetPositionPoint(Point3(3, 4, 0), 1);
        // Starts at values that no row expects, so an anchor left unwritten is noticed.
        Point3 anchor(-1, -1, -1);
        EXPECT_TRUE(graphics.GetAnchor3d(anchor, p, state));
        EXPECT_EQ(anchor.x, row.graphicsX);
        EXPECT_EQ(anchor.y, 4.0);
        // The graphics with texts are anchored at their placement's origin,
        // the plane's (the position's point is not the anchor).
        RkKRiGraphicsWithTexts withTexts;
        // Without a build there is no placement, and GetAnchor3d reports false. The graphics with
        // texts do not fall back to the position point.
        EXPECT_FALSE(withTexts.GetAnchor3d(anchor, p, state));
        ASSERT_EQ(withTexts.BuildFromMarkup(RkgCountedPtr<RkMarkup>(withTextsMarkup.GetPointer()), p), 0);
        ASSERT_TRUE(withTexts.GetAnchor3d(anchor, p, state));
        EXPECT_EQ(anchor.x, row.withTextsX);
        EXPECT_EQ(anchor.y, 0.0);
    }
}

TEST_F(GraphicsMarkupsTest, GraphicsLeadersFromTheAnchor) {
    for (const bool withLeader : {false, true}) {
        SCOPED_TRACE(withLeader ? "a leader" : "no leader");
        RkKRiGraphics graphics;
        // A null block, so the leader is the one thing that can draw lines here.
        ASSERT_EQ(graphics.BuildFromMarkup(GraphicsMarkup(nullptr, withLeader), param), 0);
        // The build itself sets the raw position point from the markup; the leader starts there
        // without a call to ApplyPositionPoint.
        EXPECT_EQ(graphics.GetPositionPointRaw().x, 3.0);
        EXPECT_EQ(graphics.GetPositionPointRaw().y, 4.0);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        graphics.GenerateGraphics(buffer, param, state);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
        // The leader runs from the anchor to its far end (its terminator
        // drawn by the leader drawing as well).
        EXPECT_EQ(LeaderLines(entries), withLeader ? 1u : 0u);
        // Nothing of the block goes into the result buffer.
        EXPECT_EQ(graphics.GetMarkupTessData().Codes().size, 0u);
    }
}

// Builds a markup with one text per position: "ab" at the first, "cd" at any other. The leader
// ends at (3, 4), the markup's own point, so LeaderLines can find it.
RkgCountedPtr<RkMarkupGraphicsWithTexts> TextsMarkup(std::initializer_list<Point2> positions) {
    RkgCountedPtr<RkMarkupGraphicsWithTexts> markup(new RkMarkupGraphicsWithTexts());
    (void)markup->SetPosition(Position2d(3, 4));
    (void)markup->AddLeader(palvex::test::Leader({{-20, -20}, {3, 4}}).GetPointer());
    std::size_t i = 0;
    for (const Point2& p : positions) {
        const RkStringWithFont text(RkString(i == 0 ? u"{\\rtf1 ab}" : u"{\\rtf1 cd}"));
        (void)markup->AddText(&text, &p);
        ++i;
    }
    // Comes back as GetAnchorCode after the build, and copies have to keep it.
    markup->frameAttachCode = 11;
    return markup;
}

TEST_F(GraphicsMarkupsTest, GraphicsWithTextsDrawTextsAtTheirPositions) {
    const struct {
        float angle;
        // The distance expected between the two texts: (5, 0) turned by the angle, so 90 degrees
        // gives (0, 5) and 180 gives (-5, 0).
        double dx;
        double dy;
    } rows[] = {{0.0f, 5, 0}, {90.0f, 0, 5}, {180.0f, -5, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        RkgCountedPtr<RkMarkupGraphicsWithTexts> markup = TextsMarkup({{0, 0}, {5, 0}});
        RkKRiGraphicsWithTexts withTexts;
        ASSERT_EQ(withTexts.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        EXPECT_EQ(withTexts.GetAnchorCode(), 11);
        ASSERT_EQ(withTexts.GetTexts().size, 2u);
        ASSERT_EQ(withTexts.GetTextPositions().size, 2u);
        // The build made the placement, so the angle is changed after it. The text positions are
        // given in the placement's axes and turn with it.
        withTexts.GetMainPlacement()->Angle = row.angle;
        RkMarkupTessData buffer;
        RkKGraphicState state;
        withTexts.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(state.MatrixDepth(), 1u);
        EXPECT_EQ(Texts(buffer), (std::vector<std::string>{"ab", "cd"}));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        const std::vector<const BufferEntry*> texts = OfKind(entries, EntryKind::Text);
        ASSERT_EQ(texts.size(), 2u);
        const Point3 first = texts[0]->matrix.GetTranslation();
        const Point3 second = texts[1]->matrix.GetTranslation();
        // Only the difference is checked. Whatever shift the anchor code gives both texts cancels
        // out, so the test does not depend on text metrics.
        EXPECT_NEAR(second.x - first.x, row.dx, 1e-9);
        EXPECT_NEAR(second.y - first.y, row.dy, 1e-9);
        // The leader does not turn with the texts: it still runs from (3, 4) to (-20, -20) at each
        // angle.
        EXPECT_EQ(LeaderLines(entries), 1u);
    }
}

TEST_F(GraphicsMarkupsTest, GraphicsWithTextsDrawNothingWhenTheyCannot) {
    RkgCountedPtr<RkMarkupGraphicsWithTexts> markup = TextsMarkup({{0, 0}, {5, 0}});
    // A copy of the markup's array, so the third text is not added to the markup itself. The
    // second row and the copy test below still see two texts.
    RkgArray<RkStringWithFont> three = markup->Texts();
    three.Append(RkStringWithFont(RkString(u"ef")));
    const struct {
        const char* what;
        bool threeTexts;
        bool unplaced;
    } rows[] = {{"three texts, two positions", true, false}, {"no placement", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkKRiGraphicsWithTexts withTexts;
        ASSERT_EQ(withTexts.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        if (row.threeTexts) {
            // Replaces the texts after the build while the two positions stay. The counts then
            // differ, and the whole drawing is dropped instead of pairing up the first two.
            withTexts.SetTexts(three);
        }
        if (row.unplaced) {
            // Takes away the placement that the build made, leaving matching texts and positions
            // with nowhere to go.
            withTexts.SetMainPlacement(RkgCountedPtr<RkKRiPlacement>());
        }
        RkMarkupTessData buffer;
        RkKGraphicState state;
        withTexts.GenerateGraphics(buffer, param, state);
        // Neither texts nor leaders.
        EXPECT_EQ(buffer.Codes().size, 0u);
        EXPECT_EQ(state.MatrixDepth(), 1u);
    }
    // A copy has the texts and positions and an empty graphics buffer.
    RkKRiGraphicsWithTexts source;
    // Built while the markup still has no block; the block is set afterwards and read by
    // TessellateGraphics, so the source's buffer has content that the copy must not take over.
    ASSERT_EQ(source.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    RkgCountedPtr<RkDrawingBlock> block = PolylineBlock();
    markup->SetGraphics(block.GetPointer());
    source.TessellateGraphics(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param);
    ASSERT_GT(source.GetMarkupTessData().Codes().size, 0u);
    const RkKRiGraphicsWithTexts copy(source);
    EXPECT_EQ(copy.GetMarkupTessData().Codes().size, 0u);
    ASSERT_EQ(copy.GetTexts().size, 2u);
    // The copy holds the text as it was given, RTF codes included; "cd" alone is what the drawing
    // shows.
    EXPECT_EQ(palvex::test::Utf8(copy.GetTexts()[1]), "{\\rtf1 cd}");
    ASSERT_EQ(copy.GetTextPositions().size, 2u);
    EXPECT_EQ(copy.GetTextPositions()[1].x, 5.0);
    EXPECT_EQ(copy.GetAnchorCode(), 11);
}

TEST_F(GraphicsMarkupsTest, GraphicsLeaderNormalFromThePlacement) {
    // The placement's Z is the leader normal: the terminator is an arrow in
    // the plane. Unplaced the normal is (0, 0, 0) and the leader ends in
    // end symbols instead.
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "placed" : "unplaced");
        RkgCountedPtr<RkMarkupGraphics> markup(new RkMarkupGraphics());
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        if (placed) {
            (void)markup->SetPosition(Position2d(3, 4));
            // The placed case uses positions on the plane, the other case 3D points with the same
            // coordinates. The two differ in whether a plane is there to give a normal, not in
            // where the leader runs.
            leader = palvex::test::Leader({{-20, -20}, {3, 4}});
        } else {
            (void)markup->SetPosition(palvex::test::Position3d(3, 4, 0));
            (void)leader->AddPosition(palvex::test::Position3d(-20, -20, 0));
            (void)leader->AddPosition(palvex::test::Position3d(3, 4, 0));
        }
        (void)markup->AddLeader(leader.GetPointer());
        RkKRiGraphics graphics;
        ASSERT_EQ(graphics.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        // A 3D position gives no placement and so no content, yet the leader is still drawn below.
        ASSERT_EQ(graphics.HasContent(), placed);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        graphics.GenerateGraphics(buffer, param, state);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        // At least one, as the check here concerns the terminator; the exact count of leader lines
        // is tested above.
        EXPECT_GE(LeaderLines(entries), 1u);
        std::size_t arrows = 0;
        for (const BufferEntry* line : OfKind(entries, EntryKind::PolyLine)) {
            // The arrow is told from the leader line by its three points.
            arrows += line->placed.size() == 3 ? 1 : 0;
        }
        EXPECT_EQ(arrows, placed ? 1u : 0u);
        // The reverse of the arrow check: no symbols when placed, at least one when not. Together
        // they show that one kind of terminator replaces the other.
        EXPECT_EQ(OfKind(entries, EntryKind::Symbol).empty(), placed);
    }
}

}  // namespace
