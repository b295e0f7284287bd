// Texture applications: materials answering through their material generic,
// their creators, and their place among the other material kinds.

#include <gtest/gtest.h>

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace {

// Serves both as the index for none and as the failure result of the Create calls.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class TextureApplicationTest : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    // Colours 0 = (0.1, 0.2, 0.3), 3 = (0.4, 0.5, 0.6), 6 = (1, 0, 0); then
    // materials 0 and 1 as fillers and the generic at 2 with diffuse 6.
    static void StoreGenericAtTwo() {
        Session().Colors().StoreColor(0.1f, 0.2f, 0.3f);
        Session().Colors().StoreColor(0.4f, 0.5f, 0.6f);
        Session().Colors().StoreColor(1.0f, 0.0f, 0.0f);
        RkMaterials& materials = Session().Materials();
        materials.StoreMaterial(new RkMaterialGeneric(0, 0, 0, 0, 1, 1, 1, 1, 1), false, nullptr);
        materials.StoreMaterial(new RkMaterialGeneric(3, 3, 3, 3, 1, 1, 1, 1, 1), false, nullptr);
        // The colour offsets come in the order ambient, diffuse, emissive, specular, followed by
        // shininess and the four intensities in that same order. The values differ wherever a test
        // reads them, so swapped fields would show.
        ASSERT_EQ(materials.StoreMaterial(new RkMaterialGeneric(3, 6, 0, 3, 0.25f, 0.5f, 0.6f, 0.7f, 0.8f), false,
                                          nullptr),
                  2u);
    }

    static std::uint32_t StoreDefinition() {
        // Held by a counted pointer during the call, so the definition stays valid whatever the
        // table does with it. The result is its index, 0 in an empty table.
        RkgCountedPtr<RkTextureDefinition> definition(new RkTextureDefinition);
        return Session().TextureDefinitions().StoreTextureDefinition(definition, nullptr);
    }
};

