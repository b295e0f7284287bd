// PRC records of wire edges, edges and vertices, written as item references
// through a write context with a current record and read back through the
// topology factory.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkContextSerializationHelper.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/SerializationTestSupport.h"
#include "support/PrcTopologyStreams.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using palvex::test::ItemReader;
using palvex::test::WriteReferences;

// WriteReferences lays the edge down as an item reference and ItemReader builds a new edge from
// those bytes, so the checks below are on the copy. The edge starts and ends at the same vertex,
// which must come back as one shared object and not as two equal ones.
TEST(PrcTopologyEdges, AnEdgeComesBackWithItsCurveIntervalAndSharedVertex) {
    RkgCountedPtr<RkVertex> corner(new RkUniqueVertex(Point3(1.0, 2.0, 3.0), 0.25));
    RkgCountedPtr<RkEdge> edge(new RkEdge(corner, corner, new RkgLine(Point3(1, 2, 3), Point3(1, 0, 0)),
                                          Interval(-1.0, 4.5), 0.0));
    const auto bytes = WriteReferences({edge.GetPointer()});
    ItemReader reader(bytes);
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    ASSERT_TRUE(item && item->IsOfType(kRkEdgeType));
    const auto& read = static_cast<const RkEdge&>(*item);
    // Codes appear in reading order: 142 opens a new item, 145 is the wire edge part, 144 the
    // vertex, and 146 the edge, listed after its vertices. The end vertex adds no further 142 and
    // 144 because it only refers to the item already read.
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{142, 145, 142, 144, 146}));
    ASSERT_TRUE(read.StartVertex());
    EXPECT_EQ(read.StartVertex().GetPointer(), read.EndVertex().GetPointer()) << "one vertex, written once";
    Point3 p;
    read.StartVertex()->Point(p);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
    EXPECT_EQ(read.StartVertex()->Tolerance(), 0.25);
    EXPECT_EQ(read.StoredInterval().min, -1.0);
    EXPECT_EQ(read.StoredInterval().max, 4.5);
    ASSERT_TRUE(read.Curve());
    EXPECT_EQ(read.GetTolerance(), 0.0);
    // The edge and its vertex take one entry each; a vertex written twice would make this 3.
    EXPECT_EQ(reader.record.ItemTables[0].size, 2u);
    // Everything read writes the same bytes again.
    EXPECT_EQ(WriteReferences({item.GetPointer()}), bytes);
}

TEST(PrcTopologyEdges, DefaultsWriteOnlyTheirFlags) {
    RkgCountedPtr<RkWireEdge> wire(new RkWireEdge());
    RkgCountedPtr<RkUniqueVertex> vertex(new RkUniqueVertex(Point3(0.5, 0.0, 0.0), 0.0));
    // The expected bits are spelled out field by field instead of being read back, so a mistake
    // made alike by writer and reader still shows.
    EXPECT_EQ(WriteReferences({wire.GetPointer(), vertex.GetPointer()}), PlainBits([](RkgSerialization& out) {
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(145);
                  out.WriteBool(0);
                  out.SerializeCurve(nullptr);
                  // Last flag of the wire edge; the next one already opens the vertex reference.
                  out.WriteBoolean(0);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(144);
                  out.WriteBool(0);
                  Point3(0.5, 0.0, 0.0).Serialize(out);
                  // A tolerance of 0.0 is written as this flag alone, with no number after it.
                  out.WriteBoolean(0);
              }));
}

TEST(PrcTopologyEdges, AVertexSlotOfAnotherClassReadsAsNone) {
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> startVertex;
    } cases[] = {
        {"a shell",
         [](RkgSerialization& out) {
             // A complete shell record without faces, so the reader can consume it and then stand
             // at the end vertex.
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(150);
             out.WriteBool(0);
             out.WriteBool(1);
             out.WriteUnsignedInteger(0);
         }},
        {"a coedge", [](RkgSerialization& out) { palvex::test::CoEdgeReference(out, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemReader reader(PlainBits([&](RkgSerialization& out) {
            palvex::test::EdgeHead(out);
            c.startVertex(out);
            // End vertex: none.
            out.WriteBoolean(0);
            out.WriteUnsignedInteger(0);
            out.WriteBoolean(1);
            // The tolerance comes after the misfit slot, so getting 0.125 back shows that the
            // foreign record was read to its end and the later fields stayed aligned.
            out.WriteDouble(0.125);
        }));
        const RkgCountedPtr<RkTopoItem> item = reader.Next();
        ASSERT_TRUE(item && item->IsOfType(kRkEdgeType));
        const auto& edge = static_cast<const RkEdge&>(*item);
        EXPECT_FALSE(edge.StartVertex());
        EXPECT_FALSE(edge.EndVertex());
        EXPECT_EQ(edge.GetTolerance(), 0.125);
        EXPECT_EQ(reader.stream.GetInput()->GetStatus(), 0u);
    }
}

TEST(PrcTopologyEdges, AMultipleParamVertexReadsBackAsAMultipleVertex) {
    RkgCountedPtr<RkMultipleParamVertex> vertex(new RkMultipleParamVertex());
    int owner = 0;
    const Point3 points[] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0.5)};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(vertex->AddPoint(&owner, i * 0.5, points[i]), 0);
    }
    ItemReader reader(WriteReferences({vertex.GetPointer()}));
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    ASSERT_TRUE(item);
    // The exact type is compared: the vertex went in with an owner and the parameters 0, 0.5 and
    // 1, and comes back as the plain multiple vertex with its points in order.
    EXPECT_EQ(item->GetType(), RkgCountedPtr<RkMultipleVertex>(new RkMultipleVertex())->GetType());
    const RkgArray<Point3>& read = static_cast<const RkVertex&>(*item).Points();
    ASSERT_EQ(read.size, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.data[i].x, points[i].x);
        EXPECT_EQ(read.data[i].y, points[i].y);
        EXPECT_EQ(read.data[i].z, points[i].z);
    }
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{142, 143}));
}

TEST(PrcTopologyEdges, APointCountTheSectionCannotHoldFails) {
    ItemReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(143);
        out.WriteBool(0);
        // 2^30 points of three doubles come to 24 GiB, yet the stream ends here. The factory is
        // expected to return 0 and leave the input status at 1.
        out.WriteUnsignedInteger(1u << 30);
    }));
    RkgCountedPtr<RkTopoItem> item;
    EXPECT_EQ(CreatePrcTopoItem(reader.stream, item), 0u);
    EXPECT_EQ(reader.stream.GetInput()->GetStatus(), 1u);
}

}  // namespace
