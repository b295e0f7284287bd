// The toolkit's B-rep as the builder makes it: regions around shell pairs,
// mated face-uses in their shells, loops whose rings close on shared
// vertices, edges whose uses ring around them; the builder's refusals; and
// the B-rep services over it: copies, transforms, tolerances, edge
// collapse and the domain and vertex updates.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "IwTopologyFixtures.h"
#include "iw/core/IwAttribute.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/topology/IwTopoExport.h"

namespace {

using iwtopo::BrepHolder;

// Each TEST_F body runs with a fresh context. The context is a fixture member, so it outlives the
// holders and B-reps that are locals of the test body.
struct Topology : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

// Copies the loop-use's edge-uses, in the order GetEdgeuses lists them, into a vector so that the
// tests can take successors with a modulo index.
std::vector<IwEdgeuse*> Ring(const IwLoopuse* lu) {
    IwTA<IwEdgeuse*> uses;
    lu->GetEdgeuses(uses);
    std::vector<IwEdgeuse*> out;
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i) out.push_back(uses[i]);
    return out;
}

// Several other tests address items of the cube by index, such as shell 1 for the material side or
// vertex 7 for the far corner. A change in the order in which the builder or the fixture creates
// items breaks them as well as this test.
TEST_F(Topology, CubeHasTheSolidsLayoutInCreationOrder) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    // Sizes are checked with ASSERT wherever an index follows, so a wrong count ends the test
    // before anything is read out of range.
    ASSERT_EQ(cube->GetRegions().GetSize(), 2u);
    IwRegion* exterior = cube->GetRegions()[0];
    IwRegion* material = cube->GetRegions()[1];
    EXPECT_EQ(exterior->GetOuterRegionMark(), 1u);
    EXPECT_TRUE(exterior->IsVoid());
    EXPECT_EQ(material->GetOuterRegionMark(), 0u);
    EXPECT_FALSE(material->IsVoid());
    ASSERT_EQ(cube->GetShells().GetSize(), 2u);
    IwShell* outside = cube->GetShells()[0];
    IwShell* inside = cube->GetShells()[1];
    EXPECT_EQ(outside->GetRegion(), exterior);
    EXPECT_EQ(inside->GetRegion(), material);
    ASSERT_EQ(cube->GetFaces().GetSize(), 6u);
    EXPECT_EQ(cube->GetEdges().GetSize(), 12u);
    ASSERT_EQ(cube->GetVertices().GetSize(), 8u);
    // The bits of the index are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Vertex 5 is
    // binary 101 and so lies at (1, 0, 1); vertex 6 lies at (0, 1, 1).
    for (std::uint32_t i = 0; i < 8; ++i)  // made in corner order
        EXPECT_EQ(cube->GetVertices()[i]->GetPoint(), (IwVector3d{double(i & 1), double((i >> 1) & 1), double(i >> 2)}));
    for (std::uint32_t i = 0; i < 6; ++i) {
        IwFace* face = cube->GetFaces()[i];
        EXPECT_EQ(face->GetBrep(), cube.brep);
        EXPECT_EQ(face->GetSurface()->GetOwner(), face);
        // Slot 0 holds the use that agrees with the face and slot 1 its mate. In this cube the
        // agreeing use lies in the material's shell and the opposite one in the exterior's shell.
        IwFaceuse* same = face->GetFaceuse(0);
        IwFaceuse* opposite = face->GetFaceuse(1);
        EXPECT_EQ(same->GetOrientation(), IW_OT_SAME);
        EXPECT_EQ(opposite->GetOrientation(), IW_OT_OPPOSITE);
        EXPECT_EQ(same->GetMate(), opposite);
        EXPECT_EQ(opposite->GetMate(), same);
        // Face-uses sit in their shells in face order.
        EXPECT_EQ(opposite->GetShell(), outside);
        EXPECT_EQ(same->GetShell(), inside);
        EXPECT_EQ(outside->GetFaceuses()[i], opposite);
        EXPECT_EQ(inside->GetFaceuses()[i], same);
        ASSERT_EQ(face->GetLoops().GetSize(), 1u);
        IwLoop* loop = face->GetLoops()[0];
        // Loop-uses follow the same slots as face-uses: loop-use 0 belongs to face-use 0 and
        // loop-use 1 to face-use 1.
        EXPECT_EQ(loop->GetLoopuse(0)->GetFaceuse(), same);
        EXPECT_EQ(loop->GetLoopuse(1)->GetFaceuse(), opposite);
        EXPECT_EQ(loop->GetLoopuse(0)->GetMate(), loop->GetLoopuse(1));
        // Both rings close on shared vertices; the mate's ring runs the other
        // way round with the mates of the same uses.
        const auto ring = Ring(loop->GetLoopuse(0));
        const auto back = Ring(loop->GetLoopuse(1));
        ASSERT_EQ(ring.size(), 4u);
        ASSERT_EQ(back.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            IwEdgeuse* use = ring[k];
            // 16004 is the id a loop-use answers as its own type, as the last test shows. An
            // edge-use in a ring is thus owned by a loop-use, while a wire edge-use is owned by
            // its shell.
            EXPECT_EQ(use->GetOwnerKind(), 16004u);
            EXPECT_EQ(use->GetOwner(), loop->GetLoopuse(0));
            EXPECT_EQ(use->GetFace(), face);
            // The modulo makes the last use link back to the first: for k = 3 the successor is
            // ring[0].
            EXPECT_EQ(use->GetNext(), ring[(k + 1) % 4]);
            EXPECT_EQ(use->GetEndVertex(), ring[(k + 1) % 4]->GetStartVertex());
            EXPECT_EQ(use->GetStartVertexuse()->GetVertex(), use->GetStartVertex());
            // The orientations are 1 and 2, so a sum of 3 holds only when the two mates run in
            // opposite directions.
            EXPECT_EQ(use->GetMate()->GetOrientation() + use->GetOrientation(), 3u);
            // Reversal puts the mate of ring[0] at back[3] and the mate of ring[3] at back[0].
            EXPECT_EQ(back[3 - k], use->GetMate()) << "face " << i << " use " << k;
            // The ring also has to close in the surface's parameter plane. The second flag picks
            // the end of a use (true) or its start (false), and the end of one trim curve must
            // meet the start of the next.
            IwVector3d uvEnd{}, uvNext{};
            EXPECT_EQ(use->EvaluateEndPoint(true, true, uvEnd), 1000u);
            EXPECT_EQ(ring[(k + 1) % 4]->EvaluateEndPoint(true, false, uvNext), 1000u);
            EXPECT_LT((uvEnd - uvNext).Length(), 1e-12);
        }
    }
    for (std::uint32_t i = 0; i < 12; ++i) {
        IwEdge* edge = cube->GetEdges()[i];
        // Each edge of a closed cube borders two faces, and each face uses it with a mated pair,
        // which gives four uses. The list keeps the pairs together: 0 and 1 on one face, 2 and 3
        // on the other.
        const IwTA<IwEdgeuse*>& uses = edge->GetEdgeuses();
        ASSERT_EQ(uses.GetSize(), 4u) << "edge " << i;
        EXPECT_EQ(uses[1], uses[0]->GetMate());
        EXPECT_EQ(uses[3], uses[2]->GetMate());
        EXPECT_NE(uses[0]->GetFace(), uses[2]->GetFace());
        // The radial ring visits all four; each use's links are its mate and
        // the use of the other face in the same shell, which runs the edge
        // the other way.
        std::set<IwEdgeuse*> visited;
        IwEdgeuse* at = uses[0];
        // Link 1 steps forward round the edge and link 0 steps back, so following one and then the
        // other must return to the same use.
        for (int k = 0; k < 4; ++k, at = at->GetRadial(1)) {
            visited.insert(at);
            EXPECT_EQ(at->GetRadial(1)->GetRadial(0), at);
            // One of the two links is the mate on the same face. The other one crosses to the
            // neighbouring face, whichever slot it is in.
            IwEdgeuse* across = at->GetRadial(0) == at->GetMate() ? at->GetRadial(1) : at->GetRadial(0);
            EXPECT_NE(across->GetFace(), at->GetFace());
            EXPECT_EQ(across->GetFaceuse()->GetShell(), at->GetFaceuse()->GetShell());
            EXPECT_NE(across->GetOrientation(), at->GetOrientation());
        }
        // A ring that closed too early would insert a pointer twice and leave fewer than four
        // entries in the set.
        EXPECT_EQ(visited.size(), 4u);
        // The reading of the links the conversion back to library topology
        // makes: link 0 for a use whose orientation differs from the edge's
        // first use, link 1 for one that agrees, names that neighbour.
        for (std::uint32_t k = 0; k < 4; ++k) {
            IwEdgeuse* u = uses[k];
            // For k = 0 the use is compared with itself, agrees, and so reads link 1. Its mate
            // uses[1] runs the other way and reads link 0. Both must arrive at the other face, so
            // swapping the links when the ring is built would make this pick the mate.
            IwEdgeuse* first = u->GetRadial(u->GetOrientation() != uses[0]->GetOrientation() ? 0 : 1);
            EXPECT_NE(first, u->GetMate()) << "edge " << i << " use " << k;
            EXPECT_EQ(first->GetFaceuse()->GetShell(), u->GetFaceuse()->GetShell());
        }
    }
}

