// The conversion of whole bodies into the compressed model, checked by what
// it leaves on the body and by writing the result and reading it back.

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKProjection.h"
#include "serialization/compressed/XKStreams.h"
#include "base/output/RkOutputFunctions.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "serialization/compressed/XKUVFaces.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using palvex::test::SolidFixture;
using xktest::BodyRead;
using xktest::MemoryWrite;
using xktest::OnGrid;

struct Items {
    std::set<const RkEdge*> edges;
    std::set<const RkVertex*> vertices;
    std::uint32_t faces = 0;
};

Items ItemsOf(const RkBrepData& body) {
    Items out;
    for (std::uint32_t c = 0; c < body.Connexes().size; ++c) {
        const auto& shells = body.Connexes().data[c]->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const auto& faces = shells.data[s]->Faces();
            out.faces += faces.size;
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
                faces.data[f]->GetCoEdges(coedges);
                for (std::uint32_t k = 0; k < coedges.size; ++k) {
                    out.edges.insert(coedges.data[k]->Edge().GetPointer());
                    out.vertices.insert(coedges.data[k]->StartVertex().GetPointer());
                    out.vertices.insert(coedges.data[k]->EndVertex().GetPointer());
                }
            }
        }
    }
    return out;
}

// The body holds `faces` faces over `edges` distinct edges and `vertices`
// distinct vertices.
::testing::AssertionResult HasCounts(const Items& items, std::uint32_t faces, std::size_t edges,
                                     std::size_t vertices) {
    if (items.faces == faces && items.edges.size() == edges && items.vertices.size() == vertices) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "faces/edges/vertices " << items.faces << "/" << items.edges.size() << "/"
                                         << items.vertices.size() << ", want " << faces << "/" << edges << "/"
                                         << vertices;
}

RkXKFace* XKFaceOf(const RkgCountedPtr<RkFace>& face) {
    return dynamic_cast<RkXKFace*>(GetXKAttachment(face.GetPointer()));
}

Point3 PointOf(const RkVertex& vertex) {
    Point3 p;
    vertex.Point(p);
    return p;
}

class XKModelBuild : public xktest::XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }

    // Converts and writes the body through the body writer; the bytes then
    // hold the body part and the body stream, as the write entry puts them.
    struct Converted {
        std::int32_t status = -1;
        std::int32_t written = -1;
        std::uint32_t isoEdges = 0;
        std::uint32_t isoVertices = 0;
        std::vector<std::uint32_t> faceKinds;
        std::vector<bool> iso;
        std::vector<std::uint8_t> bytes;
    };
    static Converted ConvertAndWrite(const SolidFixture& solid, std::uint32_t factor = 100) {
        Converted out;
        MemoryWrite w;
        w.xk().toleranceFactor = factor;
        w.BodyPart();
        {
            RkXKBrepDataWriter writer(&w.xk(), solid.data.GetPointer());
            out.status = BuildXKModel(writer);
            for (const auto& face : solid.faces) {
                const RkXKFace* xk = XKFaceOf(face);
                out.faceKinds.push_back(xk != nullptr ? xk->GetType() : 0u);
                out.iso.push_back(xk != nullptr && xk->IsIsoFace());
            }
            out.isoEdges = writer.isoEdgeCount;
            out.isoVertices = writer.isoVertexCount;
            if (out.status == 0) {
                out.written = WriteBrepData(writer, 0);
            }
        }
        out.bytes = w.Bytes();
        return out;
    }
};

