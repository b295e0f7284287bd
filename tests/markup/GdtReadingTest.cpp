// Reading a GD&T markup into frame rows: group breaks, cell texts with their
// symbol escapes, datum cells, around-texts, the label of the datums and
// the answers for markups that cannot be read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "markup/RkMarkupLeader.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::test::GdtTest;
using palvex::test::Utf8;

// Builds small markups from rows and frames, reads each into a fresh RkKRiTolerance and compares
// what it then holds: rows, group breaks, cell texts, around-texts, attachment code and datum
// label. Rows go into a frame, the frame into a tolerance and the tolerances into a markup, and
// settings on rows and markup are made before Read hands the markup to BuildFromMarkup. The texts
// for the label are read first and joined later by GetLabel2. The last two tests also edit, clone
// and assign tolerances directly, without a markup in between.
class GdtReadingTest : public GdtTest {
protected:
    // The tolerance comes back whatever code the read returned, so a caller can pass -1 and look
    // at what a failed read left behind. A wrong code marks the test as failed but does not stop
    // it.
    RkgCountedPtr<RkKRiTolerance> Read(const RkgCountedPtr<RkMarkupGdt>& markup, std::int32_t expected = 0) {
        RkgCountedPtr<RkKRiTolerance> tolerance(new RkKRiTolerance());
        // BuildFromMarkup takes a pointer to the base type, so a second counted pointer is made
        // from the raw one. The count is held by the object itself, so both pointers share the
        // ownership.
        EXPECT_EQ(tolerance->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), expected);
        return tolerance;
    }
};

