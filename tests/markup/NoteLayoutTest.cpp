// Notes: reading plain and rich-text markups, building their rich text, the
// anchor shift, the frame the leaders attach to, the landing stroke, the
// frame-draw block, the alignment modes, the second placement; tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "markup/representation/notes/RkKRiTable.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "support/CountingAllocator.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupSvg.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Leader;
using palvex::test::Position2d;

// Notes are tested here in a fixed sequence: a markup is put together, BuildFromMarkup reads it
// into a representation, ApplyPositionPoint makes its point usable for layout, and Draw writes the
// graphics into a buffer that is decoded into entries for checking. The tests share the param
// object, so a case that changes it for one section sets it back before the next. The 10-unit text
// height fixed in SetUp is behind most of the expected numbers: "abcdefgh" measures 40 x 10.
class NoteTest : public palvex::test::RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        param.FixedTextHeight = 10.0f;
        param.UseTextScale = 0;
    }

    // Builds a plain text note with a 2D position. The local pointer keeps the markup alive until
    // the returned base pointer has taken its own reference. This works because the count lives in
    // the object, so two counted pointers made from one raw pointer agree.
    static RkgCountedPtr<RkMarkup> TextMarkup(std::initializer_list<const char16_t*> lines, double x = 0.0,
                                             double y = 0.0) {
        RkgCountedPtr<RkMarkupText> markup(new RkMarkupText());
        for (const char16_t* line : lines) {
            markup->lines.Append(RkString(line));
        }
        (void)markup->SetPosition(Position2d(x, y));
        return RkgCountedPtr<RkMarkup>(markup.GetPointer());
    }

    // Draws with a fresh graphic state and checks that the matrix depth is back at 1, so an
    // unbalanced push or pop in the drawing code fails every test that uses this. Drawing also
    // changes the note: it moves the position point by the anchor offset and builds the texts when
    // they are due.
    RkMarkupTessData Draw(RkKRiNote& note) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        note.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return buffer;
    }
};

// A null rtf leaves the markup without RTF data, which is how a test gets BuildFromMarkup to fall
// back to the plain texts. The length comes from strlen, so the RTF text must not contain a zero
// byte.
RkgCountedPtr<RkMarkup> RichMarkup(const char* rtf, std::initializer_list<const char16_t*> plain) {
    RkgCountedPtr<RkMarkupRichText> markup(new RkMarkupRichText());
    if (rtf != nullptr) {
        markup->SetRtfText(rtf, static_cast<std::int32_t>(std::strlen(rtf)));
    }
    for (const char16_t* text : plain) {
        markup->alternativeTexts.Append(RkString(text));
    }
    (void)markup->SetPosition(Position2d(0, 0));
    return RkgCountedPtr<RkMarkup>(markup.GetPointer());
}

// An absent label and an empty one both give an empty string, so a test that expects "" does not
// tell the two apart.
std::string LabelOf(const RkKRi& representation) {
    const RkString* label = representation.Label();
    return label != nullptr ? palvex::test::Utf8(*label) : std::string();
}

// A leader through 3D points (no plane: no placement from it).
RkgCountedPtr<RkMarkupLeader> Leader3d(std::initializer_list<Point3> points) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    for (const Point3& p : points) {
        (void)leader->AddPosition(palvex::test::Position3d(p.x, p.y, p.z));
    }
    return leader;
}

// Finds the nth entry of a kind, counted from 0. The counter goes down just on entries of that
// kind, because && skips the decrement otherwise: with nth = 1 the first match lowers it to 0 and
// the second is returned. The result points into the vector passed in, so that vector must outlive
// it; null means there were too few matches.
const BufferEntry* Find(const std::vector<BufferEntry>& entries, EntryKind kind, std::size_t nth = 0) {
    for (const BufferEntry& entry : entries) {
        if (entry.kind == kind && nth-- == 0) {
            return &entry;
        }
    }
    return nullptr;
}

std::size_t Count(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::size_t n = 0;
    for (const BufferEntry& entry : entries) {
        n += entry.kind == kind ? 1 : 0;
    }
    return n;
}

