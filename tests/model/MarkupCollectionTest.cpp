/*
 * Builds small trees of annotation sets and items and checks what CollectMarkups gathers from
 * them. One call fills two lists that the caller owns: the markups, and optionally the entities
 * met on the way. Both are appended to without repeating what they already hold, so the same lists
 * can be carried through several calls. Sets are listed before their members, and members are
 * visited in the order they were added.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/RkMarkup.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkPartDefinition.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using MarkupPtr = RkgCountedPtr<RkMarkup>;
using EntityPtr = RkgCountedPtr<RkAnnotationEntity>;
using SetPtr = RkgCountedPtr<RkAnnotationSet>;

EntityPtr ItemOf(const MarkupPtr& markup) {
    auto* item = new RkAnnotationItem;
    item->GetMarkup() = markup.GetPointer();
    return EntityPtr(item);
}

// Members are added in the order given, which the expected lists rely on. The same entity may be
// placed in more than one set.
SetPtr SetOf(std::initializer_list<EntityPtr> members) {
    SetPtr set(new RkAnnotationSet);
    for (const EntityPtr& member : members) {
        set->AddEntity(member.GetPointer());
    }
    return set;
}

// Turns a counted list into plain pointers so that contents and order can be compared in one step.
template <class T>
std::vector<const T*> Pointers(const RkgArray<RkgCountedPtr<T>>& list) {
    std::vector<const T*> out;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        out.push_back(list.data[i].GetPointer());
    }
    return out;
}

// An entity kind with a rule of its own: it lists its markup without asking.
class OwnRuleEntity : public RkAnnotationEntity {
public:
    explicit OwnRuleEntity(const MarkupPtr& held) : markup(held) {}
    // Appends without looking for duplicates and leaves itself out of the entity list, unlike the
    // items and sets in these tests.
    void CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* /*entities*/) override {
        markups.Append(markup);
    }

private:
    MarkupPtr markup;
};

// The second item brings no new markup but is still listed as an entity, because the two lists are
// checked for repeats separately.
TEST(CollectMarkups, SharedMarkupIsListedOnceAndEveryItemAfterItsSet) {
    const MarkupPtr shared(new RkMarkup), other(new RkMarkup);
    const EntityPtr first = ItemOf(shared), second = ItemOf(shared), third = ItemOf(other);
    const SetPtr set = SetOf({first, second, third});

    RkMarkupList markups;
    RkAnnotationEntityList entities;
    set->CollectMarkups(markups, &entities);
    EXPECT_EQ(Pointers(markups), (std::vector<const RkMarkup*>{shared.GetPointer(), other.GetPointer()}));
    EXPECT_EQ(Pointers(entities), (std::vector<const RkAnnotationEntity*>{set.GetPointer(), first.GetPointer(),
                                                                          second.GetPointer(), third.GetPointer()}));
}

TEST(CollectMarkups, WhatTheListsHeldBeforeIsNotListedAgain) {
    const MarkupPtr a(new RkMarkup), b(new RkMarkup);
    const EntityPtr itemA = ItemOf(a), itemB = ItemOf(b);
    const SetPtr inner = SetOf({itemA, itemB});
    // Item A can be reached twice, through the inner set and directly, yet it may appear once in
    // the result.
    const SetPtr outer = SetOf({inner, itemA});
    struct Case {
        const char* name;
        std::vector<const RkMarkup*> markupsBefore;
        std::vector<const RkAnnotationEntity*> entitiesBefore;
        std::vector<const RkMarkup*> markupsAfter;
        std::vector<const RkAnnotationEntity*> entitiesAfter;
    };
    // An entity that is already listed is still walked. In the third case the inner set and item B
    // are listed beforehand, and both markups are found all the same. Entries present before the
    // call keep their places, so with b listed first the markups end as b, a.
    const Case cases[] = {
        {"empty lists", {}, {}, {a.GetPointer(), b.GetPointer()},
         {outer.GetPointer(), inner.GetPointer(), itemA.GetPointer(), itemB.GetPointer()}},
        {"second markup listed", {b.GetPointer()}, {}, {b.GetPointer(), a.GetPointer()},
         {outer.GetPointer(), inner.GetPointer(), itemA.GetPointer(), itemB.GetPointer()}},
        {"inner set and one item listed", {}, {itemB.GetPointer(), inner.GetPointer()},
         {a.GetPointer(), b.GetPointer()},
         {itemB.GetPointer(), inner.GetPointer(), outer.GetPointer(), itemA.GetPointer()}},
        {"everything listed", {a.GetPointer(), b.GetPointer()},
         {itemA.GetPointer(), itemB.GetPointer(), inner.GetPointer(), outer.GetPointer()},
         {a.GetPointer(), b.GetPointer()},
         {itemA.GetPointer(), itemB.GetPointer(), inner.GetPointer(), outer.GetPointer()}},
    };
    for (const Case& entry : cases) {
        RkMarkupList markups;
        for (const RkMarkup* markup : entry.markupsBefore) {
            // The expected lists hold const pointers while the collecting lists take counted
            // non-const ones, hence the cast.
            markups.Append(MarkupPtr(const_cast<RkMarkup*>(markup)));
        }
        RkAnnotationEntityList entities;
        for (const RkAnnotationEntity* entity : entry.entitiesBefore) {
            entities.Append(EntityPtr(const_cast<RkAnnotationEntity*>(entity)));
        }
        outer->CollectMarkups(markups, &entities);
        EXPECT_EQ(Pointers(markups), entry.markupsAfter) << entry.name;
        EXPECT_EQ(Pointers(entities), entry.entitiesAfter) << entry.name;
    }
}

