// The face records of a compressed body: each kind's fields around the
// common part, bit by bit against hand-made streams, and bodies of these
// records read back through the body reader; the preparations that fill
// the iso data, the plane normals, the iso torus flag and the analytic
// torus vectors.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWalk.h"
#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKWriteTopology.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"
#include "support/XKStreamBuilder.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

using namespace xktest;

namespace {

constexpr double kTolerance = 0.01;
constexpr std::uint32_t kWidth = 4;

using Fields = std::function<void(XKStreamBuilder&)>;
using Writes = std::function<void(RkXKSerialization&)>;

class XKFaceRecordTest : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(kTolerance);
    }
};

RkgCountedPtr<RkgSurface> PlaneSurface(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, y, 0), 0);
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(placement, plane), 0);
    return plane;
}

RkgCountedPtr<RkgCurve> Segment(const Point3& a, const Point3& b) {
    RkgCountedPtr<RkgCurve> segment;
    EXPECT_EQ(MakeLineSegment(a, b, 3, segment), 0);
    return segment;
}

RkgCountedPtr<RkgSurface> TorusSurface(double major, double minor) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> torus;
    EXPECT_EQ(MakeTorus(placement, major, minor, torus), 0);
    return torus;
}

// Every item of the faces loses its compressed object.
void DetachAll(std::initializer_list<const RkFace*> faces) {
    for (const RkFace* face : faces) {
        SetXKAttachment(const_cast<RkFace*>(face), nullptr);
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        face->GetCoEdges(coedges);
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            RkEdge* edge = coedges.data[i]->Edge().GetPointer();
            if (edge == nullptr) {
                continue;
            }
            SetXKAttachment(edge, nullptr);
            SetXKAttachment(edge->StartVertex().GetPointer(), nullptr);
            SetXKAttachment(edge->EndVertex().GetPointer(), nullptr);
        }
    }
}

// The records as written, and the hand-made stream, as bit strings of one
// section each.
std::string WrittenBits(const Writes& write) {
    return BitsOf(Written([&](RkXKSerialization& xk) {
        xk.indexWidth = kWidth;
        write(xk);
    }));
}

std::string ExpectedBits(const Fields& fields, std::uint32_t version = 8227) {
    XKStreamBuilder b(version, kWidth, kTolerance);
    fields(b);
    return BitsOf(b.Bytes());
}

// A body of one shell of the faces' records (iso faces first, as the body
// writer orders them), read back through the body reader at the version.
struct BodyRead {
    BodyRead(const std::vector<std::uint8_t>& bytes, std::uint32_t version)
        : read(bytes, version >= 6300 ? version : 5000), body(new RkBrepData()) {
        read.context.FileInfo().Version = version >= 6300 ? version : 5000;
        read.context.FileInfo().CompressionVersion = version;
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext(5)));
        result = ReadCompressedBrep(read.stream, *body);
    }
    RkFace* Face(std::uint32_t index) const {
        return body->Connexes().data[0]->Shells().data[0]->Faces().data[index].GetPointer();
    }
    XKRead read;
    RkgCountedPtr<RkBrepData> body;
    std::uint32_t result = 0;
};

std::vector<std::uint8_t> BodyBytes(std::uint32_t version, const std::vector<RkFace*>& faces, std::uint32_t isoVertices,
                                    std::uint32_t isoEdges, const std::vector<std::uint8_t>& isoFlags) {
    XKStreamBuilder b(version, kWidth, kTolerance);
    b.Header(isoVertices, isoEdges).OneShell(static_cast<std::uint32_t>(faces.size()));
    b.Custom([&](RkXKSerialization& xk) {
        xk.indexWidth = kWidth;
        RkXKBrepDataWriter writer(&xk, nullptr);
        for (RkFace* face : faces) {
            auto* xkFace = static_cast<RkXKFace*>(GetXKAttachment(face));
            ASSERT_NE(xkFace, nullptr);
            ASSERT_EQ(xkFace->Write(face, 1, xk, &writer), 1u);
        }
        EXPECT_EQ(writer.faceList.size, faces.size());
    });
    b.Tail(isoFlags);
    std::vector<std::uint8_t> bytes = b.Bytes();
    // The layout published is the one written from 6300; older bodies read
    // back at their version.
    if (version >= 6300) {
        const xkwalk::WalkCounts c = ExpectBodyWalksToItsLastBit(bytes, true, XKStreamBuilder::kSentinel, 7);
        EXPECT_EQ(c.faces, faces.size());
        EXPECT_EQ(c.isoFlagsSet, static_cast<std::uint32_t>(std::count_if(
                                     isoFlags.begin(), isoFlags.end(), [](std::uint8_t f) { return f != 0; })));
    }
    return bytes;
}

void ExpectNear(const Point3& got, const Point3& want, double tolerance, const char* what) {
    EXPECT_LE(Point3Distance(got, want), tolerance) << what << " (" << got.x << ", " << got.y << ", " << got.z << ")";
}

void ExpectSame(const Point3& got, const Point3& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(std::signbit(got.z), std::signbit(want.z));
}

Point3 PointOf(const RkgCountedPtr<RkVertex>& v) {
    Point3 p;
    v->Point(p);
    return p;
}

const Point3 kSquare[4] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};

// ------------------------------------------------------------ iso faces

// An iso plane's record: code, normal, base-data step (none from 5073),
// face sense, loop sense, the two coded sides, the two edge fields and the
// corner the face writes; the body reader rebuilds the square from it.
TEST_F(XKFaceRecordTest, IsoPlaneRecordInOrderEndsWithTheCornerItWrites) {
    Quad q = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
    const RkgCountedPtr<RkXKIsoPlane> xk(new RkXKIsoPlane());
    SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &q.face, map);
    ASSERT_TRUE(xk->PrepareFace(q.face.GetPointer(), 1));
    ASSERT_NE(xk->isoFaceData, nullptr);
    ASSERT_NE(xk->isoFaceData->GetCornerPoint(), nullptr);
    // On the grid, where a zero snaps to -0.
    ExpectSame(*xk->isoFaceData->GetCornerPoint(), Point3(-0.0, 1, -0.0));
    ExpectSame(xk->normal, Point3(0, 0, 1));

    std::uint32_t curves = 0;
    std::uint32_t vertices = 0;
    const std::string bits = WrittenBits([&](RkXKSerialization& w) {
        ASSERT_EQ(xk->Write(q.face.GetPointer(), 1, w, nullptr), 1u);
        curves = w.edgeCounter;
        vertices = w.vertexCounter;
    });
    EXPECT_EQ(bits, ExpectedBits([&](XKStreamBuilder& b) {
        b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
        b.LineEdge(&kSquare[0], 0, &kSquare[1], 0);
        b.LineEdge(nullptr, 1, &kSquare[2], 0);
        b.Bit(1).Bit(1).VertexPoint(kSquare[3]);
    }));
    EXPECT_EQ(curves, 4u) << "two curves and two new edges";
    EXPECT_EQ(vertices, 4u);

    // Written again as a body: the reader puts the square back.
    DetachAll({q.face.GetPointer()});
    SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
    RkXKNumbering again;
    CreateXKEdgesOfIsoFace(again, &q.face, map);
    ASSERT_TRUE(xk->PrepareFace(q.face.GetPointer(), 1));
    BodyRead read(BodyBytes(8227, {q.face.GetPointer()}, 4, 4, {1}), 8227);
    ASSERT_EQ(read.result, 1u);
    RkFace* face = read.Face(0);
    ASSERT_EQ(face->Loops().size, 1u);
    ASSERT_EQ(face->Loops().data[0]->CoEdges().size, 4u);
    for (int k = 0; k < 4; ++k) {
        const RkCoEdge& c = *face->Loops().data[0]->CoEdges().data[k];
        const RkgCountedPtr<RkVertex> start = c.GetOrientationWithLoop() == 1 ? c.StartVertex() : c.EndVertex();
        ExpectNear(PointOf(start), kSquare[k], 1e-9, "corner");
    }
    ASSERT_FALSE(face->Surface().IsNull());
    DetachAll({q.face.GetPointer()});
}

