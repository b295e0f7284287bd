/*
 * Exercises a topology context: its scaled parameters, the two ways of merging settings, the list
 * of bodies that share it, and the walks that gather faces, loops, coedges, edges and vertices
 * from those bodies. Bodies hold references to their context, while the context lists them by
 * plain pointer, so several tests depend on who keeps whom alive. The walks go body, face, loop,
 * coedge, edge, vertex, and their order is part of what is checked. The swap tests follow two
 * flags, in memory and modified, through walks, guards and failed swap-ins. The copy map used
 * while copying topology is tested on its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "support/SessionTest.h"
#include "support/SwapSession.h"
#include "support/TopologyBuilders.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

namespace {

class RkTopoContextTest : public SessionTest {};
// Runs on the swap session so that a context can really be written out; the other fixture leaves
// swapping off.
class RkTopoContextSwapTest : public SwapSession {};

// Reduces a list of counted pointers to raw ones so that a whole result, order and repeats
// included, compares with one vector. The raw pointers hold no reference, so the list or the
// test's own pointers must outlive them.
template <typename T>
std::vector<T*> Pointers(const RkgArray<RkgCountedPtr<T>>& list) {
    std::vector<T*> out;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        out.push_back(list.data[i].GetPointer());
    }
    return out;
}

// Copies path i into a vector for comparison. The index is not checked, so a test asserts the size
// of the path list before it calls this.
std::vector<std::uint32_t> Path(const RkTopoContext::PathList& paths, std::uint32_t i) {
    const RkgArray<std::uint32_t>& path = paths.data[i];
    return std::vector<std::uint32_t>(path.data, path.data + path.size);
}

}  // namespace

TEST_F(RkTopoContextTest, SettingsStartAtTheDefaultsAndFollowTheScale) {
    const RkTopoContext context(5);
    EXPECT_EQ(context.Behaviour(), 5);
    EXPECT_EQ(context.GetGranularity(), 0.001);
    EXPECT_EQ(context.GetTolerance(), 0.001);
    EXPECT_EQ(context.GetSmallestFaceThickness(), 0.1);
    EXPECT_EQ(context.GetScale(), 1.0);
    EXPECT_FALSE(context.AreParametersSet());
    EXPECT_EQ(context.GetNoSwapFlag(), 0);
    EXPECT_EQ(GetEntitySwapFlags(context), 1) << "in memory, not modified";

    // Granularity and face thickness are stored divided by the scale and multiplied back by their
    // getters: 0.001 / 2.0 is stored as 0.0005 and read as 0.001. The scale is set before the
    // defaults, because the stored values are worked out from it.
    RkTopoContext scaled;
    scaled.SetScale(2.0);
    scaled.SetDefaultParameters();
    EXPECT_DOUBLE_EQ(scaled.StoredGranularity(), 0.0005);
    EXPECT_DOUBLE_EQ(scaled.GetGranularity(), 0.001);
    EXPECT_DOUBLE_EQ(scaled.StoredSmallestFaceThickness() * 2.0, scaled.GetSmallestFaceThickness());
    EXPECT_TRUE(scaled.AreParametersSet());
}

TEST_F(RkTopoContextTest, CreateTopoContextCopiesBehaviourFlagAndParameters) {
    ContextPtr made(new RkTopoContext(9));  // replaced
    // A null source is allowed and gives a fresh context with behaviour 0. The count of 1 shows
    // that the output pointer is its sole owner.
    ASSERT_EQ(RkTopoContext::CreateTopoContext(ContextPtr(), made), 0);
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(made->Behaviour(), 0);
    EXPECT_EQ(made->GetReferenceCount(), 1u);

    const ContextPtr source(new RkTopoContext(0x0B));
    source->SetNoSwapFlag(1);
    // Four different values, so that two parameters exchanged in the copy would show. Granularity
    // and thickness are compared as stored, since their plain getters apply the scale of 2.5; the
    // tolerance reads back as 0.003 unscaled.
    source->SetContextParameters(0.002, 0.003, 0.4, 2.5);
    ASSERT_EQ(RkTopoContext::CreateTopoContext(source, made), 0);
    EXPECT_NE(made.GetPointer(), source.GetPointer());
    EXPECT_EQ(made->Behaviour(), 0x0B);
    EXPECT_EQ(made->GetNoSwapFlag(), 1);
    EXPECT_EQ(made->StoredGranularity(), 0.002);
    EXPECT_EQ(made->GetTolerance(), 0.003);
    EXPECT_EQ(made->StoredSmallestFaceThickness(), 0.4);
    EXPECT_EQ(made->GetScale(), 2.5);
    EXPECT_TRUE(made->AreParametersSet());
}

// Bit 0 survives when both contexts have it, bits 1 to 3 survive when either has them, and bits 4
// to 7 of the other context are ignored. For 0x02 and 0xFC the other gives 0xFC & 0x0E = 0x0C, and
// with 0x02 that makes 0x0E.
TEST_F(RkTopoContextTest, MergeParametersKeepsTheLargerToleranceAndCombinesBits) {
    struct Case {
        const char* name;
        std::uint8_t mine, theirs, merged;
        double myScale, theirScale;
        std::int32_t status;
    };
    const Case cases[] = {
        {"bit 0 kept when both have it", 0x01, 0x01, 0x01, 1.0, 1.0, 0},
        {"bit 0 cleared when the other lacks it", 0x01, 0x00, 0x00, 1.0, 1.0, 0},
        {"bit 0 not gained", 0x00, 0x01, 0x00, 1.0, 1.0, 0},
        {"bits 1 to 3 ORed, 4 to 7 not", 0x02, 0xFC, 0x0E, 1.0, 1.0, 0},
        {"scales that differ", 0x01, 0x0E, 0x01, 1.0, 1.000001, -1},
        {"scales equal within 1e-12", 0x00, 0x02, 0x02, 1.0, 1.0 + 1e-14, 0},
    };
    for (const Case& c : cases) {
        RkTopoContext mine(c.mine);
        RkTopoContext theirs(c.theirs);
        mine.SetScale(c.myScale);
        theirs.SetScale(c.theirScale);
        // Ten times the default of 0.001, so a successful merge must raise the tolerance to 0.01,
        // while a refused one must leave it at 0.001.
        theirs.SetTolerance(0.01);
        EXPECT_EQ(mine.MergeParameters(theirs), c.status) << c.name;
        EXPECT_EQ(mine.Behaviour(), c.merged) << c.name;
        EXPECT_EQ(mine.GetTolerance(), c.status == 0 ? 0.01 : 0.001) << c.name;
        EXPECT_TRUE(IsEntityModified(mine)) << c.name;
    }
    RkTopoContext wide;
    wide.SetTolerance(0.01);
    // Stays at the default tolerance, so the merge runs in the other direction from the table: the
    // receiver has the larger value. The argument must come out unmarked, as a merge changes the
    // receiver alone.
    RkTopoContext narrow;
    ASSERT_EQ(wide.MergeParameters(narrow), 0);
    EXPECT_EQ(wide.GetTolerance(), 0.01) << "the larger stays";
    EXPECT_EQ(wide.MergeParameters(wide), 0);
    EXPECT_FALSE(IsEntityModified(narrow));
}

// Here bit 0 is ORed like bits 1 and 2, unlike in MergeParameters, where both sides must have it.
// The result is fresh | (old & 0x07): 0x11 and 0x02 give 0x13, and 0x00 and 0xFF give 0x07.
TEST_F(RkTopoContextTest, MergeFromTakesTheOldContextsLowBitsAndLargerTolerance) {
    struct Case {
        const char* name;
        std::uint8_t fresh, old, merged;
        double oldScale, oldTolerance, tolerance;
        std::int32_t status;
    };
    const Case cases[] = {
        {"bits 0 to 2 set, 3 to 7 not", 0x00, 0xFF, 0x07, 1.0, 0.01, 0.01, 0},
        {"bits of the new context stay", 0x11, 0x02, 0x13, 1.0, 0.01, 0.01, 0},
        {"the larger tolerance is the new one's", 0x00, 0x01, 0x01, 1.0, 0.0001, 0.001, 0},
        {"scales equal within 1e-12", 0x00, 0x04, 0x04, 1.0 + 1e-14, 0.01, 0.01, 0},
        {"scales that differ change nothing", 0x00, 0x07, 0x00, 2.5, 0.01, 0.001, -1},
    };
    for (const Case& c : cases) {
        RkTopoContext fresh(c.fresh);
        RkTopoContext old(c.old);
        old.SetScale(c.oldScale);
        old.SetTolerance(c.oldTolerance);
        EXPECT_EQ(fresh.MergeFrom(old), c.status) << c.name;
        EXPECT_EQ(fresh.Behaviour(), c.merged) << c.name;
        EXPECT_EQ(fresh.GetTolerance(), c.tolerance) << c.name;
        EXPECT_EQ(fresh.GetScale(), 1.0) << c.name;
        EXPECT_EQ(old.Behaviour(), c.old) << c.name;
        // No setter has touched this context and a new one starts unmodified, so the mark comes
        // from MergeFrom itself. It is set even in the row that returns -1 and leaves bits and
        // tolerance as they were.
        EXPECT_TRUE(IsEntityModified(fresh)) << c.name;
    }
    RkTopoContext same(0x01);
    EXPECT_EQ(same.MergeFrom(same), 0);
    EXPECT_FALSE(IsEntityModified(same)) << "the same context is left alone";
}

TEST_F(RkTopoContextTest, MergeContextMovesTheBodiesLastToFirstAndEmptiesTheOther) {
    const ContextPtr mine(new RkTopoContext(1));
    const BrepPtr own = Brep(mine, {Face(Plane().GetPointer())});
    BrepPtr first, second;
    // A raw pointer, because a counted one would add a third reference and keep the context alive
    // after its bodies have left.
    RkTopoContext* other = new RkTopoContext(1);
    {
        // Only its two bodies hold the other context.
        const ContextPtr held(other);
        first = Brep(held, {Face(Plane().GetPointer())});
        second = Brep(held, {Face(Plane().GetPointer())});
    }
    ASSERT_EQ(other->GetReferenceCount(), 2u);
    // The pointer dangles once this succeeds, so nothing below may use it. Each body that moves
    // drops its reference, and the second move drops the last one.
    ASSERT_EQ(mine->MergeContext(*other), 0) << "the other context dies with the move of its last body";
    EXPECT_EQ(mine->Bodies().size, 3u);
    std::vector<RkBody*> order(mine->Bodies().data, mine->Bodies().data + mine->Bodies().size);
    // The other list is emptied from its end, so second is appended before first, behind the body
    // that was already here.
    EXPECT_EQ(order, (std::vector<RkBody*>{own.GetPointer(), second.GetPointer(), first.GetPointer()}));
    EXPECT_EQ(first->TopoContext().GetPointer(), mine.GetPointer());
    EXPECT_EQ(second->TopoContext().GetPointer(), mine.GetPointer());

    const ContextPtr refusing(new RkTopoContext(1));
    // A scale of 2.0 against 1.0 makes the merge fail. The scales must be compared before the
    // first body moves, or a refusal would leave the bodies split between two contexts.
    refusing->SetScale(2.0);
    const BrepPtr stays = Brep(refusing, {Face(Plane().GetPointer())});
    EXPECT_EQ(mine->MergeContext(*refusing), -1);
    EXPECT_EQ(stays->TopoContext().GetPointer(), refusing.GetPointer()) << "nothing moves on failure";
    EXPECT_EQ(mine->MergeContext(*mine), 0);
    EXPECT_EQ(mine->Bodies().size, 3u);
}

TEST_F(RkTopoContextTest, FaceCollectionsAcrossBodiesAndShells) {
    const ContextPtr context(new RkTopoContext);
    // Listed by both bodies and the sole face with a loop, so it shows where a walk drops repeats
    // and where it keeps them.
    const FacePtr shared = Face(Plane().GetPointer(), {Loop({CoEdge(Edge())})});
    const FacePtr a = Face(Plane().GetPointer());
    const FacePtr b = Face(Plane().GetPointer());
    const BrepPtr one = Brep(context, {a, shared});
    const BrepPtr two = Brep(context, {shared, b});
    RkSingleWireBody wire;
    ASSERT_EQ(wire.SetTopoContext(context), 0);

    RkgArray<FacePtr> faces;
    // Without a body the last argument excludes nothing. With a body, 1 restricts the walk to it
    // and 0 leaves it out. Each call replaces the contents of the list.
    ASSERT_EQ(context->MapTopoItems(faces, nullptr, 0), 0);
    EXPECT_EQ(faces.size, 3u) << "distinct faces";
    ASSERT_EQ(context->MapTopoItems(faces, one.GetPointer(), 1), 0);
    EXPECT_EQ(faces.size, 2u) << "only this body";
    // The shared face stays because the second body also has it; face a belongs to the excluded
    // body alone and drops out.
    ASSERT_EQ(context->MapTopoItems(faces, one.GetPointer(), 0), 0);
    EXPECT_EQ(faces.size, 2u) << "all but this body";
    EXPECT_EQ(faces.Find(a), -1);

    // The flag chooses between distinct faces with 0 and one entry for each use with 1. Both keep
    // the order of bodies and of faces within a body. With repeats, the first body fills entries 0
    // and 1 and the second starts at 2.
    ASSERT_EQ(context->CollectTopoItems(faces, 0), 0);
    EXPECT_EQ(Pointers(faces), (std::vector<RkFace*>{a.GetPointer(), shared.GetPointer(), b.GetPointer()}));
    ASSERT_EQ(context->CollectTopoItems(faces, 1), 0);
    EXPECT_EQ(Pointers(faces), (std::vector<RkFace*>{a.GetPointer(), shared.GetPointer(), shared.GetPointer(),
                                                     b.GetPointer()}))
        << "each body from the face counts of those before it";

    RkgArray<RkBody*> onlySecond;
    onlySecond.Append(two.GetPointer());
    ASSERT_EQ(context->CollectTopoItems(faces, 1, &onlySecond), 0);
    EXPECT_EQ(Pointers(faces), (std::vector<RkFace*>{shared.GetPointer(), b.GetPointer()}));
    // A body outside the context makes the whole call fail with 20, even though the other body in
    // the filter is valid. The list still holds the two faces of the call before, so the filter is
    // checked before the output is cleared.
    RkBrepData stranger;
    onlySecond.Append(&stranger);
    EXPECT_EQ(context->CollectTopoItems(faces, 1, &onlySecond), 20);
    EXPECT_EQ(faces.size, 2u) << "untouched";

    RkgArray<LoopPtr> loops;
    // The shared face is visited once, so its loop is counted once although two bodies use it.
    ASSERT_EQ(context->CollectLoops(loops, nullptr), 0);
    EXPECT_EQ(loops.size, 1u);
    ASSERT_EQ(context->CollectLoops(loops, &wire), 0);
    EXPECT_EQ(loops.size, 0u) << "a wire body adds nothing";
}

TEST_F(RkTopoContextTest, CollectionsGiveFirstVisitPaths) {
    const ContextPtr context(new RkTopoContext);
    const RkgCountedPtr<RkVertex> p(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
    const RkgCountedPtr<RkVertex> q(new RkUniqueVertex(Point3(1, 0, 0), 0.0));
    const EdgePtr pq(new RkEdge(p, q, Line3d().GetPointer(), Interval(0, 1), 0.0));
    // Starts and ends at q and has no curve, so q is met three times in the first face.
    const EdgePtr qq(new RkEdge(q, q, nullptr, Interval(), 0.0));
    const CoEdgePtr c0 = CoEdge(pq), c1 = CoEdge(qq), c2 = CoEdge(pq);
    // The empty loop at index 0 gives no coedge but still takes its number, so the coedges of this
    // face have loop index 1.
    const FacePtr f0 = Face(Plane().GetPointer(), {Loop({}), Loop({c0, c1})});
    const FacePtr f1 = Face(Plane().GetPointer(), {Loop({c2})});
    const BrepPtr data = Brep(context, {f0, f1});

    RkTopoContext::PathList paths;
    RkgArray<CoEdgePtr> coedges;
    ASSERT_EQ(context->CollectCoEdges(coedges, nullptr, &paths), 0);
    ASSERT_EQ(paths.size, 3u);
    // A coedge path is face, loop, coedge: c1 is entry 1 of loop 1 in face 0, and c2 is entry 0 of
    // loop 0 in face 1.
    EXPECT_EQ(Path(paths, 1), (std::vector<std::uint32_t>{0, 1, 1}));
    EXPECT_EQ(Path(paths, 2), (std::vector<std::uint32_t>{1, 0, 0}));

    RkgArray<EdgePtr> edges;
    // Both c0 and c2 use pq, yet it is listed once, under the path of c0. The path list is
    // refilled by each call: it held three entries and now has two.
    ASSERT_EQ(context->CollectEdges(edges, data.GetPointer(), &paths), 0);
    EXPECT_EQ(Pointers(edges), (std::vector<RkEdge*>{pq.GetPointer(), qq.GetPointer()}));
    ASSERT_EQ(paths.size, 2u);
    EXPECT_EQ(Path(paths, 1), (std::vector<std::uint32_t>{0, 1, 1}));

    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    ASSERT_EQ(context->CollectVertices(vertices, nullptr, &paths), 0);
    EXPECT_EQ(Pointers(vertices), (std::vector<RkVertex*>{p.GetPointer(), q.GetPointer()}));
    ASSERT_EQ(paths.size, 2u);
    // Vertex paths add a fourth index, 0 for the start and 1 for the end of the coedge's edge.
    // Later visits to q through qq do not replace its first path.
    EXPECT_EQ(Path(paths, 0), (std::vector<std::uint32_t>{0, 1, 0, 0}));
    EXPECT_EQ(Path(paths, 1), (std::vector<std::uint32_t>{0, 1, 0, 1})) << "the end of the first coedge";

    RkgArray<CoEdgePtr> users;
    // Unlike the collections above, this call keeps what the list holds and adds behind it, so c1
    // must still come first.
    users.Append(c1);  // appended to
    ASSERT_EQ(context->CollectCoEdgesOfEdge(pq.GetPointer(), users), 0);
    EXPECT_EQ(Pointers(users), (std::vector<RkCoEdge*>{c1.GetPointer(), c0.GetPointer(), c2.GetPointer()}));
}

// The content is put out into a real swap file: a context merely marked out
// has nothing to load, and a swap-in of it fails.
TEST_F(RkTopoContextSwapTest, WalksAndBodyListChangesMarkTheContextModified) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing. The
        // body is used by the RemoveBody case alone.
        void (*walk)(RkTopoContext& context, RkBody& body);
    };
    static const Case cases[] = {
        {"MapTopoItems", [](RkTopoContext& c, RkBody&) { RkgArray<FacePtr> f; c.MapTopoItems(f, nullptr, 0); }},
        {"CollectTopoItems", [](RkTopoContext& c, RkBody&) { RkgArray<FacePtr> f; c.CollectTopoItems(f, 1); }},
        {"CollectLoops", [](RkTopoContext& c, RkBody&) { RkgArray<LoopPtr> l; c.CollectLoops(l, nullptr); }},
        {"CollectCoEdges", [](RkTopoContext& c, RkBody&) { RkgArray<CoEdgePtr> e; c.CollectCoEdges(e, nullptr); }},
        {"CollectEdges", [](RkTopoContext& c, RkBody&) { RkgArray<EdgePtr> e; c.CollectEdges(e, nullptr); }},
        {"CollectVertices",
         [](RkTopoContext& c, RkBody&) {
             RkgArray<RkgCountedPtr<RkVertex>> v;
             c.CollectVertices(v, nullptr);
         }},
        {"RemoveBody", [](RkTopoContext& c, RkBody& b) { c.RemoveBody(&b); }},
    };
    for (const Case& c : cases) {
        // Each case needs its own context, since a walk leaves it in memory and modified.
        const ContextPtr context(new RkTopoContext);
        const RkgCountedPtr<RkWireBody> body(new RkWireBody);
        ASSERT_EQ(body->SetTopoContext(context), 0);
        const BrepPtr data = Brep(context, {Face(Plane().GetPointer())});
        SwapOutUntilAsked(*context);
        // Without a clear mark here, the check after the walk would prove nothing.
        ASSERT_FALSE(IsEntityModified(*context));
        c.walk(*context, *body);
        EXPECT_TRUE(IsEntityModified(*context)) << c.name;
        EXPECT_TRUE(IsEntityInMemory(*context)) << c.name << ": swapped in";
    }
    RkTopoContext context;
    // Never added to the context, so RemoveBody must refuse it before it sets the mark.
    RkWireBody body;
    EXPECT_EQ(context.RemoveBody(&body), -1);
    EXPECT_FALSE(IsEntityModified(context)) << "a refused change marks nothing";
}

TEST_F(RkTopoContextTest, SwapHooksWithSwappingOff) {
    RkTopoContext context;
    EXPECT_TRUE(IsEntityInMemory(context));
    EXPECT_FALSE(IsEntityModified(context));
    EXPECT_TRUE(context.SwapState().FileName().IsEmpty());
    EXPECT_EQ(context.SwapState().LastGuard(), nullptr);
    // Bit 0 means in memory and bit 1 modified, so both together read 3. Swapping out reports
    // success here without clearing either.
    SetEntityModified(context, true);
    EXPECT_EQ(GetEntitySwapFlags(context), 3);
    EXPECT_EQ(SwapOutEntity(context), 0);
    EXPECT_EQ(GetEntitySwapFlags(context), 3) << "nothing is swapped out";
    SetEntityInMemoryFlag(context, false);
    EXPECT_EQ(GetEntitySwapFlags(context), 2) << "bit 0 alone";
    // Out without a swap file (as a context read without its topology is):
    // there is nothing to load, the swap-in fails and the context stays out.
    EXPECT_EQ(SwapInEntity(context), -1);
    EXPECT_EQ(GetEntitySwapFlags(context), 2) << "nothing was brought back";
    SetEntityInMemoryFlag(context, true);

    {
        // Saves the flags on entry, 3 here, and acts on them when the scope ends.
        const RkInMemoryStateGuard guard(&context);
        EXPECT_EQ(guard.GetSavedFlags(), 3);
        SetEntityInMemoryFlag(context, false);
    }
    // The guard puts the context back through a swap-in, which without a
    // swap file has nothing to load.
    EXPECT_FALSE(IsEntityInMemory(context)) << "no file to bring the content back from";

    SetEntityInMemoryFlag(context, false);
    {
        RkInMemoryStateGuard guard(&context);
        EXPECT_EQ(guard.GetSavedFlags(), 2);
        SetEntityInMemoryFlag(context, true);  // as a swap-in from a file leaves it
        // Ends the guard's hold before the scope does. The saved flags said the context was out,
        // yet it stays in memory, and the destructor then has no context left to act on.
        guard.Reset(nullptr);
        EXPECT_EQ(guard.GetContext(), nullptr);
        EXPECT_EQ(guard.GetSavedFlags(), 0);
    }
    EXPECT_TRUE(IsEntityInMemory(context)) << "swapping off: a context is never put out again";
}

TEST(RkTopoCopyMap, CopiesAndIndicesByItem) {
    RkTopoCopyMap map;
    // Only the addresses matter: they serve as keys and values, and as locals they cannot be owned
    // by the map.
    int source = 0, copy = 0, other = 0;
    std::uint32_t index = 77;
    EXPECT_EQ(map.GetIndex(&source, index), -1);
    EXPECT_EQ(index, 77u) << "untouched";
    EXPECT_EQ(map.GetCopy(&source), nullptr);
    void* found = &other;
    EXPECT_FALSE(map.LookupCopy(&source, found));
    EXPECT_EQ(found, &other);

    EXPECT_EQ(map.SetCopy(&source, &copy), 0);
    // The index is stored signed under the same key as the copy and does not disturb it. GetIndex
    // returns the same bits unsigned, so -3 reads as 2^32 - 3, which is 0xFFFFFFFD.
    EXPECT_EQ(map.SetIndex(&source, -3), 0);
    EXPECT_EQ(map.GetCopy(&source), &copy);
    ASSERT_TRUE(map.LookupCopy(&source, found));
    EXPECT_EQ(found, &copy);
    std::int32_t signedIndex = 0;
    ASSERT_TRUE(map.LookupIndex(&source, signedIndex));
    EXPECT_EQ(signedIndex, -3);
    EXPECT_EQ(map.GetIndex(&source, index), 0);
    EXPECT_EQ(index, 0xFFFFFFFDu);

    EXPECT_EQ(map.Clear(), 0);
    EXPECT_EQ(map.GetCopy(&source), nullptr);
    EXPECT_FALSE(map.LookupIndex(&source, signedIndex));
}

// The body list's two changes under the names the body operations use.
TEST_F(RkTopoContextTest, AttachAndDetachBodyChangeTheBodyList) {
    const ContextPtr context(new RkTopoContext);
    const ContextPtr other(new RkTopoContext);
    RkWireBody foreign;
    ASSERT_EQ(foreign.SetTopoContext(other), 0);
    EXPECT_EQ(context->AttachBody(&foreign), -1) << "a body of another context";
    EXPECT_EQ(context->Bodies().size, 0u);
    RkWireBody body;
    EXPECT_EQ(context->AttachBody(&body), 0);
    // Attaching again succeeds but must not add a second entry, or one DetachBody would leave the
    // body listed.
    EXPECT_EQ(context->AttachBody(&body), 0) << "listed already";
    ASSERT_EQ(context->Bodies().size, 1u);
    EXPECT_EQ(context->Bodies().data[0], &body);
    // Clears the mark so that the check below sees the one set by DetachBody.
    SetEntityModified(*context, false);
    EXPECT_EQ(context->DetachBody(&body), 0);
    EXPECT_EQ(context->Bodies().size, 0u);
    EXPECT_TRUE(IsEntityModified(*context));
    EXPECT_EQ(context->DetachBody(&body), -1) << "not listed";
}
