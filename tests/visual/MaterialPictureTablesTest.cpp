// The session's material and picture tables: one entry per content, the
// records of each file structure beside it, copies dressed in them, and the
// one-step picture creators.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"

namespace {

constexpr RkUuid kIdA(1, 0, 0, 0);
constexpr RkUuid kIdB(2, 0, 0, 0);

// An unnamed entity returns a null name, which must not reach the u16string constructor. The
// marker text also keeps "no name" distinct in failure messages.
std::u16string NameOf(const RkPRCBase& entity) {
    return entity.GetName() == nullptr ? std::u16string(u"<none>") : std::u16string(entity.GetName());
}

// The diffuse index is what makes the content differ: two calls with 3 give separate objects that
// the table treats as one material. The name does not count as content.
RkgCountedPtr<RkMaterial> Generic(std::uint32_t diffuse, const RkWChar* name = nullptr) {
    RkgCountedPtr<RkMaterial> material(new RkMaterialGeneric(0, diffuse, 0, 0, 0.5f, 1, 1, 1, 1));
    if (name != nullptr) {
        material->SetName(name);
    }
    return material;
}

// Twelve bytes are 2 x 2 pixels at three bytes each, which format 4 accepts. The last byte sets
// one picture's content apart from another's.
RkgCountedPtr<RkPicture> Bitmap(std::uint8_t last, const RkWChar* name = nullptr) {
    RkgArray<std::uint8_t> bytes(12);
    bytes.data[11] = last;
    RkgCountedPtr<RkPicture> picture;
    // A fatal ASSERT needs a function returning void, so this helper can use only EXPECT and will
    // still return the pointer after a failure.
    EXPECT_EQ(RkPicture::Create(4, bytes, 2, 2, picture), 0u);
    if (name != nullptr) {
        picture->SetName(name);
    }
    return picture;
}

class MaterialPictureTablesTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // The base SetUp has to run before the tables are fetched from the session. Both pointers
        // are borrowed and are not released by the fixture.
        SessionTest::SetUp();
        materialsTable = &palvex::detail::RequireSession().Materials();
        picturesTable = &palvex::detail::RequireSession().Pictures();
    }

    RkMaterials* materialsTable = nullptr;
    RkPictures* picturesTable = nullptr;
};

