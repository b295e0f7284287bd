// Fill patterns: the kinds' equality, copies and colour indices, hatching
// lines with their derived steps and line ranges, and the session pattern
// table's store scheme.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/RkUuid.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkPatterns.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkDottingPattern.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/drawing/RkVPicturePattern.h"
#include "markup/RkMarkupTessData.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkMappingType.h"
#include "visual/drawing/RkDrwPicture.h"

namespace {

// Fixture for the tests that read or fill the session's tables of colours, materials, line styles
// and patterns. The tests declared with plain TEST run without it.
class FillPatternTest : public palvex::test::SessionTest {
protected:
    // Asks for the session at every call and keeps no reference to it.
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }
};

// Builds an index array from a braced list. The order matters, since UpdateColorIndices pairs old
// and new indices by position.
RkgArray<std::uint32_t> Indices(std::initializer_list<std::uint32_t> values) {
    RkgArray<std::uint32_t> out;
    for (std::uint32_t v : values) {
        out.Append(v);
    }
    return out;
}

// Allocates a line for AddLine. The pattern owns it once AddLine returns 0; after any other status
// the caller still has to delete it. The default style 0xFFFF is also the value of a fresh line
// and means no line style.
RkHatchingPatternLine* Line(Point2 start, Point2 offset, float angle, std::uint16_t style = 0xFFFF) {
    auto* line = new RkHatchingPatternLine();
    line->start = start;
    line->offset = offset;
    line->angle = angle;
    line->lineStyleIndex = style;
    return line;
}

TEST(DottingPattern, CreateAndEquality) {
    // A non-null start value, so the null check after the refused call proves that Create cleared
    // the pointer.
    RkDottingPattern* out = reinterpret_cast<RkDottingPattern*>(&out);
    EXPECT_EQ(RkDottingPattern::Create(0.0, out), 20u);
    EXPECT_EQ(out, nullptr);
    // NaN is refused like a zero pitch, so a pattern made by Create has a usable distance between
    // its dots.
    EXPECT_EQ(RkDottingPattern::Create(NAN, out), 20u);
    ASSERT_EQ(RkDottingPattern::Create(2.5, out), 0u);
    const RkgCountedPtr<RkDottingPattern> dotting(out);
    EXPECT_EQ(dotting->GetPitch(), 2.5);
    EXPECT_EQ(dotting->GetColorIndex(), 0xFFFFFFFFu);
    EXPECT_FALSE(dotting->GetOptionFlag());
    EXPECT_EQ(dotting->GetPRCType(), 723u);
    EXPECT_TRUE(dotting->IsOfType(1001503) && dotting->IsOfType(1001500) && dotting->IsOfType(1000044));

    RkDottingPattern a(1.0);
    // The pitches differ by 1e-15 and still count as equal, because IsSame compares them with a
    // tolerance.
    RkDottingPattern b(1.0 + 1e-15);
    EXPECT_TRUE(a.IsSame(b));
    b.SetNextPatternIndex(9);
    b.SetName(u"other");
    EXPECT_TRUE(a.IsSame(b)) << "neither the next index nor the PRC base part is compared";
    // The option flag does take part in the comparison, unlike the index and the name set above.
    b.SetOptionFlag(true);
    EXPECT_FALSE(a.IsSame(b));
    const RkSolidPattern solid;
    // Patterns of different kinds are unequal, whatever their values.
    EXPECT_FALSE(a.IsSame(solid));
}

