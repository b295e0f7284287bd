// The walk that gathers the imported solids of a definition: through the
// operands of the boolean results of old pure CSG solids and through nested
// geometric sets, each solid once, in order of first discovery.

#include <gtest/gtest.h>

#include <vector>

#include "legacy/csg/RkBooleanResult.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldCsgSolid.h"
#include "model/RkGeometricSet.h"
#include "model/RkProductDefinition.h"
#include "model/structure/RkImportedSolidCollection.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// The root may be null or come straight from new. The tests below do both, and in the second case
// they keep no pointer of their own to the node.
ItemPtr CsgSolid(RkCsgSelect* root) { return ItemPtr(new RkOldPureCsgSolid(root)); }

ItemPtr SetOf(std::initializer_list<ItemPtr> members) {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    for (const ItemPtr& member : members) {
        set->AddEntity(member, false);
    }
    // The reference count sits in the object itself, so a second counted pointer can be built from
    // the raw one. It takes its reference before `set` gives up its own, so the set survives the
    // return.
    return ItemPtr(set.GetPointer());
}

// What the walk gives after `first`; the second entry point must agree.
std::vector<const RkImportedSolid*> Collected(const RkProductDefinition& definition,
                                              std::initializer_list<RkImportedSolid*> first = {}) {
    // Both lists start with the same entries, so a difference between them at the end can come
    // only from the two entry points.
    RkgArray<RkImportedSolid*> solids;
    RkgArray<RkImportedSolid*> again;
    for (RkImportedSolid* solid : first) {
        solids.Append(solid);
        again.Append(solid);
    }
    EXPECT_EQ(CollectImportedSolids(definition, solids), 0u);
    EXPECT_EQ(CollectImportedSolidsForWrite(definition, again), 0u);
    // The comparison is by address and position, so it checks the order of discovery along with
    // the membership.
    const std::vector<const RkImportedSolid*> result(solids.data, solids.data + solids.size);
    EXPECT_EQ(std::vector<const RkImportedSolid*>(again.data, again.data + again.size), result);
    return result;
}

}  // namespace

TEST(ImportedSolidCollection, BooleanOperandsAreWalkedDepthFirstAndEachSolidListedOnce) {
    RkgCountedPtr<RkImportedSolid> a(new RkImportedSolid());
    RkgCountedPtr<RkImportedSolid> b(new RkImportedSolid());
    // (a op b) op (b op a): a and b each under two boolean results.
    RkgCountedPtr<RkBooleanResult> left(new RkBooleanResult(a.GetPointer(), b.GetPointer(), 1));
    RkgCountedPtr<RkBooleanResult> right(new RkBooleanResult(b.GetPointer(), a.GetPointer(), 2));
    RkgCountedPtr<RkBooleanResult> root(new RkBooleanResult(left.GetPointer(), right.GetPointer()));
    RkProductDefinition definition;
    definition.AddRepresentationItem(CsgSolid(root.GetPointer()));
    // The walk goes left to a, then b, then right to b and a again. The last two are already
    // listed, so four visits leave two entries.
    EXPECT_EQ(Collected(definition), (std::vector<const RkImportedSolid*>{a.GetPointer(), b.GetPointer()}));

    // The second operand is walked when the first is missing.
    RkgCountedPtr<RkBooleanResult> lopsided(new RkBooleanResult(nullptr, b.GetPointer()));
    RkProductDefinition other;
    other.AddRepresentationItem(CsgSolid(lopsided.GetPointer()));
    // A CSG solid without a root adds nothing and must not stop the walk.
    other.AddRepresentationItem(CsgSolid(nullptr));
    EXPECT_EQ(Collected(other), (std::vector<const RkImportedSolid*>{b.GetPointer()}));
}

TEST(ImportedSolidCollection, SetsOfSetsAreSearchedButBareImportedItemsAreNot) {
    RkgCountedPtr<RkImportedSolid> deep(new RkImportedSolid());
    RkgCountedPtr<RkImportedSolid> shallow(new RkImportedSolid());
    RkProductDefinition definition;
    // Three sets lie between the definition and the solid that holds `deep`. It still comes before
    // `shallow`, because the first item is searched to the bottom before the second is looked at.
    definition.AddRepresentationItem(SetOf({SetOf({SetOf({CsgSolid(deep.GetPointer())})})}));
    definition.AddRepresentationItem(CsgSolid(shallow.GetPointer()));
    EXPECT_EQ(Collected(definition),
              (std::vector<const RkImportedSolid*>{deep.GetPointer(), shallow.GetPointer()}));

    // A solid kept as a CSG node of some other item, or a CSG solid whose
    // root is no imported solid, gives nothing.
    RkProductDefinition none;
    // A plain node is neither an imported solid nor a boolean result, so it has no operands to
    // follow. The empty set after it covers a search with no members.
    none.AddRepresentationItem(CsgSolid(new RkCsgSelect()));
    none.AddRepresentationItem(SetOf({}));
    EXPECT_TRUE(Collected(none).empty());
}

