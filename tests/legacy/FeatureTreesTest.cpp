// Feature trees in memory: parameters and references added and removed,
// pruning when an item goes, checks against an entity, the three copies with
// and without an entity's copy context, and the owners the tree keeps exact.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/RkStringText.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

// Each call makes a separate curve, so items in these tests are told apart by address. Two calls
// give two different items even though nothing about their content differs.
ItemPtr Curve() { return ItemPtr(new RkCurve()); }

// The result is a bare pointer with no counted pointer around it, because the add methods refuse a
// reference that someone already holds. If the item is already in the list, the object is not
// taken over and the caller has to delete it.
RkFeatureReferenceGeometry* Reference(const ItemPtr& item) { return new RkFeatureReferenceGeometry(item); }

// A single parameter holding `child`, handed to `parent`.
RkFeatureParameterSingle* Hold(RkFeature& parent, const FeaturePtr& child) {
    // The child is put in before the parameter goes to the parent, so that AddParameter finds it
    // there and can enter the parent in the child's Owners.
    auto* parameter = new RkFeatureParameterSingle();
    parameter->Feature = child;
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be used
    // in a function that returns one. 0xFFFFFFFF is the refusal answer; other values are the index
    // given.
    EXPECT_NE(parent.AddParameter(parameter), 0xFFFFFFFFu);
    // The pointer is borrowed: the parent holds the parameter from here on, and the pointer
    // dangles once the parameter is removed or the parent goes.
    return parameter;
}

// Puts several children into one array parameter, in the given order, so the parent gains a single
// entry in Parameters however many children are passed. As in Hold, the children go in before the
// parameter is added.
RkFeatureParameterArray* HoldAll(RkFeature& parent, std::initializer_list<FeaturePtr> children) {
    auto* parameter = new RkFeatureParameterArray();
    for (const FeaturePtr& child : children) {
        parameter->Features.Append(child);
    }
    EXPECT_NE(parent.AddParameter(parameter), 0xFFFFFFFFu);
    return parameter;
}

// Reads a child through GetFeatures, so it works for single, array and copy parameters alike; a
// copy parameter answers with the children of its Source. An index past the count gives null, but
// the parameter number is not checked, so it must be below Parameters.size.
RkFeature* ChildOf(const RkFeature& parent, std::uint32_t parameter, std::uint32_t index = 0) {
    std::uint32_t count = 0;
    const RkgCountedPtr<RkFeature>* children = parent.Parameters.data[parameter]->GetFeatures(count);
    return index < count ? children[index].GetPointer() : nullptr;
}

// Takes a snapshot in list order, so comparisons with it also check the order in which owners were
// registered. The entries are plain addresses and keep no owner alive.
std::vector<void*> OwnersOf(const RkFeature& feature) {
    return std::vector<void*>(feature.Owners.data, feature.Owners.data + feature.Owners.size);
}

TEST(FeatureTrees, ADefaultFeatureHoldsAnUnsupportedPrimitive) {
    const FeaturePtr feature(new RkFeature());
    ASSERT_NE(feature->GetGeometry(), nullptr);
    EXPECT_EQ(feature->GetGeometry()->GetType(), 1000121u);
    // 0xFFFFFFFF is the count these tests expect on an object that has passed into a feature's
    // keeping; an object held by one outside counted pointer reads 1 instead.
    EXPECT_EQ(feature->GetGeometry()->GetReferenceCount(), 0xFFFFFFFFu);
    // The cast is unchecked and relies on the type code 1000121 tested above.
    const auto* unsupported = static_cast<const RkNotSupportedPrimitive*>(feature->GetGeometry());
    EXPECT_TRUE(unsupported->Text == RkString(u""));
    EXPECT_FALSE(unsupported->Text == RkString());
    EXPECT_EQ(palvex::test::Utf8(unsupported->Text), "");
    // No module answers outside a session.
    EXPECT_EQ(feature->GetModuleValue(), 0xFFFFFFFFu);
    EXPECT_EQ(feature->Parameters.size + feature->ItemReferences.size + feature->ResultReferences.size, 0u);

    const FeaturePtr group(new RkFeatureGroup());
    EXPECT_EQ(group->GetType(), 1000270u);
    // A group answers to its own code 1000270 and also to 1000251, the code a plain feature
    // reports. It claims a face result although no reference has been added to it.
    EXPECT_TRUE(group->IsOfType(1000251));
    EXPECT_TRUE(group->HasFaceResult());
    // Both copies are made and held through the base type, so the code 1000270 shows that they are
    // built as groups and not cut down to plain features.
    const FeaturePtr copy(group->Clone());
    EXPECT_EQ(copy->GetType(), 1000270u);
    const FeaturePtr shallow(group->ShallowCopy());
    EXPECT_EQ(shallow->GetType(), 1000270u);
}