TEST_F(FillPatternTest, DottingColourAndItsIndices) {
    RkRgbColors& colors = Session().Colors();
    // Stored first so that the next colour does not start at 0. An index counts floats, three to a
    // colour, so the second colour has index 3.
    colors.StoreColor(0.0f, 0.0f, 0.0f);
    const std::uint32_t red = colors.StoreColor(1.0f, 0.25f, 0.5f);
    ASSERT_EQ(red, 3u);
    RkDottingPattern dotting(1.0);
    // Index 4 points into the middle of the colour that starts at 3.
    dotting.SetColorIndex(4);
    EXPECT_EQ(dotting.GetColor(), RkRgbColor()) << "not a colour's first float: black";
    dotting.SetColorIndex(3);
    EXPECT_EQ(dotting.GetColor(), RkRgbColor(1.0f, 0.25f, 0.5f));

    // Filled beforehand to show that GetColorIndices replaces the content instead of appending to
    // it.
    RkgArray<std::uint32_t> indices = Indices({77, 78});
    RkDottingPattern none(1.0);
    ASSERT_EQ(none.GetColorIndices(indices), 0u);
    EXPECT_EQ(indices.size, 0u) << "emptied, no 0xFFFFFFFF";
    ASSERT_EQ(dotting.GetColorIndices(indices), 0u);
    ASSERT_EQ(indices.size, 1u);
    EXPECT_EQ(indices.data[0], 3u);

    // The old index 3 is found at position 1 of the first array, so the pattern takes position 1
    // of the second one, 12.
    EXPECT_EQ(dotting.UpdateColorIndices(Indices({6, 3}), Indices({9, 12})), 0u);
    EXPECT_EQ(dotting.GetColorIndex(), 12u);
    // The pattern's index is now 12, which the old list {6} lacks. That is reported as 20 and the
    // index stays.
    EXPECT_EQ(dotting.UpdateColorIndices(Indices({6}), Indices({9})), 20u);
    EXPECT_EQ(dotting.GetColorIndex(), 12u);
    // Here 12 is found at position 1, but the new array has just one entry. Arrays of unequal
    // length are thus noticed only when the missing position is needed.
    EXPECT_THROW(dotting.UpdateColorIndices(Indices({1, 12}), Indices({5})), RkStrongAssertFailed)
        << "a position past the new array";
}

TEST_F(FillPatternTest, SolidColourOrMaterial) {
    RkSolidPattern solid;
    solid.SetMaterialIndex(5);
    // One field holds either a colour or a material index, and the top bit marks a material: 5
    // becomes 0x80000005.
    EXPECT_EQ(solid.GetField(), 0x80000005u);
    EXPECT_TRUE(solid.IsMaterial());
    EXPECT_EQ(solid.GetMaterialIndex(), 5u);
    // 0xFFFFFFFF has the top bit set too, but it means "nothing set" and must not be taken for a
    // material, so it needs a check of its own.
    solid.SetMaterialIndex(0xFFFFFFFF);
    EXPECT_FALSE(solid.IsMaterial());
    EXPECT_EQ(solid.GetMaterialIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(solid.GetColorIndex(), 0xFFFFFFFFu);

    RkMaterials& materials = Session().Materials();
    // The colour indices differ so that the three materials are stored as three entries, which the
    // count below relies on.
    for (std::uint32_t diffuse : {6u, 9u, 12u}) {
        materials.StoreMaterial(RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(0, diffuse, 0, 0, 0, 1, 1, 1, 1)),
                                false, nullptr);
    }
    ASSERT_EQ(materials.Count(), 3u);
    solid.SetMaterialIndex(7);
    EXPECT_EQ(solid.GetColorIndex(), 0xFFFFFFFFu) << "past the material table";
    // For a material the colour index is looked up in the session's material table, so it depends
    // on that table and not on the pattern alone.
    solid.SetMaterialIndex(1);
    EXPECT_EQ(solid.GetColorIndex(), materials.Entries().data[1]->GetColorIndex());

    RkgArray<std::uint32_t> indices = Indices({1, 2});
    ASSERT_EQ(solid.GetColorIndices(indices), 0u);
    EXPECT_EQ(indices.size, 0u) << "a material lists no colour";
    // A material pattern has no colour index to replace, so it answers like a colour missing from
    // the old list.
    EXPECT_EQ(solid.UpdateColorIndices(Indices({1}), Indices({2})), 20u);

    RkSolidPattern* out = nullptr;
    // Create takes a colour index, here 6, the start of the third colour.
    ASSERT_EQ(RkSolidPattern::Create(6, out), 0u);
    const RkgCountedPtr<RkSolidPattern> colour(out);
    ASSERT_EQ(colour->GetColorIndices(indices), 0u);
    ASSERT_EQ(indices.size, 1u);
    EXPECT_EQ(indices.data[0], 6u);
    EXPECT_EQ(colour->UpdateColorIndices(Indices({6}), Indices({30})), 0u);
    EXPECT_EQ(colour->GetColorIndex(), 30u);
    EXPECT_FALSE(colour->IsSame(solid));
}

