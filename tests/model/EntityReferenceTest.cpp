/*
 * Checks how references to entities report their kind, copy themselves and carry a coordinate
 * system. Systems reach a reference in two ways: SetCoordinateSystem stores the given object
 * itself, while AssignCoordinateSystem looks up or makes a shared entry and returns that.
 * Transform builds on the second way, so it has to leave an entry alone that other holders may
 * use. Shift supplies the translations and Origin reads back where a system puts the zero point.
 */
#include "geometry/references/RkStepEntityReference.h"

#include <vector>

#include <gtest/gtest.h>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkPoint.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::SessionTest;
using CountedSystem = RkgCountedPtr<RkCoordinateSystem>;

// Gives the tests that call AssignCoordinateSystem or Transform a session to run in; the kind and
// copy tests do without one and use plain TEST.
class EntityReference : public SessionTest {};

// Makes a pure translation: the placement keeps the X and Y axes unturned and the scale is 1.0.
// The result is a raw new object, so the caller must hand it to an owner at once, such as a
// coordinate system or a counted pointer.
RkCartesianTransformation3d* Shift(double x, double y, double z) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, y, z), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// Sending (0, 0, 0) through the matrix leaves just its translation, so a system made from Shift(0,
// 5, 0) gives y = 5.
Point3 Origin(const RkCoordinateSystem& system) {
    RkMatrix m;
    EXPECT_EQ(system.GetMatrix(m), 0u);
    return m * Point3(0, 0, 0);
}

}  // namespace

TEST(RkStepEntityReference, KindTestsAndPRCTypesOfTheReferenceFamily) {
    const RkgCountedPtr<RkStep> reference(new RkStepEntityReference());
    const RkgCountedPtr<RkStep> extended(new RkStepExtendedEntityReference());
    const RkgCountedPtr<RkStep> markupLink(new RkMarkupLinkedItem());
    // The accepted ids show a nested family: the markup link also passes as the extended reference
    // 1000604, and that one as the plain reference 1000903. The refused ids check that the
    // relation doesn't run the other way. The PRC type is not inherited along with the kind, as
    // the extended reference reports 0 between 203 and 204.
    const struct {
        const RkStep* object;
        std::uint32_t type;
        std::uint32_t prcType;
        std::vector<std::uint32_t> accepted;
        std::vector<std::uint32_t> refused;
    } cases[] = {
        {reference.GetPointer(), 1000903, 203, {1000903, 1000041, 1000040}, {1000604, 1000603}},
        {extended.GetPointer(), 1000604, 0, {1000604, 1000903, 1000041, 1000040}, {1000603}},
        {markupLink.GetPointer(), 1000603, 204, {1000603, 1000604, 1000903, 1000041, 1000040}, {1000601}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.object->GetType(), c.type);
        EXPECT_EQ(c.object->GetPRCType(), c.prcType);
        for (const std::uint32_t type : c.accepted) {
            EXPECT_TRUE(c.object->IsOfType(type)) << type;
        }
        for (const std::uint32_t type : c.refused) {
            EXPECT_FALSE(c.object->IsOfType(type)) << type;
        }
    }
}