TEST(ImportedSolidCollection, EntriesAlreadyListedStayFirstAndAreNotRepeated) {
    RkgCountedPtr<RkImportedSolid> known(new RkImportedSolid());
    RkgCountedPtr<RkImportedSolid> fresh(new RkImportedSolid());
    RkgCountedPtr<RkImportedSolid> unrelated(new RkImportedSolid());
    RkgCountedPtr<RkBooleanResult> root(new RkBooleanResult(fresh.GetPointer(), known.GetPointer()));
    RkProductDefinition definition;
    definition.AddRepresentationItem(CsgSolid(root.GetPointer()));
    // The walk meets `fresh` first and `known` second, yet `known` keeps its earlier place and
    // `fresh` goes to the end. `unrelated` is not under the definition at all and stays, so the
    // walk appends to the list without rebuilding it.
    EXPECT_EQ(Collected(definition, {unrelated.GetPointer(), known.GetPointer()}),
              (std::vector<const RkImportedSolid*>{unrelated.GetPointer(), known.GetPointer(), fresh.GetPointer()}));
    // The list holds no reference.
    EXPECT_EQ(fresh->GetReferenceCount(), 2u);
}

TEST(ImportedSolidCollection, ACsgTreeLoopingBackRaisesInsteadOfOverflowingTheStack) {
    RkgCountedPtr<RkBooleanResult> root(new RkBooleanResult());
    // The node now counts a reference to itself and is its own first operand, so a walk without a
    // limit would descend for ever.
    root->First = root.GetPointer();
    RkProductDefinition definition;
    definition.AddRepresentationItem(CsgSolid(root.GetPointer()));
    RkgArray<RkImportedSolid*> solids;
    EXPECT_THROW(CollectImportedSolids(definition, solids), RkStrongAssertFailed);
    root->First = nullptr;  // break the loop so the node can go
}

TEST(ImportedSolidCollection, ASetHoldingItselfOrSharedIsSearchedOnce) {
    RkgCountedPtr<RkImportedSolid> inner(new RkImportedSolid());
    RkgCountedPtr<RkImportedSolid> later(new RkImportedSolid());
    // The cast on the next line is needed because the helper returns the base item type. After it
    // the set's members are the solid with `inner` and the set itself, so the test ends only if a
    // set already met is not entered again.
    const ItemPtr looping = SetOf({CsgSolid(inner.GetPointer())});
    static_cast<RkGeometricSet&>(*looping).AddEntity(looping, false);
    const ItemPtr shared = SetOf({CsgSolid(later.GetPointer())});
    RkProductDefinition definition;
    definition.AddRepresentationItem(looping);
    definition.AddRepresentationItem(SetOf({shared, shared}));
    definition.AddRepresentationItem(shared);
    // `shared` is reached three times, twice inside one set and once directly, and still gives a
    // single entry. `inner` leads because the looping set was added first.
    EXPECT_EQ(Collected(definition), (std::vector<const RkImportedSolid*>{inner.GetPointer(), later.GetPointer()}));
    static_cast<RkGeometricSet&>(*looping).Entities().Clear();  // break the loop so the set can go
}

TEST(ImportedSolidCollection, BooleanResultsAnswerTheirOperandsAndOtherNodesNone) {
    RkgCountedPtr<RkImportedSolid> a(new RkImportedSolid());
    RkgCountedPtr<RkCsgSelect> b(new RkCsgSelect());
    // Both nodes are locals, so no counted pointer may be made from them: its last release would
    // delete an object on the stack.
    const RkBooleanResult node(a.GetPointer(), b.GetPointer(), 7);
    const RkBooleanResult copy(node);
    EXPECT_EQ(copy.FirstOperand(), a.GetPointer());
    EXPECT_EQ(copy.SecondOperand(), b.GetPointer());
    EXPECT_EQ(copy.Operation, 7u);
    // The three references are the test's own pointer, `node` and `copy`.
    EXPECT_EQ(a->GetReferenceCount(), 3u) << "copies share the operands";
    // The call goes through the operand base class, which is how a walk sees a node before it
    // knows its kind. Null from both operand calls marks a leaf.
    const RkCsgBooleanOperand& plain = *a;
    EXPECT_EQ(plain.FirstOperand(), nullptr);
    EXPECT_EQ(b->SecondOperand(), nullptr);
    EXPECT_EQ(node.GetType(), 1000104u);
    // A node answers to several type ids besides the one GetType returns, so a kind test by
    // IsOfType is wider than a comparison with GetType.
    for (std::uint32_t id : {1000104u, 1000102u, 1000204u, 1000101u, 1000041u, 1000040u}) {
        EXPECT_TRUE(node.IsOfType(id)) << id;
    }
    EXPECT_FALSE(node.IsOfType(1000124u));
}
