/*
 * Exercises the two wire body kinds: how they are created, edited, emptied, swapped and trimmed. A
 * body and its context refer to each other, the body by a counted pointer and the context by an
 * entry in its body list, so the tests check both sides after a change. Editing also marks the
 * context as modified and clears the bit 7 flags. Several tests therefore put those marks into a
 * known state just before the call they examine.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkTypeIds.h"
#include "support/TopologyBuilders.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

namespace {

using SingleWireBodyPtr = RkgCountedPtr<RkSingleWireBody>;
using WireBodyPtr = RkgCountedPtr<RkWireBody>;
using WireEdgePtr = RkgCountedPtr<RkWireEdge>;

// Create must return the body with count 0, leaving ownership to the caller. If the pointer is
// null, the conditional yields 1, so the count check fails without dereferencing it. The returned
// counted pointer is the first owner.
SingleWireBodyPtr NewSingleWireBody(RkTopoContext* context, std::uint8_t behaviour) {
    RkSingleWireBody* raw = nullptr;
    EXPECT_EQ(RkSingleWireBody::Create(context, behaviour, raw), 0);
    EXPECT_NE(raw, nullptr);
    EXPECT_EQ(raw != nullptr ? raw->GetReferenceCount() : 1u, 0u) << "handed out with count 0";
    return SingleWireBodyPtr(raw);
}

// The default interval is unset, so the edge stands for its whole curve until SetInterval is
// called.
WireEdgePtr WireEdgeOn(const CurvePtr& curve) { return WireEdgePtr(new RkWireEdge(curve.GetPointer(), Interval())); }

}  // namespace

TEST(RkWireBodies, CreateJoinsAContextOfTheBehaviourOrRefusesAnother) {
    struct Case {
        const char* name;
        bool givenContext;
        std::uint8_t contextBehaviour;
        std::uint8_t asked;
        std::int32_t status;
    };
    const Case cases[] = {
        {"no context: a new one", false, 0, 9, 0},
        {"a context of that behaviour", true, 9, 9, 0},
        {"a context of another behaviour", true, 8, 9, -1},
    };
    for (const Case& c : cases) {
        const ContextPtr context(c.givenContext ? new RkTopoContext(c.contextBehaviour) : nullptr);
        // A dummy non-null value, so that a refused Create is seen to write null. The counted
        // pointers below could not take this value as it stands.
        RkSingleWireBody* single = reinterpret_cast<RkSingleWireBody*>(1);
        RkWireBody* multiple = reinterpret_cast<RkWireBody*>(1);
        EXPECT_EQ(RkSingleWireBody::Create(context.GetPointer(), c.asked, single), c.status) << c.name;
        EXPECT_EQ(RkWireBody::Create(context.GetPointer(), c.asked, multiple), c.status) << c.name;
        // Wrapped before the status is looked at, so the bodies are released on both the refused
        // and the accepted path.
        const SingleWireBodyPtr singleHeld(single);
        const WireBodyPtr multipleHeld(multiple);
        if (c.status != 0) {
            EXPECT_EQ(single, nullptr) << c.name;
            EXPECT_EQ(multiple, nullptr) << c.name;
            if (context) {
                // A refused body must not stay behind in the list of the context it was denied.
                EXPECT_EQ(context->Bodies().size, 0u) << c.name;
            }
            continue;
        }
        ASSERT_NE(single, nullptr) << c.name;
        ASSERT_NE(multiple, nullptr) << c.name;
        EXPECT_EQ(single->Behaviour(), c.asked) << c.name;
        EXPECT_EQ(multiple->Behaviour(), c.asked) << c.name;
        if (context) {
            EXPECT_EQ(single->TopoContext().GetPointer(), context.GetPointer()) << c.name;
            // Both kinds join the same context and are both listed there.
            EXPECT_EQ(context->Bodies().size, 2u) << c.name;
        } else {
            // Without a given context the two calls do not share one: each body gets its own.
            EXPECT_NE(single->TopoContext().GetPointer(), multiple->TopoContext().GetPointer()) << c.name;
        }
    }
}

TEST(RkSingleWireBody, IsEmptyWithoutWireEdgeUnlessItsContextIsSwappedOut) {
    const SingleWireBodyPtr body = NewSingleWireBody(nullptr, 0);
    EXPECT_EQ(body->GetPRCCompressedType(), 155u);
    EXPECT_EQ(RkWireBody().GetPRCCompressedType(), 140u);
    EXPECT_TRUE(body->IsEmpty());
    // The body has no edge yet, so the change from empty to not empty comes from this flag alone.
    // The flag is restored before the edge is set, which makes the later answer depend on the
    // edge.
    SetEntityInMemoryFlag(*body->TopoContext(), false);
    EXPECT_FALSE(body->IsEmpty()) << "a swapped-out body is not read back to tell";
    SetEntityInMemoryFlag(*body->TopoContext(), true);
    ASSERT_EQ(body->SetWireEdge(WireEdgeOn(Line3d())), 0);
    EXPECT_FALSE(body->IsEmpty());
    EXPECT_TRUE(RkSingleWireBody().IsEmpty()) << "no context, no edge";

    RkgArray<RkgCurve*> curves;
    curves.Append(body->WireEdge()->Curve().GetPointer());
    EXPECT_EQ(body->ClearArray(curves), 0);
    EXPECT_EQ(curves.size, 0u);
}

TEST(RkWireBody, SetWireEdgeOutsideTheListRefusesAfterMarkingTheContext) {
    // 0x80 is bit 7 of the behaviour byte, the bit that the refused call below is expected to
    // clear.
    const ContextPtr context(new RkTopoContext(0x80));
    RkWireBody* raw = nullptr;
    ASSERT_EQ(RkWireBody::Create(context.GetPointer(), 0x80, raw), 0);
    const WireBodyPtr body(raw);
    for (double y : {0.0, 1.0, 2.0}) {
        ASSERT_EQ(body->AddWireEdge(WireEdgeOn(Line3d(y))), 0);
    }
    EXPECT_EQ(body->NumberOfWireEdges(), 3u);
    // Adding edges is an edit too, so the marks are reset here. Whatever differs afterwards was
    // done by the one SetWireEdge call that follows.
    SetEntityModified(*context, false);
    context->SetBehaviourBit7(true);
    body->SetFlagBit7(true);

    const WireEdgePtr replacement = WireEdgeOn(Line3d(5.0));
    // With three edges the valid indices are 0 to 2, so 3 is the first one outside. The call
    // returns -1 and leaves the list alone, yet the context is already marked and the flags are
    // cleared: callers cannot take a refusal to mean that nothing changed.
    EXPECT_EQ(body->SetWireEdge(3, replacement), -1);
    EXPECT_TRUE(IsEntityModified(*context));
    EXPECT_FALSE(context->IsBehaviourBit7Set());
    EXPECT_FALSE(body->IsFlagBit7Set());
    EXPECT_EQ(body->NumberOfWireEdges(), 3u);

    EXPECT_EQ(body->SetWireEdge(1, replacement), 0);
    // The replacement itself is stored, not a copy of it.
    EXPECT_EQ(body->WireEdges().data[1].GetPointer(), replacement.GetPointer());
    EXPECT_TRUE(RkWireBody().IsEmpty()) << "a wire body answers the base test";
}

TEST(RkSingleWireBody, SwapContentsExchangesEdgesContextsAndFlags) {
    struct Case {
        const char* name;
        bool sharedContext;
    };
    for (const Case& c : {Case{"each in a context only it holds", false}, Case{"one shared context", true}}) {
        SingleWireBodyPtr first = NewSingleWireBody(nullptr, 1);
        SingleWireBodyPtr second =
            NewSingleWireBody(c.sharedContext ? first->TopoContext().GetPointer() : nullptr, 1);
        // Plain pointers add no count, so the reference counts checked below come from the bodies
        // alone: 2 when they share the context, 1 otherwise.
        RkTopoContext* const firstContext = first->TopoContext().GetPointer();
        RkTopoContext* const secondContext = second->TopoContext().GetPointer();
        ASSERT_EQ(firstContext->GetReferenceCount(), c.sharedContext ? 2u : 1u) << c.name;
        const WireEdgePtr firstEdge = WireEdgeOn(Line3d(0.0)), secondEdge = WireEdgeOn(Line3d(1.0));
        first->SetWireEdge(firstEdge);
        second->SetWireEdge(secondEdge);
        // Set on one body only, so that the swap of the flags can be seen.
        first->SetFlagBit7(true);

        EXPECT_EQ(first->SwapContents(*second), 0) << c.name;

        // With a shared context both pointers are equal and these two checks hold trivially; the
        // separate case is the one that proves the exchange.
        EXPECT_EQ(first->TopoContext().GetPointer(), secondContext) << c.name;
        EXPECT_EQ(second->TopoContext().GetPointer(), firstContext) << c.name;
        EXPECT_EQ(static_cast<const RkSingleWireBody&>(*first).WireEdge().GetPointer(), secondEdge.GetPointer());
        EXPECT_EQ(static_cast<const RkSingleWireBody&>(*second).WireEdge().GetPointer(), firstEdge.GetPointer());
        EXPECT_FALSE(first->IsFlagBit7Set()) << c.name;
        EXPECT_TRUE(second->IsFlagBit7Set()) << c.name;
        // Swapping within one context must neither drop a body from the list nor enter it twice.
        if (c.sharedContext) {
            EXPECT_EQ(firstContext->Bodies().size, 2u) << c.name;
        } else {
            ASSERT_EQ(firstContext->Bodies().size, 1u) << c.name;
            ASSERT_EQ(secondContext->Bodies().size, 1u) << c.name;
            // The lists have to follow the exchange. Otherwise a context would name a body that no
            // longer uses it.
            EXPECT_EQ(firstContext->Bodies().data[0], second.GetPointer()) << c.name;
            EXPECT_EQ(secondContext->Bodies().data[0], first.GetPointer()) << c.name;
            EXPECT_EQ(firstContext->GetReferenceCount(), 1u) << c.name << ": held by its new body alone";
        }
    }
}

TEST(RkSingleWireBody, TrimCurveToIntervalRestrictsACopyOfATrimmedEdge) {
    const SingleWireBodyPtr body = NewSingleWireBody(nullptr, 0);
    RkTopoContext& context = *body->TopoContext();
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    const WireEdgePtr whole = WireEdgeOn(line);
    body->SetWireEdge(whole);

    // Known state before the call: even when there is nothing to trim, TrimCurveToInterval marks
    // the context modified and clears bit 7 of the body.
    SetEntityModified(context, false);
    body->SetFlagBit7(true);
    EXPECT_EQ(body->TrimCurveToInterval(1), 0);
    EXPECT_TRUE(IsEntityModified(context));
    EXPECT_FALSE(body->IsFlagBit7Set());
    EXPECT_EQ(static_cast<const RkSingleWireBody&>(*body).WireEdge().GetPointer(), whole.GetPointer())
        << "an untrimmed edge stays";

    const WireEdgePtr trimmed = WireEdgeOn(line);
    // Trims the curve's range of 0 to 10 down to 2 to 5. The body then gets a new edge on a copied
    // curve whose own range is 2 to 5, and the edge's interval is unset because the curve now
    // carries the limits.
    ASSERT_EQ(trimmed->SetInterval(Interval(2, 5)), 0);
    body->SetWireEdge(trimmed);
    EXPECT_EQ(body->TrimCurveToInterval(0), 0);
    const RkWireEdge& copy = *static_cast<const RkSingleWireBody&>(*body).WireEdge();
    EXPECT_NE(&copy, trimmed.GetPointer());
    ASSERT_TRUE(copy.Curve());
    EXPECT_NE(copy.Curve().GetPointer(), line.GetPointer());
    const Interval range = copy.Curve()->GetInterval();
    EXPECT_EQ(range.min, 2.0);
    EXPECT_EQ(range.max, 5.0);
    EXPECT_TRUE(copy.IsIntervalUnset()) << "the copy uses its whole, restricted curve";
    EXPECT_EQ(line->GetInterval().max, 10.0) << "the source curve is untouched";
    // The old edge, still held here, keeps its trim: the body's edge was replaced, not edited.
    EXPECT_EQ(trimmed->StoredInterval().min, 2.0);
}
