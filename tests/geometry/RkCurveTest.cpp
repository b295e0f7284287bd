/*
 * Checks the item that presents a geometric curve but reaches it through a body with a single wire
 * edge. Because the curve, the topology context and the scale are reached through that body,
 * replacing the body or the edge's geometry changes what the item answers. Reference counts show
 * who holds the line at each step. The rest covers which tessellations are accepted, what a copy
 * takes along and how the bounding box follows from the curve.
 */
#include "geometry/RkCurve.h"

#include <gtest/gtest.h>

#include "rkgeom/curves/RkgLine.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

// Each call makes a new line whose first holder is the returned pointer, so counts in the tests
// start from 1.
RkgCountedPtr<RkgCurve> Line() { return RkgCountedPtr<RkgCurve>(new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0))); }

}  // namespace

TEST(RkCurve, KindTestClimbsTheItemChain) {
    const RkCurve curve;
    EXPECT_EQ(curve.GetType(), 1000052u);
    EXPECT_EQ(curve.GetPRCType(), 233u);
    // The item's own kind comes first, followed by kinds it derives from; the second list holds
    // kinds it must deny.
    for (const std::uint32_t kind : {1000052u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(curve.IsOfType(kind)) << kind;
    }
    for (const std::uint32_t kind : {1000051u, 1000064u, 1000065u, 1000067u}) {
        EXPECT_FALSE(curve.IsOfType(kind)) << kind;
    }
}

TEST(RkCurve, HoldsItsCurveThroughItsSingleWireBody) {
    const RkgCountedPtr<RkgCurve> line = Line();
    RkCurve curve(line.GetPointer());
    EXPECT_FALSE(curve.IsEmpty());
    EXPECT_EQ(curve.GetCurve(), line.GetPointer());
    // The two holders are the test's pointer and the wire edge inside the body.
    EXPECT_EQ(line->GetReferenceCount(), 2u);
    ASSERT_TRUE(*curve.SingleWireBody());
    // SingleWireBody answers a pointer to the counted pointer, not the body itself: the first star
    // reaches the holder, the second the body.
    RkSingleWireBody& body = **curve.SingleWireBody();
    EXPECT_EQ(body.GetOwner(), nullptr) << "a body the constructor made records no owner";
    ASSERT_TRUE(body.TopoContext());
    EXPECT_EQ(body.Behaviour(), 0);
    EXPECT_TRUE(static_cast<const RkSingleWireBody&>(body).WireEdge()->IsIntervalUnset());

    // Walks swap the geometry through the body's wire edge.
    const RkgCountedPtr<RkgCurve> other = Line();
    body.WireEdge()->SetCurve(other.GetPointer());
    // The item sees the swap at once because it asks the edge for the curve and keeps no pointer
    // of its own. The old line is released, which the next check confirms.
    EXPECT_EQ(curve.GetCurve(), other.GetPointer());
    EXPECT_EQ(line->GetReferenceCount(), 1u);

    // Setting null removes the whole body, not just the edge's curve, so the last reference apart
    // from the test's goes as well.
    EXPECT_EQ(curve.SetCurve(nullptr), 0u);
    EXPECT_TRUE(curve.IsEmpty());
    EXPECT_FALSE(*curve.SingleWireBody());
    EXPECT_EQ(other->GetReferenceCount(), 1u);

    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext(9));
    const RkCurve placed(line.GetPointer(), context.GetPointer());
    // A context passed in is used as it stands; without one, as above, the constructor supplies
    // its own.
    EXPECT_EQ(placed.SingleWireBody()->GetPointer()->TopoContext().GetPointer(), context.GetPointer());
}

TEST(RkCurve, BaseTessellationTakesOnlyWireTessellations) {
    RkCurve curve;
    const RkgCountedPtr<RkBaseTessData> wire(new Rk3DWireTessData);
    const RkgCountedPtr<RkBaseTessData> plain(new RkBaseTessData);

    // 200 is the refusal of a tessellation that is not a wire tessellation.
    EXPECT_EQ(curve.SetBaseTessData(plain.GetPointer()), 200u);
    EXPECT_EQ(curve.BaseTessData(), nullptr);
    EXPECT_EQ(curve.SetBaseTessData(wire.GetPointer()), 0u);
    EXPECT_EQ(curve.BaseTessData(), wire.GetPointer());
    EXPECT_EQ(wire->GetReferenceCount(), 2u);
    // A refused kind leaves the stored one.
    EXPECT_EQ(curve.SetBaseTessData(plain.GetPointer()), 200u);
    EXPECT_EQ(curve.BaseTessData(), wire.GetPointer());

    // Null is not refused like a wrong kind: it empties the slot and reports success. Removing
    // from a slot that is already empty succeeds too.
    EXPECT_EQ(curve.SetBaseTessData(nullptr), 0u);
    EXPECT_EQ(curve.BaseTessData(), nullptr);
    EXPECT_EQ(wire->GetReferenceCount(), 1u);
    EXPECT_EQ(curve.RemoveBaseTessData(), 0u);
}

