/*
 * Builds small in-memory models and compares the status number each compliance check answers with
 * an expected one, where 0 means the rule holds. The PrcLinkRules tests call single checks on
 * parts, occurrences, markups, views and animations; the PrcCompliance tests mostly wrap a part in
 * a one-root model and run the check of the whole model file. Many tests walk a table of cases
 * whose rows share objects, so what one row attaches is cleared or reset before the next can see
 * it. Occurrences and markups that point at each other are taken apart by hand at the end of a
 * test, through BreakLinks or Detach.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/RkGraphics.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFileStructure.h"
#include "model/RkProductDefinition.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/SessionTest.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/references/RkStepEntityReference.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/structure/RkPrcLinkRules.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/animation/RkAnimationLibrary.h"
#include "ModelFixture.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

using ReferencePtr = RkgCountedPtr<RkStepEntityReference>;

// A reference to the entity carrying base data, so that only its target
// decides.
ReferencePtr ReferenceTo(RkPRCAllBase* target) {
    ReferencePtr reference(new RkStepEntityReference(target));
    // A fresh record per reference; without it, or a coordinate system, the check answers 1000903
    // even for a target that is allowed.
    reference->SetSpecificBaseData(new RkSpecificBaseData);
    return reference;
}

// Sets no base data itself, which is enough for the link rules; the whole-file tests use
// BrepModel(), which does.
ItemPtr Model() { return ItemPtr(new RkBrepModel); }

// A markup's targets hold it as a father: leave every registration so that
// what a test built goes when the test ends.
void Detach(RkMarkup& markup) {
    // Takes the front link off until none is left. Size and first entry are read again on each
    // turn because a removal shifts the list, and the loop ends only because RemoveLinkedItem
    // shortens it.
    while (markup.LinkedItems().size != 0) {
        markup.RemoveLinkedItem(markup.LinkedItems().data[0].GetPointer());
    }
}

}  // namespace

// root over part {item, set {inner}}, son under root, grandson under son,
// external data beside: one entity reference of the root per case.
TEST(PrcLinkRules, EntityReferencesReachOnlyWhatTheOccurrenceHolds) {
    const ItemPtr item = Model();
    const ItemPtr inner = Model();
    const ItemPtr stranger = Model();
    RkgCountedPtr<RkSet> set(new RkSet);
    set->AddItem(inner.GetPointer());
    const PartPtr part = Part({item, ItemPtr(set.GetPointer())});
    const OccurrencePtr root = Occurrence(part);
    const OccurrencePtr son = Son(root);
    const OccurrencePtr grandson = Son(son);
    // Hung on the root as external data and not as a son, so its row tests a second way for a
    // target to be in reach.
    const OccurrencePtr external = Occurrence();
    root->SetExternalData(external);
    // Has no part, so the item that passes for the root has nowhere to be found from here.
    const OccurrencePtr bare = Occurrence();

    // Targets the root's own son, which passes once base data is present: the 1000903 expected for
    // it can come only from the lack of base data and coordinate system.
    ReferencePtr withoutBaseData(new RkStepEntityReference(son.GetPointer()));
    ReferencePtr emptyWithoutBaseData(new RkStepEntityReference());
    const struct {
        const char* name;
        ReferencePtr reference;
        OccurrencePtr holder;
        std::uint32_t expected;
    } cases[] = {
        {"neither base data nor coordinate system", withoutBaseData, root, 1000903},
        {"same with a null target", emptyWithoutBaseData, root, 1000903},
        {"base data and a null target", ReferenceTo(nullptr), root, 0},
        {"own son", ReferenceTo(son.GetPointer()), root, 0},
        {"external data", ReferenceTo(external.GetPointer()), root, 0},
        {"grandson", ReferenceTo(grandson.GetPointer()), root, 1000903},
        {"item of the part", ReferenceTo(item.GetPointer()), root, 0},
        {"item inside a set of the part", ReferenceTo(inner.GetPointer()), root, 0},
        {"item of no part", ReferenceTo(stranger.GetPointer()), root, 1000903},
        {"item with no part at all", ReferenceTo(item.GetPointer()), bare, 1000903},
        {"a kind no reference may target", ReferenceTo(part.GetPointer()), root, 1000903},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the holder. Without this, a rejected reference such as the one to the
        // grandson would still be in the list and decide the rows after it.
        c.holder->EntityReferences().Clear();
        c.holder->AddEntityReference(c.reference);
        EXPECT_EQ(CheckEntityReferences(*c.holder), c.expected);
    }
    // The loop leaves its last reference on each holder, the one to the part on the root and the
    // one to the item on the bare occurrence. Both go before the occurrences are unlinked.
    root->EntityReferences().Clear();
    bare->EntityReferences().Clear();
    BreakLinks({root, son, grandson, external});
}

// A coordinate system stands in for base data; the target rules stay.
TEST(PrcLinkRules, ACoordinateSystemStandsInForBaseData) {
    RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    const OccurrencePtr root = Occurrence(Part());
    const OccurrencePtr son = Son(root);
    const OccurrencePtr grandson = Son(son);
    const struct {
        const char* name;
        RkPRCAllBase* target;
        std::uint32_t expected;
    } cases[] = {
        {"a null target", nullptr, 0},
        {"own son", son.GetPointer(), 0},
        {"grandson", grandson.GetPointer(), 1000903},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReferencePtr reference(new RkStepEntityReference(c.target));
        reference->SetCoordinateSystem(system.GetPointer());
        // Guards the premise: if setting the coordinate system also created base data, the rows
        // would pass without testing the substitution.
        ASSERT_EQ(reference->GetSpecificBaseData(), nullptr);
        root->EntityReferences().Clear();
        root->AddEntityReference(reference);
        EXPECT_EQ(CheckEntityReferences(*root), c.expected);
        root->EntityReferences().Clear();
    }
    BreakLinks({root, son, grandson});
}

// Two sets are nested so that the search has to recurse: deep lies in innerSet, which lies in
// outerSet. Both depths answer 0, and -1 is kept for an item that no set holds. The 0 is not the
// outer set's place in the part, since a plain model comes before it at index 0.
TEST(PrcLinkRules, FindItemInSetsSearchesNestedSetsInOrder) {
    const ItemPtr deep = Model();
    const ItemPtr outside = Model();
    RkgCountedPtr<RkSet> innerSet(new RkSet);
    innerSet->AddItem(deep.GetPointer());
    RkgCountedPtr<RkSet> outerSet(new RkSet);
    outerSet->AddItem(innerSet.GetPointer());
    const PartPtr part = Part({Model(), ItemPtr(outerSet.GetPointer())});
    EXPECT_EQ(FindItemInSets(part->RepresentationItems(), deep.GetPointer()), 0);
    EXPECT_EQ(FindItemInSets(part->RepresentationItems(), innerSet.GetPointer()), 0);
    EXPECT_EQ(FindItemInSets(part->RepresentationItems(), outside.GetPointer()), -1);
}

TEST(PrcLinkRules, TopologyReferencesNameOneExistingFace) {
    // A cube has six faces counted from zero, so index 5 is the last one that exists and 6 the
    // first that does not.
    SolidFixture cube = UnitCube();
    const struct {
        const char* name;
        std::uint32_t kind;
        std::vector<std::uint32_t> indices;
        bool withHolder;
        std::uint32_t expected;
    } cases[] = {
        {"last face", kRkFaceType, {5}, true, 0},
        {"first face", kRkFaceType, {0}, true, 0},
        {"past the last face", kRkFaceType, {6}, true, 1000077},
        {"an edge", 1000006, {0}, true, 1000077},
        {"two indices", kRkFaceType, {0, 1}, true, 1000077},
        {"no index", kRkFaceType, {}, true, 1000077},
        {"no holder", kRkFaceType, {0}, false, 1000077},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem);
        reference->SetItemKind(c.kind);
        // The rule wants exactly one index: an empty list appends nothing and fails, and {0, 1}
        // fails although each of the two names a face.
        for (std::uint32_t index : c.indices) {
            reference->Indices().Append(index);
        }
        // With no B-rep data set there is nothing to look the index up in, and the answer is the
        // same 1000077 as for a bad index.
        if (c.withHolder) {
            reference->BrepData() = cube.data.GetPointer();
        }
        EXPECT_EQ(CheckTopologyReference(*reference), c.expected);
    }
}

TEST(PrcLinkRules, LeadersMustBeAnchoredOnTheirOwnMarkupsLinks) {
    const ItemPtr item = Model();
    const PartPtr part = Part({item});
    RkgCountedPtr<RkMarkup> first(new RkMarkup);
    RkgCountedPtr<RkMarkup> second(new RkMarkup);
    // Both links target the same item, so the only thing that tells them apart is the markup that
    // holds them.
    RkgCountedPtr<RkMarkupLinkedItem> firstLink(new RkMarkupLinkedItem(item));
    RkgCountedPtr<RkMarkupLinkedItem> secondLink(new RkMarkupLinkedItem(item));
    ASSERT_EQ(first->AddLinkedItem(firstLink.GetPointer()), 0u);
    ASSERT_EQ(second->AddLinkedItem(secondLink.GetPointer()), 0u);
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader);
    ASSERT_EQ(first->AddLeader(leader.GetPointer()), 0u);
    // Both markups are in the checked list. An anchor on the second's link still fails for the
    // first's leader, so being somewhere in the list is not enough.
    RkMarkupList markups;
    markups.Append(first);
    markups.Append(second);

    const struct {
        const char* name;
        RkMarkupLinkedItem* anchor;
        std::uint32_t expected;
    } cases[] = {
        {"no anchor", nullptr, 0},
        {"own linked item", firstLink.GetPointer(), 0},
        {"another markup's linked item", secondLink.GetPointer(), 1000618},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leader->SetLinkedItem(c.anchor);
        EXPECT_EQ(CheckMarkups(markups, nullptr, part.GetPointer()), c.expected);
    }
    // A chained leader is checked as well.
    leader->SetLinkedItem(nullptr);
    // The first leader has lost its anchor, so a fault can come only from following the chain to
    // this one.
    RkgCountedPtr<RkMarkupLeader> next(new RkMarkupLeader);
    leader->SetNextLeader(next.GetPointer());
    next->SetLinkedItem(secondLink.GetPointer());
    EXPECT_EQ(CheckMarkups(markups, nullptr, part.GetPointer()), 1000618u);
    // Neither leader is anchored any more when the linked items are taken off their markups below.
    next->SetLinkedItem(nullptr);

    RkMarkupList withNull;
    withNull.Append(RkgCountedPtr<RkMarkup>());
    // A null markup in the list is not answered with a status number: the check throws.
    EXPECT_THROW(CheckMarkups(withNull, nullptr, part.GetPointer()), RkStrongAssertFailed);
    Detach(*first);
    Detach(*second);
}

// A view is checked against one holder at a time, either an occurrence or a part, with null for
// the other. The occurrence here is built over the part, yet neither accepts the other's set: the
// link between them does not widen what counts as the holder's own.
TEST(PrcLinkRules, ViewSetsMustBeTheHoldersOwn) {
    const PartPtr part = Part();
    RkgCountedPtr<RkAnnotationViewSet> own(new RkAnnotationViewSet);
    RkgCountedPtr<RkAnnotationViewSet> foreign(new RkAnnotationViewSet);
    part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(own.GetPointer()));
    const OccurrencePtr occurrence = Occurrence(part);
    occurrence->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(foreign.GetPointer()));

    const struct {
        const char* name;
        RkgCountedPtr<RkAnnotationViewSet> set;
        bool onOccurrence;
        std::uint32_t expected;
    } cases[] = {
        {"the part's own set", own, false, 0},
        {"a set of another holder", foreign, false, 1000079},
        {"the occurrence's own set", foreign, true, 0},
        {"the part's set seen from the occurrence", own, true, 1000079},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPtr view(new RkView);
        c.set->SetView(view.GetPointer());
        const std::uint32_t answer = c.onOccurrence ? CheckView(*view, occurrence.GetPointer(), nullptr)
                                                    : CheckView(*view, nullptr, part.GetPointer());
        EXPECT_EQ(answer, c.expected);
        // Each set serves two rows, so it lets go of this row's view before the next one is made.
        c.set->SetView(nullptr);
    }
}

// The adders refuse nulls, so these views have their lists filled directly,
// as a damaged read could leave them.
TEST(PrcLinkRules, NullEntriesOfAViewAreFaults) {
    const PartPtr part = Part();
    {
        SCOPED_TRACE("a null annotation set");
        ViewPtr view(new RkView);
        // The accessor gives a const list, so the cast is the way to put a null entry in.
        auto& sets = const_cast<RkgArray<RkgCountedPtr<RkAnnotationViewSet>>&>(view->AnnotationSets());
        sets.Append(RkgCountedPtr<RkAnnotationViewSet>());
        EXPECT_EQ(CheckView(*view, nullptr, part.GetPointer()), 1000700u);
        sets.Clear();
        // The same view passes once the null is gone, which shows that the null entry alone caused
        // the fault.
        EXPECT_EQ(CheckView(*view, nullptr, part.GetPointer()), 0u);
    }
    {
        SCOPED_TRACE("a null linked item");
        ViewPtr view(new RkView);
        // A real link goes in first and its slot is then overwritten with null, so the view still
        // counts one linked item.
        view->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem()));
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* items = view->GetLinkedItems(count);
        // Keeps the write to items[0] within the array.
        ASSERT_EQ(count, 1u);
        items[0] = RkgCountedPtr<RkMarkupLinkedItem>();
        EXPECT_EQ(CheckView(*view, nullptr, part.GetPointer()), 1000603u);
    }
}

TEST(PrcLinkRules, EffectiveViewsComeFromThePrototypeOnlyWhenOwnAreMissing) {
    const OccurrencePtr prototype = Occurrence();
    prototype->AddView(ViewPtr(new RkView));
    const OccurrencePtr instance = Occurrence();
    instance->SetPrototype(prototype);
    // Compares addresses, not contents: the answer has to be a reference to the prototype's own
    // list. Each occurrence holds one view, so comparing sizes could not tell the lists apart.
    EXPECT_EQ(&GetEffectiveViews(*instance), &prototype->Views());
    instance->AddView(ViewPtr(new RkView));
    EXPECT_EQ(&GetEffectiveViews(*instance), &instance->Views());

    // A prototype chain that loops is damage: bounded, not a stack overflow.
    const OccurrencePtr looped = Occurrence();
    // An occurrence that is its own prototype is the shortest possible loop, and it has no own
    // views that would end the search early.
    looped->SetPrototype(looped);
    EXPECT_THROW(GetEffectiveViews(*looped), RkStrongAssertFailed);
    BreakLinks({looped, instance, prototype});
}

TEST(PrcLinkRules, SubtreeFollowsSonsAndExternalDataButNoPrototype) {
    const OccurrencePtr root = Occurrence();
    const OccurrencePtr son = Son(root);
    const OccurrencePtr grandson = Son(son);
    const OccurrencePtr external = Occurrence();
    // The external data hangs on the son and not on the root, so the root reaches it only by
    // combining both kinds of step.
    son->SetExternalData(external);
    const OccurrencePtr prototype = Occurrence();
    root->SetPrototype(prototype);
    // An occurrence counts as part of its own subtree.
    EXPECT_TRUE(IsInOccurrenceSubtree(*root, root.GetPointer()));
    EXPECT_TRUE(IsInOccurrenceSubtree(*root, grandson.GetPointer()));
    EXPECT_TRUE(IsInOccurrenceSubtree(*root, external.GetPointer()));
    EXPECT_FALSE(IsInOccurrenceSubtree(*root, prototype.GetPointer()));
    // The relation runs downwards only: the root holds the son, but the son's subtree does not
    // hold the root.
    EXPECT_FALSE(IsInOccurrenceSubtree(*son, root.GetPointer()));
    BreakLinks({root, son, grandson, external, prototype});
}

TEST(PrcLinkRules, AnimationLibraryWithoutChannelsPasses) {
    RkgCountedPtr<RkAnimationLibrary> library(new RkAnimationLibrary);
    const OccurrencePtr occurrence = Occurrence(Part());
    EXPECT_EQ(CheckAnimationLibrary(*library, *occurrence), 0u);
}

// ---- Model, file-structure and part-definition rules ----

namespace {

// Adds nothing to SessionTest but a suite name. The PrcLinkRules tests are plain TEST cases and
// run without that fixture.
class PrcCompliance : public SessionTest {};

// Meant for an object just made with new, which the returned pointer takes over. It keeps the
// concrete type, so callers can still use calls such as AddItem or AddResultItem before wrapping
// the result as an ItemPtr.
template <typename T>
RkgCountedPtr<T> WithBaseData(T* item) {
    item->SetSpecificBaseData(new RkSpecificBaseData);
    return RkgCountedPtr<T>(item);
}

// An L-shaped polyline moved along x: Curve(2) runs through (2,0,0), (3,0,0) and (3,1,0). Two
// calls with the same offset give separate objects with equal geometry, which the feature result
// tests rely on.
ItemPtr Curve(double offset) {
    RkgArray<Point3> points;
    points.Append(Point3(offset, 0, 0));
    points.Append(Point3(offset + 1, 0, 0));
    points.Append(Point3(offset + 1, 1, 0));
    RkgCountedPtr<RkgCurve> polyline;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that has one.
    EXPECT_EQ(MakePolyline(points, 3, polyline), 0);
    return ItemPtr(WithBaseData(new RkCurve(polyline.GetPointer())).GetPointer());
}

ItemPtr BrepModel() { return ItemPtr(WithBaseData(new RkBrepModel).GetPointer()); }

// One root, in a file structure of its own, over a part of these items.
struct OneRoot : ModelFixture {
    // Kept so that a test can hang sons, views or a prototype on the root after the model is
    // built.
    OccurrencePtr root;
    explicit OneRoot(const PartPtr& part) { root = AddRootWithStructure(Occurrence(part)); }
};

std::uint32_t Check(ModelFixture& model) { return RkModelFileHelper::CheckPrcCompliance(model.file.GetPointer()); }

// Looks for visit marks left on the part's items and, for a set, on its direct members; sets
// nested deeper are not opened. A leftover mark would make a later check take an item for one
// already used.
void ExpectNoMarks(const PartPtr& part) {
    const auto& items = part->RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(GetVisitMark(items.data[i].GetPointer(), nullptr));
        // The type test has to come before the cast to RkSet, and the null test before the type
        // test, since a part's list may hold an empty pointer.
        if (items.data[i].GetPointer() != nullptr && items.data[i]->IsOfType(kRkSetType)) {
            const auto& members = static_cast<RkSet*>(items.data[i].GetPointer())->Items();
            for (std::uint32_t m = 0; m < members.size; ++m) {
                EXPECT_FALSE(GetVisitMark(members.data[m].GetPointer(), nullptr)) << "member " << m;
            }
        }
    }
}

}  // namespace

TEST_F(PrcCompliance, ModelLevelRulesAnswerTheModelFile) {
    {
        SCOPED_TRACE("an empty model");
        ModelFixture model;
        EXPECT_EQ(Check(model), 0u);
    }
    {
        // Otherwise empty, so nothing but the product definitions is at fault.
        SCOPED_TRACE("product definitions present");
        ModelFixture model;
        model.file->ProductDefinitions().Append(RkgCountedPtr<RkProductDefinition>(new RkProductDefinition));
        EXPECT_EQ(Check(model), 1000047u);
    }
    {
        SCOPED_TRACE("roots without file structure");
        ModelFixture model;
        // The part is sound and the root is there, but no file structure holds it, which is what
        // this case is about.
        model.Root(Part({BrepModel()}));
        EXPECT_EQ(Check(model), 1000047u);
    }
    {
        SCOPED_TRACE("a root with a prototype");
        OneRoot model(Part({BrepModel()}));
        // The prototype has a sound part of its own, so only the link to it can be at fault.
        const OccurrencePtr prototype = Occurrence(Part({BrepModel()}));
        model.root->SetPrototype(prototype);
        EXPECT_EQ(Check(model), 1000047u);
        model.root->SetPrototype(OccurrencePtr());
    }
    {
        SCOPED_TRACE("a sound model");
        OneRoot model(Part({BrepModel(), Curve(0)}));
        EXPECT_EQ(Check(model), 0u);
    }
}

TEST_F(PrcCompliance, PartRulesFindItemsUsedTwiceOrWithoutBaseData) {
    const ItemPtr curve = Curve(0);
    const ItemPtr shared = BrepModel();
    const PartPtr other = Part({shared});
    const ItemPtr bare(new RkBrepModel);
    // A part gives the items it adopts a record: take it away again.
    const auto stripped = [&bare](PartPtr part) {
        // The argument is evaluated before this body runs, so the part has already adopted the
        // item when its record is taken away. Stripping the item before calling Part() would have
        // no lasting effect.
        bare->SetSpecificBaseData(nullptr);
        return part;
    };
    const struct {
        const char* name;
        PartPtr part;
        std::uint32_t expected;
    } cases[] = {
        {"the same curve twice in one part", Part({curve, curve}), 1000902},
        {"an item without base data", stripped(Part({BrepModel(), bare})), 1000065},
        {"items used once", Part({BrepModel(), Curve(2)}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneRoot model(c.part);
        EXPECT_EQ(Check(model), c.expected);
        // Rows that fail are checked too: an early answer must also leave the items unmarked.
        ExpectNoMarks(c.part);
    }
    {
        SCOPED_TRACE("one item in two parts");
        OneRoot model(Part({shared}));
        // Each part uses the shared item once, so the repeat shows only if marks last from one
        // part to the next within a check.
        Son(model.root, other);
        EXPECT_EQ(Check(model), 1000902u);
        // Looking at one part is enough, as both hold the same item.
        ExpectNoMarks(other);
    }
}

TEST_F(PrcCompliance, SetMembersAreUsedOnce) {
    const ItemPtr member = BrepModel();
    RkgCountedPtr<RkSet> twice = WithBaseData(new RkSet);
    // Both entries go straight into the member list and not through AddItem, so the set holds the
    // repeat as written.
    twice->Items().Append(member);
    twice->Items().Append(member);
    RkgCountedPtr<RkSet> first = WithBaseData(new RkSet);
    RkgCountedPtr<RkSet> second = WithBaseData(new RkSet);
    // Each set is sound by itself; the repeat appears only when both are in one part.
    first->AddItem(member.GetPointer());
    second->AddItem(member.GetPointer());
    RkgCountedPtr<RkSet> sound = WithBaseData(new RkSet);
    // The temporary pointer dies at the end of this statement, so the set has to take its own hold
    // on the item within the call.
    sound->AddItem(BrepModel().GetPointer());
    const struct {
        const char* name;
        PartPtr part;
        // A repeat among set members answers 1000067, whereas one among a part's direct items
        // answers 1000902.
        std::uint32_t expected;
    } cases[] = {
        {"a member twice", Part({ItemPtr(twice.GetPointer())}), 1000067},
        {"one member in two sets", Part({ItemPtr(first.GetPointer()), ItemPtr(second.GetPointer())}), 1000067},
        {"members used once", Part({ItemPtr(sound.GetPointer())}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneRoot model(c.part);
        EXPECT_EQ(Check(model), c.expected);
        ExpectNoMarks(c.part);
    }
}

// Results are compared by what they write, not by identity. The two Curve(0) objects are distinct
// but have the same points and fail, while Curve(5) starts at x = 5 and so differs from Curve(0).
TEST_F(PrcCompliance, FeatureResultsMustDiffer) {
    const struct {
        const char* name;
        std::vector<ItemPtr> results;
        std::uint32_t expected;
    } cases[] = {
        {"two curves written to the same bytes", {Curve(0), Curve(0)}, 1000202},
        {"two different curves", {Curve(0), Curve(5)}, 0},
        // Neither has a native record: no bytes, so never equal.
        {"two distinct B-rep models", {BrepModel(), BrepModel()}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkOldFeatureBasedEntity> entity = WithBaseData(new RkOldFeatureBasedEntity);
        for (const ItemPtr& result : c.results) {
            entity->AddResultItem(result, nullptr);
        }
        // Had AddResultItem turned one of them down, there would be no pair to compare and the
        // rows expecting 0 would pass for nothing.
        ASSERT_EQ(entity->ResultItems().size, c.results.size());
        EXPECT_EQ(RkModelFileHelper::CheckFeatureBasedEntity(*entity), c.expected);
        // The same entity is then checked inside a model, to see that the whole-file check passes
        // the entity's answer on unchanged.
        OneRoot model(Part({ItemPtr(entity.GetPointer())}));
        EXPECT_EQ(Check(model), c.expected);
    }
}

// AddResultItem refuses a repeat and a null, so the list is filled directly.
TEST_F(PrcCompliance, ARepeatedOrNullFeatureResultIsAFault) {
    const ItemPtr curve = Curve(0);
    // The row with a single null has no second result to equal it, so a null is a fault in itself
    // and not just a failed comparison.
    const struct {
        const char* name;
        std::vector<ItemPtr> results;
        std::uint32_t expected;
    } cases[] = {
        {"the same result twice", {curve, curve}, 1000202},
        {"a null result", {Curve(3), ItemPtr()}, 1000202},
        {"a null result alone", {ItemPtr()}, 1000202},
        {"one result", {curve}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkOldFeatureBasedEntity> entity = WithBaseData(new RkOldFeatureBasedEntity);
        auto& results = const_cast<RkOldFeatureBasedEntity::ItemList&>(entity->ResultItems());
        for (const ItemPtr& result : c.results) {
            results.Append(result);
        }
        EXPECT_EQ(RkModelFileHelper::CheckFeatureBasedEntity(*entity), c.expected);
        // The list was filled without the entity's adder, so it is emptied the same way before the
        // entity goes.
        results.Clear();
    }
}

TEST_F(PrcCompliance, DivisionAmongFileStructures) {
    {
        SCOPED_TRACE("two file structures reaching one occurrence");
        OneRoot model(Part({BrepModel()}));
        RkgCountedPtr<RkFileStructure> again(new RkFileStructure);
        // OneRoot has already put this root in a file structure, so the occurrence is now reached
        // from two.
        again->ProductOccurences().Append(model.root);
        model.file->FileStructures().Append(again);
        EXPECT_EQ(Check(model), 1000904u);
    }
    {
        SCOPED_TRACE("two occurrences of one file structure sharing a part");
        const PartPtr part = Part({BrepModel()});
        OneRoot model(Part());
        Son(model.root, part);
        Son(model.root, part);
        // The shared part's B-rep model comes up through both sons and still does not count as
        // used twice: the rule is about items repeated among parts, not about a part that several
        // occurrences show.
        EXPECT_EQ(Check(model), 0u);
    }
}

TEST_F(PrcCompliance, ViewsOfPartsAndOccurrences) {
    {
        SCOPED_TRACE("a null view of a part");
        const PartPtr part = Part({BrepModel()});
        // The part has no annotations of its own, yet its null view is a fault. An occurrence in
        // the same state is let through in the next block.
        part->AddView(ViewPtr());
        OneRoot model(part);
        EXPECT_EQ(Check(model), 1000079u);
    }
    {
        SCOPED_TRACE("an occurrence without own annotations keeps a faulty view unexamined");
        OneRoot model(Part({BrepModel()}));
        model.root->AddView(ViewPtr());
        EXPECT_EQ(Check(model), 0u);
    }
}

// ---- Markup links and animation links ----

namespace {

using MarkupPtr = RkgCountedPtr<RkMarkup>;
using LinkPtr = RkgCountedPtr<RkMarkupLinkedItem>;

// Gathers the pairs it is given, as an animation modifier gathers its
// channels' links.
class PairsAnimation : public RkAnimation {
public:
    // Either half of a pair may be null, which is how a test feeds in a broken link. The channels
    // are raw pointers, so the test has to keep them alive itself.
    std::vector<std::pair<RkAnimationChannel*, LinkPtr>> pairs;
    std::uint32_t CollectLinkedItems(RkgArray<RkAnimationChannel*>& channels,
                                     RkgArray<LinkPtr>& linkedItems) override {
        // The two arrays grow in step, and entry i of one belongs to entry i of the other. Nulls
        // are appended as well; skipping one would shift the later pairs.
        for (const auto& pair : pairs) {
            channels.Append(pair.first);
            linkedItems.Append(pair.second);
        }
        return 0;
    }
};

// A markup shown by an annotation item of the part, holding one linked item.
MarkupPtr MarkupOf(RkPartDefinition& part, const LinkPtr& link) {
    MarkupPtr markup(new RkMarkup);
    EXPECT_EQ(markup->AddLinkedItem(link.GetPointer()), 0u);
    // Puts the markup within reach of CollectMarkups, so callers may drop the returned pointer and
    // find the markup again through Markups().
    Annotate(part, markup);
    return markup;
}

RkMarkupList Markups(const RkPartDefinition& part) {
    RkMarkupList markups;
    part.CollectMarkups(markups, nullptr);
    return markups;
}

// Finds the markups through the part's annotations, so it has to run while those are still in
// place, at the end of each block.
void DetachAll(const RkPartDefinition& part) {
    const RkMarkupList markups = Markups(part);
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        Detach(*markups.data[i]);
    }
}

}  // namespace

TEST(PrcLinkRules, MarkupLinksOfAPartReachOnlyItsOwnItemsAndLeaders) {
    const ItemPtr direct = Model();
    const ItemPtr inner = Model();
    RkgCountedPtr<RkSet> set(new RkSet);
    set->AddItem(inner.GetPointer());

    {
        SCOPED_TRACE("an item of the part's own list");
        const PartPtr part = Part({direct, ItemPtr(set.GetPointer())});
        MarkupOf(*part, LinkPtr(new RkMarkupLinkedItem(direct)));
        EXPECT_EQ(CheckMarkups(Markups(*part), nullptr, part.GetPointer()), 0u);
        DetachAll(*part);
    }
    {
        SCOPED_TRACE("an item inside a set of the part");
        const PartPtr part = Part({direct, ItemPtr(set.GetPointer())});
        MarkupOf(*part, LinkPtr(new RkMarkupLinkedItem(inner)));
        // A markup link is held to a narrower rule than an entity reference, which may target an
        // item inside a set of the part.
        EXPECT_EQ(CheckMarkups(Markups(*part), nullptr, part.GetPointer()), 1000603u);
        DetachAll(*part);
    }
    {
        SCOPED_TRACE("a context occurrence on a part's markup");
        const PartPtr part = Part({direct});
        const OccurrencePtr context = Occurrence(part);
        LinkPtr link(new RkMarkupLinkedItem(direct));
        const MarkupPtr markup = MarkupOf(*part, link);
        // The context shows this very part and the item is in its list, so the link fails only
        // because a part's markup may name no context occurrence.
        link->SetTargets(context.GetPointer(), direct.GetPointer(), markup.GetPointer());
        EXPECT_EQ(CheckMarkups(Markups(*part), nullptr, part.GetPointer()), 1000603u);
        DetachAll(*part);
    }
    {
        SCOPED_TRACE("the first leader of a markup of the part");
        const PartPtr part = Part({direct});
        const MarkupPtr holder = MarkupOf(*part, LinkPtr(new RkMarkupLinkedItem(direct)));
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader);
        ASSERT_EQ(holder->AddLeader(leader.GetPointer()), 0u);
        // The link sits on a second markup and targets a leader of the first; it passes because
        // both markups belong to the part.
        MarkupOf(*part, LinkPtr(new RkMarkupLinkedItem(leader)));
        EXPECT_EQ(CheckMarkups(Markups(*part), nullptr, part.GetPointer()), 0u);
        DetachAll(*part);
    }
}

TEST(PrcLinkRules, ContextOccurrenceMustLieInTheHoldersSubtree) {
    const ItemPtr item = Model();
    const PartPtr part = Part({item});
    const OccurrencePtr holder = Occurrence();
    const OccurrencePtr son = Son(holder, part);
    // Shows the same part as the son does, so the two rows differ only in where the context sits
    // in the tree.
    const OccurrencePtr outsider = Occurrence(part);
    const struct {
        const char* name;
        OccurrencePtr context;
        std::uint32_t expected;
    } cases[] = {
        {"a son of the holder", son, 0},
        {"an occurrence outside the subtree", outsider, 1000603},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkupPtr markup(new RkMarkup);
        LinkPtr link(new RkMarkupLinkedItem(item));
        ASSERT_EQ(markup->AddLinkedItem(link.GetPointer()), 0u);
        // The context counts only when the markup links it as well.
        LinkPtr contextLink(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(c.context.GetPointer())));
        ASSERT_EQ(markup->AddLinkedItem(contextLink.GetPointer()), 0u);
        // Both links are on the markup by now, so the context named here is one that the markup
        // links too.
        link->SetTargets(c.context.GetPointer(), item.GetPointer(), markup.GetPointer());
        // Checks this one link and not the whole markup, so the answer cannot come from the link
        // to the context.
        EXPECT_EQ(CheckLinkedItem(*link, markup.GetPointer(), holder.GetPointer(), nullptr), c.expected);
        Detach(*markup);
    }
    BreakLinks({holder, son, outsider});
}

TEST(PrcLinkRules, AnimationLinksArePairedWithTheirChannels) {
    const ItemPtr item = Model();
    const OccurrencePtr occurrence = Occurrence(Part({item}));
    const ItemPtr stranger = Model();
    RkgCountedPtr<RkAnimationChannel> channel(new RkAnimationChannel);
    const struct {
        const char* name;
        bool withChannel;
        LinkPtr link;
        std::uint32_t expected;
    } cases[] = {
        {"a channel linked to an item of the occurrence's part", true, LinkPtr(new RkMarkupLinkedItem(item)), 0},
        {"a channel linked to an item of no part", true, LinkPtr(new RkMarkupLinkedItem(stranger)), 1000603},
        {"a null gathered linked item", true, LinkPtr(), 1001801},
        {"a null channel", false, LinkPtr(new RkMarkupLinkedItem(item)), 1001801},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<PairsAnimation> animation(new PairsAnimation);
        // One pair per row. A null on either side answers 1001801, even when the other half is
        // sound; a complete pair goes on to the link rule, which answers 1000603 for an item of no
        // part.
        animation->pairs.emplace_back(c.withChannel ? channel.GetPointer() : nullptr, c.link);
        RkgCountedPtr<RkAnimationLibrary> library(new RkAnimationLibrary);
        library->AddAnimation(RkgCountedPtr<RkAnimation>(animation.GetPointer()), false);
        EXPECT_EQ(CheckAnimationLibrary(*library, *occurrence), c.expected);
    }
}

namespace {

// A curve whose native write throws, as a damaged item might.
class ThrowingCurve : public RkCurve {
public:
    // The check compares feature results by the bytes they write, so this is where it breaks off.
    void Serialize(RkSerialization& /*stream*/) override { throw RkStrongAssertFailed(); }
};

}  // namespace