// CollectFaceuses walks from one face-use to the others of its shell and leaves the start out of
// its result, hence five uses for a cube with six faces.
TEST_F(Topology, FaceuseCollectionReachesTheShellOnce) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    for (IwShell* shell : {cube->GetShells()[0], cube->GetShells()[1]}) {
        IwTA<IwFaceuse*> reached;
        IwShell::CollectFaceuses(shell->GetFirstFaceuse(), reached);
        ASSERT_EQ(reached.GetSize(), 5u);
        // The set starts with the face of the start use, which the result leaves out. Five further
        // distinct faces bring it to six; a face reached twice would leave it short.
        std::set<IwFace*> faces{shell->GetFirstFaceuse()->GetFace()};
        for (std::uint32_t i = 0; i < reached.GetSize(); ++i) {
            EXPECT_EQ(reached[i]->GetShell(), shell);
            faces.insert(reached[i]->GetFace());
        }
        EXPECT_EQ(faces.size(), 6u);
    }
    // With the non-manifold mark 108 on every face recording orientation 2,
    // a start use of orientation 1 takes the use against each record.
    for (std::uint32_t i = 0; i < 6; ++i)
        cube->GetFaces()[i]->AddAttribute(context.CreateAttribute(108, 0, 0, {2}, {}, {}));
    IwTA<IwFaceuse*> reached;
    // Slot 0 of a face has orientation 1, so this walk starts from the side that takes the use
    // opposed to the recorded 2.
    IwShell::CollectFaceuses(cube->GetFaces()[0]->GetFaceuse(0), reached);
    ASSERT_EQ(reached.GetSize(), 5u);
    // Against a record of 2 the use taken is the one of orientation 1, which is IW_OT_SAME, on
    // each of the five faces reached.
    for (std::uint32_t i = 0; i < reached.GetSize(); ++i) EXPECT_EQ(reached[i]->GetOrientation(), IW_OT_SAME);
}

