// The geometry section's content: contexts, bodies, their fall-back form and
// the checks of the references that wait for them.

#include <gtest/gtest.h>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "geometry/RkBrepModel.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkTopoItemTable.h"
#include "serialization/SectionFixtures.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkWireBody.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

using palvex::test::SerializedBits;

// B-rep data that writes a marker as its PRC form and whose compressed
// write fails.
class MarkedBrepData : public RkBrepData {
public:
    // Nothing is ever added to this body, yet it reports content, so that code asking this
    // question handles it as a body to be written.
    bool IsEmpty() const override { return false; }
    // The marker stands in the stream exactly where the body's plain form would, which lets a test
    // see from the bits whether that form was written. The counter records how often.
    void WritePRC(RkSerialization& stream) override {
        ++plainWrites;
        stream.WriteUnsignedInteger(4242);
    }
    // 0 reports failure. Nothing is put on the stream, so whatever the bits contain afterwards
    // comes from the plain form.
    std::uint32_t SerializeCompressed(RkSerialization& /*stream*/) override {
        ++compressedWrites;
        return 0;
    }
    int plainWrites = 0;
    int compressedWrites = 0;
};

// Counts the attributes carrying the reserved title that marks a failed compressed write. Compare
// gives 0 for equal strings, so each match adds 1. A body that never received attributes has a
// null array and counts as 0.
std::uint32_t ReservedMarks(const RkBody& body) {
    const RkArrayOfModellerAttributes* array = body.GetModellerAttributes();
    std::uint32_t marks = 0;
    for (std::uint32_t i = 0; array != nullptr && i < array->attributes.size; ++i) {
        marks += array->attributes.data[i].GetTitle().Compare(u"__PRC_RESERVED_ATTRIBUTE_PRCCompressionError") == 0;
    }
    return marks;
}

TEST(RkGeometrySectionTest, NoContextsWriteZeroAndTheFixtureReadsWithNoRecords) {
    RkSerializationWriteContext context(8137);
    EXPECT_EQ(SerializedBits(context, [&](RkSerialization& s) { context.ContextHelper().WriteTopoContexts(s); }),
              PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(0); }));

    const auto& tetra = palvex::test::kFixtureSections[0];
    palvex::test::SectionReader reader(tetra.file, tetra.geometry, tetra.extraGeometry);
    // Stops here if the fixture's bytes could not be found, so that the cause does not appear as a
    // read failure further down.
    ASSERT_FALSE(reader.bytes.empty());
    RkDeserialization& stream = reader.stream;
    RkDeserializationContext& readContext = reader.context;
    ASSERT_TRUE(palvex::test::ReadSectionOpening(stream, 306));
    EXPECT_EQ(readContext.GeometryReferences().ReadTopoContexts(stream), 1u);
    EXPECT_TRUE(palvex::test::ReadSectionClosing(stream));
    EXPECT_EQ(readContext.GeometryReferences().Records().size, 0u);
    // With no contexts and no references waiting, the geometry counts as resolved.
    EXPECT_TRUE(readContext.GeometryReferences().IsGeometryResolved());
}

