// The solver records and the array operations the solves use on them.

#include <gtest/gtest.h>

#include "brepservices/RkCurveSolution.h"
#include "rkgeom/core/RkgArray.h"

namespace {

// The comparison is exact, with no tolerance: one NaN coordinate makes the result false, while
// -0.0 still passes as zero.
bool AllPointsAtOrigin(const RkSolverSolution& s) {
    for (const RkSolverPoint& end : s.points)
        for (const Point3& p : end.points)
            if (p.x != 0.0 || p.y != 0.0 || p.z != 0.0) return false;
    return true;
}

TEST(RkSolverRecords, DefaultRecordHasEveryPointAtTheOriginAndCopiesEveryField) {
    const RkSolverSolution fresh;
    EXPECT_TRUE(AllPointsAtOrigin(fresh));
    EXPECT_EQ(fresh.kind, 0u);
    RkSolverSolution filled;
    filled.value = 1.5;
    filled.kind = 2;
    // Writing into the second end, and at index 7 of its points, catches a copy that stops after
    // the first elements.
    filled.points[1].words[0] = 7;
    filled.points[1].parameter = 3.0;
    filled.points[1].value = 4.0;
    filled.points[1].points[7] = Point3(1, 2, 3);
    RkSolverSolution copy;
    // Assigning to an existing record exercises operator=; initializing from filled would run the
    // copy constructor instead.
    copy = filled;
    EXPECT_EQ(copy.value, 1.5);
    EXPECT_EQ(copy.kind, 2u);
    EXPECT_EQ(copy.points[1].words[0], 7u);
    EXPECT_EQ(copy.points[1].value, 4.0);
    EXPECT_EQ(copy.points[1].points[7].z, 3.0);
    EXPECT_FALSE(AllPointsAtOrigin(copy));
}

// Capacity after each append: 5 from empty, +5 below 50, +10 % from 50.
TEST(RkSolverRecords, ArraysGrowByTheArrayRule) {
    RkgArray<RkSolverSolution> solutions;
    RkgArray<RkCurveSolution> feet;
    // Appends are running totals, so rows must ascend: {11, 15} adds five records to the six
    // already there. At 55 full, 10 % is 5.5 and counts as 5, hence 60 for the 56th.
    const struct {
        std::uint32_t appends, capacity;
    } rows[] = {{1, 5}, {5, 5}, {6, 10}, {11, 15}, {50, 50}, {51, 55}, {56, 60}};
    std::uint32_t done = 0;
    for (const auto& row : rows) {
        for (; done < row.appends; ++done) {
            RkSolverSolution s;
            s.value = done;
            // Append returns the new element's index, which equals the size before the call.
            EXPECT_EQ(solutions.Append(s), done);
            RkCurveSolution f;
            f.parameter = done;
            EXPECT_EQ(feet.Append(f), done);
        }
        EXPECT_EQ(solutions.capacity, row.capacity) << row.appends;
        EXPECT_EQ(feet.capacity, row.capacity) << row.appends;
    }
    // Each growth must carry the earlier elements over, so all 56 are read back in order.
    for (std::uint32_t i = 0; i < done; ++i) {
        EXPECT_EQ(solutions.data[i].value, i);
        EXPECT_EQ(feet.data[i].parameter, i);
    }
}

TEST(RkSolverRecords, SetCapacityCutsKeepsAndFrees) {
    RkgArray<RkSolverSolution> solutions;
    for (int i = 0; i < 8; ++i) {
        RkSolverSolution s;
        s.points[0].parameter = i;
        solutions.Append(s);
    }
    // Cutting below the eight stored records lowers size along with capacity and keeps the first
    // three.
    solutions.SetCapacity(3);
    EXPECT_EQ(solutions.capacity, 3u);
    ASSERT_EQ(solutions.size, 3u);
    EXPECT_EQ(solutions.data[2].points[0].parameter, 2.0);
    // Reserve never shrinks: 2 is under the current 3 and changes nothing, while 20 is taken
    // exactly, without the append growth step.
    solutions.Reserve(2);
    EXPECT_EQ(solutions.capacity, 3u);
    solutions.Reserve(20);
    EXPECT_EQ(solutions.capacity, 20u);
    EXPECT_EQ(solutions.data[1].points[0].parameter, 1.0);
    solutions.SetCapacity(0);
    EXPECT_EQ(solutions.data, nullptr);
    EXPECT_EQ(solutions.size, 0u);
    EXPECT_EQ(solutions.capacity, 0u);

    RkgArray<RkCurveSolution> feet;
    feet.Append(RkCurveSolution());
    feet.SetCapacity(0);
    EXPECT_EQ(feet.data, nullptr);
    EXPECT_EQ(feet.capacity, 0u);
}

}  // namespace
