/*
 * Exercises a coordinate system that pairs an optional transformation of its own with an optional
 * link to a parent system. The helpers at the top hand out new transformations that nobody holds
 * yet, so each goes straight into a counted pointer or a coordinate system. The tests then read
 * the combined result back through the matrix and compare mapped points, object addresses and
 * reference counts, since much of what matters here is who shares which object. The last test
 * works on the session's table of systems, which is shared state and has to be cleared before use.
 */
#include "geometry/RkCoordinateSystem.h"

#include <cmath>

#include <gtest/gtest.h>

#include "session/RkStepSession.h"
#include "geometry/GeometryTestSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

using namespace palvex::test;

namespace {

using CountedSystem = RkgCountedPtr<RkCoordinateSystem>;
using CountedTransformation = RkgCountedPtr<RkTransformation3d>;

// Builds a pure translation with unit scale. The result starts with no holder, so the caller has
// to pass it to something that takes a reference.
RkCartesianTransformation3d* Shift(double x, double y, double z) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, y, z), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

RkCartesianTransformation3d* QuarterTurn() {
    // The cast is unchecked. It relies on CreateFromMatrix answering a pure rotation with the
    // Cartesian class; a matrix with shear comes back as another kind.
    return static_cast<RkCartesianTransformation3d*>(RkTransformation3d::CreateFromMatrix(QuarterTurnZ()));
}

Point3 MapPoint(const RkCoordinateSystem& system, const Point3& p) {
    RkMatrix m;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the point is still mapped with whatever the matrix holds.
    EXPECT_EQ(system.GetMatrix(m), 0u);
    return m * p;
}

}  // namespace

TEST(RkCoordinateSystem, WithoutTransformationGivesANewIdentityEachCall) {
    const RkCoordinateSystem system;
    // Both results stay held to the end of the test. If the first were freed before the second
    // call, its address could be reused and the comparison of pointers would prove nothing.
    const CountedTransformation first(system.GetTransformation());
    const CountedTransformation second(system.GetTransformation());
    ASSERT_TRUE(first);
    EXPECT_NE(first.GetPointer(), second.GetPointer());
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    // Fatal on purpose: the static_cast on the next line is valid only for this kind.
    ASSERT_EQ(first->GetType(), 1000061u);
    EXPECT_EQ(static_cast<RkCartesianTransformation3d&>(*first).Behaviour(), 0);

    const RkCoordinateSystem placed(Shift(1, 2, 3));
    const CountedTransformation effective(placed.GetTransformation());
    // Even with no parent to compose with, the effective transformation is a separate object from
    // the one the system holds.
    EXPECT_NE(effective.GetPointer(), placed.GetOwnTransformation());
}

TEST(RkCoordinateSystem, ChainsApplyTheOwnTransformationFirst) {
    // The child first moves the origin to (0, 5, 0). The shifted parent then gives (10, 5, 0) and
    // the turned parent (-5, 0, 0). Only the turned row can tell the order apart: two shifts
    // commute, whereas turning first would leave the origin in place and end at (0, 5, 0).
    const struct {
        const char* name;
        RkTransformation3d* parent;
        Point3 image;
    } cases[] = {
        {"shifted parent", Shift(10, 0, 0), {10, 5, 0}},
        {"turned parent", QuarterTurn(), {-5, 0, 0}},
    };
    for (const auto& c : cases) {
        // Each raw transformation in the table is taken over by exactly one parent, so a row must
        // not be used twice.
        const CountedSystem parent(new RkCoordinateSystem(c.parent));
        RkCoordinateSystem child(Shift(0, 5, 0));
        child.SetCoordinateSystem(parent.GetPointer());
        ExpectPointNear(MapPoint(child, {0, 0, 0}), c.image);
    }

    // A parent scaling (1, 2, 1) over an own eighth turn shears: the chain
    // must still map as the composition does.
    const double factors[3] = {1, 2, 1};
    const CountedSystem scaled(new RkCoordinateSystem(new RkCartesianTransformation3d(RkgAxis2Placement(), factors,
                                                                                      false)));
    RkMatrix eighth;
    eighth.RotationFromAngles(0, 0, 45, true);
    RkCoordinateSystem turned(RkTransformation3d::CreateFromMatrix(eighth));
    turned.SetCoordinateSystem(scaled.GetPointer());
    // The receiver is applied first and the argument second, which matches the chain: own
    // transformation, then the parent's.
    const CountedTransformation composed(turned.GetOwnTransformation()->ComposedWith(*scaled->GetOwnTransformation()));
    double expected[3] = {0, 1, 0};
    composed->TransformPoint(expected, true);
    ExpectPointNear(MapPoint(turned, {0, 1, 0}), Point3(expected[0], expected[1], expected[2]));
    // The numbers by hand: the eighth turn takes (0, 1, 0) to (-0.7071, 0.7071, 0), and the parent
    // then doubles Y to 1.4142. Without this check, an order mistake shared by ComposedWith and
    // the chain would pass unnoticed.
    ExpectPointNear(MapPoint(turned, {0, 1, 0}), Point3(-std::sqrt(0.5), 2 * std::sqrt(0.5), 0));
}