TEST_F(NoteTest, KindsAndConstruction) {
    RkKRiNote note;
    EXPECT_EQ(note.GetType(), 7u);
    for (std::uint32_t kind : {7u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(note.IsOfType(kind)) << kind;
    }
    for (std::uint32_t kind : {0u, 14u, 15u}) {
        EXPECT_FALSE(note.IsOfType(kind)) << kind;
    }
    // Both bits are compared against the full mask. A plain non-zero test would pass with just one
    // of them set.
    EXPECT_EQ(note.GetFlags() & (RkKRi::kFlagNote | RkKRi::kFlagLink), RkKRi::kFlagNote | RkKRi::kFlagLink);
    // -1 stands for no minimum size. MinimumSizeActsOnlyWithBothValues shows that one such value
    // switches off the other as well.
    EXPECT_EQ(note.GetMinWidth(), -1.0f);
    EXPECT_EQ(note.GetMinHeight(), -1.0f);
    EXPECT_EQ(note.GetRichText(), nullptr);
    RkKRiTable table;
    EXPECT_EQ(table.GetType(), 14u);
    // A table also counts as a note (7), so code that tests for a note with IsOfType accepts
    // tables too. GetType tells the two apart.
    for (std::uint32_t kind : {14u, 7u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(table.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(table.IsOfType(15));
    // Cloning through the base pointer has to give a table again and not a plain note. The caller
    // owns the result.
    const std::unique_ptr<RkKRi> clone(table.Clone());
    EXPECT_EQ(clone->GetType(), 14u);
}

TEST_F(NoteTest, LeaderFlagForwards) {
    RkgCountedPtr<RkMarkup> markup = TextMarkup({u"a"}, 0, 0);
    (void)markup->AddLeader(Leader({{1, 1}, {2, 2}}).GetPointer());
    (void)markup->AddLeader(Leader({{3, 3}, {4, 4}}).GetPointer());
    RkKRiNote note;
    ASSERT_EQ(note.BuildFromMarkup(markup, param), 0);
    // Each leader of the markup becomes one list, and the leader indices below refer to these
    // lists. They exist after BuildFromMarkup has run, so the flags cannot be set on single lists
    // before that.
    ASSERT_EQ(note.LinkPart().GetLeaderCount(), 2);
    // Slot 26: the representation's bit and every list's.
    note.SetFlagBit2(1);
    EXPECT_EQ(note.GetFlags() & RkKRi::kFlagBit2, RkKRi::kFlagBit2);
    EXPECT_TRUE(note.IsLeaderFlagBit2(0));
    EXPECT_TRUE(note.IsLeaderFlagBit2(1));
    // One list, then all of them through 0xFFFFFFFF.
    EXPECT_TRUE(note.SetLeaderFlagBit2(1, 0));
    // List 0 still has the bit from SetFlagBit2. Clearing list 1 must not reach it.
    EXPECT_TRUE(note.IsLeaderFlagBit2(0));
    EXPECT_FALSE(note.IsLeaderFlagBit2(1));
    EXPECT_TRUE(note.SetLeaderFlagBit2(0xFFFFFFFFu, 0));
    EXPECT_FALSE(note.IsLeaderFlagBit2(0));
    // Hide flags: bits 3 and 13 of the list; either keeps it from being drawn.
    EXPECT_TRUE(note.SetLeaderHideFlag1(0, 1));
    // The two hide flags are set on different lists, so each check also shows that setting one
    // does not report the other.
    EXPECT_TRUE(note.IsLeaderHideFlag1(0));
    EXPECT_FALSE(note.IsLeaderHideFlag2(0));
    EXPECT_FALSE(note.LinkPart().IsLeaderDrawn(0));
    EXPECT_TRUE(note.SetLeaderHideFlag2(1, 1));
    EXPECT_TRUE(note.IsLeaderHideFlag2(1));
    EXPECT_FALSE(note.IsLeaderHideFlag1(1));
    EXPECT_FALSE(note.LinkPart().IsLeaderDrawn(1));
    // Two lists make 0 and 1 valid; index 2 is the first one outside and is refused by an
    // exception instead of a false.
    EXPECT_THROW((void)note.IsLeaderHideFlag1(2), RkStrongAssertFailed);
    // Without lists, all of them: true.
    RkKRiNote bare;
    EXPECT_TRUE(bare.SetLeaderFlagBit2(0xFFFFFFFFu, 1));
}

TEST_F(NoteTest, ReadingPlainTexts) {
    // Lines are joined with "\r\n", so an empty middle line gives two breaks in a row. The second
    // array is consulted when the sole line is empty, and then just its first text is used. A
    // markup without lines returns 1 even if the second array has a text.
    const struct {
        const char* name;
        std::vector<const char16_t*> lines;
        std::vector<const char16_t*> alternatives;
        std::int32_t status;
        std::string label;
    } rows[] = {
        {"three lines", {u"a", u"", u"c"}, {}, 0, "a\r\n\r\nc"},
        {"empty sole line", {u""}, {u"second", u"third"}, 0, "second"},
        {"one line wins over the second array", {u"x"}, {u"second"}, 0, "x"},
        {"no lines", {}, {u"second"}, 1, ""},
    };
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupText> markup(new RkMarkupText());
        for (const char16_t* line : row.lines) {
            markup->lines.Append(RkString(line));
        }
        for (const char16_t* text : row.alternatives) {
            markup->alternativeTexts.Append(RkString(text));
        }
        (void)markup->SetPosition(Position2d(1, 2));
        // Set in every row, so that the row with status 1 proves nothing was taken over: there the
        // anchor code stays 0 and no list is created.
        markup->frameAttachCode = 12;
        markup->alignmentMode = 2;
        RkKRiNote note;
        EXPECT_EQ(note.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), row.status) << row.name;
        EXPECT_EQ(LabelOf(note), row.label) << row.name;
        EXPECT_EQ(note.IsRtfText(), 0);
        if (row.status == 0) {
            EXPECT_EQ(note.GetAnchorCode(), 12) << row.name;
            EXPECT_EQ(note.LinkPart().TextKind, 2) << row.name;
            // One list is expected although no leader was added. Code that counts lists therefore
            // cannot conclude that the note has a leader; GetLeadersPresent answers that.
            EXPECT_EQ(note.LinkPart().GetLeaderCount(), 1) << row.name;
        } else {
            EXPECT_EQ(note.LinkPart().GetLeaderCount(), 0) << row.name;
            EXPECT_EQ(note.GetAnchorCode(), 0) << row.name;
        }
    }

    // Frame type 0 leaves the frame flag and type; another sets both.
    RkKRiNote kept;
    // Preset to values that BuildFromMarkup would not produce from this markup, so it shows if a
    // frame type of 0 overwrites them.
    kept.SetFrameFlag(1);
    kept.SetFrameType(4);
    ASSERT_EQ(kept.BuildFromMarkup(TextMarkup({u"a"}), param), 0);
    EXPECT_EQ(kept.GetFrameFlag(), 1);
    EXPECT_EQ(kept.GetFrameType(), 4u);
    RkgCountedPtr<RkMarkup> framed = TextMarkup({u"a"});
    static_cast<RkMarkupText&>(*framed).frameType = 3;
    RkKRiNote set;
    ASSERT_EQ(set.BuildFromMarkup(framed, param), 0);
    EXPECT_EQ(set.GetFrameFlag(), 1);
    EXPECT_EQ(set.GetFrameType(), 3u);

    // Other kinds: 2 with nothing read; no markup: -1.
    RkgCountedPtr<RkMarkupTable> table(new RkMarkupTable());
    (void)table->SetPosition(Position2d(0, 0));
    (void)table->AddLeader(Leader({{1, 1}, {2, 2}}).GetPointer());
    // A note given a table returns 2 and takes over none of its leaders, while a table given a
    // note returns -1 (see Tables). Callers have to treat both as not read.
    RkKRiNote other;
    EXPECT_EQ(other.BuildFromMarkup(RkgCountedPtr<RkMarkup>(table.GetPointer()), param), 2);
    EXPECT_EQ(other.LinkPart().GetLeaderCount(), 0);
    EXPECT_EQ(other.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
}

TEST_F(NoteTest, ReadingRichTexts) {
    // RTF code: the label, escaped beyond 128; the plain texts ignored.
    RkgCountedPtr<RkMarkup> rtf = RichMarkup("{\\rtf1 caf\xc3\xa9}", {u"plain"});
    static_cast<RkMarkupRichText&>(*rtf).frameType = 0;
    static_cast<RkMarkupRichText&>(*rtf).alignmentMode = 3;
    RkKRiNote fromRtf;
    // Set before reading to show that the markup's frame type 0 keeps the note's own type 6, while
    // the frame flag stays 0.
    fromRtf.SetFrameType(6);
    ASSERT_EQ(fromRtf.BuildFromMarkup(rtf, param), 0);
    EXPECT_EQ(fromRtf.IsRtfText(), 1);
    EXPECT_EQ(LabelOf(fromRtf), "{\\rtf1 caf\\u233?}");
    EXPECT_EQ(fromRtf.GetFrameType(), 6u);
    EXPECT_EQ(fromRtf.GetFrameFlag(), 0);
    EXPECT_EQ(fromRtf.LinkPart().TextKind, 3);

    // No RTF code: the first plain text; neither: the label as it was.
    RkKRiNote fromPlain;
    ASSERT_EQ(fromPlain.BuildFromMarkup(RichMarkup(nullptr, {u"first", u"second"}), param), 0);
    EXPECT_EQ(fromPlain.IsRtfText(), 0);
    EXPECT_EQ(LabelOf(fromPlain), "first");
    RkKRiNote empty;
    // A label from before the read. With neither RTF data nor plain texts the read still returns
    // 0, so the status does not tell the caller that the label is an old one.
    empty.SetLabel(RkString(u"before"));
    ASSERT_EQ(empty.BuildFromMarkup(RichMarkup(nullptr, {}), param), 0);
    EXPECT_EQ(LabelOf(empty), "before");
    EXPECT_EQ(empty.IsRtfText(), 0);
}

TEST_F(NoteTest, TextsPointsAndCopies) {
    RkgCountedPtr<RkMarkup> markup = TextMarkup({u"abcdefgh"}, 5, 6);
    RkKRiNote note;
    ASSERT_EQ(note.BuildFromMarkup(markup, param), 0);
    EXPECT_EQ(note.GetLeadersPresent(), 0);
    Point3 point;
    note.GetPositionPointRaw(point);
    EXPECT_EQ(point.x, 5.0);
    EXPECT_EQ(point.y, 6.0);
    // Filled with 9 so that the 0 below is seen to be written by the call. The raw point holds the
    // markup's position right after reading, but the layout point stays at 0 until
    // ApplyPositionPoint copies it over.
    Point3 layout(9, 9, 9);
    note.GetPositionPoint(layout);
    EXPECT_EQ(layout.x, 0.0);  // not applied yet
    note.ApplyPositionPoint();
    note.GetPositionPoint(layout);
    EXPECT_EQ(layout.x, 5.0);

    // The anchor through the first usable entry's matrix, unless the
    // parameter ignores it.
    RkKGraphicState state;
    Point3 anchor;
    ASSERT_TRUE(note.GetAnchor3d(anchor, param, state));
    EXPECT_EQ(anchor.x, 5.0);
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    entry->Matrix.SetTranslation(100.0, 0.0, 0.0);
    entry->ApplyMatrix = 1;
    // A null entry placed first must be skipped, not dereferenced and not taken as "no matrix".
    // The second entry then moves the anchor to 5 + 100 = 105.
    param.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>());
    param.LeaderEntries.Append(entry);
    ASSERT_TRUE(note.GetAnchor3d(anchor, param, state));
    EXPECT_EQ(anchor.x, 105.0);
    param.IgnoreEntryMatrix = 1;
    ASSERT_TRUE(note.GetAnchor3d(anchor, param, state));
    EXPECT_EQ(anchor.x, 5.0);
    // With the entry matrices ignored for the anchor, list i's points end
    // with the position point through the inverse of entry i.
    RkgArray<Point3> points;
    ASSERT_TRUE(note.GetLeaderPointsWithPosition(0, points, param));
    ASSERT_EQ(points.size, 2u);
    EXPECT_EQ(points.data[1].x, 5.0);  // entry 0 is null
    // Now the list's own entry has the matrix, so the position goes through its inverse: 5 - 100 =
    // -95. Applying the entry's matrix to that point later gives 5 again.
    param.LeaderEntries.data[0] = entry;
    // Emptied before the call so that index 1 is once more the position point at the end of the
    // list.
    points.size = 0;
    ASSERT_TRUE(note.GetLeaderPointsWithPosition(0, points, param));
    EXPECT_EQ(points.data[1].x, -95.0);
    // The note has one list, so index 1 gives false here. IsLeaderHideFlag1 throws for an index
    // outside instead.
    EXPECT_FALSE(note.GetLeaderPointsWithPosition(1, points, param));
    // The entries and the flag are put back, since the drawings compared further down use the same
    // param.
    param.IgnoreEntryMatrix = 0;
    param.LeaderEntries.size = 0;

    // The texts: built when due, a positive text width fixed.
    param.MaxTextWidth = 70.0f;
    note.CreateTexts(param);
    ASSERT_NE(note.GetRichText(), nullptr);
    EXPECT_EQ(note.GetTextsDue(), 0);
    EXPECT_TRUE(note.GetRichText()->UsesFixedWidth());
    EXPECT_EQ(note.GetRichText()->GetFixedWidth(), 70.0f);
    // The ascent is 8 of the text height 10, which leaves the baseline 2 above the bottom of the
    // box. The landing stroke and the text matrices in later tests build on these two numbers.
    EXPECT_EQ(note.GetFirstLineAscent(), 8.0f);
    param.MaxTextWidth = 0.0f;
    note.CreateTexts(param);
    EXPECT_FALSE(note.GetRichText()->UsesFixedWidth());

    // A drawn note's copy: no rich text, no layout point; drawn like its
    // source once its point is applied and its texts built.
    const RkMarkupTessData drawn = Draw(note);
    // Makes sure there is something to compare; two empty buffers would be equal as well.
    ASSERT_GT(drawn.Codes().size, 0u);
    RkKRiNote copy(note);
    EXPECT_EQ(copy.GetRichText(), nullptr);
    copy.GetPositionPoint(layout);
    EXPECT_EQ(layout.x, 0.0);
    // The copy does not take over the layout point, so this call is needed before drawing. Without
    // it the copy would be laid out from 0 instead of the position its source used.
    copy.ApplyPositionPoint();
    const RkMarkupTessData again = Draw(copy);
    EXPECT_EQ(palvex::test::CodesOf(again), palvex::test::CodesOf(drawn));
    EXPECT_EQ(palvex::test::FloatsOf(again), palvex::test::FloatsOf(drawn));
    // Assignment drops the target's own tree.
    RkKRiNote target;
    target.SetLabel(RkString(u"zz"));
    // The target gets a rich text of its own first. After the assignment it would still describe
    // "zz", so it has to go, and the next CreateTexts builds one from the new label.
    target.CreateTexts(param);
    ASSERT_NE(target.GetRichText(), nullptr);
    target = note;
    EXPECT_EQ(target.GetRichText(), nullptr);
    EXPECT_EQ(target.GetAnchorCode(), note.GetAnchorCode());
}

TEST_F(NoteTest, RtfNoteModeClearedWhenTheBuildFails) {
    // A framed RTF note reads in note mode; a build that runs out of memory
    // must not leave the mode on for the next RTF text.
    std::string rtf = "{\\rtf1 ";
    // The text is made this long so that building it asks for a block big enough to reach the
    // failing size used below; a short text would build without an exception.
    rtf.append(6000, 'x');
    rtf += "}";
    RkgCountedPtr<RkMarkup> markup = RichMarkup(rtf.c_str(), {});
    static_cast<RkMarkupRichText&>(*markup).frameType = 2;
    RkKRiNote note;
    ASSERT_EQ(note.BuildFromMarkup(markup, param), 0);
    ASSERT_EQ(note.IsRtfText(), 1);
    // The mode is shared state outside the note, so a value left at 1 would change how the next
    // RTF text is read, whichever note it belongs to. Reading the markup alone must not turn it
    // on.
    ASSERT_EQ(RtfNoteMode, 0);
    bool threw = false;
    {
        // Lives just for this inner block. Allocation works normally again before the checks run
        // and before the second CreateTexts.
        const palvex::test::FailingBlocksFrom failing(8000);
        try {
            note.CreateTexts(param);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(RtfNoteMode, 0);
    // The note still builds its text afterwards.
    note.CreateTexts(param);
    EXPECT_NE(note.GetRichText(), nullptr);
    EXPECT_EQ(RtfNoteMode, 0);
}

// A note of the markup, read and with its point applied.
struct ReadNote {
    // Reads first and applies the point second, because the position comes from the markup. Draw
    // can follow at once, and a test can still change flags, minimum size or angles in between.
    // The param is used during construction and not kept.
    explicit ReadNote(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& param) {
        EXPECT_EQ(note.BuildFromMarkup(markup, param), 0);
        note.ApplyPositionPoint();
    }
    RkKRiNote note;
};

// Gives the position and the optional leader as 3D points without a plane, so the note gets no
// placement and has to be drawn in a frame-draw block. The leader starts at the note's own
// position.
RkgCountedPtr<RkMarkup> UnplacedMarkup(std::int32_t code, bool withLeader) {
    RkgCountedPtr<RkMarkupText> markup(new RkMarkupText());
    markup->lines.Append(RkString(u"abcdefgh"));
    (void)markup->SetPosition(palvex::test::Position3d(5, 6, 7));
    markup->frameAttachCode = static_cast<std::uint32_t>(code);
    if (withLeader) {
        (void)markup->AddLeader(Leader3d({Point3(5, 6, 7), Point3(-20, -30, 7)}).GetPointer());
    }
    return RkgCountedPtr<RkMarkup>(markup.GetPointer());
}

TEST_F(NoteTest, AnchorOffsetsAndPivots) {
    // "abcdefgh" at height 10: a 40 x 10 box, its baseline 2 above its bottom.
    const struct {
        // The tens digit picks the row and the units digit the column: 0 top, 1 middle, 2 bottom,
        // and 0 left, 1 centre, 2 right. For code 12 the point (40, 5) of the 40 x 10 box lies on
        // the position, so the text moves by (-40, -5) and its lower left corner comes to (-35,
        // 1). Codes 5 and -1 shift nothing.
        std::int32_t code;
        double dx;
        double dy;
    } rows[] = {{0, 0, -10}, {1, -20, -10}, {2, -40, -10}, {10, 0, -5}, {11, -20, -5}, {12, -40, -5},
                {20, 0, 0},  {21, -20, 0},  {22, -40, 0},  {5, 0, 0},   {-1, 0, 0}};
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkup> markup = TextMarkup({u"abcdefgh"}, 5, 6);
        markup->frameAttachCode = static_cast<std::uint32_t>(row.code);
        ReadNote read(markup, param);
        // Has to come before the position is read back below: the anchor shift is applied to the
        // raw point while drawing. The reference point keeps the markup's own (5, 6).
        const std::vector<BufferEntry> entries = DecodeBuffer(Draw(read.note));
        const Box2& box = read.note.GetTextBox();
        EXPECT_EQ(box.max.x, 40.0);
        EXPECT_EQ(box.max.y, 10.0);
        Point3 origin;
        read.note.GetPositionPointRaw(origin);
        EXPECT_NEAR(origin.x, 5 + row.dx, 1e-9) << row.code;
        EXPECT_NEAR(origin.y, 6 + row.dy, 1e-9) << row.code;
        EXPECT_EQ(read.note.GetReferencePointRaw().x, 5.0) << row.code;
        EXPECT_EQ(read.note.GetReferencePointRaw().y, 6.0) << row.code;
        const BufferEntry* text = Find(entries, EntryKind::Text);
        ASSERT_NE(text, nullptr) << row.code;
        EXPECT_NEAR(text->matrix[12], 5 + row.dx, 1e-5) << row.code;
        // The text matrix starts at the baseline, 2 above the box bottom. For code 12 that is 6 -
        // 5 + 2 = 3.
        EXPECT_NEAR(text->matrix[13], 6 + row.dy + 2, 1e-5) << row.code;
        EXPECT_EQ(Count(entries, EntryKind::FrameDrawBegin), 0u);
        // The pivot of the text's own angle is the anchored box point.
        const Point2 pivot = RkKRiNote::AnchorPivot(row.code, 40, 10);
        // The pivot is measured from the box corner, so it is the negated offset: (40, 5) for code
        // 12. Turning around it keeps the anchored point in place.
        EXPECT_EQ(pivot.x, -row.dx) << row.code;
        EXPECT_EQ(pivot.y, -row.dy) << row.code;
    }
}

TEST_F(NoteTest, UnplacedNotesDrawInAFrameDrawBlock) {
    // No leaders: the block at the position, the text's lower left there
    // (shifted by the anchor offset inside the block), no landing stroke.
    const struct {
        std::int32_t code;
        double dx;
        double dy;
    } rows[] = {{20, 0, 0}, {11, -20, -5}};
    for (const auto& row : rows) {
        ReadNote plain(UnplacedMarkup(row.code, false), param);
        // No placement could be derived from the 3D position; this is the condition that leads to
        // the block checked next.
        EXPECT_FALSE(plain.note.HasContent());
        const RkMarkupTessData buffer = Draw(plain.note);
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().kind, EntryKind::FrameDrawBegin) << row.code;
        ASSERT_EQ(entries.front().raw.size(), 1u);
        EXPECT_EQ(entries.front().raw[0].x, 5.0);
        EXPECT_EQ(entries.front().raw[0].y, 6.0);
        EXPECT_EQ(entries.front().raw[0].z, 7.0);
        EXPECT_EQ(entries.back().kind, EntryKind::FrameDrawEnd);
        EXPECT_EQ(Count(entries, EntryKind::PolyLine), 0u) << row.code;
        const BufferEntry* text = Find(entries, EntryKind::Text);
        ASSERT_NE(text, nullptr);
        // Inside the block, coordinates count from the block's own point. The matrix therefore
        // holds just the offset, without the 5 and 6 of the position: code 11 gives (-20, -5 + 2),
        // so (-20, -3).
        EXPECT_NEAR(text->matrix[12], row.dx, 1e-5) << row.code;
        EXPECT_NEAR(text->matrix[13], row.dy + 2, 1e-5) << row.code;
        EXPECT_EQ(plain.note.LinkPart().Frame.BoxWidth, -1.0f);  // as constructed
        EXPECT_EQ(plain.note.LinkPart().Frame.GetFrameType(), 0u);

        // A drawn leader: a stroke of the first line's ascent (8) along the
        // box bottom, the text moved right by it, the 2D point shift + (8, 0).
        ReadNote landed(UnplacedMarkup(row.code, true), param);
        EXPECT_EQ(landed.note.GetLeadersPresent(), 1);
        const RkMarkupTessData withLeader = Draw(landed.note);
        const std::vector<BufferEntry> leaderEntries = DecodeBuffer(withLeader);
        std::size_t block = 0;
        while (block < leaderEntries.size() && leaderEntries[block].kind != EntryKind::FrameDrawBegin) {
            ++block;
        }
        ASSERT_LT(block, leaderEntries.size());
        ASSERT_GT(block, 0u);  // the leader comes first, outside the block
        const BufferEntry* stroke = nullptr;
        // The search starts at the block, since the leader drawn before it may have polylines of
        // its own that would be mistaken for the stroke.
        for (std::size_t k = block; k < leaderEntries.size(); ++k) {
            if (leaderEntries[k].kind == EntryKind::PolyLine) {
                stroke = &leaderEntries[k];
                break;
            }
        }
        ASSERT_NE(stroke, nullptr) << row.code;
        ASSERT_EQ(stroke->raw.size(), 2u);
        EXPECT_NEAR(stroke->raw[0].x, row.dx, 1e-5);
        EXPECT_NEAR(stroke->raw[0].y, row.dy, 1e-5);
        // For code 11 the stroke runs from (-20, -5) to (-12, -5), and the text starts where it
        // ends, at x = -12. The second anchor in the buffer is that same end point.
        EXPECT_NEAR(stroke->raw[1].x, row.dx + 8, 1e-5);
        EXPECT_NEAR(stroke->raw[1].y, row.dy, 1e-5);
        const BufferEntry* movedText = Find(leaderEntries, EntryKind::Text);
        ASSERT_NE(movedText, nullptr);
        EXPECT_NEAR(movedText->matrix[12], row.dx + 8, 1e-5) << row.code;
        EXPECT_NEAR(withLeader.GetSecondAnchor().x, row.dx + 8, 1e-9);
        EXPECT_NEAR(withLeader.GetSecondAnchor().y, row.dy, 1e-9);
    }
}

TEST_F(NoteTest, PlacedNotesLieInTheirPlaneTurnedAndSlanted) {
    RkgCountedPtr<RkMarkup> markup = TextMarkup({u"abcdefgh"}, 5, 6);
    markup->frameAttachCode = 20;
    (void)markup->AddLeader(Leader({{5, 6}, {-20, -30}}).GetPointer());
    ReadNote read(markup, param);
    // The 2D points carry a plane, so the note has a main placement. The two lines below depend on
    // it, and it exists after the markup has been read.
    ASSERT_TRUE(read.note.HasContent());
    // Set between reading and drawing. The angle turns the whole text and the slant shears its y
    // axis before the turn.
    read.note.GetMainPlacement()->Angle = 30.0f;
    read.note.GetMainPlacement()->Slant = 10.0;
    const std::vector<BufferEntry> entries = DecodeBuffer(Draw(read.note));
    EXPECT_EQ(Count(entries, EntryKind::FrameDrawBegin), 0u);
    const BufferEntry* text = Find(entries, EntryKind::Text);
    ASSERT_NE(text, nullptr);
    const double c = std::cos(30.0 * M_PI / 180.0);
    const double sn = std::sin(30.0 * M_PI / 180.0);
    const double k = std::tan(10.0 * M_PI / 180.0);
    // Columns of the text's matrix over its size 10: the turned x axis and
    // the sheared, turned y axis.
    EXPECT_NEAR(text->matrix[0] / 10, c, 1e-5);
    EXPECT_NEAR(text->matrix[1] / 10, sn, 1e-5);
    // The y axis (0, 1) is first sheared to (k, 1) and then turned. With cos 0.866, sin 0.5 and k
    // 0.176 this gives about (-0.347, 0.954). The division by 10 takes the text size out again.
    EXPECT_NEAR(text->matrix[4] / 10, c * k - sn, 1e-5);
    EXPECT_NEAR(text->matrix[5] / 10, sn * k + c, 1e-5);
    // The baseline point (0, 2) of the text from the position.
    EXPECT_NEAR(text->matrix[12], 5 + c * 2 * k - sn * 2, 1e-5);
    EXPECT_NEAR(text->matrix[13], 6 + sn * 2 * k + c * 2, 1e-5);
    // No landing stroke: no polyline runs from the text origin along the
    // turned box bottom for the ascent.
    for (const BufferEntry& entry : entries) {
        if (entry.kind == EntryKind::PolyLine && entry.placed.size() == 2) {
            // The stroke of an unplaced note would, turned into this plane, run from (5, 6) to
            // about (11.93, 10), that is 8 units at 30 degrees. Both ends are compared, so the
            // leader, which also starts at (5, 6), does not match.
            const bool landing = std::fabs(entry.placed[0].x - 5) < 1e-6 && std::fabs(entry.placed[0].y - 6) < 1e-6 &&
                                 std::fabs(entry.placed[1].x - (5 + 8 * c)) < 1e-5 &&
                                 std::fabs(entry.placed[1].y - (6 + 8 * sn)) < 1e-5;
            EXPECT_FALSE(landing);
        }
    }
}

TEST_F(NoteTest, MinimumSizeActsOnlyWithBothValues) {
    // 8 characters at height 8, advance 30 / 64 em: a 30 x 8 text.
    fonts->defaultAdvance = 0.46875f;
    param.FixedTextHeight = 8.0f;
    {
        ReadNote read(TextMarkup({u"abcdefgh"}, 5, 6), param);
        read.note.SetMinimumSize(50.0f, 20.0f);
        const std::vector<BufferEntry> entries = DecodeBuffer(Draw(read.note));
        const RkLinesRichText* text = read.note.GetRichText();
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->Width(), 30.0f);
        EXPECT_TRUE(text->UsesFixedWidth());
        EXPECT_EQ(text->GetFixedWidth(), 50.0f);
        EXPECT_TRUE(text->UsesFixedHeight());
        EXPECT_EQ(text->GetFixedHeight(), 20.0f);
        // The missing height goes to the last line. The one line here measures 8 and is given the
        // other 12, which brings it to the fixed height of 20.
        EXPECT_FLOAT_EQ(text->LineHeightAt(text->LineCount() - 1), 20.0f);  // 8 + 12
        EXPECT_EQ(read.note.GetTextBox().max.x, 50.0);
        EXPECT_EQ(read.note.GetTextBox().max.y, 20.0);
        // Held at its minimum size, the note still draws its one text.
        EXPECT_EQ(Count(entries, EntryKind::Text), 1u);
    }
    const struct {
        float width;
        float height;
    } halves[] = {{50.0f, -1.0f}, {-1.0f, 20.0f}};
    for (const auto& half : halves) {
        ReadNote read(TextMarkup({u"abcdefgh"}, 5, 6), param);
        read.note.SetMinimumSize(half.width, half.height);
        const std::vector<BufferEntry> entries = DecodeBuffer(Draw(read.note));
        const RkLinesRichText* text = read.note.GetRichText();
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->UsesFixedWidth());
        EXPECT_FALSE(text->UsesFixedHeight());
        EXPECT_FLOAT_EQ(text->LineHeightAt(text->LineCount() - 1), 8.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(read.note.GetTextBox().max.x), 30.0f);
        EXPECT_EQ(Count(entries, EntryKind::Text), 1u);
    }
}