TEST(FeatureTrees, GeometryIsSetAsACopyOrAFeatureType) {
    const FeaturePtr feature(new RkFeature());
    // The point and the operand can live on the stack because SetGeometry stores a copy; the
    // feature does not keep the address it is given.
    RkPoint point(Point3{1, 2, 3});
    RkFeature operand;
    RkStep other;
    struct Row {
        const char* what;
        const RkStep* object;
        std::uint32_t type;
    };
    // The second row shows that a feature may itself be the geometry of another feature.
    const Row rows[] = {{"item", &point, point.GetType()}, {"operand", &operand, 1000251}};
    for (const Row& row : rows) {
        RkStep* const stored = feature->SetGeometry(row.object);
        ASSERT_NE(stored, nullptr) << row.what;
        EXPECT_NE(stored, row.object) << row.what;
        EXPECT_EQ(stored->GetType(), row.type) << row.what;
        EXPECT_EQ(feature->GetGeometry(), stored) << row.what;
    }
    // Another kind of object changes nothing; null removes the geometry.
    RkStep* const kept = feature->GetGeometry();
    // A refused object is answered with the geometry already in place, not with null. A caller
    // that wants to know whether the set worked must compare the pointers before and after.
    EXPECT_EQ(feature->SetGeometry(&other), kept);
    EXPECT_EQ(feature->GetGeometry(), kept);
    EXPECT_EQ(feature->SetGeometry(nullptr), nullptr);
    EXPECT_EQ(feature->GetModuleValue(), 0xFFFFFFFFu);

    // The geometry was null just before, so SetFeatureType has to create the primitive that
    // carries the number and cannot count on one being there.
    RkStep* const typed = feature->SetFeatureType(4711);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetType(), 1000203u);
    EXPECT_EQ(static_cast<const RkPrimitiveWithFeatureType*>(typed)->FeatureType, 4711u);
}

