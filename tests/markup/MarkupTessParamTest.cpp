// The markup tessellation parameter: defaults, the assignment that keeps
// three of the target's fields, the leader-entry and frame-definition lists.

#include <gtest/gtest.h>

#include <cstdint>

#include "markup/RkMarkupTessParam.h"
#include "base/standards/RkStandard.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/RkStringText.h"
#include "visual/RkCascadedAttributes.h"

namespace {

using palvex::test::Utf8;

// Checks the values a tessellation parameter starts with, what assignment and copying carry over,
// and how its lists answer to odd indices. Leader entries are shared by reference count, frame
// definitions are borrowed without a count, and the cascaded attributes are duplicated. The tests
// prove this with reference counts and addresses, so an extra counted pointer held in a test
// changes the expected numbers. Entries made by the helper here start with one reference, which
// passes to whoever keeps the result.
RkgCountedPtr<RkMarkupTessLeaderEntry> Entry(std::uint8_t skip) {
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    entry->Skip = skip;
    return entry;
}

TEST(MarkupTessParamTest, DefaultsFollowTheFieldTable) {
    const RkMarkupTessParam p;
    EXPECT_EQ(p.TextSizeDivisor, 1.0);
    EXPECT_EQ(p.ArrowSize, 1.0f);
    EXPECT_EQ(Utf8(p.ModelUnitText), "mm");
    EXPECT_EQ(p.DefaultFontSize, 10);
    EXPECT_EQ(p.FrameOverride, -1);
    EXPECT_EQ(p.ApplyMatrix, 1);
    EXPECT_TRUE(Matrix4IsIdentity(p.Matrix));
    // The box starts inverted in x, with its minimum of 1 above its maximum of -1, so it does not
    // describe a real extent until it is set.
    EXPECT_EQ(p.MarkupBox.min.x, 1.0);
    EXPECT_EQ(p.MarkupBox.max.x, -1.0);
    EXPECT_EQ(p.MarkupBox.min.y, 0.0);
    EXPECT_EQ(p.MarkupBox.max.y, 0.0);
    // All 255 slots exist from the start and hold null, so a definition can be set by index
    // without growing the list.
    ASSERT_EQ(p.FrameDefinitions.size, 255u);
    for (std::int32_t i = 0; i < 255; ++i) {
        EXPECT_EQ(p.GetFrameDefinition(i), nullptr) << i;
    }
    EXPECT_EQ(p.DefaultFieldWidth, 4);
    EXPECT_EQ(p.DefaultPrecision, 2);
    EXPECT_EQ(p.FirstIndexValue, -1);
    EXPECT_EQ(p.TextFontIndex, -1);
    EXPECT_EQ(p.IndexedFontStyle, 1);
    EXPECT_EQ(p.DefaultFontStyle, 1);
    EXPECT_EQ(p.CharScaleX, 1.0f);
    EXPECT_EQ(p.TextScale, 1.0);
    EXPECT_EQ(p.UseTextScale, 1);
    EXPECT_EQ(p.DefaultTextColor, -1);
    EXPECT_EQ(p.SecondColor, -1);
    EXPECT_EQ(p.ForcedTextColor, -1);
    EXPECT_EQ(p.ModelUnitFactor, 0.0);
    EXPECT_EQ(p.LeaderEntries.size, 0u);
    EXPECT_EQ(p.LeaderBuffers.size, 0u);
    EXPECT_EQ(p.CascadedAttributes->show, 1);
}

// Source and target differ in every field the assignment reads or keeps.
void FillDistinct(RkMarkupTessParam& p, RkStandard* definition) {
    p.TextSizeDivisor = 2.0;
    p.ArrowSize = 3.0f;
    p.LineColor[1] = 7;
    p.BaseTextColor[2] = 9;
    p.LeaderEntries.Append(Entry(0));
    p.OffsetVector = Point3(1, 2, 3);
    p.Offset2d = Point2(4, 5);
    p.ModelUnitText = RkString("in");
    p.FixedTextHeight = 2.5f;
    p.SourceFontName = RkString("source");
    p.DefaultFontName = RkString("default");
    p.IgnoreEntryMatrix = 1;
    p.SetFrameDefinition(3, definition);
    p.Matrix.SetTranslation(1.0, 2.0, 3.0);
    p.CascadedAttributes->layer = 12;
    p.MarkupBox = Box2(Point2(0, 0), Point2(2, 2));
    p.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
}

TEST(MarkupTessParamTest, AssignmentKeepsTheTargetsFontNameBypassAndBuffers) {
    RkgCountedPtr<RkStandard> definition(new RkStandard());
    RkMarkupTessParam source;
    FillDistinct(source, definition.GetPointer());

    RkMarkupTessParam target;
    // Gives the target a name and a buffer of its own, so that a kept value can be told from an
    // overwritten one.
    target.SourceFontName = RkString("kept");
    RkgCountedPtr<RkMarkupTessData> ownBuffer(new RkMarkupTessData());
    target.LeaderBuffers.Append(ownBuffer);
    target = source;

    EXPECT_EQ(target.TextSizeDivisor, 2.0);
    EXPECT_EQ(target.ArrowSize, 3.0f);
    EXPECT_EQ(target.LineColor[1], 7);
    EXPECT_EQ(target.BaseTextColor[2], 9);
    EXPECT_EQ(target.Offset2d.y, 5.0);
    EXPECT_EQ(Utf8(target.ModelUnitText), "in");
    EXPECT_EQ(target.FixedTextHeight, 2.5f);
    EXPECT_EQ(Utf8(target.DefaultFontName), "default");
    EXPECT_EQ(target.GetFrameDefinition(3), definition.GetPointer());
    // Element 13 is the y part of the translation, which occupies elements 12 to 14: (1, 2, 3)
    // puts 2 here.
    EXPECT_EQ(target.Matrix[13], 2.0);
    EXPECT_EQ(target.CascadedAttributes->layer, 12);
    // Equal content in a different object: changing the target's attributes later must not reach
    // the source.
    EXPECT_NE(target.CascadedAttributes.Get(), source.CascadedAttributes.Get());
    EXPECT_EQ(target.MarkupBox.max.x, 2.0);
    // Kept: 27, 38, 46.
    EXPECT_EQ(Utf8(target.SourceFontName), "kept");
    EXPECT_EQ(target.IgnoreEntryMatrix, 0);
    ASSERT_EQ(target.LeaderBuffers.size, 1u);
    EXPECT_EQ(target.LeaderBuffers[0], ownBuffer);
    // Entries are shared: one more reference.
    ASSERT_EQ(target.LeaderEntries.size, 1u);
    EXPECT_EQ(target.LeaderEntries[0], source.LeaderEntries[0]);
    // One reference is held by the source's list and one by the target's.
    EXPECT_EQ(source.LeaderEntries[0]->GetReferenceCount(), 2u);

    const RkMarkupTessParam copy(source);
    // A new object has no earlier values to keep, so the three fields come out as defaults and not
    // as the source's "source", 1 and one buffer.
    EXPECT_EQ(Utf8(copy.SourceFontName), "");
    EXPECT_EQ(copy.IgnoreEntryMatrix, 0);
    EXPECT_EQ(copy.LeaderBuffers.size, 0u);
    EXPECT_EQ(copy.TextSizeDivisor, 2.0);
    // The copy constructor shares the entries as assignment does, which adds the third reference.
    EXPECT_EQ(source.LeaderEntries[0]->GetReferenceCount(), 3u);
}

TEST(MarkupTessParamTest, SelfAssignmentAndEmptySourceEntries) {
    RkgCountedPtr<RkStandard> definition(new RkStandard());
    RkMarkupTessParam p;
    FillDistinct(p, definition.GetPointer());
    RkMarkupTessParam& alias = p;
    // Assigning to itself must change nothing. Clearing the target's list first would also destroy
    // the source's, and the entry with its single reference would be gone.
    p = alias;
    EXPECT_EQ(Utf8(p.SourceFontName), "source");
    EXPECT_EQ(p.IgnoreEntryMatrix, 1);
    ASSERT_EQ(p.LeaderEntries.size, 1u);
    EXPECT_EQ(p.LeaderEntries[0]->GetReferenceCount(), 1u);
    EXPECT_EQ(p.LeaderBuffers.size, 1u);

    // Shrinking the list releases the surplus references; an empty source
    // frees the storage.
    RkgCountedPtr<RkMarkupTessLeaderEntry> second = Entry(0);
    p.LeaderEntries.Append(second);
    // The local pointer and the list each hold one.
    EXPECT_EQ(second->GetReferenceCount(), 2u);
    RkMarkupTessParam one;
    one.LeaderEntries.Append(Entry(1));
    // The list shrinks from two entries to one. The surplus slot must release its entry, which
    // leaves only the local reference.
    p = one;
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(p.LeaderEntries.size, 1u);
    const RkMarkupTessParam empty;
    p = empty;
    EXPECT_EQ(p.LeaderEntries.size, 0u);
    EXPECT_EQ(p.LeaderEntries.capacity, 0u);
    EXPECT_EQ(p.LeaderEntries.data, nullptr);
}

TEST(MarkupTessParamTest, LeaderEntryLookups) {
    RkMarkupTessParam p;
    const RkgCountedPtr<RkMarkupTessLeaderEntry> skipped = Entry(1);
    const RkgCountedPtr<RkMarkupTessLeaderEntry> usable = Entry(0);
    // The list holds null, a skipped entry and a usable one, at positions 0, 1 and 2.
    p.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>());
    p.LeaderEntries.Append(skipped);
    p.LeaderEntries.Append(usable);

