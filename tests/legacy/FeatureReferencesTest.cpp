// Reference geometry (what features keep of the entity's items), the
// reference nodes and the atoms: kinds, acceptance of items and what copies
// share or own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/RkStringText.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// The table holds raw pointers, and the loop puts each one into an ItemPtr before its first check,
// so the item has an owner while it is tested. Both acceptance and the solid mark are expected per
// row: the B-rep model and the legacy solid give 1, the curve, point and set give 0.
TEST(FeatureReferenceGeometry, AcceptedItemsAndTheSolidMark) {
    struct Row {
        const char* what;
        RkRepresentationItem* item;
        bool accepted;
        std::uint8_t solid;
    };
    const Row rows[] = {{"curve", new RkCurve(), true, 0},
                        {"point", new RkPoint(Point3{1, 2, 3}), true, 0},
                        {"set", new RkSet(), true, 0},
                        {"B-rep model", new RkBrepModel(), true, 1},
                        {"legacy solid", new RkOldCsgSolid(), true, 1}};
    for (const Row& row : rows) {
        const ItemPtr item(row.item);
        // Starts at 7, which no row expects, so a call that left the mark unwritten would fail for
        // the 0 rows as well as the 1 rows.
        std::uint8_t solid = 7;
        EXPECT_EQ(IsAcceptedResultItem(&item, solid), row.accepted) << row.what;
        EXPECT_EQ(solid, row.solid) << row.what;
        // The factory returns a raw pointer whose reference count is still zero, as checked below,
        // so the unique_ptr can be its sole owner. Handing the same pointer to a counted pointer
        // too would give it two owners.
        std::unique_ptr<RkFeatureReferenceGeometry> made(MakeReferenceGeometry(&item));
        ASSERT_NE(made, nullptr) << row.what;
        EXPECT_EQ(made->Item.GetPointer(), row.item) << row.what;
        // GetType has to match the held item's type, while IsOfType(1000050) has to hold whichever
        // of the five items is inside.
        EXPECT_EQ(made->GetType(), row.item->GetType()) << row.what;
        EXPECT_TRUE(made->IsOfType(1000050)) << row.what;
        EXPECT_EQ(made->GetReferenceCount(), 0u) << row.what;
    }
    // No item: refused, the mark left alone.
    const ItemPtr none;
    std::uint8_t solid = 7;
    // Two forms of "no item" are covered: a pointer to an empty counted pointer, and a null
    // pointer in its place. The 7 has to survive both calls.
    EXPECT_FALSE(IsAcceptedResultItem(&none, solid));
    EXPECT_FALSE(IsAcceptedResultItem(nullptr, solid));
    EXPECT_EQ(solid, 7u);
    EXPECT_EQ(MakeReferenceGeometry(&none), nullptr);
    EXPECT_EQ(MakeReferenceGeometry(nullptr), nullptr);
}

TEST(FeatureReferenceGeometry, AnItemOfAnotherKindIsRefusedAndANullItemRaises) {
    // A feature-based entity is no result a feature can produce.
    const ItemPtr entity(new RkOldFeatureBasedEntity());
    std::uint8_t solid = 7;
    EXPECT_FALSE(IsAcceptedResultItem(&entity, solid));
    // Unlike a missing item, a refused item does overwrite the mark: 7 becomes 0. An accepted
    // curve also gives 0, so only the return value tells acceptance from refusal.
    EXPECT_EQ(solid, 0u);
    EXPECT_EQ(MakeReferenceGeometry(&entity), nullptr);
    RkFeatureReferenceGeometry empty;
    // Both type queries raise when no item is held, so code that may meet an empty reference has
    // to test Item before asking for its type.
    EXPECT_THROW(empty.GetType(), RkStrongAssertFailed);
    EXPECT_THROW(empty.IsOfType(1000050), RkStrongAssertFailed);
}