TEST_F(MaterialPictureTablesTest, MaterialsKeepOneEntryAndEachFileStructuresRecord) {
    const RkgCountedPtr<RkMaterial> first = Generic(3);
    const std::uint32_t index = materialsTable->StoreMaterial(first, false, nullptr);
    EXPECT_EQ(materialsTable->StoreMaterial(first, false, nullptr), index);
    // A separate object with equal content finds the same entry, so the lookup goes by content and
    // not by pointer.
    EXPECT_EQ(materialsTable->StoreMaterial(Generic(3), false, nullptr), index);
    EXPECT_EQ(materialsTable->Count(), 1u);

    // B is stored before A, yet the list below reads A, B. Records are kept in order of id, not of
    // arrival.
    const std::uint32_t named = materialsTable->StoreMaterial(Generic(6, u"from B"), true, &kIdB);
    EXPECT_EQ(materialsTable->StoreMaterial(Generic(6, u"from A"), true, &kIdA), named);
    EXPECT_EQ(materialsTable->Count(), 2u);
    // This is a reference into the table, so the later size check sees the list as it then stands.
    // It is last read before the next new material is stored.
    const RkPRCBaseDataList& list = materialsTable->BaseDataLists()[static_cast<std::int32_t>(named)];
    ASSERT_EQ(list.size, 2u);
    EXPECT_EQ(list.data[0].GetFileStructureUuid(), kIdA);
    EXPECT_EQ(list.data[1].GetFileStructureUuid(), kIdB);
    // A material stored under an id leaves its name in that id's record. The shared entry stays
    // nameless, and GetMaterialCopy puts the right name back.
    EXPECT_FALSE(materialsTable->Entries()[static_cast<std::int32_t>(named)]->HasName());
    RkgCountedPtr<RkMaterial> copy;
    EXPECT_EQ(NameOf(*materialsTable->GetMaterialCopy(copy, static_cast<std::int32_t>(named), &kIdA)), u"from A");
    EXPECT_EQ(NameOf(*materialsTable->GetMaterialCopy(copy, static_cast<std::int32_t>(named), &kIdB)), u"from B");
    // A count of one means the copy belongs to the caller alone, so changing it cannot touch the
    // table's entry.
    EXPECT_EQ(copy->GetReferenceCount(), 1u);

    // The same id again: the first record stays.
    EXPECT_EQ(materialsTable->StoreMaterial(Generic(6, u"again"), true, &kIdA), named);
    EXPECT_EQ(NameOf(*materialsTable->GetMaterialCopy(copy, static_cast<std::int32_t>(named), &kIdA)), u"from A");
    EXPECT_EQ(list.size, 2u);

    // A new material under the all-zero id: a data-only copy, an empty list.
    const RkUuid zero;
    const RkgCountedPtr<RkMaterial> fresh = Generic(9, u"zero");
    const std::uint32_t third = materialsTable->StoreMaterial(fresh, false, &zero);
    EXPECT_EQ(third, 2u);
    const RkMaterial& entry = *materialsTable->Entries()[2];
    EXPECT_NE(&entry, fresh.GetPointer());
    EXPECT_FALSE(entry.HasName());
    EXPECT_EQ(materialsTable->BaseDataLists()[2].size, 0u);

    // The search ignores names and returns a signed index, so a miss is -1 and must be tested
    // before the value is used as an index.
    EXPECT_EQ(materialsTable->FindMaterial(Generic(6)), static_cast<std::int32_t>(named));
    EXPECT_EQ(materialsTable->FindMaterial(Generic(12)), -1);
    // When the content is unknown nothing is added, which the final count of 3 confirms. When it
    // is known, as with Generic(3) below, a record for the new id joins entry 0.
    EXPECT_EQ(materialsTable->FindAndAddPRCBase(*Generic(12), &kIdA), -1);
    const RkUuid idC(3, 0, 0, 0);
    EXPECT_EQ(materialsTable->FindAndAddPRCBase(*Generic(3, u"c"), &idC), 0);
    EXPECT_EQ(NameOf(*materialsTable->GetMaterialCopy(copy, 0, &idC)), u"c");
    EXPECT_EQ(materialsTable->Count(), 3u);
}

TEST_F(MaterialPictureTablesTest, CopiesWithoutARecord) {
    const std::uint32_t material = materialsTable->StoreMaterial(Generic(3, u"own"), false, nullptr);
    const std::uint32_t picture = picturesTable->StorePicture(Bitmap(1, u"own"), nullptr);
    const RkUuid unknown(9, 9, 9, 9);
    // The cast gives both list elements the type const RkUuid*; with a bare nullptr the list's
    // element type could not be deduced. An id with no record and no id at all must behave alike.
    for (const RkUuid* id : {&unknown, static_cast<const RkUuid*>(nullptr)}) {
        RkgCountedPtr<RkMaterial> materialCopy;
        materialsTable->GetMaterialCopy(materialCopy, static_cast<std::int32_t>(material), id);
        // The two tables differ here. A material copy without a matching record keeps the entry's
        // own name, while a picture copy comes back unnamed although its content is the same.
        EXPECT_EQ(NameOf(*materialCopy), u"own");
        RkgCountedPtr<RkPicture> pictureCopy;
        picturesTable->GetPictureCopy(pictureCopy, static_cast<std::int32_t>(picture), id);
        EXPECT_FALSE(pictureCopy->HasName());
        EXPECT_TRUE(pictureCopy->IsSame(*picturesTable->Entries()[0], true));
    }
}