// Breaks lists the row index at which each group starts and closes with the row count. A new group
// starts where the characteristic changes or a new frame begins, even if the characteristic stays
// the same. A plain tolerance after a frame adds an empty group (0, 1, 1), while one before the
// first frame adds nothing (0, 1).
TEST_F(GdtReadingTest, GroupBreaksFollowFramesAndCharacteristics) {
    // The value text is the same in every row, so rows can differ only in their characteristic.
    const auto row = [](std::uint32_t c) { return DrwRow(c, u"0.1"); };
    const struct {
        const char* name;
        std::vector<RkgCountedPtr<RkTolerance>> tolerances;
        // For characteristics 1, 1, 2 the list is 0, 2, 3: rows 0 and 1 form the first group, row
        // 2 the second, and 3 is the closing row count.
        std::vector<std::uint32_t> breaks;
    } cases[] = {
        {"two rows, one characteristic", {AsTolerance(Frame({row(8), row(8)}))}, {0, 2}},
        {"two rows, two characteristics", {AsTolerance(Frame({row(8), row(9)}))}, {0, 1, 2}},
        {"two frames of one row", {AsTolerance(Frame({row(8)})), AsTolerance(Frame({row(8)}))}, {0, 1, 2}},
        {"a frame, then a plain tolerance", {AsTolerance(Frame({row(8)})), RkgCountedPtr<RkTolerance>(new RkTolerance())},
         {0, 1, 1}},
        {"a plain tolerance, then a frame", {RkgCountedPtr<RkTolerance>(new RkTolerance()), AsTolerance(Frame({row(8)}))},
         {0, 1}},
        {"three rows, groups of two and one", {AsTolerance(Frame({row(1), row(1), row(2)}))}, {0, 2, 3}},
        {"no tolerances", {}, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto tolerance = Read(Markup(c.tolerances));
        EXPECT_EQ(Breaks(*tolerance), c.breaks) << c.name;
    }
}

TEST_F(GdtReadingTest, ThreeHundredRowsKeepTheirBreaksAndDatumCells) {
    std::vector<RkgCountedPtr<RkRow>> rows;
    for (std::uint32_t i = 0; i < 300; ++i) {
        // The characteristics alternate, so no two neighbouring rows can join and every row starts
        // a group of its own.
        rows.push_back(DrwRow(i % 2 == 0 ? 8 : 9, u"0.1", 0, 0, {u"A", u"B"}));
    }
    const auto tolerance = Read(Markup({AsTolerance(Frame(rows))}));
    std::vector<std::uint32_t> expected;
    // The bound is inclusive because 300 rows give 301 entries: the starts 0 to 299 and the
    // closing count 300.
    for (std::uint32_t i = 0; i <= 300; ++i) {
        expected.push_back(i);
    }
    // Row indices past 255 stay in order (a byte would wrap 256 to 0).
    EXPECT_EQ(Breaks(*tolerance), expected);
    // Stops the test here if rows are missing, since the checks below index row 299.
    ASSERT_EQ(tolerance->RowCount(), 300);
    EXPECT_EQ(tolerance->rows[299]->firstDatumCell, 1u);
    EXPECT_EQ(CellTexts(*tolerance->rows[299]), (std::vector<std::string>{"0.1", "A", "B"}));
    // 299 is odd, so the last row was built with characteristic 9.
    EXPECT_EQ(tolerance->rows[299]->characteristic, 9u);
}

// The zone decides what stands before the value and the modifier which escape follows it; zones 0
// and 4 add no prefix and modifiers 0 and 8 no suffix. The two flags append their escapes after
// the modifier's, free state first. They use the same escapes as modifiers 4 and 7, so the last
// case ends in 28, 26, 31.
TEST_F(GdtReadingTest, ToleranceCellTextsWithPrefixesAndModifiers) {
    const std::string d = Escape(25);
    const struct {
        std::uint32_t zone;
        std::uint32_t modifier;
        std::uint8_t freeState;
        std::uint8_t secondSymbol;
        std::string cell;
    } cases[] = {
        {1, 1, 0, 0, d + "0.05" + Escape(28)},
        {2, 0, 0, 0, "R0.05"},
        {3, 2, 0, 0, "S" + d + "0.05" + Escape(27)},
        {0, 3, 0, 0, "0.05" + Escape(29)},
        {4, 4, 0, 0, "0.05" + Escape(26)},
        {0, 5, 0, 0, "0.05" + Escape(36)},
        {0, 6, 0, 0, "0.05" + Escape(30)},
        {0, 7, 0, 0, "0.05" + Escape(31)},
        {0, 8, 0, 0, "0.05"},
        {1, 1, 1, 1, d + "0.05" + Escape(28) + Escape(26) + Escape(31)},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkRow> row = DrwRow(10, u"0.05", c.zone, c.modifier, {u"A", u"B"});
        // DrwRow returns the base row type, so the cast is needed to reach the two flags. They
        // have to be set before Read, which builds the cell text from them.
        static_cast<RkDrwRow&>(*row).freeState = c.freeState;
        static_cast<RkDrwRow&>(*row).secondSymbol = c.secondSymbol;
        const auto tolerance = Read(Markup({AsTolerance(Frame({row}))}));
        ASSERT_EQ(tolerance->RowCount(), 1);
        const RkKToleranceLine& line = *tolerance->rows[0];
        // Comparing the whole list also shows that zone, modifier and flags touch only the value
        // cell; the datums A and B stay as they were given.
        EXPECT_EQ(CellTexts(line), (std::vector<std::string>{c.cell, "A", "B"})) << c.zone << " " << c.modifier;
        EXPECT_EQ(line.firstDatumCell, 1u);
        EXPECT_EQ(line.characteristic, 10u);
        // Escapes alone do not make a cell RTF: the flag is 0 for value and datum cells alike.
        for (std::uint32_t i = 0; i < line.cellRtfFlags.size; ++i) {
            EXPECT_EQ(line.cellRtfFlags[static_cast<std::int32_t>(i)], 0u);
        }
    }
}

TEST_F(GdtReadingTest, DatumCellsFromThePresentReferences) {
    RkgCountedPtr<RkRow> row = DrwRow(10, u"0.05");
    auto& drw = static_cast<RkDrwRow&>(*row);
    // The last argument is the datum's own modifier: 1 appends the same escape 28 that modifier 1
    // gives the tolerance value, and 0 appends nothing.
    drw.SetReference(1, RkString(u"B"), 1);
    drw.SetReference(2, RkString(u"C"), 0);
    const auto tolerance = Read(Markup({AsTolerance(Frame({row}))}));
    // Slot 0 is empty: the datums of slots 1 and 2, B with its modifier.
    EXPECT_EQ(CellTexts(*tolerance->rows[0]), (std::vector<std::string>{"0.05", "B" + Escape(28), "C"}));
    // The index counts cells, not reference slots: B comes from slot 1 and is cell 1 only because
    // the value is cell 0.
    EXPECT_EQ(tolerance->rows[0]->firstDatumCell, 1u);

    RkgCountedPtr<RkRow> one = DrwRow(10, u"0.05");
    // A gap before the only reference leaves no empty cell behind; A directly follows the value.
    static_cast<RkDrwRow&>(*one).SetReference(1, RkString(u"A"), 0);
    const auto single = Read(Markup({AsTolerance(Frame({one}))}));
    EXPECT_EQ(CellTexts(*single->rows[0]), (std::vector<std::string>{"0.05", "A"}));
}

TEST_F(GdtReadingTest, FreeTextRowsAndRowsWithoutCells) {
    RkgCountedPtr<RkDftRow> dft(new RkDftRow());
    dft->rowKind = 3;
    // Cells of this row type pass through unchanged, RTF braces included, and are flagged as RTF.
    dft->cells.Append(RkString(u"{\\rtf1 a}"));
    dft->cells.Append(RkString(u"{\\rtf1 b}"));
    // A row of the base type brings no cells. It must still appear as a row and keep its
    // characteristic, here 5, or later row indices would shift.
    RkgCountedPtr<RkRow> plain(new RkRow(std::uint32_t{5}));
    const auto tolerance =
        Read(Markup({AsTolerance(Frame({RkgCountedPtr<RkRow>(dft.GetPointer()), plain}))}));
    ASSERT_EQ(tolerance->RowCount(), 2);
    EXPECT_EQ(CellTexts(*tolerance->rows[0]), (std::vector<std::string>{"{\\rtf1 a}", "{\\rtf1 b}"}));
    EXPECT_EQ(tolerance->rows[0]->cellRtfFlags[0], 1u);
    EXPECT_EQ(tolerance->rows[0]->cellRtfFlags[1], 1u);
    // None of the free-text cells counts as a datum, so the index keeps its "none" value.
    EXPECT_EQ(tolerance->rows[0]->firstDatumCell, kNoToleranceIndex);
    EXPECT_EQ(tolerance->rows[1]->CellCount(), 0u);
    EXPECT_EQ(tolerance->rows[1]->characteristic, 5u);
}

TEST_F(GdtReadingTest, AroundTextsAndAttachmentCode) {
    auto markup = Markup({AsTolerance(Frame({DrwRow(10, u"0.05")}))}, 11);
    // The markup numbers its texts above, below, left, right, but the tolerance stores left,
    // right, above, below. Markup slots 0, 1, 2, 3 therefore land in aroundTexts 2, 3, 0, 1.
    markup->SetAdditionalText(0, u"above");
    markup->SetAdditionalText(1, u"below");
    markup->SetAdditionalText(2, u"left");
    markup->SetAdditionalText(3, u"right");
    const auto tolerance = Read(markup);
    const char* expected[4] = {"left", "right", "above", "below"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Utf8(tolerance->aroundTexts[i]), expected[i]);
        // The RTF flag is set by the reading and not judged from the content: these texts hold no
        // RTF markup at all.
        EXPECT_TRUE(tolerance->aroundTexts[i].IsRtf()) << i;
    }
    EXPECT_EQ(tolerance->attachmentCode, 11);

    const auto bare = Read(Markup({AsTolerance(Frame({DrwRow(10, u"0.05")}))}, RkMarkup::kNoFrameAttachCode));
    for (std::uint32_t i = 0; i < 4; ++i) {
        // A text the markup does not have stays empty and, unlike the ones read above, is not
        // flagged as RTF.
        EXPECT_TRUE(bare->aroundTexts[i].IsEmpty()) << i;
        EXPECT_FALSE(bare->aroundTexts[i].IsRtf()) << i;
    }
    EXPECT_EQ(bare->attachmentCode, -1);
    // Before any reading the code moves nothing.
    EXPECT_EQ(RkKRiTolerance().attachmentCode, -1);
}