TEST_F(NoteTest, FrameOverrides) {
    // The text is 40 x 10 with scale 10: a margin of 5.
    const struct {
        // The override decides first: 0 means no frame, 1 means a frame, and -1 leaves it to the
        // note's frame flag. Without a frame the link part's frame falls back to type 1. The two
        // rows with frame type 0 also hide it, even where the text itself is framed.
        const char* name;
        std::int8_t override;
        std::uint8_t frameFlag;
        std::uint32_t frameType;
        bool treeFramed;
        std::uint32_t linkType;
        bool linkHidden;
        float margin;
    } rows[] = {
        {"never", 0, 1, 3, false, 1, false, 0.0f},
        {"by the flag, framed", -1, 1, 3, true, 3, false, 5.0f},
        {"by the flag, no frame type", -1, 0, 0, false, 1, true, 0.0f},
        {"always, no frame type", 1, 0, 0, true, 1, true, 5.0f},
        {"always, frame type 2", 1, 0, 2, true, 2, false, 5.0f},
    };
    for (const auto& row : rows) {
        param.FrameOverride = row.override;
        ReadNote read(TextMarkup({u"abcdefgh"}, 5, 6), param);
        // Set after the read and before the draw. The markup has frame type 0, so reading would
        // not have changed them, but the draw is what carries them into the text and the frame.
        read.note.SetFrameFlag(row.frameFlag);
        read.note.SetFrameType(row.frameType);
        (void)Draw(read.note);
        const RkLinesRichText* text = read.note.GetRichText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->IsFramed(), row.treeFramed) << row.name;
        if (row.treeFramed) {
            EXPECT_EQ(text->GetFrameType(), row.frameType) << row.name;
            // The offset is relative to the text scale: 0.5 x 10 gives the margin of 5 in the
            // rows.
            EXPECT_EQ(text->GetFrameOffset(), 0.5f) << row.name;
        }
        // The text refers to the note's own frame object and does not hold a second one, so the
        // pointer stays valid just as long as the note.
        EXPECT_EQ(text->GetFrame(), &read.note.LinkPart().Frame);
        const RkKRiFrame& frame = read.note.LinkPart().Frame;
        EXPECT_EQ(frame.GetFrameType(), row.linkType) << row.name;
        EXPECT_EQ(frame.IsHidden(), row.linkHidden) << row.name;
        EXPECT_EQ(frame.BoxX, -row.margin) << row.name;
        EXPECT_EQ(frame.BoxY, -row.margin) << row.name;
        // With the margin of 5 the box starts at (-5, -5) and measures 50 x 20; without it, it is
        // the bare 40 x 10 text.
        EXPECT_EQ(frame.BoxWidth, 40.0f + 2 * row.margin) << row.name;
        EXPECT_EQ(frame.BoxHeight, 10.0f + 2 * row.margin) << row.name;
        EXPECT_EQ(frame.Placement.GetPointer(), read.note.GetMainPlacement().GetPointer());
        EXPECT_EQ(frame.Position.x, 5.0) << row.name;
        EXPECT_EQ(frame.GetPivot().x, 5.0) << row.name;
    }

    // A rich-text note markup with its own bit 0 clear and flag bits 5-6
    // set is never framed.
    param.FrameOverride = 1;
    // Both conditions are needed to suppress the frame. The second row sets the own bit and the
    // third clears bits 5-6, and each is framed again. The first row wins even over an override of
    // 1.
    const struct {
        std::uint16_t ownFlags;
        std::uint32_t bits5To6;
        bool framed;
    } noaRows[] = {{0, 1, false}, {1, 1, true}, {0, 0, true}};
    for (const auto& row : noaRows) {
        RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
        noa->alternativeTexts.Append(RkString(u"abcdefgh"));
        (void)noa->SetPosition(Position2d(0, 0));
        noa->ownFlagWord = row.ownFlags;
        noa->SetFlagBits5To6(row.bits5To6);
        RkKRiNote note;
        ASSERT_EQ(note.BuildFromMarkup(RkgCountedPtr<RkMarkup>(noa.GetPointer()), param), 0);
        // The markup's flags are looked at when drawing, so this case hands it to the note as its
        // source in addition to reading it.
        note.SetSourceMarkup(RkgCountedPtr<RkMarkup>(noa.GetPointer()));
        note.ApplyPositionPoint();
        (void)Draw(note);
        ASSERT_NE(note.GetRichText(), nullptr);
        EXPECT_EQ(note.GetRichText()->IsFramed(), row.framed) << row.ownFlags << row.bits5To6;
    }
}

