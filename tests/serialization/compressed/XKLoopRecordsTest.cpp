// The loop, coedge and vertex records of compressed faces, read straight
// through their readers over streams the builder writes field by field, and
// the plane rebuilds on the loops they make.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "support/CountingAllocator.h"
#include "support/TopologyBuilders.h"
#include "support/XKStreamBuilder.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

using xktest::XKStreamBuilder;

namespace {

// Each test starts with the same tolerances and empty read maps, and SetUp and TearDown undo each
// other in reverse order around the guard's own.
class XKLoopRecordsTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // The readers give this value to the edges they make, so the tests below compare edge
        // tolerances with 0.01.
        SetXKTolerance(0.01);
        SetXKFineTolerance(0.0001);
        SetXKQuantizationStep(0.0001);
        // The maps have to exist before a record is read or FaceSense is called, since FaceSense
        // dereferences the face sense map without a check.
        CreateXKReadMaps();
    }
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
    // Room for the slot checks: every test stream ends in enough zero bits.
    static XKStreamBuilder& Padded(XKStreamBuilder& b) { return b.Bits(0, 32).Bits(0, 32).Bits(0, 32); }
    // The index width must equal the one the builder wrote with, or the reader splits the bits in
    // the wrong places. Four bits is what a default builder writes and holds indices 0 to 15; a
    // test that gives the builder another width passes the same one here. Mode 1 stands for a
    // non-iso face, 0 for an iso face and -1 for no face.
    static void Prepare(RkXKDeserialization& xk, std::int32_t mode, std::uint32_t width = 4) {
        xk.indexWidth = width;
        xk.faceMode = mode;
    }
    // Enters or overwrites the face's sense. When a later face uses an edge again, the parity of
    // the first coedge's face is looked up here, so a test sets it before that second read.
    static std::uint8_t FaceSense(RkFace& face, std::uint8_t sense) {
        (*GetFaceSenseMap())[face] = sense;
        return sense;
    }
};

// One character 0 or 1 for each bit, first bit first, so that records can be compared as text and
// cut with substr.
std::string Bits(const XKStreamBuilder& b) { return xktest::BitsOf(b.Bytes()); }

TEST_F(XKLoopRecordsTest, RecordsHaveThePublishedBits) {
    XKStreamBuilder point;
    point.Point(Point3(1, 2, 3));
    std::string pointBits = Bits(point);
    // The point's own bits, without the section padding: its width field
    // says how many follow (6 + 3 x width).
    const std::uint32_t w = static_cast<std::uint32_t>(std::stoul(pointBits.substr(0, 6), nullptr, 2));
    // In the line record further bits follow the point directly, so the padding after the bare
    // point has to go before the two can be compared.
    pointBits = pointBits.substr(0, 6 + 3 * w);

    XKStreamBuilder line;
    const Point3 start(1, 2, 3);
    line.LineEdge(&start, 0, nullptr, 3);
    // The line's code comes first, then a 1 for a start point written in place, the point itself,
    // and for the end vertex a 0 with index 3 in four bits. That last group makes the 5 in the
    // compared length.
    EXPECT_EQ(Bits(line).substr(0, 4 + 1 + pointBits.size() + 5), "1100" "1" + pointBits + "00011");
    XKStreamBuilder refs;
    refs.EdgeRef(5).LoopEnd().FaceEnd();
    // An edge reference is a 0 and the four-bit index, here 0 and 0101. Both end codes begin with
    // 1, as the line's code does, so the first bit alone tells a reference from the rest. 5 + 6 +
    // 6 gives the 17 bits compared.
    EXPECT_EQ(Bits(refs).substr(0, 17), "00101" "100000" "100001");
}

// Reads a whole small loop, record by record, and follows how the tables, the counters and the
// state change. A curve needs both end points; when one end is only referenced, the line stays
// behind on its edge as an attribute.
TEST_F(XKLoopRecordsTest, ALineFromANewVertexToAReferenceWaitsForItsCurve) {
    XKStreamBuilder b;
    const Point3 p(1, 2, 3);
    // The four bits after the face end are a marker. Reading them back at the end of the test
    // shows that the records took exactly their own bits.
    b.LineEdge(&p, 0, nullptr, 3).EdgeRef(5).LoopEnd().FaceEnd().Bits(0b1011, 4);
    Padded(b);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Prepare(xk, 1);
    // A point in a non-iso face goes to this index plus the counter of other vertices, here 4 + 0
    // = 4. The referenced vertex 3 lies below it and so stays a separate slot.
    xk.firstOtherVertex = 4;
    RkFace face;
    RkLoop loop;
    // 9 is no state the reader returns, so the check for 0 after the call proves that the reader
    // wrote it.
    std::uint32_t state = 9;
    ASSERT_EQ(ReadCoEdgeRecord(xk, face, 1, loop, state, 1, 0), 1u);
    EXPECT_EQ(state, 0u);
    ASSERT_EQ(loop.CoEdges().size, 1u);
    const RkCoEdge& defined = *loop.CoEdges().data[0];
    EXPECT_EQ(defined.GetOrientationWithLoop(), 1);
    const RkEdge& edge = *defined.Edge();
    EXPECT_EQ(xk.edgeTable.data[0].GetPointer(), &edge) << "the first other edge index, E1 = 0";
    EXPECT_EQ(xk.otherEdgeCounter, 1u);
    EXPECT_DOUBLE_EQ(edge.GetTolerance(), 0.01);
    Point3 start;
    edge.StartVertex()->Point(start);
    EXPECT_TRUE(start.x == 1 && start.y == 2 && start.z == 3);
    EXPECT_EQ(xk.vertexTable.data[4].GetPointer(), edge.StartVertex().GetPointer()) << "slot V1";
    EXPECT_EQ(xk.vertexTable.data[3].GetPointer(), edge.EndVertex().GetPointer());
    // The slot holds a vertex, but it is marked as having no point. This mark is what holds the
    // curve back.
    EXPECT_EQ(xk.vertexKnown.data[3], 0);
    EXPECT_TRUE(edge.Curve().IsNull()) << "vertex 3 has no point yet";
    auto* pending = dynamic_cast<RkXKLine*>(GetPointerAttribute10001(&edge));
    ASSERT_NE(pending, nullptr) << "the deferred pass finds the line on its edge";
    EXPECT_EQ(pending->GetOwner(), &defined);

    ASSERT_EQ(ReadCoEdgeRecord(xk, face, 1, loop, state, 0, 0), 1u);
    EXPECT_EQ(state, 0u);
    ASSERT_EQ(loop.CoEdges().size, 2u);
    // The table held one edge, and a reference to index 5 needs slots up to 5, so it grows from 1
    // to 6 entries.
    EXPECT_EQ(xk.edgeTable.size, 6u);
    EXPECT_EQ(loop.CoEdges().data[1]->Edge().GetPointer(), xk.edgeTable.data[5].GetPointer());
    // 2 means not yet known. A reference that comes before the definition can't tell its
    // direction, and the value becomes 0 or 1 when the edge is defined.
    EXPECT_EQ(loop.CoEdges().data[1]->GetOrientationWithLoop(), 2);

    ASSERT_EQ(ReadCoEdgeRecord(xk, face, 1, loop, state, 0, 0), 1u);
    // The state is 0 after a coedge, 1 after a loop end and 2 after a face end. The call returns 1
    // in all three cases, so a caller has to look at the state to know when to stop.
    EXPECT_EQ(state, 1u);
    ASSERT_EQ(ReadCoEdgeRecord(xk, face, 1, loop, state, 0, 0), 1u);
    EXPECT_EQ(state, 2u);
    EXPECT_EQ(loop.CoEdges().size, 2u) << "end codes add no coedge";
    std::uint32_t after = 0;
    ASSERT_EQ(ReadBits(xk, 4, after), 1u);
    EXPECT_EQ(after, 0b1011u) << "nothing read past the records";
    // Takes the pending line off the edge, so that the attribute holds no pointer to it when the
    // test's objects are released.
    SetPointerAttribute10001(xk.edgeTable.data[0].GetPointer(), nullptr);
}