// The rows show the pattern of the codes: 1000 for success, 1001 for a step the current state does
// not allow, 1006 for a null or a curve of the wrong kind, and 1007 for a value out of range.
// Steps that return an object answer null instead. A refused step leaves the builder usable, since
// the same sequence goes on and finishes with 1000.
TEST_F(Topology, BuilderRefusesOutOfOrderAndWrongInput) {
    // Each row leaves the builder in a state and asks for one more step.
    IwCurve* spare = iwtopo::Line(&context, 2, {0, 0, 0}, {1, 0, 0});
    {
        IwBrepBuilder builder;
        IwShell *a = nullptr, *b = nullptr;
        EXPECT_EQ(builder.BeginShell(a, b), 1001u) << "no B-rep";
        // The output pointer was null before the call and must still be null after it, so a
        // refused BeginShell hands out no shell.
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(builder.BeginFace(1), nullptr) << "no shell";
        EXPECT_EQ(builder.Finish(), 1001u) << "nothing built";
    }
    {
        IwBrepBuilder builder;
        BrepHolder brep(builder.CreateBrep(&context, 1e-6));
        EXPECT_EQ(builder.CreateBrep(&context, 1e-6), nullptr) << "one open";
        IwShell *a = nullptr, *b = nullptr;
        ASSERT_EQ(builder.BeginShell(a, b), 1000u);
        // With no region open only the first shell is made, and it belongs to the exterior region.
        // The second output stays null, so callers have to check it before use.
        EXPECT_EQ(b, nullptr) << "no region open";
        EXPECT_EQ(a->GetRegion(), brep->GetExteriorRegion());
        EXPECT_EQ(builder.BeginShell(a, b), 1001u) << "shell open";
        EXPECT_EQ(builder.BeginFace(3), nullptr) << "bad orientation";
        ASSERT_NE(builder.BeginFace(1), nullptr);
        EXPECT_EQ(builder.SetFaceSurface(nullptr, {}), 1006u);
        // Supplies a surface that already has a face as its owner. A surface has one owner, so the
        // builder refuses to attach it to a second face.
        BrepHolder owner(iwtopo::BuildCube(&context));
        EXPECT_EQ(builder.SetFaceSurface(owner->GetFaces()[0]->GetSurface(), {}), 1001u) << "another face's";
        EXPECT_EQ(builder.EndShell(), 1001u) << "face open";
        EXPECT_EQ(builder.Finish(), 1001u) << "face open";
        // The two refused calls above left the face without a surface, so it can still take this
        // one.
        ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                         {{0, 1}, {0, 1}}),
                  1000u);
        ASSERT_NE(builder.BeginLoop(), nullptr);
        EXPECT_EQ(builder.EndFace(), 1001u) << "loop open";
        EXPECT_EQ(builder.SetEdgeCurve(spare, 0), 1001u) << "no edge";
        EXPECT_EQ(builder.HasCurrentEdge(), 1001u);
        EXPECT_EQ(builder.SetTrimCurve(spare), 1001u) << "no edge-use";
        // Vertices are made before the edge-use, because AddEdgeuse with a null edge makes a new
        // edge between the two vertices it is given.
        IwVertex* v0 = builder.MakeVertex({0, 0, 0}, 1e-6);
        IwVertex* v1 = builder.MakeVertex({1, 0, 0}, 1e-6);
        EXPECT_EQ(builder.AddEdgeuse(0, nullptr, v0, v1), nullptr) << "bad orientation";
        ASSERT_NE(builder.AddEdgeuse(1, nullptr, v0, v1), nullptr);
        EXPECT_EQ(builder.HasCurrentEdge(), 1000u);
        // Kind 0 sets the edge's 3D curve and kind 1 sets the UV curve of the current use; other
        // kinds are out of range.
        EXPECT_EQ(builder.SetEdgeCurve(spare, 2), 1007u) << "bad kind";
        EXPECT_EQ(builder.SetTrimCurve(nullptr), 1006u);
        ASSERT_EQ(builder.SetTrimCurve(iwtopo::Line(&context, 2, {0, 0, 0}, {1, 0, 0})), 1000u);
        // A use takes one UV curve. Both ways of setting it, SetTrimCurve and SetEdgeCurve with
        // kind 1, refuse a second one.
        EXPECT_EQ(builder.SetTrimCurve(spare), 1001u) << "has one";
        EXPECT_EQ(builder.SetEdgeCurve(spare, 1), 1001u) << "has one";
        ASSERT_EQ(builder.SetEdgeCurve(iwtopo::Line(&context, 3, {0, 0, 0}, {1, 0, 0}), 0), 1000u);
        EXPECT_EQ(builder.SetEdgeCurve(spare, 0), 1001u) << "3D curve set";
        // An interval whose start lies after its end is refused, and the next call shows that a
        // proper one can still be set.
        EXPECT_EQ(builder.SetEdgeInterval(1.0, 0.0), 1007u);
        EXPECT_EQ(builder.SetEdgeInterval(0.25, 0.75), 1000u);
        EXPECT_EQ(builder.GetCurrentEdge()->GetInterval(), (IwExtent1d{0.25, 0.75}));
        // A non-B-spline as the UV curve of the next use.
        IwCrvOnSurf* onSurface = nullptr;
        ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(&context, spare, brep->GetFaces()[0]->GetSurface(), {{0, 1}, {0, 1}},
                                               onSurface),
                  1000u);
        // Uses the same edge again in the opposite direction, with null vertices because the edge
        // already has its own. The loop then runs from v0 to v1 and back to v0, which is why
        // EndLoop succeeds further down.
        ASSERT_NE(builder.AddEdgeuse(2, builder.GetCurrentEdge(), nullptr, nullptr), nullptr);
        // The new use has no UV curve yet, so the answer is about the kind of curve (1006) and not
        // about one being set already (1001).
        EXPECT_EQ(builder.SetEdgeCurve(onSurface, 1), 1006u);
        EXPECT_EQ(builder.SetTrimCurve(onSurface), 1006u);
        // The refused calls did not take the curve over, so the test destroys it, while the curve
        // and the surface it was made from still exist.
        onSurface->Destroy(1);
        // An edge of another B-rep is not taken.
        BrepHolder other(iwtopo::BuildCube(&context));
        // Topology pointers are only accepted within their own B-rep. The builder and the B-rep's
        // own Make methods both answer null for an edge, vertex, face loop or shell from
        // elsewhere.
        EXPECT_EQ(builder.AddEdgeuse(1, other->GetEdges()[0], nullptr, nullptr), nullptr);
        EXPECT_EQ(builder.AddEdgeuse(1, nullptr, other->GetVertices()[0], v1), nullptr) << "foreign vertex";
        EXPECT_EQ(brep->MakeVertexLoop(brep->GetFaces()[0], other->GetVertices()[0]), nullptr);
        EXPECT_EQ(brep->MakeFace(other->GetShells()[0], nullptr, IW_OT_SAME), nullptr);
        EXPECT_EQ(builder.EndLoop(), 1000u);
        EXPECT_EQ(builder.EndFace(), 1000u);
        EXPECT_EQ(builder.EndShell(), 1000u);
        EXPECT_EQ(builder.Finish(), 1000u);
        // Finish clears the builder's pointer to the B-rep, which lives on in the holder.
        EXPECT_EQ(builder.GetBrep(), nullptr) << "let go";
    }
    // Each builder call that was offered this curve refused it, so it still belongs to the test.
    spare->Destroy(1);
}

