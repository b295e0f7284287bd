// The tessellation walks over a definition's items: one guard per shared
// topological context, alive from before the first item to right after its
// last user, and one new edge map per walk.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductRelationship.h"
#include "model/structure/TessellateDefinitionItems.h"
#include "session/RkStepSession.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/swap/RkSwapState.h"

using namespace palvex::test;

namespace {

// What one item saw at the moment it was tessellated. It has to be recorded then, because the
// guards are gone and the edge map may have changed by the time the walk returns.
struct Visit {
    std::string item;
    std::uint8_t force;
    std::uint32_t guardsA;
    std::uint32_t guardsB;
    const RkEdgeTessellationMap* map;
    bool mapFresh;
    double chordHeight;
    RkModelFile* modelFile;
};

// Shared by the items of a test, which keep its address. Both contexts must be set before a walk
// starts, since the items follow them without a check.
struct WalkLog {
    std::vector<Visit> visits;
    const RkTopoContext* a = nullptr;
    const RkTopoContext* b = nullptr;
};

// An item over B-rep models that logs, at its tessellation, the guards of the
// two contexts and the request's edge map.
class LoggingItem : public RkRepresentationItem {
public:
    LoggingItem(std::string itemName, WalkLog& walkLog) : name(std::move(itemName)), log(&walkLog) {}
    LoggingItem(const LoggingItem& other) = default;

    // Each call makes a new model over the given data, so adding the same data twice gives two
    // models over one context. The list takes the first reference to the model.
    void AddModel(const BrepPtr& data) {
        RkBrepModel* made = nullptr;
        ASSERT_EQ(RkBrepModel::CreateFromBrepData(data.GetPointer(), 0, made), 0u);
        models.Append(RkgCountedPtr<RkBrepModel>(made));
    }
    // Hands out uncounted pointers, which are valid only while this item holds its models. An item
    // without models gives an empty list and still reports success.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& out) override {
        out.Clear();
        for (std::uint32_t i = 0; i < models.size; ++i) {
            out.Append(models.data[i].GetPointer());
        }
        return 0;
    }
    // Produces no tessellation; it only records the state around the call and returns 0 so that
    // the walk goes on.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& request, std::uint8_t* /*unused*/) override {
        const RkEdgeTessellationMap* const map = request.Record().EdgeMap.GetPointer();
        // Fresh means that the map and both of its inner maps exist and that neither holds an
        // entry. It is worked out here because it describes the state at this visit, not at the
        // end of the walk.
        const bool fresh = map != nullptr && map->KeyMap != nullptr && map->EdgeRecordMap != nullptr &&
                           map->KeyMap->GetCount() == 0 && map->EdgeRecordMap->GetCount() == 0;
        log->visits.push_back({name, force, log->a->SwapState().GuardCount(), log->b->SwapState().GuardCount(), map,
                               fresh, request.Record().ChordHeight, palvex::detail::CurrentSession()->CurrentModelFile()});
        return 0;
    }
    // A copy writes to the same log and shares the models with the original.
    RkRepresentationItem* Clone() const override { return new LoggingItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new LoggingItem(*this); }

private:
    std::string name;
    WalkLog* log;
    RkgArray<RkgCountedPtr<RkBrepModel>> models;
};

class StoredWalks : public CubeSwapSession {
protected:
    void SetUp() override {
        CubeSwapSession::SetUp();
        // The two solids are members with initializers, so their contexts already exist when SetUp
        // runs.
        log.a = a.context.GetPointer();
        log.b = b.context.GetPointer();
    }
    // Item names with the contexts of their models: "A", "B", "AB", "".
    RkgCountedPtr<RkRepresentationItem> Item(const std::string& name, const std::string& contexts) {
        // Any letter other than A means the second solid. "AB" gives one model over each context,
        // "AA" two models over the same one.
        auto* item = new LoggingItem(name, log);
        for (const char c : contexts) {
            item->AddModel(c == 'A' ? a.data : b.data);
        }
        return RkgCountedPtr<RkRepresentationItem>(item);
    }
    // Items 1 (A), 2 (A and B), 3 (no model), 4 (B).
    RkgArray<RkgCountedPtr<RkRepresentationItem>> FourItems() {
        RkgArray<RkgCountedPtr<RkRepresentationItem>> items;
        items.Append(Item("1", "A"));
        items.Append(Item("2", "AB"));
        items.Append(Item("3", ""));
        items.Append(Item("4", "B"));
        return items;
    }
    // Zero means that neither context has a guard left.
    std::uint32_t Guards() const { return a.context->SwapState().GuardCount() + b.context->SwapState().GuardCount(); }

    SolidFixture a = FaceStrip(6);
    SolidFixture b = FaceStrip(6);
    WalkLog log;
};

}  // namespace

