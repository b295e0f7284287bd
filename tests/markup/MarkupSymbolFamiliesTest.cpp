// Balloons, datums and GD&T markups with their tolerances, feature control
// frames and rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/RkRow.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;

// Builds balloons, datums, GD&T markups and rows, then checks their type ids, their flags and what
// a copy shares with its source. Copies share the text properties by reference count, while
// tolerances, frames, rows and additional texts are duplicated. Many checks therefore compare
// addresses as well as values. Texts are turned into standard strings for comparison, and a null
// pointer becomes a visible marker, as building a string from null is undefined.
std::u16string Wide(const RkWChar* text) { return text != nullptr ? std::u16string(text) : u"<null>"; }

// A frame with one drawing row and one row of cells.
RkFeatureFrameControl* Frame(const char16_t* value) {
    auto* const frame = new RkFeatureFrameControl();
    const std::uint32_t kind = 2;
    RkgCountedPtr<RkDrwRow> row(new RkDrwRow(kind));
    row->valueText = RkString(value);
    row->zonePrefix = 1;
    row->SetReference(0, RkString(u"A"), 1);
    frame->rows.Append(RkgCountedPtr<RkRow>(row));
    RkgCountedPtr<RkDftRow> cells(new RkDftRow());
    cells->cells.Append(RkString(u"c1"));
    frame->rows.Append(RkgCountedPtr<RkRow>(cells));
    return frame;
}

}  // namespace

TEST(RkMarkupBalloon, KindsTypesAndSharedProperties) {
    const std::uint32_t kind = 3;
    const RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon(kind));
    const RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
    EXPECT_EQ(balloon->kind, 3u);
    EXPECT_EQ(RkMarkupBalloon().kind, 0u);
    EXPECT_EQ(datum->targetCode, -1);
    EXPECT_EQ(datum->precision, 1.0);

    struct Row {
        RkMarkup* markup;
        std::uint32_t id;
        bool datum;
        std::uint32_t type;
        std::uint32_t subType;
    };
    // Both markups stay owned by the counted pointers above; the table only borrows them. Its
    // columns are the type id, the datum flag and the expected type and subtype.
    const Row rows[] = {{balloon.GetPointer(), 1000613, false, 4, 0}, {datum.GetPointer(), 1000614, true, 7, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.markup->GetType(), row.id);
        // Both kinds answer to the id 1000601 besides their own, but neither answers to the
        // other's.
        EXPECT_TRUE(row.markup->IsOfType(1000601));
        EXPECT_FALSE(row.markup->IsOfType(row.datum ? 1000613 : 1000614));
        EXPECT_EQ(row.markup->IsDatumMarkup(), row.datum);
        EXPECT_FALSE(row.markup->IsTextMarkup());
        EXPECT_EQ(row.markup->TextProperties(), nullptr);
        // Seeded with 99, a value no row expects, so the check fails if the call leaves either
        // output unwritten.
        std::uint32_t type = 99;
        std::uint32_t subType = 99;
        EXPECT_EQ(row.markup->GetMarkupType(type, subType), 0u);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(subType, row.subType);
    }
    // A target, whatever the flag.
    datum->SetTarget(0);
    std::uint32_t type = 0;
    std::uint32_t subType = 0;
    datum->GetMarkupType(type, subType);
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(subType, 2u);
    EXPECT_EQ(datum->target, 1u);
    EXPECT_EQ(datum->targetFlag, 0u);
    datum->SetTarget(1);
    EXPECT_EQ(datum->targetFlag, 1u);

    // Clones share the text properties and carry the texts.
    const RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties);
    balloon->textProperties = properties;
    balloon->firstText = RkStringWithFont(RkString(u"12"));
    balloon->additionalTexts.Append(RkString(u"extra"));
    balloon->diameter = 10.0;
    datum->textProperties = properties;
    datum->firstText = RkString(u"A");
    datum->targetSize = 2.5;
    const RkgCountedPtr<RkMarkup> balloonCopy(balloon->Clone());
    const RkgCountedPtr<RkMarkup> datumCopy(datum->ShallowCopy());
    ASSERT_TRUE(balloonCopy);
    ASSERT_TRUE(datumCopy);
    EXPECT_EQ(balloonCopy->TextProperties(), properties.GetPointer());
    EXPECT_EQ(datumCopy->TextProperties(), properties.GetPointer());
    // Five holders: the local pointer, the balloon, the datum and their two copies. A deep copy of
    // the properties would leave the count at 3.
    EXPECT_EQ(properties->GetReferenceCount(), 5u);
    // The copies come back as the base type; the cast is valid because a clone keeps the class of
    // its source.
    const auto& b = static_cast<const RkMarkupBalloon&>(*balloonCopy);
    EXPECT_EQ(Utf8(b.firstText), "12");
    EXPECT_EQ(b.kind, 3u);
    EXPECT_EQ(b.diameter, 10.0);
    EXPECT_EQ(Utf8(b.additionalTexts), (std::vector<std::string>{"extra"}));
    const auto& d = static_cast<const RkMarkupDatum&>(*datumCopy);
    EXPECT_EQ(Utf8(d.firstText), "A");
    // The target state set earlier through SetTarget travels with the copy.
    EXPECT_EQ(d.target, 1u);
    EXPECT_EQ(d.targetSize, 2.5);
}