TEST(RkCurve, CopiesOwnAWireBodyOfTheirOwnButNotTheTessellation) {
    const RkgCountedPtr<RkgCurve> line = Line();
    RkCurve curve(line.GetPointer());
    curve.SetBaseTessData(new Rk3DWireTessData);
    curve.SetSpecificBaseData(new RkSpecificBaseData());
    // Sets the top bit together with bit 0. Copies keep 0x0001 alone, so the top bit is not
    // carried over.
    curve.GetSpecificBaseData()->SetBehaviour(0x8001);
    // For this item a shallow copy goes as deep as a clone, so both are held to the same checks.
    for (RkRepresentationItem* raw : {curve.Clone(), curve.ShallowCopy()}) {
        const RkgCountedPtr<RkRepresentationItem> copy(raw);
        ASSERT_TRUE(copy->IsOfType(1000052));
        const auto& copied = static_cast<const RkCurve&>(*copy);
        const RkSingleWireBody* const body = copied.SingleWireBody()->GetPointer();
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body, curve.SingleWireBody()->GetPointer());
        // A copied body records the copy as its owner, whereas a body made by the constructor has
        // none.
        EXPECT_EQ(body->GetOwner(), &copied);
        EXPECT_NE(body->TopoContext().GetPointer(), curve.SingleWireBody()->GetPointer()->TopoContext().GetPointer());
        ASSERT_NE(copied.GetCurve(), nullptr);
        EXPECT_NE(copied.GetCurve(), line.GetPointer()) << "the copied wire edge holds a clone";
        EXPECT_EQ(copied.BaseTessData(), nullptr);
        ASSERT_NE(copied.GetSpecificBaseData(), nullptr);
        EXPECT_EQ(copied.GetSpecificBaseData()->GetBehaviour(), 0x0001);
    }
    // Still the test and the source's edge: the copies cloned the line instead of adding
    // references to it.
    EXPECT_EQ(line->GetReferenceCount(), 2u);
    const RkCurve empty;
    const RkgCountedPtr<RkRepresentationItem> emptyCopy(empty.Clone());
    EXPECT_TRUE(emptyCopy->IsEmpty());
    // The item's box is its curve's own over the edge's interval (scale 1).
    Interval range;
    curve.GetTrimInterval(range);
    Box3 expected;
    const std::int32_t status = line->ComputeBoundingBox(range, expected);
    double box[6] = {};
    EXPECT_EQ(curve.ComputeBoundingBox(box, 0), static_cast<std::uint32_t>(status));
    // The box is compared only when the curve could compute one. Its six values are the minimum
    // corner followed by the maximum corner, so index 0 is the smallest X and index 4 the largest
    // Y.
    if (status == 0) {
        EXPECT_EQ(box[0], expected.min.x);
        EXPECT_EQ(box[4], expected.max.y);
    }
}

// The writers ask the scale and the reference resolution stores the body by
// these names; both act on the curve's own body.
TEST(RkCurve, TheScaleAndTheBodyHolderAnswerUnderTheWritersNames) {
    // With no body to ask, the scale reads as 1.
    RkCurve bare;
    EXPECT_EQ(bare.GetScale(), 1.0);
    const RkgCountedPtr<RkgCurve> line = Line();
    RkCurve curve(line.GetPointer());
    ASSERT_EQ(curve.SetScale(2.5), 0u);
    EXPECT_EQ(curve.GetScale(), 2.5);
    EXPECT_EQ(curve.GetScale(), curve.CurrentScale());

    // A body stored through the holder becomes the curve's body.
    const RkCurve source(Line().GetPointer());
    *curve.UnderlyingCurve() = *source.SingleWireBody();
    EXPECT_EQ(curve.GetCurve(), source.GetCurve());
    // The scale belongs to the body, not to the item: the 2.5 set above left with the old body,
    // and the one stored now brings its own 1.
    EXPECT_EQ(curve.GetScale(), 1.0);
    *curve.UnderlyingCurve() = nullptr;
    EXPECT_TRUE(curve.IsEmpty());
}