// The parent ends up holding c twice, through parameters that differ in ModuleData. That makes it
// possible to remove one and see whether c still lists the parent.
TEST(FeatureTrees, ParametersAreAppendedOrInsertedAndRegisterTheirChildren) {
    const FeaturePtr parent(new RkFeature());
    const FeaturePtr a(new RkFeature());
    const FeaturePtr b(new RkFeature());
    const FeaturePtr c(new RkFeature());
    Hold(*parent, a);
    Hold(*parent, b);
    auto* appended = new RkFeatureParameterSingle();
    appended->Feature = c;
    // As a position, 0xFFFFFFFF means append, here giving index 2 after a and b. The same value as
    // an answer means refusal.
    EXPECT_EQ(parent->AddParameter(appended, 0xFFFFFFFF), 2u);
    auto* first = new RkFeatureParameterSingle();
    first->Feature = c;
    // Without a different ModuleData this parameter would equal the appended one, and the removals
    // below could not tell the two apart.
    first->ModuleData = 9;
    // Insertion moves the others up: [a, b, c] becomes [c with 9, a, b, c], so a is now at 1, b at
    // 2 and the appended parameter at 3.
    EXPECT_EQ(parent->AddParameter(first, 0), 0u);
    ASSERT_EQ(parent->Parameters.size, 4u);
    EXPECT_EQ(parent->Parameters.data[0].Get(), first);
    EXPECT_EQ(ChildOf(*parent, 1), a.GetPointer());
    EXPECT_EQ(ChildOf(*parent, 2), b.GetPointer());
    EXPECT_EQ(parent->Parameters.data[3].Get(), appended);
    EXPECT_EQ(first->GetReferenceCount(), 0xFFFFFFFFu);
    // Each child lists the parent once, however many parameters hold it.
    EXPECT_EQ(OwnersOf(*a), std::vector<void*>{parent.GetPointer()});
    EXPECT_EQ(OwnersOf(*c), std::vector<void*>{parent.GetPointer()});

    // Refused: null and a parameter someone else holds, which stays alive.
    EXPECT_EQ(parent->AddParameter(nullptr), 0xFFFFFFFFu);
    RkgCountedPtr<RkFeatureParameter> shared(new RkFeatureParameterSingle());
    EXPECT_EQ(parent->AddParameter(shared.GetPointer(), 1), 0xFFFFFFFFu);
    // The count is still 1, so the refusal neither kept a hold on the parameter nor released the
    // caller's.
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_EQ(parent->Parameters.size, 4u);

    // Removal goes by equality; the child leaves the owners only when no
    // other parameter of the parent still holds it.
    RkFeatureParameterSingle probe;
    probe.Feature = c;
    // The probe has the default ModuleData, so index 0, which also holds c but carries 9, is
    // passed over and index 3 matches.
    EXPECT_EQ(parent->RemoveParameter(&probe), 3);
    EXPECT_EQ(OwnersOf(*c), std::vector<void*>{parent.GetPointer()});
    probe.ModuleData = 9;
    // With ModuleData 9 the probe now equals the parameter at index 0. That was the last one
    // holding c, so the parent leaves c's Owners.
    EXPECT_EQ(parent->RemoveParameter(&probe), 0);
    EXPECT_TRUE(c->Owners.size == 0);
    EXPECT_EQ(parent->RemoveParameter(&probe), -1);
    EXPECT_EQ(parent->RemoveParameter(nullptr), -1);
    ASSERT_EQ(parent->Parameters.size, 2u);
    EXPECT_EQ(ChildOf(*parent, 0), a.GetPointer());
}

TEST(FeatureTrees, ReferencesAreStoredAsCopiesOncePerItem) {
    const FeaturePtr feature(new RkFeature());
    const ItemPtr item = Curve();
    const ItemPtr other = Curve();
    RkFeatureReferenceGeometry* const given = Reference(item);
    EXPECT_EQ(feature->AddResultReference(given), 0u);
    ASSERT_EQ(feature->ResultReferences.size, 1u);
    EXPECT_EQ(feature->ResultReferences.data[0]->Item.GetPointer(), item.GetPointer());
    EXPECT_EQ(feature->ResultReferences.data[0]->GetReferenceCount(), 0xFFFFFFFFu);

    // A second reference to the item answers the first index and stays with
    // the caller.
    RkFeatureReferenceGeometry* const again = Reference(item);
    // Index 0 is also what the first add returned, so the answer alone does not say whether the
    // reference was taken. The unchanged list size does, and it decides who has to delete the
    // object.
    EXPECT_EQ(feature->AddResultReference(again), 0u);
    EXPECT_EQ(feature->ResultReferences.size, 1u);
    EXPECT_EQ(again->Item.GetPointer(), item.GetPointer());
    delete again;
    EXPECT_EQ(feature->AddResultReference(Reference(other)), 1u);

    struct Refused {
        const char* what;
        RkFeatureReferenceGeometry* reference;
    };
    RkgCountedPtr<RkFeatureReferenceGeometry> shared(Reference(item));
    RkFeatureReferenceGeometry empty;
    // The empty reference is a stack object and the shared one belongs to a counted pointer, so a
    // feature that took either would end up releasing something it does not own.
    const Refused refused[] = {{"null", nullptr}, {"shared", shared.GetPointer()}, {"no item", &empty}};
    for (const Refused& row : refused) {
        EXPECT_EQ(feature->AddItemReference(row.reference), 0xFFFFFFFFu) << row.what;
    }
    EXPECT_EQ(feature->ItemReferences.size, 0u);
    // Duplicates are looked up per list: the item is already a result reference, yet it is
    // accepted here as the first item reference.
    EXPECT_EQ(feature->AddItemReference(Reference(item)), 0u);

    // Starts with an unrelated curve, so that neither the items found nor the nulls for indexes
    // past the end could be a leftover value.
    ItemPtr out = Curve();
    EXPECT_EQ(feature->GetResultReferenceItem(out, 1).GetPointer(), other.GetPointer());
    EXPECT_EQ(feature->GetItemReferenceItem(out, 0).GetPointer(), item.GetPointer());
    EXPECT_TRUE(feature->GetResultReferenceItem(out, 2).IsNull());
    EXPECT_TRUE(feature->GetItemReferenceItem(out, 1).IsNull());
}