TEST_F(MaterialPictureTablesTest, EdgesOfTheTables) {
    picturesTable->StorePicture(Bitmap(1), nullptr);
    const RkPicture* const before = picturesTable->Entries()[0].GetPointer();
    // With one picture stored, index 1 is just past the end. Both it and -1 are ignored without
    // raising or appending, whereas a null picture at a valid index raises.
    picturesTable->SetPicture(1, Bitmap(2));
    picturesTable->SetPicture(-1, Bitmap(2));
    EXPECT_EQ(picturesTable->Count(), 1u);
    EXPECT_EQ(picturesTable->Entries()[0].GetPointer(), before);
    const RkgCountedPtr<RkPicture> replacement = Bitmap(3);
    picturesTable->SetPicture(0, replacement);
    EXPECT_EQ(picturesTable->Entries()[0], replacement);
    EXPECT_THROW(picturesTable->SetPicture(0, RkgCountedPtr<RkPicture>()), RkStrongAssertFailed);

    // The array starts with three elements to show that storing an empty batch shrinks it to zero
    // instead of leaving old indices behind.
    RkgArray<std::uint32_t> indices(3);
    EXPECT_EQ(materialsTable->StoreMaterials(RkgArray<RkgCountedPtr<RkMaterial>>(), indices, false, &kIdA), 0u);
    EXPECT_EQ(indices.size, 0u);
    RkgArray<RkgCountedPtr<RkMaterial>> batch;
    batch.Append(Generic(3));
    batch.Append(Generic(6, u"b"));
    batch.Append(Generic(3, u"c"));
    // StoreMaterials returns a status and puts the indices in the array, unlike StoreMaterial,
    // which returns the index. The third material equals the first in content, giving 0, 1, 0, and
    // since both use the same id entry 0 keeps one record.
    EXPECT_EQ(materialsTable->StoreMaterials(batch, indices, false, &kIdA), 0u);
    ASSERT_EQ(indices.size, 3u);
    EXPECT_EQ(indices.data[0], 0u);
    EXPECT_EQ(indices.data[1], 1u);
    EXPECT_EQ(indices.data[2], 0u);
    EXPECT_EQ(materialsTable->BaseDataLists()[0].size, 1u);

    // Stored without an id, the caller's object itself becomes the entry, so later changes to it
    // would show in the table.
    const RkgCountedPtr<RkMaterial> shared = Generic(21);
    const std::uint32_t own = materialsTable->StoreMaterial(shared, false, nullptr);
    EXPECT_EQ(materialsTable->Entries()[static_cast<std::int32_t>(own)], shared);
    const RkgCountedPtr<RkPicture> sharedPicture = Bitmap(9);
    const std::uint32_t ownPicture = picturesTable->StorePicture(sharedPicture, nullptr);
    EXPECT_EQ(picturesTable->Entries()[static_cast<std::int32_t>(ownPicture)], sharedPicture);

    RkgCountedPtr<RkMaterial> out;
    materialsTable->GetMaterial(0, out);
    EXPECT_EQ(out, materialsTable->Entries()[0]);
    // The count is the first invalid index, and the signed type lets -1 be tried as well. Reading
    // out of range raises, in contrast to SetPicture above.
    const auto count = static_cast<std::int32_t>(materialsTable->Count());
    EXPECT_THROW(materialsTable->GetMaterial(count, out), RkStrongAssertFailed);
    EXPECT_THROW(materialsTable->GetMaterialCopy(out, count, &kIdA), RkStrongAssertFailed);
    EXPECT_THROW(materialsTable->GetMaterialCopy(out, -1, &kIdA), RkStrongAssertFailed);
    RkgCountedPtr<RkPicture> pictureOut;
    EXPECT_THROW(picturesTable->GetPictureCopy(pictureOut, 5, &kIdA), RkStrongAssertFailed);
    EXPECT_THROW(materialsTable->StoreMaterial(RkgCountedPtr<RkMaterial>(), false, nullptr), RkStrongAssertFailed);
    // The bare base makes no data-only copy: no null entry is stored.
    const std::uint32_t countBefore = materialsTable->Count();
    EXPECT_THROW(materialsTable->StoreMaterial(new RkMaterial, false, &kIdA), RkStrongAssertFailed);
    EXPECT_EQ(materialsTable->Count(), countBefore);
    // Entries and record lists are parallel arrays sharing one index, so a failed store must leave
    // both at their old length.
    EXPECT_EQ(materialsTable->BaseDataLists().size, countBefore);
    EXPECT_THROW(picturesTable->StorePicture(RkgCountedPtr<RkPicture>(), nullptr), RkStrongAssertFailed);
    EXPECT_THROW(materialsTable->FindMaterial(RkgCountedPtr<RkMaterial>()), RkStrongAssertFailed);
    // Adding a record needs an id to file it under, so null raises here, although GetMaterialCopy
    // accepts a null id.
    EXPECT_THROW(materialsTable->FindAndAddPRCBase(*Generic(3), nullptr), RkStrongAssertFailed);
    EXPECT_THROW(picturesTable->FindAndAddPRCBase(*Bitmap(1), nullptr), RkStrongAssertFailed);
}

