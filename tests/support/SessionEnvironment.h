#pragma once
// One session around all tests of a program, as a host would run them. For
// areas whose tests start sessions themselves, SessionTest.h instead.

#include <gtest/gtest.h>

#include "session/RkStepSession.h"

namespace palvex::test {

class SessionEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(StartSession(0, nullptr), 0u); }
    void TearDown() override { EndSession(); }
};

// Registered once per test program, however many files include this.
inline ::testing::Environment* const sessionEnvironment =
    ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

}  // namespace palvex::test