// Follows the type that WriteBodyWithFallback hands back and that later goes into the summary.
// Without topology the body still writes its plain form, 4242, but its type is recorded as 0. A
// null body writes a 0 and does not touch the type.
TEST(RkGeometrySectionTest, BodiesRecordTheTypeTheSummaryCarries) {
    struct Case {
        const char* name;
        bool body;
        bool noBrep;
        std::uint32_t type;
    };
    const Case cases[] = {
        {"null body", false, false, 0},
        {"plain body", true, false, 154},
        {"without topology", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext context(8137);
        context.FileInfo().SetNoBrep(c.noBrep);
        RkgCountedPtr<MarkedBrepData> body(new MarkedBrepData());
        // 99 is not the result of any case, so finding it afterwards shows that the type was left
        // alone.
        std::uint32_t type = 99;
        double tolerance = -1.0;
        const auto bits = SerializedBits(context, [&](RkSerialization& s) {
            WriteBodyWithFallback(s, c.body ? body.GetPointer() : nullptr, type, tolerance);
        });
        EXPECT_EQ(bits, PlainBits([&](RkgSerialization& out) { out.WriteUnsignedInteger(c.body ? 4242 : 0); }));
        EXPECT_EQ(type, c.body ? c.type : 99u) << "a null body leaves the type as it was";
    }
}

// Runs the same body through two writes. Each tries the compressed form first, fails, and falls
// back to the plain one, so the recorded type must be 154 and not a compressed one. The body is
// marked on the first failure, and the second must not add another mark.
TEST(RkGeometrySectionTest, AFailedCompressedWriteFallsBackAndMarksTheBodyOnce) {
    RkSerializationWriteContext context(8137);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    // This flag on the context is what makes the writer try the compressed form for its bodies;
    // the last part of the test clears it and expects no further attempt.
    topo->SetNoSwapFlag(1);
    RkgCountedPtr<MarkedBrepData> body(new MarkedBrepData());
    body->SetTopoContext(topo);
    for (int write = 1; write <= 2; ++write) {
        std::uint32_t type = 0;
        double tolerance = 0.0;
        const auto bits = SerializedBits(
            context, [&](RkSerialization& s) { WriteBodyWithFallback(s, body.GetPointer(), type, tolerance); });
        EXPECT_EQ(bits, PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(4242); }));
        EXPECT_EQ(type, 154u);
        // The mark left by the first write does not stop the second from trying again: the count
        // is 1 and then 2.
        EXPECT_EQ(body->compressedWrites, write);
        EXPECT_EQ(ReservedMarks(*body), 1u) << "write " << write;
    }
    // Without the compressed origin nothing is tried.
    topo->SetNoSwapFlag(0);
    std::uint32_t type = 0;
    double tolerance = 0.0;
    SerializedBits(context, [&](RkSerialization& s) { WriteBodyWithFallback(s, body.GetPointer(), type, tolerance); });
    // Still 2 from the loop above, so the third write went straight to the plain form.
    EXPECT_EQ(body->compressedWrites, 2);
}

TEST(RkGeometrySectionTest, AContextWritesItsBodiesInIndexOrder) {
    RkSerializationWriteContext context(8137);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    RkgCountedPtr<MarkedBrepData> first(new MarkedBrepData());
    RkgCountedPtr<MarkedBrepData> second(new MarkedBrepData());
    first->SetTopoContext(topo);
    second->SetTopoContext(topo);
    RkContextSerializationHelper& helper = context.ContextHelper();
    // Both bodies have the same context, so the helper keeps one record for them and numbers them
    // in the order of these calls.
    helper.RegisterBody(context, first.GetPointer(), 1.0, 1.0);
    helper.RegisterBody(context, second.GetPointer(), 1.0, 1.0);
    const auto bits = SerializedBits(context, [&](RkSerialization& s) { helper.WriteTopoContexts(s); });
    // The context's record (parameters never set: the defaults), then its
    // bodies.
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& out) {
                  // One context, then its type 141 and its own fields, beginning with an attribute
                  // count of 0. The number of bodies, 2, comes only after these fields, followed
                  // by a marker for each body.
                  out.WriteUnsignedInteger(1);
                  out.WriteUnsignedInteger(141);
                  out.WriteUnsignedInteger(0);
                  out.WriteBool(1);
                  out.WriteCharacter(0);
                  out.WriteDouble(0.001);
                  out.WriteDouble(0.001);
                  out.WriteBool(1);
                  out.WriteDouble(0.001);
                  out.WriteBool(0);
                  out.WriteUnsignedInteger(2);
                  out.WriteUnsignedInteger(4242);
                  out.WriteUnsignedInteger(4242);
              }));
    const RkTopoContextRecord& record = *helper.Records().data[0];
    // The types are stored while the bodies are being written. The extra geometry's summary is
    // written from them, so the contexts have to be written first.
    ASSERT_EQ(record.BodyTypes.size, 2u);
    EXPECT_EQ(record.BodyTypes.data[0], 154u);
    EXPECT_EQ(record.BodyTypes.data[1], 154u);
    // The helper sets a current record while it writes a context; it must be cleared at the end,
    // or later code would still see this context as the current one.
    EXPECT_EQ(helper.GetCurrentRecord(), nullptr);
}