// The cube with UV curves: the first face of each opposite pair that keeps
// all its UV curves is coded iso when no projection gives UV curves for the
// sides an iso face took them from (the stand-in answers -1); with the
// kit's projection every face gets its UV curves back and all six are iso,
// their twelve edges and eight vertices coded once. Every vertex lands on
// the grid, shared edges stay shared, and the body reads back whole.
TEST_F(XKModelBuild, CubeConvertsWritesAndReadsBack) {
    struct Row {
        const char* what;
        bool uvCurves;
        bool projected;
        std::uint32_t isoFaces, isoEdges, isoVertices;
    };
    for (const Row& row : {Row{"with UV curves", true, false, 2, 8, 8}, Row{"without UV curves", false, false, 0, 0, 0},
                           Row{"with UV curves, projected", true, true, 6, 12, 8},
                           Row{"without UV curves, projected", false, true, 6, 12, 8}}) {
        SCOPED_TRACE(row.what);
        std::optional<xktest::ProjectionGuard> noProjection;
        if (!row.projected) {
            noProjection.emplace();
        }
        SolidFixture cube = palvex::test::UnitCube(row.uvCurves);
        cube.context->SetTolerance(1e-4);
        const Converted c = ConvertAndWrite(cube);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(c.written, 0);
        std::uint32_t iso = 0;
        for (std::size_t f = 0; f < c.faceKinds.size(); ++f) {
            EXPECT_TRUE(c.faceKinds[f] == 1001111u || c.faceKinds[f] == 1001121u) << "a plane kind, face " << f;
            iso += c.iso[f] ? 1 : 0;
        }
        EXPECT_EQ(iso, row.isoFaces);
        EXPECT_EQ(c.isoEdges, row.isoEdges);
        EXPECT_EQ(c.isoVertices, row.isoVertices);
        const Items items = ItemsOf(*cube.data);
        EXPECT_EQ(items.edges.size(), 12u);
        EXPECT_EQ(items.vertices.size(), 8u);
        const double T = 1e-4 * 100;
        for (const RkVertex* v : items.vertices) {
            ASSERT_NE(v, nullptr);
            const Point3 p = PointOf(*v);
            if (row.isoFaces != 0) {
                EXPECT_TRUE(OnGrid(p, T / 100)) << p.x << " " << p.y << " " << p.z;
            }
            // Still a corner of the unit cube.
            for (const double x : {p.x, p.y, p.z}) {
                EXPECT_NEAR(std::fabs(x - 0.5), 0.5, T);
            }
        }

        BodyRead r(c.bytes);
        ASSERT_EQ(r.Read(), 1u);
        const Items read = ItemsOf(*r.body);
        EXPECT_TRUE(HasCounts(read, 6u, 12u, 8u));
        for (const RkVertex* v : read.vertices) {
            const Point3 p = PointOf(*v);
            for (const double x : {p.x, p.y, p.z}) {
                EXPECT_NEAR(std::fabs(x - 0.5), 0.5, T);
            }
        }
    }
}

TEST_F(XKModelBuild, ClosedCylinderTakesAnalyticKinds) {
    SolidFixture cylinder = palvex::test::ClosedCylinder();
    cylinder.context->SetTolerance(1e-4);
    const Converted c = ConvertAndWrite(cylinder);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.written, 0);
    for (std::size_t f = 0; f < c.iso.size(); ++f) {
        EXPECT_FALSE(c.iso[f]) << f;
    }
    BodyRead r(c.bytes);
    ASSERT_EQ(r.Read(), 1u);
    const Items read = ItemsOf(*r.body);
    EXPECT_TRUE(HasCounts(read, 3u, 3u, 2u));
}

// Tolerances from the body's: a zero body tolerance stands for 1e-8, and
// the factor scales it; the fine tolerance and the grid are a hundredth.
TEST_F(XKModelBuild, TolerancesFollowTheBodyAndTheFactor) {
    struct Row {
        const char* what;
        double body;
        std::uint32_t factor;
        double t;
    };
    for (const Row& row : {Row{"zero body tolerance", 0.0, 100, 1e-6}, Row{"factor 1", 0.003, 1, 0.003},
                           Row{"default factor", 1e-4, 100, 1e-2}}) {
        SCOPED_TRACE(row.what);
        SolidFixture cube = palvex::test::UnitCube();
        cube.context->SetTolerance(row.body);
        RkXKSerialization xk;
        xk.toleranceFactor = row.factor;
        xk.edgeCounter = 7;
        xk.vertexCounter = 7;
        xk.indexWidth = 7;
        xk.resetFlag = 1;
        RkXKBrepDataWriter writer(&xk, cube.data.GetPointer());
        ASSERT_EQ(BuildXKModel(writer), 0);
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), row.t);
        EXPECT_DOUBLE_EQ(*GetXKFineTolerance(), row.t / 100);
        EXPECT_DOUBLE_EQ(*GetXKQuantizationStep(), row.t / 100);
        EXPECT_DOUBLE_EQ(*GetXKTenthTolerance(), row.t / 10);
        EXPECT_DOUBLE_EQ(*GetXKEpsilon(), 1e-9);
        EXPECT_EQ(xk.edgeCounter + xk.vertexCounter + xk.indexWidth + xk.resetFlag, 0u);
    }
}