// Avoiding repeats works across top-level entries too. The first view set yields b, and the second
// adds just a, since its b is already listed.
TEST(CollectMarkups, ViewsAndPartsListAMarkupOnceAcrossTheirTopLevelEntries) {
    const MarkupPtr a(new RkMarkup), b(new RkMarkup);
    const EntityPtr itemA = ItemOf(a), itemB = ItemOf(b);

    RkView view;
    const RkgCountedPtr<RkAnnotationViewSet> first(new RkAnnotationViewSet), second(new RkAnnotationViewSet);
    first->AddEntity(itemB.GetPointer());
    second->AddEntity(itemA.GetPointer());
    second->AddEntity(itemB.GetPointer());
    first->SetView(&view);
    second->SetView(&view);
    RkMarkupList fromView;
    EXPECT_EQ(view.CollectMarkups(fromView), 0u);
    EXPECT_EQ(Pointers(fromView), (std::vector<const RkMarkup*>{b.GetPointer(), a.GetPointer()}));

    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    part->AddAnnotationEntity(itemA);
    part->AddAnnotationEntity(EntityPtr(SetOf({itemB, itemA}).GetPointer()));
    RkMarkupList fromPart;
    RkAnnotationEntityList items;
    part->CollectMarkups(fromPart, &items);
    EXPECT_EQ(Pointers(fromPart), (std::vector<const RkMarkup*>{a.GetPointer(), b.GetPointer()}));
    // The three entries are item A, the set and item B. The set was made in passing and no pointer
    // to it was kept, so the middle entry is not compared.
    ASSERT_EQ(items.size, 3u);
    EXPECT_EQ(items.data[0].GetPointer(), itemA.GetPointer());
    EXPECT_EQ(items.data[2].GetPointer(), itemB.GetPointer());
    // The view is a local object, so the sets are detached from it before it goes out of scope.
    first->SetView(nullptr);
    second->SetView(nullptr);
}

// The custom entity stands first and adds the markup by its own rule. The ordinary item after it
// then finds the markup listed and adds just itself to the entities.
TEST(CollectMarkups, WhatAKindsOwnRuleListsCountsAsListed) {
    const MarkupPtr shared(new RkMarkup);
    const EntityPtr own(new OwnRuleEntity(shared));
    const EntityPtr item = ItemOf(shared);
    const SetPtr set = SetOf({own, item});
    RkMarkupList markups;
    RkAnnotationEntityList entities;
    set->CollectMarkups(markups, &entities);
    EXPECT_EQ(Pointers(markups), (std::vector<const RkMarkup*>{shared.GetPointer()}));
    EXPECT_EQ(Pointers(entities), (std::vector<const RkAnnotationEntity*>{set.GetPointer(), item.GetPointer()}));
}

TEST(CollectMarkups, SetInsideItselfOrNullMemberRaises) {
    const SetPtr outer(new RkAnnotationSet);
    const SetPtr looping(new RkAnnotationSet);
    outer->AddEntity(looping.GetPointer());
    // The loop sits one level below the set that is asked, so the check has to work during the
    // descent and not just at the start.
    looping->AddEntity(looping.GetPointer());
    RkMarkupList markups;
    RkAnnotationEntityList entities;
    EXPECT_THROW(outer->CollectMarkups(markups, &entities), RkStrongAssertFailed);
    // Removing the set from itself breaks the reference cycle, which would otherwise keep it alive
    // after the test.
    looping->RemoveEntity(looping.GetPointer(), false);

    const SetPtr withNull(new RkAnnotationSet);
    withNull->AddEntity(nullptr);
    // The entity list may be left out by passing null, and a null member still raises without it.
    EXPECT_THROW(withNull->CollectMarkups(markups, nullptr), RkStrongAssertFailed);
}

}  // namespace