TEST_F(Topology, RegionsPairTheirShellsAndFacesWithoutLoopsAreMarked) {
    IwBrepBuilder builder;
    BrepHolder brep(builder.CreateBrep(&context, 1e-4));
    // The first argument says whether the region holds material, and the second names the region
    // on the other side of its shells. A null there pairs it with the exterior region.
    IwRegion* material = builder.BeginRegion(true, nullptr);
    ASSERT_NE(material, nullptr);
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_EQ(a->GetRegion(), brep->GetExteriorRegion());
    EXPECT_EQ(b->GetRegion(), material);
    IwFace* face = builder.BeginFace(1);
    ASSERT_NE(face, nullptr);
    // A new face starts with the tolerance given to CreateBrep.
    EXPECT_EQ(face->GetTolerance(), 1e-4);
    // BeginShell opens a pair of shells, one on each side of the same faces. BeginFace(1) puts the
    // agreeing use in the first shell and its mate in the second.
    EXPECT_EQ(face->GetFaceuse(0)->GetShell(), a);
    EXPECT_EQ(face->GetFaceuse(1)->GetShell(), b);
    ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {{0, 1}, {0, 1}}),
              1000u);
    EXPECT_EQ(builder.EndFace(), 1000u);
    // The mark is set when the face is ended without a loop, so that a face with no boundary can
    // be told from one still being built.
    EXPECT_TRUE(face->HasNoLoopMark());
    EXPECT_EQ(builder.EndShell(), 1000u);
    // A cavity region between the material region and itself.
    IwRegion* cavity = nullptr;
    EXPECT_EQ(builder.BeginRegion(false, material), nullptr) << "region still open";
    ASSERT_EQ(builder.EndRegion(), 1000u);
    cavity = builder.BeginRegion(false, material);
    ASSERT_NE(cavity, nullptr);
    EXPECT_TRUE(cavity->IsVoid());
    // Overwrites a and b with the cavity's pair. The first shell now lies in the material region,
    // which was passed as the other side, and no longer in the exterior.
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_EQ(a->GetRegion(), material);
    EXPECT_EQ(b->GetRegion(), cavity);
    // A shell pair may be ended without any face in it.
    EXPECT_EQ(builder.EndShell(), 1000u);
    // The refusal does not spoil the build: once the region is ended, Finish succeeds.
    EXPECT_EQ(builder.Finish(), 1001u) << "region open";
    EXPECT_EQ(builder.EndRegion(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
    // Three regions are the exterior, the material and the cavity. Each BeginShell made two shells
    // here, so two calls give four.
    EXPECT_EQ(brep->GetRegions().GetSize(), 3u);
    EXPECT_EQ(brep->GetShells().GetSize(), 4u);
}

TEST_F(Topology, VertexLoopIsOneVertexUsedByBothLoopuses) {
    IwBrepBuilder builder;
    BrepHolder second(builder.CreateBrep(&context, 1e-3));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    ASSERT_NE(builder.BeginFace(1), nullptr);
    ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {{0, 4}, {0, 4}}),
              1000u);
    // Makes the vertex, its loop and both loop-uses in one step. No BeginLoop or EndLoop goes with
    // it, and the vertex takes the B-rep's tolerance.
    IwLoop* loop = builder.MakeVertexLoop({2, 2, 0});
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsVertexLoop());
    EXPECT_EQ(builder.GetCurrentLoop(), nullptr) << "closed at once";
    IwVertex* v = loop->GetLoopuse(0)->GetVertexuse()->GetVertex();
    EXPECT_EQ(loop->GetLoopuse(1)->GetVertexuse()->GetVertex(), v);
    // The vertex is shared but the vertex-uses are not: each loop-use has its own.
    EXPECT_NE(loop->GetLoopuse(0)->GetVertexuse(), loop->GetLoopuse(1)->GetVertexuse());
    // A vertex loop has no edge-uses, so code that walks rings has to expect a null first use
    // here.
    EXPECT_EQ(loop->GetLoopuse(0)->GetFirstEdgeuse(), nullptr);
    EXPECT_EQ(v->GetPoint(), (IwVector3d{2, 2, 0}));
    EXPECT_EQ(v->GetTolerance(), 1e-3);
    ASSERT_EQ(second->GetVertices().GetSize(), 1u);
    EXPECT_EQ(second->GetVertices()[0], v);
    EXPECT_EQ(builder.EndFace(), 1000u);
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
}

// A single bicubic patch over the unit square. Each direction has two knots of multiplicity 4, so
// 8 knots less degree 3 less 1 leaves 4 poles, 16 in all. The sine heights keep the patch from
// being flat, so a UV curve on it does not simply map to a curve of the same shape in space.
IwBSplineSurface* Bicubic(IwContext* context) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 3;
    d.knotsU = d.knotsV = {0.0, 1.0};
    d.multiplicitiesU = d.multiplicitiesV = {4, 4};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) d.poles.Add({i * 1.0, j * 1.0, 0.4 * std::sin(1.0 + i * 0.9 + j * 0.7)});
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(context, d, s), 1000u);
    return s;
}

