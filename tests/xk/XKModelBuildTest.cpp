// The conversion of whole bodies into the compressed model, checked by what
// it leaves on the body and by writing the result and reading it back.

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "XKBodyWrites.h"
#include "XKStreams.h"
#include "base/util/RkXKTolerances.h"
#include "serialization/core/RkXKSerialization.h"
#include "serialization/prc/compressed/conversion/RkXKConversion.h"
#include "serialization/prc/compressed/core/RkXKReadState.h"
#include "serialization/prc/compressed/core/RkXKTopology.h"
#include "serialization/prc/compressed/faces/RkXKFaces.h"
#include "serialization/prc/compressed/streams/RkXKBrepDataWriter.h"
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

RkXKFace* XKFaceOf(const RkgCountedPtr<RkFace>& face) {
    return dynamic_cast<RkXKFace*>(GetXKAttachment(face.GetPointer()));
}

Point3 PointOf(const RkVertex& vertex) {
    Point3 p;
    vertex.Point(p);
    return p;
}

// Whether every coordinate is a whole number of grid steps.
bool OnGrid(const Point3& p, double step) {
    for (const double v : {p.x, p.y, p.z}) {
        const double n = v / step;
        if (std::fabs(n - std::round(n)) > 1e-6) {
            return false;
        }
    }
    return true;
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
// all its UV curves is coded iso (the library's own projection gives none
// for the sides an iso face took them from); every vertex lands on the
// grid, shared edges stay shared, and the body reads back whole.
TEST_F(XKModelBuild, CubeConvertsWritesAndReadsBack) {
    struct Row {
        const char* what;
        bool uvCurves;
        std::uint32_t isoFaces;
    };
    for (const Row& row : {Row{"with UV curves", true, 2}, Row{"without UV curves", false, 0}}) {
        SCOPED_TRACE(row.what);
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
        // Two opposite iso faces code their eight edges and vertices.
        EXPECT_EQ(c.isoEdges, 4 * row.isoFaces);
        EXPECT_EQ(c.isoVertices, 4 * row.isoFaces);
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
        EXPECT_EQ(read.faces, 6u);
        EXPECT_EQ(read.edges.size(), 12u);
        EXPECT_EQ(read.vertices.size(), 8u);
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
    EXPECT_EQ(read.faces, 3u);
    EXPECT_EQ(read.edges.size(), 3u);
    EXPECT_EQ(read.vertices.size(), 2u);
}

}  // namespace