TEST(RkCoordinateSystem, TransformCombinesInPlaceOnlyForTheSoleHolder) {
    RkCoordinateSystem system(Shift(1, 0, 0));
    // Kept as a plain pointer so that the reference count stays at one; a counted pointer here
    // would make the test a second holder and change the path taken below.
    RkTransformation3d* const own = system.GetOwnTransformation();

    const CountedTransformation identity(new RkCartesianTransformation3d());
    EXPECT_EQ(system.Transform(*identity), 0u);
    EXPECT_EQ(system.GetOwnTransformation(), own);

    const CountedTransformation shift(Shift(0, 2, 0));
    EXPECT_EQ(system.Transform(*shift), 0u);
    EXPECT_EQ(system.GetOwnTransformation(), own);
    ExpectPointNear(MapPoint(system, {0, 0, 0}), Point3(1, 2, 0));

    // The clone shares the transformation, so the system is no longer the sole holder. Combining
    // in place from here on would move the clone as well.
    const CountedSystem clone(static_cast<RkCoordinateSystem*>(system.Clone()));
    EXPECT_EQ(clone->GetOwnTransformation(), own);
    const CountedTransformation turn(QuarterTurn());
    EXPECT_EQ(system.Transform(*turn), 0u);
    EXPECT_NE(system.GetOwnTransformation(), own);
    ExpectPointNear(MapPoint(*clone, {1, 0, 0}), Point3(2, 2, 0));
    // The argument of Transform acts before what the system already holds: (1, 0, 0) turns to (0,
    // 1, 0) and is then shifted by (1, 2, 0) to (1, 3, 0). The clone still applies the bare shift
    // and gives (2, 2, 0).
    ExpectPointNear(MapPoint(system, {1, 0, 0}), Point3(1, 3, 0));
}

TEST(RkCoordinateSystem, TransformReplacesWhenTheProductShears) {
    const double factors[3] = {1, 2, 1};
    RkCoordinateSystem system(new RkCartesianTransformation3d(RkgAxis2Placement(), factors, false));
    RkMatrix eighth;
    eighth.RotationFromAngles(0, 0, 45, true);
    const CountedTransformation turn(RkTransformation3d::CreateFromMatrix(eighth));
    EXPECT_EQ(system.Transform(*turn), 0u);
    // The system is the sole holder here, yet the object is replaced. Turning by 45 degrees and
    // then doubling Y gives the columns (0.7071, 1.4142, 0) and (-0.7071, 1.4142, 0), whose dot
    // product is 1.5, so they are no longer perpendicular and a general kind has to hold them.
    EXPECT_EQ(system.GetOwnTransformation()->GetType(), 1000575u);
    ExpectPointNear(MapPoint(system, {0, 1, 0}), Point3(-std::sqrt(0.5), 2 * std::sqrt(0.5), 0));

    RkCoordinateSystem empty;
    EXPECT_EQ(empty.Transform(*turn), 0u);
    // A system without a transformation takes on the effect of the argument but stores a different
    // object, so it does not share the one the caller still holds.
    EXPECT_NE(empty.GetOwnTransformation(), turn.GetPointer());
    ExpectPointNear(MapPoint(empty, {1, 0, 0}), Point3(std::sqrt(0.5), std::sqrt(0.5), 0));
}

