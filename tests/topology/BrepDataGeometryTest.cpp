/*
 * These tests check two things on small bodies from the shared builders: the queries for present
 * 3D and UV curves, and the exchange of contents between two bodies. The curve test compares the
 * queries that ask for all curves with those that ask for some, on a full cube, a cube with one
 * gap and a body without faces. The swap test notes contexts and connexes by address before the
 * exchange, then looks for each of them on the other side.
 */
#include <gtest/gtest.h>

#include "support/TopologyBuilders.h"

using namespace palvex::test;

TEST(RkBrepDataCurves, PresenceOnTheCube) {
    struct Case {
        bool withUV;
        bool all3d, allUV, some3d, someUV;
    };
    // Both cubes have 3D curves on their edges, so only the UV answers differ between the rows.
    const Case cases[] = {{false, true, false, true, false}, {true, true, true, true, true}};
    for (const Case& c : cases) {
        SolidFixture cube = UnitCube(c.withUV);
        EXPECT_EQ(cube.data->HasCurves3d(), c.all3d) << c.withUV;
        EXPECT_EQ(cube.data->HasUVCurves(), c.allUV) << c.withUV;
        EXPECT_EQ(cube.data->HasSomeCurve3d(), c.some3d) << c.withUV;
        EXPECT_EQ(cube.data->HasSomeUVCurve(), c.someUV) << c.withUV;
    }
    // One coedge without its UV curve: not all, still some.
    SolidFixture cube = UnitCube(true);
    // One missing curve among the cube's 24 coedges is enough to turn the "all" answer, while the
    // other 23 keep the "some" answer true.
    cube.faces[4]->Loops().data[0]->CoEdges().data[2]->SetCurveUV(nullptr);
    EXPECT_FALSE(cube.data->HasUVCurves());
    EXPECT_TRUE(cube.data->HasSomeUVCurve());
    // Without faces: all, none.
    const BrepPtr empty = Brep(ContextPtr(new RkTopoContext), std::initializer_list<ConnexPtr>{});
    EXPECT_TRUE(empty->HasUVCurves());
    EXPECT_TRUE(empty->HasCurves3d());
    EXPECT_FALSE(empty->HasSomeUVCurve());
    EXPECT_FALSE(empty->HasSomeCurve3d());
}

TEST(RkBrepDataSwap, ContentsAndContextsChangeHands) {
    SolidFixture cube = UnitCube();
    // Only this body gets a stored box, so the box state shows below whether it travels with the
    // contents.
    ASSERT_EQ(cube.data->SetBoundingBox(RkBrepData::kComputedBox, Box3(Point3(0, 0, 0), Point3(1, 1, 1))), 0);
    // Each context is held by its body alone.
    const BrepPtr a = cube.data;
    cube.context.Release();
    const BrepPtr b = Brep(ContextPtr(new RkTopoContext), {Face(Plane().GetPointer())}, 0);
    // Plain pointers record identity without becoming further holders of the contexts.
    RkTopoContext* const contextA = a->TopoContext().GetPointer();
    RkTopoContext* const contextB = b->TopoContext().GetPointer();
    RkConnex* const connexA = a->Connexes().data[0].GetPointer();
    RkConnex* const connexB = b->Connexes().data[0].GetPointer();

    ASSERT_EQ(a->SwapContents(*b), 0);
    EXPECT_EQ(a->TopoContext().GetPointer(), contextB);
    EXPECT_EQ(b->TopoContext().GetPointer(), contextA);
    // The registration must follow the exchange too: each context lists exactly one body, the one
    // that now points to it.
    ASSERT_EQ(contextA->Bodies().size, 1u);
    EXPECT_EQ(contextA->Bodies()[0], b.GetPointer());
    ASSERT_EQ(contextB->Bodies().size, 1u);
    EXPECT_EQ(contextB->Bodies()[0], a.GetPointer());
    EXPECT_EQ(a->Connexes().data[0].GetPointer(), connexB);
    EXPECT_EQ(b->Connexes().data[0].GetPointer(), connexA);
    EXPECT_EQ(b->FaceCount(), 6u);
    EXPECT_EQ(a->FaceCount(), 1u);
    EXPECT_EQ(b->BoxState(), RkBrepData::kComputedBox);
    EXPECT_EQ(a->BoxState(), 0u);

    // Two data in one context exchange their topology only.
    ContextPtr shared(new RkTopoContext);
    const BrepPtr first = Brep(shared, {Face(Plane().GetPointer())}, 0);
    const BrepPtr second = Brep(shared, {Face(Plane().GetPointer()), Face(Plane(1.0).GetPointer())}, 0);
    ASSERT_EQ(first->SwapContents(*second), 0);
    EXPECT_EQ(first->FaceCount(), 2u);
    EXPECT_EQ(second->FaceCount(), 1u);
    EXPECT_EQ(first->TopoContext(), shared);
    // Both bodies stay registered, neither dropped nor entered twice.
    EXPECT_EQ(shared->Bodies().size, 2u);
}