TEST(RkStepEntityReference, CopySharesTheEntitiesAndKeepsTheCoordinateSystem) {
    const RkgCountedPtr<RkMarkup> entity(new RkMarkup());
    const RkgCountedPtr<RkMarkup> context(new RkMarkup());
    const CountedSystem system(new RkCoordinateSystem(Shift(1, 2, 3)));
    RkStepExtendedEntityReference source(entity.GetPointer(), context.GetPointer());
    source.SetCoordinateSystem(system.GetPointer());
    source.SetName(u"ref");
    {
        // Each entity has one count from its local pointer and one from source, so the copy raises
        // it to 3. Leaving the block must bring it back to 2, which shows that the copy takes and
        // releases counts of its own.
        const RkStepExtendedEntityReference copy(source);
        EXPECT_EQ(copy.GetReferencedEntity(), entity.GetPointer());
        EXPECT_EQ(copy.GetSecondTarget(), context.GetPointer());
        EXPECT_EQ(copy.GetCoordinateSystem(), system.GetPointer());
        EXPECT_EQ(copy.GetNameCopy(), RkString(u"ref"));
        EXPECT_EQ(entity->GetReferenceCount(), 3u);
        EXPECT_EQ(context->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(entity->GetReferenceCount(), 2u);
    EXPECT_EQ(context->GetReferenceCount(), 2u);
}

TEST_F(EntityReference, AssignCoordinateSystemSharesTableEntriesWithItems) {
    RkStepEntityReference first;
    RkStepEntityReference second;
    // A null system and an identity system both give null and leave the reference without a
    // system, so "no placement" has a single form.
    EXPECT_EQ(first.AssignCoordinateSystem(nullptr), nullptr);
    const CountedSystem identity(new RkCoordinateSystem());
    EXPECT_EQ(first.AssignCoordinateSystem(identity.GetPointer()), nullptr);
    EXPECT_EQ(first.GetCoordinateSystem(), nullptr);

    const CountedSystem a(new RkCoordinateSystem(Shift(1, 2, 3)));
    // The two shifts differ by 1e-13 in x and are separate objects, yet b receives the entry made
    // for a. Entries are therefore matched by value within a tolerance, and a point item draws on
    // the same ones as the references.
    const CountedSystem b(new RkCoordinateSystem(Shift(1 + 1e-13, 2, 3)));
    RkCoordinateSystem* const entry = first.AssignCoordinateSystem(a.GetPointer());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(second.AssignCoordinateSystem(b.GetPointer()), entry);
    RkPoint item(Point3(0, 0, 0));
    EXPECT_EQ(item.AssignCoordinateSystem(b.GetPointer()), entry);
}

TEST_F(EntityReference, IdentityTransformChangesNothing) {
    const RkCartesianTransformation3d identity;
    // A reference without a system must stay without one, and must not be given an identity system
    // by the call.
    RkStepEntityReference bare;
    EXPECT_EQ(bare.Transform(identity), 0u);
    EXPECT_EQ(bare.GetCoordinateSystem(), nullptr);

    const CountedSystem system(new RkCoordinateSystem(Shift(4, 0, 0)));
    RkStepEntityReference placed;
    placed.SetCoordinateSystem(system.GetPointer());
    EXPECT_EQ(placed.Transform(identity), 0u);
    EXPECT_EQ(placed.GetCoordinateSystem(), system.GetPointer());
}

TEST_F(EntityReference, TransformMovesToANewEntryAndLeavesTheSharedOneAlone) {
    const RkgCountedPtr<RkCartesianTransformation3d> shift(Shift(0, 5, 0));
    RkStepEntityReference bare;
    // With no system to start from, the shift alone becomes the placement, so y is 5.
    ASSERT_EQ(bare.Transform(*shift), 0u);
    ASSERT_NE(bare.GetCoordinateSystem(), nullptr);
    const Point3 moved = Origin(*bare.GetCoordinateSystem());
    EXPECT_NEAR(moved.y, 5.0, 1e-12);

    RkStepEntityReference placed;
    RkCoordinateSystem* const before = placed.AssignCoordinateSystem(bare.GetCoordinateSystem());
    // The second shift is added to the first, 5 + 5 = 10, and lands in another entry. The old
    // entry must still read 5, or each other holder of it would move too.
    ASSERT_EQ(placed.Transform(*shift), 0u);
    EXPECT_NE(placed.GetCoordinateSystem(), before);
    EXPECT_NEAR(Origin(*placed.GetCoordinateSystem()).y, 10.0, 1e-12);
    EXPECT_NEAR(Origin(*before).y, 5.0, 1e-12);
}