// Sides 2 and 3 on edges another face numbered: two references, no corner.
TEST_F(XKFaceRecordTest, AnIsoFaceWithBothFarSidesSharedWritesTwoReferences) {
    Quad q = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
    // The neighbour's coedges on edges 2 and 3 were met first.
    const CoEdgeRef other2 = Use(q.edges[2], 0, q.coedges[2].GetPointer());
    const CoEdgeRef other3 = Use(q.edges[3], 0, q.coedges[3].GetPointer());
    RkXKNumbering numbering;
    CreateXKEdgeAndVertices(numbering, &other2, 0);
    CreateXKEdgeAndVertices(numbering, &other3, 0);
    const RkgCountedPtr<RkXKIsoPlane> xk(new RkXKIsoPlane());
    xk->normal = Point3(0, 0, 1);
    SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &q.face, map);
    ASSERT_TRUE(xk->PrepareFace(q.face.GetPointer(), 1));
    EXPECT_EQ(xk->isoFaceData->edgeIndex2, 0u);
    EXPECT_EQ(xk->isoFaceData->edgeIndex3, 1u);
    EXPECT_EQ(xk->isoFaceData->GetCornerPoint(), nullptr);
    // Vertices: other2 numbered p3 (0) and p2 (1), other3 p0 (2); q adds p1 (3).
    const std::string bits = WrittenBits([&](RkXKSerialization& w) {
        ASSERT_EQ(xk->Write(q.face.GetPointer(), 1, w, nullptr), 1u);
        EXPECT_EQ(w.edgeCounter, 2u) << "only the two curves";
    });
    EXPECT_EQ(bits, ExpectedBits([&](XKStreamBuilder& b) {
        b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
        b.LineEdge(nullptr, 2, &kSquare[1], 0);
        b.LineEdge(nullptr, 3, nullptr, 1);
        b.EdgeRef(0).EdgeRef(1);
    }));
    DetachAll({q.face.GetPointer()});
}

// The reversed flag inverts the senses the preparation records and every
// orientation bit of the record, and nothing else.
TEST_F(XKFaceRecordTest, TheReversedFlagInvertsOnlyTheFaceAndLoopBits) {
    for (const std::uint8_t reversed : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(reversed));
        // An iso face.
        Quad q = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
        const RkgCountedPtr<RkXKIsoPlane> iso(new RkXKIsoPlane());
        iso->normal = Point3(0, 0, 1);
        iso->reversed = reversed;
        SetXKAttachment(q.face.GetPointer(), iso.GetPointer());
        RkXKNumbering numbering;
        RkMapPtrToPtr map;
        CreateXKEdgesOfIsoFace(numbering, &q.face, map);
        ASSERT_TRUE(iso->PrepareFace(q.face.GetPointer(), 1));
        EXPECT_EQ(iso->isoFaceData->faceSense, reversed ? 0 : 1);
        EXPECT_EQ(iso->isoFaceData->loopSense, reversed ? 0 : 1);
        const std::uint8_t on = reversed ? 0 : 1;
        EXPECT_EQ(WrittenBits([&](RkXKSerialization& w) {
                      ASSERT_EQ(iso->Write(q.face.GetPointer(), 1, w, nullptr), 1u);
                  }),
                  ExpectedBits([&](XKStreamBuilder& b) {
                      b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(on).LoopSense(on);
                      b.LineEdge(&kSquare[0], 0, &kSquare[1], 0);
                      b.LineEdge(nullptr, 1, &kSquare[2], 0);
                      b.Bit(1).Bit(1).VertexPoint(kSquare[3]);
                  }));
        DetachAll({q.face.GetPointer()});

        // An ordinary face with its loop against the surface, used against
        // its orientation in the shell.
        Quad p = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
        p.loop->SetOrientationWithSurface(0);
        const RkgCountedPtr<RkXKAnaPlane> ana(new RkXKAnaPlane());
        ana->normal = Point3(0, 0, 1);
        ana->reversed = reversed;
        SetXKAttachment(p.face.GetPointer(), ana.GetPointer());
        RkXKNumbering plain;
        CreateXKEdgesOfOrdinaryFace(plain, &p.face, map);
        EXPECT_EQ(WrittenBits([&](RkXKSerialization& w) {
                      ASSERT_EQ(ana->Write(p.face.GetPointer(), 0, w, nullptr), 1u);
                  }),
                  ExpectedBits([&](XKStreamBuilder& b) {
                      b.Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(reversed ? 1 : 0).HasLoops(true);
                      b.LoopSense(reversed ? 1 : 0);
                      b.LineEdge(&kSquare[0], 0, &kSquare[1], 0);
                      b.LineEdge(nullptr, 1, &kSquare[2], 0);
                      b.LineEdge(nullptr, 2, &kSquare[3], 0);
                      b.LineEdge(nullptr, 3, nullptr, 0);
                      b.FaceEnd();
                  }));
        DetachAll({p.face.GetPointer()});
    }
}

// An iso face cannot be written without its iso data, and cannot be
// prepared unless its boundary is the one loop of four sides on numbered
// edges that the record carries.
TEST_F(XKFaceRecordTest, IsoFacesNeedTheirDataAndAFourSidedNumberedLoop) {
    Quad q = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
    const RkgCountedPtr<RkXKIsoCylinder> xk(new RkXKIsoCylinder());
    SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
    EXPECT_EQ(WrittenBits([&](RkXKSerialization& w) { EXPECT_EQ(xk->Write(q.face.GetPointer(), 1, w, nullptr), 0u); }),
              ExpectedBits([](XKStreamBuilder& b) { b.Face(kRkXKIsoCylinderType).Sense(1); }))
        << "the code and the sense, then the write stops";
    EXPECT_FALSE(xk->PrepareFace(q.face.GetPointer(), 1)) << "edges without XK edges";
    EXPECT_EQ(xk->isoFaceData, nullptr);

    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &q.face, map);
    ASSERT_TRUE(xk->PrepareFace(q.face.GetPointer(), 1));
    const XKIsoFaceData* first = xk->isoFaceData.get();
    // A second loop would not travel: refused, the earlier data kept.
    Quad hole = MakeQuad(kSquare);
    q.face->AddLoop(hole.loop);
    EXPECT_FALSE(xk->PrepareFace(q.face.GetPointer(), 1));
    EXPECT_EQ(xk->isoFaceData.get(), first);
    // Nor would a fifth side.
    Quad five = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
    five.loop->AddCoEdge(Use(LineEdge(five.corners[0], five.corners[0]), 1));
    SetXKAttachment(five.face.GetPointer(), xk.GetPointer());
    EXPECT_FALSE(xk->PrepareFace(five.face.GetPointer(), 1));
    // Non-iso kinds have nothing to prepare.
    RkXKAnaPlane ana;
    EXPECT_FALSE(ana.PrepareFace(q.face.GetPointer(), 1));
    DetachAll({q.face.GetPointer(), five.face.GetPointer()});
}

// The kinds without type code and the base kinds write nothing and fail;
// the extrusion and sweep iso kinds do not even prepare.
TEST_F(XKFaceRecordTest, KindsWithoutTypeCodeWriteNothing) {
    Quad q = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
    RkXKIsoSurfOfExtrusion isoExtrusion;
    RkXKIsoSweep isoSweep;
    RkXKIsoSurfOfRevolution isoRevolution;
    RkXKAnaSurfOfExtrusion extrusion;
    RkXKAnaSurfOfRevolution revolution;
    RkXKAnaSweep sweep;
    RkXKPlane basePlane;
    RkXKCylinder baseCylinder;
    for (RkXKFace* face : std::initializer_list<RkXKFace*>{&isoExtrusion, &isoSweep, &isoRevolution, &extrusion,
                                                            &revolution, &sweep, &basePlane, &baseCylinder}) {
        SCOPED_TRACE(face->GetType());
        EXPECT_EQ(Written([&](RkXKSerialization& w) { EXPECT_EQ(face->Write(q.face.GetPointer(), 1, w, nullptr), 0u); })
                      .size(),
                  0u);
    }
    EXPECT_FALSE(isoExtrusion.PrepareFace(q.face.GetPointer(), 1));
    EXPECT_FALSE(isoSweep.PrepareFace(q.face.GetPointer(), 1));
}