// Face A uses edge 7 before anything defines it; face B then defines it. The definition must fill
// the same edge object and go back to orient A's coedge, which it finds through the table of first
// coedges.
TEST_F(XKLoopRecordsTest, AForwardReferenceMakesAPlaceholderThatALaterDefinitionOrients) {
    XKStreamBuilder b;
    const Point3 p(0, 0, 0);
    const Point3 q(1, 0, 0);
    b.EdgeRef(7).LineEdge(&p, 0, &q, 0);
    Padded(b);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Prepare(xk, 1);
    // Three slots are in use beforehand, so the reference to 7 has to grow both tables from 3 to
    // 8. The two tables are parallel and must be appended to in pairs.
    for (int i = 0; i < 3; ++i) {
        xk.edgeTable.Append(RkgCountedPtr<RkEdge>(new RkEdge()));
        xk.firstCoEdgeTable.Append(RkgCountedPtr<RkCoEdge>());
    }
    RkFace faceA;
    RkgCountedPtr<RkLoop> loopA(new RkLoop(1));
    faceA.AddLoop(loopA);
    std::uint32_t state = 0;
    ASSERT_EQ(ReadCoEdgeRecord(xk, faceA, 1, *loopA, state, 1, 0), 1u);
    ASSERT_EQ(xk.edgeTable.size, 8u);
    ASSERT_EQ(xk.firstCoEdgeTable.size, 8u);
    RkCoEdge* first = loopA->CoEdges().data[0].GetPointer();
    // The first coedge to name a slot is remembered beside the edge. The later definition has no
    // other way to reach it.
    EXPECT_EQ(xk.firstCoEdgeTable.data[7].GetPointer(), first);
    EXPECT_EQ(first->GetOrientationWithLoop(), 2);
    EXPECT_DOUBLE_EQ(xk.edgeTable.data[7]->GetTolerance(), 0.01);
    EXPECT_TRUE(xk.edgeTable.data[7]->StartVertex().IsNull()) << "a placeholder has no vertices";
    FaceSense(faceA, 1);  // face A loop agrees with its face

    // Face B (sense 1, loop sense 0: disagreeing) defines edge 7.
    RkFace faceB;
    RkgCountedPtr<RkLoop> loopB(new RkLoop(0));
    // The next defined edge takes the slot this counter names, so setting it to 7 makes the line
    // in face B the definition of the placeholder.
    xk.otherEdgeCounter = 7;
    ASSERT_EQ(ReadCoEdgeRecord(xk, faceB, 1, *loopB, state, 1, 0), 1u);
    const RkCoEdge* defining = loopB->CoEdges().data[0].GetPointer();
    EXPECT_EQ(defining->GetOrientationWithLoop(), 1);
    // Face A has sense 1 and loop sense 1, which agree; face B has 1 and 0, which do not. A mixed
    // pair gives 1, and this replaces the 2 the coedge had until now.
    EXPECT_EQ(first->GetOrientationWithLoop(), 1) << "agreeing against disagreeing";
    EXPECT_EQ(defining->Edge().GetPointer(), first->Edge().GetPointer());
    EXPECT_EQ(first->GetNeighbour(), defining) << "both in the edge's ring";
    EXPECT_FALSE(first->Edge()->Curve().IsNull()) << "both ends known: the curve at once";
}