TEST(HatchingPattern, AddLineTakesOnlyNewLines) {
    RkHatchingPattern* out = nullptr;
    ASSERT_EQ(RkHatchingPattern::Create(out), 0u);
    const RkgCountedPtr<RkHatchingPattern> hatching(out);
    ASSERT_EQ(hatching->AddLine(Line(Point2(0, 0), Point2(0, 5), 0.0f)), 0u);
    // The start is off by 1e-7, which lies within the tolerance, so this counts as the line
    // already there.
    RkHatchingPatternLine* const near = Line(Point2(1e-7, 0), Point2(0, 5), 0.0f);
    EXPECT_EQ(hatching->AddLine(near), 0xFFFFFFFFu) << "an equal line stays the caller's";
    EXPECT_EQ(hatching->GetLineCount(), 1u);
    delete near;  // LeakSanitizer checks that nobody else freed or kept it
    EXPECT_EQ(hatching->AddLine(nullptr), 200u);
    // Same geometry as the first line; the line style index alone makes it a new one.
    ASSERT_EQ(hatching->AddLine(Line(Point2(0, 0), Point2(0, 5), 0.0f, 3)), 0u) << "another style";
    EXPECT_EQ(hatching->GetLineCount(), 2u);
    // Two lines give the valid indices 0 and 1. An index past them throws instead of returning a
    // status.
    EXPECT_THROW(hatching->GetLine(2), RkStrongAssertFailed);
}

TEST(HatchingPatternLine, StepsAndLineRange) {
    const RkHatchingPatternLine fresh;
    EXPECT_EQ(fresh.lineStyleIndex, 0xFFFF);
    EXPECT_EQ(fresh.xStep, 0.0f);
    EXPECT_EQ(fresh.dashPeriod, 0.0f);

    RkHatchingPatternLine flat;
    flat.offset = Point2(0, 5);
    flat.Prepare();
    EXPECT_EQ(flat.xStep, 0.0f);
    EXPECT_EQ(flat.yStep, 5.0f);
    std::int32_t first = 0;
    std::int32_t last = 0;
    flat.ComputeLineRange(Box2(Point2(0, 0), Point2(10, 12)), first, last);
    // Steps of 5 from 0 give lines at 0, 5 and 10 inside a height of 12, which are numbers 0 to 2.
    // The range goes one line further at each end, to -1 and 3.
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, 3);

    // The steps are measured along the axes, not across the lines. Moving a 45 degree line by 2 in
    // x shifts its crossing with the x axis by 2 and its crossing with the y axis by -2.
    RkHatchingPatternLine slanted;
    slanted.offset = Point2(2, 0);
    slanted.angle = static_cast<float>(3.14159265358979323846 / 4);
    slanted.Prepare();
    EXPECT_NEAR(slanted.xStep, 2.0f, 1e-6);
    EXPECT_NEAR(slanted.yStep, -2.0f, 1e-6);

    // Quotients far beyond the i32 range stay defined (UBSan) and saturate.
    RkHatchingPatternLine vertical;
    vertical.offset = Point2(2e-12, 0);
    vertical.angle = static_cast<float>(3.14159265358979323846 / 2);
    vertical.Prepare();
    EXPECT_EQ(vertical.xStep, 2e-12f) << "pi/2 as f32 is not pi/2: both steps apply";
    // The tangent of the rounded angle is about -2.3e7, so an offset of 2e-12 still gives a y step
    // of about 4.6e-5.
    EXPECT_GT(std::fabs(vertical.yStep), 1e-6f);
    // Dividing 1e30 by steps this small gives quotients far above 2^31. Converting such a value to
    // a 32-bit integer without clamping is undefined behaviour in C++.
    vertical.ComputeLineRange(Box2(Point2(-1e30, -1e30), Point2(1e30, 1e30)), first, last);
    EXPECT_EQ(first, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(last, std::numeric_limits<std::int32_t>::max());
}

