// Stripes: kinds, reversal, copies, capacity and boxes over the shared pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"

namespace {

UVFloatPair UV(float u, float v) {
    UVFloatPair pair;
    pair.u = u;
    pair.v = v;
    return pair;
}

std::vector<std::uint32_t> Indices(const RkStripe& stripe) {
    return {stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size};
}

// The check inside the loop does not stop the test: a split pair is reported and the list is still
// returned.
std::vector<float> Us(const RkgArray<UVFloatPair>& pairs) {
    std::vector<float> us;
    for (std::uint32_t i = 0; i < pairs.size; ++i) {
        us.push_back(pairs.data[i].u);
        // Each pair is (k, k + 0.5): a split pair would break it.
        EXPECT_EQ(pairs.data[i].v, pairs.data[i].u + 0.5f);
    }
    return us;
}

// Each UV is made from its index, 3 giving (3, 3.5), so a test can tell from the UVs alone whether
// they moved together with their indices. The result is a bare pointer that the caller puts into a
// counted pointer.
RkStripe* MakeStripe(const std::vector<std::uint32_t>& indices) {
    auto* stripe = new RkStripe;
    for (const std::uint32_t index : indices) {
        stripe->pointIndices.Append(index);
        stripe->uvs.Append(UV(static_cast<float>(index), static_cast<float>(index) + 0.5f));
    }
    return stripe;
}

}  // namespace

TEST(RkStripe, KindIsSetOnceAndReadFromTheTwoLowBits) {
    // While both low bits are set, SetKind clears them before it ORs the new value in. Starting at
    // 3, setting 1 clears to 0 and gives 1; setting 2 after that finds only one bit set, clears
    // nothing and gives 3. With 0xF3 the clearing leaves 0xF0, and 1 makes it 0xF1.
    const struct {
        std::uint8_t stored;
        std::vector<std::uint8_t> set;
        std::uint8_t read;
        std::uint8_t byte;
    } cases[] = {
        {3, {}, 3, 3},
        {3, {1}, 1, 1},
        {3, {2}, 2, 2},
        // A set kind is ORed, not replaced: 1 then 2 reads "not set".
        {3, {1, 2}, 3, 3},
        {3, {2, 1}, 3, 3},
        {3, {1, 1}, 1, 1},
        // Bits 0 read as "taken over"; the high bits survive the clearing.
        {0, {}, 2, 0},
        {0xF3, {1}, 1, 0xF1},
        {0xF0, {}, 2, 0xF0},
    };
    for (const auto& c : cases) {
        RkStripe stripe;
        // Written directly, since the table also starts from bytes with high bits set.
        stripe.kind = c.stored;
        for (const std::uint8_t value : c.set) {
            stripe.SetKind(value);
        }
        EXPECT_EQ(stripe.GetKind(), c.read) << int(c.stored) << " after " << c.set.size();
        // Reading must not change the stored byte: a stored 0 reads as 2 and remains 0.
        EXPECT_EQ(stripe.kind, c.byte) << int(c.stored) << " after " << c.set.size();
    }
    const RkStripe fresh;
    EXPECT_EQ(fresh.GetKind(), 3);
    EXPECT_EQ(fresh.edgeIndex, -1);
}