// Here the edge has its first coedge already, and only the new coedge is oriented. Each loop
// counts as agreeing when its sense equals that of its face, and the result is 1 exactly when one
// of the two loops agrees and the other does not.
TEST_F(XKLoopRecordsTest, ASecondUseTakesItsOrientationFromTheParityOfBothLoops) {
    struct Row {
        std::uint8_t faceSense, loopSense, firstFaceSense, firstLoopSense, expected;
    };
    // agree/agree and disagree/disagree give 0; a mixed pair gives 1.
    const std::vector<Row> rows = {
        {1, 1, 1, 1, 0}, {0, 0, 1, 1, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0},
        {1, 1, 1, 0, 1}, {1, 0, 1, 1, 1}, {0, 0, 0, 1, 1}, {0, 1, 0, 0, 1},
    };
    // The rows cover both results from both sides. For the row 1, 0, 1, 1 the new loop disagrees
    // with its face, the first one agrees, and the new coedge gets 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.faceSense) + std::to_string(row.loopSense) + "/" +
                     std::to_string(row.firstFaceSense) + std::to_string(row.firstLoopSense));
        XKStreamBuilder b;
        b.EdgeRef(2);
        Padded(b);
        auto r = b.Reader();
        RkXKDeserialization& xk = r->xk();
        Prepare(xk, 1);
        RkFace firstFace;
        RkgCountedPtr<RkLoop> firstLoop(new RkLoop(row.firstLoopSense));
        RkgCountedPtr<RkCoEdge> firstCoEdge(new RkCoEdge());
        firstCoEdge->SetOrientationWithLoop(1);
        firstLoop->AddCoEdge(firstCoEdge);
        // Records which face the first coedge belongs to. Without this entry the reader can't
        // compare parities and copies the orientation, as the next test shows.
        palvex::detail::EnterXKCoEdge(*firstCoEdge, firstFace);
        FaceSense(firstFace, row.firstFaceSense);
        RkgCountedPtr<RkCoEdge> loose;
        RkgCountedPtr<RkEdge> edge;
        std::uint8_t existed = 0;
        // Makes the edge in slot 2 and registers the first coedge there, just as an earlier record
        // would. Existed stays 0 because no coedge had used the slot before.
        ASSERT_EQ(AttachCoEdgeToEdgeByIndex(xk, 2, firstCoEdge, row.firstFaceSense, edge, existed), 1u);
        EXPECT_EQ(existed, 0);
        // Set again after the attach, so that the last check of the row starts from a known 1
        // whatever the attach left in the coedge.
        firstCoEdge->SetOrientationWithLoop(1);

        RkFace face;
        RkLoop loop(row.loopSense);
        std::uint32_t state = 0;
        ASSERT_EQ(ReadCoEdgeRecord(xk, face, row.faceSense, loop, state, 0, 0), 1u);
        EXPECT_EQ(loop.CoEdges().data[0]->GetOrientationWithLoop(), row.expected);
        EXPECT_EQ(firstCoEdge->GetOrientationWithLoop(), 1) << "a reference leaves the first coedge alone";
    }
}

