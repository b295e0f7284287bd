/*
 * Checks the annotation entities and the view through their public calls: type numbers, empty
 * defaults, markup collection, reference counts and ownership. The tests build small trees by hand
 * inside the shared session fixture, with counted pointers holding the roots. Collection runs from
 * a set down through its entities to the items and fills a list of markups and, on request, a list
 * of the entities it passed. Reference counts are compared exactly, so one more counted pointer
 * kept in a test changes the numbers it expects.
 */
#include "model/RkAnnotationEntity.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::SessionTest;
using Entity = RkgCountedPtr<RkAnnotationEntity>;

class AnnotationTree : public SessionTest {};

// The item comes back with no counted reference of its own, so the caller has to put it into a
// counted pointer. The markup gains one reference, held by the item, through the writable
// GetMarkup().
RkAnnotationItem* ItemWith(RkMarkup* markup) {
    auto* item = new RkAnnotationItem();
    item->GetMarkup() = markup;
    return item;
}

}  // namespace

TEST_F(AnnotationTree, IdentitiesAndKindQueries) {
    const struct {
        Entity entity;
        std::uint32_t type;
        std::uint32_t prcType;
        // The annotation ids the entity must accept: its own and those of its bases. Any id in
        // allIds that is not listed here must be refused.
        std::vector<std::uint32_t> kinds;
        bool isSet, isViewSet, isTolSet;
    } cases[] = {
        {new RkAnnotationEntity(), 1000700, 0, {1000700}, false, false, false},
        {new RkAnnotationItem(), 1000701, 504, {1000701, 1000700}, false, false, false},
        {new RkAnnotationSet(), 1000702, 505, {1000702, 1000700}, true, false, false},
        {new RkAnnotationViewSet(), 1000703, 505, {1000703, 1000702, 1000700}, true, true, false},
        {new RkAnnotationTolSet(), 1000704, 505, {1000704, 1000702, 1000700}, true, false, true},
        {new RkAnnotationTreeElement(), 1000710, 506, {1000710, 1000700}, false, false, false},
        {new RkReferenceFrame(), 1000711, 506, {1000711, 1000710, 1000700}, false, false, false},
    };
    // The last id is the type of RkView, which no annotation entity may accept.
    const std::uint32_t allIds[] = {1000700, 1000701, 1000702, 1000703, 1000704, 1000710, 1000711, 1000079};
    for (const auto& c : cases) {
        EXPECT_EQ(c.entity->GetType(), c.type);
        EXPECT_EQ(c.entity->GetPRCType(), c.prcType) << c.type;
        // These two ids are accepted by every entity in the table. They are not in allIds, so the
        // loop below does not cover them.
        EXPECT_TRUE(c.entity->IsOfType(1000041));
        EXPECT_TRUE(c.entity->IsOfType(1000040));
        for (const std::uint32_t id : allIds) {
            const bool expected = std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end();
            EXPECT_EQ(c.entity->IsOfType(id), expected) << c.type << " asked " << id;
        }
        EXPECT_EQ(c.entity->IsSet(), c.isSet) << c.type;
        EXPECT_EQ(c.entity->IsViewSet(), c.isViewSet) << c.type;
        EXPECT_EQ(c.entity->IsTolSet(), c.isTolSet) << c.type;
        // The copy is made through the base pointer and still has to keep the derived type: a view
        // set must answer 1000703, not 1000700.
        const RkgCountedPtr<RkAnnotationEntity> copy(c.entity->ShallowCopy());
        EXPECT_EQ(copy->GetType(), c.type);
    }
    EXPECT_FALSE(RkAnnotationTreeElement().IsReferenceFrame());
    EXPECT_TRUE(RkReferenceFrame().IsReferenceFrame());
}

TEST_F(AnnotationTree, NewEntitiesAreEmpty) {
    EXPECT_FALSE(RkAnnotationItem().GetMarkup());
    EXPECT_EQ(RkAnnotationSet().Entities().size, 0u);
    EXPECT_EQ(RkAnnotationViewSet().GetView(), nullptr);
    EXPECT_EQ(RkAnnotationTolSet().Strings().size, 0u);
    EXPECT_EQ(RkAnnotationTreeElement().LinkedItems().size, 0u);
    EXPECT_EQ(RkReferenceFrame().Rows().size, 0u);
    const RkAnnotationEntity entity;
    EXPECT_EQ(entity.GetSpecificBaseData(), nullptr);
    EXPECT_EQ(entity.GetAdditionalDataList(), nullptr);
}

TEST_F(AnnotationTree, ItemCollectsItsMarkupAndItself) {
    const RkgCountedPtr<RkAnnotationItem> bare(new RkAnnotationItem());
    const RkgCountedPtr<RkMarkup> kept(new RkMarkup());
    RkMarkupList markups;
    markups.Append(kept);
    RkAnnotationEntityList entities;
    // Collecting appends and does not clear. The list already holds one markup and the item has
    // none, so the size stays 1 and no null entry is added, while the item itself still goes into
    // the entity list.
    bare->CollectMarkups(markups, &entities);
    EXPECT_EQ(markups.size, 1u);
    ASSERT_EQ(entities.size, 1u);
    EXPECT_EQ(entities[0].GetPointer(), bare.GetPointer());

    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    const RkgCountedPtr<RkAnnotationItem> item(ItemWith(markup.GetPointer()));
    EXPECT_EQ(markup->GetReferenceCount(), 2u);
    RkMarkupList only;
    // A null second argument asks for the markups alone.
    item->CollectMarkups(only, nullptr);
    ASSERT_EQ(only.size, 1u);
    EXPECT_EQ(only[0].GetPointer(), markup.GetPointer());
    // Three references: the local pointer, the item and the entry in the list.
    EXPECT_EQ(markup->GetReferenceCount(), 3u);
    // No entity list was passed, so nothing but the local pointer holds the item.
    EXPECT_EQ(item->GetReferenceCount(), 1u);
}

