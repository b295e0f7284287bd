/*
 * Follows a reference on a face as RetargetFaces moves it from old brep data to new data. A
 * Conversion supplies the old face, three new faces and a record of which of them the old one
 * became, and FaceReference builds a reference on the old face with its second object set, so that
 * clearing it can be seen. RetargetFaces returns 0 in each case tried, even when it changes
 * nothing or loses the face, so the tests read the outcome from the reference itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// Old data of one face, the face marked as having become the given faces.
struct Conversion {
    // Members are initialised in the order they are declared, and each Brep call needs the context
    // and its faces to exist already.
    ContextPtr context{new RkTopoContext};
    FacePtr old = Face(Plane().GetPointer());
    BrepPtr oldData = Brep(context, {old});
    std::vector<FacePtr> created = {Face(Plane().GetPointer()), Face(Plane().GetPointer()),
                                    Face(Plane().GetPointer())};
    BrepPtr newData = Brep(context, {created[0], created[1], created[2]});

    // The numbers are positions in created, so {2, 0} says that the old face became created[2] and
    // created[0]. With withRecord false the face gets no record at all, and the list is ignored.
    explicit Conversion(std::initializer_list<std::uint32_t> became, bool withRecord = true) {
        if (withRecord) {
            auto* const record = new RkgAdditionalDataBaseTypes(106);
            for (const std::uint32_t index : became) {
                record->words.Append(index);
            }
            old->AddAdditionalData(record);
        }
    }
};

RkgCountedPtr<RkReferenceOnTopoItem> FaceReference(const Conversion& conversion) {
    RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem);
    reference->SetItemKind(kRkFaceType);
    reference->BrepData() = RkgCountedPtr<RkStep>(conversion.oldData.GetPointer());
    reference->Second() = RkgCountedPtr<RkgCountedObjectWithType>(new RkUniqueVertex);
    // Items and Indices run in parallel: entry k of both names the same face, here face 0 of the
    // old data.
    reference->Items().Append(conversion.old.GetPointer());
    reference->Indices().Append(0);
    return reference;
}

}  // namespace

TEST(RkReferenceOnTopoItem, DefaultsAndKinds) {
    RkReferenceOnTopoItem reference;
    // The default kind is the general one, which RetargetFaces leaves alone, so a face reference
    // has to set its kind first.
    EXPECT_EQ(reference.GetItemKind(), kRkTopoItemType);
    EXPECT_EQ(reference.GetType(), kRkReferenceOnTopoItemType);
    EXPECT_EQ(reference.GetPRCType(), 206u);
    for (const std::uint32_t kind : {kRkReferenceOnTopoItemType, kRkStepType, kRkMemoryManageableObjectType}) {
        EXPECT_TRUE(reference.IsOfType(kind)) << kind;
    }
    EXPECT_TRUE(reference.BrepData().IsNull());
    EXPECT_TRUE(reference.Second().IsNull());
    EXPECT_TRUE(reference.Third().IsNull());
    EXPECT_EQ(reference.Items().size + reference.Indices().size, 0u);
}

TEST(RkReferenceOnTopoItem, OnlyFaceReferencesAreRetargeted) {
    const Conversion conversion({2, 0});
    const RkgCountedPtr<RkReferenceOnTopoItem> reference = FaceReference(conversion);
    // Everything else is ready for a move, including the record, so the kind alone makes the call
    // do nothing.
    reference->SetItemKind(kRkTopoItemType);
    ASSERT_EQ(reference->RetargetFaces(RkgCountedPtr<RkStep>(conversion.newData.GetPointer())), 0u);
    EXPECT_EQ(reference->BrepData().GetPointer(), conversion.oldData.GetPointer()) << "nothing changes";
    EXPECT_EQ(reference->Items().size, 1u);
    EXPECT_FALSE(reference->Second().IsNull());
}

TEST(RkReferenceOnTopoItem, FacesFollowTheirConversionRecords) {
    const Conversion conversion({2, 0});
    const RkgCountedPtr<RkReferenceOnTopoItem> reference = FaceReference(conversion);
    ASSERT_EQ(reference->RetargetFaces(RkgCountedPtr<RkStep>(conversion.newData.GetPointer())), 0u);
    ASSERT_EQ(reference->Items().size, 2u);
    // One face becomes two items, in the order of the record and not of the new data: 2 comes
    // first, then 0.
    EXPECT_EQ(reference->Items().data[0], conversion.created[2].GetPointer());
    EXPECT_EQ(reference->Items().data[1], conversion.created[0].GetPointer());
    EXPECT_EQ(std::vector<std::uint32_t>(reference->Indices().data, reference->Indices().data + 2),
              (std::vector<std::uint32_t>{2, 0}));
    EXPECT_EQ(reference->BrepData().GetPointer(), conversion.newData.GetPointer());
    EXPECT_TRUE(reference->Second().IsNull());

    // The new data has faces 0 to 2, so 5 is dropped and 1 stays. Both lists must skip the same
    // entry to remain parallel.
    const Conversion beyond({5, 1});
    const RkgCountedPtr<RkReferenceOnTopoItem> partial = FaceReference(beyond);
    ASSERT_EQ(partial->RetargetFaces(RkgCountedPtr<RkStep>(beyond.newData.GetPointer())), 0u);
    EXPECT_EQ(partial->Items().size, 1u) << "a face the new data does not have is left out";
    EXPECT_EQ(partial->Indices().size, 1u);

    // Without a record the old face has no successor. The reference still moves to the new data
    // but ends up empty, and only the list sizes reveal it, as the return code is 0.
    const Conversion unrecorded({}, false);
    const RkgCountedPtr<RkReferenceOnTopoItem> lost = FaceReference(unrecorded);
    ASSERT_EQ(lost->RetargetFaces(RkgCountedPtr<RkStep>(unrecorded.newData.GetPointer())), 0u);
    EXPECT_EQ(lost->Items().size, 0u);
    EXPECT_EQ(lost->Indices().size, 0u);
    EXPECT_EQ(lost->BrepData().GetPointer(), unrecorded.newData.GetPointer());
    EXPECT_TRUE(lost->Second().IsNull());
    EXPECT_TRUE(lost->Third().IsNull());
}