TEST_F(MaterialPictureTablesTest, OneStepPictureCreators) {
    RkgArray<std::uint8_t> bytes(12);
    // The value 77 is a marker: a creator that fails with 20 must leave the caller's index as it
    // was.
    std::uint32_t index = 77;
    EXPECT_EQ(RkPicture::Create(5, bytes, index), 20u);
    EXPECT_EQ(index, 77u);
    // These overloads create the picture and store it in the session's table in one call. Format 3
    // is accepted without dimensions, and its width and height then read 0.
    EXPECT_EQ(RkPicture::Create(3, bytes, index), 0u);
    const RkPicture& jpeg = *picturesTable->Entries()[static_cast<std::int32_t>(index)];
    EXPECT_EQ(jpeg.Format(), 3u);
    EXPECT_EQ(jpeg.Width(), 0u);
    EXPECT_EQ(jpeg.Height(), 0u);
    EXPECT_EQ(RkPicture::Create(2, RkString(u"a"), index), 20u);

    std::uint32_t first = 0;
    std::uint32_t second = 0;
    EXPECT_EQ(RkPicture::Create(4, bytes, 2, 2, first), 0u);
    EXPECT_EQ(RkPicture::Create(4, bytes, 2, 2, second), 0u);
    EXPECT_EQ(first, second);
    // A 4 x 4 picture would need 48 bytes at three per pixel, and only 12 are given. The call
    // fails and adds no entry, so the count stays at two: the format 3 picture and one bitmap.
    EXPECT_EQ(RkPicture::Create(4, bytes, 4, 4, second), 0xFFFFFFFFu);
    EXPECT_EQ(picturesTable->Count(), 2u);

    RkgArray<RkgCountedPtr<RkPicture>> batch;
    batch.Append(Bitmap(50, u"p"));
    batch.Append(Bitmap(51, u"q"));
    RkgArray<std::uint32_t> indices;
    // Unlike materials, new pictures stored under an id are kept as the caller's own objects. They
    // retain their names, and their record lists start empty.
    EXPECT_EQ(picturesTable->StorePictures(batch, indices, &kIdA), 0u);
    ASSERT_EQ(indices.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const auto at = static_cast<std::int32_t>(indices.data[i]);
        EXPECT_EQ(picturesTable->Entries()[at], batch.data[i]);
        EXPECT_TRUE(picturesTable->Entries()[at]->HasName());
        EXPECT_EQ(picturesTable->BaseDataLists()[at].size, 0u);
    }
    EXPECT_EQ(picturesTable->FindPicture(Bitmap(51)), static_cast<std::int32_t>(indices.data[1]));
    EXPECT_EQ(picturesTable->FindPicture(Bitmap(52)), -1);
}

}  // namespace