TEST_F(NoteTest, AlignmentModesByTextKind) {
    // Kind 1 follows the anchor: a single line gives 1, and two lines give 1, 0 or 2 for the codes
    // 1, 11 and 21. Kinds 2, 3 and 0 give the fixed modes 3, 4 and 0 here. A kind outside these, 7
    // in the last row, leaves the mode as it was.
    const struct {
        std::int32_t textKind;
        bool twoLines;
        std::int32_t code;
        std::uint32_t mode;
    } rows[] = {{1, false, 11, 1}, {1, false, 21, 1}, {1, true, 21, 2}, {1, true, 1, 1}, {1, true, 11, 0},
                {2, true, 11, 3},  {3, false, 0, 4},  {0, false, 0, 0}, {7, false, 0, 9}};
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkup> markup = row.twoLines ? TextMarkup({u"ab", u"cd"}, 5, 6) : TextMarkup({u"ab"}, 5, 6);
        markup->frameAttachCode = static_cast<std::uint32_t>(row.code);
        static_cast<RkMarkupText&>(*markup).alignmentMode = static_cast<std::uint32_t>(row.textKind);
        ReadNote read(markup, param);
        // Built ahead of the draw so that there is a rich text to preset.
        read.note.CreateTexts(param);
        ASSERT_NE(read.note.GetRichText(), nullptr);
        ASSERT_EQ(read.note.GetRichText()->LineCount(), row.twoLines ? 2u : 1u);
        // 9 is a marker: in the row with kind 7 it has to survive the draw, and in the others it
        // shows that the draw really set the mode.
        read.note.GetRichText()->SetAlignmentMode(9);
        (void)Draw(read.note);
        EXPECT_EQ(read.note.GetRichText()->GetAlignmentMode(), row.mode)
            << row.textKind << " " << row.twoLines << " " << row.code;
    }
}