TEST(FeatureTrees, RemovingAnItemKeepsItAsAReferenceOrEndsTheFeature) {
    struct Row {
        std::uint8_t keep;
        std::uint32_t answer;
        std::uint32_t items;
    };
    // With keep set, the item moves from the results to the item references and the answer is 0.
    // Without it, the feature has nothing left and answers 1, which tells a parent to drop it.
    for (const Row& row : {Row{1, 0, 1}, Row{0, 1, 0}}) {
        SCOPED_TRACE(row.keep);
        const FeaturePtr feature(new RkFeature());
        const ItemPtr item = Curve();
        feature->AddResultReference(Reference(item));
        EXPECT_EQ(feature->RemoveRepresentationItem(item, row.keep), row.answer);
        EXPECT_EQ(feature->ResultReferences.size, 0u);
        ASSERT_EQ(feature->ItemReferences.size, row.items);
        if (row.items != 0) {
            EXPECT_EQ(feature->ItemReferences.data[0]->Item.GetPointer(), item.GetPointer());
        }
    }

    // Already an item reference too: the entry stays single.
    const FeaturePtr both(new RkFeature());
    const ItemPtr item = Curve();
    both->AddResultReference(Reference(item));
    both->AddItemReference(Reference(item));
    EXPECT_EQ(both->RemoveRepresentationItem(item, 1), 0u);
    EXPECT_EQ(both->ItemReferences.size, 1u);
    // The item may be named through the feature's own reference.
    EXPECT_EQ(both->RemoveRepresentationItem(both->ItemReferences.data[0]->Item, 0), 1u);
    EXPECT_EQ(both->ItemReferences.size, 0u);
}

// The root holds onlyGone, then alsoStays, then the array [listed, onlyGone], and has a result of
// its own. One child is thus reached twice, and must count as finished on both visits.
TEST(FeatureTrees, PruningDropsTheChildrenThatOnlyExistedForTheItem) {
    const ItemPtr gone = Curve();
    const ItemPtr stays = Curve();
    const FeaturePtr root(new RkFeature());
    const FeaturePtr onlyGone(new RkFeature());
    onlyGone->AddResultReference(Reference(gone));
    const FeaturePtr alsoStays(new RkFeature());
    alsoStays->AddResultReference(Reference(gone));
    alsoStays->AddResultReference(Reference(stays));
    const FeaturePtr listed(new RkFeature());
    listed->AddResultReference(Reference(gone));
    Hold(*root, onlyGone);
    Hold(*root, alsoStays);
    RkFeatureParameterArray* const array = HoldAll(*root, {listed, onlyGone});
    root->AddResultReference(Reference(stays));

    // The answer is 0 because the root still has its own result and a child with one. The call
    // works from the bottom up: what a child answers decides whether its parent lets it go.
    EXPECT_EQ(root->RemoveRepresentationItem(gone, 0), 0u);
    // The single parameter of the child that had nothing else went; the list
    // emptied but stays.
    ASSERT_EQ(root->Parameters.size, 2u);
    EXPECT_EQ(ChildOf(*root, 0), alsoStays.GetPointer());
    EXPECT_EQ(root->Parameters.data[1].Get(), array);
    EXPECT_EQ(array->Features.size, 0u);
    EXPECT_EQ(alsoStays->ResultReferences.size, 1u);
    EXPECT_TRUE(onlyGone->Owners.size == 0) << "the pruned child no longer names the root";
    EXPECT_TRUE(listed->Owners.size == 0) << "nor does one dropped from the list";
    EXPECT_EQ(OwnersOf(*alsoStays), std::vector<void*>{root.GetPointer()});

    // Nothing left for a feature whose every child and result go.
    const FeaturePtr parent(new RkFeature());
    // The child was emptied by the first removal, so the result added next is all it has. Removing
    // that ends the child, then its single parameter, then the parent, which answers 1.
    Hold(*parent, listed);
    listed->AddResultReference(Reference(stays));
    EXPECT_EQ(parent->RemoveRepresentationItem(stays, 0), 1u);
    EXPECT_EQ(parent->Parameters.size, 0u);
}

