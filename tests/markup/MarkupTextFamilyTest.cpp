// Text markups: plain notes, coordinates, rich-text notes and the note with
// graphics; their copies, RTF buffers, coordinates and kinds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkupTextProperties.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;

// Builds a new 3D position whose values differ from a default-constructed one: the first direction
// is (0, 1, 0) where the default has x = 1, and the second is (1, 0, 0) where the default has z =
// 1. A copy that falls back to default directions is therefore caught by ExpectOwnEqualPlacement.
// The callers assign the raw pointer straight to a textPosition member, so notes do not share one
// placement.
RkMarkupTextPosition3d* Placement() {
    return new RkMarkupTextPosition3d(Point3(1.0, 2.0, 3.0), Point3(0.0, 1.0, 0.0), Point3(1.0, 0.0, 0.0));
}

// The copy holds a 3D position of its own with the source's values.
void ExpectOwnEqualPlacement(const RkMarkupTextPosition* source, const RkMarkupTextPosition* copy) {
    // These assertions leave the helper, not the calling test, so a failed placement check still
    // lets the caller run its remaining checks.
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    // The casts below are unchecked. This test has to pass first, because treating a plain
    // position as a 3D one would read members it does not have.
    ASSERT_TRUE(copy->Is3d());
    const auto& a = static_cast<const RkMarkupTextPosition3d&>(*source);
    const auto& b = static_cast<const RkMarkupTextPosition3d&>(*copy);
    EXPECT_EQ(b.GetOrigin().x, a.GetOrigin().x);
    EXPECT_EQ(b.GetOrigin().y, a.GetOrigin().y);
    EXPECT_EQ(b.GetOrigin().z, a.GetOrigin().z);
    // The compared components are the ones that tell Placement() from the defaults: first
    // direction y is 1 instead of 0 and x is 0 instead of 1, second direction x is 1 instead of 0
    // and z is 0 instead of 1.
    EXPECT_EQ(b.GetFirstDirection().y, a.GetFirstDirection().y);
    EXPECT_EQ(b.GetFirstDirection().x, a.GetFirstDirection().x);
    EXPECT_EQ(b.GetSecondDirection().x, a.GetSecondDirection().x);
    EXPECT_EQ(b.GetSecondDirection().z, a.GetSecondDirection().z);
}

}  // namespace

TEST(RkMarkupTextPosition, DefaultsAndKinds) {
    const RkMarkupTextPosition plain;
    EXPECT_FALSE(plain.Is3d());
    // A default 3D position starts at the origin with its first direction along x and its second
    // along z. Placement() relies on these values being different from its own.
    const RkMarkupTextPosition3d position;
    EXPECT_TRUE(position.Is3d());
    EXPECT_EQ(position.GetOrigin().x, 0.0);
    EXPECT_EQ(position.GetFirstDirection().x, 1.0);
    EXPECT_EQ(position.GetFirstDirection().z, 0.0);
    EXPECT_EQ(position.GetSecondDirection().z, 1.0);
    EXPECT_EQ(position.GetSecondDirection().x, 0.0);
    // A plain position copied through its owner stays plain.
    const RkgCountedPtr<RkMarkupTextPosition> copy(plain.Clone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->Is3d());
}