TEST_F(NoteTest, SecondPlacementDrawsTwice) {
    RkgCountedPtr<RkMarkup> markup = TextMarkup({u"abcdefgh"}, 5, 6);
    // This bit sends the note to the second placement instead of the main one, as the two
    // assertions after the read confirm. It is set before the markup is read.
    markup->SetFlagBit0(true);
    markup->frameAttachCode = 20;
    (void)markup->AddLeader(Leader({{5, 6}, {-20, -30}}).GetPointer());
    ReadNote read(markup, param);
    ASSERT_FALSE(read.note.HasContent());
    ASSERT_TRUE(read.note.UsesSecondPlacement());
    // A rule under the first line shows the pass that draws rules only.
    read.note.CreateTexts(param);
    read.note.GetRichText()->SetRulePlacement(1);
    const std::vector<BufferEntry> entries = DecodeBuffer(Draw(read.note));
    // Both start one past the end, meaning not found. The two assertions after the loop then cover
    // each case: a block without a begin fails the first, and one without an end fails the second.
    std::size_t begin = entries.size();
    std::size_t end = entries.size();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].kind == EntryKind::FrameDrawBegin) {
            begin = k;
        } else if (entries[k].kind == EntryKind::FrameDrawEnd) {
            end = k;
        }
    }
    ASSERT_LT(begin, end);
    ASSERT_LT(end, entries.size());
    // Pass 1 inside the block, at the text origin: the text, no rule.
    EXPECT_EQ(entries[begin].raw.at(0).x, 5.0);
    EXPECT_EQ(entries[begin].raw.at(0).y, 6.0);
    bool textInside = false;
    for (std::size_t k = begin + 1; k < end; ++k) {
        textInside = textInside || entries[k].kind == EntryKind::Text;
        EXPECT_NE(entries[k].kind, EntryKind::PolyLine) << k;
    }
    EXPECT_TRUE(textInside);
    // Pass 2 after it, in the plane at the text origin: the rule alone.
    std::size_t rules = 0;
    for (std::size_t k = end + 1; k < entries.size(); ++k) {
        EXPECT_NE(entries[k].kind, EntryKind::Text);
        if (entries[k].kind == EntryKind::PolyLine) {
            ++rules;
            ASSERT_EQ(entries[k].placed.size(), 2u);
            EXPECT_NEAR(entries[k].placed[0].x, 5.0, 1e-5);
            EXPECT_NEAR(entries[k].placed[0].y, 6.0, 1e-5);
            // The rule is as long as the text, from 5 to 5 + 40 = 45.
            EXPECT_NEAR(entries[k].placed[1].x, 45.0, 1e-5);
        }
    }
    // Exactly one polyline follows the block, so lines belonging to the leader would have to come
    // before it.
    EXPECT_EQ(rules, 1u);
    // The frame the leaders attach to lies in the second placement.
    EXPECT_EQ(read.note.LinkPart().Frame.Placement.GetPointer(), read.note.GetSecondPlacement().GetPointer());
}