TEST_F(PrcCompliance, NoVisitMarkSurvivesAThrowInsideTheCheck) {
    const ItemPtr first = BrepModel();
    RkgCountedPtr<RkSet> set = WithBaseData(new RkSet);
    set->AddItem(BrepModel().GetPointer());
    RkgCountedPtr<RkOldFeatureBasedEntity> entity = WithBaseData(new RkOldFeatureBasedEntity);
    // Without a stored result there would be nothing to write and the check would not throw, so
    // the test stops here if the adder refused it.
    ASSERT_NE(entity->AddResultItem(ItemPtr(WithBaseData(new ThrowingCurve).GetPointer()), nullptr), 0xFFFFFFFFu);
    // The entity comes last, so a walk in list order has already passed the first item and the
    // set's member when the throw happens, and there are marks to take back.
    const PartPtr part = Part({first, ItemPtr(set.GetPointer()), ItemPtr(entity.GetPointer())});
    OneRoot model(part);
    bool threw = false;
    try {
        Check(model);
    } catch (const RkStrongAssertFailed&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // The marks have to come off while the exception unwinds; clearing them only on the normal way
    // out would fail here.
    ExpectNoMarks(part);
    // A second check sees the same items unmarked, so it reaches the entity
    // again rather than answering "used twice".
    EXPECT_THROW(Check(model), RkStrongAssertFailed);
}