    std::int32_t index = 99;
    // The argument counts usable entries, not list positions: number 0 is found at position 2.
    // Number 1 does not exist, so the result is null and the index is set to -1.
    EXPECT_EQ(p.GetUsableLeaderEntry(0, index), usable.GetPointer());
    EXPECT_EQ(index, 2);
    EXPECT_EQ(p.GetUsableLeaderEntry(1, index), nullptr);
    EXPECT_EQ(index, -1);
    // This count leaves out the null slot but includes the skipped entry, giving 2; the next one
    // is the plain list length of 3.
    EXPECT_EQ(p.CountLeaderEntries(), 2);
    EXPECT_EQ(p.GetLeaderEntryCount(), 3);
    EXPECT_EQ(p.GetLeaderEntry(0), nullptr);
    EXPECT_EQ(p.GetLeaderEntry(1), skipped.GetPointer());
    // Past the end the lookup gives null, while a negative index counts as a caller's error and
    // throws.
    EXPECT_EQ(p.GetLeaderEntry(3), nullptr);
    EXPECT_THROW(p.GetLeaderEntry(-1), RkStrongAssertFailed);

    p.Reset();
    EXPECT_EQ(p.GetLeaderEntryCount(), 0);
    // Reset has let go of its reference, so only the local pointer remains.
    EXPECT_EQ(usable->GetReferenceCount(), 1u);
}