// With kind 1 the caller gives only the UV curve. The builder derives the edge's 3D curve from it
// and the face's surface, so the surface has to be set first.
TEST_F(Topology, KindOneEdgeCurveFollowsTheUVCurveOnTheSurface) {
    IwBrepBuilder builder;
    BrepHolder brep(builder.CreateBrep(&context, 1e-5));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    ASSERT_NE(builder.BeginFace(1), nullptr);
    IwBSplineSurface* surface = Bicubic(&context);
    ASSERT_EQ(builder.SetFaceSurface(surface, {{0, 1}, {0, 1}}), 1000u);
    ASSERT_NE(builder.BeginLoop(), nullptr);
    // A quadratic UV arc over [2, 5].
    IwBSplineCurveDefinition d;
    // Two knots of multiplicity 3 at degree 2 need 6 - 2 - 1 = 3 poles. The range [2, 5] differs
    // from the surface's [0, 1], so the interval check below shows that the edge takes its range
    // from the UV curve.
    d.degree = 2;
    d.knots = {2.0, 5.0};
    d.multiplicities = {3, 3};
    d.poles = {{0.1, 0.2, 0}, {0.9, 0.1, 0}, {0.7, 0.9, 0}};
    IwBSplineCurve* uv = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 2, d, uv), 1000u);
    IwEdge* edge = builder.AddEdgeuse(1, nullptr, nullptr, nullptr);
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(builder.SetEdgeCurve(uv, 1), 1000u);
    ASSERT_NE(edge->GetCurve(), nullptr);
    EXPECT_EQ(edge->GetInterval(), (IwExtent1d{2.0, 5.0}));
    // The edge-use holds the very curve that was passed in, not a copy, so the test does not
    // destroy it.
    EXPECT_EQ(builder.GetCurrentEdgeuse()->GetTrimCurve(), uv);
    // Samples 21 parameters from 2 to 5; k = 7 gives t = 3.05. The 3D curve and the surface point
    // are taken at the same t, so the two curves must agree in parameter and not only in shape.
    // The allowed gap is the tolerance the edge itself carries.
    for (int k = 0; k <= 20; ++k) {
        const double t = 2.0 + 3.0 * k / 20;
        IwVector3d c{}, q{}, s{};
        ASSERT_EQ(edge->GetCurve()->EvaluatePoint(t, c), 1000u);
        ASSERT_EQ(uv->EvaluatePoint(t, q), 1000u);
        ASSERT_EQ(surface->EvaluatePoint({q.x, q.y}, s), 1000u);
        EXPECT_LE((c - s).Length(), edge->GetTolerance()) << "t " << t;
    }
    EXPECT_EQ(builder.EndLoop(), 1001u) << "an open arc's ends are two vertices";
    // EndFace refuses while a loop is open, as the refusal test shows. It succeeds here, so the
    // failed EndLoop did not leave the loop open.
    EXPECT_EQ(builder.EndFace(), 1000u);
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
}

// ---------------------------------------------------------------------------
// Copies, transforms, tolerances

TEST_F(Topology, CopyHasTheSameLayoutInDistinctObjectsWithAttributes) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    // Sets flags, a switch and attributes to values a new B-rep would not be expected to hold by
    // itself, so the checks below see whether Copy carries them over.
    cube->SetUserFlag(7);
    cube->SetSwitch(1, 99);
    cube->SetToleranceFlag(true);
    ASSERT_EQ(cube->AddAttribute(new (&context) IwLongAttribute(10004, 0, 0, 1)), 1000u);
    ASSERT_EQ(cube->GetFaces()[2]->AddAttribute(context.CreateAttribute(106, 0, 0, {5}, {}, {})), 1000u);
    // The second context is declared outside the loop, so it outlives the copy made in it, which
    // goes at the end of its pass.
    IwContext other{0, 0, 0, 0};
    // The same checks run for a copy within the source's context and for one into another context.
    for (IwContext* into : {&context, &other}) {
        IwBrep* made = nullptr;
        ASSERT_EQ(cube->Copy(into, made), 1000u);
        BrepHolder copy(made);
        EXPECT_EQ(copy->GetContext(), into);
        EXPECT_EQ(copy->GetUserFlag(), 7u);
        EXPECT_EQ(copy->GetSwitch(1), 99u);
        EXPECT_TRUE(copy->GetToleranceFlag());
        const IwAttribute* flag = copy->FindAttribute(10004);
        ASSERT_NE(flag, nullptr);
        ASSERT_TRUE(flag->IsKindOf(IwTypeIds::LongAttribute));
        EXPECT_EQ(static_cast<const IwLongAttribute*>(flag)->GetValue(), 1);
        // The attribute is copied as an object of its own; sharing it would tie the copy to the
        // source's lifetime.
        EXPECT_NE(flag, cube->FindAttribute(10004));
        ASSERT_NE(copy->GetFaces()[2]->FindAttribute(106), nullptr);
        EXPECT_EQ(copy->GetRegions().GetSize(), 2u);
        EXPECT_EQ(copy->GetShells().GetSize(), 2u);
        ASSERT_EQ(copy->GetFaces().GetSize(), 6u);
        ASSERT_EQ(copy->GetEdges().GetSize(), 12u);
        ASSERT_EQ(copy->GetVertices().GetSize(), 8u);
        for (std::uint32_t i = 0; i < 8; ++i) {
            EXPECT_NE(copy->GetVertices()[i], cube->GetVertices()[i]);
            EXPECT_EQ(copy->GetVertices()[i]->GetPoint(), cube->GetVertices()[i]->GetPoint());
        }
        for (std::uint32_t i = 0; i < 12; ++i) {
            IwEdge* e = copy->GetEdges()[i];
            IwEdge* s = cube->GetEdges()[i];
            EXPECT_NE(e->GetCurve(), s->GetCurve());
            EXPECT_EQ(e->GetInterval(), s->GetInterval());
            ASSERT_EQ(e->GetEdgeuses().GetSize(), 4u);
            // Each of the four uses must keep its place and orientation in the edge's list, while
            // its edge, face, vertex and trim curve all belong to the copy. A link left pointing
            // into the source would show here.
            for (std::uint32_t k = 0; k < 4; ++k) {
                IwEdgeuse* u = e->GetEdgeuses()[k];
                EXPECT_EQ(u->GetEdge(), e);
                EXPECT_EQ(u->GetOrientation(), s->GetEdgeuses()[k]->GetOrientation());
                EXPECT_EQ(u->GetFace()->GetBrep(), copy.brep);
                EXPECT_EQ(u->GetStartVertex()->GetBrep(), copy.brep);
                EXPECT_NE(u->GetTrimCurveOfPair(), nullptr);
                EXPECT_NE(u->GetTrimCurveOfPair(), s->GetEdgeuses()[k]->GetTrimCurveOfPair());
                EXPECT_EQ(u->GetRadial(1)->GetRadial(0), u);
            }
        }
        for (std::uint32_t i = 0; i < 6; ++i) {
            IwFace* f = copy->GetFaces()[i];
            EXPECT_NE(f->GetSurface(), cube->GetFaces()[i]->GetSurface());
            EXPECT_EQ(f->GetSurface()->GetOwner(), f);
            // Shell 1 is the cube's material shell, which holds the agreeing use of each face, and
            // the copy keeps that order.
            EXPECT_EQ(f->GetFaceuse(0)->GetShell(), copy->GetShells()[1]);
            EXPECT_EQ(Ring(f->GetLoops()[0]->GetLoopuse(0)).size(), 4u);
        }
    }
}