// Two frames are used so that the loop also catches a copy that duplicates only the first
// tolerance.
TEST(RkMarkupGdt, CopiesOwnTheirFramesAndRows) {
    RkMarkupGdt gdt;
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(Frame(u"0.1")));
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(Frame(u"0.2")));
    gdt.SetAdditionalText(1, u"above");
    gdt.textProperties = new RkMarkupTextProperties;

    const RkgCountedPtr<RkMarkup> clone(gdt.Clone());
    ASSERT_TRUE(clone);
    auto& copy = static_cast<RkMarkupGdt&>(*clone);
    ASSERT_EQ(copy.tolerances.size, 2u);
    EXPECT_EQ(copy.TextProperties(), gdt.TextProperties());
    EXPECT_EQ(Wide(copy.additionalTexts[1]), u"above");
    // This compares addresses, not characters: the copy needs its own storage, or changing the
    // text in one markup would affect the other.
    EXPECT_NE(copy.additionalTexts[1], gdt.additionalTexts[1]);
    // A slot that was never filled stays null in the copy instead of turning into an empty string.
    EXPECT_EQ(copy.additionalTexts[0], nullptr);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        RkTolerance* const frame = copy.tolerances.data[i].GetPointer();
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(frame, gdt.tolerances.data[i].GetPointer());
        // Has to hold before the casts below, which do no checking of their own.
        ASSERT_TRUE(frame->IsFeatureFrameControl());
        const auto& rows = static_cast<RkFeatureFrameControl&>(*frame).rows;
        const auto& sourceRows = static_cast<RkFeatureFrameControl&>(*gdt.tolerances.data[i]).rows;
        ASSERT_EQ(rows.size, 2u);
        EXPECT_NE(rows.data[0].GetPointer(), sourceRows.data[0].GetPointer());
        EXPECT_NE(rows.data[1].GetPointer(), sourceRows.data[1].GetPointer());
        EXPECT_TRUE(rows.data[0]->IsDrwRow());
        EXPECT_TRUE(rows.data[1]->IsDftRow());
    }
    // A row changed in the copy leaves the source.
    auto& copiedRow = static_cast<RkDrwRow&>(*static_cast<RkFeatureFrameControl&>(*copy.tolerances.data[0]).rows.data[0]);
    const auto& sourceRow =
        static_cast<const RkDrwRow&>(*static_cast<RkFeatureFrameControl&>(*gdt.tolerances.data[0]).rows.data[0]);
    copiedRow.valueText = RkString(u"9.9");
    copiedRow.SetReference(0, RkString(u"B"), 2);
    // The copy now holds "9.9" and reference "B" with modifier 2. The source must still show
    // "0.1", "A" and 1, which proves that the row's value and its references are both separate.
    EXPECT_EQ(Utf8(sourceRow.valueText), "0.1");
    ASSERT_NE(sourceRow.GetReference(0), nullptr);
    EXPECT_EQ(Utf8(sourceRow.GetReference(0)->text), "A");
    EXPECT_EQ(sourceRow.GetReference(0)->modifier, 1u);
}