TEST_F(NoteTest, Tables) {
    // A table text is taken as RTF by the name of its font and not by its content. The plain text
    // has no such font, so it gives no label and nothing is drawn.
    const struct {
        const char* name;
        const char16_t* text;
        bool rtfFont;
        bool rtf;
    } rows[] = {{"plain text", u"abc", false, false},
                {"empty RTF", u"", true, false},
                {"RTF", u"{\\rtf1 abc}", true, true}};
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupTable> markup(new RkMarkupTable());
        markup->text = RkStringWithFont(RkString(row.text));
        if (row.rtfFont) {
            markup->text.SetFont(RkString(u"QRV_RTF_CODE"));
        }
        (void)markup->SetPosition(Position2d(5, 6));
        (void)markup->AddLeader(Leader({{5, 6}, {-20, -30}}).GetPointer());
        markup->frameAttachCode = 22;
        RkKRiTable table;
        // Reading succeeds in each row, with the leader and anchor code taken over, even if no
        // usable text was found. The status therefore does not say whether there is something to
        // draw.
        ASSERT_EQ(table.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0) << row.name;
        EXPECT_EQ(table.GetAnchorCode(), 22);
        EXPECT_EQ(table.LinkPart().GetLeaderCount(), 1) << row.name;
        EXPECT_EQ(table.IsRtfText(), row.rtf ? 1 : 0) << row.name;
        EXPECT_EQ(LabelOf(table), row.rtf ? "{\\rtf1 abc}" : "") << row.name;
        EXPECT_EQ(table.GetFrameFlag(), 0);
        EXPECT_EQ(table.LinkPart().TextKind, 0);
        // Called by hand because ReadNote holds a note, not a table; without it the text would be
        // laid out from 0.
        table.ApplyPositionPoint();
        const std::vector<BufferEntry> entries = DecodeBuffer(Draw(table));
        EXPECT_EQ(Count(entries, EntryKind::Text) > 0, row.rtf) << row.name;
        if (!row.rtf) {
            // The leader was read, yet it is not drawn either: a table without text leaves the
            // buffer empty.
            EXPECT_TRUE(entries.empty()) << row.name;
        }
    }
    // A note markup: -1, nothing read.
    RkKRiTable table;
    EXPECT_EQ(table.BuildFromMarkup(TextMarkup({u"a"}), param), -1);
    EXPECT_EQ(table.LinkPart().GetLeaderCount(), 0);
    EXPECT_EQ(table.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
}