// Two cases in which parity is not used. Both uses in one loop form a seam, where the second
// coedge gets the opposite of the first; a first coedge with no face entry passes its orientation
// on unchanged.
TEST_F(XKLoopRecordsTest, ASecondUseInTheSameLoopRunsTheOtherWayAndOneWithoutFaceCopies) {
    struct Row {
        std::string what;
        bool sameLoop;
        bool firstHasFace;
        std::uint8_t firstOrientation;
        std::uint8_t expected;
    };
    const std::vector<Row> rows = {
        {"seam of forward", true, true, 1, 0},
        {"seam of reversed", true, true, 0, 1},
        {"first without face entry copies 0", false, false, 0, 0},
        {"first without face entry copies 1", false, false, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CreateXKReadMaps();  // no entry of an earlier row's coedges
        XKStreamBuilder b;
        b.EdgeRef(0);
        Padded(b);
        auto r = b.Reader();
        RkXKDeserialization& xk = r->xk();
        Prepare(xk, 1);
        RkFace face;
        RkLoop loop(1);
        RkLoop other(1);
        RkgCountedPtr<RkCoEdge> first(new RkCoEdge());
        (row.sameLoop ? loop : other).AddCoEdge(first);
        // The entry is made for the seam rows only, so that the other rows reach the copying case.
        if (row.firstHasFace) {
            palvex::detail::EnterXKCoEdge(*first, face);
        }
        first->SetOrientationWithLoop(row.firstOrientation);
        // Slot 0 is filled by hand with an edge and its first coedge, so the reference in the
        // stream is the second use.
        xk.edgeTable.Append(RkgCountedPtr<RkEdge>(new RkEdge()));
        xk.firstCoEdgeTable.Append(first);
        std::uint32_t state = 0;
        ASSERT_EQ(ReadCoEdgeRecord(xk, face, 1, loop, state, 0, 0), 1u);
        // In the seam rows the loop already holds the first coedge, so the new one is the last
        // entry and not always entry 0.
        EXPECT_EQ(loop.CoEdges().data[loop.CoEdges().size - 1]->GetOrientationWithLoop(), row.expected);
    }
}

// Points are not given an index in the stream: the face mode and two counters decide their slot.
// References carry an index and may name a slot whose point comes later.
TEST_F(XKLoopRecordsTest, PointRecordsFillTheirRangesAndReferencesWaitForThem) {
    XKStreamBuilder b;
    b.VertexPoint(Point3(1, 0, 0)).VertexPoint(Point3(2, 0, 0)).VertexRef(12).VertexRef(12).VertexPoint(
        Point3(5, 6, 7));
    Padded(b);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Prepare(xk, 1);
    xk.firstOtherVertex = 3;
    RkgCountedPtr<RkVertex> v;
    // 9 is neither of the two values the reader writes, so the first check proves that the flag
    // was set.
    std::uint8_t known = 9;
    ASSERT_EQ(ReadVertexRecord(xk, v, known), 1u);
    EXPECT_EQ(known, 1);
    EXPECT_EQ(xk.vertexTable.data[3].GetPointer(), v.GetPointer()) << "a non-iso face's first point goes to V1";
    // Changing the mode between two records of one stream shows that the choice of range and
    // counter is made for each record anew.
    xk.faceMode = 0;
    RkgCountedPtr<RkVertex> iso;
    ASSERT_EQ(ReadVertexRecord(xk, iso, known), 1u);
    EXPECT_EQ(xk.vertexTable.data[0].GetPointer(), iso.GetPointer()) << "an iso face's first point goes to 0";
    EXPECT_EQ(xk.isoVertexCounter, 1u);
    EXPECT_EQ(xk.otherVertexCounter, 1u);
    ASSERT_EQ(xk.vertexTable.size, 4u);
    // Adds one empty slot with no point. The vertex table and its known flags are parallel, so
    // both are appended to.
    while (xk.vertexTable.size < 5) {
        xk.vertexTable.Append(RkgCountedPtr<RkVertex>());
        xk.vertexKnown.Append(0);
    }

    RkgCountedPtr<RkVertex> firstUse;
    ASSERT_EQ(ReadVertexRecord(xk, firstUse, known), 1u);
    EXPECT_EQ(known, 0);
    // Index 12 needs 13 slots, so the table grows from 5 and slot 12 gets a placeholder vertex.
    EXPECT_EQ(xk.vertexTable.size, 13u);
    RkgCountedPtr<RkVertex> secondUse;
    ASSERT_EQ(ReadVertexRecord(xk, secondUse, known), 1u);
    // A second reference finds a vertex in the slot, but that alone must not make it known; only a
    // point record does.
    EXPECT_EQ(known, 0) << "still no point";
    EXPECT_EQ(secondUse.GetPointer(), firstUse.GetPointer());

    xk.faceMode = 1;
    xk.otherVertexCounter = 9;  // V1 + 9 = 12
    RkgCountedPtr<RkVertex> defined;
    ASSERT_EQ(ReadVertexRecord(xk, defined, known), 1u);
    EXPECT_EQ(known, 1);
    // The vertex object has to stay the same, because edges read earlier may already hold it. Were
    // it replaced, they would keep a vertex without a point.
    EXPECT_EQ(defined.GetPointer(), firstUse.GetPointer()) << "the point goes into the placeholder";
    Point3 p;
    firstUse->Point(p);
    EXPECT_TRUE(p.x == 5 && p.y == 6 && p.z == 7);
    EXPECT_EQ(xk.vertexKnown.data[12], 1);
}

// In an iso face the points go to slots 0, 1 and 2 in turn. Slot 2 is referenced first, so its
// placeholder gets its point from the third point record and not from the first two.
TEST_F(XKLoopRecordsTest, APlaceholderHasItsPointOnlyOnceItsRecordCame) {
    XKStreamBuilder b;
    b.VertexRef(2).VertexPoint(Point3(1, 0, 0)).VertexPoint(Point3(2, 0, 0)).VertexPoint(Point3(3, 0, 0));
    Padded(b);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Prepare(xk, 0);
    std::uint8_t known = 9;
    RkgCountedPtr<RkVertex> placeholder;
    ASSERT_EQ(ReadVertexRecord(xk, placeholder, known), 1u);
    ASSERT_FALSE(placeholder.IsNull());
    EXPECT_EQ(known, 0);
    EXPECT_FALSE(palvex::detail::XKVertexHasPoint(*placeholder)) << "a slot only referenced has no point";
    RkgCountedPtr<RkVertex> first;
    ASSERT_EQ(ReadVertexRecord(xk, first, known), 1u);
    EXPECT_TRUE(palvex::detail::XKVertexHasPoint(*first)) << "a vertex made by its point record";
    EXPECT_FALSE(palvex::detail::XKVertexHasPoint(*placeholder)) << "another slot's point fills nothing here";
    RkgCountedPtr<RkVertex> second;
    ASSERT_EQ(ReadVertexRecord(xk, second, known), 1u);
    RkgCountedPtr<RkVertex> filled;
    ASSERT_EQ(ReadVertexRecord(xk, filled, known), 1u);
    EXPECT_EQ(filled.GetPointer(), placeholder.GetPointer());
    EXPECT_TRUE(palvex::detail::XKVertexHasPoint(*placeholder)) << "its own slot's record gave it the point";
    // A unique vertex of another class, even one derived from the same base,
    // is never taken for a placeholder.
    struct Derived final : RkUniqueVertex {};
    const Derived other;
    EXPECT_TRUE(palvex::detail::XKVertexHasPoint(other));
}

// The first two coedges and the count, against the face's counted list,
// over loops of every length in any order (empty loops included).
TEST_F(XKLoopRecordsTest, FirstTwoCoEdgesAreTheListsFirstTwo) {
    // Each number is the count of coedges in one loop: 0, 2 is an empty loop followed by a loop of
    // two. The two coedges wanted may lie in one loop, in two, or behind empty ones.
    const std::vector<std::vector<std::uint32_t>> shapes = {
        {}, {0}, {1}, {2}, {3}, {4}, {0, 2}, {1, 1}, {1, 3}, {0, 0, 1}, {0, 1, 0, 1}, {2, 2}, {0, 0, 0},
    };
    for (const std::vector<std::uint32_t>& shape : shapes) {
        RkFace face;
        for (const std::uint32_t n : shape) {
            const RkgCountedPtr<RkLoop> loop(new RkLoop(1));
            for (std::uint32_t k = 0; k < n; ++k) {
                ASSERT_EQ(loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge())), 0);
            }
            ASSERT_EQ(face.AddLoop(loop), 0);
        }
        RkgArray<RkgCountedPtr<RkCoEdge>> listed;
        face.GetCoEdges(listed);
        // Both entries start as an address that is neither null nor a coedge, and it is only
        // compared, never followed. An entry the function failed to write would show up, even
        // where null is expected.
        RkCoEdge* first[2] = {reinterpret_cast<RkCoEdge*>(&face), reinterpret_cast<RkCoEdge*>(&face)};
        const std::uint32_t count = palvex::detail::XKFirstTwoCoEdges(face, first);
        std::string name;
        for (const std::uint32_t n : shape) {
            name += std::to_string(n) + " ";
        }
        SCOPED_TRACE("loops of " + name);
        EXPECT_EQ(count, listed.size);
        for (std::uint32_t k = 0; k < 2; ++k) {
            // Entries beyond the count must be null. For a single loop of one coedge the second
            // entry is null, not left as it was.
            EXPECT_EQ(first[k], k < listed.size ? listed.data[k].GetPointer() : nullptr) << k;
        }
    }
}

TEST_F(XKLoopRecordsTest, APointRecordOutsideAFaceFails) {
    XKStreamBuilder b;
    b.VertexPoint(Point3(1, 0, 0));
    Padded(b);
    auto r = b.Reader();
    // With mode -1 there is neither an iso nor a non-iso range to put the point in, so the reader
    // has to refuse it and leave the vertex null.
    Prepare(r->xk(), -1);
    RkgCountedPtr<RkVertex> v;
    std::uint8_t known = 0;
    EXPECT_EQ(ReadVertexRecord(r->xk(), v, known), 0u);
    EXPECT_TRUE(v.IsNull());
}