TEST_F(GdtReadingTest, MarkupsThatCannotBeRead) {
    RkKRiTolerance none;
    EXPECT_EQ(none.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    // A rejected markup leaves the break list without entries, which differs from a markup without
    // tolerances, where it holds 0, 0.
    EXPECT_EQ(Breaks(none), std::vector<std::uint32_t>{});

    RkKRiTolerance other;
    // A markup of another kind answers 1, so a caller can tell it from the -1 for a null pointer
    // or a leader without positions.
    EXPECT_EQ(other.BuildFromMarkup(RkgCountedPtr<RkMarkup>(new RkMarkupDatum()), param), 1);
    EXPECT_EQ(Breaks(other), std::vector<std::uint32_t>{});

    // A first leader without positions: -1, with the rows already read.
    auto markup = Markup({AsTolerance(Frame({DrwRow(10, u"0.05")}))});
    (void)markup->AddLeader(new RkMarkupLeader());
    // The leader is looked at after the rows, so -1 does not mean that the tolerance is unchanged.
    const auto tolerance = Read(markup, -1);
    EXPECT_EQ(tolerance->RowCount(), 1);

    // A leader with positions reads.
    auto led = Markup({AsTolerance(Frame({DrwRow(10, u"0.05")}))});
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(new RkMarkupPosition3d(Point3(10.0, 5.0, 0.0)));
    (void)leader->AddPosition(new RkMarkupPosition3d(Point3(20.0, 5.0, 0.0)));
    (void)led->AddLeader(leader.GetPointer());
    const auto read = Read(led, 0);
    EXPECT_EQ(read->LinkPart().GetLeaderCount(), 1);
}

// Datums of one row are joined by "|" and rows by "/", in brackets after the label and a space.
// Rows without datums add no separator, so {}, {C, E} gives (C|E) and not (/C|E). With no datum at
// all the brackets are left out as well.
TEST_F(GdtReadingTest, LabelOfTheDatums) {
    const struct {
        const char* name;
        std::vector<std::vector<const char16_t*>> datums;  // per row
        // Only the first letter of each datum goes into the label, which is why AB shows as A.
        std::string label;
    } cases[] = {
        {"A, B, D then A", {{u"A", u"B", u"D"}, {u"A"}}, "base (A|B|D/A)"},
        {"no datums", {{}, {}}, "base"},
        {"datums in row 2 only", {{}, {u"C", u"E"}}, "base (C|E)"},
        {"one datum per row", {{u"A"}, {u"B"}, {u"C"}}, "base (A/B/C)"},
        {"a datum label of two letters", {{u"AB"}}, "base (A)"},
    };
    for (const auto& c : cases) {
        std::vector<RkgCountedPtr<RkRow>> rows;
        for (const auto& datums : c.datums) {
            rows.push_back(DrwRow(10, u"0.05", 0, 0, datums));
        }
        const auto tolerance = Read(Markup({AsTolerance(Frame(rows))}));
        // The second label does not come from the markup here; it is set by hand before GetLabel2
        // puts the datums behind it.
        tolerance->SetSecondLabel(RkString(u"base"));
        RkString label;
        tolerance->GetLabel2(label);
        EXPECT_EQ(Utf8(label), c.label) << c.name;
    }
    // Without a second label the letters alone.
    const auto tolerance = Read(Markup({AsTolerance(Frame({DrwRow(10, u"0.05", 0, 0, {u"A"})}))}));
    RkString label;
    tolerance->GetLabel2(label);
    // The space before the bracket belongs to the datum part, so it stays even when there is no
    // label in front.
    EXPECT_EQ(Utf8(label), " (A)");
}

TEST_F(GdtReadingTest, AroundTextEditsAndRowCells) {
    RkKRiTolerance tolerance;
    tolerance.AppendText(0, 0, RkString(u"ab"));
    // The second argument makes no difference to the result: with 0 or 7 the text goes to the end,
    // giving "abc". Index 4 is past the four around-texts, and both AppendText and SetRtfText
    // ignore it.
    tolerance.AppendText(0, 7, RkString(u"c"));
    tolerance.AppendText(4, 0, RkString(u"x"));
    tolerance.SetRtfText(1, RkStringWithFont(RkString(u"{\\rtf1 r}")));
    tolerance.SetRtfText(4, RkStringWithFont(RkString(u"{\\rtf1 x}")));
    EXPECT_EQ(Utf8(tolerance.aroundTexts[0]), "abc");
    EXPECT_FALSE(tolerance.aroundTexts[0].IsRtf());
    EXPECT_EQ(Utf8(tolerance.aroundTexts[1]), "{\\rtf1 r}");
    EXPECT_TRUE(tolerance.aroundTexts[1].IsRtf());
    EXPECT_TRUE(tolerance.aroundTexts[2].IsEmpty());
    EXPECT_TRUE(tolerance.aroundTexts[3].IsEmpty());

    EXPECT_EQ(tolerance.GetRowHeight(), 0.0f);
    // Cells go into an existing row, so without any row the call returns false. AddRow returns the
    // new row's index, which is the one to pass on.
    EXPECT_FALSE(tolerance.AddTextCell(0, RkString(u"x"), false, false));
    EXPECT_EQ(tolerance.AddRow(10), 0);
    EXPECT_TRUE(tolerance.AddTextCell(0, RkString(u"x"), true, false));
    EXPECT_FALSE(tolerance.AddTextCell(1, RkString(u"x"), false, false));
    EXPECT_FALSE(tolerance.AddRichCell(1, RkgCountedPtr<RkBaseRichText>()));
    // A negative index throws, whereas an index past the last row only returns false.
    EXPECT_THROW(tolerance.AddTextCell(-1, RkString(u"x"), false, false), RkStrongAssertFailed);
    EXPECT_THROW(tolerance.AddRichCell(-1, RkgCountedPtr<RkBaseRichText>()), RkStrongAssertFailed);
    // One cell shows that the refused calls stored nothing. It was added as a datum, so the first
    // datum cell is 0.
    EXPECT_EQ(tolerance.rows[0]->CellCount(), 1u);
    EXPECT_EQ(tolerance.rows[0]->firstDatumCell, 0u);
}

TEST_F(GdtReadingTest, KindCloneAndAssignmentShareRows) {
    auto markup = Markup({AsTolerance(Frame({DrwRow(10, u"0.05", 1, 1, {u"A"})}))});
    markup->SetAdditionalText(0, u"{\\rtf1 above}");
    const auto tolerance = Read(markup);
    EXPECT_EQ(tolerance->GetType(), 3u);
    const struct {
        // The object answers to several codes, not only to the 3 that GetType returns.
        std::uint32_t code;
        bool accepted;
    } kinds[] = {{3, true}, {13, true}, {1, true}, {1000040, true}, {0, false}, {6, false}, {16, false}, {4, false}};
    for (const auto& k : kinds) {
        EXPECT_EQ(tolerance->IsOfType(k.code), k.accepted) << k.code;
    }
    // Laid out before cloning, so that the zero width and missing rich text of the clone show what
    // Clone leaves out.
    tolerance->CreateTexts(param, 0.0f);
    ASSERT_GT(tolerance->frameWidth, 0.0);
    ASSERT_TRUE(tolerance->aroundRichTexts[RkKRiTolerance::kAroundAbove]);

    const RkKToleranceLine* row = tolerance->rows[0].GetPointer();
    // Later counts are compared with this one, so the checks do not depend on how many holders the
    // row has now.
    const std::uint32_t before = row->GetReferenceCount();
    RkgCountedPtr<RkKRi> clone(tolerance->Clone());
    ASSERT_TRUE(clone);
    auto& copy = static_cast<RkKRiTolerance&>(*clone);
    EXPECT_EQ(copy.rows[0].GetPointer(), row);
    EXPECT_EQ(row->GetReferenceCount(), before + 1);
    EXPECT_EQ(Breaks(copy), Breaks(*tolerance));
    EXPECT_EQ(Utf8(copy.aroundTexts[RkKRiTolerance::kAroundAbove]), "{\\rtf1 above}");
    EXPECT_EQ(copy.frameWidth, 0.0);
    EXPECT_FALSE(copy.aroundRichTexts[RkKRiTolerance::kAroundAbove]);
    // The clone has the rows and source texts but no layout; a value of 1 says that CreateTexts
    // still has to run on it.
    EXPECT_EQ(copy.GetTextsDue(), 1u);

    // Assignment shares the rows with one more reference each and releases
    // the target's own; the target's laid-out extent stays.
    RkKRiTolerance target;
    target.AddRow(1);
    target.AddRow(2);
    RkgCountedPtr<RkKToleranceLine> old = target.rows[0];
    // The two references are the target's and the one in old. After the assignment only old holds
    // the row, which proves that the target let go of it.
    ASSERT_EQ(old->GetReferenceCount(), 2u);
    target.CreateTexts(param, 0.0f);
    const double width = target.frameWidth;
    target = *tolerance;
    EXPECT_EQ(old->GetReferenceCount(), 1u);
    EXPECT_EQ(target.RowCount(), 1);
    EXPECT_EQ(target.rows[0].GetPointer(), row);
    // One more reference is the clone's, the other the target's.
    EXPECT_EQ(row->GetReferenceCount(), before + 2);
    EXPECT_EQ(target.frameWidth, width);
    const auto& self = target;
    // Self-assignment must neither drop nor double the shared rows, so the count stays the same.
    target = self;
    EXPECT_EQ(row->GetReferenceCount(), before + 2);
}

}  // namespace
