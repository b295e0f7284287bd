// Line styles answering through the session's colour, material and
// line-pattern tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/RkRgbColors.h"

namespace {

// Stands for "no index" in colour and pattern arguments and is also what a colour lookup returns
// when it finds nothing.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class LineStyleTablesTest : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    // This helper and the two after it set a single index on a default style. Which setter was
    // called decides how the style answers later, so a colour style is not a material style with
    // an empty index.
    static RkCategory1LineStyle MaterialStyle(std::uint32_t material) {
        RkCategory1LineStyle style;
        style.SetLineMaterialIndex(material);
        return style;
    }
    static RkCategory1LineStyle ColorStyle(std::uint32_t color) {
        RkCategory1LineStyle style;
        style.SetLineColorIndex(color);
        return style;
    }
    static RkCategory1LineStyle PatternStyle(std::uint32_t pattern) {
        RkCategory1LineStyle style;
        style.SetLinePatternIndex(pattern);
        return style;
    }
};

TEST_F(LineStyleTablesTest, MaterialStylesResolveThroughTheTable) {
    const RkUuid id(4, 3, 2, 1);
    // The second argument is the diffuse colour index, and it is the 6 that the style reports
    // below as its line colour.
    RkgCountedPtr<RkMaterial> generic(new RkMaterialGeneric(0, 6, 0, 0, 0, 1, 1, 1, 1));
    generic->SetName(u"record");
    ASSERT_EQ(Session().Materials().StoreMaterial(generic, false, &id), 0u);

    EXPECT_EQ(MaterialStyle(0).GetLineColorIndex(), 6u);
    RkgCountedPtr<RkMaterial> material;
    MaterialStyle(0).GetLineMaterial(material);
    // Without an id the caller gets the table's own entry, shared by pointer. With an id it gets a
    // separate copy that carries the name recorded for that file structure.
    EXPECT_EQ(material, Session().Materials().Entries()[0]);
    MaterialStyle(0).GetLineMaterial(material, &id);
    ASSERT_FALSE(material.IsNull());
    EXPECT_NE(material, Session().Materials().Entries()[0]);
    EXPECT_EQ(std::u16string(material->GetName()), u"record");

    // A material index from a damaged file: no colour, no material, no raise.
    EXPECT_EQ(MaterialStyle(5).GetLineColorIndex(), kNone);
    MaterialStyle(5).GetLineMaterial(material);
    EXPECT_TRUE(material.IsNull());
    // The pointer is filled first so that the null afterwards proves the call cleared it, rather
    // than left an already empty pointer alone.
    material = Session().Materials().Entries()[0];
    MaterialStyle(5).GetLineMaterial(material, &id);
    EXPECT_TRUE(material.IsNull());

    // Asking a style that has no material for one is a caller error and raises, unlike an index
    // that is merely out of range, which yields null.
    EXPECT_THROW(ColorStyle(3).GetLineMaterial(material), RkStrongAssertFailed);
    EXPECT_THROW(ColorStyle(3).GetLineMaterial(material, &id), RkStrongAssertFailed);
    EXPECT_THROW(RkCategory1LineStyle().GetLineMaterial(material), RkStrongAssertFailed);
}

TEST_F(LineStyleTablesTest, ColoursAndTheirStandardCodes) {
    RkRgbColors& colors = Session().Colors();
    // Colour indices count components, three to a colour, so the first colour stored sits at 0 and
    // the second at 3.
    colors.StoreColor(0.2f, 0.3f, 0.4f);
    colors.StoreColor(1.0f, 1.0f, 0.0f);
    RkRgbColor color;
    ColorStyle(3).GetRgbColor(color);
    EXPECT_EQ(color.red, 1.0f);
    EXPECT_EQ(color.green, 1.0f);
    EXPECT_EQ(color.blue, 0.0f);
    EXPECT_EQ(ColorStyle(3).GetStandardColorCode(), 5u);
    EXPECT_EQ(ColorStyle(0).GetStandardColorCode(), 1000u);
    // With two colours stored, 4 falls inside a colour and 9 lies past the end. Adding 3 to
    // 0xFFFFFFFD wraps to 0, so a bounds check written as a sum could accept it. These lookups
    // give black without raising.
    for (const std::uint32_t index : {4u, 0xFFFFFFFDu, 9u, kNone}) {
        // Grey is put back before each lookup so that the zeros must come from the call and not
        // from the previous round.
        color = RkRgbColor(0.5f, 0.5f, 0.5f);
        ColorStyle(index).GetRgbColor(color);
        EXPECT_EQ(color.red, 0.0f) << index;
        EXPECT_EQ(color.green, 0.0f) << index;
        EXPECT_EQ(color.blue, 0.0f) << index;
    }
    EXPECT_EQ(ColorStyle(kNone).GetStandardColorCode(), 0u);
    EXPECT_EQ(ColorStyle(kNone).GetLineColorIndex(), kNone);
}

TEST_F(LineStyleTablesTest, DashClassesOfTheStandardEntries) {
    struct Case {
        std::uint32_t entry, kind;
    };
    // Entries 1, 8 and 9 have no dash class and give 0. The class does not follow the entry
    // number: entry 3 gives 4 and entry 4 gives 3.
    const Case cases[] = {{0, 1}, {5, 5}, {6, 2}, {3, 4}, {4, 3}, {8, 0}, {1, 0}, {9, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PatternStyle(c.entry).ClassifyDashPattern(), c.kind) << c.entry;
    }
    RkgArray<float> lengths;
    lengths.Append(1.0f);
    lengths.Append(1.0f);
    lengths.Append(1.0f);
    const RkCategory1LineStyle custom(kNone, false, lengths, 0.5f, 255, false);
    // Constructing the style also stores its pattern in the session's table, directly after
    // entries 0 to 9.
    EXPECT_EQ(custom.GetLinePatternIndex(), 10u);
    EXPECT_EQ(custom.ClassifyDashPattern(), 0u);
}

TEST_F(LineStyleTablesTest, VectorPictureStylesUseTheSolidEntry) {
    RkCategory1LineStyle style;
    style.SetTransparency(128);
    style.SetVPictureIndex(5);
    // Comparing addresses shows that the reference overload returns the table's entry itself. The
    // overload that fills a caller's pattern is checked by its data instead.
    EXPECT_EQ(&style.GetLinePattern(), &Session().LinePatterns().Patterns()[0]);
    EXPECT_EQ(style.ClassifyDashPattern(), 1u);
    RkLinePattern copy;
    style.GetLinePattern(copy, nullptr);
    EXPECT_TRUE(copy.HasSameData(Session().LinePatterns().Patterns()[0]));

    // Count() is the first index past the end. Patterns are stricter than colours and materials
    // here: a bad index raises in every one of these calls.
    const RkCategory1LineStyle past = PatternStyle(Session().LinePatterns().Count());
    EXPECT_THROW(past.GetLinePattern(), RkStrongAssertFailed);
    EXPECT_THROW(past.ClassifyDashPattern(), RkStrongAssertFailed);
    EXPECT_THROW(past.GetLinePattern(copy, nullptr), RkStrongAssertFailed);
}

}  // namespace
