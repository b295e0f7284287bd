// The stripe tessellator's scratch pool: released whole, reached through the
// session.

#include <gtest/gtest.h>

#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "triangulation/face/RkTessAlloc.h"

namespace {

// Works for every element type the pool holds, since it only needs T to be default constructible.
// Any n above zero leaves the array with storage of its own, which gives the release something to
// free.
template <class T>
void Fill(RkgArray<T>& array, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        array.Append(T());
    }
}

// Checks pointer, size and capacity together, because a size of zero alone is also what an emptied
// array shows while it still owns its storage.
template <class T>
void ExpectReleased(const RkgArray<T>& array, const char* name) {
    EXPECT_EQ(array.data, nullptr) << name;
    EXPECT_EQ(array.size, 0u) << name;
    EXPECT_EQ(array.capacity, 0u) << name;
}

class SessionTessAllocTest : public palvex::test::SessionTest {};

}  // namespace

// Every array gets at least one element, so one that ReleaseAll skipped would still have its
// pointer and be reported by name.
TEST(RkTessAlloc, ReleaseAllFreesEveryOneOfTheElevenArrays) {
    RkTessAlloc pool;
    Fill(pool.samples, 3);
    Fill(pool.doubles1, 7);
    Fill(pool.indices1, 2);
    Fill(pool.samples2, 9);
    Fill(pool.doubles2, 1);
    Fill(pool.pairs1, 4);
    Fill(pool.indices2, 6);
    Fill(pool.doubles3, 5);
    Fill(pool.doubles4, 8);
    Fill(pool.pairs2, 12);
    Fill(pool.uvPairs, 60);
    // An emptied array keeps its storage until released.
    pool.doubles4.size = 0;
    // doubles4 now has size 0 but still holds storage, so a release that went by size would leave
    // it behind.
    pool.ReleaseAll();
    ExpectReleased(pool.samples, "samples");
    ExpectReleased(pool.doubles1, "doubles1");
    ExpectReleased(pool.indices1, "indices1");
    ExpectReleased(pool.samples2, "samples2");
    ExpectReleased(pool.doubles2, "doubles2");
    ExpectReleased(pool.pairs1, "pairs1");
    ExpectReleased(pool.indices2, "indices2");
    ExpectReleased(pool.doubles3, "doubles3");
    ExpectReleased(pool.doubles4, "doubles4");
    ExpectReleased(pool.pairs2, "pairs2");
    ExpectReleased(pool.uvPairs, "uvPairs");
    // Usable again, and a second release is harmless.
    Fill(pool.samples, 2);
    EXPECT_EQ(pool.samples.data[1].poolIndex, RkTessSamplePoint::kNoPoolIndex);
    pool.ReleaseAll();
    pool.ReleaseAll();
    ExpectReleased(pool.samples, "samples again");
}

TEST(RkTessAlloc, WithoutASessionThereIsNoScratchPool) { EXPECT_EQ(palvex::detail::SessionTessAlloc(), nullptr); }

TEST_F(SessionTessAllocTest, TheSamplersReachTheSessionsPool) {
    RkTessAlloc* pool = palvex::detail::SessionTessAlloc();
    ASSERT_NE(pool, nullptr);
    // Both accessors must give one and the same pool; otherwise arrays filled through the one
    // would not be released through the other.
    EXPECT_EQ(pool, RkStepSession::TessAlloc());
    Fill(pool->doubles1, 5);
    pool->ReleaseAll();
    ExpectReleased(pool->doubles1, "session doubles1");
}
