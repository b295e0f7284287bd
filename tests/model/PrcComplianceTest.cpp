#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkGraphics.h"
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
    reference->SetSpecificBaseData(new RkSpecificBaseData);
    return reference;
}

ItemPtr Model() { return ItemPtr(new RkBrepModel); }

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
    const OccurrencePtr external = Occurrence();
    root->SetExternalData(external);
    const OccurrencePtr bare = Occurrence();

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
        c.holder->EntityReferences().Clear();
        c.holder->AddEntityReference(c.reference);
        EXPECT_EQ(CheckEntityReferences(*c.holder), c.expected);
    }
    root->EntityReferences().Clear();
    bare->EntityReferences().Clear();
    BreakLinks({root, son, grandson, external});
}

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
        for (std::uint32_t index : c.indices) {
            reference->Indices().Append(index);
        }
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
    RkgCountedPtr<RkMarkupLinkedItem> firstLink(new RkMarkupLinkedItem(item));
    RkgCountedPtr<RkMarkupLinkedItem> secondLink(new RkMarkupLinkedItem(item));
    ASSERT_EQ(first->AddLinkedItem(firstLink.GetPointer()), 0u);
    ASSERT_EQ(second->AddLinkedItem(secondLink.GetPointer()), 0u);
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader);
    ASSERT_EQ(first->AddLeader(leader.GetPointer()), 0u);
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
    RkgCountedPtr<RkMarkupLeader> next(new RkMarkupLeader);
    leader->SetNextLeader(next.GetPointer());
    next->SetLinkedItem(secondLink.GetPointer());
    EXPECT_EQ(CheckMarkups(markups, nullptr, part.GetPointer()), 1000618u);
    next->SetLinkedItem(nullptr);

    RkMarkupList withNull;
    withNull.Append(RkgCountedPtr<RkMarkup>());
    EXPECT_THROW(CheckMarkups(withNull, nullptr, part.GetPointer()), RkStrongAssertFailed);
}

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
        c.set->SetView(nullptr);
    }
}

TEST(PrcLinkRules, EffectiveViewsComeFromThePrototypeOnlyWhenOwnAreMissing) {
    const OccurrencePtr prototype = Occurrence();
    prototype->AddView(ViewPtr(new RkView));
    const OccurrencePtr instance = Occurrence();
    instance->SetPrototype(prototype);
    EXPECT_EQ(&GetEffectiveViews(*instance), &prototype->Views());
    instance->AddView(ViewPtr(new RkView));
    EXPECT_EQ(&GetEffectiveViews(*instance), &instance->Views());

    // A prototype chain that loops is damage: bounded, not a stack overflow.
    const OccurrencePtr looped = Occurrence();
    looped->SetPrototype(looped);
    EXPECT_THROW(GetEffectiveViews(*looped), RkStrongAssertFailed);
    BreakLinks({looped, instance, prototype});
}

TEST(PrcLinkRules, SubtreeFollowsSonsAndExternalDataButNoPrototype) {
    const OccurrencePtr root = Occurrence();
    const OccurrencePtr son = Son(root);
    const OccurrencePtr grandson = Son(son);
    const OccurrencePtr external = Occurrence();
    son->SetExternalData(external);
    const OccurrencePtr prototype = Occurrence();
    root->SetPrototype(prototype);
    EXPECT_TRUE(IsInOccurrenceSubtree(*root, root.GetPointer()));
    EXPECT_TRUE(IsInOccurrenceSubtree(*root, grandson.GetPointer()));
    EXPECT_TRUE(IsInOccurrenceSubtree(*root, external.GetPointer()));
    EXPECT_FALSE(IsInOccurrenceSubtree(*root, prototype.GetPointer()));
    EXPECT_FALSE(IsInOccurrenceSubtree(*son, root.GetPointer()));
    BreakLinks({root, son, grandson, external, prototype});
}

TEST(PrcLinkRules, AnimationLibraryWithoutChannelsPasses) {
    RkgCountedPtr<RkAnimationLibrary> library(new RkAnimationLibrary);
    const OccurrencePtr occurrence = Occurrence(Part());
    EXPECT_EQ(CheckAnimationLibrary(*library, *occurrence), 0u);
}
