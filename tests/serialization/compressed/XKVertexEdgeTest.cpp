// The numbering of a body's edges and vertices for its compressed stream:
// which objects meet first, who owns them, the kind byte of iso-face
// edges, and the edges left to an iso neighbour.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKWriteTopology.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"

using namespace xktest;

namespace {

RkXKVertex* XKVertexOf(const VertexPtr& vertex) {
    auto* attached = static_cast<RkgCountedObjectWithType*>(GetXKAttachment(vertex.GetPointer()));
    return attached != nullptr && attached->IsOfType(kRkXKVertexType) ? static_cast<RkXKVertex*>(attached) : nullptr;
}

RkXKEdge* XKEdgeOfEdge(const EdgeRef& edge) {
    auto* attached = static_cast<RkgCountedObjectWithType*>(GetXKAttachment(edge.GetPointer()));
    return attached != nullptr && attached->IsOfType(kRkXKEdgeType) ? static_cast<RkXKEdge*>(attached) : nullptr;
}

// Detaches what a test attached, so every object goes with its item.
void Detach(const Quad& q) {
    SetXKAttachment(q.face.GetPointer(), nullptr);
    for (const EdgeRef& e : q.edges) {
        SetXKAttachment(e.GetPointer(), nullptr);
    }
    for (const VertexPtr& v : q.corners) {
        SetXKAttachment(v.GetPointer(), nullptr);
    }
}

const Point3 kSquare[4] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
const Point3 kUpper[4] = {Point3(0, 0, 0), Point3(0, 1, 0), Point3(0, 1, 1), Point3(0, 0, 1)};

}  // namespace

// The vertices of a new edge are numbered before it, the one the coedge
// starts at first; the coedge owns all three.
TEST(XKVertexEdgeTest, VerticesComeBeforeTheirEdgeInCoEdgeDirection) {
    for (const std::uint8_t orientation : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        const VertexPtr a = Vertex(Point3(0, 0, 0));
        const VertexPtr b = Vertex(Point3(1, 0, 0));
        const EdgeRef edge = LineEdge(a, b);
        const CoEdgeRef coedge = Use(edge, orientation);
        RkXKNumbering numbering;
        numbering.edgeCount = 7;
        numbering.vertexCount = 3;
        EXPECT_EQ(CreateXKEdgeAndVertices(numbering, &coedge, 1), 0);
        const RkXKVertex* first = XKVertexOf(orientation == 1 ? a : b);
        const RkXKVertex* second = XKVertexOf(orientation == 1 ? b : a);
        const RkXKEdge* xk = XKEdgeOfEdge(edge);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(xk, nullptr);
        EXPECT_EQ(first->GetIndex(), 3u);
        EXPECT_EQ(second->GetIndex(), 4u);
        EXPECT_EQ(xk->GetIndex(), 7u);
        EXPECT_EQ(xk->GetKind(), 1);
        EXPECT_EQ(first->GetOwner(), coedge.GetPointer());
        EXPECT_EQ(second->GetOwner(), coedge.GetPointer());
        EXPECT_EQ(xk->GetOwner(), coedge.GetPointer());
        EXPECT_TRUE(xk->GetCurve().IsNull());
        EXPECT_EQ(numbering.edgeCount, 8u);
        EXPECT_EQ(numbering.vertexCount, 5u);
        SetXKAttachment(edge.GetPointer(), nullptr);
        SetXKAttachment(a.GetPointer(), nullptr);
        SetXKAttachment(b.GetPointer(), nullptr);
    }
}