// Follows the whole chain: the line names a style, the style names a line pattern, and Prepare
// works out the period from that pattern's lengths. Each table entry has to exist before its index
// can be passed on.
TEST_F(FillPatternTest, DashPeriodFromTheLineStyle) {
    RkLinePattern dashes;
    dashes.Lengths().Append(4.0f);
    // A negative length counts with its magnitude: 4 + 1.5 = 5.5, not 2.5.
    dashes.Lengths().Append(-1.5f);
    dashes.SetRealLength(true);
    const std::uint32_t patternIndex = RkLinePattern::StorePattern(Session().LinePatterns(), dashes, nullptr);
    RkCategory1LineStyle style;
    style.SetLinePatternIndex(patternIndex);
    const std::uint16_t styleIndex = Session().LineStyles().FindOrAdd(style, nullptr);

    RkHatchingPatternLine line;
    line.lineStyleIndex = styleIndex;
    line.Prepare();
    EXPECT_FLOAT_EQ(line.dashPeriod, 5.5f);
    EXPECT_TRUE(line.IsRealLength());
    // The count is one past the last style, so the lookup finds nothing. Prepare must then clear
    // the period and flag of the earlier call, or the line would keep 5.5.
    line.lineStyleIndex = static_cast<std::uint16_t>(Session().LineStyles().Count());
    line.Prepare();
    EXPECT_EQ(line.dashPeriod, 0.0f);
    EXPECT_FALSE(line.IsRealLength());
}

