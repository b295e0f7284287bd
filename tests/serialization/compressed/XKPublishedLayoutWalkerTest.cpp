// The published-layout walker on bodies whose layout is known: the other
// writer's body in brep_compressed.prc, and hand-made bodies of iso and
// analytic faces with trim loops, references in both vertex ranges and a
// torus of vertex loops. Broken bodies stop the walk where they break.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWalk.h"
#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "support/BrepCompressedFixture.h"
#include "support/XKPublishedLayoutWalker.h"
#include "support/XKStreamBuilder.h"

using xktest::XKStreamBuilder;

namespace {

class XKPublishedLayoutWalkerTest : public xktest::XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

// The bits after the walk's last one, as far as the builder's sentinel.
std::string After(const std::vector<std::uint8_t>& bytes, std::uint64_t position) {
    return xktest::BitsOf(bytes).substr(position, 7);
}

TEST_F(XKPublishedLayoutWalkerTest, TheOtherWritersBodyWalksToTheBitTheReaderStopsAt) {
    const std::vector<std::uint8_t> section = palvex::test::BrepCompressedGeometrySection();
    ASSERT_FALSE(section.empty());
    xkwalk::PublishedLayoutWalker walker(section, palvex::test::kBrepCompressedBodyBit);
    ASSERT_TRUE(walker.WalkBody(true)) << walker.Error();
    const xkwalk::WalkCounts& c = walker.Counts();
    EXPECT_DOUBLE_EQ(c.tolerance, 1e-4);
    EXPECT_EQ(c.referenceWidth, 1u);
    EXPECT_EQ(c.faces, 2u);
    EXPECT_EQ(c.facesOfKind[13], 2u);
    EXPECT_EQ(c.nurbsSurfaces, 2u);
    EXPECT_EQ(c.isoFlagsSet, 0u);
    EXPECT_EQ(c.baseData, 2u);
    // The library's reader, over the body alone, stops at the same bit.
    const std::uint64_t total = section.size() * 8 - palvex::test::kBrepCompressedBodyBit;
    xktest::BodyRead r(xktest::BitRange(section, palvex::test::kBrepCompressedBodyBit, total), 8137);
    ASSERT_EQ(r.Read(), 1u);
    EXPECT_EQ(c.bits, total - r.stream.GetInput()->BitsLeft(~std::uint64_t{0}));
}

TEST_F(XKPublishedLayoutWalkerTest, HandMadeBodiesWalkToTheirLastBitWithTheirCounts) {
    const Point3 p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0), p3(0, 1, 0);
    struct Row {
        std::string what;
        XKStreamBuilder body;
        std::uint32_t faces;
        std::uint32_t loops;
        std::uint32_t newVertices[2];
        std::uint32_t newCurves[2];
        std::uint32_t vertexIndices;
        std::uint32_t curveIndices;
        std::uint32_t torusPoints;
    };
    std::vector<Row> rows;
    {
        // An analytic plane: a line, a line and a classical arc back to the
        // start, the second and third ends by index.
        XKStreamBuilder b(8227, 3);
        b.Header(0, 0).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(true);
        b.LoopSense(1).LineEdge(&p0, 0, &p1, 0).LineEdge(nullptr, 1, &p2, 0);
        b.ClassicalCircle().VertexRef(2).VertexRef(0).CircleData(Point3(0.5, 0.5, 0), false).FaceEnd();
        b.Tail({0});
        rows.push_back({"analytic plane of three edges", b, 1, 1, {0, 3}, {0, 3}, 3, 0, 0});
    }
    {
        // An iso plane whose far sides are new, with its corner, then an
        // analytic plane of two loops that shares two of its edges and
        // vertices by index (the iso range) and adds its own.
        XKStreamBuilder b(8227, 4);
        b.Header(4, 4).OneShell(2);
        b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
        b.LineEdge(&p0, 0, &p1, 0).LineEdge(nullptr, 1, &p2, 0).Bit(1).Bit(1).VertexPoint(p3);
        b.Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, -1)).Sense(0).HasLoops(true);
        b.LoopSense(0).EdgeRef(0).EdgeRef(1).LineEdge(nullptr, 2, nullptr, 0).LoopEnd();
        b.LoopSense(1).LineEdge(&p0, 0, nullptr, 4).FaceEnd();
        b.Tail({1, 0});
        rows.push_back({"iso plane, then a plane of two loops", b, 2, 3, {4, 1}, {4, 2}, 4, 2, 0});
    }
    {
        // An analytic torus whose only loop is a vertex loop: its point
        // follows the loops.
        XKStreamBuilder b(8227, 1);
        b.Header(0, 0).OneShell(1).Face(kRkXKAnaTorusType).Sense(1).HasLoops(true);
        b.LoopSense(1).LineEdge(&p1, 0, nullptr, 0).FaceEnd();
        b.Point(Point3(0, 0, 0.5));
        b.Point(Point3(0, 0, 0)).Point(Point3(2, 0, 0)).Double(0).Double(0.5).Double(0);
        b.Tail({0});
        rows.push_back({"torus of a vertex loop", b, 1, 1, {0, 1}, {0, 1}, 1, 0, 1});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = row.body.Bytes();
        xkwalk::PublishedLayoutWalker walker(bytes);
        ASSERT_TRUE(walker.WalkBody(true)) << walker.Error();
        const xkwalk::WalkCounts& c = walker.Counts();
        EXPECT_EQ(After(bytes, walker.Position()), "1011001") << "the walk ends where the body does";
        EXPECT_EQ(c.faces, row.faces);
        EXPECT_EQ(c.baseData, row.faces);
        EXPECT_EQ(c.loops, row.loops);
        EXPECT_EQ(c.newVertices[0], row.newVertices[0]);
        EXPECT_EQ(c.newVertices[1], row.newVertices[1]);
        EXPECT_EQ(c.newCurves[0], row.newCurves[0]);
        EXPECT_EQ(c.newCurves[1], row.newCurves[1]);
        EXPECT_EQ(c.vertexIndices, row.vertexIndices);
        EXPECT_EQ(c.curveIndices, row.curveIndices);
        EXPECT_EQ(c.torusPoints, row.torusPoints);
    }
}