TEST_F(AnnotationTree, SetsCollectDistinctMarkupsDepthFirst) {
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    const Entity item(ItemWith(markup.GetPointer()));
    const RkgCountedPtr<RkAnnotationSet> top(new RkAnnotationSet());
    const RkgCountedPtr<RkAnnotationSet> first(new RkAnnotationSet());
    const RkgCountedPtr<RkAnnotationSet> second(new RkAnnotationViewSet());
    EXPECT_EQ(first->AddEntity(item.GetPointer()), 0u);
    // AddEntity answers the position of the new entry, or 0xFFFFFFFF when this set already holds
    // the entity. The check is per set: the same item is accepted by the second set on the next
    // line.
    EXPECT_EQ(first->AddEntity(item.GetPointer()), 0xFFFFFFFFu);
    EXPECT_EQ(second->AddEntity(item.GetPointer()), 0u);
    EXPECT_EQ(second->AddEntity(new RkAnnotationTreeElement()), 1u);
    top->AddEntity(first.GetPointer());
    top->AddEntity(second.GetPointer());

    RkMarkupList markups;
    RkAnnotationEntityList entities;
    top->CollectMarkups(markups, &entities);
    ASSERT_EQ(markups.size, 1u);
    EXPECT_EQ(markups[0].GetPointer(), markup.GetPointer());
    // A set is entered before its contents. The item is reached again through the second set but
    // is listed once, and the tree element in that set is not listed at all, which leaves four
    // entries.
    const RkAnnotationEntity* expected[] = {top.GetPointer(), first.GetPointer(), item.GetPointer(),
                                            second.GetPointer()};
    ASSERT_EQ(entities.size, 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entities[i].GetPointer(), expected[i]) << i;
    }
}

TEST_F(AnnotationTree, GetMarkupOutFormAddsOneReference) {
    RkAnnotationItem empty;
    RkgCountedPtr<RkMarkup> out(new RkMarkup());
    // The out form returns its own argument and overwrites what it held, so an item without markup
    // leaves the pointer null.
    EXPECT_EQ(&empty.GetMarkup(out), &out);
    EXPECT_FALSE(out);

    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    const RkgCountedPtr<RkAnnotationItem> item(ItemWith(markup.GetPointer()));
    RkgCountedPtr<RkMarkup> taken;
    item->GetMarkup(taken);
    EXPECT_EQ(taken.GetPointer(), markup.GetPointer());
    // One reference each for the local pointer, the item and the pointer that was filled.
    EXPECT_EQ(markup->GetReferenceCount(), 3u);
}

TEST_F(AnnotationTree, NewViewIsEmptyWithItsTrailingDefaults) {
    const RkView view;
    EXPECT_EQ(view.GetType(), 1000079u);
    EXPECT_EQ(view.GetPRCType(), 501u);
    EXPECT_EQ(view.IsAnnotationView(), 0);
    EXPECT_EQ(view.IsDefaultView(), 0);
    EXPECT_EQ(view.FirstTrailingValue(), 0u);
    EXPECT_EQ(view.SecondTrailingValue(), 1);
    EXPECT_EQ(view.ThirdTrailingValue(), 0);
    EXPECT_EQ(view.GetPlane(), nullptr);
    EXPECT_EQ(view.GetSceneDisplayParameters(), nullptr);
    EXPECT_FALSE(view.GetTessellation());
    EXPECT_EQ(view.AnnotationSets().size, 0u);
    EXPECT_EQ(view.Filters().size, 0u);
    // Starts at a value other than zero, so that the zero below proves the call wrote it.
    std::uint32_t count = 7;
    EXPECT_EQ(const_cast<RkView&>(view).GetLinkedItems(count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(AnnotationTree, ViewFreesItsPlaneAndDisplayParameters) {
    // The sanitizers report a leak if either outlives the view.
    auto view = std::make_unique<RkView>();
    RkgAxis2Placement placement;
    placement.Initialize(Point3(0, 0, 5), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    ASSERT_EQ(view->SetPlaneFromPlacement(placement), 0u);
    ASSERT_NE(view->GetPlane(), nullptr);
    EXPECT_EQ(view->GetPlane()->GetPlacement()->GetOrigin().z, 5.0);
    // The second call replaces the plane of the first, which the view then has to free as well.
    ASSERT_EQ(view->SetPlaneFromPlacement(placement), 0u);
    // The view takes over the raw pointer, so the test must not delete it.
    view->SetSceneDisplayParameters(new RkSceneDisplayParameters());
    EXPECT_NE(view->GetSceneDisplayParameters(), nullptr);
    view.reset();
}
