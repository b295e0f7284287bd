// The end of a write in read-back mode: the models, curves and wire bodies
// written compressed take their decoded copies.
#include <gtest/gtest.h>

#include <cstdint>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

namespace {

using palvex::test::SolidFixture;

// The written body and a model built on it. `cube` keeps its own reference to the body, so a test
// can still look at the body after the model has moved to another one.
struct ModelCube {
    ModelCube() {
        // EXPECT, because gtest's ASSERT macros cannot return from a constructor. A failed build
        // therefore goes on, and a test that needs the model checks it for null first.
        EXPECT_EQ(cube.data->BuildVertices(), 0);
        RkBrepModel* raw = nullptr;
        EXPECT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, raw), 0u);
        model = raw;
    }
    SolidFixture cube = palvex::test::UnitCube();
    RkgCountedPtr<RkBrepModel> model;
};

// Wraps an object in the base-class pointer that the copy lists hold, so curves and wire bodies go
// in the same way.
template <class T>
RkgCountedPtr<RkgCountedObject> Counted(T* object) {
    return RkgCountedPtr<RkgCountedObject>(object);
}

// Sets the object alone; the entry's other fields keep what its constructor gave them.
RkXKWrittenItem Written(RkgCountedObject* object) {
    RkXKWrittenItem item;
    item.item = object;
    return item;
}

}  // namespace

// The process-wide compressed state each write and decode sets is put back.
class XKReadBackCopies : public xktest::XKStateGuard {
protected:
    // The cleanup works on the state the test left behind, so it runs before the base class puts
    // the saved state back.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

TEST_F(XKReadBackCopies, TheModelTakesTheDecodedBodyAndRebuildsItsFaceList) {
    ModelCube held;
    ASSERT_FALSE(held.model.IsNull());
    xktest::MemoryWrite w;
    // Must precede the write: it is in this mode that the write leaves a decoded copy in
    // `bodyCopies`.
    w.xk().SetReadBack(1);
    ASSERT_EQ(WriteCompressedBrep(w.stream, *held.cube.data), 1u);
    ASSERT_EQ(w.xk().bodyCopies.size, 1u);
    // Taken before the store, to tell by address that the model ends up on this very object and
    // not on another equal one.
    RkgCountedObject* copy = w.xk().bodyCopies.data[0].GetPointer();
    // Emptied so that the six faces counted below can come from the store alone, not from the
    // model's creation.
    held.model->FaceReferences()->Clear();

    EXPECT_EQ(w.xk().StoreReadBackCopies(), 0);
    RkBrepData* now = held.model->GetBrepData();
    EXPECT_EQ(static_cast<RkgCountedObject*>(now), copy);
    EXPECT_NE(now, held.cube.data.GetPointer());
    EXPECT_EQ(now->GetOwner(), held.model.GetPointer());
    EXPECT_EQ(held.cube.data->GetOwner(), nullptr) << "the written body is let go";
    EXPECT_EQ(held.model->FaceReferences()->size, 6u) << "the face list is rebuilt on the copy";
    EXPECT_EQ(w.xk().writtenBodies.size, 1u) << "the lists stay";

    // A second run finds the written body let go and the model on its copy.
    EXPECT_EQ(w.xk().StoreReadBackCopies(), 0);
    EXPECT_EQ(held.model->GetBrepData(), now);
    EXPECT_EQ(now->GetOwner(), held.model.GetPointer());
}

// Entries pair up by position: `writtenCurves[0]` with `curveCopies[0]`, `writtenWireBodies[0]`
// with `wireBodyCopies[0]`. The two items have separate contexts, so each flag shows which item
// set it.
TEST_F(XKReadBackCopies, CurvesTakeTheirCopysGeometryAndWireEdgesTheirCopysCurve) {
    RkXKSerialization xk;
    // Curve items: each held by a wire body whose context takes the flag.
    const palvex::test::CurvePtr line = palvex::test::Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    const palvex::test::CurvePtr other = palvex::test::Segment(Point3(0, 0, 0), Point3(0, 2, 0), 3);
    const palvex::test::ContextPtr curveContext(new RkTopoContext);
    RkgCountedPtr<RkCurve> curve(new RkCurve(line.GetPointer(), curveContext.GetPointer()));
    RkgCountedPtr<RkCurve> curveCopy(new RkCurve(other.GetPointer()));
    // The curve holds `line` itself, so a different pointer after the store means the geometry was
    // exchanged.
    ASSERT_EQ(curve->GetCurve(), line.GetPointer());
    xk.writtenCurves.Append(Written(curve.GetPointer()));
    xk.curveCopies.Append(Counted(curveCopy.GetPointer()));

    // A wire body and its copy, each with a wire edge.
    const palvex::test::ContextPtr context(new RkTopoContext);
    RkgCountedPtr<RkSingleWireBody> wire(new RkSingleWireBody());
    ASSERT_EQ(wire->SetTopoContext(context), 0);
    RkgCountedPtr<RkWireEdge> edge(new RkWireEdge());
    edge->SetCurve(line.GetPointer());
    ASSERT_EQ(wire->SetWireEdge(edge), 0);
    RkgCountedPtr<RkSingleWireBody> wireCopy(new RkSingleWireBody());
    RkgCountedPtr<RkWireEdge> copyEdge(new RkWireEdge());
    copyEdge->SetCurve(other.GetPointer());
    ASSERT_EQ(wireCopy->SetWireEdge(copyEdge), 0);
    xk.writtenWireBodies.Append(Written(wire.GetPointer()));
    xk.wireBodyCopies.Append(Counted(wireCopy.GetPointer()));
    // Both flags start at 0; the 1 found later is the store's doing.
    ASSERT_EQ(context->GetNoSwapFlag(), 0);
    ASSERT_EQ(curveContext->GetNoSwapFlag(), 0);

    EXPECT_EQ(xk.StoreReadBackCopies(), 0);
    EXPECT_EQ(curve->GetCurve(), other.GetPointer());
    EXPECT_EQ(curveContext->GetNoSwapFlag(), 1) << "the curve's context: read compressed";
    // The wire body's own edge stays and only its curve changes, from `line` to `other`.
    EXPECT_EQ(edge->Curve().GetPointer(), other.GetPointer());
    EXPECT_EQ(context->GetNoSwapFlag(), 1) << "the wire body's context: read compressed";
}

// With all lists empty the store still answers 0, and a model it was never told of keeps its body
// and ownership.
TEST_F(XKReadBackCopies, WithoutEntriesNothingChanges) {
    ModelCube held;
    RkXKSerialization xk;
    EXPECT_EQ(xk.StoreReadBackCopies(), 0);
    EXPECT_EQ(held.model->GetBrepData(), held.cube.data.GetPointer());
    EXPECT_EQ(held.cube.data->GetOwner(), held.model.GetPointer());
}
