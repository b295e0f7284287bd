/*
 * These tests pin down how B-rep data lists its faces, coedges and edges, and which accessors mark
 * the body and its context as changed. The listing tests build a fresh fixture each, whose small
 * topology has a shared edge, a coedge without an edge and several shells, and compare the results
 * by address and order. Further cases add null entries, a second body in the same context, and
 * data without a context. The last test runs a table of accessors against bit 7 of both objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// Strips the counted pointers so that a whole list can be compared with one EXPECT_EQ, order and
// duplicates included. The result holds no references, so the objects must be kept alive elsewhere
// while it is used.
template <typename T>
std::vector<T*> Pointers(const RkgArray<RkgCountedPtr<T>>& list) {
    std::vector<T*> out;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        out.push_back(list.data[i].GetPointer());
    }
    return out;
}

// Two connexes, the first with two shells: faces f0 (two loops) and f1 in
// shell 0, f2 in shell 1, f3 in the second connex. Edge e1 is used twice
// (by c1 and c3), c2 has no edge.
struct Fixture {
    // Members are initialized in the order of declaration, so edges must stay before the coedges
    // that use them, and coedges before the faces.
    ContextPtr context{new RkTopoContext};
    EdgePtr e0 = Edge(), e1 = Edge(), e2 = Edge(), e3 = Edge();
    CoEdgePtr c0 = CoEdge(e0), c1 = CoEdge(e1), c2 = CoEdge(EdgePtr()), c3 = CoEdge(e1), c4 = CoEdge(e2),
              c5 = CoEdge(e3);
    FacePtr f0 = Face(nullptr, {Loop({c0, c1}), Loop({c2})});
    FacePtr f1 = Face(nullptr, {Loop({c3})});
    FacePtr f2 = Face(nullptr, {Loop({c4})});
    FacePtr f3 = Face(nullptr, {Loop({c5})});
    BrepPtr data;

    Fixture() {
        ShellPtr first(new RkShell);
        // The orientations 1, 0 and 2 differ within the fixture so that a list that mixes up faces
        // and orientations is noticed.
        first->AddFace(f0, 1);
        first->AddFace(f1, 0);
        ShellPtr second(new RkShell);
        second->AddFace(f2, 2);
        data = Brep(context, {Connex({first, second}), Connex({Shell({f3})})});
    }
};

}  // namespace

TEST(RkBrepData, FacesComeInConnexShellFaceOrderWithTheirOrientations) {
    Fixture fixture;
    RkBrepData::FaceList faces;
    faces.Append(fixture.f3);  // earlier content is replaced
    RkgArray<std::uint8_t> orientations;
    ASSERT_EQ(fixture.data->GetFaces(faces, &orientations), 0);
    EXPECT_EQ(Pointers(faces), (std::vector<RkFace*>{fixture.f0.GetPointer(), fixture.f1.GetPointer(),
                                                     fixture.f2.GetPointer(), fixture.f3.GetPointer()}));
    ASSERT_EQ(orientations.size, 4u);
    EXPECT_EQ(orientations.data[0], 1);
    EXPECT_EQ(orientations.data[1], 0);
    EXPECT_EQ(orientations.data[2], 2);
    EXPECT_EQ(orientations.data[3], 1);
    EXPECT_EQ(fixture.data->FaceCount(), 4u);
}

TEST(RkBrepData, CoEdgesComeInDataOrderThroughFacesAndLoops) {
    Fixture fixture;
    RkgArray<CoEdgePtr> coedges;
    // All six uses are expected: c2 is listed although it has no edge, and c1 and c3 both appear
    // although they share e1.
    ASSERT_EQ(fixture.data->GetCoEdges(coedges), 0);
    EXPECT_EQ(Pointers(coedges),
              (std::vector<RkCoEdge*>{fixture.c0.GetPointer(), fixture.c1.GetPointer(), fixture.c2.GetPointer(),
                                      fixture.c3.GetPointer(), fixture.c4.GetPointer(), fixture.c5.GetPointer()}));
}

TEST(RkBrepData, EdgesAreDistinctAtTheirFirstUseAndCoEdgesWithoutEdgeAddNone) {
    Fixture fixture;
    RkgArray<EdgePtr> edges;
    // Six coedges give four edges: c2 adds nothing, and e1 keeps the place of its first use by c1,
    // so the later use by c3 does not move or repeat it.
    ASSERT_EQ(fixture.data->GetEdges(edges), 0);
    EXPECT_EQ(Pointers(edges), (std::vector<RkEdge*>{fixture.e0.GetPointer(), fixture.e1.GetPointer(),
                                                     fixture.e2.GetPointer(), fixture.e3.GetPointer()}));
}

TEST(RkBrepData, EdgeAndCoEdgeListsStayWithinTheirOwnBodyAndSkipNullEntries) {
    Fixture fixture;
    const EdgePtr other = Edge();
    const CoEdgePtr otherUse = CoEdge(other);
    const BrepPtr neighbour = Brep(fixture.context, {Face(nullptr, {Loop({otherUse})})});
    ASSERT_EQ(fixture.context->Bodies().size, 2u);
    // The three additions put a gap at each level in turn: a null connex, a null shell and a null
    // face.
    fixture.data->AddConnex(ConnexPtr());
    fixture.data->AddConnex(Connex({ShellPtr()}));
    fixture.data->AddConnex(Connex({Shell({FacePtr()})}));

    RkgArray<EdgePtr> edges;
    RkgArray<CoEdgePtr> coedges;
    ASSERT_EQ(fixture.data->GetEdges(edges), 0);
    ASSERT_EQ(fixture.data->GetCoEdges(coedges), 0);
    // The counts equal those of the untouched fixture, so neither the gaps nor the neighbour's
    // edge and coedge have added anything.
    EXPECT_EQ(edges.size, 4u);
    EXPECT_EQ(coedges.size, 6u);
    EXPECT_EQ(edges.Find(other), -1);

    // The arrays still hold the first body's four edges and six coedges; the single entries
    // expected below show that each call replaces what it finds.
    ASSERT_EQ(neighbour->GetEdges(edges), 0);
    ASSERT_EQ(neighbour->GetCoEdges(coedges), 0);
    EXPECT_EQ(Pointers(edges), std::vector<RkEdge*>{other.GetPointer()});
    EXPECT_EQ(Pointers(coedges), std::vector<RkCoEdge*>{otherUse.GetPointer()});

    RkBrepData::FaceList faces;
    // Listing faces is stricter than listing edges or coedges, which just passed over the same
    // null connex.
    EXPECT_THROW(fixture.data->GetFaces(faces, nullptr), RkStrongAssertFailed) << "a null connex in the numbering";
}

TEST(RkBrepData, EdgeAndCoEdgeListsNeedAContext) {
    RkBrepData data;
    // The topology is complete down to the edge, so the absent context is the only reason left for
    // both calls to throw.
    data.AddConnex(Connex({Shell({Face(nullptr, {Loop({CoEdge(Edge())})})})}));
    RkgArray<EdgePtr> edges;
    RkgArray<CoEdgePtr> coedges;
    EXPECT_THROW(data.GetEdges(edges), RkStrongAssertFailed);
    EXPECT_THROW(data.GetCoEdges(coedges), RkStrongAssertFailed);
}

TEST(RkBrepData, ModifyingAccessorsClearBit7OfContextAndBodyAndReadingOnesDoNot) {
    struct Case {
        const char* name;
        bool modifies;
        // A plain function pointer suffices because the lambdas capture nothing; each one gets the
        // body as its argument.
        void (*access)(RkBrepData& data);
    };
    // Connexes has two rows because constness picks the overload: the call on non-const data
    // counts as modifying even when its result is dropped, and the cast to const selects the
    // reading one.
    static const Case cases[] = {
        {"GetFaces", true, [](RkBrepData& data) {
             RkBrepData::FaceList faces;
             data.GetFaces(faces, nullptr);
         }},
        {"GetEdges", true, [](RkBrepData& data) {
             RkgArray<EdgePtr> edges;
             data.GetEdges(edges);
         }},
        {"GetCoEdges", true, [](RkBrepData& data) {
             RkgArray<CoEdgePtr> coedges;
             data.GetCoEdges(coedges);
         }},
        {"AddConnex", true, [](RkBrepData& data) { data.AddConnex(Connex({})); }},
        {"Connexes", true, [](RkBrepData& data) { (void)data.Connexes(); }},
        {"Connexes (read)", false, [](RkBrepData& data) { (void)static_cast<const RkBrepData&>(data).Connexes(); }},
        {"FaceCount", false, [](RkBrepData& data) { (void)data.FaceCount(); }},
    };
    for (const Case& c : cases) {
        // The value 0x81 sets bit 7 and bit 0. After a modifying access 0x01 must remain, which
        // shows that bit 7 alone was cleared and not the whole word.
        const ContextPtr context(new RkTopoContext(0x81));
        const BrepPtr data = Brep(context, {Face(Plane().GetPointer())});
        // The body's bit is set once the body is built, because adding a connex would clear it
        // again.
        data->SetFlagBit7(true);
        c.access(*data);
        EXPECT_EQ(context->IsBehaviourBit7Set(), !c.modifies) << c.name;
        EXPECT_EQ(data->IsFlagBit7Set(), !c.modifies) << c.name;
        EXPECT_EQ(context->Behaviour() & 0x7F, 0x01) << c.name << ": the other behaviour bits stay";
    }
}
