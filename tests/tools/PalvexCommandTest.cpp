// The `palvex` program run as a host runs it: a save with --out leaves a PRC
// file that the fast check takes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/options/RkInfoFastCheck.h"
#include "serialization/core/RkPrcFastCheck.h"
#include "model/options/RkSerializationFileInfo.h"
#include "support/SessionTest.h"

namespace {

class PalvexCommandTest : public palvex::test::SessionTest {};

TEST_F(PalvexCommandTest, ASaveWithOutLeavesAFileTheFastCheckTakes) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-out.prc";
    std::remove(path.c_str());
    const std::string command = std::string("'") + PALVEX_CLI + "' --out '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << "the file stays after the run";
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 0);
    std::fclose(file);

    RkInfoFastCheck check(RkString(path.c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&check, &info), 0);
    EXPECT_EQ(check.Status, 0);
    std::remove(path.c_str());
}

}  // namespace