TEST(RkMarkupText, CloneSharesPropertiesAndOwnsItsPlacement) {
    RkMarkupText text;
    text.lines.Append(RkString(u"A"));
    text.lines.Append(RkString(u"B"));
    text.alternativeTexts.Append(RkString(u"X"));
    text.textPosition = Placement();
    text.textProperties = new RkMarkupTextProperties;
    text.width = 12.5;
    text.frameType = 7;
    text.alignmentMode = 2;
    // The baseline for the counts below: the text alone holds the properties. A clone raises the
    // count to 2, and its release at the end of the pass brings it back to 1, so the second pass
    // starts from the same state.
    ASSERT_EQ(text.textProperties->GetReferenceCount(), 1u);

    // Both ways of copying are held to the same result: shared properties, but own lines and own
    // placement.
    for (const bool shallow : {false, true}) {
        SCOPED_TRACE(shallow);
        const RkgCountedPtr<RkMarkup> clone(shallow ? text.ShallowCopy() : text.Clone());
        ASSERT_TRUE(clone);
        // Checked before the cast below, which does not verify the kind itself.
        ASSERT_EQ(clone->GetType(), kRkMarkupTextType);
        auto& copy = static_cast<RkMarkupText&>(*clone);
        EXPECT_EQ(copy.textProperties.GetPointer(), text.textProperties.GetPointer());
        EXPECT_EQ(text.textProperties->GetReferenceCount(), 2u);
        ExpectOwnEqualPlacement(text.textPosition.Get(), copy.textPosition.Get());
        EXPECT_EQ(Utf8(copy.lines), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(Utf8(copy.alternativeTexts), (std::vector<std::string>{"X"}));
        EXPECT_EQ(copy.width, 12.5);
        EXPECT_EQ(copy.frameType, 7u);
        EXPECT_EQ(copy.alignmentMode, 2u);

        // Writing to the copy and then reading the source shows that the storage is separate,
        // which equal values alone would not. The source has to stay at "A" and 1.0 for the second
        // pass too, since it is the same object.
        copy.lines[0] = RkString(u"changed");
        static_cast<RkMarkupTextPosition3d&>(*copy.textPosition).origin.x = 40.0;
        EXPECT_EQ(Utf8(text.lines[0]), "A");
        EXPECT_EQ(static_cast<RkMarkupTextPosition3d&>(*text.textPosition).origin.x, 1.0);
    }
    EXPECT_EQ(text.textProperties->GetReferenceCount(), 1u);
}

// Mended: a copy of a rich-text note, a note with graphics or rich text
// with graphics keeps its placement, as a plain note's copy does.
TEST(RkMarkupRichText, CopiesOwnTheirBytesAndPlacement) {
    // The three kinds are handled through their common rich-text base, so the copy calls go to the
    // kind that was created. The type check on the clone catches a copy that comes back as the
    // base kind.
    const RkgCountedPtr<RkMarkupRichText> notes[] = {new RkMarkupRichText(), new RkMarkupNoa(),
                                                     new RkMarkupRichTextGraphics()};
    const char rtf[] = "{\\rtf1 Hi}";
    for (const RkgCountedPtr<RkMarkupRichText>& note : notes) {
        SCOPED_TRACE(note->GetType());
        // The text has 10 characters and the stored length counts the added zero byte, so
        // rtfLength becomes 11 and the memcmp below covers the terminator as well.
        note->SetRtfText(rtf, static_cast<std::int32_t>(std::strlen(rtf)));
        note->textPosition = Placement();
        note->alternativeTexts.Append(RkString(u"plain"));
        note->wrappingWidth = 30.0;
        note->frameType = 3;
        note->alignmentMode = 1;
        for (const bool shallow : {false, true}) {
            const RkgCountedPtr<RkMarkup> clone(shallow ? note->ShallowCopy() : note->Clone());
            ASSERT_TRUE(clone);
            EXPECT_EQ(clone->GetType(), note->GetType());
            const auto& copy = static_cast<const RkMarkupRichText&>(*clone);
            ASSERT_NE(copy.rtfData, nullptr);
            // Equal bytes at a different address: a copy that took over the pointer would pass the
            // memcmp but fail here.
            EXPECT_NE(copy.rtfData, note->rtfData);
            EXPECT_EQ(copy.rtfLength, note->rtfLength);
            EXPECT_EQ(std::memcmp(copy.rtfData, note->rtfData, static_cast<std::size_t>(note->rtfLength)), 0);
            ExpectOwnEqualPlacement(note->textPosition.Get(), copy.textPosition.Get());
            EXPECT_EQ(Utf8(copy.alternativeTexts), (std::vector<std::string>{"plain"}));
            EXPECT_EQ(copy.wrappingWidth, 30.0);
            EXPECT_EQ(copy.frameType, 3u);
            EXPECT_EQ(copy.alignmentMode, 1u);
        }
    }
    // A note without RTF data or placement copies as such.
    const RkMarkupRichText empty;
    const RkgCountedPtr<RkMarkup> clone(empty.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(static_cast<const RkMarkupRichText&>(*clone).rtfData, nullptr);
    EXPECT_EQ(static_cast<const RkMarkupRichText&>(*clone).rtfLength, 0);
    EXPECT_EQ(static_cast<const RkMarkupRichText&>(*clone).textPosition.Get(), nullptr);
}

TEST(RkMarkupNoa, CloneSharesGraphicsAndCopiesItsTexts) {
    RkMarkupNoa note;
    note.graphics = new RkMarkupText();
    // Sets the highest and the lowest bit of a 16-bit word, so a copy that keeps just a part of
    // the word shows up.
    note.ownFlagWord = 0x8001;
    note.firstExtraText = RkStringWithFont(RkString(u"one"));
    note.secondExtraText.SetFont(RkString(u"Arial"));
    const RkgCountedPtr<RkMarkup> clone(note.Clone());
    ASSERT_TRUE(clone);
    const auto& copy = static_cast<const RkMarkupNoa&>(*clone);
    // The graphics are shared, not duplicated: same pointer, with one reference from the note and
    // one from its copy, hence 2.
    EXPECT_EQ(copy.graphics.GetPointer(), note.graphics.GetPointer());
    EXPECT_EQ(note.graphics->GetReferenceCount(), 2u);
    EXPECT_EQ(copy.ownFlagWord, 0x8001u);
    EXPECT_EQ(Utf8(copy.firstExtraText), "one");
    EXPECT_EQ(Utf8(copy.secondExtraText.GetFont()), "Arial");
}

TEST(RkMarkupRichText, SetRtfTextStoresATerminatedCopy) {
    const char five[] = "{\\b1}";
    RkMarkupRichText note;
    // Five characters are given and the zero byte is added by the method: the length becomes 5 + 1
    // = 6 and index 5 holds the terminator.
    note.SetRtfText(five, 5);
    ASSERT_NE(note.rtfData, nullptr);
    EXPECT_NE(static_cast<const void*>(note.rtfData), static_cast<const void*>(five));
    EXPECT_EQ(note.rtfLength, 6);
    EXPECT_EQ(std::memcmp(note.rtfData, five, 5), 0);
    EXPECT_EQ(note.rtfData[5], 0);

    // The markup's own buffer: nothing changes.
    char* const own = note.rtfData;
    // Passing the markup's own buffer is a no-op even with a shorter length. If it were processed,
    // the length would become 2 + 1 = 3, and releasing the old buffer first would leave the source
    // bytes dangling.
    note.SetRtfText(own, 2);
    EXPECT_EQ(note.rtfData, own);
    EXPECT_EQ(note.rtfLength, 6);

    // The length with its zero byte would pass the i32 range: refused,
    // nothing changes.
    EXPECT_THROW(note.SetRtfText(five, INT32_MAX), RkStrongAssertFailed);
    // The refusal has to come before the old buffer is given up, so the earlier text survives the
    // exception with its address and length.
    EXPECT_EQ(note.rtfData, own);
    EXPECT_EQ(note.rtfLength, 6);

    struct Row {
        const char* data;
        std::int32_t length;
    };
    // A null pointer, a zero length and a negative length are each enough to clear the text.
    const Row none[] = {{nullptr, 5}, {five, 0}, {five, -3}};
    for (const Row& row : none) {
        SCOPED_TRACE(row.length);
        // Filled again for each row, so the null pointer and zero length checked below come from
        // this row's call and not from the row before.
        note.SetRtfText(five, 5);
        note.SetRtfText(row.data, row.length);
        EXPECT_EQ(note.rtfData, nullptr);
        EXPECT_EQ(note.rtfLength, 0);
    }
}

TEST(RkMarkupCoordinate, TwoDimensionalCoordinatesLeaveZ) {
    RkMarkupCoordinate coordinate;
    // Three arguments store z and mark it as given. GetCoordinates returns that mark, and after
    // the two-argument call below it returns false.
    coordinate.SetCoordinates(1.0, 2.0, 3.0);
    double x = 0;
    double y = 0;
    double z = 0;
    EXPECT_TRUE(coordinate.GetCoordinates(x, y, z));
    EXPECT_EQ(z, 3.0);

    coordinate.SetCoordinates(4.0, 5.0);
    // A marker value: with no z given, GetCoordinates must leave the caller's variable alone, so
    // 99 has to survive.
    z = 99.0;
    EXPECT_FALSE(coordinate.GetCoordinates(x, y, z));
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 5.0);
    EXPECT_EQ(z, 99.0);
    // The stored z stays as it was.
    EXPECT_EQ(coordinate.z, 3.0);

    // A copy keeps the coordinates and the text part.
    coordinate.lines.Append(RkString(u"P1"));
    const RkgCountedPtr<RkMarkup> clone(coordinate.Clone());
    ASSERT_TRUE(clone);
    ASSERT_EQ(clone->GetType(), kRkMarkupCoordinateType);
    const auto& copy = static_cast<const RkMarkupCoordinate&>(*clone);
    EXPECT_EQ(copy.x, 4.0);
    // The stored z is copied although hasZ is 0. The copy therefore matches its source member by
    // member, not just in what GetCoordinates reports.
    EXPECT_EQ(copy.z, 3.0);
    EXPECT_EQ(copy.hasZ, 0u);
    EXPECT_EQ(Utf8(copy.lines), (std::vector<std::string>{"P1"}));
}

TEST(RkMarkupText, KindsOfTheTextFamily) {
    const RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties);
    const RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    const RkgCountedPtr<RkMarkupCoordinate> coordinate(new RkMarkupCoordinate());
    const RkgCountedPtr<RkMarkupRichText> rich(new RkMarkupRichText());
    const RkgCountedPtr<RkMarkupNoa> note(new RkMarkupNoa());
    text->textProperties = properties;
    coordinate->textProperties = properties;
    struct Row {
        RkMarkup* markup;
        std::uint32_t id;
        std::uint32_t accepted;
        std::uint32_t refused;
        std::uint32_t type;
        RkMarkupTextProperties* properties;
    };
    // Each row gives the markup's own kind, a kind it also counts as, and one it must refuse. A
    // coordinate (1000626) counts as a text (1000611), while the last one (1000640) counts as a
    // rich text (1000612) but not as a text.
    const Row rows[] = {
        {text.GetPointer(), 1000611, 1000601, 1000626, 1, properties.GetPointer()},
        {coordinate.GetPointer(), 1000626, 1000611, 1000612, 6, properties.GetPointer()},
        {rich.GetPointer(), 1000612, 1000601, 1000640, 1, nullptr},
        {note.GetPointer(), 1000640, 1000612, 1000611, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.markup->GetType(), row.id);
        EXPECT_TRUE(row.markup->IsOfType(row.id));
        EXPECT_TRUE(row.markup->IsOfType(row.accepted));
        EXPECT_TRUE(row.markup->IsOfType(1000041));
        EXPECT_TRUE(row.markup->IsOfType(1000040));
        EXPECT_FALSE(row.markup->IsOfType(row.refused));
        EXPECT_EQ(row.markup->GetPRCType(), 502u);
        EXPECT_TRUE(row.markup->IsTextMarkup());
        EXPECT_FALSE(row.markup->IsDatumMarkup());
        EXPECT_FALSE(row.markup->IsDimensionMarkup());
        EXPECT_EQ(row.markup->TextProperties(), row.properties);
        // Both start at 99 because 0 is an expected answer. A method that returned without writing
        // its results would otherwise pass for the last row's type and for the subtypes.
        std::uint32_t type = 99;
        std::uint32_t subType = 99;
        EXPECT_EQ(row.markup->GetMarkupType(type, subType), 0u);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(subType, 0u);
    }
    // TextProperties adds no reference: the pointer, the two markups.
    EXPECT_EQ(properties->GetReferenceCount(), 3u);
}
