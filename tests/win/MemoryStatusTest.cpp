/*
 * Checks that the memory figures are plausible and agree with each other, since exact values
 * depend on the machine.
 */
#include <gtest/gtest.h>

#include "win/MemoryStatus.h"

TEST(GlobalMemoryStatus, ReportsTheMachinesMemoryWithTheVirtualFiguresRepeatingIt) {
    MEMORYSTATUS status{};
    status.dwLength = 56;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, 56u);
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_GT(status.dwAvailPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_EQ(status.dwTotalVirtual, status.dwTotalPhys);
    EXPECT_EQ(status.dwAvailVirtual, status.dwAvailPhys);
    // There is nothing to compare for null; the call only has to return.
    GlobalMemoryStatus(nullptr);
}