TEST(FeatureTrees, ValidityAgainstTheEntityItems) {
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    const ItemPtr result = Curve();
    const ItemPtr referenced = Curve();
    const ItemPtr foreign = Curve();
    // Asserted rather than expected, since the rows below mean nothing unless the entity really
    // lists these items.
    ASSERT_NE(entity->AddResultItem(result, nullptr), 0xFFFFFFFFu);
    std::uint8_t inReferences = 0;
    ASSERT_NE(entity->AddReferenceItem(referenced, &inReferences), 0xFFFFFFFFu);

    struct Row {
        const char* what;
        const ItemPtr* item;
        bool asResult;
        std::uint32_t answer;
    };
    // An item reference may name something from either of the entity's lists, while a result
    // reference must name one of its results. 0 stands for valid and 0xFFFFFFFF for invalid.
    const Row rows[] = {{"item reference to a result", &result, false, 0},
                        {"item reference to a reference", &referenced, false, 0},
                        {"result reference to a result", &result, true, 0},
                        {"result reference to a reference", &referenced, true, 0xFFFFFFFF},
                        {"item reference elsewhere", &foreign, false, 0xFFFFFFFF}};
    for (const Row& row : rows) {
        const FeaturePtr feature(new RkFeature());
        RkFeatureReferenceGeometry* const reference = Reference(*row.item);
        row.asResult ? feature->AddResultReference(reference) : feature->AddItemReference(reference);
        EXPECT_EQ(feature->CheckValidity(*entity), row.answer) << row.what;
        // A parent answers for its children.
        const FeaturePtr parent(new RkFeature());
        // The parent has no references itself, so its answer can come only from the child.
        Hold(*parent, feature);
        EXPECT_EQ(parent->CheckValidity(*entity), row.answer) << row.what;
    }
}

TEST(FeatureTrees, ReplacingAndCollectingWalkTheWholeTree) {
    const ItemPtr oldItem(new RkBrepModel());
    const ItemPtr newItem(new RkBrepModel());
    const FeaturePtr root(new RkFeature());
    const FeaturePtr child(new RkFeature());
    Hold(*root, child);
    RkFeatureReferenceGeometry* face = Reference(oldItem);
    // The index together with the kind 1000009 makes this count as a face reference. The child's
    // plain reference to the same item has neither and is not collected as a face below.
    face->TopologyReference.Indices().Append(3);
    face->TopologyReference.SetItemKind(1000009);
    root->AddResultReference(face);
    child->AddItemReference(Reference(oldItem));
    RkFeatureReferenceGeometry* childFace = Reference(newItem);
    childFace->TopologyReference.Indices().Append(1);
    childFace->TopologyReference.SetItemKind(1000009);
    child->AddResultReference(childFace);

    EXPECT_TRUE(root->HasOwnFaceResult());
    EXPECT_TRUE(child->HasOwnFaceResult());
    RkgArray<RkFeatureReferenceGeometry*> faces;
    // The root's own references come before those of its children. The array receives borrowed
    // pointers, which are valid as long as the features keep the references.
    EXPECT_EQ(root->CollectResultFaceReferences(faces), 0u);
    ASSERT_EQ(faces.size, 2u);
    EXPECT_EQ(faces.data[0], root->ResultReferences.data[0].Get());
    EXPECT_EQ(faces.data[1], child->ResultReferences.data[0].Get());
    RkgArray<void*> collected;
    RkgArray<void*> owners;
    EXPECT_EQ(root->CollectFaceReferences(collected, owners, 1), 0u);
    EXPECT_EQ(collected.size + owners.size, 0u);

    EXPECT_EQ(root->ReplaceItem(oldItem, newItem), 0u);
    EXPECT_EQ(root->ResultReferences.data[0]->Item.GetPointer(), newItem.GetPointer());
    EXPECT_EQ(child->ItemReferences.data[0]->Item.GetPointer(), newItem.GetPointer());
    // Only the local pointer still holds the old item, so both the root's and the child's
    // reference have let go of it.
    EXPECT_EQ(oldItem->GetReferenceCount(), 1u);
}

