// Behaviour bit 3 of a context read from the geometry section: it stays set
// when a B-rep data body of the context has a face of other geometry kinds
// than the topology tests. The read decides it from its faces as they are
// read; the walk over the read bodies must give the same answer.

#include <gtest/gtest.h>

#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkTopoContextRecord.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"

namespace {

using namespace palvex::test;

enum class Body { Planes, Patches, Cylinder, ComputedOuterLoop, Ruled, Wire };

// A body of the kind in `context`.
RkgCountedPtr<RkBody> MakeBody(Body kind, const ContextPtr& context) {
    RkgCountedPtr<RkBody> body;
    switch (kind) {
        case Body::Planes: body = SquareGrid(2).data.GetPointer(); break;
        case Body::Patches: body = SquareGrid(2, true).data.GetPointer(); break;
        case Body::Cylinder: body = ClosedCylinder().data.GetPointer(); break;
        case Body::ComputedOuterLoop: {
            // The file names the loop of the patch's domain and the reader
            // makes it again, its sides 2D B-spline segments.
            const FacePtr face(new RkFace(BicubicPatch(0, 0).GetPointer()));
            EXPECT_EQ(face->AddOuterLoop(), 0);
            body = Brep(context, {face}, 0).GetPointer();
            break;
        }
        case Body::Ruled: {
            // A kind the topology does not test.
            SurfacePtr ruled;
            EXPECT_EQ(MakeRuledSurface(Segment(Point3(0, 0, 0), Point3(2, 0, 0), 3).GetPointer(),
                                       Segment(Point3(0, 1, 1), Point3(1, 1, 1), 3).GetPointer(), ruled),
                      0);
            body = Brep(context, {Face(ruled.GetPointer()), Face(BicubicPatch(1, 0).GetPointer())}, 0).GetPointer();
            break;
        }
        case Body::Wire: {
            RkgCountedPtr<RkSingleWireBody> wire(new RkSingleWireBody());
            EXPECT_EQ(wire->SetWireEdge(RkgCountedPtr<RkWireEdge>(
                          new RkWireEdge(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3).GetPointer(), Interval()))),
                      0);
            body = wire.GetPointer();
            break;
        }
    }
    EXPECT_EQ(body->SetTopoContext(context), 0);
    return body;
}

// Each list of bodies written as a context of its own, in one section.
std::vector<std::uint8_t> WrittenContexts(const std::vector<std::vector<Body>>& contexts) {
    RkSerializationWriteContext context(8137);
    std::vector<RkgCountedPtr<RkBody>> bodies;
    for (const std::vector<Body>& kinds : contexts) {
        const ContextPtr topo(new RkTopoContext());
        for (const Body kind : kinds) {
            bodies.push_back(MakeBody(kind, topo));
            EXPECT_EQ(bodies.back()->PrepareWritePRC(context), 1u);
        }
    }
    return SerializedBits(context, [&](RkSerialization& s) { context.ContextHelper().WriteTopoContexts(s); });
}

// What the walk over the read B-rep data bodies answers with the bit set.
bool WalkAnswer(const RkTopoContextRecord& record, std::uint32_t bodies) {
    RkTopoContext& context = *record.Context;
    const bool kept = context.IsBehaviourBit3Set();
    context.SetBehaviourBit3(true);
    bool answer = false;
    for (std::uint32_t i = 1; i <= bodies; ++i) {
        const RkBody* body = record.GetBody(i);
        if (body != nullptr && body->IsOfType(kRkBrepDataType)) {
            answer = answer || static_cast<const RkBrepData*>(body)->TestFacesForBehaviourBit3();
        }
    }
    context.SetBehaviourBit3(kept);
    return answer;
}

TEST(GeometrySectionBehaviourTest, TheReadKeepsBit3ExactlyWhenTheWalkFindsOtherGeometryKinds) {
    struct Case {
        const char* name;
        std::vector<Body> bodies;
        bool otherKinds;
    };
    const Case cases[] = {
        {"faces on one plane", {Body::Planes}, false},
        {"faces on B-spline patches", {Body::Patches}, false},
        {"analytic faces", {Body::Cylinder}, true},
        {"a computed outer loop", {Body::ComputedOuterLoop}, false},
        {"a ruled surface", {Body::Ruled}, true},
        {"a tested body before one of other kinds", {Body::Patches, Body::Wire, Body::Ruled}, true},
        {"a body of other kinds before a tested one", {Body::Ruled, Body::Planes}, true},
        {"tested bodies beside a wire", {Body::Planes, Body::Wire, Body::Patches}, false},
        {"an analytic body after tested ones", {Body::Planes, Body::Wire, Body::Cylinder}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainReader reader(WrittenContexts({c.bodies}));
        RkContextSerializationHelper& helper = reader.context.GeometryReferences();
        ASSERT_EQ(helper.ReadTopoContexts(reader.stream), 1u);
        ASSERT_EQ(reader.stream.GetStatus(), 0u);
        ASSERT_EQ(helper.Records().size, 1u);
        const RkTopoContextRecord& record = *helper.Records().data[0];
        ASSERT_TRUE(record.Context);
        const auto count = static_cast<std::uint32_t>(c.bodies.size());
        for (std::uint32_t i = 1; i <= count; ++i) {
            ASSERT_NE(record.GetBody(i), nullptr) << i;
        }
        EXPECT_EQ(WalkAnswer(record, count), c.otherKinds);
        EXPECT_EQ(record.Context->IsBehaviourBit3Set(), c.otherKinds);
    }
}

// A context answers for its own faces only, whatever the contexts read
// before it found.
TEST(GeometrySectionBehaviourTest, EachContextAnswersForItsOwnFaces) {
    const std::vector<std::vector<Body>> contexts = {
        {Body::Ruled}, {Body::Patches}, {Body::Wire, Body::Ruled}, {Body::ComputedOuterLoop}};
    PlainReader reader(WrittenContexts(contexts));
    RkContextSerializationHelper& helper = reader.context.GeometryReferences();
    ASSERT_EQ(helper.ReadTopoContexts(reader.stream), 1u);
    ASSERT_EQ(helper.Records().size, contexts.size());
    for (std::uint32_t i = 0; i < contexts.size(); ++i) {
        SCOPED_TRACE(i);
        const RkTopoContextRecord& record = *helper.Records().data[i];
        const bool expected = i % 2 == 0;
        EXPECT_EQ(record.Context->IsBehaviourBit3Set(), expected);
        EXPECT_EQ(WalkAnswer(record, static_cast<std::uint32_t>(contexts[i].size())), expected);
    }
}

}  // namespace
