/*
 * Checks how annotation entities and views are copied: deep clones, shallow copies, the move of
 * content between sets, and the copy constructor of a view. Clones take paired lists of old and
 * new markups and views, and an entity whose markup or view is in the old list joins the new one
 * at the same position. Otherwise it gets a copy of its own. Most checks compare addresses, to
 * tell a shared object from a copied one, and then look at the source to see that it kept its
 * content. Views and their targets or sets refer to each other, so several tests must release
 * things in a set order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkGraphics.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkRow.h"
#include "model/RkAnnotationEntity.h"
#include "visual/RkFilter.h"
#include "model/RkView.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/RkCamera.h"

namespace {

using EntityPtr = RkgCountedPtr<RkAnnotationEntity>;
using MarkupPtr = RkgCountedPtr<RkMarkup>;
using ViewPtr = RkgCountedPtr<RkView>;

// The item comes back with no reference taken, so the caller must put it into a counted pointer or
// a set.
RkAnnotationItem* ItemOf(RkMarkup* markup) {
    auto* item = new RkAnnotationItem;
    item->GetMarkup() = markup;
    return item;
}

// The cast is unchecked: the entity must really be an annotation item. The const_cast is there
// because the markup is read through a non-const accessor; nothing is changed. An item without a
// markup gives null.
RkMarkup* MarkupOf(const RkAnnotationEntity* entity) {
    return const_cast<RkAnnotationItem*>(static_cast<const RkAnnotationItem*>(entity))->GetMarkup().GetPointer();
}

bool RecordsFather(RkgObjectWithAdditionalData* target, const RkPRCAllBase* father) {
    // The record is null for a target that has no father recorded, which the loop condition turns
    // into false.
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(target);
    for (std::uint32_t i = 0; record != nullptr && i < record->GetCount(); ++i) {
        if (record->GetFather(i) == father) {
            return true;
        }
    }
    return false;
}

// The registrations on the targets hold the view: undo them before it goes.
void DetachLinkedItems(RkView& view) {
    std::uint32_t count = 0;
    RkgCountedPtr<RkMarkupLinkedItem>* items = view.GetLinkedItems(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Null targets with the view as father take the view off the record of each old target.
        items[i]->SetTargets(nullptr, nullptr, &view);
    }
}

TEST(RkAnnotationCopies, ItemCloneTakesTheMatchingNewMarkupOrAFreshCopy) {
    // The markups are held by the test for its whole run, so none can be freed and its address
    // reused by a copy, which would upset the address checks.
    const MarkupPtr kept(new RkMarkup);
    const MarkupPtr other(new RkMarkup);
    const MarkupPtr replacement(new RkMarkup);
    const MarkupPtr spare(new RkMarkup);
    RkMarkupList oldOnes;
    oldOnes.Append(other);
    oldOnes.Append(kept);
    RkMarkupList newOnes;
    newOnes.Append(spare);
    newOnes.Append(replacement);
    RkMarkupList shorter;
    shorter.Append(replacement);
    RkMarkupList missing;
    missing.Append(other);
    RkMarkupList missingNew;
    missingNew.Append(spare);
    struct Case {
        const char* name;
        const RkMarkupList* oldList;
        const RkMarkupList* newList;
        RkMarkup* expected;  // null: a fresh copy
    };
    // The lists are matched by position: kept is at 1 in the old list, so the clone gets the new
    // markup at 1. A pair of unequal length is not used at all, even though kept is in the old
    // list.
    const Case cases[] = {
        {"found at 1", &oldOnes, &newOnes, replacement.GetPointer()},
        {"lengths differ", &oldOnes, &shorter, nullptr},
        {"not in the old list", &missing, &missingNew, nullptr},
        {"no lists", nullptr, nullptr, nullptr},
    };
    const EntityPtr item(ItemOf(kept.GetPointer()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EntityPtr copy(item->Clone(c.oldList, c.newList, nullptr, nullptr));
        ASSERT_TRUE(copy->IsOfType(kRkAnnotationItemType));
        RkMarkup* const markup = MarkupOf(copy.GetPointer());
        ASSERT_NE(markup, nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(markup, c.expected);
        } else {
            // A fresh copy must be none of the markups that exist already, including the source's
            // own.
            for (const MarkupPtr* known : {&kept, &other, &replacement, &spare}) {
                EXPECT_NE(markup, known->GetPointer());
            }
        }
    }
    EXPECT_EQ(MarkupOf(item.GetPointer()), kept.GetPointer());
    // With no markup there is nothing to look up or copy, and the clone stays without one.
    const EntityPtr bare(new RkAnnotationItem);
    const EntityPtr bareCopy(bare->Clone(&oldOnes, &newOnes, nullptr, nullptr));
    EXPECT_EQ(MarkupOf(bareCopy.GetPointer()), nullptr);
}

TEST(RkAnnotationCopies, CopiesAreHandedOutUnreferenced) {
    RkAnnotationEntity* const kinds[] = {new RkAnnotationItem, new RkAnnotationSet, new RkAnnotationViewSet,
                                         new RkAnnotationTolSet, new RkAnnotationTreeElement, new RkReferenceFrame};
    for (RkAnnotationEntity* raw : kinds) {
        // The source is taken into a counted pointer before anything else, so it is freed at the
        // end of its turn.
        const EntityPtr source(raw);
        RkAnnotationEntity* const clone = source->Clone(nullptr, nullptr, nullptr, nullptr);
        RkAnnotationEntity* const shallow = source->ShallowCopy();
        for (RkAnnotationEntity* copy : {clone, shallow}) {
            // Copies start at a count of zero and belong to nobody. The caller decides who holds
            // them, and a copy that is not adopted would leak.
            EXPECT_EQ(copy->GetReferenceCount(), 0u);
            EXPECT_EQ(copy->GetType(), source->GetType());
            // Takes the first reference and drops it at the end of the loop body, which frees the
            // copy.
            const EntityPtr adopt(copy);
        }
    }
}

TEST(RkAnnotationCopies, SetCloneIsDeepAndShallowCopySharesTheMembers) {
    const MarkupPtr markup(new RkMarkup);
    const RkgCountedPtr<RkAnnotationSet> set(new RkAnnotationSet);
    const RkgCountedPtr<RkAnnotationTolSet> nested(new RkAnnotationTolSet);
    // The same markup serves an item in the nested set and one in the outer set, so the tree has
    // two levels to copy.
    nested->AddEntity(ItemOf(markup.GetPointer()));
    nested->Strings().Append(RkString("0.1"));
    set->AddEntity(ItemOf(markup.GetPointer()));
    set->AddEntity(nested.GetPointer());

    const EntityPtr clone(set->Clone(nullptr, nullptr, nullptr, nullptr));
    const auto& members = static_cast<RkAnnotationSet&>(*clone).Entities();
    ASSERT_EQ(members.size, 2u);
    EXPECT_NE(members.data[0].GetPointer(), set->Entities().data[0].GetPointer());
    ASSERT_TRUE(members.data[1]->IsTolSet());
    // The nested set is copied too, and keeps its class. A clone that only copied the outer list
    // would show the same address here.
    EXPECT_NE(members.data[1].GetPointer(), nested.GetPointer());
    const auto& nestedCopy = static_cast<RkAnnotationTolSet&>(*members.data[1]);
    ASSERT_EQ(nestedCopy.Entities().size, 1u);
    EXPECT_NE(nestedCopy.Entities().data[0].GetPointer(), nested->Entities().data[0].GetPointer());
    // The deep copy brings the tolerance set's strings along.
    EXPECT_EQ(nestedCopy.Strings().size, 1u);
    EXPECT_EQ(set->Entities().data[1].GetPointer(), nested.GetPointer());

    const EntityPtr shallow(set->ShallowCopy());
    // The shallow copy has a list of its own, but the list points to the very same members.
    EXPECT_EQ(static_cast<RkAnnotationSet&>(*shallow).Entities().data[1].GetPointer(), nested.GetPointer());
    const EntityPtr shallowTol(nested->ShallowCopy());
    // The strings are left out of a shallow copy, while the entities are shared.
    EXPECT_EQ(static_cast<RkAnnotationTolSet&>(*shallowTol).Strings().size, 0u);
    EXPECT_EQ(static_cast<RkAnnotationTolSet&>(*shallowTol).Entities().size, 1u);
}

TEST(RkAnnotationCopies, SetContainingItselfRaisesOnClone) {
    const RkgCountedPtr<RkAnnotationSet> set(new RkAnnotationSet);
    const RkgCountedPtr<RkAnnotationSet> inner(new RkAnnotationSet);
    // Each set now contains the other, so a plain recursive clone would have no end.
    set->AddEntity(inner.GetPointer());
    inner->AddEntity(set.GetPointer());
    EXPECT_THROW(set->Clone(nullptr, nullptr, nullptr, nullptr), RkStrongAssertFailed);
    // The two sets hold each other, so neither could be freed once the test's pointers go. Taking
    // one link out breaks the ring.
    inner->RemoveEntity(set.GetPointer(), false);
}

TEST(RkAnnotationCopies, ViewSetCloneJoinsTheMatchingNewViewOrAnAdoptedCopy) {
    const ViewPtr oldView(new RkView);
    const ViewPtr newView(new RkView);
    RkViewList oldViews;
    oldViews.Append(oldView);
    RkViewList newViews;
    newViews.Append(newView);
    const RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet);
    set->SetView(oldView.GetPointer());

    // The old view is at position 0, so the clone joins the new view at position 0.
    const RkgCountedPtr<RkAnnotationViewSet> mapped(
        static_cast<RkAnnotationViewSet*>(set->Clone(nullptr, nullptr, &oldViews, &newViews)));
    EXPECT_EQ(mapped->GetView(), newView.GetPointer());
    // Joining works in both directions: the set points to the view and the view lists the set. The
    // old view still lists only the original set.
    ASSERT_EQ(newView->AnnotationSets().size, 1u);
    EXPECT_EQ(newView->AnnotationSets().data[0].GetPointer(), mapped.GetPointer());
    EXPECT_EQ(oldView->AnnotationSets().size, 1u);

    // The lists have equal length but the set's view is not in the old one, so the clone has to
    // make a view of its own.
    RkViewList elsewhere;
    elsewhere.Append(newView);
    RkgCountedPtr<RkAnnotationViewSet> unmapped(
        static_cast<RkAnnotationViewSet*>(set->Clone(nullptr, nullptr, &elsewhere, &newViews)));
    RkView* const made = unmapped->GetView();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, oldView.GetPointer());
    EXPECT_NE(made, newView.GetPointer());
    ASSERT_EQ(made->AnnotationSets().size, 1u);
    EXPECT_EQ(made->AnnotationSets().data[0].GetPointer(), unmapped.GetPointer());
    // The test stands for the holder that adopts the new view.
    ViewPtr holder(made);
    // The test's reference to the set goes first, while holder still keeps the view alive, and the
    // view is let go after that.
    unmapped = nullptr;
    holder = nullptr;
}

TEST(RkAnnotationCopies, ViewSetShallowCopyKeepsThePointerOutsideTheViewsList) {
    RkgCountedPtr<RkView> view(new RkView);
    const RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet);
    set->SetView(view.GetPointer());
    const RkgCountedPtr<RkAnnotationViewSet> copy(static_cast<RkAnnotationViewSet*>(set->ShallowCopy()));
    // The copy points to the view without being registered there, so the view still lists one set.
    EXPECT_EQ(copy->GetView(), view.GetPointer());
    EXPECT_EQ(view->AnnotationSets().size, 1u);
    // The set and its copy do not keep the view alive. Once the test lets go, the copy's pointer
    // reads null instead of dangling, although the view did not list the copy.
    view = nullptr;
    EXPECT_EQ(copy->GetView(), nullptr);
}

TEST(RkAnnotationCopies, ReferenceFrameCloneCopiesLinksAndRowsAndShallowCopyDropsLinks) {
    const MarkupPtr target(new RkMarkup);
    const RkgCountedPtr<RkReferenceFrame> frame(new RkReferenceFrame);
    for (int i = 0; i < 2; ++i) {
        // Both links point to the same markup, which makes two separate links with one target.
        frame->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem(target)));
    }
    for (int i = 0; i < 3; ++i) {
        frame->AddRow(RkgCountedPtr<RkRow>(new RkRow));
    }
    const EntityPtr clone(frame->Clone(nullptr, nullptr, nullptr, nullptr));
    const auto& copy = static_cast<RkReferenceFrame&>(*clone);
    ASSERT_EQ(copy.LinkedItems().size, 2u);
    ASSERT_EQ(copy.Rows().size, 3u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The links are new objects but still aim at the original markup: without lists, cloning a
        // frame does not copy what it points to.
        EXPECT_NE(copy.LinkedItems().data[i].GetPointer(), frame->LinkedItems().data[i].GetPointer());
        EXPECT_EQ(copy.LinkedItems().data[i]->GetMainTarget(), target.GetPointer());
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The clone has its own rows, so changing one does not reach the source.
        EXPECT_NE(copy.Rows().data[i].GetPointer(), frame->Rows().data[i].GetPointer());
    }
    EXPECT_EQ(frame->LinkedItems().size, 2u);
    EXPECT_EQ(frame->Rows().size, 3u);

    const EntityPtr shallow(frame->ShallowCopy());
    // A shallow copy drops the links altogether but shares the rows, as the next line shows by
    // address.
    EXPECT_EQ(static_cast<RkReferenceFrame&>(*shallow).LinkedItems().size, 0u);
    EXPECT_EQ(static_cast<RkReferenceFrame&>(*shallow).Rows().data[0].GetPointer(), frame->Rows().data[0].GetPointer());
    // The tree element follows the same rule: a link added to the source does not appear in its
    // shallow copy.
    const RkgCountedPtr<RkAnnotationTreeElement> element(new RkAnnotationTreeElement);
    element->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem(target)));
    const EntityPtr elementCopy(element->ShallowCopy());
    EXPECT_EQ(static_cast<RkAnnotationTreeElement&>(*elementCopy).LinkedItems().size, 0u);
}

TEST(RkAnnotationCopies, TakeContentFromMovesTheEntitiesAndCopiesBaseDataAndAdditionalData) {
    const RkgCountedPtr<RkAnnotationSet> source(new RkAnnotationSet);
    const EntityPtr first(new RkAnnotationItem);
    const EntityPtr second(new RkAnnotationItem);
    source->AddEntity(first.GetPointer());
    source->AddEntity(second.GetPointer());
    source->SetSpecificBaseData(new RkSpecificBaseData(7, RkString("named"), 1, 2));
    source->SetAdditionalDataList(RkgCountedPtr<RkAnnotationSet>(new RkAnnotationSet)->CloneAdditionalDataList());
    const RkgCountedPtr<RkAnnotationViewSet> target(new RkAnnotationViewSet);
    // An entity the target held before. It must be gone afterwards, since two entities are
    // expected and not three.
    target->AddEntity(new RkAnnotationItem);

    // Source and target are different classes of set; the move works on what they have in common.
    EXPECT_EQ(target->TakeContentFrom(*source), 0u);
    ASSERT_EQ(target->Entities().size, 2u);
    // The very same objects arrive, in the same order. They are moved, not cloned.
    EXPECT_EQ(target->Entities().data[0].GetPointer(), first.GetPointer());
    EXPECT_EQ(target->Entities().data[1].GetPointer(), second.GetPointer());
    EXPECT_EQ(source->Entities().size, 0u);
    // The source gives up its storage as well, and does not just set its size to zero.
    EXPECT_EQ(source->Entities().capacity, 0u);
    ASSERT_NE(target->GetSpecificBaseData(), nullptr);
    // Base data is copied, unlike the entities: equal in value, but a separate object on each
    // side.
    EXPECT_NE(target->GetSpecificBaseData(), source->GetSpecificBaseData());
    EXPECT_TRUE(*target->GetSpecificBaseData() == *source->GetSpecificBaseData());
}

// A plane whose placement is withheld.
class UnplacedPlane : public RkgPlane {
public:
    // Null here drives SetPlane into its refusal, which a plane with a placement would not reach.
    const RkgAxis2Placement* GetPlacement() const override { return nullptr; }
};

TEST(RkViewCopies, SetPlaneNeedsAPlacementAndStoresItsOwnPlane) {
    RkView view;
    const RkgPlane placed;
    EXPECT_EQ(view.SetPlane(placed), 0u);
    ASSERT_NE(view.GetPlane(), nullptr);
    // The view stores a plane of its own, so the caller's local one may go away. The cast gives
    // both pointers the same type for the comparison.
    EXPECT_NE(view.GetPlane(), static_cast<const RkgSurface*>(&placed));
    EXPECT_EQ(view.GetPlane()->GetType(), static_cast<std::uint32_t>(RkgTypePlane));
    const UnplacedPlane unplaced;
    // A refusal also drops the plane set before, so a failed call leaves the view with none
    // instead of the old one.
    EXPECT_EQ(view.SetPlane(unplaced), 0xFFFFFFFFu);
    EXPECT_EQ(view.GetPlane(), nullptr);
    // A default placement is enough to make a plane, and the view can take one again after the
    // refusal.
    EXPECT_EQ(view.SetPlaneFromPlacement(RkgAxis2Placement()), 0u);
    EXPECT_NE(view.GetPlane(), nullptr);
}

TEST(RkViewCopies, CopyOwnsItsLinksSceneFiltersAndPlaneButNoSets) {
    const MarkupPtr targets[2] = {MarkupPtr(new RkMarkup), MarkupPtr(new RkMarkup)};
    const ViewPtr source(new RkView);
    for (const MarkupPtr& target : targets) {
        // Each link has its own target, so the father records can be checked one markup at a time.
        source->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem(target)));
    }
    // The raw pointer is kept for later checks; the scene is handed to the source, which must
    // outlive those uses.
    auto* scene = new RkSceneDisplayParameters;
    scene->SetCamera(new RkCamera);
    source->SetSceneDisplayParameters(scene);
    source->SetPlane(RkgPlane());
    const RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet);
    // Registers the set with the source, which gives the copy something it must not take over.
    set->SetView(source.GetPointer());

    {
        // The inner block ends the copy's life before the source is looked at again, so damage
        // done by the copy's destructor to shared parts would show below.
        const ViewPtr copy(new RkView(*source));
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* items = copy->GetLinkedItems(count);
        std::uint32_t sourceCount = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* sourceItems = source->GetLinkedItems(sourceCount);
        ASSERT_EQ(count, 2u);
        ASSERT_EQ(sourceCount, 2u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_NE(items[i].GetPointer(), sourceItems[i].GetPointer());
            // Copying a link registers the copy with the target and leaves the source registered:
            // two fathers for each markup.
            EXPECT_TRUE(RecordsFather(targets[i].GetPointer(), copy.GetPointer()));
            EXPECT_TRUE(RecordsFather(targets[i].GetPointer(), source.GetPointer()));
        }
        EXPECT_EQ(copy->AnnotationSets().size, 0u);
        ASSERT_NE(copy->GetSceneDisplayParameters(), nullptr);
        EXPECT_NE(copy->GetSceneDisplayParameters(), source->GetSceneDisplayParameters());
        // The camera is a level deeper than the scene, so this tells a deep copy from one that
        // shares what the scene points to.
        EXPECT_NE(copy->GetSceneDisplayParameters()->GetCamera(), scene->GetCamera());
        ASSERT_NE(copy->GetPlane(), nullptr);
        EXPECT_NE(copy->GetPlane(), source->GetPlane());
        // Has to run before the block ends, because the targets outlive the copy and would go on
        // naming it as a father.
        DetachLinkedItems(*copy);
    }
    EXPECT_NE(scene->GetCamera(), nullptr);
    EXPECT_EQ(source->AnnotationSets().size, 1u);
    // The source goes before the markups do, so it too must be taken off their records first.
    DetachLinkedItems(*source);
}

TEST(RkAnnotationCopies, TakeContentFromCopiesWhatTheSourceCarriesAndKeepsTheRest) {
    struct Case {
        const char* name;
        bool sourceData;
        bool sourceAttributes;
    };
    const Case cases[] = {
        {"base data and attributes", true, true},
        {"base data only", true, false},
        {"attributes only", false, true},
        {"neither", false, false},
    };
    // Two different keys, so that it can be told whose attribute is in the list after the call.
    constexpr std::uint32_t kSourceKey = 12345;
    constexpr std::uint32_t kOwnKey = 12346;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkAnnotationSet> source(new RkAnnotationSet);
        const RkgCountedPtr<RkAnnotationSet> target(new RkAnnotationSet);
        // The target starts with base data and an attribute of its own, so in each case something
        // is there to be replaced or kept.
        target->SetSpecificBaseData(new RkSpecificBaseData(1, RkString("own"), 0, 0));
        target->AddAdditionalData(new RkPointerAttribute(kOwnKey, nullptr, 1, 0));
        if (c.sourceData) {
            source->SetSpecificBaseData(new RkSpecificBaseData(7, RkString("named"), 1, 2));
        }
        if (c.sourceAttributes) {
            source->AddAdditionalData(new RkPointerAttribute(kSourceKey, nullptr, 1, 0));
        }
        // Remembered before the call, so the case without source data can show that the same
        // object stayed and was not replaced by an equal one.
        const RkSpecificBaseData* const own = target->GetSpecificBaseData();

        EXPECT_EQ(target->TakeContentFrom(*source), 0u);

        if (c.sourceData) {
            ASSERT_NE(target->GetSpecificBaseData(), nullptr);
            EXPECT_NE(target->GetSpecificBaseData(), source->GetSpecificBaseData());
            EXPECT_TRUE(*target->GetSpecificBaseData() == *source->GetSpecificBaseData());
        } else {
            EXPECT_EQ(target->GetSpecificBaseData(), own);
        }
        // The source's whole list replaces the target's.
        EXPECT_EQ(target->FindAdditionalData(kSourceKey) >= 0, c.sourceAttributes);
        EXPECT_EQ(target->FindAdditionalData(kOwnKey) >= 0, !c.sourceAttributes);
        if (c.sourceAttributes) {
            // The list is a copy, and the source still finds its attribute, unlike the entities,
            // which leave the source.
            EXPECT_NE(target->GetAdditionalDataList(), source->GetAdditionalDataList());
            EXPECT_GE(source->FindAdditionalData(kSourceKey), 0);
        }
    }
}

TEST(RkViewCopies, CopyHasItsOwnFiltersAndTessellation) {
    const ViewPtr source(new RkView);
    // Makes two filters that differ in flag and layer, 0 with layer 4 and 1 with layer 5, so that
    // a copy with a wrong order or default values is noticed.
    for (std::uint8_t inclusive = 0; inclusive < 2; ++inclusive) {
        auto* filter = new RkFilter;
        filter->entityItem.inclusive = inclusive;
        filter->layerItem.layers.Append(static_cast<std::uint16_t>(4 + inclusive));
        source->Filters().Append(RkgCountedPtr<RkFilter>(filter));
    }
    RkMarkupTessParam parameters;
    // Tessellates before copying, so the source has a result that the copy could wrongly share.
    ASSERT_EQ(source->Tessellate(parameters), 0u);
    const RkMarkupTessData* const tessellation = source->GetTessellation().GetPointer();
    ASSERT_NE(tessellation, nullptr);
    {
        const ViewPtr copy(new RkView(*source));
        ASSERT_EQ(copy->Filters().size, 2u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const RkFilter& made = *copy->Filters().data[i];
            EXPECT_NE(&made, source->Filters().data[i].GetPointer());
            // Widened to 32 bits so that a failure prints a number; an 8-bit value would be
            // printed as a character.
            EXPECT_EQ(static_cast<std::uint32_t>(made.entityItem.inclusive), i);
            ASSERT_EQ(made.layerItem.layers.size, 1u);
            EXPECT_EQ(static_cast<std::uint32_t>(made.layerItem.layers.data[0]), 4u + i);
        }
        ASSERT_NE(copy->GetTessellation().GetPointer(), nullptr);
        // The copy has a tessellation at once, without a call to Tessellate, and it is not the
        // source's object.
        EXPECT_NE(copy->GetTessellation().GetPointer(), tessellation);
    }
    ASSERT_EQ(source->Filters().size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // With the copy gone, only the source's list holds each filter. A higher count would mean
        // that a reference had been left behind.
        EXPECT_EQ(source->Filters().data[i]->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(source->GetTessellation().GetPointer(), tessellation);
}

}  // namespace