// An iso face and an ordinary neighbour in one body: the iso face's record
// comes first and defines the side it shares; the neighbour refers to it by
// the number the iso face gave it, and the reader joins both on one edge.
TEST_F(XKFaceRecordTest, AnOrdinaryNeighbourRefersToTheSideAnIsoFaceDefines) {
    Quad floor = MakeQuad(kSquare, PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer());
    const Point3 wallCorners[4] = {kSquare[3], kSquare[2], Point3(1, 1, 1), Point3(0, 1, 1)};
    Quad wall = MakeQuad(wallCorners, PlaneSurface(Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, 1)).GetPointer());
    const CoEdgeRef shared = Use(floor.edges[2], 0, floor.coedges[2].GetPointer());
    wall.loop->SetCoEdge(0, shared);
    // The wall's other edges meet the floor's own corner vertices.
    wall.edges[1]->SetStartVertex(floor.corners[2]);
    wall.edges[3]->SetEndVertex(floor.corners[3]);
    const RkgCountedPtr<RkXKIsoPlane> iso(new RkXKIsoPlane());
    iso->normal = Point3(0, 0, 1);
    const RkgCountedPtr<RkXKAnaPlane> ana(new RkXKAnaPlane());
    ana->normal = Point3(0, -1, 0);
    SetXKAttachment(floor.face.GetPointer(), iso.GetPointer());
    SetXKAttachment(wall.face.GetPointer(), ana.GetPointer());
    RkMapPtrToPtr map;
    RkXKNumbering numbering;
    CreateXKEdgesOfIsoFace(numbering, &floor.face, map);
    EXPECT_EQ(numbering.edgeCount, 4u);
    EXPECT_EQ(numbering.vertexCount, 4u);
    ASSERT_TRUE(iso->PrepareFace(floor.face.GetPointer(), 1));
    CreateXKEdgesOfOrdinaryFace(numbering, &wall.face, map);
    EXPECT_EQ(numbering.edgeCount, 7u);
    EXPECT_EQ(numbering.vertexCount, 6u);

    BodyRead read(BodyBytes(8227, {floor.face.GetPointer(), wall.face.GetPointer()}, 4, 4, {1, 0}), 8227);
    ASSERT_EQ(read.result, 1u);
    const RkFace* isoRead = read.Face(0);
    const RkFace* wallRead = read.Face(1);
    ASSERT_EQ(isoRead->Loops().size, 1u);
    ASSERT_EQ(wallRead->Loops().size, 1u);
    ASSERT_EQ(isoRead->Loops().data[0]->CoEdges().size, 4u);
    ASSERT_EQ(wallRead->Loops().data[0]->CoEdges().size, 4u);
    const RkCoEdge& side = *isoRead->Loops().data[0]->CoEdges().data[2];
    const RkCoEdge& back = *wallRead->Loops().data[0]->CoEdges().data[0];
    EXPECT_EQ(side.Edge().GetPointer(), back.Edge().GetPointer());
    EXPECT_NE(side.GetOrientationWithLoop(), back.GetOrientationWithLoop());
    for (int k = 0; k < 4; ++k) {
        const RkCoEdge& c = *wallRead->Loops().data[0]->CoEdges().data[k];
        ExpectNear(PointOf(c.GetOrientationWithLoop() == 1 ? c.StartVertex() : c.EndVertex()), wallCorners[k], 1e-9,
                   "wall corner");
    }
    DetachAll({floor.face.GetPointer(), wall.face.GetPointer()});
}