void ExpectEmptyAnswers(const RkMaterial& material) {
    EXPECT_EQ(material.GetColorIndex(), kNone);
    // Filled with 9 beforehand, so the check after the four refused calls shows that a failed
    // query leaves the caller's buffer alone.
    float rgb[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(material.AmbientColor(rgb));
    EXPECT_FALSE(material.DiffuseColor(rgb));
    EXPECT_FALSE(material.EmissiveColor(rgb));
    EXPECT_FALSE(material.SpecularColor(rgb));
    EXPECT_EQ(rgb[0], 9.0f);
    EXPECT_EQ(material.Ambient().red, 0.0f);
    EXPECT_EQ(material.Diffuse().red, 0.0f);
    EXPECT_EQ(material.Shininess(), 0.0f);
    // The intensities fall back to 1 and not to 0 like the colours and the shininess.
    EXPECT_EQ(material.AmbientIntensity(), 1.0f);
    EXPECT_EQ(material.SpecularIntensity(), 1.0f);
}

TEST_F(TextureApplicationTest, DefaultAnswersNothingAndTheSharedDefinition) {
    const RkTextureApplication application;
    ExpectEmptyAnswers(application);
    const RkTextureDefinition* const definition = application.GetTextureDefinition();
    ASSERT_NE(definition, nullptr);
    // Another application, without a definition of its own and with a generic index that leads
    // nowhere, returns the same pointer. The fallback is one shared object, so callers never get
    // null here and must not change it for one application alone.
    EXPECT_EQ(definition, RkTextureApplication(5).GetTextureDefinition());
    EXPECT_EQ(definition->GetPictureIndex(), kNone);
    EXPECT_EQ(application.GetApplyingMode(), 0);
    EXPECT_TRUE(application.IsTextureApplication());
    EXPECT_EQ(application.GetModellerType(), 0u);
    EXPECT_EQ(application.GetType(), 1001611u);
    // A texture application is also a material, so it answers 1001604 besides the two ids of the
    // common bases.
    for (const std::uint32_t type : {1001611u, 1001604u, 1000044u, 1000040u}) {
        EXPECT_TRUE(application.IsOfType(type)) << type;
    }
    EXPECT_FALSE(application.IsOfType(1001602));
    EXPECT_EQ(application.GetPRCType(), 711u);
    EXPECT_EQ(application.UVCoordinatesIndex(), kNone);
    EXPECT_EQ(application.GetNextTextureApplicationIndex(), kNone);
}

TEST_F(TextureApplicationTest, AnswersThroughItsMaterialGeneric) {
    StoreGenericAtTwo();
    const RkTextureApplication application(2);
    // The colour index of a material is its diffuse one, here 6, which is red.
    EXPECT_EQ(application.GetColorIndex(), 6u);
    EXPECT_EQ(application.Diffuse().red, 1.0f);
    // Two lookups in a row: the application leads to material 2, whose ambient offset 3 leads to
    // (0.4, 0.5, 0.6), and green is 0.5.
    EXPECT_EQ(application.Ambient().green, 0.5f);
    float rgb[3] = {};
    EXPECT_TRUE(application.EmissiveColor(rgb));
    EXPECT_EQ(rgb[2], 0.3f);
    EXPECT_EQ(application.Specular().blue, 0.6f);
    EXPECT_EQ(application.Shininess(), 0.25f);
    EXPECT_EQ(application.AmbientIntensity(), 0.5f);
    EXPECT_EQ(application.DiffuseIntensity(), 0.6f);
    EXPECT_EQ(application.EmissiveIntensity(), 0.7f);
    EXPECT_EQ(application.SpecularIntensity(), 0.8f);

    // Over another application: no chain is followed.
    const std::uint32_t at = Session().Materials().StoreMaterial(new RkTextureApplication(2), false, nullptr);
    // The index is valid but names another application and not a generic, so the answers are the
    // empty ones. Following it further could loop if applications referred to each other.
    ExpectEmptyAnswers(RkTextureApplication(at));
    // One past the last material: an index that leads nowhere gives empty answers and does not
    // raise.
    ExpectEmptyAnswers(RkTextureApplication(Session().Materials().Count()));
}

TEST_F(TextureApplicationTest, CreateFromIndices) {
    StoreGenericAtTwo();
    const std::uint32_t definition = StoreDefinition();
    RkTextureApplication* out = nullptr;
    // The number of definitions is the first index that is not valid.
    const std::uint32_t count = Session().TextureDefinitions().Count();
    EXPECT_EQ(RkTextureApplication::Create(2, count, 4, out), kNone);
    EXPECT_EQ(out, nullptr);
    // Materials 0 to 2 exist, so 3 is the first bad generic index. This form checks both the
    // material and the definition before it makes anything.
    EXPECT_EQ(RkTextureApplication::Create(3, definition, 4, out), kNone);
    EXPECT_EQ(RkTextureApplication::Create(kNone, definition, 4, out), kNone);
    ASSERT_EQ(RkTextureApplication::Create(2, definition, 4, out), 0u);
    // Create hands over an object without a holder; the caller has to hold it at once or it is
    // lost. The count of 1 below is this pointer alone.
    const RkgCountedPtr<RkMaterial> held(out);
    EXPECT_EQ(out->GetReferenceCount(), 1u);
    EXPECT_EQ(out->GetTextureDefinitionIndex(), definition);
    EXPECT_EQ(out->UVCoordinatesIndex(), 4u);
    // The application returns the table's own entry and not a copy of it.
    EXPECT_EQ(out->GetTextureDefinition(), Session().TextureDefinitions().Entries()[0].GetPointer());
}

TEST_F(TextureApplicationTest, CreateOverANewDefinition) {
    const RkgArray<double> none;
    const RkgArray<std::uint8_t> noComponents;
    // Starts as a non-null value that must not be followed, so the null found afterwards proves
    // that Create resets the output even when it fails.
    RkTextureApplication* out = reinterpret_cast<RkTextureApplication*>(1);
    // One byte less than the 12 that the same picture arguments are accepted with further down.
    // The size is checked before storing, so the definition table stays empty.
    const RkgArray<std::uint8_t> tooShort(11);
    EXPECT_EQ(RkTextureApplication::Create(2, 4, tooShort, 2, 2, 2, 0, 0, nullptr, 1, none, noComponents, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, out),
              kNone);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Session().TextureDefinitions().Count(), 0u);
    // This form reports its failure as 20 and not as kNone, so callers should test for 0 and not
    // for one particular error value.
    EXPECT_EQ(RkTextureApplication::Create(2, 2, RkString(u"t"), 2, 0, 0, nullptr, 1, none, noComponents, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, out),
              20u);
    EXPECT_EQ(out, nullptr);

    const RkgArray<std::uint8_t> bitmap(12);
    // No material was stored in this test, yet index 2 is accepted: the forms that build a
    // definition record the generic index without looking it up.
    ASSERT_EQ(RkTextureApplication::Create(2, 4, bitmap, 2, 2, 2, 0, 0, nullptr, 1, none, noComponents, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0x02, 0, 0, 1, 1, nullptr, out),
              0u);
    const RkgCountedPtr<RkMaterial> first(out);
    EXPECT_EQ(out->GetMaterialGenericIndex(), 2u);
    EXPECT_EQ(out->GetTextureDefinitionIndex(), 0u);
    EXPECT_TRUE(out->HasApplyingMode(0x02));
    EXPECT_EQ(out->GetTextureDefinition()->GetPicture().Width(), 2u);

    const std::uint32_t picture = out->GetTextureDefinition()->GetPictureIndex();
    // Starts from the index of the stored picture and leaves the other definition values as
    // before, so the table finds the existing definition. Only the generic index differs, and that
    // belongs to the application.
    ASSERT_EQ(RkTextureApplication::Create(5, picture, 2, 0, 0, nullptr, 1, none, noComponents, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0x02, 0, 0, 1, 1, nullptr, out),
              0u);
    const RkgCountedPtr<RkMaterial> second(out);
    // The same definition content: one entry.
    EXPECT_EQ(out->GetTextureDefinitionIndex(), 0u);
    EXPECT_EQ(Session().TextureDefinitions().Count(), 1u);
}

