// B-rep data reaches the kit's UV curves of a whole body through the slot of
// the B-rep services.

#include <gtest/gtest.h>

#include "support/FaceServiceBuilders.h"
#include "support/TopologyBuilders.h"
#include "topology/operations/RkBrepServiceAccess.h"

namespace {

using namespace palvex::test;
using palvex::detail::BrepServiceAccess;

// Holds the arguments of the latest call and how many calls came. SetUp clears it before each
// test, so a count of 0 means the slot was not reached in that test.
struct Call {
    RkBrepData* data = nullptr;
    std::uint8_t flag = 0;
    int count = 0;
};
Call lastCall;

// Returns 42 so that the test can tell the slot's own answer, passed back through ComputeUVCurves,
// from the 0 and -1 that come back without the slot.
std::int32_t StandIn(RkBrepData* data, std::uint8_t flag) {
    lastCall.data = data;
    lastCall.flag = flag;
    ++lastCall.count;
    return 42;
}

// The stand-in for one test; what the load installed comes back after it.
class UVTrimCurvesSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the install below, or TearDown would put StandIn back for later
        // tests.
        installed = palvex::detail::BrepServices().uvTrimCurves;
        BrepServiceAccess access;
        access.uvTrimCurves = &StandIn;
        palvex::detail::InstallBrepServiceAccess(access);
        lastCall = Call{};
    }
    void TearDown() override {
        BrepServiceAccess access;
        access.uvTrimCurves = installed;
        palvex::detail::InstallBrepServiceAccess(access);
    }
    std::int32_t (*installed)(RkBrepData*, std::uint8_t) = nullptr;
};

TEST_F(UVTrimCurvesSlotTest, MissingUVCurvesAreAskedOfTheSlot) {
    SolidFixture cube = UnitCube();
    EXPECT_EQ(cube.data->ComputeUVCurves(3), 42);
    EXPECT_EQ(lastCall.count, 1);
    EXPECT_EQ(lastCall.data, cube.data.GetPointer());
    EXPECT_EQ(lastCall.flag, 3);
}

TEST_F(UVTrimCurvesSlotTest, TheSlotIsNotAskedWhenNothingIsMissingOrTheContextIsShared) {
    SolidFixture complete = UnitCube(true);
    EXPECT_EQ(complete.data->ComputeUVCurves(0), 0);
    SolidFixture shared = UnitCube();
    // The neighbour is not read afterwards. Holding it keeps a second body on the same context
    // during the call, which then answers -1 without reaching the slot.
    const BrepPtr neighbour = Brep(shared.context, {PlanarSquare(0, 1, false, true).face});
    EXPECT_EQ(shared.data->ComputeUVCurves(0), -1);
    EXPECT_EQ(lastCall.count, 0);
}

}  // namespace