// Pictures of the note rows (with PALVEX_MARKUP_SVG_DIR set): one note with
// two leaders at every anchor code, the three frame overrides, a landing
// leader on both sides.
TEST_F(NoteTest, Pictures) {
    const auto twoLeaders = [](std::int32_t code) {
        // A framed two-line text at the origin; one leader from the lower
        // left to its bottom right corner, one from the upper right to its
        // top right corner.
        RkgCountedPtr<RkMarkup> markup = TextMarkup({u"abcdefgh", u"ijkl"}, 0, 0);
        // Varies per picture while the leaders keep their attach codes 22 and 2, so the box moves
        // around the origin and the leader ends have to follow its corners.
        markup->frameAttachCode = static_cast<std::uint32_t>(code);
        // A non-zero type also sets the note's frame flag when read, which is why the override "by
        // the flag" frames this text further down.
        static_cast<RkMarkupText&>(*markup).frameType = 1;
        (void)markup->AddLeader(Leader({{-70, -30}, {-90, -60}}, 0, nullptr, 22).GetPointer());
        (void)markup->AddLeader(Leader({{70, 45}, {90, 60}, {110, 60}}, 0, nullptr, 2).GetPointer());
        return markup;
    };
    for (std::int32_t code : {0, 1, 2, 10, 11, 12, 20, 21, 22}) {
        ReadNote read(twoLeaders(code), param);
        const RkMarkupTessData buffer = Draw(read.note);
        palvex::test::WriteMarkupSvgOfTest(buffer, "anchor" + std::to_string(code));
        const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
        // Two lines give two text entries. The polyline check is a lower bound, because the frame
        // adds to the lines of the two leaders.
        EXPECT_EQ(Count(entries, EntryKind::Text), 2u) << code;
        EXPECT_GE(Count(entries, EntryKind::PolyLine), 2u) << code;
    }
    // The frame overrides: only "always" and "by the flag" frame the text,
    // one polyline more than "never".
    std::size_t polylines[3] = {0, 0, 0};
    // The order matters: index 0 is "never" and serves as the base that the other two counts are
    // compared with.
    const std::int8_t overrides[3] = {0, -1, 1};
    for (int k = 0; k < 3; ++k) {
        param.FrameOverride = overrides[k];
        ReadNote read(twoLeaders(11), param);
        const RkMarkupTessData buffer = Draw(read.note);
        palvex::test::WriteMarkupSvgOfTest(buffer, "override" + std::to_string(overrides[k]));
        polylines[k] = Count(DecodeBuffer(buffer), EntryKind::PolyLine);
    }
    EXPECT_EQ(polylines[1], polylines[0] + 1);
    EXPECT_EQ(polylines[2], polylines[0] + 1);
    // Back to "by the flag", so the last override of the loop does not put a frame around the
    // landing pictures.
    param.FrameOverride = -1;
    // A landing leader (three points, the key-10202 mark) drawn with the
    // flip flag clear and set: the landing changes sides.
    std::vector<float> floats[2];
    for (std::uint8_t flip = 0; flip < 2; ++flip) {
        RkgCountedPtr<RkMarkup> markup = TextMarkup({u"abcdefgh"}, 0, 0);
        markup->frameAttachCode = 11;
        RkgCountedPtr<RkMarkupLeader> landing = Leader({{-30, 0}, {-40, 20}, {40, 35}});
        // The mark has to be on the leader before the markup is read. GetLeaderDataFlag(0) below
        // confirms that it reached the list; without it the comparison would not be about a
        // landing leader.
        landing->AddAdditionalData(new RkgAdditionalDataBaseTypes(kRkLeaderTranslateMarkKey, 0, 0));
        (void)markup->AddLeader(landing.GetPointer());
        param.UseOffset = flip;
        ReadNote read(markup, param);
        ASSERT_EQ(read.note.LinkPart().GetLeaderDataFlag(0), 1);
        const RkMarkupTessData buffer = Draw(read.note);
        palvex::test::WriteMarkupSvgOfTest(buffer, "landing" + std::to_string(flip));
        floats[flip] = palvex::test::FloatsOf(buffer);
    }
    param.UseOffset = 0;
    // Checks just that the flag changes the coordinates. Which side the landing takes is left to
    // the pictures.
    EXPECT_NE(floats[0], floats[1]);
}

}  // namespace