TEST(FeatureTrees, CopiesOutsideAnEntityCopyCloneOrShareTheItems) {
    const ItemPtr result = Curve();
    const ItemPtr used = Curve();
    const FeaturePtr root(new RkFeature());
    const FeaturePtr child(new RkFeature());
    Hold(*root, child);
    root->AddResultReference(Reference(result));
    child->AddItemReference(Reference(used));
    root->Names.Append(RkString(u"root"));

    const FeaturePtr deep(root->Clone());
    const FeaturePtr shallow(root->ShallowCopy());
    const FeaturePtr plain(new RkFeature(*root));
    for (const FeaturePtr* copy : {&deep, &shallow, &plain}) {
        EXPECT_EQ((*copy)->Names.size, 1u);
        // Owners describe who holds a feature, so they are not copied along with its content: a
        // fresh copy is held by no parent yet.
        EXPECT_EQ((*copy)->Owners.size, 0u);
        ASSERT_EQ((*copy)->Parameters.size, 1u);
        ASSERT_EQ((*copy)->ResultReferences.size, 1u);
        // All three copies get reference objects of their own, even where the item behind them is
        // shared, so changing a copy's list leaves the source's alone.
        EXPECT_NE((*copy)->ResultReferences.data[0].Get(), root->ResultReferences.data[0].Get());
    }
    // Clone: new children, new items.
    RkFeature* const deepChild = ChildOf(*deep, 0);
    ASSERT_NE(deepChild, nullptr);
    EXPECT_NE(deepChild, child.GetPointer());
    EXPECT_NE(deep->ResultReferences.data[0]->Item.GetPointer(), result.GetPointer());
    EXPECT_EQ(deep->ResultReferences.data[0]->Item->GetType(), result->GetType());
    EXPECT_NE(deepChild->ItemReferences.data[0]->Item.GetPointer(), used.GetPointer());
    EXPECT_EQ(OwnersOf(*deepChild), std::vector<void*>{deep.GetPointer()});
    // ShallowCopy: new children, the same items.
    RkFeature* const shallowChild = ChildOf(*shallow, 0);
    ASSERT_NE(shallowChild, nullptr);
    EXPECT_NE(shallowChild, child.GetPointer());
    EXPECT_EQ(shallow->ResultReferences.data[0]->Item.GetPointer(), result.GetPointer());
    EXPECT_EQ(shallowChild->ItemReferences.data[0]->Item.GetPointer(), used.GetPointer());
    // The copy constructor: the same children, which now list the copy too.
    EXPECT_EQ(ChildOf(*plain, 0), child.GetPointer());
    // The order is that of registration. Neither deep nor shallow appears, because both hold
    // children of their own.
    EXPECT_EQ(OwnersOf(*child), (std::vector<void*>{root.GetPointer(), plain.GetPointer()}));
}

