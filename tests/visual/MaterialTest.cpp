// The material kinds: colour look-ups through the session colour table, index
// lists and their remapping, data equality, clones and the split of the PRC
// base part.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "support/SessionTest.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterialCatiav5.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterialProe.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::test::SessionTest;

// Plays two parts here: as an index it names no colour, and as a return value it is the failure
// status of UpdateColorIndices and SplitPRCBase, whose success is 0.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Keeps the order and any duplicates, since the remapping pairs two such lists by position.
RkgArray<std::uint32_t> Indices(std::initializer_list<std::uint32_t> values) {
    RkgArray<std::uint32_t> array;
    for (const std::uint32_t value : values) {
        array.Append(value);
    }
    return array;
}

// The size check comes first because ASSERT_EQ leaves this helper on a mismatch, which keeps the
// loop from reading past the array. It leaves only the helper; the calling test goes on.
void ExpectIndices(const RkgArray<std::uint32_t>& array, std::initializer_list<std::uint32_t> expected) {
    ASSERT_EQ(array.size, expected.size());
    std::uint32_t i = 0;
    for (const std::uint32_t value : expected) {
        // The index moves on inside the comparison, so the message, built afterwards, subtracts
        // one to name the element compared.
        EXPECT_EQ(array.data[i++], value) << "at " << i - 1;
    }
}

// Compares floats exactly, without a tolerance. Expected values must therefore come from the same
// float literals or the same float arithmetic as the material uses.
void ExpectColor(const RkRgbColor& color, float red, float green, float blue) {
    EXPECT_EQ(color.red, red);
    EXPECT_EQ(color.green, green);
    EXPECT_EQ(color.blue, blue);
}

// Stores the colours given and answers the session table.
RkRgbColors& StoreColors(std::initializer_list<RkRgbColor> colors) {
    // RequireSession needs a running session, so this helper belongs in tests built on the session
    // fixture.
    RkRgbColors& table = palvex::detail::RequireSession().Colors();
    for (const RkRgbColor& color : colors) {
        // Distinct colours take indices three apart in the order given: the first is found under
        // 0, the second under 3, the third under 6.
        table.StoreColor(color);
    }
    return table;
}

// A missing name is a null pointer, from which no std::u16string may be built, so it is turned
// into a visible marker first.
std::u16string NameOf(const RkPRCBase& entity) {
    return entity.GetName() == nullptr ? std::u16string(u"<none>") : std::u16string(entity.GetName());
}

class MaterialTest : public SessionTest {};

