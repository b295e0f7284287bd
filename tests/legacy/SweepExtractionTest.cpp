// Slot-40 extraction of sweeps, swept volumes, pipes and general sweeps:
// curve copies, the pulling-direction line, section circles and the further
// section contours, with their names and places.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CsgExtractionTestSupport.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/RkSweep.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "support/SessionTest.h"

namespace {

using csgtest::CircleOf;
using csgtest::Names;
using csgtest::Output;
using csgtest::WithMode;
using CurvePtr = RkgCountedPtr<RkCurve>;

// Runs sweeps, swept volumes, pipes and general sweeps through their extraction and checks which
// curves come out, under which names and where they are placed. Helper functions build small
// contours and spines from points, fill an operand's public members with them and hand it to a
// shared Extract wrapper. That wrapper puts one stray item into the output first, so a test sees
// only what the operand left there. Most tests walk a table of operands and compare the status and
// the names or radii. The others look closely at one operand, above all at its transformation and
// at whether its own members stay untouched.
class SweepExtraction : public palvex::test::SessionTest {};

// A contour through the points, one straight segment between neighbours.
CurvePtr Contour(std::initializer_list<Point3> points) {
    RkgArray<RkgCountedPtr<RkgCurve>> segments;
    // Points into the initializer list, whose elements outlive the loop. It is null for the first
    // point only, so n points give n - 1 segments: the five points of Square make four sides.
    const Point3* previous = nullptr;
    for (const Point3& p : points) {
        if (previous != nullptr) {
            RkgCountedPtr<RkgCurve> line;
            EXPECT_EQ(MakeLineFromPoints(*previous, p, 3, line), 0);
            segments.Append(line);
        }
        previous = &p;
    }
    RkgCountedPtr<RkgCurve> composite;
    EXPECT_EQ(MakeCompositeCurve(segments, false, nullptr, 3, composite), 0);
    return CurvePtr(new RkCurve(composite.GetPointer()));
}

// The first corner is repeated at the end to close the contour. The start (1, 1, z) matters to the
// tests below, because the pulling line is expected to begin there.
CurvePtr Square(double z = 0.0) { return Contour({{1, 1, z}, {2, 1, z}, {2, 2, z}, {1, 2, z}, {1, 1, z}}); }

// A spine rising along z from (0, 0, 0), then turning towards x.
CurvePtr Spine() { return Contour({{0, 0, 0}, {0, 0, 4}, {3, 0, 4}}); }

// A single straight curve: not a composite.
CurvePtr SingleLine() {
    // It starts where Spine starts and runs along the same first segment, so a row that swaps one
    // for the other differs in the curve's kind and not in its starting place.
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLineFromPoints(Point3(0, 0, 0), Point3(0, 0, 4), 3, line), 0);
    return CurvePtr(new RkCurve(line.GetPointer()));
}

std::uint32_t Extract(RkCsgBooleanOperand& operand, Output& output, std::uint32_t mode = 1) {
    // The output comes in non-empty: every override empties it.
    output.Append(RkgCountedPtr<RkRepresentationItem>(SingleLine().GetPointer()));
    // The tolerance is the same for each test here; only the mode varies, and it reaches the
    // operand through WithMode.
    return operand.Extract(WithMode(mode), 1e-6, output);
}

// Works for any class with these three members, here RkSweep and RkVvol. Empty pointers and odd
// directions are stored as given, which the tables use to build incomplete operands.
template <class Sweep>
std::unique_ptr<Sweep> MakeSweep(CurvePtr profile, CurvePtr spine, const Point3& pull) {
    auto sweep = std::make_unique<Sweep>();
    sweep->Profile = profile;
    sweep->Spine = spine;
    sweep->PullingDirection = pull;
    return sweep;
}

}  // namespace