// An edge that starts and ends in the same vertex has no length as a line, so its curve is
// dropped, while a full circle through that vertex is a real curve.
TEST_F(XKLoopRecordsTest, ALoopOfOneVertexOnALineLosesItsCurveAndACircleKeepsIt) {
    const Point3 p(3, 0, 0);
    struct Row {
        std::string what;
        bool circle;
        bool keepsCurve;
    };
    for (const Row& row : std::vector<Row>{{"line", false, false}, {"circle", true, true}}) {
        SCOPED_TRACE(row.what);
        XKStreamBuilder b;
        b.LoopSense(1);
        if (row.circle) {
            // The point fills slot 0 and the reference to 0 then names it as the end, so both ends
            // are one vertex. The line in the other branch does the same with its own end
            // reference.
            b.FullCircle().VertexPoint(p).VertexRef(0).FullCircleData(Point3(0, 0, 0), Point3(0, 0, 1));
        } else {
            b.LineEdge(&p, 0, nullptr, 0);
        }
        // The last loop has no loop end of its own; the face end closes it and the face together.
        b.FaceEnd();
        Padded(b);
        auto r = b.Reader();
        Prepare(r->xk(), 1);
        RkFace face;
        ASSERT_EQ(ReadFaceLoops(r->xk(), face, 1), 1u);
        ASSERT_EQ(face.Loops().size, 1u);
        const RkEdge& edge = *face.Loops().data[0]->CoEdges().data[0]->Edge();
        EXPECT_EQ(edge.StartVertex().GetPointer(), edge.EndVertex().GetPointer());
        EXPECT_EQ(!edge.Curve().IsNull(), row.keepsCurve);
    }
}

