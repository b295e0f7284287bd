// A B-rep model made from a legacy CSG solid carries its tree in the PRC
// extension block: a root that is a sweep or an operation over elements
// comes back with its members.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "legacy/RkOldCsgSolid.h"
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

// RoundTrip gives this number to both the writer and the reader, so the bytes are parsed under the
// version they were written for. Change it for both together.
constexpr std::uint32_t kVersion = 8227;

using CurvePtr = RkgCountedPtr<RkCurve>;

CurvePtr Curve(double y) { return CurvePtr(new RkCurve(palvex::test::Line3d(y).GetPointer())); }

// The model as the conversion of a CSG solid leaves it, written to PRC and
// read back in the linked mode.
RkgCountedPtr<RkRepresentationItem> RoundTrip(RkCsgBooleanOperand* root) {
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    // No conversion runs here. The source type and the tree root are set by hand, which is the
    // state the writer has to handle.
    model->SetSourceType(kRkOldCsgSolidType);
    model->SetSourceEntity(root);
    palvex::test::PrcEntityWriter writer(kVersion);
    // The preparation fills the writer's own context, so it comes before Write on the same writer.
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_EQ(model->PrepareWritePRC(writer.context), 1u);
    const auto bytes = writer.Write([&](RkSerialization& s) { WritePrcRepresentationItem(s, model.GetPointer()); });
    palvex::test::PrcEntityReader reader(bytes, kVersion, false);
    RkgCountedPtr<RkRepresentationItem> out;
    // A result of 1 means the item was read, while a stream status of 0 means no error. If the
    // read fails, the caller still gets the pointer, so callers test it before they dereference
    // it.
    EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    return out;
}

class PrcCsgSourceTree : public palvex::test::SessionTest {};

}  // namespace

TEST_F(PrcCsgSourceTree, ASweepRootComesBackWithItsSpineAndProfile) {
    const RkgCountedPtr<RkSweep> sweep(new RkSweep);
    sweep->Spine = Curve(0.0);
    sweep->Profile = Curve(2.0);
    // The length is 4 on purpose: a direction normalised on the way would come back with z = 1 and
    // fail the check below.
    sweep->PullingDirection = Point3(0, 0, 4);
    const RkgCountedPtr<RkRepresentationItem> out = RoundTrip(sweep.GetPointer());
    ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
    // The source is a plain pointer reached through the model in out, so out stays in scope while
    // the tree is examined.
    const RkCsgBooleanOperand* const source = static_cast<RkBrepModel&>(*out).GetSourceEntity();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetType(), kRkSweepType);
    const auto& read = static_cast<const RkSweep&>(*source);
    ASSERT_TRUE(read.Spine);
    ASSERT_TRUE(read.Profile);
    EXPECT_EQ(read.PullingDirection.z, 4.0);
    // The curves are the written ones: the same geometry at the same place.
    for (const auto& [a, b] : {std::pair{sweep->Spine, read.Spine}, std::pair{sweep->Profile, read.Profile}}) {
        // Both arrays start as zeros, so two failed calls would compare as equal boxes. The
        // asserts on the return codes rule that out.
        double boxA[6] = {}, boxB[6] = {};
        ASSERT_EQ(a->ComputeBoundingBox(boxA, 0), 0u);
        ASSERT_EQ(b->ComputeBoundingBox(boxB, 0), 0u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(boxA[i], boxB[i]) << i;
        }
    }
}

TEST_F(PrcCsgSourceTree, AnOperationRootComesBackWithItsElements) {
    const RkgCountedPtr<RkFillet> fillet(new RkFillet);
    RkgCountedPtr<RkFilletElement> element(new RkFilletElement);
    element->Value = 1.5;
    // The tree goes down from the fillet through one element and one edge to a curve. The edge is
    // a raw pointer until the Append below wraps it in a counted pointer.
    auto* const edge = new RkCtxElementEdge;
    edge->Curve = Curve(1.0).GetPointer();
    element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(edge));
    fillet->Elements.Append(element);
    const RkgCountedPtr<RkRepresentationItem> out = RoundTrip(fillet.GetPointer());
    ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
    const RkCsgBooleanOperand* const source = static_cast<RkBrepModel&>(*out).GetSourceEntity();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetType(), kRkFilletType);
    const auto& read = static_cast<const RkFillet&>(*source);
    ASSERT_EQ(read.Elements.size, 1u);
    // Exact comparison works because 1.5 has an exact binary form; a value such as 0.1 would pass
    // only if no step narrowed it.
    EXPECT_EQ(read.Elements.data[0]->Value, 1.5);
    ASSERT_EQ(read.Elements.data[0]->ContextElements.size, 1u);
    RkgCountedPtr<RkRepresentationItem> curve;
    // The curve is fetched through the base class, so no cast to the edge type is needed. The
    // check covers its presence, not its geometry.
    read.Elements.data[0]->ContextElements.data[0]->GetItem(curve);
    EXPECT_TRUE(curve);
}

TEST_F(PrcCsgSourceTree, AReplicaRootComesBackWithItsSolidAndPlacement) {
    const RkgCountedPtr<RkSolidReplica> replica(new RkSolidReplica);
    // The solid stays as constructed, since the test looks at nothing but its type after reading.
    replica->ReplicatedSolid = RkgCountedPtr<RkOldSolidModel>(new RkOldCsgSolid);
    RkgAxis2Placement placement;
    // The point is (0, 5, 0) and the axes are the unit axes, so a placement that was dropped and
    // replaced by a default one at the origin would not compare equal.
    placement.SetFrame(Point3{0, 5, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    replica->ReplicaTransformation = new RkCartesianTransformation3d(placement, false, 1.0);
    const RkgCountedPtr<RkRepresentationItem> out = RoundTrip(replica.GetPointer());
    ASSERT_TRUE(out && out->GetType() == kRkBrepModelType);
    const RkCsgBooleanOperand* const source = static_cast<RkBrepModel&>(*out).GetSourceEntity();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetType(), kRkSolidReplicaType);
    const auto& read = static_cast<const RkSolidReplica&>(*source);
    ASSERT_TRUE(read.ReplicatedSolid);
    EXPECT_EQ(read.ReplicatedSolid->GetType(), kRkOldCsgSolidType) << "kept as written, not converted";
    ASSERT_TRUE(read.ReplicaTransformation);
    // A tolerance of 0.0 is possible because the frame is made of 0, 1 and 5, which doubles hold
    // exactly.
    EXPECT_TRUE(read.ReplicaTransformation->IsEqual(*replica->ReplicaTransformation, 0.0));
}