TEST_F(SweepExtraction, ASweepGivesProfileSpineAndAPullingLineWhenItHasADirection) {
    // Comparisons with a NaN are false, so a plain check for a length below some limit would let
    // this direction through. The row expects it to count as no direction.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A lacking direction, spine or composite profile just leaves out an item and the status stays
    // 0. The one failing row has a direction but no profile to start the line from: it gives 200
    // and still delivers the spine.
    const struct {
        const char* what;
        // Rows for RkVvol are held through this base pointer too, so both classes go through the
        // same call.
        std::unique_ptr<RkSweep> sweep;
        std::uint32_t status;
        std::vector<std::u16string> names;
    } rows[] = {
        {"with a direction", MakeSweep<RkSweep>(Square(), Spine(), {0, 0, 3}), 0,
         {u"Profile", u"Spine", u"Pulling direction"}},
        {"a swept volume alike", MakeSweep<RkVvol>(Square(), Spine(), {0, 0, 3}), 0,
         {u"Profile", u"Spine", u"Pulling direction"}},
        {"a zero direction", MakeSweep<RkSweep>(Square(), Spine(), {0, 0, 0}), 0, {u"Profile", u"Spine"}},
        {"a direction that is not a number", MakeSweep<RkSweep>(Square(), Spine(), {nan, 0, 0}), 0,
         {u"Profile", u"Spine"}},
        {"a profile that is no composite", MakeSweep<RkSweep>(SingleLine(), Spine(), {0, 0, 3}), 0,
         {u"Profile", u"Spine"}},
        {"no spine", MakeSweep<RkSweep>(Square(), CurvePtr(), {0, 0, 3}), 0, {u"Profile", u"Pulling direction"}},
        {"a direction without profile", MakeSweep<RkSweep>(CurvePtr(), Spine(), {0, 0, 3}), 200, {u"Spine"}},
        {"nothing at all", MakeSweep<RkSweep>(CurvePtr(), CurvePtr(), {0, 0, 0}), 0, {}},
    };
    // Taken by reference because a row owns its sweep through a unique_ptr and cannot be copied.
    for (const auto& row : rows) {
        Output output;
        EXPECT_EQ(Extract(*row.sweep, output), row.status) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

TEST_F(SweepExtraction, ThePullingLineRunsFromTheProfilesStartByTheDirectionAsStored) {
    const auto sweep = MakeSweep<RkSweep>(Square(), Spine(), {0, 0, 3});
    Output output;
    ASSERT_EQ(Extract(*sweep, output), 0u);
    // Stops the test here if an item is absent, since data[2] is read next.
    ASSERT_EQ(output.size, 3u);
    const RkgCurve* line = csgtest::CurveOf(*output.data[2]);
    ASSERT_NE(line, nullptr);
    // Square starts at (1, 1, 0) and the direction is (0, 0, 3), so the line ends at (1, 1, 3). A
    // direction scaled to length 1 would end at z = 1 instead.
    CSG_EXPECT_POINT(csgtest::StartOf(*line), 1, 1, 0, "start");
    CSG_EXPECT_POINT(csgtest::EndOf(*line), 1, 1, 3, "end");
    // Copies, not the members themselves.
    EXPECT_NE(output.data[0].GetPointer(), sweep->Profile.GetPointer());
    EXPECT_NE(output.data[1].GetPointer(), sweep->Spine.GetPointer());
}

TEST_F(SweepExtraction, ANamedMemberKeepsItsNameWhileThePullingLineIsAlwaysNamed) {
    const auto sweep = MakeSweep<RkSweep>(Square(), Spine(), {0, 0, 1});
    // Only the profile gets a name. The spine has none and so shows the default, which proves that
    // the choice is made for each member on its own.
    sweep->Profile->SetName(u"Section A");
    Output output;
    ASSERT_EQ(Extract(*sweep, output), 0u);
    EXPECT_EQ(Names(output), (std::vector<std::u16string>{u"Section A", u"Spine", u"Pulling direction"}));
}

TEST_F(SweepExtraction, APlacedSweepPlacesItsCopiesAndItsLineWithoutMovingItsMembers) {
    const auto sweep = MakeSweep<RkSweep>(Square(), Spine(), {0, 0, 3});
    // Square and Spine carry no coordinate system, so whatever placement the output shows must
    // come from this transformation.
    sweep->Transformation = csgtest::Translation(Point3(5, 0, 0));
    Output output;
    ASSERT_EQ(Extract(*sweep, output), 0u);
    ASSERT_EQ(output.size, 3u);
    for (std::uint32_t i = 0; i < output.size; ++i) {
        // The probe (1, 1, 0) is moved by (5, 0, 0) to (6, 1, 0). It tests the item's placement
        // and need not lie on its curve, so one probe serves all three items.
        CSG_EXPECT_POINT(csgtest::Placed(*output.data[i], Point3(1, 1, 0)), 6, 1, 0, "item");
    }
    // The system goes on the copies alone. Were it set on the members, extracting the operand
    // would change it.
    EXPECT_EQ(sweep->Profile->GetCoordinateSystem(), nullptr);
    EXPECT_EQ(sweep->Spine->GetCoordinateSystem(), nullptr);
}

namespace {

// Both radii are stored unchecked, so that a test can pass one that the geometry library refuses.
std::unique_ptr<RkPipe> MakePipe(CurvePtr spine, double radius, double innerRadius) {
    auto pipe = std::make_unique<RkPipe>();
    pipe->Spine = spine;
    pipe->Radius = radius;
    pipe->InnerRadius = innerRadius;
    return pipe;
}

}  // namespace

TEST_F(SweepExtraction, APipeGivesItsSpineThenItsSectionCircles) {
    // An inner radius of 0 means one circle only. A refused outer radius of -1 drops that circle
    // but neither stops the inner one nor changes the status, whereas a pipe without a spine fails
    // with 200.
    const struct {
        const char* what;
        std::unique_ptr<RkPipe> pipe;
        std::uint32_t status;
        std::vector<double> radii;  // one entry per circle after the spine
    } rows[] = {
        {"solid", MakePipe(Spine(), 5, 0), 0, {5}},
        {"hollow: outer circle first", MakePipe(Spine(), 5, 2), 0, {5, 2}},
        {"a spine that is no composite", MakePipe(SingleLine(), 5, 2), 0, {}},
        {"a radius RKGEOM refuses", MakePipe(Spine(), -1, 2), 0, {2}},
        {"no spine", MakePipe(CurvePtr(), 5, 2), 200, {}},
    };
    for (const auto& row : rows) {
        Output output;
        EXPECT_EQ(Extract(*row.pipe, output), row.status) << row.what;
        // Has to leave before the checks below, which dereference the spine and count on it as the
        // first item.
        if (!row.pipe->Spine) {
            EXPECT_EQ(output.size, 0u) << row.what;
            continue;
        }
        // The spine takes index 0 and the circles follow: radii {5, 2} need three items. The size
        // must be right before data[1 + i] is read.
        ASSERT_EQ(output.size, 1 + row.radii.size()) << row.what;
        // The vector holds as many empty strings as there are items, so a single named item makes
        // the comparison fail.
        EXPECT_EQ(Names(output), std::vector<std::u16string>(output.size)) << row.what << ": none is named";
        EXPECT_EQ(csgtest::KindOf(*output.data[0]), csgtest::KindOf(*row.pipe->Spine)) << row.what;
        for (std::size_t i = 0; i < row.radii.size(); ++i) {
            const csgtest::Circle circle = CircleOf(*output.data[1 + i]);
            // The radius, centre and normal mean something only when the item really was a circle.
            ASSERT_TRUE(circle.ok) << row.what;
            EXPECT_NEAR(circle.radius, row.radii[i], 1e-12) << row.what;
            // At the spine's start, normal to its first segment.
            CSG_EXPECT_POINT(circle.centre, 0, 0, 0, row.what);
            // Spine first runs from (0, 0, 0) to (0, 0, 4), which gives the normal (0, 0, 1). Its
            // later turn towards x must not tilt the circles.
            CSG_EXPECT_POINT(circle.normal, 0, 0, 1, row.what);
        }
    }
}

TEST_F(SweepExtraction, APlacedPipeGivesItsCirclesTheOperandsLocation) {
    const auto pipe = MakePipe(Spine(), 5, 2);
    pipe->Transformation = csgtest::Translation(Point3(0, 7, 0));
    Output output;
    ASSERT_EQ(Extract(*pipe, output), 0u);
    ASSERT_EQ(output.size, 3u);
    for (std::uint32_t i = 0; i < output.size; ++i) {
        // Covers the spine at index 0 as well as both circles: the origin moved by (0, 7, 0) is
        // (0, 7, 0).
        CSG_EXPECT_POINT(csgtest::Placed(*output.data[i], Point3(0, 0, 0)), 0, 7, 0, "item");
    }
    // One location for the circles.
    EXPECT_EQ(output.data[1]->GetCoordinateSystem(), output.data[2]->GetCoordinateSystem());
}

TEST_F(SweepExtraction, ModeTwoGivesNothing) {
    const struct {
        const char* what;
        // The common base type lets sweeps and pipes stand in one table.
        std::unique_ptr<RkCsgBooleanOperand> operand;
    } rows[] = {
        {"sweep", MakeSweep<RkSweep>(Square(), Spine(), {0, 0, 3})},
        {"swept volume", MakeSweep<RkVvol>(Square(), Spine(), {0, 0, 3})},
        {"pipe", MakePipe(Spine(), 5, 2)},
        {"pipe without spine", MakePipe(CurvePtr(), 5, 2)},
    };
    for (const auto& row : rows) {
        Output output;
        // The pipe without a spine returns 200 in mode 1 but 0 here, so in mode 2 the missing
        // spine does not count as a failure. The stray item must still be removed.
        EXPECT_EQ(Extract(*row.operand, output, 2), 0u) << row.what;
        EXPECT_EQ(output.size, 0u) << row.what;
    }
}

namespace {

// Main contours {square, null, square}; definitions of one and two
// contours, with a null definition and a null contour between them when
// asked.
std::unique_ptr<RkSgen> GeneralSweep(bool withMainContours, bool withNulls = true) {
    auto sweep = std::make_unique<RkSgen>();
    if (withMainContours) {
        sweep->Profiles.Append(Square());
        // This gap is there even when withNulls is false. It is why the main contours are named 1
        // and 3 in both rows of the test.
        sweep->Profiles.Append(CurvePtr());
        sweep->Profiles.Append(Square(1.0));
    }
    RkgArray<CurvePtr> one;
    one.Append(Square(2.0));
    sweep->AddDefinition(one);
    if (withNulls) {
        // Appended to the array directly, because AddDefinition takes a list of contours and so
        // cannot express a null definition.
        sweep->Definitions.Append(RkgCountedPtr<RkSgenDefinition>());
    }
    RkgArray<CurvePtr> two;
    two.Append(Square(3.0));
    if (withNulls) {
        two.Append(CurvePtr());
    }
    two.Append(Square(4.0));
    sweep->AddDefinition(two);
    return sweep;
}

}  // namespace

TEST_F(SweepExtraction, AGeneralSweepGivesItsMainContoursThenEveryFurtherContourWhereTheFirstIs) {
    // The first number is the definition's position and the second the contour's position in it,
    // both from 1 and counting null entries. With nulls the definitions are {one, null, two} and
    // the last one holds {square, null, square}, hence 1:1, 3:1 and 3:3.
    const struct {
        const char* what;
        bool withNulls;
        std::vector<std::u16string> names;
    } rows[] = {
        {"one and two contours", false,
         {u"Contour 1", u"Contour 3", u"Additional Contour 1:1", u"Additional Contour 2:1", u"Additional Contour 2:2"}},
        {"null entries skipped, numbers kept", true,
         {u"Contour 1", u"Contour 3", u"Additional Contour 1:1", u"Additional Contour 3:1", u"Additional Contour 3:3"}},
    };
    for (const auto& row : rows) {
        const auto sweep = GeneralSweep(true, row.withNulls);
        // Needed for the comparison of systems below, which asserts that the first contour has
        // one.
        sweep->Transformation = csgtest::Translation(Point3(0, 0, 10));
        Output output;
        ASSERT_EQ(Extract(*sweep, output), 0u) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
        // Two main contours and three further ones in both rows, since null entries add no item.
        ASSERT_EQ(output.size, 5u) << row.what;
        RkCoordinateSystem* const first = output.data[0]->GetCoordinateSystem();
        ASSERT_NE(first, nullptr) << row.what;
        // Starts after the two main contours. The further contours must hold the very same system
        // object as the first main contour, not an equal one.
        for (std::uint32_t i = 2; i < output.size; ++i) {
            EXPECT_EQ(output.data[i]->GetCoordinateSystem(), first) << row.what << ", item " << i;
        }
        // Clones: the definitions' contours stay as they were.
        const RkCurve* const source = sweep->Definitions.data[0]->Contours.data[0].GetPointer();
        // Item 2 is the first further contour and comes from the first contour of the first
        // definition, which is the source compared here.
        EXPECT_NE(output.data[2].GetPointer(), source) << row.what;
        EXPECT_EQ(source->GetCoordinateSystem(), nullptr) << row.what;
        EXPECT_EQ(source->GetName(), nullptr) << row.what;
    }
}

TEST_F(SweepExtraction, FurtherContoursWithoutMainContourTakeNoSystemAndModeTwoGivesNothing) {
    // The second argument keeps its default, so the null entries are present and the numbers 3:1
    // and 3:3 appear again.
    const auto sweep = GeneralSweep(false);
    sweep->Transformation = csgtest::Translation(Point3(0, 0, 10));
    Output output;
    ASSERT_EQ(Extract(*sweep, output), 0u);
    EXPECT_EQ(Names(output), (std::vector<std::u16string>{u"Additional Contour 1:1", u"Additional Contour 3:1",
                                                         u"Additional Contour 3:3"}));
    for (std::uint32_t i = 0; i < output.size; ++i) {
        // Further contours take their system from the first main contour. With none there they
        // stay without one, although the operand has a transformation.
        EXPECT_EQ(output.data[i]->GetCoordinateSystem(), nullptr) << i;
    }
    Output silent;
    // The temporary sweep lives until the end of this full expression, so the reference passed to
    // Extract stays valid during the call.
    EXPECT_EQ(Extract(*GeneralSweep(true), silent, 2), 0u);
    EXPECT_EQ(silent.size, 0u);
}