TEST_F(Topology, CopyKeepsWiresVertexLoopsAndComposites) {
    IwBrepBuilder builder;
    BrepHolder brep(builder.CreateBrep(&context, 1e-4));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    IwFace* face = builder.BeginFace(1);
    ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {{0, 2}, {0, 2}}),
              1000u);
    // This vertex is made before v0 and v1, so it has index 0 in the B-rep, which the checks on
    // the copy rely on.
    ASSERT_NE(builder.MakeVertexLoop({1, 1, 0}), nullptr);
    ASSERT_EQ(builder.EndFace(), 1000u);
    IwVertex* v0 = builder.MakeVertex({5, 0, 0}, 1e-4);
    IwVertex* v1 = builder.MakeVertex({6, 0, 0}, 1e-4);
    // A wire edge lies in no loop. Its two mated uses hang directly on the shell.
    IwEdge* wire = brep->MakeWireEdge(a, v0, v1);
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(builder.EndShell(), 1000u);
    ASSERT_EQ(builder.Finish(), 1000u);
    // Composite faces and edges are made on the B-rep itself after Finish, and refer to plain
    // faces and edges by pointer. Copy has to redirect those pointers to its own items.
    IwCFace* cface = brep->MakeCFace();
    cface->GetFaces().Add(face);
    IwCEdge* cedge = brep->MakeCEdge();
    cedge->GetEdges().Add(wire);
    IwBrep* made = nullptr;
    ASSERT_EQ(brep->Copy(&context, made), 1000u);
    BrepHolder copy(made);
    ASSERT_EQ(copy->GetShells().GetSize(), 1u);
    IwShell* shell = copy->GetShells()[0];
    ASSERT_EQ(shell->GetWireEdgeuses().GetSize(), 2u);
    IwEdgeuse* w = shell->GetWireEdgeuses()[0];
    // For a wire use the owner kind is 16013 and the owner pointer is the shell, unlike the 16004
    // of a use in a ring.
    EXPECT_EQ(w->GetOwnerKind(), 16013u);
    EXPECT_EQ(w->GetOwner(), shell);
    EXPECT_EQ(w->GetMate(), shell->GetWireEdgeuses()[1]);
    EXPECT_EQ(w->GetEdge(), copy->GetEdges()[0]);
    EXPECT_EQ(w->GetStartVertex()->GetPoint(), (IwVector3d{5, 0, 0}));
    IwLoop* dot = copy->GetFaces()[0]->GetLoops()[0];
    ASSERT_TRUE(dot->IsVertexLoop());
    EXPECT_EQ(dot->GetLoopuse(0)->GetVertexuse()->GetVertex(), copy->GetVertices()[0]);
    EXPECT_EQ(dot->GetLoopuse(1)->GetVertexuse()->GetVertex(), copy->GetVertices()[0]);
    ASSERT_EQ(copy->GetCFaces().GetSize(), 1u);
    ASSERT_EQ(copy->GetCFaces()[0]->GetFaces().GetSize(), 1u);
    EXPECT_EQ(copy->GetCFaces()[0]->GetFaces()[0], copy->GetFaces()[0]);
    ASSERT_EQ(copy->GetCEdges().GetSize(), 1u);
    EXPECT_EQ(copy->GetCEdges()[0]->GetEdges()[0], copy->GetEdges()[0]);
    // Removing the copy's items leaves the source whole.
    copy->RemoveEdge(copy->GetEdges()[0]);
    // RemoveEdge also takes the edge's uses out of the shell and the edge out of the composite
    // that listed it, so neither is left with a stale pointer.
    EXPECT_EQ(shell->GetWireEdgeuses().GetSize(), 0u);
    EXPECT_EQ(copy->GetCEdges()[0]->GetEdges().GetSize(), 0u);
    EXPECT_EQ(a->GetWireEdgeuses().GetSize(), 2u);
}

