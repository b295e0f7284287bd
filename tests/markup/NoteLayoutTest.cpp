// Notes: reading plain and rich-text markups, building their rich text, the
// anchor shift, the frame the leaders attach to, the landing stroke, the
// frame-draw block, the alignment modes, the second placement; tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RichTextSupport.h"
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
#include "support/CountingAllocator.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Leader;
using palvex::test::Position2d;

class NoteTest : public palvex::test::RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        param.FixedTextHeight = 10.0f;
        param.UseTextScale = 0;
    }

    static RkgCountedPtr<RkMarkup> TextMarkup(std::initializer_list<const char16_t*> lines, double x = 0.0,
                                             double y = 0.0) {
        RkgCountedPtr<RkMarkupText> markup(new RkMarkupText());
        for (const char16_t* line : lines) {
            markup->lines.Append(RkString(line));
        }
        (void)markup->SetPosition(Position2d(x, y));
        return RkgCountedPtr<RkMarkup>(markup.GetPointer());
    }

    RkMarkupTessData Draw(RkKRiNote& note) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        note.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return buffer;
    }
};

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
    EXPECT_EQ(note.GetFlags() & (RkKRi::kFlagNote | RkKRi::kFlagLink), RkKRi::kFlagNote | RkKRi::kFlagLink);
    EXPECT_EQ(note.GetMinWidth(), -1.0f);
    EXPECT_EQ(note.GetMinHeight(), -1.0f);
    EXPECT_EQ(note.GetRichText(), nullptr);
    RkKRiTable table;
    EXPECT_EQ(table.GetType(), 14u);
    for (std::uint32_t kind : {14u, 7u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(table.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(table.IsOfType(15));
    const std::unique_ptr<RkKRi> clone(table.Clone());
    EXPECT_EQ(clone->GetType(), 14u);
}

TEST_F(NoteTest, ReadingPlainTexts) {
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
        markup->frameAttachCode = 12;
        markup->alignmentMode = 2;
        RkKRiNote note;
        EXPECT_EQ(note.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), row.status) << row.name;
        EXPECT_EQ(LabelOf(note), row.label) << row.name;
        EXPECT_EQ(note.IsRtfText(), 0);
        if (row.status == 0) {
            EXPECT_EQ(note.GetAnchorCode(), 12) << row.name;
            EXPECT_EQ(note.LinkPart().TextKind, 2) << row.name;
            EXPECT_EQ(note.LinkPart().GetLeaderCount(), 1) << row.name;
        } else {
            EXPECT_EQ(note.LinkPart().GetLeaderCount(), 0) << row.name;
            EXPECT_EQ(note.GetAnchorCode(), 0) << row.name;
        }
    }

    // Frame type 0 leaves the frame flag and type; another sets both.
    RkKRiNote kept;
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
    param.LeaderEntries.data[0] = entry;
    points.size = 0;
    ASSERT_TRUE(note.GetLeaderPointsWithPosition(0, points, param));
    EXPECT_EQ(points.data[1].x, -95.0);
    EXPECT_FALSE(note.GetLeaderPointsWithPosition(1, points, param));
    param.IgnoreEntryMatrix = 0;
    param.LeaderEntries.size = 0;

    // The texts: built when due, a positive text width fixed.
    param.MaxTextWidth = 70.0f;
    note.CreateTexts(param);
    ASSERT_NE(note.GetRichText(), nullptr);
    EXPECT_EQ(note.GetTextsDue(), 0);
    EXPECT_TRUE(note.GetRichText()->UsesFixedWidth());
    EXPECT_EQ(note.GetRichText()->GetFixedWidth(), 70.0f);
    EXPECT_EQ(note.GetFirstLineAscent(), 8.0f);
    param.MaxTextWidth = 0.0f;
    note.CreateTexts(param);
    EXPECT_FALSE(note.GetRichText()->UsesFixedWidth());

    // A drawn note's copy: no rich text, no layout point; drawn like its
    // source once its point is applied and its texts built.
    const RkMarkupTessData drawn = Draw(note);
    ASSERT_GT(drawn.Codes().size, 0u);
    RkKRiNote copy(note);
    EXPECT_EQ(copy.GetRichText(), nullptr);
    copy.GetPositionPoint(layout);
    EXPECT_EQ(layout.x, 0.0);
    copy.ApplyPositionPoint();
    const RkMarkupTessData again = Draw(copy);
    EXPECT_EQ(palvex::test::CodesOf(again), palvex::test::CodesOf(drawn));
    EXPECT_EQ(palvex::test::FloatsOf(again), palvex::test::FloatsOf(drawn));
    // Assignment drops the target's own tree.
    RkKRiNote target;
    target.SetLabel(RkString(u"zz"));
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
    rtf.append(6000, 'x');
    rtf += "}";
    RkgCountedPtr<RkMarkup> markup = RichMarkup(rtf.c_str(), {});
    static_cast<RkMarkupRichText&>(*markup).frameType = 2;
    RkKRiNote note;
    ASSERT_EQ(note.BuildFromMarkup(markup, param), 0);
    ASSERT_EQ(note.IsRtfText(), 1);
    ASSERT_EQ(RtfNoteMode, 0);
    bool threw = false;
    {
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

}  // namespace
