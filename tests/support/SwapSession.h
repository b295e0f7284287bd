#pragma once
// A session whose temporary folder (TMPDIR) is a fresh folder of the test's
// own, so that swap caches never meet those of other programs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "session/RkStepSession.h"
#include "base/runtime/SwapSettings.h"
#include "support/TempTree.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/RkSwapState.h"

namespace palvex::test {

class SwapSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree.IsValid());
        ::setenv("TMPDIR", tree.Path().c_str(), 1);
        ASSERT_EQ(StartSession(0, nullptr), 0u);
    }
    void TearDown() override {
        EndSession();
        ::unsetenv("TMPDIR");
    }

    // The cache folder as UTF-8; empty when none.
    static std::string CacheFolder() { return palvex::detail::NarrowPath(GetSwapCacheFolder()); }
    static std::string Narrow(const RkString& text) { return palvex::detail::NarrowPath(text.GetText()); }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
    }
    // The number of entries of a folder; a swap folder's lock file, there as
    // long as the folder is, is no swap file and is not counted.
    static std::size_t EntryCount(const std::string& folder) {
        std::error_code ignored;
        std::size_t count = 0;
        for (auto it = std::filesystem::directory_iterator(folder, ignored);
             it != std::filesystem::directory_iterator(); ++it) {
            count += it->path().filename() != palvex::detail::kSwapLockName ? 1 : 0;
        }
        return count;
    }

    TempTree tree;
};

// Swapping on with memory always low, and a minimum size that the cube's six
// faces pass.
class CubeSwapSession : public SwapSession {
protected:
    void SetUp() override {
        SwapSession::SetUp();
        SetSwapThreshold(0);
        SetSwapMinimumSize(5);
    }
};

// Puts a context's content out into its swap file, then switches swapping
// off: only a swap-in brings the content back, and no guard puts it out
// again. The context must hold B-rep data of at least one face.
inline void SwapOutUntilAsked(RkTopoContext& context) {
    SetSwapThreshold(0);
    SetSwapMinimumSize(0);
    ASSERT_EQ(SwapOutEntity(context), 0);
    ASSERT_FALSE(IsEntityInMemory(context));
    ASSERT_FALSE(context.SwapState().FileName().IsEmpty());
    SetSwapThreshold(0xFFFFFFFF);
}

}  // namespace palvex::test