TEST_F(Topology, MirrorAndScaleMoveEverything) {
    struct Row {
        IwVector3d scale;
        bool mirror;
    };
    // The first row flips z, so the product of the factors is -1 and the solid would turn inside
    // out unless the sides were exchanged. The second stretches x only and keeps the handedness.
    for (const Row& row : {Row{{1, 1, -1}, true}, Row{{2, 1, 1}, false}}) {
        BrepHolder cube(iwtopo::BuildCube(&context));
        BrepHolder before(iwtopo::BuildCube(&context));
        ASSERT_EQ(cube->Transform(IwAxis2Placement(), &row.scale), 1000u);
        for (std::uint32_t i = 0; i < 8; ++i) {
            const IwVector3d p = before->GetVertices()[i]->GetPoint();
            // Exact comparison works because the unit cube's coordinates are 0 or 1 and the
            // factors are 1, -1 and 2, so nothing is rounded.
            EXPECT_EQ(cube->GetVertices()[i]->GetPoint(), (IwVector3d{p.x * row.scale.x, p.y * row.scale.y, p.z * row.scale.z}));
        }
        for (std::uint32_t i = 0; i < 12; ++i) {
            IwEdge* e = cube->GetEdges()[i];
            IwBSplineCurveDefinition d, o;
            // The cast relies on the fixture giving the cube's edges B-spline curves.
            ASSERT_EQ(static_cast<IwBSplineCurve*>(e->GetCurve())->GetDefinition(d), 1000u);
            ASSERT_EQ(static_cast<IwBSplineCurve*>(before->GetEdges()[i]->GetCurve())->GetDefinition(o), 1000u);
            for (std::uint32_t k = 0; k < d.poles.GetSize(); ++k)
                EXPECT_EQ(d.poles[k], (IwVector3d{o.poles[k].x * row.scale.x, o.poles[k].y * row.scale.y,
                                                  o.poles[k].z * row.scale.z}));
        }
        for (std::uint32_t i = 0; i < 6; ++i) {
            IwFace* f = cube->GetFaces()[i];
            IwFace* g = before->GetFaces()[i];
            // The plane's placement follows, and its points at the corners of
            // the face's domain are the moved corners.
            for (const IwVector2d uv : {IwVector2d{0, 0}, IwVector2d{1, 0}, IwVector2d{0, 1}, IwVector2d{1, 1}}) {
                IwVector3d p{}, q{};
                ASSERT_EQ(f->GetSurface()->EvaluatePoint(uv, p), 1000u);
                ASSERT_EQ(g->GetSurface()->EvaluatePoint(uv, q), 1000u);
                EXPECT_NEAR((p - IwVector3d{q.x * row.scale.x, q.y * row.scale.y, q.z * row.scale.z}).Length(), 0.0,
                            1e-12);
            }
            // The use in the material shell changes its orientation under a
            // mirror only.
            IwFaceuse* inMaterial = f->GetFaceuse(0)->GetShell() == cube->GetShells()[1] ? f->GetFaceuse(0)
                                                                                         : f->GetFaceuse(1);
            EXPECT_EQ(inMaterial->GetOrientation(), row.mirror ? IW_OT_OPPOSITE : IW_OT_SAME);
            // The slots do not change under a mirror: slot 0 remains the agreeing use and loop-use
            // 0 remains with it. What changes is the shell. After the mirror, shell 1 holds the
            // slot 1 use of each face, at the same position i in its list.
            EXPECT_EQ(f->GetFaceuse(0)->GetOrientation(), IW_OT_SAME);
            EXPECT_EQ(f->GetLoops()[0]->GetLoopuse(0)->GetFaceuse(), f->GetFaceuse(0));
            EXPECT_EQ(cube->GetShells()[1]->GetFaceuses()[i], inMaterial);
        }
        // Still a valid solid looking outwards: the shells' sides follow the
        // new normals.
        EXPECT_EQ(cube->FinalCheck(), 1000u);
        // The volume is measured on the exported shape, so it checks the transformed solid
        // independently of the links tested above: 1 for the mirrored cube, 2 for the stretched
        // one.
        IwTopoExport exported;
        ASSERT_EQ(exported.ExportBrep(*cube.brep), 1000u);
        double volume = 0.0;
        ASSERT_EQ(exported.Volume(volume), 1000u);
        EXPECT_NEAR(volume, row.mirror ? 1.0 : 2.0, 1e-9);
    }
    BrepHolder cube(iwtopo::BuildCube(&context));
    // A zero factor would flatten the solid into a plane, so Transform refuses it as a bad value.
    const IwVector3d flat{1, 0, 1};
    EXPECT_EQ(cube->Transform(IwAxis2Placement(), &flat), 1007u);
}

TEST_F(Topology, PlacedTransformsKeepASolid) {
    IwAxis2Placement placement;
    // The placement turns by 0.5 radians about z and moves the origin to (1, 2, 3).
    ASSERT_EQ(placement.Set({1, 2, 3}, {std::cos(0.5), std::sin(0.5), 0}, {-std::sin(0.5), std::cos(0.5), 0}), 1000u);
    // The products of the factors are 1, -1 and -8: a plain move, a mirror, and a mirror combined
    // with an enlargement.
    for (const IwVector3d scale : {IwVector3d{1, 1, 1}, IwVector3d{1, -1, 1}, IwVector3d{-2, -2, -2}}) {
        BrepHolder cube(iwtopo::BuildCube(&context));
        BrepHolder before(iwtopo::BuildCube(&context));
        ASSERT_EQ(cube->Transform(placement, &scale), 1000u);
        for (std::uint32_t i = 0; i < 8; ++i) {
            const IwVector3d p = before->GetVertices()[i]->GetPoint();
            // The scale is applied first, in the cube's own axes, and the placement afterwards.
            // The other order would give different points for an uneven scale such as (1, -1, 1).
            const IwVector3d expected = placement.TransformPoint({p.x * scale.x, p.y * scale.y, p.z * scale.z});
            EXPECT_NEAR((cube->GetVertices()[i]->GetPoint() - expected).Length(), 0.0, 1e-12);
        }
        EXPECT_EQ(cube->FinalCheck(), 1000u) << scale.x << " " << scale.y << " " << scale.z;
        IwTopoExport exported;
        ASSERT_EQ(exported.ExportBrep(*cube.brep), 1000u);
        double volume = 0.0;
        ASSERT_EQ(exported.Volume(volume), 1000u);
        // A mirror must not make the volume negative: for (-2, -2, -2) it is 8.
        EXPECT_NEAR(volume, std::fabs(scale.x * scale.y * scale.z), 1e-9);
    }
}

