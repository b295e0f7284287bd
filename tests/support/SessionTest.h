#pragma once
// A fixture that runs each test inside its own session.

#include <gtest/gtest.h>

#include "session/RkStepSession.h"

namespace palvex::test {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(StartSession(0, nullptr), 0u); }
    void TearDown() override { EndSession(); }
};

}  // namespace palvex::test
