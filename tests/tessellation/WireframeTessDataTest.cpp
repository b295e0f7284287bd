// The own-format wire tessellation of curves: construction, sharing of the
// pool by copies, and what it answers about its points.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tessellation/StoredFixtures.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkWireframeTessData.h"

using storedtest::Values;

namespace {

// Checks that wire tessellations share one counted pool of points while each keeps its own list of
// curve starts. The helper fills a pool with predictable points, so that point 2 is (2, 4, -1),
// and returns the handle that keeps it alive. The tests then compare the pool's reference count
// with a baseline before and after each tessellation is made, cloned or released.
RkgCountedPtr<RkPoolOfPoints> PoolOf(std::uint32_t n) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t k = 0; k < n; ++k) {
        pool->AddPoint(static_cast<float>(k), 2.0f * static_cast<float>(k), -1.0f);
    }
    return pool;
}

}  // namespace

TEST(RkWireframeTessData, ConstructionsHoldThePoolOnceAndTheirStarts) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf(7);
    // The counts below are relative to this baseline, which already includes the handle held here.
    const std::uint32_t before = pool->GetReferenceCount();
    RkgArray<std::uint32_t> starts;
    // The repeated 3 must survive the copy: starts are kept as given, without merging duplicates.
    for (const std::uint32_t s : {0u, 3u, 3u, 5u}) {
        starts.Append(s);
    }
    const struct {
        const char* name;
        bool composite;
        std::vector<std::uint32_t> starts;
    } rows[] = {
        {"single curve: no starts", false, {}},
        {"composite: the starts copied", true, {0, 3, 3, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkWireframeTessData> made(row.composite ? new RkWireframeTessData(pool.GetPointer(), starts)
                                                              : new RkWireframeTessData(pool.GetPointer()));
        EXPECT_EQ(pool->GetReferenceCount(), before + 1);
        EXPECT_EQ(made->GetNumberOfPoints(), 7u);
        // Comparing addresses, not values, proves that the points are shared and not copied.
        EXPECT_EQ(made->GetCoordinates(), pool->Coordinates.data);
        EXPECT_EQ(Values(made->startIndices), row.starts);
        EXPECT_EQ(made->GetPRCType(), 0u) << "no PRC entity";
        EXPECT_EQ(made->GetType(), 1000088u);
        for (const std::uint32_t kind : {1000088u, 1000081u, 1000040u}) {
            EXPECT_TRUE(made->IsOfType(kind)) << kind;
        }
        EXPECT_FALSE(made->IsOfType(1000229u));
        // Released by hand inside the loop, so that the count can be checked while the pool is
        // still held here.
        made.Release();
        EXPECT_EQ(pool->GetReferenceCount(), before) << "exactly one reference released";
    }
    const RkWireframeTessData empty;
    EXPECT_EQ(empty.GetNumberOfPoints(), 0u);
    EXPECT_EQ(empty.GetCoordinates(), nullptr);
    EXPECT_EQ(empty.startIndices.size, 0u);
}

TEST(RkWireframeTessData, AClonesPointsAreTheOriginalsAndItsStartsItsOwn) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf(4);
    RkgArray<std::uint32_t> starts;
    starts.Append(0);
    starts.Append(2);
    RkgCountedPtr<RkWireframeTessData> original(new RkWireframeTessData(pool.GetPointer(), starts));
    // Taken after the original was made, so its reference is counted here too; the clone then adds
    // one more.
    const std::uint32_t before = pool->GetReferenceCount();
    RkgCountedPtr<RkWireframeTessData> clone(original->Clone());
    EXPECT_EQ(clone->GetReferenceCount(), 1u) << "handed out at 0, held here once";
    EXPECT_EQ(pool->GetReferenceCount(), before + 1);
    // A point moved through the clone is moved for the original.
    clone->pool->Coordinates.data[3] = 42.0f;
    EXPECT_EQ(original->GetCoordinates()[3], 42.0f);
    EXPECT_EQ(original->GetNumberOfPoints(), clone->GetNumberOfPoints());
    // The starts are copies.
    clone->startIndices.data[1] = 3;
    // The clone now has 0, 3, 4. Overwriting and growing are both tried, since a shared buffer
    // could show through either way.
    clone->startIndices.Append(4);
    EXPECT_EQ(Values(original->startIndices), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_NE(clone->startIndices.data, original->startIndices.data);
    original.Release();
    EXPECT_EQ(pool->GetReferenceCount(), before) << "the clone keeps the pool alive";
    EXPECT_EQ(clone->GetCoordinates()[3], 42.0f);
    clone.Release();
    // With both tessellations gone, the original's reference drops out of the baseline.
    EXPECT_EQ(pool->GetReferenceCount(), before - 1);
}