// With one context in the stream, 1 is the sole valid context index; 0 lies below the range and 2
// above it. The check has to come after the count is known but before the first context is read:
// the record list already has its size of 1, while its entry is still null.
TEST(RkGeometrySectionTest, PendingReferencesOutsideTheContextsFailBeforeAnyContextIsRead) {
    for (std::uint32_t contextIndex : {0u, 2u}) {
        SCOPED_TRACE(contextIndex);
        PlainReader reader(PlainBits([](RkgSerialization& out) {
            out.WriteUnsignedInteger(1);
            out.WriteUnsignedInteger(141);
        }));
        RkContextSerializationHelper& helper = reader.context.GeometryReferences();
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
        // A valid reference comes first, so the failure shows that one bad reference among good
        // ones is enough.
        helper.AddPendingBodyReference(1, 1, model.GetPointer());
        helper.AddPendingBodyReference(contextIndex, 1, model.GetPointer());
        const std::uint64_t traced = palvex::detail::LastReadError().count;
        EXPECT_EQ(helper.ReadTopoContexts(reader.stream), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traced);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        ASSERT_EQ(helper.Records().size, 1u);
        EXPECT_EQ(helper.Records().data[0], nullptr) << "no context was read";
    }
}

TEST(RkGeometrySectionTest, AContextThatCannotBeReadFailsWithATrace) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(1);
        out.WriteUnsignedInteger(141);
        // An attribute count the section cannot hold.
        out.WriteUnsignedInteger(1u << 30);
    }));
    const std::uint64_t traced = palvex::detail::LastReadError().count;
    EXPECT_EQ(reader.context.GeometryReferences().ReadTopoContexts(reader.stream), 0u);
    EXPECT_GT(palvex::detail::LastReadError().count, traced);
    ASSERT_EQ(reader.context.GeometryReferences().Records().size, 1u);
    // The flag is set although the read failed, so it means that the geometry read of this record
    // was begun. Whether it succeeded has to be taken from the return value and the stream's
    // status.
    EXPECT_EQ(reader.context.GeometryReferences().Records().data[0]->GeometryRead, 1);
}

