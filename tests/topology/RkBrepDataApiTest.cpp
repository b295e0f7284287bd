/*
 * Exercises B-rep data through its public calls: stored and computed bounding boxes, faces by
 * running number, collected curves and surfaces, the manifold check, the creating functions and
 * the search for items. Most tests run in a plain session, while the last two send the content out
 * to a swap file. Those two separate three kinds of access: counts that need no content, reads
 * that bring it back, and accesses that also mark the context modified. Calls report through
 * status numbers, 0 for success, with -1 for a refusal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SessionTest.h"
#include "support/SwapSession.h"
#include "support/TopologyBuilders.h"
#include "topology/swap/RkSwapState.h"

using namespace palvex::test;

namespace {

class RkBrepDataTest : public SessionTest {};
class RkBrepDataSwapTest : public SwapSession {};

Box3 UnitBox() { return Box3(Point3(0, 0, 0), Point3(1, 1, 1)); }

}  // namespace

TEST_F(RkBrepDataTest, NewDataIsEmpty) {
    RkBrepData data;
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(data.FaceCount(), 0u);
    // Starts at a value the call does not give back, so the 2 shows that the out parameter is
    // written even when there is no face.
    std::uint8_t orientation = 7;
    EXPECT_EQ(data.GetFace(0, &orientation), nullptr);
    EXPECT_EQ(orientation, 2);
    EXPECT_FALSE(data.IsBoundingBoxSet());
    EXPECT_EQ(data.GetPRCCompressedType(), 156u);
    EXPECT_FALSE(data.IsSolid());
    // SetConnex replaces an existing entry and does not append, so index 0 is already out of range
    // while there are no connexes.
    EXPECT_EQ(data.SetConnex(0, Connex({})), -1) << "at the count";

    const ContextPtr context(new RkTopoContext);
    ASSERT_EQ(data.SetTopoContext(context), 0);
    // Only the flag is changed and there is no file behind it; that is enough here, since IsEmpty
    // answers from the state.
    SetEntityInMemoryFlag(*context, false);
    EXPECT_FALSE(data.IsEmpty()) << "a swapped-out data is not known to be empty";
    // Put back before the data leaves the context, so that the leaving does not meet content
    // marked as out.
    SetEntityInMemoryFlag(*context, true);
    ASSERT_EQ(data.SetTopoContext(ContextPtr()), 0);
}

TEST_F(RkBrepDataTest, BoundingBoxStates) {
    struct Case {
        const char* name;
        std::uint32_t stored;  // 0: none
        std::uint32_t state;
        std::int32_t status;
    };
    // The state is made of the bits 16 and 32. A box with 32 alone may replace one with 16, but 16
    // again, or 48, which contains 16, is refused over it, and 16 cannot replace 32. The value 8
    // has neither bit and is refused even on fresh data, which takes 48 at once.
    const Case cases[] = {
        {"32 over 16", 16, 32, 0},      {"16 over 16", 16, 16, -1}, {"48 over 16", 16, 48, -1},
        {"16 over 32", 32, 16, -1},     {"no state bits", 0, 8, -1}, {"48 alone", 0, 48, 0},
    };
    for (const Case& c : cases) {
        RkBrepData data;
        if (c.stored != 0) {
            ASSERT_EQ(data.SetBoundingBox(c.stored, UnitBox()), 0) << c.name;
        }
        EXPECT_EQ(data.SetBoundingBox(c.state, UnitBox()), c.status) << c.name;
    }
    // A box turned inside out is refused with and without an earlier box, although 32 over 16
    // would otherwise be accepted.
    for (const std::uint32_t stored : {0u, 16u}) {
        RkBrepData data;
        if (stored != 0) {
            ASSERT_EQ(data.SetBoundingBox(stored, UnitBox()), 0);
        }
        EXPECT_EQ(data.SetBoundingBox(32, Box3(Point3(2, 0, 0), Point3(1, 5, 5))), -1) << "min x above max x";
    }
    RkBrepData computed;
    ASSERT_EQ(computed.SetBoundingBox(16, Box3(Point3(0.1, 0, 0), Point3(1, 1, 1))), 0);
    Box3 out;
    // With only 16 stored, asking for 48 gives 100, asking for the absent 32 gives -1, and only
    // the exact state gives the box with 0. Callers must not treat every result other than -1 as
    // full success.
    EXPECT_EQ(computed.GetBoundingBox(48, out), 100);
    EXPECT_EQ(computed.GetBoundingBox(32, out), -1);
    ASSERT_EQ(computed.GetBoundingBox(16, out), 0);
    EXPECT_EQ(out.min.x, 0.1) << "the stored box as it was given, not recomputed";

    RkBrepData fixed;
    ASSERT_EQ(fixed.SetBoundingBox(48, UnitBox()), 0);
    EXPECT_EQ(fixed.GetBoundingBox(48, out), 0);
    std::uint32_t state = 0;
    // This data has no faces, so the box handed out with state 48 can only be the stored one.
    ASSERT_EQ(fixed.ComputeBoundingBox(out, 0, &state), 0);
    EXPECT_EQ(state, 48u);
}

TEST_F(RkBrepDataTest, FacesByGlobalNumberAndDistinctGeometry) {
    const ContextPtr context(new RkTopoContext);
    const EdgePtr shared = Edge(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3).GetPointer());
    // Both coedges use one edge, but only the first has a UV curve, which leaves two distinct
    // curves in the whole body.
    const CoEdgePtr a = CoEdge(shared, SegmentUV().GetPointer()), b = CoEdge(shared);
    const SurfacePtr plane = Plane();
    // The first two faces share one surface object and the third gets a plane of its own, so three
    // faces give two surfaces.
    const FacePtr f0 = Face(plane.GetPointer(), {Loop({a})}), f1 = Face(plane.GetPointer(), {Loop({b})});
    const FacePtr f2 = Face(Plane(1.0).GetPointer());
    const ShellPtr second(new RkShell);
    // Orientation 0 for this face, so that the byte read back below can be told from the initial
    // 7.
    second->AddFace(f2, 0);
    const BrepPtr data = Brep(context, {Connex({Shell({f0, f1}), second})});

    std::uint8_t orientation = 7;
    RkShell* shell = nullptr;
    // Faces are numbered through all shells in order: the first shell holds 0 and 1, so number 2
    // is the first face of the second shell.
    EXPECT_EQ(data->GetFace(2, &orientation, &shell), f2.GetPointer());
    EXPECT_EQ(orientation, 0) << "the second shell's byte";
    EXPECT_EQ(shell, second.GetPointer());
    EXPECT_EQ(static_cast<const RkBrepData&>(*data).GetFace(1), f1.GetPointer());

    RkgArray<RkFace*> plain;
    ASSERT_EQ(static_cast<const RkBrepData&>(*data).GetFaces(plain, nullptr), 0);
    EXPECT_EQ(plain.size, 3u);

    RkgArray<RkgCurve*> curves;
    ASSERT_EQ(data->GetCurves(curves), 0);
    ASSERT_EQ(curves.size, 2u) << "the UV curve, then the shared edge curve once";
    EXPECT_EQ(curves.data[0], a->CurveUV().GetPointer());
    EXPECT_EQ(curves.data[1], shared->Curve().GetPointer());
    RkgArray<RkgSurface*> surfaces;
    ASSERT_EQ(data->GetSurfaces(surfaces), 0);
    EXPECT_EQ(surfaces.size, 2u);
    EXPECT_TRUE(data->HasSingleConnex());
    EXPECT_EQ(data->NumberOfConnexes(), 1u);
}

TEST_F(RkBrepDataTest, ManifoldFailsOnAThirdCoEdgeAndOnAVertexOfTwoConnexes) {
    const ContextPtr context(new RkTopoContext);
    const EdgePtr edge = Edge();
    const CoEdgePtr x = CoEdge(edge), y = CoEdge(edge), z = CoEdge(edge);
    // Both additions go into the ring of x, which makes one ring of three coedges on a single
    // edge, where a manifold allows two.
    x->AddNeighbour(y.GetPointer());
    x->AddNeighbour(z.GetPointer());
    const BrepPtr three = Brep(context, {Face(Plane().GetPointer(), {Loop({x})}), Face(Plane().GetPointer(), {Loop({y})}),
                                         Face(Plane().GetPointer(), {Loop({z})})});
    RkgArray<RkTopoItemReference> offending;
    EXPECT_FALSE(three->IsManifold(&offending));
    ASSERT_EQ(offending.size, 3u);
    EXPECT_EQ(offending.data[0].item.GetPointer(), z.GetPointer()) << "the third coedge comes first";
    EXPECT_EQ(offending.data[0].word, 1u);
    // The list is optional; the verdict is the same without it.
    EXPECT_FALSE(three->IsManifold());

    // Two edges in separate connexes start at this one vertex and end at vertices of their own, so
    // the bodies touch at a point and nowhere else. No edge has too many coedges, so the vertex
    // alone must make the check fail.
    const RkgCountedPtr<RkVertex> shared(new RkUniqueVertex);
    const EdgePtr e1(new RkEdge(shared, RkgCountedPtr<RkVertex>(new RkUniqueVertex), nullptr, Interval(), 0.0));
    const EdgePtr e2(new RkEdge(shared, RkgCountedPtr<RkVertex>(new RkUniqueVertex), nullptr, Interval(), 0.0));
    const BrepPtr touching = Brep(context, {Connex({Shell({Face(Plane().GetPointer(), {Loop({CoEdge(e1)})})})}),
                                            Connex({Shell({Face(Plane().GetPointer(), {Loop({CoEdge(e2)})})})})});
    // Emptied so that the size checked next counts this call's findings only.
    offending.Clear();
    EXPECT_FALSE(touching->IsManifold(&offending));
    ASSERT_EQ(offending.size, 1u);
    EXPECT_EQ(offending.data[0].item.GetPointer(), shared.GetPointer());
}

TEST_F(RkBrepDataTest, CreatedDataIsHandedOutOnlyOnSuccess) {
    const FacePtr face(new RkFace(Plane().GetPointer(), 1, -1, Box2(), 0.05));
    // Points at itself to begin with, a value that is not null, so the later null proves that the
    // failing call wrote to it.
    RkBrepData* out = reinterpret_cast<RkBrepData*>(&out);
    EXPECT_EQ(RkBrepData::CreateFromFace(face, 3, nullptr, 0, out), -1);
    EXPECT_EQ(out, nullptr) << "nothing handed out, nothing leaked";

    ASSERT_EQ(RkBrepData::CreateFromFace(face, 1, nullptr, 4, out), 0);
    const BrepPtr made(out);
    // The counted pointer holds the only reference: the creating call hands out a plain pointer
    // without one of its own, and the caller must take it over.
    EXPECT_EQ(made->GetReferenceCount(), 1u);
    EXPECT_EQ(made->GetTolerance(), 0.05) << "the new context takes the face's tolerance";
    EXPECT_EQ(made->Behaviour(), 4);
    EXPECT_EQ(made->FaceCount(), 1u);
    EXPECT_FALSE(made->Connexes().data[0]->Shells().data[0]->IsClosed());

    const ContextPtr context(new RkTopoContext(1));
    // The given context has behaviour 1 and the call passes 9, yet it succeeds and uses the
    // context as it is. CreateEmpty below is stricter and refuses 0 against the same context.
    ASSERT_EQ(RkBrepData::CreateFromSurface(Plane().GetPointer(), context.GetPointer(), 9, out), 0);
    const BrepPtr fromSurface(out);
    EXPECT_EQ(fromSurface->TopoContext().GetPointer(), context.GetPointer());
    // A face made from a bare surface has no loops, so there is no outer one to name.
    EXPECT_EQ(fromSurface->GetFace(0)->GetOuterLoopIndex(), -1);

    EXPECT_EQ(RkBrepData::CreateEmpty(context.GetPointer(), 0, out), -1);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(RkBrepData::CreateEmpty(context.GetPointer(), 1, out), 0);
    const BrepPtr empty(out);
    // The two bodies are the one from the surface and the empty one; the refused creation left no
    // entry.
    EXPECT_EQ(context->Bodies().size, 2u);
}

TEST_F(RkBrepDataTest, ItemSearchPathStartsWithTheConnex) {
    const ContextPtr context(new RkTopoContext);
    const FacePtr target = Face(Plane().GetPointer());
    // The target is face 1 of shell 1 of connex 1. Every index on the way is 1, and each has a
    // sibling at 0, so a level left out or counted from elsewhere would show.
    const BrepPtr data = Brep(context, {Connex({Shell({Face(Plane().GetPointer())})}),
                                        Connex({Shell({}), Shell({Face(Plane().GetPointer()), target})})});
    RkgArray<std::uint32_t> path;
    RkTopoItem* found = nullptr;
    ASSERT_EQ(data->FindItem(kRkBrepDataType, target.GetPointer(), found, &path), 0);
    EXPECT_EQ(found, data.GetPointer());
    EXPECT_EQ(std::vector<std::uint32_t>(path.data, path.data + path.size), (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST_F(RkBrepDataTest, BoxOfAFaceWithOnlyUVCurves) {
    const ContextPtr context(new RkTopoContext);
    const LoopPtr loop(new RkLoop(1));
    const Point3 corners[4] = {Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 1, 0), Point3(0, 1, 0)};
    // Four segments in UV run round a rectangle of 2 by 1, the index modulo 4 leading the last one
    // back to the first corner. The edges have no 3D curve, so the box must come from the UV
    // curves taken through the plane.
    for (std::uint32_t k = 0; k < 4; ++k) {
        loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, Segment(corners[k], corners[(k + 1) % 4], 2).GetPointer(),
                                               1, Edge())));
    }
    const BrepPtr data = Brep(context, {Face(Plane().GetPointer(), {loop})}, 0);
    Box3 box;
    std::uint32_t state = 0;
    ASSERT_EQ(data->ComputeBoundingBox(box, 0, &state), 0);
    EXPECT_EQ(state, 16u);
    EXPECT_NEAR(box.min.x, 0.0, 1e-6);
    EXPECT_NEAR(box.max.x, 2.0, 1e-6);
    EXPECT_NEAR(box.max.y, 1.0, 1e-6);
    EXPECT_NEAR(box.max.z, 0.0, 1e-6);

    RkBrepData nothing;
    ASSERT_EQ(nothing.ComputeBoundingBox(box, 0, &state), 0);
    // A minimum above the maximum is how an empty box is told; the call still returns 0, so
    // callers have to test the box itself.
    EXPECT_GT(box.min.x, box.max.x) << "an empty box is handed out";
    EXPECT_FALSE(nothing.IsBoundingBoxSet()) << "and not stored";
}

// A save computes a body's box and a second save reads the stored one: both
// must be the same box to the last bit, or the two files differ.
TEST_F(RkBrepDataTest, AComputedBoxIsHandedOutAlikeBeforeAndAfterItIsStored) {
    const ContextPtr context(new RkTopoContext);
    const LoopPtr loop(new RkLoop(1));
    // 0.1, 2/3 and 0.7 have no exact binary form, so a box that was rounded or widened on its way
    // into storage would come back different in its last bits.
    const Point3 corners[4] = {Point3(0.1, 0, 0), Point3(2.0 / 3.0, 0, 0), Point3(2.0 / 3.0, 0.7, 0),
                               Point3(0.1, 0.7, 0)};
    for (std::uint32_t k = 0; k < 4; ++k) {
        loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, Segment(corners[k], corners[(k + 1) % 4], 2).GetPointer(),
                                               1, Edge())));
    }
    const BrepPtr data = Brep(context, {Face(Plane().GetPointer(), {loop})}, 0);
    Box3 first;
    Box3 again;
    std::uint32_t state = 0;
    ASSERT_EQ(data->ComputeBoundingBox(first, 0, &state), 0);
    ASSERT_EQ(state, 16u);
    // The first call works the box out and stores it, and this one must get the stored box with
    // the same state 16.
    ASSERT_EQ(data->ComputeBoundingBox(again, 0, &state), 0);
    for (const auto& [computed, stored] : {std::pair{first.min.x, again.min.x}, std::pair{first.min.y, again.min.y},
                                           std::pair{first.max.x, again.max.x}, std::pair{first.max.y, again.max.y}}) {
        // Compared exactly and not with a tolerance, because equal to the last bit is the point of
        // the test.
        EXPECT_EQ(computed, stored);
    }
    EXPECT_NEAR(first.max.x, 2.0 / 3.0, 1e-6);
}

// The content is put out into a real swap file: a context merely marked out
// has nothing to load, and a swap-in of it fails.
TEST_F(RkBrepDataSwapTest, ReadingAccessorsSwapInAndModifyingOnesAlsoMarkAndClearBit7) {
    struct Case {
        const char* name;
        bool modifies;
        // A plain function pointer is enough, since none of the lambdas below captures anything.
        void (*access)(RkBrepData& data);
    };
    static const Case cases[] = {
        {"IsSolid", false, [](RkBrepData& d) { (void)d.IsSolid(); }},
        {"GetFace (read)", false, [](RkBrepData& d) { (void)static_cast<const RkBrepData&>(d).GetFace(0); }},
        {"GetFaces (read)",
         false,
         [](RkBrepData& d) {
             RkgArray<RkFace*> faces;
             static_cast<const RkBrepData&>(d).GetFaces(faces, nullptr);
         }},
        {"FindItem",
         false,
         [](RkBrepData& d) {
             RkTopoItem* found = nullptr;
             d.FindItem(kRkFaceType, &d, found);
         }},
        {"GetFace", true, [](RkBrepData& d) { (void)d.GetFace(0); }},
        {"SetConnex", true,
         [](RkBrepData& d) {
             // A counted pointer keeps the connex alive while SetConnex replaces the entry by the
             // same object.
             const RkgCountedPtr<RkConnex> connex = d.Connexes().data[0];
             d.SetConnex(0, connex);
         }},
        {"BuildVertices", true, [](RkBrepData& d) { d.BuildVertices(); }},
        {"GetVertices",
         true,
         [](RkBrepData& d) {
             RkgArray<RkgCountedPtr<RkVertex>> vertices;
             d.GetVertices(vertices);
         }},
        {"GetCurves",
         true,
         [](RkBrepData& d) {
             RkgArray<RkgCurve*> curves;
             d.GetCurves(curves);
         }},
        {"GetSurfaces",
         true,
         [](RkBrepData& d) {
             RkgArray<RkgSurface*> surfaces;
             d.GetSurfaces(surfaces);
         }},
        {"IsManifold (collects through the coedge list)", true, [](RkBrepData& d) { (void)d.IsManifold(); }},
    };
    // Each case runs twice on fresh data, first with the content in memory and then with it
    // swapped out, so no flags are left over from one to the other.
    for (const Case& c : cases) {
        {
            // In memory: what a read leaves and what a change marks.
            const ContextPtr context(new RkTopoContext(0x81));
            const BrepPtr data = Brep(context, {Face(Plane().GetPointer())});
            // Bit 7 is set in the context through 0x81 and in the body here, and the modified mark
            // is cleared after building. Any difference found afterwards then comes from the one
            // access.
            data->SetFlagBit7(true);
            SetEntityModified(*context, false);
            c.access(*data);
            EXPECT_TRUE(IsEntityInMemory(*context)) << c.name;
            EXPECT_EQ(IsEntityModified(*context), c.modifies) << c.name;
            // Bit 7 survives a read and is lost on a change, in the context and in the body alike,
            // just opposite to the modified mark.
            EXPECT_EQ(context->IsBehaviourBit7Set(), !c.modifies) << c.name;
            EXPECT_EQ(data->IsFlagBit7Set(), !c.modifies) << c.name;
        }
        // Out in its swap file: the access brings the content back (the
        // move into the body is itself a change of its connexes).
        const ContextPtr context(new RkTopoContext(0x81));
        const BrepPtr data = Brep(context, {Face(Plane().GetPointer())});
        SwapOutUntilAsked(*context);
        // The const accessor does not swap anything in; it shows the empty body as it stands,
        // which proves that the content really left memory.
        ASSERT_EQ(static_cast<const RkBrepData&>(*data).Connexes().size, 0u) << c.name;
        c.access(*data);
        EXPECT_TRUE(IsEntityInMemory(*context)) << c.name << ": swapped in";
        EXPECT_EQ(static_cast<const RkBrepData&>(*data).Connexes().size, 1u) << c.name;
        // Bringing content back must not count as a change by itself: after a read the context is
        // still unmodified, though its connexes were just filled in.
        EXPECT_EQ(IsEntityModified(*context), c.modifies) << c.name;
    }
}

// Counts are answered from what the swap state kept when the content went
// out: a count query on swapped-out data reads no file.
TEST_F(RkBrepDataSwapTest, CountsOfSwappedOutDataComeFromTheSwapStateWithoutASwapIn) {
    const ContextPtr context(new RkTopoContext(0x81));
    const BrepPtr data = Brep(context, {Face(Plane().GetPointer()), Face(Plane().GetPointer())});
    SwapOutUntilAsked(*context);
    ASSERT_EQ(static_cast<const RkBrepData&>(*data).Connexes().size, 0u);
    // Two faces in one connex went out, and these three answers must give the same numbers
    // although the body itself now holds none.
    EXPECT_EQ(data->NumberOfConnexes(), 1u);
    EXPECT_TRUE(data->HasSingleConnex());
    EXPECT_EQ(data->FaceCount(), 2u);
    EXPECT_FALSE(IsEntityInMemory(*context)) << "no count brought the content back";
    // The list is still empty after all three queries, so none of them loaded the content behind
    // the flag.
    EXPECT_EQ(static_cast<const RkBrepData&>(*data).Connexes().size, 0u);
}