// A body whose items carry compressed objects already is refused before
// anything changes; a cancel request stops the conversion.
TEST_F(XKModelBuild, MappedBodiesAndCancelsAreRefused) {
    {
        SCOPED_TRACE("a face mapped");
        SolidFixture cube = palvex::test::UnitCube(true);
        RkgCountedPtr<RkXKFace> marker(new RkXKAnaPlane());
        ASSERT_EQ(SetXKAttachment(cube.faces[3].GetPointer(), marker.GetPointer()), 0);
        RkXKSerialization xk;
        {
            RkXKBrepDataWriter writer(&xk, cube.data.GetPointer());
            EXPECT_EQ(BuildXKModel(writer), -1);
            for (std::size_t f = 0; f < cube.faces.size(); ++f) {
                EXPECT_EQ(GetXKAttachment(cube.faces[f].GetPointer()) != nullptr, f == 3) << f;
            }
            EXPECT_EQ(writer.xkEdgeCount, 0u);
        }
    }
    {
        SCOPED_TRACE("a second conversion of the same topology");
        SolidFixture cube = palvex::test::UnitCube();
        RkXKSerialization xk;
        RkXKBrepDataWriter first(&xk, cube.data.GetPointer());
        ASSERT_EQ(BuildXKModel(first), 0);
        RkXKBrepDataWriter second(&xk, cube.data.GetPointer());
        EXPECT_EQ(BuildXKModel(second), -1);
        EXPECT_EQ(second.xkEdgeCount, 0u);
    }
    {
        SCOPED_TRACE("a cancel");
        SolidFixture cube = palvex::test::UnitCube();
        MemoryWrite w;
        RkOutputFunctions observer = DefaultOutputFunctions();
        std::int32_t cancel = 1;
        observer.context = &cancel;
        RkProgressCounter& progress = *w.xk().GetProgressCounter();
        progress.observer = &observer;
        progress.phase = 1;
        RkXKBrepDataWriter writer(&w.xk(), cube.data.GetPointer());
        EXPECT_EQ(BuildXKModel(writer), -1);
        EXPECT_EQ(progress.current, 1u) << "stopped after the first face";
        progress.observer = nullptr;
    }
}