TEST(FeatureTrees, ACopiedFeatureNamesItsOwnParameterAsACopysSource) {
    FeaturePtr source(new RkFeature());
    const FeaturePtr child(new RkFeature());
    const FeaturePtr outside(new RkFeature());
    RkFeatureParameterSingle* const own = Hold(*source, child);
    // This parameter belongs to no feature, and copy parameters will point at it. It has to
    // outlive them: the source is released by hand below, and the later locals are destroyed
    // before this one.
    RkFeatureParameterSingle elsewhere;
    elsewhere.Feature = outside;
    for (RkFeatureParameter* target : {static_cast<RkFeatureParameter*>(own), static_cast<RkFeatureParameter*>(&elsewhere)}) {
        auto* copy = new RkFeatureParameterCopy();
        copy->Source = target;
        // The source now holds three parameters: its own single at 0, a copy naming that one at 1,
        // and a copy naming the outside parameter at 2.
        source->AddParameter(copy);
    }
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep);
        const FeaturePtr made(deep ? source->Clone() : source->ShallowCopy());
        ASSERT_EQ(made->Parameters.size, 3u);
        const auto* first = static_cast<const RkFeatureParameterCopy*>(made->Parameters.data[1].Get());
        const auto* second = static_cast<const RkFeatureParameterCopy*>(made->Parameters.data[2].Get());
        // The link is moved to the parameter at the same place in the new feature. Left as it was,
        // it would point into the source and dangle once the source is destroyed.
        EXPECT_EQ(first->Source, made->Parameters.data[0].Get());
        // A source outside the feature stays what it was.
        EXPECT_EQ(second->Source, &elsewhere);
    }
    // The copy outlives its source with every link inside it.
    const FeaturePtr kept(source->Clone());
    // This is the last hold on the source, so its parameters go with it. Reading the clone's copy
    // parameter afterwards works because its Source is the clone's own parameter.
    source = nullptr;
    EXPECT_EQ(ChildOf(*kept, 1), ChildOf(*kept, 0));
    EXPECT_EQ(ChildOf(*kept, 2), outside.GetPointer());
    EXPECT_EQ(OwnersOf(*child), std::vector<void*>{});
}

TEST(FeatureTrees, DestroyedOrReplacedParametersLeaveTheOwners) {
    const FeaturePtr child(new RkFeature());
    FeaturePtr first(new RkFeature());
    const FeaturePtr second(new RkFeature());
    Hold(*first, child);
    Hold(*second, child);
    ASSERT_EQ(child->Owners.size, 2u);
    // Dropping the last hold destroys the feature, which must take its address out of the child's
    // Owners, as those entries are not counted and would otherwise dangle.
    first = nullptr;
    EXPECT_EQ(OwnersOf(*child), std::vector<void*>{second.GetPointer()});
    // The copies replace the parameters their constructor made: the source's
    // children list only the source.
    const FeaturePtr deep(second->Clone());
    const FeaturePtr shallow(second->ShallowCopy());
    EXPECT_EQ(OwnersOf(*child), std::vector<void*>{second.GetPointer()});
    // An owner address reused by a new feature is not taken for present.
    const FeaturePtr parent(new RkFeature());
    // A parameter without a child is accepted as well. It takes index 0, so the one made next is
    // found at index 1.
    EXPECT_EQ(parent->AddParameter(new RkFeatureParameterSingle()), 0u);
    RkFeatureParameterSingle* const held = Hold(*parent, child);
    // The parent was registered when the parameter was added, so a second registration is refused
    // and the list stays free of duplicates.
    EXPECT_EQ(held->AddFeatureBasedEntity(parent.GetPointer()), 0xFFFFFFFFu);
    EXPECT_EQ(parent->RemoveParameter(held), 1);
    EXPECT_EQ(OwnersOf(*child), std::vector<void*>{second.GetPointer()});
}