// A quarter of a cylinder as an iso face: its first side an arc, coded
// as a circle by the edge coder; the reader rebuilds the cylinder from the
// two coded sides and the corners on it.
TEST_F(XKFaceRecordTest, AnIsoCylinderPatchRebuildsItsCylinder) {
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(placement, 1.0, cylinder), 0);
    const Point3 corners[4] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 1, 2), Point3(1, 0, 2)};
    Quad q = MakeQuad(corners, cylinder.GetPointer());
    const double quarter = std::acos(-1.0) / 2.0;
    for (const int k : {0, 2}) {
        RkgAxis2Placement at;
        ASSERT_EQ(at.Initialize(Point3(0, 0, corners[k].z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
        RkgCountedPtr<RkgCurve> arc;
        ASSERT_EQ(MakeCircle(at, 1.0, arc), 0);
        q.edges[k]->SetCurve(arc.GetPointer());
        ASSERT_EQ(q.edges[k]->SetInterval(Interval(0, quarter)), 0);
        if (k == 2) {
            // The top arc runs from (1, 0, 2) to (0, 1, 2): against the loop.
            q.edges[2]->SetStartVertex(q.corners[3]);
            q.edges[2]->SetEndVertex(q.corners[2]);
            q.coedges[2]->SetOrientationWithLoop(0);
        }
    }
    const RkgCountedPtr<RkXKIsoCylinder> xk(new RkXKIsoCylinder());
    SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &q.face, map);
    ASSERT_TRUE(xk->PrepareFace(q.face.GetPointer(), 1));
    EXPECT_TRUE(xk->isoFaceData->curve0->IsOfType(kRkXKCircleType));
    EXPECT_TRUE(xk->isoFaceData->curve1->IsOfType(kRkXKLineType));
    EXPECT_EQ(q.edges[0]->Curve().GetPointer() != nullptr, true) << "the 3D curve stays on its edge";

    BodyRead read(BodyBytes(8227, {q.face.GetPointer()}, 4, 4, {1}), 8227);
    ASSERT_EQ(read.result, 1u);
    const RkFace* face = read.Face(0);
    ASSERT_FALSE(face->Surface().IsNull());
    // Points of the original patch lie on the rebuilt surface.
    for (const double a : {0.1, 0.7, 1.3}) {
        for (const double z : {0.2, 1.0, 1.8}) {
            const Point3 p(std::cos(a), std::sin(a), z);
            RkgArray<SurfaceProjectionResult> feet;
            const double tolerance = 1e-6;
            ASSERT_EQ(face->Surface()->InvertPoint(p, &tolerance, nullptr, feet), 0);
            ASSERT_GT(feet.size, 0u);
            EXPECT_LE(feet.data[0].distance, kTolerance);
        }
    }
    DetachAll({q.face.GetPointer()});
}

// A whole cylinder as an iso face: the bottom circle, the seam up, the top
// circle back and the seam down. The rebuilt cylinder keeps the side of
// the original: its normal at a point of the face points the same way.
TEST_F(XKFaceRecordTest, AnIsoCylinderOfFullCirclesKeepsItsSide) {
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(placement, 1.0, cylinder), 0);
    const VertexPtr a = Vertex(Point3(1, 0, 0));
    const VertexPtr b = Vertex(Point3(1, 0, 2));
    const auto circleAt = [](double z) {
        RkgAxis2Placement at;
        EXPECT_EQ(at.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
        RkgCountedPtr<RkgCurve> c;
        EXPECT_EQ(MakeCircle(at, 1.0, c), 0);
        return c;
    };
    const double turn = 2.0 * std::acos(-1.0);
    const EdgeRef bottom(new RkEdge(a, a, circleAt(0).GetPointer(), Interval(0, turn), 1e-6));
    const EdgeRef top(new RkEdge(b, b, circleAt(2).GetPointer(), Interval(0, turn), 1e-6));
    const EdgeRef seam = LineEdge(a, b);
    const CoEdgeRef c0 = Use(bottom, 1);
    const CoEdgeRef c1 = Use(seam, 1);
    const CoEdgeRef c2 = Use(top, 0);
    const CoEdgeRef c3 = Use(seam, 0, c1.GetPointer());
    const FaceRef face = FaceOf(cylinder.GetPointer(), {LoopOf({c0, c1, c2, c3})});
    const RkgCountedPtr<RkXKIsoCylinder> xk(new RkXKIsoCylinder());
    SetXKAttachment(face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &face, map);
    ASSERT_TRUE(xk->PrepareFace(face.GetPointer(), 1));
    ASSERT_TRUE(xk->isoFaceData->curve0->IsOfType(kRkXKSameVerticesCircleType));
    EXPECT_EQ(xk->isoFaceData->edgeIndex3, 1u) << "the seam, written by side 1";

    BodyRead read(BodyBytes(8227, {face.GetPointer()}, numbering.vertexCount, numbering.edgeCount, {1}), 8227);
    ASSERT_EQ(read.result, 1u);
    const RkFace* got = read.Face(0);
    ASSERT_FALSE(got->Surface().IsNull());
    const Point3 p(std::cos(1.0), std::sin(1.0), 1.0);
    RkgArray<SurfaceProjectionResult> feet;
    const double tolerance = 1e-6;
    ASSERT_EQ(got->Surface()->InvertPoint(p, &tolerance, nullptr, feet), 0);
    ASSERT_GT(feet.size, 0u);
    EXPECT_LE(feet.data[0].distance, kTolerance);
    Point3 normal;
    ASSERT_EQ(got->Surface()->EvaluateNormal(feet.data[0].uv, nullptr, 1, normal), 0);
    // The face's side: the surface normal, turned for a face against it.
    const double side = got->GetSurfaceOrientation() == 0 ? -1.0 : 1.0;
    EXPECT_GT(side * Vector3Dot(normal, Point3(p.x, p.y, 0)), 0.9) << "outwards, as the original";
    DetachAll({face.GetPointer()});
}

// ------------------------------------------------------------ non-iso faces

// A face without loops: its code, the kind's leading fields, the base
// data below 5073, the orientation bit, 0, then its trailing fields. From
// 5073 the face joins the body writer's list instead of the record.
TEST_F(XKFaceRecordTest, AFaceWithoutLoopsIsItsFieldsAroundOneZeroBit) {
    const Point3 a(1, 2, 3);
    const Point3 b(0, 0, 1);
    const Point3 c(0.5, 0, 0);
    RkXKAnaPlane plane;
    plane.normal = Point3(0, 0, 1);
    RkXKAnaCylinder cylinder;
    cylinder.Set(a, b);
    RkXKAnaCone cone;
    cone.Set(a, b);
    RkXKAnaSphere sphere;
    sphere.SetCentre(a);
    RkXKAnaTorus torus;
    torus.point1 = a;
    torus.point2 = Point3(2, 0, 0);
    torus.point3 = c;
    struct Row {
        RkXKFace* xk;
        std::uint32_t version;
        Fields before;
        Fields after;
    };
    const Row rows[] = {
        {&plane, 8227, [](XKStreamBuilder& w) { w.Normal(Point3(0, 0, 1)); }, [](XKStreamBuilder&) {}},
        {&plane, 5072, [](XKStreamBuilder& w) { w.Normal(Point3(0, 0, 1)); }, [](XKStreamBuilder&) {}},
        {&cylinder, 8227, [](XKStreamBuilder&) {}, [&](XKStreamBuilder& w) { w.Point(a).Point(b); }},
        {&cone, 8227, [](XKStreamBuilder&) {}, [&](XKStreamBuilder& w) { w.Point(a).Point(b); }},
        {&sphere, 8227, [](XKStreamBuilder&) {}, [&](XKStreamBuilder& w) { w.Point(a); }},
        {&torus, 8227, [](XKStreamBuilder&) {},
         [&](XKStreamBuilder& w) { w.Point(a).Point(Point3(2, 0, 0)).Double(c.x).Double(c.y).Double(c.z); }},
        {&torus, 5297, [](XKStreamBuilder&) {},
         [&](XKStreamBuilder& w) { w.Point(a).Point(Point3(2, 0, 0)).Point(c); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.xk->GetType()) + " at " + std::to_string(row.version));
        palvex::detail::XKWriteVersionScope version(row.version);
        const FaceRef face = FaceOf(PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer(), {});
        face->SetName(u"lid");
        RkXKBrepDataWriter writer(nullptr, nullptr);
        const std::string bits = WrittenBits([&](RkXKSerialization& w) {
            ASSERT_EQ(row.xk->Write(face.GetPointer(), 0, w, &writer), 1u);
        });
        EXPECT_EQ(bits, ExpectedBits([&](XKStreamBuilder& w) {
            w.Face(row.xk->GetType());
            row.before(w);
            if (row.version < 5073) {
                w.Custom([&](RkXKSerialization& xk) { face->SerializeTopoItemData(*xk.GetBitStream()); });
            }
            w.Sense(0).HasLoops(false);
            row.after(w);
        }));
        EXPECT_EQ(writer.faceList.size, row.version < 5073 ? 0u : 1u);
    }
}

// Each loop starts with its orientation bit and ends with 1 and a marker:
// 0 0000 before another loop, 0 0001 after the last one.
TEST_F(XKFaceRecordTest, TwoLoopsEndWithTheirMarkers) {
    const Point3 inner[4] = {Point3(0.25, 0.25, 0), Point3(0.25, 0.75, 0), Point3(0.75, 0.75, 0),
                             Point3(0.75, 0.25, 0)};
    const auto plane = PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    Quad outer = MakeQuad(kSquare, plane.GetPointer());
    Quad hole = MakeQuad(inner);
    hole.loop->SetOrientationWithSurface(0);
    outer.face->AddLoop(hole.loop);
    const RkgCountedPtr<RkXKAnaPlane> xk(new RkXKAnaPlane());
    xk->normal = Point3(0, 0, 1);
    SetXKAttachment(outer.face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfOrdinaryFace(numbering, &outer.face, map);
    const std::string written = WrittenBits([&](RkXKSerialization& w) {
        ASSERT_EQ(xk->Write(outer.face.GetPointer(), 1, w, nullptr), 1u);
        EXPECT_EQ(w.edgeCounter, 8u);
    });
    const auto loop = [](XKStreamBuilder& b, const Point3 (&p)[4], std::uint32_t first) {
        b.LineEdge(&p[0], 0, &p[1], 0);
        b.LineEdge(nullptr, first + 1, &p[2], 0);
        b.LineEdge(nullptr, first + 2, &p[3], 0);
        b.LineEdge(nullptr, first + 3, nullptr, first);
    };
    EXPECT_EQ(written, ExpectedBits([&](XKStreamBuilder& b) {
        b.Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(true);
        b.LoopSense(1);
        loop(b, kSquare, 0);
        b.Custom([](RkXKSerialization& w) { ASSERT_EQ(WriteFixedWidthUnsignedInteger(w, 0b100000, 6), 1u); });
        b.LoopSense(0);
        loop(b, inner, 4);
        b.Custom([](RkXKSerialization& w) { ASSERT_EQ(WriteFixedWidthUnsignedInteger(w, 0b100001, 6), 1u); });
    }));

    DetachAll({outer.face.GetPointer()});
    SetXKAttachment(outer.face.GetPointer(), xk.GetPointer());
    RkXKNumbering again;
    CreateXKEdgesOfOrdinaryFace(again, &outer.face, map);
    BodyRead read(BodyBytes(8227, {outer.face.GetPointer()}, 0, 0, {0}), 8227);
    ASSERT_EQ(read.result, 1u);
    const RkFace* face = read.Face(0);
    ASSERT_EQ(face->Loops().size, 2u);
    EXPECT_EQ(face->Loops().data[0]->CoEdges().size, 4u);
    EXPECT_EQ(face->Loops().data[1]->CoEdges().size, 4u);
    EXPECT_EQ(face->Loops().data[0]->GetOrientationWithSurface(), 1);
    EXPECT_EQ(face->Loops().data[1]->GetOrientationWithSurface(), 0);
    ExpectNear(PointOf(face->Loops().data[1]->CoEdges().data[2]->StartVertex()), inner[2], 1e-9, "hole corner");
    DetachAll({outer.face.GetPointer()});
}

// A cone face whose apex is a loop of one curveless coedge: from 3098 the
// apex travels as a line of no length at the vertex, set on the edge only
// while its record is written, also when the record fails; the reader
// makes the loop singular again. Below 3098 such a loop cannot be written.
TEST_F(XKFaceRecordTest, AConeApexLoopTravelsAsALineOfNoLength) {
    const Point3 apex(0.5, 0.5, 1);
    Quad base = MakeQuad(kSquare);
    const VertexPtr top = Vertex(apex);
    const EdgeRef apexEdge(new RkEdge(top, top, nullptr, Interval(), 1e-6));
    const CoEdgeRef apexUse = Use(apexEdge, 1);
    const LoopRef apexLoop = LoopOf({apexUse});
    ASSERT_TRUE(apexLoop->IsSingular());
    // The apex loop first: a second write then fails inside it.
    const FaceRef face = FaceOf(nullptr, {apexLoop, base.loop});
    const RkgCountedPtr<RkXKAnaCone> xk(new RkXKAnaCone());
    xk->Set(Point3(0.5, 0.5, 0), apex);
    SetXKAttachment(face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfOrdinaryFace(numbering, &face, map);

    const std::string written = WrittenBits([&](RkXKSerialization& w) {
        ASSERT_EQ(xk->Write(face.GetPointer(), 1, w, nullptr), 1u);
    });
    EXPECT_TRUE(apexEdge->Curve().IsNull()) << "the line is taken off again";
    EXPECT_EQ(written, ExpectedBits([&](XKStreamBuilder& b) {
        b.Face(kRkXKAnaConeType).Sense(1).HasLoops(true).LoopSense(1);
        b.LineEdge(&apex, 0, nullptr, 0);
        b.LoopEnd().LoopSense(1);
        b.LineEdge(&kSquare[0], 0, &kSquare[1], 0);
        b.LineEdge(nullptr, 2, &kSquare[2], 0);
        b.LineEdge(nullptr, 3, &kSquare[3], 0);
        b.LineEdge(nullptr, 4, nullptr, 1);
        b.FaceEnd().Point(Point3(0.5, 0.5, 0)).Point(apex);
    }));
    // The edge is coded already: the record fails in the apex loop, and the
    // line comes off all the same.
    WrittenBits([&](RkXKSerialization& w) { EXPECT_EQ(xk->Write(face.GetPointer(), 1, w, nullptr), 0u); });
    EXPECT_TRUE(apexEdge->Curve().IsNull());
    {
        palvex::detail::XKWriteVersionScope old(3097);
        DetachAll({face.GetPointer()});
        SetXKAttachment(face.GetPointer(), xk.GetPointer());
        RkXKNumbering fresh;
        CreateXKEdgesOfOrdinaryFace(fresh, &face, map);
        WrittenBits([&](RkXKSerialization& w) { EXPECT_EQ(xk->Write(face.GetPointer(), 1, w, nullptr), 0u); });
        EXPECT_TRUE(apexEdge->Curve().IsNull());
    }

    DetachAll({face.GetPointer()});
    SetXKAttachment(face.GetPointer(), xk.GetPointer());
    RkXKNumbering again;
    CreateXKEdgesOfOrdinaryFace(again, &face, map);
    BodyRead read(BodyBytes(8227, {face.GetPointer()}, 0, 0, {0}), 8227);
    ASSERT_EQ(read.result, 1u);
    const RkFace* cone = read.Face(0);
    ASSERT_EQ(cone->Loops().size, 2u);
    EXPECT_TRUE(cone->Loops().data[0]->IsSingular());
    ExpectNear(PointOf(cone->Loops().data[0]->CoEdges().data[0]->StartVertex()), apex, 1e-9, "apex");
    EXPECT_FALSE(cone->Loops().data[1]->IsSingular());
    DetachAll({face.GetPointer()});
}

// An analytic torus bounded by singular loops only carries, from 6059, the
// surface's point at the middle of its domain after its loops.
TEST_F(XKFaceRecordTest, ATorusOfSingularLoopsCarriesItsMiddlePointFrom6059) {
    const auto torus = TorusSurface(2.0, 0.5);
    Box2 domain;
    torus->GetDomain(domain);
    Point3 middle;
    ASSERT_EQ(torus->EvaluatePoint(Point2(0.5 * (domain.min.x + domain.max.x), 0.5 * (domain.min.y + domain.max.y)),
                                   middle),
              0);
    Point3 pole;
    ASSERT_EQ(torus->EvaluatePoint(Point2(domain.min.x, domain.min.y), pole), 0);
    for (const std::uint32_t version : {6059u, 6058u}) {
        SCOPED_TRACE(version);
        palvex::detail::XKWriteVersionScope scope(version);
        const VertexPtr v = Vertex(pole);
        const EdgeRef e(new RkEdge(v, v, nullptr, Interval(), 1e-6));
        const CoEdgeRef c = Use(e, 1);
        const FaceRef face = FaceOf(torus.GetPointer(), {LoopOf({c})});
        const RkgCountedPtr<RkXKAnaTorus> xk(new RkXKAnaTorus());
        xk->point2 = Point3(2, 0, 0);
        xk->point3 = Point3(0, 0.5, 0);
        SetXKAttachment(face.GetPointer(), xk.GetPointer());
        RkXKNumbering numbering;
        RkMapPtrToPtr map;
        CreateXKEdgesOfOrdinaryFace(numbering, &face, map);
        EXPECT_EQ(WrittenBits([&](RkXKSerialization& w) {
                      ASSERT_EQ(xk->Write(face.GetPointer(), 1, w, nullptr), 1u);
                  }),
                  ExpectedBits(
                      [&](XKStreamBuilder& b) {
                          b.Face(kRkXKAnaTorusType).Sense(1).HasLoops(true).LoopSense(1);
                          b.LineEdge(&pole, 0, nullptr, 0).FaceEnd();
                          if (version >= 6059) {
                              b.Point(middle);
                          }
                          b.Point(Point3(0, 0, 0)).Point(Point3(2, 0, 0)).Double(0).Double(0.5).Double(0);
                      },
                      version));
        DetachAll({face.GetPointer()});
        // The reader takes exactly these bits at the version.
        SetXKAttachment(face.GetPointer(), xk.GetPointer());
        RkXKNumbering again;
        CreateXKEdgesOfOrdinaryFace(again, &face, map);
        BodyRead read(BodyBytes(version, {face.GetPointer()}, 0, 0, {0}), version);
        EXPECT_EQ(read.result, 1u);
        DetachAll({face.GetPointer()});
    }
}

// ------------------------------------------------------------ plane normals

// The analytic plane writes its unit normal's x and y and the sign of z;
// the reader's rebuild gives the same normal back.
TEST_F(XKFaceRecordTest, TheAnalyticPlaneNormalReadsBackExactly) {
    const FaceRef face = FaceOf(PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer(), {});
    RkXKAnaPlane plane;
    plane.normal = Point3(0.6, 0, -0.8);
    const auto bytes =
        Written([&](RkXKSerialization& w) { ASSERT_EQ(plane.Write(face.GetPointer(), 1, w, nullptr), 1u); });
    EXPECT_EQ(BitsOf(bytes), ExpectedBits([](XKStreamBuilder& b) {
        b.Face(kRkXKAnaPlaneType).Double(0.6).Double(0.0).Bit(0).Sense(1).HasLoops(false);
    }));
    XKRead r(bytes);
    std::uint32_t type = 0;
    ASSERT_EQ(ReadXKTypeCode(r.xk(), type), 1u);
    ASSERT_EQ(type, kRkXKAnaPlaneType);
    RkXKAnaPlane read;
    RkFace into;
    std::uint8_t sense = 2;
    ASSERT_EQ(read.Read(r.xk(), nullptr, &into, &sense), 1u);
    ExpectSame(read.normal, Point3(0.6, 0, -0.8));
}

// Without a stored normal both plane kinds take the surface's: at the
// first coedge's start vertex when the face has loops (here on a sphere,
// so the place shows), at the lower domain corner without. The iso plane
// keeps the z the reader rebuilds: (0, 1, 0) becomes (0, 1, -0).
TEST_F(XKFaceRecordTest, PlaneNormalsComeFromTheSurfaceWhenNoneIsStored) {
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(placement, 1.0, sphere), 0);
    const Point3 start(0.6, 0, 0.8);
    const Point3 corners[4] = {start, Point3(0, 0.6, 0.8), Point3(0, 0, 1), Point3(0.6, 0.6, 0.52915026221291817)};
    Quad q = MakeQuad(corners, sphere.GetPointer());
    Box2 domain;
    sphere->GetDomain(domain);
    Point3 atCorner;
    ASSERT_EQ(sphere->EvaluateNormal(Point2(domain.min.x, domain.min.y), GetXKFineTolerance(), 1, atCorner), 0);
    Vector3Normalize(atCorner);
    Point3 atStart;
    {
        RkgArray<SurfaceProjectionResult> feet;
        const double tolerance = 1e-6;
        ASSERT_EQ(sphere->InvertPoint(start, &tolerance, nullptr, feet), 0);
        ASSERT_GT(feet.size, 0u);
        ASSERT_EQ(sphere->EvaluateNormal(feet.data[0].uv, GetXKFineTolerance(), 1, atStart), 0);
        Vector3Normalize(atStart);
        EXPECT_NEAR(std::fabs(Vector3Dot(atStart, start)), 1.0, 1e-9) << "a radial normal";
    }
    const FaceRef bare = FaceOf(sphere.GetPointer(), {});
    for (const bool loops : {true, false}) {
        SCOPED_TRACE(loops);
        RkFace* face = loops ? q.face.GetPointer() : bare.GetPointer();
        const Point3 want = loops ? atStart : atCorner;
        RkXKAnaPlane ana;
        RkXKNumbering numbering;
        RkMapPtrToPtr map;
        const FaceRef holder(face);
        CreateXKEdgesOfOrdinaryFace(numbering, &holder, map);
        const auto bytes = Written([&](RkXKSerialization& w) {
            w.indexWidth = kWidth;
            EXPECT_EQ(ana.Write(face, 1, w, nullptr), 1u);
        });
        XKRead r(bytes);
        std::uint32_t type = 0;
        double x = 0;
        double y = 0;
        std::uint8_t sign = 2;
        ASSERT_EQ(ReadXKTypeCode(r.xk(), type), 1u);
        ASSERT_EQ(r.xk().ReadDouble(&x), 1u);
        ASSERT_EQ(r.xk().ReadDouble(&y), 1u);
        ASSERT_EQ(r.xk().ReadBit(&sign), 1u);
        EXPECT_EQ(x, want.x);
        EXPECT_EQ(y, want.y);
        EXPECT_EQ(sign, want.z > 0 ? 1 : 0);
        DetachAll({face});

        RkXKIsoPlane iso;
        iso.PrepareFace(face, 1);
        const double z = std::sqrt(1 - want.x * want.x - want.y * want.y);
        ExpectSame(iso.normal, Point3(want.x, want.y, want.z > 0 ? z : -z));
    }
    RkXKIsoPlane side;
    side.normal = Point3(0, 2, 0);
    side.PrepareFace(q.face.GetPointer(), 1);
    ExpectSame(side.normal, Point3(0, 1, -0.0));
    DetachAll({q.face.GetPointer()});
}

// ------------------------------------------------------------ tori

// The analytic torus turns its major vector towards the face's edges (the
// start vertices and the middles of the 3D curves, radially), keeps its
// length and puts it on the grid; the minor vector follows, square to the
// axis and to it. Edges that cancel out keep M's direction; keep-coded
// mode keeps both vectors as given.
TEST_F(XKFaceRecordTest, TheAnalyticTorusTurnsItsMajorVectorTowardsItsEdges) {
    const double c30 = std::sqrt(3.0) / 2.0;
    const auto edgeAt = [](const Point3& a, const Point3& b) {
        const VertexPtr va = Vertex(a);
        return LineEdge(va, Vertex(b));
    };
    // One side: two short edges around the direction of 30 degrees.
    const EdgeRef e1 = edgeAt(Point3(2.5 * c30, 1.2, 0.3), Point3(2.5 * c30, 1.3, 0.3));
    const EdgeRef e2 = edgeAt(Point3(2.5 * c30, 1.3, -0.3), Point3(2.5 * c30, 1.2, -0.3));
    const FaceRef oneSide = FaceOf(nullptr, {LoopOf({Use(e1, 1), Use(e2, 1)})});
    // Opposite sides, exactly mirrored.
    const EdgeRef e3 = edgeAt(Point3(2.5, -0.1, 0), Point3(2.5, 0.1, 0));
    const EdgeRef e4 = edgeAt(Point3(-2.5, 0.1, 0), Point3(-2.5, -0.1, 0));
    const FaceRef opposite = FaceOf(nullptr, {LoopOf({Use(e3, 1), Use(e4, 1)})});
    const Point3 major(0, 2.00004, 0);
    const Point3 minor(-0.5, 0, 0);

    RkXKAnaTorus torus;
    ASSERT_TRUE(torus.Prepare(oneSide.GetPointer(), Point3(0, 0, 0), major, minor));
    ExpectSame(torus.point1, Point3(0, 0, 0));
    // Along the mean radial direction, length |M|, snapped on t/100.
    Point3 radial(0, 0, 0);
    for (const Point3& p : {Point3(2.5 * c30, 1.2, 0.3), Point3(2.5 * c30, 1.25, 0.3), Point3(2.5 * c30, 1.3, -0.3),
                            Point3(2.5 * c30, 1.25, -0.3)}) {
        Point3 r(p.x, p.y, 0);
        Vector3Normalize(r);
        radial = Vector3Add(radial, r);
    }
    Vector3Normalize(radial);
    Point3 snapped;
    SnapPointToGrid(snapped, Vector3Scale(radial, 2.00004), 1e-4);
    ExpectSame(torus.point2, snapped);
    EXPECT_NEAR(torus.point2.y / torus.point2.x, 1.25 / (2.5 * c30), 1e-3);
    EXPECT_NEAR(std::sqrt(Vector3Dot(torus.point3, torus.point3)), 0.5, 1e-12);
    EXPECT_NEAR(Vector3Dot(torus.point3, torus.point2), 0.0, 1e-12);
    EXPECT_NEAR(torus.point3.z, 0.0, 1e-12);
    EXPECT_LT(torus.point3.x, 0.0) << "axis x major";

    ASSERT_TRUE(torus.Prepare(opposite.GetPointer(), Point3(0, 0, 0), major, minor));
    ExpectSame(torus.point2, Point3(-0.0, 2.0, -0.0));
    ExpectSame(torus.point3, Point3(-0.5, 0, 0));

    SetXKKeepCodedGeometry(1);
    ASSERT_TRUE(torus.Prepare(oneSide.GetPointer(), Point3(1, 1, 1), major, minor));
    ExpectSame(torus.point1, Point3(1, 1, 1));
    ExpectSame(torus.point2, major);
    ExpectSame(torus.point3, minor);
    SetXKKeepCodedGeometry(0);

    // Nothing to turn towards, or no axis.
    const FaceRef empty = FaceOf(nullptr, {});
    EXPECT_FALSE(torus.Prepare(empty.GetPointer(), Point3(0, 0, 0), major, minor));
    const VertexPtr v = Vertex(Point3(2, 0, 0));
    const FaceRef curveless = FaceOf(nullptr, {LoopOf({Use(EdgeRef(new RkEdge(v, v, nullptr, Interval(), 0)), 1)})});
    EXPECT_FALSE(torus.Prepare(curveless.GetPointer(), Point3(0, 0, 0), major, minor));
    EXPECT_FALSE(torus.Prepare(oneSide.GetPointer(), Point3(0, 0, 0), major, Vector3Scale(major, 0.25)));
}

// The iso torus's flag says whether the first boundary coedge follows u:
// by its UV tangent, as a parallel or meridian circle, or by the surface
// derivatives at its 3D curve's start; inverted on a swapped surface (but
// not for the circle test) and when the deciding coedge is an odd one.
TEST_F(XKFaceRecordTest, TheIsoTorusFlagFollowsTheFirstCoEdgeWithACurve) {
    const auto torus = TorusSurface(2.0, 0.5);
    const auto swapped = TorusSurface(2.0, 0.5);
    ASSERT_EQ(swapped->SwapUV(), 0);
    // The derivatives at a point of the torus: a line there along each.
    const Point2 at(0.3, 0.2);
    Point3 grid[4];
    ASSERT_EQ(torus->Evaluate(at, 1, nullptr, 1, grid), 0);
    const auto lineAlong = [&](const Point3& d) {
        RkgCountedPtr<RkgCurve> line;
        Point3 unit = d;
        Vector3Normalize(unit);
        EXPECT_EQ(MakeLine(grid[0], unit, line), 0);
        return line;
    };
    const auto circle = [](const Point3& centre, const Point3& x, const Point3& y) {
        RkgAxis2Placement placement;
        EXPECT_EQ(placement.Initialize(centre, x, y, 0), 0);
        RkgCountedPtr<RkgCurve> c;
        EXPECT_EQ(MakeCircle(placement, 1.0, c), 0);
        return c;
    };
    const auto uvLine = [](double du, double dv) {
        RkgCountedPtr<RkgCurve> c;
        EXPECT_EQ(MakeLineSegment(Point3(0.1, 0.1, 0), Point3(0.1 + du, 0.1 + dv, 0), 2, c), 0);
        return c;
    };
    struct Row {
        const char* what;
        RkgCountedPtr<RkgSurface> surface;
        RkgCountedPtr<RkgCurve> uv;
        RkgCountedPtr<RkgCurve> curve3d;
        bool skipFirst;
        std::uint8_t flag;
    };
    const Row rows[] = {
        {"UV along u", torus, uvLine(1, 0.2), nullptr, false, 1},
        {"UV along v", torus, uvLine(0.2, 1), nullptr, false, 0},
        {"UV along u, swapped", swapped, uvLine(1, 0.2), nullptr, false, 0},
        {"UV along u, second coedge", torus, uvLine(1, 0.2), nullptr, true, 0},
        {"parallel circle", torus, nullptr, circle(Point3(0, 0, 0.3), Point3(1, 0, 0), Point3(0, 1, 0)), false, 1},
        {"meridian circle", torus, nullptr, circle(Point3(2, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1)), false, 0},
        {"parallel circle, swapped", swapped, nullptr, circle(Point3(0, 0, 0.3), Point3(1, 0, 0), Point3(0, 1, 0)),
         false, 1},
        {"3D curve along u", torus, nullptr, lineAlong(grid[2]), false, 1},
        {"3D curve along v", torus, nullptr, lineAlong(grid[1]), false, 0},
        {"3D curve along v, second coedge", torus, nullptr, lineAlong(grid[1]), true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const VertexPtr a = Vertex(Point3(0, 0, 0));
        std::vector<CoEdgeRef> coedges;
        if (row.skipFirst) {
            // Neither curve: skipped.
            coedges.push_back(Use(EdgeRef(new RkEdge(a, a, nullptr, Interval(), 1e-6)), 1));
        }
        const EdgeRef edge(new RkEdge(a, a, row.curve3d.GetPointer(), Interval(0, 1), 1e-3));
        CoEdgeRef deciding = Use(edge, 1);
        deciding->SetCurveUV(row.uv.GetPointer());
        coedges.push_back(deciding);
        const LoopRef loop(new RkLoop(1));
        for (const CoEdgeRef& c : coedges) {
            loop->AddCoEdge(c);
        }
        const FaceRef face = FaceOf(row.surface.GetPointer(), {loop});
        for (const std::uint8_t before : {0, 1}) {
            RkXKIsoTorus xk;
            xk.torusFlag = before;
            // No four sides: the base preparation fails after the flag.
            EXPECT_FALSE(xk.PrepareFace(face.GetPointer(), 1));
            EXPECT_EQ(xk.torusFlag, row.flag);
        }
    }
    // Off a torus the flag stays.
    RkXKIsoTorus off;
    off.torusFlag = 1;
    const FaceRef plane = FaceOf(PlaneSurface(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer(), {});
    off.PrepareFace(plane.GetPointer(), 1);
    EXPECT_EQ(off.torusFlag, 1);
}

TEST_F(XKFaceRecordTest, TheIsoTorusRecordCarriesItsFlagBeforeTheCommonPart) {
    const Point3 corners[4] = {Point3(2.5, 0, 0), Point3(2.4, 0.5, 0.1), Point3(2.3, 0.6, 0.3), Point3(2.4, 0, 0.3)};
    Quad q = MakeQuad(corners, TorusSurface(2.0, 0.5).GetPointer());
    const RkgCountedPtr<RkXKIsoTorus> xk(new RkXKIsoTorus());
    xk->torusFlag = 1;
    SetXKAttachment(q.face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &q.face, map);
    ASSERT_TRUE(xk->PrepareFace(q.face.GetPointer(), 0));
    const std::uint8_t flag = xk->torusFlag;
    EXPECT_EQ(WrittenBits([&](RkXKSerialization& w) { ASSERT_EQ(xk->Write(q.face.GetPointer(), 0, w, nullptr), 1u); }),
              ExpectedBits([&](XKStreamBuilder& b) {
                  b.Face(kRkXKIsoTorusType).Bit(flag).Sense(0).LoopSense(1);
                  b.LineEdge(&corners[0], 0, &corners[1], 0);
                  b.LineEdge(nullptr, 1, &corners[2], 0);
                  b.Bit(1).Bit(1).VertexPoint(corners[3]);
              }));
    DetachAll({q.face.GetPointer()});
}

// A quarter-by-quarter torus patch as an iso face: a parallel arc first, so
// the flag says the first side follows u; the reader rebuilds the torus
// from the flag and the two coded arcs. As an analytic torus it rebuilds
// from the vectors its preparation derived.
TEST_F(XKFaceRecordTest, ATorusPatchRebuildsItsTorusAsIsoAndAnalyticFace) {
    const double R = 2.0;
    const double r = 0.5;
    const double q = std::acos(-1.0) / 2.0;
    const auto at = [&](double u, double v) {
        return Point3((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
    };
    const Point3 corners[4] = {at(0, 0), at(q, 0), at(q, q), at(0, q)};
    Quad patch = MakeQuad(corners, TorusSurface(R, r).GetPointer());
    const auto arc = [&](int k, const Point3& centre, const Point3& x, const Point3& y, double radius, bool along) {
        RkgAxis2Placement placement;
        ASSERT_EQ(placement.Initialize(centre, x, y, 0), 0);
        RkgCountedPtr<RkgCurve> c;
        ASSERT_EQ(MakeCircle(placement, radius, c), 0);
        RkEdge& edge = *patch.edges[k];
        edge.SetCurve(c.GetPointer());
        ASSERT_EQ(edge.SetInterval(Interval(0, q)), 0);
        if (!along) {
            // The arc runs from corner k + 1 to corner k.
            edge.SetStartVertex(patch.corners[(k + 1) % 4]);
            edge.SetEndVertex(patch.corners[k]);
            patch.coedges[k]->SetOrientationWithLoop(0);
        }
    };
    arc(0, Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), R + r, true);
    arc(1, Point3(0, R, 0), Point3(0, 1, 0), Point3(0, 0, 1), r, true);
    arc(2, Point3(0, 0, r), Point3(1, 0, 0), Point3(0, 1, 0), R, false);
    arc(3, Point3(R, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), r, false);
    const auto expectOnTorus = [&](const RkFace& face) {
        ASSERT_FALSE(face.Surface().IsNull());
        for (const double u : {0.2, 0.8, 1.4}) {
            for (const double v : {0.3, 1.0}) {
                RkgArray<SurfaceProjectionResult> feet;
                const double tolerance = 1e-6;
                ASSERT_EQ(face.Surface()->InvertPoint(at(u, v), &tolerance, nullptr, feet), 0);
                ASSERT_GT(feet.size, 0u);
                EXPECT_LE(feet.data[0].distance, kTolerance) << u << ", " << v;
            }
        }
    };
    const RkgCountedPtr<RkXKIsoTorus> xk(new RkXKIsoTorus());
    SetXKAttachment(patch.face.GetPointer(), xk.GetPointer());
    RkXKNumbering numbering;
    RkMapPtrToPtr map;
    CreateXKEdgesOfIsoFace(numbering, &patch.face, map);
    ASSERT_TRUE(xk->PrepareFace(patch.face.GetPointer(), 1));
    EXPECT_EQ(xk->torusFlag, 1);
    EXPECT_TRUE(xk->isoFaceData->curve0->IsOfType(kRkXKCircleType));
    EXPECT_TRUE(xk->isoFaceData->curve1->IsOfType(kRkXKCircleType));
    {
        BodyRead read(BodyBytes(8227, {patch.face.GetPointer()}, 4, 4, {1}), 8227);
        ASSERT_EQ(read.result, 1u);
        expectOnTorus(*read.Face(0));
    }
    DetachAll({patch.face.GetPointer()});

    // The same patch as an analytic torus, its vectors from its edges: the
    // major vector turns from M towards the patch, about the same axis.
    const RkgCountedPtr<RkXKAnaTorus> ana(new RkXKAnaTorus());
    ASSERT_TRUE(ana->Prepare(patch.face.GetPointer(), Point3(0, 0, 0), Point3(R, 0, 0), Point3(0, r, 0)));
    EXPECT_GT(ana->point2.x, 0.0);
    EXPECT_GT(ana->point2.y, 0.0);
    EXPECT_NEAR(ana->point2.z, 0.0, 1e-12);
    SetXKAttachment(patch.face.GetPointer(), ana.GetPointer());
    RkXKNumbering plain;
    CreateXKEdgesOfOrdinaryFace(plain, &patch.face, map);
    {
        BodyRead read(BodyBytes(8227, {patch.face.GetPointer()}, 0, 0, {0}), 8227);
        ASSERT_EQ(read.result, 1u);
        expectOnTorus(*read.Face(0));
    }
    DetachAll({patch.face.GetPointer()});
}

// ------------------------------------------------------------ generic faces

// The generic face's surface follows the stream it is written into: its
// own form below 6300, the entity form from 6300, 0 for none.
TEST_F(XKFaceRecordTest, GenericFacesWriteTheSurfaceInTheStreamsForm) {
    const auto plane = PlaneSurface(Point3(0, 0, 2), Point3(1, 0, 0), Point3(0, 1, 0));
    for (const std::uint32_t geometry : {8227u, 5000u}) {
        for (const bool withSurface : {true, false}) {
            SCOPED_TRACE(std::to_string(geometry) + (withSurface ? " surface" : " none"));
            RkgArray<std::uint8_t> bytes;
            {
                RkgMemoryOutputSink sink{bytes};
                RkgOutputBuffer out(&sink, 0, 0);
                RkSerializationWriteContext context(geometry);
                RkSerialization stream;
                stream.SetOutput(&out);
                stream.SetWriteContext(&context);
                const FaceRef face = FaceOf(plane.GetPointer(), {});
                RkXKAnaGenericFace generic;
                generic.surface = withSurface ? plane : RkgCountedPtr<RkgSurface>();
                ASSERT_EQ(generic.Write(face.GetPointer(), 1, stream.XKSerialization(), nullptr), 1u);
                ASSERT_EQ(WriteFixedWidthUnsignedInteger(stream.XKSerialization(), 0b1011001, 7), 1u);
                stream.EndSection();
                stream.SetOutput(nullptr);
            }
            const std::uint32_t file = geometry >= 6300 ? geometry : 5000;
            XKRead r(std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size), file);
            r.context.FileInfo().Version = file;
            r.context.FileInfo().CompressionVersion = geometry >= 6300 ? geometry : 5298;
            std::uint32_t type = 0;
            ASSERT_EQ(ReadXKTypeCode(r.xk(), type), 1u);
            ASSERT_EQ(type, kRkXKAnaGenericFaceType);
            RkgCountedPtr<RkXKAnaGenericFace> read(new RkXKAnaGenericFace());
            const FaceRef into = FaceOf(nullptr, {});
            std::uint8_t sense = 2;
            ASSERT_EQ(read->Read(r.xk(), nullptr, into.GetPointer(), &sense), 1u);
            std::uint32_t sentinel = 0;
            ASSERT_EQ(ReadBits(r.xk(), 7, sentinel), 1u);
            EXPECT_EQ(sentinel, 0b1011001u);
            EXPECT_EQ(sense, 1);
            ASSERT_EQ(read->surface.IsNull(), !withSurface);
            if (withSurface) {
                Point3 p;
                ASSERT_EQ(read->surface->EvaluatePoint(Point2(0.25, 0.5), p), 0);
                ExpectNear(p, Point3(0.25, 0.5, 2), 1e-12, "plane point");
            }
        }
    }
}

// ------------------------------------------------------------ loop curves

TEST_F(XKFaceRecordTest, LoopCurvesAreCopiedOnceWithTheirOwnReferences) {
    const RkgCountedPtr<RkgCurve> line = Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    RkgArray<RkgArray<RkgCountedPtr<RkgCurve>>> source;
    RkgArray<RkgCountedPtr<RkgCurve>> first;
    first.Append(line);
    first.Append(RkgCountedPtr<RkgCurve>());
    source.Append(first);
    source.Append(RkgArray<RkgCountedPtr<RkgCurve>>());
    const std::uint32_t held = line->GetReferenceCount();
    {
        RkXKIsoPlane face;
        face.SetLoopCurves(source);
        ASSERT_EQ(face.loops.size, 2u);
        ASSERT_EQ(face.loops.data[0].size, 2u);
        EXPECT_EQ(face.loops.data[1].size, 0u);
        EXPECT_EQ(face.loops.data[0].data[0].GetPointer(), line.GetPointer());
        EXPECT_TRUE(face.loops.data[0].data[1].IsNull());
        EXPECT_EQ(line->GetReferenceCount(), held + 1);
        // A face with loop curves keeps them.
        RkgArray<RkgArray<RkgCountedPtr<RkgCurve>>> other;
        other.Append(RkgArray<RkgCountedPtr<RkgCurve>>());
        face.SetLoopCurves(other);
        EXPECT_EQ(face.loops.size, 2u);
        EXPECT_EQ(line->GetReferenceCount(), held + 1);
    }
    EXPECT_EQ(line->GetReferenceCount(), held) << "released with the face";
}
}  // namespace