TEST_F(FillPatternTest, StoreSchemeOfThePatternTable) {
    RkPatterns& table = Session().Patterns();
    const RkgCountedPtr<RkPattern> dotting(new RkDottingPattern(2.0));
    EXPECT_EQ(table.FindOrAdd(dotting, nullptr), 0u);
    // An equal pattern gives the index of the first one, and the table does not grow.
    EXPECT_EQ(table.FindOrAdd(RkgCountedPtr<RkPattern>(new RkDottingPattern(2.0)), nullptr), 0u);
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_EQ(table.Entries().data[0].GetPointer(), dotting.GetPointer()) << "the object given, shared";

    // A chained pattern stored under two file structures, the later id first.
    const RkUuid a(1, 0, 0, 0);
    const RkUuid b(2, 0, 0, 0);
    const RkgCountedPtr<RkPattern> chained(new RkSolidPattern());
    // The next index is set before storing because it belongs to the pattern's values, whereas the
    // name belongs to the PRC base part, which the table keeps apart for each file structure.
    chained->SetNextPatternIndex(4);
    chained->SetName(u"B's");
    ASSERT_EQ(table.FindOrAdd(chained, &b), 1u);
    chained->SetName(u"A's");
    // Both calls give index 1, since names are not compared. The pattern is stored once, and its
    // second name goes into a second base record.
    ASSERT_EQ(table.FindOrAdd(chained, &a), 1u);
    ASSERT_EQ(table.Count(), 2u);
    const RkPattern& stored = *table.Entries().data[1];
    // With a file structure id the table keeps a copy without the name, so renaming the caller's
    // object between the two calls does not touch the entry.
    EXPECT_NE(&stored, chained.GetPointer());
    EXPECT_EQ(stored.GetNextPatternIndex(), 4u) << "the chain survives the values-only copy";
    EXPECT_FALSE(stored.HasName());
    ASSERT_EQ(table.BaseDataLists().data[1].size, 2u);
    // The records are ordered by id, not by time of adding: a comes first although b was stored
    // before it.
    EXPECT_EQ(table.BaseDataLists().data[1].data[0].GetFileStructureUuid(), a);

    RkgCountedPtr<RkPattern> copy;
    // Joins the shared values with the base record of the given file structure, which brings back
    // the name stored under a.
    table.GetPatternCopy(copy, 1, &a);
    EXPECT_EQ(std::u16string(copy->GetName()), u"A's");
    EXPECT_EQ(copy->GetNextPatternIndex(), 4u);
    const RkUuid unknown(9, 9, 9, 9);
    // An id without a record is no error: the copy comes without a name, and the one from the
    // previous call does not linger.
    table.GetPatternCopy(copy, 1, &unknown);
    EXPECT_FALSE(copy->HasName());
    EXPECT_EQ(copy->GetNextPatternIndex(), 4u);

    EXPECT_THROW(table.GetPatternCopy(copy, 2, nullptr), RkStrongAssertFailed);
    RkgCountedPtr<RkPattern> entry;
    EXPECT_THROW(table.GetPattern(2, entry), RkStrongAssertFailed);
    table.GetPattern(0, entry);
    EXPECT_EQ(entry.GetPointer(), dotting.GetPointer());
    EXPECT_FALSE(table.IsValidIndex(-1));
    EXPECT_FALSE(table.IsValidIndex(2));
    EXPECT_TRUE(table.IsValidIndex(0));
    // Adds a base record to a pattern already in the table but never adds a pattern: pitch 3.0
    // gives -1, while pitch 2.0 is found at 0 and gets its record.
    EXPECT_EQ(table.FindAndAddPRCBase(RkDottingPattern(3.0), &a), -1);
    EXPECT_EQ(table.FindAndAddPRCBase(RkDottingPattern(2.0), &a), 0);
    EXPECT_EQ(table.BaseDataLists().data[0].size, 1u);
}

TEST(FillPattern, CopiesOfTheKinds) {
    RkHatchingPattern hatching;
    // Start and offset change with i, because AddLine would refuse an equal line.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(hatching.AddLine(Line(Point2(i, 0), Point2(0, 1 + i), 0.0f)), 0u);
    }
    hatching.SetNextPatternIndex(4);
    hatching.SetName(u"named");
    const RkgCountedPtr<RkPattern> clone(hatching.Clone());
    const auto& cloned = static_cast<const RkHatchingPattern&>(*clone);
    ASSERT_EQ(cloned.GetLineCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Different addresses with equal content: the clone owns lines of its own, so either
        // pattern can be destroyed first.
        EXPECT_NE(&cloned.GetLine(i), &hatching.GetLine(i));
        EXPECT_TRUE(cloned.GetLine(i).IsSame(hatching.GetLine(i)));
    }
    EXPECT_EQ(clone->GetNextPatternIndex(), 4u);
    EXPECT_TRUE(clone->HasName()) << "Clone keeps the PRC base part";
    EXPECT_TRUE(hatching.IsSame(*clone));

    RkPattern* bare = nullptr;
    RkPRCBaseWithFileStructure record;
    const RkUuid id(5, 0, 0, 0);
    // Splits the pattern into a copy without a name and a record that takes the name and the file
    // structure id. The caller has to hold the new copy, as the next line does.
    ASSERT_EQ(hatching.SplitPRCBase(&id, &bare, record), 0u);
    const RkgCountedPtr<RkPattern> owned(bare);
    EXPECT_FALSE(bare->HasName());
    EXPECT_EQ(bare->GetNextPatternIndex(), 4u);
    EXPECT_TRUE(hatching.IsSame(*bare));
    EXPECT_EQ(record.GetFileStructureUuid(), id);
    EXPECT_TRUE(record.HasName());

    RkHatchingPattern shorter;
    // Equal to the first line of the other pattern, so the result rests on the number of lines and
    // not on a differing one.
    ASSERT_EQ(shorter.AddLine(Line(Point2(0, 0), Point2(0, 1), 0.0f)), 0u);
    EXPECT_FALSE(hatching.IsSame(shorter));
}

}  // namespace