// Below 3098 only B-spline and plane faces with every UV curve pass, and
// the behaviour bits must allow it; one face without loops passes on its
// surface alone.
TEST_F(XKModelBuild, CompressibleBodiesOfOldVersions) {
    const auto withBehaviour = [](SolidFixture& solid, std::uint8_t behaviour) {
        solid.context->SetBehaviour(behaviour);
        RkXKSerialization xk;
        RkXKBrepDataWriter writer(&xk, solid.data.GetPointer());
        return CheckXKCompressibleBody(writer);
    };
    struct Row {
        const char* what;
        bool uvCurves;
        std::uint8_t behaviour;
        bool passes;
    };
    for (const Row& row : {Row{"bits 0 and 3", true, 0x9, true}, Row{"bit 3 clear", true, 0x1, false},
                           Row{"bit 0 clear", true, 0x8, false}, Row{"bit 1 set", true, 0xB, false},
                           Row{"bit 2 set", true, 0xD, false}, Row{"no UV curves", false, 0x9, false}}) {
        SCOPED_TRACE(row.what);
        SolidFixture cube = palvex::test::UnitCube(row.uvCurves);
        EXPECT_EQ(withBehaviour(cube, row.behaviour), row.passes);
    }
    for (const std::uint8_t behaviour : {std::uint8_t(0), std::uint8_t(1)}) {
        SCOPED_TRACE("one face without loops");
        SolidFixture single;
        single.faces = {palvex::test::Face(xktest::FlatPatch().GetPointer())};
        single.data = palvex::test::Brep(single.context, {single.faces[0]});
        EXPECT_TRUE(withBehaviour(single, behaviour));
        single.faces[0]->SetSurface(palvex::test::Plane());
        EXPECT_TRUE(withBehaviour(single, behaviour));
    }
    {
        SCOPED_TRACE("a cylinder face");
        SolidFixture cylinder = palvex::test::ClosedCylinder();
        EXPECT_FALSE(withBehaviour(cylinder, 0x9));
    }
    EXPECT_TRUE(IsBSplineOrPlaneSurface(xktest::FlatPatch().GetPointer()));
    EXPECT_TRUE(IsBSplineOrPlaneSurface(palvex::test::Plane().GetPointer()));
    EXPECT_FALSE(IsBSplineOrPlaneSurface(nullptr));
}

// A projection for plane faces: the chord of the edge's curve carried into
// the plane's parameters, as the kit would project a straight edge.
struct PlaneProjection {
    static std::int32_t Project(const RkgSurface& surface, const RkgCurve& curve, const Interval& range,
                                const double*, double& deviation, RkgArray<RkgCurve*>& out, std::uint8_t) {
        Point3 ends[2];
        if (curve.EvaluatePoint(range.min, nullptr, 1, ends[0]) != 0 ||
            curve.EvaluatePoint(range.max, nullptr, 1, ends[1]) != 0) {
            return -1;
        }
        Point2 uv[2];
        for (int k = 0; k < 2; ++k) {
            if (surface.ProjectPoint(ends[k], uv[k], 0) != 0) {
                return -1;
            }
        }
        RkgCurve* line = nullptr;
        if (MakeLineSegment(Point3(uv[0].x, uv[0].y, 0), Point3(uv[1].x, uv[1].y, 0), 2, line) != 0) {
            return -1;
        }
        deviation = 0.0;
        out.Append(line);
        return 0;
    }
};

class PlaneProjectionGuard {
public:
    PlaneProjectionGuard() : saved_(palvex::detail::BrepServices()) {
        palvex::detail::BrepServiceAccess access = saved_;
        access.uvCurvesOnSurface = &PlaneProjection::Project;
        palvex::detail::InstallBrepServiceAccess(access);
    }
    ~PlaneProjectionGuard() { palvex::detail::InstallBrepServiceAccess(saved_); }
    PlaneProjectionGuard(const PlaneProjectionGuard&) = delete;
    PlaneProjectionGuard& operator=(const PlaneProjectionGuard&) = delete;

private:
    palvex::detail::BrepServiceAccess saved_;
};

// With a projection for the sides that lost their UV curves every cube face
// is an iso plane: the twelve edges are coded through the coded-edge list,
// later faces taking the edges earlier ones coded, and the eight vertices
// sit on the grid.
TEST_F(XKModelBuild, EveryCubeFaceIsoWithProjectedSides) {
    PlaneProjectionGuard projection;
    SolidFixture cube = palvex::test::UnitCube(true);
    cube.context->SetTolerance(1e-4);
    const Items before = ItemsOf(*cube.data);
    const Converted c = ConvertAndWrite(cube);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.written, 0);
    for (std::size_t f = 0; f < c.iso.size(); ++f) {
        EXPECT_TRUE(c.iso[f]) << f;
    }
    EXPECT_EQ(c.isoEdges, 12u);
    EXPECT_EQ(c.isoVertices, 8u);
    const Items after = ItemsOf(*cube.data);
    EXPECT_EQ(after.edges.size(), 12u);
    EXPECT_EQ(after.vertices.size(), 8u);
    for (const RkVertex* v : after.vertices) {
        EXPECT_TRUE(OnGrid(PointOf(*v), 1e-4));
    }
    // Shared sides kept one edge object each: no edge of the body is new.
    for (const RkEdge* e : after.edges) {
        EXPECT_EQ(before.edges.count(e), 1u);
    }
    BodyRead r(c.bytes);
    ASSERT_EQ(r.Read(), 1u);
    const Items read = ItemsOf(*r.body);
    EXPECT_TRUE(HasCounts(read, 6u, 12u, 8u));
}