TEST_F(StoredWalks, EachContextIsGuardedUntilItsLastUserIsDone) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    const auto items = FourItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        part->AddRepresentationItem(items.data[i], false);
    }
    RkProductTessellation request;
    // An older map and an old result are placed in the request to show that the walk replaces the
    // one and empties the other.
    const RkgCountedPtr<RkEdgeTessellationMap> earlier(new RkEdgeTessellationMap);
    request.Record().EdgeMap = earlier;
    request.Results().Append(RkgCountedPtr<RkAnyTessData>(new RkAnyTessData));
    ASSERT_EQ(TessellatePartDefinitionItems(request, *part), 0u);

    // (item, guards of A, guards of B): A goes right after item 2, B after 4.
    const std::vector<std::vector<std::uint32_t>> expected = {{1, 1, 1}, {2, 1, 1}, {3, 0, 1}, {4, 0, 1}};
    ASSERT_EQ(log.visits.size(), expected.size());
    // Item 1 already sees a guard on B, which it does not use, because the guards are made before
    // the first item. Items 1 and 2 share A, yet it has one guard, not two. Item 2 is the last
    // user of A, so item 3 is the first to see A without a guard.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Visit& v = log.visits[i];
        SCOPED_TRACE(v.item);
        EXPECT_EQ(v.item, std::to_string(expected[i][0]));
        EXPECT_EQ(v.guardsA, expected[i][1]);
        EXPECT_EQ(v.guardsB, expected[i][2]);
        EXPECT_EQ(v.force, 0) << "read tessellations are kept";
        EXPECT_EQ(v.map, log.visits[0].map) << "one map for the whole walk";
    }
    EXPECT_NE(log.visits[0].map, earlier.GetPointer()) << "a new map per walk";
    EXPECT_TRUE(log.visits[0].mapFresh) << "two empty maps before the first item";
    // The request keeps the map of the walk after the call has returned.
    EXPECT_EQ(request.Record().EdgeMap.GetPointer(), log.visits[0].map);
    EXPECT_EQ(Guards(), 0u);
    EXPECT_EQ(request.Results().size, 0u) << "results emptied";
    // Room for one result per item has been reserved, although these items store none.
    EXPECT_GE(request.Results().capacity, 4u);
}

TEST_F(StoredWalks, AContextListedTwiceForOneItemKeepsItsGuardToTheEnd) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    // Both models of this item lie over context A, so that context turns up twice within one item.
    part->AddRepresentationItem(Item("twice", "AA"), false);
    part->AddRepresentationItem(Item("none", ""), false);
    RkProductTessellation request;
    ASSERT_EQ(TessellatePartDefinitionItems(request, *part), 0u);
    ASSERT_EQ(log.visits.size(), 2u);
    // The second item does not use A, yet the guard is still there: a context listed twice for one
    // item is let go when the walk ends, not right after that item.
    EXPECT_EQ(log.visits[1].guardsA, 1u);
    EXPECT_EQ(log.visits[1].guardsB, 0u) << "items without B's models give B no guard";
    EXPECT_EQ(Guards(), 0u);
}

TEST_F(StoredWalks, TheItemListWalkForcesAndSetsHeightsAndModelFiles) {
    const RkgCountedPtr<RkModelFile> first(new RkModelFile);
    const RkgCountedPtr<RkModelFile> second(new RkModelFile);
    RkgArray<RkModelFile*> files;
    RkgArray<double> heights;
    const auto items = FourItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // Items 1 and 3 get the first model file, items 2 and 4 the second, so the session's
        // current file has to change before every item.
        files.Append(i % 2 == 0 ? first.GetPointer() : second.GetPointer());
        // The heights are 0.25, 0.5, 0.75 and 1.0. A double holds them exactly, so they can be
        // compared with plain equality.
        heights.Append(0.25 * (i + 1));
    }
    RkProductTessellation request;
    ASSERT_EQ(request.TessellateItems(items, files, heights), 0u);
    ASSERT_EQ(log.visits.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // This walk passes 1 where the walk over a part definition passes 0.
        EXPECT_EQ(log.visits[i].force, 1) << "tessellated again";
        EXPECT_EQ(log.visits[i].chordHeight, 0.25 * (i + 1));
        EXPECT_EQ(log.visits[i].modelFile, i % 2 == 0 ? first.GetPointer() : second.GetPointer());
    }
    // The third item comes after the last user of A and before that of B, the same guard rule as
    // in the walk over a part definition.
    EXPECT_EQ(log.visits[2].guardsA, 0u);
    EXPECT_EQ(log.visits[2].guardsB, 1u);
    EXPECT_TRUE(log.visits[0].mapFresh);
    EXPECT_EQ(Guards(), 0u);
    // Takes the model file out of the session before the two local pointers release theirs.
    palvex::detail::CurrentSession()->SetCurrentModelFile(nullptr);
}