// Three reads from one stream. 999 has no body class but a registered schema, by which its content
// is stepped over: null body, type 999. The 0 after it is then read as an absent body, which works
// only if the skip ended at the right bit. 555 has neither class nor schema, so its length is
// unknown and the read fails.
TEST(RkGeometrySectionTest, UnexpectedBodyCodesAreSkippedAndTheReadStaysAligned) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(999);
        out.WriteUnsignedInteger(31);
        out.WriteUnsignedInteger(0);
        out.WriteUnsignedInteger(555);
        out.WriteUnsignedInteger(77);
    }));
    auto* schema = new RkgSchema();
    for (std::uint32_t t : {19u, 3u, 21u}) {
        schema->tokens.Append(t);
    }
    reader.context.SchemaRegistry().AddSchema(999, schema);
    // Starts with a body and the type 5, so that the null and the 999 below must come from the
    // read and not from the initial state.
    RkgCountedPtr<RkBody> body(new RkBrepData());
    std::uint32_t type = 5;
    EXPECT_EQ(ReadBody(reader.stream, body, type), 1u);
    EXPECT_FALSE(body);
    EXPECT_EQ(type, 999u);
    EXPECT_EQ(ReadBody(reader.stream, body, type), 1u);
    EXPECT_FALSE(body);
    EXPECT_EQ(type, 0u);
    // A code without schema or class fails.
    EXPECT_EQ(ReadBody(reader.stream, body, type), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

// From 6300 the stream takes its context from the helper's current record. At 6299 that record is
// ignored and the answer stays null until an item table has been selected. Both sources are set in
// both versions, so the test shows which one is preferred.
TEST(RkGeometrySectionTest, TheCurrentContextComesFromTheRecordFrom6300) {
    for (std::uint32_t version : {6300u, 6299u}) {
        SCOPED_TRACE(version);
        PlainReader reader(PlainBits([](RkgSerialization&) {}), version);
        EXPECT_EQ(reader.stream.TopoContext(), nullptr);
        RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
        RkTopoContextRecord record(RkTopoContextRecord::kRead, topo.GetPointer());
        reader.context.GeometryReferences().SetCurrentRecord(&record);
        EXPECT_EQ(reader.stream.TopoContext(), version >= 6300 ? topo.GetPointer() : nullptr);
        // Below 6300 the current item table's context.
        RkgCountedPtr<RkTopoContext> tableContext(new RkTopoContext());
        // Appending the table is not enough; SelectCurrentTopoContext(0) makes it current,
        // counting tables from 0.
        reader.context.TopoContexts().AppendTable(
            new RkTopoItemTable(0, tableContext.GetPointer(), nullptr, nullptr, 2));
        reader.context.TopoContexts().SelectCurrentTopoContext(0);
        EXPECT_EQ(reader.stream.TopoContext(), version >= 6300 ? topo.GetPointer() : tableContext.GetPointer());
        // The record is a local that goes out of scope before the reader does. Clearing the
        // pointer keeps the helper from holding the address of a destroyed record.
        reader.context.GeometryReferences().SetCurrentRecord(nullptr);
    }
    RkDeserialization unbound;
    EXPECT_EQ(unbound.TopoContext(), nullptr);
}

}  // namespace

namespace {

// Makes an edge from (x, 0, 0) to (x, 1, 0), so its x tells the edges apart after a round trip.
// EXPECT is used because gtest's ASSERT macros need a function that returns void.
RkgCountedPtr<RkWireEdge> SegmentEdge(double x) {
    RkgCountedPtr<RkgCurve> segment;
    EXPECT_EQ(MakeLineSegment(Point3(x, 0, 0), Point3(x, 1, 0), 3, segment), 0);
    return RkgCountedPtr<RkWireEdge>(new RkWireEdge(segment.GetPointer(), Interval()));
}

// The start point of the single wire body's curve.
Point3 StartOf(const RkBody* body) {
    const auto* single = dynamic_cast<const RkSingleWireBody*>(body);
    EXPECT_NE(single, nullptr);
    // Returned when the body has no edge or no curve. Its x of -1 equals none of the starts that
    // the tests look for, so a missing curve shows as a mismatch and not as a crash.
    Point3 point(-1, -1, -1);
    if (single != nullptr && single->WireEdge() && single->WireEdge()->Curve()) {
        const RkgCurve* curve = single->WireEdge()->Curve().GetPointer();
        // Evaluates at the lower end of the curve's own interval, so the result does not depend on
        // how the segment is parametrized.
        EXPECT_EQ(curve->EvaluatePoint(curve->GetInterval().min, nullptr, 1, point), 0);
    }
    return point;
}

}  // namespace