TEST(RkStripe, ReverseTurnsTheEntriesAndSwapsTheBoundaryLists) {
    // Each boundary list changes ends and is also turned around itself. In the first row the end
    // list {20, 21} becomes the start list {21, 20}, and {10} moves to the end.
    const struct {
        std::vector<std::uint32_t> entries;
        std::vector<float> start, end;
        std::vector<std::uint32_t> reversed;
        std::vector<float> newStart, newEnd;
    } cases[] = {
        {{0, 3, 6}, {10}, {20, 21}, {6, 3, 0}, {21, 20}, {10}},
        {{0, 3}, {}, {20}, {3, 0}, {20}, {}},
        {{9}, {1, 2, 3}, {}, {9}, {}, {3, 2, 1}},
        {{}, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkStripe> stripe(MakeStripe(c.entries));
        for (const float u : c.start) {
            EXPECT_EQ(stripe->AppendBoundaryUV(UV(u, u + 0.5f), 1), 0);
        }
        for (const float u : c.end) {
            EXPECT_EQ(stripe->AppendBoundaryUV(UV(u, u + 0.5f), 0), 0);
        }
        EXPECT_EQ(&stripe->GetBoundaryUVs(1), &stripe->startUVs);
        // Any non-zero flag selects the start list, so 7 behaves like 1.
        EXPECT_EQ(&stripe->GetBoundaryUVs(7), &stripe->startUVs);
        EXPECT_EQ(&stripe->GetBoundaryUVs(0), &stripe->endUVs);
        stripe->Reverse();
        EXPECT_EQ(Indices(*stripe), c.reversed);
        // MakeStripe sets u to the index, so the reversed indices are also the u values expected.
        std::vector<float> expectedUs(c.reversed.begin(), c.reversed.end());
        EXPECT_EQ(Us(stripe->uvs), expectedUs);
        EXPECT_EQ(Us(stripe->startUVs), c.newStart);
        EXPECT_EQ(Us(stripe->endUVs), c.newEnd);
        // Twice gives the stripe back.
        stripe->Reverse();
        EXPECT_EQ(Indices(*stripe), c.entries);
        EXPECT_EQ(Us(stripe->startUVs), c.start);
        EXPECT_EQ(Us(stripe->endUVs), c.end);
    }
}

TEST(RkStripe, CloneIsDeepKeepsTheKindAndDropsTheEdge) {
    for (const std::uint8_t kind : {1, 2, 3}) {
        RkgCountedPtr<RkStripe> source(MakeStripe({0, 3, 6}));
        source->SetKind(kind);
        // Must not reach the copy, which has to show -1 as a new stripe does.
        source->edgeIndex = 7;
        source->AppendBoundaryUV(UV(4, 4.5f), 1);
        source->AppendBoundaryUV(UV(5, 5.5f), 0);
        source->AppendBoundaryUV(UV(6, 6.5f), 0);
        // Raises the capacity far above the three entries, so that a copy which took over the
        // capacity would be told apart from one sized by the count.
        source->pointIndices.Reserve(40);
        RkgCountedPtr<RkStripe> copy(source->Clone());
        ASSERT_FALSE(copy.IsNull());
        EXPECT_EQ(copy->edgeIndex, -1);
        EXPECT_EQ(copy->GetKind(), kind);
        EXPECT_EQ(Indices(*copy), Indices(*source));
        EXPECT_EQ(Us(copy->uvs), Us(source->uvs));
        EXPECT_EQ(Us(copy->startUVs), (std::vector<float>{4}));
        EXPECT_EQ(Us(copy->endUVs), (std::vector<float>{5, 6}));
        // Capacity follows the source's count, not its capacity.
        EXPECT_EQ(copy->pointIndices.capacity, 3u);
        EXPECT_NE(copy->pointIndices.data, source->pointIndices.data);
        // Changes the copy only; the source must keep its 0 and its 5, which proves separate
        // storage for the entries and for the boundary list.
        copy->pointIndices.data[0] = 99;
        copy->endUVs.data[0].u = 99;
        EXPECT_EQ(source->pointIndices.data[0], 0u);
        EXPECT_EQ(source->endUVs.data[0].u, 5.0f);
    }
    const RkStripe empty;
    // An empty stripe still gives a real copy, not a null pointer.
    RkgCountedPtr<RkStripe> copy(empty.Clone());
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(copy->pointIndices.size, 0u);
    EXPECT_EQ(copy->GetKind(), 3);
}

TEST(RkStripe, CapacityAndConsistencyConcernIndicesAndUVsTogether) {
    RkgCountedPtr<RkStripe> stripe(MakeStripe({0, 3, 6, 9}));
    EXPECT_TRUE(stripe->IsConsistent());
    stripe->Reserve(12);
    EXPECT_EQ(stripe->pointIndices.capacity, 12u);
    EXPECT_EQ(stripe->uvs.capacity, 12u);
    // Reserve only grows: asking for 2 leaves the capacity at 12.
    stripe->Reserve(2);
    EXPECT_EQ(stripe->pointIndices.capacity, 12u);
    // SetCapacity does shrink and drops the entries that no longer fit, here the last two of four,
    // from indices and UVs alike.
    stripe->SetCapacity(2);
    EXPECT_EQ(stripe->pointIndices.capacity, 2u);
    EXPECT_EQ(stripe->uvs.capacity, 2u);
    EXPECT_EQ(Indices(*stripe), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_TRUE(stripe->IsConsistent());
    // One UV too many, three against two. The two indices appended next turn it around to four
    // against three, so both directions of the mismatch are tested.
    stripe->uvs.Append(UV(0, 0.5f));
    EXPECT_FALSE(stripe->IsConsistent());
    stripe->pointIndices.Append(1);
    stripe->pointIndices.Append(2);
    EXPECT_FALSE(stripe->IsConsistent());
    // Boundary UVs are not entries.
    RkgCountedPtr<RkStripe> bounded(MakeStripe({0}));
    bounded->AppendBoundaryUV(UV(1, 1.5f), 1);
    EXPECT_TRUE(bounded->IsConsistent());
}

TEST(RkStripe, BoxOfThePoolPointsPlacedByTheMatrix) {
    RkPoolOfPoints pool;
    pool.AddPoint(0, 0, 0);
    pool.AddPoint(2, -1, 3);
    pool.AddPoint(1, 5, -2);
    pool.AddPoint(100, 100, 100);

    const RkStripe empty;
    // Starts with a real extent, so the values checked below can only come from the call. An empty
    // stripe gives a box that is inverted in x alone, with min 1 above max -1, and 0 in the other
    // directions.
    Box3 box(Point3(0, 0, 0), Point3(1, 1, 1));
    empty.ComputeBoundingBox(box, pool, nullptr);
    EXPECT_EQ(box.min.x, 1.0);
    EXPECT_EQ(box.max.x, -1.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.z, 0.0);

    RkMatrix shift;
    shift.SetTranslation(10.0, 20.0, 30.0);
    // In the last row the point at 6, (1, 5, -2), moves to (11, 25, 28) and the one at 0 moves to
    // (10, 20, 30), which gives the box from (10, 20, 28) to (11, 25, 30). The fourth point of the
    // pool is in no row and must not widen a box.
    const struct {
        std::vector<std::uint32_t> entries;
        const RkMatrix* matrix;
        Point3 min, max;
    } cases[] = {
        {{3}, nullptr, Point3(2, -1, 3), Point3(2, -1, 3)},
        {{0, 3, 6}, nullptr, Point3(0, -1, -2), Point3(2, 5, 3)},
        {{6, 0}, &shift, Point3(10, 20, 28), Point3(11, 25, 30)},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkStripe> stripe(MakeStripe(c.entries));
        // The same box object goes into every call and still holds the previous result, so the
        // function must start afresh each time.
        stripe->ComputeBoundingBox(box, pool, c.matrix);
        EXPECT_EQ(box.min.x, c.min.x);
        EXPECT_EQ(box.min.y, c.min.y);
        EXPECT_EQ(box.min.z, c.min.z);
        EXPECT_EQ(box.max.x, c.max.x);
        EXPECT_EQ(box.max.y, c.max.y);
        EXPECT_EQ(box.max.z, c.max.z);
    }
    // The last point's x is at float 9; 10 leaves no room for y and z.
    for (const std::uint32_t bad : {10u, 12u, 0xFFFFFFFEu}) {
        // Four points fill floats 0 to 11, and index 10 would need float 12. Adding 2 to
        // 0xFFFFFFFE wraps to 0 in 32 bits, so a range check made by such an addition would let it
        // through.
        RkgCountedPtr<RkStripe> stripe(MakeStripe({0, bad}));
        EXPECT_THROW(stripe->ComputeBoundingBox(box, pool, nullptr), RkStrongAssertFailed) << bad;
    }
}

TEST(RkStripe, ReversalOfFloatPairsOutsideTheArrayChangesNothing) {
    RkgCountedPtr<RkStripe> stripe(MakeStripe({0, 3, 6, 9}));
    // The second argument is the end of the range and is not part of it. With four pairs, 5 lies
    // past the array and nothing moves, while 2 to 4 swaps the last two pairs whole.
    stripe->uvs.Reverse(2, 5);
    EXPECT_EQ(Us(stripe->uvs), (std::vector<float>{0, 3, 6, 9}));
    stripe->uvs.Reverse(2, 4);
    EXPECT_EQ(Us(stripe->uvs), (std::vector<float>{0, 3, 9, 6}));
}