// The extra point follows the face end only if the face carries an analytic torus, both loops are
// degenerate and the stream's version is new enough. A wrong decision either way would shift every
// bit read after it.
TEST_F(XKLoopRecordsTest, AnAnalyticTorusOfDegenerateLoopsReadsOneMorePoint) {
    const Point3 p(3, 0, 0);
    // The distance to p is 0.00004, below the fine tolerance of 0.0001, so the line between them
    // counts as degenerate though it has two vertices. The far point is 1 away and does not.
    const Point3 near(3, 0, 0.00004);
    const Point3 far(4, 0, 0);
    struct Row {
        std::string what;
        std::uint32_t version;
        std::function<void(XKStreamBuilder&)> secondLoop;
        bool point;
    };
    // The first loop uses vertex 0 for both ends in every row. In the first and last rows the
    // second loop does the same with vertex 1; the middle rows write two points, one pair close
    // together and one far apart.
    const std::vector<Row> rows = {
        {"the Part's form", 6059, [&](XKStreamBuilder& b) { b.LineEdge(&p, 0, nullptr, 1); }, true},
        {"the published form", 8137, [&](XKStreamBuilder& b) { b.LineEdge(&p, 0, &near, 0); }, true},
        {"one loop not degenerate", 8137, [&](XKStreamBuilder& b) { b.LineEdge(&p, 0, &far, 0); }, false},
        {"before 6059", 6000, [&](XKStreamBuilder& b) { b.LineEdge(&p, 0, nullptr, 1); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKStreamBuilder b(row.version);
        b.LoopSense(1).LineEdge(&p, 0, nullptr, 0).LoopEnd().LoopSense(1);
        row.secondLoop(b);
        // The point and the three marker bits are written in every row. Where the point is
        // expected, reading the marker afterwards shows that the point was consumed whole.
        b.FaceEnd().Point(Point3(7, 8, 9)).Bits(0b101, 3);
        Padded(b);
        auto r = b.Reader();
        Prepare(r->xk(), 1);
        RkFace face;
        RkgCountedPtr<RkXKAnaTorus> torus(new RkXKAnaTorus());
        // The loop reader gets only the face, so it finds the torus through this attribute and
        // stores the point in it.
        SetPointerAttribute10001(&face, torus.Get());
        ASSERT_EQ(ReadFaceLoops(r->xk(), face, 1), 1u);
        EXPECT_EQ(face.Loops().size, 2u);
        EXPECT_EQ(torus->hasDegeneratePoint, row.point ? 1 : 0);
        if (row.point) {
            EXPECT_DOUBLE_EQ(torus->degeneratePoint.y, 8.0);
            std::uint32_t after = 0;
            ASSERT_EQ(ReadBits(r->xk(), 3, after), 1u);
            EXPECT_EQ(after, 0b101u);
        }
        // The torus pointer is declared after the face and is therefore released first. Clearing
        // the attribute keeps the face from pointing to it in between.
        SetPointerAttribute10001(&face, nullptr);
    }
}

// Each row must end in a result of 0, status 1 on the stream and a new entry in the error trace.
// All three are checked, since a caller may look at any of them.
TEST_F(XKLoopRecordsTest, DamagedRecordsFailWithAStatus) {
    struct Row {
        std::string what;
        std::function<void(XKStreamBuilder&)> write;
        std::function<void(RkXKDeserialization&)> prepare;
        std::uint32_t status;
    };
    const Point3 p(0, 0, 0);
    const Point3 q(0, 1, 0);
    const std::vector<Row> rows = {
        {"a face code in a coedge", [](XKStreamBuilder& b) { b.Bit(1).TypeCode(kRkXKAnaPlaneType); },
         [](RkXKDeserialization&) {}, 1},
        {"a second definition of a pending edge",
         [&](XKStreamBuilder& b) { b.LineEdge(&p, 0, nullptr, 5).LineEdge(&q, 0, nullptr, 5); },
         [](RkXKDeserialization&) {}, 1},
        {"a first coedge without loop", [](XKStreamBuilder& b) { b.EdgeRef(0); },
         [](RkXKDeserialization& xk) {
             xk.edgeTable.Append(RkgCountedPtr<RkEdge>(new RkEdge()));
             xk.firstCoEdgeTable.Append(RkgCountedPtr<RkCoEdge>(new RkCoEdge()));
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKStreamBuilder b;
        row.write(b);
        Padded(b);
        auto r = b.Reader();
        RkXKDeserialization& xk = r->xk();
        Prepare(xk, 1);
        row.prepare(xk);
        RkFace face;
        RkLoop loop(1);
        std::uint32_t state = 0;
        // The trace count is not reset between rows, so each row compares with the value just
        // before its own read.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        std::uint32_t result = ReadCoEdgeRecord(xk, face, 1, loop, state, 1, 0);
        // The row's text picks the row that needs two reads, so the word "second" in it is part of
        // the logic and must not appear in other rows. Its first line is valid and leaves the
        // curve pending on vertex 5; only the repeated definition fails.
        if (result != 0 && row.what.find("second") != std::string::npos) {
            xk.otherEdgeCounter = 0;  // the stream names edge 0 once more
            result = ReadCoEdgeRecord(xk, face, 1, loop, state, 0, 0);
        }
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(r->stream.GetStatus(), row.status);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        // A failed read can leave a pending line on an edge, so the attribute is cleared on each
        // edge the table holds before the row's objects go.
        for (std::uint32_t i = 0; i < xk.edgeTable.size; ++i) {
            if (xk.edgeTable.data[i]) {
                SetPointerAttribute10001(xk.edgeTable.data[i].GetPointer(), nullptr);
            }
        }
    }
}

// A damaged index could ask for a huge table. The reader compares it with the bits that remain in
// the stream and refuses before it allocates, so both tables stay empty.
TEST_F(XKLoopRecordsTest, IndicesPastWhatTheStreamCanHoldFailBeforeAnyTableGrows) {
    struct Row {
        std::string what;
        std::uint32_t width;
        bool vertex;
        std::uint32_t index;
        std::uint32_t padding;
        bool fits;
    };
    // With 64 bits left, index 9 asks for 10 slots and passes, while index 100 asks for 101 and
    // fails. The widest index is a case of its own: in 32 bits, 0xFFFFFFFF + 1 wraps to 0, and a
    // check on that sum would let it through.
    const std::vector<Row> rows = {
        {"edge 2^31 - 1 with 40 bits left", 31, false, 0x7FFFFFFFu, 40, false},
        {"vertex 2^31 - 1 with 40 bits left", 31, true, 0x7FFFFFFFu, 40, false},
        {"edge 100 with 64 bits left", 8, false, 100, 64, false},
        {"edge 9 with 64 bits left", 8, false, 9, 64, true},
        {"the widest index", 32, false, 0xFFFFFFFFu, 64, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKStreamBuilder b(8137, row.width);
        row.vertex ? b.VertexRef(row.index) : b.EdgeRef(row.index);
        // Written in bytes, so the padding must be a multiple of 8: 40 gives five rounds and 64
        // gives eight. The usual 96 bits of padding are not used, as they would move the limit
        // these rows test.
        for (std::uint32_t k = 0; k < row.padding; k += 8) {
            b.Bits(0, 8);
        }
        auto r = b.Reader();
        RkXKDeserialization& xk = r->xk();
        Prepare(xk, 1, row.width);
        // Made after the stream and its reader, so that the blocks measured are those of the
        // record read.
        const palvex::test::LargestBlockWatch watch;
        std::uint32_t result = 0;
        if (row.vertex) {
            RkgCountedPtr<RkVertex> v;
            std::uint8_t known = 0;
            result = ReadVertexRecord(xk, v, known);
        } else {
            RkFace face;
            RkLoop loop(1);
            std::uint32_t state = 0;
            result = ReadCoEdgeRecord(xk, face, 1, loop, state, 1, 0);
        }
        EXPECT_EQ(result, row.fits ? 1u : 0u);
        // A table for 2^31 slots would take gigabytes, so a bound of 65536 bytes catches any
        // growth that comes before the check, even if the read fails afterwards.
        EXPECT_LE(watch.Largest(), 65536u);
        if (!row.fits) {
            EXPECT_EQ(r->stream.GetStatus(), 1u);
            EXPECT_EQ(xk.edgeTable.size, 0u);
            EXPECT_EQ(xk.vertexTable.size, 0u);
        }
    }
}

// Names 1000 new edges in rising order, the case in which growing by one slot each time would copy
// the table again and again. Twelve bits hold indices up to 4095, enough for 999.
TEST_F(XKLoopRecordsTest, TablesGrowByDoubling) {
    XKStreamBuilder b(8137, 12);
    for (std::uint32_t i = 0; i < 1000; ++i) {
        b.EdgeRef(i);
    }
    Padded(b);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Prepare(xk, 1, 12);
    RkFace face;
    RkLoop loop(1);
    std::uint32_t grown = 0;
    std::uint32_t capacity = 0;
    // What appending one slot at a time costs an array of the library.
    RkgArray<RkgCountedPtr<RkEdge>> appended;
    std::uint32_t appendedGrowths = 0;
    // Gives the figure to compare with: a change of capacity counts as one growth, and an array is
    // filled with as many entries as the edge table will get.
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::uint32_t before = appended.capacity;
        appended.Append(RkgCountedPtr<RkEdge>());
        appendedGrowths += appended.capacity != before ? 1 : 0;
    }
    for (std::uint32_t i = 0; i < 1000; ++i) {
        std::uint32_t state = 0;
        ASSERT_EQ(ReadCoEdgeRecord(xk, face, 1, loop, state, 0, 0), 1u);
        ASSERT_EQ(xk.edgeTable.size, i + 1);
        // The capacities run 64, 128, 256, 512 and 1024, and 1024 holds all 1000 slots, which
        // gives the five growths expected below.
        if (xk.edgeTable.capacity != capacity) {
            ++grown;
            ASSERT_GE(xk.edgeTable.capacity, capacity == 0 ? 64u : 2 * capacity) << "slot " << i;
            capacity = xk.edgeTable.capacity;
        }
        ASSERT_EQ(xk.firstCoEdgeTable.capacity, capacity) << "the two tables grow together";
    }
    EXPECT_EQ(grown, 5u) << "64 slots, doubled up to 1024";
    EXPECT_LT(grown, appendedGrowths) << "fewer copies than appends one at a time make";
}


// This attach takes no index: the iso edge counter names the slot, and success moves the counter
// on by one. The test goes through a new slot, a slot with a placeholder, and two slots that must
// be refused.
TEST_F(XKLoopRecordsTest, AttachingToTheNextIsoEdgeDefinesItsSlot) {
    XKStreamBuilder b;
    // No record is read here, but the slot check still measures the bits left, so the stream can't
    // be empty.
    Padded(b);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Prepare(xk, 0);
    xk.isoEdgeCounter = 2;
    RkFace face;
    RkLoop loop(1);
    RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge());
    loop.AddCoEdge(coedge);
    RkgCountedPtr<RkEdge> edge;
    ASSERT_EQ(AttachCoEdgeToNextEdge(xk, 1, coedge, edge), 1u);
    ASSERT_FALSE(edge.IsNull());
    // With the counter at 2 and an empty table, slots 0 to 2 have to be made, and the new edge
    // goes into the last.
    EXPECT_EQ(xk.edgeTable.size, 3u);
    EXPECT_EQ(xk.edgeTable.data[2].GetPointer(), edge.GetPointer());
    EXPECT_EQ(xk.firstCoEdgeTable.data[2].GetPointer(), coedge.GetPointer());
    EXPECT_DOUBLE_EQ(edge->GetTolerance(), 0.01);
    EXPECT_EQ(xk.isoEdgeCounter, 3u);

    // A slot that references filled: the earlier coedge of another face's
    // loop takes its parity orientation (agreeing against disagreeing).
    RkFace other;
    RkLoop otherLoop(0);
    RkgCountedPtr<RkCoEdge> first(new RkCoEdge());
    otherLoop.AddCoEdge(first);
    palvex::detail::EnterXKCoEdge(*first, other);
    FaceSense(other, 1);
    RkgCountedPtr<RkEdge> placeholder(new RkEdge());
    // Appended as entry 3, which is where the counter now stands, so the next attach meets this
    // placeholder with its first coedge.
    xk.edgeTable.Append(placeholder);
    xk.firstCoEdgeTable.Append(first);
    RkgCountedPtr<RkCoEdge> second(new RkCoEdge());
    loop.AddCoEdge(second);
    RkgCountedPtr<RkEdge> taken;
    ASSERT_EQ(AttachCoEdgeToNextEdge(xk, 1, second, taken), 1u);
    EXPECT_EQ(taken.GetPointer(), placeholder.GetPointer());
    // The other face has sense 1 with loop sense 0, which disagree; the new coedge has 1 and 1,
    // which agree. The mixed pair gives the earlier coedge 1.
    EXPECT_EQ(first->GetOrientationWithLoop(), 1);
    EXPECT_EQ(second->GetNeighbour(), first.GetPointer());
    EXPECT_EQ(xk.isoEdgeCounter, 4u);

    // A slot whose edge has its curve already, or whose first coedge has no
    // loop, fails.
    RkgCountedPtr<RkEdge> curved(new RkEdge());
    // An edge with a curve is already defined, and a second definition would overwrite geometry
    // that other coedges use.
    curved->SetCurve(palvex::test::Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3).GetPointer());
    xk.edgeTable.Append(curved);
    xk.firstCoEdgeTable.Append(first);
    RkgCountedPtr<RkEdge> refused;
    EXPECT_EQ(AttachCoEdgeToNextEdge(xk, 1, second, refused), 0u);
    // Names the slot appended next outright, so this check does not depend on whether the refused
    // attach moved the counter.
    xk.isoEdgeCounter = 5;
    xk.edgeTable.Append(RkgCountedPtr<RkEdge>(new RkEdge()));
    xk.firstCoEdgeTable.Append(RkgCountedPtr<RkCoEdge>(new RkCoEdge()));
    EXPECT_EQ(AttachCoEdgeToNextEdge(xk, 1, second, refused), 0u);
}

// ---------------------------------------------------------------- planes

struct PlaneFace {
    RkgCountedPtr<RkFace> face{new RkFace()};
    // Sense 1 makes the loop agree with its surface; a test that wants the opposite changes it
    // before the rebuild.
    RkgCountedPtr<RkLoop> loop{new RkLoop(1)};
    // A coedge on a new edge from a to b, in the given orientation.
    void Side(const Point3& a, const Point3& b, std::uint8_t orientation) {
        // The edge always runs from a to b. Orientation 0 does not swap the vertices but makes the
        // loop run from b to a, so a caller who wants a given loop direction swaps the points too.
        RkgCountedPtr<RkEdge> edge(new RkEdge());
        edge->SetStartVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(a, 0.0)));
        edge->SetEndVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(b, 0.0)));
        RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge());
        coedge->SetEdge(edge);
        coedge->SetOrientationWithLoop(orientation);
        loop->AddCoEdge(coedge);
    }
    // The rebuild looks for its coedges through the face's loops, so a face that was not closed
    // has nothing to build from.
    void Close() { face->AddLoop(loop); }
};