TEST(FeatureReferenceGeometry, FaceIndicesAndTheFaceMark) {
    RkFeatureReferenceGeometry reference(ItemPtr(new RkBrepModel()));
    // Starts at 9 to show that an empty index list writes 0 to the count as well as returning
    // null.
    std::uint32_t count = 9;
    EXPECT_EQ(reference.GetFaceIndices(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(reference.IsFaceReference());
    reference.TopologyReference.Indices().Append(2);
    // An index alone does not make a face reference. The answer turns true only once the item kind
    // is 1000009 as well.
    EXPECT_FALSE(reference.IsFaceReference());
    reference.TopologyReference.SetItemKind(1000009);
    EXPECT_TRUE(reference.IsFaceReference());
    reference.TopologyReference.Indices().Append(5);
    // Asked again after the second Append, so the result covers both entries in the order they
    // were added: 2, then 5.
    const std::uint32_t* const indices = reference.GetFaceIndices(count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(indices[0], 2u);
    EXPECT_EQ(indices[1], 5u);
    RkgArray<void*> faces;
    RkgArray<void*> owners;
    // The reference lists indices 2 and 5, but its model was just constructed and given no faces,
    // so nothing is collected and both output arrays stay empty.
    EXPECT_EQ(reference.CollectFaces(faces, owners), 0u);
    EXPECT_EQ(faces.size + owners.size, 0u);
}

TEST(FeatureReferenceGeometry, CopiesShareTheItemAndDeepClonesMakeANewOne) {
    RkFeatureReferenceGeometry source(ItemPtr(new RkPoint(Point3{1, 2, 3})));
    // Kind, index and persistent identifier are all set to non-default values, so the loop can
    // tell which of them each way of copying carries over.
    source.TopologyReference.SetItemKind(1000009);
    source.TopologyReference.Indices().Append(4);
    source.TopologyReference.SetPersistentIdentifier(77);
    struct Row {
        const char* how;
        RkFeatureReferenceGeometry* copy;
        bool sameItem;
    };
    const Row rows[] = {{"Clone", source.Clone(), true},
                        {"Duplicate", source.Duplicate(), true},
                        {"DeepClone", source.DeepClone(), false}};
    for (const Row& row : rows) {
        std::unique_ptr<RkFeatureReferenceGeometry> copy(row.copy);
        ASSERT_NE(copy->Item.GetPointer(), nullptr) << row.how;
        // Clone and Duplicate point at the source's own item. DeepClone has to hold a different
        // object of the same type, so changing its item does not touch the source's.
        EXPECT_EQ(copy->Item.GetPointer() == source.Item.GetPointer(), row.sameItem) << row.how;
        EXPECT_EQ(copy->Item->GetType(), source.Item->GetType()) << row.how;
        EXPECT_EQ(copy->GetReferenceCount(), 0u) << row.how;
        // A deep clone starts with no topological items.
        EXPECT_EQ(copy->IsFaceReference(), row.sameItem) << row.how;
        // The identifier 77 is not carried over by any of the three, so code that needs it on a
        // copy has to set it again.
        EXPECT_EQ(copy->TopologyReference.GetPersistentIdentifier(), 0u) << row.how;
    }
    // The copied index list is the copy's own.
    std::unique_ptr<RkFeatureReferenceGeometry> copy(source.Clone());
    copy->TopologyReference.Indices().Append(8);
    EXPECT_EQ(source.TopologyReference.Indices().size, 1u);
    // Without an item a deep clone is a plain copy.
    RkFeatureReferenceGeometry empty;
    // An empty reference can be deep-cloned without raising, although the type queries on it
    // throw.
    std::unique_ptr<RkFeatureReferenceGeometry> deep(empty.DeepClone());
    EXPECT_EQ(deep->Item.GetPointer(), nullptr);
    std::unique_ptr<RkFeatureReferenceGeometry> fresh(NewReferenceGeometry(0));
    ASSERT_NE(fresh, nullptr);
    // A new reference starts with kind 1000001, not the 1000009 used for faces above, so the kind
    // has to be set before it can count as a face reference.
    EXPECT_EQ(fresh->TopologyReference.GetItemKind(), 1000001u);
}

TEST(TopologyReferenceCopy, SharesItsPointersAndZeroesTheTrailingWords) {
    RkReferenceOnTopoItem source;
    source.BrepData() = RkgCountedPtr<RkStep>(new RkBrepModel());
    source.SetItemKind(1000009);
    source.Indices().Append(3);
    source.SetPersistentIdentifier(12);
    // Read before the copy is made, so the check below measures only the one extra holder and does
    // not depend on how many there were already.
    const std::uint32_t references = source.BrepData()->GetReferenceCount();
    RkReferenceOnTopoItem copy(source);
    EXPECT_EQ(copy.BrepData().GetPointer(), source.BrepData().GetPointer());
    EXPECT_EQ(source.BrepData()->GetReferenceCount(), references + 1);
    EXPECT_EQ(copy.GetItemKind(), 1000009u);
    ASSERT_EQ(copy.Indices().size, 1u);
    EXPECT_EQ(copy.Indices()[0], 3u);
    // The model is shared but the index storage is not: equal contents at a different address.
    // Appending to one list therefore leaves the other as it was.
    EXPECT_NE(copy.Indices().data, source.Indices().data);
    EXPECT_EQ(copy.GetPersistentIdentifier(), 0u);
}

TEST(FeatureReferenceNodes, EachKindAnswersItsIdTheReferenceIdAndTheFeatures) {
    struct Row {
        RkFeatureReference* node;
        std::uint32_t id;
    };
    const Row rows[] = {{new RkFeatureReference(), 1000289}, {new RkFeatureCurve(), 1000290},
                        {new RkFeaturePoint(), 1000291},     {new RkFeatureSurface(), 1000292},
                        {new RkFeatureDirection(), 1000293}, {new RkFeatureCsys(), 1000294},
                        {new RkFeatureContour(), 1000295}};
    for (const Row& row : rows) {
        const RkgCountedPtr<RkFeatureReference> node(row.node);
        EXPECT_EQ(node->GetType(), row.id);
        // Each node has to answer its own id and the five ids shared by the whole table. For the
        // first row 1000289 is simply asked twice.
        for (const std::uint32_t id : {row.id, 1000289u, 1000251u, 1000101u, 1000041u, 1000040u}) {
            EXPECT_TRUE(node->IsOfType(id)) << row.id << " " << id;
        }
        // Asks for a sibling's id, normally the next one: 1000292 is tested against 1000293. The
        // last row, 1000295, goes back to 1000290 so that the id asked is still one from the
        // table.
        EXPECT_FALSE(node->IsOfType(row.id == 1000295 ? 1000290 : row.id + 1)) << row.id;
        EXPECT_FALSE(node->IsOfType(1000275)) << row.id;
        EXPECT_TRUE(node->IsFeature());
        EXPECT_FALSE(node->HasFaceResult());
    }
}

TEST(FeatureAtoms, KindsOfEachAtom) {
    struct Row {
        RkFeature* atom;
        std::uint32_t id;
        bool isInt;
        bool isEnum;
    };
    const Row rows[] = {{new RkFeatureAtom(), 1000275, false, false},
                        {new RkFeatureAtomInt(), 1000276, true, false},
                        {new RkFeatureAtomDouble(), 1000277, false, false},
                        {new RkFeatureAtomString(), 1000278, false, false},
                        {new RkFeatureAtomEnum(), 1000279, true, true}};
    for (const Row& row : rows) {
        const RkgCountedPtr<RkFeature> atom(row.atom);
        EXPECT_EQ(atom->GetType(), row.id);
        EXPECT_TRUE(atom->IsOfType(row.id));
        EXPECT_TRUE(atom->IsOfType(1000275));
        EXPECT_TRUE(atom->IsOfType(1000251));
        // The enum atom answers the integer atom's id 1000276 as well as its own 1000279. Code
        // that tells them apart by IsOfType has to ask for 1000279 first, or enums are taken for
        // integers.
        EXPECT_EQ(atom->IsOfType(1000276), row.isInt) << row.id;
        EXPECT_EQ(atom->IsOfType(1000279), row.isEnum) << row.id;
        // Atoms and reference nodes share 1000251, yet neither answers the other's base id:
        // 1000289 is refused here, as 1000275 is by the nodes.
        EXPECT_FALSE(atom->IsOfType(1000289)) << row.id;
        EXPECT_FALSE(atom->HasFaceResult()) << row.id;
    }
    EXPECT_EQ(palvex::test::Utf8(RkFeatureAtomString().Value), "");
    EXPECT_EQ(RkFeatureAtomDouble().Values, nullptr);
}

// Values is an optional array owned through a unique_ptr, so a copy has to allocate its own array
// when the source has one and stay null when it has not.
TEST(FeatureAtoms, ACopyHasItsOwnValuesOrNone) {
    RkFeatureAtomInt source;
    source.Value = -5;
    RkFeatureAtomInt bare(source);
    EXPECT_EQ(bare.Value, -5);
    // A missing array stays missing in the copy; it does not turn into an empty one, so readers
    // have to test for null before using it.
    EXPECT_EQ(bare.Values, nullptr);

    source.Values = std::make_unique<RkgArray<std::uint32_t>>();
    for (const std::uint32_t value : {4u, 5u, 6u}) {
        source.Values->Append(value);
    }
    RkFeatureAtomEnum enumerated;
    enumerated.Values = std::make_unique<RkgArray<std::uint32_t>>();
    enumerated.Values->Append(9);
    // The enum atom is copied through its own type, to show that the array comes along there too.
    const RkFeatureAtomEnum enumCopy(enumerated);
    ASSERT_NE(enumCopy.Values, nullptr);
    EXPECT_EQ(enumCopy.Values->size, 1u);

    RkFeatureAtomInt copy(source);
    ASSERT_NE(copy.Values, nullptr);
    EXPECT_NE(copy.Values.get(), source.Values.get());
    ASSERT_EQ(copy.Values->size, 3u);
    EXPECT_EQ((*copy.Values)[2], 6u);
    // After these two changes the copy holds 40, 5, 6, 7, while the source must still hold three
    // values starting with 4. An append and an overwrite are both tried, since shared storage
    // could show through either.
    copy.Values->Append(7);
    (*copy.Values)[0] = 40;
    EXPECT_EQ(source.Values->size, 3u);
    EXPECT_EQ((*source.Values)[0], 4u);

    RkFeatureAtomString text;
    text.Value = RkString("M8x1.25");
    text.Values = std::make_unique<RkgArray<RkString>>();
    text.Values->Append(RkString("M6"));
    const RkFeatureAtomString textCopy(text);
    EXPECT_EQ(textCopy.Value.GetText(), text.Value.GetText());
    ASSERT_NE(textCopy.Values, nullptr);
    // The strings inside the array are compared by text, so the elements have to arrive with their
    // contents and not just in the right number.
    EXPECT_EQ(palvex::test::Utf8((*textCopy.Values)[0]), "M6");

    RkFeatureAtomDouble real;
    real.Value = 2.5;
    real.Values = std::make_unique<RkgArray<double>>();
    real.Values->Append(0.5);
    const RkFeatureAtomDouble realCopy(real);
    EXPECT_EQ(realCopy.Value, 2.5);
    ASSERT_NE(realCopy.Values, nullptr);
    EXPECT_NE(realCopy.Values.get(), real.Values.get());
}

}  // namespace
