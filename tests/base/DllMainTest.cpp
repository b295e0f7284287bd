/*
 * Drives DllMain by hand through detach and attach and checks its return value, the lines it
 * prints and whether the calling thread has an error block afterwards. The attachment is state of
 * the whole process, so each test first declares a guard whose destructor attaches again if the
 * body ended detached. Output captures are closed inside the body, before that destructor opens
 * its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/runtime/DllMain.h"
#include "base/PalvexException.h"
#include "win/ThreadLocalStorage.h"

namespace {

// The library attached again when a test ends detached, so that the tests
// after it in the same process find it as it was; its load line is kept off
// the test's output.
class ReattachAtEnd {
public:
    ReattachAtEnd() = default;
    ReattachAtEnd(const ReattachAtEnd&) = delete;
    ReattachAtEnd& operator=(const ReattachAtEnd&) = delete;
    ~ReattachAtEnd() {
        // A block on this thread means the library is still attached, and a second attach is not
        // wanted.
        if (GetThreadErrorState() != nullptr) {
            return;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 1);
        (void)testing::internal::GetCapturedStderr();
    }
};

// Without a block, setting the flag has no effect, reading it gives 0, and raising returns to the
// caller instead of throwing.
void ExpectNoBlockPath() {
    EXPECT_EQ(GetThreadErrorState(), nullptr);
    PalvexException::SetFlag(1);
    EXPECT_EQ(PalvexException::IsFlagSet(), 0);
    EXPECT_NO_THROW(RaisePalvexException(1, 2));
}

}  // namespace

// The load and unload lines go to standard error, never standard output.
TEST(DllMain, DetachPrintsOnceOnStandardErrorAndLeavesNoBlock) {
    const ReattachAtEnd reattach;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), 1);
    // The repeated detach still returns 1 but adds no second line to the captured text.
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PALVEX.DLL Terminating!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ExpectNoBlockPath();
}

TEST(DllMain, AttachAfterDetachGivesTheLoadingThreadAFreshBlock) {
    const ReattachAtEnd reattach;
    // Marks the old block, so that the 0 read at the end shows the new attach did not carry it
    // over.
    PalvexException::SetFlag(3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PALVEX.DLL Terminating!\nPALVEX.DLL Initializing!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(GetThreadErrorState(), nullptr);
    EXPECT_EQ(PalvexException::IsFlagSet(), 0);
}

TEST(DllMain, NoFreeSlotLeavesTheLibrarySilentAndWithoutBlocks) {
    const ReattachAtEnd reattach;
    testing::internal::CaptureStderr();
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    (void)testing::internal::GetCapturedStderr();
    std::vector<std::uint32_t> taken;
    // Takes every remaining slot. The detach has to come first, or the library would still hold a
    // slot of its own.
    for (std::uint32_t slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
        taken.push_back(slot);
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 0);
    ExpectNoBlockPath();
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The slots go back before the guard's destructor runs, since its attach needs one to return
    // 1.
    for (const std::uint32_t slot : taken) {
        TlsFree(slot);
    }
}