namespace {

// Totals over one picture, compared with the expected numbers of a standard picture.
struct PictureCounts {
    std::uint32_t polylines = 0;
    std::uint32_t points = 0;
};

// Walks a picture made of polylines only.
PictureCounts CountPolylines(const RkMarkupTessData& picture) {
    PictureCounts counts;
    const RkgArray<std::uint32_t>& codes = picture.Codes();
    // Codes come in pairs, a kind and a number of floats. The condition i + 1 < size copes with an
    // empty array, where size - 1 would wrap around.
    for (std::uint32_t i = 0; i + 1 < codes.size; i += 2) {
        // Kind 0 is a polyline. Any other kind fails the test, as stepping by two codes is known
        // to fit polylines only.
        EXPECT_EQ(codes.data[i], 0u);
        ++counts.polylines;
        // Three floats make a point, so a polyline with 6 floats adds 2 points.
        counts.points += codes.data[i + 1] / 3;
    }
    return counts;
}

TEST(VPicturePattern, StandardPictures) {
    RkVPicturePattern* out = reinterpret_cast<RkVPicturePattern*>(&out);
    EXPECT_EQ(RkVPicturePattern::CreateStandard(9, out), 20u);
    EXPECT_EQ(out, nullptr);
    // Kind 3 is refused with another status than kind 9, but the pointer is cleared in both cases.
    EXPECT_EQ(RkVPicturePattern::CreateStandard(3, out), 0xFFFFFFFFu);
    EXPECT_EQ(out, nullptr);

    // Expected totals for one kind, with its first two points as six floats.
    struct Case {
        std::uint32_t kind, polylines, points;
        float first[6];
    };
    const Case cases[] = {
        {7, 17, 54, {1.4632f, 12.2428f, 0.0f, 1.9712f, 16.378f, 0.0f}},
        {8, 8, 46, {25.4003f, 27.7468f, 0.0f, 23.4064f, 27.0102f, 0.0f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RkVPicturePattern::CreateStandard(c.kind, out), 0u);
        const RkgCountedPtr<RkVPicturePattern> pattern(out);
        EXPECT_EQ(pattern->GetReferenceCount(), 1u);
        EXPECT_EQ(pattern->GetKind(), c.kind);
        EXPECT_EQ(pattern->GetSize().x, 25.4);
        EXPECT_EQ(pattern->GetSize().y, 25.4);
        ASSERT_FALSE(pattern->GetPicture().IsNull());
        const RkMarkupTessData& picture = *pattern->GetPicture();
        const PictureCounts counts = CountPolylines(picture);
        EXPECT_EQ(counts.polylines, c.polylines);
        EXPECT_EQ(counts.points, c.points);
        const RkgArray<float>& floats = picture.Floats();
        // Ties the two arrays together: the points counted from the codes must use up the floats
        // exactly, such as 3 * 54 = 162 for kind 7.
        ASSERT_EQ(floats.size, 3 * c.points);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(floats.data[i], c.first[i]) << c.kind << " " << i;
        }
        for (std::uint32_t i = 0; i < floats.size; i += 3) {
            // The limits lie above the nominal 25.4 because some strokes run past the tile: the
            // first point of kind 8 is at 25.4003, 27.7468.
            EXPECT_TRUE(floats.data[i] >= 0.0f && floats.data[i] <= 25.44f) << i;
            EXPECT_TRUE(floats.data[i + 1] >= 0.0f && floats.data[i + 1] <= 29.97f) << i;
        }
    }
    ASSERT_EQ(RkVPicturePattern::CreateStandard(8, out), 0u);
    const RkgCountedPtr<RkVPicturePattern> eight(out);
    // Float 6 is the x of the third point, just behind the six values the table covers.
    EXPECT_EQ(eight->GetPicture()->Floats().data[6], 19.5252f);
}

TEST(VPicturePattern, GivenPicturesAndEquality) {
    RkVPicturePattern* out = nullptr;
    ASSERT_EQ(RkVPicturePattern::CreateStandard(7, out), 0u);
    const RkgCountedPtr<RkVPicturePattern> inch(out);
    RkVPicturePattern small(*inch);
    EXPECT_EQ(small.GetPicture(), inch->GetPicture()) << "the copy shares the picture";
    EXPECT_TRUE(small.IsSame(*inch));

    const RkgCountedPtr<RkMarkupTessData> none;
    // A missing picture gives 200; a picture with a zero width gives 0xFFFFFFFF further down.
    EXPECT_EQ(RkVPicturePattern::CreateFromPicture(none, Point2(1, 1), out), 200u);
    RkgCountedPtr<RkMarkupTessData> picture(new RkMarkupTessData());
    picture->BeginPolyLine();
    picture->AddPolyLinePoint(Point3(0, 0, 0));
    picture->AddPolyLinePoint(Point3(1, 0.5, 0));
    picture->EndPolyLine();
    EXPECT_EQ(RkVPicturePattern::CreateFromPicture(picture, Point2(0, 5), out), 0xFFFFFFFFu);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(RkVPicturePattern::CreateFromPicture(picture, Point2(2, 5), out), 0u);
    const RkgCountedPtr<RkVPicturePattern> given(out);
    // A given picture gets kind 9, the number CreateStandard refuses, so it cannot be mistaken for
    // a standard one.
    EXPECT_EQ(given->GetKind(), 9u);
    EXPECT_EQ(given->GetPicture(), picture);

    // A separate picture object with the same content, so equality has to come from comparing the
    // data and not the pointers.
    RkgCountedPtr<RkMarkupTessData> same(new RkMarkupTessData(*picture));
    ASSERT_EQ(RkVPicturePattern::CreateVPicturePattern(same, Point2(7, 7), out), 0u);
    const RkgCountedPtr<RkVPicturePattern> equal(out);
    EXPECT_TRUE(given->IsSame(*equal)) << "equal floats, size not compared";
    RkgCountedPtr<RkMarkupTessData> other(new RkMarkupTessData());
    other->BeginPolyLine();
    other->AddPolyLinePoint(Point3(0, 0, 0));
    // Differs from the first picture in one coordinate, 0.75 instead of 0.5, with the same codes
    // and size.
    other->AddPolyLinePoint(Point3(1, 0.75, 0));
    other->EndPolyLine();
    ASSERT_EQ(RkVPicturePattern::CreateFromPicture(other, Point2(2, 5), out), 0u);
    const RkgCountedPtr<RkVPicturePattern> differing(out);
    EXPECT_FALSE(given->IsSame(*differing));
    EXPECT_FALSE(given->IsSame(*inch));

    RkVPicturePattern empty;
    RkPattern* copy = nullptr;
    RkPRCBaseWithFileStructure record;
    // The file structure id may be null here. The bare copy shares the picture, as a
    // copy-constructed pattern does.
    ASSERT_EQ(given->SplitPRCBase(nullptr, &copy, record), 0u);
    const RkgCountedPtr<RkPattern> owned(copy);
    EXPECT_TRUE(given->IsSame(*copy));
    EXPECT_EQ(static_cast<const RkVPicturePattern&>(*copy).GetPicture(), picture);
    // A default-built pattern has no picture, and IsSame has to cope with that.
    EXPECT_FALSE(empty.IsSame(*given));
}

}  // namespace