TEST_F(XKPublishedLayoutWalkerTest, ABrokenBodyStopsTheWalkWithWhatBroke) {
    const Point3 p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0);
    struct Row {
        std::string what;
        XKStreamBuilder body;
        std::string error;
    };
    std::vector<Row> rows;
    {
        XKStreamBuilder b(8227, 3);
        b.Header(0, 0).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(true);
        b.LoopSense(1).LineEdge(&p0, 0, nullptr, 3).FaceEnd().Tail({0});
        rows.push_back({"a vertex index beyond the vertices met", b, "vertex index 3 names no vertex met"});
    }
    {
        XKStreamBuilder b(8227, 3);
        b.Header(0, 0).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(true);
        b.LoopSense(1).EdgeRef(0).FaceEnd().Tail({0});
        rows.push_back({"a curve index before any curve", b, "curve index 0 names no curve met"});
    }
    {
        XKStreamBuilder b(8227, 3);
        b.Header(0, 0).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(true);
        b.LoopSense(1).LineEdge(&p0, 0, &p1, 0).Bit(1).TypeCode(kRkXKAnaConeType).Tail({0});
        rows.push_back({"a face kind inside a loop", b, "face kind 12 inside a loop"});
    }
    {
        XKStreamBuilder b(8227, 3);
        b.Header(3, 2).OneShell(1).Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
        b.LineEdge(&p0, 0, &p1, 0).LineEdge(nullptr, 1, &p2, 0).Bit(1).Bit(1).VertexPoint(p0).Tail({1});
        rows.push_back({"iso counts that differ from the iso face", b, "iso vertices met 4, written 3"});
    }
    {
        XKStreamBuilder b(8227, 3);
        b.Header(0, 0).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(false);
        b.Tail({1});
        rows.push_back({"an iso flag for an analytic face", b, "iso flags 1 for 0 iso faces"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = row.body.Bytes();
        xkwalk::PublishedLayoutWalker walker(bytes);
        EXPECT_FALSE(walker.WalkBody(true));
        EXPECT_EQ(walker.Error().substr(0, row.error.size()), row.error) << walker.Error();
    }
    // Every cut of a sound body ends the walk in a field.
    XKStreamBuilder b(8227, 3);
    b.Header(0, 0).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1).HasLoops(true);
    b.LoopSense(1).LineEdge(&p0, 0, &p1, 0).LineEdge(nullptr, 1, nullptr, 0).FaceEnd().Tail({0});
    const std::vector<std::uint8_t> whole = b.Bytes();
    xkwalk::PublishedLayoutWalker full(whole);
    ASSERT_TRUE(full.WalkBody(true)) << full.Error();
    for (std::uint64_t bits = 0; bits < full.Counts().bits; ++bits) {
        xkwalk::PublishedLayoutWalker walker(whole, 0, bits);
        EXPECT_FALSE(walker.WalkBody(true)) << bits;
        EXPECT_NE(walker.Error().find("end of data"), std::string::npos) << bits << ": " << walker.Error();
    }
}

// The check the writing tests run on their bodies: it passes a sound body
// followed by its marker and padding, and fails on anything else after the
// last base data or on header counts the faces do not meet.
TEST_F(XKPublishedLayoutWalkerTest, TheBodyCheckTakesOnlyTheMarkerAndPaddingAfterTheBody) {
    const Point3 p0(0, 0, 0), p1(1, 0, 0);
    const auto body = [&](std::uint32_t isoEdges, bool extraBit) {
        XKStreamBuilder b(8227, 3);
        b.Header(0, isoEdges).OneShell(1).Face(kRkXKAnaPlaneType).Normal(Point3(0, 0, 1)).Sense(1);
        b.HasLoops(true).LoopSense(1).LineEdge(&p0, 0, &p1, 0).LineEdge(nullptr, 1, nullptr, 0).FaceEnd().Tail({0});
        if (extraBit) {
            b.Bit(1);
        }
        return b.Bytes();
    };
    const std::uint32_t marker = XKStreamBuilder::kSentinel;
    const std::vector<std::uint8_t> sound = body(0, false);
    const xkwalk::WalkCounts c = xktest::ExpectBodyWalksToItsLastBit(sound, true, marker, 7);
    EXPECT_EQ(c.faces, 1u);
    EXPECT_EQ(c.newVertices[1], 2u);

    EXPECT_NONFATAL_FAILURE(xktest::ExpectBodyWalksToItsLastBit(sound, true, marker ^ 1u, 7), "marker");
    EXPECT_NONFATAL_FAILURE(xktest::ExpectBodyWalksToItsLastBit(sound, true), "padding");
    EXPECT_NONFATAL_FAILURE(xktest::ExpectBodyWalksToItsLastBit(body(0, true), true, marker, 7), "padding");
    EXPECT_NONFATAL_FAILURE(xktest::ExpectBodyWalksToItsLastBit(body(1, false), true, marker, 7),
                            "iso curves met 0, written 1");
    EXPECT_NONFATAL_FAILURE(xktest::ExpectBodyWalksToItsLastBit(sound, false, marker, 7), "");
}

}  // namespace