// A vertex moves onto the grid once per shell map: a later point for the
// same vertex is ignored until a fresh map; a multiple vertex keeps the one
// snapped point.
TEST_F(XKModelBuild, VerticesSnapOncePerShell) {
    SetXKToleranceState(0.3);
    RkgCountedPtr<RkVertex> unique(new RkUniqueVertex(Point3(0, 0, 0), 1e-6));
    RkMapPtrToPtr map;
    EXPECT_EQ(SnapVertexToPoint(&unique, Point3(1.0001, 2.0049, -0.0016), map), 0);
    xktest::ExpectPoint(PointOf(*unique), Point3(0.999, 2.004, -0.003), 1e-12);
    EXPECT_EQ(SnapVertexToPoint(&unique, Point3(5, 5, 5), map), 0);
    xktest::ExpectPoint(PointOf(*unique), Point3(0.999, 2.004, -0.003), 1e-12);
    RkMapPtrToPtr nextShell;
    EXPECT_EQ(SnapVertexToPoint(&unique, Point3(5, 5, 5), nextShell), 0);
    EXPECT_TRUE(OnGrid(PointOf(*unique), 0.003));
    EXPECT_NEAR(PointOf(*unique).x, 5.0, 0.0015);

    auto* multiple = new RkMultipleVertex();
    multiple->ModifiablePoints().Append(Point3(0, 0, 0));
    multiple->ModifiablePoints().Append(Point3(1, 1, 1));
    RkgCountedPtr<RkVertex> held(multiple);
    EXPECT_EQ(SnapVertexToPoint(&held, Point3(0.0044, 0, 0), map), 0);
    ASSERT_EQ(multiple->Points().size, 1u);
    xktest::ExpectPoint(multiple->Points().data[0], Point3(0.003, 0, 0), 1e-12);
}

// Bodies of the other surface kinds convert, write and read back with
// their counts: grids of free-form patches and of planes sharing edges, and
// the sphere of one seam loop. The torus face of two seam loops has no
// outer loop the preparation can find: its status goes back unchanged and
// nothing is attached, so the body is stored plain.
TEST_F(XKModelBuild, OtherBodiesConvertAndReadBack) {
    struct Row {
        const char* what;
        SolidFixture (*make)();
    };
    const Row rows[] = {
        {"patch grid", [] { return palvex::test::SquareGrid(3, true); }},
        {"plane grid", [] { return palvex::test::SquareGrid(4); }},
        {"sphere", [] { return palvex::test::UnitSphere(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SolidFixture solid = row.make();
        solid.context->SetTolerance(1e-4);
        const Converted c = ConvertAndWrite(solid);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(c.written, 0);
        const Items converted = ItemsOf(*solid.data);
        BodyRead r(c.bytes);
        ASSERT_EQ(r.Read(), 1u);
        const Items read = ItemsOf(*r.body);
        EXPECT_TRUE(HasCounts(read, converted.faces, converted.edges.size(), converted.vertices.size()));
    }
    {
        SCOPED_TRACE("torus");
        SolidFixture torus = palvex::test::Torus(5.0, 1.0);
        const Converted c = ConvertAndWrite(torus);
        EXPECT_EQ(c.status, -1);
        EXPECT_EQ(c.faceKinds[0], 0u) << "nothing attached";
    }
}

}  // namespace