// A closed edge starts and ends at one vertex: it gets one number. A vertex
// met again through another edge keeps its first owner and number.
TEST(XKVertexEdgeTest, EveryVertexIsNumberedOnceByTheFirstCoEdgeToMeetIt) {
    const VertexPtr v = Vertex(Point3(1, 0, 0));
    const EdgeRef closed = LineEdge(v, v);
    const CoEdgeRef ring = Use(closed, 1);
    RkXKNumbering numbering;
    CreateXKEdgeAndVertices(numbering, &ring, 0);
    EXPECT_EQ(numbering.vertexCount, 1u);
    EXPECT_EQ(numbering.edgeCount, 1u);
    ASSERT_NE(XKVertexOf(v), nullptr);
    EXPECT_EQ(XKVertexOf(v)->GetIndex(), 0u);

    const VertexPtr w = Vertex(Point3(2, 0, 0));
    const EdgeRef next = LineEdge(v, w);
    const CoEdgeRef later = Use(next, 1);
    CreateXKEdgeAndVertices(numbering, &later, 0);
    EXPECT_EQ(XKVertexOf(v)->GetOwner(), ring.GetPointer());
    EXPECT_EQ(XKVertexOf(v)->GetIndex(), 0u);
    ASSERT_NE(XKVertexOf(w), nullptr);
    EXPECT_EQ(XKVertexOf(w)->GetIndex(), 1u);
    EXPECT_EQ(XKVertexOf(w)->GetOwner(), later.GetPointer());
    EXPECT_EQ(XKEdgeOfEdge(next)->GetIndex(), 1u);
    for (RkgObjectWithAdditionalData* item : std::initializer_list<RkgObjectWithAdditionalData*>{
             v.GetPointer(), w.GetPointer(), closed.GetPointer(), next.GetPointer()}) {
        SetXKAttachment(item, nullptr);
    }
}

// An edge numbered again (a later conversion step) gets a new object and
// number; its vertices keep theirs.
TEST(XKVertexEdgeTest, ANewEdgeObjectReplacesTheEarlierOne) {
    Quad q = MakeQuad(kSquare);
    RkXKNumbering numbering;
    CreateXKEdgeAndVertices(numbering, &q.coedges[0], 0);
    CreateXKEdgeAndVertices(numbering, &q.coedges[0], 1);
    EXPECT_EQ(XKEdgeOfEdge(q.edges[0])->GetIndex(), 1u);
    EXPECT_EQ(XKEdgeOfEdge(q.edges[0])->GetKind(), 1);
    EXPECT_EQ(numbering.vertexCount, 2u);
    Detach(q);
}

TEST(XKVertexEdgeTest, AMissingCoEdgeOrEdgeRaises) {
    RkXKNumbering numbering;
    const CoEdgeRef none;
    const CoEdgeRef bare(new RkCoEdge);
    EXPECT_THROW(CreateXKEdgeAndVertices(numbering, nullptr, 0), RkStrongAssertFailed);
    EXPECT_THROW(CreateXKEdgeAndVertices(numbering, &none, 0), RkStrongAssertFailed);
    EXPECT_THROW(CreateXKEdgeAndVertices(numbering, &bare, 0), RkStrongAssertFailed);
    EXPECT_EQ(numbering.edgeCount, 0u);
    EXPECT_EQ(numbering.vertexCount, 0u);
}

// An iso face numbers its sides in loop order, the corners as its coedges
// meet them; the kind byte tells the two coded sides (0) from the others
// (1), and an iso B-spline face codes none of its sides as curves.
TEST(XKVertexEdgeTest, IsoFacesNumberTheirSidesWithTheirKindBytes) {
    struct Row {
        RkXKFace* (*make)();
        std::vector<std::uint8_t> kinds;
    };
    const Row rows[] = {
        {[]() -> RkXKFace* { return new RkXKIsoPlane(); }, {0, 0, 1, 1}},
        {[]() -> RkXKFace* { return new RkXKIsoTorus(); }, {0, 0, 1, 1}},
        {[]() -> RkXKFace* { return new RkXKIsoBSplineSurface(); }, {1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        Quad q = MakeQuad(kSquare);
        const RkgCountedPtr<RkXKFace> xk(row.make());
        SCOPED_TRACE(xk->GetType());
        SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
        // Edge 1 is numbered already (by a face met earlier): it stays.
        RkXKNumbering numbering;
        CreateXKEdgeAndVertices(numbering, &q.coedges[1], 0);
        RkMapPtrToPtr map;
        EXPECT_EQ(CreateXKEdgesOfIsoFace(numbering, &q.face, map), 0);
        EXPECT_EQ(XKEdgeOfEdge(q.edges[1])->GetIndex(), 0u);
        EXPECT_EQ(XKEdgeOfEdge(q.edges[1])->GetKind(), 0);
        const std::uint32_t edgeIndices[4] = {1, 0, 2, 3};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(XKEdgeOfEdge(q.edges[k])->GetIndex(), edgeIndices[k]);
            if (k != 1) {
                EXPECT_EQ(XKEdgeOfEdge(q.edges[k])->GetKind(), row.kinds[k]);
                EXPECT_EQ(XKEdgeOfEdge(q.edges[k])->GetOwner(), q.coedges[k].GetPointer());
            }
        }
        // Corners 1 and 2 came with edge 1; corner 0 with edge 0; 3 with edge 2.
        const std::uint32_t vertexIndices[4] = {2, 0, 1, 3};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(XKVertexOf(q.corners[k])->GetIndex(), vertexIndices[k]);
        }
        EXPECT_EQ(numbering.edgeCount, 4u);
        EXPECT_EQ(numbering.vertexCount, 4u);
        Detach(q);
    }
}

