/*
 * Checks how a body shares state with its topological context, using a wire body for most cases
 * and B-rep data for the last. Tolerance, scale, behaviour bits and the no-swap flag live in the
 * context, so bodies joined to one context see the same values, and a body without one falls back
 * to defaults or raises. The context in turn lists its bodies, and that list decides whether a
 * body may still change the shared values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

TEST(RkBody, WithoutContextTheDefaultsHoldAndTheContextQueriesRaise) {
    RkWireBody body;
    EXPECT_EQ(body.GetTolerance(), 0.0);
    EXPECT_EQ(body.GetScale(), 1.0);
    // Without a context the setters report success but have nowhere to store the value, so the
    // getters go on giving the defaults.
    EXPECT_EQ(body.SetTolerance(0.5), 0);
    EXPECT_EQ(body.SetScale(3.0), 0);
    EXPECT_EQ(body.GetTolerance(), 0.0);
    EXPECT_EQ(body.GetScale(), 1.0);
    EXPECT_THROW(body.Behaviour(), RkStrongAssertFailed);
    EXPECT_THROW(body.IsBehaviourBit3Set(), RkStrongAssertFailed);
    EXPECT_THROW(body.GetNoSwapFlag(), RkStrongAssertFailed);
    EXPECT_TRUE(body.IsEmpty());
    EXPECT_EQ(body.GetPRCCompressedType(), 140u);
}

TEST(RkBody, ASharedContextsToleranceAndScaleCanOnlyBeConfirmed) {
    // 0x0A has bits 1 and 3 set, which is what the four behaviour queries below must find.
    const ContextPtr context(new RkTopoContext(0x0A));
    RkWireBody first, second;
    ASSERT_EQ(first.SetTopoContext(context), 0);
    EXPECT_EQ(first.SetScale(2.0), 0) << "alone in its context";
    EXPECT_EQ(context->GetScale(), 2.0);
    EXPECT_EQ(first.SetTolerance(0.002), 0);
    // While the body is alone, the tolerance may be lowered as well as raised.
    EXPECT_EQ(first.SetTolerance(0.001), 0);

    ASSERT_EQ(second.SetTopoContext(context), 0);
    EXPECT_EQ(first.SetTolerance(0.001), 0);
    EXPECT_EQ(second.SetTolerance(0.001), 0);
    EXPECT_EQ(second.SetTolerance(0.002), -1);
    // NaN compares unequal to every number, so it can never confirm the stored tolerance.
    EXPECT_EQ(second.SetTolerance(std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(first.SetScale(2.0), 0);
    EXPECT_EQ(first.SetScale(1.0), -1);
    EXPECT_EQ(context->GetTolerance(), 0.001);
    EXPECT_EQ(first.GetScale(), 2.0);

    EXPECT_EQ(first.Behaviour(), 0x0A);
    EXPECT_FALSE(first.IsBehaviourBit0Set());
    EXPECT_TRUE(first.IsBehaviourBit1Set());
    EXPECT_FALSE(first.IsBehaviourBit2Set());
    EXPECT_TRUE(first.IsBehaviourBit3Set());
    context->SetNoSwapFlag(1);
    EXPECT_EQ(second.GetNoSwapFlag(), 1);
}

TEST(RkBody, InitAndSetTopoContext) {
    RkWireBody body;
    const ContextPtr one(new RkTopoContext(1));
    // The behaviour asked for must match that of the given context, here 0 against 1; on a
    // mismatch the body stays without a context and is not listed.
    EXPECT_EQ(body.InitTopoContext(one.GetPointer(), 0), -1);
    EXPECT_TRUE(body.TopoContext().IsNull());
    EXPECT_EQ(one->Bodies().size, 0u);

    EXPECT_EQ(body.InitTopoContext(one.GetPointer(), 1), 0);
    EXPECT_EQ(body.TopoContext().GetPointer(), one.GetPointer());
    EXPECT_EQ(one->Bodies().size, 1u);
    EXPECT_EQ(body.SetTopoContext(one), 0);
    EXPECT_EQ(one->Bodies().size, 1u) << "its own context changes nothing";
    EXPECT_EQ(body.SetTopoContext(ContextPtr()), 0);
    EXPECT_TRUE(body.TopoContext().IsNull());
    EXPECT_EQ(one->Bodies().size, 0u);

    RkWireBody fresh;
    // With no context given, one is made with the behaviour asked for.
    EXPECT_EQ(fresh.InitTopoContext(nullptr, 6), 0);
    ASSERT_FALSE(fresh.TopoContext().IsNull());
    EXPECT_EQ(fresh.Behaviour(), 6);
    EXPECT_EQ(fresh.TopoContext()->GetReferenceCount(), 1u) << "the body alone holds its new context";
}

TEST(RkBody, ModifyingAccessorsMarkTheContextAndClearBit7) {
    const ContextPtr context(new RkTopoContext(0x80));
    const BrepPtr data = Brep(context, {Face(Plane().GetPointer())});
    data->SetFlagBit7(true);
    // Cleared last, because building the data may itself have marked the context.
    SetEntityModified(*context, false);
    (void)data->FaceCount();
    EXPECT_FALSE(IsEntityModified(*context)) << "a reading accessor leaves it clear";
    EXPECT_TRUE(context->IsBehaviourBit7Set());

    // A real change marks the context modified and takes bit 7 from both the context and the body.
    ASSERT_EQ(data->AddConnex(Connex({})), 0);
    EXPECT_TRUE(IsEntityModified(*context));
    EXPECT_FALSE(context->IsBehaviourBit7Set());
    EXPECT_FALSE(data->IsFlagBit7Set());
}