// Checks the origin and the z axis but leaves the x direction open. A failed ASSERT leaves only
// this function, so the calling test goes on with its next case.
void ExpectPlane(const RkFace& face, const Point3& origin, const Point3& z) {
    ASSERT_FALSE(face.Surface().IsNull());
    ASSERT_EQ(face.Surface()->GetType(), static_cast<std::uint32_t>(RkgTypePlane));
    const RkgAxis2Placement* placement = face.Surface()->GetPlacement();
    ASSERT_NE(placement, nullptr);
    EXPECT_NEAR(placement->GetOrigin().x, origin.x, 1e-12);
    EXPECT_NEAR(placement->GetOrigin().y, origin.y, 1e-12);
    EXPECT_NEAR(placement->GetOrigin().z, origin.z, 1e-12);
    EXPECT_NEAR(placement->GetZDirection().x, z.x, 1e-12);
    EXPECT_NEAR(placement->GetZDirection().y, z.y, 1e-12);
    EXPECT_NEAR(placement->GetZDirection().z, z.z, 1e-12);
}

// With orientation 0 the loop begins at (4, 2, 3), yet the origin must still be the edge's own
// start (1, 2, 3). Both the iso and the analytic plane follow this rule.
TEST(XKPlaneRebuild, AStoredNormalGoesThroughCoEdgeZerosEdgeStartEitherWay) {
    for (const std::uint8_t orientation : {std::uint8_t{1}, std::uint8_t{0}}) {
        PlaneFace f;
        f.Side(Point3(1, 2, 3), Point3(4, 2, 3), orientation);
        f.Close();
        RkXKIsoPlane plane;
        plane.normal = Point3(0, 0, 1);
        ASSERT_TRUE(plane.RebuildSurface(*f.face));
        ExpectPlane(*f.face, Point3(1, 2, 3), Point3(0, 0, 1));

        PlaneFace g;
        g.Side(Point3(1, 2, 3), Point3(4, 2, 3), orientation);
        g.Close();
        RkXKAnaPlane ana;
        ana.normal = Point3(0, 0, 1);
        ASSERT_TRUE(ana.RebuildSurface(*g.face));
        ExpectPlane(*g.face, Point3(1, 2, 3), Point3(0, 0, 1));
    }
}