TEST(XKVertexEdgeTest, AFaceWithoutCompressedFaceNumbersNothing) {
    Quad q = MakeQuad(kSquare);
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    EXPECT_EQ(CreateXKEdgesOfIsoFace(numbering, &q.face, map), 0);
    EXPECT_EQ(numbering.edgeCount, 0u);
    EXPECT_EQ(GetXKAttachment(q.edges[0].GetPointer()), nullptr);
}

// An ordinary face leaves an edge it shares with an iso face to that face;
// an edge shared with another ordinary face, or with a face outside the
// map, it numbers itself.
TEST(XKVertexEdgeTest, OrdinaryFacesLeaveEdgesSharedWithIsoFaces) {
    for (const bool neighbourIsIso : {true, false}) {
        SCOPED_TRACE(neighbourIsIso);
        Quad floor = MakeQuad(kSquare);
        Quad wall = MakeQuad(kUpper);
        // The wall's coedge 0 runs from (0,0,0) to (0,1,0): along the floor's
        // edge 3, which runs the other way.
        const CoEdgeRef shared = Use(floor.edges[3], 0, floor.coedges[3].GetPointer());
        wall.loop->SetCoEdge(0, shared);
        wall.coedges[0] = shared;
        const RkgCountedPtr<RkXKFace> wallXK(neighbourIsIso ? static_cast<RkXKFace*>(new RkXKIsoPlane())
                                                            : static_cast<RkXKFace*>(new RkXKAnaPlane()));
        SetXKAttachment(wall.face.GetPointer(), wallXK.GetPointer());
        RkMapPtrToPtr map;
        for (const Quad* q : {&floor, &wall}) {
            const auto& coedges = q->loop->CoEdges();
            for (std::uint32_t k = 0; k < coedges.size; ++k) {
                map[reinterpret_cast<std::uintptr_t>(coedges.data[k].GetPointer())] =
                    reinterpret_cast<std::uintptr_t>(q->face.GetPointer());
            }
        }
        RkXKNumbering numbering;
        EXPECT_EQ(CreateXKEdgesOfOrdinaryFace(numbering, &floor.face, map), 0);
        for (int k = 0; k < 3; ++k) {
            ASSERT_NE(XKEdgeOfEdge(floor.edges[k]), nullptr);
            EXPECT_EQ(XKEdgeOfEdge(floor.edges[k])->GetIndex(), static_cast<std::uint32_t>(k));
            EXPECT_EQ(XKEdgeOfEdge(floor.edges[k])->GetKind(), 0);
        }
        if (neighbourIsIso) {
            EXPECT_EQ(XKEdgeOfEdge(floor.edges[3]), nullptr);
            EXPECT_EQ(numbering.edgeCount, 3u);
        } else {
            ASSERT_NE(XKEdgeOfEdge(floor.edges[3]), nullptr);
            EXPECT_EQ(XKEdgeOfEdge(floor.edges[3])->GetOwner(), floor.coedges[3].GetPointer());
            EXPECT_EQ(numbering.edgeCount, 4u);
        }
        EXPECT_EQ(numbering.vertexCount, 4u);

        // Without the map entry the neighbour's face is unknown: the edge is
        // numbered.
        Detach(floor);
        RkMapPtrToPtr empty;
        RkXKNumbering again;
        CreateXKEdgesOfOrdinaryFace(again, &floor.face, empty);
        EXPECT_EQ(again.edgeCount, 4u);
        Detach(floor);
        Detach(wall);
    }
}