TEST_F(TextureApplicationTest, AmongTheMaterialKinds) {
    RkTextureApplication a(2);
    RkTextureApplication b(2);
    a.SetName(u"a");
    b.SetName(u"b");
    // With true the names are left out of the comparison, with false they count. The next change
    // shows that the UV index counts as data.
    EXPECT_TRUE(a.IsSame(b, true));
    EXPECT_FALSE(a.IsSame(b, false));
    b.SetUVCoordinatesIndex(1);
    EXPECT_FALSE(a.IsSame(b, true));
    const RkMaterialGeneric generic;
    const RkTextureApplication plain;
    // Asked from both sides, since each class has its own comparison and both have to refuse the
    // other kind.
    EXPECT_FALSE(generic.IsSame(plain, true));
    EXPECT_FALSE(plain.IsSame(generic, true));

    RkgArray<std::uint32_t> indices;
    // Filled beforehand, so the size of 0 afterwards shows that the call empties the list. An
    // application has no colours of its own to report.
    indices.Append(3);
    EXPECT_EQ(a.GetColorIndices(indices), 0u);
    EXPECT_EQ(indices.size, 0u);
    RkgArray<std::uint32_t> two;
    two.Append(1);
    two.Append(2);
    // Succeeds without doing anything: the two indices given are not taken over, and the generic
    // index stays 2.
    EXPECT_EQ(a.UpdateColorIndices(two, indices), 0u);
    EXPECT_EQ(a.GetMaterialGenericIndex(), 2u);

    const RkgCountedPtr<RkMaterial> clone(a.Clone());
    // Compared with names included, so the clone has to carry the name as well as the data.
    EXPECT_TRUE(clone->IsSame(a, false));

    // The material table stores it, but never matches it by its records.
    const RkUuid id(1, 1, 1, 1);
    const std::uint32_t at = palvex::detail::RequireSession().Materials().StoreMaterial(new RkTextureApplication(a),
                                                                                      false, &id);
    // The search object has no name, yet the stored entry is found: this lookup goes by data. The
    // call below has equal data too but answers -1, so no record is added to an application that
    // way.
    EXPECT_EQ(palvex::detail::RequireSession().Materials().FindMaterial(new RkTextureApplication(2)),
              static_cast<std::int32_t>(at));
    EXPECT_EQ(palvex::detail::RequireSession().Materials().FindAndAddPRCBase(a, &id), -1);
    RkgCountedPtr<RkMaterial> copy;
    // With the id it was stored under, the copy gets its name back, and it keeps the class of the
    // stored entry.
    palvex::detail::RequireSession().Materials().GetMaterialCopy(copy, static_cast<std::int32_t>(at), &id);
    EXPECT_TRUE(copy->IsTextureApplication());
    EXPECT_EQ(std::u16string(copy->GetName()), u"a");
}

}  // namespace