TEST(FeatureTrees, AnEntityCopyRepointsTheReferencesAndTheCopyParameters) {
    // Receives the context after the scope has ended, when all four lists and the map should read
    // as null.
    const RkFeature::ItemList* none[4] = {};
    RkMapPtrToPtr* noMap = nullptr;
    RkFeature::ItemList oldResults;
    RkFeature::ItemList oldReferences;
    RkFeature::ItemList newResults;
    RkFeature::ItemList newReferences;
    // Old and new lists are matched by position: the item at index 1 of the old results is
    // replaced by the one at index 1 of the new results.
    for (int i = 0; i < 2; ++i) {
        oldResults.Append(Curve());
        newResults.Append(Curve());
        oldReferences.Append(Curve());
        newReferences.Append(Curve());
    }
    const ItemPtr foreign = Curve();

    const FeaturePtr root(new RkFeature());
    const FeaturePtr child(new RkFeature());
    RkFeatureParameterSingle* const source = Hold(*root, child);
    auto* copy = new RkFeatureParameterCopy();
    copy->Source = source;
    root->AddParameter(copy);
    // The references cover the cases of the lookup: a result in the results, a result found only
    // among the references, an item from each list, and a foreign item in neither.
    root->AddResultReference(Reference(oldResults.data[1]));
    root->AddResultReference(Reference(oldReferences.data[0]));
    root->AddItemReference(Reference(oldReferences.data[1]));
    root->AddItemReference(Reference(oldResults.data[0]));
    root->AddItemReference(Reference(foreign));

    struct Row {
        const char* what;
        bool deep;
    };
    for (const Row& row : {Row{"Clone", true}, Row{"ShallowCopy", false}}) {
        SCOPED_TRACE(row.what);
        // Declared outside the inner block so that the copy can be examined after the context is
        // gone, which shows that it does not depend on it.
        FeaturePtr made;
        {
            // The context holds for the life of this object. Clone and ShallowCopy take no lists
            // as arguments and pick them up from here, so the copy must be made inside the block.
            const FeatureCopyContextScope scope(&oldResults, &oldReferences, &newResults, &newReferences);
            const RkFeature::ItemList* current[4] = {};
            RkMapPtrToPtr* map = nullptr;
            GetFeatureCopyContext(&current[0], &current[1], &current[2], &current[3], &map);
            EXPECT_EQ(current[0], &oldResults);
            EXPECT_EQ(current[3], &newReferences);
            EXPECT_EQ(map, GetFeatureCopyMap());
            ASSERT_NE(map, nullptr);
            made = row.deep ? root->Clone() : root->ShallowCopy();
        }
        GetFeatureCopyContext(&none[0], &none[1], &none[2], &none[3], &noMap);
        EXPECT_EQ(none[0], nullptr);
        EXPECT_EQ(noMap, nullptr);

        ASSERT_EQ(made->ResultReferences.size, 2u);
        EXPECT_EQ(made->ResultReferences.data[0]->Item.GetPointer(), newResults.data[1].GetPointer());
        // A result reference looks among the results only: not found, so
        // cloned by Clone and kept by ShallowCopy.
        const RkRepresentationItem* unfound = made->ResultReferences.data[1]->Item.GetPointer();
        // Both sides are truth values: for Clone the item must differ from the old one, so false
        // equals false; for ShallowCopy it must be the old one, so true equals true.
        EXPECT_EQ(unfound == oldReferences.data[0].GetPointer(), !row.deep);
        EXPECT_NE(unfound, newReferences.data[0].GetPointer());
        ASSERT_EQ(made->ItemReferences.size, 3u);
        // Item references are looked up in both pairs of lists: this one is found at index 1 of
        // the references, the next at index 0 of the results.
        EXPECT_EQ(made->ItemReferences.data[0]->Item.GetPointer(), newReferences.data[1].GetPointer());
        EXPECT_EQ(made->ItemReferences.data[1]->Item.GetPointer(), newResults.data[0].GetPointer());
        EXPECT_EQ(made->ItemReferences.data[2]->Item.GetPointer() == foreign.GetPointer(), !row.deep);

        // The copy parameter names the copy's own source parameter.
        ASSERT_EQ(made->Parameters.size, 2u);
        const auto* madeCopy = static_cast<const RkFeatureParameterCopy*>(made->Parameters.data[1].Get());
        EXPECT_EQ(madeCopy->Source, made->Parameters.data[0].Get());
        EXPECT_NE(ChildOf(*made, 1), child.GetPointer());
        // Reading through the copy parameter leads to the new feature's own child, so the two
        // parameters still share one child, as they did in the source.
        EXPECT_EQ(ChildOf(*made, 1), ChildOf(*made, 0));
    }
    // Neither copy was registered with the original child, even for a moment that left a trace:
    // both were given children of their own.
    EXPECT_EQ(OwnersOf(*child), std::vector<void*>{root.GetPointer()});
}

}  // namespace