TEST_F(Topology, TolerancesOnlyRiseAndTheGuardRestoresThem) {
    BrepHolder cube(iwtopo::BuildCube(&context, 1.0, true, 1e-6));
    IwEdge* edge = cube->GetEdges()[0];
    // Raising an edge's tolerance raises both of its end vertices with it, so a vertex is never
    // tighter than this edge.
    edge->SetTolerance(1e-3);
    EXPECT_EQ(edge->GetTolerance(), 1e-3);
    EXPECT_EQ(edge->GetStartVertex()->GetTolerance(), 1e-3);
    EXPECT_EQ(edge->GetEndVertex()->GetTolerance(), 1e-3);
    edge->SetTolerance(1e-4);
    EXPECT_EQ(edge->GetTolerance(), 1e-3) << "only raises";
    // The false argument allows the edge's own value to drop, but does not bring the vertices
    // down, since other edges may need their larger tolerance.
    edge->SetTolerance(1e-4, false);
    EXPECT_EQ(edge->GetTolerance(), 1e-4);
    EXPECT_EQ(edge->GetStartVertex()->GetTolerance(), 1e-3) << "vertices only raised";
    IwVertex* far = cube->GetVertices()[7];
    EXPECT_EQ(far->GetTolerance(), 1e-6);
    // The B-rep tolerance raises the lower items.
    cube->SetTolerance(1e-5);
    // Items below the new value rise to it, from 1e-6 to 1e-5, while the vertex already at 1e-3
    // keeps its value.
    EXPECT_EQ(far->GetTolerance(), 1e-5);
    EXPECT_EQ(cube->GetEdges()[5]->GetTolerance(), 1e-5);
    EXPECT_EQ(cube->GetFaces()[3]->GetTolerance(), 1e-5);
    EXPECT_EQ(edge->GetStartVertex()->GetTolerance(), 1e-3);
    // The guard gives the tolerance back on a normal exit and on a throw.
    {
        IwBrepToleranceGuard guard(cube.brep);
        // The B-rep's own value can go down, unlike those of its items, which is why a guard is
        // needed to bring it back.
        cube->SetTolerance(1e-8);
        EXPECT_EQ(cube->GetTolerance(), 1e-8);
    }
    EXPECT_EQ(cube->GetTolerance(), 1e-5);
    try {
        // With a second argument the guard leaves the B-rep at that value, 2e-5, and not at the
        // 1e-5 it had before. Unwinding destroys the guard before the handler runs.
        IwBrepToleranceGuard guard(cube.brep, 2e-5);
        cube->SetTolerance(1e-9);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(cube->GetTolerance(), 2e-5);
    // The value given to the guard reaches the items as well: this vertex stood at 1e-5 before.
    EXPECT_EQ(far->GetTolerance(), 2e-5);
}

TEST_F(Topology, EdgeCollapseAndVertexAndDomainUpdates) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    IwEdge* edge = cube->GetEdges()[0];
    IwVertex* a = edge->GetStartVertex();
    IwVertex* b = edge->GetEndVertex();
    // The midpoint and the touched face are read before the collapse, which moves the start vertex
    // and removes the edge.
    const IwVector3d mid = (a->GetPoint() + b->GetPoint()) * 0.5;
    IwFace* touched = edge->GetEdgeuses()[0]->GetFace();
    IwVertex* kept = nullptr;
    ASSERT_EQ(cube->CollapseEdge(edge, kept), 1000u);
    // The start vertex survives and moves to the middle of the edge; the end vertex goes.
    EXPECT_EQ(kept, a);
    EXPECT_EQ(kept->GetPoint(), mid);
    // The edge has length 1, so each end moves by 0.5. The kept vertex needs at least that
    // tolerance to cover the ends of the edges that still stop at the old corners.
    EXPECT_GE(kept->GetTolerance(), 0.5);
    EXPECT_EQ(cube->GetEdges().GetSize(), 11u);
    EXPECT_EQ(cube->GetVertices().GetSize(), 7u);
    // The face's ring lost one use and still closes on shared vertices.
    const auto ring = Ring(touched->GetLoops()[0]->GetLoopuse(0));
    ASSERT_EQ(ring.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ring[k]->GetEndVertex(), ring[(k + 1) % 3]->GetStartVertex());
        // The pointer b is only compared from here on and not read through, as its vertex has left
        // the B-rep.
        EXPECT_NE(ring[k]->GetStartVertex(), b);
    }
    for (std::uint32_t i = 0; i < cube->GetEdges().GetSize(); ++i) {
        EXPECT_NE(cube->GetEdges()[i]->GetStartVertex(), b);
        EXPECT_NE(cube->GetEdges()[i]->GetEndVertex(), b);
    }
    IwBrep* foreign = iwtopo::BuildCube(&context);
    // An edge of another B-rep is refused with 1007, and the other cube is destroyed by hand
    // because no holder has it.
    EXPECT_EQ(cube->CollapseEdge(foreign->GetEdges()[0], kept), 1007u);
    foreign->Destroy(1);

    // A vertex moved off its edges gets the tolerance of the distance.
    BrepHolder other(iwtopo::BuildCube(&context));
    IwVertex* moved = other->GetVertices()[7];
    // Vertex 7 was at (1, 1, 1), so its edges now end 0.02 away from it. SetPoint moves the point
    // alone; the tolerance follows only with the update.
    moved->SetPoint({1.0, 1.0, 1.02});
    ASSERT_EQ(other->UpdateVertexTolerances(), 1000u);
    EXPECT_NEAR(moved->GetTolerance(), 0.02, 1e-12);
    // A vertex that still lies on its edges keeps its tolerance.
    EXPECT_EQ(other->GetVertices()[0]->GetTolerance(), 1e-6);
    // The surfaces' domains become their faces'.
    ASSERT_EQ(other->UpdateSurfaceDomains(), 1000u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(other->GetFaces()[i]->GetSurface()->GetUVDomain(), (IwExtent2d{{0, 1}, {0, 1}}));
}

// Does not use the fixture, so it makes its own context, declared before the holder so that it
// outlives the cube.
TEST(TopologyIds, TopologyKindsAnswerTheirIds) {
    const std::uint32_t ours[] = {IwTopologyIds::Brep,  IwTopologyIds::Region,    IwTopologyIds::Shell,
                                  IwTopologyIds::Faceuse, IwTopologyIds::Loop,    IwTopologyIds::Vertexuse,
                                  IwTopologyIds::CFace, IwTopologyIds::CEdge,     IwTopologyIds::CurveClass};
    // Kinds are told apart by number alone, so an id of the topology classes that matched one of
    // the toolkit's would make IsKindOf answer for the wrong class.
    for (std::uint32_t id : ours)
        for (std::uint32_t kit : IwTypeIds::All) EXPECT_NE(id, kit);
    IwContext context{0, 0, 0, 0};
    BrepHolder cube(iwtopo::BuildCube(&context));
    IwFace* face = cube->GetFaces()[0];
    IwEdgeuse* use = face->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
    struct Row {
        const IwObject* object;
        std::uint32_t id;
    };
    for (const Row& row : {Row{face, 16002}, Row{face->GetLoops()[0]->GetLoopuse(0), 16004}, Row{use, 16013},
                           Row{use->GetEdge(), 16016}, Row{use->GetStartVertex(), 16021}, Row{cube.brep, IwTopologyIds::Brep}}) {
        EXPECT_EQ(row.object->GetTypeId(), row.id);
        EXPECT_TRUE(row.object->IsKindOf(row.id));
        // Each kind answers its base id as well as its own, so a check for Object holds for all of
        // the rows.
        EXPECT_TRUE(row.object->IsKindOf(IwTypeIds::Object));
    }
    EXPECT_TRUE(face->IsKindOf(IwTypeIds::AObject));
}

}  // namespace