TEST(RkCoordinateSystem, CopiesShareTheTransformation) {
    RkCoordinateSystem source(Shift(1, 2, 3));
    source.SetName(u"frame");
    const CountedSystem clone(static_cast<RkCoordinateSystem*>(source.Clone()));
    const CountedSystem shallow(static_cast<RkCoordinateSystem*>(source.ShallowCopy()));
    for (const CountedSystem& copy : {clone, shallow}) {
        EXPECT_EQ(copy->GetOwnTransformation(), source.GetOwnTransformation());
        ASSERT_NE(copy->GetSpecificBaseData(), nullptr);
        // Unlike the transformation, the base data record is separate for each copy, while the
        // name read from the copies is the same.
        EXPECT_NE(copy->GetSpecificBaseData(), source.GetSpecificBaseData());
        EXPECT_EQ(copy->GetNameCopy(), source.GetNameCopy());
    }
    // The three holders are the source, the clone and the shallow copy.
    EXPECT_EQ(source.GetOwnTransformation()->GetReferenceCount(), 3u);
}

TEST(RkCoordinateSystem, EqualityNeedsMatchingRecordsAndTransformations) {
    const RkCoordinateSystem a(Shift(1, 0, 0));
    // An offset of 1e-13 lies inside the tolerance of 1e-12; the 1e-11 used below lies outside it.
    RkCoordinateSystem b(Shift(1 + 1e-13, 0, 0));
    EXPECT_TRUE(RkCoordinateSystem::IsEqual(a, b, 1e-12));
    EXPECT_FALSE(RkCoordinateSystem::IsEqual(a, RkCoordinateSystem(Shift(1 + 1e-11, 0, 0)), 1e-12));
    b.SetName(u"named");
    // The transformations still match within the tolerance; the name alone makes the two differ.
    EXPECT_FALSE(RkCoordinateSystem::IsEqual(a, b, 1e-12));
    // A system equals itself even at tolerance zero, where a strict "difference less than
    // tolerance" test would fail.
    EXPECT_TRUE(RkCoordinateSystem::IsEqual(b, b, 0.0));
}

TEST(RkCoordinateSystem, ALoopingChainHasNoTransformation) {
    RkCoordinateSystem a(Shift(1, 0, 0));
    RkCoordinateSystem b(Shift(0, 1, 0));
    a.SetCoordinateSystem(&b);
    b.SetCoordinateSystem(&a);
    // Following the parents from a leads to b and back to a. The walk has to notice this and
    // answer null instead of running on; callers that need a matrix get an exception.
    EXPECT_EQ(a.GetTransformation(), nullptr);
    RkMatrix m;
    EXPECT_THROW(a.GetMatrix(m), RkStrongAssertFailed);
    EXPECT_THROW(RkCoordinateSystem::IsEqual(a, b, 1e-12), RkStrongAssertFailed);

    // The shortest loop is a system that is its own parent. It is refused even though there is no
    // transformation anywhere in it.
    RkCoordinateSystem self;
    self.SetCoordinateSystem(&self);
    EXPECT_EQ(self.GetTransformation(), nullptr);
}

TEST(SessionCoordinateSystems, FindOrAddSharesEqualEntriesAndResetEmpties) {
    RkStepSession& session = palvex::detail::RequireSession();
    // The program's one session outlives each test: an equal entry another
    // test left behind would be found in place of the new one.
    session.CoordinateSystems().Clear();
    // A null system is not stored, and the answer is the "no index" value.
    EXPECT_EQ(session.FindOrAddCoordinateSystem(nullptr, 1e-12), 0xFFFFFFFFu);
    const std::uint32_t before = session.CoordinateSystems().size;
    // Deliberately not held by the test, so that the count of 1 below shows the table to be the
    // sole holder.
    auto* first = new RkCoordinateSystem(Shift(1, 2, 3));
    const std::uint32_t index = session.FindOrAddCoordinateSystem(first, 1e-12);
    EXPECT_EQ(index, before);
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(session.FindOrAddCoordinateSystem(first, 1e-12), index);

    // Differs from the first entry by 1e-13 in Z, inside the tolerance, so the existing index
    // comes back and nothing is appended.
    const CountedSystem equal(new RkCoordinateSystem(Shift(1, 2, 3 + 1e-13)));
    EXPECT_EQ(session.FindOrAddCoordinateSystem(equal.GetPointer(), 1e-12), index);
    const CountedSystem other(new RkCoordinateSystem(Shift(3, 2, 1)));
    EXPECT_EQ(session.FindOrAddCoordinateSystem(other.GetPointer(), 1e-12), index + 1);
    EXPECT_EQ(session.CoordinateSystems().size, before + 2);

    // Resetting drops the table's references. The pointer first had no other holder and must not
    // be used after this line, while other falls back to the one reference the test keeps.
    session.ResetTables();
    EXPECT_EQ(session.CoordinateSystems().size, 0u);
    EXPECT_EQ(other->GetReferenceCount(), 1u);
}
