#pragma once
// The process-wide state the compressed-tessellation tests change — the
// normal quantisation width, the compressed-stream tolerances and the
// current mesh pool context — checked and put back around each test.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/util/RkXKTolerances.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"

namespace palvex::test {

class CompressedMeshStateTest : public testing::Test {
protected:
    void SetUp() override {
        bits = static_cast<std::int8_t>(GetNormalQuantisationBits());
        ASSERT_EQ(GetCurrentMeshPools(), nullptr);
    }
    void TearDown() override {
        // The state at load: every tolerance 0 but the zero tolerance.
        SetXKToleranceState(0.0);
        SetNormalQuantisationBits(bits);
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
        SetCurrentMeshPools(nullptr);
    }
    std::int8_t bits = 0;
};

}  // namespace palvex::test