namespace {

TEST_F(FillPatternTest, TexturedSolidPatternOnADrawingPicture) {
    RkgArray<std::uint8_t> bytes;
    for (std::uint8_t b : {1, 2, 3, 4, 5, 6, 7, 8}) {
        bytes.Append(b);
    }
    RkDrwPicture* drawn = nullptr;
    ASSERT_EQ(RkDrwPicture::Create(2, bytes, Point2(10, 5), drawn), 0u);
    const RkgCountedPtr<RkDrwPicture> picture(drawn);
    const double translation[2] = {1, 2};

    RkSolidPattern* out = nullptr;
    // Stores two linked materials in the session, a generic one and a texture application that
    // refers to it. The pattern keeps the index of the application.
    ASSERT_EQ(RkSolidPattern::CreateTextured(picture, translation, 0.0, 2.0, out), 0u);
    const RkgCountedPtr<RkSolidPattern> pattern(out);
    ASSERT_TRUE(pattern->IsMaterial());
    const RkMaterials& materials = Session().Materials();
    const std::uint32_t n = pattern->GetMaterialIndex();
    ASSERT_LT(n, materials.Count());
    const RkMaterial& entry = *materials.Entries().data[n];
    // Checked before the cast below, since static_cast does not test the type and a wrong one
    // would be undefined behaviour.
    ASSERT_TRUE(entry.IsTextureApplication());
    const auto& application = static_cast<const RkTextureApplication&>(entry);
    const std::uint32_t m = application.GetMaterialGenericIndex();
    ASSERT_LT(m, materials.Count());
    const auto& generic = static_cast<const RkMaterialGeneric&>(*materials.Entries().data[m]);
    // The generic material brings no colour of its own, and its intensities are 1.
    EXPECT_EQ(generic.GetColorIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(generic.DiffuseIntensity(), 1.0f);
    EXPECT_EQ(generic.SpecularIntensity(), 1.0f);

    const RkTextureDefinition& definition = *application.GetTextureDefinition();
    EXPECT_EQ(definition.GetPictureIndex(), picture->GetPictureIndex());
    EXPECT_EQ(definition.GetTextureDimension(), 2);
    ASSERT_FALSE(definition.GetMappingType().IsNull());
    EXPECT_EQ(definition.GetMappingType()->GetMappingType(), 1u);
    EXPECT_EQ(definition.GetMappingAttribute(), 1u);
    EXPECT_EQ(definition.GetTextureFunction(), 2u);
    EXPECT_EQ(definition.GetWrappingModeS(), 1u);
    EXPECT_EQ(definition.GetWrappingModeT(), 1u);
    EXPECT_DOUBLE_EQ(definition.GetScaleS(), 20.0) << "the drawing width times the scale";
    // The drawing height is 5, so 5 * 2 = 10, just as the width gives 10 * 2 = 20.
    EXPECT_DOUBLE_EQ(definition.GetScaleT(), 10.0);
    // The translation comes out multiplied by the scale of its axis: 1 * 20 in x and 2 * 10 in y,
    // hence 20 for both.
    EXPECT_DOUBLE_EQ(definition.GetMatrix().GetTranslation().x, 20.0);
    EXPECT_DOUBLE_EQ(definition.GetMatrix().GetTranslation().y, 20.0);

    ASSERT_EQ(RkSolidPattern::CreateTextured(picture, translation, 0.0, 2.0, out), 0u);
    const RkgCountedPtr<RkSolidPattern> again(out);
    EXPECT_EQ(again->GetMaterialIndex(), n) << "the same application, stored once";
    // The second call added neither a generic material nor an application, so the table still
    // holds the two from the first.
    EXPECT_EQ(materials.Count(), 2u);
    // A null picture throws here instead of returning 200. The pointer from the previous call is
    // cleared before that, so no old pattern is left in it.
    EXPECT_THROW(RkSolidPattern::CreateTextured(RkgCountedPtr<RkDrwPicture>(), translation, 0.0, 2.0, out),
                 RkStrongAssertFailed);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