TEST(XKPlaneRebuild, AStoredNormalIsTheZAxisWhateverItsDirection) {
    const double s = std::sqrt(0.5);
    // The stored normal is used as it is and not checked against the side: (0, -s, s) is not
    // perpendicular to the side along y and still becomes the z axis. With s as the root of one
    // half, the slanted normals have length 1.
    for (const Point3& n : {Point3(s, 0, s), Point3(1, 0, 0), Point3(-1, 0, 0), Point3(0, -s, s)}) {
        PlaneFace f;
        f.Side(Point3(0, 0, 0), Point3(0, 1, 0), 1);
        f.Close();
        RkXKAnaPlane ana;
        ana.normal = n;
        ASSERT_TRUE(ana.RebuildSurface(*f.face));
        ExpectPlane(*f.face, Point3(0, 0, 0), n);
    }
}

// A plane whose normal was left at zero computes one as the cross product of its first two sides,
// taken in loop direction, and turns it round if the loop runs against its surface.
TEST(XKPlaneRebuild, AZeroNormalComesFromTheFirstTwoSides) {
    struct Row {
        std::string what;
        // In the third row the sides are (2, 0, 0) and (-2, 3, 0). Made unit length, their cross
        // product has z = 3 / sqrt(13), about 0.83, while the placement's z axis still comes out
        // as 1.
        Point3 p0, p1, p2;
        std::uint8_t loopSense;
        Point3 expected;
    };
    const std::vector<Row> rows = {
        {"unit sides", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1, {0, 0, 1}},
        {"first loop against its surface", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0, {0, 0, -1}},
        {"sides of 2 and 3 are normalised first", {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, 1, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::uint8_t reversed : {std::uint8_t{0}, std::uint8_t{1}}) {
            PlaneFace f;
            f.loop->SetOrientationWithSurface(row.loopSense);
            // The same loop-direction ends whichever way the edges run.
            if (reversed != 0) {
                // Each edge is turned round and used with orientation 0, so the loop still runs
                // p0, p1, p2. Taking the edges' own direction for the sides would give wrong
                // vectors here.
                f.Side(row.p1, row.p0, 0);
                f.Side(row.p2, row.p1, 0);
            } else {
                f.Side(row.p0, row.p1, 1);
                f.Side(row.p1, row.p2, 1);
            }
            f.Close();
            RkXKIsoPlane plane;
            ASSERT_TRUE(plane.RebuildSurface(*f.face));
            // The origin is p0 both ways, although the reversed first edge starts at p1. For a
            // computed normal the origin is the start in loop direction, unlike the edge start
            // used with a stored normal.
            ExpectPlane(*f.face, row.p0, row.expected);
            // Stored as u x v of the unit sides, not normalised again.
            EXPECT_GT(plane.normal.z * row.expected.z, 0.0) << "the normal is stored";
            // All points lie in z = 0, so the x and y parts are products with zero and can be
            // compared exactly.
            EXPECT_EQ(plane.normal.x, 0.0);
            EXPECT_EQ(plane.normal.y, 0.0);
        }
    }
}

// A rebuild that lacks a loop, a coedge, a usable normal or memory must return false and leave the
// face without a surface, so that no half-built plane is attached.
TEST(XKPlaneRebuild, WithoutWhatAPlaneNeedsNothingIsAttached) {
    {
        PlaneFace f;
        f.Close();
        RkXKAnaPlane ana;
        ana.normal = Point3(0, 0, 1);
        EXPECT_FALSE(ana.RebuildSurface(*f.face)) << "a loop without coedge";
        RkFace bare;
        EXPECT_FALSE(ana.RebuildSurface(bare)) << "no loop";
        EXPECT_TRUE(bare.Surface().IsNull());
    }
    // Iso planes whose sides give no normal.
    const struct {
        const char* what;
        std::vector<std::pair<Point3, Point3>> sides;
    } noNormal[] = {
        {"one side for a zero normal", {{Point3(0, 0, 0), Point3(1, 0, 0)}}},
        {"collinear sides give no normal",
         {{Point3(0, 0, 0), Point3(1, 0, 0)}, {Point3(1, 0, 0), Point3(2, 0, 0)}}},
    };
    // A single side has no second vector to cross with, and the collinear sides both run along x,
    // so their cross product is zero. Neither gives a direction for the plane.
    for (const auto& row : noNormal) {
        SCOPED_TRACE(row.what);
        PlaneFace f;
        for (const auto& [from, to] : row.sides) {
            f.Side(from, to, 1);
        }
        f.Close();
        RkXKIsoPlane plane;
        EXPECT_FALSE(plane.RebuildSurface(*f.face));
        EXPECT_TRUE(f.face->Surface().IsNull());
    }
    {
        PlaneFace f;
        f.Side(Point3(0, 0, 0), Point3(1, 0, 0), 1);
        f.Close();
        RkXKAnaPlane ana;
        ana.normal = Point3(0, 0, 1);
        // Made after the face and the plane record, whose own blocks must still succeed. The
        // normal is given, so the refused block for the plane is the only reason left to fail; the
        // limit ends with this scope.
        const palvex::test::FailingBlocksFrom refuse(sizeof(RkgPlane));
        EXPECT_FALSE(ana.RebuildSurface(*f.face)) << "a refusing MakePlane";
        EXPECT_TRUE(f.face->Surface().IsNull());
    }
}

}  // namespace