TEST(MarkupTessParamTest, FrameDefinitionBounds) {
    RkgCountedPtr<RkStandard> a(new RkStandard());
    RkgCountedPtr<RkStandard> b(new RkStandard());
    RkMarkupTessParam p;
    p.SetFrameDefinition(0, a.GetPointer());
    p.SetFrameDefinition(254, b.GetPointer());
    // Slot 254 is the last one. Setting 255 is ignored, and the list does not grow to hold it.
    p.SetFrameDefinition(255, a.GetPointer());
    EXPECT_EQ(p.FrameDefinitions.size, 255u);
    EXPECT_EQ(p.GetFrameDefinition(0), a.GetPointer());
    EXPECT_EQ(p.GetFrameDefinition(254), b.GetPointer());
    EXPECT_EQ(p.GetFrameDefinition(255), nullptr);
    EXPECT_EQ(p.GetFrameDefinition(300), nullptr);
    // Reading at -1 gives null, while writing at -1 throws.
    EXPECT_EQ(p.GetFrameDefinition(-1), nullptr);
    EXPECT_THROW(p.SetFrameDefinition(-1, a.GetPointer()), RkStrongAssertFailed);
    // The parameter never owns them.
    EXPECT_EQ(a->GetReferenceCount(), 1u);

    RkMarkupTessParam other;
    other.CopyFrameDefinitions(p);
    // Only the pointers are copied, so both parameters now refer to the same definition.
    EXPECT_EQ(other.GetFrameDefinition(254), b.GetPointer());
    other.Reset();
    // Reset empties the slots but keeps all 255 of them.
    EXPECT_EQ(other.GetFrameDefinition(254), nullptr);
    EXPECT_EQ(other.FrameDefinitions.size, 255u);

    // A definition array shorter than 255 cannot be reset.
    RkMarkupTessParam shortSource;
    shortSource.FrameDefinitions.SetCapacity(10);
    other.CopyFrameDefinitions(shortSource);
    // The copy takes over the source's length too, so the target shrinks from 255 slots to 10.
    EXPECT_EQ(other.FrameDefinitions.size, 10u);
    EXPECT_THROW(other.Reset(), RkStrongAssertFailed);
}

TEST(MarkupTessParamTest, FontStyleBitsAndMatrices) {
    RkMarkupTessParam p;
    EXPECT_FALSE(p.IsBold());
    EXPECT_FALSE(p.IsItalic());
    p.SetFontStyle(true, false);
    EXPECT_TRUE(p.IsBold());
    EXPECT_FALSE(p.IsItalic());
    // SetFontStyle only adds flags: passing false for bold does not take back the bold set before,
    // so both are on afterwards.
    p.SetFontStyle(false, true);
    EXPECT_TRUE(p.IsBold());
    EXPECT_TRUE(p.IsItalic());
    EXPECT_EQ(p.SourceFontStyle, 6);

    // Post-multiplication: translate, then a scale applies before it.
    RkMatrix translation;
    translation.SetTranslation(1.0, 2.0, 3.0);
    p.SetMatrix(translation);
    RkMatrix scale;
    scale.Scale(2.0, 2.0, 2.0);
    p.MultMatrix(scale);
    // The point is scaled to (2, 2, 2) and then moved by (1, 2, 3), which gives (3, 4, 5).
    // Multiplying from the other side would move first and give (4, 6, 8).
    const Point3 mapped = p.Matrix * Point3(1, 1, 1);
    EXPECT_EQ(mapped.x, 3.0);
    EXPECT_EQ(mapped.y, 4.0);
    EXPECT_EQ(mapped.z, 5.0);

    RkMarkupTessMatrix m;
    EXPECT_TRUE(Matrix4IsIdentity(m.GetMatrix()));
    m.SetMatrix(translation);
    const RkMarkupTessMatrix copy(m);
    // Element 14 is the z part of the translation, carried over by the copy.
    EXPECT_EQ(copy.GetMatrix()[14], 3.0);
}

}  // namespace
