/*
 * Checks the bookkeeping of the single topology classes: which type ids an object answers to, how
 * bodies and their context track each other, how loops follow the surface of their face, and which
 * arguments are refused. Ownership is read from reference counts, so the order in which a test
 * releases or moves its pointers matters. The tests share no state and build their objects
 * directly or with the support builders.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

TEST(RkTopologyKinds, EachClassAcceptsItsOwnIdAndItsBasesOnly) {
    struct Case {
        const char* name;
        std::unique_ptr<RkgCountedObjectWithType> object;
        std::uint32_t type;
        std::uint32_t prcType;
        // An id the object must deny. Edge and wire edge name each other here, so neither can pass
        // for the other, and a single wire body must not pass for a wire body.
        std::uint32_t refused;
    };
    Case cases[] = {
        {"face", std::make_unique<RkFace>(), kRkFaceType, 149, kRkBodyType},
        {"loop", std::make_unique<RkLoop>(), kRkLoopType, 148, kRkFaceType},
        {"coedge", std::make_unique<RkCoEdge>(), kRkCoEdgeType, 147, kRkEdgeType},
        {"edge", std::make_unique<RkEdge>(), kRkEdgeType, 146, kRkWireEdgeType},
        {"wire edge", std::make_unique<RkWireEdge>(), kRkWireEdgeType, 145, kRkEdgeType},
        {"shell", std::make_unique<RkShell>(), kRkShellType, 150, kRkConnexType},
        {"connex", std::make_unique<RkConnex>(), kRkConnexType, 151, kRkShellType},
        {"B-rep data", std::make_unique<RkBrepData>(), kRkBrepDataType, 154, kRkWireBodyType},
        {"single wire body", std::make_unique<RkSingleWireBody>(), kRkSingleWireBodyType, 153, kRkWireBodyType},
        {"wire body", std::make_unique<RkWireBody>(), kRkWireBodyType, 157, kRkBrepDataType},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->GetType(), c.type) << c.name;
        EXPECT_EQ(c.object->GetPRCType(), c.prcType) << c.name;
        for (const std::uint32_t base : {c.type, kRkTopoItemType, kRkStepType, kRkMemoryManageableObjectType}) {
            EXPECT_TRUE(c.object->IsOfType(base)) << c.name << " " << base;
        }
        EXPECT_FALSE(c.object->IsOfType(c.refused)) << c.name;
        // Of the ten kinds only these three are bodies; the other seven must deny the body id.
        const bool isBody = c.type == kRkBrepDataType || c.type == kRkSingleWireBodyType || c.type == kRkWireBodyType;
        EXPECT_EQ(c.object->IsOfType(kRkBodyType), isBody) << c.name;
    }
    const RkTopoContext context;
    EXPECT_EQ(context.GetType(), kRkTopoContextType);
    EXPECT_EQ(context.GetPRCType(), 141u);
    EXPECT_TRUE(context.IsOfType(kRkPRCBaseType));
    EXPECT_FALSE(context.IsOfType(kRkTopoItemType));
}

TEST(RkTopoContext, BodiesJoinOnceLeaveOnMoveOrDestructionAndKeepTheContextAlive) {
    // The raw pointer lets the test look at the context after its counted pointer has let go. It
    // is valid only while the body still holds the context.
    RkTopoContext* const first = new RkTopoContext;
    ContextPtr firstHeld(first);
    const ContextPtr second(new RkTopoContext);
    auto body = std::make_unique<RkWireBody>();

    ASSERT_EQ(body->SetTopoContext(firstHeld), 0);
    ASSERT_EQ(body->SetTopoContext(firstHeld), 0) << "the own context again";
    EXPECT_EQ(first->AddBody(body.get()), 0) << "a listed body is accepted";
    EXPECT_EQ(first->Bodies().size, 1u);
    EXPECT_EQ(second->AddBody(body.get()), -1) << "a body of another context";
    EXPECT_EQ(second->RemoveBody(body.get()), -1) << "a body that is not listed";

    // From here on the body's reference is the last one, so the context must survive this release.
    firstHeld.Release();
    EXPECT_EQ(first->GetReferenceCount(), 1u) << "the body alone holds its context";
    // The move gives up the last reference to the first context, so the raw pointer to it must not
    // be used after this line.
    ASSERT_EQ(body->SetTopoContext(second), 0);
    EXPECT_EQ(body->TopoContext().GetPointer(), second.GetPointer());
    EXPECT_EQ(second->Bodies().size, 1u);

    // A null context detaches the body, which also has to take it off the list of the context it
    // leaves.
    ASSERT_EQ(body->SetTopoContext(ContextPtr()), 0);
    EXPECT_TRUE(body->TopoContext().IsNull());
    EXPECT_EQ(second->Bodies().size, 0u);

    ASSERT_EQ(body->SetTopoContext(second), 0);
    body.reset();
    EXPECT_EQ(second->Bodies().size, 0u) << "a destroyed body leaves the list";
    // The one reference left is the test's own, so the destroyed body gave its reference back too.
    EXPECT_EQ(second->GetReferenceCount(), 1u);
}

TEST(RkFace, ChangingTheSurfaceReattachesEveryLoop) {
    const SurfacePtr first = Plane(0.0);
    const SurfacePtr second = Plane(1.0);
    const LoopPtr outer = Loop({});
    const LoopPtr inner = Loop({});
    const FacePtr face = Face(first.GetPointer(), {outer});
    face->AddLoop(inner);
    EXPECT_EQ(outer->GetSurface(), first.GetPointer());
    EXPECT_EQ(inner->GetSurface(), first.GetPointer()) << "a loop added later takes the surface";

    face->SetSurface(second);
    EXPECT_EQ(face->Surface().GetPointer(), second.GetPointer());
    EXPECT_EQ(outer->GetSurface(), second.GetPointer());
    EXPECT_EQ(inner->GetSurface(), second.GetPointer());
    // One reference is the test's own pointer, so neither the face nor its loops still hold the
    // old surface.
    EXPECT_EQ(first->GetReferenceCount(), 1u) << "the old surface was released";

    face->SetSurface(SurfacePtr());
    EXPECT_EQ(outer->GetSurface(), nullptr);
    // A null loop is refused by an exception and not by a status. The list must be unchanged
    // afterwards, with just the two loops from above.
    EXPECT_THROW(face->AddLoop(LoopPtr()), RkStrongAssertFailed);
    EXPECT_EQ(face->Loops().size, 2u);
}

TEST(RkLoop, CoEdgesAreListedOnceAndPointBackToTheirLoop) {
    const LoopPtr loop(new RkLoop);
    const CoEdgePtr coedge(new RkCoEdge);
    EXPECT_EQ(loop->AddCoEdge(CoEdgePtr()), 200);
    EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    // Adding a listed coedge again reports success but does not append it: of the three calls, one
    // null and two with the same coedge, a single entry remains.
    EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    EXPECT_EQ(loop->CoEdges().size, 1u);
    EXPECT_EQ(coedge->GetLoop(), loop.GetPointer());
}

TEST(RkShell, RefusesAnOrientationOtherThanZeroOneOrTwo) {
    const ShellPtr shell(new RkShell);
    const FacePtr face(new RkFace);
    for (const std::uint8_t orientation : {0, 1, 2}) {
        EXPECT_EQ(shell->AddFace(face, orientation), 0) << int(orientation);
    }
    EXPECT_EQ(shell->AddFace(face, 3), -1);
    // The same face is listed three times, as a shell does not fold repeated faces the way a loop
    // folds coedges. The refused fourth call must leave both arrays at three, because face i and
    // byte i belong together.
    EXPECT_EQ(shell->Faces().size, 3u);
    EXPECT_EQ(shell->FaceOrientations().size, 3u);
    EXPECT_TRUE(RkShell().IsClosed());
    EXPECT_FALSE(RkShell(0).IsClosed());
}

TEST(RkWireBody, ModifiableWireEdgesClearBit7AndTheReadFormsDoNot) {
    // 0x80 is bit 7 alone, so the context starts with the behaviour bit set. Both bodies join it,
    // which lets one body's change be seen through the other's context.
    const ContextPtr context(new RkTopoContext(0x80));
    RkSingleWireBody single;
    RkWireBody multiple;
    ASSERT_EQ(single.SetTopoContext(context), 0);
    ASSERT_EQ(multiple.SetTopoContext(context), 0);
    single.SetFlagBit7(true);
    multiple.SetFlagBit7(true);

    (void)static_cast<const RkSingleWireBody&>(single).WireEdge();
    (void)static_cast<const RkWireBody&>(multiple).WireEdges();
    EXPECT_TRUE(context->IsBehaviourBit7Set());
    EXPECT_TRUE(single.IsFlagBit7Set());

    // Calling the non-const form is what clears the bits, on this body and on the shared context.
    // The other body keeps its own flag until its own list is opened for change below.
    single.WireEdge() = RkgCountedPtr<RkWireEdge>(new RkWireEdge);
    EXPECT_FALSE(context->IsBehaviourBit7Set());
    EXPECT_FALSE(single.IsFlagBit7Set());
    EXPECT_TRUE(multiple.IsFlagBit7Set());
    multiple.WireEdges().Append(single.WireEdge());
    EXPECT_FALSE(multiple.IsFlagBit7Set());
    EXPECT_EQ(single.WireEdge()->GetReferenceCount(), 2u) << "a wire edge shared by two bodies";
}