TEST(RkMarkupGdt, MarkupTypeAndAdditionalTexts) {
    RkMarkupGdt gdt;
    std::uint32_t type = 0;
    // Starts at 99 so that the 0 expected for a markup without tolerances must really be written.
    std::uint32_t subType = 99;
    gdt.GetMarkupType(type, subType);
    EXPECT_EQ(type, 9u);
    EXPECT_EQ(subType, 0u);
    // A plain tolerance does not change the subtype. It becomes 1 once a feature control frame is
    // in the list, even behind a plain one.
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(new RkTolerance()));
    gdt.GetMarkupType(type, subType);
    EXPECT_EQ(subType, 0u);
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(new RkFeatureFrameControl()));
    gdt.GetMarkupType(type, subType);
    EXPECT_EQ(type, 9u);
    EXPECT_EQ(subType, 1u);
    EXPECT_TRUE(gdt.IsGdtMarkup());
    EXPECT_FALSE(gdt.IsTextMarkup());
    EXPECT_TRUE(gdt.IsOfType(1000615));

    gdt.SetAdditionalText(3, u"below");
    EXPECT_EQ(Wide(gdt.additionalTexts[3]), u"below");
    // The text given may be the one held.
    gdt.SetAdditionalText(3, gdt.additionalTexts[3]);
    EXPECT_EQ(Wide(gdt.additionalTexts[3]), u"below");
    gdt.SetAdditionalText(3, nullptr);
    EXPECT_EQ(gdt.additionalTexts[3], nullptr);
    // Index 3 is accepted and 4 is not: the call is dropped without an error. Slot 3 was cleared
    // just before, so every slot must be null in the loop.
    gdt.SetAdditionalText(4, u"ignored");
    for (const RkWChar* text : gdt.additionalTexts) {
        EXPECT_EQ(text, nullptr);
    }
}

TEST(RkRow, KindsReferencesAndCells) {
    const std::uint32_t kind = 5;
    // The same kind value goes into all three classes, so only the class can explain a difference
    // between them. The table below runs parallel to this array.
    const RkgCountedPtr<RkRow> rows[] = {new RkRow(kind), new RkDrwRow(kind), new RkDftRow(kind)};
    struct Row {
        bool drw;
        bool dft;
    };
    const Row kinds[] = {{false, false}, {true, false}, {false, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // All row classes report the same type id, so code that has to tell them apart must ask
        // IsDrwRow and IsDftRow.
        EXPECT_EQ(rows[i]->GetType(), 1000040u);
        EXPECT_EQ(rows[i]->rowKind, 5u);
        EXPECT_EQ(rows[i]->IsDrwRow(), kinds[i].drw);
        EXPECT_EQ(rows[i]->IsDftRow(), kinds[i].dft);
        const RkgCountedPtr<RkRow> clone(rows[i]->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->rowKind, 5u);
        // Clone is called through the base pointer and must still produce the derived class, or
        // the copy would lose its references or cells.
        EXPECT_EQ(clone->IsDrwRow(), kinds[i].drw);
        EXPECT_EQ(clone->IsDftRow(), kinds[i].dft);
    }
    EXPECT_EQ(RkRow().rowKind, 0u);

    RkDrwRow row;
    row.SetReference(1, RkString(u"B"), 4);
    // Setting reference 1 does not fill the one before it; gaps read as null.
    EXPECT_EQ(row.GetReference(0), nullptr);
    ASSERT_NE(row.GetReference(1), nullptr);
    EXPECT_EQ(row.GetReference(1)->modifier, 4u);
    // Index 3 is beyond what a row takes. The call is ignored, and the reference is not moved to
    // slot 2 either.
    row.SetReference(3, RkString(u"D"), 1);
    EXPECT_EQ(row.GetReference(2), nullptr);
    EXPECT_EQ(row.GetReference(3), nullptr);
    // Setting an occupied slot replaces its content.
    row.SetReference(1, RkString(u"C"), 5);
    EXPECT_EQ(Utf8(row.GetReference(1)->text), "C");

    RkDftRow cells;
    // No cells means null, not a pointer to an empty array. With cells, the method hands out the
    // list's own storage rather than a copy.
    EXPECT_EQ(cells.GetTexts(), nullptr);
    cells.cells.Append(RkString(u"x"));
    cells.cells.Append(RkString(u"y"));
    ASSERT_EQ(cells.GetTexts(), cells.cells.data);
    const RkgCountedPtr<RkDftRow> copy(cells.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Utf8(copy->cells), (std::vector<std::string>{"x", "y"}));
    // The strings are shared, the storage is the copy's.
    EXPECT_EQ(copy->cells.data[0].GetText(), cells.cells.data[0].GetText());
    EXPECT_NE(copy->cells.data, cells.cells.data);

    const RkgCountedPtr<RkTolerance> tolerance(new RkTolerance());
    EXPECT_FALSE(tolerance->IsFeatureFrameControl());
    // The ids form a chain: a frame answers to 1000630 and 1000631, a plain tolerance only to the
    // first. GetType gives just the most derived id.
    EXPECT_TRUE(tolerance->IsOfType(1000630));
    EXPECT_FALSE(tolerance->IsOfType(1000631));
    const RkgCountedPtr<RkTolerance> frame(new RkFeatureFrameControl());
    EXPECT_TRUE(frame->IsOfType(1000631));
    EXPECT_TRUE(frame->IsOfType(1000630));
    EXPECT_EQ(frame->GetType(), 1000631u);
}