// Two bodies are registered, one with three edges and one with a single edge, and four are
// written. References to a body are kept by index, so splitting the wire body must not move the
// one after it: the first edge takes the wire body's own index and the extra edges go to the end.
TEST(RkGeometrySectionTest, AWireBodyIsWrittenAsOneSingleWireBodyPerEdgeAndReadsBackAsThem) {
    RkSerializationWriteContext context(8137);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    RkgCountedPtr<RkWireBody> wires(new RkWireBody());
    wires->SetTopoContext(topo);
    for (double x : {1.0, 2.0, 3.0}) {
        ASSERT_EQ(wires->AddWireEdge(SegmentEdge(x)), 0);
    }
    RkgCountedPtr<RkSingleWireBody> single(new RkSingleWireBody());
    single->SetTopoContext(topo);
    ASSERT_EQ(single->SetWireEdge(SegmentEdge(7.0)), 0);
    // The order of these two calls gives the wire body index 1 and the single body index 2, on
    // which the expected order at the end depends.
    ASSERT_EQ(wires->PrepareWritePRC(context), 1u);
    ASSERT_EQ(single->PrepareWritePRC(context), 1u);
    RkContextSerializationHelper& helper = context.ContextHelper();
    std::uint32_t contextIndex = 0;
    std::uint32_t bodyIndex = 0;
    // Success is 0 for this call, while PrepareWritePRC above returns 1.
    ASSERT_EQ(helper.GetBodyReference(wires.GetPointer(), contextIndex, bodyIndex), 0u);
    EXPECT_EQ(bodyIndex, 1u);
    const auto bits = SerializedBits(context, [&](RkSerialization& s) { helper.WriteTopoContexts(s); });
    const RkTopoContextRecord& written = *helper.Records().data[0];
    // One type for each body written, not for each body registered: three edges and the single
    // body make 4.
    ASSERT_EQ(written.BodyTypes.size, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(written.BodyTypes.data[i], 153u) << i;
    }

    // A reader of the published body slot, which has no 157, takes them all.
    PlainReader reader(bits);
    RkContextSerializationHelper& read = reader.context.GeometryReferences();
    ASSERT_EQ(read.ReadTopoContexts(reader.stream), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    ASSERT_EQ(read.Records().size, 1u);
    const RkTopoContextRecord& record = *read.Records().data[0];
    EXPECT_EQ(record.BodyTypes.size, 4u);
    // The wire body's index holds its first edge, the body after it keeps
    // its index, the other edges follow.
    const double starts[] = {1.0, 7.0, 2.0, 3.0};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(record.BodyTypes.data[i], 153u) << i;
        // Bodies count from 1 and the types from 0, hence i + 1. The x values identify the edges:
        // index 1 has edge 1, index 2 the separate body with 7, and indices 3 and 4 the edges 2
        // and 3.
        EXPECT_DOUBLE_EQ(StartOf(record.GetBody(i + 1)).x, starts[i]) << i;
    }
}

// Even without edges the wire body has to occupy its place. Writing nothing would leave its index
// without a body and move those after it, so one single wire body without an edge is written.
TEST(RkGeometrySectionTest, AWireBodyWithoutEdgesIsOneEmptySingleWireBody) {
    RkSerializationWriteContext context(8137);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    RkgCountedPtr<RkWireBody> wires(new RkWireBody());
    wires->SetTopoContext(topo);
    ASSERT_EQ(wires->PrepareWritePRC(context), 1u);
    RkContextSerializationHelper& helper = context.ContextHelper();
    const auto bits = SerializedBits(context, [&](RkSerialization& s) { helper.WriteTopoContexts(s); });
    PlainReader reader(bits);
    ASSERT_EQ(reader.context.GeometryReferences().ReadTopoContexts(reader.stream), 1u);
    const RkTopoContextRecord& record = *reader.context.GeometryReferences().Records().data[0];
    ASSERT_EQ(record.BodyTypes.size, 1u);
    EXPECT_EQ(record.BodyTypes.data[0], 153u);
    const auto* body = dynamic_cast<const RkSingleWireBody*>(record.GetBody(1));
    ASSERT_NE(body, nullptr);
    // The body itself exists, but its edge is null, so code that reads such bodies back has to
    // check the edge before using its curve.
    EXPECT_FALSE(body->WireEdge());
}
