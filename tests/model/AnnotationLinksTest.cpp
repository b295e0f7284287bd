/*
 * Exercises nested annotation sets, the two-way link between a view and its annotation sets, and
 * the registration of a view on the targets of its linked items. The set tests build a small tree,
 * search or prune it by entity pointer, and compare index paths, list sizes and reference counts.
 * The view tests change a link from one end and read it back from the other, so that list entry,
 * back pointer and reference count are seen to agree.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/RkCyclicReferenceFathers.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkView.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using Entity = RkgCountedPtr<RkAnnotationEntity>;
using Set = RkgCountedPtr<RkAnnotationSet>;

std::vector<std::uint32_t> Path(const RkgArray<std::uint32_t>& path) {
    return std::vector<std::uint32_t>(path.data, path.data + path.size);
}

// top = [a, inner = [b, deeper = [c]], d]
struct Tree {
    Set top{new RkAnnotationSet()};
    Set inner{new RkAnnotationSet()};
    Set deeper{new RkAnnotationSet()};
    Entity a{new RkAnnotationItem()};
    Entity b{new RkAnnotationItem()};
    Entity c{new RkAnnotationItem()};
    Entity d{new RkAnnotationItem()};

    Tree() {
        top->AddEntity(a.GetPointer());
        top->AddEntity(inner.GetPointer());
        top->AddEntity(d.GetPointer());
        inner->AddEntity(b.GetPointer());
        inner->AddEntity(deeper.GetPointer());
        deeper->AddEntity(c.GetPointer());
    }
};

}  // namespace

// c is reached through inner at index 1 of top, deeper at index 1 of inner and index 0 of deeper,
// which gives {1, 1, 0}. A nested set is itself an entity, so deeper is found at {1, 1} without a
// descent into it.
TEST(RkAnnotationSet, FindPathListsTheIndexAtEachLevelOutermostFirst) {
    Tree tree;
    const struct {
        const char* name;
        RkAnnotationEntity* entity;
        bool found;
        std::vector<std::uint32_t> path;
    } cases[] = {
        {"direct member", tree.d.GetPointer(), true, {2}},
        {"one level down", tree.b.GetPointer(), true, {1, 0}},
        {"two levels down", tree.c.GetPointer(), true, {1, 1, 0}},
        {"nested set itself", tree.deeper.GetPointer(), true, {1, 1}},
        {"absent", tree.top.GetPointer(), false, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgArray<std::uint32_t> path;
        // The absent row starts with a 7 in the path, so a failed search has to leave the array as
        // it was, with no indices from abandoned branches.
        if (!c.found) {
            path.Append(7);
        }
        EXPECT_EQ(tree.top->FindPath(c.entity, path), c.found);
        EXPECT_EQ(Path(path), c.path);
    }
}

TEST(RkAnnotationSet, RemoveEntityPrunesOnlyTheSetsItEmpties) {
    const struct {
        const char* name;
        bool prune;
        RkAnnotationEntity* (*pick)(Tree&);
        bool removed;
        std::uint32_t topSize, innerSize;
    } cases[] = {
        {"direct member", true, [](Tree& t) -> RkAnnotationEntity* { return t.a.GetPointer(); }, true, 2, 2},
        {"prune drops the emptied set", true, [](Tree& t) -> RkAnnotationEntity* { return t.c.GetPointer(); }, true, 3, 1},
        {"without prune the empty set stays", false, [](Tree& t) -> RkAnnotationEntity* { return t.c.GetPointer(); }, true, 3, 2},
        {"a set that keeps members stays", true, [](Tree& t) -> RkAnnotationEntity* { return t.b.GetPointer(); }, true, 3, 1},
        {"absent", true, [](Tree& t) -> RkAnnotationEntity* { return t.top.GetPointer(); }, false, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        // Taking c out with prune empties deeper, which then leaves inner: inner goes from 2
        // entries to 1. The pruning stops there, since inner still holds b, so top keeps 3.
        EXPECT_EQ(tree.top->RemoveEntity(c.pick(tree), c.prune), c.removed);
        EXPECT_EQ(tree.top->Entities().size, c.topSize);
        EXPECT_EQ(tree.inner->Entities().size, c.innerSize);
    }
    Tree tree;
    ASSERT_TRUE(tree.top->RemoveEntity(tree.c.GetPointer(), true));
    // A count of 1 is the handle in tree, so neither inner nor deeper still holds a reference
    // after the removal.
    EXPECT_EQ(tree.deeper->GetReferenceCount(), 1u);
    EXPECT_EQ(tree.c->GetReferenceCount(), 1u);
}

TEST(RkAnnotationSet, SetContainingItselfRaisesInsteadOfOverflowing) {
    const Set loop(new RkAnnotationSet());
    loop->AddEntity(loop.GetPointer());
    const Entity absent(new RkAnnotationItem());
    RkgArray<std::uint32_t> path;
    // The set itself is found at once; anything else would recurse for ever.
    EXPECT_THROW(loop->FindPath(absent.GetPointer(), path), RkStrongAssertFailed);
    EXPECT_THROW(loop->RemoveEntity(absent.GetPointer(), true), RkStrongAssertFailed);
    EXPECT_TRUE(loop->RemoveEntity(loop.GetPointer(), true));
}

TEST(RkAnnotationViewSet, SetViewMovesTheSetBetweenViewLists) {
    const RkgCountedPtr<RkView> first(new RkView());
    const RkgCountedPtr<RkView> second(new RkView());
    const RkgCountedPtr<RkAnnotationViewSet> set(new RkAnnotationViewSet());
    set->SetView(first.GetPointer());
    // Setting the same view again must add no second entry; the count of 2 below is the local
    // handle plus the one entry in the view's list.
    set->SetView(first.GetPointer());
    ASSERT_EQ(first->AnnotationSets().size, 1u);
    EXPECT_EQ(set->GetView(), first.GetPointer());
    EXPECT_EQ(set->GetReferenceCount(), 2u);

    set->SetView(second.GetPointer());
    EXPECT_EQ(first->AnnotationSets().size, 0u);
    EXPECT_EQ(second->AnnotationSets().size, 1u);
    set->SetView(nullptr);
    EXPECT_EQ(second->AnnotationSets().size, 0u);
    EXPECT_EQ(set->GetReferenceCount(), 1u);
}

TEST(RkAnnotationViewSet, SetHeldOnlyByItsViewSurvivesLeavingIt) {
    const RkgCountedPtr<RkView> view(new RkView());
    auto* set = new RkAnnotationViewSet();
    set->SetView(view.GetPointer());
    // The single reference is the view's list entry. Leaving the view lowers the count to 0
    // without destroying the object, so the raw pointer stays valid and the test deletes it by
    // hand.
    EXPECT_EQ(set->GetReferenceCount(), 1u);
    set->SetView(nullptr);
    EXPECT_EQ(set->GetReferenceCount(), 0u);
    delete set;
}

TEST(RkAnnotationViewSet, ViewPointerNeverDangles) {
    const RkgCountedPtr<RkAnnotationViewSet> survivor(new RkAnnotationViewSet());
    {
        const RkgCountedPtr<RkView> view(new RkView());
        // The view is destroyed at the end of this block while the set lives on, so its
        // destruction has to reset the back pointer to null.
        survivor->SetView(view.GetPointer());
    }
    EXPECT_EQ(survivor->GetView(), nullptr);

    // A set that dies first leaves no stale entry for the view's destructor.
    const RkgCountedPtr<RkView> view(new RkView());
    {
        const RkgCountedPtr<RkAnnotationViewSet> doomed(new RkAnnotationViewSet());
        doomed->SetView(view.GetPointer());
        // The view's list entry counts as a reference, so the set has to leave the view first for
        // the end of the block to destroy it.
        doomed->SetView(nullptr);
    }
    survivor->SetView(view.GetPointer());
    EXPECT_EQ(view->AnnotationSets().size, 1u);
}

TEST(RkView, AddLinkedItemRegistersTheViewOnceOnTheTargets) {
    const RkgCountedPtr<RkMarkup> target(new RkMarkup());
    const RkgCountedPtr<RkMarkup> context(new RkMarkup());
    const RkgCountedPtr<RkView> view(new RkView());
    const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(target));
    item->SetSecondTarget(context.GetPointer());

    // A null item is ignored and a repeated one is not added again, so three calls leave one entry
    // and a use count of 1 on each target.
    view->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>());
    view->AddLinkedItem(item);
    view->AddLinkedItem(item);
    std::uint32_t count = 0;
    const RkgCountedPtr<RkMarkupLinkedItem>* const items = view->GetLinkedItems(count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(items[0], item);
    for (RkMarkup* const registered : {target.GetPointer(), context.GetPointer()}) {
        const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(registered);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetFather(0), view.GetPointer());
        EXPECT_EQ(record->GetUseCount(0), 1u);
    }
    // The registrations hold the view: the holder detaches before letting go.
    item->SetTargets(nullptr, nullptr, view.GetPointer());
    // Detaching takes the view off both targets and gives back the references they held, which
    // leaves the view with the local handle's count of 1.
    EXPECT_FALSE(HasCyclicReferenceFathers(target.GetPointer()));
    EXPECT_FALSE(HasCyclicReferenceFathers(context.GetPointer()));
    EXPECT_EQ(view->GetReferenceCount(), 1u);
}

TEST(RkView, FlagAccessorsEachKeepTheirOwnMember) {
    RkView view;
    view.SetAnnotationView(1);
    EXPECT_EQ(view.IsAnnotationView(), 1u);
    EXPECT_EQ(view.IsDefaultView(), 0u);
    view.SetDefaultView(1);
    // Clearing one flag while the other is set shows that the two do not share storage.
    view.SetAnnotationView(0);
    EXPECT_EQ(view.IsAnnotationView(), 0u);
    EXPECT_EQ(view.IsDefaultView(), 1u);
}