TEST_F(StoredWalks, AnExceptionThroughTheWalkDeletesEveryGuard) {
    const auto items = FourItems();
    RkgArray<RkModelFile*> files;
    RkgArray<double> heights;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // A null model file is allowed; the first two items are visited with it.
        files.Append(nullptr);
    }
    // Two heights for four items: the walk gets through indices 0 and 1 and raises when it needs
    // index 2.
    heights.Append(1.0);
    heights.Append(2.0);
    RkProductTessellation request;
    EXPECT_THROW(request.TessellateItems(items, files, heights), RkStrongAssertFailed);
    ASSERT_EQ(log.visits.size(), 2u) << "the third item has no chord height";
    // B was still guarded at the last visit, because item 4 uses it. The exception thus leaves the
    // walk with a guard alive, and unwinding has to delete it.
    EXPECT_EQ(log.visits[1].guardsB, 1u);
    EXPECT_EQ(Guards(), 0u) << "no guard left alive";

    // A null item entry raises before any guard is made.
    RkgArray<RkgCountedPtr<RkRepresentationItem>> withNull = FourItems();
    // The null entry comes last, behind four good items. That none of those is visited shows that
    // the whole list is checked before the walk begins.
    withNull.Append(RkgCountedPtr<RkRepresentationItem>());
    files.Append(nullptr);
    // With these, both lists have five entries (4 + 1 files, 2 + 3 heights), so the null item is
    // the only reason left to raise.
    heights.Append(3.0);
    heights.Append(4.0);
    heights.Append(5.0);
    // Removes the two visits of the first walk, which would hide whether the second made any.
    log.visits.clear();
    EXPECT_THROW(request.TessellateItems(withNull, files, heights), RkStrongAssertFailed);
    EXPECT_TRUE(log.visits.empty());
    EXPECT_EQ(Guards(), 0u);
}

TEST_F(StoredWalks, SubProductsAreWalkedOnceEachWithTheirOwnRecords) {
    // Top -> S1 (sub-product), S2 (not), S3 (sub-product); S1 -> S3; S2 -> S4
    // (sub-product, behind a definition that is not one).
    const auto definition = [&](const char* name, bool subProduct) {
        RkgCountedPtr<RkProductDefinition> made(new RkProductDefinition);
        made->AddRepresentationItem(Item(name, ""));
        if (subProduct) {
            // This flag is what marks a definition as a sub-product for the walk.
            made->Status().flags |= RkProductStatus::kInternalFlag;
        }
        return made;
    };
    const auto use = [](RkProductDefinition& parent, RkProductDefinition& son) {
        // The new counted pointer is made from a plain reference. That works because the count is
        // kept in the object, which the caller's pointer already holds.
        parent.AddSon(RkgCountedPtr<RkProductRelationship>(
            new RkProductRelationship(RkgCountedPtr<RkStep>(&son), nullptr, nullptr)));
    };
    const auto top = definition("T", false);
    const auto s1 = definition("S1", true);
    const auto s2 = definition("S2", false);
    const auto s3 = definition("S3", true);
    const auto s4 = definition("S4", true);
    use(*top, *s1);
    use(*top, *s2);
    use(*top, *s3);
    // Gives S3 two parents, so a walk that did not remember its visits would tessellate it twice.
    use(*s1, *s3);
    use(*s2, *s4);
    // Handed over to S3 as a raw pointer. Its height of 7.0 differs from the request's 0.5, which
    // shows later whose record was used.
    auto* own = new RkProductTessellation;
    own->Record().ChordHeight = 7.0;
    s3->SetTessellation(own);

    RkProductTessellation request;
    request.Record().ChordHeight = 0.5;
    // Starting at a sub-product succeeds but does nothing.
    EXPECT_EQ(TessellateProductDefinitionItems(request, *s1, 0), 0u);
    EXPECT_TRUE(log.visits.empty()) << "a sub-product is left to its parent";

    ASSERT_EQ(TessellateProductDefinitionItems(request, *top, 0), 0u);
    std::vector<std::string> names;
    for (const Visit& v : log.visits) {
        names.push_back(v.item);
        EXPECT_EQ(v.force, 0) << v.item;
    }
    // S3 appears once although both T and S1 use it. S2 is not a sub-product and is passed over,
    // and S4 with it, since it can be reached only through S2.
    EXPECT_EQ(names, (std::vector<std::string>{"T", "S1", "S3"}));
    // S1 had no tessellation before the call; the walk has given it one, while the definitions it
    // passed over still have none.
    ASSERT_NE(s1->GetTessellation(), nullptr);
    EXPECT_EQ(s1->GetTessellation()->Record().ChordHeight, 0.5) << "a copy of the request's record";
    EXPECT_EQ(s3->GetTessellation(), own);
    EXPECT_EQ(own->Record().ChordHeight, 7.0) << "a son keeps its own record";
    EXPECT_EQ(s2->GetTessellation(), nullptr);
    EXPECT_EQ(s4->GetTessellation(), nullptr);
    EXPECT_NE(log.visits[1].map, log.visits[0].map) << "each walk has its own edge map";
    // Sons refer back to their relationships: the tree is taken apart by hand.
    for (const auto& d : {top, s1, s2, s3, s4}) {
        d->ClearSons();
    }
}