TEST_F(MaterialTest, DefaultGenericAnswersNothing) {
    // With a colour in the table, the failed look-ups below come from the material's missing
    // indices and not from an empty table.
    StoreColors({RkRgbColor(0.1f, 0.2f, 0.3f)});
    const RkMaterialGeneric material;
    using ArrayQuery = bool (RkMaterial::*)(float*) const;
    using ColorQuery = RkRgbColor (RkMaterial::*)() const;
    // Pairs the two forms of each query: one reports failure and leaves the caller's array alone,
    // the other has no way to report it and answers black.
    const std::pair<ArrayQuery, ColorQuery> pairs[] = {
        {&RkMaterial::AmbientColor, &RkMaterial::Ambient},
        {&RkMaterial::DiffuseColor, &RkMaterial::Diffuse},
        {&RkMaterial::EmissiveColor, &RkMaterial::Emissive},
        {&RkMaterial::SpecularColor, &RkMaterial::Specular},
    };
    for (const auto& [arrayQuery, colorQuery] : pairs) {
        // 7.0 is a marker that no look-up here would write, so finding it afterwards proves the
        // array was left untouched.
        float rgb[3] = {7.0f, 7.0f, 7.0f};
        EXPECT_FALSE((material.*arrayQuery)(rgb));
        EXPECT_EQ(rgb[0], 7.0f);
        EXPECT_EQ(rgb[2], 7.0f);
        ExpectColor((material.*colorQuery)(), 0.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ(material.GetColorIndex(), kNone);
    EXPECT_EQ(material.Shininess(), 0.0f);
    EXPECT_EQ(material.AmbientIntensity(), 1.0f);
    EXPECT_EQ(material.DiffuseIntensity(), 1.0f);
    EXPECT_EQ(material.EmissiveIntensity(), 1.0f);
    EXPECT_EQ(material.SpecularIntensity(), 1.0f);
    // The list starts with a 5 in it to show that GetColorIndices replaces the content instead of
    // appending: it ends empty, with a count of 0.
    RkgArray<std::uint32_t> indices = Indices({5});
    EXPECT_EQ(material.GetColorIndices(indices), 0u);
    EXPECT_EQ(indices.size, 0u);
    EXPECT_EQ(material.GetPRCType(), 702u);
    EXPECT_EQ(material.GetType(), 1001602u);
    // IsOfType accepts more than the material's own code 1001602. Among the others is 1001604,
    // which GetType answers for a Proe material, while 1001603 is refused.
    for (const std::uint32_t type : {1001602u, 1001604u, 1000044u, 1000040u}) {
        EXPECT_TRUE(material.IsOfType(type)) << type;
    }
    EXPECT_FALSE(material.IsOfType(1001603));
    EXPECT_TRUE(material.HasGraphicProperties());
    EXPECT_FALSE(material.HasPhysicalProperties());
}

TEST_F(MaterialTest, GenericFromColoursStoresEachColour) {
    // The default colour is passed for both ambient and emissive and gets index 0 each time, so
    // equal colours share one entry. Red then takes 3 and white 6.
    const RkMaterialGeneric material(RkRgbColor(), RkRgbColor(1, 0, 0), RkRgbColor(), RkRgbColor(1, 1, 1), 0.5f,
                                     0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(material.AmbientRgbIndex(), 0u);
    EXPECT_EQ(material.DiffuseRgbIndex(), 3u);
    EXPECT_EQ(material.EmissiveRgbIndex(), 0u);
    EXPECT_EQ(material.SpecularRgbIndex(), 6u);
    // For a generic material the single colour index is the diffuse one: ambient and emissive are
    // 0 and specular is 6, so 3 can only come from diffuse.
    EXPECT_EQ(material.GetColorIndex(), 3u);
    ExpectColor(material.Diffuse(), 1.0f, 0.0f, 0.0f);
    ExpectColor(material.Specular(), 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(material.Shininess(), 0.5f);
    EXPECT_EQ(material.SpecularIntensity(), 0.4f);
    // Four colours went in but one was a repeat, which leaves three entries. ColorCount counts
    // colours, not index steps.
    EXPECT_EQ(palvex::detail::RequireSession().Colors().ColorCount(), 3u);
}

TEST_F(MaterialTest, GenericColourIndicesMustNameAColour) {
    StoreColors({RkRgbColor(0.1f, 0.2f, 0.3f), RkRgbColor(0.4f, 0.5f, 0.6f), RkRgbColor(0.7f, 0.8f, 0.9f)});
    struct Case {
        std::uint32_t index;
        bool found;
    };
    // Three colours make 0, 3 and 6 the valid indices. 4 lies inside the table but between two
    // colours, and 9 is the first multiple of three past the end. kNone is itself divisible by
    // three, so only the range check stops it, and 0x80000000 would pass that check if it were
    // made on signed numbers.
    const Case cases[] = {{0, true}, {6, true}, {4, false}, {9, false}, {kNone, false}, {0x80000000, false}};
    for (const Case& c : cases) {
        const RkMaterialGeneric material(c.index, kNone, kNone, kNone, 0, 1, 1, 1, 1);
        float rgb[3] = {-1.0f, -1.0f, -1.0f};
        EXPECT_EQ(material.AmbientColor(rgb), c.found) << c.index;
        // No stored colour has a component of -1, so a changed first element means the array was
        // written, which must happen exactly when the look-up succeeds.
        EXPECT_EQ(rgb[0] != -1.0f, c.found) << c.index;
    }
    // Ambient and diffuse share index 3, emissive has none and specular is 0. The list names each
    // used index once, in field order, and skips kNone, giving 3 and 0.
    const RkMaterialGeneric shared(3, 3, kNone, 0, 0, 1, 1, 1, 1);
    RkgArray<std::uint32_t> indices;
    shared.GetColorIndices(indices);
    ExpectIndices(indices, {3, 0});
}

TEST_F(MaterialTest, UpdateMapsEachFieldOnce) {
    RkMaterialGeneric material(3, 6, kNone, kNone, 0, 1, 1, 1, 1);
    // The target of the first pair is the source of the second. Ambient goes from 3 to 6 and must
    // stop there; applying the pairs one after the other to the field would carry it on to 9. No
    // colour is stored in this test, so the mapping works on the index numbers alone.
    EXPECT_EQ(material.UpdateColorIndices(Indices({3, 6}), Indices({6, 9})), 0u);
    EXPECT_EQ(material.AmbientRgbIndex(), 6u);
    EXPECT_EQ(material.DiffuseRgbIndex(), 9u);
    EXPECT_EQ(material.EmissiveRgbIndex(), kNone);
    // Two old indices against one new one cannot be paired, so the call fails before changing a
    // field: 6 and 9 are still in place.
    EXPECT_EQ(material.UpdateColorIndices(Indices({6, 9}), Indices({0})), kNone);
    EXPECT_EQ(material.AmbientRgbIndex(), 6u);
    EXPECT_EQ(material.DiffuseRgbIndex(), 9u);

    RkMaterialProe proe(3, 1, 1, 6, 1, 0);
    // The same chain in reverse pair order: 6 becomes 3 and 3 becomes 12. If the pairs were
    // applied in turn, both fields would end at 12 and the list would hold a single index.
    EXPECT_EQ(proe.UpdateColorIndices(Indices({6, 3}), Indices({3, 12})), 0u);
    RkgArray<std::uint32_t> indices;
    proe.GetColorIndices(indices);
    ExpectIndices(indices, {12, 3});
    RkMaterialCatiav5 catia(3, 1.0);
    EXPECT_EQ(catia.UpdateColorIndices(Indices({0, 3}), Indices({30, 33})), 0u);
    EXPECT_EQ(catia.GetColorIndex(), 33u);
}

TEST_F(MaterialTest, DataEqualityPerKind) {
    RkMaterialGeneric named(0, 3, kNone, kNone, 0.5f, 1, 1, 1, 1);
    named.SetName(u"a");
    RkMaterialGeneric other(0, 3, kNone, kNone, 0.5f, 1, 1, 1, 1);
    other.SetName(u"b");
    // The flag set to true leaves the PRC base part, here the name, out of the comparison. With
    // false, and with operator==, the names must match as well.
    EXPECT_TRUE(named.IsSame(other, true));
    EXPECT_FALSE(named.IsSame(other, false));
    EXPECT_FALSE(named == other);
    other.SetName(u"a");
    EXPECT_TRUE(named == other);
    const RkMaterialGeneric shinier(0, 3, kNone, kNone, 0.6f, 1, 1, 1, 1);
    EXPECT_FALSE(shinier.IsSame(named, true));

    const RkMaterialCatiav5 catia(3, 7.8);
    EXPECT_TRUE(catia.IsSame(RkMaterialCatiav5(3, 7.8), false));
    // The two densities differ as doubles but round to the same float, so this fails if the
    // density is ever stored or compared in single precision.
    EXPECT_FALSE(catia.IsSame(RkMaterialCatiav5(3, 7.80000001), false));
    const RkMaterialProe proe(3, 0.5f, 0.25f, 0, 2.0f, 1.0f);
    EXPECT_TRUE(proe.IsSame(RkMaterialProe(3, 0.5f, 0.25f, 0, 2.0f, 1.0f), false));
    EXPECT_FALSE(proe.IsSame(RkMaterialProe(3, 0.5f, 0.25f, 0, 2.0f, 1.5f), false));
    // Kinds never match each other, whatever their fields.
    EXPECT_FALSE(catia.IsSame(RkMaterialGeneric(3, kNone, kNone, kNone, 0, 1, 1, 1, 1), true));
    // Two default materials hold no colours at all, yet the different kind alone makes them
    // unequal.
    EXPECT_FALSE(RkMaterialGeneric().IsSame(RkMaterialProe(), true));
    EXPECT_FALSE(proe.IsSame(catia, true));
}

TEST_F(MaterialTest, ProeScalesItsColours) {
    StoreColors({RkRgbColor(0.5f, 0.2f, 1.0f)});
    const RkMaterialProe material(0, 0.5f, 0.25f, 0, 2.0f, 3.0f);
    // Each colour is the stored one times its own coefficient. The expected values are written as
    // products so that they round just as the material's arithmetic does.
    ExpectColor(material.Ambient(), 0.5f * 0.5f, 0.2f * 0.5f, 1.0f * 0.5f);
    ExpectColor(material.Diffuse(), 0.5f * 0.25f, 0.2f * 0.25f, 1.0f * 0.25f);
    // A coefficient above 1 is not clamped: blue comes out as 2.0.
    ExpectColor(material.Specular(), 0.5f * 2.0f, 0.2f * 2.0f, 1.0f * 2.0f);
    float rgb[3] = {9.0f, 9.0f, 9.0f};
    // Emissive differs from the other queries: it succeeds and writes black, although the material
    // has no emissive index.
    EXPECT_TRUE(material.EmissiveColor(rgb));
    EXPECT_EQ(rgb[0], 0.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    RkgArray<std::uint32_t> indices;
    material.GetColorIndices(indices);
    // Both index arguments are 0, and the shared index is listed once.
    ExpectIndices(indices, {0});
    EXPECT_EQ(material.GetModellerType(), 16u);
    EXPECT_EQ(material.GetType(), 1001604u);
    EXPECT_EQ(material.Shininess(), 3.0f);
    EXPECT_EQ(material.AmbientCoefficient(), 0.5f);

    // A colour index past the table is not read.
    const RkMaterialProe outside(9, 0.5f, 0.25f, kNone, 2.0f, 3.0f);
    float untouched[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(outside.AmbientColor(untouched));
    EXPECT_FALSE(outside.SpecularColor(untouched));
    EXPECT_EQ(untouched[0], 9.0f);
    ExpectColor(outside.Diffuse(), 0.0f, 0.0f, 0.0f);
    // Must stay the last use of the array, because emissive succeeds even here and overwrites the
    // markers checked above.
    EXPECT_TRUE(outside.EmissiveColor(untouched));
}

TEST_F(MaterialTest, CatiaV5AnswersAmbientAndDensityOnly) {
    StoreColors({RkRgbColor(0.1f, 0.1f, 0.1f), RkRgbColor(0.2f, 0.4f, 0.6f)});
    const RkMaterialCatiav5 material(3, 7.8);
    ExpectColor(material.Ambient(), 0.2f, 0.4f, 0.6f);
    float rgb[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(material.DiffuseColor(rgb));
    EXPECT_FALSE(material.SpecularColor(rgb));
    EXPECT_FALSE(material.EmissiveColor(rgb));
    EXPECT_EQ(rgb[0], 9.0f);
    double density = 0.0;
    EXPECT_TRUE(material.Density(density));
    EXPECT_EQ(density, 7.8);
    EXPECT_FALSE(material.HasGraphicProperties());
    EXPECT_TRUE(material.HasPhysicalProperties());
    EXPECT_EQ(material.GetModellerType(), 3u);
    EXPECT_EQ(material.Shininess(), 0.0f);
    EXPECT_EQ(material.DiffuseIntensity(), 1.0f);

    // Both values are multiples of three, so only the range check can refuse them: with two
    // colours stored the valid indices are 0 and 3.
    for (const std::uint32_t index : {kNone, 9u}) {
        const RkMaterialCatiav5 outside(index, 7.8);
        float untouched[3] = {9.0f, 9.0f, 9.0f};
        EXPECT_FALSE(outside.AmbientColor(untouched)) << index;
        EXPECT_EQ(untouched[1], 9.0f) << index;
        ExpectColor(outside.Ambient(), 0.0f, 0.0f, 0.0f);
    }
}

TEST_F(MaterialTest, DensityClonesAndSplits) {
    double density = 4.5;
    // A kind without a density answers false and leaves the caller's variable alone, so 4.5
    // survives all three calls.
    EXPECT_FALSE(RkMaterialGeneric().Density(density));
    EXPECT_FALSE(RkMaterialProe().Density(density));
    EXPECT_FALSE(RkMaterial().Density(density));
    EXPECT_EQ(density, 4.5);

    // The objects are deleted through RkMaterial pointers, which relies on that class having a
    // virtual destructor.
    std::unique_ptr<RkMaterial> kinds[] = {
        std::make_unique<RkMaterialGeneric>(0, 3, kNone, kNone, 0.5f, 1, 1, 1, 1),
        std::make_unique<RkMaterialCatiav5>(3, 7.8),
        std::make_unique<RkMaterialProe>(3, 0.5f, 0.25f, 0, 2.0f, 1.0f),
    };
    const RkUuid id(1, 2, 3, 4);
    for (const auto& material : kinds) {
        material->SetName(u"steel");
        material->Identifiers().CadIdentifier = 17;
        // Clone hands over an object with a reference count of 0, so the caller must take
        // ownership; the unique_ptr does so here.
        const std::unique_ptr<RkMaterial> clone(material->Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetReferenceCount(), 0u);
        EXPECT_EQ(NameOf(*clone), u"steel");
        EXPECT_TRUE(clone->IsSame(*material, false));

        RkMaterial* copy = nullptr;
        RkPRCBaseWithFileStructure record;
        // The split divides the material in two: the copy gets the data without name or
        // identifiers, and the record gets those together with the file structure id.
        EXPECT_EQ(material->SplitPRCBase(&id, &copy, record), 0u);
        // Ownership is taken before the null check, so a later early return cannot leak the copy.
        const std::unique_ptr<RkMaterial> owned(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetReferenceCount(), 0u);
        EXPECT_FALSE(copy->HasName());
        EXPECT_EQ(copy->Identifiers().CadIdentifier, 0u);
        EXPECT_TRUE(copy->IsSame(*material, true));
        EXPECT_EQ(NameOf(record), u"steel");
        EXPECT_EQ(record.Identifiers().CadIdentifier, 17u);
        EXPECT_EQ(record.GetFileStructureUuid(), id);
    }

    // A plain RkMaterial has no data of a kind. Splitting it fails and leaves both outputs as they
    // were, it cannot be cloned, and it does not even equal itself.
    const RkMaterial base;
    RkMaterial* copy = nullptr;
    RkPRCBaseWithFileStructure record;
    EXPECT_EQ(base.SplitPRCBase(&id, &copy, record), kNone);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(record.GetFileStructureUuid(), RkUuid());
    EXPECT_FALSE(base.IsSame(base, true));
    EXPECT_EQ(base.Clone(), nullptr);
}

}  // namespace
